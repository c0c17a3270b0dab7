// The record-set operations the register repeats: opening (and requerying) the whole register,
// a move by position, and one change stored. Opening reads every row, so it grows with the
// register (timed beside plain SQLite reading the same rows once); a move and a stored change must
// not.
#include "store/Recordset.h"
#include "testsupport/SideBySide.h"
#include "testsupport/TestDatabase.h"

#include <benchmark/benchmark.h>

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
            rs.open(kRegister, s.cn, 2, 3, 1);
            benchmark::DoNotOptimize(rs.recordCount());
        });
        timing.reference([&] { benchmark::DoNotOptimize(raw.readAll(kRegister)); });
    }
    timing.report(state);
}
BENCHMARK(BM_OpenRegister)->Arg(25)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MoveByPosition(benchmark::State &state)
{
    Store_ &s = storeOf(static_cast<int>(state.range(0)));
    Store::Recordset rs;
    rs.open(kRegister, s.cn, 2, 3, 1);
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
    rs.open(kRegister, s.cn, 2, 3, 1);
    rs.setAbsolutePosition(rs.recordCount() / 2 + 1);
    int score = 0;
    for (auto _ : state) {
        rs.setField("kol_bal", score++ % 300);
        rs.update();
    }
}
BENCHMARK(BM_ChangeStored)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);

} // namespace
