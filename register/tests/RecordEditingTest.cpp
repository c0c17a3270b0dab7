// Adding, changing and deleting applicants through the window's buttons.
#include "RegisterFixture.h"
#include "register/ApplicantFields.h"
#include "store/Error.h"

#include <QtTest/QTest>

using namespace RegisterTest;
using App::MsgAnswer;
using App::MsgIcon;

namespace {

// Shared base of the tests here. The window has no single "mode" to ask for, so adding() and
// changing() combine the state of the saving button with the form's own browsing flag.
struct RecordEditingTest : RegisterTestBase {
    void click(const char *name) { button(name)->click(); }
    // Both conditions must hold, so EXPECT_FALSE(adding()) already passes when just one of them
    // fails. Tests that need the exact browsing state check browsing() or the single buttons as
    // well.
    bool adding() const { return button("cmdUpdate")->isEnabled() && !window->form().browsing(); }
    bool changing() const { return button("cmdOk")->isEnabled() && !window->form().browsing(); }
};

TEST_F(RecordEditingTest, buttonsFollowTheEditingStates)
{
    load();
    // One row per click, with the state expected after it. The steps run in order on one window,
    // and each starts from the state its predecessor left, so a row cannot be moved or removed
    // alone.
    struct Expected {
        const char *click;
        bool add, update, del, change, ok, scroll, grid;
        const char *defaultButton;
        bool browse;
    };
    // The two editing states differ in the scroll bar: an add locks both it and the grid, while a
    // change locks just the grid. The default button follows the state, which decides what Enter
    // presses.
    const Expected steps[] = {
        {nullptr, true, false, true, true, false, true, true, "cmdAdd", true},
        {"cmdAdd", false, true, false, false, false, false, false, "cmdUpdate", false},
        {"cmdUpdate", true, false, true, true, false, true, true, "cmdAdd", true},
        {"cmdChange", false, false, false, false, true, true, false, "cmdOk", false},
        {"cmdOk", true, false, true, true, false, true, true, "cmdAdd", true},
        {"cmdDel", true, false, true, true, false, true, true, "cmdAdd", true},
    };
    // Set before the loop for the cmdDel step: the deletion is declined, so its row expects the
    // same browsing state as after loading.
    box.answer(MsgAnswer::No);
    for (const Expected &e : steps) {
        // The first row has a null click and stands for the state straight after load(). A
        // std::string must not be built from a null pointer, hence the substitute name.
        const std::string step = e.click ? e.click : "loaded";
        // Without a score the save would be refused and the window would stay in the add, failing
        // this row and the ones after it.
        if (e.click && step == "cmdUpdate")
            text("txtKolBal")->setText("150");
        if (e.click)
            click(e.click);
        EXPECT_EQ(button("cmdAdd")->isEnabled(), e.add) << step;
        EXPECT_EQ(button("cmdUpdate")->isEnabled(), e.update) << step;
        EXPECT_EQ(button("cmdDel")->isEnabled(), e.del) << step;
        EXPECT_EQ(button("cmdChange")->isEnabled(), e.change) << step;
        EXPECT_EQ(button("cmdOk")->isEnabled(), e.ok) << step;
        EXPECT_EQ(hBase()->isEnabled(), e.scroll) << step;
        EXPECT_EQ(grid()->isEnabled(), e.grid) << step;
        EXPECT_TRUE(button(e.defaultButton)->isDefault()) << step;
        EXPECT_EQ(window->form().browsing(), e.browse) << step;
        EXPECT_TRUE(button("cmdPrint")->isEnabled()) << step;
    }
}

// A new applicant starts empty with the lists of the one shown before, except the enrolment order;
// empty names are stored as placeholders, an empty score is refused naming the field.
TEST_F(RecordEditingTest, emptyNamesStorePlaceholdersAnEmptyScoreIsRefusedAndNoOrderIsInherited)
{
    load();
    // Applicant 4 has a choice in every list the test compares later, so an inherited code can be
    // told from a missing one.
    hBase()->setValue(4); // faculty 2, specialty 22, department 2, form 2, payment 1, order 1
    click("cmdAdd");
    EXPECT_EQ(counter(), "Добавление новой записи.");
    EXPECT_EQ(fields(), (QStringList{"", "", "", ""}));
    EXPECT_EQ(window->focusWidget(), text("txtFamily"));
    EXPECT_EQ(list("cboPrikaz")->listIndex(), -1);
    // List indexes count from 0 while these codes count from 1: form 2 is index 1. The order above
    // has index -1, no choice, although applicant 4 has order 1.
    EXPECT_EQ(list("cboForm")->listIndex(), 1);
    click("cmdUpdate");
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "Поле «Баллы»: баллы не введены. Запись не сохранена.");
    EXPECT_EQ(window->focusWidget(), text("txtKolBal"));
    EXPECT_TRUE(adding());
    EXPECT_EQ(storedCount(), 25);
    // Drops the refusal already checked, so that the emptiness check after the second save speaks
    // for that save alone.
    box.clear();
    // Typed key by key rather than set, so the digits pass through the field's key filter as a
    // clerk's would.
    QTest::keyClicks(text("txtKolBal"), "187");
    click("cmdUpdate");

    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
    EXPECT_EQ(fields(), (QStringList{"-", "-", ".", "187"}));
    EXPECT_EQ(storedCount(), 26);
    // The codes are those of applicant 4, copied through the lists. The exception is kod_idp,
    // expected as an empty value because the order is not inherited.
    const struct {
        const char *column;
        Store::Value value;
    } row[] = {{"family", "-"},  {"name", "-"},    {"otch", "."},   {"kol_bal", 187}, {"kod_fac", 2},
               {"kod_spec", 22}, {"kod_otdel", 2}, {"kod_form", 2}, {"kod_oplat", 1}, {"kod_idp", {}}};
    for (const auto &c : row)
        EXPECT_EQ(stored(26, c.column), c.value) << c.column;

