/*
 * Reads a Word 97 .doc back into plain paragraphs, runs, page settings and a font name, raising
 * ReadError where a checked structure does not hold. readDocument first has the compound file
 * split into named streams, then follows the FIB's offsets from the WordDocument stream into
 * 1Table. The order matters: the piece table gives each character its file offset, the Normal
 * style gives the base formatting, and only then can the FKP entries be read and looked up by
 * offset. Byte access to the streams goes through one bounds-checked little-endian view.
 */
#include "DocReader.h"

#include "store/Utf8Path.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace WordTest {

namespace {

// Holds a reference, not a copy, so the vector must outlive the view and keep its contents while
// it is in use.
struct Bytes {
    const std::vector<std::uint8_t> &data;
    void need(std::size_t at, std::size_t count) const
    {
        if (at + count > data.size())
            throw ReadError("read past the end at " + std::to_string(at));
    }
    std::uint8_t u8(std::size_t at) const
    {
        need(at, 1);
        return data[at];
    }
    std::uint16_t u16(std::size_t at) const
    {
        need(at, 2);
        return std::uint16_t(data[at] | data[at + 1] << 8);
    }
    // Built from two u16 reads, low half first, so each half is bounds-checked by itself.
    std::uint32_t u32(std::size_t at) const { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; }
};

constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;

// Returns the streams by name and sets difatSectors to the DIFAT sector count from the header.
// Storages are not told apart: names go into one flat map, and a repeated name would keep the
// later stream.
std::map<std::u16string, std::vector<std::uint8_t>> readCompoundFile(const std::vector<std::uint8_t> &file,
                                                                     std::uint32_t &difatSectors)
{
    const Bytes f{file};
    static const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i)
        if (f.u8(i) != signature[i])
            throw ReadError("not a compound file");
    if (f.u16(0x1E) != 9 || f.u16(0x1A) != 3)
        throw ReadError("not a version 3 file with 512-byte sectors");
    if (file.size() % 512 != 0)
        throw ReadError("file is not a whole number of sectors");
    // The header fills the first 512 bytes, so sector 0 starts at 512 and sector 3 at 2048.
    auto sectorAt = [](std::uint32_t sector) { return std::size_t(sector + 1) * 512; };

