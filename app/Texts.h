#pragma once

#include "store/Value.h"

#include <QString>

#include <string>
#include <string_view>

namespace App {

// A stored text (UTF-8, as the store gives it) as the windows and documents show it: every
// character kept, a leading U+FEFF included (QString::fromStdString would drop it as a byte-order
// mark), malformed bytes as U+FFFD.
QString fromStored(std::string_view utf8);
// A stored value as the windows show and compare it: its text as fromStored gives it (a number as
// its digits), Null as no text.
QString storedAsText(const Store::Value &value);
// Appends what fromStored gives to out, without a QString in between: for documents that lay out
// tens of thousands of stored names.
void appendStored(std::u16string &out, std::string_view utf8);

// The position of the first control character (Unicode category Cc: U+0000-U+001F, U+007F-U+009F)
// of a one-line text, -1 when it has none. No surname, name or search text holds one; a NUL would
// also end the text wherever it is passed on as a C string.
qsizetype controlCharacterAt(const QString &text);

// A one-line text as pasted from a table or a letter: each run of tabs and line breaks (CR, LF,
// vertical tab, form feed, NEL, U+2028, U+2029), with the blanks beside it, becomes one space,
// and a text that held any is trimmed. A text without them is returned as it is.
QString breaksAsSpaces(const QString &text);

// "U+0000" for NUL and the like: how a message names a character that cannot be shown.
QString characterCode(QChar c);

// The message for a one-line field holding a control character, naming the field and the character,
// or an empty text when the field holds none.
QString controlCharacterMessage(const QString &fieldCaption, const QString &text);

} // namespace App
