/*
 * Drives the regions and districts window through its buttons, fields, list and grid, and checks
 * both what it shows and what the database then holds. The fixture inserts rows, opens a
 * connection, builds the window on it with a scripted message box, and loads it; tests then press
 * and type by widget name. Messages pile up in the box and answers to questions are scripted there
 * before the button that asks. Stored rows are read through a separate record set, so those
 * expectations do not rest on the window's own state. One parameterised suite reuses the fixture
 * for typed codes, and the last test goes through program start-up instead.
 */
#include "Typing.h"
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "app/StartUp.h"
#include "reference/DataControl.h"
#include "reference/RegionsWindow.h"
#include "settings/Account.h"
#include "shared/ChoiceList.h"
#include "store/Recordset.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Reference;
using TestSupport::ScriptedMessageBox;
using TestSupport::TestDatabase;

namespace {

// Regions in an order other than their names', each with districts out of name order; district
// 4 "Кемин" has no code.
const char *const kRegions[] = {
    "INSERT INTO oblasti VALUES (3, 'Чуйская'), (1, 'Ошская'), (2, 'Нарынская')",
    "INSERT INTO raion VALUES (31, 'Сокулук', 3), (32, 'Аламедин', 3), (NULL, 'Кемин', 3),"
    " (11, 'Узген', 1), (12, 'Кара-Суу', 1), (21, 'Тогуз-Торо', 2)",
};

// The window is declared last, so it is destroyed first, while the connection and the message box
// it was built with still exist. A new member that the window depends on belongs above it.
struct RegionsWindowTest : ::testing::Test {
    TestDatabase db{0};
    Store::Connection cn;
    ScriptedMessageBox box;
    std::unique_ptr<RegionsWindow> window;

    // Opens the connection and builds the window, so a test calls it once, before any other
    // helper. Messages raised while loading stay in the box: a test that counts later ones must
    // clear it first.
    void load(bool withRegions = true)
    {
        // Passing false leaves out the districts as well as the regions. The rows must be in place
        // before loadWindow, because the tests check the first display without reading again.
        if (withRegions)
            for (const char *sql : kRegions)
                db.exec(sql);
        db.open(cn);
        window = std::make_unique<RegionsWindow>(cn, box);
        window->loadWindow();
        window->show();
    }

    // The name is a Qt object name and T must match the widget's class. A name that is not found
    // is logged here, but the test is not stopped, and callers use the pointer at once.
    template <class T> T *child(const char *name)
    {
        T *found = window->findChild<T *>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    QLineEdit *field(const char *name) { return child<QLineEdit>(name); }
    Shared::ChoiceList *list() { return child<Shared::ChoiceList>("cboObl"); }
    void press(const char *name) { child<QPushButton>(name)->click(); }
    // The search starts at the data control, because both controls have buttons of the same names:
    // cmdNext exists under adObl and under adRaion.
    void press(const char *control, const char *button)
    {
        child<DataControl>(control)->findChild<QPushButton *>(button)->click();
    }
    // Replaces the field's text by key events rather than setText, so the line edit reports the
    // change as a user's edit (textEdited), which setText does not do. An empty text leaves the
    // field cleared, which the empty code case needs.
    void type(const char *name, const QString &text)
    {
        QLineEdit *f = field(name);
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        ReferenceTests::typeText(f, text);
    }
    // Code and name are joined by one blank whatever they hold, so two empty fields give " " and a
    // row without a code gives " Кемин".
    QString region() { return field("txtKodObl")->text() + " " + field("txtNameObl")->text(); }
    QString district() { return field("txtKodRaion")->text() + " " + field("txtNameRaion")->text(); }
    QStringList listEntries()
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->itemText(i);
        return out;
    }
    // The district grid's rows, cells joined by "|", and its current row.
    QStringList gridRows()
    {
        // The cells are read from the model as display text, so a NULL code comes out as an empty
        // cell: "|3|Кемин".
        const QAbstractItemModel *model = child<QTableView>("msRaion")->model();
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            out << cells.join("|");
        }
        return out;
    }
    // Gives -1 when the grid has no current row, as Qt does for an invalid index.
    int gridRow() { return child<QTableView>("msRaion")->currentIndex().row(); }
    // Every district shown by stepping the district data control from its first row.
    QStringList districtsShown()
    {
        QStringList out;
        press("adRaion", "cmdFirst");
        for (;;) {
            out << district();
            // Next on the last row leaves the same district shown, and that ends the loop. Two
            // neighbouring rows with equal code and name would end it early, so test data must
            // keep them distinct. The control is left on the last row, which some callers rely on.
            const QString before = district();
            press("adRaion", "cmdNext");
            if (district() == before)
                return out;
        }
    }
    // Reads the database with its own read-only record set, so the window's position and pending
    // edits are not touched. NULL is spelled out to tell it from an empty text: the district
    // without a code reads "NULL|Кемин" here but "|3|Кемин" in the grid.
    QStringList rows(const std::string &sql)
    {
        Store::Recordset rs;
        rs.open(sql, cn, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
        QStringList out;
        while (!rs.eof()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i)
                cells << (rs.field(i).isNull() ? QString("NULL") : QString::fromStdString(rs.field(i).toText()));
            out << cells.join("|");
            rs.moveNext();
        }
        return out;
    }
    // Ordered by code, so renaming a region does not move it within the expected list.
    QStringList regionsStored() { return rows("select kod_obl, obl from oblasti order by kod_obl"); }
};

} // namespace

