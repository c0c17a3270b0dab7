/*
 * Manages the login roles that let desks work with a register on a PostgreSQL server. The rights
 * belong to one group role that cannot log in, and a login gets them by membership, so adding or
 * removing a desk touches no table rights. The group's name is not stored: deskGroupOf() reads it
 * from the schema's access list. Adding a desk, changing a password and upgrading run as one
 * transaction through asAdministrator(); removal keeps its own, because it ends the desk's
 * sessions after the commit. deskGroupReach() changes nothing and reports rights beyond those
 * makeDeskGroup() gives.
 */
#include "store/Error.h"
#include "store/PgBackend.h"
#include "store/PgRoles.h"
#include "store/Schema.h"

#include <functional>
#include <libpq-fe.h>
#include <sodium.h>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";
// The context rowsOf() hands to run(), so the catalog queries below fail with the same wording.
const char *reading()
{
    return inRunLanguage("Ошибка чтения описания базы", "Reading the database's description failed");
}

using Rows = std::vector<std::vector<std::string>>;

// Copies the whole result into strings, so the rows outlive the PGresult freed on return. Values
// are the server's text: a boolean is "t" or "f", which callers compare literally, and a Null
// becomes an empty string. run() raises on failure, so an empty list means that no row matched.
Rows rowsOf(PgBackend &backend, const std::string &sql)
{
    const PgResultHandle r = backend.run(sql, reading());
    Rows out;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        std::vector<std::string> values;
        for (int column = 0; column < PQnfields(r.get()); ++column)
            values.emplace_back(PQgetvalue(r.get(), row, column));
        out.push_back(std::move(values));
    }
    return out;
}

// to_regclass gives Null for a missing table where a cast to regclass would raise an error. That
// matters inside upgradeRegister()'s transaction, which an error would abort before the table
// could be created.
bool hasSaveTokens(PgBackend &backend)
{
    return !rowsOf(backend, "SELECT 1 WHERE to_regclass('kerlan.last_save') IS NOT NULL").empty();
}

// A desk reads, adds and deletes its own tokens (the table's policy keeps it to them), and
// changes none.
std::string saveTokenGrant(const std::string &quotedGroup)
{
    return "GRANT SELECT, INSERT, DELETE ON kerlan.last_save TO " + quotedGroup;
}

// Being noreturn, it serves as a guard: code after a failed check is not reached. Within
// asAdministrator() the exception leaves before the commit.
[[noreturn]] void refuse(const std::string &why)
{
    throw Error(ErrorNumber::ProviderError, why, kSource);
}

// A new login's password reaches the server only as a SCRAM verifier.
void setPassword(PgBackend &backend, const std::string &statement, const std::string &login,
                 const std::string &password, const std::string &context)
{
    // The statement comes without its password clause, "CREATE ROLE ... LOGIN IN ROLE ..." or
    // "ALTER ROLE ...", and the clause is added here. The server recognises a ready SCRAM verifier
    // and stores it as it is. The verifier is made for this login, so the same name must stand in
    // the statement.
    std::string verifier = backend.passwordVerifier(login, password);
    backend.run(statement + " PASSWORD " + quoteLiteral(verifier), context);
    sodium_memzero(verifier.data(), verifier.size());
}

// Looks for a direct membership: roleid is the group, member the login. A login that reaches the
// group through another role is not found, and REVOKE of the group from it would take nothing
// away.
bool isDeskOf(PgBackend &backend, const std::string &group, const std::string &login)
{
    return !rowsOf(backend, "SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid JOIN pg_roles r ON "
                            "r.oid = m.member WHERE g.rolname = " +
                                quoteLiteral(group) + " AND r.rolname = " + quoteLiteral(login))
                .empty();
}

// Stands before a removal or a password change, so that a mistyped name cannot drop or alter a
// role of the cluster that has nothing to do with this register.
void requireDesk(PgBackend &backend, const std::string &group, const std::string &login)
{
    if (!isDeskOf(backend, group, login))
        refuse(inRunLanguage("Учётная роль " + login + " не входит в группу рабочих мест " + group + " базы данных " +
                                 backend.serverName() + ".",
                             "The login role " + login + " is not in the desks' group " + group + " of the database " +
                                 backend.serverName() + "."));
}

