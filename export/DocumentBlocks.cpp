#include "export/DocumentBlocks.h"

#include "word/Application.h"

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
    sel.endOf();
}

void appendNumber(std::u16string &out, int n)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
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
    line.clear();
    appendNumber(line, lineNo);
    line.append(u". ").append(family).append(1, u' ').append(name).append(1, u' ').append(otch);
    if (score) {
        line.append(u"          ");
        appendNumber(line, *score);
    }
}

} // namespace Export
