/*
 * Runs a mix of adds, changes and deletes through Desk objects on parallel threads, then compares
 * the stored rows with what each desk was told had succeeded. runDesks gives each thread its own
 * DeskRun and Desk, and work fills the DeskRun as it saves. check needs the finished runs, because
 * it works out from them which rows should exist and with what values. Keys 1..contended are open
 * to every desk and each desk has a block of its own above them, so competing writers meet on the
 * shared rows alone.
 */
#include "store/testing/DeskWorkload.h"

#include "store/Error.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <latch>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

namespace TestSupport {

namespace {
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The blocks follow one another, so the next desk's first key is this desk's end. With contended 5
// and ownEach 10, desk 0 has 6..15 and desk 1 starts at 5 + 1 + 10 = 16.
int firstOwn(const Workload &workload, int desk)
{
    return workload.contended + 1 + desk * workload.ownEach;
}

// check expects this patronymic in a starting applicant's row that no confirmed save changed, so
// it must match what the register was filled with.
std::string original(int key)
{
    return "Отчество" + std::to_string(key);
}

// Nobody else writes a desk's own applicants: a refusal there is a fault, counted as a failure.
const char *const kOwnRefused = "a save of one of the desk's own applicants was refused";

} // namespace

StoreDesk::StoreDesk(const Store::ServerLogin &login)
{
    m_cn.setMode(Store::Option::ModeReadWrite);
    m_cn.setCursorLocation(Store::Option::UseClient);
    m_cn.openServer(login);
    m_rs.open(kDeskRegisterQuery, m_cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
              Store::Option::CmdText);
    m_key = m_rs.fieldIndex("kod_id");
}

void StoreDesk::read()
{
    m_rs.requery();
}

void StoreDesk::hearOthers()
{
    m_cn.takeChangesElsewhere();
}

int StoreDesk::add(const std::string &family, const std::string &name)
{
    m_rs.addNew();
    m_rs.setField("family", family);
    m_rs.setField("name", name);
    saved([&] { m_rs.update(); });
    // The key is not set by the desk but read back after the update, from the row the record set
    // then stands on.
    return m_rs.field("kod_id").toInt32();
}

bool StoreDesk::change(int key, const std::string &patronymic)
{
    // work has already gone to the applicant outside the timed part, so the scan runs here just
    // when the record set stands elsewhere.
    if (m_rs.eof() || m_rs.bof() || m_rs.field("kod_id").toInt32() != key)
        goTo(key);
    m_rs.setField("otch", patronymic);
    return saved([&] { m_rs.update(); });
}

bool StoreDesk::remove(int key)
{
    if (m_rs.eof() || m_rs.bof() || m_rs.field("kod_id").toInt32() != key)
        goTo(key);
    return saved([&] { m_rs.deleteCurrent(); });
}

void StoreDesk::goTo(int key)
{
    for (int row = 0; row < m_rs.recordCount(); ++row)
        if (m_rs.cell(row, m_key).toInt32() == key) {
            // cell counts rows from 0 and setAbsolutePosition from 1, so a match in row 4 is
            // position 5.
            m_rs.setAbsolutePosition(row + 1);
            return;
        }
    throw std::runtime_error("applicant " + std::to_string(key) + " is not in the desk's read");
}

bool StoreDesk::saved(const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const Store::Error &e) {
        // An edit still open after a failed write is dropped before returning or rethrowing, so
        // the next save does not start on top of it.
        if (m_rs.editing())
            m_rs.cancelUpdate();
        if (e.number() == Store::ErrorNumber::RowChanged)
            return false;
        throw;
    }
}

