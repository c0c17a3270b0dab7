// The statistics at the register's full size. BM_StatisticsWindowOpen is what a user waits for
// (window built, one grouped query, table and chart filled); BM_ReadWholeRegister, reading every
// applicant once, is the reference a window walking the rows itself could not beat.
#include "app/ProgramState.h"
#include "reports/RankedListModel.h"
#include "reports/ReportQueries.h"
#include "reports/StatisticsModel.h"
#include "reports/StatisticsWindow.h"
#include "store/Recordset.h"
#include "store/testing/SharedFixture.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/SilentMessageBox.h"
#include "word/DocumentViewer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Gives the statistics window the viewer its constructor requires while opening nothing, so no
// outside program enters the timings.
class NoViewer : public Word::DocumentViewer {
public:
    void open(const QString &) override {}
};

// Members are destroyed in reverse order, so db, declared first, outlives state and the connection
// state holds to it.
struct Fixture {
    explicit Fixture(int applicants) : db(applicants)
    {
        db.open(state.cnBase);
        state.programFolder = QString::fromStdString(TestSupport::utf8(db.folder()));
    }
    TestSupport::TestDatabase db;
    App::ProgramState state;
    TestSupport::SilentMessageBox box{App::MsgAnswer::Ok};
    NoViewer viewer;
};

Fixture &fixtureOf(int applicants)
{
    return TestSupport::sharedFixture<Fixture>(applicants);
}

void BM_StatisticsRefresh(benchmark::State &s)
{
    Fixture &f = fixtureOf(static_cast<int>(s.range(0)));
    // The model lives outside the loop, so after the first pass each iteration refills a model
    // that already holds rows.
    Reports::StatisticsModel model;
    const QString source = Reports::scopeSource(Reports::Scope::Register, f.state.session.sqlAbitur);
    for (auto _ : s)
        model.refresh(f.state.cnBase, source);
    // Checked after the timed loop, so it costs the measurement nothing: with Arg(25) the model
    // must have counted 25 applicants, or the run is reported as an error.
    if (model.applicantCount() != s.range(0))
        s.SkipWithError("the statistics miscounted");
}

void BM_StatisticsWindowOpen(benchmark::State &s)
{
    Fixture &f = fixtureOf(static_cast<int>(s.range(0)));
    for (auto _ : s) {
        // Built inside the loop, so each iteration pays for construction and for destruction at
        // the closing brace.
        Reports::StatisticsWindow window(f.state, f.box, f.viewer, [] { return 1u; }, {});
        window.load();
        window.show();
        // show() leaves layout and painting to the event loop; without this call that work would
        // not be part of the measured opening.
        QCoreApplication::processEvents();
    }
    // A message would mean the window took another path than the plain opening, so its time would
    // not be comparable.
    if (f.box.shown != 0)
        s.SkipWithError("the window showed a message");
}

void BM_RankedList(benchmark::State &s)
{
    Fixture &f = fixtureOf(static_cast<int>(s.range(0)));
    Reports::RankedListModel model;
    const QString source = Reports::scopeSource(Reports::Scope::Register, f.state.session.sqlAbitur);
    // Only the specialty, code 11, is given; form and payment stay unset and therefore do not
    // narrow the list.
    for (auto _ : s)
        model.refresh(f.state.cnBase, source, {11});
}

void BM_ReadWholeRegister(benchmark::State &s)
{
    Fixture &f = fixtureOf(static_cast<int>(s.range(0)));
    for (auto _ : s) {
        Store::Recordset rs;
        rs.open(f.state.session.sqlAbitur.toStdString(), f.state.cnBase, Store::Option::OpenStatic,
                Store::Option::LockReadOnly, Store::Option::CmdText);
        // Uses the count, so the compiler cannot drop it as an unused result.
        benchmark::DoNotOptimize(rs.recordCount());
    }
}

// The run with 25 applicants shows the cost that hardly depends on the register's size; the
// difference to 32767 is what the rows add.
BENCHMARK(BM_StatisticsRefresh)->Arg(25)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsWindowOpen)->Arg(25)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankedList)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWholeRegister)->Arg(32767)->Unit(benchmark::kMillisecond);

} // namespace
