// "Настройка": values checked before they are stored, stored per installation, the password never.
#include "options/SettingsWindow.h"
#include "settings/InstallationSettings.h"
#include "settings/ServerSettings.h"
#include "testsupport/ScriptedMessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Settings::DeskSettings;

namespace {

// Gives each test its own temporary directory with a program folder, a documents folder and a
// settings file, so that nothing is shared between tests. settings() makes a new object at each
// call, which lets a test read back what was stored without asking the object that the form under
// test writes through.
struct SettingsTest : ::testing::Test {
    SettingsTest()
    {
        QDir(dir.path()).mkdir("program");
        QDir(dir.path()).mkdir("documents");
    }
    QString program() const { return dir.filePath("program"); }
    QString iniFile() const { return dir.filePath("Kerlan.conf"); }
    Settings::InstallationSettings settings() const { return Settings::InstallationSettings(program(), iniFile()); }
    // Values that pass every check. The refusal test spoils one of them at a time, so a refusal
    // can be put down to that one change.
    DeskSettings good() const
    {
        DeskSettings d;
        d.documentsFolder = dir.filePath("documents");
        d.askBeforeOpening = true;
        d.numberedNames = true;
        d.safetyCopies = 7;
        d.server = "db.priem.local:5432";
        d.serverDatabase = "kerlan_2026";
        return d;
    }
    QTemporaryDir dir;
    TestSupport::ScriptedMessageBox box;
};

// Runs a table of single faults through save. Each must give one message with the common heading
// and the text of its own problem, and must leave the store at the defaults, although the other
// values were acceptable.
TEST_F(SettingsTest, shouldRefuseWhatCannotWorkAndStoreNothing)
{
    // Opening for writing creates the file that the fileForFolder case names as its documents
    // folder.
    QFile file(dir.filePath("a-file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const struct {
        const char *name;
        // A plain function pointer takes only lambdas without captures, so the temporary directory
        // is passed in as an argument.
        void (*change)(DeskSettings &, const QString &dir);
        const char *says;
    } cases[] = {
        {"relativeFolder", [](DeskSettings &d, const QString &) { d.documentsFolder = "docs"; }, "укажите полный путь"},
        {"missingFolder", [](DeskSettings &d, const QString &t) { d.documentsFolder = t + "/нет"; }, "не найдена"},
        {"fileForFolder", [](DeskSettings &d, const QString &t) { d.documentsFolder = t + "/a-file"; }, "а не папка"},
        {"unwritableFolder", [](DeskSettings &d, const QString &) { d.documentsFolder = "/proc"; },
         "нельзя записать файл"},
        {"serverWithOptions", [](DeskSettings &d, const QString &) { d.server = "db host=evil password=x"; },
         "без пробелов"},
        {"portOutOfRange", [](DeskSettings &d, const QString &) { d.server = "db:70000"; }, "от 1 до 65535"},
        {"serverWithoutDatabase", [](DeskSettings &d, const QString &) { d.serverDatabase.clear(); },
         "Укажите базу данных"},
        {"databaseWithoutServer", [](DeskSettings &d, const QString &) { d.server.clear(); }, "указана без сервера"},
        {"databaseNameWithQuote", [](DeskSettings &d, const QString &) { d.serverDatabase = "k' dbname=x"; },
         "имя из латинских букв"},
        {"noSafetyCopy", [](DeskSettings &d, const QString &) { d.safetyCopies = 0; }, "от 1 до 99"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // /proc serves as a folder where no file can be created, even by root. Systems that lack
        // it skip this case, since there the folder would be refused as missing and with another
        // text.
        if (QString(c.name) == "unwritableFolder" && !QDir("/proc").exists())
            continue;
        auto s = settings();
        Options::SettingsForm form(s, box);
        DeskSettings d = good();
        c.change(d, dir.path());
        // The box is shared by all cases, so it is emptied just before save; the count below then
        // covers this save alone.
        box.clear();
        EXPECT_FALSE(form.save(d));
        ASSERT_EQ(box.shown().size(), 1u);
        EXPECT_TRUE(box.shown()[0].text.startsWith("Настройки не сохранены:\n"));
        EXPECT_TRUE(box.shown()[0].text.contains(QString::fromUtf8(c.says))) << box.shown()[0].text.toStdString();
        // Equality with a default DeskSettings shows that the acceptable values beside the faulty
        // one were not stored either.
        EXPECT_EQ(Settings::readDeskSettings(settings()), DeskSettings{});
    }
    // Every problem is told at once.
    auto s = settings();
    Options::SettingsForm form(s, box);
    DeskSettings d = good();
    // Two faults at once: a relative folder, and 100 copies where 99 is the most. The heading ends
    // with one line break and a second one parts the two problems, hence the count of 2 below; a
    // message that stopped at the first problem would have 1.
    d.documentsFolder = "docs";
    d.safetyCopies = 100;
    box.clear();
    EXPECT_FALSE(form.save(d));
    EXPECT_EQ(box.shown().at(0).text.count('\n'), 2);
}

TEST_F(SettingsTest, shouldStoreForThisInstallationOnlyAndLeaveThePasswordAlone)
{
    {
        auto s = settings();
        // The password lies under a key of its own, apart from the connection text, and is stored
        // before the form exists. The check after the save shows that saving a server does not
        // touch that key.
        s.setValue(Settings::kPasswordKey, "secret");
        s.sync();
    }
    auto s = settings();
    Options::SettingsForm form(s, box);
    // These values bring in a server where none was stored, so the success message has to say that
    // it is used from the next start.
    ASSERT_TRUE(form.save(good()));
    EXPECT_EQ(box.texts(), QStringList{"Настройки сохранены. Сервер и база данных будут использованы при следующем "
                                       "запуске программы."});
    EXPECT_EQ(Settings::readDeskSettings(settings()), good());
    EXPECT_EQ(settings().value(Settings::kPasswordKey).toString(), "secret");
    // Another installation on the same account sees none of it.
    QDir(dir.path()).mkdir("other");
    // Same settings file, different program folder: the defaults must come back, which shows that
    // the values are kept apart by folder and not by file.
    EXPECT_EQ(Settings::readDeskSettings(Settings::InstallationSettings(dir.filePath("other"), iniFile())),
              DeskSettings{});

    // Taking the server away, and the folder back to the program's, removes the keys again.
    box.clear();
    // Starts from the values just saved, so that only the server, its database and the folder
    // differ. Server and database are cleared together, because either one alone is refused.
    DeskSettings local = good();
    local.server.clear();
    local.serverDatabase.clear();
    local.documentsFolder.clear();
    ASSERT_TRUE(form.save(local));
    // hasOwn tells a removed key from one that holds an empty text, which reading the values back
    // would not show.
    EXPECT_FALSE(settings().hasOwn(Settings::kServerKey));
    EXPECT_FALSE(settings().hasOwn(Settings::kDocumentsFolderKey));
    // Both saves gave 7 copies, so removing the other keys must have left this one in place.
    EXPECT_EQ(Settings::readDeskSettings(settings()).safetyCopies, 7);
}

// Two program windows of one installation: each writes only what was changed in it, and a setting
// both changed is refused once, naming both values, before the second save writes it.
TEST_F(SettingsTest, shouldKeepWhatAnotherWindowStoredMeanwhile)
{
    auto s = settings();
    Options::SettingsForm form(s, box); // opened on the defaults
    {
        // A second form over its own settings object plays the other window. It also starts from
        // the defaults, then stores a folder and 3 copies behind the first form's back.
        auto otherSettings = settings();
        Options::SettingsForm other(otherSettings, box);
        DeskSettings theirs = other.stored();
        theirs.documentsFolder = dir.filePath("documents");
        theirs.safetyCopies = 3;
        ASSERT_TRUE(other.save(theirs));
    }
    // The first form still holds the defaults it read at opening, so these values carry the old
    // folder and the old number of copies. Writing them as they stand would undo the other
    // window's save; only the changed question may be written.
    DeskSettings mine = form.stored();
    mine.askBeforeOpening = true;
    ASSERT_TRUE(form.save(mine));
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    // The merged result: folder and 3 copies from the other window, the question from this one.
    DeskSettings expected;
    expected.documentsFolder = dir.filePath("documents");
    expected.safetyCopies = 3;
    expected.askBeforeOpening = true;
    EXPECT_EQ(Settings::readDeskSettings(settings()), expected);

    {
        auto otherSettings = settings();
        Options::SettingsForm other(otherSettings, box);
        DeskSettings theirs = other.stored();
        theirs.safetyCopies = 5;
        ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
        theirs.documentsFolder = dir.filePath("elsewhere"); // a setting the clerk leaves alone
        ASSERT_TRUE(other.save(theirs));
    }
    // The last save took in the other window's 3 copies, so three numbers now meet: 3 as read
    // here, 5 stored meanwhile and 20 typed. Both sides moved away from 3, hence the refusal. The
    // folder was changed by the other window alone and is no conflict.
    mine = form.stored(); // what the window shows after its save
    mine.safetyCopies = 20;
    EXPECT_FALSE(form.save(mine));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.contains("«Хранить копий реестра»: сохранено сейчас «5», у вас «20»"))
        << box.shown()[0].text.toStdString();
    EXPECT_EQ(Settings::readDeskSettings(settings()).safetyCopies, 5);
    // The same values go in again, with the folder still as this form last showed it. The clerk's
    // 20 must be written, while the other window's folder must survive, as the last check of this
    // test shows.
    EXPECT_TRUE(form.save(mine)); // asked once: the second save writes the clerk's value
    EXPECT_EQ(Settings::readDeskSettings(settings()).safetyCopies, 20);
    // The box was never cleared here, so the one message is still the refusal: the second save
    // asked nothing and told nothing.
    EXPECT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(Settings::readDeskSettings(settings()).documentsFolder, dir.filePath("elsewhere"));
}

TEST_F(SettingsTest, shouldShowTheStoredValuesAndStayOpenWhenRefused)
{
    {
        auto s = settings();
        // Stores the values without a form, so what the window shows can come only from the store.
        Settings::writeDeskSettings(s, good());
        s.sync();
    }
    auto s = settings();
    // The prompt is a lambda that answers with a fixed folder, so clicking the browse button opens
    // no system dialog.
    Options::SettingsWindow window(s, box, [this](const QString &) { return dir.filePath("documents"); });
    // show() returns at once, where exec() would block the test until the window closed.
    // Visibility then tells whether a save closed it.
    window.show();
    EXPECT_EQ(window.findChild<QLineEdit *>("txtServer")->text(), "db.priem.local:5432");
    EXPECT_TRUE(window.findChild<QCheckBox *>("chkAsk")->isChecked());
    EXPECT_TRUE(window.findChild<QCheckBox *>("chkNumbered")->isChecked());
    EXPECT_EQ(window.findChild<QSpinBox *>("spnCopies")->value(), 7);
    // No field of the window holds or asks for a password.
    for (QLineEdit *field : window.findChildren<QLineEdit *>())
        EXPECT_NE(field->echoMode(), QLineEdit::Password) << field->objectName().toStdString();

    // A relative folder is refused, so the click must leave both the window and the typed text in
    // place. click() runs the connected slot before it returns, so the result can be checked on
    // the next line.
    window.findChild<QLineEdit *>("txtFolder")->setText("relative");
    window.findChild<QPushButton *>("cmdOk")->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.findChild<QLineEdit *>("txtFolder")->text(), "relative");

    window.findChild<QPushButton *>("cmdBrowse")->click();
    EXPECT_EQ(window.findChild<QLineEdit *>("txtFolder")->text(), dir.filePath("documents"));
    // With the folder mended through the prompt, the same button now stores the values and closes
    // the window.
    window.findChild<QSpinBox *>("spnCopies")->setValue(3);
    window.findChild<QPushButton *>("cmdOk")->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(Settings::readDeskSettings(settings()).safetyCopies, 3);
    EXPECT_EQ(Settings::documentsFolder(program()), program()); // the user's own store knows nothing of this test
}

} // namespace

