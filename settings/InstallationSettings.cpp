/*
 * Keeps one installation's settings in a group of a QSettings store and picks the program folder a
 * run starts on. A lookup finds the group whose stored folder has the same canonical path, falls
 * back to the percent-encoded group name, and for a missing key to the top level. Writes and
 * removals first pass through ensureOwnGroup, which makes the readable group and moves older
 * values into it. The group name is not cached, so each access searches the store again.
 */
#include "settings/InstallationSettings.h"

#include "platform/Folders.h"
#include "settings/ProgramPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace Settings {

namespace {
QString ownKey(const QString &group, const QString &key)
{
    return group + QLatin1Char('/') + key;
}

// The group of the new form whose Folder is the folder; empty when there is none.
QString findGroup(const QSettings &settings, const QString &canonical)
{
    for (const QString &group : settings.childGroups()) {
        if (!group.startsWith(kInstallationGroupPrefix))
            continue;
        // A group whose Folder is missing or blank belongs to no installation; if two groups name
        // the same folder, the first one listed wins.
        const QString folder = settings.value(ownKey(group, kInstallationFolderKey)).toString().trimmed();
        if (!folder.isEmpty() && Platform::canonicalFolder(folder) == canonical)
            return group;
    }
    return {};
}

// The installation's group: the new form's, else the one an earlier release wrote.
QString ownGroup(const QSettings &settings, const QString &folder)
{
    const QString found = findGroup(settings, Platform::canonicalFolder(folder));
    // The name returned here need not exist in the store. ensureOwnGroup compares it with
    // m_legacyGroup to tell whether a readable group was found.
    return found.isEmpty() ? installationGroup(folder) : found;
}

// A new group named after the folder's last part (the characters a settings file keeps as they
// are), made distinct from the groups there are.
QString newGroupName(const QSettings &settings, const QString &canonical)
{
    QString base;
    // A folder called "My Desk (2)" gives "MyDesk2"; a name wholly in Cyrillic leaves nothing, as
    // does the root folder, hence the default below.
    for (const QChar c : QFileInfo(canonical).fileName())
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_') ||
            c == QLatin1Char('.'))
            base += c;
    if (base.isEmpty())
        base = QStringLiteral("kerlan");
    const QStringList taken = settings.childGroups();
    QString name = kInstallationGroupPrefix + base;
    // With Installation.kerlan taken the next name is Installation.kerlan-2, then -3. Case is
    // ignored because names differing only in case are the same key in the Windows registry.
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n)
        name = kInstallationGroupPrefix + base + QLatin1Char('-') + QString::number(n);
    return name;
}
} // namespace

QString installationGroup(const QString &programFolder)
{
    // Percent-encoded, so that the folder's separators do not open groups of their own and two
    // folders never share a group.
    return QStringLiteral("Installations/") +
           QString::fromLatin1(QUrl::toPercentEncoding(Platform::canonicalFolder(programFolder)));
}

InstallationSettings::InstallationSettings(const QString &programFolder)
    : m_folder(programFolder), m_legacyGroup(installationGroup(programFolder)),
      m_settings(std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Kerlan"), QStringLiteral("Kerlan")))
{
    // With fallbacks on, contains() and value() would also answer from the organisation-wide and
    // system-wide settings.
    m_settings->setFallbacksEnabled(false);
}

InstallationSettings::InstallationSettings(const QString &programFolder, const QString &iniFile)
    : m_folder(programFolder), m_legacyGroup(installationGroup(programFolder)),
      m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
    m_settings->setFallbacksEnabled(false);
}

QString InstallationSettings::group() const
{
    return ownGroup(*m_settings, m_folder);
}

QString InstallationSettings::ensureOwnGroup()
{
    if (const QString own = group(); own != m_legacyGroup)
        return own;
    const QString canonical = Platform::canonicalFolder(m_folder);
    const QString made = newGroupName(*m_settings, canonical);
    // findGroup recognises the new group by this value, so without it the next access would not
    // find the group and would make another.
    m_settings->setValue(ownKey(made, kInstallationFolderKey),
                         QDir::toNativeSeparators(QFileInfo(m_folder).absoluteFilePath()));
    m_settings->beginGroup(m_legacyGroup);
    // These names are relative to the old group and include nested ones such as Workgroup/User.
    // The group is closed before copying because ownKey builds names from the top level.
    const QStringList keys = m_settings->allKeys();
    m_settings->endGroup();
    for (const QString &key : keys)
        m_settings->setValue(ownKey(made, key), m_settings->value(ownKey(m_legacyGroup, key)));
    // Removed only after the copy, since this deletes all the values under the old group.
    m_settings->remove(m_legacyGroup);
    return made;
}

QVariant InstallationSettings::value(const QString &key, const QVariant &fallback) const
{
    // Tests for presence, not content, so an own value stored as empty text still hides the shared
    // one.
    if (const QString own = group(); m_settings->contains(ownKey(own, key)))
        return m_settings->value(ownKey(own, key));
    return m_settings->value(key, fallback);
}

bool InstallationSettings::hasOwn(const QString &key) const
{
    return m_settings->contains(ownKey(group(), key));
}

bool InstallationSettings::hasShared(const QString &key) const
{
    return m_settings->contains(key);
}

void InstallationSettings::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(ownKey(ensureOwnGroup(), key), value);
}

// May create the group, as a write does. A shared top-level value stays, and value() returns it
// afterwards.
void InstallationSettings::remove(const QString &key)
{
    m_settings->remove(ownKey(ensureOwnGroup(), key));
}

bool InstallationSettings::isFileBased() const
{
    // On Linux the user's store reports NativeFormat although it is a file, so an absolute file
    // name counts too.
    return m_settings->format() == QSettings::IniFormat || QFileInfo(m_settings->fileName()).isAbsolute();
}

QSettings::Status InstallationSettings::sync()
{
    // QSettings delays its writes, so a failure to write the file shows in the status only after
    // this.
    m_settings->sync();
    return m_settings->status();
}

ProgramFolderChoice chooseProgramFolderWithOrigin(const QString &given)
{
    using Origin = ProgramFolderChoice::Origin;
    if (!given.isEmpty())
        return {QDir::toNativeSeparators(QFileInfo(given).absoluteFilePath()), Origin::Given, {}};
    // Fallbacks stay on here, unlike in InstallationSettings, so that a system-wide Program/Folder
    // is found.
    const QSettings settings(QSettings::UserScope, QStringLiteral("Kerlan"), QStringLiteral("Kerlan"));
    const QString configured = settings.value(kProgramFolderKey).toString();
    if (!configured.isEmpty()) {
        // The user's own file when it sets the key, else the system-wide one it fell back to.
        QSettings own(QSettings::UserScope, QStringLiteral("Kerlan"), QStringLiteral("Kerlan"));
        own.setFallbacksEnabled(false);
        const QString file = own.contains(kProgramFolderKey) ? own.fileName() : systemSettingsFile();
        return {QDir::toNativeSeparators(QFileInfo(configured).absoluteFilePath()), Origin::Setting,
                QDir::toNativeSeparators(file)};
    }
    return {programFolder(), Origin::Executable, {}};
}

QString chooseProgramFolder(const QString &given)
{
    return chooseProgramFolderWithOrigin(given).folder;
}

QString systemSettingsFile()
{
    return QSettings(QSettings::SystemScope, QStringLiteral("Kerlan"), QStringLiteral("Kerlan")).fileName();
}

} // namespace Settings
