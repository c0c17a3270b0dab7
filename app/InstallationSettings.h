#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace App {

// The settings of one installation (one program folder). Every installation on a user account
// keeps its own group in the program's settings store, so that setting up a second installation
// never changes the first one's account or server:
//
//   Installations/<the program folder's canonical path, percent-encoded>/<key>
//
// in Qt's settings store for organisation and application "Kerlan" (~/.config/Kerlan/Kerlan.conf
// on Linux, HKEY_CURRENT_USER\Software\Kerlan\Kerlan on Windows). Keys written before settings
// were kept per installation live at the top level of the same store ("Workgroup/User"); they are
// still read for any installation that has no value of its own, and are never written.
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
    // The group that holds this installation's own values.
    const QString &group() const { return m_group; }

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
    QString m_folder;
    QString m_group;
    std::unique_ptr<QSettings> m_settings;
};

// The group name an installation's values are kept under.
QString installationGroup(const QString &programFolder);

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

} // namespace App
