#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace Word {
class Document;
} // namespace Word
class QDateTime;

namespace Export {

// Numbered documents are Result000<n>.doc, n drawn from 1 to kNameCount, then counting on from
// there once every drawn name is taken.
inline constexpr int kNameCount = 106;

// The path of document n in `folder` (a folder at the root of a drive keeps its one separator).
QString resultPath(const QString &folder, int n);

// The moment of a save, in milliseconds since the epoch: a document's name shows it (local time),
// and numbered names are drawn from it. The program reads the clock, tests pass a constant.
using SeedSource = std::function<std::uint64_t()>;
SeedSource clockSeed();

// Draws document numbers evenly among those not yet ruled out, so a taken name is never drawn
// twice and the drawing ends once every name is taken.
class NameDraw {
public:
    explicit NameDraw(std::uint64_t seed);
    bool exhausted() const { return m_free.empty(); }
    // Draws one of the remaining numbers and rules it out; call only when not exhausted.
    int draw();

private:
    std::mt19937_64 m_generator;
    std::vector<int> m_free;
};

// What a document holds, for its name: its kind ("Приказ", "Рейтинговый список", ...) and what
// tells it from others of its kind (the order number or the specialty, the faculty), empty
// details left out.
struct DocumentTitle {
    QString kind;
    QStringList details;
};

// How an installation names its documents: by what they hold (the default), or Result000<n> as
// earlier releases did, for those whose tools look for those names.
enum class NameStyle { ByContents, Numbered };

// The file name of a document by what it holds, saved at `when`: "Приказ 125-к, Экономический
// факультет, 2027-01-02 10.15" then " (2)", " (3)" for copy 2, 3, ..., then the extension.
// Characters no file name may hold on Windows or Linux (\ / : * ? " < > | and control
// characters) become "-", blanks and dots at the ends go, and what precedes the date is cut to
// 120 characters, so the whole stays within every file system's limit.
QString contentsFileName(const DocumentTitle &title, const QDateTime &when, int copy, const QString &extension);

// A path in `folder` that no file has and no program holds open, for a document `title` saved at
// `moment`: by contents, its name and then its numbered copies; numbered, a Result name drawn
// from the moment among the first kNameCount, then the next numbers in turn. There is always one.
QString freeDocumentPath(const QString &folder, const DocumentTitle &title, std::uint64_t moment, NameStyle style,
                         const QString &extension = QStringLiteral(".doc"));

// Saves `document` under such a path: an earlier document, perhaps edited by hand, is never
// replaced; a name that a program takes meanwhile is passed over for the next one. Returns the
// path. Other save failures pass on.
QString saveUnderFreeName(Word::Document &document, const QString &folder, const DocumentTitle &title,
                          std::uint64_t moment, NameStyle style);

// What the user is told when a saved document could not be opened: it is saved, and where.
QString notShownMessage(const QString &path);

} // namespace Export
