// The register by keyboard: keys sent to the real window, the result read as the user sees it.
#include "RegisterFixture.h"
#include "register/ScoreKeyFilter.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using namespace RegisterTest;
using App::MsgAnswer;

namespace {

// Sends key events to the loaded register window and checks what follows: focus, enabled and
// default buttons, message boxes and stored rows. The fixture loads the register and asks for
// activation before each test, because focus and access keys depend on the active window. Whether
// an add or a change is open is worked out from the buttons together with the form's browsing
// state. The tests of typing, Enter and Escape follow an edit from its start to the stored row or
// to its abandonment. The last test needs no window: it puts key texts and modifiers straight to
// the rule that decides what counts as typing.
struct KeyboardTest : RegisterTestBase {
    void SetUp() override
    {
        // Counts export requests instead of opening anything, so that a test can show that Enter
        // did not end up there.
        children.openExport = [this](QWidget *) { ++exports; };
        load();
        window->activateWindow();
    }
    // Not browsing is true of an add and of a change alike; the enabled button tells the two
    // apart.
    bool adding() const { return button("cmdUpdate")->isEnabled() && !window->form().browsing(); }
    bool changing() const { return button("cmdOk")->isEnabled() && !window->form().browsing(); }
    int exports = 0;
};

TEST_F(KeyboardTest, afterASaveByKeyboardTheFocusIsOnTheSurnameAndEnterAddsAgain)
{
    hBase()->setValue(3);
    button("cmdAdd")->click();
    QTest::keyClicks(text("txtFamily"), "Petrov");
    QTest::keyClicks(text("txtKolBal"), "150");
    button("cmdUpdate")->setFocus();
    // Space presses the button holding the focus, so the save starts with the focus on the button
    // itself and has to move it to the surname.
    QTest::keyClick(button("cmdUpdate"), Qt::Key_Space); // "Обновить" pressed by keyboard
    ASSERT_EQ(storedCount(), 26);
    EXPECT_EQ(window->focusWidget(), text("txtFamily"));
    // Sent to whatever widget has the focus, not to a named field, so the key takes the same path
    // as the user's Enter.
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(adding());
    EXPECT_EQ(exports, 0);

    // The same after "Принять".
    text("txtKolBal")->setText("150");
    // Completes the add that Enter opened above, so that the change below starts from browsing.
    button("cmdUpdate")->click();
    hBase()->setValue(4);
    button("cmdChange")->click();
    button("cmdOk")->setFocus();
    QTest::keyClick(button("cmdOk"), Qt::Key_Space);
    EXPECT_FALSE(changing());
    EXPECT_EQ(window->focusWidget(), text("txtFamily"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

TEST_F(KeyboardTest, enterDuringAChangePressesAccept)
{
    hBase()->setValue(4);
    button("cmdChange")->click();
    // Enter in a field works through the default button, so the default has to move to cmdOk for
    // the change and back to cmdAdd after it.
    EXPECT_TRUE(button("cmdOk")->isDefault());
    // With everything selected the typed letters replace the old name; otherwise the stored value
    // would be a mix of both.
    text("txtName")->selectAll();
    QTest::keyClicks(text("txtName"), "Novoe");
    QTest::keyClick(text("txtName"), Qt::Key_Return);
    EXPECT_FALSE(changing());
    EXPECT_EQ(stored(4, "name"), Store::Value("Novoe"));
    EXPECT_TRUE(button("cmdAdd")->isDefault());
}

// A correction typed while browsing begins a change: the typing goes on where the cursor is, and
// Enter stores it instead of starting an add.
TEST_F(KeyboardTest, typingWhileBrowsingBeginsAChangeThatEnterStores)
{
    hBase()->setValue(3);
    text("txtFamily")->setFocus();
    // The cursor stands between "Фам" and "илия3". Beginning the change must neither lose the
    // first letter nor move the cursor, or "ab" would not come out whole at that place.
    text("txtFamily")->setCursorPosition(3);
    QTest::keyClicks(text("txtFamily"), "ab");
    EXPECT_TRUE(changing());
    EXPECT_EQ(text("txtFamily")->text(), "Фамabилия3");
    QTest::keyClick(text("txtFamily"), Qt::Key_Return);
    EXPECT_FALSE(changing());
    EXPECT_EQ(stored(3, "family"), Store::Value("Фамabилия3"));
    // Still 25: Enter stored the correction and did not fall through to cmdAdd, the default button
    // while browsing.
    EXPECT_EQ(storedCount(), 25);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

// Escape gives up an open add or change; it asks first only when something was typed or picked.
TEST_F(KeyboardTest, escapeAbandonsAnAddOrAChangeAndShowsTheStoredApplicant)
{
    // Add and change are each tried with nothing typed, typed and confirmed, and typed and kept.
    // The confirm value is read only when type is true, since otherwise no question is expected.
    const struct {
        const char *name;
        const char *start;
        bool type;
        bool confirm; // the answer when asked
        bool abandoned;
    } cases[] = {
        {"addNothingTyped", "cmdAdd", false, false, true},
        {"addTypedAndConfirmed", "cmdAdd", true, true, true},
        {"addTypedAndKept", "cmdAdd", true, false, false},
        {"changeNothingTyped", "cmdChange", false, false, true},
        {"changeTypedAndConfirmed", "cmdChange", true, true, true},
        {"changeTypedAndKept", "cmdChange", true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages add up across the rows, and the count below is for one row alone.
        box.clear();
        hBase()->setValue(6);
        button(c.start)->click();
        if (c.type) {
            QTest::keyClicks(text("txtOtch"), "x");
            // The answer is prepared before Escape is sent, because the question comes up while
            // the key is being handled.
            box.answer(c.confirm ? MsgAnswer::Yes : MsgAnswer::No);
        }
        QTest::keyClick(text("txtOtch"), Qt::Key_Escape);
        EXPECT_EQ(box.shown().size(), c.type ? 1u : 0u);
        if (c.type) {
            EXPECT_EQ(box.shown()[0].buttons, App::MsgButtons::YesNoDefaultNo);
        }
        // Compared as std::string because two const char pointers would be compared by address,
        // not by content.
        const bool open = std::string(c.start) == "cmdAdd" ? adding() : changing();
        EXPECT_EQ(open, !c.abandoned);
        // A kept entry is given up here, so that the checks below hold for every row and the next
        // row starts from browsing. The Yes stands ready in case Escape asks again.
        if (!c.abandoned) {
            EXPECT_TRUE(text("txtOtch")->text().endsWith("x"));
            QTest::keyClick(text("txtOtch"), Qt::Key_Backspace);
            box.answer(MsgAnswer::Yes);
            QTest::keyClick(text("txtOtch"), Qt::Key_Escape);
        }
        EXPECT_TRUE(window->form().browsing());
        EXPECT_EQ(fields(), (QStringList{"Фамилия6", "Имя6", "Отчество6", "106"}));
        EXPECT_EQ(counter(), "Запись: 6 из 25");
        // Grid rows count from 0 and register positions from 1, so applicant 6 is in row 5.
        EXPECT_EQ(grid()->currentIndex().row(), 5);
        EXPECT_TRUE(button("cmdAdd")->isDefault());
        EXPECT_EQ(storedCount(), 25);
        EXPECT_EQ(stored(6, "otch"), Store::Value("Отчество6"));
    }
    // While browsing, Escape does nothing.
    box.clear();
    QTest::keyClick(text("txtFamily"), Qt::Key_Escape);
    EXPECT_TRUE(box.texts().isEmpty());
    EXPECT_EQ(counter(), "Запись: 6 из 25");
}

// An access key presses its button while the button is enabled; greyed out, it does nothing, and
// never reaches the field that has the focus as text.
TEST_F(KeyboardTest, accessKeysPressOnlyEnabledButtonsAndNeverTypeIntoAField)
{
    // Qt's key code for such a letter is the Unicode value of its capital, hence the cast. The
    // event also carries the small letter as text, so a key that slipped through to a field would
    // show there.
    const auto alt = [this](char16_t letter) {
        const QChar key(letter);
        QTest::sendKeyEvent(QTest::Click, window->focusWidget(), Qt::Key(key.unicode()), QString(key.toLower()),
                            Qt::AltModifier);
    };
    // A button pressed by its key shows itself pressed first and clicks a moment later.
    const auto altPresses = [&](char16_t letter, const char *name) {
        // The spy is set up before the key is sent so that no click is missed; wait() gives false
        // if none comes before its timeout.
        QSignalSpy clicked(button(name), &QAbstractButton::clicked);
        alt(letter);
        return clicked.wait();
    };
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())); // access keys work in the active window
    hBase()->setValue(3);
    text("txtFamily")->setFocus();
    alt(u'Р'); // «Принять», greyed while browsing
    alt(u'Б'); // «Обновить», greyed while browsing
    EXPECT_EQ(fields(), (QStringList{"Фамилия3", "Имя3", "Отчество3", "103"}));
    ASSERT_TRUE(altPresses(u'И', "cmdChange"));
    ASSERT_TRUE(changing());
    // The focus goes back to a text field, so that the greyed key has somewhere it could be typed
    // by mistake.
    text("txtFamily")->setFocus();
    alt(u'И'); // greyed now
    EXPECT_EQ(text("txtFamily")->text(), "Фамилия3");
    ASSERT_TRUE(altPresses(u'Р', "cmdOk"));
    EXPECT_FALSE(changing());
    EXPECT_EQ(stored(3, "family"), Store::Value("Фамилия3"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

// Shortcuts, moves and deletions type nothing and pass; only a typed non-digit is refused.
TEST_F(KeyboardTest, theScoreFieldRefusesOnlyTypedNonDigits)
{
    QLineEdit *score = text("txtKolBal");
    score->setText("123");
    score->setFocus();
    // The rows run in turn on one field, so its text changes on the way: cut takes what selectAll
    // marked and paste puts it back. Only the absence of a message is checked, not the text.
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } silent[] = {
        {"selectAll", Qt::Key_A, Qt::ControlModifier}, {"copy", Qt::Key_C, Qt::ControlModifier},
        {"cut", Qt::Key_X, Qt::ControlModifier},       {"paste", Qt::Key_V, Qt::ControlModifier},
        {"undo", Qt::Key_Z, Qt::ControlModifier},      {"home", Qt::Key_Home, Qt::NoModifier},
        {"end", Qt::Key_End, Qt::NoModifier},          {"left", Qt::Key_Left, Qt::NoModifier},
        {"right", Qt::Key_Right, Qt::NoModifier},      {"backspace", Qt::Key_Backspace, Qt::NoModifier},
        {"delete", Qt::Key_Delete, Qt::NoModifier},    {"digit", Qt::Key_7, Qt::NoModifier},
    };
    for (const auto &k : silent) {
        QTest::keyClick(score, k.key, k.modifiers);
        EXPECT_TRUE(box.texts().isEmpty()) << k.name << ": " << box.texts().join("\n").toStdString();
    }
    // The same key as in the selectAll row, but without Ctrl it carries the text "a" and is
    // refused.
    QTest::keyClick(score, Qt::Key_A); // a letter
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "Нужно вводить только цифры: 1, 2, ... и т.д.");
    EXPECT_FALSE(score->text().contains('a'));
}

TEST(TypesText, shortcutsMovesAndDeletionsTypeNothing)
{
    // Text and modifiers decide together: "a" types when plain but not with Ctrl, while Ctrl and
    // Alt together do type, as AltGr arrives that way on Windows. Enter, Tab and the codes 1, 8
    // and 0x7F carry text that is not printable, and an arrow carries none.
    const struct {
        const char *name;
        QString text;
        Qt::KeyboardModifiers modifiers;
        bool types;
    } cases[] = {
        {"letter", "a", Qt::NoModifier, true},
        {"shiftedLetter", "A", Qt::ShiftModifier, true},
        {"digit", "7", Qt::KeypadModifier, true},
        {"cyrillic", "ж", Qt::NoModifier, true},
        {"space", " ", Qt::NoModifier, true},
        {"altGrOnWindows", "@", Qt::ControlModifier | Qt::AltModifier, true},
        {"ctrlA", QString(QChar(1)), Qt::ControlModifier, false},
        {"ctrlWithLetterText", "a", Qt::ControlModifier, false},
        {"metaC", "c", Qt::MetaModifier, false},
        {"backspace", QString(QChar(8)), Qt::NoModifier, false},
        {"delete", QString(QChar(0x7F)), Qt::NoModifier, false},
        {"enter", "\r", Qt::NoModifier, false},
        {"tab", "\t", Qt::NoModifier, false},
        {"arrow", QString(), Qt::NoModifier, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Register::typesText(c.text, c.modifiers), c.types) << c.name;
}

} // namespace
