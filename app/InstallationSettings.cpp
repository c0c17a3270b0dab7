/*
 * Keeps each installation's values under a group of its own in one QSettings store, and chooses
 * the program folder to start on. Reads prefer the installation's key and then try the same key at
 * the top level; writes and removals go to the group alone. The folder choice works outside the
 * class, because a group can be named only once the folder is known.
 */
#include "app/InstallationSettings.h"

#include "app/ProgramPaths.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace App {

namespace {
QString ownKey(const QString &group, const QString &key)
{
    return group + QLatin1Char('/') + key;
}
} // namespace

// A folder whose canonical path is /opt/kerlan gets the group "Installations/%2Fopt%2Fkerlan". The
// encoded form is plain ASCII, so fromLatin1 loses nothing.
QString installationGroup(const QString &programFolder)
{
    // Percent-encoded, so that the folder's separators do not open groups of their own and two
    // folders never share a group.
    return QStringLiteral("Installations/") +
           QString::fromLatin1(QUrl::toPercentEncoding(Platform::canonicalFolder(programFolder)));
}

InstallationSettings::InstallationSettings(const QString &programFolder)
    : m_folder(programFolder), m_group(installationGroup(programFolder)),
      m_settings(std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Kerlan"), QStringLiteral("Kerlan")))
{
    // With fallbacks on, QSettings would also search the system-wide files, and hasOwn and
    // hasShared would report keys found there.
    m_settings->setFallbacksEnabled(false);
}

InstallationSettings::InstallationSettings(const QString &programFolder, const QString &iniFile)
    : m_folder(programFolder), m_group(installationGroup(programFolder)),
      m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
    m_settings->setFallbacksEnabled(false);
}

QVariant InstallationSettings::value(const QString &key, const QVariant &fallback) const
{
    // Presence decides, not content: an own value that is empty still hides the shared one.
    if (hasOwn(key))
        return m_settings->value(ownKey(m_group, key));
    return m_settings->value(key, fallback);
}

bool InstallationSettings::hasOwn(const QString &key) const
{
    return m_settings->contains(ownKey(m_group, key));
}

bool InstallationSettings::hasShared(const QString &key) const
{
    return m_settings->contains(key);
}

void InstallationSettings::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(ownKey(m_group, key), value);
}

// Afterwards value finds the shared key again, if there is one. QSettings also removes whatever
// lies below the key, so naming a subgroup clears all of it.
void InstallationSettings::remove(const QString &key)
{
    m_settings->remove(ownKey(m_group, key));
}

// An INI store counts by its format. A native store counts when its name is an absolute file path,
// which a registry path is not.
bool InstallationSettings::isFileBased() const
{
    return m_settings->format() == QSettings::IniFormat || QFileInfo(m_settings->fileName()).isAbsolute();
}

QSettings::Status InstallationSettings::sync()
{
    // QSettings delays its writes, so a failed write shows in the status only after this call.
    m_settings->sync();
    return m_settings->status();
}

ProgramFolderChoice chooseProgramFolderWithOrigin(const QString &given)
{
    using Origin = ProgramFolderChoice::Origin;
    // A relative folder is resolved against the current directory, so the choice stays the same if
    // that changes later.
    if (!given.isEmpty())
        return {QDir::toNativeSeparators(QFileInfo(given).absoluteFilePath()), Origin::Given, {}};
    // Fallbacks stay on here, unlike in the class, so that the system-wide file can name the
    // folder too.
    const QSettings settings(QSettings::UserScope, QStringLiteral("Kerlan"), QStringLiteral("Kerlan"));
    const QString configured = settings.value(kProgramFolderKey).toString();
    if (!configured.isEmpty()) {
        // The user's own file when it sets the key, else the system-wide one it fell back to.
        QSettings own(QSettings::UserScope, QStringLiteral("Kerlan"), QStringLiteral("Kerlan"));
        // With fallbacks off, contains answers for the user's own store alone, which tells whose
        // value was read above.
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

} // namespace App
