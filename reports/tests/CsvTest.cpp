// CSV files as spreadsheets in a Russian locale read them, checked by an independent reader.

#include "ReportsFixture.h"

#include "reports/Csv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ReportsTest;

namespace {

struct FieldCase {
    const char *name;
    QString field;
    QString line;
};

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
    EXPECT_EQ(Reports::csvLine({"a", "", "b"}), "a;;b");
}

TEST(Csv, shouldBeReadBackAsTheSameColumns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("таблица.csv");
    const QList<QStringList> rows{{"Фамилия", "Имя", "Балл"},
                                  {"Иванова; Мария", "ООО \"Ромашка\"", "187"},
                                  {"Ёлкин", "две\nстроки", ""}};
    ASSERT_EQ(Reports::writeCsvFile(path, rows), "");
    EXPECT_EQ(readCsvWithPython(path), rows);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

TEST(Csv, shouldNameTheFileThatCannotBeCreated)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("нет такой папки/таблица.csv");
    const QString failure = Reports::writeCsvFile(missing, {{"a"}});
    EXPECT_TRUE(failure.startsWith("Не удалось создать файл")) << failure.toStdString();
    EXPECT_TRUE(failure.contains(missing));
}

} // namespace
