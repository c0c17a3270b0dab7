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
    hBase()->setValue(2);
    button("cmdChange")->click();
    text("txtFamily")->setText("Петров");
    button("cmdOk")->click(); // the requeried grid drops him, the register holds him second
    EXPECT_EQ(fields().first(), "Петров");
    EXPECT_FALSE(grid()->currentIndex().isValid()); // no other applicant is marked for him

    hBase()->setValue(5);
    ASSERT_EQ(fields().first(), "Фамилия13");
    EXPECT_EQ(grid()->currentIndex().siblingAtColumn(0).data().toString(), "Фамилия13");
    clickRow(5);
    EXPECT_EQ(fields().first(), "Фамилия15");
    EXPECT_EQ(counter(), "Запись: 7 из 11");
    EXPECT_EQ(grid()->currentIndex().row(), 5);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

// Another desk adds an applicant; a path of this desk then reads the grid afresh (which holds him)
// without reading the register again. Picking his row shows him, not whoever stands at that place
// in the register read before.
TEST_F(GridTest, pickingARowAnotherDeskAddedShowsThatApplicant)
{
    const struct {
        const char *name;
        std::function<void(GridTest &)> path;
    } paths[] = {
        {"declinedDelete",
         [](GridTest &t) {
             t.hBase()->setValue(4);
             t.box.answer(App::MsgAnswer::No);
             t.button("cmdDel")->click();
         }},
        {"ownAdd",
         [](GridTest &t) {
             t.button("cmdAdd")->click();
             t.text("txtFamily")->setText("Свой");
             t.text("txtKolBal")->setText("150");
             t.button("cmdUpdate")->click();
         }},
    };
    load();
    for (const auto &p : paths) {
        SCOPED_TRACE(p.name);
        db.exec("INSERT INTO abitur (family, name, otch, kod_fac, kol_bal) VALUES ('Чужой', 'Иной', 'Другой', 3, 100)");
        p.path(*this);
        box.clear();
        int row = -1;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            if (grid()->model()->index(r, 0).data().toString() == "Чужой")
                row = r;
        ASSERT_EQ(row, 25) << "the grid was not read afresh";
        clickRow(row);
        EXPECT_EQ(fields().mid(0, 3), (QStringList{"Чужой", "Иной", "Другой"})) << fields().join(' ').toStdString();
        EXPECT_EQ(window->form().kodFac(), 3);
        EXPECT_EQ(grid()->currentIndex().row(), row);
        EXPECT_EQ(counter(), QString("Запись: 26 из %1").arg(grid()->model()->rowCount())) << counter().toStdString();
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
        db.exec("DELETE FROM abitur WHERE kod_id > 25");
        window->openFormKerlan();
        box.clear();
    }
}

} // namespace

namespace {

// After every path, failures included, the grid's current row is the applicant the fields show,
// and picking a row moves the register to that applicant.
struct InStepCase {
    const char *name;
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
         t.state.cnBase.execute("ALTER TABLE abitur_away RENAME TO abitur");
     },
     "Неопознаная ошибка"},
    {"emptyResult",
     [](GridTest &t) {
         t.hBase()->setValue(4);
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
        ASSERT_GE(box.shown().size(), 1u) << "the path did not fail: " << box.texts().join("\n").toStdString();
        EXPECT_TRUE(box.shown()[0].text.startsWith(GetParam().failure)) << box.shown()[0].text.toStdString();
    } else {
        EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    }
    box.clear();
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
    const int target = grid()->currentIndex().row() == 1 ? 2 : 1;
    clickRow(target);
    inStep("after a pick");
    EXPECT_EQ(grid()->currentIndex().row(), target);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(FailurePaths, GridInStepTest, ::testing::ValuesIn(kInStepCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