// The regions go in with codes 3, 1, 2 and come out by name as 2, 1, 3, so neither insertion order
// nor code order could pass for name order.
TEST_F(RegionsWindowTest, shouldLoadRegionsByNameWithTheFirstRegionsDistrictsAndTheGridCaptions)
{
    load();
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(window->windowTitle(), "Районы и области Республики");
    EXPECT_EQ(listEntries(), (QStringList{"Нарынская", "Ошская", "Чуйская"}));
    EXPECT_EQ(list()->listIndex(), 0);
    // Element 0 is a 0 ahead of the codes, so the region at list position p has its code at
    // element p + 1: position 0, Нарынская, has code 2.
    EXPECT_EQ(window->tables().oblKod(), (std::vector<std::int16_t>{0, 2, 1, 3}));
    EXPECT_EQ(window->tables().curKodObl(), 2);
    EXPECT_EQ(window->tables().sqlRaion(), "select * from raion where raion.kod_obl=2 order by raion;");
    EXPECT_EQ(region(), "2 Нарынская");
    EXPECT_EQ(district(), "21 Тогуз-Торо");
    EXPECT_EQ(child<DataControl>("adObl")->caption(), "Области");
    EXPECT_EQ(child<DataControl>("adRaion")->caption(), "Районы");

    auto *grid = child<QTableView>("msRaion");
    ASSERT_EQ(grid->model()->columnCount(), 3);
    QStringList captions;
    for (int c = 0; c < 3; ++c)
        captions << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"Код района", "Код области", "Район"}));
    EXPECT_TRUE(grid->verticalHeader()->isVisible()); // the fixed column
    EXPECT_EQ(gridRows(), QStringList{"21|2|Тогуз-Торо"});
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

// The failure to load does not reach the caller as an exception: it arrives as one critical
// message, and the window is left with an empty list and empty fields.
TEST_F(RegionsWindowTest, shouldReportAnEmptyRegionTableWithThePlainErrorMessage)
{
    load(false);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("380 ")) << box.shown()[0].text.toStdString();
    EXPECT_EQ(box.shown()[0].icon, App::MsgIcon::Critical);
    EXPECT_EQ(box.shown()[0].title, "Kerlan");
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(region(), " ");
    EXPECT_EQ(district(), " ");
}

TEST_F(RegionsWindowTest, shouldReportEveryFailingHandlerAndCarryOn)
{
    load(false); // no regions: the district data control never got a record set
    // Drops the message from loading, so that each button below can be held to exactly one message
    // of its own.
    box.clear();
    for (const char *button : {"cmdAddR", "cmdCancelR", "cmdUpdateR", "cmdDelR"}) {
        press(button);
        ASSERT_EQ(box.shown().size(), 1u) << button;
        EXPECT_TRUE(box.shown()[0].text.startsWith("91 ")) << button;
        EXPECT_EQ(box.shown()[0].icon, App::MsgIcon::Critical);
        box.clear();
    }
    // The region button fails with another number than the district ones: the regions were opened
    // but hold no row, while the districts have no record set at all.
    press("cmdDel"); // no current region
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("3021 "));
    EXPECT_TRUE(window->isVisible());
}

