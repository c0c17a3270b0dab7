/*
 * Turns pieces of text into formatted blocks at the end of a Word selection. A block inserts its
 * texts and paragraph marks first, so the selection grows over all of them, then formats the whole
 * selection and collapses it, which leaves the next block an empty selection to start from.
 * Headings go through writeBlock, while applicant lines are assembled in a reusable UTF-16 buffer
 * and go through the shorter writeLineBlock, which shares the same formatting step.
 */
#include "export/DocumentBlocks.h"

#include "word/Application.h"

#include <algorithm>
#include <charconv>

namespace Export {

namespace {

// What every block does after its insertions.
void formatBlock(Word::Selection &sel, double size, Align alignment, bool bold, Keep keep)
{
    sel.font().setSize(size);
    if (bold)
        sel.font().setBold(true);
    sel.paragraphFormat().setAlignment(alignment);
    if (keep == Keep::WithNext)
        sel.paragraphFormat().setKeepWithNext(true);
    // Collapsing comes last because the settings above apply to what is selected; without it the
    // next insertion would extend this block and restyle it.
    sel.endOf();
}

// The decimal digits of n (and its sign) at out, which has room for 11; returns the end.
char16_t *putNumber(char16_t *out, int n)
{
    // The longest int, -2147483648, takes 11 characters, so to_chars cannot run out of room here
    // and its error code needs no check.
    char digits[16];
    const char *const end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return std::copy(static_cast<const char *>(digits), end, out); // ASCII
}

char16_t *put(char16_t *out, std::u16string_view text)
{
    return std::copy(text.begin(), text.end(), out);
}

} // namespace

void writeBlock(Word::Selection &sel, std::initializer_list<Insertion> insertions, double size, Align alignment,
                bool bold, Keep keep)
{
    for (const Insertion &insertion : insertions) {
        if (insertion)
            sel.insertAfter(*insertion);
        else
            sel.insertParagraphAfter();
    }
    formatBlock(sel, size, alignment, bold, keep);
}

void writeLineBlock(Word::Selection &sel, std::u16string_view line)
{
    sel.insertAfter(line);
    sel.insertParagraphAfter();
    formatBlock(sel, 12, Left, false, Keep::No);
}

void writeFacultetHeading(Word::Selection &sel, const QString &facultet)
{
    writeBlock(sel, {Mark, facultet, Mark}, 14, Centre, true, Keep::WithNext);
}

void writeSpecHeading(Word::Selection &sel, const QString &shifrSpec, const QString &nameSpec)
{
    writeBlock(sel, {Mark, QStringLiteral("Специальность: ") + shifrSpec + QStringLiteral("    ") + nameSpec, Mark}, 12,
               Left, false, Keep::WithNext);
}

QString applicantLine(int lineNo, const QString &family, const QString &name, const QString &otch,
                      std::optional<int> score)
{
    const auto view = [](const QString &s) {
        return std::u16string_view(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<std::size_t>(s.size()));
    };
    std::u16string line;
    buildApplicantLine(line, lineNo, view(family), view(name), view(otch), score);
    return QString(reinterpret_cast<const QChar *>(line.data()), static_cast<qsizetype>(line.size()));
}

void buildApplicantLine(std::u16string &line, int lineNo, std::u16string_view family, std::u16string_view name,
                        std::u16string_view otch, std::optional<int> score)
{
    constexpr std::u16string_view Dot = u". ", ScoreGap = u"          ";
    constexpr std::size_t NumberRoom = 11;
    // Sized once for its longest, written through a pointer, cut to what was written: a line per
    // applicant, tens of thousands per export.
    line.resize(NumberRoom + Dot.size() + family.size() + 1 + name.size() + 1 + otch.size() + ScoreGap.size() +
                NumberRoom);
    char16_t *out = putNumber(line.data(), lineNo);
    out = put(out, Dot);
    out = put(out, family);
    *out++ = u' ';
    out = put(out, name);
    *out++ = u' ';
    out = put(out, otch);
    // Presence decides, not the value: a score of 0 is still written, as the gap and a 0.
    if (score) {
        out = put(out, ScoreGap);
        out = putNumber(out, *score);
    }
    // For number 12, names of 6, 4 and 8 characters and score 95 the buffer was sized to 54 and 36
    // are kept; without a score, 24.
    line.resize(static_cast<std::size_t>(out - line.data()));
}

} // namespace Export