    EXPECT_EQ(counter(), "Запись: 26 из 26");
    EXPECT_EQ(hBase()->maximum(), 26);
    EXPECT_EQ(hBase()->value(), 26);
    EXPECT_EQ(grid()->model()->rowCount(), 26);
    // Model rows count from 0, so the 26th applicant is row 25; the scroll bar and the counter
    // count from 1.
    EXPECT_EQ(grid()->model()->index(25, 0).data().toString(), "-");
    EXPECT_EQ(grid()->currentIndex().row(), 25);
}

TEST_F(RecordEditingTest, blanksAreStoredAsTyped)
{
    load();
    click("cmdAdd");
    text("txtKolBal")->setText("150");
    // Two spaces are not an empty name: they are neither trimmed nor replaced by the "-"
    // placeholder.
    text("txtFamily")->setText("  ");
    click("cmdUpdate");
    EXPECT_EQ(stored(26, "family"), Store::Value("  "));
}

TEST_F(RecordEditingTest, enterPressesUpdateDuringAnAddAndAddAfterIt)
{
    load();
    click("cmdAdd");
    text("txtKolBal")->setText("150");
    QTest::keyClicks(text("txtFamily"), "Petrov");
    // The line edit does not keep Return to itself. The key reaches the window's default button,
    // which is cmdUpdate for as long as the add is open.
    QTest::keyClick(text("txtFamily"), Qt::Key_Return);
    EXPECT_EQ(storedCount(), 26);
    EXPECT_EQ(stored(26, "family"), Store::Value("Petrov"));
    EXPECT_FALSE(adding());

    // After the save cmdAdd is the default button again, so the same key now starts the next add
    // instead of storing a second time.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(adding());
    EXPECT_EQ(counter(), "Добавление новой записи.");

    // Enter in the score field is not a typed character: it reaches the default button too.
    QTest::keyClicks(text("txtKolBal"), "77");
    QTest::keyClick(text("txtKolBal"), Qt::Key_Enter);
    EXPECT_EQ(storedCount(), 27);
    EXPECT_EQ(stored(27, "kol_bal"), Store::Value(77));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

TEST_F(RecordEditingTest, answeringNoLeavesTheApplicantAndThePosition)
{
    load();
    hBase()->setValue(5);
    box.answer(MsgAnswer::No);
    click("cmdDel");
    ASSERT_EQ(box.shown().size(), 1u);
    // The question names whom it deletes, and Enter answers No.
    EXPECT_EQ(box.shown()[0].text,
              "Удалить абитуриента?\nФамилия5 Имя5 Отчество5, " + list("cboFacultet")->currentText());
    EXPECT_EQ(box.shown()[0].buttons, App::MsgButtons::YesNoDefaultNo);
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::None);
    EXPECT_EQ(box.shown()[0].title, "Kerlan");
    EXPECT_EQ(storedCount(), 25);
    EXPECT_EQ(counter(), "Запись: 5 из 25");
    EXPECT_EQ(fields().first(), "Фамилия5");
    EXPECT_TRUE(window->form().browsing());
}

