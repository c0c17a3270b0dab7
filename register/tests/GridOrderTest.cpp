// The grid's further columns, the register's order by a column, and the window that grows.
#include "RegisterFixture.h"
#include "register/GridColumns.h"
#include "register/WindowGrowth.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QtTest/QTest>

using namespace RegisterTest;
using Register::RegisterOrder;

namespace {

// The chosen column goes in front of the key, so applicants with equal values stay in key order.
// The "is null" term before it gives 0 for a value and 1 for none, which puts empty values last in
// both directions; desc is written on the value alone.
TEST(OrderedQueryTest, shouldPutTheKeyOrderAfterTheColumnsWithEmptyValuesLast)
{
    const QString all = QStringLiteral("select * from abitur order by abitur.kod_id;");
    const struct {
        const char *name;
        QString sql;
        RegisterOrder order;
        QString expected;
    } cases[] = {
        {"key order", all, {}, all},
        {"score",
         all,
         {"kol_bal", false},
         "select * from abitur order by abitur.kol_bal is null, abitur.kol_bal, abitur.kod_id;"},
        {"surname descending",
         all,
         {"FAMILY", true},
         "select * from abitur order by abitur.family is null, abitur.family desc, abitur.kod_id;"},
        {"faculty by name",
         "select * from abitur where abitur.kod_fac = 2 order by abitur.kod_id;",
         {"kod_fac", false},
         "select * from abitur where abitur.kod_fac = 2 order by (select facultet.facultet from facultet where "
         "facultet.kod_fac = abitur.kod_fac) is null, (select facultet.facultet from facultet where facultet.kod_fac = "
         "abitur.kod_fac), abitur.kod_id;"},
        {"a column the grid lacks", all, {"kod_id; drop table abitur", false}, all},
        {"a query in another order",
         "select * from abitur order by family;",
         {"kol_bal", false},
         "select * from abitur order by family;"},
    };
    // A name the grid doesn't have leaves the query as it was, so none of its text reaches the
    // SQL. FAMILY is matched despite its capitals and written as family, and kod_fac sorts by the
    // faculty's name through a subquery instead of by its code.
    for (const auto &c : cases)
        EXPECT_EQ(Register::orderedQuery(c.sql, c.order), c.expected) << c.name;
}

// Stretch multiplies the left edge and the width by the factor: 10 and 100 at 1.5 give 15 and 150.
// Shift, Widen and Grow use the gained size instead: Shift moves 10 to 310, Widen takes 100 to
// 400, and Grow also takes the height from 30 to 230.
TEST(GrownRectTest, shouldGiveTheGainedRoomByTheControlsGrowth)
{
    const QRect base(10, 20, 100, 30);
    const struct {
        const char *name;
        Register::Growth growth;
        QSize gained;
        double stretch;
        QRect expected;
    } cases[] = {
        {"fixed", Register::Growth::Fixed, {300, 200}, 2.0, base},
        {"stretched", Register::Growth::Stretch, {300, 200}, 1.5, {15, 20, 150, 30}},
        {"shifted", Register::Growth::Shift, {300, 200}, 2.0, {310, 20, 100, 30}},
        {"widened", Register::Growth::Widen, {300, 200}, 2.0, {10, 20, 400, 30}},
        {"grown", Register::Growth::Grow, {300, 200}, 2.0, {10, 20, 400, 230}},
        {"never smaller than laid out", Register::Growth::Grow, {-50, -40}, 0.5, base},
        {"stretch below one", Register::Growth::Stretch, {0, 0}, 0.5, base},
    };
    // The laid-out place is the lower bound: Grow by -50 and -40 would otherwise leave a rectangle
    // 50 wide and -10 high, and a factor of 0.5 would pull the control to 5 and halve its width.
    for (const auto &c : cases)
        EXPECT_EQ(Register::grownRect(base, c.growth, c.gained, c.stretch), c.expected) << c.name;
}

struct GridOrderTest : RegisterTestBase {
    // Takes the place of the kept column choice. A test fills it before load() so that the grid
    // opens with those columns, and can read it back after a choice in the menu.
    QStringList stored;
    void SetUp() override
    {
        // Scores out of key order: 7 the highest, 3 the lowest, 12 without one.
        db.exec("UPDATE abitur SET kol_bal = 400 WHERE kod_id = 7");
        db.exec("UPDATE abitur SET kol_bal = 50 WHERE kod_id = 3");
        // The others keep 100 plus their key, so applicant 25 with 125 is the next highest after
        // applicant 7 with 400.
        db.exec("UPDATE abitur SET kol_bal = NULL WHERE kod_id = 12");
        children.readGridColumns = [this] { return stored; };
        children.storeGridColumns = [this](const QStringList &columns) { stored = columns; };
    }
    QStringList headers() const
    {
        QStringList out;
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            out << grid()->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Row and column count from 0 over the columns now in the model, so a column's number can mean
    // something else after a choice: 5 is the order number first and the specialty later.
    QString cell(int row, int column) const { return grid()->model()->index(row, column).data().toString(); }
    void clickHeader(int section)
    {
        QHeaderView *header = grid()->horizontalHeader();
        // Mouse events of a header arrive at its viewport, so the click goes there, 5 pixels
        // inside the section's left edge; the viewport position allows for sideways scrolling.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }
    // The register, the grid, the scroll bar, the counter and the fields on one applicant.
    void expectShown(const QString &family, int position)
    {
        EXPECT_EQ(fields().value(0), family);
        EXPECT_EQ(hBase()->value(), position);
        EXPECT_EQ(counter(), QStringLiteral("Запись: %1 из 25").arg(position));
        EXPECT_EQ(grid()->currentIndex().row(), position - 1);
        EXPECT_EQ(cell(position - 1, 0), family);
        EXPECT_EQ(state.session.rsAbitur.absolutePosition(), position);
    }
};

TEST_F(GridOrderTest, shouldShowTheChosenColumnsByNameAndKeepTheChoice)
{
    stored = {"kod_idp", "bogus", "kod_fac", "kol_bal"};
    load();
    // In the grid's own order, whatever the order kept; an unknown column left out.
    EXPECT_EQ(headers(), (QStringList{"Фамилия", "Имя", "Отчество", "Баллы", "Факультет", "Номер приказа"}));
    EXPECT_EQ(cell(6, 3), "400");
    EXPECT_EQ(cell(2, 4), "Экономический");
    EXPECT_EQ(cell(8, 5), "15-к");
    // Row 11 is applicant 12, whose NULL score shows as empty text and not as 0.
    EXPECT_EQ(cell(11, 3), "");

    std::unique_ptr<QMenu> menu(window->gridColumnsMenu());
    QAction *spec = menu->findChild<QAction *>("mnuColumn_kod_spec");
    ASSERT_TRUE(spec);
    EXPECT_FALSE(spec->isChecked());
    EXPECT_TRUE(menu->findChild<QAction *>("mnuColumn_kol_bal")->isChecked());
    spec->trigger();
    menu->findChild<QAction *>("mnuColumn_kod_idp")->trigger();
    EXPECT_EQ(headers(), (QStringList{"Фамилия", "Имя", "Отчество", "Баллы", "Факультет", "Специальность"}));
    EXPECT_EQ(cell(1, 5), "Журналистика");
    // What is kept is the grid's own list, so the unknown name is gone and the order is the
    // grid's, not the one read at the start.
    EXPECT_EQ(stored, (QStringList{"kol_bal", "kod_fac", "kod_spec"}));
    // The fields and the grid still show the same applicant.
    EXPECT_EQ(grid()->currentIndex().row(), 0);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

TEST_F(GridOrderTest, shouldOrderTheRegisterByAClickedColumnKeepingTheApplicantShown)
{
    stored = {"kol_bal", "kod_fac"};
    load();
    hBase()->setValue(7);
    expectShown("Фамилия7", 7);

    clickHeader(3); // Баллы, ascending: 3 (50) first, 12 (no score) last
    // Of the 24 applicants with a score, 7 has the highest, which makes him the 24th, just before
    // the one without a score. The scroll bar moved from 7 to 24 while the fields stayed on him.
    expectShown("Фамилия7", 24);
    EXPECT_EQ(cell(0, 0), "Фамилия3");
    EXPECT_EQ(cell(24, 0), "Фамилия12");
    EXPECT_EQ(grid()->horizontalHeader()->sortIndicatorSection(), 3);
    EXPECT_EQ(grid()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    clickHeader(3); // again: descending, the empty score still last
    expectShown("Фамилия7", 1);
    EXPECT_EQ(cell(1, 0), "Фамилия25");
    EXPECT_EQ(cell(24, 0), "Фамилия12");
    EXPECT_EQ(grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // A move in the new order shows the applicant at that place.
    hBase()->setValue(2);
    expectShown("Фамилия25", 2);

    // A reset of the search reads the register again in the same order.
    state.session.sqlAbitur = App::kDefaultSqlAbitur;
    // The query set above doesn't carry the chosen column, so the order has to be put in again on
    // this reading; without it applicant 1 would be in the first row.
    window->openFormKerlan();
    EXPECT_EQ(cell(0, 0), "Фамилия7");
    EXPECT_EQ(grid()->horizontalHeader()->sortIndicatorSection(), 3);

    // By faculty name, then key: Филологический (1) before Экономический (2) before Юридический (3).
    clickHeader(4);
    // A different column starts ascending again, although the score was last sorted descending.
    EXPECT_EQ(cell(0, 4), "Филологический");
    EXPECT_EQ(cell(0, 0), "Фамилия1");
    EXPECT_EQ(cell(24, 4), "Юридический");

    std::unique_ptr<QMenu> menu(window->gridColumnsMenu());
    menu->findChild<QAction *>("mnuOrderByKey")->trigger();
    EXPECT_EQ(cell(0, 0), "Фамилия1");
    // Section -1 means that no header carries the sort arrow, since the key is not a column of the
    // grid.
    EXPECT_EQ(grid()->horizontalHeader()->sortIndicatorSection(), -1);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

TEST_F(GridOrderTest, shouldNotReorderDuringAChange)
{
    load();
    hBase()->setValue(5);
    button("cmdChange")->click();
    // The form is asked directly because the grid is disabled during a change and its header would
    // take no click.
    window->form().orderBy(0);
    EXPECT_TRUE(state.session.orderColumn.isEmpty());
    EXPECT_EQ(fields().value(0), "Фамилия5");
}

// The layout's places are the window's default and smallest size; a larger window gives its
// grid the room gained and widens the lists.
TEST_F(GridOrderTest, shouldGiveTheGridTheRoomAMaximisedWindowGains)
{
    load();
    const QSize laidOut = window->size();
    EXPECT_EQ(window->minimumSize(), laidOut);
    const auto geometries = [this] {
        QMap<QString, QRect> out;
        for (QWidget *w : window->centralWidget()->findChildren<QWidget *>())
            if (!w->objectName().isEmpty())
                out.insert(w->objectName(), w->geometry());
        return out;
    };
    const QMap<QString, QRect> atDefault = geometries();
    const int rowHeight = grid()->verticalHeader()->defaultSectionSize();

    window->resize(1920, 1040);
    QCoreApplication::processEvents();
    EXPECT_GE(grid()->viewport()->height() / rowHeight, 25);
    EXPECT_GT(list("cboFacultet")->width(), atDefault.value("cboFacultet").width() * 2);
    EXPECT_GT(list("cboSpec")->width(), atDefault.value("cboSpec").width() * 2);
    // Nothing overlaps the search frame, and it stays inside the window.
    const QRect search = window->findChild<QGroupBox *>("Frame1")->geometry();
    EXPECT_LE(search.right(), window->centralWidget()->width());
    EXPECT_FALSE(window->findChild<QTabWidget *>("tabData")->geometry().intersects(search));
    EXPECT_LE(grid()->geometry().bottom(), window->centralWidget()->height());

    // Going back must restore the exact places, so growth has to be worked out from the laid-out
    // rectangles; adding to the current ones could leave rounding or leftover room behind.
    window->resize(laidOut);
    QCoreApplication::processEvents();
    EXPECT_EQ(geometries(), atDefault);
}

} // namespace
