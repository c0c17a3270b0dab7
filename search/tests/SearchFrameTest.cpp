#include "search/Queries.h"
#include "search/SurnameSearch.h"
#include "search/tests/RegisterWindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QTest>

using SearchTests::RegisterWindowTest;

namespace {

using SearchFrameTest = RegisterWindowTest;

TEST_F(SearchFrameTest, frameCarriesItsControls)
{
    auto *frame = child<QGroupBox>("Frame1");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), "Поиск");
    EXPECT_EQ(frame->findChild<QLabel *>("Label9")->text(), "Фа&милия");
    auto *field = frame->findChild<QLineEdit *>("txtFamilyF");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->accessibleName(), "Фамилия для поиска");
    auto *chk = frame->findChild<QCheckBox *>("chkFind");
    ASSERT_NE(chk, nullptr);
    EXPECT_EQ(chk->text(), "Рас&ширенный поиск");
    EXPECT_EQ(chk->toolTip(), "Помогает если вы не знаете фамилию");
    EXPECT_FALSE(chk->isChecked());
    EXPECT_EQ(chk->accessibleName(), "Расширенный поиск");
    EXPECT_EQ(frame->findChild<QPushButton *>("cmdFind")->text(), "&Найти");
    EXPECT_EQ(frame->findChild<QPushButton *>("cmdSbros")->text(), "&Сброс");
    for (QWidget *w : frame->findChildren<QWidget *>())
        EXPECT_TRUE(frame->rect().contains(w->geometry())) << w->objectName().toStdString();
}

// Enter in the search field runs "Найти" in either mode; it never starts an add there. Elsewhere
// Enter still presses the window's default button.
TEST_F(SearchFrameTest, enterInTheSearchFieldRunsTheSearch)
{
    auto *field = child<QLineEdit>("txtFamilyF");
    moveTo(1);
    field->setText("Семенов");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(position(), 4); // the first of Семёнов / Семенов
    EXPECT_TRUE(child<QPushButton>("cmdAdd")->isEnabled()) << "no add started";

    field->setText("Ива");
    child<QCheckBox>("chkFind")->setChecked(true);
    QTest::keyClick(field, Qt::Key_Enter); // the keypad's Enter
    EXPECT_EQ(registerKeys().size(), 3u);
    EXPECT_TRUE(child<QPushButton>("cmdAdd")->isEnabled());
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();

    QTest::keyClick(child<QLineEdit>("txtFamily"), Qt::Key_Return);
    EXPECT_FALSE(child<QPushButton>("cmdAdd")->isEnabled()) << "Enter in a register field presses Добавить";
}

// The search field is one key away from anywhere in the window: Ctrl+F (its text selected, to be
// typed over) and the access key of its caption, Alt+М.
TEST_F(SearchFrameTest, ctrlFAndTheCaptionsAccessKeyReachTheSearchField)
{
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    auto *field = child<QLineEdit>("txtFamilyF");
    field->setText("Ива");
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Ctrl+F", Qt::Key_F, Qt::ControlModifier}, {"Alt+М", static_cast<Qt::Key>(0x041C), Qt::AltModifier}};
    for (const auto &k : keys) {
        child<QLineEdit>("txtFamily")->setFocus();
        ASSERT_FALSE(field->hasFocus());
        const QString text = k.key == Qt::Key_F ? QString() : QStringLiteral("м");
        QTest::sendKeyEvent(QTest::Press, window->focusWidget(), k.key, text, k.modifiers);
        QTest::sendKeyEvent(QTest::Release, window->focusWidget(), k.key, text, k.modifiers);
        EXPECT_TRUE(field->hasFocus()) << k.name;
        if (k.key == Qt::Key_F) {
            EXPECT_EQ(field->selectedText(), "Ива") << k.name;
        }
    }
}