struct DeleteTest : RecordEditingTest {
    // Runs before the test calls load(), so the window opens on a register of ten, with keys 1 to
    // 10 matching places 1 to 10.
    DeleteTest() { db.exec("delete from abitur where kod_id > 10;"); }
};

TEST_F(DeleteTest, deletingTheLastOfTenShowsTheNinth)
{
    load();
    hBase()->setValue(10);
    box.answer(MsgAnswer::Yes);
    click("cmdDel");
    EXPECT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(storedCount(), 9);
    // No follower exists after the last row, so the position steps back: place 10 becomes place 9,
    // which is grid row 8.
    EXPECT_EQ(counter(), "Запись: 9 из 9");
    EXPECT_EQ(fields().first(), "Фамилия9");
    EXPECT_EQ(hBase()->maximum(), 9);
    EXPECT_EQ(grid()->model()->rowCount(), 9);
    EXPECT_EQ(grid()->currentIndex().row(), 8);
    EXPECT_TRUE(window->form().browsing());
}

TEST_F(DeleteTest, deletingInTheMiddleShowsTheFollower)
{
    load();
    hBase()->setValue(4);
    box.answer(MsgAnswer::Yes);
    click("cmdDel");
    // The place stays 4 and the follower moves into it. Keys are not renumbered, so from here on
    // place 4 holds the applicant with key 5.
    EXPECT_EQ(counter(), "Запись: 4 из 9");
    EXPECT_EQ(fields().first(), "Фамилия5");
    EXPECT_EQ(list("cboFacultet")->listIndex(), 2); // applicant 5: faculty 3
    EXPECT_EQ(storedCount(), 9);
    EXPECT_THROW(stored(4, "family"), Store::Error); // applicant 4 is gone
}

TEST_F(RecordEditingTest, scoreFieldRefusesTypedCharactersOtherThanDigits)
{
    load();
    QLineEdit *score = text("txtKolBal");
    score->setFocus();
    // Puts the cursor behind the stored "101" with nothing selected. A selection would be replaced
    // by the first digit typed instead of being extended by it.
    score->end(false);
    // Each refused key must leave the text as it was and raise exactly one message; clearing the
    // box per round keeps the count at 1.
    for (const char key : {'a', '.', '/', ' '}) {
        box.clear();
        QTest::keyClick(score, key);
        EXPECT_EQ(score->text(), "101") << key;
        ASSERT_EQ(box.shown().size(), 1u) << key;
        EXPECT_EQ(box.shown()[0].text, "Нужно вводить только цифры: 1, 2, ... и т.д.");
        EXPECT_EQ(box.shown()[0].icon, MsgIcon::Information);
    }
    box.clear();
    QTest::keyClick(score, '7');
    EXPECT_EQ(score->text(), "1017");
    QTest::keyClick(score, Qt::Key_Backspace);
    QTest::keyClick(score, Qt::Key_Backspace);
    EXPECT_EQ(score->text(), "10");
    // The filter looks at single characters and not at length or value: "10" grows to twelve
    // digits without a message. The range is checked on saving.
    QTest::keyClicks(score, "0123456789");
    EXPECT_EQ(score->text(), "100123456789");
    // Editing and cursor keys are no characters and must pass silently. Delete at the start
    // removes the leading "1", and the zeros behind it stay, as this is still text.
    score->home(false);
    QTest::keyClick(score, Qt::Key_Delete);
    QTest::keyClick(score, Qt::Key_Right);
    EXPECT_EQ(score->text(), "00123456789");
    EXPECT_TRUE(box.texts().isEmpty());
}