// Roles are made or changed under RoleMaking. The upgrade creates tables and grants rights on
// them, which the schema's owner may do without CREATEROLE.
enum class Needs { RoleMaking, SchemaOwnerOnly };

// Runs fn as one transaction of a connection of the administrator's to the register.
template <typename Fn> auto asAdministrator(const ServerLogin &admin, Fn fn, Needs needs = Needs::RoleMaking)
{
    // With false the connection does not insist on Kerlan's tables; a database without them is
    // refused by deskGroupOf() below, whose message says how to create the register. The backend
    // is declared before the transaction so that it is destroyed after it, with the connection
    // still there for the transaction's end.
    PgBackend backend(admin, false);
    Transaction tx(backend);
    if (needs == Needs::RoleMaking)
        requireRoleMaking(backend);
    const std::string group = deskGroupOf(backend);
    // fn has to return a value, since it is held here until the commit has succeeded. An exception
    // from fn skips the commit, and the caller gets no result for work that was not stored.
    auto result = fn(backend, group);
    tx.commit();
    return result;
}

// The removal itself, in the administrator's transaction: out of the group, and the login dropped
// when no other register needs it.
DeskRemoved takeOutOfGroup(PgBackend &backend, const std::string &group, const std::string &login)
{
    // Roles belong to the whole cluster, not to one database, so the login may serve other
    // registers too. After the REVOKE a remaining membership shows that: a login in the groups
    // a_desks and b_desks, removed from a_desks, still has the row for b_desks and is Kept.
    const std::string role = quoteIdentifier(login);
    backend.run("REVOKE " + quoteIdentifier(group) + " FROM " + role,
                inRunLanguage("Ошибка удаления пользователя", "Removing the user failed"));
    if (!rowsOf(backend, "SELECT 1 FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member WHERE r.rolname = " +
                             quoteLiteral(login))
             .empty())
        return DeskRemoved::Kept;
    // A role that still owns something or holds rights elsewhere in the cluster cannot go;
    // it stays without this register's rights.
    backend.run("SAVEPOINT drop_desk", inRunLanguage("Ошибка удаления пользователя", "Removing the user failed"));
    // Sent with PQexec rather than run(), which would raise: a refused DROP ROLE is an ordinary
    // outcome here and leads to Kept.
    const PgResultHandle dropped(PQexec(backend.conn(), ("DROP ROLE " + role).c_str()));
    if (PQresultStatus(dropped.get()) == PGRES_COMMAND_OK)
        return DeskRemoved::Dropped;
    // After the error the server rejects further statements in this transaction until a rollback.
    // Going back to the savepoint undoes the failed DROP alone, so the REVOKE before it survives
    // to the caller's commit.
    backend.run("ROLLBACK TO SAVEPOINT drop_desk",
                inRunLanguage("Ошибка удаления пользователя", "Removing the user failed"));
    return DeskRemoved::Kept;
}
} // namespace

// A superuser passes without CREATEROLE, as the server skips that check for it. Called before the
// work starts, so the administrator reads what right is missing instead of a failed CREATE ROLE.
void requireRoleMaking(PgBackend &backend)
{
    const Rows r = rowsOf(backend, "SELECT rolcreaterole OR rolsuper, current_user FROM pg_roles WHERE rolname = "
                                   "current_user");
    if (r.empty() || r[0][0] != "t") {
        const std::string user = r.empty() ? inRunLanguage<std::string>("этот пользователь", "this user") : r[0][1];
        refuse(inRunLanguage("Пользователь " + user + " сервера " + backend.serverName() +
                                 " не может создавать роли, а учётные роли рабочих мест создаются им: нужно право "
                                 "CREATEROLE (его даёт суперпользователь: ALTER ROLE " +
                                 quoteIdentifier(user) + " CREATEROLE).",
                             "The user " + user + " of the server " + backend.serverName() +
                                 " may not create roles, and the desks' login roles are created by it: it needs the "
                                 "CREATEROLE right (a superuser gives it: ALTER ROLE " +
                                 quoteIdentifier(user) + " CREATEROLE)."));
    }
}

