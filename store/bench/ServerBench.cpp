// The register over a server beside the register in a file: opening all 32,767 applicants (the
// server's within 3x of the file's), and a navigation step, which is the same client-side cursor on
// both. Needs the throwaway server: run through tools/run-server-bench.sh.
#include "store/Recordset.h"
#include "testsupport/SideBySide.h"
#include "testsupport/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

const char *const kRegister = "select * from abitur order by abitur.kod_id;";

struct Register {
    Register(int applicants, TestSupport::Backend backend) : db(applicants, true, backend) { db.open(cn); }
    TestSupport::TestDatabase db;
    Store::Connection cn;
};

Register &registerOf(int applicants, TestSupport::Backend backend)
{
    static std::map<std::pair<int, TestSupport::Backend>, std::unique_ptr<Register>> made;
    auto &slot = made[{applicants, backend}];
    if (!slot)
        slot = std::make_unique<Register>(applicants, backend);
    return *slot;
}

// ours: the server; ref: the file, both through the store.
void BM_OpenRegisterServerBesideFile(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    Register &server = registerOf(n, TestSupport::Backend::Server);
    Register &file = registerOf(n, TestSupport::Backend::File);
    TestSupport::SideBySide timing;
    for (auto _ : state) {
        timing.ours(state, [&] {
            Store::Recordset rs;
            rs.open(kRegister, server.cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
            benchmark::DoNotOptimize(rs.recordCount());
        });
        timing.reference([&] {
            Store::Recordset rs;
            rs.open(kRegister, file.cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
            benchmark::DoNotOptimize(rs.recordCount());
        });
    }
    timing.report(state);
}
BENCHMARK(BM_OpenRegisterServerBesideFile)->Arg(25)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

// A step to the next applicant and reading his fields, on the server's record set beside the file's.
void BM_NavigationStepServerBesideFile(benchmark::State &state)
{
    Register &server = registerOf(32767, TestSupport::Backend::Server);
    Register &file = registerOf(32767, TestSupport::Backend::File);
    Store::Recordset onServer, onFile;
    onServer.open(kRegister, server.cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    onFile.open(kRegister, file.cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    TestSupport::SideBySide timing;
    const auto step = [](Store::Recordset &rs) {
        for (int i = 0; i < 1000; ++i) {
            if (rs.absolutePosition() == rs.recordCount())
                rs.moveFirst();
            else
                rs.moveNext();
            benchmark::DoNotOptimize(rs.field("family"));
        }
    };
    for (auto _ : state) {
        timing.ours(state, [&] { step(onServer); });
        timing.reference([&] { step(onFile); });
    }
    timing.report(state);
}
BENCHMARK(BM_NavigationStepServerBesideFile)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
