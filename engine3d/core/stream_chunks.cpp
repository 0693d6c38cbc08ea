// Chunk headers, 32-bit words and string chunks of engine streams.
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/stream.h"

namespace varnok::engine {

namespace {

// Converts chunk headers, word arrays and string chunks between little-endian stream bytes and
// host values, on top of StreamRead, StreamWrite and StreamSkip. The stream position links
// successive calls: a header read consumes 12 bytes, and the search loops skip payloads by the
// length it gave, so a search has to start on a chunk boundary. A string read finds its header
// first, then hands the payload to a narrow or wide reader that also skips what it does not keep.
// Written words and wide characters pass through stack pieces of this size, a multiple of 4, so
// none is split.
constexpr std::uint32_t kPieceBytes = 256;

std::uint32_t LoadLittle32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void StoreLittle32(std::uint8_t* bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
    bytes[2] = static_cast<std::uint8_t>(value >> 16);
    bytes[3] = static_cast<std::uint8_t>(value >> 24);
}

// Rewrites whole 32-bit words between little-endian and host order in place.
void SwapWordsToHost(void* data, std::uint32_t bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        (void)data;
        (void)bytes;
    } else {
        auto* p = static_cast<std::uint8_t*>(data);
        // Storing a host word low byte first reverses it on a big-endian host, and doing so twice
        // restores it, so one loop serves both reading and writing. A tail shorter than 4 bytes is
        // left alone.
        for (std::uint32_t i = 0; i + 4 <= bytes; i += 4) {
            std::uint32_t word;
            std::memcpy(&word, p + i, 4);
            StoreLittle32(p + i, word);
        }
    }
}

// Writes 32-bit host words little-endian, 256 bytes at a time.
EngineStream* WriteWords(EngineStream* stream, const void* values, std::uint32_t bytes) {
    const auto* source = static_cast<const std::uint8_t*>(values);
    std::uint8_t piece[kPieceBytes];
    while (bytes > 0) {
        const std::uint32_t n = bytes < kPieceBytes ? bytes : kPieceBytes;
        // The swap is done in a copy, because the caller's values are const. 600 bytes go out as
        // pieces of 256, 256 and 88; zero bytes write nothing and still succeed.
        std::memcpy(piece, source, n);
        SwapWordsToHost(piece, n);
        if (!StreamWrite(stream, piece, n)) {
            return nullptr;
        }
        source += n;
        bytes -= n;
    }
    return stream;
}

bool ReadExactly(EngineStream* stream, void* buffer, std::uint32_t bytes) {
    return StreamRead(stream, buffer, bytes) == bytes;
}

// Reads `length` bytes of 16-bit characters, keeping the low byte of the first
// `keep` of them in `out`.
bool ReadWideCharacters(EngineStream* stream, char* out, std::uint32_t keep, std::uint32_t length) {
    std::uint8_t piece[kPieceBytes];
    std::uint32_t kept = 0;
    // The caller passes keep no larger than length / 2, so neither this doubling nor the final
    // skip count can wrap. `out` needs keep + 1 bytes. With length 10 and keep 3, 6 bytes are read
    // and 4 skipped.
    std::uint32_t left = keep * 2;
    while (left > 0) {
        const std::uint32_t n = left < kPieceBytes ? left : kPieceBytes;
        if (!ReadExactly(stream, piece, n)) {
            out[kept] = '\0';
            return false;
        }
        for (std::uint32_t i = 0; i < n; i += 2) {
            out[kept++] = static_cast<char>(piece[i]);
        }
        left -= n;
    }
    out[kept] = '\0';
    return StreamSkip(stream, length - keep * 2) != nullptr;
}

bool ReadNarrowCharacters(EngineStream* stream, char* out, std::uint32_t keep, std::uint32_t length) {
    const std::uint32_t got = StreamRead(stream, out, keep);
    // The terminator goes after the bytes that really arrived, so even a short read leaves a valid
    // string in `out`.
    out[got] = '\0';
    if (got != keep) {
        return false;
    }
    return StreamSkip(stream, length - keep) != nullptr;
}

// Reads headers up to the next string chunk. False on a read failure or a
// header of a version this engine does not read.
bool FindStringChunk(EngineStream* stream, std::uint32_t* type, std::uint32_t* length) {
    for (;;) {
        std::uint32_t version = 0;
        if (!StreamReadChunkHeader(stream, type, length, &version, nullptr)) {
            return false;
        }
        // The version is checked before the type, so an unreadable stamp ends the search even on a
        // chunk that would be skipped. StreamFindChunk differs: it checks just the chunk it was
        // looking for.
        if (!IsReadableLibraryVersion(version)) {
            EngineRaiseError(kEngineCorePluginId, kErrUnsupportedVersion);
            return false;
        }
        if (*type == kChunkString || *type == kChunkWideString) {
            return true;
        }
        if (!StreamSkip(stream, *length)) {
            return false;
        }
    }
}

// A memory stream knows how much is left: a chunk longer than that is cut
// short, so nothing is allocated for it.
bool PayloadCanFit(const EngineStream* stream, std::uint32_t length) {
    if (stream->type != kStreamMemory) {
        return true;
    }
    return length <= stream->memory.size - stream->memory.position;
}

}  // namespace

