/*
 * Drives the export window through its named controls and checks three things after each step:
 * what the fields show, what table prikaz holds and which messages were told. Most tests store a
 * row for a pair of payment and study form first, then open the window, type or click, and
 * compare. The messages collect in the box during a test, so an unchanged count after a second
 * click means that click told nothing new. The last test checks the rule for enabling controls by
 * itself, without a window.
 */
#include "ExportFixture.h"
#include "export/BrowsForm.h"
#include "export/DocumentWriter.h"
#include "export/StoredTexts.h"
#include "shared/ChoiceList.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <optional>

using namespace Export;
using namespace ExportTest;
using App::MsgIcon;

namespace {

// Both lists follow the order of TextField, so one index names a field, its column and its text in
// kStored.
const char *const kFields[] = {"txtPrikaz", "txtOsnov", "txtShapka", "txtPredstav", "txtData", "txtOtvet", "txtAct"};
const char *const kColumns[] = {"prikaz", "osnov", "rector", "preds", "data_p", "otvet", "txt_act"};

QStringList fieldTexts(const ExportFixture &f)
{
    // Gathered in the order of kFields, so a single comparison with kStored covers all seven and a
    // text in the wrong field shows up.
    QStringList texts;
    for (const char *name : kFields)
        texts << f.fieldText(name);
    return texts;
}

// What a newly made row holds: the placeholder in each of the seven columns.
const QStringList kDashes(7, "-");

// A fresh object, and with it a fresh fixture, is made for each test, so no test sees the rows or
// messages of another.
struct BrowsWindowTest : ::testing::Test, ExportFixture {};

TEST_F(BrowsWindowTest, shouldOpenOnTheStoredTextsOfTheFirstPair)
{
    storeTexts(1, 1, kStored);
    // A second row with other texts: a load that ignored the form of payment could pick this one.
    storeTexts(2, 1, QStringList(7, "чужая пара"));
    openWindow();

    EXPECT_EQ(window->windowTitle(), "Экспорт");
    EXPECT_EQ(fieldTexts(*this), kStored);
    // Nothing has been typed yet, so there is nothing to save, while an export is already
    // possible.
    EXPECT_FALSE(child<QPushButton>("cmdUpdate")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("cmdBrows")->isEnabled());
    EXPECT_EQ(child<QTabWidget>("ssShapka")->currentIndex(), 0);
    EXPECT_EQ(window->form().job().kind, Export::DocumentKind::Order);
    // The faculty narrows only the act, and the window opens on the order tab.
    EXPECT_FALSE(child<QGroupBox>("frFacultet")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("chkPrikaz")->isChecked());
    EXPECT_TRUE(child<Shared::ChoiceList>("cboPrikaz")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("chkBall")->isChecked());
    EXPECT_EQ(child<QLabel>("lblCount")->text(), "");
    EXPECT_EQ(child<Shared::ChoiceList>("cboPlata")->count(), 2);
    EXPECT_EQ(child<Shared::ChoiceList>("cboFacultet")->currentText(), "Филологический");
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(BrowsWindowTest, shouldKeepTheInitialTextsAndCreateNothingWhenTheFirstPairHasNoRow)
{
    // The only row belongs to another pair, so the pair the window opens on has none.
    storeTexts(2, 2, kStored);
    openWindow();

    // These are the initialText values of textFields(), left standing because no row was loaded.
    EXPECT_EQ(fieldTexts(*this),
              QStringList({"Prikaz", "osnov", "Shapka", "Predstav", "Data", "OtvetSekretar", "Text1"}));
    EXPECT_TRUE(box.shown().empty());
    // Opening only looks: unlike picking a pair, as the next test does, it adds no row.
    EXPECT_EQ(prikazRows(), 1);
    EXPECT_FALSE(child<QPushButton>("cmdUpdate")->isEnabled());
}

TEST_F(BrowsWindowTest, shouldCreateARowOfDashesForAChosenPairWithoutOne)
{
    storeTexts(1, 1, kStored);
    openWindow();

    pick("cboPlata", 1); // контракт, дневная: no row

    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "Такой записи нет! Внесите эту запись!");
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(box.shown()[0].title, "Kerlan");
    // The fields show the new row at once, and as they match what is stored there is nothing to
    // save.
    EXPECT_EQ(fieldTexts(*this), kDashes);
    EXPECT_FALSE(child<QPushButton>("cmdUpdate")->isEnabled());
    // The row of the first pair and the one just made for pair (2, 1).
    EXPECT_EQ(prikazRows(), 2);
    for (const char *column : kColumns)
        EXPECT_EQ(storedText(2, 1, column), "-") << column;

    pick("cboForm", 0); // the same pair again: loads the new row, no second one
    EXPECT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(prikazRows(), 2);
}

TEST_F(BrowsWindowTest, shouldSaveAnEmptyDateAsADash)
{
    storeTexts(1, 1, kStored);
    openWindow();

    // The date is emptied and the secretary changed in one save, so the placeholder must replace
    // only the empty text.
    typeInto("txtData", "");
    typeInto("txtOtvet", "Петров П. П.");
    EXPECT_TRUE(child<QPushButton>("cmdUpdate")->isEnabled());
    click("cmdUpdate");

    EXPECT_TRUE(box.shown().empty());
    // The dash appears in the field too, so the screen and the row agree after the save.
    EXPECT_EQ(fieldText("txtData"), "-");
    EXPECT_EQ(storedText(1, 1, "data_p"), "-");
    EXPECT_EQ(storedText(1, 1, "otvet"), "Петров П. П.");
    // The columns that were not edited and the key of the pair must come through the save
    // unchanged.
    EXPECT_EQ(storedText(1, 1, "prikaz"), kStored[0].toStdString());
    EXPECT_EQ(storedText(1, 1, "kod_oplat"), "1");
    EXPECT_FALSE(child<QPushButton>("cmdUpdate")->isEnabled());
    EXPECT_EQ(prikazRows(), 1);
}

TEST_F(BrowsWindowTest, shouldReportAFailedSaveAndKeepRecordEnabled)
{
    openWindow(); // the first pair has no row, so there is nothing to save into
    typeInto("txtPrikaz", "");
    click("cmdUpdate");

    ASSERT_EQ(box.shown().size(), 1u);
    // Only the number at the start is checked, so the wording of the message may change.
    EXPECT_TRUE(box.shown()[0].text.startsWith("3021 ")) << box.shown()[0].text.toStdString();
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Critical);
    // The placeholder is put into the field even though the save then fails.
    EXPECT_EQ(fieldText("txtPrikaz"), "-");
    // The text is still unsaved, so the clerk must be able to try again.
    EXPECT_TRUE(child<QPushButton>("cmdUpdate")->isEnabled());
    EXPECT_EQ(prikazRows(), 0);
}

