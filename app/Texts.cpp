/*
 * Decodes stored UTF-8 into UTF-16 and deals with characters unfit for one-line fields. fromStored
 * sets the decoding; appendStored has a fast path of its own that must keep giving the same
 * result. For typed text, breaksAsSpaces replaces pasted breaks, and controlCharacterMessage
 * reports the first control character that controlCharacterAt finds.
 */
#include "app/Texts.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace App {

QString fromStored(std::string_view utf8)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

QString storedAsText(const Store::Value &value)
{
    return value.isNull() ? QString() : fromStored(value.toText());
}

void appendStored(std::u16string &out, std::string_view utf8)
{
    // ASCII and well-formed two-byte sequences (all of Latin-1, Greek and Cyrillic) decode the
    // same in every UTF-8 decoder; anything else (a mark, a malformed byte, a longer sequence)
    // goes through fromStored itself.
    const std::size_t start = out.size();
    // Each unit written below uses up one or two bytes, so the byte count is room enough; the
    // surplus is cut off at the end.
    out.resize(start + utf8.size());
    char16_t *to = out.data() + start;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            *to++ = c;
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text gets 0 here, fails the continuation test and
        // takes the slow path.
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        // Lead bytes C0 and C1 are left out, as they could only encode ASCII in overlong form.
        // Example: D0 9F gives 0x400 | 0x1F = U+041F, «П».
        if (c >= 0xC2 && c <= 0xDF && (next & 0xC0) == 0x80) {
            *to++ = static_cast<char16_t>(((c & 0x1F) << 6) | (next & 0x3F));
            i += 2;
            continue;
        }
        // Drops the units written so far for this text, keeping what out held before, and decodes
        // the whole text again.
        out.resize(start);
        const QString decoded = fromStored(utf8);
        out.append(reinterpret_cast<const char16_t *>(decoded.utf16()), static_cast<std::size_t>(decoded.size()));
        return;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

qsizetype controlCharacterAt(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].category() == QChar::Other_Control)
            return i;
    return -1;
}

QString breaksAsSpaces(const QString &text)
{
    static const QString kinds = QStringLiteral("\\t\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}");
    // At least one break is required, so plain runs of blanks stay as they are.
    static const QRegularExpression breaks(QStringLiteral(" *[%1][ %1]*").arg(kinds));
    if (!text.contains(breaks))
        return text;
    return QString(text).replace(breaks, QStringLiteral(" ")).trimmed();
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
    // The position is told counting from 1.
    return QStringLiteral("В поле «%1» есть управляющий символ (%2, позиция %3), которого не бывает в "
                          "именах и фамилиях: скорее всего, он попал туда при вставке из другой программы. "
                          "Удалите его и повторите.")
        .arg(fieldCaption, characterCode(text[at]))
        .arg(at + 1);
}

} // namespace App
