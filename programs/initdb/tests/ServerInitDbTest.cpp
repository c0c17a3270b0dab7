// kerlan-initdb --server, --from and --log run as a committee runs them, against the test server.
#include "store/Connection.h"
#include "store/Error.h"
#include "store/Recordset.h"
#include "store/testing/TestDatabase.h"
#include "store/testing/Thrown.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using TestSupport::TestDatabase;

namespace {

struct ToolRun {
    int exitCode;
    std::string out, errors;
};

ToolRun initdb(const QStringList &args, const QByteArray &input = {}, const QString &passwordFile = {},
               const QString &locale = QStringLiteral("C.UTF-8"))
{
    QProcess p;
    // The tool's lines follow the user's locale: an English one keeps them as the tests read them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    if (!passwordFile.isEmpty())
        env.insert(QStringLiteral("PGPASSFILE"), passwordFile);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KERLAN_INITDB), args);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

// A libpq password file in dir holding one login's password (owner-only, as libpq requires).
QString passwordFileFor(const QTemporaryDir &dir, const std::string &login, const std::string &password)
{
    const QString path = dir.filePath(QStringLiteral("pgpass"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString("*:*:*:" + login + ":" + password + "\n"));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

int rowsOf(Store::Connection &cn, const std::string &sql)
{
    Store::Recordset rs;
    rs.open(sql, cn, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    return rs.field(0).toInt32();
}

// An empty database of the test server, and the roles a run makes in it, dropped afterwards.
struct EmptyServerDatabase {
    std::string name = "kerlan_initdb_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                       std::to_string(reinterpret_cast<std::uintptr_t>(this) % 100000);
    std::string desk = name + "_clerk";
    std::vector<std::string> otherRoles; // what a test makes besides, dropped afterwards too
    EmptyServerDatabase() { TestSupport::executeOnServer(TestSupport::serverAdminLogin(), "CREATE DATABASE " + name); }
    ~EmptyServerDatabase()
    {
        TestSupport::executeOnServer(TestSupport::serverAdminLogin(), "DROP DATABASE " + name + " WITH (FORCE)");
        std::vector<std::string> roles = otherRoles;
        roles.insert(roles.end(), {desk, name + "_desks"});
        for (const std::string &role : roles)
            try {
                TestSupport::executeOnServer(TestSupport::serverAdminLogin(), "DROP ROLE IF EXISTS " + role);
            } catch (const Store::Error &) {
            }
    }
    QString connection() const { return QString::fromStdString(TestSupport::serverAdminLogin(name).connectionString); }
    Store::ServerLogin deskLogin(const std::string &password) const { return loginAs(desk, password); }
    Store::ServerLogin loginAs(const std::string &role, const std::string &password) const
    {
        Store::ServerLogin login = TestSupport::serverAdminLogin(name);
        login.connectionString += " user=" + role;
        login.password = [password] { return password; };
        return login;
    }
};

// A login the server refuses is told in the run's language, as the tool's own lines are.
TEST(ServerInitDbTest, aRefusedLoginIsToldInTheRunsLanguage)
{
    QTemporaryDir dir;
    const QString wrong = passwordFileFor(dir, "kerlan_nobody", "wrong");
    const QStringList args{
        QStringLiteral("--log"), QStringLiteral("--server"),
        QString::fromStdString(TestSupport::serverAdminLogin().connectionString + " user=kerlan_nobody")};
    const ToolRun english = initdb(args, {}, wrong);
    EXPECT_EQ(english.exitCode, 1);
    EXPECT_NE(english.errors.find("refused the login of the user kerlan_nobody"), std::string::npos) << english.errors;
    const QString said = QString::fromStdString(english.errors);
    EXPECT_TRUE(std::none_of(said.begin(), said.end(), [](QChar c) {
        return c.unicode() >= 0x400 && c.unicode() <= 0x4FF;
    })) << english.errors;
    const ToolRun russian = initdb(args, {}, wrong, QStringLiteral("ru_RU.UTF-8"));
    EXPECT_NE(russian.errors.find("отклонил вход пользователя kerlan_nobody"), std::string::npos) << russian.errors;
}

TEST(ServerInitDbTest, setsUpTheRegisterAndADeskRoleThatMayOnlyReadAndWriteItsTables)
{
    EmptyServerDatabase db;
    const ToolRun made = initdb(
        {"--server", db.connection(), "--user", QString::fromStdString(db.desk), "--applicants", "7", "--seed", "3"},
        "пароль стола\n");
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    // The outcome in the user's language (English here), with no prompt for a password from a pipe.
    EXPECT_EQ(made.errors.rfind("Created Kerlan's tables on the server with 7 applicants", 0), 0u) << made.errors;

    Store::Connection desk;
    desk.openServer(db.deskLogin("пароль стола"));
    EXPECT_EQ(rowsOf(desk, "select count(*) from abitur"), 7);
    Store::Recordset rs;
    rs.open("select * from abitur order by kod_id", desk, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
            Store::Option::CmdText);
    rs.setField("family", "Стол");
    rs.update();
    const struct {
        const char *name;
        const char *sql;
    } refused[] = {
        {"make a table", "create table kerlan.mine (x int)"},
        {"make a table elsewhere", "create table public.mine (x int)"},
        {"drop a table", "drop table abitur"},
        {"change a table", "alter table abitur add column x int"},
        {"rewrite the history", "delete from abitur_log"},
        {"move the counter", "update abitur_count set n = 0"},
        {"a temporary table", "create temporary table t (x int)"},
    };
    for (const auto &r : refused)
        EXPECT_THROW(desk.execute(r.sql), Store::Error) << r.name;

    // A second run finds the tables and changes nothing.
    const ToolRun again = initdb({"--server", db.connection(), "--user", "other"}, "x\n");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.errors.find("already has Kerlan tables"), std::string::npos) << again.errors;
    EXPECT_EQ(rowsOf(desk, "select count(*) from abitur"), 7);
}

TEST(ServerInitDbTest, aFailedRunLeavesTheServerAsItWas)
{
    EmptyServerDatabase db;
    const ToolRun failed = initdb(
        {"--server", db.connection(), "--user", QString::fromStdString(db.desk), "--from", "/nonexistent"}, "пароль\n");
    EXPECT_EQ(failed.exitCode, 1);
    Store::ServerLogin admin = TestSupport::serverAdminLogin(db.name);
    Store::Connection check;
    EXPECT_THROW(check.openServer(admin), Store::Error);              // no Kerlan tables
    const TestDatabase other(0, false, TestSupport::Backend::Server); // a register to ask the cluster from
    Store::Connection roles;
    other.open(roles);
    EXPECT_EQ(rowsOf(roles, "select count(*) from pg_roles where rolname like '" + db.name + "%'"), 0);
}

TEST(ServerInitDbTest, movesASingleDeskRegisterWithEveryKeyAndItsHistory)
{
    TestDatabase file(12, true, TestSupport::Backend::File);
    {
        Store::Connection cn;
        file.open(cn);
        Store::Recordset rs;
        rs.open("select * from abitur order by kod_id", cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
                Store::Option::CmdText);
        rs.setAbsolutePosition(3);
        rs.setField("family", "Перенесённая");
        rs.update();
        rs.moveLast();
        rs.deleteCurrent(Store::Option::AffectCurrent); // key 12 is spent and must stay so
        rs.setAbsolutePosition(5);
        rs.deleteCurrent(Store::Option::AffectCurrent);
    }
    EmptyServerDatabase db;
    const ToolRun moved = initdb({"--server", db.connection(), "--user", QString::fromStdString(db.desk), "--from",
                                  QString::fromStdString(TestSupport::utf8(file.folder()))},
                                 "пароль\n");
    ASSERT_EQ(moved.exitCode, 0) << moved.errors;

    Store::Connection desk;
    desk.openServer(db.deskLogin("пароль"));
    EXPECT_EQ(rowsOf(desk, "select count(*) from abitur"), 10);
    EXPECT_EQ(rowsOf(desk, "select sum(kod_id) from abitur"), 78 - 12 - 5);
    EXPECT_EQ(rowsOf(desk, "select count(*) from abitur where kod_id = 3 and family = 'Перенесённая'"), 1);
    EXPECT_EQ(rowsOf(desk, "select count(*) from spec"), 5);
    Store::Recordset rs;
    rs.open("select * from abitur", desk, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
            Store::Option::CmdText);
    rs.addNew();
    rs.setField("family", "Новый");
    rs.update();
    EXPECT_GT(rs.field("kod_id").toInt32(), 12);

    // The history came along and goes on; newest first, one applicant on request.
    const ToolRun log = initdb({"--log", "--server", db.connection()});
    ASSERT_EQ(log.exitCode, 0) << log.errors;
    const auto added = log.out.find(" added\n"), changed = log.out.find("applicant 3 changed");
    EXPECT_NE(added, std::string::npos) << log.out;
    EXPECT_NE(changed, std::string::npos) << log.out;
    EXPECT_LT(added, changed) << log.out;
    EXPECT_NE(log.out.find("    family: Фамилия3 → Перенесённая"), std::string::npos) << log.out;
    const ToolRun one =
        initdb({"--log", QString::fromStdString(TestSupport::utf8(file.folder())), "--applicant", "12"});
    ASSERT_EQ(one.exitCode, 0) << one.errors;
    EXPECT_NE(one.out.find("applicant 12 deleted"), std::string::npos) << one.out;
    EXPECT_EQ(one.out.find("applicant 3"), std::string::npos) << one.out;
}

// A desk that writes past the program, with SQL of its own: the server logs every change under
// the desk's own login and the server's time, and the desk can neither add to the log nor change
// or remove what it holds.
TEST(ServerInitDbTest, theServerLogsEveryWriteOfADeskAndTheDeskCannotTouchTheLog)
{
    EmptyServerDatabase db;
    ASSERT_EQ(initdb({"--server", db.connection(), "--user", QString::fromStdString(db.desk), "--applicants", "3",
                      "--seed", "5"},
                     "пароль\n")
                  .exitCode,
              0);
    Store::Connection desk;
    desk.openServer(db.deskLogin("пароль"));
    Store::Recordset before;
    before.open("select family from abitur where kod_id = 1", desk, Store::Option::OpenStatic,
                Store::Option::LockReadOnly, Store::Option::CmdText);
    const std::string oldFamily = before.field(0).toText();
    desk.execute("update abitur set family = 'Другая' where kod_id = 1");
    desk.execute("update abitur set family = family, kol_bal = kol_bal"); // changes nothing: no entry
    desk.execute("delete from abitur where kod_id = 2");
    desk.execute("insert into abitur (family, name, kol_bal) values ('Новая', 'Имя', 150)");
    Store::Recordset rs; // and through the store: one entry, not one of the store's and one of the server's
    rs.open("select * from abitur where kod_id = 3", desk, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
            Store::Option::CmdText);
    rs.setField("name", "Сменённое");
    rs.update();

    const struct {
        const char *name;
        const char *sql;
    } refused[] = {
        {"a forged entry", "insert into abitur_log (log_time, login, kod_id, action, changes) values "
                           "('2020-01-01 00:00:00.000', 'pgadmin', 1, 'add', '')"},
        {"an entry changed", "update abitur_log set login = 'pgadmin'"},
        {"an entry removed", "delete from abitur_log"},
        {"the log emptied", "truncate abitur_log"},
        {"the trigger switched off", "alter table abitur disable trigger abitur_audit"},
        {"the trigger dropped", "drop trigger abitur_audit on abitur"},
        {"triggers skipped for the session", "set session_replication_role = replica"},
        {"another login claimed", "set session authorization postgres"},
    };
    for (const auto &r : refused)
        EXPECT_THROW(desk.execute(r.sql), Store::Error) << r.name;

    Store::Recordset today;
    today.open("select to_char(now() at time zone 'UTC', 'YYYY-MM-DD') as d", desk, Store::Option::OpenStatic,
               Store::Option::LockReadOnly, Store::Option::CmdText);
    const std::vector<Store::ChangeRecord> log = Store::readChangeLog(desk);
    ASSERT_EQ(log.size(), 4u);
    for (const auto &entry : log) {
        EXPECT_EQ(entry.login, db.desk);
        EXPECT_EQ(entry.time.rfind(today.field(0).toText(), 0), 0u) << entry.time;
    }
    // Newest first: the store's change, the add, the delete, the first change.
    EXPECT_EQ(log[0].action, "change");
    EXPECT_EQ(log[0].key.toInt32(), 3);
    EXPECT_EQ(log[0].changes.rfind("name: ", 0), 0u) << log[0].changes;
    EXPECT_EQ(log[0].changes.find('\n'), std::string::npos) << log[0].changes;
    EXPECT_EQ(log[1].action, "add");
    EXPECT_NE(log[1].changes.find("family:  → Новая\nname:  → Имя\notch:  → (пусто)\n"), std::string::npos)
        << log[1].changes;
    // A deletion keeps every column's value, so that the applicant can be put back from it.
    EXPECT_EQ(log[2].action, "delete");
    EXPECT_EQ(log[2].key.toInt32(), 2);
    EXPECT_EQ(log[2].changes.rfind("kod_id: 2 → \nkod_fac: ", 0), 0u) << log[2].changes;
    EXPECT_EQ(std::count(log[2].changes.begin(), log[2].changes.end(), '\n'), 10) << log[2].changes;
    EXPECT_EQ(log[3].changes, "family: " + oldFamily + " → Другая");

    // --log names the clerk's login.
    const ToolRun shown = initdb({"--log", "--server", db.connection(), "--applicant", "1"});
    ASSERT_EQ(shown.exitCode, 0) << shown.errors;
    EXPECT_NE(shown.out.find(" UTC  " + db.desk + "  applicant 1 changed"), std::string::npos) << shown.out;
}

// The tokens a desk's saves leave on the server are its own: another desk neither sees nor
// deletes them, and no desk writes one in another's name or changes one.
TEST(ServerInitDbTest, aDeskCanNeitherSeeNorTouchAnotherDesksSaveTokens)
{
    EmptyServerDatabase db;
    const std::string other = db.name + "_ivanova";
    db.otherRoles.push_back(other);
    ASSERT_EQ(initdb({"--server", db.connection(), "--user", QString::fromStdString(db.desk), "--applicants", "2"},
                     "пароль\n")
                  .exitCode,
              0);
    ASSERT_EQ(initdb({"--server", db.connection(), "--add-desk", QString::fromStdString(other)}, "другой\n").exitCode,
              0);
    Store::Connection desk, second;
    desk.openServer(db.deskLogin("пароль"));
    second.openServer(db.loginAs(other, "другой"));
    Store::Recordset rs;
    rs.open("select * from abitur where kod_id = 1", desk, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
            Store::Option::CmdText);
    for (int save = 0; save < 40; ++save) { // deleted a few dozen at a time, not kept one a save
        rs.setField("name", "Сохранённое " + std::to_string(save));
        rs.update();
    }
    const int own = rowsOf(desk, "select count(*) from last_save");
    EXPECT_GE(own, 1);
    EXPECT_LE(own, 32);

    EXPECT_EQ(rowsOf(second, "select count(*) from last_save"), 0);
    second.execute("delete from last_save");
    const struct {
        const char *name;
        std::string sql;
    } refused[] = {
        {"a token in another's name",
         "insert into last_save (token, desk) values ('00000000-0000-4000-8000-000000000001', '" + db.desk + "')"},
        {"a token changed", "update last_save set desk = session_user"},
        {"the tokens emptied", "truncate last_save"},
    };
    for (const auto &r : refused)
        EXPECT_THROW(second.execute(r.sql), Store::Error) << r.name;
    EXPECT_THROW(desk.execute("update last_save set made = now()"), Store::Error); // not even its own
    EXPECT_EQ(rowsOf(desk, "select count(*) from last_save"), own);
}

// One login a clerk: the administrator adds it, changes its password and takes it away again; a
// login that is a desk of another register already is given this one's group, not made twice.
TEST(ServerInitDbTest, eachClerkHasALoginOfHisOwnThatTheAdministratorAddsChangesAndRemoves)
{
    EmptyServerDatabase db, second;
    const std::string clerk = db.name + "_ivanova";
    db.otherRoles.push_back(clerk);
    ASSERT_EQ(
        initdb({"--server", db.connection(), "--user", QString::fromStdString(db.desk), "--applicants", "1"}, "x\n")
            .exitCode,
        0);
    const QString add = QString::fromStdString(clerk);
    const ToolRun added = initdb({"--server", db.connection(), "--add-desk", add}, "первый пароль\n");
    ASSERT_EQ(added.exitCode, 0) << added.errors;
    {
        Store::Connection desk;
        desk.openServer(db.loginAs(clerk, "первый пароль"));
        desk.execute("update abitur set family = 'Своя' where kod_id = 1");
        EXPECT_EQ(Store::readChangeLog(desk).at(0).login, clerk);
    }
    const ToolRun twice = initdb({"--server", db.connection(), "--add-desk", add}, "y\n");
    EXPECT_EQ(twice.exitCode, 1);
    EXPECT_NE(twice.errors.find("is already in the desks' group"), std::string::npos) << twice.errors;

    ASSERT_EQ(initdb({"--server", db.connection(), "--desk-password", add}, "второй пароль\n").exitCode, 0);
    Store::Connection refused;
    EXPECT_EQ(TestSupport::thrownError([&] { refused.openServer(db.loginAs(clerk, "первый пароль")); }).number(),
              Store::ErrorNumber::AuthFailed);
    // Only a desk of this register: the administrator's own login is not one.
    const ToolRun notADesk = initdb({"--server", db.connection(), "--desk-password", "kerlan_test_admin"}, "z\n");
    EXPECT_EQ(notADesk.exitCode, 1);
    EXPECT_NE(notADesk.errors.find("is not in the desks' group"), std::string::npos) << notADesk.errors;

    // The same clerk at a second register: her login joins its group, her password stays.
    const ToolRun other = initdb({"--server", second.connection(), "--user", add}, "другой\n");
    ASSERT_EQ(other.exitCode, 0) << other.errors;
    EXPECT_NE(other.errors.find("was on the server already"), std::string::npos) << other.errors;
    for (const EmptyServerDatabase *where : {&db, &second}) {
        Store::Connection desk;
        EXPECT_NO_THROW(desk.openServer(where->loginAs(clerk, "второй пароль"))) << where->name;
    }

    // Removed from the first register she can no longer open it, and keeps the second; removed
    // from both, her login is gone.
    // Her window still open on the first register is ended with the removal, not at its next
    // refused statement.
    Store::Connection open;
    open.openServer(db.loginAs(clerk, "второй пароль"));
    const ToolRun removed = initdb({"--server", db.connection(), "--remove-desk", add});
    ASSERT_EQ(removed.exitCode, 0) << removed.errors;
    EXPECT_NE(removed.errors.find("stays on the server"), std::string::npos) << removed.errors;
    EXPECT_NE(removed.errors.find("Ended the desk's open sessions: 1."), std::string::npos) << removed.errors;
    EXPECT_THROW(open.execute("update abitur set family = 'После' where kod_id = 1"), Store::Error);
    Store::Connection gone, kept;
    EXPECT_THROW(gone.openServer(db.loginAs(clerk, "второй пароль")), Store::Error);
    EXPECT_NO_THROW(kept.openServer(second.loginAs(clerk, "второй пароль")));
    kept.close();
    const ToolRun dropped = initdb({"--server", second.connection(), "--remove-desk", add});
    ASSERT_EQ(dropped.exitCode, 0) << dropped.errors;
    EXPECT_NE(dropped.errors.find("Dropped the login role"), std::string::npos) << dropped.errors;
    Store::Connection admin;
    admin.openServer(TestSupport::serverAdminLogin(db.name));
    EXPECT_EQ(rowsOf(admin, "select count(*) from pg_roles where rolname = '" + clerk + "'"), 0);
}

// An owner that may make databases but not roles is told what it lacks, and nothing is made.
TEST(ServerInitDbTest, anAdministratorWithoutCreateroleIsToldSo)
{
    EmptyServerDatabase db;
    const std::string owner = db.name + "_owner";
    db.otherRoles.push_back(owner);
    TestSupport::executeOnServer(TestSupport::serverAdminLogin(),
                                 "CREATE ROLE " + owner + " LOGIN CREATEDB PASSWORD 'owner-pw'; ALTER DATABASE " +
                                     db.name + " OWNER TO " + owner);
    QTemporaryDir dir;
    const QString passwords = passwordFileFor(dir, owner, "owner-pw");
    const ToolRun run = initdb({"--server", db.connection() + " user=" + QString::fromStdString(owner), "--user",
                                QString::fromStdString(db.desk)},
                               "x\n", passwords);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("CREATEROLE"), std::string::npos) << run.errors;
    const TestDatabase other(0, false, TestSupport::Backend::Server); // a register to ask the cluster from
    Store::Connection admin;
    other.open(admin);
    EXPECT_EQ(rowsOf(admin, "select count(*) from pg_roles where rolname like '" + db.name + "%desk%'"), 0);
}

// The database's owner with CREATEROLE but no superuser's rights: PostgreSQL does not let it end
// another role's sessions, so a removal names those left and the statement that ends them; and an
// upgrade asks the schema's owner only, not the right to make roles.
TEST(ServerInitDbTest, anOwnerWhoIsNoSuperuserRemovesDesksAndUpgradesTheRegister)
{
    EmptyServerDatabase db;
    const std::string owner = db.name + "_owner";
    const std::string clerk = db.name + "_petrova";
    db.otherRoles.insert(db.otherRoles.end(), {clerk, owner});
    TestSupport::executeOnServer(TestSupport::serverAdminLogin(),
                                 "CREATE ROLE " + owner + " LOGIN CREATEROLE PASSWORD 'owner-pw'; ALTER DATABASE " +
                                     db.name + " OWNER TO " + owner);
    QTemporaryDir dir;
    const QString passwords = passwordFileFor(dir, owner, "owner-pw");
    const QString asOwner = db.connection() + " user=" + QString::fromStdString(owner);
    const ToolRun made =
        initdb({"--server", asOwner, "--user", QString::fromStdString(db.desk), "--applicants", "1"}, "x\n", passwords);
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    ASSERT_EQ(
        initdb({"--server", asOwner, "--add-desk", QString::fromStdString(clerk)}, "пароль\n", passwords).exitCode, 0);

    Store::Connection open;
    open.openServer(db.loginAs(clerk, "пароль"));
    const ToolRun removed =
        initdb({"--server", asOwner, "--remove-desk", QString::fromStdString(clerk)}, {}, passwords);
    ASSERT_EQ(removed.exitCode, 0) << removed.errors;
    EXPECT_NE(removed.errors.find("The desk's open sessions left: 1"), std::string::npos) << removed.errors;
    const std::size_t query = removed.errors.find("SELECT pg_terminate_backend(pid)");
    ASSERT_NE(query, std::string::npos) << removed.errors;
    // The session has lost the register; the statement named ends it for a superuser.
    EXPECT_THROW(open.execute("update abitur set family = 'После' where kod_id = 1"), Store::Error);
    const std::string statement = removed.errors.substr(query, removed.errors.find(';', query) - query);
    TestSupport::executeOnServer(TestSupport::serverAdminLogin(db.name), statement);

    TestSupport::executeOnServer(TestSupport::serverAdminLogin(db.name),
                                 "DROP TRIGGER abitur_audit ON kerlan.abitur; DROP FUNCTION kerlan.abitur_audit(); "
                                 "ALTER ROLE " +
                                     owner + " NOCREATEROLE");
    const ToolRun upgraded = initdb({"--server", asOwner, "--upgrade"}, {}, passwords);
    EXPECT_EQ(upgraded.exitCode, 0) << upgraded.errors;
    EXPECT_NE(upgraded.errors.find("The server now writes the log"), std::string::npos) << upgraded.errors;
}

// --check names what the desk group or one of its logins may do beyond the register.
TEST(ServerInitDbTest, checkNamesWhatTheDesksMayDoBeyondTheRegister)
{
    EmptyServerDatabase db;
    ASSERT_EQ(initdb({"--server", db.connection(), "--user", QString::fromStdString(db.desk)}, "x\n").exitCode, 0);
    const auto check = [&] { return initdb({"--server", db.connection(), "--check"}); };
    // A cluster as initdb makes it lets everyone connect to postgres and template1.
    const ToolRun plain = check();
    EXPECT_NE(plain.out.find(" in the database postgres."), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find(" has "), std::string::npos) << plain.out;
    TestSupport::executeOnServer(
        TestSupport::serverAdminLogin(db.name),
        "CREATE TABLE public.other (x int); GRANT SELECT ON public.other TO PUBLIC; ALTER ROLE " + db.desk +
            " CREATEDB");
    const ToolRun more = check();
    EXPECT_EQ(more.exitCode, 3);
    EXPECT_NE(more.out.find(db.desk + " has the right SELECT on public.other."), std::string::npos) << more.out;
    EXPECT_NE(more.out.find(db.desk + " has the attributes CREATEDB."), std::string::npos) << more.out;
}

// --publish on a server's register: the same lists as a file's register of the same applicants.
TEST(ServerInitDbTest, publishesTheSameListsAsAFileOfTheSameRegister)
{
    EmptyServerDatabase db;
    ASSERT_EQ(initdb({"--server", db.connection(), "--user", QString::fromStdString(db.desk), "--applicants", "40",
                      "--seed", "9"},
                     "пароль стола\n")
                  .exitCode,
              0);
    QTemporaryDir dir;
    const QString folder = dir.filePath("file");
    ASSERT_EQ(initdb({folder, "--applicants", "40", "--seed", "9"}, "pw\n").exitCode, 0);
    const ToolRun onServer = initdb({"--server", db.connection(), "--publish", dir.filePath("server-site")});
    const ToolRun onFile = initdb({folder, "--publish", dir.filePath("file-site")});
    ASSERT_EQ(onServer.exitCode, 0) << onServer.errors;
    ASSERT_EQ(onFile.exitCode, 0) << onFile.errors;
    const QDir server(QString::fromStdString(onServer.out.substr(0, onServer.out.find('\n'))));
    const QDir file(QString::fromStdString(onFile.out.substr(0, onFile.out.find('\n'))));
    const QStringList csv = file.entryList({"*.csv"}, QDir::Files, QDir::Name);
    ASSERT_GT(csv.size(), 3);
    EXPECT_EQ(server.entryList({"*.csv"}, QDir::Files, QDir::Name), csv);
    for (const QString &name : csv) {
        QFile a(server.filePath(name)), b(file.filePath(name));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(server.filePath("index.html")));
}

// A register is moved only while no program has it open, and a program that opens the file
// afterwards is told where it lives now and cannot add to it.
TEST(ServerInitDbTest, aRegisterInUseIsNotMovedAndAMovedFileOpensForReadingOnly)
{
    TestDatabase file(3, true, TestSupport::Backend::File);
    EmptyServerDatabase db;
    const QStringList move = {"--server", db.connection(),
                              "--user",   QString::fromStdString(db.desk),
                              "--from",   QString::fromStdString(TestSupport::utf8(file.folder()))};
    {
        Store::Connection open;
        file.open(open);
        const ToolRun refused = initdb(move, "пароль\n");
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.errors.find("is open in the program"), std::string::npos) << refused.errors;
        EXPECT_TRUE(open.movedTo().empty());
    }
    Store::ServerLogin admin = TestSupport::serverAdminLogin(db.name);
    Store::Connection none;
    EXPECT_THROW(none.openServer(admin), Store::Error); // nothing made on the server

    const ToolRun moved = initdb(move, "пароль\n");
    ASSERT_EQ(moved.exitCode, 0) << moved.errors;
    Store::Connection after;
    file.open(after);
    EXPECT_NE(after.movedTo().find(db.connection().toStdString()), std::string::npos) << after.movedTo();
    EXPECT_NE(after.damage().find("перенесён на сервер"), std::string::npos) << after.damage();
    Store::Recordset rs;
    rs.open("select * from abitur", after, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
            Store::Option::CmdText);
    rs.addNew();
    rs.setField("family", "Опоздавший");
    EXPECT_THROW(rs.update(), Store::Error);
    EXPECT_EQ(rowsOf(after, "select count(*) from abitur"), 3);
    rs.close();
    after.close();
    // Moving it a second time is refused.
    EmptyServerDatabase other;
    const ToolRun again = initdb({"--server", other.connection(), "--user", QString::fromStdString(other.desk),
                                  "--from", QString::fromStdString(TestSupport::utf8(file.folder()))},
                                 "пароль\n");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.errors.find("was already moved"), std::string::npos) << again.errors;
}

