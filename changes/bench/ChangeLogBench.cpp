// The window of changes over a campaign's log: 200,000 entries of a register of 32,767 applicants
// in a file. Opening the window (the lists' names, the clerks, the first page with whom each entry
// is about) and each filter (a clerk with few entries, one day, one applicant), measured with the
// window itself, shown, beside plain SQLite reading the same page of the log once.
#include "changes/ChangeLogWindow.h"
#include "register/ChangesElsewhere.h"
#include "store/testing/SideBySide.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/QtBenchMain.h"
#include "testsupport/SilentMessageBox.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kEntries = 200000;
// The reference queries read these columns and add their own condition, order and limit.
const char *const kPageColumns = "select kod_log, log_time, login, kod_id, action, changes from abitur_log";

// The test register with its filled log, shared by both benchmarks. The order of the members
// matters: elsewhere is built on cn, so it is declared after it and destroyed before it.
struct Fixture {
    Fixture() : db(32767)
    {
        // Over sixty days, eight clerks and one who wrote every 997th entry; a change of two fields
        // in most entries, an add or a delete of every column in the others.
        db.open(cn);
        // One transaction for all the inserts; otherwise SQLite would commit each of the 200,000
        // by itself.
        cn.execute("BEGIN");
        const QDateTime start(QDate(2026, 6, 20), QTime(0, 0), QTimeZone::utc());
        for (int i = 1; i <= kEntries; ++i) {
            // 7919 shares no factor with 32767, so the keys run through all the applicants before
            // one repeats, and each gets six or seven entries. The largest product, 200,000 ×
            // 7919, is about 1.58 billion and still fits an int.
            const int key = 1 + (i * 7919) % 32767;
            // The delete is tested first, so entry 120, a multiple of both 40 and 6, is a delete.
            // That makes 5,000 deletes, 31,667 adds and 163,333 changes.
            const std::string action = i % 40 == 0 ? "delete" : i % 6 == 0 ? "add" : "change";
            std::string changes;
            if (action == "change") {
                // Entry 7 gives "kol_bal: 107 → 108" and a second line for the faculty.
                changes = "kol_bal: " + std::to_string(100 + i % 50) + " → " + std::to_string(101 + i % 50) +
                          "\nkod_fac: 1 → 2";
            } else {
                const std::pair<const char *, std::string> columns[] = {{"kod_id", std::to_string(key)},
                                                                        {"kod_fac", "1"},
                                                                        {"kod_spec", "11"},
                                                                        {"family", "Фамилия" + std::to_string(key)},
                                                                        {"name", "Имя"},
                                                                        {"otch", "Отчество"},
                                                                        {"kod_otdel", "1"},
                                                                        {"kod_form", "1"},
                                                                        {"kod_oplat", "1"},
                                                                        {"kod_idp", "(пусто)"},
                                                                        {"kol_bal", "120"}};
                // Writes the lines in the form parseChanges splits: an add has nothing before the
                // arrow, a delete nothing after it. The line break goes before each line but the
                // first, so the text has no blank line at either end.
                for (const auto &[column, value] : columns) {
                    if (!changes.empty())
                        changes += '\n';
                    changes.append(column).append(": ");
                    if (action == "add")
                        changes.append(" → ").append(value);
                    else
                        changes.append(value).append(" → ");
                }
            }
            // Spreads the entries evenly, one every 25.92 seconds or about 3,333 a day. The cast
            // to 64 bits is needed, as the product in milliseconds goes far beyond an int.
            const std::string time = start.addMSecs(static_cast<qint64>(i) * 60 * 86400 * 1000 / kEntries)
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                         .toStdString();
            // The clerk "rare" gets 200 entries, since 997 goes into 200,000 that many times. The
            // other entries go round the eight clerks by i % 8.
            cn.execute(
                "insert into abitur_log (log_time, login, kod_id, action, changes) values (?, ?, ?, ?, ?)",
                {time, i % 997 == 0 ? std::string("rare") : "clerk" + std::to_string(i % 8), key, action, changes});
        }
        cn.execute("COMMIT");
    }
    TestSupport::TestDatabase db;
    Store::Connection cn;
    TestSupport::SilentMessageBox box{App::MsgAnswer::Ok};
    Register::ChangesElsewhere elsewhere{cn};
};

// Built at the first call, so the cost of filling the log is paid once and outside the timed
// parts. It is released by the callback at the end of the run, not left to the destruction of
// statics.
Fixture &fixture()
{
    static std::unique_ptr<Fixture> f;
    if (!f) {
        f = std::make_unique<Fixture>();
        TestSupport::atQtBenchEnd([] { f.reset(); });
    }
    return *f;
}

