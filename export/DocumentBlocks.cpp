#include "export/DocumentBlocks.h"

#include "word/Application.h"

namespace Export {

void writeBlock(Word::Selection &sel, std::initializer_list<Insertion> insertions, double size, Align alignment,
                bool bold, Keep keep)
{
    for (const Insertion &insertion : insertions) {
        if (insertion)
            sel.insertAfter(*insertion);
        else
            sel.insertParagraphAfter();
    }
    sel.font().setSize(size);
    if (bold)
        sel.font().setBold(true);
    sel.paragraphFormat().setAlignment(alignment);
    if (keep == Keep::WithNext)
        sel.paragraphFormat().setKeepWithNext(true);
    sel.endOf();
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
    // Built in one buffer: documents of tens of thousands of lines build one line per applicant.
    QString line;
    line.reserve(family.size() + name.size() + otch.size() + (score ? 24 : 12));
    line.append(QString::number(lineNo))
        .append(QLatin1String(". "))
        .append(family)
        .append(QLatin1Char(' '))
        .append(name)
        .append(QLatin1Char(' '))
        .append(otch);
    if (score)
        line.append(QLatin1String("          ")).append(QString::number(*score));
    return line;
}

} // namespace Export
