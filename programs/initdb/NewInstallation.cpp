/*
 * Holds what the commands for a program folder share: the file paths, the checks on folder and
 * user, the creation of a new installation and the storing of its account. makeInstallation
 * creates the database and the workgroup file, opens a connection with the new account, lets the
 * caller fill the register and, if asked, calls storeAccount. An exception on the way removes the
 * files made so far. It relies on callers having run anyExists before, with the files they name in
 * alsoMade included.
 */
#include "NewInstallation.h"

#include "Shared.h"
#include "settings/Account.h"
#include "settings/InstallationSettings.h"
#include "settings/Keyring.h"
#include "settings/ProgramPaths.h"
#include "store/Error.h"
#include "store/SafetyCopies.h"
#include "store/Workgroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>

namespace Tools {

// Only builds paths; nothing on disk is touched. For the folder /opt/pk the database is
// /opt/pk/data/pk_base.mdb and the workgroup file /opt/pk/system.mdw. Two paths are built from
// dataDir, so it must be declared before them in the class.
InstallationFiles::InstallationFiles(const QString &programFolder)
    : folder(programFolder), dataDir(QDir(programFolder).filePath(QStringLiteral("data"))),
      database(QDir(dataDir).filePath(QStringLiteral("pk_base.mdb"))),
      workgroup(QDir(programFolder).filePath(QStringLiteral("system.mdw"))),
      importReport(QDir(dataDir).filePath(QStringLiteral("import-report.txt")))
{
}

QString folderArgument(const App::CommandLine &line)
{
    const QStringList given = line.positional();
    if (given.isEmpty())
        throw UsageError{{QStringLiteral("укажите папку программы"), QStringLiteral("give the program folder")}};
    // With more than one argument the message names the last: for "a b c" it is c.
    if (given.size() != 1)
        throw UsageError{{QStringLiteral("лишний аргумент %1").arg(given.last()),
                          QStringLiteral("unexpected argument %1").arg(given.last())}};
    return given.first();
}

QString userOption(const App::CommandLine &line)
{
    const QString user = textOption(line, QStringLiteral("user"),
                                    {QStringLiteral("после --user нужно имя"), QStringLiteral("--user takes a name")});
    return user.isEmpty() ? QStringLiteral("Admin") : user;
}

bool anyExists(const QStringList &files)
{
    // Stops at the first file found, so one message is printed even if several exist.
    for (const QString &file : files) {
        if (QFileInfo::exists(file)) {
            complain(say(QStringLiteral("%1 уже существует; ничего не изменено.").arg(file),
                         QStringLiteral("%1 already exists; nothing was changed.").arg(file)));
            return true;
        }
    }
    return false;
}

std::unique_ptr<Settings::Keyring> toolsKeyring()
{
    const auto wait = Settings::keyringWaitOfTools();
    return Settings::desktopKeyring(
        {wait, [wait] {
             std::cerr << say(QStringLiteral("Ожидание связки ключей рабочего стола (до %1 с): если на экране её окно "
                                             "спрашивает пароль, введите пароль связки (обычно это пароль входа в "
                                             "сеанс) или задайте его, если связки ещё нет.")
                                  .arg(wait.count()),
                              QStringLiteral(
                                  "Waiting for the desktop's keyring (up to %1 s): if its window on the screen "
                                  "asks for a password, type the keyring's password (usually the session "
                                  "login password), or choose one if there is no keyring yet.")
                                  .arg(wait.count()))
                       << std::endl;
         }});
}

void sayIfTheKeyringGaveNoAnswer(Settings::PasswordPlace place, const QString &refusal)
{
    // Speaks up only when the password went into the file because the keyring stayed silent. Other
    // refusals give no message here, and the waiting time quoted is the one toolsKeyring uses.
    if (place == Settings::PasswordPlace::Keyring || !Settings::keyringGaveNoAnswer(refusal))
        return;
    const auto wait = Settings::keyringWaitOfTools();
    std::cerr << say(QStringLiteral("Связка ключей рабочего стола не ответила за %1 с, поэтому пароль записан в "
                                    "файл настроек, доступный только владельцу. Чтобы хранить его в связке "
                                    "ключей, откройте (разблокируйте) её и выполните эту команду снова.")
                         .arg(wait.count()),
                     QStringLiteral("The desktop's keyring did not answer within %1 s, so the password went into "
                                    "the settings file, readable by its owner only. To keep it in the keyring, "
                                    "unlock the keyring and run this command again.")
                         .arg(wait.count()))
              << "\n";
}

void storeAccount(const QString &folder, const QString &user, const std::string &password)
{
    Settings::InstallationSettings settings(folder);
    // A keyring that is locked, or not yet made, asks in a window of its own on the desktop; the
    // terminal says what it waits for, and after a while the owner-only file takes the password.
    const auto keyring = toolsKeyring();
    QString refusal;
    const Settings::PasswordPlace place =
        Settings::writeAccount(settings, user, QString::fromStdString(password), keyring.get(), &refusal);
    // Settings are written out now, so that a failure shows up here and not after success has been
    // announced. Thrown inside makeInstallation's try block, the error undoes the new
    // installation.
    if (settings.sync() != QSettings::NoError)
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           "не удалось записать настройки " + settings.fileName().toStdString(), "kerlan-initdb");
    const bool inKeyring = place == Settings::PasswordPlace::Keyring;
    std::cerr << say(QStringLiteral("Учётная запись сохранена в %1 (группа %2); пароль — %3")
                         .arg(settings.fileName(), settings.group(),
                              inKeyring ? QStringLiteral("в связке ключей рабочего стола")
                                        : QStringLiteral("в этом же файле, доступном только владельцу")),
                     QStringLiteral("Account stored in %1 (group %2); the password %3")
                         .arg(settings.fileName(), settings.group(),
                              inKeyring ? QStringLiteral("in the desktop's keyring")
                                        : QStringLiteral("in that file, readable by its owner only")))
              << "\n";
    sayIfTheKeyringGaveNoAnswer(place, refusal);
}

