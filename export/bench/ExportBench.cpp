// One whole export: the export query over a register of N applicants, the walk that lays out
// every applicant of the pair, and the save of the document, as "Экспорт" runs it.

#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "export/DocumentWriter.h"
#include "export/ExportQuery.h"
#include "testsupport/SilentMessageBox.h"
#include "testsupport/TestDatabase.h"
#include "word/DocumentViewer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

namespace {

class NoViewer : public Word::DocumentViewer {
public:
    void open(const QString &) override {}
};

void WholeExport(benchmark::State &bench)
{
    TestSupport::TestDatabase db(0);
    App::ProgramState state;
    db.open(state.cnBase);
    TestSupport::TestDatabase::addApplicants(state.cnBase, 1, static_cast<int>(bench.range(0)));
    // Every applicant in one pair, so the document lists them all.
    state.cnBase.execute("UPDATE abitur SET kod_oplat = 1, kod_form = 1");
    state.programFolder = QString::fromStdString(TestSupport::utf8(db.folder()));
    state.exportState.ballFlag = 1;
    state.exportState.expPrikaz = QStringLiteral("на первый курс следующих абитуриентов:");
    state.exportState.expOsnov = QStringLiteral("Решение приёмной комиссии");
    NoViewer viewer;
    TestSupport::SilentMessageBox box;
    std::uint64_t seed = 1;
    Export::DocumentWriter writer(state, box, viewer, [&seed] { return seed++; });
    const QString sql = Export::exportQuery({1, 1, 0, 0, false, 0});
    for (auto _ : bench) {
        if (state.rsExport.state() == Store::Option::StateOpen)
            state.rsExport.close();
        state.rsExport.open(sql.toStdString(), state.cnBase, 2, 3, 1);
        state.exportState.lineNo = 0;
        writer.writeExport();
        bench.PauseTiming();
        for (const QString &f : QDir(state.programFolder).entryList({QStringLiteral("Result*.doc")}))
            QFile::remove(QDir(state.programFolder).filePath(f));
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}
BENCHMARK(WholeExport)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
