// Resident memory of the register program after loading the register, each figure in a fresh
// process: the register window in a process linked with every library the program links
// (register_memory_probe), beside an empty main window of a program linked with Qt Widgets alone
// (empty_window_probe) plus the database file. A register of 32,767 applicants should cost little
// more than the floor every Qt program stands on and the file it reads.
#include "store/testing/TestDatabase.h"
#include "testsupport/QtBenchMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

TestSupport::TestDatabase &databaseOf(int applicants)
{
    static std::map<int, std::unique_ptr<TestSupport::TestDatabase>> databases;
    if (databases.empty())
        TestSupport::atQtBenchEnd([] { databases.clear(); });
    auto &db = databases[applicants];
    if (!db)
        db = std::make_unique<TestSupport::TestDatabase>(applicants);
    return *db;
}

double residentMiB(const QString &probe, const QStringList &args)
{
    QProcess p;
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(probe), args);
    p.waitForFinished(120000);
    return p.readAllStandardOutput().trimmed().toDouble() / (1024.0 * 1024.0);
}

void BM_ResidentAfterLoad(benchmark::State &s)
{
    TestSupport::TestDatabase &db = databaseOf(static_cast<int>(s.range(0)));
    double loaded = 0, empty = 0;
    for (auto _ : s) {
        loaded = residentMiB(QStringLiteral("register_memory_probe"),
                             {QStringLiteral("register"), QString::fromStdString(TestSupport::utf8(db.folder()))});
        empty = residentMiB(QStringLiteral("empty_window_probe"), {});
    }
    const double file = static_cast<double>(std::filesystem::file_size(db.databasePath())) / (1024.0 * 1024.0);
    s.counters["ours_MiB"] = loaded;
    s.counters["empty_MiB"] = empty;
    s.counters["file_MiB"] = file;
    s.counters["ratio"] = loaded / (empty + file);
    if (loaded <= 0 || empty <= 0)
        s.SkipWithError("a memory probe gave no figure");
}

BENCHMARK(BM_ResidentAfterLoad)->Arg(25)->Arg(32767)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
