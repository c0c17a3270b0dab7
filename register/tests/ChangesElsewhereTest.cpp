// The main window's quiet line about other desks' changes to the register.
#include "RegisterFixture.h"
#include "register/ChangesElsewhere.h"
#include "store/DeskNotices.h"
#include "store/Recordset.h"
#include "store/testing/LoopbackRelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

using namespace RegisterTest;

namespace {

TEST(ChangesElsewhereText, namesOnlyWhatHappened)
{
    const struct {
        int added, changed, deleted;
        QString text;
    } cases[] = {
        {0, 0, 0, QString()},
        {1, 0, 0, "Другие рабочие места: добавлено 1. «Сброс» покажет их."},
        {2, 3, 1, "Другие рабочие места: добавлено 2, изменено 3, удалено 1. «Сброс» покажет их."},
        {0, 0, 4, "Другие рабочие места: удалено 4. «Сброс» покажет их."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Register::changesElsewhereText(c.added, c.changed, c.deleted), c.text);
}

struct ChangesElsewhereTest : RegisterTestBase {
    QLabel *line() const { return window->findChild<QLabel *>("lblElsewhere"); }
};

TEST_F(ChangesElsewhereTest, theLineCountsOtherDesksChangesUntilTheRegisterIsReadAgain)
{
    load();
    Store::Connection otherDesk;
    db.open(otherDesk);
    Store::Recordset rs;
    rs.open("select * from abitur order by kod_id", otherDesk, Store::Option::OpenDynamic,
            Store::Option::LockOptimistic, Store::Option::CmdText);
    rs.addNew();
    rs.setField("family", "Другой");
    rs.update();
    rs.moveFirst();
    rs.setField("name", "Иное");
    rs.update();
    otherDesk.tellOtherDesksNow(); // as that desk's window does within the interval

    ASSERT_NE(line(), nullptr);
    // Only a server has other desks; a file's register never shows the line. The notices travel on
    // their own: each wait ends as one arrives.
    const bool server = db.backend() == TestSupport::Backend::Server;
    const QString expected = server ? Register::changesElsewhereText(1, 1, 0) : QString();
    window->changesElsewhere().poll();
    while (line()->text() != expected && state.cnBase.waitForChangesElsewhere(5000))
        window->changesElsewhere().poll();
    EXPECT_EQ(line()->text(), expected);
    // The longest line there can be is seen whole in the window's status line.
    EXPECT_LE(line()->fontMetrics().horizontalAdvance(Register::changesElsewhereText(32767, 32767, 32767)),
              line()->contentsRect().width());
    EXPECT_EQ(counter(), "Запись: 1 из 25"); // the register does not move by itself
    EXPECT_EQ(text("txtName")->text(), "Имя1");

    window->form().reopen(); // as "Сброс" does
    EXPECT_EQ(line()->text(), QString());
    EXPECT_EQ(counter(), "Запись: 1 из 26");
    window->changesElsewhere().poll();
    EXPECT_EQ(line()->text(), QString()); // told once, and the reading showed it
}

// A save this desk's connection holds back (it tells at most once an interval) still reaches the
// other desks within about the interval when the clerk saves nothing more: the line's timer tells
// it; what is left when the window goes is told as it closes.
TEST_F(ChangesElsewhereTest, savesHeldBackReachTheOtherDesksWithinTheIntervalAndAtTheWindowsClose)
{
    if (db.backend() != TestSupport::Backend::Server)
        GTEST_SKIP() << "a file has no other desks to tell";
    load();
    Store::Connection otherDesk;
    db.open(otherDesk);
    EXPECT_FALSE(otherDesk.takeChangesElsewhere().any());
    Store::Recordset rs;
    rs.open("select * from abitur order by kod_id", state.cnBase, Store::Option::OpenDynamic,
            Store::Option::LockOptimistic, Store::Option::CmdText);
    int changed = 0;
    const auto save = [&](const char *name) {
        rs.moveNext();
        rs.setField("name", name);
        rs.update();
    };
    const auto hear = [&](int expected) {
        QElapsedTimer waited;
        waited.start();
        while (changed < expected && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            otherDesk.waitForChangesElsewhere(20);
            changed += otherDesk.takeChangesElsewhere().changed;
        }
        return waited.elapsed();
    };
    save("Первое");
    save("Второе");
    save("Третье");
    const qint64 took = hear(3);
    EXPECT_EQ(changed, 3);
    EXPECT_LT(took, 2 * Store::kTellInterval.count());
    EXPECT_FALSE(state.cnBase.hasUntoldSaves());

    // Held back again (the timer told the last ones just now), and the window closes at once.
    save("Четвёртое");
    save("Пятое");
    window.reset();
    hear(5);
    EXPECT_EQ(changed, 5);
    EXPECT_FALSE(state.cnBase.hasUntoldSaves());
}

// A desk whose connection the server dropped (a restart, a network break) hears no more notices;
// the line says so rather than go quiet, until "Сброс" connects again and the counting resumes.
TEST_F(ChangesElsewhereTest, aLostConnectionIsToldOnTheLineUntilTheRegisterIsReadAgain)
{
    if (db.backend() != TestSupport::Backend::Server)
        GTEST_SKIP() << "a file has no connection to lose";
    load();
    Store::Recordset pid;
    pid.open("select pg_backend_pid() as pid", state.cnBase, Store::Option::OpenStatic, Store::Option::LockReadOnly,
             Store::Option::CmdText);
    const std::string session = pid.field(0).toText();
    pid.close();
    Store::Connection otherDesk;
    db.open(otherDesk);
    otherDesk.execute("select pg_terminate_backend(" + session + ")");

    // Heard on the connection's socket while the desk sends nothing.
    QSignalSpy told(&window->changesElsewhere(), &Register::ChangesElsewhere::textChanged);
    while (!line()->text().startsWith("Связь") && told.wait(5000)) {
    }
    EXPECT_TRUE(line()->text().startsWith("Связь с сервером прервалась")) << line()->text().toStdString();
    window->changesElsewhere().poll();
    EXPECT_TRUE(line()->text().endsWith("Нажмите «Сброс».")) << line()->text().toStdString();
    // The whole line is seen in the window's status line.
    EXPECT_LE(line()->sizeHint().width(), window->width()) << line()->text().toStdString();

    window->form().reopen(); // as "Сброс" does: connects again
    EXPECT_EQ(line()->text(), QString());
    EXPECT_EQ(counter(), "Запись: 1 из 25");
    Store::Recordset rs;
    rs.open("select * from abitur order by kod_id", otherDesk, Store::Option::OpenDynamic,
            Store::Option::LockOptimistic, Store::Option::CmdText);
    rs.setField("name", "Иное");
    rs.update();
    const QString expected = Register::changesElsewhereText(0, 1, 0);
    window->changesElsewhere().poll();
    while (line()->text() != expected && state.cnBase.waitForChangesElsewhere(5000))
        window->changesElsewhere().poll();
    EXPECT_EQ(line()->text(), expected);
}

// «Сброс» while the server is away: one message naming the server, and the register as last read
// stays (fields, counter and grid agree); once the server is back, the next «Сброс» reads it.
TEST_F(ChangesElsewhereTest, aResetWhileTheServerIsAwayIsToldOnceAndTheRegisterStaysAsLastRead)
{
    if (db.backend() != TestSupport::Backend::Server)
        GTEST_SKIP() << "a file is never away";
    TestSupport::LoopbackRelay relay(db.serverLogin().connectionString);
    Store::ServerLogin login = db.serverLogin();
    login.connectionString = relay.relayed(login.connectionString);
    login.connectTimeoutSeconds = 2;
    state.cnBase.openServer(login);
    load();
    hBase()->setValue(3);
    const QStringList before = fields();
    using Server = TestSupport::LoopbackRelay::Server;
    for (const Server away : {Server::Gone, Server::Silent}) {
        relay.setServer(away);
        box.clear();
        window->openFormKerlan();
        ASSERT_EQ(box.texts().size(), 1u) << box.texts().join("\n").toStdString();
        EXPECT_TRUE(box.texts()[0].contains("127.0.0.1:" + QString::number(relay.port())))
            << box.texts()[0].toStdString();
        EXPECT_EQ(fields(), before);
        EXPECT_EQ(counter(), "Запись: 3 из 25");
        EXPECT_EQ(grid()->currentIndex().row(), 2);
        EXPECT_EQ(grid()->model()->rowCount(), 25);
    }
    relay.setServer(Server::There);
    db.exec("update abitur set family = 'Вернувшийся' where kod_id = 1");
    box.clear();
    window->openFormKerlan();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
    EXPECT_EQ(fields().first(), "Вернувшийся");
    EXPECT_EQ(counter(), "Запись: 1 из 25");
    EXPECT_EQ(line()->text(), QString());
}

TEST_F(ChangesElsewhereTest, aChangeOfAnApplicantAnotherDeskChangedMeanwhileShowsHimAsStoredAndNamesWhatWasTyped)
{
    load();
    hBase()->setValue(2);
    button("cmdChange")->click();
    text("txtFamily")->setText("Моя");
    // Meanwhile another desk stores its own change of the same applicant.
    db.exec("update abitur set family = 'Чужая' where kod_id = 2");
    // While the message is up, the window already shows him as stored.
    QStringList shownThen;
    box.onShow = [&](const TestSupport::ScriptedMessageBox::Shown &) { shownThen = fields(); };
    button("cmdOk")->click();
    ASSERT_EQ(box.shown().size(), 1u);
    const QString told = box.shown()[0].text;
    EXPECT_TRUE(told.contains("на другом рабочем месте")) << told.toStdString();
    EXPECT_TRUE(told.contains("Фамилия «Моя»")) << told.toStdString(); // nothing typed is lost unseen
    EXPECT_EQ(stored(2, "family"), Store::Value("Чужая"));
    EXPECT_EQ(shownThen, (QStringList{"Чужая", "Имя2", "Отчество2", "102"}));
    EXPECT_EQ(fields(), shownThen);
    EXPECT_EQ(counter(), "Запись: 2 из 25");
    EXPECT_EQ(hBase()->value(), 2);
    EXPECT_EQ(grid()->currentIndex().row(), 1);
    EXPECT_EQ(grid()->model()->index(1, 0).data().toString(), "Чужая");
    EXPECT_FALSE(button("cmdOk")->isEnabled());
    EXPECT_TRUE(button("cmdChange")->isEnabled());
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_TRUE(window->form().browsing());
}

} // namespace
