#include "word/DocumentFile.h"

#include "word/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Word {

bool isHeldOpen(const QString &path)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    const QString name = target.fileName();
    // Word names its owner file after the document, replacing the first one or two characters
    // (depending on the name's length) by "~$"; check every form it uses.
    QStringList lockNames{QStringLiteral("~$") + name, QStringLiteral(".~lock.") + name + QLatin1Char('#')};
    if (name.size() > 1)
        lockNames << QStringLiteral("~$") + name.mid(1);
    if (name.size() > 2)
        lockNames << QStringLiteral("~$") + name.mid(2);
    for (const QString &lockName : lockNames) {
        if (QFileInfo::exists(folder.filePath(lockName)))
            return true;
    }
    if (target.exists()) {
        QFile existing(path);
        if (!existing.open(QIODevice::ReadWrite)) // does not truncate
            return true;
    }
    return false;
}

namespace {

// Why a file cannot be written, in words a user can act on: the folder that is missing or is a
// file is named; otherwise the system's own reason (Qt gives the common ones in Russian).
QString writeFailure(const QString &path, const QFileDevice &file)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.exists())
        return QStringLiteral("папки %1 нет").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("%1 — это файл, а не папка").arg(QDir::toNativeSeparators(folder.filePath()));
    return file.errorString();
}

} // namespace

void saveDocumentFile(const QString &path, const std::vector<std::uint8_t> &bytes)
{
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty())
        raise(ErrorKind::InvalidFileName, path);
    if (isHeldOpen(path))
        raise(ErrorKind::FileOpenElsewhere, path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        raise(ErrorKind::CannotWrite, path, writeFailure(path, file));
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(reinterpret_cast<const char *>(bytes.data()), size) != size)
        raise(ErrorKind::CannotWrite, path, writeFailure(path, file)); // the unfinished temporary file goes with `file`
    if (!file.commit())
        raise(file.error() == QFileDevice::RenameError ? ErrorKind::CannotReplace : ErrorKind::CannotWrite, path,
              writeFailure(path, file));
}

} // namespace Word