TEST_F(RecordEditingTest, aScoreThatIsNoNumberIsRefusedAndTheAddStaysOpen)
{
    load();
    // One case for each way to fail: no digits, too many digits, one above the largest signed
    // 16-bit number, below zero, and one above the default limit of 500.
    for (const char *bad : {"abc", "123456", "32768", "-1", "501"}) {
        box.clear();
        // Starts the add in the first round only. The refused save leaves that add open with
        // cmdAdd disabled, and click() on a disabled Qt button does nothing, so later rounds
        // continue the same add.
        click("cmdAdd");
        text("txtFamily")->setText("Сидоров");
        text("txtKolBal")->setText(bad); // pasted: the key filter does not see it
        click("cmdUpdate");
        ASSERT_EQ(box.shown().size(), 1u) << bad;
        EXPECT_TRUE(box.shown()[0].text.contains("Баллы")) << bad;
        EXPECT_EQ(storedCount(), 25) << bad;
        EXPECT_TRUE(adding()) << bad;
        EXPECT_EQ(text("txtKolBal")->text(), bad);
        EXPECT_EQ(text("txtFamily")->text(), "Сидоров");
    }
    // The limit itself is allowed: 501 was refused above and 500 is stored, still within the add
    // opened in the first round.
    text("txtKolBal")->setText("500"); // the highest score of an installation that sets none
    click("cmdUpdate");
    EXPECT_EQ(storedCount(), 26);
    EXPECT_EQ(stored(26, "kol_bal"), Store::Value(500));
}

TEST_F(RecordEditingTest, aBadScoreRefusesTheChangeAndKeepsItOpen)
{
    load();
    hBase()->setValue(3);
    click("cmdChange");
    text("txtName")->setText("Другое");
    text("txtKolBal")->setText("12x");
    click("cmdOk");
    EXPECT_TRUE(box.shown().back().text.contains("Баллы"));
    EXPECT_TRUE(changing());
    // The name was valid, yet it is not stored without the score: a refused change writes no part
    // of the row.
    EXPECT_EQ(stored(3, "name"), Store::Value("Имя3"));
    // Only the score is corrected. The name typed before the refusal is still in its field and
    // goes out with this save.
    text("txtKolBal")->setText("55");
    click("cmdOk");
    EXPECT_FALSE(changing());
    EXPECT_EQ(stored(3, "name"), Store::Value("Другое"));
    EXPECT_EQ(stored(3, "kol_bal"), Store::Value(55));
}

TEST_F(RecordEditingTest, aRefusedWriteIsReportedAndNothingTypedIsLost)
{
    load();
    // Inserts fail from here on while reads still work, so the failure comes from the store and
    // not from the window's own checks.
    db.refuseWrites("INSERT");
    click("cmdAdd");
    text("txtFamily")->setText("Иванов");
    text("txtKolBal")->setText("200");
    click("cmdUpdate");
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("Абитуриент не сохранен: ")) << box.shown()[0].text.toStdString();
    EXPECT_TRUE(box.shown()[0].text.contains("refused"));
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(adding());
    // Window and recordset part here: the window is still adding, but the recordset must not keep
    // a half-made row, or the second attempt would meet an edit already in progress.
    EXPECT_FALSE(state.session.rsAbitur.editing());
    // The two names left empty already show their placeholders, although the insert failed. Saving
    // again therefore sends the same four values.
    EXPECT_EQ(fields(), (QStringList{"Иванов", "-", ".", "200"}));
    EXPECT_EQ(storedCount(), 25);

    db.allowWrites("INSERT");
    click("cmdUpdate");
    EXPECT_EQ(storedCount(), 26);
    // A server's key sequence may have spent a key on the refused insert (keys are never reused),
    // so the new applicant is found by his place, the last one.
    Store::Recordset last;
    // Descending order puts the newest applicant on the first row, so the field can be read
    // without moving.
    last.open("select family from abitur order by kod_id desc", state.cnBase, Store::Option::OpenStatic,
              Store::Option::LockReadOnly, Store::Option::CmdText);
    EXPECT_EQ(last.field("family"), Store::Value("Иванов"));
    EXPECT_EQ(counter(), "Запись: 26 из 26");
}

TEST_F(RecordEditingTest, aRefusedChangeIsReportedAndTheChangeStaysOpen)
{
    load();
    db.refuseWrites("UPDATE");
    hBase()->setValue(2);
    click("cmdChange");
    text("txtFamily")->setText("Новая");
    click("cmdOk");
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("Абитуриент не сохранен: "));
    EXPECT_TRUE(changing());
    // As with a refused insert, the recordset has left its edit while the window keeps the change
    // open with the typed text.
    EXPECT_FALSE(state.session.rsAbitur.editing());
    EXPECT_EQ(text("txtFamily")->text(), "Новая");
    // Moving on stores nothing left over from the refused change.
    hBase()->setValue(3);
    EXPECT_EQ(stored(2, "family"), Store::Value("Фамилия2"));
}