// Expects the schema, its tables, the log and the token table to exist already, since GRANT fails
// on a missing object. What is granted here must agree with the exceptions listed in
// deskGroupReach(), or that check will report the desks' ordinary rights.
void makeDeskGroup(PgBackend &backend, const std::string &group)
{
    const std::string g = quoteIdentifier(group);
    const std::string database = quoteIdentifier(PQdb(backend.conn()));
    std::string grants;
    // NOLOGIN is also how deskGroupOf() tells the group from a login that was given USAGE
    // directly.
    grants += "CREATE ROLE " + g + " NOLOGIN;\n";
    // PostgreSQL lets PUBLIC connect to a new database and create temporary tables in it. Without
    // this line a login taken out of the group could still connect, and removeDesk() counts on its
    // being unable to.
    grants += "REVOKE ALL ON DATABASE " + database + " FROM PUBLIC;\n";
    grants += "GRANT CONNECT ON DATABASE " + database + " TO " + g + ";\n";
    // deskGroupOf() finds the group by this grant; without it the other functions here would
    // refuse the register.
    grants += "GRANT USAGE ON SCHEMA kerlan TO " + g + ";\n";
    grants += "GRANT SELECT ON kerlan.abitur_log TO " + g + ";\n";
    grants += saveTokenGrant(g) + ";\n";
    for (const auto &table : schemaTables())
        grants += "GRANT SELECT, INSERT, UPDATE, DELETE ON kerlan." + quoteIdentifier(table.name) + " TO " + g + ";\n";
    backend.run(grants, inRunLanguage("Ошибка создания роли рабочих мест", "Creating the desks' role failed"));
}

// aclexplode gives a row per grantee and right, and a schema with no access list gives none, which
// ends in the refusal. PUBLIC has no row in pg_roles, so the join drops it. True sorts first under
// DESC: in a database named reg, reg_desks wins over other matching roles, and failing that the
// first by name is taken.
std::string deskGroupOf(PgBackend &backend)
{
    // The role the schema's owner gave the use of Kerlan's schema to, which may not log in.
    const Rows r = rowsOf(backend, "SELECT r.rolname FROM pg_namespace n CROSS JOIN LATERAL aclexplode(n.nspacl) a "
                                   "JOIN pg_roles r ON r.oid = a.grantee WHERE n.nspname = 'kerlan' AND "
                                   "a.privilege_type = 'USAGE' AND a.grantee <> n.nspowner AND NOT r.rolcanlogin "
                                   "ORDER BY r.rolname = current_database() || '_desks' DESC, r.rolname");
    if (r.empty())
        refuse(inRunLanguage("В базе данных " + backend.serverName() +
                                 " нет таблиц Kerlan или группы рабочих мест; создайте реестр командой kerlan-initdb "
                                 "--server.",
                             "The database " + backend.serverName() +
                                 " has no Kerlan tables or desks' group; create the register with kerlan-initdb "
                                 "--server."));
    return r[0][0];
}

// A missing role is created with the password and gives Made. An existing login role is put in the
// group and gives Granted; it keeps its own password, and the one passed in is not used. Group
// roles, superusers and present members are refused.
DeskAdded addDeskLogin(PgBackend &backend, const std::string &group, const std::string &login,
                       const std::string &password)
{
    if (login.empty())
        refuse(
            inRunLanguage("Не задано имя учётной роли рабочего места.", "No name is given for the desk's login role."));
    const Rows existing =
        rowsOf(backend, "SELECT rolcanlogin, rolsuper FROM pg_roles WHERE rolname = " + quoteLiteral(login));
    const std::string role = quoteIdentifier(login);
    if (existing.empty()) {
        // IN ROLE makes the login a member in the statement that creates it, so there is no moment
        // at which it exists outside the group.
        setPassword(backend, "CREATE ROLE " + role + " LOGIN IN ROLE " + quoteIdentifier(group), login, password,
                    inRunLanguage("Ошибка создания пользователя", "Creating the user failed"));
        return DeskAdded::Made;
    }
    if (existing[0][0] != "t")
        refuse(
            inRunLanguage("Роль " + login + " на сервере " + backend.serverName() +
                              " уже есть, но входить ею нельзя (это группа, а не учётная роль); выберите другое имя.",
                          "The role " + login + " already exists on the server " + backend.serverName() +
                              ", but it cannot log in (it is a group, not a login role); choose another name."));
    // The server skips permission checks for a superuser, so the group's limits would not hold for
    // such a desk.
    if (existing[0][1] == "t")
        refuse(inRunLanguage(
            "Роль " + login + " — суперпользователь сервера; рабочему месту нужна своя учётная роль без особых прав.",
            "The role " + login +
                " is a superuser of the server; a desk needs a login role of its own without special "
                "rights."));
    // Granting a membership again is no error to the server, so without this test the caller would
    // be told Granted for a login that was a desk already.
    if (isDeskOf(backend, group, login))
        refuse(inRunLanguage("Учётная роль " + login + " уже входит в группу рабочих мест " + group + ".",
                             "The login role " + login + " is already in the desks' group " + group + "."));
    backend.run("GRANT " + quoteIdentifier(group) + " TO " + role,
                inRunLanguage("Ошибка создания пользователя", "Creating the user failed"));
    return DeskAdded::Granted;
}

