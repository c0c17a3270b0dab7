// What holds only on a server: its logins and their faults, and several desks on one register,
// each desk its own connection.

#include "store/Error.h"
#include "store/Recordset.h"
#include "store/Schema.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/Thrown.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>

using namespace Store;
using TestSupport::Backend;
using TestSupport::TestDatabase;
using TestSupport::thrownError;

namespace {

const char *const kRegister = "select * from abitur order by abitur.kod_id;";

int count(Connection &cn, const std::string &where)
{
    Recordset rs;
    rs.open("select count(*) as n from abitur where " + where, cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    return rs.field("n").toInt32();
}

struct ServerTest : ::testing::Test {
    TestDatabase db{5, true, Backend::Server};

    // A login role of this test's own (roles belong to the whole cluster).
    std::string makeRole(const std::string &password, bool withRights)
    {
        const std::string role = db.serverDatabase() + "_desk";
        Connection admin;
        db.open(admin);
        admin.execute("CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'");
        if (withRights) {
            admin.execute("GRANT USAGE ON SCHEMA kerlan TO " + role);
            admin.execute("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA kerlan TO " + role);
        }
        m_roles.push_back(role);
        return role;
    }
    ServerLogin loginAs(const std::string &role, const std::string &password)
    {
        ServerLogin login = db.serverLogin();
        login.connectionString += " user=" + role;
        login.password = [password] { return password; };
        return login;
    }
    void TearDown() override
    {
        for (const auto &role : m_roles)
            executeOnServer(db.serverLogin(), "DROP OWNED BY " + role + "; DROP ROLE " + role);
    }

private:
    std::vector<std::string> m_roles;
};

TEST_F(ServerTest, faultsAtConnectAreClearMessagesThatNeverShowThePassword)
{
    const std::string secret = "Пароль-42";
    const std::string role = makeRole(secret, true);
    const std::string noRights = [&] {
        Connection admin;
        db.open(admin);
        admin.execute("CREATE ROLE " + role + "_none LOGIN PASSWORD '" + secret + "'");
        return role + "_none";
    }();
    Connection admin;
    db.open(admin);
    admin.execute("CREATE DATABASE " + db.serverDatabase() + "_empty");
    const std::string socketOnly = TestSupport::serverAdminLogin().connectionString;

    struct Case {
        const char *name;
        ServerLogin login;
        std::int32_t number;
        const char *says;
    } cases[] = {
        {"the desk's own role opens", loginAs(role, secret), 0, ""},
        {"wrong password", loginAs(role, "не тот"), ErrorNumber::AuthFailed, "отклонил вход"},
        {"unknown role", loginAs("nobody_" + db.serverDatabase(), secret), ErrorNumber::AuthFailed, "отклонил вход"},
        {"role without rights", loginAs(noRights, secret), ErrorNumber::ProviderError, "нет прав"},
        {"missing database", TestSupport::serverAdminLogin("no_such_db"), ErrorNumber::ProviderError,
         "нет такой базы данных"},
        {"database without Kerlan's tables", TestSupport::serverAdminLogin(db.serverDatabase() + "_empty"),
         ErrorNumber::ProviderError, "нет таблиц Kerlan"},
        {"unreachable server", {"host=/nonexistent/kerlan port=5432 dbname=x", "u", {}, 2}, ErrorNumber::ProviderError,
         "сервер недоступен"},
        {"bad connection string", {"host=/tmp dbname", "u", {}, 2}, ErrorNumber::InvalidArgument,
         "Неверная строка подключения"},
        {"password in the connection string", {socketOnly + " password=" + secret, "u", {}, 2},
         ErrorNumber::InvalidArgument, "не должна содержать пароль"},
    };
    for (const auto &c : cases) {
        Connection cn;
        const Error e = thrownError([&] { cn.openServer(c.login); });
        EXPECT_EQ(e.number(), c.number) << c.name << ": " << e.description();
        EXPECT_NE(e.description().find(c.says), std::string::npos) << c.name << ": " << e.description();
        EXPECT_EQ(e.description().find(secret), std::string::npos) << c.name << ": " << e.description();
        EXPECT_EQ(cn.state(), c.number ? Option::StateClosed : Option::StateOpen) << c.name;
    }
    admin.execute("DROP DATABASE " + db.serverDatabase() + "_empty");
    executeOnServer(db.serverLogin(), "DROP ROLE " + noRights);
}

TEST_F(ServerTest, aLostConnectionFailsTheOperationWritesNothingAndTheNextOneReconnects)
{
    Connection desk;
    db.open(desk);
    Recordset rs;
    rs.open(kRegister, desk, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    rs.setField("family", "Потерянный");
    // The server ends every session of the desk, as a restart does.
    executeOnServer(TestSupport::serverAdminLogin(),
                    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + db.serverDatabase() +
                        "' AND pid <> pg_backend_pid()");
    const Error lost = thrownError([&] { rs.update(); });
    EXPECT_EQ(lost.number(), ErrorNumber::ProviderError);
    EXPECT_NE(lost.description().find("потеряна"), std::string::npos) << lost.description();
    EXPECT_TRUE(rs.editing()); // the change is kept for another try

    rs.update(); // connects again on its own
    EXPECT_EQ(count(desk, "family = 'Потерянный'"), 1);

    // A loss the desk learnt of while listening: what runs as one transaction after it connects
    // again and is still one transaction, so a failure half-way leaves nothing stored.
    executeOnServer(TestSupport::serverAdminLogin(),
                    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + db.serverDatabase() +
                        "' AND pid <> pg_backend_pid()");
    EXPECT_TRUE(desk.takeChangesElsewhere().lost);
    EXPECT_THROW(desk.inOneTransaction([&] {
        desk.execute("UPDATE abitur SET family = 'Снова' WHERE kod_id = 1");
        throw std::runtime_error("half-way");
    }),
                 std::runtime_error);
    EXPECT_EQ(count(desk, "family = 'Снова'"), 0);
}

TEST_F(ServerTest, twoDesksChangingTheSameApplicantTheSecondIsRefusedAndNothingIsOverwritten)
{
    Connection a, b;
    db.open(a);
    db.open(b);
    Recordset ra, rb;
    ra.open(kRegister, a, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    rb.open(kRegister, b, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    ra.setAbsolutePosition(2);
    rb.setAbsolutePosition(2);
    ra.setField("family", "Первый");
    ra.update();
    rb.setField("family", "Второй");
    EXPECT_EQ(thrownError([&] { rb.update(); }).number(), ErrorNumber::RowChanged);
    rb.cancelUpdate();
    EXPECT_EQ(thrownError([&] { rb.deleteCurrent(Store::Option::AffectCurrent); }).number(), ErrorNumber::RowChanged);
    EXPECT_EQ(count(a, "family = 'Первый'"), 1);
    EXPECT_EQ(count(a, "true"), 5);
}

TEST_F(ServerTest, aDeskWritingOneApplicantNeitherBlocksNorRefusesAnotherApplicant)
{
    Connection a, b;
    db.open(a);
    db.open(b);
    // Desk A is inside a write of applicant 1 (its transaction holds his row).
    a.execute("BEGIN");
    a.execute("UPDATE abitur SET kol_bal = 1 WHERE kod_id = 1");
    Recordset rb;
    rb.open(kRegister, b, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    rb.setAbsolutePosition(2);
    rb.setField("family", "Другой");
    rb.update(); // applicant 2: at once
    a.execute("COMMIT");
    EXPECT_EQ(count(b, "family = 'Другой' and kod_id = 2"), 1);
}

TEST_F(ServerTest, desksAddingAtTheSameMomentGetDistinctKeys)
{
    constexpr int kDesks = 6, kEach = 15;
    std::vector<std::vector<std::int32_t>> keys(kDesks);
    std::vector<std::string> failures(kDesks);
    std::vector<std::thread> desks;
    for (int d = 0; d < kDesks; ++d)
        desks.emplace_back([&, d] {
            try {
                Connection cn;
                db.open(cn);
                Recordset rs;
                rs.open("select * from abitur where kod_id < 0", cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
                for (int i = 0; i < kEach; ++i) {
                    rs.addNew();
                    rs.setField("family", "Стол" + std::to_string(d));
                    rs.update();
                    keys[d].push_back(rs.field("kod_id").toInt32());
                }
            } catch (const Error &e) {
                failures[d] = e.description();
            }
        });
    for (auto &t : desks)
        t.join();
    std::set<std::int32_t> all;
    for (int d = 0; d < kDesks; ++d) {
        EXPECT_EQ(failures[d], "") << "desk " << d;
        all.insert(keys[d].begin(), keys[d].end());
    }
    EXPECT_EQ(all.size(), std::size_t{kDesks * kEach});
    Connection check;
    db.open(check);
    EXPECT_EQ(count(check, "true"), 5 + kDesks * kEach);
}

TEST_F(ServerTest, theLimitHoldsWhenDesksAddAtTheSameMoment)
{
    Connection admin;
    db.open(admin);
    admin.execute("INSERT INTO abitur (family) SELECT 'Ф' FROM generate_series(1, " +
                  std::to_string(kMaxApplicants - 2 - 5) + ")");
    constexpr int kDesks = 6;
    std::vector<int> stored(kDesks, 0), refused(kDesks, 0);
    std::vector<std::thread> desks;
    for (int d = 0; d < kDesks; ++d)
        desks.emplace_back([&, d] {
            Connection cn;
            db.open(cn);
            Recordset rs;
            rs.open("select * from abitur where kod_id < 0", cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
            rs.addNew();
            rs.setField("family", "Стол" + std::to_string(d));
            try {
                rs.update();
                stored[d] = 1;
            } catch (const Error &e) {
                refused[d] = e.description().find("32767") != std::string::npos;
            }
        });
    for (auto &t : desks)
        t.join();
    EXPECT_EQ(std::accumulate(stored.begin(), stored.end(), 0), 2);
    EXPECT_EQ(std::accumulate(refused.begin(), refused.end(), 0), kDesks - 2);
    EXPECT_EQ(count(admin, "true"), kMaxApplicants);
}

TEST_F(ServerTest, aDeskLearnsWhatOtherDesksStoredButNotWhatItStoredItself)
{
    Connection here, there;
    db.open(here);
    db.open(there);
    Recordset mine, theirs;
    mine.open(kRegister, here, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    theirs.open(kRegister, there, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    mine.setField("family", "Своё"); // this desk's own write tells the others, not itself
    mine.update();
    theirs.addNew();
    theirs.setField("family", "Чужой");
    theirs.update();
    theirs.moveFirst();
    theirs.setField("name", "Чужое");
    theirs.update();
    theirs.setAbsolutePosition(3);
    theirs.deleteCurrent(Store::Option::AffectCurrent);
    theirs.setAbsolutePosition(2);
    theirs.setField("name", "Ещё");
    theirs.update();
    // A write refused by the database tells nobody.
    db.refuseWrites("INSERT");
    theirs.addNew();
    theirs.setField("family", "Отказ");
    EXPECT_THROW(theirs.update(), Error);
    theirs.cancelUpdate();

    // The notices travel on their own; each wait ends when one arrives.
    Connection::ChangesElsewhere told;
    for (auto got = here.takeChangesElsewhere();; got = here.takeChangesElsewhere()) {
        told.added += got.added;
        told.changed += got.changed;
        told.deleted += got.deleted;
        if (told.added + told.changed + told.deleted >= 4 || !here.waitForChangesElsewhere(5000))
            break;
    }
    EXPECT_EQ(told.added, 1);
    EXPECT_EQ(told.changed, 2);
    EXPECT_EQ(told.deleted, 1);
    EXPECT_FALSE(here.takeChangesElsewhere().any()); // each told once
    auto toldThere = there.takeChangesElsewhere();
    if (!toldThere.any() && there.waitForChangesElsewhere(5000))
        toldThere = there.takeChangesElsewhere();
    EXPECT_EQ(toldThere.changed, 1);
    EXPECT_EQ(toldThere.added + toldThere.deleted, 0);
}

TEST_F(ServerTest, aReadSeesOneSnapshotAndNeverWaitsForAnotherDesksWrite)
{
    Connection writer, exporter;
    db.open(writer);
    db.open(exporter);
    // Another desk is in the middle of saving two applicants in one transaction.
    writer.execute("BEGIN");
    writer.execute("UPDATE abitur SET family = 'Новая1' WHERE kod_id = 1");
    writer.execute("UPDATE abitur SET family = 'Новая2' WHERE kod_id = 2");
    Recordset rows;
    rows.open("select abitur.family, facultet.facultet from abitur, facultet where abitur.kod_fac = facultet.kod_fac "
              "order by abitur.kod_id",
              exporter, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    EXPECT_EQ(rows.field("family").toText(), "Фамилия1");
    rows.moveNext();
    EXPECT_EQ(rows.field("family").toText(), "Фамилия2");
    writer.execute("COMMIT");
    rows.requery(Store::Option::Unspecified);
    EXPECT_EQ(rows.field("family").toText(), "Новая1");
    rows.moveNext();
    EXPECT_EQ(rows.field("family").toText(), "Новая2");
}

} // namespace