std::uint32_t PackLibraryStamp(std::uint32_t version, std::uint32_t build) {
    // Once masked to 10 bits, adding 0x10000 has the same effect as subtracting 0x30000. Version
    // 0x37002 with build 10 gives 0x70 << 22, 2 << 16 and 10, together 0x1C02000A. Version bits 6
    // and 7 are not stored.
    return ((((version + 0x10000u) >> 8) & 0x3FFu) << 22) | ((version & 0x3Fu) << 16) | (build & 0xFFFFu);
}

void UnpackLibraryStamp(std::uint32_t stamp, std::uint32_t* version, std::uint32_t* build) {
    std::uint32_t v = 0;
    std::uint32_t b = 0;
    // A stamp with an empty upper half is taken as a version shifted right by 8, with build 0:
    // 0x370 reads as 0x37000. Otherwise 0x1C02000A gives 0x30000 + 0x7000 + 2, version 0x37002,
    // and build 10.
    if ((stamp & 0xFFFF0000u) == 0) {
        v = stamp << 8;
    } else {
        v = 0x30000u + (((stamp >> 22) << 8) | ((stamp >> 16) & 0x3Fu));
        b = stamp & 0xFFFFu;
    }
    if (version) {
        *version = v;
    }
    if (build) {
        *build = b;
    }
}

bool IsReadableLibraryVersion(std::uint32_t version) {
    return version >= kOldestReadableVersion && version <= kLibraryVersion;
}

std::int32_t StreamReadChunkHeader(EngineStream* stream, std::uint32_t* type, std::uint32_t* length,
                                   std::uint32_t* version, std::uint32_t* build) {
    std::uint8_t header[kChunkHeaderBytes];
    if (!ReadExactly(stream, header, kChunkHeaderBytes)) {
        EngineRaiseError(kEngineCorePluginId, kErrRead);
        return 0;
    }
    if (type) {
        *type = LoadLittle32(header);
    }
    if (length) {
        *length = LoadLittle32(header + 4);
    }
    UnpackLibraryStamp(LoadLittle32(header + 8), version, build);
    return 1;
}

std::int32_t StreamFindChunk(EngineStream* stream, std::uint32_t type, std::uint32_t* length,
                             std::uint32_t* version) {
    std::uint32_t foundType = 0;
    std::uint32_t foundLength = 0;
    std::uint32_t foundVersion = 0;
    if (!StreamReadChunkHeader(stream, &foundType, &foundLength, &foundVersion, nullptr)) {
        return 0;
    }
    while (foundType != type) {
        if (!StreamSkip(stream, foundLength) ||
            !StreamReadChunkHeader(stream, &foundType, &foundLength, &foundVersion, nullptr)) {
            return 0;
        }
    }
    if (!IsReadableLibraryVersion(foundVersion)) {
        EngineRaiseError(kEngineCorePluginId, kErrUnsupportedVersion);
        return 0;
    }
    if (length) {
        *length = foundLength;
    }
    if (version) {
        *version = foundVersion;
    }
    return 1;
}

EngineStream* StreamReadChunkInfo(EngineStream* stream, EngineChunkHeaderInfo* info) {
    EngineChunkHeaderInfo read{};
    if (!StreamReadChunkHeader(stream, &read.type, &read.length, &read.version, &read.build)) {
        return nullptr;
    }
    read.isComplex = IsComplexChunkType(&read);
    *info = read;
    return stream;
}

