// Several desks on one server: 1, 8 and 32 desks, each a clerk at the register window on a thread
// and a connection of her own, with a login of her own made as the administrator makes one (so the
// desk group's rights, the log's trigger and the counter's checks are in every measured save).
// Together they make a fixed number of saves: adds, changes and deletes of applicants of the desk's
// own, and changes of a few applicants every desk changes, where a save on a row another desk
// changed since the desk's last read is refused (RowChanged) and the desk reads the register again.
// The same desks then run through raw libpq on a register of their own made the same way, sending
// the same statements, each save one transaction in one round trip: once with the store's token
// statements ("raw": exactly what the store sends) and once without them ("bare": what the token
// costs is the difference). Every side tells the other desks as the store does: at most one notice
// a desk a second, carrying the counts of the saves made since.
//
// At the end the register is read and every save the server confirmed is checked in its row: each
// confirmed add present exactly once, each confirmed change's last value in its row, each confirmed
// delete gone, nothing that no confirmed save wrote, and one log entry under the desk's login for
// each of its confirmed saves. Exits with status 1 when any check fails. Needs the throwaway server
// on a durable cluster: run through tools/run-server-bench.sh.
#include "store/testing/DeskRegister.h"
#include "store/testing/DeskWorkload.h"
#include "store/testing/RawPq.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// 2000 applicants, 3200 saves among the desks, 8 applicants every desk changes, 60 of each desk's
// own; a desk reads the register after every 16 saves.
constexpr TestSupport::Workload kWorkload{2000, 3200, 8, 60, 16};
constexpr int kRounds = 3; // rounds of each side at each number of desks

// The same statements through libpq, each save one transaction in one round trip. The desk keeps
// the result of its last read as it came and beside it the rows it saved since.
class RawDesk : public TestSupport::Desk {
public:
    RawDesk(const Store::ServerLogin &login, const std::string &password, bool tokens) : m_pq(login, password, tokens)
    {
        read();
        for (int c = 0; c < PQnfields(m_read.get()); ++c)
            m_columns.push_back(
                {PQfname(m_read.get(), c), PQftype(m_read.get(), c) == 1043 || PQftype(m_read.get(), c) == 25});
    }
    void read() override
    {
        m_read = m_pq.read(TestSupport::kDeskRegisterQuery);
        m_since.clear();
    }
    void hearOthers() override { m_heard += m_pq.takeNotices(); }
    int add(const std::string &family, const std::string &name) override
    {
        std::string back;
        for (const auto &c : m_columns)
            back += (back.empty() ? "\"" : ", \"") + c.name + "\"";
        TestSupport::PgResultPtr r;
        m_pq.saveInOneTrip({"INSERT INTO \"abitur\" (\"family\", \"name\") VALUES ($1, $2)",
                            {family, name},
                            "add",
                            back,
                            m_columns[0].name},
                           &r);
        const int key = std::atoi(PQgetvalue(r.get(), 0, 0));
        m_since[key] = rowOf(r.get(), 0);
        return key;
    }
    bool change(int key, const std::string &patronymic) override
    {
        Row row = rowAt(key);
        const std::size_t otch = column("otch");
        std::vector<std::optional<std::string>> params = {patronymic, std::to_string(key)};
        std::string condition = "\"kod_id\" = $2 AND ";
        if (row[otch]) {
            condition += "\"otch\"::text = $3";
            params.push_back(row[otch]);
        } else {
            condition += "\"otch\" IS NULL";
        }
        if (m_pq.saveInOneTrip("UPDATE \"abitur\" SET \"otch\" = $1 WHERE " + condition, params, "change") != 1)
            return false;
        row[otch] = patronymic;
        m_since[key] = std::move(row);
        return true;
    }
    bool remove(int key) override
    {
        // Every column the desk read, as the store's delete compares them.
        const Row row = rowAt(key);
        std::string condition;
        std::vector<std::optional<std::string>> params;
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            const std::string name = "\"" + m_columns[c].name + "\"";
            condition += condition.empty() ? "" : " AND ";
            if (!row[c]) {
                condition += name + " IS NULL";
                continue;
            }
            params.push_back(row[c]);
            condition += name + (m_columns[c].text ? "::text" : "") + " = $" + std::to_string(params.size());
        }
        if (m_pq.saveInOneTrip("DELETE FROM \"abitur\" WHERE " + condition, params, "delete") != 1)
            return false;
        m_since[key] = std::nullopt;
        return true;
    }

