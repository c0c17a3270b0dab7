// The register on a server beside raw libpq on the same rows: opening all 32,767 applicants (the
// register's two record sets; raw: the query run twice), a navigation step (the client-side
// cursor, beside the file's), and one save of one applicant at one desk (raw: the same UPDATE
// alone), directly and through a relay that adds 5 ms each way. Needs the throwaway server: run
// through tools/run-server-bench.sh (on a durable cluster).
#include "store/Recordset.h"
#include "store/testing/LoopbackRelay.h"
#include "store/testing/SideBySide.h"
#include "store/testing/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <libpq-fe.h>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

const char *const kRegister = "select * from abitur order by abitur.kod_id;";

struct Register {
    Register(int applicants, TestSupport::Backend backend) : db(applicants, true, backend) { db.open(cn); }
    TestSupport::TestDatabase db;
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

// A plain libpq connection to the same database, as the reference.
struct RawPq {
    explicit RawPq(const std::string &connectionString) : conn(PQconnectdb(connectionString.c_str()))
    {
        if (PQstatus(conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn));
        PQclear(PQexec(conn, "SET search_path = kerlan"));
    }
    ~RawPq() { PQfinish(conn); }
    // Runs the query and touches every value, as a record set's read does.
    int readAll(const char *sql)
    {
        PGresult *r = PQexec(conn, sql);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            throw std::runtime_error(PQerrorMessage(conn));
        std::size_t bytes = 0;
        const int rows = PQntuples(r), columns = PQnfields(r);
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < columns; ++c)
                bytes += static_cast<std::size_t>(PQgetlength(r, row, c)) + (PQgetvalue(r, row, c)[0] != 0);
        benchmark::DoNotOptimize(bytes);
        PQclear(r);
        return rows;
    }
    void exec(const char *sql, const std::vector<std::string> &texts)
    {
        std::vector<const char *> values;
        for (const auto &t : texts)
            values.push_back(t.c_str());
        PGresult *r =
            PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            throw std::runtime_error(PQerrorMessage(conn));
        PQclear(r);
    }
    PGconn *conn;
};

// ours: the register's two record sets (the grid on the rows the register read); raw: the query twice.
void BM_OpenRegisterOnServer(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    Register &server = registerOf(n, TestSupport::Backend::Server);
    RawPq raw(server.db.serverLogin().connectionString);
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
            raw.readAll(kRegister);
            raw.readAll(kRegister);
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
// desks' notice) beside the same UPDATE sent alone; the argument is the delay the relay adds each
// way, in milliseconds (0: no relay).
void BM_OneSaveAtOneDesk(benchmark::State &state)
{
    const int delay = static_cast<int>(state.range(0));
    Register &server = registerOf(25, TestSupport::Backend::Server);
    Store::ServerLogin login = server.db.serverLogin();
    std::unique_ptr<TestSupport::LoopbackRelay> relay;
    if (delay > 0) {
        relay = std::make_unique<TestSupport::LoopbackRelay>(login.connectionString, delay);
        login.connectionString = relay->relayed(login.connectionString);
    }
    Store::Connection cn;
    cn.openServer(login);
    RawPq raw(login.connectionString);
    Store::Recordset rs;
    rs.open(kRegister, cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    rs.setAbsolutePosition(2);
    TestSupport::SideBySide timing;
    int round = 0;
    for (auto _ : state) {
        const std::string name = "Имя" + std::to_string(++round);
        timing.ours(state, [&] {
            rs.setField("name", name);
            rs.update();
        });
        timing.reference([&] { raw.exec("UPDATE abitur SET name = $1 WHERE kod_id = 3", {name}); });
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
    registers().clear();
    return 0;
}
