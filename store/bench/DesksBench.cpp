// Several desks on one server: 1, 8 and 32 desks (each a thread with its own connection) add and
// change applicants for a fixed number of saves in all. Prints saves per second, the median and
// 99th-percentile save time, the conflicts reported, and checks through the log of who changed
// what that every save reported as stored is there once (none lost, none twice). Needs the
// throwaway server: run through tools/run-server-bench.sh.
#include "store/Error.h"
#include "store/Recordset.h"
#include "store/testing/TestDatabase.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kSaves = 3200;      // saves in all, shared among the desks
constexpr int kApplicants = 2000; // in the register at the start; changes pick one of them

struct Outcome {
    std::vector<double> ms;
    int adds = 0, changes = 0, conflicts = 0, failures = 0;
};

// The same writes through raw libpq, each in one transaction sent as one pipeline (BEGIN, the
// statement, the notice, COMMIT): what the server can do for these desks. Returns saves per second
// of save time (desks saving at once) and the sorted save times.
double rawDesks(int desks, const TestSupport::TestDatabase &db, std::vector<double> &ms)
{
    std::vector<std::vector<double>> times(static_cast<std::size_t>(desks));
    std::vector<std::thread> threads;
    const std::string connection = db.serverLogin().connectionString;
    for (int d = 0; d < desks; ++d)
        threads.emplace_back([&, d] {
            PGconn *c = PQconnectdb(connection.c_str());
            PQclear(PQexec(c, "SET search_path = kerlan"));
            std::mt19937 random(static_cast<std::uint32_t>(d + 101));
            for (int op = d; op < kSaves; op += desks) {
                const bool add = random() % 2 == 0;
                const std::string a = add ? "Стол" + std::to_string(d) : "Сырое" + std::to_string(op);
                const std::string b = add ? "Сырое" + std::to_string(op) : std::to_string(1 + random() % kApplicants);
                const char *params[] = {a.c_str(), b.c_str()};
                const char *action[] = {add ? "add" : "change"};
                const auto t0 = std::chrono::steady_clock::now();
                PQenterPipelineMode(c);
                PQsendQueryParams(c, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
                PQsendQueryParams(c,
                                  add ? "INSERT INTO abitur (family, name) VALUES ($1, $2)"
                                      : "UPDATE abitur SET otch = $1 WHERE kod_id = $2::int",
                                  2, nullptr, params, nullptr, nullptr, 0);
                PQsendQueryParams(c, "SELECT pg_notify('kerlan_register', $1)", 1, nullptr, action, nullptr, nullptr,
                                  0);
                PQsendQueryParams(c, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
                PQpipelineSync(c);
                for (;;) {
                    PGresult *r = PQgetResult(c);
                    if (!r)
                        continue;
                    const bool end = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
                    PQclear(r);
                    if (end)
                        break;
                }
                PQexitPipelineMode(c);
                times[static_cast<std::size_t>(d)].push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
            PQfinish(c);
        });
    for (auto &t : threads)
        t.join();
    double total = 0;
    for (const auto &t : times) {
        ms.insert(ms.end(), t.begin(), t.end());
        for (double x : t)
            total += x;
    }
    std::sort(ms.begin(), ms.end());
    return static_cast<double>(ms.size()) / (total / desks / 1000.0);
}

int count(Store::Connection &cn, const std::string &sql)
{
    Store::Recordset rs;
    rs.open(sql, cn, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    return rs.field(0).toInt32();
}

void runDesks(int desks)
{
    TestSupport::TestDatabase db(kApplicants, true, TestSupport::Backend::Server);
    std::vector<Outcome> outcomes(static_cast<std::size_t>(desks));
    std::vector<std::thread> threads;
    for (int d = 0; d < desks; ++d)
        threads.emplace_back([&, d] {
            Outcome &out = outcomes[static_cast<std::size_t>(d)];
            Store::Connection cn;
            db.open(cn);
            std::mt19937 random(static_cast<std::uint32_t>(d + 1));
            Store::Recordset rs;
            rs.open("select * from abitur order by kod_id", cn, Store::Option::OpenDynamic,
                    Store::Option::LockOptimistic, Store::Option::CmdText);
            for (int op = d; op < kSaves; op += desks) {
                const bool add = random() % 2 == 0;
                // A clerk reads the register afresh before a change (not timed: the save is):
                // conflicts come from desks saving the same applicant in between.
                if (!add) {
                    rs.requery(Store::Option::Unspecified);
                    rs.setAbsolutePosition(1 + static_cast<int>(random() % kApplicants));
                }
                const auto t0 = std::chrono::steady_clock::now();
                try {
                    if (add) {
                        rs.addNew();
                        rs.setField("family", "Стол" + std::to_string(d));
                        rs.setField("name", "Сохранение" + std::to_string(op));
                        rs.update();
                        ++out.adds;
                    } else {
                        rs.setField("otch", "Сохранение" + std::to_string(op));
                        rs.update();
                        ++out.changes;
                    }
                } catch (const Store::Error &e) {
                    if (rs.editing())
                        rs.cancelUpdate();
                    if (e.number() == Store::ErrorNumber::RowChanged)
                        ++out.conflicts;
                    else
                        ++out.failures;
                }
                out.ms.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
        });
    for (auto &t : threads)
        t.join();

    Outcome all;
    for (const auto &o : outcomes) {
        all.ms.insert(all.ms.end(), o.ms.begin(), o.ms.end());
        all.adds += o.adds;
        all.changes += o.changes;
        all.conflicts += o.conflicts;
        all.failures += o.failures;
    }
    // Saves per second of save time (the untimed reads before a change left out), desks saving at
    // once; refused saves (conflicts, failures) count apart, not as saves.
    double total = 0;
    for (double x : all.ms)
        total += x;
    const int saved = all.adds + all.changes;
    const double perSecond = static_cast<double>(saved) / (total / desks / 1000.0);
    std::sort(all.ms.begin(), all.ms.end());
    const auto quantile = [](const std::vector<double> &v, double q) {
        return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
    };
    const auto at = [&](double q) { return quantile(all.ms, q); };

    // Every save reported as stored, once: an added applicant per add, a log row per save.
    Store::Connection check;
    db.open(check);
    const int storedAdds = count(check, "select count(*) from abitur where name like 'Сохранение%'");
    const int distinctAdds = count(check, "select count(distinct name) from abitur where name like 'Сохранение%'");
    const int loggedAdds = count(check, "select count(*) from abitur_log where action = 'add'");
    const int loggedChanges = count(check, "select count(*) from abitur_log where action = 'change'");
    const int lost = (all.adds - std::min(all.adds, storedAdds)) + (all.changes - std::min(all.changes, loggedChanges));
    const int twice =
        (storedAdds - distinctAdds) + std::max(0, loggedAdds - all.adds) + std::max(0, loggedChanges - all.changes);
    std::vector<double> rawMs;
    const double rawPerSecond = rawDesks(desks, db, rawMs);
    std::printf("%6d %8.0f %8.0f %6.2f %10.2f %10.2f %6.2f %10d %6d %6d %6d %6d\n", desks, perSecond, rawPerSecond,
                perSecond / rawPerSecond, at(0.5), at(0.99), at(0.99) / quantile(rawMs, 0.99), all.conflicts,
                all.failures, saved, lost, twice);
}

} // namespace

int main()
{
    std::printf("%d saves in all (half adds, half changes of one of %d applicants), local server; save times "
                "exclude the read before a change\n",
                kSaves, kApplicants);
    std::printf("%6s %8s %8s %6s %10s %10s %6s %10s %6s %6s %6s %6s\n", "desks", "saves/s", "raw/s", "ratio",
                "median ms", "p99 ms", "p99/raw", "conflicts", "failed", "stored", "lost", "twice");
    for (int desks : {1, 8, 32})
        runDesks(desks);
    return 0;
}