// Gives addDeskLogin() a connection and transaction of its own; a caller that already has an open
// transaction can call addDeskLogin() directly.
DeskAdded addDesk(const ServerLogin &admin, const std::string &login, const std::string &password)
{
    return asAdministrator(admin, [&](PgBackend &backend, const std::string &group) {
        return addDeskLogin(backend, group, login, password);
    });
}

// Does not go through asAdministrator(), because the same connection is needed after the commit to
// end the login's sessions. The inner block confines the transaction to the removal.
DeskRemoval removeDesk(const ServerLogin &admin, const std::string &login)
{
    PgBackend backend(admin, false);
    DeskRemoval removal;
    std::string roleOid;
    {
        Transaction tx(backend);
        requireRoleMaking(backend);
        const std::string group = deskGroupOf(backend);
        requireDesk(backend, group, login);
        // Sessions are known by the role's number: a dropped role's sessions keep it.
        roleOid = rowsOf(backend, "SELECT oid FROM pg_roles WHERE rolname = " + quoteLiteral(login)).at(0).at(0);
        removal.outcome = takeOutOfGroup(backend, group, login);
        tx.commit();
    }
    // After the commit: a refused removal ends nobody's work, and a session ended now cannot come
    // back (the login is gone, or holds no right to connect to this database).
    const std::string sessions =
        "SELECT pid FROM pg_stat_activity WHERE usesysid = " + roleOid + " AND datname = current_database()";
    // The query is limited to this database, because a login that was Kept may be at work in
    // another register. One statement per session lets the rest go on when one is refused: answers
    // of true, false and an error give one ended and one left.
    for (const auto &row : rowsOf(backend, sessions)) {
        const PgResultHandle ended(PQexec(backend.conn(), ("SELECT pg_terminate_backend(" + row.at(0) + ")").c_str()));
        // False: the session ended by itself meanwhile. An error: not the administrator's to end.
        if (PQresultStatus(ended.get()) != PGRES_TUPLES_OK)
            ++removal.sessionsLeft;
        else if (PQntuples(ended.get()) == 1 && std::string(PQgetvalue(ended.get(), 0, 0)) == "t")
            ++removal.sessionsEnded;
    }
    // A statement for someone with more rights to run later. It names the database literally,
    // where current_database() would depend on the connection it is run from.
    if (removal.sessionsLeft > 0)
        removal.sessionsQuery = "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usesysid = " + roleOid +
                                " AND datname = " + quoteLiteral(PQdb(backend.conn())) + ";";
    return removal;
}

// The password belongs to the role, so it changes for every database of the cluster that the login
// uses.
void setDeskPassword(const ServerLogin &admin, const std::string &login, const std::string &password)
{
    asAdministrator(admin, [&](PgBackend &backend, const std::string &group) {
        requireDesk(backend, group, login);
        setPassword(backend, "ALTER ROLE " + quoteIdentifier(login), login, password,
                    inRunLanguage("Ошибка смены пароля", "Changing the password failed"));
        // A placeholder: asAdministrator() needs a value to hold until the commit.
        return 0;
    });
}

