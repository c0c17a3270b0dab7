#pragma once

#include "app/LookupList.h"
#include "store/Connection.h"
#include "store/Recordset.h"

#include <QString>

#include <cstdint>

namespace App {

// The default applicant query: the whole register in key order.
inline const QString kDefaultSqlAbitur = QStringLiteral("select * from abitur order by abitur.kod_id;");

// The register's session: the applicant query the register shows and the record sets opened on
// it. The register window, its search frame and the selection window share it.
struct RegisterSession {
    QString sqlAbitur = kDefaultSqlAbitur;
    bool viborFlag = false; // the query is a selection ("Выборка"), not the whole register
    // The order the register is shown in: a grid column (empty: the key order, as entered) and
    // its direction. The record sets open on the query in this order; a search, a selection and
    // «Сброс» keep it.
    QString orderColumn;
    bool orderDescending = false;
    Store::Recordset rsAbitur;
    Store::Recordset rsGrid;
};

// The lookup lists of the reference tables: loaded by the register's full load and only read by
// every other window. Specialties are not among them: each window that offers specialties keeps
// its own list, which follows its own faculty choice.
struct LookupLists {
    LookupList lstFacultet, lstOtdel, lstForm, lstOplata, lstPrikaz;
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
