/*
 * Drives startUp from the splash to the visible main window, and through the ways it can fail,
 * with a register file in a temporary folder. The context passed to startUp replaces what would
 * touch the user or the real installation: the message box, the account reader, the main window,
 * the hooks around the splash and the clock. Tests first bring the folder, the settings or a
 * competing lock into the wanted condition, then start, then read the recorded messages and the
 * state of window and connection. For a failure the first message matters most, since it has to
 * name the real cause. Later tests cover folder permissions, an interrupted restore and the daily
 * safety copy.
 */
#include "app/ProgramState.h"
#include "app/Splash.h"
#include "app/StartUp.h"
#include "platform/FileLock.h"
#include "settings/InstallationSettings.h"
#include "store/Recordset.h"
#include "store/SafetyCopies.h"
#include "store/testing/KilledRestore.h"
#include "store/testing/OrdinaryUser.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/Windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace App;
using namespace Settings;
using TestSupport::ScriptedMessageBox;
using TestSupport::TestDatabase;

namespace {

// Stands in for the register window: records what its load saw.
class FakeMainWindow : public QWidget, public MainWindowInterface {
public:
    explicit FakeMainWindow(ProgramState &state) : m_state(state) { setObjectName("frmKerlan"); }
    void loadWindow() override
    {
        // Loading comes before showing. The window stays hidden here until startUp shows it, which
        // is when showEvent looks for the splash.
        hide();
        loads++;
        // Copied at this moment because the question is what the session and connection held when
        // the window loaded, not what they hold once start-up has finished.
        sqlAtLoad = m_state.session.sqlAbitur;
        viborAtLoad = m_state.session.viborFlag;
        connectionOpenAtLoad = m_state.cnBase.state() == Store::Option::StateOpen;
    }
    QWidget *widget() override { return this; }

    int loads = 0;
    QString sqlAtLoad;
    // Both start as the opposite of what a good start gives, so the checks fail if loadWindow was
    // never called.
    bool viborAtLoad = true, connectionOpenAtLoad = false;
    bool shownWithSplash = false;

protected:
    void showEvent(QShowEvent *e) override
    {
        // Once true it stays true, so a later show without the splash cannot hide an earlier
        // overlap.
        shownWithSplash = shownWithSplash || TestSupport::topLevelVisible("frmSplash");
        QWidget::showEvent(e);
    }

private:
    ProgramState &m_state;
};

// Holds a register of three rows and the objects a start needs. A test changes what it wants to,
// such as password or the files in db, and then calls run. The window refers to state and is
// therefore declared after it.
struct StartUpTest : ::testing::Test {
    TestDatabase db{3};
    ProgramState state;
    ScriptedMessageBox box;
    FakeMainWindow window{state};
    QStringList splashTexts;
    Splash *splash = nullptr;
    std::string password = TestDatabase::password();

