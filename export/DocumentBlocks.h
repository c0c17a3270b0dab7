#pragma once

// The layout pieces every committee document shares: blocks of text with one formatting each, the
// faculty and specialty headings and the numbered applicant line. Documents that group applicants
// by faculty and specialty use these, so all of them look alike.

#include <QString>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace Word {
class Selection;
} // namespace Word

namespace Export {

// One insertion of a block: a text, or a paragraph mark (nullopt).
using Insertion = std::optional<QString>;
inline const Insertion Mark = std::nullopt;

enum Align { Left = 0, Centre = 1, Right = 2 };

// Whether the paragraphs of a block stay on the page of the paragraph after them.
enum class Keep { No, WithNext };

// A block: its insertions, then the formatting of all of it (size before bold, both before the
// alignment), then the selection collapses to its end so the next block follows.
void writeBlock(Word::Selection &sel, std::initializer_list<Insertion> insertions, double size, Align alignment,
                bool bold = false, Keep keep = Keep::No);

// Headings keep with what follows, so that no page ends with one.
// The faculty heading: bold, centred, 14 points, between empty paragraphs. The only bold block:
// inserted text starts from the default formatting, so nothing after it inherits the bold.
void writeFacultetHeading(Word::Selection &sel, const QString &facultet);

// "Специальность: <cipher>    <name>", 12 points, between empty paragraphs.
void writeSpecHeading(Word::Selection &sel, const QString &shifrSpec, const QString &nameSpec);

// "<n>. <surname> <name> <patronymic>", and the score after ten blanks when one is given.
QString applicantLine(int lineNo, const QString &family, const QString &name, const QString &otch,
                      std::optional<int> score);
// The same line into line (its old contents replaced, its buffer kept): an export writes one per
// applicant.
void buildApplicantLine(std::u16string &line, int lineNo, std::u16string_view family, std::u16string_view name,
                        std::u16string_view otch, std::optional<int> score);
// The block of one applicant line as the documents write it: the line and a paragraph mark, 12
// points, left-aligned (writeBlock with {line, Mark}, 12, Left).
void writeLineBlock(Word::Selection &sel, std::u16string_view line);

} // namespace Export
