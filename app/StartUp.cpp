#include "app/StartUp.h"

#include "app/DeskSettings.h"
#include "app/ErrorReporter.h"
#include "app/InstallationSettings.h"
#include "app/ProgramPaths.h"
#include "app/ProgramState.h"
#include "app/Splash.h"
#include "store/SafetyCopies.h"

#include <QCoreApplication>
#include <QWidget>

#include <ctime>
#include <memory>

namespace App {

void startUp(StartUpContext &ctx)
{
    ProgramState &state = ctx.state;
    const FailureHandler report = reportThroughMyError(state, ctx.box);
    const auto processEvents = [&ctx] {
        if (ctx.processEvents)
            ctx.processEvents();
        else
            QCoreApplication::processEvents();
    };
    std::unique_ptr<Splash> splash;
    QString databasePath, workgroupPath, text;
    // A register on a server is the server's to keep safe; the day's copy is of a file.
    bool onServer = false;

    runEachStep(report, {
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
            databasePath = joinProgramPath(ctx.programFolder, QStringLiteral("data\\pk_base.mdb"));
            workgroupPath = joinProgramPath(ctx.programFolder, QStringLiteral("system.mdw"));
        },
        [&] {
            splash->setInfo(QStringLiteral("Подключение к базе данных"));
            processEvents();
        },
        [&] {
            if (state.cnBase.state() == Store::Option::StateOpen)
                state.cnBase.close();
        },
        [&] { text = connectionText(databasePath, workgroupPath); },
        [&] {
            state.cnBase.setMode(Store::Option::ModeReadWrite);
            state.cnBase.setCursorLocation(Store::Option::UseClient);
        },
        [&] {
            if (const auto server = ctx.server ? ctx.server() : std::nullopt) {
                onServer = true;
                state.cnBase.openServer(*server);
                return;
            }
            const Account account = ctx.account();
            try {
                state.cnBase.open(text.toStdString(), account.user, account.password, Store::Option::Unspecified);
            } catch (const Store::Error &e) {
                // A refused account names the settings it came from, which is where it is put right.
                if (e.number() != Store::ErrorNumber::AuthFailed || account.origin.isEmpty())
                    throw;
                throw Store::Error(e.number(),
                                   e.description() + " Учётная запись прочитана из: " +
                                       account.origin.toStdString() + ".",
                                   e.source());
            }
        },
        [&] {
            // A register found damaged opens for reading only; the user learns it now, not at the
            // first change.
            if (const std::string damage = state.cnBase.damage(); !damage.empty())
                throw Store::Error(Store::ErrorNumber::DatabaseDamaged, damage, "Kerlan.Store");
        },
        [&] {
            // The first start of a day copies the register (a damaged one is not copied: it would
            // push a good copy out of the fourteen kept).
            if (state.cnBase.state() != Store::Option::StateOpen || !state.cnBase.damage().empty() || onServer)
                return;
            const std::time_t now = ctx.clock ? ctx.clock() : std::time(nullptr);
            // As many copies as the installation keeps ("Настройка").
            const int keep = readDeskSettings(InstallationSettings(state.programFolder)).safetyCopies;
            Store::dailySafetyCopy(databasePath.toStdString(), now, static_cast<std::size_t>(keep));
        },
        [&] {
            splash->setInfo(QStringLiteral("Загрузка модуля программы"));
            processEvents();
        },
        [&] {
            struct Quiet {
                bool &flag;
                ~Quiet() { flag = false; }
            } quiet{state.quietAfterFailedOpen};
            state.quietAfterFailedOpen = state.cnBase.state() != Store::Option::StateOpen;
            ctx.mainWindow.loadWindow();
        },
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
}

} // namespace App
