/*
 * Finds an unused file name for a new document and words the messages for when no name is left or
 * the saved file cannot be opened. A save draws numbers in an order fixed by the seed, skips those
 * whose file exists, and moves on when the save finds the file open elsewhere, until one is
 * written or the numbers run out.
 */
#include "export/DocumentNames.h"

#include "store/Error.h"
#include "word/Document.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <numeric>

namespace Export {

QString resultPath(const QString &folder, int n)
{
    // The number is not padded: 7 gives Result0007.doc and 106 gives Result000106.doc.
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

int NameDraw::draw()
{
    std::uniform_int_distribution<std::size_t> pick(0, m_free.size() - 1);
    const std::size_t index = pick(m_generator);
    const int n = m_free[index];
    // The last number fills the gap, so removal needs no shifting: from {1, 2, 3, 4} index 1
    // returns 2 and leaves {1, 4, 3}.
    m_free[index] = m_free.back();
    m_free.pop_back();
    return n;
}

QString saveUnderFreeName(Word::Document &document, const QString &folder, std::uint64_t seed)
{
    NameDraw names(seed);
    while (!names.exhausted()) {
        const QString path = resultPath(folder, names.draw());
        if (QFileInfo::exists(path))
            continue;
        try {
            document.saveAs(path, 0);
            return path;
        } catch (const Store::Error &error) {
            if (error.number() != Store::ErrorNumber::FileOpenElsewhere)
                throw;
        }
    }
    return {};
}

QString allNamesTakenMessage(const QString &folder)
{
    // The folder is substituted last, so a % followed by digits in its path is not taken for a
    // placeholder.
    return QStringLiteral("Документ не сохранён: в папке документов %2 уже есть все %1 документов с именами от "
                          "Result0001.doc до Result000%1.doc, а прежние документы программа не заменяет.\n"
                          "Перенесите старые документы в другую папку и повторите.")
        .arg(kNameCount)
        .arg(QDir::toNativeSeparators(folder));
}

QString notShownMessage(const QString &path)
{
    const QFileInfo file(path);
    return QStringLiteral("Документ сохранён, но открыть его не удалось: на этом компьютере нет программы, которая "
                          "показывает документы Word, или она отказалась его открыть.\nФайл: %1\nПапка: %2")
        .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

} // namespace Export