// A register made before the server kept the log: --check names it, --upgrade gives it the log's
// trigger and leaves the desks only reading the log.
TEST(ServerInitDbTest, anEarlierRegisterIsGivenTheServersOwnLog)
{
    EmptyServerDatabase db;
    ASSERT_EQ(initdb({"--server", db.connection(), "--user", QString::fromStdString(db.desk), "--applicants", "2"},
                     "пароль\n")
                  .exitCode,
              0);
    TestSupport::executeOnServer(TestSupport::serverAdminLogin(db.name),
                                 "DROP TRIGGER abitur_audit ON kerlan.abitur; DROP FUNCTION kerlan.abitur_audit(); "
                                 "DROP TABLE kerlan.last_save; REVOKE SELECT ON kerlan.abitur_log FROM " +
                                     db.name +
                                     "_desks; GRANT INSERT ON "
                                     "kerlan.abitur_log TO " +
                                     db.name + "_desks");
    const ToolRun before = initdb({"--server", db.connection(), "--check"});
    EXPECT_EQ(before.exitCode, 3);
    EXPECT_NE(before.out.find("--upgrade"), std::string::npos) << before.out;
    EXPECT_NE(before.out.find("has no table of save tokens"), std::string::npos) << before.out;
    const ToolRun upgraded = initdb({"--server", db.connection(), "--upgrade"});
    ASSERT_EQ(upgraded.exitCode, 0) << upgraded.errors;
    EXPECT_NE(upgraded.errors.find("The server now writes the log"), std::string::npos) << upgraded.errors;
    EXPECT_NE(upgraded.errors.find("A save now takes one exchange"), std::string::npos) << upgraded.errors;
    EXPECT_EQ(initdb({"--server", db.connection(), "--check"}).out.find("--upgrade"), std::string::npos);
    Store::Connection desk;
    desk.openServer(db.deskLogin("пароль"));
    Store::Recordset rs; // the store's save leaves its token
    rs.open("select * from abitur where kod_id = 2", desk, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
            Store::Option::CmdText);
    rs.setField("name", "После обновления");
    rs.update();
    EXPECT_EQ(rowsOf(desk, "select count(*) from last_save"), 1);
    desk.execute("delete from abitur where kod_id = 1");
    EXPECT_THROW(desk.execute("insert into abitur_log (log_time, login, action, changes) values ('x', 'y', 'add', '')"),
                 Store::Error);
    const auto log = Store::readChangeLog(desk);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].login, db.desk);
    const ToolRun again = initdb({"--server", db.connection(), "--upgrade"}); // once is enough: nothing to do
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.errors.find("nothing was changed"), std::string::npos) << again.errors;
}

} // namespace
