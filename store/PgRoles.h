#pragma once

// Internal to the store: the roles of a register on a server, shared by its set-up and the desk
// commands (ServerDesks.h).

#include "store/ServerDesks.h"

#include <string>

namespace Store {

class PgBackend;

// The log's trigger on the applicants' table and its function (part of the server's schema).
const std::string &auditSql();

// The table of the desks' save tokens and who may see what in it (part of the server's schema).
const std::string &saveTokensSql();

// Refuses, naming CREATEROLE, a login that may not make roles: setting up desks needs it.
void requireRoleMaking(PgBackend &backend);
// Makes the register's desk group with its rights: this database and Kerlan's tables (the log
// only to read), nothing more.
void makeDeskGroup(PgBackend &backend, const std::string &group);
// The register's desk group; raises when the database has none.
std::string deskGroupOf(PgBackend &backend);
// addDesk's work inside the caller's transaction.
DeskAdded addDeskLogin(PgBackend &backend, const std::string &group, const std::string &login,
                       const std::string &password);

} // namespace Store
