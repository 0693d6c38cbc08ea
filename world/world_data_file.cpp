/*
 * Reads a world data file into memory and decodes its header and each record's index field for the
 * loading templates. The bytes come from ReadWorldFile, ReadWorldFileHeader turns them into a
 * count that bounds the record loop, and ReadRecordIndex gives the slot a record goes into.
 */
#include "world/world_data_file.h"

#include <memory>

#include "base/base_system.h"
#include "base/wad_archive.h"

namespace varnok {

bool ReadWorldFile(const char* path, WadArchive* archive, std::size_t maxBytes,
                   std::vector<std::uint8_t>& out) {
    out.clear();
    if (!path || !*path || maxBytes == 0) return false;
    std::int32_t size = 0;
    std::unique_ptr<std::uint8_t[]> data(archive
                                             ? archive->LoadFile(path, size, nullptr, maxBytes)
                                             : Base().Files().LoadWholeFile(path, size, nullptr, maxBytes));
    if (!data || size <= 0) return false;
    out.assign(data.get(), data.get() + size);
    return true;
}

std::int32_t ReadWorldFileHeader(std::span<const std::uint8_t> file, std::uint32_t recordSize,
                                 std::uint32_t& count) {
    count = 0;
    if (recordSize == 0 || file.size() < kWorldFileHeaderSize) return kTableFailed;
    ByteReader reader(file);
    reader.seek(kWorldFileCountOffset);
    std::uint32_t stated = reader.u32();
    // The product is taken in 64 bits because it can pass 32: 214,748,365 records of 20 bytes need
    // 4,294,967,300 bytes, which would wrap to 4 and pass the size test below.
    std::uint64_t needed = static_cast<std::uint64_t>(stated) * recordSize;
    if (!reader.ok() || needed > file.size() - kWorldFileHeaderSize) return kTableFailed;
    count = stated;
    return kTableOk;
}

std::uint32_t ReadRecordIndex(const WorldFileLayout& layout, std::span<const std::uint8_t> record) {
    ByteReader reader(record);
    if (!reader.seek(layout.indexOffset)) return 0;
    std::uint32_t raw = 0;
    switch (layout.indexBytes) {
        case 1:
            raw = reader.u8();
            break;
        case 2:
            raw = reader.u16();
            break;
        case 4:
            raw = reader.u32();
            break;
        default:
            return 0;
    }
    // The mask drops bits that share the field: 0x0C05 under mask 0x3FF gives index 5.
    return reader.ok() ? raw & layout.indexMask : 0;
}

}  // namespace varnok
