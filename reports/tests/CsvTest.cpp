// CSV files as spreadsheets in a Russian locale read them, checked by an independent reader.

#include "ReportsFixture.h"
#include "errors/Error.h"
#include "reports/Csv.h"
#include "reports/RegisterCsv.h"
#include "word/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

#include <gtest/gtest.h>

using namespace ReportsTest;

namespace {

// One field and the line csvLine must make of it alone; name only labels a failing case in the
// test output.
struct FieldCase {
    const char *name;
    QString field;
    QString line;
};

// Two rules meet here. A separator, quote or line break puts the field in quotes with inner quotes
// doubled, and a text that would start a formula gets a leading apostrophe. =HYPERLINK("x") needs
// both. A dash alone and the number -12,5 stay as they are, while -1+A1 is a formula and gets the
// apostrophe.
TEST(Csv, shouldQuoteOnlyWhatASpreadsheetWouldMisread)
{
    const FieldCase cases[] = {
        {"plain", "Иванова", "Иванова"},
        {"empty", "", ""},
        {"separator", "Иванова; Мария", "\"Иванова; Мария\""},
        {"quote", "ООО \"Ромашка\"", "\"ООО \"\"Ромашка\"\"\""},
        {"lineBreak", "две\nстроки", "\"две\nстроки\""},
        {"formula", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"plusAndAt", "+7", "'+7"},
        {"placeholderDash", "-", "-"},
        {"negativeNumber", "-12,5", "-12,5"},
        {"dashFormula", "-1+A1", "'-1+A1"},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Reports::csvLine({c.field}), c.line);
    }
    // An empty field still keeps its separators, so three fields always give two semicolons and
    // later columns do not shift.
    EXPECT_EQ(Reports::csvLine({"a", "", "b"}), "a;;b");
}

TEST(Csv, shouldBeReadBackAsTheSameColumns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("таблица.csv");
    const QList<QStringList> rows{
        {"Фамилия", "Имя", "Балл"}, {"Иванова; Мария", "ООО \"Ромашка\"", "187"}, {"Ёлкин", "две\nстроки", ""}};
    ASSERT_EQ(Reports::writeCsvFile(path, rows), "");
    EXPECT_EQ(readCsvWithPython(path), rows);

    // The raw bytes are checked as well, because the Python reader accepts a file with or without
    // the byte order mark and with other line ends, so the round trip alone would not notice a
    // change in either.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

#ifdef Q_OS_LINUX
// A full disk (a small memory file system) while a document or a table is written: the message says
// so and names the folder, and nothing is left behind.
TEST(Csv, aFullDiskIsNamedForADocumentAndATable)
{
    QTemporaryDir dir;
    const QString small = dir.filePath("small");
    ASSERT_TRUE(QDir().mkpath(small));
    // Mounting needs rights an ordinary user lacks; the test is then skipped, not failed.
    if (mount("tmpfs", small.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no right to mount a small file system here";
    // A row takes 86 bytes in UTF-8 (81 of text, three separators, two for the line end), so 5000
    // rows need about 430,000 bytes against the 65,536 available. The document below, at 1 << 20
    // bytes, does not fit either.
    const QList<QStringList> rows(5000, QStringList{"Фамилия", "Имя", "Отчество", "Экономический факультет"});
    const QString csv = Reports::writeCsvFile(small + "/таблица.csv", rows);
    QString document;
    // writeCsvFile returns its failure as text, whereas saveDocumentFile throws; both messages are
    // collected so that one loop can check them.
    try {
        Word::saveDocumentFile(small + "/Result0001.doc", std::vector<std::uint8_t>(1 << 20, 1));
    } catch (const Errors::Error &e) {
        document = QString::fromStdString(e.description());
    }
    // Listed before the unmount, which would uncover the empty folder beneath and make this check
    // pass whatever was left. Hidden includes temporary files whose names begin with a dot.
    const QStringList left = QDir(small).entryList(QDir::Files | QDir::Hidden);
    // Unmounted before any check of the results, and before QTemporaryDir removes the folder,
    // which it could not do with a file system mounted in it.
    umount(small.toLocal8Bit().constData());
    for (const QString &said : {csv, document}) {
        EXPECT_TRUE(said.contains("на диске нет места")) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(small))) << said.toStdString();
    }
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}
#endif

TEST(Csv, shouldNameTheFileThatCannotBeCreated)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("нет такой папки/таблица.csv");
    const QString failure = Reports::writeCsvFile(missing, {{"a"}});
    EXPECT_TRUE(failure.startsWith("Не удалось создать файл")) << failure.toStdString();
    EXPECT_TRUE(failure.contains(missing));
}

} // namespace

