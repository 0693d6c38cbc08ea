#pragma once
// Reads and rewrites save files independently of the save image, with zlib
// itself, so tests can check the file layout and build damaged files.

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace varnok::test {

inline constexpr std::uint64_t kSaveFileSize = 3000000;

inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::uint32_t GetU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

inline void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct SaveFileBlock {
    std::uint64_t fileOffset = 0;
    std::uint32_t packedLength = 0;
    std::vector<std::uint8_t> raw;
};

struct SaveFileContents {
    std::vector<SaveFileBlock> blocks;
    // Where the last block ends.
    std::uint64_t blocksEnd = 0;
    std::uint64_t fileSize = 0;
    // False when a block could not be decoded.
    bool ok = true;

    std::vector<std::uint8_t> Stream() const {
        std::vector<std::uint8_t> out;
        for (const SaveFileBlock& b : blocks) out.insert(out.end(), b.raw.begin(), b.raw.end());
        return out;
    }
    // Overwrites stream bytes at a logical offset (within one block).
    bool Patch(std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
        for (SaveFileBlock& b : blocks) {
            if (offset < b.raw.size()) {
                if (offset + bytes.size() > b.raw.size()) return false;
                std::copy(bytes.begin(), bytes.end(), b.raw.begin() + static_cast<std::ptrdiff_t>(offset));
                return true;
            }
            offset -= b.raw.size();
        }
        return false;
    }
};

// Decodes the blocks of a save file, stopping at the first header that cannot
// start a block of a buffer of `bufferSize` bytes (the filler).
inline SaveFileContents ReadSaveFile(const std::filesystem::path& path, std::uint32_t bufferSize = 51200) {
    SaveFileContents contents;
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    contents.fileSize = bytes.size();
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t packed = GetU32(bytes, at);
        const std::uint32_t raw = GetU32(bytes, at + 4);
        if (packed == 0 || packed > bufferSize + bufferSize / 8 + 64 || raw > bufferSize) break;
        if (at + 8 + packed > bytes.size()) {
            contents.ok = false;
            break;
        }
        SaveFileBlock block;
        block.fileOffset = at;
        block.packedLength = packed;
        block.raw.resize(raw);
        uLongf rawLength = raw;
        if (uncompress(block.raw.data(), &rawLength, bytes.data() + at + 8, packed) != Z_OK ||
            rawLength != raw) {
            contents.ok = false;
            break;
        }
        contents.blocks.push_back(std::move(block));
        at += 8 + packed;
    }
    contents.blocksEnd = at;
    return contents;
}

// One block of `raw` zero bytes as a save file holds it: its two lengths,
// then its packed bytes (some 80 bytes for a whole buffer of 51,200).
inline std::vector<std::uint8_t> ZeroBlock(std::uint32_t raw) {
    const std::vector<std::uint8_t> zeros(raw, 0);
    uLongf packed = compressBound(raw);
    std::vector<std::uint8_t> block(8 + packed);
    compress2(block.data() + 8, &packed, zeros.data(), raw, Z_BEST_COMPRESSION);
    block.resize(8 + packed);
    PutU32(block, 0, static_cast<std::uint32_t>(packed));
    PutU32(block, 4, raw);
    return block;
}

// A file of `fileSize` bytes holding as many blocks of 51,200 zero bytes as
// fit, then filler: far more stream than its length shows (a 3,000,000-byte
// file states 1.9 GB).
inline std::vector<std::uint8_t> ManySmallBlocks(std::uint64_t fileSize) {
    const std::vector<std::uint8_t> block = ZeroBlock(51200);
    std::vector<std::uint8_t> bytes;
    while (bytes.size() + block.size() <= fileSize) bytes.insert(bytes.end(), block.begin(), block.end());
    bytes.resize(fileSize, 0xEF);
    return bytes;
}

// Writes the blocks (compressed again) and pads the file to its fixed size.
inline void WriteSaveFile(const std::filesystem::path& path, const SaveFileContents& contents) {
    std::vector<std::uint8_t> bytes;
    for (const SaveFileBlock& b : contents.blocks) {
        uLongf packed = compressBound(static_cast<uLong>(b.raw.size()));
        std::vector<std::uint8_t> out(packed);
        compress(out.data(), &packed, b.raw.data(), static_cast<uLong>(b.raw.size()));
        const std::size_t at = bytes.size();
        bytes.resize(at + 8);
        PutU32(bytes, at, static_cast<std::uint32_t>(packed));
        PutU32(bytes, at + 4, static_cast<std::uint32_t>(b.raw.size()));
        bytes.insert(bytes.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(packed));
    }
    if (bytes.size() < kSaveFileSize) bytes.resize(kSaveFileSize, 0xEF);
    WriteFileBytes(path, bytes);
}

}  // namespace varnok::test
