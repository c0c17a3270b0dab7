// Exact bytes of the structures the Word 97 writer emits, and the packing of formatting pages.

#include "word/CompoundFile.h"
#include "word/Word97Structures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Word;
using namespace Word::Doc97;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Gives the writer a sink of its own, so offsets in the result count from the start of the
// structure.
Bytes bytesOf(const std::function<void(ByteSink &)> &write)
{
    ByteSink sink;
    write(sink);
    return sink.take();
}

// Reads low byte first. at() throws past the end, so output that is too short fails the test
// instead of being read out of bounds. The top byte is widened before its shift because a value of
// 0x80 or more would not fit a signed int.
std::uint32_t u32At(const Bytes &bytes, std::size_t at)
{
    return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 | std::uint32_t(bytes.at(at + 3)) << 24;
}

std::uint16_t u16At(const Bytes &bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

struct ExactCase {
    const char *name;
    // Takes the sink alone, so writers that need arguments are wrapped in a lambda, while
    // writeSttbfAssoc can be passed as it is.
    std::function<void(ByteSink &)> write;
    Bytes expected;
};

void PrintTo(const ExactCase &c, std::ostream *out)
{
    *out << c.name;
}

class ExactBytes : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactBytes, structureIsWrittenExactly)
{
    EXPECT_EQ(bytesOf(GetParam().write), GetParam().expected);
}

