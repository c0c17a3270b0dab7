#pragma once

// A small reader of Word 97 documents for the tests, written from the format's documentation
// independently of the writer: the compound file's FAT, DIFAT and directory, the FIB, the piece
// table, the style sheet's Normal formatting, and the CHPX and PAPX formatting pages.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace WordTest {

struct ReadRun {
    std::u16string text;
    int halfPoints = 20;
    bool bold = false;
    int lid = 0;
    bool operator==(const ReadRun &) const = default;
};

struct ReadParagraph {
    std::u16string text; // without its paragraph mark
    int alignment = 0;
    std::vector<ReadRun> runs;                   // the mark's run included
    bool keepWithNext = false;                   // sprmPFKeepFollow
    std::vector<std::pair<int, int>> tabStops{}; // position in twips and jc, from sprmPChgTabsPapx
    bool operator==(const ReadParagraph &) const = default;
};

struct ReadDocument {
    std::map<std::u16string, std::vector<std::uint8_t>> streams;
    std::vector<ReadParagraph> paragraphs;
    std::uint32_t ccpText = 0;
    std::uint32_t chpxPages = 0;
    std::uint32_t papxPages = 0;
    std::uint32_t difatSectors = 0;
    int pageWidth = 0, pageHeight = 0; // twips, from the section's SEPX
    int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    int orientation = 1; // sprmSBOrientation: 1 portrait, 2 landscape
    std::u16string firstFontName;
};

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a whole .doc; raises ReadError on any structural fault it notices.
ReadDocument readDocument(const std::vector<std::uint8_t> &file);
std::vector<std::uint8_t> readFile(const std::string &path);

} // namespace WordTest
