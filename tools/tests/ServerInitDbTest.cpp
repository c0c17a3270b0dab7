// kerlan-initdb --server, --from and --log run as a committee runs them, against the test server.
#include "store/Connection.h"
#include "store/Error.h"
#include "store/Recordset.h"
#include "testsupport/TestDatabase.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using TestSupport::TestDatabase;

namespace {

struct ToolRun {
    int exitCode;
    std::string out, errors;
};

// Runs the tool to its end with `input` as its whole standard input and hands back the exit code
// and both output streams. The checks in here are EXPECT because ASSERT needs a function returning
// void, so after a failed start the caller still gets a ToolRun.
ToolRun initdb(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    // The tool's own lines follow the user's locale: an English one keeps them as the tests read them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KERLAN_INITDB), args);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    // Closing the channel gives the tool an end of input; without it, a tool that reads to the end
    // would wait until the two-minute limit below.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

// Reads the first column of the first row as an integer, so `sql` has to yield one number there,
// as count(*) or sum() does.
int rowsOf(Store::Connection &cn, const std::string &sql)
{
    Store::Recordset rs;
    rs.open(sql, cn, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    return rs.field(0).toInt32();
}

// An empty database of the test server, and the roles a run makes in it, dropped afterwards.
struct EmptyServerDatabase {
    // The gtest seed and up to five digits of this object's address tell databases apart, as in
    // kerlan_initdb_0_40816. Lower-case letters, digits and underscores need no quoting in the SQL
    // below.
    std::string name = "kerlan_initdb_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                       std::to_string(reinterpret_cast<std::uintptr_t>(this) % 100000);
    // Begins with the database name, so a search for roles by that prefix finds it.
    std::string desk = name + "_clerk";
    EmptyServerDatabase() { Store::executeOnServer(TestSupport::serverAdminLogin(), "CREATE DATABASE " + name); }
    ~EmptyServerDatabase()
    {
        // The database goes first: PostgreSQL refuses to drop a role that still owns objects or
        // holds privileges in it. FORCE ends sessions that are still connected.
        Store::executeOnServer(TestSupport::serverAdminLogin(), "DROP DATABASE " + name + " WITH (FORCE)");
        for (const std::string &role : {desk, name + "_desks"})
            try {
                // A run may have failed before it made the roles, hence IF EXISTS; an error on one
                // role does not keep the next from being tried.
                Store::executeOnServer(TestSupport::serverAdminLogin(), "DROP ROLE IF EXISTS " + role);
            } catch (const Store::Error &) {
            }
    }
    QString connection() const { return QString::fromStdString(TestSupport::serverAdminLogin(name).connectionString); }
    // The administrator's login with the user and password replaced. The callback holds its own
    // copy of the password, so the login may outlive the argument.
    Store::ServerLogin deskLogin(const std::string &password) const
    {
        Store::ServerLogin login = TestSupport::serverAdminLogin(name);
        login.connectionString += " user=" + desk;
        login.password = [password] { return password; };
        return login;
    }
};

TEST(ServerInitDbTest, setsUpTheRegisterAndADeskRoleThatMayOnlyReadAndWriteItsTables)
{
    EmptyServerDatabase db;
    // The password travels as one line on standard input. The same Cyrillic text has to open the
    // desk connection below, so its encoding must survive the pipe.
    const ToolRun made = initdb({"--server", db.connection(), "--user", QString::fromStdString(db.desk), "--applicants",
                             "7", "--seed", "3"},
                            "пароль стола\n");
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    // The outcome in the user's language (English here), with no prompt for a password from a pipe.
    EXPECT_EQ(made.errors.rfind("Created Kerlan's tables on the server with 7 applicants", 0), 0u) << made.errors;

    Store::Connection desk;
    desk.openServer(db.deskLogin("пароль стола"));
    EXPECT_EQ(rowsOf(desk, "select count(*) from abitur"), 7);
    Store::Recordset rs;
    // Counting rows proved only the right to read; this edit goes through the desk role too, and a
    // refused update would throw and fail the test.
    rs.open("select * from abitur order by kod_id", desk, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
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
    // Each statement runs on the connection that has just read and written abitur, so a refusal
    // comes from missing rights and not from a failed login.
    for (const auto &r : refused)
        EXPECT_THROW(desk.execute(r.sql), Store::Error) << r.name;

    // A second run finds the tables and changes nothing.
    const ToolRun again = initdb({"--server", db.connection(), "--user", "other"}, "x\n");
    EXPECT_EQ(again.exitCode, 1);
    // This message is matched in Russian, unlike the English success line above.
    EXPECT_NE(again.errors.find("уже есть таблицы Kerlan"), std::string::npos) << again.errors;
    // Asked over the first desk connection, so the first role's access has to outlast the second
    // run as well as the rows.
    EXPECT_EQ(rowsOf(desk, "select count(*) from abitur"), 7);
}

TEST(ServerInitDbTest, aFailedRunLeavesTheServerAsItWas)
{
    EmptyServerDatabase db;
    const ToolRun failed =
        initdb({"--server", db.connection(), "--user", QString::fromStdString(db.desk), "--from", "/nonexistent"},
               "пароль\n");
    EXPECT_EQ(failed.exitCode, 1);
    Store::ServerLogin admin = TestSupport::serverAdminLogin(db.name);
    Store::Connection check;
    EXPECT_THROW(check.openServer(admin), Store::Error); // no Kerlan tables
    // pg_roles is common to the whole cluster, so a different database can answer for roles made
    // by the failed run; db itself cannot be opened this way without its tables.
    const TestDatabase other(0, false, TestSupport::Backend::Server); // a register to ask the cluster from
    Store::Connection roles;
    other.open(roles);
    // The prefix covers both roles that EmptyServerDatabase drops, the _clerk one and the _desks
    // one.
    EXPECT_EQ(rowsOf(roles, "select count(*) from pg_roles where rolname like '" + db.name + "%'"), 0);
}

TEST(ServerInitDbTest, movesASingleDeskRegisterWithEveryKeyAndItsHistory)
{
    TestDatabase file(12, true, TestSupport::Backend::File);
    {
        // The block closes this connection before the tool reads the same folder.
        Store::Connection cn;
        file.open(cn);
        Store::Recordset rs;
        rs.open("select * from abitur order by kod_id", cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
        // Rows are ordered by key and keys run from 1 to 12, so position 3 is key 3.
        rs.setAbsolutePosition(3);
        rs.setField("family", "Перенесённая");
        rs.update();
        rs.moveLast();
        rs.deleteCurrent(Store::Option::AffectCurrent); // key 12 is spent and must stay so
        // Key 12 was last, so its removal moved nothing and position 5 is still key 5.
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
    // Keys 1 to 12 add up to 78, and without 12 and 5 that leaves 61. Ten rows renumbered from 1
    // would pass the count above but add up to 55.
    EXPECT_EQ(rowsOf(desk, "select sum(kod_id) from abitur"), 78 - 12 - 5);
    EXPECT_EQ(rowsOf(desk, "select count(*) from abitur where kod_id = 3 and family = 'Перенесённая'"), 1);
    EXPECT_EQ(rowsOf(desk, "select count(*) from spec"), 5);
    Store::Recordset rs;
    rs.open("select * from abitur", desk, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    rs.addNew();
    rs.setField("family", "Новый");
    rs.update();
    // The highest key left is 11, so a counter restarted from the rows would hand out 12 again and
    // fail here.
    EXPECT_GT(rs.field("kod_id").toInt32(), 12);

    // The history came along and goes on; newest first, one applicant on request.
    const ToolRun log = initdb({"--log", "--server", db.connection()});
    ASSERT_EQ(log.exitCode, 0) << log.errors;
    const auto added = log.out.find("добавлен"), changed = log.out.find("абитуриент 3 изменён");
    EXPECT_NE(added, std::string::npos) << log.out;
    EXPECT_NE(changed, std::string::npos) << log.out;
    // The applicant was added on the server after the move and key 3 was changed before it, so
    // newest first puts the addition earlier in the text.
    EXPECT_LT(added, changed) << log.out;
    EXPECT_NE(log.out.find("    family: Фамилия3 → Перенесённая"), std::string::npos) << log.out;
    // Here --log takes the source folder instead of a server: the move has to leave the old
    // register and its history readable.
    const ToolRun one = initdb({"--log", QString::fromStdString(TestSupport::utf8(file.folder())), "--applicant", "12"});
    ASSERT_EQ(one.exitCode, 0) << one.errors;
    EXPECT_NE(one.out.find("абитуриент 12 удалён"), std::string::npos) << one.out;
    EXPECT_EQ(one.out.find("абитуриент 3"), std::string::npos) << one.out;
}

} // namespace
