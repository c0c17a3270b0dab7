#pragma once

#include "word/ByteSink.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Word {

// Assembles a compound file (OLE2 / CFB version 3, 512-byte sectors) holding flat streams under
// the root storage. Every stream is padded to the mini-stream cutoff (4096 bytes), so the file
// needs no mini stream: readers address Word's streams by offset, and antiword refuses a
// WordDocument stream kept in the mini stream.
class CompoundFile {
public:
    static constexpr std::uint32_t SectorSize = 512;
    static constexpr std::uint32_t MiniStreamCutoff = 4096;

    using ClassId = std::array<std::uint8_t, 16>;

    // The class of the root storage (the application the file belongs to); zero by default.
    void setRootClassId(const ClassId &classId) { m_rootClassId = classId; }
    // Adds a stream; `name` is at most 31 UTF-16 units and unique.
    void addStream(std::u16string name, std::vector<std::uint8_t> data);

    // Writes the whole file: header, stream sectors, FAT, DIFAT, directory.
    void write(ByteSink &out) const;

private:
    struct Stream {
        std::u16string name;
        std::vector<std::uint8_t> data;
    };
    std::vector<Stream> m_streams;
    ClassId m_rootClassId{};
};

} // namespace Word