// Two positions are independent here: the list decides which districts are shown, and the region
// data control only moves the row in the region fields. Choosing position 2 (code 3) therefore
// leaves 2 Нарынская in the fields, and stepping to 1 Ошская leaves the list at 2.
TEST_F(RegionsWindowTest, shouldShowTheChosenRegionsDistrictsInNameOrderAndLeaveTheRegionRowAlone)
{
    load();
    list()->setListIndex(2);
    EXPECT_EQ(window->tables().curKodObl(), 3);
    EXPECT_EQ(gridRows(), (QStringList{"32|3|Аламедин", "|3|Кемин", "31|3|Сокулук"}));
    EXPECT_EQ(districtsShown(), (QStringList{"32 Аламедин", " Кемин", "31 Сокулук"}));
    EXPECT_EQ(gridRow(), 2); // the grid follows the data control to its last row
    press("adRaion", "cmdPrevious");
    EXPECT_EQ(gridRow(), 1);
    EXPECT_EQ(region(), "2 Нарынская");

    press("adObl", "cmdNext");
    EXPECT_EQ(region(), "1 Ошская");
    EXPECT_EQ(list()->listIndex(), 2);
    // Still the three districts of code 3; the region now in the fields, code 1, has only two.
    EXPECT_EQ(districtsShown().size(), 3);
    EXPECT_TRUE(box.shown().empty());
}

// Without cmdAdd before it, cmdUpdate writes to the row being shown: there are still three
// regions, and code 1 carries the new name.
TEST_F(RegionsWindowTest, shouldSaveAnEditedRegionInPlaceWithoutAdd)
{
    load();
    press("adObl", "cmdNext"); // 1 Ошская
    type("txtNameObl", "Ошская область");
    press("cmdUpdate");
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(regionsStored(), (QStringList{"1|Ошская область", "2|Нарынская", "3|Чуйская"}));
    // The regions were read again: the first by name is chosen and shown.
    EXPECT_EQ(listEntries(), (QStringList{"Нарынская", "Ошская область", "Чуйская"}));
    EXPECT_EQ(region(), "2 Нарынская");
}

TEST_F(RegionsWindowTest, shouldAbandonANewRegionOnCancelAndShowTheStoredRowAgain)
{
    load();
    press("cmdAdd");
    EXPECT_EQ(region(), " ");
    type("txtKodObl", "9");
    type("txtNameObl", "Таласская");
    press("cmdCancel");
    EXPECT_EQ(region(), "2 Нарынская");
    // A move stores a pending edit, so moving on after the cancel shows that nothing was left to
    // store: a new row kept by mistake would make four regions.
    press("adObl", "cmdNext");
    EXPECT_EQ(regionsStored().size(), 3);

    type("txtNameObl", "Другое имя");
    press("cmdCancel");
    EXPECT_EQ(region(), "1 Ошская");
    // Moves again for the same reason: had the cancel kept the typed name, this step would write
    // it to code 1.
    press("adObl", "cmdNext");
    EXPECT_EQ(regionsStored(), (QStringList{"1|Ошская", "2|Нарынская", "3|Чуйская"}));
    EXPECT_TRUE(box.shown().empty());
}

// A region is deleted only once it has no districts (they would stay behind under a code no list
// offers), and only after the clerk said yes to a question naming it.
TEST_F(RegionsWindowTest, shouldRefuseToDeleteARegionWithDistrictsAndAskBeforeDeletingAnEmptyOne)
{
    load();
    press("cmdDel"); // the region shown first: 2 Нарынская, one district
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "Область «Нарынская» не удалена: в ней 1 район. Сначала удалите её районы "
                                   "(справа) или перенесите их в другую область.");
    EXPECT_EQ(box.shown()[0].buttons, App::MsgButtons::Ok);
    EXPECT_EQ(regionsStored().size(), 3);

    // Its district deleted elsewhere meanwhile: the count is read afresh.
    db.exec("DELETE FROM raion WHERE kod_obl=2");
    // Clearing the box makes the next count cover the question alone. The answer must be scripted
    // before the press, since the question is answered during the click.
    box.clear();
    box.answer(App::MsgAnswer::No);
    press("cmdDel");
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "Удалить область «Нарынская»? Районов в ней нет.");
    EXPECT_EQ(box.shown()[0].buttons, App::MsgButtons::YesNoDefaultNo);
    EXPECT_EQ(regionsStored().size(), 3);

    box.answer(App::MsgAnswer::Yes);
    press("cmdDel");
    EXPECT_EQ(regionsStored(), (QStringList{"1|Ошская", "3|Чуйская"}));
    EXPECT_EQ(listEntries(), (QStringList{"Ошская", "Чуйская"}));
    // With code 2 gone, Ошская is the first region by name and is chosen; its first district by
    // name is 12 Кара-Суу, ahead of 11 Узген.
    EXPECT_EQ(district(), "12 Кара-Суу");
}