// Another desk saves the texts of the pair this window shows while the clerk edits them: nothing
// is written over them; the fields the clerk did not touch show what is stored now, his edits
// stay, and the next "Записать" stores them.
TEST_F(BrowsWindowTest, shouldKeepTheClerksEditsOverTextsAnotherDeskSavedMeanwhile)
{
    storeTexts(1, 1, kStored);
    openWindow();
    // The edits overlap in one field only: the clerk alone changes prikaz, the other desk alone
    // changes osnov, and both change data_p. That is why the message names «Дата» and no other
    // field.
    typeInto("txtPrikaz", "на первый курс очного отделения");
    typeInto("txtData", "02.08.2026");
    db.exec("UPDATE prikaz SET osnov='Протокол №5', data_p='03.08.2026' WHERE kod_oplat=1 AND kod_form=1");
    click("cmdUpdate");

    ASSERT_EQ(box.shown().size(), 1u);
    const QString told = box.shown()[0].text;
    EXPECT_TRUE(told.contains("изменили на другом рабочем месте или в другом окне; ничего не записано"))
        << told.toStdString();
    EXPECT_TRUE(told.contains("Изменены и там, и вами: «Дата».")) << told.toStdString();
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Exclamation);
    // Even prikaz, which nobody else touched, is not written: a save takes all the texts or none.
    EXPECT_EQ(storedText(1, 1, "prikaz"), kStored[0].toStdString());
    EXPECT_EQ(storedText(1, 1, "data_p"), "03.08.2026");
    // Expected per field: index 0 and 4 keep the clerk's edits, index 1 takes the other desk's
    // text, and the rest were changed by nobody.
    QStringList shown = kStored;
    shown[0] = "на первый курс очного отделения";
    shown[1] = "Протокол №5";
    shown[4] = "02.08.2026";
    EXPECT_EQ(fieldTexts(*this), shown);
    EXPECT_TRUE(child<QPushButton>("cmdUpdate")->isEnabled());

    // The window now knows the other desk's texts, so the same click goes through without a second
    // message, and the clerk's date replaces the one stored meanwhile.
    click("cmdUpdate");
    EXPECT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
    EXPECT_EQ(storedText(1, 1, "prikaz"), "на первый курс очного отделения");
    EXPECT_EQ(storedText(1, 1, "osnov"), "Протокол №5");
    EXPECT_EQ(storedText(1, 1, "data_p"), "02.08.2026");
    EXPECT_FALSE(child<QPushButton>("cmdUpdate")->isEnabled());
    EXPECT_EQ(prikazRows(), 1);
}

