#include "export/StoredTexts.h"

namespace Export {

const std::array<TextFieldInfo, TextFieldCount> &textFields()
{
    static const std::array<TextFieldInfo, TextFieldCount> fields{{
        {"txtPrikaz", "prikaz", "Label3", QStringLiteral("Текст после слова ЗАЧИСЛИТЬ"), QStringLiteral("Prikaz"), 0, true, kLongTextMaxLength},
        {"txtOsnov", "osnov", "Label4", QStringLiteral("ОСНОВАНИЕ"), QStringLiteral("osnov"), 0, true, kLongTextMaxLength},
        {"txtShapka", "rector", "Label1", QStringLiteral("Ректор ВУЗа"), QStringLiteral("Shapka"), 1, true, kLongTextMaxLength},
        {"txtPredstav", "preds", "Label2", QStringLiteral("Текст после слова ПРЕДСТАВЛЕНИЕ"), QStringLiteral("Predstav"), 1,
         true, kLongTextMaxLength},
        {"txtData", "data_p", "Label5", QStringLiteral("Дата"), QStringLiteral("Data"), 1, false, kActMaxLength},
        {"txtOtvet", "otvet", "Label6", QStringLiteral("Ответ. секретарь"), QStringLiteral("OtvetSekretar"), 1, false, kActMaxLength},
        {"txtAct", "txt_act", "Label9", QStringLiteral("Акт передачи документов"), QStringLiteral("Text1"), 2, true, kActMaxLength},
    }};
    return fields;
}

QString prikazQuery(std::int16_t kodOplat, std::int16_t kodForm)
{
    return QStringLiteral("select * from prikaz where prikaz.kod_oplat=") + QString::number(kodOplat) +
           QStringLiteral(" and prikaz.kod_form=") + QString::number(kodForm) + QStringLiteral(";");
}

} // namespace Export
