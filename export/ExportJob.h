#pragma once

#include <QString>

namespace Export {

// The three documents an export writes, in the order of the export window's tabs.
enum class DocumentKind { Order = 0, Submission = 1, Act = 2 };

// The kind of document as its name begins ("Приказ", "Представление", "Акт").
inline QString kindName(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Order:
        break;
    case DocumentKind::Submission:
        return QStringLiteral("Представление");
    case DocumentKind::Act:
        return QStringLiteral("Акт");
    }
    return QStringLiteral("Приказ");
}

// One export as the export window hands it to the document writer: the kind of document, whether
// each applicant's line carries his score, and the texts of the chosen pair as they stand in the
// window (each kind writes its own of them). The writer only reads it.
struct ExportJob {
    DocumentKind kind = DocumentKind::Order;
    bool withScores = false;
    QString prikaz, osnov, rector, preds, otvet, act;
    // The order number the applicants were chosen by (its name), empty when the order did not
    // count: the document's name says it.
    QString orderName;
};

} // namespace Export
