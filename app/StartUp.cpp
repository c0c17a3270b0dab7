#include "app/StartUp.h"

#include "app/ErrorReporter.h"
#include "app/ProgramState.h"
#include "app/Splash.h"
#include "platform/FileSystem.h"
#include "settings/DeskSettings.h"
#include "settings/InstallationSettings.h"
#include "settings/ProgramPaths.h"
#include "store/SafetyCopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <ctime>
#include <memory>

namespace App {

namespace {
const QString CRLF = QStringLiteral("\r\n");

// How the program folder is set, for a message that says it is missing or not set.
QString howToSetTheFolder()
{
    return QStringLiteral("Укажите папку программы при запуске (kerlan --folder ПАПКА) или, для всех пользователей "
                          "компьютера, строками [Program] и Folder=ПАПКА в файле %1.")
        .arg(QDir::toNativeSeparators(Settings::systemSettingsFile()));
}

// What keeps start-up from having a program folder to work in; empty when it has one.
QString folderProblem(const StartUpContext &ctx, const QString &databasePath, bool onServer)
{
    using Origin = Settings::ProgramFolderChoice::Origin;
    const QString folder = ctx.programFolder;
    if (ctx.folderOrigin == Origin::Executable && !onServer && !QFileInfo::exists(databasePath))
        return QStringLiteral("Папка программы не задана: нет ни параметра --folder, ни настройки Program/Folder, а в "
                              "папке самой программы (%1) реестра нет. ")
                   .arg(folder) +
               howToSetTheFolder();
    if (QFileInfo(folder).isDir())
        return {};
    const QString from = ctx.folderOrigin == Origin::Setting
                             ? QStringLiteral("задана настройкой Program/Folder в %1").arg(ctx.folderSettingFile)
                             : (ctx.folderOrigin == Origin::Given ? QStringLiteral("задана параметром --folder")
                                                                  : QStringLiteral("папка самой программы"));
    return QStringLiteral("Папка программы %1 (%2) не найдена. ").arg(folder, from) + howToSetTheFolder();
}

// A register that opens but cannot be written (its folder or file is read-only to this user), said
// at start with the folder and who may write it, not at the first save.
QString readOnlyProblem(const QString &databasePath)
{
    const QString folder = QFileInfo(databasePath).absolutePath();
    std::error_code why;
    const bool folderWritable = Platform::canWriteInto(folder.toStdString(), why);
    const bool fileWritable = QFileInfo(databasePath).isWritable();
    if (folderWritable && fileWritable)
        return {};
    const QString place = folderWritable ? databasePath : folder;
    const std::string access = Platform::accessWords(place.toStdString());
    const std::string writers = Platform::writersWords(place.toStdString());
    return QStringLiteral("Реестр открыт только для чтения: %1 %2 %3 этому пользователю на запись (%4%5). "
                          "Изменения в реестр не сохранятся.")
               .arg(folderWritable ? QStringLiteral("файл") : QStringLiteral("папка данных"), place,
                    folderWritable ? QStringLiteral("недоступен") : QStringLiteral("недоступна"),
                    QString::fromStdString(
                        Platform::fileErrorWords(why ? why : std::make_error_code(std::errc::permission_denied))),
                    access.empty() ? QString() : QStringLiteral("; ") + QString::fromStdString(access)) +
           (writers.empty() ? QString()
                            : QStringLiteral(" Записывать в %1 может %2: начните программу от имени такого "
                                             "пользователя или попросите администратора дать права.")
                                  .arg(folderWritable ? QStringLiteral("него") : QStringLiteral("неё"),
                                       QString::fromStdString(writers)));
}

// What puts a refused server login right: the desk's own account, stored by kerlan-initdb.
std::string serverAccountAdvice(const QString &folder, const Store::ServerLogin &login)
{
    QString user = QString::fromStdString(login.user);
    if (const auto pairs = Settings::parseConnectionText(QString::fromStdString(login.connectionString)))
        for (const auto &[keyword, value] : *pairs)
            if (keyword == QLatin1String("user"))
                user = value;
    return QStringLiteral("Имя и пароль учётной записи сервера для этого рабочего места записывает команда %1 "
                          "(пароль — со стандартного ввода).")
        .arg(Settings::serverAccountCommand(folder, user.isEmpty() ? QStringLiteral("ИМЯ") : user))
        .toStdString();
}

// A failure of the start itself is told as what it is: its own words, then where it came from;
// the known kinds keep their headings.
FailureHandler reportAtStart(ProgramState &state, MessageBoxInterface &box)
{
    const FailureHandler known = reportThroughMyError(state, box);
    return [&box, known](const Store::Error &error) {
        if (error.number() != Store::ErrorNumber::ProviderError && error.number() != Store::ErrorNumber::DatabaseBusy)
            return known(error);
        box.tell(QString::fromStdString(error.description()) + CRLF + CRLF + QStringLiteral("(") +
                     QString::fromStdString(error.source()) + QStringLiteral(", код ") +
                     QString::number(error.number()) + QStringLiteral(")"),
                 MsgIcon::Critical);
    };
}
} // namespace

bool startUp(StartUpContext &ctx)
{
    ProgramState &state = ctx.state;
    const FailureHandler report = reportAtStart(state, ctx.box);
    const auto processEvents = [&ctx] {
        if (ctx.processEvents)
            ctx.processEvents();
        else
            QCoreApplication::processEvents();
    };
    std::unique_ptr<Splash> splash;
    QString databasePath, workgroupPath, text;
    std::optional<Store::ServerLogin> server;
    // A register on a server is the server's to keep safe; the day's copy is of a file.
    bool onServer = false;
    // Set when there is nothing to work on: the steps that need a register are left out.
    bool noRegister = false;

    runEachStep(
        report,
        {
            [&] {
                splash = std::make_unique<Splash>();
                splash->show();
                if (ctx.splashShown)
                    ctx.splashShown(*splash);
                processEvents();
            },
            [&] {
                state.session.sqlAbitur = kDefaultSqlAbitur;
                state.session.viborFlag = false;
            },
            [&] {
                state.programFolder = ctx.programFolder;
                databasePath = Settings::joinProgramPath(ctx.programFolder, QStringLiteral("data\\pk_base.mdb"));
                workgroupPath = Settings::joinProgramPath(ctx.programFolder, QStringLiteral("system.mdw"));
            },
            [&] {
                splash->setInfo(QStringLiteral("Подключение к базе данных"));
                processEvents();
            },
            [&] {
                if (state.cnBase.state() == Store::Option::StateOpen)
                    state.cnBase.close();
            },
            [&] {
                // The server's login, with the account's password, is read before any store work
                // begins (a keyring may answer on the event loop; no store call waits inside one).
                // A server setting that cannot be read leaves no register to open: the file is not the
                // register then.
                try {
                    server = ctx.server ? ctx.server() : std::nullopt;
                } catch (...) {
                    noRegister = true;
                    throw;
                }
                onServer = server.has_value();
            },
            [&] {
                if (noRegister)
                    return;
                if (const QString problem = folderProblem(ctx, databasePath, onServer); !problem.isEmpty()) {
                    noRegister = true;
                    throw Store::Error(Store::ErrorNumber::ProviderError, problem.toStdString(), "Kerlan");
                }
            },
            [&] {
                if (noRegister || onServer)
                    return;
                if (const std::string told = Store::finishInterruptedRestore(databasePath.toStdString()); !told.empty())
                    ctx.box.tell(QString::fromStdString(told), MsgIcon::Exclamation);
            },
            [&] { text = Settings::connectionText(databasePath, workgroupPath); },
            [&] {
                state.cnBase.setMode(Store::Option::ModeReadWrite);
                state.cnBase.setCursorLocation(Store::Option::UseClient);
            },
            [&] {
                if (noRegister)
                    return;
                if (onServer) {
                    try {
                        state.cnBase.openServer(*server);
                    } catch (const Store::Error &e) {
                        // A refused login names the command that stores the desk's server account.
                        if (e.number() != Store::ErrorNumber::AuthFailed)
                            throw;
                        throw Store::Error(e.number(),
                                           e.description() + " " + serverAccountAdvice(ctx.programFolder, *server),
                                           kServerLoginSource.toStdString());
                    }
                    return;
                }
                const Settings::Account account = ctx.account();
                for (;;) {
                    try {
                        state.cnBase.open(text.toStdString(), account.user, account.password,
                                          Store::Option::Unspecified);
                        return;
                    } catch (const Store::Error &e) {
                        // Another program's write holds the register for a moment: the clerk may wait
                        // for it and try again, rather than start on a register that is not there.
                        if (e.number() == Store::ErrorNumber::DatabaseBusy) {
                            if (ctx.box.show(QString::fromStdString(e.description()) + CRLF + CRLF +
                                                 QStringLiteral("«Повторить» — открыть реестр снова, «Отмена» — "
                                                                "закрыть программу."),
                                             kTitle, MsgIcon::Exclamation, MsgButtons::RetryCancel) == MsgAnswer::Retry)
                                continue;
                            return;
                        }
                        // A refused account names the settings it came from, which is where it is put right.
                        if (e.number() != Store::ErrorNumber::AuthFailed || account.origin.isEmpty())
                            throw;
                        throw Store::Error(e.number(),
                                           e.description() +
                                               " Учётная запись прочитана из: " + account.origin.toStdString() + ".",
                                           e.source());
                    }
                }
            },
            [&] {
                // A register found damaged opens for reading only; the user learns it now, not at the
                // first change.
                // A register moved to a server is not damaged: the file says where it lives now.
                if (!state.cnBase.movedTo().empty()) {
                    ctx.box.tell(QString::fromStdString(state.cnBase.damage()), MsgIcon::Exclamation);
                    return;
                }
                if (const std::string damage = state.cnBase.damage(); !damage.empty())
                    throw Store::Error(Store::ErrorNumber::DatabaseDamaged, damage, "Kerlan.Store");
            },
            [&] {
                if (state.cnBase.state() != Store::Option::StateOpen || onServer || !state.cnBase.damage().empty())
                    return;
                if (const QString problem = readOnlyProblem(databasePath); !problem.isEmpty())
                    ctx.box.tell(problem, MsgIcon::Exclamation);
            },
            [&] {
                // The first start of a day copies the register (a damaged one is not copied: it would
                // push a good copy out of the fourteen kept).
                if (state.cnBase.state() != Store::Option::StateOpen || !state.cnBase.damage().empty() || onServer)
                    return;
                const std::time_t now = ctx.clock ? ctx.clock() : std::time(nullptr);
                // As many copies as the installation keeps ("Настройка").
                const int keep =
                    Settings::readDeskSettings(Settings::InstallationSettings(state.programFolder)).safetyCopies;
                Store::dailySafetyCopy(databasePath.toStdString(), now, static_cast<std::size_t>(keep));
            },
        });
    if (state.cnBase.state() != Store::Option::StateOpen) {
        splash.reset();
        return false;
    }
    runEachStep(report, {
                            [&] {
                                splash->setInfo(QStringLiteral("Загрузка модуля программы"));
                                processEvents();
                            },
                            [&] { ctx.mainWindow.loadWindow(); },
                            [&] {
                                ctx.mainWindow.widget()->hide();
                                if (splash) {
                                    splash->activateWindow();
                                    splash->close();
                                    splash.reset();
                                }
                                ctx.mainWindow.widget()->show();
                            },
                        });
    return true;
}

} // namespace App