    bool started = false;
    void run()
    {
        // Values that a start must replace; left empty, they could not show whether startUp sets
        // them.
        state.session.sqlAbitur = "select nothing";
        state.session.viborFlag = true;
        // Checked for each message as it is shown: the main window must not be visible behind it.
        box.onShow = [this](const ScriptedMessageBox::Shown &) { EXPECT_FALSE(window.isVisible()); };
        StartUpContext ctx{
            state,
            box,
            [this] {
                return Account{TestDatabase::user(), password, {}};
            },
            QString::fromStdString(TestSupport::utf8(db.folder())),
            window,
            [this] { splashTexts << (splash ? splash->info() : QString("<none>")); },
            [this](Splash &s) {
                // The pointer is read by the hook above, which runs while startUp does; afterwards
                // it must not be used.
                splash = &s;
                EXPECT_TRUE(s.isVisible());
                EXPECT_EQ(s.findChild<QLabel *>("lblInfo")->text(), "Инициализация....");
            },
            {},
        };
        started = startUp(ctx);
    }
};

TEST_F(StartUpTest, opensTheConnectionAndShowsTheMainWindowAfterTheSplash)
{
    run();
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    // The whole list is compared, so an extra stage, a missing one or a changed order fails.
    EXPECT_EQ(splashTexts,
              (QStringList{"Инициализация....", "Подключение к базе данных", "Загрузка модуля программы"}));
    EXPECT_EQ(window.loads, 1);
    // The query and the cleared flag have replaced the values planted in run() before the window
    // loads.
    EXPECT_EQ(window.sqlAtLoad, "select * from abitur order by abitur.kod_id;");
    EXPECT_FALSE(window.viborAtLoad);
    EXPECT_TRUE(window.connectionOpenAtLoad);
    EXPECT_TRUE(window.isVisible());
    // The splash was already gone when the window appeared, not just by the end of the start.
    EXPECT_FALSE(window.shownWithSplash);
    EXPECT_FALSE(TestSupport::topLevelVisible("frmSplash"));
    EXPECT_EQ(state.cnBase.mode(), 3);
    EXPECT_EQ(state.cnBase.cursorLocation(), 3);
}

// A register that cannot be opened: the cause in its own words first, and no window that could do
// nothing; the splash is gone with the message.
TEST_F(StartUpTest, missingDatabaseIsToldAsItIsAndNoWindowOpens)
{
    // The path is fixed by the fixture, so the file can be removed before run() and startUp meets
    // an existing folder without its database.
    std::filesystem::remove(db.databasePath());
    run();
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("Не найден файл базы данных")) << box.shown()[0].text.toStdString();
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Critical);
    // The window is not even loaded, so it never gets to work on a closed connection.
    EXPECT_EQ(window.loads, 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(TestSupport::topLevelVisible("frmSplash"));
}

// A message at start-up opens in front of the splash, which stays on top of the program's windows
// and would otherwise hide the message's text and its OK button.
TEST(SplashTest, stepsAsideForAMessageShownWhileItIsUp)
{
    Splash splash;
    splash.show();
    splash.setInfo(QStringLiteral("Подключение к базе данных"));
    EXPECT_TRUE(splash.isVisible()); // its own label and texts do not move it
    QMessageBox message(QMessageBox::Critical, QStringLiteral("Kerlan"), QStringLiteral("Не найден файл базы данных"));
    // Showing the message is the trigger; the test does not touch the splash after this point.
    message.show();
    EXPECT_TRUE(message.isVisible());
    EXPECT_FALSE(splash.isVisible());
}

TEST_F(StartUpTest, refusedAccountGivesTheLoginMessage)
{
    password = "wrong";
    run();
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("Неверное имя учётной записи или пароль"));
    // The line end after the number makes sure that the number stands there complete.
    EXPECT_TRUE(box.shown()[0].text.contains("Код ошибки -2147217843\r\n"));
    EXPECT_FALSE(window.isVisible());
}