TEST_F(SearchFrameTest, emptyFieldShowsTheHintInBothModesAndChangesNothing)
{
    for (bool prefix : {false, true}) {
        moveTo(3);
        box.clear();
        find(QString(), prefix);
        ASSERT_EQ(box.shown().size(), 1u) << prefix;
        const auto &shown = box.shown()[0];
        EXPECT_EQ(shown.text,
                  "Для того что бы начать поиск нужно ввести в \r\n поле <Фамилия> фамилию кого вы хотите найти.");
        EXPECT_EQ(shown.title, "Kerlan");
        EXPECT_EQ(shown.icon, App::MsgIcon::Information);
        EXPECT_EQ(shown.buttons, App::MsgButtons::Ok);
        EXPECT_EQ(state.session.sqlAbitur, App::kDefaultSqlAbitur) << prefix;
        EXPECT_EQ(position(), 3) << prefix;
    }
}

struct PrefixCase {
    const char *name;
    const char *typed;
    std::vector<int> keys;
    const char *first;
};

const PrefixCase kPrefixCases[] = {
    {"someMatch", "Иван", {1, 3, 6}, "Иванов"},
    {"lowerCaseFindsEveryCase", "иванов", {1, 3, 6}, "Иванов"},
    {"upperCaseFindsEveryCase", "ИВАНОВ", {1, 3, 6}, "Иванов"},
    {"eFindsYo", "Семен", {4, 7}, "Семёнов"},
    {"yoFindsE", "семён", {4, 7}, "Семёнов"},
    {"singleQuote", "О'Н", {5}, "О'Нил"},
    {"underscoreIsLiteral", "Ким_", {8}, "Ким_Ли"},
    {"backslash", "Ю\\", {10}, "Ю\\Ли"},
    {"percentMatchesAll", "%", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "Иванов"},
};

TEST_F(SearchFrameTest, prefixSearchNarrowsTheRegisterToTheMatchingSurnames)
{
    for (const PrefixCase &c : kPrefixCases) {
        state.session.viborFlag = true;
        const QString typed = QString::fromUtf8(c.typed);
        find(typed, true);
        EXPECT_EQ(state.session.sqlAbitur, Search::prefixSearchQuery(typed).sql) << c.name;
        EXPECT_EQ(state.session.sqlAbiturValues(), Search::prefixSearchQuery(typed).values()) << c.name;
        EXPECT_EQ(registerKeys(), c.keys) << c.name;
        EXPECT_EQ(shownFamily(), QString::fromUtf8(c.first)) << c.name;
        EXPECT_EQ(counter(), QStringLiteral("Запись: 1 из %1").arg(c.keys.size())) << c.name;
        EXPECT_TRUE(state.session.viborFlag) << c.name;
        EXPECT_FALSE(selectionLabelShown()) << c.name;
        EXPECT_TRUE(window->isVisible()) << c.name;
    }
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
}

// Nobody found is a normal outcome: one calm message, and the register keeps its set and applicant.
// What is typed is a value: with the database told to read backslashes in texts the old way, every
// search finds what it finds otherwise, and a typed condition runs nowhere.
TEST_F(SearchFrameTest, typedTextsAreValuesWhateverTheDatabaseSaysOfBackslashes)
{
    if (db.backend() != TestSupport::Backend::Server)
        GTEST_SKIP() << "only a server has the setting";
    db.exec("ALTER DATABASE " + db.serverDatabase() + " SET standard_conforming_strings = off");
    state.cnBase.close();
    db.open(state.cnBase); // a session that starts from the database's settings
    reset();
    for (const PrefixCase &c : kPrefixCases) {
        find(QString::fromUtf8(c.typed), true);
        EXPECT_EQ(registerKeys(), c.keys) << c.name;
    }
    reset();
    box.clear();
    moveTo(2);
    find("\\' or kod_id = 3 --", false);
    EXPECT_EQ(position(), 2);
    find("\\' or kod_id = 3 --", true);
    EXPECT_EQ(registerKeys().size(), 10u);
    ASSERT_EQ(box.shown().size(), 2u) << box.texts().join("\n").toStdString();
    for (const auto &shown : box.shown())
        EXPECT_TRUE(shown.text.contains("не найдены")) << shown.text.toStdString();
}