TEST_F(RecordEditingTest, changeSavesWhatTheWindowShowsIntoTheApplicantMovedTo)
{
    load();
    // The change begins on applicant 1 and ends on applicant 7. The save must follow the current
    // row, which is why applicant 1 is checked for being untouched.
    click("cmdChange");
    hBase()->setValue(7); // the scroll bar stays usable during a change
    EXPECT_EQ(fields().first(), "Фамилия7");
    text("txtName")->setText("Новое");
    list("cboPlata")->setCurrentIndex(1);
    // In Qt setCurrentIndex() does not emit activated(), which is reserved for a choice by the
    // user. The test emits it to imitate one; index 1 stands for code 2.
    emit list("cboPlata")->activated(1);
    click("cmdOk");
    EXPECT_EQ(stored(7, "name"), Store::Value("Новое"));
    EXPECT_EQ(stored(7, "kod_oplat"), Store::Value(2));
    EXPECT_EQ(stored(1, "name"), Store::Value("Имя1"));
    EXPECT_EQ(counter(), "Запись: 7 из 25");
    // Column 1 holds the name and row 6 the seventh applicant: the grid must show the saved value
    // and keep the row marked.
    EXPECT_EQ(grid()->model()->index(6, 1).data().toString(), "Новое");
    EXPECT_EQ(grid()->currentIndex().row(), 6);
}

TEST_F(RecordEditingTest, aListWithoutChoiceKeepsTheStoredCodeOnAChange)
{
    // Both rows are altered before load(), so the window meets them as stored data and not as a
    // change made behind its back.
    db.exec("update abitur set kod_otdel=NULL where kod_id=3;");
    db.exec("update abitur set kod_spec=31 where kod_id=2;"); // not a specialty of faculty 1
    load();
    hBase()->setValue(3);
    ASSERT_EQ(list("cboLang")->listIndex(), -1);
    click("cmdChange");
    text("txtName")->setText("Иное");
    click("cmdOk");
    EXPECT_EQ(stored(3, "name"), Store::Value("Иное"));
    EXPECT_TRUE(stored(3, "kod_otdel").isNull());

    // A specialty of another faculty is not kept: the save asks for one of the faculty's own.
    hBase()->setValue(2);
    ASSERT_EQ(list("cboSpec")->listIndex(), -1);
    ASSERT_EQ(window->form().kodSpec(), "11"); // the first of the faculty's list, not his
    click("cmdChange");
    text("txtName")->setText("Иное");
    click("cmdOk");
    // The box is not cleared in this test, so a count of 1 also shows that the first save, with no
    // department chosen, raised no message.
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.contains("Специальность")) << box.shown()[0].text.toStdString();
    EXPECT_EQ(stored(2, "name"), Store::Value("Имя2"));
    EXPECT_EQ(stored(2, "kod_spec"), Store::Value(31));
}

TEST_F(RecordEditingTest, aListWithoutChoiceStoresNoCodeForANewApplicant)
{
    db.exec("update abitur set kod_otdel=NULL where kod_id=3;");
    load();
    hBase()->setValue(3);
    ASSERT_EQ(list("cboLang")->listIndex(), -1);
    click("cmdAdd");
    text("txtKolBal")->setText("150");
    click("cmdUpdate");
    // Applicant 3 passes on the missing choice too: the empty list is stored as null and not as
    // the first code, while faculty and specialty are inherited as usual.
    EXPECT_TRUE(stored(26, "kod_otdel").isNull());
    EXPECT_EQ(stored(26, "kod_fac"), Store::Value(2));
    EXPECT_EQ(stored(26, "kod_spec"), Store::Value(21));
}

// A search for "Фамилия1%": applicants 1 and 10 to 19.
struct OutsideTheSearchTest : RecordEditingTest {
    // Inside this search places and keys differ: place 1 is key 1, and from place 2 on the key is
    // the place plus 8, so place 5 is key 13 and place 11 is key 19. The statement is replaced
    // after load() and takes effect when the window is reopened.
    void openSearch()
    {
        load();
        state.session.sqlAbitur = "select * from abitur where family like 'Фамилия1%' order by abitur.kod_id;";
        window->openFormKerlan();
        ASSERT_EQ(counter(), "Запись: 1 из 11");
    }
    // "Петров" added: the register holds him as its twelfth row, the grid does not.
    void addOutsideTheSearch()
    {
        openSearch();
        // With 25 applicants stored the new one gets key 26, but place 12 in the register. The
        // tests below use both numbers.
        click("cmdAdd");
        text("txtKolBal")->setText("150");
        text("txtFamily")->setText("Петров");
        click("cmdUpdate");
    }
};

