/*
 * Encodes a document's text, formatting and page as the streams of a Word 97-2003 binary file.
 * writeDocument() drives the rest: it checks the content, numbers the distinct character and
 * paragraph formats, and lays text, formatting pages and section properties into the main stream.
 * The structures that point at these go into the table stream. The file header is built last,
 * because it holds the offsets of the others, and goes into space left free at the front. The
 * write functions append to a ByteSink, so the order of calls is the order of bytes in the file.
 */
#include "word/Word97Structures.h"

#include "word/CompoundFile.h"
#include "word/Errors.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace Word::Doc97 {

namespace {

// Property modifiers (sprms) used here: opcode, then the operand.
constexpr std::uint16_t sprmCFBold = 0x0835;
constexpr std::uint16_t sprmCHps = 0x4A43;
constexpr std::uint16_t sprmCRgFtc0 = 0x4A4F;
constexpr std::uint16_t sprmCRgFtc1 = 0x4A50;
constexpr std::uint16_t sprmCRgFtc2 = 0x4A51;
constexpr std::uint16_t sprmCRgLid0_80 = 0x486D;
constexpr std::uint16_t sprmPJc80 = 0x2403;
constexpr std::uint16_t sprmPJc = 0x2461;
constexpr std::uint16_t sprmPFKeepFollow = 0x2406;
// The one modifier here with an operand of variable length, so papxInFkp() writes the operand's
// size itself instead of using sprm8() or sprm16().
constexpr std::uint16_t sprmPChgTabsPapx = 0xC60D;
constexpr std::uint16_t sprmSBOrientation = 0x301D;
constexpr std::uint16_t sprmSXaPage = 0xB01F;
constexpr std::uint16_t sprmSYaPage = 0xB020;
constexpr std::uint16_t sprmSDxaLeft = 0xB021;
constexpr std::uint16_t sprmSDxaRight = 0xB022;
constexpr std::uint16_t sprmSDyaTop = 0x9023;
constexpr std::uint16_t sprmSDyaBottom = 0x9024;

// The top three bits of an opcode tell a reader how long its operand is, so the helper has to
// match the opcode: 0x2403 >> 13 is 1, one byte, while 0x4A43 >> 13 is 2, two bytes. A mismatch
// would shift every modifier after it.
void sprm8(ByteSink &out, std::uint16_t opcode, std::uint8_t operand)
{
    out.u16(opcode);
    out.u8(operand);
}

void sprm16(ByteSink &out, std::uint16_t opcode, std::uint16_t operand)
{
    out.u16(opcode);
    out.u16(operand);
}

// Index of an fc/lcb pair in FibRgFcLcb97.
enum FcLcbIndex {
    StshfOrig = 0,
    Stshf = 1,
    PlcfSed = 6,
    PlcfBteChpx = 12,
    PlcfBtePapx = 13,
    SttbfFfn = 15,
    Dop = 31,
    SttbfAssoc = 32,
    Clx = 33,
    FcLcbCount = 93
};

// STD: StdfBase, the name (Xstz) and the UPXs, padded to an even length; preceded by its cbStd.
void writeStd(ByteSink &out, std::uint16_t sti, std::uint16_t stk, std::uint16_t istdNext, std::u16string_view name,
              const std::vector<std::vector<std::uint8_t>> &upxs)
{
    // Built in a buffer of its own because the size goes in front of it, and because the padding
    // has to count from the start of the style, not of `out`.
    ByteSink std;
    std.u16(sti);
    std.u16(static_cast<std::uint16_t>(stk | (0xFFF << 4))); // no base style
    // The low four bits count the UPXs and the rest is the next style: one UPX and style 10 give 1
    // | 10 << 4 = 0xA1.
    std.u16(static_cast<std::uint16_t>(upxs.size() | (istdNext << 4)));
    // The field holds the size of the whole style, known only at the end, so its place is
    // remembered and patched.
    const std::size_t bchUpe = std.size();
    std.u16(0);
    std.u16(0); // grfstd
    std.u16(static_cast<std::uint16_t>(name.size()));
    std.utf16(name);
    std.u16(0);
    for (const auto &upx : upxs) {
        std.alignTo(2);
        // The size leaves out the padding; a reader rounds up to the next even offset itself.
        std.u16(static_cast<std::uint16_t>(upx.size()));
        std.bytes(upx);
    }
    std.alignTo(2);
    std.patchU16(bchUpe, static_cast<std::uint16_t>(std.size()));
    out.u16(static_cast<std::uint16_t>(std.size()));
    out.bytes(std.data());
}

// FFN: one font table entry, preceded by its size.
void writeFfn(ByteSink &out, std::uint8_t ffid, std::uint8_t chs, const std::uint32_t (&signature)[6],
              std::u16string_view name)
{
    // Counts the bytes after this one: 1 + 2 + 1 + 1 + 10 + 24 = 39 fixed bytes, then the name
    // with its terminator. "Times New Roman" has 15 characters, so 39 + 2 * 16 = 71. The single
    // byte limits a name to 107 characters.
    out.u8(static_cast<std::uint8_t>(39 + 2 * (name.size() + 1)));
    out.u8(ffid);
    out.u16(400); // wWeight: regular
    out.u8(chs);
    out.u8(0);     // ixchSzAlt: no alternate name
    out.zeros(10); // PANOSE
    for (std::uint32_t word : signature)
        out.u32(word);
    out.utf16(name);
    out.u16(0);
}

struct FkpLayout {
    std::uint32_t entrySize; // 1: rgb byte of a CHPX FKP; 13: BX of a PAPX FKP
    std::uint32_t maxEntries;
};

// Packs items into 512-byte FKP pages: rgfc, the entries, the properties from the page's end
// downwards at even offsets (identical properties shared), the count in the last byte.
std::vector<BtePage> writeFkps(ByteSink &out, std::uint32_t fcFirst, const std::vector<FkpItem> &items,
                               const std::vector<std::vector<std::uint8_t>> &props, FkpLayout layout)
{
    // Pages are addressed by number, offset / 512, so a page that starts anywhere else could not
    // be referred to.
    if (out.size() % FkpSize != 0)
        throw std::logic_error("FKP pages must start on a 512-byte boundary");
    std::vector<BtePage> pages;
    std::size_t first = 0;
    while (first < items.size()) {
        // Find how many items fit on this page.
        std::map<std::uint32_t, std::uint32_t> offsets; // prop index -> offset in page
        std::vector<std::uint32_t> order;
        // Byte 511 is kept for the count, so properties grow downwards from there. A first
        // property of 12 bytes lands at (511 - 12) & ~1 = 498, the next distinct one at 486.
        std::uint32_t lowest = FkpSize - 1;
        std::size_t count = 0;
        while (first + count < items.size() && count < layout.maxEntries) {
            const std::uint32_t prop = items[first + count].prop;
            std::uint32_t newLowest = lowest;
            if (!offsets.contains(prop))
                newLowest = (lowest - static_cast<std::uint32_t>(props.at(prop).size())) & ~1u;
            // The front of the page as it would be with this item added: count + 1 items need
            // count + 2 boundaries, since each item runs from one boundary to the next, and count
            // + 1 entries.
            const std::uint32_t header =
                4 * static_cast<std::uint32_t>(count + 2) + layout.entrySize * static_cast<std::uint32_t>(count + 1);
            // Front and properties grow towards each other, so even an item that shares a property
            // already on the page can be the one that no longer fits.
            if (newLowest < header)
                break;
            if (!offsets.contains(prop)) {
                offsets[prop] = newLowest;
                order.push_back(prop);
            }
            lowest = newLowest;
            ++count;
        }
        // A page that took no item would leave `first` where it is, and the loop would never end.
        if (count == 0)
            throw std::logic_error("property too large for an FKP page");

        std::vector<std::uint8_t> page(FkpSize, 0);
        auto put32 = [&page](std::size_t at, std::uint32_t value) {
            for (int i = 0; i < 4; ++i)
                page[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        };
        // A page begins where the previous one ended, so the pages together cover the text without
        // a gap.
        const std::uint32_t pageFc = first == 0 ? fcFirst : items[first - 1].fcEnd;
        put32(0, pageFc);
        for (std::size_t i = 0; i < count; ++i) {
            const FkpItem &item = items[first + i];
            put32(4 * (i + 1), item.fcEnd);
            // The entries follow the count + 1 boundaries: with 3 items they begin at byte 16. The
            // offset is stored halved to fit one byte (498 becomes 249), which is why properties
            // must lie at even offsets. The other 12 bytes of a PAPX entry stay zero.
            page[4 * (count + 1) + layout.entrySize * i] = static_cast<std::uint8_t>(offsets[item.prop] / 2);
        }
        for (std::uint32_t prop : order)
            std::copy(props[prop].begin(), props[prop].end(), page.begin() + offsets[prop]);
        page[FkpSize - 1] = static_cast<std::uint8_t>(count);

        // The number is taken before the page is appended, and counts from the start of the
        // stream, not from the first formatting page.
        pages.push_back({pageFc, static_cast<std::uint32_t>(out.size() / FkpSize)});
        out.bytes(page);
        first += count;
    }
    return pages;
}

} // namespace

// Each group after the 32-byte base starts with its own element count, so a field added or dropped
// must change that count as well. The sizes come to 32 + 30 + 90 + 746 + 2 = 900 bytes, and the
// check at the end catches a field of the wrong width.
void writeFib(ByteSink &out, const FibFields &fib)
{
    const std::size_t start = out.size();
    // FibBase
    out.u16(0xA5EC); // wIdent
    out.u16(0x00C1); // nFib: Word 97
    out.u16(0);
    out.u16(LidRussian);
    out.u16(0);      // pnNext
    // The table-stream bit has to agree with the stream name "1Table" that writeDocument() uses.
    out.u16(0x1200); // fWhichTblStm (1Table) | fExtChar
    out.u16(0x00BF); // nFibBack
    out.u32(0);      // lKey
    out.u8(0);       // envr
    out.u8(0);
    out.u32(0);
    out.u32(fib.fcMin); // catdoc reads the text from fcMin to fcMac
    out.u32(fib.fcMac);
    // FibRgW97
    out.u16(14);
    out.zeros(26);
    out.u16(LidRussian); // lidFE
    // FibRgLw97
    out.u16(22);
    out.u32(fib.cbMac);
    out.zeros(8);
    out.u32(fib.ccpText);
    out.zeros(4 * 18);
    // FibRgFcLcb97
    out.u16(FcLcbCount);
    // Slots not assigned below are written too, with their default value, because a reader finds a
    // pair by its position alone.
    std::vector<FcLcb> pairs(FcLcbCount);
    pairs[StshfOrig] = fib.stshf;
    pairs[Stshf] = fib.stshf;
    pairs[PlcfSed] = fib.plcfSed;
    pairs[PlcfBteChpx] = fib.plcfBteChpx;
    pairs[PlcfBtePapx] = fib.plcfBtePapx;
    pairs[SttbfFfn] = fib.sttbfFfn;
    pairs[Dop] = fib.dop;
    pairs[SttbfAssoc] = fib.sttbfAssoc;
    pairs[Clx] = fib.clx;
    for (const FcLcb &pair : pairs) {
        out.u32(pair.fc);
        out.u32(pair.lcb);
    }
    out.u16(0); // cswNew: the DOP is a Dop97
    if (out.size() - start != FibSize)
        throw std::logic_error("FIB size");
}

// Describes the whole text as one piece. The 16 bytes are two 4-byte character positions, 0 and
// ccpText, and one 8-byte descriptor.
void writeClx(ByteSink &out, std::uint32_t ccpText, std::uint32_t fcText)
{
    out.u8(0x02); // clxt: Pcdt
    out.u32(16);  // PlcPcd size: two cps and one Pcd
    out.u32(0);
    out.u32(ccpText);
    out.u16(0);      // Pcd flags
    out.u32(fcText); // uncompressed: the byte offset itself
    out.u16(0);      // prm
}

// A style is known by its slot number, so the empty slots have to be written for "Default
// Paragraph Font" to land at 10. Slot 0, Normal, is the style papxInFkp() gives each paragraph.
void writeStsh(ByteSink &out)
{
    // Covers the nine 16-bit values that follow, this one not included.
    out.u16(18);   // cbStshi
    out.u16(15);   // cstd: the fixed slots
    // The five 16-bit fields writeStd() puts before a style's name.
    out.u16(10);   // cbSTDBaseInFile
    out.u16(1);    // fStdStylenamesWritten
    out.u16(0x5B); // stiMaxWhenSaved
    out.u16(15);   // istdMaxFixedWhenSaved
    out.u16(0);    // nVerBuiltInNamesWhenSaved
    // Font numbers are positions in the table writeSttbfFfn() writes, where Times New Roman comes
    // first.
    out.u16(0);    // ftcAsci, ftcFE, ftcOther: Times New Roman
    out.u16(0);
    out.u16(0);

    ByteSink normalChpx;
    sprm16(normalChpx, sprmCRgFtc0, 0);
    sprm16(normalChpx, sprmCRgFtc1, 0);
    sprm16(normalChpx, sprmCRgFtc2, 0);
    sprm16(normalChpx, sprmCHps, NormalHalfPoints);
    sprm16(normalChpx, sprmCRgLid0_80, LidRussian);
    for (std::uint16_t istd = 0; istd < 15; ++istd) {
        if (istd == 0)
            writeStd(out, 0, 1, 0, u"Normal", {{0x00, 0x00}, normalChpx.data()});
        else if (istd == 10)
            writeStd(out, 65, 2, 10, u"Default Paragraph Font", {{}});
        else
            out.u16(0); // empty slot
    }
}

void writeSttbfFfn(ByteSink &out)
{
    // FONTSIGNATURE: Unicode ranges (Latin, Latin-1, Cyrillic) and code pages (1252, 1251).
    static constexpr std::uint32_t latinCyrillic[6] = {0x00000203, 0, 0, 0, 0x00000005, 0};
    static constexpr std::uint32_t none[6] = {0, 0, 0, 0, 0, 0};
    // Must equal the number of writeFfn() calls below. Their order gives the fonts their numbers,
    // so a new font belongs at the end.
    out.u16(3); // cData
    out.u16(0); // cbExtra
    writeFfn(out, 0x16, 0, latinCyrillic, u"Times New Roman");
    writeFfn(out, 0x16, 2, none, u"Symbol");
    writeFfn(out, 0x26, 0, latinCyrillic, u"Arial");
}

void writeDop(ByteSink &out)
{
    // The table stream already holds other structures, so the patches below count from here and
    // not from the start of the sink.
    const std::size_t start = out.size();
    out.zeros(500);
    out.patchU16(start + 0, 0x0002); // widow control
    out.patchU16(start + 2, 0x0004); // footnotes numbered from 1
    out.patchU16(start + 10, DefaultTabTwips);
    out.patchU16(start + 52, 0x0004); // endnotes numbered from 1
}

// One section spans the whole text: its two character positions, then a 12-byte descriptor. fcSepx
// is an offset in the main stream, so the section properties must have been written there first.
void writePlcfSed(ByteSink &out, std::uint32_t ccpText, std::uint32_t fcSepx)
{
    out.u32(0);
    out.u32(ccpText);
    out.u16(0);
    out.u32(fcSepx);
    out.u16(0);
    out.u32(0xFFFFFFFF);
}

void writeSepx(ByteSink &out, const PageSetup &page)
{
    const auto twips = [](int value) { return static_cast<std::uint16_t>(value); };
    // Place of the size field, filled in at the end because its value depends on the orientation:
    // six modifiers of 4 bytes make 24, and landscape adds 3 for 27. The field's own 2 bytes are
    // not counted.
    const std::size_t cb = out.size();
    out.i16(0);
    if (page.landscape())
        sprm8(out, sprmSBOrientation, 2); // dmOrientLandscape: printers turn the sheet
    // Width and height go out as they stand: a landscape page already has the larger value as its
    // width, so nothing is swapped here.
    sprm16(out, sprmSXaPage, twips(page.width));
    sprm16(out, sprmSYaPage, twips(page.height));
    sprm16(out, sprmSDxaLeft, twips(page.left));
    sprm16(out, sprmSDxaRight, twips(page.right));
    sprm16(out, sprmSDyaTop, twips(page.top));
    sprm16(out, sprmSDyaBottom, twips(page.bottom));
    out.patchU16(cb, static_cast<std::uint16_t>(out.size() - cb - 2));
}

void writeSttbfAssoc(ByteSink &out)
{
    out.u16(0xFFFF); // extended (UTF-16) strings
    out.u16(0x0012); // cData: 18 strings, all empty
    out.u16(0);
    // An empty string is just its zero length word, so 18 of them take 36 bytes.
    out.zeros(2 * 18);
}

// Only size and bold vary between results, and writeDocument() shares them under exactly that key.
// A further character property has to join the key too, or runs that differ in it would get the
// same encoding.
std::vector<std::uint8_t> chpx(const CharFormat &format)
{
    ByteSink out;
    // Size of the modifiers below, 4 + 3 + 4 bytes; it has to change with them.
    out.u8(11);
    sprm16(out, sprmCHps, format.halfPoints);
    sprm8(out, sprmCFBold, format.bold ? 1 : 0);
    sprm16(out, sprmCRgLid0_80, LidRussian);
    return out.take();
}

std::vector<std::uint8_t> papxInFkp(const CharFormat &format)
{
    const std::vector<TabStop> &tabs = format.tabStops;
    if (tabs.size() > MaxTabStops)
        throw std::logic_error("too many tab stops");
    ByteSink grpprl; // GrpPrlAndIstd
    grpprl.u16(0);   // istd: Normal
    const auto alignment = static_cast<std::uint8_t>(format.alignment);
    // The alignment is given in both the older and the newer modifier, for readers that know only
    // one of them.
    sprm8(grpprl, sprmPJc80, alignment);
    sprm8(grpprl, sprmPJc, alignment);
    if (format.keepWithNext)
        sprm8(grpprl, sprmPFKeepFollow, 1);
    if (!tabs.empty()) {
        // Operand: its size, then PChgTabsDelOperand (none deleted) and PChgTabsAddOperand (the
        // positions, then one TBD each: the alignment in bits 0-2, no leader).
        grpprl.u16(sprmPChgTabsPapx);
        // Two count bytes, then 2 bytes of position and 1 of alignment per stop: two stops give 8.
        // The size is one byte, so more than 84 stops would wrap it.
        grpprl.u8(static_cast<std::uint8_t>(2 + 3 * tabs.size()));
        grpprl.u8(0);
        grpprl.u8(static_cast<std::uint8_t>(tabs.size()));
        // Positions come first and alignments after, in the same order, so two passes over the
        // list are needed.
        for (const TabStop &tab : tabs)
            grpprl.i16(tab.position);
        for (const TabStop &tab : tabs)
            grpprl.u8(static_cast<std::uint8_t>(tab.alignment));
    }
    ByteSink out;
    const std::size_t length = grpprl.size();
    // Lengths are stored in 16-bit units. With keep-with-next and no tabs the length is 11, stored
    // as 6, which a reader takes as 2 * 6 - 1. Without keep-with-next it is 8, stored as 0 and
    // then 4.
    if (length % 2 == 1) {
        out.u8(static_cast<std::uint8_t>((length + 1) / 2));
    } else {
        out.u8(0); // an even length: cb 0, then cb' = length / 2
        out.u8(static_cast<std::uint8_t>(length / 2));
    }
    out.bytes(grpprl.data());
    return out.take();
}

std::vector<BtePage> writeChpxFkps(ByteSink &out, std::uint32_t fcFirst, const std::vector<FkpItem> &runs,
                                   const std::vector<std::vector<std::uint8_t>> &chpxs)
{
    // At the limit of 101 entries the front of a page takes 4 * 102 + 101 = 509 bytes; one more
    // would need 514 and run over the count byte.
    return writeFkps(out, fcFirst, runs, chpxs, {1, 0x65});
}

std::vector<BtePage> writePapxFkps(ByteSink &out, std::uint32_t fcFirst, const std::vector<FkpItem> &paragraphs,
                                   const std::vector<std::vector<std::uint8_t>> &papxs)
{
    // At the limit of 29 entries the front takes 4 * 30 + 13 * 29 = 497 bytes; a thirtieth would
    // need 514.
    return writeFkps(out, fcFirst, paragraphs, papxs, {13, 0x1D});
}

// All the boundaries come before all the page numbers, with one boundary more than pages: two
// pages give three offsets and two numbers, 20 bytes.
void writePlcBte(ByteSink &out, const std::vector<BtePage> &pages, std::uint32_t fcEnd)
{
    for (const BtePage &page : pages)
        out.u32(page.fcFirst);
    out.u32(fcEnd);
    for (const BtePage &page : pages)
        out.u32(page.pageNumber);
}

void writeCompObj(ByteSink &out)
{
    auto ansi = [&out](std::string_view text) {
        // The length includes the terminating zero: "MSWordDoc" is written as 10.
        out.u32(static_cast<std::uint32_t>(text.size() + 1));
        out.bytes({reinterpret_cast<const std::uint8_t *>(text.data()), text.size()});
        out.u8(0);
    };
    out.u32(0xFFFE0001);
    out.u32(0x00000A03);
    out.u32(0xFFFFFFFF);
    out.bytes(WordClassId);
    ansi("Microsoft Word 97-2003 Document");
    ansi("MSWordDoc");
    ansi("Word.Document.8");
    out.u32(0x71B239F4); // Unicode marker, then three empty Unicode strings
    out.zeros(12);
}

std::vector<std::uint8_t> writeDocument(const Content &content)
{
    const std::u16string &text = content.text;
    if (text.empty() || text.back() != ParagraphMark)
        throw std::logic_error("document text must end with a paragraph mark");
    const std::vector<FormatRun> &formatRuns = content.runs;
    // Runs must start at 0, rise strictly and begin inside the text. The loops below take a run's
    // end from the start of the next one, so a run out of order would give a range that runs
    // backwards.
    if (formatRuns.empty() || formatRuns.front().start != 0 || formatRuns.back().start >= text.size() ||
        std::adjacent_find(formatRuns.begin(), formatRuns.end(), [](const FormatRun &a, const FormatRun &b) {
            return a.start >= b.start;
        }) != formatRuns.end())
        throw std::logic_error("document formats must cover its text in order");
    // A piece addresses its text with 30 bits, and version 3 compound files hold streams below
    // 2 GB; refuse rather than write offsets that wrap.
    if (text.size() > (0x3FFFFFFFu - FcText) / 2 - 1)
        raise(ErrorKind::DocumentTooLarge);
    const auto ccpText = static_cast<std::uint32_t>(text.size());
    // Byte offset of a character: the text starts at FcText with two bytes each, so character 3 is
    // at FcText + 6.
    auto fcOf = [](std::size_t cp) { return static_cast<std::uint32_t>(FcText + 2 * cp); };

    // Runs of equal character properties and paragraphs, each with its encoded property.
    std::vector<FkpItem> runs;
    std::vector<std::vector<std::uint8_t>> chpxs;
    std::map<std::pair<std::uint16_t, bool>, std::uint32_t> chpxIndex;
    for (std::size_t r = 0; r < formatRuns.size(); ++r) {
        const CharFormat &format = formatRuns[r].format;
        // Neighbouring runs that differ only in paragraph properties are one run here.
        if (r + 1 < formatRuns.size() && format.sameCharacterProperties(formatRuns[r + 1].format))
            continue;
        const auto key = std::make_pair(format.halfPoints, format.bold);
        // try_emplace reserves the next free index only for a new key, so a format that comes back
        // later reuses its earlier encoding.
        auto [it, added] = chpxIndex.try_emplace(key, static_cast<std::uint32_t>(chpxs.size()));
        if (added)
            chpxs.push_back(chpx(format));
        // The last run of an equal group stands for all of it. With runs at 0, 5 and 9 in 12
        // characters, the first two alike in character properties, the result is one run ending at
        // 9 and one ending at 12.
        runs.push_back({fcOf(r + 1 < formatRuns.size() ? formatRuns[r + 1].start : text.size()), it->second});
    }
    std::vector<FkpItem> paragraphs;
    std::vector<std::vector<std::uint8_t>> papxs;
    std::vector<const CharFormat *> papxFormats; // the paragraph properties of each of papxs
    std::size_t r = 0;
    // No run has this index, so the first paragraph always looks its format up.
    std::size_t lastRun = formatRuns.size();
    std::uint32_t prop = 0;
    for (std::size_t cp = content.findMark(0); cp != std::u16string::npos; cp = content.findMark(cp + 1)) {
        // A paragraph takes its properties from the run that holds its mark. Marks come in rising
        // order, so `r` only moves forward and the runs are walked once.
        while (r + 1 < formatRuns.size() && formatRuns[r + 1].start <= cp)
            ++r;
        if (r != lastRun) {
            // A document holds a handful of distinct paragraph formats: a look through them is
            // cheaper than keying a map by the tab stops.
            const CharFormat &format = formatRuns[r].format;
            const auto known = std::find_if(papxFormats.begin(), papxFormats.end(), [&format](const CharFormat *seen) {
                return seen->sameParagraphProperties(format);
            });
            // Taken before push_back, which invalidates `known`. For a format not seen yet it
            // equals the current size, the index the new entry is about to get.
            prop = static_cast<std::uint32_t>(known - papxFormats.begin());
            if (known == papxFormats.end()) {
                // The pointer refers into content.runs, which does not change during this call.
                // Both vectors grow together so that one index serves for both.
                papxFormats.push_back(&format);
                papxs.push_back(papxInFkp(format));
            }
            lastRun = r;
        }
        // The paragraph includes its mark, hence cp + 1.
        paragraphs.push_back({fcOf(cp + 1), prop});
    }

    ByteSink word;
    word.reserve(FcText + 2 * text.size() + FkpSize * (runs.size() / 20 + paragraphs.size() / 20 + 4));
    // Holds the place of the FIB, so the text starts at FcText as fcOf() assumes.
    word.zeros(FcText);
    word.utf16(text);
    // Taken before the padding, so that it marks the end of the text and not of the page.
    const std::uint32_t fcMac = static_cast<std::uint32_t>(word.size());
    word.alignTo(FkpSize);
    const std::vector<BtePage> chpxPages = writeChpxFkps(word, FcText, runs, chpxs);
    const std::vector<BtePage> papxPages = writePapxFkps(word, FcText, paragraphs, papxs);
    const auto fcSepx = static_cast<std::uint32_t>(word.size());
    writeSepx(word, content.page);

    ByteSink table;
    FibFields fib;
    fib.ccpText = ccpText;
    fib.fcMac = fcMac;
    // The size of the finished stream, so anything more appended to `word` has to come before this
    // line.
    fib.cbMac = static_cast<std::uint32_t>(word.size());
    // Records where a structure starts in the table stream and how far the stream grew, so a
    // writer passed here must append to `table` and nothing else.
    auto place = [&table](FcLcb &pair, auto &&writer) {
        pair.fc = static_cast<std::uint32_t>(table.size());
        writer();
        pair.lcb = static_cast<std::uint32_t>(table.size()) - pair.fc;
    };
    place(fib.stshf, [&] { writeStsh(table); });
    place(fib.plcfSed, [&] { writePlcfSed(table, ccpText, fcSepx); });
    place(fib.plcfBteChpx, [&] { writePlcBte(table, chpxPages, fcMac); });
    place(fib.plcfBtePapx, [&] { writePlcBte(table, papxPages, fcMac); });
    place(fib.sttbfFfn, [&] { writeSttbfFfn(table); });
    place(fib.dop, [&] { writeDop(table); });
    place(fib.sttbfAssoc, [&] { writeSttbfAssoc(table); });
    place(fib.clx, [&] { writeClx(table, ccpText, FcText); });

    ByteSink fibBytes;
    writeFib(fibBytes, fib);
    // Replaces the zeros reserved at the start; the stream keeps its length, so the offsets
    // collected above stay valid.
    word.overwrite(0, fibBytes.data());

    ByteSink compObj;
    writeCompObj(compObj);

    CompoundFile file;
    file.setRootClassId(WordClassId);
    file.addStream(u"WordDocument", word.take());
    file.addStream(u"1Table", table.take());
    // Split in two because a hex escape takes every hex digit after it: unsplit, the "C" of the
    // name would become part of the character code.
    file.addStream(u"\x01"
                   u"CompObj",
                   compObj.take());
    ByteSink out;
    file.write(out);
    return out.take();
}

} // namespace Word::Doc97