#include "options/AskingViewer.h"
#include "word/tests/TestSupport.h"

namespace {

// Sends three documents through one viewer: the first with the question off, the second answered
// No, the third answered Yes. The inner viewer records what really reaches it.
TEST(AskingViewer, shouldAskOnlyWhenTheInstallationWantsItAndOpenOnYes)
{
    WordTest::RecordingViewer inner;
    TestSupport::ScriptedMessageBox box;
    bool ask = false;
    // The setting comes in as a callable that reads the local flag by reference, so switching the
    // flag later must affect this same viewer at its next open.
    Options::AskingViewer viewer(inner, box, [&ask] { return ask; });

    viewer.open("/tmp/Result0007.doc");
    EXPECT_TRUE(box.shown().empty());
    ask = true;
    // The answer is prepared before the open that asks for it.
    box.answer(App::MsgAnswer::No);
    viewer.open("/tmp/Result0008.doc");
    box.answer(App::MsgAnswer::Yes);
    viewer.open("/tmp/Result0009.doc");
    // 0007 passes unasked and 0009 after Yes, while 0008 is held back by No. Two questions were
    // therefore shown, and the first names 0008 without its folder.
    EXPECT_EQ(inner.opened, (QStringList{"/tmp/Result0007.doc", "/tmp/Result0009.doc"}));
    ASSERT_EQ(box.shown().size(), 2u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("Документ сохранён: Result0008.doc\n"))
        << box.shown()[0].text.toStdString();
}

} // namespace

