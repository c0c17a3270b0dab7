/*
 * Puts the export query together from fixed pieces with the choice's numbers between them. The
 * pieces carry their own blanks, so they must be joined exactly in the order exportQuery uses.
 */
#include "export/ExportQuery.h"

namespace Export {

namespace {
const QString F1 = QStringLiteral("SELECT facultet.facultet, abitur.kod_spec, spec.name_spec, spec.shifr_spec, ");
const QString F2 = QStringLiteral(
    "otdel.otdel_kr, abitur.family, abitur.name, abitur.otch, abitur.kod_id, abitur.kod_otdel, abitur.kol_bal ");
const QString F3 = QStringLiteral("From abitur, facultet, spec, otdel  Where abitur.kod_oplat =");
const QString F4 = QStringLiteral(" And abitur.kod_form =");
const QString F5 = QStringLiteral(" And abitur.kod_idp=");
// F6a and F6b mean the same to SQL and differ only in the case of the first "and"; merging them
// would change the fixed text.
const QString F6a = QStringLiteral(" and abitur.kod_fac = facultet.kod_fac And  ");
const QString F6b = QStringLiteral(" And abitur.kod_fac = facultet.kod_fac And  ");
const QString F7 = QStringLiteral("abitur.kod_spec = spec.kod_spec and abitur.kod_otdel=otdel.kod_otdel ORDER BY ");
const QString F8 = QStringLiteral("abitur.kod_fac, abitur.kod_spec, abitur.kod_otdel, abitur.kod_id;");
const QString F9 = QStringLiteral(" and abitur.kod_fac=");
} // namespace

QString exportQuery(const ExportChoice &choice)
{
    const QString pair = F1 + F2 + F3 + QString::number(choice.kodOplat) + F4 + QString::number(choice.kodForm);
    // Tested first, so an act ignores useOrder. An order with kodIdp 7 instead gets " And
    // abitur.kod_idp=7" before the joins.
    if (choice.kind == DocumentKind::Act)
        return pair + F9 + QString::number(choice.kodFac) + F6b + F7 + F8;
    if (choice.useOrder)
        return pair + F5 + QString::number(choice.kodIdp) + F6a + F7 + F8;
    return pair + F6b + F7 + F8;
}

} // namespace Export
