// The ranked lists published as a folder for the website, read back as a browser's parser and
// Debian's tidy read them, on both backends.
#include "app/ProgramState.h"
#include "publish/Publication.h"
#include "publish/PublishWindow.h"
#include "reports/Csv.h"
#include "reports/RankedListModel.h"
#include "reports/ReportQueries.h"
#include "settings/InstallationSettings.h"
#include "store/Error.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"
#include "word/tests/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

using Publish::NameStyle;

namespace {

// The fixed time handed to each publication here, so that folder names can be predicted: it gives
// "2027-01-02_10-15-00".
const QDateTime kMade(QDate(2027, 1, 2), QTime(10, 15, 0));

// A page as the tests look at it: parsed as XML (the pages are written so that they read as
// such), with the attributes and texts a check needs.
struct Page {
    // Stays false when the file cannot be opened, so a missing page fails the same check as a
    // malformed one, with the reason in error.
    bool parsed = false;
    QString error, lang;
    int scripts = 0, styleSheets = 0, headerCells = 0, headerCellsWithScope = 0;
    QList<QStringList> rows; // the cells of every body row, as text
    QStringList links;
};

Page readPage(const QString &path)
{
    QFile file(path);
    Page page;
    if (!file.open(QIODevice::ReadOnly)) {
        page.error = file.errorString();
        return page;
    }
    QByteArray bytes = file.readAll();
    bytes.replace("<!DOCTYPE html>", ""); // the one line of HTML5 an XML reader does not take
    QXmlStreamReader xml(bytes);
    // inBody keeps the heading rows out of rows; inCell keeps the white space between tags out of
    // the cell texts.
    bool inBody = false, inCell = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const QString name = xml.name().toString();
        if (xml.isStartElement()) {
            if (name == QLatin1String("html"))
                page.lang = xml.attributes().value(QLatin1String("lang")).toString();
            else if (name == QLatin1String("script"))
                ++page.scripts;
            else if (name == QLatin1String("link") &&
                     xml.attributes().value(QLatin1String("rel")) == QLatin1String("stylesheet"))
                ++page.styleSheets;
            else if (name == QLatin1String("a"))
                page.links << xml.attributes().value(QLatin1String("href")).toString();
            else if (name == QLatin1String("tbody"))
                inBody = true;
            else if (inBody && name == QLatin1String("tr"))
                page.rows.append(QStringList());
            // Stands apart from the chain above so that a th counts wherever it is, in the table's
            // head or in a body row. hasAttribute adds 1 or 0, so the two counts agree only when
            // each th has a scope.
            if (name == QLatin1String("th")) {
                ++page.headerCells;
                page.headerCellsWithScope += xml.attributes().hasAttribute(QLatin1String("scope"));
            }
            if (inBody && (name == QLatin1String("td") || name == QLatin1String("th"))) {
                // Relies on the tr start having appended a row already. The cell begins empty, so
                // a cell without text still holds its place in the row.
                page.rows.last().append(QString());
                inCell = true;
            }
        } else if (xml.isEndElement()) {
            if (name == QLatin1String("tbody"))
                inBody = false;
            // Only the end of the cell itself stops the gathering, so text inside an element
            // nested in the cell, such as a link, belongs to it too.
            if (name == QLatin1String("td") || name == QLatin1String("th"))
                inCell = false;
        } else if (xml.isCharacters() && inCell) {
            // Appended, not assigned: the reader may hand over one cell's text in several pieces,
            // for instance around a nested element.
            page.rows.last().last() += xml.text().toString();
        }
    }
    // An XML error also ends the loop above, so a malformed page keeps the rows read up to that
    // point and is told apart only here.
    page.parsed = !xml.hasError();
    page.error = xml.errorString();
    return page;
}

// tidy's verdict on a page: its exit status (0 clean, 1 warnings, 2 errors) and what it said.
WordTest::ProcessResult tidy(const QString &path)
{
    // With -e tidy reports its findings without printing the corrected page, and -q leaves out its
    // general remarks. The program has to be installed where it can be started by name.
    return WordTest::runProcess(QStringLiteral("tidy"), {QStringLiteral("-e"), QStringLiteral("-q"), path});
}

struct PublicationTest : ::testing::Test {
    PublicationTest() { db.open(cn); }

