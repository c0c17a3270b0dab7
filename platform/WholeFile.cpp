/*
 * Replaces a file by filling a temporary one in the same folder and renaming it over the target,
 * since a rename is one step only within one file system. Each write first clears leftovers, then
 * creates, marks, fills and syncs its own temporary file. Failures after creation go through one
 * lambda that removes it.
 */
#include "platform/WholeFile.h"

#include "platform/FileLock.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <filesystem>

namespace Platform {

namespace {
const QString kSaving = QStringLiteral(".saving-");

std::string utf8(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

std::filesystem::path fsPath(const QString &path)
{
    const QByteArray bytes = QDir::toNativeSeparators(path).toUtf8();
    return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
}

std::error_code lastErrno(int fallback)
{
    // Qt can fail without setting errno, and code 0 would read as success. Callers zero errno
    // beforehand, so an old value is not reported.
    return {errno ? errno : fallback, std::generic_category()};
}

// What killed writes left in folder: their temporary files, each removed unless a running write
// is filling it.
void removeLeftovers(const QDir &folder)
{
    // Stricter than the glob below: "a.txt.saving-0a9z3k" matches, "a.saving-notes" does not and
    // stays.
    static const QRegularExpression temporary(QStringLiteral("^.+\\.saving-[0-9a-z]{6}$"));
    for (const QString &name :
         folder.entryList({QStringLiteral("*") + kSaving + QStringLiteral("*")}, QDir::Files | QDir::Hidden))
        if (temporary.match(name).hasMatch())
            FileLock::removeIfLeftover(utf8(folder.filePath(name)));
}

QString randomTag()
{
    // Length and letters must match the pattern in removeLeftovers, or leftovers would never be
    // found.
    static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    return tag;
}
} // namespace

std::optional<WriteFailure> writeWholeFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    removeLeftovers(folder);
    QFile file;
    for (int attempt = 0;; ++attempt) {
        file.setFileName(folder.filePath(target.fileName() + kSaving + randomTag()));
        errno = 0;
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        const std::error_code cause = lastErrno(EIO);
        // Only a name already taken is worth another tag; the twelfth failure ends the attempts.
        if (file.error() != QFileDevice::OpenError || !QFileInfo::exists(file.fileName()) || attempt > 10)
            return WriteFailure{WriteFailure::Step::Create, cause};
    }
    const QString temporary = file.fileName();
    const auto writing = FileLock::markWriting(utf8(temporary));
    // The cause is computed before the call, so closing and removing cannot change the errno it
    // reports.
    const auto fail = [&](WriteFailure::Step step, std::error_code cause) {
        file.close();
        QFile::remove(temporary);
        return WriteFailure{step, cause};
    };
    qint64 done = 0;
    // A write may take only part of the bytes; empty input skips the loop and makes an empty file.
    while (done < bytes.size()) {
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return fail(WriteFailure::Step::Write, lastErrno(EIO));
        done += n;
    }
    file.close();
    // Synced before the rename, so that after a crash path does not name a file whose data never
    // reached the disk.
    if (!syncFile(utf8(temporary)))
        return fail(WriteFailure::Step::Write, lastErrno(EIO));
    std::error_code ec;
    if (target.exists())
        std::filesystem::permissions(fsPath(temporary), std::filesystem::status(fsPath(path), ec).permissions(), ec);
    std::filesystem::rename(fsPath(temporary), fsPath(path), ec);
    if (ec)
        return fail(WriteFailure::Step::Replace, ec);
    return std::nullopt;
}

} // namespace Platform