// The word follows the last digit, except that 11 to 14 take the plural of many: 21 gives район
// and 104 gives района, but 111 gives районов because it ends in 11.
TEST(RegionDeleteQuestionTest, shouldCountTheDistrictsInRussian)
{
    const struct {
        int districts;
        const char *count;
    } cases[] = {{1, "1 район."},   {3, "3 района."},   {5, "5 районов."},     {11, "11 районов."}, {12, "12 районов."},
                 {21, "21 район."}, {22, "22 района."}, {111, "111 районов."}, {104, "104 района."}};
    // The full stop in each expected count matters, since район is also the beginning of района
    // and районов. The words before the number matter too: without them "1 район." would also be
    // found inside "21 район."
    for (const auto &c : cases) {
        const RegionDelete d = regionDeleteQuestion("Ошская", c.districts);
        EXPECT_FALSE(d.allowed) << c.districts;
        EXPECT_TRUE(d.text.contains(QStringLiteral("в ней ") + c.count)) << d.text.toStdString();
    }
    EXPECT_TRUE(regionDeleteQuestion("Ошская", 0).allowed);
}

// The list and the region fields are set to different regions on purpose, codes 1 and 3, so the
// stored kod_obl tells which of them the new district took.
TEST_F(RegionsWindowTest, shouldGiveANewDistrictTheRegionChosenInTheList)
{
    load();
    list()->setListIndex(1);   // Ошская, code 1
    press("adObl", "cmdLast"); // the region fields show Чуйская, code 3
    press("cmdAddR");
    EXPECT_EQ(district(), " ");
    // Only the leading number counts, so this is stored as 13.
    type("txtKodRaion", "13abc");
    type("txtNameRaion", "Араван");
    press("cmdUpdateR");
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(rows("select kod_raion, raion from raion where kod_obl=1 order by raion"),
              (QStringList{"13|Араван", "12|Кара-Суу", "11|Узген"}));
    // The districts are read again for the region the list keeps.
    EXPECT_EQ(list()->listIndex(), 1);
    // Араван sorts before Кара-Суу, so the new district is the first row once the districts are
    // read again.
    EXPECT_EQ(district(), "13 Араван");
}

TEST_F(RegionsWindowTest, shouldKeepANewDistrictStoredByAMoveInTheChosenRegion)
{
    load();
    list()->setListIndex(1); // Ошская, code 1
    press("cmdAddR");
    type("txtKodRaion", "14");
    type("txtNameRaion", "Алай");
    press("adRaion", "cmdFirst"); // the move stores the new district
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(rows("select kod_raion, raion, kod_obl from raion where raion='Алай'"), QStringList{"14|Алай|1"});
    // A move stores the row without reading the districts again, so Алай stays behind Узген
    // although it sorts before Кара-Суу. Saving with cmdUpdateR does read them again, in name
    // order.
    EXPECT_EQ(districtsShown(), (QStringList{"12 Кара-Суу", "11 Узген", "14 Алай"}));
}

TEST_F(RegionsWindowTest, shouldKeepTheRowBeingAddedWhenAddIsPressedAgain)
{
    load();
    press("cmdAddR");
    press("cmdAddR");
    type("txtKodRaion", "22");
    type("txtNameRaion", "Ат-Баши");
    press("cmdUpdateR");
    press("cmdAdd");
    press("cmdAdd");
    type("txtKodObl", "9");
    type("txtNameObl", "Таласская");
    press("cmdUpdate");
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(rows("select kod_raion, raion from raion where kod_obl=2 order by raion"),
              (QStringList{"22|Ат-Баши", "21|Тогуз-Торо"}));
    // Six districts from the fixture and one added: the second press of cmdAddR stored no blank
    // row.
    EXPECT_EQ(rows("select count(*) from raion"), QStringList{"7"});
    EXPECT_EQ(regionsStored(), (QStringList{"1|Ошская", "2|Нарынская", "3|Чуйская", "9|Таласская"}));
}

