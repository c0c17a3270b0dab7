#pragma once

#include "app/LookupList.h"
#include "store/Connection.h"
#include "store/Recordset.h"

#include <QString>

#include <cstdint>

namespace App {

// The default applicant query: the whole register in key order.
inline const QString kDefaultSqlAbitur = QStringLiteral("select * from abitur order by abitur.kod_id;");

// What one export has left behind; survives until the next export.
struct ExportState {
    int docKind = 0;  // 0 order, 1 submission, 2 act
    int ballFlag = 0; // 1 when lines carry the score
    bool docOpen = false;
    bool docDone = false;
    int lineNo = 0;
    QString sqlExport;
    QString expPrikaz, expOsnov, expRector, expPreds, expOtvet, expAct;
};

// The program-wide values every window shares. One object per run (one per test), handed to the
// windows that need it; nothing of this lives in globals.
struct ProgramState {
    QString programFolder;

    Store::Connection cnBase;
    QString sqlAbitur = kDefaultSqlAbitur;
    bool viborFlag = false;
    bool browseFlag = false;

    Store::Recordset rsAbitur;
    Store::Recordset rsGrid;
    Store::Recordset rsSpr;
    Store::Recordset rsExport;

    LookupList lstFacultet, lstSpec, lstOtdel, lstForm, lstOplata, lstPrikaz;

    std::int16_t curKodFac = 0;
    QString curKodSpec; // decimal digits of the chosen specialty's code
    std::int16_t curKodOtdel = 0;
    std::int16_t curKodForm = 0;
    std::int16_t curKodOplat = 0;
    std::int16_t curKodIdp = 0;
    QString sqlSpec;

    ExportState exportState;

    std::int32_t errNum = 0;
};

} // namespace App
