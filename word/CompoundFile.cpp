/*
 * Collects named streams and lays them out as sectors of a compound file. write() first plans
 * every sector number, because the header, which comes first, already names the directory, FAT and
 * DIFAT sectors. It then builds the FAT and the directory in memory and emits header, streams,
 * directory, FAT and DIFAT in the planned order. Plan and output must stay in step: a sector
 * written out of turn would shift every id after it.
 */
#include "word/CompoundFile.h"

#include <algorithm>
#include <stdexcept>

namespace Word {

namespace {

// Reserved values that stand in the tables where a sector id would. FreeSect and NoStream are
// equal, but the first belongs to the FAT and DIFAT and the second to links between directory
// entries.
constexpr std::uint32_t FreeSect = 0xFFFFFFFF;
constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t FatSect = 0xFFFFFFFD;
constexpr std::uint32_t DifSect = 0xFFFFFFFC;
constexpr std::uint32_t NoStream = 0xFFFFFFFF;
constexpr std::uint32_t HeaderDifatEntries = 109;
constexpr std::uint32_t IdsPerSector = CompoundFile::SectorSize / 4;
constexpr std::uint32_t EntriesPerDirSector = CompoundFile::SectorSize / 128;

// Rounds up: 4096 bytes take 8 sectors, 4097 take 9.
std::uint32_t sectorsFor(std::size_t bytes)
{
    return static_cast<std::uint32_t>((bytes + CompoundFile::SectorSize - 1) / CompoundFile::SectorSize);
}

// Directory order of sibling names: shorter first, then by upper-cased UTF-16 units.
bool directoryLess(const std::u16string &a, const std::u16string &b)
{
    // Readers search the tree by this order, so a wrong one would hide streams that are present.
    // Length decides first: "1Table" (6) comes before "WordDocument" (12).
    if (a.size() != b.size())
        return a.size() < b.size();
    auto upper = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i]))
            return upper(a[i]) < upper(b[i]);
    }
    return false;
}

// The links are indexes into the directory, not sector ids. A default entry has type 0 and is
// written as an unused slot, which fills up the last directory sector.
struct DirEntry {
    std::u16string name;
    std::uint8_t type = 0;
    std::uint32_t left = NoStream;
    std::uint32_t right = NoStream;
    std::uint32_t child = NoStream;
    std::uint32_t start = EndOfChain;
    std::uint64_t size = 0;
    CompoundFile::ClassId classId{};
};

// Balanced binary search tree over entries [first, last) of the sorted ids; returns its top.
std::uint32_t buildTree(std::vector<DirEntry> &entries, const std::vector<std::uint32_t> &sorted, std::size_t first,
                        std::size_t last)
{
    if (first >= last)
        return NoStream;
    const std::size_t middle = first + (last - first) / 2;
    // The reference stays valid through the recursion because the vector is not resized there.
    DirEntry &node = entries[sorted[middle]];
    node.left = buildTree(entries, sorted, first, middle);
    node.right = buildTree(entries, sorted, middle + 1, last);
    return sorted[middle];
}

// Compound file header (the first 512 bytes).
void writeHeader(ByteSink &out, std::uint32_t fatSectors, std::uint32_t firstDirSector, std::uint32_t firstDifatSector,
                 std::uint32_t difatSectors, const std::vector<std::uint32_t> &fatSectorIds)
{
    static constexpr std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    out.bytes(signature);
    out.zeros(16);   // header CLSID
    out.u16(0x003E); // minor version
    out.u16(0x0003); // major version 3
    out.u16(0xFFFE); // byte order: little-endian
    out.u16(0x0009); // sector shift: 512
    out.u16(0x0006); // mini sector shift: 64
    out.zeros(6);
    out.u32(0); // directory sectors (always 0 in version 3)
    out.u32(fatSectors);
    out.u32(firstDirSector);
    out.u32(0); // transaction signature
    out.u32(CompoundFile::MiniStreamCutoff);
    out.u32(EndOfChain); // no mini FAT
    out.u32(0);
    out.u32(firstDifatSector);
    out.u32(difatSectors);
    // The 76 bytes so far and 109 ids of 4 bytes make exactly 512; slots without a FAT sector are
    // marked free.
    for (std::uint32_t i = 0; i < HeaderDifatEntries; ++i)
        out.u32(i < fatSectorIds.size() ? fatSectorIds[i] : FreeSect);
}

