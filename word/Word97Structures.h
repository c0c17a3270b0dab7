#pragma once

// Writers for the structures of a Word 97 binary document, one per structure and named as the
// format's documentation names them. Each writes into the sink it is given.

#include "word/ByteSink.h"
#include "word/Content.h"
#include "word/PageSetup.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Word::Doc97 {

inline constexpr std::uint32_t FibSize = 900;
inline constexpr std::uint32_t FcText = 0x400; // text starts here in the WordDocument stream
inline constexpr std::uint32_t FkpSize = 512;
inline constexpr std::uint16_t LidRussian = 0x0419;
inline constexpr std::uint16_t DefaultTabTwips = 709;                      // 1.25 cm, as Russian Word
inline constexpr std::uint16_t NormalHalfPoints = CharFormat{}.halfPoints; // 12 pt
// CLSID of a Word document, {00020906-0000-0000-C000-000000000046}, in its stored byte order.
inline constexpr std::array<std::uint8_t, 16> WordClassId = {0x06, 0x09, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

struct FcLcb {
    std::uint32_t fc = 0;
    std::uint32_t lcb = 0;
};

// What the File Information Block points at.
struct FibFields {
    std::uint32_t fcMin = FcText;
    std::uint32_t fcMac = FcText;
    std::uint32_t cbMac = 0;
    std::uint32_t ccpText = 0;
    FcLcb stshf, plcfSed, plcfBteChpx, plcfBtePapx, sttbfFfn, dop, sttbfAssoc, clx;
};

// One formatting run or paragraph of an FKP: it ends at fcEnd (exclusive) and carries the
// property bytes prop (a CHPX or a PapxInFkp, already encoded).
struct FkpItem {
    std::uint32_t fcEnd;
    std::uint32_t prop; // index into the property table passed alongside
};

// One FKP page as a bin table lists it.
struct BtePage {
    std::uint32_t fcFirst;
    std::uint32_t pageNumber; // offset / 512 in WordDocument
};

// File Information Block, nFib 0x00C1 (Word 97), 900 bytes.
void writeFib(ByteSink &out, const FibFields &fib);
// Piece table: one uncompressed (UTF-16) piece holding the whole text.
void writeClx(ByteSink &out, std::uint32_t ccpText, std::uint32_t fcText);
// Style sheet: Normal (Times New Roman 12 pt, Russian) and Default Paragraph Font in 15 fixed slots.
void writeStsh(ByteSink &out);
// Font table: Times New Roman, Symbol, Arial.
void writeSttbfFfn(ByteSink &out);
// Document properties, Dop97 (500 bytes).
void writeDop(ByteSink &out);
// Section table: one section over the whole text, its SEPX at fcSepx.
void writePlcfSed(ByteSink &out, std::uint32_t ccpText, std::uint32_t fcSepx);
// Section properties: the page's size, orientation and margins.
void writeSepx(ByteSink &out, const PageSetup &page = {});
// Empty table of associated strings.
void writeSttbfAssoc(ByteSink &out);
// CHPX for a character run: size, bold, Russian language.
std::vector<std::uint8_t> chpx(const CharFormat &format);
// PapxInFkp for a paragraph: istd 0, the alignment (both the Word 97 and the later sprm), when set
// keep-with-next (sprmPFKeepFollow), and the paragraph's tab stops (sprmPChgTabsPapx; the Normal
// style has none, so none are deleted). Only the paragraph properties of `format` count.
std::vector<std::uint8_t> papxInFkp(const CharFormat &format);
// CHPX FKP pages for runs tiling [fcFirst, last run's fcEnd); pages start at the sink's current
// size, which must be a multiple of 512.
std::vector<BtePage> writeChpxFkps(ByteSink &out, std::uint32_t fcFirst, const std::vector<FkpItem> &runs,
                                   const std::vector<std::vector<std::uint8_t>> &chpxs);
// PAPX FKP pages for paragraphs tiling [fcFirst, last paragraph's fcEnd).
std::vector<BtePage> writePapxFkps(ByteSink &out, std::uint32_t fcFirst, const std::vector<FkpItem> &paragraphs,
                                   const std::vector<std::vector<std::uint8_t>> &papxs);
// Bin table of the CHPX pages (PlcBteChpx) or of the PAPX pages (PlcBtePapx): same layout.
void writePlcBte(ByteSink &out, const std::vector<BtePage> &pages, std::uint32_t fcEnd);
// The \x01CompObj stream: the class of the document.
void writeCompObj(ByteSink &out);

// The whole document as a compound file. Nothing in it depends on the time or the machine, so
// the same content always gives the same bytes. Raises DocumentTooLarge past the format's reach.
std::vector<std::uint8_t> writeDocument(const Content &content);

} // namespace Word::Doc97
