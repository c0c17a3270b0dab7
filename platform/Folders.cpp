/*
 * Reduces a folder path to one comparable spelling.
 */
#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>

namespace Platform {

QString canonicalFolder(const QString &folder)
{
    const QFileInfo info(folder);
    QString path = info.canonicalFilePath();
    // canonicalFilePath is empty for a missing path; cleanPath then resolves ".." by text alone.
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
#ifdef Q_OS_WIN
    path = QDir::toNativeSeparators(path).toLower();
#endif
    return path;
}

} // namespace Platform