TEST_F(RegionsWindowTest, shouldChangeAndDeleteDistrictsOfTheChosenRegion)
{
    load();
    list()->setListIndex(2);
    press("adRaion", "cmdNext"); // Кемин, without a code
    type("txtKodRaion", "33");
    press("cmdUpdateR");
    EXPECT_EQ(rows("select kod_raion from raion where raion='Кемин'"), QStringList{"33"});
    EXPECT_EQ(gridRows(), (QStringList{"32|3|Аламедин", "33|3|Кемин", "31|3|Сокулук"}));
    // A save reads the districts again and goes back to the first row, so the delete that follows
    // applies to Аламедин, not to the Кемин row just edited.
    EXPECT_EQ(gridRow(), 0);
    box.answer(App::MsgAnswer::No);
    press("cmdDelR"); // the first district again: Аламедин
    ASSERT_EQ(box.texts(), QStringList{"Удалить район «Аламедин»?"});
    EXPECT_EQ(rows("select count(*) from raion where kod_obl=3"), QStringList{"3"});
    box.clear();
    box.answer(App::MsgAnswer::Yes);
    press("cmdDelR");
    EXPECT_EQ(rows("select raion from raion where kod_obl=3 order by raion"), (QStringList{"Кемин", "Сокулук"}));
    EXPECT_EQ(gridRows(), (QStringList{"33|3|Кемин", "31|3|Сокулук"}));
    EXPECT_EQ(districtsShown(), (QStringList{"33 Кемин", "31 Сокулук"}));

    press("cmdAddR");
    type("txtKodRaion", "34");
    type("txtNameRaion", "Аламудун");
    press("cmdUpdateR");
    EXPECT_EQ(gridRows(), (QStringList{"34|3|Аламудун", "33|3|Кемин", "31|3|Сокулук"}));
}