// Every way start-up can fail: the first message names the real cause, and never a missing file or
// a fault in query text that is not there.
TEST(StartUpFailureTest, theFirstMessageNamesTheRealCause)
{
    // Hides Settings::Account inside this test, which has no need to name that type.
    enum class Account { Right, Wrong, None };
    // damage spoils a sound installation in one way and expected is what the first message must
    // say about it. atStart asks for the message to begin with those words; otherwise they may
    // stand anywhere in it.
    struct Case {
        const char *name;
        std::function<void(TestDatabase &, const QString &settingsFile)> damage;
        Account account;
        QString expected;
        bool atStart;
    } cases[] = {
        {"database missing", [](TestDatabase &db, const QString &) { std::filesystem::remove(db.databasePath()); },
         Account::Right, "Не найден файл базы данных", false},
        {"a folder in the database's place",
         [](TestDatabase &db, const QString &) {
             std::filesystem::remove(db.databasePath());
             std::filesystem::create_directory(db.databasePath());
         },
         Account::Right, "На месте файла базы данных находится папка", false},
        {"a file of another kind",
         [](TestDatabase &db, const QString &) { std::ofstream(db.databasePath(), std::ios::trunc) << "письмо"; },
         Account::Right, "не является базой данных Kerlan", false},
        {"workgroup file missing",
         [](TestDatabase &db, const QString &) { std::filesystem::remove(db.workgroupPath()); }, Account::Right,
         "Не найден или недоступен файл рабочей группы", false},
        {"workgroup file damaged",
         [](TestDatabase &db, const QString &) { std::ofstream(db.workgroupPath(), std::ios::trunc) << "\x01\x02"; },
         Account::Right, "не является файлом рабочей группы Kerlan", false},
        {"account refused", [](TestDatabase &, const QString &) {}, Account::Wrong,
         "Неверное имя учётной записи или пароль", true},
        {"account not set up", [](TestDatabase &, const QString &) {}, Account::None,
         "Учётная запись рабочей группы для папки программы", false},
#ifndef Q_OS_WIN
        {"settings readable by others",
         [](TestDatabase &, const QString &file) {
             QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
         },
         Account::Right, "доступен другим пользователям", false},
#endif
    };
    for (const auto &c : cases) {
        // A new register and settings file for each case, so that one kind of damage cannot show
        // up in the next.
        TestDatabase db(2);
        QTemporaryDir home;
        const QString file = home.filePath("Kerlan.conf");
        const QString folder = QString::fromStdString(TestSupport::utf8(db.folder()));
        InstallationSettings settings(folder, file);
        // Without this step the settings hold no account, which is the whole of the "account not
        // set up" case.
        if (c.account != Account::None)
            writeAccount(settings, QString::fromStdString(TestDatabase::user()),
                         c.account == Account::Right ? QString::fromStdString(TestDatabase::password()) : "wrong");
        // Comes after the account is written, because one case changes the permissions of the
        // settings file and needs the file to exist.
        c.damage(db, file);

        ProgramState state;
        ScriptedMessageBox box;
        FakeMainWindow window(state);
        // The account is read inside startUp, as in the real program, so a failure to read it
        // arrives there and has to become a message.
        StartUpContext ctx{
            state, box, [&] { return readAccount(InstallationSettings(folder, file)); }, folder, window, [] {}, {}, {}};
        startUp(ctx);
        ASSERT_FALSE(box.shown().empty()) << c.name;
        const QString first = box.shown()[0].text;
        // One comparison for both forms: for "account refused" the text must start with the
        // expected words, for "database missing" it is enough to contain them.
        EXPECT_EQ(c.atStart ? first.startsWith(c.expected) : first.contains(c.expected), true)
            << c.name << ": " << first.toStdString();
        // These phrases would send the reader after a faulty query or a missing file, neither of
        // which is the cause in any of these cases.
        EXPECT_FALSE(first.contains("тексте запроса")) << c.name;
        EXPECT_FALSE(first.contains("не может найти файл")) << c.name;
        // The name or password is wrong in the settings, so the message has to say which file to
        // correct.
        if (c.account == Account::Wrong) {
            EXPECT_TRUE(first.contains(file)) << first.toStdString();
        }
        EXPECT_FALSE(window.isVisible()) << c.name << ": a window with no register to work on";
    }
}