TEST_F(SearchFrameTest, prefixSearchMatchingNobodySaysSoOnceAndKeepsTheRegister)
{
    find("Ива", true); // a narrowed set first: the register must keep it
    const std::vector<int> narrowed = registerKeys();
    ASSERT_GT(narrowed.size(), 1u);
    moveTo(2);
    const QString shown = shownFamily();
    const QString query = state.session.sqlAbitur;
    box.clear();

    find("Щщщ", true);
    ASSERT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
    EXPECT_EQ(box.shown()[0].text, "Абитуриенты с фамилией, начинающейся на «Щщщ», не найдены.");
    EXPECT_EQ(box.shown()[0].icon, App::MsgIcon::Information);
    EXPECT_EQ(state.session.sqlAbitur, query);
    EXPECT_EQ(registerKeys(), narrowed);
    EXPECT_EQ(position(), 2);
    EXPECT_EQ(shownFamily(), shown);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(programEnds, 0);

    // A text far longer than any surname is quoted by its beginning: the message stays on the screen.
    box.clear();
    find(QString(32767, QChar(0x0449)), true);
    ASSERT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
    EXPECT_EQ(box.shown()[0].text,
              "Абитуриенты с фамилией, начинающейся на «" + QString(60, QChar(0x0449)) + "…», не найдены.")
        << box.shown()[0].text.left(300).toStdString();
    EXPECT_EQ(registerKeys(), narrowed);
    // The exact search with it finds nobody the same calm way: nothing moves, one message says so.
    box.clear();
    find(QString(256, QChar(0x0449)), false);
    ASSERT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
    EXPECT_EQ(box.shown()[0].text, "Абитуриенты с фамилией «" + QString(60, QChar(0x0449)) + "…» не найдены.");
    EXPECT_EQ(position(), 2);
    EXPECT_EQ(registerKeys(), narrowed);
}

