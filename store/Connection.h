#pragma once

#include "store/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// What opening a register on a PostgreSQL server takes. The connection string is libpq's
// "key=value ..." text (host, port, dbname, user, sslmode) and may not hold a password. The
// password is asked for at each connect (also when a lost connection is made again) and not kept
// by the store; with no function, or an empty answer, libpq reads its own password file
// (~/.pgpass, owner-only). Messages name the server, never the password.
struct ServerLogin {
    std::string connectionString;
    std::string user; // the login role when the connection string names none
    std::function<std::string()> password;
    int connectTimeoutSeconds = 5; // connecting, and waiting for a row another desk holds
};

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
    // Opens the register on a server instead of a database file. A refused login raises
    // AuthFailed; an unreachable server, a missing database, a database without Kerlan's tables or
    // a role without rights on them raise ProviderError with a message that names the server.
    void openServer(const ServerLogin &login);
    int state() const;
    // Why the open database refuses changes (found damaged at open, naming the newest safety copy
    // and how to restore it); empty when it takes them or the connection is closed.
    std::string damage() const;
    // The server a register file was moved to (kerlan-initdb --from), with the time; the file then
    // opens for reading only, and damage() says so. Empty when it was not moved.
    std::string movedTo() const;
    void close();

    // Opens a register file for tools that are given the file itself (its history, a copy to a
    // server): no workgroup account is asked, as for reading a safety copy.
    void openFileForTools(const std::string &path);

    // Runs one statement with bound parameters (tools and set-up; windows read through record sets).
    void execute(const std::string &sql, const std::vector<Value> &params = {});

    // Runs fn as one transaction: what it does through this connection is kept only when it
    // returns, and nothing when it throws. Inside, a BEGIN, COMMIT or ROLLBACK run through
    // execute marks a savepoint instead, so set-up steps written as transactions of their own
    // compose into one.
    void inOneTransaction(const std::function<void()> &fn);

    // A count that grows with every write this desk makes to the table through this connection: a
    // record set's add, change or delete of one of its rows, and every statement run through
    // execute (its text is not parsed) or another register opened. A window keeping a copy of a
    // table for the session reads it again once this has moved since the copy was read, so what
    // the desk itself changes shows at once. Other desks' writes are not counted.
    std::uint64_t writesTo(const std::string &table) const;

    // What other desks stored in the register since the last call (only a server has other desks;
    // the store's own writes tell them). Never waits for the server longer than one round trip.
    struct ChangesElsewhere {
        int added = 0, changed = 0, deleted = 0;
        bool lost = false; // the connection to the server was found lost: other desks' notices no longer arrive
        bool any() const { return added || changed || deleted; }
    };
    ChangesElsewhere takeChangesElsewhere();
    // Waits until another desk's notice arrives or the time has passed; false when none came (and
    // at once on a file).
    bool waitForChangesElsewhere(int milliseconds);
    // The socket to watch for other desks' notices: when it turns readable, takeChangesElsewhere
    // has something to tell (or finds the connection lost). -1 on a file or while the server is
    // out of reach; generation changes whenever the connection was made anew.
    struct NoticeSocket {
        long long socket = -1;
        unsigned generation = 0;
    };
    NoticeSocket noticeSocket() const;
    // This desk's saves tell the other desks at most once per kTellInterval (DeskNotices.h): a save
    // within the interval is counted on the connection and told with the next save after it, or
    // when the program calls tellOtherDesksNow (it never raises; what does not go out waits for the
    // next save or call). onUntoldSaves is called whenever a stored save is left untold, so that a
    // desk that then goes idle still tells it within the interval; the connection's close tells
    // what is left.
    void tellOtherDesksNow();
    bool hasUntoldSaves() const;
    void onUntoldSaves(std::function<void()> listener);
    // What the desk should be told about the way it reaches the register: a server across the
    // network reached without encryption. Empty when nothing (a file, a local server, TLS).
    std::string connectionWarning() const;

    std::shared_ptr<ConnectionImpl> impl() const { return m_impl; }

private:
    std::shared_ptr<ConnectionImpl> m_impl;
};

// Creates a new, empty Kerlan database file with all tables. Refuses an existing file.
void createDatabase(const std::string &path);

// Creates Kerlan's tables in an empty database of a running server, in one transaction; refuses a
// database that already holds them.
void createServerDatabase(const ServerLogin &login);

// The roles of a register on a server. The desks' group may read and write Kerlan's tables (and
// only read the log, which the server writes) and nothing else: no DDL, no other objects of the
// database. The login role is made a member of it; its password reaches the server only as a
// SCRAM verifier. A login the cluster has already (a desk of another register) is given the group
// and keeps its password.
struct ServerRoles {
    std::string group; // empty: "<database>_desks"
    std::string login; // empty: no login role is made
    std::string password;
};
struct ServerRolesMade {
    std::string group;
    bool loginExisted = false;
};

// Creates the tables, the roles and whatever fill adds (reference data, applicants, a copied
// register) through the given connection, all in one transaction: a failed run leaves the server
// as it was. Refuses a database that already holds Kerlan's tables, and an administrator's login
// that may not make roles (naming CREATEROLE). What fill adds is not logged as clerks' changes.
ServerRolesMade createServerDatabase(const ServerLogin &admin, const ServerRoles &roles,
                                     const std::function<void(Connection &)> &fill);

// Copies every table of the register file into the (empty) register of target, every key kept;
// a server's key sequences are set past the highest key, so keys are never reused. Runs inside the
// caller's transaction when there is one.
void copyRegister(const std::string &databaseFile, Connection &target);

// Who changed what, newest first (of one applicant when key is given).
struct ChangeRecord {
    std::string time; // UTC
    std::string login;
    Value key;
    std::string action;  // "add", "change", "delete"
    std::string changes; // one line per column: "column: old → new"
};
std::vector<ChangeRecord> readChangeLog(Connection &connection, std::optional<std::int32_t> key = std::nullopt);

} // namespace Store
