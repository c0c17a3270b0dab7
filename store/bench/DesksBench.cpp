// Several desks on one server: 1, 8 and 32 desks (each a thread with its own connection) add and
// change applicants for a fixed number of saves in all. Prints saves per second, the median and
// 99th-percentile save time, the conflicts reported, and checks through the log of who changed
// what that every save reported as stored is there once (none lost, none twice). Needs the
// throwaway server: run through tools/run-server-bench.sh.
#include "store/Error.h"
#include "store/Recordset.h"
#include "testsupport/TestDatabase.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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
    const auto started = std::chrono::steady_clock::now();
    for (int d = 0; d < desks; ++d)
        threads.emplace_back([&, d] {
            Outcome &out = outcomes[static_cast<std::size_t>(d)];
            Store::Connection cn;
            db.open(cn);
            std::mt19937 random(static_cast<std::uint32_t>(d + 1));
            Store::Recordset rs;
            rs.open("select * from abitur order by kod_id", cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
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
                out.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
        });
    for (auto &t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    Outcome all;
    for (const auto &o : outcomes) {
        all.ms.insert(all.ms.end(), o.ms.begin(), o.ms.end());
        all.adds += o.adds;
        all.changes += o.changes;
        all.conflicts += o.conflicts;
        all.failures += o.failures;
    }
    std::sort(all.ms.begin(), all.ms.end());
    const auto at = [&](double q) { return all.ms[static_cast<std::size_t>(q * static_cast<double>(all.ms.size() - 1))]; };

    // Every save reported as stored, once: an added applicant per add, a log row per save.
    Store::Connection check;
    db.open(check);
    const int storedAdds = count(check, "select count(*) from abitur where name like 'Сохранение%'");
    const int distinctAdds = count(check, "select count(distinct name) from abitur where name like 'Сохранение%'");
    const int loggedAdds = count(check, "select count(*) from abitur_log where action = 'add'");
    const int loggedChanges = count(check, "select count(*) from abitur_log where action = 'change'");
    const int lost = (all.adds - std::min(all.adds, storedAdds)) + (all.changes - std::min(all.changes, loggedChanges));
    const int twice = (storedAdds - distinctAdds) + std::max(0, loggedAdds - all.adds) +
                      std::max(0, loggedChanges - all.changes);
    std::printf("%6d %8.0f %10.2f %10.2f %10d %6d %6d %6d %6d\n", desks, static_cast<double>(kSaves) / seconds, at(0.5),
                at(0.99), all.conflicts, all.failures, all.adds + all.changes, lost, twice);
}

} // namespace

int main()
{
    std::printf("%d saves in all (half adds, half changes of one of %d applicants), local server; save times "
                "exclude the read before a change\n",
                kSaves, kApplicants);
    std::printf("%6s %8s %10s %10s %10s %6s %6s %6s %6s\n", "desks", "saves/s", "median ms", "p99 ms", "conflicts",
                "failed", "stored", "lost", "twice");
    for (int desks : {1, 8, 32})
        runDesks(desks);
    return 0;
}
