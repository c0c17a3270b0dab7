/*
 * Chooses where an exported document is saved and builds the message for one that no viewer could
 * open. A path comes either from the document's title and time or from a numbered pool drawn in
 * random order, and candidates are tried until one is neither on disk nor held open. Saving
 * repeats that search when the chosen path becomes held open before the write. Nothing is kept
 * between calls: each search starts again from the same moment and relies on the state of the
 * folder.
 */
#include "export/DocumentNames.h"

#include "store/Error.h"
#include "word/Document.h"
#include "word/DocumentFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <numeric>

namespace Export {

// The zeros are a fixed prefix, not padding: 7 gives Result0007.doc and 12 gives Result00012.doc.
QString resultPath(const QString &folder, int n)
{
    return QDir(folder).filePath(QStringLiteral("Result000") + QString::number(n) + QStringLiteral(".doc"));
}

SeedSource clockSeed()
{
    return [] { return static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()); };
}

NameDraw::NameDraw(std::uint64_t seed) : m_generator(seed), m_free(kNameCount)
{
    std::iota(m_free.begin(), m_free.end(), 1);
}

// Needs a non-empty m_free, so callers test exhausted() first; with none left, size() - 1 would
// wrap around.
int NameDraw::draw()
{
    std::uniform_int_distribution<std::size_t> pick(0, m_free.size() - 1);
    const std::size_t index = pick(m_generator);
    const int n = m_free[index];
    // The last number fills the gap, so no number is drawn twice and nothing shifts: drawing index
    // 1 of {1, 2, 3, 4} returns 2 and leaves {1, 4, 3}.
    m_free[index] = m_free.back();
    m_free.pop_back();
    return n;
}

namespace {

// What no file name may hold on Windows or Linux becomes "-"; blanks and dots at the ends go.
QString fileNameSafe(const QString &text)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text)
        safe += forbidden.contains(c) || c.category() == QChar::Other_Control ? QChar(u'-') : c;
    while (!safe.isEmpty() && (safe.front().isSpace() || safe.front() == u'.'))
        safe.remove(0, 1);
    while (!safe.isEmpty() && (safe.back().isSpace() || safe.back() == u'.'))
        safe.chop(1);
    return safe;
}

bool isFree(const QString &path)
{
    return !QFileInfo::exists(path) && !Word::isHeldOpen(path);
}

constexpr int kTitleLength = 120;

} // namespace

QString contentsFileName(const DocumentTitle &title, const QDateTime &when, int copy, const QString &extension)
{
    QStringList parts{title.kind};
    for (const QString &detail : title.details)
        if (!detail.trimmed().isEmpty())
            parts << detail.simplified();
    QString name = fileNameSafe(parts.join(QStringLiteral(", ")));
    if (name.size() > kTitleLength) {
        // A cut between the halves of a surrogate pair would leave a broken character, so the name
        // then ends one unit earlier, at 119.
        const int cut = name.at(kTitleLength - 1).isHighSurrogate() ? kTitleLength - 1 : kTitleLength;
        // Cleaned again because the cut can expose a blank or dot at the end.
        name = fileNameSafe(name.left(cut));
    }
    if (name.isEmpty())
        name = QStringLiteral("Документ");
    // The time stops at minutes, so documents with equal titles in one minute differ only by the
    // copy number, shown from 2 on.
    name += QStringLiteral(", ") + when.toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    if (copy > 1)
        name += QStringLiteral(" (%1)").arg(copy);
    return name + extension;
}

QString freeDocumentPath(const QString &folder, const DocumentTitle &title, std::uint64_t moment, NameStyle style,
                         const QString &extension)
{
    const QDir dir(folder);
    // Here moment is the time written into the name; for numbered names below it only seeds the
    // draw.
    if (style == NameStyle::ByContents) {
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(moment));
        for (int copy = 1;; ++copy)
            if (const QString path = dir.filePath(contentsFileName(title, when, copy, extension)); isFree(path))
                return path;
    }
    const auto numbered = [&](int n) {
        const QFileInfo document(resultPath(folder, n));
        // Dropping .doc first lets the same number serve another extension, as in Result0007.pdf.
        return dir.filePath(document.completeBaseName() + extension);
    };
    for (NameDraw names(moment); !names.exhausted();)
        if (const QString path = numbered(names.draw()); isFree(path))
            return path;
    for (int n = kNameCount + 1;; ++n)
        if (const QString path = numbered(n); isFree(path))
            return path;
}

QString saveUnderFreeName(Word::Document &document, const QString &folder, const DocumentTitle &title,
                          std::uint64_t moment, NameStyle style)
{
    // Ends by returning or throwing. A path found held open fails isFree in the next round, so the
    // search moves past it.
    for (;;) {
        const QString path = freeDocumentPath(folder, title, moment, style);
        try {
            document.saveAs(path, 0);
            return path;
        } catch (const Store::Error &error) {
            // Taken meanwhile by a program that holds it open: the next free name.
            if (error.number() != Store::ErrorNumber::FileOpenElsewhere || !Word::isHeldOpen(path))
                throw;
        }
    }
}

QString notShownMessage(const QString &path)
{
    const QFileInfo file(path);
    return QStringLiteral("Документ сохранён, но открыть его не удалось: на этом компьютере нет программы, которая "
                          "показывает документы Word, или она отказалась его открыть.\nФайл: %1\nПапка: %2")
        .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

} // namespace Export