// A register another program holds (in the middle of a write, or being restored): named as such,
// with «Повторить» that opens it once the other program lets go (no restart), and «Отмена» that ends
// the start with no window.
TEST(StartUpFailureTest, aDatabaseLockedByAnotherProgramIsOfferedAgain)
{
    struct Holder {
        const char *name;
        QString said;
    } holders[] = {{"a write", "занята другой программой; повторите действие позже."},
                   {"a restore", "сейчас восстанавливается из страховой копии"}};
    // Two holders and two answers make four starts, each with its own register and lock.
    for (const Holder &holder : holders)
        for (const MsgAnswer answer : {MsgAnswer::Retry, MsgAnswer::Cancel}) {
            TestDatabase db(2);
            Store::Connection other;
            std::unique_ptr<Platform::FileLock> restoring;
            // Picks the way of holding by the expected words, so rewording the restore message in
            // the table without this line would test the wrong holder.
            const bool byRestore = holder.said.contains("восстанавливается");
            if (byRestore) {
                restoring = Platform::FileLock::tryTake(Store::inUseLockPath(TestSupport::utf8(db.databasePath())),
                                                        Platform::FileLock::Kind::Exclusive);
            } else {
                db.open(other);
                // An open transaction that has written and not finished; it holds the database
                // until the ROLLBACK below.
                other.execute("BEGIN EXCLUSIVE");
                other.execute("UPDATE abitur SET kol_bal = kol_bal + 1");
            }
            ProgramState state;
            ScriptedMessageBox box;
            // Two answers are queued. The first retry meets a register that is still held and
            // brings the question back; the second answer is the one this round is about.
            box.answer(MsgAnswer::Retry); // the first time, still held: asked again
            box.answer(answer);
            int asked = 0;
            box.onShow = [&](const ScriptedMessageBox::Shown &shown) {
                // Counts the boxes that offer a retry, and the holder lets go while the second is
                // up. With Retry the next attempt then succeeds; with Cancel the start ends
                // although the register has become free.
                if (shown.buttons == MsgButtons::RetryCancel && ++asked == 2) {
                    if (byRestore)
                        restoring.reset();
                    else
                        other.execute("ROLLBACK");
                }
            };
            FakeMainWindow window(state);
            StartUpContext ctx{state,
                               box,
                               [] {
                                   return Settings::Account{TestDatabase::user(), TestDatabase::password(), {}};
                               },
                               QString::fromStdString(TestSupport::utf8(db.folder())),
                               window,
                               [] {},
                               {},
                               {}};
            const bool started = startUp(ctx);
            ASSERT_GE(box.shown().size(), 2u);
            EXPECT_TRUE(box.shown()[0].text.contains(holder.said))
                << holder.name << ": " << box.shown()[0].text.toStdString();
            EXPECT_EQ(box.shown()[0].buttons, MsgButtons::RetryCancel);
            EXPECT_FALSE(box.shown()[0].text.contains("тексте запроса"));
            // Exactly two: the first retry failed and asked again, and after the second answer
            // there was no further question.
            EXPECT_EQ(asked, 2);
            const bool retried = answer == MsgAnswer::Retry;
            EXPECT_EQ(started, retried);
            EXPECT_EQ(window.isVisible(), retried);
            // After Cancel the connection must be closed too, not just the window hidden.
            EXPECT_EQ(state.cnBase.state() == Store::Option::StateOpen, retried);
            EXPECT_EQ(box.shown().size(), 2u) << box.texts().join("\n").toStdString();
        }
}

