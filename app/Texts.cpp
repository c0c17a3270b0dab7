#include "app/Texts.h"

#include <QStringDecoder>

namespace App {

QString fromStored(const std::string &utf8)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

qsizetype controlCharacterAt(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].category() == QChar::Other_Control)
            return i;
    return -1;
}

QString characterCode(QChar c)
{
    return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

QString controlCharacterMessage(const QString &fieldCaption, const QString &text)
{
    const qsizetype at = controlCharacterAt(text);
    if (at < 0)
        return {};
    return QStringLiteral("В поле «%1» есть управляющий символ (%2, позиция %3), которого не бывает в "
                          "именах и фамилиях: скорее всего, он попал туда при вставке из другой программы. "
                          "Удалите его и повторите.")
        .arg(fieldCaption, characterCode(text[at]))
        .arg(at + 1);
}

} // namespace App