EngineStream* StreamWriteChunkHeader(EngineStream* stream, std::uint32_t type, std::uint32_t length,
                                     std::uint32_t version, std::uint32_t build) {
    std::uint8_t header[kChunkHeaderBytes];
    StoreLittle32(header, type);
    StoreLittle32(header + 4, length);
    StoreLittle32(header + 8, PackLibraryStamp(version, build));
    return StreamWrite(stream, header, kChunkHeaderBytes);
}

std::int32_t IsComplexChunkType(const EngineChunkHeaderInfo* info) {
    switch (info->type) {
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 14:
        case 15:
        case 16:
        case 18:
        case 20:
        case 26:
            return 1;
        // Types outside the list count as plain data, among them kChunkStruct, kChunkString,
        // kChunkExtension and kChunkWideString.
        default:
            return 0;
    }
}

EngineStream* StreamReadWords(EngineStream* stream, void* buffer, std::uint32_t bytes) {
    const std::uint32_t got = StreamRead(stream, buffer, bytes);
    // A request for zero bytes also fails here, whereas WriteWords accepts one, so a caller with
    // an empty array has to skip the read.
    if (got != bytes || got == 0) {
        EngineRaiseError(kEngineCorePluginId, kErrRead);
        return nullptr;
    }
    SwapWordsToHost(buffer, bytes);
    return stream;
}

EngineStream* StreamWriteInt32s(EngineStream* stream, const void* values, std::uint32_t bytes) {
    return WriteWords(stream, values, bytes);
}

EngineStream* StreamWriteFloats(EngineStream* stream, const float* values, std::uint32_t bytes) {
    return WriteWords(stream, values, bytes);
}

std::uint32_t StreamGetStringSize(const char* string) {
    const std::size_t characters = string ? std::strlen(string) : 0;
    // Adding 4 and clearing the low two bits leaves room for the terminator: 0 characters give 4,
    // 3 give 4, and 4 give 8.
    return static_cast<std::uint32_t>((characters + 4) & ~static_cast<std::size_t>(3));
}

const char* StreamWriteString(const char* string, EngineStream* stream) {
    const char* text = string ? string : "";
    const std::uint32_t size = StreamGetStringSize(text);
    const auto characters = static_cast<std::uint32_t>(std::strlen(text));
    const std::uint8_t zeros[4] = {0, 0, 0, 0};
    // The size leaves one to four zero bytes after the text, which `zeros` can supply: "abc" is
    // followed by one, "abcd" by four. A failure partway does not take back the parts already
    // written.
    if (!StreamWriteChunkHeader(stream, kChunkString, size, kLibraryVersion, kLibraryBuild) ||
        !StreamWrite(stream, text, characters) || !StreamWrite(stream, zeros, size - characters)) {
        return nullptr;
    }
    return text;
}

char* StreamReadString(char* buffer, std::uint32_t capacity, EngineStream* stream) {
    // Zero capacity has no room for the terminator, and capacity - 1 below would wrap to
    // 0xFFFFFFFF. With a null buffer the capacity passed in is ignored.
    if (buffer && capacity == 0) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return nullptr;
    }
    std::uint32_t type = 0;
    std::uint32_t length = 0;
    if (!FindStringChunk(stream, &type, &length)) {
        return nullptr;
    }
    const bool wide = type == kChunkWideString;
    const std::uint32_t characters = wide ? length / 2 : length;
    char* out = buffer;
    if (!out) {
        // A narrow length of 0xFFFFFFFF would make characters + 1 wrap to 0, so it is refused for
        // every stream type.
        if (!PayloadCanFit(stream, length) || characters == 0xFFFFFFFFu) {
            StreamSkip(stream, length);
            EngineRaiseError(kEngineCorePluginId, kErrRead);
            return nullptr;
        }
        capacity = characters + 1;
        out = static_cast<char*>(EngineMalloc(capacity, kHintString));
        if (!out) {
            EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, capacity);
            return nullptr;
        }
    }
    // An 8-byte narrow payload with capacity 4 keeps 3 characters and skips 5 bytes. For a buffer
    // allocated above, capacity - 1 equals characters, so the whole text is kept.
    const std::uint32_t keep = characters < capacity - 1 ? characters : capacity - 1;
    const bool ok = wide ? ReadWideCharacters(stream, out, keep, length)
                         : ReadNarrowCharacters(stream, out, keep, length);
    if (!ok) {
        if (!buffer) {
            EngineFree(out);
        }
        return nullptr;
    }
    return out;
}

}  // namespace varnok::engine
