/*
 * Builds test documents from block lists and produces the paragraph values that tests compare. One
 * path walks the in-memory content model and groups its characters into the reader's structures;
 * the other reads a saved file back and condenses each paragraph into a Para. The process helpers
 * run an external program synchronously and report failure through the result, with the
 * LibreOffice conversion layered on top.
 */
#include "TestSupport.h"

#include <QProcess>

namespace WordTest {

void writeBlocks(Word::Selection &selection, const std::vector<Block> &blocks)
{
    for (const Block &block : blocks) {
        for (const auto &insertion : block.insertions) {
            if (insertion)
                selection.insertAfter(*insertion);
            else
                selection.insertParagraphAfter();
        }
        // Formatting follows the insertion loop, so it is issued once per block, after all of the
        // block's text and marks.
        selection.font().setSize(block.size);
        if (block.bold)
            selection.font().setBold(true);
        selection.paragraphFormat().setAlignment(block.alignment);
        selection.endOf();
    }
}

std::vector<ReadParagraph> expectedParagraphs(const Word::Content &content)
{
    std::vector<ReadParagraph> paragraphs;
    ReadParagraph paragraph;
    for (std::size_t cp = 0; cp < content.text.size(); ++cp) {
        const Word::CharFormat &format = content.formatAt(cp);
        // The first character opens a run, and later ones do so only when size or bold changes:
        // two plain characters followed by a bold one give two runs.
        if (paragraph.runs.empty() || paragraph.runs.back().halfPoints != format.halfPoints ||
            paragraph.runs.back().bold != format.bold)
            paragraph.runs.push_back({u"", format.halfPoints, format.bold, 0x0419});
        paragraph.runs.back().text.push_back(content.text[cp]);
        if (content.text[cp] == u'\r') {
            // Paragraph properties come from the format at the mark; those on earlier characters
            // are ignored. The mark itself stays in the last run's text but not in paragraph.text.
            paragraph.alignment = static_cast<int>(format.alignment);
            paragraph.keepWithNext = format.keepWithNext;
            for (const Word::TabStop &stop : format.tabStops)
                paragraph.tabStops.emplace_back(stop.position, static_cast<int>(stop.alignment));
            paragraphs.push_back(paragraph);
            paragraph = {};
        } else {
            paragraph.text.push_back(content.text[cp]);
        }
    }
    // Only a mark pushes a paragraph, so characters after the last one are left out.
    return paragraphs;
}

ProcessResult runProcess(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForStarted()) {
        result.err = QStringLiteral("cannot start ") + program;
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // kill() does not wait, so this second wait lets the process end before QProcess is
        // destroyed.
        process.waitForFinished();
        result.err = QStringLiteral("timed out: ") + program;
        return result;
    }
    // A crash yields -1, the same code that a failed start or a timeout leaves in place.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

ProcessResult convertWithLibreOffice(const QString &document, const QString &filter, const QString &outDir)
{
    const QString profile = QStringLiteral("-env:UserInstallation=file://") + outDir + QStringLiteral("/profile");
    return runProcess(QStringLiteral("soffice"), {QStringLiteral("--headless"), profile, QStringLiteral("--convert-to"),
                                                  filter, QStringLiteral("--outdir"), outDir, document});
}

void PrintTo(const Para &p, std::ostream *out)
{
    *out << '"' << p.text.toStdString() << "\" " << p.size << (p.bold ? " bold" : "") << " al" << p.alignment;
}

std::vector<Para> readParagraphs(const QString &path)
{
    const ReadDocument read = readDocument(readFile(path.toStdString()));
    std::vector<Para> paras;
    for (const ReadParagraph &p : read.paragraphs) {
        // Character for character: fromStdU16String would drop a leading U+FEFF.
        const QString text(reinterpret_cast<const QChar *>(p.text.data()), static_cast<qsizetype>(p.text.size()));
        // Integer division drops a half point, so 25 half-points reads as 12. at(0) throws if a
        // paragraph has no runs.
        Para para{text, p.runs.at(0).halfPoints / 2, p.runs.at(0).bold, p.alignment};
        for (const ReadRun &run : p.runs)
            if (run.halfPoints != p.runs[0].halfPoints || run.bold != p.runs[0].bold)
                para.size = -1;
        paras.push_back(para);
    }
    return paras;
}

} // namespace WordTest
