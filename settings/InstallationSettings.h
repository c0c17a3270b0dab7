#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace Settings {

// The settings of one installation (one program folder). Every installation on a user account
// keeps its own group in the program's settings store, so that setting up a second installation
// never changes the first one's account or server. The group has a readable name and holds the
// folder it belongs to, so that a person can write it by hand exactly as Qt reads it back:
//
//   [Installation.kerlan]
//   Folder=/var/lib/kerlan
//   Database\Server=host=pk-server dbname=kerlan
//
// in Qt's settings store for organisation and application "Kerlan" (~/.config/Kerlan/Kerlan.conf
// on Linux, HKEY_CURRENT_USER\Software\Kerlan\Kerlan on Windows). The name after "Installation."
// is any of letters, digits, "-", "_" and "." (no escaping then); the tools name a new group after
// the folder. The installation's group is the one whose Folder is this folder (compared as
// canonical paths).
//
// Groups an earlier release wrote, "Installations/<the folder's canonical path, percent-encoded>",
// are still read while the installation has no group of the new form; the first write moves
// their values into one. Keys written before settings were kept per installation live at the top
// level of the same store ("Workgroup/User"); they are still read for any installation that has no
// value of its own, and are never written.
//
// Reading never takes a value from the system-wide settings (/etc/xdg/Kerlan/Kerlan.conf): those
// may be readable by everyone, and an account or a password must not come from there.
class InstallationSettings {
public:
    // The installation's settings in the user's settings store of the program.
    explicit InstallationSettings(const QString &programFolder);
    // The same kept in the given INI file (tests; a portable installation).
    InstallationSettings(const QString &programFolder, const QString &iniFile);

    const QString &programFolder() const { return m_folder; }
    // The group that holds this installation's own values (looked up at each use: another
    // object may have written the group meanwhile).
    QString group() const;
    // A name of the installation that never changes (the percent-encoded folder): what the
    // installation files under it elsewhere (the keyring's entries) stays found when its group is
    // renamed or moved into the new form.
    const QString &stableName() const { return m_legacyGroup; }

    // The installation's own value, else the one of the shared top level, else fallback.
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    // Whether the installation itself sets the key (not only the shared top level).
    bool hasOwn(const QString &key) const;
    // Whether the shared top level sets the key.
    bool hasShared(const QString &key) const;
    // Writes into the installation's own group only.
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // The file the settings live in (a registry path on Windows).
    QString fileName() const { return m_settings->fileName(); }
    // Whether the store is a file whose permissions matter (INI files, the Linux store).
    bool isFileBased() const;
    // Writes pending changes; the status of the store afterwards.
    QSettings::Status sync();

private:
    // The group of the new form, made (with the values of an earlier release's group) when none
    // is there yet.
    QString ensureOwnGroup();

    QString m_folder;
    QString m_legacyGroup;
    std::unique_ptr<QSettings> m_settings;
};

// The group name an earlier release kept an installation's values under.
QString installationGroup(const QString &programFolder);
// The key of the group's folder, and how the groups of the new form begin.
inline const QString kInstallationFolderKey = QStringLiteral("Folder");
inline const QString kInstallationGroupPrefix = QStringLiteral("Installation.");

// Keys of the installation settings.
inline const QString kUserKey = QStringLiteral("Workgroup/User");
inline const QString kPasswordKey = QStringLiteral("Workgroup/Password");
// The program folder used when none is given on the command line (a shared, top-level key: it says
// where the installation is, so it cannot live inside one). May come from the system-wide settings.
inline const QString kProgramFolderKey = QStringLiteral("Program/Folder");

// The program folder to start on: the given one when not empty, else the Program/Folder setting
// (the user's, else the system-wide one), else the folder of the program's executable.
QString chooseProgramFolder(const QString &given);

// The same with where it came from, for messages about it.
struct ProgramFolderChoice {
    enum class Origin { Given, Setting, Executable };
    QString folder;
    Origin origin = Origin::Given;
    // The settings file that named it (Origin::Setting).
    QString settingFile;
};
ProgramFolderChoice chooseProgramFolderWithOrigin(const QString &given);

// The system-wide settings file an administrator names the program folder in for every user.
QString systemSettingsFile();

} // namespace Settings