private:
    using Row = std::vector<std::optional<std::string>>;
    struct Column {
        std::string name;
        bool text;
    };

    static Row rowOf(PGresult *r, int row)
    {
        Row values;
        for (int c = 0; c < PQnfields(r); ++c)
            values.push_back(PQgetisnull(r, row, c) ? std::nullopt : std::optional<std::string>(PQgetvalue(r, row, c)));
        return values;
    }
    // The row as the desk knows it: saved since the read, else as read (in key order).
    Row rowAt(int key) const
    {
        const auto saved = m_since.find(key);
        if (saved != m_since.end()) {
            if (saved->second)
                return *saved->second;
        } else {
            int low = 0, high = PQntuples(m_read.get());
            while (low < high) {
                const int middle = (low + high) / 2;
                const int at = std::atoi(PQgetvalue(m_read.get(), middle, 0));
                if (at == key)
                    return rowOf(m_read.get(), middle);
                if (at < key)
                    low = middle + 1;
                else
                    high = middle;
            }
        }
        throw std::runtime_error("applicant " + std::to_string(key) + " is not in the desk's read");
    }
    std::size_t column(const std::string &name) const
    {
        for (std::size_t c = 0; c < m_columns.size(); ++c)
            if (m_columns[c].name == name)
                return c;
        throw std::runtime_error("no column " + name);
    }

    TestSupport::RawPq m_pq;
    TestSupport::PgResultPtr m_read;
    std::map<int, std::optional<Row>> m_since; // saved since the read: the row, or nothing when deleted
    std::vector<Column> m_columns;
    long long m_heard = 0;
};

