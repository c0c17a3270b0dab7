#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace Word {
class Document;
}

namespace Export {

// Documents are saved in the program's folder as Result000<n>.doc, n from 1 to kNameCount.
inline constexpr int kNameCount = 106;

// The path of document n in `folder` (a folder at the root of a drive keeps its one separator).
QString resultPath(const QString &folder, int n);

// Where the name drawing takes its seed; the program seeds from the clock, tests pass a constant.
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

// Saves `document` under a drawn name whose file does not exist and is not held open elsewhere:
// an earlier document, perhaps edited by hand, is never replaced. Returns the path, or an empty
// text when all kNameCount names are taken (nothing is written then). Other save failures pass on.
QString saveUnderFreeName(Word::Document &document, const QString &folder, std::uint64_t seed);

// What the user is told when every name in `folder` is taken: nothing was saved, and what to do.
QString allNamesTakenMessage(const QString &folder);

// What the user is told when a saved document could not be opened: it is saved, and where.
QString notShownMessage(const QString &path);

} // namespace Export