void work(Desk &desk, const Workload &workload, int d, int desks, DeskRun &run)
{
    std::mt19937 random(static_cast<std::uint32_t>(d + 1));
    std::vector<int> own;
    for (int key = firstOwn(workload, d); key < firstOwn(workload, d + 1); ++key)
        own.push_back(key);
    const auto read = [&] {
        const auto t0 = Clock::now();
        desk.read();
        run.readMs.push_back(msSince(t0));
    };
    int sinceRead = 0;
    // The desks deal out the operation numbers: with 10 saves and 4 desks, desk 1 takes 1, 5 and
    // 9, and desk 3 takes 3 and 7. No two desks share an op.
    for (int op = d; op < workload.saves; op += desks) {
        if (sinceRead == workload.readEvery) {
            read();
            sinceRead = 0;
        }
        ++sinceRead;
        desk.hearOthers();
        // Every choice drawn on every step, so that the store's desks and the raw ones make the
        // same saves in the same order.
        const unsigned pick = random() % 20;
        // The 1 avoids a division by zero when own is empty; which is then 0 and goes unused,
        // because a change or delete becomes an add below.
        const std::size_t which = random() % std::max<std::size_t>(own.size(), 1);
        const int contended = 1 + static_cast<int>(random() % workload.contended);
        // Of the 20 values of pick, 6 mean an add, 6 a change, 3 a delete and 5 a contended
        // change: 30, 30, 15 and 25 percent.
        SaveKind kind = pick < 6    ? SaveKind::Add
                        : pick < 12 ? SaveKind::Change
                        : pick < 15 ? SaveKind::Delete
                                    : SaveKind::Contended;
        if (own.empty() && (kind == SaveKind::Change || kind == SaveKind::Delete))
            kind = SaveKind::Add;
        const std::string tag = std::to_string(d) + "-" + std::to_string(op);
        try {
            if (kind == SaveKind::Change || kind == SaveKind::Delete)
                desk.goTo(own[which]);
            else if (kind == SaveKind::Contended)
                desk.goTo(contended);
        } catch (const std::exception &e) {
            if (run.failed++ == 0)
                run.firstFailure = e.what();
            continue;
        }
        bool ok = false;
        const auto t0 = Clock::now();
        try {
            switch (kind) {
            case SaveKind::Add: {
                const int key = desk.add("Стол" + std::to_string(d), "Добавлен" + tag);
                run.added[key] = "Добавлен" + tag;
                own.push_back(key);
                ok = true;
                break;
            }
            case SaveKind::Change:
                if (!desk.change(own[which], "Изменён" + tag))
                    throw std::runtime_error(kOwnRefused);
                run.changed[own[which]] = "Изменён" + tag;
                ok = true;
                break;
            case SaveKind::Delete:
                if (!desk.remove(own[which]))
                    throw std::runtime_error(kOwnRefused);
                run.deleted.insert(own[which]);
                // A deleted key leaves own at once, so no later step can pick it; check relies on
                // this when it applies a run's deletes after its changes.
                own.erase(own.begin() + static_cast<std::ptrdiff_t>(which));
                ok = true;
                break;
            case SaveKind::Contended:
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
        // saveMs takes confirmed saves alone, because confirmed() is its size and check compares
        // that with the log.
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

Findings check(const DeskRegister &reg, const Workload &workload, const std::vector<DeskRun> &runs)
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
            // Must come before s is moved from on the next line.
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
    for (int key = workload.contended + 1; key <= workload.applicants; ++key)
        expected[key] = original(key);
    for (const DeskRun &run : runs) {
        for (const auto &[key, values] : run.contendedOk)
            contendedOk[key].insert(values.begin(), values.end());
        for (const auto &[key, name] : run.added) {
            // add writes no patronymic, so null is expected until a confirmed change of the same
            // key replaces it. That is why adds are applied before changes, and deletes last.
            expected[key] = std::nullopt;
            addedName[key] = name;
            addedNames.insert(name);
            const auto at = stored.find(key);
            // The row under the confirmed key is allowed, and each further row with that name
            // counts. A name found under keys 40 and 41, confirmed as 40, gives 2 - 1 = 1.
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
    for (int key = 1; key <= workload.contended; ++key) {
        const auto it = stored.find(key);
        const std::set<std::string> &ok = contendedOk[key];
        // With no confirmed change the original must still stand; otherwise any confirmed value
        // passes, as the runs do not tell which desk wrote last. The original found despite a
        // confirmed change is a lost save, and a value nobody had confirmed is unconfirmed.
        if (it == stored.end() || !it->second.otch)
            ++f.unconfirmed;
        else if (ok.empty() ? *it->second.otch != original(key) : !ok.count(*it->second.otch))
            ++(*it->second.otch == original(key) ? f.lost : f.unconfirmed);
    }
    for (const auto &[key, otch] : expected) {
        const auto it = stored.find(key);
        const auto name = addedName.find(key);
        // The conditional picks which counter the increment applies to.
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
        if (key > workload.contended && !expected.count(key) && (deletedKeys.count(key) || !addedNames.count(row.name)))
            ++(deletedKeys.count(key) ? f.lost : f.unconfirmed);

    // One log entry under the desk's own login for each of its confirmed saves.
    for (std::size_t d = 0; d < runs.size(); ++d) {
        Store::Recordset log;
        log.open("select count(*) from abitur_log where login = ?", cn, Store::Option::OpenStatic,
                 Store::Option::LockReadOnly, Store::Option::CmdText, {reg.deskName(static_cast<int>(d))});
        // The absolute difference counts missing and surplus entries alike: 7 confirmed saves with
        // 5 or 9 entries both add 2.
        f.unlogged += std::abs(log.field(0).toInt32() - runs[d].confirmed());
    }
    return f;
}

std::vector<DeskRun> runDesks(const Workload &workload, int desks,
                              const std::function<std::unique_ptr<Desk>(int desk)> &makeDesk)
{
    // Sized before the threads start and not resized after, so each thread can write its own
    // element without a lock.
    std::vector<DeskRun> runs(static_cast<std::size_t>(desks));
    std::vector<std::thread> threads;
    std::latch ready(desks);
    for (int d = 0; d < desks; ++d)
        threads.emplace_back([&, d] {
            DeskRun &run = runs[static_cast<std::size_t>(d)];
            std::unique_ptr<Desk> desk;
            try {
                desk = makeDesk(d);
            } catch (const std::exception &e) {
                // A desk that could not be made still goes on to the latch, which counts every
                // desk; without its arrival the others would wait forever.
                ++run.failed;
                run.firstFailure = e.what();
            }
            ready.arrive_and_wait(); // logged in and the register read: the desks start together
            if (desk)
                try {
                    work(*desk, workload, d, desks, run);
                } catch (const std::exception &e) { // a read failed: the desk stops
                    ++run.failed;
                    run.firstFailure = e.what();
                }
        });
    // The threads use runs, ready and makeDesk by reference, so all must end before this function
    // returns.
    for (auto &t : threads)
        t.join();
    return runs;
}

} // namespace TestSupport
