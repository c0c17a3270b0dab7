// kerlan-initdb FOLDER [--applicants N] [--seed S] [--user NAME] [--save-settings]
//
// Creates, under the program folder FOLDER, data/pk_base.mdb with all tables and a demo set of
// reference data and N generated applicants, and system.mdw with one account whose password is
// read from standard input (never from the command line). --save-settings also stores the
// account in the program's settings. Existing files are never overwritten.
#include "DemoData.h"

#include "app/Account.h"
#include "app/CommandLine.h"
#include "app/InstallationSettings.h"
#include "app/ProgramPaths.h"
#include "platform/Arguments.h"
#include "platform/Terminal.h"
#include "store/Error.h"
#include "store/Workgroup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

bool toInt(const QString &text, long long lo, long long hi, long long &out)
{
    bool ok = false;
    out = text.toLongLong(&ok);
    return ok && out >= lo && out <= hi;
}

} // namespace

int main(int argc, char **argv)
{
    App::CommandLine line(
        QStringLiteral("kerlan-initdb"),
        {QStringLiteral("Создаёт в папке программы ПАПКА базу data/pk_base.mdb и файл рабочей группы system.mdw с "
                        "одной учётной записью; пароль читается со стандартного ввода (на терминале — без "
                        "отображения). Существующие файлы не перезаписываются."),
         QStringLiteral("Creates, in the program folder FOLDER, the database data/pk_base.mdb and the workgroup file "
                        "system.mdw with one account; the password is read from standard input (not echoed on a "
                        "terminal). Existing files are never overwritten.")},
        {QStringLiteral("ПАПКА"), QStringLiteral("FOLDER")});
    line.addOption({QStringLiteral("applicants")},
                   {QStringLiteral("добавить N созданных демонстрационных абитуриентов (0–32767)"),
                    QStringLiteral("add N generated demo applicants (0-32767)")},
                   {QStringLiteral("N"), QStringLiteral("N")});
    line.addOption({QStringLiteral("seed")},
                   {QStringLiteral("начальное число генератора демонстрационных данных"),
                    QStringLiteral("seed of the demo data generator")},
                   {QStringLiteral("S"), QStringLiteral("S")});
    line.addOption({QStringLiteral("user")},
                   {QStringLiteral("имя учётной записи (по умолчанию Admin)"),
                    QStringLiteral("name of the account (default Admin)")},
                   {QStringLiteral("ИМЯ"), QStringLiteral("NAME")});
    line.addOption({QStringLiteral("save-settings")},
                   {QStringLiteral("записать учётную запись в настройки этой установки"),
                    QStringLiteral("store the account in this installation's settings")});
    line.setPositional(1, 1);
    if (const auto stop = line.parse(Platform::commandLineArguments(argc, argv)))
        return *stop;

    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kerlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Kerlan"));

    const QString folder = line.positional().first();
    QString user = QStringLiteral("Admin");
    long long applicants = 0, seed = 0;
    const bool saveSettings = line.isSet(QStringLiteral("save-settings"));
    if (line.isSet(QStringLiteral("applicants")) && !toInt(line.value(QStringLiteral("applicants")), 0, 32767, applicants))
        return line.fail({QStringLiteral("после --applicants нужно число от 0 до 32767"),
                          QStringLiteral("--applicants takes a number from 0 to 32767")});
    if (line.isSet(QStringLiteral("seed")) && !toInt(line.value(QStringLiteral("seed")), 0, 4294967295LL, seed))
        return line.fail({QStringLiteral("после --seed нужно число от 0 до 4294967295"),
                          QStringLiteral("--seed takes a number from 0 to 4294967295")});
    if (line.isSet(QStringLiteral("user"))) {
        user = line.value(QStringLiteral("user"));
        if (user.isEmpty())
            return line.fail({QStringLiteral("после --user нужно имя"), QStringLiteral("--user takes a name")});
    }

    const QString dataDir = QDir(folder).filePath(QStringLiteral("data"));
    const QString database = QDir(dataDir).filePath(QStringLiteral("pk_base.mdb"));
    const QString workgroup = QDir(folder).filePath(QStringLiteral("system.mdw"));
    // An installation that is already there: --save-settings alone stores a further user's account
    // after the workgroup file has accepted it, and changes nothing else.
    const bool accountOnly = saveSettings && !line.isSet(QStringLiteral("applicants")) && QFileInfo::exists(database) &&
                             QFileInfo::exists(workgroup);
    if (!accountOnly && (QFileInfo::exists(database) || QFileInfo::exists(workgroup))) {
        std::cerr << "kerlan-initdb: " << (QFileInfo::exists(database) ? database : workgroup).toStdString()
                  << " already exists; nothing was changed.\n";
        return 1;
    }

    std::string password;
    const bool gotLine = Platform::readLineWithoutEcho("Password for " + user.toStdString() + ": ", password);
    if (!gotLine || password.empty()) {
        std::cerr << "\nkerlan-initdb: no password on standard input; nothing was changed.\n";
        return 1;
    }

    if (accountOnly) {
        try {
            Store::Connection connection;
            connection.open(App::connectionText(database, workgroup).toStdString(), user.toStdString(), password);
            App::InstallationSettings settings(folder);
            App::writeAccount(settings, user, QString::fromStdString(password));
            if (settings.sync() != QSettings::NoError)
                throw Store::Error(Store::ErrorNumber::ProviderError,
                                   "не удалось записать настройки " + settings.fileName().toStdString(),
                                   "kerlan-initdb");
            std::cerr << "Account stored in " << settings.fileName().toStdString() << " (group "
                      << settings.group().toStdString() << "); the database was not changed.\n";
            return 0;
        } catch (const Store::Error &e) {
            std::cerr << "kerlan-initdb: " << e.description() << "\nkerlan-initdb: nothing was changed.\n";
            return 1;
        }
    }

    // A run that fails part-way removes what it made, so that it can simply be run again.
    const bool folderExisted = QFileInfo::exists(folder);
    const bool dataDirExisted = QFileInfo::exists(dataDir);
    bool madeDatabase = false, madeWorkgroup = false;
    const auto undo = [&] {
        if (madeWorkgroup)
            QFile::remove(workgroup);
        if (madeDatabase)
            QFile::remove(database);
        if (!dataDirExisted)
            QDir().rmdir(dataDir);
        if (!folderExisted)
            QDir().rmdir(folder);
    };
    try {
        QDir().mkpath(dataDir);
        Store::createDatabase(database.toStdString());
        madeDatabase = true;
        Store::Workgroup::create(workgroup.toStdString(), user.toStdString(), password);
        madeWorkgroup = true;
        Store::Connection connection;
        connection.open(App::connectionText(database, workgroup).toStdString(), user.toStdString(), password);
        Tools::fillReference(connection);
        Tools::addApplicants(connection, static_cast<int>(applicants), static_cast<std::uint32_t>(seed));
        if (saveSettings) {
            App::InstallationSettings settings(folder);
            App::writeAccount(settings, user, QString::fromStdString(password));
            if (settings.sync() != QSettings::NoError)
                throw Store::Error(Store::ErrorNumber::ProviderError,
                                   "не удалось записать настройки " + settings.fileName().toStdString(),
                                   "kerlan-initdb");
            std::cerr << "Account stored in " << settings.fileName().toStdString() << " (group "
                      << settings.group().toStdString() << ")\n";
        }
    } catch (const Store::Error &e) {
        undo();
        std::cerr << "kerlan-initdb: " << e.description() << "\nkerlan-initdb: nothing was changed.\n";
        return 1;
    } catch (const std::exception &e) {
        undo();
        std::cerr << "kerlan-initdb: " << e.what() << "\nkerlan-initdb: nothing was changed.\n";
        return 1;
    }
    std::cerr << "Created " << database.toStdString() << " with " << applicants << " applicants, and "
              << workgroup.toStdString() << "\n";
    return 0;
}
