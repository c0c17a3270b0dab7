// The searches at the register's full size: the exact search walks the register's set once, so
// its worst case is the last applicant of 32,767; the prefix search builds its query and reloads
// the register (measured with the register window itself, shown, each search starting from the
// whole register as the user's first search does), timed beside plain SQLite running the same
// query once. The surname prefix is written as stored, so SQLite's own LIKE, which folds ASCII
// letters only, finds the same rows.
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "register/MainWindow.h"
#include "register/RegisterHost.h"
#include "search/Find.h"
#include "search/Queries.h"
#include "search/SearchWindows.h"
#include "search/SurnameSearch.h"
#include "store/Recordset.h"
#include "store/testing/SideBySide.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/QtBenchMain.h"
#include "testsupport/SilentMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Records where the exact search moves the register; the register's own move is not measured.
class PositionHost : public Register::RegisterHost {
public:
    void openFormKerlan() override {}
    void setScrollValue(int value) override { position = value; }
    void reloadWindow() override {}
    QWidget *window() override { return nullptr; }
    int position = 0;
};

struct Fixture {
    explicit Fixture(int applicants) : db(applicants)
    {
        db.open(state.cnBase);
        // The register's rows, in which the exact search counts positions.
        state.session.rsAbitur.open(state.session.sqlAbitur.toStdString(), state.cnBase, Store::Option::OpenDynamic,
                                    Store::Option::LockOptimistic, Store::Option::CmdText);
    }
    TestSupport::TestDatabase db;
    App::ProgramState state;
    TestSupport::SilentMessageBox box{App::MsgAnswer::Ok};
};

// One database per size for the whole run: building 32,767 rows is not what is measured.
Fixture &fixtureOf(int applicants)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    if (fixtures.empty())
        TestSupport::atQtBenchEnd([] { fixtures.clear(); });
    auto &f = fixtures[applicants];
    if (!f)
        f = std::make_unique<Fixture>(applicants);
    return *f;
}

QString lastSurname(int applicants)
{
    return QStringLiteral("фамилия%1").arg(applicants);
}

void BM_FindKodId(benchmark::State &s)
{
    const int n = static_cast<int>(s.range(0));
    Fixture &f = fixtureOf(n);
    for (auto _ : s)
        benchmark::DoNotOptimize(Search::FindKodId(f.state, f.box, lastSurname(n)));
    if (f.box.shown != 0)
        s.SkipWithError("the lookup showed a message");
}

void BM_ExactSearchLastApplicant(benchmark::State &s)
{
    const int n = static_cast<int>(s.range(0));
    Fixture &f = fixtureOf(n);
    PositionHost host;
    Search::SurnameSearch search(f.state, f.box, host);
    for (auto _ : s)
        search.find(lastSurname(n), false);
    if (host.position != n || f.box.shown != 0)
        s.SkipWithError("the search did not reach the last applicant");
}

void BM_PrefixSearchInRegister(benchmark::State &s)
{
    const int n = static_cast<int>(s.range(0));
    Fixture &f = fixtureOf(n);
    Register::ChildWindows children;
    Search::installSearch(children, f.state, f.box);
    Register::MainWindow window(f.state, f.box, children);
    window.loadWindow();
    window.show();
    const QString prefix = QStringLiteral("Фамилия12");
    window.findChild<QLineEdit *>("txtFamilyF")->setText(prefix);
    window.findChild<QCheckBox *>("chkFind")->setChecked(true);
    QPushButton *find = window.findChild<QPushButton *>("cmdFind");
    TestSupport::RawSqlite raw(f.db.databasePath());
    TestSupport::SideBySide timing;
    const Search::BoundQuery query = Search::prefixSearchQuery(prefix);
    const std::string sql = query.sql.toStdString();
    const std::vector<std::string> texts{query.texts.front().toStdString()};
    int ours = 0, ref = 0;
    for (auto _ : s) {
        f.state.session.sqlAbitur = App::kDefaultSqlAbitur;
        window.openFormKerlan();
        QCoreApplication::processEvents();
        timing.ours(s, [&] {
            find->click();
            QCoreApplication::processEvents();
        });
        ours = f.state.session.rsAbitur.recordCount();
        timing.reference([&] { ref = raw.readAll(sql, texts); });
    }
    timing.report(s);
    s.counters["rows"] = ours;
    if (f.box.shown != 0 || ours != ref || !window.isVisible())
        s.SkipWithError("the search showed a message or found other rows than SQLite");
    f.state.session.sqlAbitur = App::kDefaultSqlAbitur;
}

BENCHMARK(BM_FindKodId)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactSearchLastApplicant)->Arg(25)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrefixSearchInRegister)->Arg(25)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