TEST_F(BrowsWindowTest, shouldMakeTheRowAgainAndKeepTheScreensTextsWhenAnotherDeskDeletedIt)
{
    storeTexts(1, 1, kStored);
    openWindow();
    typeInto("txtPrikaz", "на первый курс очного отделения");
    // Takes the row away while the window still shows its texts, so the save finds nothing to
    // update.
    db.exec("DELETE FROM prikaz WHERE kod_oplat=1 AND kod_form=1");
    click("cmdUpdate");

    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.contains("их строку удалили")) << box.shown()[0].text.toStdString();
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Exclamation);
    // Nothing on the screen is lost: the edited text and the six others stay as they were.
    QStringList shown = kStored;
    shown[0] = "на первый курс очного отделения";
    EXPECT_EQ(fieldTexts(*this), shown);
    EXPECT_TRUE(child<QPushButton>("cmdUpdate")->isEnabled());

    // The second click stores the whole screen, so osnov, which was not edited, is back in the
    // table as well.
    click("cmdUpdate");
    EXPECT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
    EXPECT_EQ(storedText(1, 1, "prikaz"), "на первый курс очного отделения");
    EXPECT_EQ(storedText(1, 1, "osnov"), kStored[1].toStdString());
    EXPECT_EQ(prikazRows(), 1);
}

TEST_F(BrowsWindowTest, shouldReportAStoredTextWithoutAValueAndStopLoadingThere)
{
    storeTexts(1, 1, kStored);
    // preds is the fourth text in loading order, so the three before it are loaded and it and the
    // three after it keep their initial texts.
    state.cnBase.execute("UPDATE prikaz SET preds = NULL");
    openWindow();

    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("Поле записи пустое.")) << box.shown()[0].text.toStdString();
    EXPECT_EQ(fieldTexts(*this),
              QStringList({kStored[0], kStored[1], kStored[2], "Predstav", "Data", "OtvetSekretar", "Text1"}));
}

TEST_F(BrowsWindowTest, shouldEnableTheOrderListAndTheFacultyFrameFromTheirControls)
{
    openWindow();
    auto *chkPrikaz = child<QCheckBox>("chkPrikaz");
    auto *cboPrikaz = child<Shared::ChoiceList>("cboPrikaz");
    auto *frFacultet = child<QGroupBox>("frFacultet");
    auto *tabs = child<QTabWidget>("ssShapka");

    // On the order tab the tick alone decides whether the order list can be used; both directions
    // are tried.
    chkPrikaz->click();
    EXPECT_FALSE(cboPrikaz->isEnabled());
    chkPrikaz->click();
    EXPECT_TRUE(cboPrikaz->isEnabled());

    // The act lists the faculty's applicants whatever their order: on its tab the order's controls
    // are off, and their tool tip says why.
    const struct {
        int tab;
        bool act;
    } tabCases[] = {{2, true}, {1, false}, {2, true}, {0, false}};
    // The act tab is entered twice and left once for each of the other tabs, so every step is a
    // real change of tab and both ways back are covered.
    for (const auto &c : tabCases) {
        tabs->setCurrentIndex(c.tab);
        EXPECT_EQ(frFacultet->isEnabled(), c.act) << c.tab;
        EXPECT_EQ(chkPrikaz->isEnabled(), !c.act) << c.tab;
        EXPECT_EQ(cboPrikaz->isEnabled(), !c.act) << c.tab;
        EXPECT_EQ(chkPrikaz->toolTip(), c.act ? kActIgnoresOrder : QString()) << c.tab;
        EXPECT_EQ(cboPrikaz->toolTip(), chkPrikaz->toolTip()) << c.tab;
        // The tab's index is cast straight to DocumentKind, so the order of the tabs and the
        // values of the enum must stay alike.
        EXPECT_EQ(window->form().job().kind, static_cast<Export::DocumentKind>(c.tab));
    }
    // Back on an order tab the tick is as the clerk left it.
    chkPrikaz->click();
    // Passing through the act tab must not bring the tick back, nor enable the list on return
    // while the tick is off.
    tabs->setCurrentIndex(2);
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(chkPrikaz->isChecked());
    EXPECT_FALSE(cboPrikaz->isEnabled());
}

