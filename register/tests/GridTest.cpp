// The applicant grid: its columns, picking a row, and its place while editing.
#include "RegisterFixture.h"

#include <QAccessible>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <functional>

using namespace RegisterTest;

namespace {

struct GridTest : RegisterTestBase {
    void clickRow(int row)
    {
        const QModelIndex index = grid()->model()->index(row, 0);
        // visualRect() is in viewport coordinates, so a row scrolled out of sight would be clicked
        // outside the viewport; scrolling to it first gives the click a visible row to land on.
        grid()->scrollTo(index);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(index).center());
    }
};

TEST_F(GridTest, showsOnlySurnameNameAndPatronymicReadOnly)
{
    load();
    // The other columns are not hidden in the view but absent from the model: a screen reader
    // walks the table's cells and would read every hidden one aloud.
    ASSERT_EQ(grid()->model()->columnCount(), 3);
    QStringList headers;
    for (int c = 0; c < 3; ++c)
        headers << grid()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Фамилия", "Имя", "Отчество"}));
    EXPECT_EQ(grid()->model()->rowCount(), 25);
    EXPECT_EQ(grid()->model()->index(2, 1).data().toString(), "Имя3");
    EXPECT_FALSE(grid()->model()->flags(grid()->model()->index(0, 0)) & Qt::ItemIsEditable);

    // Asks through the accessibility interface a screen reader uses, so the three columns are
    // checked as they are read out and not only as the model reports them.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid());
    ASSERT_TRUE(table && table->tableInterface());
    EXPECT_EQ(table->tableInterface()->columnCount(), 3);
    EXPECT_EQ(table->tableInterface()->rowCount(), 25);
    QAccessibleInterface *cell = table->tableInterface()->cellAt(2, 2);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name), "Отчество3");
}

TEST_F(GridTest, clickingTheSeventhRowMovesTheWholeRegister)
{
    load();
    clickRow(6);
    // Applicant 7: faculty 1, specialty 12, department 1, form 2, payment 2, order 1.
    EXPECT_EQ(fields(), (QStringList{"Фамилия7", "Имя7", "Отчество7", "107"}));
    EXPECT_EQ(hBase()->value(), 7);
    EXPECT_EQ(counter(), "Запись: 7 из 25");
    // The lists report a position and the form the code: applicant 7's specialty is code 12,
    // second in its list, hence index 1 here and "12" from kodSpec().
    EXPECT_EQ(list("cboFacultet")->listIndex(), 0);
    EXPECT_EQ(list("cboSpec")->listIndex(), 1);
    EXPECT_EQ(list("cboPlata")->listIndex(), 1);
    EXPECT_EQ(state.session.rsAbitur.absolutePosition(), 7);
    EXPECT_EQ(window->form().kodSpec(), "12");
    EXPECT_TRUE(box.texts().isEmpty());
}

TEST_F(GridTest, movesNeitherResetNorReReadTheModel)
{
    load();
    // A view told of modelReset forgets its current row, so a move through the register should
    // change the current row and leave the model as it is.
    QSignalSpy resets(grid()->model(), &QAbstractItemModel::modelReset);
    for (int v : {4, 20, 2, 25})
        hBase()->setValue(v);
    clickRow(10);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(grid()->currentIndex().row(), 10);
}

TEST_F(GridTest, tabLeavesTheGridWithoutMovingTheRegister)
{
    load();
    hBase()->setValue(4);
    for (int i = 0; i < 3; ++i) // three visible columns: in-cell stepping would reach the next row
        QTest::keyClick(grid(), Qt::Key_Tab);
    // Had Tab stepped through the cells, three presses from row 3 would have ended on row 4, and
    // the register would have gone on to position 5.
    EXPECT_EQ(hBase()->value(), 4);
    EXPECT_EQ(grid()->currentIndex().row(), 3);
    EXPECT_EQ(fields().first(), "Фамилия4");
    EXPECT_TRUE(box.texts().isEmpty());
}

