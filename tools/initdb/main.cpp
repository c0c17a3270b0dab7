// kerlan-initdb FOLDER [--applicants N] [--seed S] [--user NAME] [--save-settings]
//
// Creates, under the program folder FOLDER, data/pk_base.mdb with all tables and a demo set of
// reference data and N generated applicants, and system.mdw with one account whose password is
// read from standard input (never from the command line). --save-settings also stores the
// account in the program's settings. Existing files are never overwritten.
#include "DemoData.h"

#include "app/Account.h"
#include "app/InstallationSettings.h"
#include "app/ProgramPaths.h"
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

int usage(const char *why)
{
    std::cerr << "kerlan-initdb: " << why << "\n"
              << "usage: kerlan-initdb FOLDER [--applicants N] [--seed S] [--user NAME] [--save-settings]\n"
              << "The password of the account is read from standard input.\n";
    return 2;
}

bool toInt(const QString &text, long long lo, long long hi, long long &out)
{
    bool ok = false;
    out = text.toLongLong(&ok);
    return ok && out >= lo && out <= hi;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kerlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Kerlan"));
    const QStringList args = app.arguments().mid(1);

    QString folder, user = QStringLiteral("Admin");
    long long applicants = 0, seed = 0;
    bool saveSettings = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto next = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QLatin1String("--applicants")) {
            if (!toInt(next(), 0, 32767, applicants))
                return usage("--applicants takes a number from 0 to 32767");
        } else if (a == QLatin1String("--seed")) {
            if (!toInt(next(), 0, 4294967295LL, seed))
                return usage("--seed takes a number from 0 to 4294967295");
        } else if (a == QLatin1String("--user")) {
            user = next();
            if (user.isEmpty())
                return usage("--user takes a name");
        } else if (a == QLatin1String("--save-settings")) {
            saveSettings = true;
        } else if (a.startsWith(QLatin1String("--")) || !folder.isEmpty()) {
            return usage("unknown argument");
        } else {
            folder = a;
        }
    }
    if (folder.isEmpty())
        return usage("no program folder given");

    const QString dataDir = QDir(folder).filePath(QStringLiteral("data"));
    const QString database = QDir(dataDir).filePath(QStringLiteral("pk_base.mdb"));
    const QString workgroup = QDir(folder).filePath(QStringLiteral("system.mdw"));
    if (QFileInfo::exists(database) || QFileInfo::exists(workgroup)) {
        std::cerr << "kerlan-initdb: " << (QFileInfo::exists(database) ? database : workgroup).toStdString()
                  << " already exists; nothing was changed.\n";
        return 1;
    }

    std::string password;
    std::cerr << "Password for " << user.toStdString() << ": " << std::flush;
    const bool gotLine = static_cast<bool>(std::getline(std::cin, password));
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    if (!gotLine || password.empty()) {
        std::cerr << "\nkerlan-initdb: no password on standard input; nothing was changed.\n";
        return 1;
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