// "Закрыть", Alt+F4 and the frame's close button go one way: texts not yet written are asked
// about (Да writes them, Нет drops them, Отмена stays), nothing else asks.
TEST_F(BrowsWindowTest, shouldAskBeforeClosingOverUnsavedTexts)
{
    const struct {
        const char *name;
        bool edit;
        // Left without a value where no question is expected.
        std::optional<App::MsgAnswer> answer;
        bool closed;
        // The appended "!" starts a new paragraph, so the saved text has a CR LF before it.
        std::string stored; // txt_act as stored afterwards
    } cases[] = {
        {"nothing typed", false, std::nullopt, true, "Акт передачи"},
        {"saved on Да", true, App::MsgAnswer::Yes, true, "Акт передачи\r\n!"},
        {"dropped on Нет", true, App::MsgAnswer::No, true, "Акт передачи"},
        {"kept on Отмена", true, App::MsgAnswer::Cancel, false, "Акт передачи"},
    };
    for (const auto &c : cases) {
        // The case answered with Да changes the stored act, so each case starts from a new row.
        state.cnBase.execute("DELETE FROM prikaz");
        storeTexts(1, 1, kStored);
        openWindow();
        // Only messages told by closing are to be counted, not those from opening the window.
        box.clear();
        if (c.edit)
            child<QPlainTextEdit>("txtAct")->appendPlainText("!");
        // The answer has to be ready before the click, which asks for it at once.
        if (c.answer)
            box.answer(*c.answer);
        child<QPushButton>("cmdClose")->click();
        ASSERT_EQ(box.shown().size(), c.edit ? 1u : 0u) << c.name;
        if (c.edit) {
            EXPECT_EQ(box.shown()[0].text, "Тексты документов изменены и не записаны. Сохранить изменения?");
            EXPECT_EQ(box.shown()[0].buttons, App::MsgButtons::YesNoCancel);
        }
        // After Отмена the window must still be there; in the other cases it must be gone.
        EXPECT_EQ(window->isVisible(), !c.closed) << c.name;
        EXPECT_EQ(storedText(1, 1, "txt_act"), c.stored) << c.name;
    }
}

TEST_F(BrowsWindowTest, shouldLimitTheActToItsColumn)
{
    openWindow();
    // 300 letters into a column of 255: the last 45 are dropped. Without line breaks the field's
    // text and its stored form have the same length.
    typeInto("txtAct", QString(300, QChar(u'а')));
    EXPECT_EQ(fieldText("txtAct").size(), kActMaxLength);
    EXPECT_EQ(window->form().text(Act).size(), kActMaxLength);

    // A full field keeps its text: what is typed or pasted in the middle is cut, not its end.
    auto *act = child<QPlainTextEdit>("txtAct");
    // Exactly 255 characters, with the letter changing at position 100, where the cursor will
    // stand, so a cut on the wrong side would be seen.
    const QString full = QString(100, QChar(u'а')) + QString(155, QChar(u'я'));
    typeInto("txtAct", full);
    QTextCursor cursor = act->textCursor();
    cursor.setPosition(100);
    act->setTextCursor(cursor);
    // The typed letter makes 256 characters with the cursor at 101; the excess of 1 is cut just
    // before it, which removes the letter itself and puts the cursor back at 100.
    QTest::keyClicks(act, "b");
    EXPECT_EQ(fieldText("txtAct").toStdString(), full.toStdString());
    EXPECT_EQ(act->textCursor().position(), 100);

    // 250 characters and 10 pasted ones make 260, an excess of 5. The paste ends at position 110,
    // so its last five digits go, "01234" stays and the cursor lands at 105.
    typeInto("txtAct", full.left(250));
    cursor.setPosition(100);
    act->setTextCursor(cursor);
    act->insertPlainText("0123456789");
    EXPECT_EQ(fieldText("txtAct").toStdString(), (full.left(100) + "01234" + full.mid(100, 150)).toStdString());
    EXPECT_EQ(window->form().text(Act), fieldText("txtAct"));
    EXPECT_EQ(act->textCursor().position(), 105);

    // A line break counts as the two characters CR LF it is stored as.
    typeInto("txtAct", full.left(254));
    // 254 letters and a break make 256 in stored form, one too many, so the break is refused
    // although the field itself would hold only 255 characters.
    cursor.setPosition(100);
    act->setTextCursor(cursor);
    act->insertPlainText("\n");
    EXPECT_EQ(fieldText("txtAct").toStdString(), full.left(254).toStdString());
    typeInto("txtAct", full.left(253));
    // With 253 letters the break just fits: 253 + 2 = 255.
    cursor.setPosition(100);
    act->setTextCursor(cursor);
    act->insertPlainText("\n");
    EXPECT_EQ(window->form().text(Act).toStdString(), (full.left(100) + "\r\n" + full.mid(100, 153)).toStdString());
}

