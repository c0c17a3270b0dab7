#pragma once

// Several desks saving at once on one register on the server, each a clerk at the register window
// on a thread and a connection of her own: adds, changes and deletes of applicants of the desk's
// own, and changes of a few applicants every desk changes, where a save on a row another desk
// changed since the desk's last read is refused (RowChanged) and the desk reads the register
// again. Each desk keeps what the server confirmed; check then reads the register and finds every
// confirmed save in its row. The desks benchmark times it (the store beside raw libpq); a test
// runs it small.

#include "store/Connection.h"
#include "store/Recordset.h"
#include "store/testing/DeskRegister.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TestSupport {

// The register's query, as the window reads it.
inline constexpr const char *kDeskRegisterQuery = "select * from abitur order by abitur.kod_id;";

struct Workload {
    int applicants; // in the register at the start (TestDatabase's applicants 1..applicants)
    int saves;      // in all, shared among the desks
    int contended;  // applicants 1..contended: every desk changes them
    int ownEach;    // the applicants of desk d's own: the ownEach after those of desk d - 1
    int readEvery;  // a desk reads the register again after this many saves (and after a refused one)
};

// One desk's way to the register: the store's record set, or raw libpq.
class Desk {
public:
    virtual ~Desk() = default;
    // Reads the whole register, as the window does.
    virtual void read() = 0;
    // The clerk's step to the applicant a change or a delete is for: not part of the save, and
    // not timed with it (a desk then changes or deletes the applicant it went to).
    virtual void goTo(int key) { (void)key; }
    // Returns the key the server gave the new applicant.
    virtual int add(const std::string &family, const std::string &name) = 0;
    // false: refused, the row was changed or deleted since the desk read it.
    virtual bool change(int key, const std::string &patronymic) = 0;
    virtual bool remove(int key) = 0;
    // Takes the other desks' notices that have arrived, as the window's quiet line does.
    virtual void hearOthers() {}
};

// The store's desk: the register's record set on a connection of the desk's own login.
class StoreDesk : public Desk {
public:
    explicit StoreDesk(const Store::ServerLogin &login);
    void read() override;
    void hearOthers() override;
    void goTo(int key) override;
    int add(const std::string &family, const std::string &name) override;
    bool change(int key, const std::string &patronymic) override;
    bool remove(int key) override;

private:
    bool saved(const std::function<void()> &write);

    Store::Connection m_cn;
    Store::Recordset m_rs;
    int m_key = 0;
};

enum class SaveKind { Add, Change, Delete, Contended };
inline constexpr int kSaveKinds = 4;
inline const char *const kSaveKindNames[kSaveKinds] = {"add", "change", "delete", "contended"};

// What the server confirmed to one desk, and what the desk measured.
struct DeskRun {
    std::map<int, std::string> added;                 // key → the name it was added with
    std::map<int, std::string> changed;               // own applicant → the last patronymic written
    std::set<int> deleted;                            // own applicants
    std::map<int, std::set<std::string>> contendedOk; // contended applicant → every patronymic written
    std::vector<double> saveMs, readMs;               // confirmed saves; reads of the register
    std::vector<double> byKind[kSaveKinds];           // confirmed saves of each kind
    double savingMs = 0;                              // every save's time, refused or failed too
    int refused = 0, failed = 0;
    std::string firstFailure;
    int confirmed() const { return static_cast<int>(saveMs.size()); }
};

// Desk d of desks makes its share of the workload's saves through desk, timing each.
void work(Desk &desk, const Workload &workload, int d, int desks, DeskRun &run);

struct Findings {
    int lost = 0;        // a confirmed add, change or delete the register does not show
    int twice = 0;       // an add stored more than once
    int unconfirmed = 0; // something in the register that no confirmed save put there
    int unlogged = 0;    // confirmed saves without their log entry, or log entries without a save
    bool none() const { return lost == 0 && twice == 0 && unconfirmed == 0 && unlogged == 0; }
};

// Reads the register (as desk 0) and checks every confirmed save in its row: each confirmed add
// present exactly once, each confirmed change's last value in its row (on a contended applicant:
// the value of one of the confirmed changes), each confirmed delete gone, nothing that no
// confirmed save wrote, and one log entry under the desk's login for each of its confirmed saves.
Findings check(const DeskRegister &reg, const Workload &workload, const std::vector<DeskRun> &runs);

// The desks on threads, started together once each has made its desk (logged in and read the
// register); a desk that cannot, or whose read fails, counts a failure and stops.
std::vector<DeskRun> runDesks(const Workload &workload, int desks,
                              const std::function<std::unique_ptr<Desk>(int desk)> &makeDesk);

} // namespace TestSupport
