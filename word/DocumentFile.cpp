#include "word/DocumentFile.h"

#include "platform/FileSystem.h"
#include "platform/WholeFile.h"
#include "word/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
// file is named; otherwise the system's cause (no right to write, a full disk) with the folder.
QString writeFailure(const QString &path, const std::error_code &cause)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    const QString folderName = QDir::toNativeSeparators(folder.filePath());
    if (!folder.exists())
        return QStringLiteral("папки %1 нет").arg(folderName);
    if (!folder.isDir())
        return QStringLiteral("%1 — это файл, а не папка").arg(folderName);
    return QStringLiteral("%1 (папка %2)").arg(QString::fromStdString(Platform::fileErrorWords(cause)), folderName);
}

} // namespace

void saveDocumentFile(const QString &path, const std::vector<std::uint8_t> &bytes)
{
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty())
        raise(ErrorKind::InvalidFileName, path);
    if (isHeldOpen(path))
        raise(ErrorKind::FileOpenElsewhere, path);

    const QByteArray whole(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    if (const auto failure = Platform::writeWholeFile(path, whole))
        raise(failure->step == Platform::WriteFailure::Step::Replace ? ErrorKind::CannotReplace
                                                                     : ErrorKind::CannotWrite,
              path, writeFailure(path, failure->cause));
}

} // namespace Word