TEST(NobodyFoundText, quotesASurnameWholeAndALongerTextByItsBeginning)
{
    const QString sixty(60, QLatin1Char('a'));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    const struct {
        QString searched, quoted;
    } cases[] = {
        {"Щщщ", "Щщщ"},
        {sixty, sixty},
        {sixty + "b", sixty + "…"},
        {QString(59, QLatin1Char('a')) + emoji + "b", QString(59, QLatin1Char('a')) + "…"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Search::SurnameSearch::nobodyFoundText(c.searched),
                  "Абитуриенты с фамилией, начинающейся на «" + c.quoted + "», не найдены.")
            << c.searched.toStdString();
}

struct ExactCase {
    const char *name;
    const char *typed;
    int position;
};

// Started from position 2 of the whole register; 2 means it did not move.
const ExactCase kExactCases[] = {
    {"lowerCaseCyrillic", "иванов", 1},   {"upperCaseOfALaterOne", "ИВАНОВА", 6},
    {"eFindsYo", "семенов", 4},           {"singleQuote", "о'нил", 5},
    {"underscoreIsLiteral", "ким_ли", 8}, {"prefixIsNotEnough", "Иван", 2},
    {"percentIsNoWildcardHere", "%", 2},  {"nobody", "Сидоров", 2},
};

// Nobody of the name is a normal outcome, said calmly once; the register does not move.
TEST_F(SearchFrameTest, exactSearchMovesToTheNamesakeAndKeepsTheSet)
{
    for (const ExactCase &c : kExactCases) {
        moveTo(2);
        box.clear();
        find(QString::fromUtf8(c.typed), false);
        if (c.position == 2) {
            ASSERT_EQ(box.shown().size(), 1u) << c.name;
            EXPECT_EQ(box.shown()[0].text, Search::SurnameSearch::nobodyOfThatNameText(QString::fromUtf8(c.typed)))
                << c.name;
            EXPECT_EQ(box.shown()[0].icon, App::MsgIcon::Information) << c.name;
        } else {
            EXPECT_TRUE(box.shown().empty()) << c.name << ": " << box.texts().join("\n").toStdString();
        }
        EXPECT_EQ(position(), c.position) << c.name;
        EXPECT_EQ(counter(), QStringLiteral("Запись: %1 из 10").arg(c.position)) << c.name;
        EXPECT_EQ(state.session.rsAbitur.absolutePosition(), c.position) << c.name;
        EXPECT_EQ(state.session.sqlAbitur, App::kDefaultSqlAbitur) << c.name;
    }
}

TEST_F(SearchFrameTest, exactSearchGoesToTheFirstNamesakeOfTheCurrentSet)
{
    // After a prefix search the position is the one inside the narrowed set.
    find("иван", true);
    find("ИВАНОВА", false);
    EXPECT_EQ(position(), 3);
    EXPECT_EQ(shownFamily(), "иванова");

    // A set without the lowest-keyed namesake (key 1, faculty 1) still finds the one it holds.
    state.session.sqlAbitur = "select * from abitur where kod_fac=2 order by abitur.kod_id;";
    window->openFormKerlan();
    ASSERT_EQ(registerKeys(), (std::vector<int>{2, 3, 6, 7}));
    find("иванов", false);
    EXPECT_EQ(position(), 2);
    EXPECT_EQ(shownFamily(), "ИВАНОВ");
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
}

// No surname holds a control character; a pasted one is refused before any query, so that 499
// pasted NULs no longer end in "Ошибка в тексте запроса" from the query's length.
TEST_F(SearchFrameTest, controlCharactersAreRefusedBeforeAnyQueryInBothModes)
{
    const struct {
        const char *name;
        QString typed;
        const char *code;
    } cases[] = {
        {"nul", QStringLiteral("Ив") + QChar(0) + QStringLiteral("ан"), "U+0000"},
        {"manyNuls", QString(499, QChar(0)), "U+0000"},
        {"tab", QStringLiteral("Ива\tнов"), "U+0009"},
        {"escape", QStringLiteral("\x1bИванов"), "U+001B"},
        {"delete", QStringLiteral("Ива\x7fнов"), "U+007F"},
        {"nextLine", QStringLiteral("Ива") + QChar(0x85) + QStringLiteral("нов"), "U+0085"},
    };
    for (const auto &c : cases) {
        for (bool prefix : {false, true}) {
            moveTo(3);
            box.clear();
            find(c.typed, prefix);
            ASSERT_EQ(box.shown().size(), 1u) << c.name << prefix;
            const QString text = box.shown()[0].text;
            EXPECT_TRUE(text.startsWith("В поле «Фамилия для поиска» есть управляющий символ (" + QString(c.code)))
                << c.name << ": " << text.toStdString();
            EXPECT_EQ(box.shown()[0].icon, App::MsgIcon::Exclamation) << c.name;
            EXPECT_EQ(state.session.sqlAbitur, App::kDefaultSqlAbitur) << c.name;
            EXPECT_EQ(position(), 3) << c.name << prefix;
            EXPECT_EQ(registerKeys().size(), 10u) << c.name;
        }
    }
    // A byte-order mark or another format character is no control character.
    box.clear();
    find(QChar(0xFEFF) + QStringLiteral("Ива"), true);
    EXPECT_TRUE(box.texts().filter("управляющий").isEmpty());
}

TEST_F(SearchFrameTest, exactSearchCountsTheRegistersRowsAsTheyStand)
{
    // Applicant 1 no longer matches the prefix search but stays at position 1 of the register
    // until it reloads (as after an edit); a fresh run of the query would count иванова second.
    find("иван", true);
    db.exec("UPDATE abitur SET family = 'Петренко' WHERE kod_id = 1");
    ASSERT_EQ(registerKeys(), (std::vector<int>{1, 3, 6}));
    find("иванова", false);
    EXPECT_EQ(position(), 3);
    EXPECT_EQ(shownFamily(), "иванова");
    EXPECT_EQ(counter(), "Запись: 3 из 3");
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
}

TEST_F(SearchFrameTest, exactSearchDuringAnAddKeepsTheApplicantBeingTyped)
{
    child<QPushButton>("cmdAdd")->click();
    child<QLineEdit>("txtFamily")->setText("Новиков");
    child<QLineEdit>("txtKolBal")->setText("150");
    find("петров", false);
    EXPECT_EQ(shownFamily(), "Новиков");
    EXPECT_EQ(counter(), "Добавление новой записи.");
    child<QPushButton>("cmdUpdate")->click();
    EXPECT_EQ(registerKeys().size(), 11u);
    EXPECT_EQ(shownFamily(), "Новиков");
    EXPECT_EQ(counter(), "Запись: 11 из 11");
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();

    // Browsing again, the same search moves.
    find("петров", false);
    EXPECT_EQ(position(), 2);
}

TEST_F(SearchFrameTest, exactSearchOnAnUnreadableSetIsReportedAndMovesNothing)
{
    moveTo(4);
    state.session.rsAbitur.close();
    find("Иванов", false);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].title, "Kerlan");
    EXPECT_EQ(position(), 4);
}