// One 128-byte directory entry.
void writeDirectoryEntry(ByteSink &out, const DirEntry &entry)
{
    const std::size_t start = out.size();
    if (entry.type != 0) {
        out.utf16(entry.name);
        out.u16(0);
    }
    // The name field is 64 bytes, room for 31 units and a terminator, which is why addStream()
    // refuses longer names.
    out.padTo(start + 64);
    // Length in bytes with the terminator: "Root Entry" has 10 units and gives 22.
    out.u16(entry.type != 0 ? static_cast<std::uint16_t>(2 * (entry.name.size() + 1)) : 0);
    out.u8(entry.type);
    out.u8(entry.type != 0 ? 1 : 0); // black: an all-black tree satisfies the red-black rules
    out.u32(entry.left);
    out.u32(entry.right);
    out.u32(entry.child);
    out.bytes(entry.classId);
    out.u32(0);    // state bits
    out.zeros(16); // creation and modification times
    // The root keeps EndOfChain with size 0, since there is no mini stream for it to point to.
    out.u32(entry.type != 0 ? entry.start : 0);
    out.u32(static_cast<std::uint32_t>(entry.size));
    out.u32(static_cast<std::uint32_t>(entry.size >> 32));
}

} // namespace

void CompoundFile::addStream(std::u16string name, std::vector<std::uint8_t> data)
{
    if (name.empty() || name.size() > 31)
        throw std::invalid_argument("compound file stream name must have 1 to 31 characters");
    m_streams.push_back({std::move(name), std::move(data)});
}