    void add(const char *family, const char *name, const char *otch, int score, int spec, int form = 1, int oplat = 1)
    {
        // The faculty is derived from the specialty by integer division: 21 gives faculty 2, 11
        // gives 1. kod_otdel and kod_idp are 1 for each applicant, so lists differ by specialty,
        // form and payment alone.
        cn.execute("INSERT INTO abitur (kod_fac, kod_spec, family, name, otch, kod_otdel, kod_form, kod_oplat, kod_idp,"
                   " kol_bal) VALUES (?, ?, ?, ?, ?, 1, ?, ?, 1, ?)",
                   {spec / 10, spec, family, name, otch, form, oplat, score});
    }
    // The ranked-list CSV as the statistics window saves it, for the same list.
    QByteArray rankedCsv(const Reports::RankedChoice &choice)
    {
        // Goes through the model and the CSV writer directly and not through Publish, which gives
        // the tests an independent file to compare a published CSV with.
        Reports::RankedListModel model;
        model.refresh(cn, Reports::scopeSource(Reports::Scope::Register, QString()), choice);
        const QString path = out.filePath("ranked.csv");
        EXPECT_EQ(Reports::writeCsvFile(path, Reports::modelRows(model)), QString());
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    static QByteArray contents(const QString &path)
    {
        // A file that cannot be opened reads as empty, so a check that something is absent or
        // small needs another one showing that the file exists.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared before cn, so the connection is destroyed before the database it was opened on.
    TestSupport::TestDatabase db{0};
    Store::Connection cn;
    QTemporaryDir out;
};

// The applicants make three lists: four people in specialty 21, form 1, payment 1; one in form 2
// of the same specialty; one in specialty 11 with payment 2. The applicant without a form has the
// highest score, 300, and would head a list if wrongly admitted.
TEST_F(PublicationTest, shouldPublishEveryListInTheDocumentsOrderAsValidPages)
{
    add("Петров", "Иван", "Сергеевич", 240, 21);
    add("Ёлкин", "Пётр", "Иванович", 250, 21);
    add("Елкина", "Анна", "", 240, 21);                // equal scores: by surname, ё as е
    add("<b>Смит & сыновья</b>", "Джон", "", 200, 21); // markup stays text
    add("Заочников", "Олег", "Олегович", 180, 21, 2);
    add("Контрактова", "Вера", "Павловна", 190, 11, 1, 2);
    cn.execute("INSERT INTO abitur (kod_fac, kod_spec, family, name, otch, kod_otdel, kod_oplat, kod_idp, kol_bal)"
               " VALUES (2, 21, 'Безформы', 'Нет', 'Нет', 1, 1, 1, 300)"); // no form of study: on no list

    // The folder "site" does not exist yet; publishing has to create it as well as the dated
    // folder inside.
    const Publish::Published published = Publish::publish(cn, out.filePath("site"), NameStyle::Initials, kMade);
    EXPECT_EQ(published.folder, QDir(out.filePath("site")).filePath("2027-01-02_10-15-00"));
    EXPECT_EQ(published.lists, 3);
    const QDir folder(published.folder);
    // Two files for each of the three lists, plus the index and the style sheet, make eight. The
    // comparison is exact, so a stray extra file fails it too.
    EXPECT_EQ(
        folder.entryList(QDir::Files, QDir::Name),
        QStringList({"index.html", "spec11-form1-oplat2.csv", "spec11-form1-oplat2.html", "spec21-form1-oplat1.csv",
                     "spec21-form1-oplat1.html", "spec21-form2-oplat1.csv", "spec21-form2-oplat1.html", "style.css"}));
    EXPECT_LT(contents(folder.filePath("style.css")).size(), 2000);

    for (const QString &name : folder.entryList({"*.html"}, QDir::Files)) {
        const Page page = readPage(folder.filePath(name));
        EXPECT_TRUE(page.parsed) << name.toStdString() << ": " << page.error.toStdString();
        EXPECT_EQ(page.lang, "ru") << name.toStdString();
        EXPECT_EQ(page.scripts, 0) << name.toStdString();
        EXPECT_EQ(page.styleSheets, 1) << name.toStdString();
        // Without this, a page with no header cells would pass the next comparison as 0 equal to
        // 0.
        EXPECT_GT(page.headerCells, 0) << name.toStdString();
        EXPECT_EQ(page.headerCellsWithScope, page.headerCells) << name.toStdString();
        const WordTest::ProcessResult checked = tidy(folder.filePath(name));
        // Only status 0 is accepted, so a mere warning from tidy fails the page.
        EXPECT_EQ(checked.exitCode, 0) << name.toStdString() << ": " << checked.err.toStdString();
    }

    const Page index = readPage(folder.filePath("index.html"));
    // The fourth cell is the number of applicants on the list: 4, not 5, for specialty 21 in form
    // 1, as the applicant without a form is left out.
    EXPECT_EQ(index.rows, QList<QStringList>({{"050301 Русский язык и литература", "дневная", "контракт", "1", "CSV"},
                                              {"080105 Финансы и кредит", "дневная", "бюджет", "4", "CSV"},
                                              {"080105 Финансы и кредит", "заочная", "бюджет", "1", "CSV"}}));
    EXPECT_TRUE(index.links.contains("spec21-form1-oplat1.html"));
    EXPECT_TRUE(index.links.contains("spec21-form1-oplat1.csv"));
    EXPECT_TRUE(contents(folder.filePath("index.html"))
                    .contains("<time datetime=\"2027-01-02T10:15:00\">02.01.2027 10:15</time>"));

    const Page list = readPage(folder.filePath("spec21-form1-oplat1.html"));
    // Equal scores get consecutive places, 2 and 3, not a shared one, and a missing patronymic
    // adds no initial. The last name comes back with its <b> as text; unescaped, it would have
    // been read as an element and vanished from the cell.
    EXPECT_EQ(list.rows, QList<QStringList>({{"1", "Ёлкин П. И.", "250"},
                                             {"2", "Елкина А.", "240"},
                                             {"3", "Петров И. С.", "240"},
                                             {"4", "<b>Смит & сыновья</b> Д.", "200"}}));
    EXPECT_TRUE(list.links.contains("index.html"));
}

// The CSV beside each page is the ranked-list CSV of the statistics window: with full names the
// same file, otherwise the same rows with the names as the pages show them.
TEST_F(PublicationTest, shouldWriteTheRankedListCsvWithTheNamesAsThePagesShowThem)
{
    add("Ёлкин", "Пётр", "Иванович", 250, 21);
    add("Петров", "Иван", "Сергеевич", 240, 21);
    const QByteArray ranked = rankedCsv({21, 1, 1});
    // Each style publishes into a destination named after its own setting, which keeps
    // publications made at the same kMade apart.
    const auto published = [&](NameStyle style) {
        const QString folder = Publish::publish(cn, out.filePath(Publish::settingOf(style)), style, kMade).folder;
        return contents(QDir(folder).filePath("spec21-form1-oplat1.csv"));
    };
    EXPECT_EQ(published(NameStyle::FullName), ranked);

    QByteArray initials = ranked;
    initials.replace(";Пётр;Иванович;", ";П.;И.;").replace(";Иван;Сергеевич;", ";И.;С.;");
    // Shows that a replacement really took hold; if neither pattern matched, the comparison below
    // would expect full names.
    EXPECT_NE(initials, ranked);
    EXPECT_EQ(published(NameStyle::Initials), initials);

    const QByteArray numbers = published(NameStyle::RegisterNumber);
    EXPECT_TRUE(numbers.startsWith("\xEF\xBB\xBFМесто;Номер;Балл\r\n")) << numbers.toStdString();
    EXPECT_FALSE(numbers.contains("Ёлкин"));
    EXPECT_FALSE(numbers.contains("Петров"));
    // One line end for the heading and one for each of the two applicants, the last line included.
    EXPECT_EQ(numbers.count("\r\n"), 3);
}

TEST(PublishedNames, shouldShowWhatTheSettingAllows)
{
    // The second number, 4711, is what RegisterNumber shows, not the place 1. The lower-case first
    // name shows that an initial is capitalised while a full name stays as stored.
    const Reports::RankedListModel::Entry e{1, 4711, "Салтыков-Щедрин", "михаил", "Евграфович", 200};
    const Reports::RankedListModel::Entry noPatronymic{2, 12, "Смит", "Джон", "", 190};
    const struct {
        QString setting;
        NameStyle style;
        QString shown, shownWithout;
    } cases[] = {
        {"", NameStyle::Initials, "Салтыков-Щедрин М. Е.", "Смит Д."},
        {"initials", NameStyle::Initials, "Салтыков-Щедрин М. Е.", "Смит Д."},
        {"something else", NameStyle::Initials, "Салтыков-Щедрин М. Е.", "Смит Д."},
        {"full", NameStyle::FullName, "Салтыков-Щедрин михаил Евграфович", "Смит Джон"},
        {" Number ", NameStyle::RegisterNumber, "4711", "12"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Publish::nameStyleOf(c.setting), c.style) << c.setting.toStdString();
        EXPECT_EQ(Publish::publishedName(e, c.style), c.shown) << c.setting.toStdString();
        EXPECT_EQ(Publish::publishedName(noPatronymic, c.style), c.shownWithout) << c.setting.toStdString();
    }
    // What settingOf() writes must be read back by nameStyleOf() as the same style, or a stored
    // choice would change on the next reading.
    for (NameStyle style : {NameStyle::Initials, NameStyle::FullName, NameStyle::RegisterNumber})
        EXPECT_EQ(Publish::nameStyleOf(Publish::settingOf(style)), style);
}

TEST_F(PublicationTest, shouldNeverReplaceAnEarlierPublicationAndLeaveNothingWhenItFails)
{
    add("Петров", "Иван", "Сергеевич", 240, 21);
    const QString site = out.filePath("site");
    const QString first = Publish::publish(cn, site, NameStyle::Initials, kMade).folder;
    const QByteArray firstPage = contents(QDir(first).filePath("spec21-form1-oplat1.html"));
    // Gives the second publication different content, so an overwritten first page could not pass
    // for the old one.
    cn.execute("UPDATE abitur SET kol_bal = 100");
    const QString second = Publish::publish(cn, site, NameStyle::Initials, kMade).folder;
    EXPECT_EQ(second, first + "-2");
    EXPECT_EQ(contents(QDir(first).filePath("spec21-form1-oplat1.html")), firstPage);
    EXPECT_TRUE(contents(QDir(second).filePath("spec21-form1-oplat1.html")).contains(">100<"));

    // A destination that is a file: the cause named, no folder made.
    QFile blocker(out.filePath("a-file"));
    // The file must exist beforehand; otherwise publishing would simply create a folder of that
    // name.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        Publish::publish(cn, out.filePath("a-file"), NameStyle::Initials, kMade);
        ADD_FAILURE() << "published into a file";
    } catch (const Store::Error &error) {
        EXPECT_TRUE(QString::fromStdString(error.description()).startsWith("Не удалось опубликовать списки в "))
            << error.description();
    }
    // Hidden entries are listed too, so a working folder left behind under a dotted name would be
    // noticed.
    EXPECT_EQ(QDir(site).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"2027-01-02_10-15-00", "2027-01-02_10-15-00-2"}));
}