TEST_F(BrowsWindowTest, shouldTakeNoMoreIntoAFieldThanItsColumnHoldsSoTheSaveSucceeds)
{
    // In the order of TextField: the four long texts, then the date, the secretary and the act.
    const int widths[] = {kLongTextMaxLength, kLongTextMaxLength, kLongTextMaxLength, kLongTextMaxLength,
                          kActMaxLength,      kActMaxLength,      kActMaxLength};
    storeTexts(1, 1, kStored);
    openWindow();
    // Each field gets 40 characters more than its column holds.
    for (int f = 0; f < TextFieldCount; ++f)
        typeInto(kFields[f], QString(widths[f] + 40, QChar(u'ж')));
    click("cmdUpdate");

    // The message part is evaluated only when the check fails, so shown()[0] is not read from an
    // empty list.
    EXPECT_TRUE(box.shown().empty()) << box.shown()[0].text.toStdString();
    EXPECT_FALSE(child<QPushButton>("cmdUpdate")->isEnabled());
    for (int f = 0; f < TextFieldCount; ++f) {
        EXPECT_EQ(fieldText(kFields[f]).size(), widths[f]) << kFields[f];
        // Read back as a QString to count characters: in UTF-8 each of these letters takes two
        // bytes.
        EXPECT_EQ(QString::fromStdString(storedText(1, 1, kColumns[f])).size(), widths[f]) << kColumns[f];
    }
}

TEST_F(BrowsWindowTest, shouldStoreTheLineBreaksOfAMultiLineTextAsCrLf)
{
    storeTexts(1, 1, kStored);
    openWindow();
    // Two breaks in a row form an empty line, which must be stored as two CR LF pairs and not
    // merged.
    typeInto("txtShapka", "Ректору\nпрофессору\n\nИванову");
    click("cmdUpdate");

    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(storedText(1, 1, "rector"), "Ректору\r\nпрофессору\r\n\r\nИванову");
    // Opened again to check the way back: the field shows plain "\n" breaks, with no CR left in
    // the text.
    openWindow();
    EXPECT_EQ(fieldText("txtShapka"), "Ректору\nпрофессору\n\nИванову");
}

TEST_F(BrowsWindowTest, shouldNameEveryInputAndShowEveryLabelInBlue)
{
    openWindow();
    // A screen reader announces a field by its accessible name, so every control that takes input
    // needs one.
    for (const char *name : {"cboPlata", "cboForm", "cboPrikaz", "chkPrikaz", "chkBall", "cboFacultet", "txtPrikaz",
                             "txtOsnov", "txtShapka", "txtPredstav", "txtData", "txtOtvet", "txtAct"}) {
        auto *widget = child<QWidget>(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << name;
    }
    // The field's name is the caption of the label above it, as textFields() pairs them.
    EXPECT_EQ(child<QWidget>("txtData")->accessibleName(), "Дата");
    EXPECT_EQ(child<QLabel>("Label9")->text(), "Акт передачи документов");
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    // The count catches a label that is added or lost, which the colour check below would not
    // notice.
    EXPECT_EQ(labels.size(), 11); // ten captions, the count and the document line
    for (const QLabel *label : labels)
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::blue)) << label->objectName().toStdString();
}

