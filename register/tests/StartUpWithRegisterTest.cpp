// The program's start with the real register window.
#include "app/ProgramState.h"
#include "app/Splash.h"
#include "app/StartUp.h"
#include "register/MainWindow.h"
#include "settings/Account.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/Windows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Runs the whole start against 25 applicants, then checks the end state and, through a callback,
// the moments in between.
TEST(StartUpWithRegister, mainWindowAppearsAfterTheSplashShowingTheFirstApplicant)
{
    // The database, state and box are declared before the window, so they are destroyed after it;
    // the window is built on the last two.
    TestSupport::TestDatabase db(25);
    App::ProgramState state;
    TestSupport::ScriptedMessageBox box;
    Register::MainWindow window(state, box);
    bool windowVisibleWithSplash = false;
    App::StartUpContext context{
        state,
        box,
        [] {
            return Settings::Account{TestSupport::TestDatabase::user(), TestSupport::TestDatabase::password(), {}};
        },
        QString::fromStdString(TestSupport::utf8(db.folder())),
        window,
        [&] {
            // The flag keeps its value once true. Without the "or" with itself, a later call that
            // finds the splash gone would wipe out an earlier overlap.
            windowVisibleWithSplash =
                windowVisibleWithSplash || (window.isVisible() && TestSupport::topLevelVisible("frmSplash"));
        },
        {},
        {},
        [&db]() -> std::optional<Store::ServerLogin> {
            // Only the server backend has a login to hand over; for a register file the empty
            // optional says there is none.
            if (db.backend() == TestSupport::Backend::Server)
                return db.serverLogin();
            return std::nullopt;
        },
    };
    App::startUp(context);

    // A start that fails would report through the box, so its texts are printed as the reason.
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(TestSupport::topLevelVisible("frmSplash"));
    EXPECT_FALSE(windowVisibleWithSplash);
    EXPECT_TRUE(window.form().browsing());
    EXPECT_EQ(window.findChild<QLineEdit *>("txtFamily")->text(), "Фамилия1");
    EXPECT_EQ(window.findChild<QLabel *>("lblInfo")->text(), "Запись: 1 из 25");
}

// A start whose register cannot be opened tells the cause once, and the register window does not
// open (nor add a box for every record set it could not open).
TEST(StartUpWithRegister, aRefusedAccountIsToldOnceNotOncePerRecordSet)
{
    // The same 25 applicants as in the successful start, so the refused password is what makes the
    // difference.
    TestSupport::TestDatabase db(25);
    if (db.backend() == TestSupport::Backend::Server)
        GTEST_SKIP() << "the workgroup account belongs to the register file";
    App::ProgramState state;
    TestSupport::ScriptedMessageBox box;
    Register::MainWindow window(state, box);
    App::StartUpContext context{state,
                                box,
                                [] {
                                    // The user name is the valid one and only the password is
                                    // wrong, which makes the refusal a matter of the account and
                                    // not of the file.
                                    return Settings::Account{TestSupport::TestDatabase::user(), "wrong", {}};
                                },
                                QString::fromStdString(TestSupport::utf8(db.folder())),
                                window,
                                [] {},
                                {},
                                {},
                                {}};
    App::startUp(context);
    // Must be an ASSERT: the next line reads the first text, which does not exist if no box was
    // shown.
    ASSERT_EQ(box.texts().size(), 1) << box.texts().join("\n---\n").toStdString();
    EXPECT_TRUE(box.texts()[0].startsWith("Неверное имя учётной записи или пароль"));
    EXPECT_FALSE(window.isVisible()); // no register to work on: no window
}

} // namespace