TEST_F(GridTest, disabledDuringAChangeAndItsRepositioningDoesNotMoveTheRegister)
{
    load();
    hBase()->setValue(3);
    button("cmdChange")->click();
    EXPECT_FALSE(grid()->isEnabled());
    clickRow(9); // a disabled grid takes no pick
    EXPECT_EQ(hBase()->value(), 3);
    text("txtOtch")->setText("Изменено");
    button("cmdOk")->click(); // requeries the grid and puts it back on row 3
    EXPECT_TRUE(grid()->isEnabled());
    // Setting the grid's current row after the save must not count as a pick, or the register
    // would be moved by its own save.
    EXPECT_EQ(hBase()->value(), 3);
    EXPECT_EQ(state.session.rsAbitur.absolutePosition(), 3);
    EXPECT_EQ(grid()->currentIndex().row(), 2);
    EXPECT_EQ(text("txtOtch")->text(), "Изменено");
    EXPECT_EQ(grid()->model()->index(2, 2).data().toString(), "Изменено");
}

TEST_F(GridTest, disabledDuringAnAddAndTheNewApplicantIsItsLastRow)
{
    load();
    hBase()->setValue(5);
    button("cmdAdd")->click();
    EXPECT_FALSE(grid()->isEnabled());
    EXPECT_FALSE(hBase()->isEnabled());
    text("txtFamily")->setText("Новиков");
    text("txtKolBal")->setText("150");
    button("cmdUpdate")->click();
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_EQ(grid()->model()->rowCount(), 26);
    EXPECT_EQ(grid()->model()->index(25, 0).data().toString(), "Новиков");
    EXPECT_EQ(grid()->currentIndex().row(), 25);
    EXPECT_EQ(hBase()->value(), 26);
    EXPECT_EQ(fields().first(), "Новиков");

    clickRow(1); // browsing again: the grid moves the register
    EXPECT_EQ(fields().first(), "Фамилия2");
    EXPECT_EQ(counter(), "Запись: 2 из 26");
}

