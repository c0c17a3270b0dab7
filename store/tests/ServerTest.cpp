// What holds only on a server: its logins and their faults, and several desks on one register,
// each desk its own connection.

#include "store/DeskNotices.h"
#include "store/Error.h"
#include "store/PgBackend.h"
#include "store/PgMessages.h"
#include "store/Recordset.h"
#include "store/Schema.h"
#include "store/testing/DeskRegister.h"
#include "store/testing/DeskWorkload.h"
#include "store/testing/LoopbackRelay.h"
#include "store/testing/TestDatabase.h"
#include "store/testing/Thrown.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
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

// Sorted by key, so that a position means the same applicant on every desk.
const char *const kRegister = "select * from abitur order by abitur.kod_id;";

int count(Connection &cn, const std::string &where)
{
    Recordset rs;
    rs.open("select count(*) as n from abitur where " + where, cn, Store::Option::OpenDynamic,
            Store::Option::LockOptimistic, Store::Option::CmdText);
    return rs.field("n").toInt32();
}

int logEntries(Connection &cn, const std::string &where)
{
    Recordset rs;
    rs.open("select count(*) as n from abitur_log where " + where, cn, Store::Option::OpenStatic,
            Store::Option::LockReadOnly, Store::Option::CmdText);
    return rs.field("n").toInt32();
}

