#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace Export {

// The seven stored texts of a (form of payment, form of study) pair, in the order they are loaded
// and saved, with the column of table prikaz that keeps each and the field that edits it.
enum TextField { Prikaz, Osnov, Shapka, Predstav, Data, Otvet, Act, TextFieldCount };

struct TextFieldInfo {
    const char *objectName; // the field in the export window
    const char *column;     // the column of table prikaz
    const char *labelName;  // the label above the field
    QString label;          // its caption
    QString initialText;    // shown until a stored row is loaded
    int tab;                // the page of ssShapka that holds the field
    bool multiLine;
    int maxLength; // the width of the column: the field takes no more, so a save never fails on it
};
const std::array<TextFieldInfo, TextFieldCount> &textFields();

// Stored texts are never empty; an empty field is saved as this placeholder.
inline const QString kPlaceholder = QStringLiteral("-");
// txtAct's limit, the width of column txt_act (and of data_p and otvet).
inline constexpr int kActMaxLength = 255;
// The width of the columns of the long texts: prikaz, osnov, rector and preds.
inline constexpr int kLongTextMaxLength = 4000;

// A multi-line text as it is stored and written: every line break a CR LF pair, as a text box of
// the system gives it.
QString storedForm(QString text);
// Keeps a multi-line field's text (line breaks as "\n") within `limit` characters of its stored
// form, where each line break counts twice. What was just typed or pasted ends at `cursor`: its
// excess is cut there, so the text around it stays as it was; with the cursor at the start (text
// set from code) the end goes instead. Returns where the cut ends (the cursor's new place), or -1
// when the text fits.
qsizetype cutToStoredLimit(QString &text, qsizetype cursor, qsizetype limit);

// The query of the stored row of a pair.
QString prikazQuery(std::int16_t kodOplat, std::int16_t kodForm);

} // namespace Export
