// The window of changes as a clerk sees it: the log in its grid, "Восстановить" only for a delete,
// and another desk's change shown as soon as the register's quiet line hears of it.
#include "app/ProgramState.h"
#include "changes/ChangeLogWindow.h"
#include "register/ChangesElsewhere.h"
#include "register/MainWindow.h"
#include "store/Recordset.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The window is made by each test rather than here, because it has to open on a log that is
// already written and with a key that differs by test. It is declared last, so it goes before the
// connection, the box and the quiet line it was given.
struct ChangeLogWindowTest : ::testing::Test {
    ChangeLogWindowTest()
    {
        db.open(cn);
        Store::Recordset rs;
        rs.open("select * from abitur order by kod_id", cn, 2, 3, 1);
        // Two entries are made in this order: applicant 2's score goes from 102 to 150, then
        // applicant 4 is deleted. Newest first, the delete is grid row 0 and the change is row 1.
        rs.setAbsolutePosition(2);
        rs.setField("kol_bal", 150);
        rs.update();
        rs.setAbsolutePosition(4);
        rs.deleteCurrent(1);
        elsewhere.clear(); // the register read: from here on the quiet line hears the other desks
    }
    QString cell(int row, int column) const
    {
        // Reads through the grid's model, so the test sees the text the clerk sees. The grid is
        // found by its object name, which has to stay "grdLog".
        auto *grid = window->findChild<QTableView *>("grdLog");
        return grid->model()->index(row, column).data().toString();
    }
    void pick(int row) const
    {
        auto *grid = window->findChild<QTableView *>("grdLog");
        // Makes the row current and selects the whole of it in place of any earlier selection, as
        // a click would.
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    TestSupport::TestDatabase db;
    Store::Connection cn;
    TestSupport::ScriptedMessageBox box;
    Register::ChangesElsewhere elsewhere{cn};
    std::unique_ptr<Changes::ChangeLogWindow> window;
};

TEST_F(ChangeLogWindowTest, restoreIsOfferedForADeleteOnlyAndAnotherDesksChangeAppearsWithTheNotice)
{
    window = std::make_unique<Changes::ChangeLogWindow>(cn, box, elsewhere, std::nullopt);
    window->show();
    auto *restore = window->findChild<QPushButton *>("cmdRestore");
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(cell(0, Changes::ChangeLogModel::What), "удалён");
    EXPECT_EQ(cell(0, Changes::ChangeLogModel::Applicant), "Фамилия4 Имя4 Отчество4 (ключ 4)");
    EXPECT_EQ(cell(1, Changes::ChangeLogModel::Fields), "Баллы: 102 → 150");
    // With no row picked there is nothing to restore. Picking the change keeps the button off, and
    // only the delete turns it on.
    EXPECT_FALSE(restore->isEnabled());
    pick(1);
    EXPECT_FALSE(restore->isEnabled());
    pick(0);
    EXPECT_TRUE(restore->isEnabled());

    QSignalSpy registerChanged(&window->form(), &Changes::ChangeLogForm::registerChanged);
    // The click runs the whole restore, question included, before it returns, so the answer has to
    // be waiting.
    box.answer(App::MsgAnswer::Yes);
    restore->click();
    EXPECT_EQ(registerChanged.count(), 1);
    EXPECT_EQ(cell(0, Changes::ChangeLogModel::What), "восстановлен");
    // The restore entry comes in on top and pushes the delete from row 0 to row 1. The selection
    // must follow the entry and not stay on row 0, and the button must go off because this delete
    // has been undone.
    EXPECT_EQ(cell(1, Changes::ChangeLogModel::What), "удалён"); // still picked, now refused
    EXPECT_EQ(window->findChild<QTableView *>("grdLog")->currentIndex().row(), 1);
    EXPECT_FALSE(restore->isEnabled());

    if (db.backend() != TestSupport::Backend::Server)
        return; // a file has no other desks
    // A second connection to the same database plays the other desk; the window learns of its
    // write only through elsewhere, which listens on cn.
    Store::Connection otherDesk;
    db.open(otherDesk);
    Store::Recordset rs;
    rs.open("select * from abitur where kod_id = 5", otherDesk, 2, 3, 1);
    rs.setField("family", "Другая");
    rs.update();
    elsewhere.poll();
    // The notice may arrive after the first poll, so the loop waits and polls again until the cell
    // shows the change. A wait that ends without news stops the loop, and the check below then
    // fails instead of hanging.
    while (cell(0, Changes::ChangeLogModel::Fields) != "Фамилия: Фамилия5 → Другая" && cn.waitForChangesElsewhere(5000))
        elsewhere.poll();
    EXPECT_EQ(cell(0, Changes::ChangeLogModel::Fields), "Фамилия: Фамилия5 → Другая");
}

TEST_F(ChangeLogWindowTest, theHistoryOfOneApplicantOpensFilteredByHisKey)
{
    // The key given at opening appears in the field and filters the list at once: of the two
    // entries only the change of applicant 2 is left. Clearing the field brings back both without
    // any further command.
    window = std::make_unique<Changes::ChangeLogWindow>(cn, box, elsewhere, 2);
    EXPECT_EQ(window->findChild<QLineEdit *>("txtKey")->text(), "2");
    EXPECT_EQ(window->form().entries().size(), 1u);
    window->findChild<QLineEdit *>("txtKey")->clear();
    EXPECT_EQ(window->form().entries().size(), 2u);
}

} // namespace

namespace {

// The register's menu opens the window through the program's wiring: the whole log, or the
// history of the applicant shown.
TEST(ChangeLogMenu, historyOpensOnTheApplicantShownAndTheLogOnEveryone)
{
    TestSupport::TestDatabase db;
    // Without key 1 the applicants run 2, 3, 4, so position and key differ. A window that passed
    // the position 3 instead of the key 4 would be caught.
    db.exec("delete from abitur where kod_id = 1"); // the third applicant shown has key 4
    App::ProgramState state;
    db.open(state.cnBase);
    TestSupport::ScriptedMessageBox box;
    Register::ChildWindows children;
    // The register knows only this hook and not the log window itself. The lambda keeps references
    // to state and box, which are declared before the main window and so outlive it.
    children.openChangeLog = [&](Register::RegisterHost &host, Register::ChangesElsewhere &elsewhere, int shown,
                                 QWidget *parent) {
        Changes::openChangeLogWindow(state, box, host, elsewhere, shown, parent);
    };
    Register::MainWindow window(state, box, children);
    window.loadWindow();
    window.show();
    window.form().setPosition(3);
    const struct {
        const char *action;
        QString key;
    } cases[] = {{"mnuHistory", "4"}, {"mnuLog", ""}};
    for (const auto &c : cases) {
        // Stays as it is if no dialog appears, which tells that case apart from a dialog with an
        // empty key field.
        QString seen = "not opened";
        // trigger() does not return while the modal dialog is open. The timer is therefore set
        // beforehand: it fires inside the dialog's own event loop, reads the key and closes the
        // dialog, which lets trigger() return.
        QTimer::singleShot(0, [&] {
            if (auto *log = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                seen = log->findChild<QLineEdit *>("txtKey")->text();
                log->reject();
            }
        });
        window.findChild<QAction *>(c.action)->trigger();
        EXPECT_EQ(seen, c.key) << c.action;
    }
}

} // namespace
