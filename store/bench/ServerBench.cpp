// The register on a server beside raw libpq on the same rows: opening all 32,767 applicants (the
// register's two record sets; raw: the query run twice), a navigation step (the client-side
// cursor, beside the file's), and one save of one applicant at one desk (raw: the same UPDATE
// alone), directly and through a relay that adds 5 ms each way. Needs the throwaway server: run
// through tools/run-server-bench.sh (on a durable cluster). On the server both sides log in as a
// desk of the register, with its own login.
#include "store/Recordset.h"
#include "store/testing/DeskRegister.h"
#include "store/testing/LoopbackRelay.h"
#include "store/testing/RawPq.h"
#include "store/testing/SideBySide.h"
#include "store/testing/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <libpq-fe.h>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

const char *const kRegister = "select * from abitur order by abitur.kod_id;";

// A register on the server is a desk's: opened with a desk's own login, made as the administrator
// makes one, so the desk group's rights and the log's trigger are in what is measured.
struct Register {
    Register(int applicants, TestSupport::Backend backend)
    {
        if (backend == TestSupport::Backend::Server) {
            onServer = std::make_unique<TestSupport::DeskRegister>(applicants, 1);
            cn.setMode(Store::Option::ModeReadWrite);
            cn.setCursorLocation(Store::Option::UseClient);
            cn.openServer(login());
        } else {
            inFile = std::make_unique<TestSupport::TestDatabase>(applicants, true, backend);
            inFile->open(cn);
        }
    }
    Store::ServerLogin login() const { return onServer->deskLogin(0); }
    const std::string &password() const { return onServer->password(0); }
    std::unique_ptr<TestSupport::DeskRegister> onServer;
    std::unique_ptr<TestSupport::TestDatabase> inFile;
    Store::Connection cn;
};

// The registers made so far; dropped by main before the program's exit clean-up (libpq's TLS
// library is gone by then, and dropping a server database connects).
std::map<std::pair<int, TestSupport::Backend>, std::unique_ptr<Register>> &registers()
{
    static std::map<std::pair<int, TestSupport::Backend>, std::unique_ptr<Register>> made;
    return made;
}

Register &registerOf(int applicants, TestSupport::Backend backend)
{
    auto &slot = registers()[{applicants, backend}];
    if (!slot)
        slot = std::make_unique<Register>(applicants, backend);
    return *slot;
}

// ours: the register's two record sets (the grid on the rows the register read); raw: the query twice.
void BM_OpenRegisterOnServer(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    Register &server = registerOf(n, TestSupport::Backend::Server);
    TestSupport::RawPq raw(server.login(), server.password());
    TestSupport::SideBySide timing;
    for (auto _ : state) {
        timing.ours(state, [&] {
            Store::Recordset rs, grid;
            rs.open(kRegister, server.cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
                    Store::Option::CmdText);
            grid.openOnRowsOf(rs);
            benchmark::DoNotOptimize(grid.recordCount());
        });
        timing.reference([&] {
            raw.read(kRegister);
            raw.read(kRegister);
        });
    }
    timing.report(state);
}
BENCHMARK(BM_OpenRegisterOnServer)->Arg(25)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

// A step to the next applicant and reading his fields, on the server's record set beside the file's.
void BM_NavigationStepServerBesideFile(benchmark::State &state)
{
    Register &server = registerOf(32767, TestSupport::Backend::Server);
    Register &file = registerOf(32767, TestSupport::Backend::File);
    Store::Recordset onServer, onFile;
    onServer.open(kRegister, server.cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
                  Store::Option::CmdText);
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

// One change of one applicant's name through the store (its transaction, its log and the other
// desks' notice) beside the same statements in one round trip: BEGIN, the UPDATE with the store's
// check that the row is as it was read, COMMIT and the notice. The argument is the delay the relay
// adds each way, in milliseconds (0: no relay).
void BM_OneSaveAtOneDesk(benchmark::State &state)
{
    const int delay = static_cast<int>(state.range(0));
    Register &server = registerOf(25, TestSupport::Backend::Server);
    Store::ServerLogin login = server.login();
    std::unique_ptr<TestSupport::LoopbackRelay> relay;
    if (delay > 0) {
        relay = std::make_unique<TestSupport::LoopbackRelay>(login.connectionString, delay);
        login.connectionString = relay->relayed(login.connectionString);
    }
    Store::Connection cn;
    cn.setMode(Store::Option::ModeReadWrite);
    cn.setCursorLocation(Store::Option::UseClient);
    cn.openServer(login);
    TestSupport::RawPq raw(login, server.password());
    Store::Recordset rs;
    rs.open(kRegister, cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    rs.setAbsolutePosition(2);
    std::string rawName = PQgetvalue(raw.read("select name from abitur where kod_id = 3").get(), 0, 0);
    TestSupport::SideBySide timing;
    int round = 0;
    for (auto _ : state) {
        const std::string name = "Имя" + std::to_string(++round);
        timing.ours(state, [&] {
            rs.setField("name", name);
            rs.update();
        });
        timing.reference([&] {
            if (raw.saveInOneTrip(R"(UPDATE "abitur" SET "name" = $1 WHERE "kod_id" = $2 AND "name"::text = $3)",
                                  {name, "3", rawName}, "change") != 1)
                throw std::runtime_error("the reference's row changed");
            rawName = name;
        });
    }
    timing.report(state);
}
BENCHMARK(BM_OneSaveAtOneDesk)->Arg(0)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Every register's connection first: one that sat idle while other connections saved has its
    // server process blocked sending it their notices, and dropping any database of the cluster
    // waits for every server process.
    for (auto &made : registers())
        made.second->cn.close();
    registers().clear();
    return 0;
}
