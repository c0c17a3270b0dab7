/*
 * Carries one window program from its command line to the event loop. The constructor parses the
 * arguments and, unless that ends the program, makes the QApplication, the state and the message
 * boxes; run() then passes these to App::startUp and enters exec(). The folder given on the
 * command line travels in m_folder to the choice of the program folder. Once stop() holds a
 * status, run(), state() and box() must not be called, because the objects behind them were not
 * made.
 */
#include "programs/Program.h"

#include "app/AccessKeyGuard.h"
#include "app/StartUp.h"
#include "app/Translations.h"
#include "errors/Language.h"
#include "platform/Arguments.h"
#include "settings/Account.h"
#include "settings/InstallationSettings.h"
#include "settings/Keyring.h"
#include "settings/ProgramPaths.h"
#include "settings/ServerSettings.h"

#include <QApplication>

namespace Programs {

namespace {

void prepareApplication(QApplication &app)
{
    // A QSettings made without names of its own takes these two, so they are set before run()
    // reads any settings.
    QCoreApplication::setOrganizationName(QStringLiteral("Kerlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Kerlan"));
    // The committee's interface is Russian whatever the locale: what the layers below raise too.
    Errors::setRunLanguage(Errors::Language::Russian);
    App::installRussianTranslations(app);
    App::installAccessKeyGuard(app);
}

std::optional<int> readCommandLine(const QString &program, const App::Words &summary, int argc, char **argv,
                                   QString &folder)
{
    App::CommandLine line(program, summary, {});
    line.addOption({QStringLiteral("folder")},
                   {QStringLiteral("папка программы (база data/pk_base.mdb, system.mdw, документы); если не задана — "
                                   "настройка Program/Folder, иначе папка исполняемого файла"),
                    QStringLiteral("the program folder (data/pk_base.mdb, system.mdw, documents); without it the "
                                   "Program/Folder setting, else the executable's folder")},
                   {QStringLiteral("ПАПКА"), QStringLiteral("FOLDER")});
    if (const auto stop = line.parse(Platform::commandLineArguments(argc, argv)))
        return stop;
    folder = line.value(QStringLiteral("folder"));
    return std::nullopt;
}

bool startProgram(App::ProgramState &state, App::MessageBoxInterface &box, App::MainWindowInterface &window,
                  const QString &given)
{
    const Settings::ProgramFolderChoice choice = Settings::chooseProgramFolderWithOrigin(given);
    const QString folder = choice.folder;
    // Both closures hold their own copy of the folder and read the account or the server login
    // only when called.
    App::StartUpContext context{
        state,
        box,
        [folder] {
            return Settings::readAccount(Settings::InstallationSettings(folder), Settings::desktopKeyring().get());
        },
        folder,
        window,
        {},
        {},
        {},
        [folder] { return Settings::readServerLogin(folder); },
        choice.origin,
        choice.settingFile,
    };
    return App::startUp(context);
}

} // namespace

// m_folder is declared before m_stop, so it already exists when the initializer of m_stop writes
// to it; the members must keep that order.
Program::Program(const QString &name, const App::Words &summary, int &argc, char **argv)
    : m_stop(readCommandLine(name, summary, argc, argv, m_folder))
{
    if (m_stop)
        return;
    m_application = std::make_unique<QApplication>(argc, argv);
    prepareApplication(*m_application);
    m_state.emplace();
    m_box.emplace();
}

// Defined here because the header only declares QApplication, and unique_ptr needs the complete
// type to delete it.
Program::~Program() = default;

int Program::run(App::MainWindowInterface &window)
{
    if (!startProgram(*m_state, *m_box, window, m_folder))
        return 1;
    return m_application->exec();
}

} // namespace Programs
