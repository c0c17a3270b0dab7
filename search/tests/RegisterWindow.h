#pragma once

#include "app/ProgramState.h"
#include "register/MainWindow.h"
#include "search/SearchWindows.h"
#include "search/tests/Namesakes.h"
#include "testsupport/ScriptedMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace SearchTests {

// The real register window with the search frame and the selection window installed, over the
// namesakes register, loaded and shown offscreen as start-up does.
struct RegisterWindowTest : ::testing::Test {
    TestSupport::TestDatabase db{0};
    App::ProgramState state;
    TestSupport::ScriptedMessageBox box;
    std::unique_ptr<Register::MainWindow> window;
    int programEnds = 0;

    void SetUp() override
    {
        addNamesakes(db);
        db.open(state.cnBase);
        Register::ChildWindows children;
        Search::installSearch(children, state, box);
        children.endProgram = [this] { programEnds++; };
        window = std::make_unique<Register::MainWindow>(state, box, children);
        window->loadWindow();
        window->show();
        ASSERT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    }

    template <typename T> T *child(const char *name) const
    {
        T *c = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    void find(const QString &typed, bool prefix)
    {
        child<QLineEdit>("txtFamilyF")->setText(typed);
        child<QCheckBox>("chkFind")->setChecked(prefix);
        child<QPushButton>("cmdFind")->click();
    }
    void reset() { child<QPushButton>("cmdSbros")->click(); }
    void moveTo(int position) { child<QScrollBar>("hBase")->setValue(position); }

    int position() const { return child<QScrollBar>("hBase")->value(); }
    QString counter() const { return child<QLabel>("lblInfo")->text(); }
    QString shownFamily() const { return child<QLineEdit>("txtFamily")->text(); }
    bool selectionLabelShown() const { return !child<QLabel>("lblVibor")->isHidden(); }

    // The keys of the register's set, in its order.
    std::vector<int> registerKeys() const
    {
        std::vector<int> keys;
        const int column = state.session.rsAbitur.fieldIndex("kod_id");
        for (int row = 0; row < state.session.rsAbitur.recordCount(); ++row)
            keys.push_back(state.session.rsAbitur.cell(row, column).toInt32());
        return keys;
    }

    // A user's pick in a list of a window: the selection moves and the choice handler runs.
    static void pick(QWidget &w, const char *list, int position)
    {
        auto *l = w.findChild<QComboBox *>(QString::fromLatin1(list));
        ASSERT_NE(l, nullptr) << list;
        l->setCurrentIndex(position);
        emit l->activated(position);
    }

    // Selects the applicants of the faculty at this position of the list, by nothing else.
    void selectFacultyOnly(int position)
    {
        select([position](QWidget &vibor) {
            vibor.findChild<QCheckBox *>("chkFac")->click();
            pick(vibor, "cboFacultet", position);
            for (const char *name : {"chkB", "chkC", "chkD", "chkP"})
                vibor.findChild<QCheckBox *>(name)->click();
            vibor.findChild<QPushButton *>("cmdOk")->click();
        });
    }

    // Opens the selection window from the menu; act runs while it is open and modal.
    void select(const std::function<void(QWidget &vibor)> &act)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != "frmVibor") {
                ADD_FAILURE() << "the selection window is not the modal window";
                if (modal)
                    modal->close();
                return;
            }
            ran = true;
            act(*modal);
            if (QApplication::activeModalWidget() == modal) {
                ADD_FAILURE() << "the selection window stayed open";
                modal->close();
            }
        });
        child<QAction>("mnuVibor")->trigger();
        EXPECT_TRUE(ran);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
};

} // namespace SearchTests