// Another desk changes or deletes the region or district row this window shows before this
// window's save, move or delete of it: nothing is written, the edit is given up (else every save
// would be refused again), the rows are read again and shown as stored, and the message names what
// was typed and not stored.
TEST_F(RegionsWindowTest, shouldShowTheRowsAsStoredWhenAnotherDeskChangedOrDeletedTheRowFirst)
{
    using Step = std::function<void(RegionsWindowTest &)>;
    // Both queries have a fixed order, since the stored rows are compared position by position.
    const char *const regionsSql = "select kod_obl, obl from oblasti order by kod_obl";
    const char *const districtsSql = "select kod_raion, raion from raion where kod_obl=3 order by raion";
    // Each case runs edit, then the SQL in meanwhile, then write. The region row and the chosen
    // list entry are separate, so a case may expect region 1 in the fields and the districts of
    // region 2 in the grid, as the first one does.
    const struct {
        const char *name;
        Step edit;             // this window, before the other desk writes
        const char *meanwhile; // the other desk
        Step write;            // this window's write, refused
        QStringList message;   // parts of the one message
        QString region;        // the region row shown afterwards
        QStringList grid;      // the districts shown afterwards
        const char *storedSql;
        QStringList stored;
    } cases[] = {
        {"a region renamed elsewhere, then saved here",
         [](auto &t) {
             t.press("adObl", "cmdNext"); // 1 Ошская
             t.type("txtNameObl", "Ош");
         },
         "UPDATE oblasti SET obl='Ошская обл.' WHERE kod_obl=1",
         [](auto &t) { t.press("cmdUpdate"); },
         {"Область не сохранена: ", "изменили или удалили на другом рабочем месте или в другом окне",
          "такими, как они сохранены сейчас", "Не сохранено из введённого вами: Область «Ош»."},
         "1 Ошская обл.",
         {"21|2|Тогуз-Торо"},
         regionsSql,
         {"1|Ошская обл.", "2|Нарынская", "3|Чуйская"}},
        {"a region deleted elsewhere, then a move here stores its edit",
         [](auto &t) { t.type("txtNameObl", "Нарын"); },
         "DELETE FROM oblasti WHERE kod_obl=2",
         [](auto &t) { t.press("adObl", "cmdNext"); },
         {"Область не сохранена: ", "Область «Нарын»."},
         "1 Ошская",
         {"12|1|Кара-Суу", "11|1|Узген"},
         regionsSql,
         {"1|Ошская", "3|Чуйская"}},
        {"a region renamed elsewhere, then deleted here",
         [](auto &t) {
             // A region that still has districts is turned down before any question, so its
             // district has to go first for the delete to reach the changed row.
             t.db.exec("DELETE FROM raion WHERE kod_obl=2");
             t.box.answer(App::MsgAnswer::Yes);
         },
         "UPDATE oblasti SET obl='Нарын' WHERE kod_obl=2",
         [](auto &t) { t.press("cmdDel"); },
         {"Область не удалена: ", "такими, как они сохранены сейчас"},
         "2 Нарын",
         {},
         regionsSql,
         {"1|Ошская", "2|Нарын", "3|Чуйская"}},
        {"a district deleted elsewhere, then saved here",
         [](auto &t) {
             t.list()->setListIndex(2);
             t.press("adRaion", "cmdNext"); // Кемин, without a code
             // Only the code is typed, so the message must name the code alone; the unchanged name
             // is not lost.
             t.type("txtKodRaion", "33");
         },
         "DELETE FROM raion WHERE raion='Кемин'",
         [](auto &t) { t.press("cmdUpdateR"); },
         {"Район не сохранен: ", "Не сохранено из введённого вами: Код района «33»."},
         "2 Нарынская",
         {"32|3|Аламедин", "31|3|Сокулук"},
         districtsSql,
         {"32|Аламедин", "31|Сокулук"}},
        {"a district changed elsewhere, then deleted here",
         [](auto &t) { t.list()->setListIndex(2); },
         "UPDATE raion SET kod_raion=35 WHERE raion='Аламедин'",
         [](auto &t) {
             // Scripted just before the press, because the delete asks its question before it
             // tries to write.
             t.box.answer(App::MsgAnswer::Yes);
             t.press("cmdDelR");
         },
         {"Район не удалён: ", "такими, как они сохранены сейчас"},
         "2 Нарынская",
         {"35|3|Аламедин", "|3|Кемин", "31|3|Сокулук"},
         districtsSql,
         {"35|Аламедин", "NULL|Кемин", "31|Сокулук"}},
    };
    load();
    for (const auto &c : cases) {
        // Every case starts from the same rows and a new window. The connection opened by load()
        // is kept, so load() is not called again; the old window goes before the rows it shows are
        // deleted.
        window.reset();
        db.exec("DELETE FROM raion");
        db.exec("DELETE FROM oblasti");
        for (const char *sql : kRegions)
            db.exec(sql);
        window = std::make_unique<RegionsWindow>(cn, box);
        window->loadWindow();
        window->show();
        // Leaves only messages raised by the case itself, which the count below depends on.
        box.clear();

        c.edit(*this);
        db.exec(c.meanwhile);
        // A refused save or move leaves one message. A refused delete leaves the question and the
        // refusal, and the question is taken off the count: 2 - 1 = 1.
        c.write(*this);
        // A delete asks first; the refusal is the last message.
        ASSERT_EQ(box.shown().size() - (box.shown().front().buttons == App::MsgButtons::Ok ? 0u : 1u), 1u)
            << c.name << ": " << box.texts().join("\n").toStdString();
        const auto &told = box.shown().back();
        for (const QString &part : c.message)
            EXPECT_TRUE(told.text.contains(part))
                << c.name << ": " << told.text.toStdString() << "\nlacks: " << part.toStdString();
        // A row changed elsewhere is told with an exclamation mark, whereas failing handlers and
        // refused codes show the critical icon.
        EXPECT_EQ(told.icon, App::MsgIcon::Exclamation) << c.name;
        // After a refusal the row with the same code is shown again: the first case stays on code
        // 1, where a successful save would return to the first region by name. When that code is
        // gone, as in the second case, Ошская is shown, the first of those left.
        EXPECT_EQ(region(), c.region) << c.name;
        EXPECT_EQ(gridRows(), c.grid) << c.name;
        EXPECT_EQ(rows(c.storedSql), c.stored) << c.name;
        // Nothing refused is left pending: the window goes on without further refusals.
        const std::size_t messages = box.shown().size();
        press("adObl", "cmdNext");
        press("adRaion", "cmdNext");
        press("cmdUpdate");
        EXPECT_EQ(box.shown().size(), messages) << c.name << ": " << box.texts().join("\n").toStdString();
    }
}

