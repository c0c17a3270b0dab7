// The program: start-up wires the state, the message boxes, the settings and the main window.
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "changes/ChangeLogWindow.h"
#include "export/BrowsWindow.h"
#include "export/DocumentNames.h"
#include "info/AboutWindow.h"
#include "info/WhatsNewWindow.h"
#include "options/AskingViewer.h"
#include "options/SettingsWindow.h"
#include "platform/ProgramLauncher.h"
#include "platform/Registry.h"
#include "programs/Program.h"
#include "publish/PublishWindow.h"
#include "register/MainWindow.h"
#include "register/OrderAssignmentWindow.h"
#include "reports/RegisterCsv.h"
#include "reports/StatisticsWindow.h"
#include "search/SearchWindows.h"
#include "settings/DeskSettings.h"
#include "settings/InstallationSettings.h"
#include "word/DesktopViewer.h"

#include <QFileDialog>

// The callbacks below capture locals of this function by reference, so they may run only while
// main is still on the stack. That holds because program.run ends before those locals are
// destroyed.
int main(int argc, char **argv)
{
    Programs::Program program(
        QStringLiteral("kerlan"),
        {QStringLiteral("Приёмная комиссия: реестр абитуриентов и документы комиссии (приказ, представление, акт)."),
         QStringLiteral("The admissions committee program: the register of applicants and the committee's documents.")},
        argc, argv);
    // A value here is the process's exit code: the run then ends before a window or callback is
    // made. An empty one lets start-up go on.
    if (const auto stop = program.stop())
        return *stop;
    App::ProgramState &state = program.state();
    App::MessageBoxInterface &box = program.box();
    // Every window the register opens, wired to the real one.
    Register::ChildWindows children;
    Search::installSearch(children, state, box);
    // A document the desktop took but could not show is named with its folder, as one refused at once is.
    Word::DesktopViewer desktopViewer(
        [&box](const QString &path) { box.tell(Export::notShownMessage(path), App::MsgIcon::Exclamation); });
    // The installation's "ask before opening" is read at each document, so a change counts at once.
    Options::AskingViewer documentViewer(desktopViewer, box,
                                         [&state] { return Settings::askBeforeOpening(state.programFolder); });
    // Export and statistics share the one documentViewer, so the question before opening a
    // document applies to both in the same way.
    children.openExport = [&](QWidget *parent) { Export::openBrowsWindow(state, box, documentViewer, parent); };
    children.openStatistics = [&](QWidget *parent) {
        Reports::openStatisticsWindow(state, box, documentViewer, parent);
    };
    children.openPublish = [&](QWidget *parent) { Publish::openPublishWindow(state, box, parent); };
    children.openSettings = [&](QWidget *parent) { Options::openSettingsWindow(state.programFolder, box, parent); };
    children.openOrderAssignment = [&](Register::RegisterHost &host, QWidget *parent) {
        Register::openOrderAssignmentWindow(state, box, host, parent);
    };
    // sqlAbitur and sqlAbiturValues() are read when the callback runs, not when it is assigned, so
    // the export follows the session as it stands at that moment.
    children.saveRegisterCsv = [&](QWidget *parent) {
        Reports::saveRegisterCsvAsked(
            state.cnBase, state.session.sqlAbitur, Settings::documentsFolder(state.programFolder), box,
            [parent](const QString &suggested) {
                // The dialog gives an empty string when the user cancels.
                return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить список в CSV"), suggested,
                                                    QStringLiteral("Таблица CSV (*.csv)"));
            },
            state.session.sqlAbiturValues());
    };
    children.openChangeLog = [&](Register::RegisterHost &host, Register::ChangesElsewhere &elsewhere, int shown,
                                 QWidget *parent) {
        Changes::openChangeLogWindow(state, box, host, elsewhere, shown, parent);
    };
    // main owns both objects for the whole run. The callback for the about window dereferences
    // these pointers each time it is called, so they must not be reset or moved away.
    const std::unique_ptr<Platform::Registry> registry = Platform::systemRegistry();
    const std::unique_ptr<Platform::ProgramLauncher> launcher = Platform::systemLauncher();
    children.openWhatsNew = [&box](QWidget *parent) { Info::showWhatsNew(box, parent); };
    children.openAbout = [&](QWidget *parent) {
        Info::showAbout(box, {*registry, *launcher, &Info::fileExists}, parent);
    };
    // A settings object is built for each call, here and in the storing callback below. Both use
    // kGridColumnsKey, so the list one stores is the list the other reads back.
    children.readGridColumns = [&state] {
        return Settings::InstallationSettings(state.programFolder).value(Settings::kGridColumnsKey).toStringList();
    };
    children.storeGridColumns = [&state](const QStringList &columns) {
        Settings::InstallationSettings(state.programFolder).setValue(Settings::kGridColumnsKey, columns);
    };
    // Made after the assignments above, so that it gets the complete set of callbacks. Being
    // declared last it is also destroyed first, while the state, viewers, registry and launcher
    // still exist.
    Register::MainWindow mainWindow(state, box, children);
    return program.run(mainWindow);
}