    // FAT sector ids: 109 in the header, the rest in the DIFAT chain.
    const std::uint32_t fatCount = f.u32(0x2C);
    std::vector<std::uint32_t> fatSectors;
    for (std::uint32_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(f.u32(0x4C + 4 * i));
    difatSectors = f.u32(0x48);
    std::uint32_t difat = f.u32(0x44);
    // A DIFAT sector holds 127 FAT sector ids and, in its last four bytes (127 * 4 = 508), the
    // number of the next DIFAT sector. The header's 109 ids cover 109 * 128 = 13,952 sectors,
    // about 7 MB; larger files need this loop.
    for (std::uint32_t d = 0; d < difatSectors; ++d) {
        for (std::uint32_t i = 0; i < 127 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(f.u32(sectorAt(difat) + 4 * i));
        difat = f.u32(sectorAt(difat) + 508);
    }
    if (difatSectors == 0 ? f.u32(0x44) != EndOfChain : difat != EndOfChain)
        throw ReadError("DIFAT chain does not end");
    // The FAT sectors joined in order make one table in which fat[n] is the sector that follows
    // sector n.
    std::vector<std::uint32_t> fat;
    for (std::uint32_t sector : fatSectors)
        for (std::uint32_t i = 0; i < 128; ++i)
            fat.push_back(f.u32(sectorAt(sector) + 4 * i));

    // Collects whole sectors until size is reached, then cuts off the padding: 5000 bytes take 10
    // sectors, 5120 bytes, of which 120 are dropped. The chain must end exactly there.
    auto readChain = [&](std::uint32_t start, std::uint64_t size) {
        std::vector<std::uint8_t> out;
        std::uint32_t sector = start;
        std::size_t guard = 0;
        while (out.size() < size) {
            // An end marker met too early is far above fat.size(), so a chain that is too short
            // fails here. The guard stops a chain that loops, since one without repeats cannot
            // have more links than the FAT has entries.
            if (sector >= fat.size() || ++guard > fat.size())
                throw ReadError("broken sector chain");
            f.need(sectorAt(sector), 512);
            out.insert(out.end(), file.begin() + sectorAt(sector), file.begin() + sectorAt(sector) + 512);
            sector = fat[sector];
        }
        if (sector != EndOfChain)
            throw ReadError("chain longer than its stream");
        out.resize(size);
        return out;
    };

    // Directory: read its chain to the end.
    std::vector<std::uint8_t> dir;
    for (std::uint32_t sector = f.u32(0x30); sector != EndOfChain; sector = fat.at(sector))
        dir.insert(dir.end(), file.begin() + sectorAt(sector), file.begin() + sectorAt(sector) + 512);
    const Bytes d{dir};
    if (d.u8(0x42) != 5)
        throw ReadError("entry 0 is not the root");
    std::map<std::u16string, std::vector<std::uint8_t>> streams;
    // Directory entries are 128 bytes each. The root, already checked, is passed over, and the
    // type byte at 0x42 lets only streams (2) through.
    for (std::size_t at = 128; at + 128 <= dir.size(); at += 128) {
        if (d.u8(at + 0x42) != 2)
            continue;
        std::u16string name;
        // The length at 0x40 is in bytes and counts the two-byte terminator: "1Table" is stored as
        // 14, and the loop stops after six characters.
        for (std::size_t i = 0; i + 2 < d.u16(at + 0x40); i += 2)
            name.push_back(char16_t(d.u16(at + i)));
        const std::uint64_t size = d.u32(at + 0x78);
        // Streams under 4096 bytes are kept in the mini stream, whose separate FAT is not read
        // here, so a small stream is an error rather than a wrong result. Exactly 4096 is
        // accepted.
        if (size < 4096)
            throw ReadError("stream in the mini stream");
        streams[name] = readChain(d.u32(at + 0x74), size);
    }
    return streams;
}

// These defaults stay in force for whatever neither the Normal style nor the run sets; 20
// half-points are 10 pt.
struct CharProps {
    int halfPoints = 20;
    bool bold = false;
    int lid = 0;
};

using TabStops = std::vector<std::pair<int, int>>;

// sprmPChgTabsPapx's operand at `at` (after its size byte): the stops it deletes, then the stops
// it adds with their TBDs.
void changeTabs(const Bytes &b, std::size_t at, TabStops &tabs)
{
    const std::size_t deleted = b.u8(at++);
    for (std::size_t i = 0; i < deleted; ++i, at += 2) {
        const int position = static_cast<std::int16_t>(b.u16(at));
        std::erase_if(tabs, [position](const auto &tab) { return tab.first == position; });
    }
    const std::size_t added = b.u8(at++);
    for (std::size_t i = 0; i < added; ++i) {
        const int position = static_cast<std::int16_t>(b.u16(at + 2 * i));
        // Added positions must rise strictly, so a repeated position is refused as well.
        if (i > 0 && position <= static_cast<std::int16_t>(b.u16(at + 2 * (i - 1))))
            throw ReadError("added tab stops out of order");
        // A stop added where one already stands replaces it, which keeps one entry per position.
        std::erase_if(tabs, [position](const auto &tab) { return tab.first == position; });
        // The descriptor bytes follow all the added positions, one per stop: with two stops, the
        // second one's byte is at offset 2 * 2 + 1 = 5. Only the low three bits, the alignment,
        // are kept.
        tabs.emplace_back(position, b.u8(at + 2 * added + i) & 0x7);
    }
    std::sort(tabs.begin(), tabs.end());
}

// Applies a grpprl of character or paragraph sprms.
void applySprms(const Bytes &b, std::size_t at, std::size_t end, CharProps *chp, int *jc, bool *keep = nullptr,
                TabStops *tabs = nullptr)
{
    while (at + 2 <= end) {
        const std::uint16_t opcode = b.u16(at);
        at += 2;
        std::size_t operand = 0;
        // The top three bits of an opcode give its operand size, so even an unknown sprm can be
        // skipped: 0x4A43 >> 13 is 2, a two-byte operand, and 0x2403 >> 13 is 1, a single byte.
        switch (opcode >> 13) {
        case 0:
        case 1:
            operand = 1;
            break;
        case 2:
        case 4:
        case 5:
            operand = 2;
            break;
        case 3:
            operand = 4;
            break;
        case 7:
            operand = 3;
            break;
        case 6:
            // Variable-length operand: a size byte and then that many bytes, so the size byte
            // itself is added.
            operand = 1 + b.u8(at);
            break;
        }
        if (at + operand > end)
            throw ReadError("sprm runs past its grpprl");
        if (chp && opcode == 0x4A43)
            chp->halfPoints = b.u16(at);
        if (chp && opcode == 0x0835)
            chp->bold = b.u8(at) != 0;
        if (chp && opcode == 0x486D)
            chp->lid = b.u16(at);
        if (jc && opcode == 0x2403)
            *jc = b.u8(at);
        if (keep && opcode == 0x2406)
            *keep = b.u8(at) != 0;
        if (tabs && opcode == 0xC60D) {
            // The operand needs its two count bytes and the deleted positions: three deletions
            // take 1 + 6 + 1 = 8 bytes at least.
            if (b.u8(at) < 2 || 1 + std::size_t(b.u8(at + 1)) * 2 + 1 > b.u8(at))
                throw ReadError("sprmPChgTabsPapx operand too short");
            changeTabs(b, at + 1, *tabs);
        }
        at += operand;
    }
}

struct FkpEntry {
    std::uint32_t fcStart, fcEnd;
    CharProps chp;
    int jc = 0;
    bool keep = false;
    TabStops tabs{};
};

// Reads every FKP page listed by a PlcBte; checks that the pages tile [fcFirst, fcLast).
std::vector<FkpEntry> readFkps(const Bytes &word, const Bytes &table, std::uint32_t fcPlc, std::uint32_t lcbPlc,
                               bool papx, const CharProps &base, std::uint32_t &pages)
{
    // A bin table of n pages has n + 1 offsets and n page numbers, 4 + 8n bytes: 20 bytes mean two
    // pages. Zero is tested first because the subtraction is unsigned.
    if (fcPlc == 0 || lcbPlc == 0 || (lcbPlc - 4) % 8 != 0)
        throw ReadError("bad bin table");
    pages = (lcbPlc - 4) / 8;
    std::vector<FkpEntry> entries;
    for (std::uint32_t p = 0; p < pages; ++p) {
        // Page numbers follow the n + 1 offsets; the low 22 bits count in units of 512 bytes.
        const std::size_t page = std::size_t(table.u32(fcPlc + 4 * (pages + 1) + 4 * p) & 0x3FFFFF) * 512;
        word.need(page, 512);
        const std::uint32_t count = word.u8(page + 511);
        // The limits follow from the 511 bytes before the count byte: an entry costs 4 + 13 bytes
        // for a paragraph and 4 + 1 for a run, plus one closing offset. So 29 paragraphs take 497
        // bytes and 101 runs take 509.
        if (count == 0 || count > (papx ? 29u : 101u))
            throw ReadError("bad FKP count");
        if (word.u32(page) != table.u32(fcPlc + 4 * p))
            throw ReadError("FKP does not start where its bin table says");
        for (std::uint32_t i = 0; i < count; ++i) {
            FkpEntry entry{word.u32(page + 4 * i), word.u32(page + 4 * (i + 1)), base, 0, false};
            // Offsets are stored halved in one byte, hence the doubling. A paragraph's slot is 13
            // bytes wide with the offset first, a run's slot is that byte alone. Zero means no
            // stored properties.
            const std::size_t offset = 2 * std::size_t(word.u8(page + 4 * (count + 1) + (papx ? 13 : 1) * i));
            if (offset != 0) {
                // With two paragraphs the header is 4 * 3 + 13 * 2 = 38 bytes, so a property block
                // may start at 38 or later.
                if (offset < 4 * (count + 1) + (papx ? 13 : 1) * count || offset >= 511)
                    throw ReadError("FKP property overlaps the page's header");
                std::size_t at = page + offset;
                if (papx) {
                    // A nonzero first byte n means 2n - 1 bytes follow; a zero means the next byte
                    // n gives 2n. So 5 stands for 9 bytes, and 0 then 5 for 10.
                    std::size_t length = 2 * std::size_t(word.u8(at++));
                    if (length == 0)
                        length = 2 * std::size_t(word.u8(at++));
                    else
                        length -= 1;
                    if (at + length > page + 511)
                        throw ReadError("PAPX past the page");
                    applySprms(word, at + 2, at + length, nullptr, &entry.jc, &entry.keep,
                               &entry.tabs); // after the istd
                } else {
                    const std::size_t length = word.u8(at++);
                    if (at + length > page + 511)
                        throw ReadError("CHPX past the page");
                    applySprms(word, at, at + length, &entry.chp, nullptr);
                }
            }
            // The list carries over from page to page, so this also catches a gap between the last
            // entry of one page and the first of the next.
            if (!entries.empty() && entries.back().fcEnd != entry.fcStart)
                throw ReadError("FKP entries leave a gap");
            entries.push_back(entry);
        }
    }
    return entries;
}

} // namespace

std::vector<std::uint8_t> readFile(const std::string &path)
{
    std::ifstream in(Store::utf8Path(path), std::ios::binary);
    if (!in)
        throw ReadError("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ReadDocument readDocument(const std::vector<std::uint8_t> &file)
{
    ReadDocument doc;
    doc.streams = readCompoundFile(file, doc.difatSectors);
    // Checked before the lookups below, where operator[] would quietly add an empty stream for a
    // missing name.
    if (!doc.streams.contains(u"WordDocument") || !doc.streams.contains(u"1Table"))
        throw ReadError("missing WordDocument or 1Table");
    const Bytes word{doc.streams[u"WordDocument"]};
    const Bytes table{doc.streams[u"1Table"]};
    if (word.u16(0) != 0xA5EC || word.u16(2) != 0x00C1)
        throw ReadError("not a Word 97 FIB");
    if ((word.u16(0x0A) & 0x0200) == 0)
        throw ReadError("FIB does not use 1Table");
    doc.ccpText = word.u32(0x4C);
    // The FIB's offset and length pairs start at 0x9A, eight bytes each: index 33, the Clx, is at
    // 0x9A + 264 = 0x1A2.
    auto pair = [&](int index, std::uint32_t &fc, std::uint32_t &lcb) {
        fc = word.u32(0x9A + 8 * index);
        lcb = word.u32(0x9A + 8 * index + 4);
    };

    // Piece table: every piece's characters in cp order.
    std::uint32_t fcClx, lcbClx;
    pair(33, fcClx, lcbClx);
    if (table.u8(fcClx) != 0x02)
        throw ReadError("Clx without a Pcdt");
    const std::uint32_t lcbPlcPcd = table.u32(fcClx + 1);
    // A piece table of n pieces is n + 1 character positions and n eight-byte descriptors, 4 + 12n
    // bytes, so 16 bytes mean one piece. It starts after the marker byte and the four-byte length.
    const std::uint32_t pieces = (lcbPlcPcd - 4) / 12;
    const std::size_t plc = fcClx + 5;
    std::u16string text;
    // File offset of each character, needed because FKP entries are keyed by offset and not by
    // character position.
    std::vector<std::uint32_t> fcOfCp;
    for (std::uint32_t i = 0; i < pieces; ++i) {
        const std::uint32_t cpStart = table.u32(plc + 4 * i), cpEnd = table.u32(plc + 4 * (i + 1));
        const std::uint32_t fcValue = table.u32(plc + 4 * (pieces + 1) + 8 * i + 2);
        const bool compressed = fcValue & 0x40000000;
        // Bit 30 marks one-byte text, whose offset is stored doubled: 0x40001000 means bytes from
        // 0x800. Otherwise characters are two bytes wide, and the fourth one of a piece at 0x400
        // is at 0x406.
        const std::uint32_t fc = compressed ? (fcValue & 0x3FFFFFFF) / 2 : fcValue & 0x3FFFFFFF;
        for (std::uint32_t cp = cpStart; cp < cpEnd; ++cp) {
            const std::uint32_t at = compressed ? fc + (cp - cpStart) : fc + 2 * (cp - cpStart);
            text.push_back(compressed ? char16_t(word.u8(at)) : char16_t(word.u16(at)));
            fcOfCp.push_back(at);
        }
    }
    // The closing paragraph mark is required because the loop below stores a paragraph only when
    // it meets one; text after the last mark would be lost.
    if (text.size() != doc.ccpText || text.empty() || text.back() != u'\r')
        throw ReadError("text does not end with a paragraph mark or differs from ccpText");

    // Normal style's character formatting is the base of every run.
    std::uint32_t fcStsh, lcbStsh;
    pair(1, fcStsh, lcbStsh);
    CharProps base;
    {
        // The style sheet opens with a two-byte header size and the header; the first style,
        // Normal, comes right after, led by its own size.
        const std::size_t std0 = fcStsh + 2 + table.u16(fcStsh); // first STD's cbStd
        const std::uint16_t cbStd = table.u16(std0);
        const std::size_t stdStart = std0 + 2;
        std::size_t at = stdStart + 10;
        // Steps over the length, the characters and the terminator: "Normal" takes 2 + 12 + 2 = 16
        // bytes.
        at += 2 + 2 * std::size_t(table.u16(at)) + 2; // name
        for (int upx = 0; upx < (table.u16(stdStart + 4) & 0xF); ++upx) {
            // Property blocks start on even offsets, so a block of odd length is followed by a
            // padding byte that its size does not count.
            at += at % 2 ? 1 : 0;
            const std::uint16_t cbUpx = table.u16(at);
            // For a paragraph style the first block holds paragraph properties and the second,
            // index 1, character properties; only the latter are read.
            if (upx == 1)
                applySprms(table, at + 2, at + 2 + cbUpx, &base, nullptr);
            at += 2 + cbUpx;
        }
        if (at > stdStart + cbStd)
            throw ReadError("Normal style longer than its cbStd");
    }

    std::uint32_t fcBte, lcbBte;
    pair(12, fcBte, lcbBte);
    const std::vector<FkpEntry> runs = readFkps(word, table, fcBte, lcbBte, false, base, doc.chpxPages);
    pair(13, fcBte, lcbBte);
    const std::vector<FkpEntry> paras = readFkps(word, table, fcBte, lcbBte, true, base, doc.papxPages);
    // Finds the first entry that ends after fc, which relies on the entries being in ascending
    // order. Ends are exclusive: with entries 0x400 to 0x40A and 0x40A to 0x420, offset 0x40A
    // belongs to the second.
    auto find = [](const std::vector<FkpEntry> &entries, std::uint32_t fc) -> const FkpEntry & {
        auto it = std::upper_bound(entries.begin(), entries.end(), fc,
                                   [](std::uint32_t value, const FkpEntry &e) { return value < e.fcEnd; });
        if (it == entries.end() || it->fcStart > fc)
            throw ReadError("no FKP entry covers fc " + std::to_string(fc));
        return *it;
    };

    ReadParagraph paragraph;
    for (std::size_t cp = 0; cp < text.size(); ++cp) {
        const CharProps &chp = find(runs, fcOfCp[cp]).chp;
        // Neighbouring characters with equal formatting share a run, so a run split over two FKP
        // pages comes back as one.
        if (paragraph.runs.empty() || paragraph.runs.back().halfPoints != chp.halfPoints ||
            paragraph.runs.back().bold != chp.bold || paragraph.runs.back().lid != chp.lid)
            paragraph.runs.push_back({u"", chp.halfPoints, chp.bold, chp.lid});
        // The paragraph mark goes into the last run's text but not into paragraph.text.
        paragraph.runs.back().text.push_back(text[cp]);
        if (text[cp] == u'\r') {
            const FkpEntry &para = find(paras, fcOfCp[cp]);
            // The entry must end two bytes past the mark's start, the width of a UTF-16 character.
            if (para.fcEnd != fcOfCp[cp] + 2)
                throw ReadError("paragraph does not end at its mark");
            paragraph.alignment = para.jc;
            paragraph.keepWithNext = para.keep;
            paragraph.tabStops = para.tabs;
            doc.paragraphs.push_back(paragraph);
            paragraph = {};
        } else {
            paragraph.text.push_back(text[cp]);
        }
    }

    // Section: page size from the SEPX.
    std::uint32_t fcSed, lcbSed;
    pair(6, fcSed, lcbSed);
    // One section is assumed: two character positions, 8 bytes, come before its descriptor, which
    // holds the SEPX offset after a two-byte field.
    const std::uint32_t fcSepx = table.u32(fcSed + 8 + 2);
    const std::size_t cb = word.u16(fcSepx);
    // Three bytes, an opcode and a one-byte operand, is the shortest sprm. Unlike applySprms, this
    // loop knows only the opcodes listed and raises an error on others.
    for (std::size_t at = fcSepx + 2; at + 3 <= fcSepx + 2 + cb;) {
        const std::uint16_t opcode = word.u16(at);
        if (opcode == 0x301D) {
            doc.orientation = word.u8(at + 2);
            at += 3;
            continue;
        }
        // Margins are kept signed while page sizes are cast back to unsigned: a stored 40000 reads
        // as -25536 and becomes 40000 again.
        const int value = static_cast<std::int16_t>(word.u16(at + 2));
        if (opcode == 0xB01F)
            doc.pageWidth = static_cast<std::uint16_t>(value);
        else if (opcode == 0xB020)
            doc.pageHeight = static_cast<std::uint16_t>(value);
        else if (opcode == 0xB021)
            doc.marginLeft = value;
        else if (opcode == 0xB022)
            doc.marginRight = value;
        else if (opcode == 0x9023)
            doc.marginTop = value;
        else if (opcode == 0x9024)
            doc.marginBottom = value;
        else
            throw ReadError("unexpected section sprm");
        at += 4;
    }

    std::uint32_t fcFfn, lcbFfn;
    pair(15, fcFfn, lcbFfn);
    // Skips the table's four-byte header, the entry's size byte and its 39 fixed bytes to reach
    // the first font's zero-terminated name.
    for (std::size_t at = fcFfn + 4 + 1 + 39; table.u16(at) != 0; at += 2)
        doc.firstFontName.push_back(char16_t(table.u16(at)));
    return doc;
}

} // namespace WordTest
