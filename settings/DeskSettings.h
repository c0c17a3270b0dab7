#pragma once

#include "settings/ServerSettings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace Settings {

class InstallationSettings;

// Keys of the settings a clerk may change in "Настройка", kept per installation.
inline const QString kDocumentsFolderKey = QStringLiteral("Documents/Folder");
inline const QString kAskBeforeOpeningKey = QStringLiteral("Documents/AskBeforeOpening");
// Documents named Result000<n>.doc instead of by what they hold.
inline const QString kNumberedNamesKey = QStringLiteral("Documents/NumberedNames");
inline const QString kSafetyCopiesKey = QStringLiteral("SafetyCopies/Kept");
// The register grid's further columns the clerk chose (its header's menu), as column names.
inline const QString kGridColumnsKey = QStringLiteral("Register/GridColumns");
// The server and its database are the host, port and dbname of the server's connection text
// (kServerKey, see ServerSettings.h); its other keywords are kept as they are.

// What a desk may set for its installation. The password of the account is not among them: it
// stays where the account is kept (the owner-only settings or the password file).
struct DeskSettings {
    QString documentsFolder; // where documents are saved; empty: the program folder
    bool askBeforeOpening = false;
    bool numberedNames = false; // Result000<n>.doc rather than names by what documents hold
    // Daily safety copies of the register kept: one number for every user of the installation,
    // kept beside the register (installationSettingsFile), else the system-wide settings' value.
    int safetyCopies = 14;
    QString server;         // "host" or "host:port" of a shared server; empty: the database file
    QString serverDatabase; // the database on that server
    // The connection text's other keywords (user, sslmode, …), kept in their order.
    QList<QPair<QString, QString>> otherServerOptions;
    // Read only: the stored connection text held a password (it is never written back), or could
    // not be read as keyword = value pairs (it is then kept unless a server is given here).
    bool storedPassword = false;
    QString unreadableServerText;
    bool operator==(const DeskSettings &) const = default;
};

// A libpq connection text of keyword = value pairs as (keyword, value), values unquoted;
// nullopt when it is not of that form (a URI, an unclosed quote, a pair without "=").
std::optional<QList<QPair<QString, QString>>> parseConnectionText(const QString &text);
// The pairs as a connection text, quoting values that need it.
QString composeConnectionText(const QList<QPair<QString, QString>> &pairs);

inline constexpr int kMinSafetyCopies = 1;
inline constexpr int kMaxSafetyCopies = 99;

DeskSettings readDeskSettings(const InstallationSettings &settings);
// Stores the values into the installation's own group (an empty text removes its key), and the
// number of safety copies into the installation's file; false when that file cannot be written.
bool writeDeskSettings(InstallationSettings &settings, const DeskSettings &values);

// The file of what every user of an installation shares (the number of safety copies kept):
// data/installation.conf in the program folder.
QString installationSettingsFile(const QString &programFolder);

// What keeps the values from being stored, one sentence each in Russian; empty when they may be.
// A documents folder must be given as a full path to an existing folder in which a file can be
// created (tried, then removed). A server is a host name or address, optionally with ":port",
// with nothing that could add other connection options; it needs a database name.
QStringList deskSettingsProblems(const DeskSettings &values);

// The folder documents of the installation in programFolder are saved in: the setting, or the
// program folder when none is set.
QString documentsFolder(const QString &programFolder);
// Where the installation's register lives, in the words of a window title: the server and its
// database where the settings name one ("сервер pk-server, база kerlan"), else the program folder.
QString registerPlace(const QString &programFolder);
// Whether the installation names its documents Result000<n>.doc rather than by what they hold.
bool numberedDocumentNames(const QString &programFolder);
// Whether the installation asks before each saved document is opened.
bool askBeforeOpening(const QString &programFolder);

// The highest score an applicant may have (the committee's scale), one number for every desk of
// the installation: kHighestScoreKey in the installation's file (installationSettingsFile), else
// in the system-wide settings; kDefaultHighestScore when neither holds a whole number from 1 to
// 32767, or no program folder is given.
inline const QString kHighestScoreKey = QStringLiteral("Register/HighestScore");
inline constexpr int kDefaultHighestScore = 500;
int highestScore(const QString &programFolder);

} // namespace Settings