// A desk that reaches the test server through a relay of its own on loopback, the register open.
struct RelayedDesk {
    explicit RelayedDesk(TestDatabase &db) : relay(db.serverLogin().connectionString), login(db.serverLogin())
    {
        login.connectionString = relay.relayed(login.connectionString);
        desk.openServer(login);
        rs.open(kRegister, desk, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    }
    TestSupport::LoopbackRelay relay;
    ServerLogin login;
    Connection desk;
    Recordset rs;
};

struct ServerTest : ::testing::Test {
    TestDatabase db{5, true, TestSupport::Backend::Server};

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
            TestSupport::executeOnServer(db.serverLogin(), "DROP OWNED BY " + role + "; DROP ROLE " + role);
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
    // Across TCP through a relay to the server's socket, where the server offers no TLS.
    TestSupport::LoopbackRelay relay(socketOnly);
    ServerLogin tlsRequired = loginAs(role, secret);
    tlsRequired.connectionString = relay.relayed(tlsRequired.connectionString) + " sslmode=require";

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
        {"unreachable server",
         {"host=/nonexistent/kerlan port=5432 dbname=x", "u", {}, 2},
         ErrorNumber::ProviderError,
         "сервер недоступен"},
        {"TLS required of a server without it", tlsRequired, ErrorNumber::ProviderError, "защищённое соединение (TLS)"},
        {"bad connection string",
         {"host=/tmp dbname", "u", {}, 2},
         ErrorNumber::InvalidArgument,
         "Неверная строка подключения"},
        {"password in the connection string",
         {socketOnly + " password=" + secret, "u", {}, 2},
         ErrorNumber::InvalidArgument,
         "не должна содержать пароль"},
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
    TestSupport::executeOnServer(db.serverLogin(), "DROP ROLE " + noRights);
}

// The server's refusals are told apart by their SQLSTATE whatever language the server speaks, and
// libpq's own failures by where it was when it failed.
TEST(ServerConnectFailure, isClassifiedByStateNotByWords)
{
    struct Case {
        const char *name;
        ConnectFailure failure;
        std::int32_t number;
        const char *says;
    } cases[] = {
        {"wrong password",
         {"connection to server on socket \"/s/.s.PGSQL.5432\" failed: FATAL:  28P01: password authentication failed "
          "for user \"desk\"\nLOCATION:  auth_failed, auth.c:334\n"},
         ErrorNumber::AuthFailed,
         "отклонил вход пользователя desk"},
        {"wrong password, Russian server",
         {"connection to server on socket \"/s/.s.PGSQL.5432\" failed: ВАЖНО:  28P01: пользователь \"desk\" не прошёл "
          "проверку подлинности (по паролю)\n"},
         ErrorNumber::AuthFailed,
         "отклонил вход пользователя desk"},
        {"no pg_hba line, Russian server",
         {"подключиться к серверу через сокет \"/s\" не удалось: ВАЖНО:  28000: в pg_hba.conf нет записи для "
          "компьютера\n"},
         ErrorNumber::AuthFailed,
         "отклонил вход"},
        {"password asked and not given",
         {"fe_sendauth: no password supplied\n", false, true},
         ErrorNumber::AuthFailed,
         "отклонил вход"},
        {"no database, Russian server",
         {"…: ВАЖНО:  3D000: база данных \"x\" не существует\n"},
         ErrorNumber::ProviderError,
         "нет такой базы данных"},
        {"the server is starting",
         {"…: FATAL:  57P03: the database system is starting up\n"},
         ErrorNumber::ProviderError,
         "сервер недоступен"},
        {"TLS refused, client's words",
         {"server does not support SSL, but SSL was required\n", true},
         ErrorNumber::ProviderError,
         "защищённое соединение (TLS)"},
        {"a name that is not the certificate's",
         {"server certificate for \"db.example\" does not match host name \"other\"\n", true},
         ErrorNumber::ProviderError,
         "выдан на это имя"},
        {"nobody listening",
         {"connection to server at \"h\" (10.0.0.1), port 5432 failed: Connection refused\n"},
         ErrorNumber::ProviderError,
         "сервер недоступен (Connection refused)"},
        {"a server that never answers",
         {"", false, false, true, 5},
         ErrorNumber::ProviderError,
         "сервер не ответил за 5 с"},
    };
    for (const auto &c : cases) {
        const Error e = connectError(c.failure, "db.example:5432", "desk");
        EXPECT_EQ(e.number(), c.number) << c.name << ": " << e.description();
        EXPECT_NE(e.description().find(c.says), std::string::npos) << c.name << ": " << e.description();
        EXPECT_NE(e.description().find("db.example:5432"), std::string::npos) << c.name;
    }
}

TEST(ServerConnectFailure, onlyAServerAcrossTheNetworkIsVerifiedByDefault)
{
    struct Case {
        const char *host, *hostaddr;
        bool network;
    } cases[] = {
        {"", "", false},
        {"/var/run/postgresql", "", false},
        {"@abstract", "", false},
        {"C:/pg", "", false},
        {"localhost", "", false},
        {"127.0.0.1", "", false},
        {"::1", "", false},
        {"db.campus.example", "", true},
        {"localhost,db.campus.example", "", true},
        {"db.campus.example", "127.0.0.1", false},
        {"", "10.1.2.3", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reachedOverNetwork(c.host, c.hostaddr), c.network) << c.host << " / " << c.hostaddr;
}

TEST_F(ServerTest, aLostConnectionFailsTheOperationWritesNothingAndTheNextOneReconnects)
{
    Connection desk;
    db.open(desk);
    Recordset rs;
    rs.open(kRegister, desk, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    rs.setField("family", "Потерянный");
    // The server ends every session of the desk, as a restart does.
    TestSupport::executeOnServer(TestSupport::serverAdminLogin(),
                                 "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                     db.serverDatabase() + "' AND pid <> pg_backend_pid()");
    const Error lost = thrownError([&] { rs.update(); });
    EXPECT_EQ(lost.number(), ErrorNumber::ProviderError);
    EXPECT_NE(lost.description().find("потеряна"), std::string::npos) << lost.description();
    EXPECT_TRUE(rs.editing()); // the change is kept for another try

    rs.update(); // connects again on its own
    EXPECT_EQ(count(desk, "family = 'Потерянный'"), 1);

    // A loss the desk learnt of while listening: what runs as one transaction after it connects
    // again and is still one transaction, so a failure half-way leaves nothing stored.
    TestSupport::executeOnServer(TestSupport::serverAdminLogin(),
                                 "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                     db.serverDatabase() + "' AND pid <> pg_backend_pid()");
    // Heard on the connection's socket, without a query: the server's farewell and the closed
    // connection arrive there.
    bool heard = false;
    for (int wait = 0; wait < 3 && !(heard = desk.takeChangesElsewhere().lost); ++wait)
        desk.waitForChangesElsewhere(5000);
    EXPECT_TRUE(heard);
    EXPECT_THROW(desk.inOneTransaction([&] {
        desk.execute("UPDATE abitur SET family = 'Снова' WHERE kod_id = 1");
        throw std::runtime_error("half-way");
    }),
                 std::runtime_error);
    EXPECT_EQ(count(desk, "family = 'Снова'"), 0);
}

TEST_F(ServerTest, aSaveWhoseCommitAnswerIsLostIsReportedAsTheServerDecidedIt)
{
    RelayedDesk relayed(db);
    auto &[relay, login, desk, rs] = relayed;
    Connection check;
    db.open(check);

    // The server stored the add: the desk says nothing went wrong and holds the applicant with
    // his key, so the clerk's next action stores nobody a second time.
    relay.cutAtNextCommit(true);
    rs.addNew();
    rs.setField("family", "Записанный");
    rs.update();
    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_FALSE(rs.editing());
    const std::int32_t key = rs.field("kod_id").toInt32();
    EXPECT_EQ(count(check, "family = 'Записанный' and kod_id = " + std::to_string(key)), 1);
    rs.requery(-1);
    EXPECT_EQ(count(check, "family = 'Записанный'"), 1);
    EXPECT_EQ(count(check, "kod_id = " + std::to_string(key)), 1);

    // An add that never reached the server is told not written and kept for another try.
    relay.cutAtNextCommit(false);
    rs.addNew();
    rs.setField("family", "Недобавленный");
    EXPECT_NE(thrownError([&] { rs.update(); }).description().find("не записал"), std::string::npos);
    EXPECT_TRUE(rs.editing());
    EXPECT_EQ(count(check, "family = 'Недобавленный'"), 0);
    rs.update();
    EXPECT_EQ(count(check, "family = 'Недобавленный'"), 1);

    // The COMMIT never reached the server: the change is reported as not written and kept for
    // another try, which stores it.
    rs.moveFirst();
    relay.cutAtNextCommit(false);
    rs.setField("family", "Несохранённый");
    const Error lost = thrownError([&] { rs.update(); });
    EXPECT_EQ(lost.number(), ErrorNumber::ProviderError);
    EXPECT_NE(lost.description().find("не записал"), std::string::npos) << lost.description();
    EXPECT_EQ(count(check, "family = 'Несохранённый'"), 0);
    EXPECT_TRUE(rs.editing());
    rs.update();
    EXPECT_EQ(count(check, "family = 'Несохранённый'"), 1);
    EXPECT_EQ(relay.cuts(), 3);

    // The server cannot be asked (gone right after the COMMIT): the desk says it does not know.
    relay.cutAtNextCommit(true, true);
    rs.setField("family", "Неизвестный");
    const Error unknown = thrownError([&] { rs.update(); });
    EXPECT_EQ(unknown.number(), ErrorNumber::OutcomeUnknown);
    EXPECT_NE(unknown.description().find("неизвестно, записано ли"), std::string::npos) << unknown.description();
    EXPECT_NE(unknown.description().find("«Сброс»"), std::string::npos) << unknown.description();
}

// A change or a delete is one exchange with the server (two on a register made before the server
// kept the desks' save tokens), and either way a lost answer is settled as the server decided: a
// write stored while no answer at all came back is told as stored and logged once, one that never
// reached the server is told not written and kept for another try.
TEST_F(ServerTest, aSaveIsOneExchangeAndItsLostAnswerIsSettledAsTheServerDecided)
{
    Connection check;
    db.open(check);
    const struct {
        const char *name;
        int exchanges;
    } registers[] = {{"токены", 1}, {"прежний", 2}};
    for (const auto &made : registers) {
        SCOPED_TRACE(made.name);
        if (made.exchanges == 2)
            TestSupport::executeOnServer(TestSupport::serverAdminLogin(db.serverDatabase()),
                                         "DROP TABLE kerlan.last_save");
        RelayedDesk relayed(db);
        auto &[relay, login, desk, rs] = relayed;
        const std::string key = std::to_string(rs.field("kod_id").toInt32());
        rs.setField("name", std::string("Первый ") + made.name);
        rs.update(); // the first also learns the table's key and the log's trigger, once per connection
        const int before = relay.exchanges();
        rs.setField("name", std::string("Второй ") + made.name);
        rs.update();
        EXPECT_EQ(relay.exchanges() - before, made.exchanges);
        const int beforeAdd = relay.exchanges();
        rs.addNew();
        rs.setField("family", std::string("Добавленный ") + made.name);
        rs.update();
        EXPECT_EQ(relay.exchanges() - beforeAdd, made.exchanges);
        rs.moveFirst();

        relay.cutAtNextCommit(true);
        const std::string stored = std::string("Записанный ") + made.name;
        rs.setField("family", stored);
        rs.update();
        EXPECT_FALSE(rs.editing());
        EXPECT_EQ(count(check, "family = '" + stored + "' and kod_id = " + key), 1);
        EXPECT_EQ(logEntries(check, "action = 'change' and changes like '%" + stored + "%'"), 1);

        relay.cutAtNextCommit(false);
        const std::string lostOne = std::string("Несохранённый ") + made.name;
        rs.setField("family", lostOne);
        const Error lost = thrownError([&] { rs.update(); });
        EXPECT_EQ(lost.number(), ErrorNumber::ProviderError);
        EXPECT_NE(lost.description().find("не записал"), std::string::npos) << lost.description();
        EXPECT_TRUE(rs.editing());
        EXPECT_EQ(count(check, "family = '" + lostOne + "'"), 0);
        rs.update();
        EXPECT_EQ(count(check, "family = '" + lostOne + "'"), 1);

        relay.cutAtNextCommit(true);
        rs.deleteCurrent();
        EXPECT_EQ(count(check, "kod_id = " + key), 0);
        EXPECT_EQ(logEntries(check, "action = 'delete' and kod_id = " + key), 1);
    }
}

// A save cut off while the server still works on it (its row held by another desk) is told not
// written, and stays so: the token asked about stands in its way, so the write it sent can no
// longer commit when the row comes free; the clerk's second try stores the change once.
TEST_F(ServerTest, aSaveCutOffWhileTheServerStillWorksOnItIsToldNotWrittenAndNeverStoredLater)
{
    RelayedDesk relayed(db);
    auto &[relay, login, desk, rs] = relayed;
    Connection holder, check;
    db.open(holder);
    db.open(check);
    rs.setField("name", "Первое");
    rs.update(); // the first also learns the table's key and the log's trigger

    holder.execute("BEGIN");
    holder.execute("UPDATE abitur SET otch = 'Другое' WHERE kod_id = 1");
    relay.cutAsSoonAsNextCommitIsForwarded();
    rs.setField("family", "Прерванный");
    const Error lost = thrownError([&] { rs.update(); });
    EXPECT_EQ(lost.number(), ErrorNumber::ProviderError);
    EXPECT_NE(lost.description().find("не записал"), std::string::npos) << lost.description();
    EXPECT_TRUE(rs.editing());
    holder.execute("COMMIT"); // the cut-off write goes on, and is refused by the token

    rs.update(); // waits for the cut-off write's row, if it still holds it
    EXPECT_EQ(count(check, "family = 'Прерванный' and otch = 'Другое'"), 1);
    EXPECT_EQ(logEntries(check, "changes like '%Прерванный%'"), 1);
}

// A save cut off while the server is still committing it (a slow commit): the desk's question
// waits for that commit instead of misreading the save as not made, and tells it as stored, once.
TEST_F(ServerTest, aSaveStillBeingCommittedWhenAskedAboutIsWaitedForNotMisread)
{
    RelayedDesk relayed(db);
    auto &[relay, login, desk, rs] = relayed;
    Connection check;
    db.open(check);
    rs.setField("name", "Первое");
    rs.update();
    TestSupport::executeOnServer(TestSupport::serverAdminLogin(db.serverDatabase()),
                                 "CREATE FUNCTION kerlan.slow_commit() RETURNS trigger LANGUAGE plpgsql AS "
                                 "$f$BEGIN PERFORM pg_sleep(0.5); RETURN NULL; END$f$; CREATE CONSTRAINT TRIGGER "
                                 "slow_commit AFTER UPDATE ON kerlan.abitur DEFERRABLE INITIALLY DEFERRED FOR EACH "
                                 "ROW EXECUTE FUNCTION kerlan.slow_commit()");

    relay.cutAsSoonAsNextCommitIsForwarded();
    rs.setField("family", "Долгий");
    rs.update();
    EXPECT_FALSE(rs.editing());
    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_EQ(count(check, "family = 'Долгий'"), 1);
    EXPECT_EQ(logEntries(check, "changes like '%Долгий%'"), 1);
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
                rs.open("select * from abitur where kod_id < 0", cn, Store::Option::OpenDynamic,
                        Store::Option::LockOptimistic, Store::Option::CmdText);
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

// Six desks, each with its own login, adding, changing and deleting applicants of their own and
// changing three that all of them change: every save the server confirmed is in its row once and
// logged under its desk, nothing else is stored, and only saves on the shared rows are refused.
TEST(ServerDesksTest, desksSavingAtOnceKeepEveryConfirmedSaveInItsRowAndRefuseOnlyOnSharedRows)
{
    constexpr int kDesks = 6;
    const TestSupport::Workload workload{200, 480, 3, 30, 8};
    const TestSupport::DeskRegister reg(workload.applicants, kDesks);
    const std::vector<TestSupport::DeskRun> runs = TestSupport::runDesks(
        workload, kDesks, [&](int d) { return std::make_unique<TestSupport::StoreDesk>(reg.deskLogin(d)); });
    int confirmed = 0, refused = 0;
    for (const TestSupport::DeskRun &run : runs) {
        EXPECT_EQ(run.failed, 0) << run.firstFailure; // a refusal on a desk's own row counts here
        confirmed += run.confirmed();
        refused += run.refused;
    }
    EXPECT_EQ(confirmed + refused, workload.saves);
    EXPECT_GT(refused, 0) << "the shared rows were never saved by two desks from one read";
    const TestSupport::Findings found = TestSupport::check(reg, workload, runs);
    EXPECT_EQ(found.lost, 0);
    EXPECT_EQ(found.twice, 0);
    EXPECT_EQ(found.unconfirmed, 0);
    EXPECT_EQ(found.unlogged, 0);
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
            rs.open("select * from abitur where kod_id < 0", cn, Store::Option::OpenDynamic,
                    Store::Option::LockOptimistic, Store::Option::CmdText);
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
    // A connection hears the other desks once it takes their notices (the register window's does
    // as it opens); one that never does is sent none, so the server never stalls writing to it.
    const auto listening = [](Connection &cn) {
        Recordset rs;
        rs.open("select count(*) from pg_listening_channels()", cn, Store::Option::OpenStatic,
                Store::Option::LockReadOnly, Store::Option::CmdText);
        return rs.field(0).toInt32();
    };
    EXPECT_EQ(listening(here), 0);
    EXPECT_FALSE(here.takeChangesElsewhere().any());
    EXPECT_FALSE(there.takeChangesElsewhere().any());
    EXPECT_EQ(listening(here), 1);
    Recordset mine, theirs;
    mine.open(kRegister, here, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    theirs.open(kRegister, there, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    mine.setField("family", "Своё"); // this desk's own write tells the others, not itself
    mine.update();
    const auto savingFrom = std::chrono::steady_clock::now();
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
    // A change of a row changed here meanwhile is refused, and tells nobody.
    theirs.moveFirst();
    theirs.setField("family", "Опоздавший");
    EXPECT_EQ(thrownError([&] { theirs.update(); }).number(), ErrorNumber::RowChanged);
    theirs.cancelUpdate();
    // A write refused by the database tells nobody.
    db.refuseWrites("INSERT");
    theirs.addNew();
    theirs.setField("family", "Отказ");
    EXPECT_THROW(theirs.update(), Error);
    theirs.cancelUpdate();

    // The notices travel on their own; each wait ends when one arrives.
    const auto take = [&here](int atLeast) {
        Connection::ChangesElsewhere told;
        for (auto got = here.takeChangesElsewhere();; got = here.takeChangesElsewhere()) {
            told.added += got.added;
            told.changed += got.changed;
            told.deleted += got.deleted;
            if (told.added + told.changed + told.deleted >= atLeast || !here.waitForChangesElsewhere(5000))
                return told;
        }
    };
    // The first save told at once; those within the interval after it are held back and counted
    // (unless the machine took the whole interval over them).
    Connection::ChangesElsewhere told = take(1);
    EXPECT_EQ(told.added, 1);
    if (std::chrono::steady_clock::now() - savingFrom < Store::kTellInterval) {
        EXPECT_EQ(told.changed + told.deleted, 0);
        EXPECT_TRUE(there.hasUntoldSaves());
    }
    // Asked, the desk tells them in one notice: the stored saves only, each once.
    there.tellOtherDesksNow();
    EXPECT_FALSE(there.hasUntoldSaves());
    ASSERT_TRUE(told.changed + told.deleted > 0 || here.waitForChangesElsewhere(5000));
    const Connection::ChangesElsewhere rest = here.takeChangesElsewhere();
    told.added += rest.added;
    told.changed += rest.changed;
    told.deleted += rest.deleted;
    EXPECT_EQ(told.added, 1);
    EXPECT_EQ(told.changed, 2);
    EXPECT_EQ(told.deleted, 1);
    EXPECT_FALSE(here.waitForChangesElsewhere(100)); // each told once
    auto toldThere = there.takeChangesElsewhere();
    if (!toldThere.any() && there.waitForChangesElsewhere(5000))
        toldThere = there.takeChangesElsewhere();
    EXPECT_EQ(toldThere.changed, 1);
    EXPECT_EQ(toldThere.added + toldThere.deleted, 0);

    // A connection made anew goes on hearing them.
    TestSupport::executeOnServer(TestSupport::serverAdminLogin(),
                                 "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                     db.serverDatabase() + "' AND pid <> pg_backend_pid()");
    EXPECT_THROW(listening(here), Error); // the loss is found by the next operation
    EXPECT_EQ(listening(here), 1);
}

// A desk tells at most once an interval: the saves meanwhile go out, counted, with its first save
// after the interval; and every desk reads both a count and the single word of an earlier release.
TEST_F(ServerTest, theFirstSaveAfterTheIntervalCarriesTheCountsHeldBackAndEveryPayloadFormIsRead)
{
    Connection here, there;
    db.open(here);
    db.open(there);
    EXPECT_FALSE(here.takeChangesElsewhere().any());
    const auto take = [&here] {
        EXPECT_TRUE(here.waitForChangesElsewhere(5000));
        const Connection::ChangesElsewhere got = here.takeChangesElsewhere();
        return std::array{got.added, got.changed, got.deleted};
    };
    Recordset rs;
    rs.open(kRegister, there, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    rs.setField("name", "Первое");
    rs.update();
    EXPECT_EQ(take(), (std::array{0, 1, 0}));
    rs.moveNext();
    rs.setField("name", "Второе");
    rs.update();
    rs.moveNext();
    rs.deleteCurrent(Store::Option::AffectCurrent);
    std::this_thread::sleep_for(Store::kTellInterval);
    rs.addNew();
    rs.setField("family", "Новый");
    rs.update();
    EXPECT_EQ(take(), (std::array{1, 1, 1})); // one notice: all of it at the first wait
    EXPECT_FALSE(there.hasUntoldSaves());

    const struct {
        const char *payload;
        std::array<int, 3> counted;
    } cases[] = {
        {"add", {1, 0, 0}},
        {"delete", {0, 0, 1}},
        {"change 3 delete 2", {0, 3, 2}},
        {"add 2 change 5 delete 1", {2, 5, 1}},
        // Not a count this release knows: heard, and nothing counted.
        {"add two", {0, 0, 0}},
        {"add 2 add 3", {0, 0, 0}},
        {"change -1", {0, 0, 0}},
        {"insert 4", {0, 0, 0}},
        {"", {0, 0, 0}},
    };
    for (const auto &c : cases) {
        there.execute("SELECT pg_notify('kerlan_register', ?)", {Value(std::string(c.payload))});
        EXPECT_EQ(take(), c.counted) << c.payload;
    }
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