// What one side (the store or raw libpq) measured over its rounds at one number of desks.
struct Pooled {
    std::vector<double> saves, reads; // confirmed saves, reads of the register (ms)
    std::vector<double> byKind[TestSupport::kSaveKinds];
    std::map<std::string, int> waits; // what the register's busy server processes were seen waiting on
    double saving = 0;                // every save's time, refused or failed too
    int refused = 0, failed = 0;
    TestSupport::Findings findings;
    std::string firstFailure;
};

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// Every 10 ms until done, what each busy server process of the register waits on (its wait
// event, or "CPU" when none), as the administrator sees them: where a save's time goes.
void sampleWaits(const TestSupport::DeskRegister &reg, const std::atomic<bool> &done, std::map<std::string, int> &waits)
{
    TestSupport::RawPq admin(reg.adminLogin(), {});
    while (!done) {
        const TestSupport::PgResultPtr r =
            admin.read("SELECT coalesce(wait_event_type || ':' || wait_event, 'CPU') FROM pg_stat_activity WHERE "
                       "datname = current_database() AND state = 'active' AND pid <> pg_backend_pid()");
        for (int row = 0; row < PQntuples(r.get()); ++row)
            ++waits[PQgetvalue(r.get(), row, 0)];
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The three most seen waits, as shares of all samples.
std::string topWaits(const std::map<std::string, int> &waits)
{
    std::vector<std::pair<int, std::string>> seen;
    int all = 0;
    for (const auto &[what, n] : waits) {
        seen.emplace_back(n, what);
        all += n;
    }
    std::sort(seen.rbegin(), seen.rend());
    std::string out;
    for (std::size_t i = 0; i < seen.size() && i < 3; ++i)
        out += (out.empty() ? "" : ", ") + seen[i].second + " " +
               std::to_string(static_cast<int>(100.0 * seen[i].first / all + 0.5)) + "%";
    return out.empty() ? "none seen" : out;
}

// One round: the desks on a register of their own, then the check of every confirmed save.
void runRound(int desks,
              const std::function<std::unique_ptr<TestSupport::Desk>(const TestSupport::DeskRegister &, int)> &makeDesk,
              Pooled &into)
{
    const TestSupport::DeskRegister reg(kWorkload.applicants, desks);
    std::atomic<bool> done{false};
    std::thread sampler([&] { sampleWaits(reg, done, into.waits); });
    const std::vector<TestSupport::DeskRun> runs =
        TestSupport::runDesks(kWorkload, desks, [&](int d) { return makeDesk(reg, d); });
    done = true;
    sampler.join();
    for (const TestSupport::DeskRun &run : runs) {
        into.saves.insert(into.saves.end(), run.saveMs.begin(), run.saveMs.end());
        into.reads.insert(into.reads.end(), run.readMs.begin(), run.readMs.end());
        for (int k = 0; k < TestSupport::kSaveKinds; ++k)
            into.byKind[k].insert(into.byKind[k].end(), run.byKind[k].begin(), run.byKind[k].end());
        into.saving += run.savingMs;
        into.refused += run.refused;
        into.failed += run.failed;
        if (into.firstFailure.empty())
            into.firstFailure = run.firstFailure;
    }
    const TestSupport::Findings f = TestSupport::check(reg, kWorkload, runs);
    into.findings.lost += f.lost;
    into.findings.twice += f.twice;
    into.findings.unconfirmed += f.unconfirmed;
    into.findings.unlogged += f.unlogged;
}

struct Figures {
    double perSecond, p50, p99, readP50, readP99;
};

Figures figuresOf(const Pooled &p, int desks)
{
    // Confirmed saves per second of save time, desks saving at once: the reads and the clerk's
    // steps are left out, and refused saves are not counted as saves (their time is).
    const double perSecond = p.saving > 0 ? static_cast<double>(p.saves.size()) / (p.saving / desks / 1000.0) : 0;
    return {perSecond, quantile(p.saves, 0.5), quantile(p.saves, 0.99), quantile(p.reads, 0.5),
            quantile(p.reads, 0.99)};
}

void printRow(int desks, const char *who, const Pooled &p)
{
    const Figures f = figuresOf(p, desks);
    std::printf("%5d %-5s %6zu %8.0f %7.2f %7.2f %7d %6d %6zu %7.2f %7.2f %5d %5d %6d %6d\n", desks, who,
                p.saves.size(), f.perSecond, f.p50, f.p99, p.refused, p.failed, p.reads.size(), f.readP50, f.readP99,
                p.findings.lost, p.findings.twice, p.findings.unconfirmed, p.findings.unlogged);
    if (!p.firstFailure.empty())
        std::printf("      %s: first failure: %s\n", who, p.firstFailure.c_str());
}

bool sound(const Pooled &p)
{
    return p.failed == 0 && p.findings.none();
}

} // namespace

int main()
{
    std::printf("%d saves in all among the desks (30%% adds, 30%% changes and 15%% deletes of a desk's own applicants, "
                "25%% changes of %d applicants every desk changes), %d applicants at the start, each desk its own "
                "login; a desk reads the register after every %d saves and after a refused one. %d rounds each, "
                "the store and the two raw sides taking turns to go first; the figures pool the rounds.\n"
                "saves/s: confirmed saves per second of save time (desks saving at once); p50/p99 of confirmed "
                "saves; reads timed apart; raw: libpq, the statements the store sends, its token's included, one "
                "round trip a save; bare: the same without the token's statements. Each side's desk sends at most one "
                "notice a second to the others, counting the saves since.\n",
                kWorkload.saves, kWorkload.contended, kWorkload.applicants, kWorkload.readEvery, kRounds);
    std::printf("%5s %-5s %6s %8s %7s %7s %7s %6s %6s %7s %7s %5s %5s %6s %6s\n", "desks", "who", "saves", "saves/s",
                "p50 ms", "p99 ms", "refused", "failed", "reads", "rd p50", "rd p99", "lost", "twice", "unconf",
                "unlog");
    bool allSound = true;
    for (int desks : {1, 8, 32}) {
        Pooled ours, raw, bare;
        const auto runOurs = [&] {
            runRound(
                desks,
                [](const TestSupport::DeskRegister &reg, int d) {
                    return std::make_unique<TestSupport::StoreDesk>(reg.deskLogin(d));
                },
                ours);
        };
        const auto runRaw = [&](bool tokens, Pooled &into) {
            runRound(
                desks,
                [tokens](const TestSupport::DeskRegister &reg, int d) {
                    return std::make_unique<RawDesk>(reg.deskLogin(d), reg.password(d), tokens);
                },
                into);
        };
        const std::function<void()> sides[] = {runOurs, [&] { runRaw(true, raw); }, [&] { runRaw(false, bare); }};
        // Each side goes first in one round.
        for (int round = 0; round < kRounds; ++round)
            for (int s = 0; s < 3; ++s)
                sides[(round + s) % 3]();
        printRow(desks, "ours", ours);
        printRow(desks, "raw", raw);
        printRow(desks, "bare", bare);
        const Figures o = figuresOf(ours, desks);
        const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
        for (const auto &[name, side] : {std::pair{"/raw", &raw}, std::pair{"/bare", &bare}}) {
            const Figures r = figuresOf(*side, desks);
            std::printf("%5d %-5s %6s %8.2f %7.2f %7.2f %7s %6s %6s %7.2f %7.2f\n", desks, name, "",
                        ratio(o.perSecond, r.perSecond), ratio(o.p50, r.p50), ratio(o.p99, r.p99), "", "", "",
                        ratio(o.readP50, r.readP50), ratio(o.readP99, r.readP99));
        }
        std::printf("%5d p50 ms by kind, ours/raw/bare:", desks);
        for (int k = 0; k < TestSupport::kSaveKinds; ++k)
            std::printf(" %s %.2f/%.2f/%.2f", TestSupport::kSaveKindNames[k], quantile(ours.byKind[k], 0.5),
                        quantile(raw.byKind[k], 0.5), quantile(bare.byKind[k], 0.5));
        std::printf("\n%5d busy server processes waited on: ours %s; raw %s; bare %s\n", desks,
                    topWaits(ours.waits).c_str(), topWaits(raw.waits).c_str(), topWaits(bare.waits).c_str());
        std::fflush(stdout);
        allSound = allSound && sound(ours) && sound(raw) && sound(bare);
    }
    if (!allSound)
        std::printf("A check failed: a save was lost, stored twice, stored unconfirmed or not logged, or failed.\n");
    return allSound ? 0 : 1;
}
