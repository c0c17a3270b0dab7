// One whole export of 30,000 lines from the database: the export query, the walk that lays out
// every applicant of the pair, and the durable save of the document, as "Экспорт" runs it; timed
// beside plain SQLite running the same query and writing the finished document's bytes to a file
// synced to disk (fdatasync): the least a durable export has to do.

#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "export/DocumentWriter.h"
#include "export/ExportQuery.h"
#include "platform/FileSystem.h"
#include "store/testing/SideBySide.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/SilentMessageBox.h"
#include "word/DocumentViewer.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

class NoViewer : public Word::DocumentViewer {
public:
    void open(const QString &) override {}
};

void WholeExport(benchmark::State &bench)
{
    const int lines = static_cast<int>(bench.range(0));
    TestSupport::TestDatabase db(0);
    App::ProgramState state;
    db.open(state.cnBase);
    TestSupport::TestDatabase::addApplicants(state.cnBase, 1, lines);
    // Every applicant in one pair, so the document lists them all.
    state.cnBase.execute("UPDATE abitur SET kod_oplat = 1, kod_form = 1");
    state.programFolder = QString::fromStdString(TestSupport::utf8(db.folder()));
    Export::ExportJob job;
    job.withScores = true;
    job.prikaz = QStringLiteral("на первый курс следующих абитуриентов:");
    job.osnov = QStringLiteral("Решение приёмной комиссии");
    Store::Recordset applicants;
    NoViewer viewer;
    TestSupport::SilentMessageBox box;
    std::uint64_t seed = 1;
    Export::DocumentWriter writer(state, box, viewer, [&seed] { return seed++; });
    const std::string sql = Export::exportQuery({1, 1, 0, 0, false, Export::DocumentKind::Order}).toStdString();
    TestSupport::RawSqlite raw(db.databasePath());
    TestSupport::SideBySide timing;
    const QDir folder(state.programFolder);
    // Not a .doc: the folder is where the export saves, and its one document is looked for there.
    const std::filesystem::path copy = db.folder() / "reference.bytes";
    int rows = 0;
    for (auto _ : bench) {
        timing.ours(bench, [&] {
            if (applicants.state() == Store::Option::StateOpen)
                applicants.close();
            applicants.open(sql, state.cnBase, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
                            Store::Option::CmdText);
            writer.writeExport(job, applicants);
        });
        const QStringList written = folder.entryList({QStringLiteral("*.doc")}, QDir::Files);
        if (written.size() != 1) {
            bench.SkipWithError("the export saved no document");
            break;
        }
        const std::filesystem::path result = db.folder() / std::filesystem::path(written.front().toStdU16String());
        std::vector<char> bytes;
        {
            std::ifstream in(result, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::filesystem::remove(result);
        bool synced = true;
        timing.reference([&] {
            rows = raw.readAll(sql);
            std::ofstream out(copy, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            synced = out.good() && Platform::syncFileData(copy.string());
        });
        if (bytes.empty() || !synced) {
            bench.SkipWithError("the reference could not write the document's bytes");
            break;
        }
    }
    timing.report(bench);
    bench.SetItemsProcessed(bench.iterations() * lines);
    if (rows != lines || box.shown != 0)
        bench.SkipWithError("the export read other rows than SQLite or showed a message");
}
BENCHMARK(WholeExport)->Arg(500)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
