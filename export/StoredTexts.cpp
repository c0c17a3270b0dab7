/*
 * Holds the table that ties each stored text to its column and its field, and the rules that fit a
 * text to its column. Lengths are measured in the stored form, where a line break takes two
 * characters.
 */
#include "export/StoredTexts.h"

namespace Export {

const std::array<TextFieldInfo, TextFieldCount> &textFields()
{
    // Built once, on the first call. The entries must stay in the order of TextField, whose values
    // index them.
    static const std::array<TextFieldInfo, TextFieldCount> fields{{
        {"txtPrikaz", "prikaz", "Label3", QStringLiteral("Текст после слова ЗАЧИСЛИТЬ"), QStringLiteral("Prikaz"), 0,
         true, kLongTextMaxLength},
        {"txtOsnov", "osnov", "Label4", QStringLiteral("ОСНОВАНИЕ"), QStringLiteral("osnov"), 0, true,
         kLongTextMaxLength},
        {"txtShapka", "rector", "Label1", QStringLiteral("Ректор ВУЗа"), QStringLiteral("Shapka"), 1, true,
         kLongTextMaxLength},
        {"txtPredstav", "preds", "Label2", QStringLiteral("Текст после слова ПРЕДСТАВЛЕНИЕ"),
         QStringLiteral("Predstav"), 1, true, kLongTextMaxLength},
        {"txtData", "data_p", "Label5", QStringLiteral("Дата"), QStringLiteral("Data"), 1, false, kActMaxLength},
        {"txtOtvet", "otvet", "Label6", QStringLiteral("Ответ. секретарь"), QStringLiteral("OtvetSekretar"), 1, false,
         kActMaxLength},
        {"txtAct", "txt_act", "Label9", QStringLiteral("Акт передачи документов"), QStringLiteral("Text1"), 2, true,
         kActMaxLength},
    }};
    return fields;
}

QString storedForm(QString text)
{
    // Expects bare "\n" breaks: a text already in stored form would get a second CR.
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

qsizetype cutToStoredLimit(QString &text, qsizetype cursor, qsizetype limit)
{
    const qsizetype excess = text.size() + text.count(QLatin1Char('\n')) - limit;
    if (excess <= 0)
        return -1;
    const qsizetype end = cursor == 0 ? text.size() : cursor;
    qsizetype begin = end;
    // Walks back from the cursor. With limit 255, 254 letters and a break just typed make 256, an
    // excess of 1; removing the break frees 2 and the loop ends.
    for (qsizetype cut = 0; cut < excess && begin > 0; --begin)
        cut += text[begin - 1] == QLatin1Char('\n') ? 2 : 1;
    text.remove(begin, end - begin);
    return begin;
}

QString prikazQuery(std::int16_t kodOplat, std::int16_t kodForm)
{
    return QStringLiteral("select * from prikaz where prikaz.kod_oplat=") + QString::number(kodOplat) +
           QStringLiteral(" and prikaz.kod_form=") + QString::number(kodForm) + QStringLiteral(";");
}

} // namespace Export
