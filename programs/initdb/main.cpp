// kerlan-initdb FOLDER [--applicants N] [--seed S] [--user NAME] [--save-settings]
// kerlan-initdb FOLDER --import OLD.mdb [--code-page N] [--dry-run] [--user NAME] [--save-settings]
// kerlan-initdb --backup FOLDER [DEST]      kerlan-initdb --restore FOLDER COPY
// kerlan-initdb --server CONNSTRING [--user NAME] [--applicants N] [--seed S] [--from FOLDER]
// kerlan-initdb --log FOLDER | --log --server CONNSTRING [--applicant KEY]
// kerlan-initdb FOLDER --add-user NAME
// kerlan-initdb FOLDER --server-account NAME --save-settings [--server CONNSTRING]
// kerlan-initdb FOLDER --publish DEST | --server CONNSTRING --publish DEST [--names initials|full|number]
// kerlan-initdb --server CONNSTRING --add-desk NAME | --remove-desk NAME | --desk-password NAME | --check | --upgrade
//
// Sets up and looks after an installation: each command is a function of its own (Commands.h);
// main reads the command line and hands it to the command it names. Passwords are read from
// standard input only, never from the command line.
#include "Commands.h"
#include "NewInstallation.h"
#include "Shared.h"
#include "errors/Language.h"
#include "platform/Arguments.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

int dispatch(const App::CommandLine &line)
{
    const auto has = [&](const char *option) { return line.isSet(QString::fromLatin1(option)); };
    if (has("log"))
        return Tools::logCommand(line);
    if (has("add-user"))
        return Tools::addUserCommand(line);
    if (has("server-account"))
        return Tools::serverAccountCommand(line);
    if (has("publish"))
        return Tools::publishCommand(line);
    if (has("server") && has("add-desk"))
        return Tools::addDeskCommand(line);
    if (has("server") && has("remove-desk"))
        return Tools::removeDeskCommand(line);
    if (has("server") && has("desk-password"))
        return Tools::deskPasswordCommand(line);
    if (has("server") && has("upgrade"))
        return Tools::upgradeCommand(line);
    if (has("server") && has("check"))
        return Tools::checkCommand(line);
    if (has("server"))
        return has("from") ? Tools::fromCommand(line) : Tools::serverCommand(line);
    if (has("restore"))
        return Tools::restoreCommand(line);
    if (has("backup"))
        return Tools::backupCommand(line);
    if (has("import"))
        return Tools::importCommand(line);
    // An installation that is already there: --save-settings alone stores a further user's account
    // after the workgroup file has accepted it, and changes nothing else.
    if (has("save-settings") && !has("applicants") && line.positional().size() == 1) {
        const Tools::InstallationFiles files(line.positional().first());
        if (QFileInfo::exists(files.database) && QFileInfo::exists(files.workgroup))
            return Tools::saveSettingsCommand(line);
    }
    return Tools::makeCommand(line);
}

} // namespace

int main(int argc, char **argv)
{
    // One language a run: the layers below speak the user's locale too, as this program's own lines do.
    Errors::setRunLanguage(App::userSpeaksRussian() ? Errors::Language::Russian : Errors::Language::English);
    const auto line = Tools::commandLine();
    if (const auto stop = line->parse(Platform::commandLineArguments(argc, argv)))
        return *stop;
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kerlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Kerlan"));
    try {
        return dispatch(*line);
    } catch (const Tools::UsageError &e) {
        return line->fail(e.why);
    }
}
