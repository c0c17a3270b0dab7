#pragma once

#include "DocReader.h"
#include "word/Application.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>
#include <vector>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace WordTest {

// Records the files it is asked to open instead of opening them.
class RecordingViewer : public Word::DocumentViewer {
public:
    void open(const QString &path) override { opened << path; }
    QStringList opened;
};

// One block as the export writer issues it: insertions (nullopt = a paragraph mark), then the
// size, optionally bold, then the alignment, then EndOf.
struct Block {
    std::vector<std::optional<QString>> insertions;
    double size = 12;
    bool bold = false;
    int alignment = 0;
};
inline const std::optional<QString> Mark = std::nullopt;

void writeBlocks(Word::Selection &selection, const std::vector<Block> &blocks);

// The paragraphs a reader should find for `content`, in the reader's terms.
std::vector<ReadParagraph> expectedParagraphs(const Word::Content &content);

// A paragraph as the committee's documents are checked: its text, the size in points of its first
// run (-1 when its runs differ in size or bold), bold, and the alignment.
struct Para {
    QString text;
    int size = 12;
    bool bold = false;
    int alignment = 0;
    bool operator==(const Para &) const = default;
};
void PrintTo(const Para &p, std::ostream *out);
// Every paragraph of a saved .doc, read back by the test reader.
std::vector<Para> readParagraphs(const QString &path);

struct ProcessResult {
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs a program to its end and returns its exit code and its output decoded as UTF-8.
ProcessResult runProcess(const QString &program, const QStringList &arguments, int timeoutMs = 120000);
// Converts a document with LibreOffice (headless, on a profile of its own under outDir, so that
// parallel tests do not clash) to `filter` ("pdf", "fodt", "txt:Text"); the result lands in outDir
// under the document's base name.
ProcessResult convertWithLibreOffice(const QString &document, const QString &filter, const QString &outDir);

} // namespace WordTest