void BM_OpenLogWindow(benchmark::State &s)
{
    Fixture &f = fixture();
    TestSupport::RawSqlite raw(f.db.databasePath());
    TestSupport::SideBySide timing;
    int rows = 0, ref = 0;
    for (auto _ : s) {
        // Declared outside the timed call, so that closing the window is not measured and its
        // entries can still be counted.
        std::unique_ptr<Changes::ChangeLogWindow> window;
        timing.ours(s, [&] {
            window = std::make_unique<Changes::ChangeLogWindow>(f.cn, f.box, f.elsewhere, std::nullopt);
            window->show();
            // show() leaves painting to the event loop, so the pending events are handled within
            // the measured time.
            QCoreApplication::processEvents();
        });
        rows = static_cast<int>(window->form().entries().size());
        // Reads one row more than the window's page of 200. With a log this long the reference
        // gets 201 rows and the window lists 200, hence the comparison with ref - 1 below.
        timing.reference([&] { ref = raw.readAll(std::string(kPageColumns) + " order by kod_log desc limit 201"); });
    }
    timing.report(s);
    s.counters["rows"] = rows;
    if (f.box.shown != 0 || rows != ref - 1)
        s.SkipWithError("the window showed a message or another page than SQLite's");
}

// Each filter from the whole log, as a clerk sets it in the open window.
void BM_FilterLog(benchmark::State &s)
{
    Fixture &f = fixture();
    Changes::ChangeLogWindow window(f.cn, f.box, f.elsewhere, std::nullopt);
    window.show();
    QCoreApplication::processEvents();
    Changes::ChangeLogForm &form = window.form();
    TestSupport::RawSqlite raw(f.db.databasePath());
    TestSupport::SideBySide timing;
    // Each case fills both: set puts the filter on the form, and where states the same condition
    // for the reference query. The two must select the same entries, or the check at the end
    // fails.
    std::function<void()> set;
    std::string where;
    switch (s.range(0)) {
    case 0:
        s.SetLabel("a clerk with 200 entries");
        set = [&] { form.setLoginFilter(QStringLiteral("rare")); };
        where = "login = 'rare'";
        break;
    case 1:
        s.SetLabel("one day");
        // The condition runs from local midnight up to, but not including, the next one, both
        // turned into UTC as the log's times are. The format has a fixed width, so comparing the
        // texts puts them in time order. A day holds far more than 200 entries, so this case fills
        // a whole page.
        set = [&] { form.setDayFilter(QDate(2026, 7, 10)); };
        where = "log_time >= '" +
                QDateTime(QDate(2026, 7, 10), QTime(0, 0)).toUTC().toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString() +
                "' and log_time < '" +
                QDateTime(QDate(2026, 7, 11), QTime(0, 0)).toUTC().toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString() +
                "'";
        break;
    default:
        s.SetLabel("one applicant");
        // One applicant has six or seven entries, so here the result is shorter than a page.
        set = [&] { form.setKeyFilter(12345); };
        where = "kod_id = 12345";
        break;
    }
    int rows = 0, ref = 0;
    for (auto _ : s) {
        // Lifts the previous round's filter, so that each round starts from the whole log. This
        // and the events it causes stay outside the measured part.
        form.setKeyFilter(std::nullopt);
        form.setLoginFilter(QString());
        form.setDayFilter(std::nullopt);
        QCoreApplication::processEvents();
        timing.ours(s, [&] {
            set();
            QCoreApplication::processEvents();
        });
        rows = static_cast<int>(form.entries().size());
        timing.reference([&] {
            ref = raw.readAll(std::string(kPageColumns) + " where " + where + " order by kod_log desc limit 201");
        });
    }
    timing.report(s);
    s.counters["rows"] = rows;
    // The reference stops at 201 rows and the window's first page at 200, so a full result is
    // compared as 200 and a shorter one, such as six entries, as it is.
    if (f.box.shown != 0 || rows != std::min(ref, 200))
        s.SkipWithError("the window showed a message or other rows than SQLite");
}

// With manual time the library counts what the loop reports, not the whole round, so the reference
// reading does not add to the result.
BENCHMARK(BM_OpenLogWindow)->UseManualTime()->Unit(benchmark::kMillisecond);
// The range 0 to 2 runs the three cases of the switch, each as a benchmark of its own.
BENCHMARK(BM_FilterLog)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
