// Writing an export-sized document: 30,000 numbered applicant lines under faculty, specialty and
// department headings, built through the automation model and written as a .doc.

#include "word/Application.h"
#include "word/Word97Structures.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Stands in for the viewer the application takes; open() does nothing, so opening a document adds
// no work to the timings.
class NoViewer : public Word::DocumentViewer {
public:
    void open(const QString &) override {}
};

// A null string in the list stands for a paragraph mark and any other string, even an empty one,
// is inserted as text. Formatting follows the insertions so that it finds the selection they have
// built, and endOf() comes last, ahead of the next block.
void block(Word::Selection &sel, std::initializer_list<QString> insertions, double size, bool bold, int alignment)
{
    for (const QString &text : insertions) {
        if (text.isNull())
            sel.insertParagraphAfter();
        else
            sel.insertAfter(text);
    }
    sel.font().setSize(size);
    if (bold)
        sel.font().setBold(true);
    sel.paragraphFormat().setAlignment(alignment);
    sel.endOf();
}

void writeExport(Word::Document &doc, int lines)
{
    Word::Selection &sel = doc.activeWindow().selection();
    const QString mark;
    block(sel, {mark, mark, mark, mark, mark, QStringLiteral("Зачислить в число студентов первого курса"), mark}, 14,
          false, 0);
    for (int i = 0; i < lines; ++i) {
        // Numbering runs 1 to 250 and starts again: i = 249 gives 250, i = 250 gives 1. For 30,000
        // lines that makes 30 faculty, 60 specialty and 120 department headings, and i = 1000 gets
        // all three.
        const int lineNo = i % 250 + 1;
        if (i % 1000 == 0)
            block(sel, {mark, QStringLiteral("Факультет %1").arg(i / 1000), mark}, 14, true, 1);
        if (i % 500 == 0)
            block(sel, {mark, QStringLiteral("Специальность: 0102%1    Прикладная математика").arg(i / 500), mark}, 12,
                  false, 0);
        if (lineNo == 1)
            block(sel, {mark, QStringLiteral("русское отделение"), mark}, 12, false, 0);
        const QString line =
            QStringLiteral("%1. Константинопольский Александр Владимирович          %2").arg(lineNo).arg(50 + i % 50);
        if (lineNo == 1)
            block(sel, {mark, line, mark}, 12, false, 0);
        else
            block(sel, {line, mark}, 12, false, 0);
    }
    block(sel, {mark, QStringLiteral("Основание: решение приемной комиссии"), mark}, 12, false, 0);
}

void BM_BuildAndWrite30000Lines(benchmark::State &state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new application per iteration keeps every pass the same: one empty document, built and
        // written inside the timed loop.
        NoViewer viewer;
        Word::Application app(viewer);
        Word::Document &doc = app.documents().add();
        writeExport(doc, 30000);
        bytes = Word::Doc97::writeDocument(doc.content()).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildAndWrite30000Lines)->Unit(benchmark::kMillisecond);

void BM_SaveAs30000Lines(benchmark::State &state)
{
    QTemporaryDir dir;
    NoViewer viewer;
    Word::Application app(viewer);
    Word::Document &doc = app.documents().add();
    writeExport(doc, 30000);
    const QString path = dir.filePath(QStringLiteral("Result00042.doc"));
    // The document is built before the loop, so only saving is timed. Each pass writes to the same
    // path.
    for (auto _ : state)
        doc.saveAs(path, 0);
}
BENCHMARK(BM_SaveAs30000Lines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