// The faults of a committee's folders, each met at start as a clerk meets it (the test drops root's
// rights for it): the first message names the cause and the folder, and says what to do.
TEST(StartUpFailureTest, eachFaultOfTheFoldersIsToldAtStartWithItsFolder)
{
    using Origin = ProgramFolderChoice::Origin;
    // Root is not held back by permission bits, and folders it makes belong to root. The cases
    // allow for both ways of running the test.
    const bool root = geteuid() == 0;
    // arrange sets up the fault, origin says where the program folder came from, and opens tells
    // whether the register can still be used. The same missing database reads differently by
    // origin: a folder taken from the executable's place is reported as not set, with advice on
    // how to name one.
    struct Case {
        const char *name;
        std::function<void(TestDatabase &)> arrange;
        Origin origin;
        bool opens;
        std::vector<QString> said;
    } cases[] = {
        {"a data/ folder the clerk may not write",
         [](TestDatabase &db) { std::filesystem::permissions(db.folder() / "data", std::filesystem::perms(0555)); },
         Origin::Given,
         true,
         {"Реестр открыт только для чтения", "/data", "права 0555", "Записывать в неё может"}},
        {"a backup/ folder made by root",
         [root](TestDatabase &db) {
             // The register itself is the clerk's to write.
             std::filesystem::permissions(db.folder() / "data", std::filesystem::perms(0777));
             std::filesystem::permissions(db.databasePath(), std::filesystem::perms(0666));
             std::filesystem::create_directory(db.folder() / "backup");
             // As root, 02755 leaves writing to the owner, which the clerk is not. Otherwise the
             // tester owns the folder and is the clerk as well, so the write bit has to go
             // altogether, hence 0555.
             std::filesystem::permissions(db.folder() / "backup", std::filesystem::perms(root ? 02755 : 0555));
         },
         Origin::Given,
         true,
         {"Не удалось создать файл копии", "нет прав на запись в папке", "/backup ("}},
        {"a program folder that is not there",
         [](TestDatabase &db) { std::filesystem::remove_all(db.folder()); },
         Origin::Setting,
         false,
         {"Папка программы", "не найдена", "Program/Folder", "--folder"}},
        {"no program folder set for an installed program",
         [](TestDatabase &db) { std::filesystem::remove(db.databasePath()); },
         Origin::Executable,
         false,
         {"Папка программы не задана", "--folder", "Kerlan.conf"}},
    };
    for (const Case &c : cases) {
        TestDatabase db(2);
        // Puts folders and files on known permissions first, so that the result does not depend on
        // the umask of whoever runs the tests. A clerk who is not the owner can then enter and
        // read.
        for (const auto &p : {db.folder(), db.folder() / "data"})
            std::filesystem::permissions(p, std::filesystem::perms(0755));
        for (const auto &p : {db.databasePath(), db.workgroupPath()})
            std::filesystem::permissions(p, std::filesystem::perms(0644));
        c.arrange(db);
        const QString folder = QString::fromStdString(TestSupport::utf8(db.folder()));
        // The whole start happens under the reduced rights, and its outcome comes back as one
        // text: "opened" or "closed" on the first line, then the first message if there was one.
        const std::string seen = TestSupport::asOrdinaryUser([&] {
            ProgramState state;
            ScriptedMessageBox box;
            FakeMainWindow window(state);
            StartUpContext ctx{state,
                               box,
                               [] {
                                   return Settings::Account{TestDatabase::user(), TestDatabase::password(), {}};
                               },
                               folder,
                               window,
                               [] {},
                               {},
                               [] { return std::time_t(1798000000); },
                               {},
                               c.origin,
                               "/home/clerk/.config/Kerlan/Kerlan.conf"};
            const bool opened = startUp(ctx);
            return std::string(opened ? "opened" : "closed") + "\n" +
                   (box.shown().empty() ? std::string() : box.shown()[0].text.toStdString());
        });
        const QString first = QString::fromStdString(seen);
        // A folder that cannot be written still lets the register open, with a warning; a folder
        // that is missing or not set does not.
        EXPECT_TRUE(first.startsWith(c.opens ? "opened" : "closed")) << c.name << ": " << seen;
        for (const QString &words : c.said)
            EXPECT_TRUE(first.contains(words)) << c.name << ": «" << words.toStdString() << "» not in: " << seen;
        // A fault of the folders must be recognised as such and not end in the general text for
        // unknown errors.
        EXPECT_FALSE(first.contains("Неопознаная ошибка")) << c.name;
        std::error_code ec;
        // Gives back the write permission that one case took away, so the temporary folder can be
        // removed. The error code keeps this from throwing in the case where the folder is already
        // gone.
        std::filesystem::permissions(db.folder() / "data", std::filesystem::perms(0755), ec);
    }
}

// A restore killed part-way is completed before the register opens, and the clerk is told so.
TEST(StartUpFailureTest, aRestoreCutShortIsCompletedAndToldAtStart)
{
    TestDatabase db(4);
    const std::string database = TestSupport::utf8(db.databasePath());
    // The copy holds the four rows; the DELETE after it empties the register, so rows found at the
    // end can have come only from the copy.
    const std::string copy = Store::writeSafetyCopy(database, TestSupport::utf8(db.folder() / "copies"), 1798000000);
    db.exec("DELETE FROM abitur");
    // Asserted because the rest means nothing unless the restore really was cut off part-way and
    // left something to complete.
    ASSERT_TRUE(TestSupport::restoreKilledAtStep(copy, database, 1798000100, 5));
    ProgramState state;
    ScriptedMessageBox box;
    FakeMainWindow window(state);
    // The clock is set 100 seconds after the time given to the interrupted restore, so the order
    // of events is fixed and does not depend on the real date.
    StartUpContext ctx{state,
                       box,
                       [] {
                           return Settings::Account{TestDatabase::user(), TestDatabase::password(), {}};
                       },
                       QString::fromStdString(TestSupport::utf8(db.folder())),
                       window,
                       [] {},
                       {},
                       [] { return std::time_t(1798000200); }};
    ASSERT_TRUE(startUp(ctx));
    ASSERT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
    EXPECT_TRUE(box.shown()[0].text.contains("было прервано")) << box.shown()[0].text.toStdString();
    // Naming the copy tells the clerk which state of the register is now in front of her.
    EXPECT_TRUE(box.shown()[0].text.contains(QString::fromStdString(copy))) << box.shown()[0].text.toStdString();
    Store::Recordset rs;
    rs.open("select * from abitur", state.cnBase, 3, 1, 1);
    // Four rows, not the none left by the DELETE: the restore was finished before the register was
    // opened.
    EXPECT_EQ(rs.recordCount(), 4);
}