TEST_F(SearchFrameTest, resetGivesTheWholeRegisterAndKeepsFieldBoxAndSelectionLabel)
{
    selectFacultyOnly(1);
    ASSERT_EQ(registerKeys(), (std::vector<int>{2, 3, 6, 7}));
    ASSERT_TRUE(selectionLabelShown());

    find("Пет", true);
    EXPECT_EQ(registerKeys(), (std::vector<int>{2}));
    EXPECT_TRUE(selectionLabelShown());
    reset();
    EXPECT_EQ(state.session.sqlAbitur, App::kDefaultSqlAbitur);
    EXPECT_EQ(registerKeys().size(), 10u);
    EXPECT_EQ(counter(), "Запись: 1 из 10");
    EXPECT_TRUE(selectionLabelShown());
    EXPECT_TRUE(state.session.viborFlag);
    EXPECT_EQ(child<QLineEdit>("txtFamilyF")->text(), "Пет");
    EXPECT_TRUE(child<QCheckBox>("chkFind")->isChecked());
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
}

} // namespace

namespace {

TEST_F(SearchFrameTest, exactSearchAgainGoesToTheNextNamesakeAndWrapsRound)
{
    const struct {
        const char *typed;
        int position;
    } presses[] = {
        {"иванов", 1},  {"ИВАНОВ", 3},  {"Иванов", 1}, // the same text in another case goes on
        {"семенов", 4}, {"семёнов", 7}, {"Семенов", 4},
        {"иванова", 6}, {"иванова", 6}, // the only one stays where it is
        {"Сидоров", 6},                 // nobody: nothing changes (and it is said)
    };
    moveTo(2);
    for (const auto &p : presses) {
        find(QString::fromUtf8(p.typed), false);
        EXPECT_EQ(position(), p.position) << p.typed;
        EXPECT_EQ(counter(), QStringLiteral("Запись: %1 из 10").arg(p.position)) << p.typed;
    }
    // Moved elsewhere meanwhile: the search starts from the first namesake again.
    find("иванов", false);
    ASSERT_EQ(position(), 1);
    moveTo(3);
    find("иванов", false);
    EXPECT_EQ(position(), 1);
    EXPECT_EQ(box.texts(), QStringList{Search::SurnameSearch::nobodyOfThatNameText("Сидоров")});
}

// Blanks, tabs or a line break typed or pasted around a surname are no part of it: both searches
// find as without them, and a text of blanks alone is an empty one.
TEST_F(SearchFrameTest, theSearchTextIsTrimmed)
{
    moveTo(2);
    find(QStringLiteral("  Семенов \t"), false);
    EXPECT_EQ(position(), 4);
    find(QStringLiteral("\r\n ива "), true);
    EXPECT_EQ(registerKeys(), (std::vector<int>{1, 3, 6}));
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    find(QStringLiteral("   "), true);
    EXPECT_EQ(box.texts(), QStringList{Search::SurnameSearch::emptyFieldText()});
}

} // namespace
