// Several desks on one server: 1, 8 and 32 desks, each a clerk at the register window on a thread
// and a connection of her own, with a login of her own made as the administrator makes one (so the
// desk group's rights, the log's trigger and the counter's checks are in every measured save).
// Together they make a fixed number of saves: adds, changes and deletes of applicants of the desk's
// own, and changes of a few applicants every desk changes, where a save on a row another desk
// changed since the desk's last read is refused (RowChanged) and the desk reads the register again.
// The same desks then run through raw libpq on a register of their own made the same way, sending
// the same statements, each save one transaction in one round trip.
//
// At the end the register is read and every save the server confirmed is checked in its row: each
// confirmed add present exactly once, each confirmed change's last value in its row, each confirmed
// delete gone, nothing that no confirmed save wrote, and one log entry under the desk's login for
// each of its confirmed saves. Exits with status 1 when any check fails. Needs the throwaway server
// on a durable cluster: run through tools/run-server-bench.sh.
#include "store/Error.h"
#include "store/Recordset.h"
#include "store/testing/DeskRegister.h"
#include "store/testing/RawPq.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int kSaves = 3200;      // saves in all, shared among the desks
constexpr int kApplicants = 2000; // in the register at the start
constexpr int kContended = 8;     // applicants 1..8: every desk changes them
constexpr int kOwnEach = 60;      // the applicants of desk d's own: the 60 after those of desk d - 1
constexpr int kReadEvery = 16;    // a desk reads the register again after this many saves
constexpr int kRounds = 3;        // rounds of each side at each number of desks

const char *const kRegister = "select * from abitur order by abitur.kod_id;";

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int firstOwn(int desk)
{
    return kContended + 1 + desk * kOwnEach;
}

std::string original(int key)
{
    return "Отчество" + std::to_string(key);
}

// One desk's way to the register: the store's record set, or raw libpq.
class Desk {
public:
    virtual ~Desk() = default;
    // Reads the whole register, as the window does.
    virtual void read() = 0;
    // Returns the key the server gave the new applicant.
    virtual int add(const std::string &family, const std::string &name) = 0;
    // false: refused, the row was changed or deleted since the desk read it.
    virtual bool change(int key, const std::string &patronymic) = 0;
    virtual bool remove(int key) = 0;
    // Takes the other desks' notices that have arrived, as the window's quiet line does.
    virtual void hearOthers() {}
};

