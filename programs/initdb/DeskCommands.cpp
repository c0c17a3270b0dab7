/*
 * Runs the commands that look after a register kept on a server: adding a desk's login role,
 * removing it, changing its password, upgrading the register and checking what the desk group may
 * reach. Each command first passes the command line through deskArguments, which throws UsageError
 * before any Store call, and then makes one Store call with the login it got back. The two
 * commands that set a password ask for it between those steps. checkCommand catches errors itself
 * and picks its own exit status; the other four hand their work to runReporting and return its
 * result.
 */
#include "Commands.h"
#include "Shared.h"
#include "store/ServerDesks.h"

#include <functional>
#include <iostream>

namespace Tools {

namespace {

// What a desk command takes from the command line. The desk stays empty for check and upgrade,
// which concern the whole register and name no role.
struct DeskArguments {
    Store::ServerLogin admin;
    QString desk;
};

// --server CONNSTRING and the desk login named by the option, which no other desk option may
// accompany.
DeskArguments deskArguments(const App::CommandLine &line, const QString &option)
{
    DeskArguments out;
    // Read ahead of the loop, so an error thrown by serverOption comes before one about options
    // that clash.
    out.admin.connectionString = serverOption(line);
    // Holds the five desk options plus from, applicants and user. The option being run is skipped
    // by name: --add-desk with --user throws, --add-desk alone passes. A new desk option has to be
    // added here, or the others will accept it beside them.
    for (const char *other :
         {"add-desk", "remove-desk", "desk-password", "check", "upgrade", "from", "applicants", "user"}) {
        const QString name = QString::fromLatin1(other);
        if (name != option && line.isSet(name))
            throw UsageError{{QStringLiteral("--%1 и --%2 не сочетаются").arg(option, name),
                              QStringLiteral("--%1 and --%2 do not go together").arg(option, name)}};
    }
    // check and upgrade carry no role name, so only the other three options read a value. An empty
    // one is refused here, before a password is asked for or an empty role name reaches the
    // server.
    if (option != QLatin1String("check") && option != QLatin1String("upgrade")) {
        out.desk = line.value(option);
        if (out.desk.isEmpty())
            throw UsageError{{QStringLiteral("после --%1 нужно имя учётной роли").arg(option),
                              QStringLiteral("--%1 takes a login role's name").arg(option)}};
    }
    return out;
}

} // namespace

// The password is asked for before the server is contacted, so it is typed even when the role
// turns out to exist already; the closing message then says that the role's password was left as
// it was.
int addDeskCommand(const App::CommandLine &line)
{
    const DeskArguments args = deskArguments(line, QStringLiteral("add-desk"));
    std::string password;
    // Without a password the command ends with 1 before any Store call, so the message about an
    // unchanged server holds.
    if (!readPassword(args.desk, nothingChangedOnTheServer(), password))
        return 1;
    return runReporting(
        [&] {
            const Store::DeskAdded added = Store::addDesk(args.admin, args.desk.toStdString(), password);
            // Any outcome but Made is worded as a role that was there before, so a further
            // DeskAdded value would need its own branch.
            std::cerr
                << (added == Store::DeskAdded::Made
                        ? say(QStringLiteral("Учётная роль %1 создана в группе рабочих мест реестра.").arg(args.desk),
                              QStringLiteral("Made the login role %1 in the register's desk group.").arg(args.desk))
                        : say(QStringLiteral("Учётная роль %1 уже была на сервере (рабочее место другого реестра): "
                                             "она добавлена в группу рабочих мест, её пароль не изменён.")
                                  .arg(args.desk),
                              QStringLiteral("The login role %1 was on the server already (a desk of another "
                                             "register): it joined the desk group, its password unchanged.")
                                  .arg(args.desk)))
                << "\n";
        },
        nothingChangedOnTheServer());
}

// Reports up to three things from one removal: what became of the role, how many sessions were
// ended and how many are left. With 2 ended and 1 left, all three messages appear; with no
// sessions, only the first.
int removeDeskCommand(const App::CommandLine &line)
{
    const DeskArguments args = deskArguments(line, QStringLiteral("remove-desk"));
    return runReporting(
        [&] {
            const Store::DeskRemoval removal = Store::removeDesk(args.admin, args.desk.toStdString());
            std::cerr << (removal.outcome == Store::DeskRemoved::Dropped
                              ? say(QStringLiteral("Учётная роль %1 удалена.").arg(args.desk),
                                    QStringLiteral("Dropped the login role %1.").arg(args.desk))
                              : say(QStringLiteral(
                                        "Учётная роль %1 выведена из группы рабочих мест реестра; она остаётся на "
                                        "сервере, так как нужна в другом месте.")
                                        .arg(args.desk),
                                    QStringLiteral("The login role %1 left the register's desk group; it stays on the "
                                                   "server, as it is needed elsewhere.")
                                        .arg(args.desk)))
                      << "\n";
            if (removal.sessionsEnded > 0)
                std::cerr << say(QStringLiteral("Открытых сеансов этого рабочего места завершено: %1.")
                                     .arg(removal.sessionsEnded),
                                 QStringLiteral("Ended the desk's open sessions: %1.").arg(removal.sessionsEnded))
                          << "\n";
            // The query goes in with the last arg call, after the count has taken %1, so percent
            // signs inside the query are not taken for place markers.
            if (removal.sessionsLeft > 0)
                std::cerr << say(QStringLiteral("Открытых сеансов этого рабочего места осталось: %1; прав на реестр у "
                                                "них больше нет, и следующее их действие сервер отклонит. Завершить "
                                                "их сразу может суперпользователь или член роли pg_signal_backend: %2")
                                     .arg(removal.sessionsLeft)
                                     .arg(QString::fromStdString(removal.sessionsQuery)),
                                 QStringLiteral("The desk's open sessions left: %1; they hold no rights on the "
                                                "register any more, and the server refuses their next statement. A "
                                                "superuser or a member of pg_signal_backend can end them now: %2")
                                     .arg(removal.sessionsLeft)
                                     .arg(QString::fromStdString(removal.sessionsQuery)))
                          << "\n";
        },
        nothingChangedOnTheServer());
}

// Keeps the order of addDeskCommand: arguments, password, server. The success message follows the
// Store call inside the lambda, so an exception from that call skips it.
int deskPasswordCommand(const App::CommandLine &line)
{
    const DeskArguments args = deskArguments(line, QStringLiteral("desk-password"));
    std::string password;
    if (!readPassword(args.desk, nothingChangedOnTheServer(), password))
        return 1;
    return runReporting(
        [&] {
            Store::setDeskPassword(args.admin, args.desk.toStdString(), password);
            std::cerr << say(QStringLiteral("Пароль учётной роли %1 изменён.").arg(args.desk),
                             QStringLiteral("Changed the password of the login role %1.").arg(args.desk))
                      << "\n";
        },
        nothingChangedOnTheServer());
}

int upgradeCommand(const App::CommandLine &line)
{
    const DeskArguments args = deskArguments(line, QStringLiteral("upgrade"));
    return runReporting(
        [&] {
            // The two flags are independent: an upgrade that did both steps prints both messages,
            // and the last message appears only when neither step was done.
            const Store::RegisterUpgrade done = Store::upgradeRegister(args.admin);
            if (done.log)
                std::cerr << say(QStringLiteral("Журнал изменений теперь пишет сервер; рабочие места его только "
                                                "читают."),
                                 QStringLiteral("The server now writes the log; the desks only read it."))
                          << "\n";
            if (done.saveTokens)
                std::cerr << say(QStringLiteral("Сохранение теперь идёт за один обмен с сервером, а исход сохранения, "
                                                "прерванного обрывом связи, узнаётся по его метке."),
                                 QStringLiteral("A save now takes one exchange with the server, and the outcome of "
                                                "one cut off by a broken connection is found by its token."))
                          << "\n";
            if (!done.log && !done.saveTokens)
                std::cerr << say(QStringLiteral("Реестр уже обновлён; ничего не изменено."),
                                 QStringLiteral("The register is up to date already; nothing was changed."))
                          << "\n";
        },
        nothingChangedOnTheServer());
}

// Exit status is 0 when nothing was found, 3 when there are findings and 1 when the check itself
// failed, so a script can tell a bad result from no result.
int checkCommand(const App::CommandLine &line)
{
    const DeskArguments args = deskArguments(line, QStringLiteral("check"));
    std::vector<std::string> found;
    try {
        found = Store::deskGroupReach(args.admin);
    } catch (const std::exception &e) {
        complain(e.what());
        return 1;
    }
    // Findings go to standard output and the verdict to standard error, so redirected output holds
    // findings alone and is empty when there are none.
    for (const std::string &finding : found)
        std::cout << finding << "\n";
    if (found.empty()) {
        std::cerr << say(QStringLiteral("Группа рабочих мест может только работать с реестром."),
                         QStringLiteral("The desk group may only work with the register."))
                  << "\n";
        return 0;
    }
    return 3;
}

} // namespace Tools
