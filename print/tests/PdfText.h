#pragma once

#include "word/tests/TestSupport.h"

#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace PrintTest {

// The non-empty text lines of each page of a PDF as poppler's pdftotext reads them in its layout
// mode (form feeds part the pages), spaces simplified.
inline std::vector<QStringList> pdfPageLines(const QString &path)
{
    const WordTest::ProcessResult text =
        WordTest::runProcess(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                           QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    QStringList pages = text.out.split(QChar(u'\f'));
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    std::vector<QStringList> out;
    for (const QString &page : pages) {
        QStringList lines;
        for (const QString &line : page.split(QChar(u'\n')))
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        out.push_back(lines);
    }
    return out;
}

// The page count pdfinfo reads, -1 when it cannot.
inline int pdfPageCount(const QString &path)
{
    const WordTest::ProcessResult info = WordTest::runProcess(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace PrintTest
