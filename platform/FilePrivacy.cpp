/*
 * Reads a file's permission bits for access beyond its owner, and sets them to owner only.
 */
#include "platform/FilePrivacy.h"

#include <QFile>
#include <QFileInfo>

namespace Platform {

bool othersCanAccess(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    const auto perms = QFileInfo(path).permissions();
    // One bit is enough: mode 0640 gives true through ReadGroup, 0600 false.
    return perms &
           (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther);
#endif
}

void restrictToOwner(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace Platform