TEST_F(GridTest, afterAChangeTookAnApplicantOutOfTheSearchTheGridAndTheRegisterAgree)
{
    load();
    state.session.sqlAbitur = "select * from abitur where family like 'Фамилия1%' order by abitur.kod_id;";
    window->openFormKerlan(); // applicants 1 and 10 to 19
    // Position 2 is applicant 10, as keys 2 to 9 are not in the search.
    hBase()->setValue(2);
    button("cmdChange")->click();
    text("txtFamily")->setText("Петров");
    button("cmdOk")->click(); // the grid drops him, the register holds him second
    EXPECT_EQ(fields().first(), "Петров");
    EXPECT_FALSE(grid()->currentIndex().isValid()); // no other applicant is marked for him

    // The register still counts Петров second, so its first five are 1, Петров, 11, 12 and 13. The
    // grid has no row for him and shows applicant 13 in row 3; the row must be found by the
    // applicant, as the position less one would mark 14.
    hBase()->setValue(5);
    ASSERT_EQ(fields().first(), "Фамилия13");
    EXPECT_EQ(grid()->currentIndex().siblingAtColumn(0).data().toString(), "Фамилия13");
    // Row 5 of the grid is applicant 15, after 1, 11, 12, 13 and 14; in the register he is
    // seventh, with Петров still counted among the 11.
    clickRow(5);
    EXPECT_EQ(fields().first(), "Фамилия15");
    EXPECT_EQ(counter(), "Запись: 7 из 11");
    EXPECT_EQ(grid()->currentIndex().row(), 5);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

// Another desk adds an applicant; this desk then adds its own in a chosen order, where the grid is
// read afresh (and holds him) without reading the register again. Picking his row shows him, not
// whoever stands at that place in the register read before.
TEST_F(GridTest, pickingARowAnotherDeskAddedShowsThatApplicant)
{
    load();
    window->form().setFurtherColumns({QStringLiteral("kol_bal")});
    window->form().orderBy(3);
    db.exec("INSERT INTO abitur (family, name, otch, kod_fac, kol_bal) VALUES ('Чужой', 'Иной', 'Другой', 3, 200)");
    button("cmdAdd")->click();
    text("txtFamily")->setText("Свой");
    text("txtKolBal")->setText("150");
    button("cmdUpdate")->click();
    // The database now holds 27 applicants, but the register counts only its own 25 and the one
    // just added. A register read again here would leave the pick below with nothing to prove.
    ASSERT_EQ(counter(), "Запись: 26 из 26") << "the register is not read again";
    box.clear();
    ASSERT_EQ(grid()->model()->rowCount(), 27) << "the grid was not read afresh";
    // In the order of the score: 101 .. 125, then 150 and 200.
    EXPECT_EQ(grid()->model()->index(25, 0).data().toString(), "Свой");
    ASSERT_EQ(grid()->model()->index(26, 0).data().toString(), "Чужой");
    // Row 26 has no counterpart among the register's 26 positions, so the register has to be read
    // again to reach him; the counter then goes to 27 of 27.
    clickRow(26);
    EXPECT_EQ(fields().mid(0, 3), (QStringList{"Чужой", "Иной", "Другой"})) << fields().join(' ').toStdString();
    EXPECT_EQ(window->form().kodFac(), 3);
    EXPECT_EQ(grid()->currentIndex().row(), 26);
    EXPECT_EQ(counter(), "Запись: 27 из 27") << counter().toStdString();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

// This desk's own add, change or delete: the grid follows by the one row read again through its
// own query (its search, its order) and brings in no other desk's rows, except where it had to be
// read whole: a place changed in a chosen order. Meanwhile another desk has added "Чужой" and
// renamed applicant 5.
TEST(GridAfterASaveTest, theGridFollowsThisDesksWriteWithoutBringingInOtherDesksRows)
{
    using Act = std::function<void(RegisterFixture &)>;
    // This preparation and the next run before the other desk writes, so the register and the grid
    // are first filled with the five applicants alone.
    const Act byScore = [](RegisterFixture &r) {
        r.window->form().setFurtherColumns({QStringLiteral("kol_bal")});
        r.window->form().orderBy(3);
    };
    const Act inSearch = [](RegisterFixture &r) {
        r.state.session.sqlAbitur = "select * from abitur where family like 'Фамилия%' order by abitur.kod_id;";
        r.window->openFormKerlan();
    };
    // The returned step runs after this call has ended, so it keeps copies of the position and the
    // pointers; the pointers stay valid because they are to string literals.
    const auto change = [](int position, const char *field, const char *typed) {
        return [=](RegisterFixture &r) {
            r.hBase()->setValue(position);
            r.button("cmdChange")->click();
            r.text(field)->setText(QString::fromUtf8(typed));
            r.button("cmdOk")->click();
        };
    };
    // Where the grid was read whole, it and the register may differ: with a score of 200 applicant
    // 2 goes behind Чужой with 150, to grid row 5, while the counter stays at 2 of 5, since the
    // register was not read again. The renamed applicant 5 shows there too, as Иное.
    const struct {
        const char *name;
        Act prepare;
        Act act;
        QStringList rows; // surname and name of each grid row
        int gridRow;      // -1: none marked
        const char *counter;
        const char *family; // shown
        std::size_t messages = 0;
    } cases[] = {
        {"a change in the key order",
         nullptr,
         change(3, "txtFamily", "Новая"),
         {"Фамилия1 Имя1", "Фамилия2 Имя2", "Новая Имя3", "Фамилия4 Имя4", "Фамилия5 Имя5"},
         2,
         "Запись: 3 из 5",
         "Новая"},
        {"a change in a chosen order that keeps his place",
         byScore,
         change(2, "txtName", "Другое"),
         {"Фамилия1 Имя1", "Фамилия2 Другое", "Фамилия3 Имя3", "Фамилия4 Имя4", "Фамилия5 Имя5"},
         1,
         "Запись: 2 из 5",
         "Фамилия2"},
        {"a change in a chosen order that moves him: the grid read once",
         byScore,
         change(2, "txtKolBal", "200"),
         {"Фамилия1 Имя1", "Фамилия3 Имя3", "Фамилия4 Имя4", "Фамилия5 Иное", "Чужой Иной", "Фамилия2 Имя2"},
         5,
         "Запись: 2 из 5",
         "Фамилия2"},
        {"a change that leaves the search",
         inSearch,
         change(3, "txtFamily", "Петров"),
         {"Фамилия1 Имя1", "Фамилия2 Имя2", "Фамилия4 Имя4", "Фамилия5 Имя5"},
         -1,
         "Запись: 3 из 5",
         "Петров"},
        {"a new applicant",
         nullptr,
         [](RegisterFixture &r) {
             r.button("cmdAdd")->click();
             r.text("txtFamily")->setText("Новый");
             r.text("txtName")->setText("Новое");
             r.text("txtKolBal")->setText("150");
             r.button("cmdUpdate")->click();
         },
         {"Фамилия1 Имя1", "Фамилия2 Имя2", "Фамилия3 Имя3", "Фамилия4 Имя4", "Фамилия5 Имя5", "Новый Новое"},
         5,
         "Запись: 6 из 6",
         "Новый"},
        {"a delete",
         nullptr,
         [](RegisterFixture &r) {
             // The deletion leaves the position at 2, which is now applicant 3: grid row 1, and 2
             // of 4 in the counter.
             r.hBase()->setValue(2);
             // The answer has to be waiting before the click, because the question comes up while
             // the click is handled.
             r.box.answer(App::MsgAnswer::Yes);
             r.button("cmdDel")->click();
         },
         {"Фамилия1 Имя1", "Фамилия3 Имя3", "Фамилия4 Имя4", "Фамилия5 Имя5"},
         1,
         "Запись: 2 из 4",
         "Фамилия3",
         1},
        {"«Изменить» on an applicant another desk deleted: he leaves the register and the grid",
         nullptr,
         [](RegisterFixture &r) {
             r.hBase()->setValue(3);
             r.db.exec("DELETE FROM abitur WHERE kod_id = 3");
             // The click reads the row afresh and finds none, so no change begins: one message is
             // shown and applicant 4 takes position 3, with browsing still on.
             r.button("cmdChange")->click();
         },
         {"Фамилия1 Имя1", "Фамилия2 Имя2", "Фамилия4 Имя4", "Фамилия5 Имя5"},
         2,
         "Запись: 3 из 4",
         "Фамилия4",
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh register of five for each case, as the steps write to the database and one case
        // would otherwise start from another's rows.
        RegisterFixture r(5);
        r.load();
        if (c.prepare)
            c.prepare(r);
        // The other desk writes only after the grid was filled and before the step, so its rows
        // can appear in the grid only if the step read them. The renaming is seen the same way:
        // Имя5 means the old row, Иное a reading of the whole grid.
        r.db.exec("INSERT INTO abitur (family, name, otch, kod_fac, kol_bal) VALUES ('Чужой', 'Иной', 'Другой', 3, "
                  "150)");
        r.db.exec("UPDATE abitur SET name = 'Иное' WHERE kod_id = 5");
        c.act(r);
        QStringList rows;
        for (int row = 0; row < r.grid()->model()->rowCount(); ++row)
            rows << r.grid()->model()->index(row, 0).data().toString() + ' ' +
                        r.grid()->model()->index(row, 1).data().toString();
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(r.grid()->currentIndex().isValid() ? r.grid()->currentIndex().row() : -1, c.gridRow);
        EXPECT_EQ(r.counter(), c.counter);
        EXPECT_EQ(r.fields().first(), c.family);
        EXPECT_TRUE(r.window->form().browsing());
        EXPECT_EQ(r.box.shown().size(), c.messages) << r.box.texts().join("\n").toStdString();
    }
}

} // namespace

namespace {

// After every path, failures included, the grid's current row is the applicant the fields show,
// and picking a row moves the register to that applicant.
struct InStepCase {
    const char *name;
    // Runs against the loaded fixture and has to end in browsing, with a row marked in a grid of
    // at least three rows, because the checks after it read the current row and then pick another.
    std::function<void(GridTest &)> path;
    const char *failure = nullptr; // the start of the message the path's failure shows
};

const InStepCase kInStepCases[] = {
    {"failedDelete",
     [](GridTest &t) {
         t.hBase()->setValue(5);
         t.db.exec("DELETE FROM abitur WHERE kod_id = 5"); // another desk was quicker
         t.box.answer(App::MsgAnswer::Yes);
         t.button("cmdDel")->click();
     },
     "Удалить абитуриента?"},
    {"failedSaveOnAdd",
     [](GridTest &t) {
         t.hBase()->setValue(3);
         t.button("cmdAdd")->click();
         t.text("txtFamily")->setText("Иванов");
         t.text("txtKolBal")->setText("150");
         t.db.refuseWrites("INSERT");
         t.button("cmdUpdate")->click();
         // Inserting is allowed again before Escape, so the refusal touches only the save; Escape
         // then gives up the add, with the question answered in advance.
         t.db.allowWrites("INSERT");
         t.box.answer(App::MsgAnswer::Yes);
         QTest::keyClick(t.text("txtFamily"), Qt::Key_Escape);
     },
     "Абитуриент не сохранен"},
    {"nameTooLongOnAdd",
     [](GridTest &t) {
         t.hBase()->setValue(3);
         t.button("cmdAdd")->click();
         t.text("txtFamily")->setText(QString(300, QChar(u'Я'))); // longer than its column
         t.button("cmdUpdate")->click();
         t.box.answer(App::MsgAnswer::Yes);
         QTest::keyClick(t.text("txtFamily"), Qt::Key_Escape);
     },
     "В поле «Фамилия» 300 знаков"},
    {"failedSaveOnChange",
     [](GridTest &t) {
         t.hBase()->setValue(8);
         t.button("cmdChange")->click();
         // His name no longer matches what the form read when the change began, so the save is
         // refused although only the patronymic was typed here.
         t.db.exec("UPDATE abitur SET name = 'Другое' WHERE kod_id = 8"); // changed meanwhile
         t.text("txtOtch")->setText("Моё");
         t.button("cmdOk")->click();
         t.box.answer(App::MsgAnswer::Yes);
         QTest::keyClick(t.text("txtOtch"), Qt::Key_Escape);
     },
     "Абитуриент не сохранен"},
    {"failedRequery",
     [](GridTest &t) {
         t.hBase()->setValue(9);
         t.state.cnBase.execute("ALTER TABLE abitur RENAME TO abitur_away");
         t.button("cmdChange")->click(); // reads the row afresh: fails
         // The table has to come back before the path ends, as the checks after it go on with the
         // same database.
         t.state.cnBase.execute("ALTER TABLE abitur_away RENAME TO abitur");
     },
     "Неопознаная ошибка"},
    {"emptyResult",
     [](GridTest &t) {
         t.hBase()->setValue(4);
         // No applicant has a key below 0, so the window first opens on an empty set, and has to
         // mark a row again when the default query brings the 25 back.
         t.state.session.sqlAbitur = "select * from abitur where kod_id < 0 order by abitur.kod_id;";
         t.window->openFormKerlan();
         t.state.session.sqlAbitur = App::kDefaultSqlAbitur;
         t.window->openFormKerlan();
     }},
    {"selection",
     [](GridTest &t) {
         t.hBase()->setValue(10);
         t.state.session.sqlAbitur = "select * from abitur where kod_fac=2 order by abitur.kod_id;";
         t.state.session.viborFlag = true;
         t.window->reloadWindow();
     }},
};

class GridInStepTest : public GridTest, public ::testing::WithParamInterface<InStepCase> {};

TEST_P(GridInStepTest, gridRowAndShownApplicantAreTheSamePersonAfterThePath)
{
    load();
    GetParam().path(*this);
    if (GetParam().failure) {
        // ASSERT and not EXPECT: the next line takes the first message, which an empty box doesn't
        // have.
        ASSERT_GE(box.shown().size(), 1u) << "the path did not fail: " << box.texts().join("\n").toStdString();
        EXPECT_TRUE(box.shown()[0].text.startsWith(GetParam().failure)) << box.shown()[0].text.toStdString();
    } else {
        EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    }
    // The path's own messages are dropped here so that the last check sees only those that came
    // after it.
    box.clear();
    // An ASSERT inside the lambda returns from the lambda alone, so a failure after the path still
    // lets the pick be tried.
    const auto inStep = [this](const char *when) {
        ASSERT_TRUE(window->form().browsing()) << when;
        const QModelIndex current = grid()->currentIndex();
        ASSERT_TRUE(current.isValid()) << when;
        EXPECT_EQ(current.siblingAtColumn(0).data().toString(), text("txtFamily")->text()) << when;
        EXPECT_EQ(current.siblingAtColumn(1).data().toString(), text("txtName")->text()) << when;
        EXPECT_EQ(counter(), QString("Запись: %1 из %2").arg(current.row() + 1).arg(grid()->model()->rowCount()))
            << when;
    };
    inStep("after the path");
    // The pick must change the row to prove anything, so row 1 is taken unless it is the current
    // one, then row 2.
    const int target = grid()->currentIndex().row() == 1 ? 2 : 1;
    clickRow(target);
    inStep("after a pick");
    EXPECT_EQ(grid()->currentIndex().row(), target);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

// GoogleTest takes only letters, digits and underscores in these names, so an InStepCase name has
// no spaces, unlike the case names that go to SCOPED_TRACE.
INSTANTIATE_TEST_SUITE_P(FailurePaths, GridInStepTest, ::testing::ValuesIn(kInStepCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