TEST_F(BrowsWindowTest, shouldKeepEnterEscapeAndTabToTheirPlainMeaningInTheFields)
{
    storeTexts(1, 1, kStored);
    // One applicant in the pair shown, so that a key that did start an export would have a
    // document to write and open.
    state.cnBase.execute("INSERT INTO abitur (kod_fac, kod_spec, family, name, otch, kod_otdel, kod_form, kod_oplat,"
                         " kod_idp, kol_bal) VALUES (1, 11, 'Алиев', 'Имя', 'Отчество', 1, 1, 1, 1, 100)");
    openWindow();
    // Keyboard focus is given only within an active window, and activation takes effect once
    // events have been processed.
    window->activateWindow();
    QApplication::processEvents();
    for (const char *name : {"txtData", "txtOtvet"}) {
        auto *field = child<QWidget>(name);
        field->setFocus();
        // The typed digit shows that the keys do reach the field; otherwise the checks below would
        // pass for nothing.
        QTest::keyClicks(field, "1");
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_TRUE(viewer.opened.isEmpty()) << name;
        EXPECT_TRUE(window->isVisible()) << name;
    }
    // The digit is all that was added: Enter, Return and Escape leave no trace in the text.
    EXPECT_EQ(fieldText("txtData"), kStored[4] + "1");
    EXPECT_TRUE(box.shown().empty());

    // Tab leaves a multi-line field as it leaves any other, instead of typing a tab into the text.
    for (const char *name : {"txtPrikaz", "txtOsnov", "txtShapka", "txtPredstav", "txtAct"}) {
        const QString before = fieldText(name);
        auto *field = child<QWidget>(name);
        field->setFocus();
        // Stops the test here, since a field that never had the focus would pass the last check
        // without Tab doing anything.
        ASSERT_TRUE(field->hasFocus()) << name;
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(fieldText(name).toStdString(), before.toStdString()) << name;
        EXPECT_FALSE(field->hasFocus()) << name;
    }
}

TEST_F(BrowsWindowTest, shouldKeepTheEditedTextsWhenTheWheelPassesOverAList)
{
    storeTexts(1, 1, kStored);
    openWindow();
    window->activateWindow();
    QApplication::processEvents();
    // An unsaved edit, which loading another pair's texts would replace.
    typeInto("txtPrikaz", "Новый текст");
    // Keeps the focus away from the lists, as it is when the wheel merely passes over them.
    child<QWidget>("txtPrikaz")->setFocus();

    for (const char *name : {"cboPlata", "cboForm"}) {
        auto *list = child<Shared::ChoiceList>(name);
        // A wheel from the system first gives the focus to a widget that takes it by the wheel.
        EXPECT_EQ(list->focusPolicy(), Qt::StrongFocus) << name;
        const QPointF at(list->width() / 2.0, list->height() / 2.0);
        // One notch down, which would move a list that took it from its first entry to the second.
        QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        EXPECT_EQ(list->currentIndex(), 0) << name;
    }
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(fieldText("txtPrikaz"), "Новый текст");
    // Still one row: a turned list would have chosen a pair without a row and made one.
    EXPECT_EQ(prikazRows(), 1);

    // A list the user has put the focus on still turns with the wheel, as a picked entry.
    auto *plata = child<Shared::ChoiceList>("cboPlata");
    plata->setFocus();
    const QPointF at(plata->width() / 2.0, plata->height() / 2.0);
    QWheelEvent wheel(at, plata->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(plata, &wheel);
    EXPECT_EQ(plata->currentIndex(), 1);
    // With the focus on the list the notch picks pair (2, 1), which has no row, so one is made as
    // for an entry chosen by hand.
    EXPECT_EQ(prikazRows(), 2);
}

// Calls controlStates directly with sets of flags, so it needs neither the fixture nor a database.
TEST(ControlStates, shouldFollowTheFormFlags)
{
    const QString act = kActIgnoresOrder;
    // The two act rows differ in their third flag and still expect the same states for the order's
    // controls: off, with the hint. No other row expects a hint.
    const struct {
        FormFlags flags;
        ControlStates expected;
    } cases[] = {
        {{false, false, true, DocumentKind::Order}, {false, true, true, false, true, {}}},
        {{true, false, true, DocumentKind::Submission}, {true, true, true, false, true, {}}},
        {{false, false, false, DocumentKind::Order}, {false, true, false, false, true, {}}},
        {{false, true, false, DocumentKind::Act}, {false, false, false, true, false, act}},
        {{true, true, true, DocumentKind::Act}, {true, false, false, true, false, act}},
    };
    for (const auto &c : cases) {
        // The states are compared one by one, so a failure names the control that is wrong.
        const ControlStates s = controlStates(c.flags);
        EXPECT_EQ(s.cmdUpdate, c.expected.cmdUpdate);
        EXPECT_EQ(s.cmdBrows, c.expected.cmdBrows);
        EXPECT_EQ(s.cboPrikaz, c.expected.cboPrikaz);
        EXPECT_EQ(s.frFacultet, c.expected.frFacultet);
        EXPECT_EQ(s.chkPrikaz, c.expected.chkPrikaz);
        EXPECT_EQ(s.orderHint, c.expected.orderHint);
    }
}

} // namespace