// Each part is added when it is missing and noted in the result, so a second run changes nothing
// and returns both marks unset. The parts share one transaction: if the second fails, the first is
// not stored either.
RegisterUpgrade upgradeRegister(const ServerLogin &admin)
{
    return asAdministrator(
        admin,
        [&](PgBackend &backend, const std::string &group) {
            RegisterUpgrade done;
            const std::string g = quoteIdentifier(group);
            if (!backend.logsByItself()) {
                backend.run(auditSql(), inRunLanguage("Ошибка создания таблиц", "Creating the tables failed"));
                // In a register whose desks wrote the log themselves the group could add entries.
                // Once the triggers write it the group needs reading alone, so its rights are
                // cleared and SELECT is given back.
                backend.run("REVOKE ALL ON kerlan.abitur_log FROM " + g + ";\nGRANT SELECT ON kerlan.abitur_log TO " +
                                g,
                            inRunLanguage("Ошибка создания роли рабочих мест", "Creating the desks' role failed"));
                done.log = true;
            }
            if (!hasSaveTokens(backend)) {
                backend.run(saveTokensSql(), inRunLanguage("Ошибка создания таблиц", "Creating the tables failed"));
                // A new table gives the group no rights, so the desks could not use it without
                // this grant.
                backend.run(saveTokenGrant(g),
                            inRunLanguage("Ошибка создания роли рабочих мест", "Creating the desks' role failed"));
                done.saveTokens = true;
            }
            return done;
        },
        Needs::SchemaOwnerOnly);
}