TEST_F(StartUpTest, reopensAConnectionThatIsAlreadyOpen)
{
    // The connection is open before startUp gets to it; that must lead neither to an error message
    // nor to a closed connection.
    db.open(state.cnBase);
    run();
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(state.cnBase.state(), Store::Option::StateOpen);
}

// The day's first start copies the register into backup/; later starts that day do not; a damaged
// register is named at start, opens for reading and is not copied.
TEST(StartUpSafetyCopyTest, theFirstStartOfADayCopiesASoundRegisterAndADamagedOneIsNamedAtOnce)
{
    TestDatabase db(2000);
    const QString folder = QString::fromStdString(TestSupport::utf8(db.folder()));
    std::time_t now = 1798000000; // a day in 2026
    // One run of the program on a given day. Everything but the folder and the clock is new each
    // time, so what carries over from start to start is what lies on disk. The visible window is
    // expected even for the damaged register, which still opens.
    const auto start = [&] {
        auto state = std::make_unique<ProgramState>();
        ScriptedMessageBox box;
        FakeMainWindow window(*state);
        StartUpContext ctx{*state,
                           box,
                           [] {
                               return Settings::Account{TestDatabase::user(), TestDatabase::password(), {}};
                           },
                           folder,
                           window,
                           [] {},
                           {},
                           [&] { return now; }};
        startUp(ctx);
        EXPECT_TRUE(window.isVisible());
        return box.texts();
    };
    // Reads the folder afresh on each call and counts files by the name pattern of the safety
    // copies, so other files in backup/ do not disturb the count.
    const auto copies = [&] { return QDir(folder + "/backup").entryList({"pk_base-*.mdb"}, QDir::Files); };
    // A sound register is copied without a word to the user.
    EXPECT_TRUE(start().isEmpty());
    EXPECT_EQ(copies().size(), 1);
    // An hour on, still the same day: the second start finds the day's copy and makes no other.
    now += 3600;
    start();
    EXPECT_EQ(copies().size(), 1) << "a second copy on the same day";

    {
        std::fstream f(db.databasePath(), std::ios::binary | std::ios::in | std::ios::out);
        // Rounds half the file size down to a multiple of 4096, so one whole block in the middle
        // is overwritten and the beginning stays intact. For 413696 bytes, half is 206848, the
        // division gives 50, and the block at 204800 is hit.
        f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(db.databasePath()) / 2 / 4096 * 4096));
        f.write(std::string(4096, '\x5a').data(), 4096);
    }
    // A full day later a copy would be due, so if none appears the damage is the reason, not the
    // date.
    now += 86400;
    const QStringList texts = start();
    ASSERT_EQ(texts.size(), 1) << texts.join("\n").toStdString();
    EXPECT_TRUE(texts[0].startsWith("Реестр повреждён.")) << texts[0].toStdString();
    // There is one copy, made on the first day before the damage, and the message has to point to
    // it.
    EXPECT_TRUE(texts[0].contains(copies().first())) << texts[0].toStdString();
    // Copying the damaged register would put a bad file among the copies the clerk is told to rely
    // on.
    EXPECT_EQ(copies().size(), 1) << "a damaged register was copied";
}

} // namespace