TEST_F(OutsideTheSearchTest, anApplicantOutsideTheSearchIsStoredAndTheWindowReturnsToBrowsing)
{
    addOutsideTheSearch();
    EXPECT_EQ(stored(26, "family"), Store::Value("Петров"));
    // A stored applicant is no failure, although the grid has no row for him: it marks none.
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
    // No row may be marked rather than a neighbouring one, which would point the clerk at somebody
    // else.
    EXPECT_FALSE(grid()->currentIndex().isValid());
    EXPECT_TRUE(window->form().browsing());
    EXPECT_EQ(window->editControls(), Register::EditControls{});
    EXPECT_EQ(counter(), "Запись: 12 из 12");
}

// The editing buttons act on the register's current row: the window must show that row.
TEST_F(OutsideTheSearchTest, scrollingToTheApplicantTheGridLacksShowsHimAndDeletesHim)
{
    addOutsideTheSearch();
    // Moves away first, because a Qt slider signals only a changed value: setting 12 while already
    // at 12 would not show the row again.
    hBase()->setValue(3);
    box.clear();
    hBase()->setValue(12);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString(); // the grid has no twelfth row
    EXPECT_FALSE(grid()->currentIndex().isValid());
    EXPECT_EQ(fields().first(), "Петров");
    EXPECT_EQ(counter(), "Запись: 12 из 12");

    box.answer(MsgAnswer::Yes);
    click("cmdDel");
    EXPECT_THROW(stored(26, "family"), Store::Error);
    // Key 11 is place 3, where the bar stood just before. Had the register stayed behind the
    // window, this applicant would have been deleted instead.
    EXPECT_EQ(stored(11, "family"), Store::Value("Фамилия11"));
}

TEST_F(OutsideTheSearchTest, aChangeThatFindsTheApplicantGoneShowsTheRowTheRegisterHolds)
{
    addOutsideTheSearch();
    box.clear();
    click("cmdChange"); // read afresh, the search no longer holds "Петров"
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.contains("Изменение не начато")) << box.shown()[0].text.toStdString();
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Information);
    EXPECT_FALSE(changing());
    // Reading afresh shrinks the register from 12 rows to 11, so place 12 is gone and the last
    // remaining one, key 19, is shown.
    EXPECT_EQ(fields().first(), "Фамилия19");
    EXPECT_EQ(counter(), "Запись: 11 из 11");
    EXPECT_EQ(hBase()->maximum(), 11);

    box.answer(MsgAnswer::Yes);
    // Proves that window and register agree again: the deletion takes the applicant on display,
    // key 19, and leaves the one whose change was not begun.
    click("cmdDel");
    EXPECT_THROW(stored(19, "family"), Store::Error);
    EXPECT_EQ(stored(26, "family"), Store::Value("Петров"));
}

