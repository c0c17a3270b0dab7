// The register at its full size: loading the window, a scroll bar move, a grid row change, a
// faculty pick and a change saved, all on a shown window, so that each step repaints as it does for
// the user. A move must cost the same with 32,767 applicants as with a handful. Loading is timed
// beside plain SQLite reading the register's rows twice (once for each of its record sets), and
// the resident memory after a load beside an empty main window and the database file.
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "shared/ChoiceList.h"
#include "register/MainWindow.h"
#include "testsupport/QtBenchMain.h"
#include "testsupport/SideBySide.h"
#include "testsupport/SilentMessageBox.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

struct Register {
    explicit Register(int applicants) : db(applicants)
    {
        db.open(state.cnBase);
        window = std::make_unique<::Register::MainWindow>(state, box);
        window->loadWindow();
        show();
    }
    // A load starts by hiding the window; the program shows it again when the load is done.
    void show()
    {
        window->show();
        QCoreApplication::processEvents();
    }
    TestSupport::TestDatabase db;
    App::ProgramState state;
    TestSupport::SilentMessageBox box{App::MsgAnswer::No};
    std::unique_ptr<::Register::MainWindow> window;
};

// One database per size for the whole run: building 32,767 rows is not what is measured.
Register &registerOf(int applicants)
{
    static std::map<int, std::unique_ptr<Register>> registers;
    if (registers.empty())
        TestSupport::atQtBenchEnd([] { registers.clear(); });
    auto &r = registers[applicants];
    if (!r)
        r = std::make_unique<Register>(applicants);
    return *r;
}

void BM_LoadWindow(benchmark::State &s)
{
    Register &r = registerOf(static_cast<int>(s.range(0)));
    TestSupport::RawSqlite raw(r.db.databasePath());
    TestSupport::SideBySide timing;
    const std::string sql = r.state.session.sqlAbitur.toStdString();
    int rows = 0;
    for (auto _ : s) {
        timing.ours(s, [&] {
            r.window->loadWindow();
            r.show();
        });
        timing.reference([&] { rows = raw.readAll(sql) + raw.readAll(sql); });
    }
    timing.report(s);
    if (r.box.shown != 0 || rows != 2 * r.state.session.rsAbitur.recordCount())
        s.SkipWithError("the load showed a message or read other rows");
}

void BM_ScrollMove(benchmark::State &s)
{
    Register &r = registerOf(static_cast<int>(s.range(0)));
    r.show();
    QScrollBar *bar = r.window->findChild<QScrollBar *>("hBase");
    const int n = bar->maximum();
    int i = 0;
    for (auto _ : s) {
        // Moves spread over the whole register, far rows included.
        i = (i + 7919) % n;
        bar->setValue(i + 1);
        QCoreApplication::processEvents();
    }
    if (r.box.shown != 0)
        s.SkipWithError("a move showed a message");
}

void BM_GridRowChange(benchmark::State &s)
{
    Register &r = registerOf(static_cast<int>(s.range(0)));
    r.show();
    QTableView *grid = r.window->findChild<QTableView *>("dbBase");
    const int n = grid->model()->rowCount();
    int i = 0;
    for (auto _ : s) {
        i = (i + 7919) % n;
        grid->setCurrentIndex(grid->model()->index(i, 0));
        QCoreApplication::processEvents();
    }
    if (r.box.shown != 0)
        s.SkipWithError("a grid pick showed a message");
}

void BM_FacultyPick(benchmark::State &s)
{
    // A faculty pick reloads the specialties and refills their list (the cascade).
    Register &r = registerOf(static_cast<int>(s.range(0)));
    r.show();
    auto *faculties = r.window->findChild<::Shared::ChoiceList *>("cboFacultet");
    const int n = faculties->count();
    int i = 0;
    for (auto _ : s) {
        i = (i + 1) % n;
        faculties->setCurrentIndex(i);
        emit faculties->activated(i);
        QCoreApplication::processEvents();
    }
    if (r.box.shown != 0)
        s.SkipWithError("a faculty pick showed a message");
}

void BM_ChangeSaved(benchmark::State &s)
{
    // "Изменить" then "Принять" on a far applicant: both record sets are read afresh.
    Register &r = registerOf(static_cast<int>(s.range(0)));
    r.show();
    r.window->findChild<QScrollBar *>("hBase")->setValue(r.state.session.rsAbitur.recordCount() / 2);
    auto *change = r.window->findChild<QPushButton *>("cmdChange");
    auto *ok = r.window->findChild<QPushButton *>("cmdOk");
    for (auto _ : s) {
        change->click();
        ok->click();
        QCoreApplication::processEvents();
    }
    if (r.box.shown != 0)
        s.SkipWithError("a change showed a message");
}

// Resident memory, each figure in a fresh process (register_memory_probe): the main window after
// loading the register, and an empty main window, beside which the database file is counted.
void BM_ResidentAfterLoad(benchmark::State &s)
{
    Register &r = registerOf(static_cast<int>(s.range(0)));
    const QString probe = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("register_memory_probe"));
    const auto residentMiB = [&](const QStringList &args) {
        QProcess p;
        p.start(probe, args);
        p.waitForFinished(120000);
        return p.readAllStandardOutput().trimmed().toDouble() / (1024.0 * 1024.0);
    };
    double loaded = 0, empty = 0;
    for (auto _ : s) {
        loaded = residentMiB({QStringLiteral("register"), QString::fromStdString(TestSupport::utf8(r.db.folder()))});
        empty = residentMiB({QStringLiteral("empty")});
    }
    const double file = static_cast<double>(std::filesystem::file_size(r.db.databasePath())) / (1024.0 * 1024.0);
    s.counters["loaded_MiB"] = loaded;
    s.counters["empty_MiB"] = empty;
    s.counters["file_MiB"] = file;
    s.counters["ratio"] = loaded / (empty + file);
    if (loaded <= 0 || empty <= 0)
        s.SkipWithError("the memory probe gave no figure");
}

BENCHMARK(BM_LoadWindow)->Arg(25)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollMove)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridRowChange)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FacultyPick)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeSaved)->Arg(25)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentAfterLoad)->Arg(25)->Arg(32767)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