namespace {
// A null refusal means the code is accepted and stored holds the expected value; with a refusal
// set, stored is not looked at. The name becomes part of the test's name.
struct CodeCase {
    const char *name;
    const char *typed;
    int stored;
    const char *refusal = nullptr; // the start of the message when the store refuses the code
};
// Text is taken by its leading number, and text without one gives 0. Halves go to the even
// neighbour: 4.5 gives 4 and 5.5 gives 6. The result must fit 16 signed bits, so 32767 passes and
// 32768 overflows. The last case is in range but collides with Нарынская, which already has code
// 2, so the store refuses it.
const CodeCase kCodeCases[] = {
    {"digits", "12", 12},
    {"leadingBlank", " 12", 12},
    {"trailingLetters", "12abc", 12},
    {"letters", "abc", 0},
    {"empty", "", 0},
    {"halfRoundsToEven", "4.5", 4},
    {"halfRoundsUp", "5.5", 6},
    {"exponent", "1e2", 100},
    {"negative", "-3", -3},
    {"tooSmall", "1e-999", 0},
    {"largest", "32767", 32767},
    {"outside16Bits", "32768", 0, "6 Переполнение"},
    {"farOutside", "1e999", 0, "6 Переполнение"},
    {"belowRange", "-32769", 0, "6 Переполнение"},
    {"codeTaken", "2", 0, "-2147467259 "},
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
struct RegionCodeTest : RegionsWindowTest, ::testing::WithParamInterface<CodeCase> {};
} // namespace

TEST_P(RegionCodeTest, shouldStoreTheTypedCodesNumericValueOrRefuseItWithAMessage)
{
    load();
    press("cmdAdd");
    type("txtKodObl", QString::fromUtf8(GetParam().typed));
    type("txtNameObl", "Таласская");
    press("cmdUpdate");
    // Looked up by name, since the stored code is what is being checked; no fixture region is
    // called Таласская.
    const QStringList stored = rows("select kod_obl from oblasti where obl='Таласская'");
    if (!GetParam().refusal) {
        EXPECT_TRUE(box.shown().empty());
        EXPECT_EQ(stored, QStringList{QString::number(GetParam().stored)});
        return;
    }
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(regionsStored().size(), 3);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith(QString::fromUtf8(GetParam().refusal)))
        << box.shown()[0].text.toStdString();
    EXPECT_EQ(box.shown()[0].icon, App::MsgIcon::Critical);
    // The row being added is still there: a corrected code saves it as a new region.
    type("txtKodObl", "7");
    press("cmdUpdate");
    EXPECT_EQ(rows("select kod_obl from oblasti where obl='Таласская'"), QStringList{"7"});
    // Three regions from the fixture plus the corrected one: the refused attempt left no row of
    // its own.
    EXPECT_EQ(regionsStored().size(), 4);
}

// GoogleTest builds each test's name from this text, so case names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Codes, RegionCodeTest, ::testing::ValuesIn(kCodeCases),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// The editor started as its own program on a register it cannot open: start-up tells the cause once,
// and the window does not open.
TEST(RegionsStartUp, aRefusedAccountIsToldOnce)
{
    TestDatabase db(0);
    if (db.backend() == TestSupport::Backend::Server)
        GTEST_SKIP() << "the workgroup account belongs to the register file";
    App::ProgramState state;
    ScriptedMessageBox box;
    // Unlike in the fixture, the window gets the program's own connection, and the test does not
    // open it: that is left to startUp.
    RegionsWindow window(state.cnBase, box);
    App::StartUpContext context{state,
                                box,
                                [] {
                                    // The user name is the test database's own and the password is
                                    // a wrong one, so the account is refused when start-up tries
                                    // to open the register.
                                    return Settings::Account{TestDatabase::user(), "wrong", {}};
                                },
                                QString::fromStdString(TestSupport::utf8(db.folder())),
                                window,
                                [] {},
                                {},
                                {},
                                {}};
    App::startUp(context);
    // Exactly one message: a second one, say from loading a window on the unopened connection,
    // would fail here.
    ASSERT_EQ(box.texts().size(), 1) << box.texts().join("\n---\n").toStdString();
    EXPECT_TRUE(box.texts()[0].startsWith("Неверное имя учётной записи или пароль"));
    EXPECT_FALSE(window.isVisible()); // no register to work on: no window
}

} // namespace