namespace {

// Covers texts that parse and texts that must be given up as a whole. Where parsing succeeds,
// writing the pairs out and parsing them again must give the same pairs.
TEST(ConnectionText, shouldReadAndWriteKeywordPairsAsLibpqDoes)
{
    const struct {
        const char *name;
        QString text;
        std::optional<QList<QPair<QString, QString>>> pairs;
    } cases[] = {
        {"plain", "host=db port=5432 dbname=kerlan",
         QList<QPair<QString, QString>>{{"host", "db"}, {"port", "5432"}, {"dbname", "kerlan"}}},
        {"blanksAroundEquals", "host = db  user= desk1",
         QList<QPair<QString, QString>>{{"host", "db"}, {"user", "desk1"}}},
        {"quotedWithEscapes", "application_name='Kerlan \\'1\\' \\\\ x'",
         QList<QPair<QString, QString>>{{"application_name", "Kerlan '1' \\ x"}}},
        {"emptyQuoted", "sslmode=''", QList<QPair<QString, QString>>{{"sslmode", ""}}},
        {"uri", "postgresql://db/kerlan", std::nullopt},
        {"unclosedQuote", "host='db", std::nullopt},
        {"keywordWithoutValue", "host", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = Settings::parseConnectionText(c.text);
        EXPECT_EQ(parsed, c.pairs);
        if (parsed) {
            // Compares pairs and not texts, because blanks around an equals sign or needless
            // quotes need not come back.
            EXPECT_EQ(Settings::parseConnectionText(Settings::composeConnectionText(*parsed)), parsed);
        }
    }
}

TEST_F(SettingsTest, shouldEditHostPortAndDatabaseOfTheConnectionTextKeepTheRestAndDropAPassword)
{
    {
        auto s = settings();
        // Here the password stands inside the connection text, not under its own key, and there is
        // no port, so the server field must show the bare host.
        s.setValue(Settings::kServerKey, "host=old.local dbname=k2025 user=desk1 password=secret sslmode=require");
        s.sync();
    }
    auto s = settings();
    Options::SettingsForm form(s, box);
    EXPECT_EQ(form.stored().server, "old.local");
    EXPECT_EQ(form.stored().serverDatabase, "k2025");
    EXPECT_TRUE(form.stored().storedPassword);
    EXPECT_TRUE(form.storedServerNote().contains("записан пароль; при сохранении он будет удалён"))
        << form.storedServerNote().toStdString();
    DeskSettings d = form.stored();
    // One field carries host and port: db.priem.local:6432 becomes host=db.priem.local port=6432.
    // The new port lands right after the host, the password pair disappears, and user and sslmode
    // keep their places.
    d.server = "db.priem.local:6432";
    d.serverDatabase = "kerlan_2026";
    ASSERT_TRUE(form.save(d));
    EXPECT_EQ(settings().value(Settings::kServerKey).toString(),
              "host=db.priem.local port=6432 dbname=kerlan_2026 user=desk1 sslmode=require");
    // Reads the login by a separate function, to show that the connection string obtained from the
    // store is the rewritten one.
    const auto login = Settings::readServerLogin(program(), iniFile());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->connectionString, "host=db.priem.local port=6432 dbname=kerlan_2026 user=desk1 sslmode=require");
    // The form must take in its own save: the password mark and the note about it are gone without
    // opening a new form.
    EXPECT_FALSE(form.stored().storedPassword);
    EXPECT_TRUE(form.storedServerNote().isEmpty());

    // A text the window cannot take apart is named and kept while no server is typed.
    {
        auto unreadable = settings();
        // The URI form is not a list of keyword pairs, so it cannot be split into fields. The note
        // must quote it in full, since the fields cannot show it.
        unreadable.setValue(Settings::kServerKey, "postgresql://desk1@db.priem.local/k2026");
        unreadable.sync();
    }
    auto again = settings();
    Options::SettingsForm other(again, box);
    EXPECT_TRUE(other.storedServerNote().contains("«postgresql://desk1@db.priem.local/k2026»"))
        << other.storedServerNote().toStdString();
}

} // namespace
