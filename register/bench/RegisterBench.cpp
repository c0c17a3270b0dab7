// The register at its full size: loading the window, a scroll bar move, a grid row change, a
// faculty pick and a change saved, all on a shown window, so that each step repaints as it does for
// the user. A move, and a save, must cost the same with 32,767 applicants as with a handful, and a
// move as much on a server as on a file (it sends nothing to the server). Loading is timed
// beside plain SQLite reading the register's rows twice (once for each of its record sets); the
// resident memory after a load is measured by memory_bench (programs/bench).
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "register/GridColumns.h"
#include "register/MainWindow.h"
#include "shared/ChoiceList.h"
#include "store/testing/DeskRegister.h"
#ifndef _WIN32
#include "store/testing/LoopbackRelay.h"
#include "store/testing/RawPq.h"
#endif
#include "store/testing/SideBySide.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/QtBenchMain.h"
#include "testsupport/SilentMessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace {

// The register window on a file, or on the test server as the one desk of a register its
// administrator made (the desk group's rights, the log's trigger).
struct Register {
    // relayDelay: on the server, reached through a loopback relay that delays each way by that
    // many milliseconds (a campus network), which counts the exchanges.
    explicit Register(int applicants, TestSupport::Backend backend = TestSupport::Backend::File,
                      [[maybe_unused]] int relayDelay = -1)
    {
        if (backend == TestSupport::Backend::Server) {
            desks = std::make_unique<TestSupport::DeskRegister>(applicants, 1);
            state.cnBase.setMode(Store::Option::ModeReadWrite);
            state.cnBase.setCursorLocation(Store::Option::UseClient);
            Store::ServerLogin login = desks->deskLogin(0);
#ifndef _WIN32
            if (relayDelay >= 0) {
                relay = std::make_unique<TestSupport::LoopbackRelay>(login.connectionString, relayDelay);
                login.connectionString = relay->relayed(login.connectionString);
            }
#endif
            state.cnBase.openServer(login);
        } else {
            db = std::make_unique<TestSupport::TestDatabase>(applicants, true, backend);
            db->open(state.cnBase);
        }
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
    std::unique_ptr<TestSupport::TestDatabase> db;    // on a file
    std::unique_ptr<TestSupport::DeskRegister> desks; // on the server
#ifndef _WIN32
    std::unique_ptr<TestSupport::LoopbackRelay> relay;
#endif
    App::ProgramState state;
    TestSupport::SilentMessageBox box{App::MsgAnswer::No};
    std::unique_ptr<::Register::MainWindow> window;
};

// One database per size and backend for the whole run: building 32,767 rows is not what is
// measured.
Register &registerOf(int applicants, TestSupport::Backend backend = TestSupport::Backend::File)
{
    static std::map<std::pair<int, TestSupport::Backend>, std::unique_ptr<Register>> registers;
    if (registers.empty())
        TestSupport::atQtBenchEnd([] { registers.clear(); });
    auto &r = registers[{applicants, backend}];
    if (!r)
        r = std::make_unique<Register>(applicants, backend);
    return *r;
}

void BM_LoadWindow(benchmark::State &s)
{
    Register &r = registerOf(static_cast<int>(s.range(0)));
    TestSupport::RawSqlite raw(r.db->databasePath());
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

bool serverMissing(benchmark::State &s)
{
    if (std::getenv("KERLAN_TEST_PG"))
        return false;
    s.SkipWithError("no test server: start one with tools/pg-test-server.sh and set its exports");
    return true;
}

// Scroll-bar moves through the register at its full size on the server (a desk's login of a
// register its administrator made), each beside the same move on a file of the same size in the
// same loop: a move reads nothing from the server (the register's rows and each faculty's
// specialties were read with the register), so it costs what it costs on the file.
void BM_ScrollMoveOnServer(benchmark::State &s)
{
    if (serverMissing(s))
        return;
    struct Moves {
        Register &r;
        QScrollBar *bar;
        int i = 0;
        void step()
        {
            i = (i + 7919) % bar->maximum();
            bar->setValue(i + 1);
            QCoreApplication::processEvents();
        }
    };
    const auto moves = [](Register &r) {
        r.show();
        return Moves{r, r.window->findChild<QScrollBar *>("hBase")};
    };
    Moves ours = moves(registerOf(32767, TestSupport::Backend::Server)), reference = moves(registerOf(32767));
    TestSupport::SideBySide timing;
    for (auto _ : s) {
        timing.ours(s, [&] { ours.step(); });
        timing.reference([&] { reference.step(); });
    }
    timing.report(s);
    if (ours.r.box.shown != 0 || reference.r.box.shown != 0)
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

// "Изменить", a new score and "Принять" on a far applicant of the register at its full size,
// beside the same on a register of 25 in the same loop: a save reads the applicant's row again,
// not the register, so it costs about the same at any size. The server case needs the throwaway
// server (KERLAN_TEST_PG; a durable one: KERLAN_TEST_PG_DURABLE=1 tools/pg-test-server.sh) and
// runs as a desk's login; it is skipped without one.
void BM_ChangeSaved(benchmark::State &s, TestSupport::Backend backend)
{
    if (backend == TestSupport::Backend::Server && serverMissing(s))
        return;
    Register &big = registerOf(32767, backend);
    Register &small = registerOf(25, backend);
    struct Far {
        Register &r;
        QLineEdit *score;
        QPushButton *change, *ok;
        int saves = 0;
        void save()
        {
            change->click();
            score->setText(QString::number(150 + saves++ % 2));
            ok->click();
            QCoreApplication::processEvents();
        }
    };
    const auto far = [](Register &r) {
        r.show();
        r.window->findChild<QScrollBar *>("hBase")->setValue(r.state.session.rsAbitur.recordCount() / 2);
        return Far{r, r.window->findChild<QLineEdit *>("txtKolBal"), r.window->findChild<QPushButton *>("cmdChange"),
                   r.window->findChild<QPushButton *>("cmdOk")};
    };
    Far ours = far(big), reference = far(small);
    TestSupport::SideBySide timing;
    for (auto _ : s) {
        timing.ours(s, [&] { ours.save(); });
        timing.reference([&] { reference.save(); });
    }
    timing.report(s);
    const Store::Value stored = big.state.session.rsAbitur.field("kol_bal");
    if (big.box.shown != 0 || small.box.shown != 0 || stored != Store::Value(150 + (ours.saves - 1) % 2))
        s.SkipWithError("a change showed a message or was not stored");
}

#ifndef _WIN32
// The window's save over a campus network: «Изменить», a new score and «Принять» on a register of
// 25 on the server reached through a loopback relay adding 5 ms each way, beside raw libpq storing
// the same score through the same relay in one round trip (the limit). The exchanges «Изменить»,
// «Принять» and a scroll-bar move begin are counted at the relay.
void BM_WindowSaveThroughRelay(benchmark::State &s)
{
    if (serverMissing(s))
        return;
    static std::unique_ptr<Register> relayed;
    if (!relayed) {
        relayed = std::make_unique<Register>(25, TestSupport::Backend::Server, 5);
        TestSupport::atQtBenchEnd([] { relayed.reset(); });
    }
    Register &r = *relayed;
    r.show();
    QScrollBar *bar = r.window->findChild<QScrollBar *>("hBase");
    auto *score = r.window->findChild<QLineEdit *>("txtKolBal");
    auto *change = r.window->findChild<QPushButton *>("cmdChange");
    auto *ok = r.window->findChild<QPushButton *>("cmdOk");
    Store::ServerLogin login = r.desks->deskLogin(0);
    login.connectionString = r.relay->relayed(login.connectionString);
    TestSupport::RawPq raw(login, r.desks->password(0));
    const auto exchanges = [&](auto &&act) {
        const int before = r.relay->exchanges();
        act();
        QCoreApplication::processEvents();
        return r.relay->exchanges() - before;
    };
    bar->setValue(12);
    int saves = 0, changeTrips = 0, acceptTrips = 0, moveTrips = 0;
    TestSupport::SideBySide timing;
    for (auto _ : s) {
        const QString value = QString::number(150 + saves++ % 2);
        timing.ours(s, [&] {
            changeTrips = exchanges([&] { change->click(); });
            score->setText(value);
            acceptTrips = exchanges([&] { ok->click(); });
        });
        timing.reference([&] {
            raw.saveInOneTrip(R"(UPDATE "abitur" SET "kol_bal" = $1 WHERE "kod_id" = 13)", {value.toStdString()},
                              "change");
        });
        moveTrips = exchanges([&] { bar->setValue(bar->value() == 12 ? 14 : 12); });
    }
    timing.report(s);
    s.counters["change_trips"] = changeTrips;
    s.counters["accept_trips"] = acceptTrips;
    s.counters["move_trips"] = moveTrips;
    if (r.box.shown != 0)
        s.SkipWithError("a change showed a message");
}
#endif

// A click on the score column's header: both record sets read in the new order (the second one
// shares the first one's rows) and the grid shown again on the same applicant, beside plain SQLite
// reading the same ordered query once. Each click reverses the order.
void BM_OrderByScore(benchmark::State &s)
{
    Register &r = registerOf(static_cast<int>(s.range(0)));
    r.show();
    r.window->form().setFurtherColumns({QStringLiteral("kol_bal")});
    r.window->findChild<QScrollBar *>("hBase")->setValue(r.state.session.rsAbitur.recordCount() / 2);
    const Store::Value shown = r.state.session.rsAbitur.field("kod_id");
    TestSupport::RawSqlite raw(r.db->databasePath());
    TestSupport::SideBySide timing;
    int rows = 0;
    for (auto _ : s) {
        timing.ours(s, [&] {
            r.window->form().orderBy(3);
            QCoreApplication::processEvents();
        });
        const ::Register::RegisterOrder order{r.state.session.orderColumn, r.state.session.orderDescending};
        const std::string sql = ::Register::orderedQuery(r.state.session.sqlAbitur, order).toStdString();
        timing.reference([&] { rows = raw.readAll(sql); });
    }
    timing.report(s);
    const bool same = r.state.session.rsAbitur.field("kod_id") == shown;
    r.window->form().orderByKey();
    r.window->form().setFurtherColumns({});
    if (r.box.shown != 0 || rows != r.state.session.rsAbitur.recordCount() || !same)
        s.SkipWithError("the order showed a message, read other rows or left the applicant shown");
}

BENCHMARK(BM_LoadWindow)->Arg(25)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollMove)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollMoveOnServer)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridRowChange)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FacultyPick)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ChangeSaved, file, TestSupport::Backend::File)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChangeSaved, server, TestSupport::Backend::Server)->UseManualTime()->Unit(benchmark::kMillisecond);
#ifndef _WIN32
BENCHMARK(BM_WindowSaveThroughRelay)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_OrderByScore)->Arg(25)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
