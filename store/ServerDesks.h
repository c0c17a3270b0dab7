#pragma once

// The desks of a register on a server, as its administrator keeps them: one login role per clerk,
// each a member of the register's desk group (which holds the rights on Kerlan's tables), so that
// the server's log names the clerk and no desk can lock the others out. Each call connects with
// the administrator's login (a role with CREATEROLE, usually the database's owner) to the
// register's database and runs as one transaction: a refused call changes nothing.

#include "store/Connection.h"

#include <string>
#include <vector>

namespace Store {

enum class DeskAdded {
    Made,    // a new login role, with the given password
    Granted, // a login role the cluster had already (another register's desk): given the group, its
             // password left as it is
};
// Adds the login to the register's desk group, making it when the cluster has none of that name.
// Refuses a role that may not log in, a superuser, and a login that is a desk of this register
// already.
DeskAdded addDesk(const ServerLogin &admin, const std::string &login, const std::string &password);

enum class DeskRemoved {
    Dropped, // the login role is gone
    Kept,    // it is a desk of another register too (or owns objects there): only this group left it
};
struct DeskRemoval {
    DeskRemoved outcome = DeskRemoved::Kept;
    int sessionsEnded = 0;     // the desk's sessions on the register's database, ended after the commit
    int sessionsLeft = 0;      // those the administrator may not end (PostgreSQL lets a superuser or a
                               // member of pg_signal_backend): they have lost the register's rights
    std::string sessionsQuery; // the statement that ends those left, for one who may
};
// Takes the login out of the register's desk group (it can no longer read or write the register,
// from its next statement on) and drops it when nothing else needs it, then ends the desk's
// sessions still open on the register's database, so that a removed clerk's window stops at once
// rather than at its next refused statement. Refuses a login that is not a desk of this register.
DeskRemoval removeDesk(const ServerLogin &admin, const std::string &login);

// Sets the password of one desk of this register (sent as a SCRAM verifier, never in the clear).
void setDeskPassword(const ServerLogin &admin, const std::string &login, const std::string &password);

// Brings a register made by an earlier release up to date: the server's own log (the log's
// trigger, and the desk group's right on the log from adding to reading only), and the table of
// the desks' save tokens (a desk's save then takes one exchange with the server, and one whose
// connection broke is settled by its token). Says what it added; nothing when the register had it
// all. Needs the schema's owner, not the right to make roles.
struct RegisterUpgrade {
    bool log = false;
    bool saveTokens = false;
};
RegisterUpgrade upgradeRegister(const ServerLogin &admin);

// What the register's desk group or one of its logins may do beyond reading and writing the
// register, one finding a line in Russian (connecting to other databases, temporary tables,
// making objects, other tables, role attributes, other roles' rights); empty when nothing.
std::vector<std::string> deskGroupReach(const ServerLogin &admin);

} // namespace Store
