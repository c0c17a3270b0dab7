#pragma once

#include "store/Connection.h"

#include <string>
#include <vector>

namespace TestSupport {

// A register on the test server made the way its administrator makes one, for the server
// benchmarks: the tables, the desk group and the first desk's login in one run (what kerlan-initdb
// --server --user does), each further desk's login added as --add-desk adds it, every login with a
// password of its own. The desks therefore work with the desk group's rights, under the log's
// trigger and the tables' checks, as a committee's clerks do. The register holds the reference set
// and applicants 1..applicants as TestDatabase describes them (not logged: they are no clerk's
// changes). The database and the roles are dropped on destruction.
class DeskRegister {
public:
    DeskRegister(int applicants, int desks);
    ~DeskRegister();
    DeskRegister(const DeskRegister &) = delete;
    DeskRegister &operator=(const DeskRegister &) = delete;

    int desks() const { return static_cast<int>(m_passwords.size()); }
    // Desk d's login (0-based): the server's connection string naming the desk's role, and its
    // password (also given apart, for a raw libpq client beside the store).
    Store::ServerLogin deskLogin(int desk) const;
    const std::string &password(int desk) const { return m_passwords.at(static_cast<std::size_t>(desk)); }
    std::string deskName(int desk) const;
    // The administrator's login to the register (the test server's own).
    Store::ServerLogin adminLogin() const;

private:
    void drop();

    std::string m_database;
    std::vector<std::string> m_passwords;
};

} // namespace TestSupport