// The window keeps the folder and the choice of names as the installation's settings, which the
// scheduled command reads too, and says where the publication went.
TEST_F(PublicationTest, shouldPublishFromTheWindowWithTheInstallationsSettings)
{
    add("Петров", "Иван", "Сергеевич", 240, 21);
    App::ProgramState state;
    // The window publishes through the state's own connection, opened on the same test database
    // that add() fills through cn.
    db.open(state.cnBase);
    state.programFolder = out.filePath("program");
    TestSupport::ScriptedMessageBox box;
    const QString ini = out.filePath("settings.ini");
    {
        // Stores the choice of names but no folder, which is why the first click below only asks
        // for one. The inner scope ends this object before the window reads the file.
        Settings::InstallationSettings settings(state.programFolder, ini);
        settings.setValue(Publish::kNamesKey, "number");
        settings.sync();
    }
    Publish::PublishWindow window(state, box, [] { return kMade; });
    window.setSettingsFile(ini);
    EXPECT_TRUE(window.findChild<QRadioButton *>("optNumber")->isChecked());
    window.findChild<QPushButton *>("cmdPublish")->click();
    EXPECT_EQ(box.texts(), QStringList{"Укажите папку, в которую публиковать списки."});

    window.findChild<QLineEdit *>("txtFolder")->setText(out.filePath("site"));
    window.findChild<QRadioButton *>("optFull")->setChecked(true);
    window.findChild<QPushButton *>("cmdPublish")->click();
    const QString folder = QDir(out.filePath("site")).filePath("2027-01-02_10-15-00");
    // Has to stop the test on a mismatch, since the next line reads the second text. The first
    // message is still in the list, hence 2.
    ASSERT_EQ(box.texts().size(), 2);
    EXPECT_EQ(box.texts()[1], "Списки опубликованы (1) в папке " + QDir::toNativeSeparators(folder) + ".");
    EXPECT_TRUE(contents(QDir(folder).filePath("spec21-form1-oplat1.html")).contains("Петров Иван Сергеевич"));
    // A new object on the same INI file, so the values come from what the window stored: "full"
    // has replaced "number".
    const Settings::InstallationSettings settings(state.programFolder, ini);
    EXPECT_EQ(settings.value(Publish::kNamesKey).toString(), "full");
    EXPECT_EQ(settings.value(Publish::kFolderKey).toString(), out.filePath("site"));
}

} // namespace
