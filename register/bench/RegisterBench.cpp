// The register at its full size: loading the window, a scroll bar move, a grid row change, a
// faculty pick and a change saved. A move must cost the same with 32,767 applicants as with a
// handful.
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "shared/ChoiceList.h"
#include "register/MainWindow.h"
#include "testsupport/SilentMessageBox.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct Register {
    explicit Register(int applicants) : db(applicants)
    {
        db.open(state.cnBase);
        state.browseFlag = true;
        window = std::make_unique<::Register::MainWindow>(state, box);
        window->loadWindow();
        window->show();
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
    auto &r = registers[applicants];
    if (!r)
        r = std::make_unique<Register>(applicants);
    return *r;
}

void BM_LoadWindow(benchmark::State &s)
{
    Register &r = registerOf(static_cast<int>(s.range(0)));
    for (auto _ : s) {
        r.window->loadWindow();
        QCoreApplication::processEvents();
    }
    if (r.box.shown != 0)
        s.SkipWithError("the load showed a message");
}

void BM_ScrollMove(benchmark::State &s)
{
    Register &r = registerOf(static_cast<int>(s.range(0)));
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
    r.window->findChild<QScrollBar *>("hBase")->setValue(r.state.rsAbitur.recordCount() / 2);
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

BENCHMARK(BM_LoadWindow)->Arg(25)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollMove)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridRowChange)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FacultyPick)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeSaved)->Arg(25)->Arg(32767)->Unit(benchmark::kMillisecond);

} // namespace