// Numbers appear low byte first: in the first case the 5 characters are written as 05 00 00 00 and
// the offset 0x400 as 00 04 00 00.
INSTANTIATE_TEST_SUITE_P(
    Structures, ExactBytes,
    ::testing::Values(
        ExactCase{"ClxOfOneUncompressedPiece",
                  [](ByteSink &out) { writeClx(out, 5, 0x400); },
                  {0x02, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 0, 0, 0, 0x00, 0x04, 0, 0, 0, 0}},
        ExactCase{"SepxA4WithMargins",
                  [](ByteSink &out) { writeSepx(out); },
                  {24,   0,    0x1F, 0xB0, 0x82, 0x2E, 0x20, 0xB0, 0xC6, 0x41, 0x21, 0xB0, 0xA5,
                   0x06, 0x22, 0xB0, 0x52, 0x03, 0x23, 0x90, 0x6E, 0x04, 0x24, 0x90, 0x6E, 0x04}},
        // A landscape page says so (sprmSBOrientation 2) before its turned size.
        ExactCase{"SepxA4LandscapeWithMargins",
                  [](ByteSink &out) {
                      // Width, height and margins, which the expected bytes repeat in this order:
                      // 16838 is 0x41C6, written C6 41, and 567 is 0x0237, written 37 02. The
                      // orientation property adds three bytes, so the leading size is 27 instead
                      // of the 24 of the portrait case.
                      writeSepx(out, {16838, 11906, 1134, 850, 1701, 567});
                  },
                  {27,   0,    0x1D, 0x30, 2,    0x1F, 0xB0, 0xC6, 0x41, 0x20, 0xB0, 0x82, 0x2E, 0x21, 0xB0,
                   0x6E, 0x04, 0x22, 0xB0, 0x52, 0x03, 0x23, 0x90, 0xA5, 0x06, 0x24, 0x90, 0x37, 0x02}},
        ExactCase{"PlcfSedOfOneSection",
                  [](ByteSink &out) { writePlcfSed(out, 7, 0x1234); },
                  {0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        ExactCase{"ChpxOfBold14pt",
                  [](ByteSink &out) { out.bytes(chpx({.halfPoints = 28, .bold = true})); },
                  {11, 0x43, 0x4A, 28, 0, 0x35, 0x08, 1, 0x6D, 0x48, 0x19, 0x04}},
        ExactCase{"ChpxOfPlain12pt",
                  [](ByteSink &out) { out.bytes(chpx({.halfPoints = 24, .alignment = Alignment::Right})); },
                  {11, 0x43, 0x4A, 24, 0, 0x35, 0x08, 0, 0x6D, 0x48, 0x19, 0x04}},
        ExactCase{"PapxInFkpCentred",
                  [](ByteSink &out) { out.bytes(papxInFkp({.alignment = Alignment::Centre})); },
                  {0, 4, 0, 0, 0x03, 0x24, 1, 0x61, 0x24, 1}},
        // An odd-length GrpPrlAndIstd (11 bytes) is counted by cb alone: (11 + 1) / 2.
        ExactCase{"PapxInFkpLeftKeptWithNext",
                  [](ByteSink &out) { out.bytes(papxInFkp({.keepWithNext = true})); },
                  {6, 0, 0, 0x03, 0x24, 0, 0x61, 0x24, 0, 0x06, 0x24, 1}},
        // sprmPChgTabsPapx: its size, no stop deleted, two added (positions, then one TBD each).
        ExactCase{"PapxInFkpWithALeftAndARightTabStop",
                  [](ByteSink &out) {
                      // 1000 is written E8 03 and 9355 is 8B 24, followed by the alignments 0 and
                      // 2. The size byte 8 covers the two counts, four position bytes and two
                      // alignments. The leading 10 is (19 + 1) / 2 for the 19 bytes after it.
                      out.bytes(papxInFkp({.tabStops = {{1000, TabAlignment::Left}, {9355, TabAlignment::Right}}}));
                  },
                  {10, 0, 0, 0x03, 0x24, 0, 0x61, 0x24, 0, 0x0D, 0xC6, 8, 0, 2, 0xE8, 0x03, 0x8B, 0x24, 0, 2}},
        ExactCase{"PlcBteOfTwoPages",
                  [](ByteSink &out) {
                      // Two pages need three positions, the last being the end of the text, and
                      // then two page numbers: five values of four bytes, 20 in all.
                      writePlcBte(out, {{0x400, 3}, {0x800, 4}}, 0x900);
                  },
                  {0x00, 0x04, 0, 0, 0x00, 0x08, 0, 0, 0x00, 0x09, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}},
        ExactCase{"SttbfAssocEmpty", writeSttbfAssoc,
                  [] {
                      // Built in a lambda that is called on the spot. The count 0x12 is 18, and 18
                      // empty strings of two length bytes each fill 36 bytes after the 6 of the
                      // header, which makes 42.
                      Bytes b{0xFF, 0xFF, 0x12, 0, 0, 0};
                      b.resize(42, 0);
                      return b;
                  }()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Fib, pointsAtEveryStructureAndDeclaresWord97)
{
    FibFields fib;
    // 0x400 plus two bytes for each of the 5 characters in ccpText.
    fib.fcMac = 0x40A;
    fib.cbMac = 0x1234;
    fib.ccpText = 5;
    // The ranges follow one another without gaps, each offset being the previous offset plus its
    // length: 0 + 100, 100 + 20, 120 + 12 and so on. Most numbers differ, so a value written into
    // the wrong field is likely to show.
    fib.stshf = {0, 100};
    fib.plcfSed = {100, 20};
    fib.plcfBteChpx = {120, 12};
    fib.plcfBtePapx = {132, 12};
    fib.sttbfFfn = {144, 200};
    fib.dop = {344, 500};
    fib.sttbfAssoc = {844, 42};
    fib.clx = {886, 21};
    const Bytes bytes = bytesOf([&](ByteSink &out) { writeFib(out, fib); });
    ASSERT_EQ(bytes.size(), 900u);
    // The block counts are checked along with the values because they fix where later fields lie.
    // 14 two-byte values from 0x22 end at 0x3E, 22 four-byte values from 0x40 end at 0x98, and 93
    // pairs of eight bytes from 0x9A end at 0x382. The two bytes there complete the 900.
    const struct {
        std::size_t offset;
        std::uint32_t value;
        int size;
    } fields[] = {
        {0x00, 0xA5EC, 2}, {0x02, 0x00C1, 2}, {0x06, 0x0419, 2}, {0x0A, 0x1200, 2}, {0x0C, 0x00BF, 2}, {0x18, 0x400, 4},
        {0x1C, 0x40A, 4},  {0x20, 14, 2},     {0x3C, 0x0419, 2}, {0x3E, 22, 2},     {0x40, 0x1234, 4}, {0x4C, 5, 4},
        {0x98, 93, 2},     {0x9A, 0, 4},      {0x9E, 100, 4},    {0xA2, 0, 4},      {0xA6, 100, 4}, // StshfOrig, Stshf
        {0xCA, 100, 4},    {0xCE, 20, 4},     {0xD6, 0, 4},                                         // PlcfSed, PlcPad
        {0xFA, 120, 4},    {0x102, 132, 4},   {0x112, 144, 4},   {0x192, 344, 4},   {0x196, 500, 4},   {0x19A, 844, 4},
        {0x19E, 42, 4},    {0x1A2, 886, 4},   {0x1A6, 21, 4},    {0x382, 0, 2},
    };
    // The size picks the reader; a two-byte field read as four would take in its neighbour.
    for (const auto &field : fields)
        EXPECT_EQ(field.size == 2 ? u16At(bytes, field.offset) : u32At(bytes, field.offset), field.value)
            << "offset 0x" << std::hex << field.offset;
}

TEST(Stsh, hasNormalAndDefaultParagraphFontInFifteenSlots)
{
    const Bytes bytes = bytesOf(writeStsh);
    // The leading 18 counts the bytes after it, so this header takes 20 and the first slot starts
    // at offset 20.
    const Bytes stshi{18, 0, 15, 0, 10, 0, 1, 0, 0x5B, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(Bytes(bytes.begin(), bytes.begin() + 20), stshi);
    // Walk the 15 slots: only istd 0 (Normal, sti 0) and istd 10 (sti 65) are filled.
    std::size_t at = 20;
    for (int istd = 0; istd < 15; ++istd) {
        const std::uint16_t cbStd = u16At(bytes, at);
        if (istd == 0 || istd == 10) {
            // Asserted first, so the fields read below lie within this entry and not in the next
            // one.
            ASSERT_GT(cbStd, 10) << istd;
            EXPECT_EQ(cbStd % 2, 0);
            EXPECT_EQ(u16At(bytes, at + 2), istd == 0 ? 0 : 65);          // sti
            EXPECT_EQ(u16At(bytes, at + 4), istd == 0 ? 0xFFF1 : 0xFFF2); // stk, no base
            EXPECT_EQ(u16At(bytes, at + 8), cbStd);                       // bchUpe
        } else {
            EXPECT_EQ(cbStd, 0) << istd;
        }
        // The size leaves out its own two bytes. An empty slot therefore still advances by 2, and
        // after the last slot the position must equal the length, with nothing left over.
        at += 2 + cbStd;
    }
    EXPECT_EQ(at, bytes.size());
    // Normal's character formatting: Times New Roman for all scripts, 12 pt, Russian.
    const Bytes normalChpx{0x4F, 0x4A, 0,    0,    0x50, 0x4A, 0,    0,    0x51, 0x4A,
                           0,    0,    0x43, 0x4A, 24,   0,    0x6D, 0x48, 0x19, 0x04};
    // Searched for instead of read at a fixed offset, so the test does not depend on the length of
    // what comes before it in the style.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), normalChpx.begin(), normalChpx.end()), bytes.end());
}

TEST(SttbfFfn, startsWithTimesNewRoman)
{
    const Bytes bytes = bytesOf(writeSttbfFfn);
    EXPECT_EQ(u16At(bytes, 0), 3);
    EXPECT_EQ(bytes[4], 71);   // FFN size of "Times New Roman"
    EXPECT_EQ(bytes[5], 0x16); // TrueType, roman, variable pitch
    std::u16string name;
    // The name follows 39 bytes after the size byte. With its terminating zero it is 16 characters
    // or 32 bytes, and 39 + 32 gives the 71 checked above.
    for (std::size_t at = 5 + 39; u16At(bytes, at) != 0; at += 2)
        name.push_back(char16_t(u16At(bytes, at)));
    EXPECT_EQ(name, u"Times New Roman");
}

// FKP packing: how many entries a page takes, where pages start, and the bytes of one page.
struct FkpCase {
    const char *name;
    bool papx;
    std::size_t items;
    std::size_t distinctProps; // items cycle through this many different properties
    // Entries on each page in order; they must add up to items.
    std::vector<std::size_t> expectedCounts;
};

void PrintTo(const FkpCase &c, std::ostream *out)
{
    *out << c.name;
}

class FkpPacking : public ::testing::TestWithParam<FkpCase> {};

TEST_P(FkpPacking, fillsPagesUpToTheirCapacity)
{
    const FkpCase &c = GetParam();
    std::vector<Bytes> props;
    for (std::size_t i = 0; i < c.distinctProps; ++i)
        props.push_back(c.papx ? papxInFkp({.alignment = static_cast<Alignment>(i)})
                               : chpx({.halfPoints = static_cast<std::uint16_t>(20 + i)}));
    std::vector<FkpItem> items;
    // Item i covers two bytes from 0x400 + 2 * i, so its end is the start of the next one, and the
    // remainder picks its properties.
    for (std::size_t i = 0; i < c.items; ++i)
        items.push_back(
            {static_cast<std::uint32_t>(0x400 + 2 * (i + 1)), static_cast<std::uint32_t>(i % c.distinctProps)});
    ByteSink out;
    // Page numbers are the position in the output divided by 512, so the 1024 bytes put in front
    // make the first page number 2.
    out.zeros(1024);
    const std::vector<BtePage> pages =
        c.papx ? writePapxFkps(out, 0x400, items, props) : writeChpxFkps(out, 0x400, items, props);
    const Bytes bytes = out.take();
    ASSERT_EQ(pages.size(), c.expectedCounts.size());
    ASSERT_EQ(bytes.size(), 1024 + 512 * pages.size());
    std::size_t first = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::size_t page = 1024 + 512 * p;
        // The last byte of a page holds its number of entries.
        const std::size_t count = bytes[page + 511];
        EXPECT_EQ(count, c.expectedCounts[p]) << "page " << p;
        EXPECT_EQ(pages[p].pageNumber, 2 + p);
        EXPECT_EQ(pages[p].fcFirst, 0x400 + 2 * first);
        EXPECT_EQ(u32At(bytes, page), 0x400 + 2 * first);
        for (std::size_t i = 0; i < count; ++i) {
            const FkpItem &item = items[first + i];
            EXPECT_EQ(u32At(bytes, page + 4 * (i + 1)), item.fcEnd);
            // After count + 1 positions come the entries, 13 bytes each for paragraphs and 1 for
            // characters. The first byte is half the offset of the properties within the page, so
            // properties have to start at even offsets.
            const std::size_t offset = 2 * bytes[page + 4 * (count + 1) + (c.papx ? 13 : 1) * i];
            const Bytes &prop = props[item.prop];
            // The properties must lie between the end of the entries and the count in byte 511,
            // overlapping neither.
            ASSERT_GE(offset, 4 * (count + 1) + (c.papx ? 13 : 1) * count);
            ASSERT_LE(offset + prop.size(), 511u);
            EXPECT_EQ(Bytes(bytes.begin() + page + offset, bytes.begin() + page + offset + prop.size()), prop);
        }
        first += count;
    }
    EXPECT_EQ(first, c.items);
}

// With n entries a paragraph page uses 4(n + 1) + 13n bytes plus 10 for each different property:
// 497 + 10 fits at n = 29, while 30 needs 514 before any property. Two alignments need 517 at 29,
// hence 28. A character page uses 4(n + 1) + n plus 12 for each different property. At 99 that is
// exactly 511, but the property would start at the odd offset 499, so 98 is the most. Thirty
// different ones would need 514, hence 29.
INSTANTIATE_TEST_SUITE_P(Pages, FkpPacking,
                         ::testing::Values(FkpCase{"PapxOneParagraph", true, 1, 1, {1}},
                                           FkpCase{"PapxFullPageOf29", true, 29, 1, {29}},
                                           FkpCase{"Papx30SpillToSecondPage", true, 30, 1, {29, 1}},
                                           FkpCase{"PapxTwoAlignmentsLeaveRoomFor28", true, 57, 2, {28, 28, 1}},
                                           // A 12-byte CHPX leaves room for 98 runs (below the format's limit of 101).
                                           FkpCase{"ChpxFullPageOf98", false, 98, 1, {98}},
                                           FkpCase{"Chpx99SpillToSecondPage", false, 99, 1, {98, 1}},
                                           FkpCase{"ChpxAllDifferentFit29", false, 30, 30, {29, 1}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CompoundFile, writesHeaderFatAndASortedBalancedDirectory)
{
    CompoundFile file;
    file.setRootClassId(WordClassId);
    file.addStream(u"WordDocument", Bytes(5000, 0xAA));
    file.addStream(u"1Table", Bytes(10, 0xBB));
    // Split in two because C is a hexadecimal digit: written together, the escape would be read as
    // \x01C.
    file.addStream(u"\x01"
                   u"CompObj",
                   Bytes(10, 0xCC));
    ByteSink out;
    file.write(out);
    const Bytes bytes = out.take();
    // Header, 10 + 8 + 8 stream sectors, 1 directory sector, 1 FAT sector.
    ASSERT_EQ(bytes.size(), 512u * (1 + 10 + 8 + 8 + 1 + 1));
    const Bytes signature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), signature);
    EXPECT_EQ(u16At(bytes, 0x1A), 3);
    EXPECT_EQ(u32At(bytes, 0x2C), 1u);          // FAT sectors
    EXPECT_EQ(u32At(bytes, 0x30), 26u);         // directory after the 26 stream sectors
    EXPECT_EQ(u32At(bytes, 0x3C), 0xFFFFFFFEu); // no mini FAT
    EXPECT_EQ(u32At(bytes, 0x44), 0xFFFFFFFEu); // no DIFAT sector
    EXPECT_EQ(u32At(bytes, 0x4C), 27u);
    // The header fills the first 512 bytes, so sector n starts at 512 * (n + 1). An entry of the
    // table holds the number of the sector that follows in the same stream, or an end mark.
    const std::size_t fat = 512 * (27 + 1);
    EXPECT_EQ(u32At(bytes, fat + 4 * 0), 1u);
    EXPECT_EQ(u32At(bytes, fat + 4 * 9), 0xFFFFFFFEu);  // end of WordDocument
    EXPECT_EQ(u32At(bytes, fat + 4 * 17), 0xFFFFFFFEu); // end of 1Table
    EXPECT_EQ(u32At(bytes, fat + 4 * 26), 0xFFFFFFFEu); // directory
    EXPECT_EQ(u32At(bytes, fat + 4 * 27), 0xFFFFFFFDu); // the FAT sector itself
    EXPECT_EQ(u32At(bytes, fat + 4 * 28), 0xFFFFFFFFu);
    // Directory: 1Table < CompObj < WordDocument, CompObj at the top.
    const std::size_t dir = 512 * (26 + 1);
    EXPECT_EQ(u32At(bytes, dir + 0x4C), 3u);           // root's child: CompObj
    EXPECT_EQ(u32At(bytes, dir + 3 * 128 + 0x44), 2u); // its left: 1Table
    EXPECT_EQ(u32At(bytes, dir + 3 * 128 + 0x48), 1u); // its right: WordDocument
    EXPECT_EQ(Bytes(bytes.begin() + dir + 0x50, bytes.begin() + dir + 0x60),
              Bytes(WordClassId.begin(), WordClassId.end()));
    EXPECT_EQ(u32At(bytes, dir + 2 * 128 + 0x78), 4096u); // small streams padded to the cutoff
    EXPECT_EQ(u32At(bytes, dir + 1 * 128 + 0x78), 5000u);
}

TEST(CompoundFile, listsFatSectorsBeyond109InADifatSector)
{
    CompoundFile file;
    // One FAT sector describes 128 sectors, so the stream alone fills 110. The directory and the
    // FAT's own sectors need entries as well, which takes one more.
    file.addStream(u"WordDocument", Bytes(std::size_t(110) * 128 * 512, 0)); // needs 111 FAT sectors
    ByteSink out;
    file.write(out);
    const Bytes bytes = out.take();
    const std::uint32_t fatSectors = u32At(bytes, 0x2C);
    ASSERT_GT(fatSectors, 109u);
    EXPECT_EQ(u32At(bytes, 0x48), 1u);
    const std::uint32_t difat = u32At(bytes, 0x44);
    const std::size_t at = 512 * (std::size_t(difat) + 1);
    // The header has room for 109 sector numbers, at indexes 0 to 108, so the first number in the
    // DIFAT sector is that of the 110th.
    EXPECT_EQ(u32At(bytes, at), u32At(bytes, 0x4C + 4 * 108) + 1); // FAT sectors are consecutive
    EXPECT_EQ(u32At(bytes, at + 4 * (fatSectors - 109)), 0xFFFFFFFFu);
    // The last four bytes link to the next DIFAT sector; here they end the chain.
    EXPECT_EQ(u32At(bytes, at + 508), 0xFFFFFFFEu);
    EXPECT_EQ(bytes.size() % 512, 0u);
    EXPECT_EQ(bytes.size() / 512 - 1, std::size_t(difat) + 1); // the DIFAT sector is the last one
}

} // namespace

namespace {

TEST(Document, sameContentGivesTheSameBytes)
{
    Content content;
    content.text = u"Приказ\rтекст\r";
    // One run from 0 formats the whole text, including both marks.
    content.runs = {FormatRun{0, CharFormat{28, true, Alignment::Right}}};
    const Bytes first = writeDocument(content);
    EXPECT_EQ(writeDocument(content), first);
    // Changes the first character alone. The bytes must then differ, which shows that the equality
    // above does not come from formatting being ignored.
    content.changeFormat(0, 1, [](CharFormat &format) { format.bold = false; });
    EXPECT_NE(writeDocument(content), first);
}

} // namespace
