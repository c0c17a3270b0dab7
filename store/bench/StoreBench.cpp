// The record-set operations the register repeats: opening (and requerying) the whole register,
// a move by position, and one change stored. Opening reads every row, so it grows with the
// register (timed beside plain SQLite reading the same rows once); a move and a stored change must
// not.
#include "store/Recordset.h"
#include "store/SafetyCopies.h"
#include "store/testing/SideBySide.h"
#include "store/testing/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

const char *const kRegister = "select * from abitur order by abitur.kod_id;";

struct Store_ {
    explicit Store_(int applicants) : db(applicants) { db.open(cn); }
    TestSupport::TestDatabase db;
    Store::Connection cn;
};

// One database per size for the whole run: building 32,767 rows is not what is measured.
Store_ &storeOf(int applicants)
{
    static std::map<int, std::unique_ptr<Store_>> made;
    auto &slot = made[applicants];
    if (!slot)
        slot = std::make_unique<Store_>(applicants);
    return *slot;
}

void BM_OpenRegister(benchmark::State &state)
{
    Store_ &s = storeOf(static_cast<int>(state.range(0)));
    TestSupport::RawSqlite raw(s.db.databasePath());
    TestSupport::SideBySide timing;
    for (auto _ : state) {
        timing.ours(state, [&] {
            Store::Recordset rs;
            rs.open(kRegister, s.cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
            benchmark::DoNotOptimize(rs.recordCount());
        });
        timing.reference([&] { benchmark::DoNotOptimize(raw.readAll(kRegister)); });
    }
    timing.report(state);
}
BENCHMARK(BM_OpenRegister)->Arg(25)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opening the connection as start-up does (the account check, the file's quick_check), beside plain
// SQLite opening the file and reading its schema: the check must not slow the start noticeably.
void BM_OpenConnection(benchmark::State &state)
{
    Store_ &s = storeOf(static_cast<int>(state.range(0)));
    TestSupport::SideBySide timing;
    for (auto _ : state) {
        timing.ours(state, [&] {
            Store::Connection c;
            s.db.open(c);
        });
        timing.reference([&] {
            TestSupport::RawSqlite raw(s.db.databasePath());
            benchmark::DoNotOptimize(raw.readAll("select count(*) from sqlite_master"));
        });
    }
    timing.report(state);
}
BENCHMARK(BM_OpenConnection)->Arg(25)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

// The day's safety copy start-up writes (online backup API, then the copy's quick_check), beside
// copying the file as it lies.
void BM_SafetyCopy(benchmark::State &state)
{
    Store_ &s = storeOf(static_cast<int>(state.range(0)));
    const std::filesystem::path folder = s.db.folder() / "bench-copies";
    TestSupport::SideBySide timing;
    std::time_t when = 1000000000;
    for (auto _ : state) {
        timing.ours(state, [&] {
            Store::writeSafetyCopy(TestSupport::utf8(s.db.databasePath()), TestSupport::utf8(folder), ++when,
                                   Store::CopyCheck::Quick);
        });
        std::filesystem::remove_all(folder);
        timing.reference([&] {
            std::filesystem::create_directories(folder);
            std::filesystem::copy_file(s.db.databasePath(), folder / "plain.mdb");
        });
        std::filesystem::remove_all(folder);
    }
    timing.report(state);
}
BENCHMARK(BM_SafetyCopy)->Arg(25)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MoveByPosition(benchmark::State &state)
{
    Store_ &s = storeOf(static_cast<int>(state.range(0)));
    Store::Recordset rs;
    rs.open(kRegister, s.cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    int position = 1;
    for (auto _ : state) {
        rs.setAbsolutePosition(position);
        benchmark::DoNotOptimize(rs.field("family"));
        position = position % rs.recordCount() + 1;
    }
}
BENCHMARK(BM_MoveByPosition)->Arg(25)->Arg(32767);

void BM_ChangeStored(benchmark::State &state)
{
    Store_ &s = storeOf(static_cast<int>(state.range(0)));
    Store::Recordset rs;
    rs.open(kRegister, s.cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    rs.setAbsolutePosition(rs.recordCount() / 2 + 1);
    int score = 0;
    for (auto _ : state) {
        rs.setField("kol_bal", score++ % 300);
        rs.update();
    }
}
BENCHMARK(BM_ChangeStored)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);

} // namespace