// Returns one sentence per finding, and an empty list when there is nothing to report. The
// has_..._privilege functions also count rights that come through PUBLIC or another role, so a
// right shows up however the login got it.
std::vector<std::string> deskGroupReach(const ServerLogin &admin)
{
    PgBackend backend(admin, false);
    const std::string group = deskGroupOf(backend);
    const std::string g = quoteLiteral(group);
    std::vector<std::string> found;
    if (!backend.logsByItself())
        found.push_back(
            inRunLanguage("Журнал изменений пишут сами рабочие места (реестр создан прежним выпуском), и "
                          "группа " +
                              group + " может добавлять в него записи: выполните kerlan-initdb --server … --upgrade.",
                          "The desks write the log of changes themselves (the register was made by an earlier "
                          "release), and the group " +
                              group + " may add entries to it: run kerlan-initdb --server … --upgrade."));
    if (!hasSaveTokens(backend))
        found.push_back(
            inRunLanguage("В реестре нет таблицы меток сохранений (он создан прежним выпуском): сохранение "
                          "идёт за два обмена с сервером; выполните kerlan-initdb --server … --upgrade.",
                          "The register has no table of save tokens (it was made by an earlier release): a "
                          "save takes two round trips to the server; run kerlan-initdb --server … --upgrade."));
    // Columns reach say by their position in the SELECT, so a query and its lambda must be changed
    // together.
    const auto each = [&](const std::string &sql,
                          const std::function<std::string(const std::vector<std::string> &)> &say) {
        for (const auto &row : rowsOf(backend, sql))
            found.push_back(say(row));
    };
    // The group and every one of its logins: a login has its own rights besides the group's.
    const std::string roles = "(SELECT oid, rolname FROM pg_roles WHERE rolname = " + g +
                              " UNION SELECT r.oid, r.rolname FROM pg_roles r JOIN pg_auth_members m ON m.member = "
                              "r.oid JOIN pg_roles gr ON gr.oid = m.roleid WHERE gr.rolname = " +
                              g + ") roles";
    // CONNECT counts against a role in other databases alone, since a desk has to connect to its
    // own; TEMP and CREATE count in both. A row desk1, other, t, t, f reads "desk1 may connect,
    // create temporary tables in the database other."
    each("SELECT roles.rolname, d.datname, has_database_privilege(roles.oid, d.oid, 'CONNECT'), "
         "has_database_privilege(roles.oid, d.oid, 'TEMP'), has_database_privilege(roles.oid, d.oid, 'CREATE') FROM " +
             roles +
             " CROSS JOIN pg_database d WHERE d.datallowconn AND ((d.datname <> current_database() AND "
             "has_database_privilege(roles.oid, d.oid, 'CONNECT')) OR has_database_privilege(roles.oid, d.oid, "
             "'TEMP') OR has_database_privilege(roles.oid, d.oid, 'CREATE')) ORDER BY 1, 2",
         [](const std::vector<std::string> &r) {
             // The WHERE clause passes rows with at least one of the three rights, so the list is
             // not empty when the sentence is built.
             std::string may;
             if (r[2] == "t")
                 may += inRunLanguage("подключаться", "connect");
             if (r[3] == "t")
                 may += std::string(may.empty() ? "" : ", ") +
                        inRunLanguage("создавать временные таблицы", "create temporary tables");
             if (r[4] == "t")
                 may += std::string(may.empty() ? "" : ", ") + inRunLanguage("создавать схемы", "create schemas");
             return inRunLanguage(r[0] + " может " + may + " в базе " + r[1] + ".",
                                  r[0] + " may " + may + " in the database " + r[1] + ".");
         });
    // The backslash makes the underscore literal in LIKE: pg_catalog and pg_toast are skipped,
    // while a schema named pgdata is still examined.
    each("SELECT roles.rolname, n.nspname FROM " + roles +
             " CROSS JOIN pg_namespace n WHERE n.nspname NOT LIKE 'pg\\_%' AND n.nspname <> 'information_schema' AND "
             "has_schema_privilege(roles.oid, n.oid, 'CREATE') ORDER BY 1, 2",
         [](const std::vector<std::string> &r) {
             return inRunLanguage(r[0] + " может создавать объекты в схеме " + r[1] + ".",
                                  r[0] + " may create objects in the schema " + r[1] + ".");
         });
    // Builds ", 'a', 'b'" for the IN list below, where substr(2) cuts off the leading comma and
    // space. This needs at least one table in schemaTables().
    std::string registerTables;
    for (const auto &table : schemaTables())
        registerTables += ", " + quoteLiteral(table.name);
    // Tries seven rights on each table, view, materialized view, partitioned table and foreign
    // table, and leaves out those makeDeskGroup() grants. A grant added there has to be added to
    // the NOT (...) part too, or it will be reported for the group and its logins.
    each("SELECT roles.rolname, n.nspname || '.' || c.relname, p.privilege FROM " + roles +
             " CROSS JOIN pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace CROSS JOIN unnest(ARRAY['SELECT', "
             "'INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'REFERENCES', 'TRIGGER']) p(privilege) WHERE c.relkind IN "
             "('r', 'v', 'm', 'p', 'f') AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND "
             "has_table_privilege(roles.oid, c.oid, p.privilege) AND NOT (n.nspname = 'kerlan' AND ((c.relname IN (" +
             registerTables.substr(2) +
             ") AND p.privilege IN ('SELECT', 'INSERT', 'UPDATE', 'DELETE')) OR (c.relname = 'abitur_log' AND "
             "p.privilege = 'SELECT') OR (c.relname = 'last_save' AND p.privilege IN ('SELECT', 'INSERT', "
             "'DELETE')))) ORDER BY 1, 2, 3",
         [](const std::vector<std::string> &r) {
             return inRunLanguage(r[0] + " имеет право " + r[2] + " на " + r[1] + ".",
                                  r[0] + " has the right " + r[2] + " on " + r[1] + ".");
         });
    // Attributes are not inherited through membership, so they are read from each role's own row.
    // concat_ws skips the Nulls of the CASEs that do not apply, and the WHERE names the same five
    // attributes, so the text is not empty.
    each("SELECT roles.rolname, concat_ws(' ', CASE WHEN r.rolsuper THEN 'SUPERUSER' END, CASE WHEN r.rolcreaterole "
         "THEN 'CREATEROLE' END, CASE WHEN r.rolcreatedb THEN 'CREATEDB' END, CASE WHEN r.rolreplication THEN "
         "'REPLICATION' END, CASE WHEN r.rolbypassrls THEN 'BYPASSRLS' END) FROM " +
             roles +
             " JOIN pg_roles r ON r.oid = roles.oid WHERE r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR "
             "r.rolreplication OR r.rolbypassrls ORDER BY 1",
         [](const std::vector<std::string> &r) {
             return inRunLanguage(r[0] + " имеет атрибуты " + r[1] + ".", r[0] + " has the attributes " + r[1] + ".");
         });
    // Membership in the desks' own group is left out as expected; other direct memberships are
    // listed, since they may bring rights this register did not give.
    each("SELECT roles.rolname, o.rolname FROM " + roles +
             " JOIN pg_auth_members m ON m.member = roles.oid JOIN pg_roles o ON o.oid = m.roleid WHERE o.rolname <> " +
             g + " ORDER BY 1, 2",
         [](const std::vector<std::string> &r) {
             return inRunLanguage(r[0] + " входит также в роль " + r[1] + " и имеет её права.",
                                  r[0] + " is also a member of the role " + r[1] + " and has its rights.");
         });
    return found;
}

} // namespace Store