namespace {

// GoogleTest makes a new object for each test, so each starts with its own database, state and
// message box.
struct RegisterCsvTest : ::testing::Test, ReportsFixture {};

TEST_F(RegisterCsvTest, shouldSaveTheCurrentRegisterWithCodesAndTheirNames)
{
    add({"Алиева", "Айгуль", "Маратовна", 187, 2, 21, 2, 2, 1, 2});
    // The awkward row: a separator in the family name, a score of 0, no faculty, and specialty
    // code 99, which has no entry in the reference table.
    add({"Бекова; мл.", "Имя", "Отчество", 0, std::nullopt, 99, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt});
    add({"Другая", "Имя", "Отчество", 150, 1, 11});
    // The lower-case pattern has to find "Бекова", and faculty 2 brings in "Алиева"; "Другая", in
    // faculty 1, matches neither. With the header that makes three rows.
    state.session.sqlAbitur = "select * from abitur where abitur.family like 'б%' or kod_fac=2 order by abitur.kod_id;";
    QTemporaryDir dir;
    const QString path = dir.filePath("реестр.csv");
    ASSERT_EQ(Reports::saveRegisterCsv(state.cnBase, state.session.sqlAbitur, path), "");

    const QList<QStringList> rows = readCsvWithPython(path);
    ASSERT_EQ(rows.size(), 3);
    // Key, three names and score make 5 columns, faculty code and name 7, specialty code, cipher
    // and name 10, and four further pairs of code and name 18.
    EXPECT_EQ(rows[0].size(), 18);
    EXPECT_EQ(rows[0].mid(0, 7),
              (QStringList{"Код", "Фамилия", "Имя", "Отчество", "Балл", "Код факультета", "Факультет"}));
    EXPECT_EQ(rows[1], (QStringList{"1", "Алиева", "Айгуль", "Маратовна", "187", "2", "Экономический", "21", "080105",
                                    "Финансы и кредит", "2", "кырг", "2", "заочная", "1", "бюджет", "2", "15-к"}));
    // A missing code leaves both its cells empty, an unknown one is still written with its names
    // empty, and the score 0 appears as "0", distinct from no value.
    EXPECT_EQ(rows[2], (QStringList{"2", "Бекова; мл.", "Имя", "Отчество", "0", "", "", "99", "", "", "", "", "", "",
                                    "", "", "", ""}));
}

TEST_F(RegisterCsvTest, shouldTellAFailingQueryAndWriteNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("реестр.csv");
    const QString failure = Reports::saveRegisterCsv(state.cnBase, "select * from nowhere;", path);
    EXPECT_TRUE(failure.startsWith("Список не сохранён: ")) << failure.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

namespace {

TEST_F(RegisterCsvTest, shouldAskWhereAndSayHowManyWereSaved)
{
    add({"Алиева"});
    QTemporaryDir dir;
    QString suggested;
    const QString path = dir.filePath("список.csv");
    // The prompt is handed the suggested path and returns the chosen one; the two differ here,
    // which shows that the file goes where the user said.
    Reports::saveRegisterCsvAsked(state.cnBase, App::kDefaultSqlAbitur, dir.path(), box, [&](const QString &s) {
        suggested = s;
        return path;
    });
    EXPECT_EQ(suggested, QDir(dir.path()).filePath("Абитуриенты.csv"));
    EXPECT_EQ(box.texts(), QStringList{"Список сохранён (абитуриентов: 1):\n" + QDir::toNativeSeparators(path)});
    EXPECT_EQ(readCsvWithPython(path).size(), 2);

    box.clear();
    // A prompt that returns no path stands for a cancelled dialog: nothing is reported, not even a
    // count.
    Reports::saveRegisterCsvAsked(state.cnBase, App::kDefaultSqlAbitur, dir.path(), box,
                                  [](const QString &) { return QString(); });
    EXPECT_TRUE(box.shown().empty());
}

} // namespace