int makeInstallation(const InstallationFiles &files, const QString &user, const std::string &password,
                     bool saveSettings, const std::function<void(Store::Connection &)> &fill,
                     const QStringList &alsoMade)
{
    // Noted before mkpath creates the folders, so that undo removes only folders that were not
    // there before.
    const bool folderExisted = QFileInfo::exists(files.folder);
    const bool dataDirExisted = QFileInfo::exists(files.dataDir);
    bool madeDatabase = false, madeWorkgroup = false;
    const auto undo = [&] {
        // These files have no flag of their own and are removed whether or not fill got to them.
        // The caller must therefore make sure beforehand that they do not exist, as importCommand
        // does.
        for (const QString &file : alsoMade)
            QFile::remove(file);
        if (madeWorkgroup)
            QFile::remove(files.workgroup);
        if (madeDatabase) {
            QFile::remove(files.database);
            // The lock the register's connection made beside it goes with it.
            QFile::remove(QString::fromStdString(Store::inUseLockPath(files.database.toStdString())));
        }
        // Files go first, since rmdir removes only empty folders, and the data folder goes before
        // the program folder that contains it. A folder that holds something else stays.
        if (!dataDirExisted)
            QDir().rmdir(files.dataDir);
        if (!folderExisted)
            QDir().rmdir(files.folder);
    };
    try {
        QDir().mkpath(files.dataDir);
        Store::createDatabase(files.database.toStdString());
        // Each flag is set once its create call has returned. If creating the workgroup file
        // throws, undo removes the database but leaves that path alone.
        madeDatabase = true;
        Store::Workgroup::create(files.workgroup.toStdString(), user.toStdString(), password);
        madeWorkgroup = true;
        // Both files must exist by now, as the connection logs in with the account just put into
        // the workgroup file. Being local to the try block, it is destroyed before a handler runs,
        // so undo deletes the files after it is gone.
        Store::Connection connection;
        connection.open(Settings::connectionText(files.database, files.workgroup).toStdString(), user.toStdString(),
                        password);
        fill(connection);
        // Comes last, so no account is stored for a register that could not be filled.
        if (saveSettings)
            storeAccount(files.folder, user, password);
    } catch (const Store::Error &e) {
        undo();
        complain(e.description());
        complain(nothingChanged().text().toStdString());
        return 1;
    } catch (const std::exception &e) {
        undo();
        complain(e.what());
        complain(nothingChanged().text().toStdString());
        return 1;
    }
    return 0;
}

} // namespace Tools