void CompoundFile::write(ByteSink &out) const
{
    // Sector plan: streams (each padded to at least the cutoff), directory, then FAT and DIFAT.
    std::vector<std::uint32_t> streamStart;
    std::vector<std::uint64_t> streamSize;
    std::uint32_t next = 0;
    for (const Stream &stream : m_streams) {
        // The directory records this padded size, because a stream listed below the cutoff would
        // be looked for in the mini stream. An empty stream thus takes 4096 bytes, while one of
        // 5000 keeps its size and fills 10 sectors.
        const std::uint64_t size = std::max<std::uint64_t>(stream.data.size(), MiniStreamCutoff);
        streamStart.push_back(next);
        streamSize.push_back(size);
        next += sectorsFor(size);
    }
    // One more for the root; four streams make 5 entries and so need a second directory sector.
    const std::uint32_t entryCount = static_cast<std::uint32_t>(m_streams.size()) + 1;
    const std::uint32_t dirSectors = (entryCount + EntriesPerDirSector - 1) / EntriesPerDirSector;
    const std::uint32_t firstDirSector = next;
    next += dirSectors;

    // The FAT must also cover its own sectors and the DIFAT's: grow both until they fit.
    std::uint32_t fatSectors = 0;
    std::uint32_t difatSectors = 0;
    // With 128 sectors planned, the first pass asks for 1 FAT sector; that makes 129 to cover, so
    // the second asks for 2, and the third confirms 2 for 130. Neither count ever shrinks, so the
    // loop settles.
    for (;;) {
        const std::uint32_t needFat = (next + fatSectors + difatSectors + IdsPerSector - 1) / IdsPerSector;
        // A DIFAT sector lists 127 ids, its last slot being the link: 110 FAT sectors need one,
        // 237 need two.
        const std::uint32_t needDifat =
            needFat > HeaderDifatEntries ? (needFat - HeaderDifatEntries + IdsPerSector - 2) / (IdsPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const std::uint32_t firstFatSector = next;
    const std::uint32_t firstDifatSector = next + fatSectors;
    const std::uint32_t totalSectors = next + fatSectors + difatSectors;

    std::vector<std::uint32_t> fat(static_cast<std::size_t>(fatSectors) * IdsPerSector, FreeSect);
    // Each sector's slot names the next one: three sectors from 5 on give 6, 7 and EndOfChain.
    auto chain = [&fat](std::uint32_t first, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i)
            fat[first + i] = (i + 1 < count) ? first + i + 1 : EndOfChain;
    };
    for (std::size_t i = 0; i < m_streams.size(); ++i)
        chain(streamStart[i], sectorsFor(streamSize[i]));
    chain(firstDirSector, dirSectors);
    std::vector<std::uint32_t> fatSectorIds;
    for (std::uint32_t i = 0; i < fatSectors; ++i) {
        // FAT sectors form no chain; they are marked as such and found through the ids collected
        // here.
        fat[firstFatSector + i] = FatSect;
        fatSectorIds.push_back(firstFatSector + i);
    }
    for (std::uint32_t i = 0; i < difatSectors; ++i)
        fat[firstDifatSector + i] = DifSect;

    // Directory: the root, then one entry per stream, as a balanced tree under the root.
    std::vector<DirEntry> entries(static_cast<std::size_t>(dirSectors) * EntriesPerDirSector);
    entries[0].name = u"Root Entry";
    entries[0].type = 5;
    entries[0].classId = m_rootClassId;
    std::vector<std::uint32_t> sorted;
    for (std::size_t i = 0; i < m_streams.size(); ++i) {
        DirEntry &entry = entries[i + 1];
        entry.name = m_streams[i].name;
        entry.type = 2;
        entry.start = streamStart[i];
        entry.size = streamSize[i];
        // Entry 0 is the root, so stream i is entry i + 1. Only these ids get sorted; the entries
        // stay where they are, as the tree links are indexes.
        sorted.push_back(static_cast<std::uint32_t>(i + 1));
    }
    std::sort(sorted.begin(), sorted.end(),
              [&entries](std::uint32_t a, std::uint32_t b) { return directoryLess(entries[a].name, entries[b].name); });
    entries[0].child = buildTree(entries, sorted, 0, sorted.size());

    // The extra sector is the header, so sector n begins (n + 1) * 512 bytes after the file's
    // start.
    out.reserve(out.size() + (static_cast<std::size_t>(totalSectors) + 1) * SectorSize);
    writeHeader(out, fatSectors, firstDirSector, difatSectors ? firstDifatSector : EndOfChain, difatSectors,
                fatSectorIds);
    for (std::size_t i = 0; i < m_streams.size(); ++i) {
        const std::size_t start = out.size();
        out.bytes(m_streams[i].data);
        // Fills both the gap up to the cutoff and the rest of the last sector, so the next stream
        // begins at its planned sector.
        out.padTo(start + static_cast<std::size_t>(sectorsFor(streamSize[i])) * SectorSize);
    }
    for (const DirEntry &entry : entries)
        writeDirectoryEntry(out, entry);
    for (std::uint32_t id : fat)
        out.u32(id);
    // DIFAT sectors: FAT sector ids beyond the header's 109, 127 per sector, then the next link.
    std::size_t listed = HeaderDifatEntries;
    for (std::uint32_t d = 0; d < difatSectors; ++d) {
        // `listed` runs on across sectors, and slots past the last FAT sector are marked free.
        // With 109 FAT sectors or fewer there is no DIFAT sector and the outer loop does nothing.
        for (std::uint32_t k = 0; k < IdsPerSector - 1; ++k, ++listed)
            out.u32(listed < fatSectorIds.size() ? fatSectorIds[listed] : FreeSect);
        out.u32(d + 1 < difatSectors ? firstDifatSector + d + 1 : EndOfChain);
    }
}

} // namespace Word
