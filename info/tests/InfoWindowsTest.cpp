/*
 * Tests the About and What's New windows as real Qt widgets, finding their children by object name
 * and driving them with clicks, keys and resizes. A scripted message box records what the windows
 * would tell the user, so the tests can check both the messages and their absence. The About tests
 * share a fixture built on the system's own registry and launcher, while the What's New tests
 * build their own window or go through showWhatsNew.
 */
#include "info/AboutWindow.h"
#include "info/WhatsNewWindow.h"
#include "platform/ProgramLauncher.h"
#include "platform/Registry.h"
#include "testsupport/ScriptedMessageBox.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Info;
using TestSupport::ScriptedMessageBox;

namespace {

// The order of the members matters: window keeps references to the box, the registry and the
// launcher, so they are declared before it, built first and destroyed last.
struct AboutWindowTest : ::testing::Test {
    ScriptedMessageBox box;
    std::unique_ptr<Platform::Registry> registry = Platform::systemRegistry();
    std::unique_ptr<Platform::ProgramLauncher> launcher = Platform::systemLauncher();
    AboutWindow window{box, SystemInfoPlatform{*registry, *launcher, &Info::fileExists}};

    QString text(const char *name) { return window.findChild<QLabel *>(name)->text(); }
};

} // namespace

TEST_F(AboutWindowTest, shouldShowTitleAndTheVersionOfThisBuild)
{
    EXPECT_EQ(window.objectName(), "frmAbout");
    EXPECT_EQ(window.windowTitle(), "О программе Kerlan");
    EXPECT_EQ(text("lblTitle"), "Kerlan");
    // The version is written out here and in the What's New test below, so both texts must change
    // when the build's version number does.
    EXPECT_EQ(text("lblVersion"), "Версия 1.0.2");
    EXPECT_EQ(text("lblDescription"), kDescription);
    EXPECT_EQ(text("lblDisclaimer"), kDisclaimer);
    EXPECT_TRUE(window.isModal());
    // Equal minimum and maximum sizes are what makes the dialog impossible to resize.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(AboutWindowTest, shouldCloseOnOkEnterAndEscape)
{
    auto *ok = window.findChild<QPushButton *>("cmdOK");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(window.findChild<QPushButton *>("cmdSysInfo")->text(), "О &системе…");
    const std::vector<std::function<void()>> closers = {
        [ok] { ok->click(); },
        [this] { QTest::keyClick(&window, Qt::Key_Return); },
        [this] { QTest::keyClick(&window, Qt::Key_Escape); },
    };
    // The same dialog is shown again for each way of closing it. The spy is created anew in each
    // round, so its count starts at zero and must be exactly 1 after one close.
    for (const auto &close : closers) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QSignalSpy finished(&window, &QDialog::finished);
        close();
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(AboutWindowTest, shouldSayUnavailableOnThisSystemWhereNothingIsRegistered)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has a registry that may name the program";
#endif
    // With no registry entry to name the program, one click must give exactly one message, the
    // unavailable text.
    window.findChild<QPushButton *>("cmdSysInfo")->click();
    EXPECT_EQ(box.texts(), QStringList{kSysInfoUnavailable});
}

TEST(WhatsNewWindowTest, shouldShowWhatIsNewInThisVersionAndSayHowToPrintIt)
{
    ScriptedMessageBox box;
    WhatsNewWindow window(box);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Новое в этой версии");
    auto *text = window.findChild<QPlainTextEdit *>("txtNew");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("Kerlan 1.0.2 — что нового")));
    EXPECT_TRUE(text->isReadOnly());

    auto *print = window.findChild<QAction *>("mnuPrint");
    ASSERT_TRUE(print);
    EXPECT_EQ(print->text(), "&Печать");
    // Triggered twice to show that each choice gives one message of its own, hence the two entries
    // expected below.
    print->trigger();
    print->trigger();
    ASSERT_EQ(box.shown().size(), 2u);
    for (const auto &shown : box.shown()) {
        EXPECT_EQ(shown.text, kPrintingText);
        EXPECT_EQ(shown.icon, App::MsgIcon::Information);
        EXPECT_EQ(shown.title, "Kerlan");
    }
}

TEST(WhatsNewWindowTest, shouldFitTheTextOnResizeAndKeepItsPlaceWhenTheWindowIsTooSmall)
{
    ScriptedMessageBox box;
    WhatsNewWindow window(box);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *text = window.findChild<QPlainTextEdit *>("txtNew");
    const QWidget *inner = window.centralWidget();

    window.resize(600, 400);
    QCoreApplication::processEvents();
    // The margin is read from the placed field rather than computed, so the test holds at any
    // screen resolution.
    const int margin = text->x();
    EXPECT_GT(margin, 0);
    EXPECT_EQ(text->y(), margin);
    EXPECT_EQ(text->width(), inner->width() - 2 * margin);
    EXPECT_EQ(text->height(), inner->height() - 2 * margin);

    const QRect fitted = text->geometry();
    window.resize(10, 10);
    QCoreApplication::processEvents();
    // The window system or the menu bar may keep the window larger than 10 by 10, so the unchanged
    // geometry is expected only when the inner area is really narrower or lower than two margins.
    if (inner->width() < 2 * margin || inner->height() < 2 * margin) {
        EXPECT_EQ(text->geometry(), fitted);
    }
    EXPECT_TRUE(box.shown().empty());
}

TEST(WhatsNewWindowTest, shouldBringTheOpenWindowForwardWhenOpenedAgainAndStartAfreshOnceClosed)
{
    ScriptedMessageBox box;
    QWidget parent;
    const auto windows = [&parent] { return parent.findChildren<WhatsNewWindow *>(); };
    showWhatsNew(box, &parent);
    ASSERT_EQ(windows().size(), 1);
    auto *text = windows().front()->findChild<QPlainTextEdit *>("txtNew");
    // Read-only stops the user's typing but not calls from code, so this added text marks the
    // window and shows later whether the same one came back.
    text->appendPlainText(QStringLiteral("заметка"));
    windows().front()->showMinimized();

    showWhatsNew(box, &parent);
    ASSERT_EQ(windows().size(), 1);
    EXPECT_TRUE(windows().front()->isVisible());
    EXPECT_FALSE(windows().front()->isMinimized());
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("заметка")));

    windows().front()->close();
    // Closing only schedules the deletion, which normally waits for the event loop; sending the
    // deferred deletes by hand destroys the window before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(windows().isEmpty());
    showWhatsNew(box, &parent);
    ASSERT_EQ(windows().size(), 1);
    EXPECT_EQ(windows().front()->findChild<QPlainTextEdit *>("txtNew")->toPlainText(), whatsNewText());
}
