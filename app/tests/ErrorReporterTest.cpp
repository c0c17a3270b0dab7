/*
 * Runs the error reporter against a message box that records what it is shown, so the wording,
 * icon, title and buttons can be compared exactly. One test feeds MyError a table of error numbers
 * and expects one box for each. The other lets runEachStep go through five steps, two of which
 * throw, and checks that the rest still run and that both failures reach the box through
 * reportThroughMyError.
 */
#include "app/ErrorReporter.h"
#include "app/ProgramState.h"
#include "testsupport/ScriptedMessageBox.h"

#include <gtest/gtest.h>

using namespace App;

namespace {

// Must stay above the constants below: they are built from it in order of declaration when the
// file is initialised.
const QString CRLF = "\r\n";
const QString kRefused = "Неверное имя учётной записи или пароль рабочей группы." + CRLF +
                         "Проверьте учётную запись в настройках программы " + CRLF +
                         "(kerlan-initdb --save-settings записывает её заново). " + CRLF;
const QString kNotConnected =
    "База данных не подключена; причина названа " + CRLF + "в первом сообщении при запуске программы. " + CRLF;

// Builds the closing block that the known error numbers share: the code, a fixed heading, the
// description and then the source with no line end after it. Expected texts compare whole, so a
// change of one space or line end in the reporter has to be repeated here.
QString detail(const QString &n, const QString &d, const QString &s)
{
    return "Дополнительная информация: " + CRLF + "Код ошибки " + n + CRLF + "Описание причины возникновения ошибки" +
           CRLF + d + CRLF + s;
}

TEST(ErrorReporterTest, choosesTheMessageAndIconByNumber)
{
    // A number the reporter does not know gives number, description and source joined by single
    // spaces, so 5 with two empty pieces is "5" followed by two spaces. Number 0 takes the same
    // path.
    struct Case {
        const char *name;
        std::int32_t number;
        std::string description, source;
        QString text;
        MsgIcon icon;
    } cases[] = {
        {"login refused", -2147217843, "Нет доступа", "Kerlan.Store",
         kRefused + detail("-2147217843", "Нет доступа", "Kerlan.Store"), MsgIcon::Critical},
        {"connection closed", 3709, "Закрыто", "src",
         "Невозможно произвести считывание записей из базы." + CRLF + kNotConnected + detail("3709", "Закрыто", "src"),
         MsgIcon::Critical},
        {"record set closed", 3704, "d", "s", detail("3704", "d", "s"), MsgIcon::Critical},
        {"empty field", 94, "Null", "s",
         "Поле записи пустое." + CRLF + "Внеситете нужную запись. " + CRLF + detail("94", "Null", "s"),
         MsgIcon::Information},
        {"number zero", 0, "desc", "src", "Неопознаная ошибка" + CRLF + "0 desc src", MsgIcon::Critical},
        {"unknown number", 3021, "Нет записи", "ADO", "Неопознаная ошибка" + CRLF + "3021 Нет записи ADO",
         MsgIcon::Critical},
        {"empty description and source", 3704, "", "", detail("3704", "", ""), MsgIcon::Critical},
        {"unknown with empty pieces", 5, "", "", "Неопознаная ошибка" + CRLF + "5  ", MsgIcon::Critical},
    };
    for (const auto &c : cases) {
        TestSupport::ScriptedMessageBox box;
        const std::int32_t errNum = c.number;
        MyError(box, errNum, Store::Error(c.number, c.description, c.source));
        // ASSERT rather than EXPECT, because the lines below index the first box.
        ASSERT_EQ(box.shown().size(), 1u) << c.name;
        EXPECT_EQ(box.shown()[0].text, c.text) << c.name;
        EXPECT_EQ(box.shown()[0].title, "Kerlan") << c.name;
        EXPECT_EQ(box.shown()[0].icon, c.icon) << c.name;
        EXPECT_EQ(box.shown()[0].buttons, MsgButtons::Ok) << c.name;
    }
}

TEST(ErrorReporterTest, stepsResumeAfterAFailureAndReportThroughErrNum)
{
    ProgramState state;
    TestSupport::ScriptedMessageBox box;
    std::vector<int> ran;
    // Steps 2 and 4 throw, one a Store::Error and one a foreign exception, so ran ends as 1, 3, 5
    // and two boxes are shown.
    runEachStep(reportThroughMyError(state, box), {
                                                      [&] { ran.push_back(1); },
                                                      [&] { throw Store::Error(3704, "closed", "rs"); },
                                                      [&] { ran.push_back(3); },
                                                      [&] { throw std::runtime_error("foreign"); },
                                                      [&] { ran.push_back(5); },
                                                  });
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 5}));
    ASSERT_EQ(box.shown().size(), 2u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("Дополнительная информация: "));
    EXPECT_TRUE(box.shown()[1].text.contains("Непредвиденная ошибка программы."));
    // The foreign exception's own text is kept from the user; the box carries a general sentence
    // and the ProviderError number instead.
    EXPECT_FALSE(box.shown()[1].text.contains("foreign"));
    EXPECT_TRUE(box.shown()[1].text.contains(QString::number(Store::ErrorNumber::ProviderError)));
    EXPECT_EQ(plainErrorText(Store::Error(3021, "Нет", "ADO")), "3021 Нет ADO");
}

} // namespace