class StoreDesk : public Desk {
public:
    explicit StoreDesk(const Store::ServerLogin &login)
    {
        m_cn.setMode(Store::Option::ModeReadWrite);
        m_cn.setCursorLocation(Store::Option::UseClient);
        m_cn.openServer(login);
        m_rs.open(kRegister, m_cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
        m_key = m_rs.fieldIndex("kod_id");
    }
    void read() override { m_rs.requery(); }
    void hearOthers() override { m_cn.takeChangesElsewhere(); }
    int add(const std::string &family, const std::string &name) override
    {
        m_rs.addNew();
        m_rs.setField("family", family);
        m_rs.setField("name", name);
        saved([&] { m_rs.update(); });
        return m_rs.field("kod_id").toInt32();
    }
    bool change(int key, const std::string &patronymic) override
    {
        moveTo(key);
        m_rs.setField("otch", patronymic);
        return saved([&] { m_rs.update(); });
    }
    bool remove(int key) override
    {
        moveTo(key);
        return saved([&] { m_rs.deleteCurrent(); });
    }

private:
    // The clerk's step to the applicant (not part of the save).
    void moveTo(int key)
    {
        for (int row = 0; row < m_rs.recordCount(); ++row)
            if (m_rs.cell(row, m_key).toInt32() == key) {
                m_rs.setAbsolutePosition(row + 1);
                return;
            }
        throw std::runtime_error("applicant " + std::to_string(key) + " is not in the desk's read");
    }
    template <typename Fn> bool saved(Fn write)
    {
        try {
            write();
            return true;
        } catch (const Store::Error &e) {
            if (m_rs.editing())
                m_rs.cancelUpdate();
            if (e.number() == Store::ErrorNumber::RowChanged)
                return false;
            throw;
        }
    }

    Store::Connection m_cn;
    Store::Recordset m_rs;
    int m_key = 0;
};

// The same statements through libpq, each save one transaction in one round trip. The desk keeps
// the result of its last read as it came and beside it the rows it saved since.
class RawDesk : public Desk {
public:
    RawDesk(const Store::ServerLogin &login, const std::string &password) : m_pq(login, password)
    {
        read();
        for (int c = 0; c < PQnfields(m_read.get()); ++c)
            m_columns.push_back(
                {PQfname(m_read.get(), c), PQftype(m_read.get(), c) == 1043 || PQftype(m_read.get(), c) == 25});
    }
    void read() override
    {
        m_read = m_pq.read(kRegister);
        m_since.clear();
    }
    int add(const std::string &family, const std::string &name) override
    {
        std::string back;
        for (const auto &c : m_columns)
            back += (back.empty() ? "\"" : ", \"") + c.name + "\"";
        TestSupport::PgResultPtr r;
        m_pq.saveInOneTrip("INSERT INTO \"abitur\" (\"family\", \"name\") VALUES ($1, $2) RETURNING " + back,
                           {family, name}, "add", &r);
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
};

enum class Kind { Add, Change, Delete, Contended };
constexpr int kKinds = 4;
const char *const kKindNames[kKinds] = {"add", "change", "delete", "contended"};

// What the server confirmed to one desk, and what the desk measured.
struct DeskRun {
    std::map<int, std::string> added;                 // key → the name it was added with
    std::map<int, std::string> changed;               // own applicant → the last patronymic written
    std::set<int> deleted;                            // own applicants
    std::map<int, std::set<std::string>> contendedOk; // contended applicant → every patronymic written
    std::vector<double> saveMs, readMs;               // confirmed saves; reads of the register
    std::vector<double> byKind[kKinds];               // confirmed saves of each kind
    double savingMs = 0;                              // every save's time, refused or failed too
    int refused = 0, failed = 0;
    std::string firstFailure;
    int confirmed() const { return static_cast<int>(saveMs.size()); }
};

// Nobody else writes a desk's own applicants: a refusal there is a fault, counted as a failure.
const char *const kOwnRefused = "a save of one of the desk's own applicants was refused";

void work(Desk &desk, int d, int desks, DeskRun &run)
{
    std::mt19937 random(static_cast<std::uint32_t>(d + 1));
    std::vector<int> own;
    for (int key = firstOwn(d); key < firstOwn(d + 1); ++key)
        own.push_back(key);
    const auto read = [&] {
        const auto t0 = Clock::now();
        desk.read();
        run.readMs.push_back(msSince(t0));
    };
    int sinceRead = 0;
    for (int op = d; op < kSaves; op += desks) {
        if (sinceRead == kReadEvery) {
            read();
            sinceRead = 0;
        }
        ++sinceRead;
        desk.hearOthers();
        // Every choice drawn on every step, so that the store's desks and the raw ones make the
        // same saves in the same order.
        const unsigned pick = random() % 20;
        const std::size_t which = random() % std::max<std::size_t>(own.size(), 1);
        const int contended = 1 + static_cast<int>(random() % kContended);
        Kind kind = pick < 6 ? Kind::Add : pick < 12 ? Kind::Change : pick < 15 ? Kind::Delete : Kind::Contended;
        if (own.empty() && (kind == Kind::Change || kind == Kind::Delete))
            kind = Kind::Add;
        const std::string tag = std::to_string(d) + "-" + std::to_string(op);
        bool ok = false;
        const auto t0 = Clock::now();
        try {
            switch (kind) {
            case Kind::Add: {
                const int key = desk.add("Стол" + std::to_string(d), "Добавлен" + tag);
                run.added[key] = "Добавлен" + tag;
                own.push_back(key);
                ok = true;
                break;
            }
            case Kind::Change:
                if (!desk.change(own[which], "Изменён" + tag))
                    throw std::runtime_error(kOwnRefused);
                run.changed[own[which]] = "Изменён" + tag;
                ok = true;
                break;
            case Kind::Delete:
                if (!desk.remove(own[which]))
                    throw std::runtime_error(kOwnRefused);
                run.deleted.insert(own[which]);
                own.erase(own.begin() + static_cast<std::ptrdiff_t>(which));
                ok = true;
                break;
            case Kind::Contended:
                if ((ok = desk.change(contended, "Изменён" + tag)))
                    run.contendedOk[contended].insert("Изменён" + tag);
                break;
            }
        } catch (const std::exception &e) {
            if (run.failed++ == 0)
                run.firstFailure = e.what();
            run.savingMs += msSince(t0);
            continue;
        }
        const double ms = msSince(t0);
        run.savingMs += ms;
        if (ok) {
            run.saveMs.push_back(ms);
            run.byKind[static_cast<int>(kind)].push_back(ms);
        } else {
            // Refused: the window reads the register again and shows the row as stored now.
            ++run.refused;
            read();
            sinceRead = 0;
        }
    }
}

struct Findings {
    int lost = 0;        // a confirmed add, change or delete the register does not show
    int twice = 0;       // an add stored more than once
    int unconfirmed = 0; // something in the register that no confirmed save put there
    int unlogged = 0;    // confirmed saves without their log entry, or log entries without a save
};

// Reads the register (as desk 0) and checks every confirmed save in its row.
Findings check(const TestSupport::DeskRegister &reg, const std::vector<DeskRun> &runs)
{
    struct Stored {
        std::string family, name;
        std::optional<std::string> otch;
    };
    Store::Connection cn;
    cn.openServer(reg.deskLogin(0));
    std::map<int, Stored> stored;
    std::map<std::string, int> named;
    {
        Store::Recordset rs;
        rs.open("select kod_id, family, name, otch from abitur", cn, Store::Option::OpenStatic,
                Store::Option::LockReadOnly, Store::Option::CmdText);
        for (int row = 0; row < rs.recordCount(); ++row) {
            const Store::Value otch = rs.cell(row, 3);
            Stored s{rs.cell(row, 1).toText(), rs.cell(row, 2).toText(),
                     otch.isNull() ? std::nullopt : std::optional<std::string>(otch.toText())};
            ++named[s.name];
            stored[rs.cell(row, 0).toInt32()] = std::move(s);
        }
    }
    Findings f;
    std::map<int, std::set<std::string>> contendedOk;
    std::map<int, std::optional<std::string>> expected; // every row that should be there, its patronymic
    std::map<int, std::string> addedName;
    std::set<std::string> addedNames;
    std::set<int> changedKeys, deletedKeys;
    for (int key = kContended + 1; key <= kApplicants; ++key)
        expected[key] = original(key);
    for (const DeskRun &run : runs) {
        for (const auto &[key, values] : run.contendedOk)
            contendedOk[key].insert(values.begin(), values.end());
        for (const auto &[key, name] : run.added) {
            expected[key] = std::nullopt;
            addedName[key] = name;
            addedNames.insert(name);
            const auto at = stored.find(key);
            f.twice += named[name] - (at != stored.end() && at->second.name == name ? 1 : 0);
        }
        for (const auto &[key, value] : run.changed) {
            expected[key] = value;
            changedKeys.insert(key);
        }
        for (int key : run.deleted) {
            expected.erase(key);
            deletedKeys.insert(key);
        }
    }
    for (int key = 1; key <= kContended; ++key) {
        const auto it = stored.find(key);
        const std::set<std::string> &ok = contendedOk[key];
        if (it == stored.end() || !it->second.otch)
            ++f.unconfirmed;
        else if (ok.empty() ? *it->second.otch != original(key) : !ok.count(*it->second.otch))
            ++(*it->second.otch == original(key) ? f.lost : f.unconfirmed);
    }
    for (const auto &[key, otch] : expected) {
        const auto it = stored.find(key);
        const auto name = addedName.find(key);
        if (it == stored.end())
            ++(name != addedName.end() ? f.lost : f.unconfirmed); // a confirmed add gone, or a delete nobody confirmed
        else if (name != addedName.end() && it->second.name != name->second)
            ++f.lost;
        else if (it->second.otch != otch)
            ++(changedKeys.count(key) ? f.lost : f.unconfirmed);
    }
    // Rows that should not be there: a confirmed delete undone, or a row no confirmed save added
    // (an add stored twice is counted once, as twice).
    for (const auto &[key, row] : stored)
        if (key > kContended && !expected.count(key) && (deletedKeys.count(key) || !addedNames.count(row.name)))
            ++(deletedKeys.count(key) ? f.lost : f.unconfirmed);

    // One log entry under the desk's own login for each of its confirmed saves.
    for (std::size_t d = 0; d < runs.size(); ++d) {
        Store::Recordset log;
        log.open("select count(*) from abitur_log where login = ?", cn, Store::Option::OpenStatic,
                 Store::Option::LockReadOnly, Store::Option::CmdText, {reg.deskName(static_cast<int>(d))});
        f.unlogged += std::abs(log.field(0).toInt32() - runs[d].confirmed());
    }
    return f;
}

// What one side (the store or raw libpq) measured over its rounds at one number of desks.
struct Pooled {
    std::vector<double> saves, reads; // confirmed saves, reads of the register (ms)
    std::vector<double> byKind[kKinds];
    std::map<std::string, int> waits; // what the register's busy server processes were seen waiting on
    double saving = 0;                // every save's time, refused or failed too
    int refused = 0, failed = 0;
    Findings findings;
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
template <typename MakeDesk> void runDesks(int desks, MakeDesk makeDesk, Pooled &into)
{
    const TestSupport::DeskRegister reg(kApplicants, desks);
    std::vector<DeskRun> runs(static_cast<std::size_t>(desks));
    std::vector<std::thread> threads;
    std::latch ready(desks);
    std::atomic<bool> done{false};
    std::thread sampler([&] { sampleWaits(reg, done, into.waits); });
    for (int d = 0; d < desks; ++d)
        threads.emplace_back([&, d] {
            DeskRun &run = runs[static_cast<std::size_t>(d)];
            std::unique_ptr<Desk> desk;
            try {
                desk = makeDesk(reg, d);
            } catch (const std::exception &e) {
                ++run.failed;
                run.firstFailure = e.what();
            }
            ready.arrive_and_wait(); // logged in and the register read: the desks start together
            if (desk)
                try {
                    work(*desk, d, desks, run);
                } catch (const std::exception &e) { // a read failed: the desk stops
                    ++run.failed;
                    run.firstFailure = e.what();
                }
        });
    for (auto &t : threads)
        t.join();
    done = true;
    sampler.join();
    for (const DeskRun &run : runs) {
        into.saves.insert(into.saves.end(), run.saveMs.begin(), run.saveMs.end());
        into.reads.insert(into.reads.end(), run.readMs.begin(), run.readMs.end());
        for (int k = 0; k < kKinds; ++k)
            into.byKind[k].insert(into.byKind[k].end(), run.byKind[k].begin(), run.byKind[k].end());
        into.saving += run.savingMs;
        into.refused += run.refused;
        into.failed += run.failed;
        if (into.firstFailure.empty())
            into.firstFailure = run.firstFailure;
    }
    const Findings f = check(reg, runs);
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
    return p.failed == 0 && p.findings.lost == 0 && p.findings.twice == 0 && p.findings.unconfirmed == 0 &&
           p.findings.unlogged == 0;
}

} // namespace

int main()
{
    std::printf("%d saves in all among the desks (30%% adds, 30%% changes and 15%% deletes of a desk's own applicants, "
                "25%% changes of %d applicants every desk changes), %d applicants at the start, each desk its own "
                "login; a desk reads the register after every %d saves and after a refused one. %d rounds each, "
                "the store and raw libpq taking turns to go first; the figures pool the rounds.\n"
                "saves/s: confirmed saves per second of save time (desks saving at once); p50/p99 of confirmed "
                "saves; reads timed apart; raw: libpq, the same statements, one round trip a save.\n",
                kSaves, kContended, kApplicants, kReadEvery, kRounds);
    std::printf("%5s %-5s %6s %8s %7s %7s %7s %6s %6s %7s %7s %5s %5s %6s %6s\n", "desks", "who", "saves", "saves/s",
                "p50 ms", "p99 ms", "refused", "failed", "reads", "rd p50", "rd p99", "lost", "twice", "unconf",
                "unlog");
    bool allSound = true;
    for (int desks : {1, 8, 32}) {
        Pooled ours, raw;
        const auto runOurs = [&] {
            runDesks(
                desks,
                [](const TestSupport::DeskRegister &reg, int d) {
                    return std::make_unique<StoreDesk>(reg.deskLogin(d));
                },
                ours);
        };
        const auto runRaw = [&] {
            runDesks(
                desks,
                [](const TestSupport::DeskRegister &reg, int d) {
                    return std::make_unique<RawDesk>(reg.deskLogin(d), reg.password(d));
                },
                raw);
        };
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == 0) {
                runOurs();
                runRaw();
            } else {
                runRaw();
                runOurs();
            }
        }
        printRow(desks, "ours", ours);
        printRow(desks, "raw", raw);
        const Figures o = figuresOf(ours, desks), r = figuresOf(raw, desks);
        const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
        std::printf("%5d %-5s %6s %8.2f %7.2f %7.2f %7s %6s %6s %7.2f %7.2f\n", desks, "ratio", "",
                    ratio(o.perSecond, r.perSecond), ratio(o.p50, r.p50), ratio(o.p99, r.p99), "", "", "",
                    ratio(o.readP50, r.readP50), ratio(o.readP99, r.readP99));
        std::printf("%5d p50 ms by kind, ours/raw:", desks);
        for (int k = 0; k < kKinds; ++k)
            std::printf(" %s %.2f/%.2f", kKindNames[k], quantile(ours.byKind[k], 0.5), quantile(raw.byKind[k], 0.5));
        std::printf("\n%5d busy server processes waited on: ours %s; raw %s\n", desks, topWaits(ours.waits).c_str(),
                    topWaits(raw.waits).c_str());
        std::fflush(stdout);
        allSound = allSound && sound(ours) && sound(raw);
    }
    if (!allSound)
        std::printf("A check failed: a save was lost, stored twice, stored unconfirmed or not logged, or failed.\n");
    return allSound ? 0 : 1;
}
