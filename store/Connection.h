#pragma once

#include "store/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace Store {

// Option values of the operations; the numbers are those callers pass.
namespace Option {
inline constexpr int ModeReadWrite = 3;
inline constexpr int UseServer = 2;
inline constexpr int UseClient = 3;
inline constexpr int Unspecified = -1;
inline constexpr int OpenKeyset = 1;
inline constexpr int OpenDynamic = 2;
inline constexpr int OpenStatic = 3;
inline constexpr int LockReadOnly = 1;
inline constexpr int LockOptimistic = 3;
inline constexpr int CmdText = 1;
inline constexpr int CmdTable = 2;
inline constexpr int AffectCurrent = 1;
inline constexpr int StateClosed = 0;
inline constexpr int StateOpen = 1;
} // namespace Option

class ConnectionImpl;

// The one database connection. Open takes a connection text of the form
//   "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<database>;Persist Security Info=False;
//    Jet OLEDB:System database=<workgroup file>"
// checks the account against the workgroup file and opens the database file, which must already
// exist and be a Kerlan database. A failed open changes no file.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setMode(int mode);
    int mode() const;
    void setCursorLocation(int location);
    int cursorLocation() const;

    void open(const std::string &connectionText, const std::string &user, const std::string &password,
              int options = Option::Unspecified);
    int state() const;
    void close();

    // Runs one statement with bound parameters (tools and set-up; windows read through record sets).
    void execute(const std::string &sql, const std::vector<Value> &params = {});

    std::shared_ptr<ConnectionImpl> impl() const { return m_impl; }

private:
    std::shared_ptr<ConnectionImpl> m_impl;
};

// Creates a new, empty Kerlan database file with all tables. Refuses an existing file.
void createDatabase(const std::string &path);

} // namespace Store