TEST_F(OutsideTheSearchTest, aChangeAfterAnotherLeftTheSearchSavesIntoTheApplicantShown)
{
    openSearch();
    hBase()->setValue(2);
    click("cmdChange");
    text("txtFamily")->setText("Петров"); // Фамилия10 leaves the search; the register still holds him
    click("cmdOk");

    hBase()->setValue(5);
    ASSERT_EQ(fields().first(), "Фамилия13");
    // His row alone is read afresh: the register keeps its places until it is read again, while
    // the grid no longer shows the applicant who left the search.
    click("cmdChange");
    EXPECT_TRUE(changing());
    EXPECT_EQ(counter(), "Запись: 5 из 11");
    EXPECT_EQ(hBase()->value(), 5);
    // The grid now lists keys 1, 11, 12, 13 and so on, without key 10, so the applicant at
    // register place 5 is grid row 3 and not row 4.
    EXPECT_EQ(grid()->currentIndex().row(), 3);
    EXPECT_EQ(grid()->currentIndex().siblingAtColumn(0).data().toString(), "Фамилия13");
    text("txtName")->setText("Новое");
    click("cmdOk");
    EXPECT_EQ(stored(13, "name"), Store::Value("Новое"));
    // Key 14 is what the fifth place holds once the search is read again. A save that went by
    // place in the fresh result would have landed on him.
    EXPECT_EQ(stored(14, "family"), Store::Value("Фамилия14"));
    EXPECT_EQ(stored(14, "name"), Store::Value("Имя14"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

struct FullRegisterTest : RecordEditingTest {
    FullRegisterTest() : RecordEditingTest()
    {
        Store::Connection c;
        db.open(c);
        // Adds keys 26 up to one below the limit. With the 25 already there this makes 32766
        // applicants, leaving room for exactly one more.
        TestSupport::TestDatabase::addApplicants(c, 26, Register::kMaxApplicants - 1);
    }
};

TEST_F(FullRegisterTest, theRegisterWorksAtItsLimitAndRefusesOneMore)
{
    load();
    EXPECT_EQ(counter(), "Запись: 1 из 32766");
    click("cmdAdd");
    text("txtKolBal")->setText("150");
    click("cmdUpdate");
    EXPECT_EQ(counter(), "Запись: 32767 из 32767");
    EXPECT_EQ(hBase()->value(), 32767);
    EXPECT_TRUE(box.texts().isEmpty());

    // The full register is refused on pressing cmdAdd and not on saving, so nothing is typed in
    // vain and the window never leaves browsing.
    click("cmdAdd");
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.contains("32767"));
    EXPECT_FALSE(adding());
    EXPECT_EQ(window->editControls(), Register::EditControls{});
    EXPECT_EQ(counter(), "Запись: 32767 из 32767");
    // The applicant shown is the one just added without a name, hence the placeholder.
    EXPECT_EQ(fields().first(), "-");
    EXPECT_EQ(storedCount(), 32767);
}

} // namespace

namespace {

TEST_F(RecordEditingTest, aReopenDuringAnAddAbandonsItAndBrowsesTheNewSet)
{
    load();
    click("cmdAdd");
    text("txtFamily")->setText("Незаконченный");
    // Reopening neither saves the unfinished applicant nor asks about him: the count stays 25 and
    // the controls return to browsing.
    window->openFormKerlan(); // what the prefix search and the reset do
    EXPECT_FALSE(adding());
    EXPECT_EQ(storedCount(), 25);
    EXPECT_EQ(counter(), "Запись: 1 из 25");
    EXPECT_EQ(fields().first(), "Фамилия1");
    for (const char *name : {"cmdAdd", "cmdDel", "cmdChange"})
        EXPECT_TRUE(button(name)->isEnabled()) << name;
    EXPECT_FALSE(button("cmdUpdate")->isEnabled());
    EXPECT_TRUE(hBase()->isEnabled());
    EXPECT_TRUE(window->findChild<QTableView *>("dbBase")->isEnabled());
    EXPECT_TRUE(window->form().browsing());
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(adding()); // Enter presses "Добавить" again
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

} // namespace

// A name pasted with a control character is refused before anything is written, on an add and on a
// change, with the field named; a leading U+FEFF is a character like any other and travels whole.
TEST_F(RecordEditingTest, namesWithControlCharactersAreRefusedAndAByteOrderMarkIsKept)
{
    load();
    const struct {
        const char *field;
        const char *caption;
    } fields[] = {{"txtFamily", "Фамилия"}, {"txtName", "Имя"}, {"txtOtch", "Отчество"}};
    // This variable hides the method adding() within the loop. That the add or change stayed open
    // is shown by the second save going through instead.
    for (bool adding : {true, false}) {
        for (const auto &f : fields) {
            box.clear();
            // Each round ends by reopening the window, which puts it on the first applicant, so
            // place 4 has to be chosen anew.
            hBase()->setValue(4);
            click(adding ? "cmdAdd" : "cmdChange");
            // A valid score leaves the name as the only reason for a refusal.
            text("txtKolBal")->setText("150");
            // Joined from pieces because a C string would end at U+0000; a QString keeps its
            // length and carries the character inside the name.
            text(f.field)->setText(QStringLiteral("Ли") + QChar(0) + QStringLiteral("на"));
            click(adding ? "cmdUpdate" : "cmdOk");
            ASSERT_EQ(box.shown().size(), 1u) << f.field << adding;
            EXPECT_TRUE(box.shown()[0].text.startsWith(QStringLiteral("В поле «") + f.caption + "» есть управляющий"))
                << box.shown()[0].text.toStdString();
            EXPECT_TRUE(box.shown()[0].text.endsWith("Запись не сохранена."));
            EXPECT_EQ(window->focusWidget(), text(f.field));
            EXPECT_EQ(storedCount(), 25);
            EXPECT_EQ(stored(4, "family"), Store::Value("Фамилия4"));
            EXPECT_EQ(stored(4, "name"), Store::Value("Имя4"));
            EXPECT_EQ(stored(4, "otch"), Store::Value("Отчество4"));
            // Still adding or changing: the clerk corrects the name and saves.
            text(f.field)->setText("Лина");
            click(adding ? "cmdUpdate" : "cmdOk");
            // Still the one message of the refusal: the corrected save added none.
            EXPECT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
            if (adding) {
                // Removes by range and not by key 26, since later adds may receive higher keys.
                // The next round again expects 25 applicants.
                db.exec("DELETE FROM abitur WHERE kod_id > 25");
                window->openFormKerlan();
            } else {
                // Later rounds compare all three names of applicant 4, so the correction is
                // undone. The window is then reopened because this statement bypasses it.
                db.exec("UPDATE abitur SET family = 'Фамилия4', name = 'Имя4', otch = 'Отчество4' WHERE kod_id = 4");
                window->openFormKerlan();
            }
        }
    }

    const QString marked = QChar(0xFEFF) + QStringLiteral("Алиева");
    db.exec("UPDATE abitur SET family = '" + marked.toStdString() + "' WHERE kod_id = 5");
    window->openFormKerlan();
    hBase()->setValue(5);
    EXPECT_EQ(text("txtFamily")->text(), marked);
    EXPECT_EQ(grid()->model()->index(4, 0).data().toString(), marked);
    box.clear();
    click("cmdChange");
    // Nothing was edited, so the save must write back what was read. Dropping the leading mark on
    // reading or on saving would shorten the name by one character.
    click("cmdOk");
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
    EXPECT_EQ(stored(5, "family"), Store::Value(marked.toStdString()));
}

// A name longer than its column is refused before anything is written, naming the field as the
// window shows it and the most it holds (characters, not UTF-16 units); the longest that fits is
// stored whole.
TEST_F(RecordEditingTest, namesLongerThanTheirColumnAreRefusedNamingTheFieldAndTheLimit)
{
    load();
    // Tells characters from UTF-16 units: U+20000 needs two units, so these 255 characters are 256
    // units long. A check by QString::size() would wrongly refuse them.
    const QString longest = QString(254, QChar(0x0429)) + QString::fromUcs4(U"\U00020000"); // 255 characters
    const struct {
        const char *field;
        const char *column;
        const char *caption;
    } fields[] = {{"txtFamily", "family", "Фамилия"}, {"txtName", "name", "Имя"}, {"txtOtch", "otch", "Отчество"}};
    for (bool add : {true, false}) {
        for (const auto &f : fields) {
            SCOPED_TRACE(std::string(f.field) + (add ? " add" : " change"));
            box.clear();
            hBase()->setValue(4);
            click(add ? "cmdAdd" : "cmdChange");
            text("txtKolBal")->setText("150");
            // One letter more gives 256 characters in 257 units, and the message must name 256.
            text(f.field)->setText(longest + QStringLiteral("а"));
            click(add ? "cmdUpdate" : "cmdOk");
            ASSERT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
            EXPECT_EQ(box.shown()[0].text, QStringLiteral("В поле «") + f.caption +
                                               "» 256 знаков, а поместится не больше 255. Запись не сохранена.");
            EXPECT_EQ(window->focusWidget(), text(f.field));
            EXPECT_TRUE(add ? adding() : changing());
            EXPECT_EQ(storedCount(), 25);
            // The captions double as test data: the stored names are the caption followed by the
            // applicant's number, such as "Фамилия4".
            EXPECT_EQ(stored(4, f.column), Store::Value(std::string(f.caption) + "4"));

            text(f.field)->setText(longest);
            click(add ? "cmdUpdate" : "cmdOk");
            EXPECT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
            Store::Recordset rs;
            // An add is found by any key above 25, because its exact key is not certain; the
            // clean-up after each round leaves just one such row.
            rs.open("select " + std::string(f.column) + " from abitur where " + (add ? "kod_id > 25" : "kod_id = 4"),
                    state.cnBase, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
            EXPECT_EQ(rs.field(0), Store::Value(longest.toStdString()));
            // Both statements run after an add and after a change alike; the one with nothing to
            // undo has no effect on what the next round expects.
            db.exec("DELETE FROM abitur WHERE kod_id > 25");
            db.exec("UPDATE abitur SET family = 'Фамилия4', name = 'Имя4', otch = 'Отчество4' WHERE kod_id = 4");
            window->openFormKerlan();
        }
    }
}
