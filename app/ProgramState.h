#pragma once

#include "app/LookupList.h"
#include "store/Connection.h"
#include "store/Recordset.h"

#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace App {

// The default applicant query: the whole register in key order.
inline const QString kDefaultSqlAbitur = QStringLiteral("select * from abitur order by abitur.kod_id;");

// The register's session: the applicant query the register shows and the record sets opened on
// it. The register window, its search frame and the selection window share it.
struct RegisterSession {
    QString sqlAbitur = kDefaultSqlAbitur;
    // A query whose "?" marks take values (typed texts, bound in order): the values belong to
    // this text only, so a query set afterwards as a plain text runs without them.
    void setSqlAbitur(const QString &sql, std::vector<Store::Value> values)
    {
        sqlAbitur = sql;
        m_valuesFor = sql;
        m_values = std::move(values);
    }
    std::vector<Store::Value> sqlAbiturValues() const
    {
        return sqlAbitur == m_valuesFor ? m_values : std::vector<Store::Value>();
    }
    bool viborFlag = false; // the query is a selection ("Выборка"), not the whole register
    // The order the register is shown in: a grid column (empty: the key order, as entered) and
    // its direction. The record sets open on the query in this order; a search, a selection and
    // «Сброс» keep it.
    QString orderColumn;
    bool orderDescending = false;
    Store::Recordset rsAbitur;
    Store::Recordset rsGrid;

private:
    QString m_valuesFor;
    std::vector<Store::Value> m_values;
};

// The specialties of each faculty the register has shown since it was last read, as read then:
// moving from one applicant to another answers from here and sends nothing to the server. Every
// reading of the register forgets them, so other desks' changes come in with their applicants;
// this desk's own writes to `spec` forget them at once (specWrites, Connection::writesTo).
struct KeptSpecialties {
    std::map<std::int16_t, LookupList> byFaculty;
    std::uint64_t specWrites = 0;
};

// The lookup lists of the reference tables: loaded by the register's full load and only read by
// every other window. Specialties are not among them: each window that offers specialties keeps
// its own list, which follows its own faculty choice (the register's from keptSpecialties).
struct LookupLists {
    LookupList lstFacultet, lstOtdel, lstForm, lstOplata, lstPrikaz;
    KeptSpecialties keptSpecialties;
};

// The program-wide values. One object per run (one per test), handed to the windows that need
// it; nothing of this lives in globals.
struct ProgramState {
    QString programFolder;

    Store::Connection cnBase;
    RegisterSession session;
    LookupLists lookups;

    Store::Recordset rsSpr; // the work record set of the lookup loaders and the export's stored texts
};

} // namespace App
