#pragma once
// Engine streams: bytes read from and written to a file, a block of memory or
// a set of caller callbacks, and the chunk trees every engine asset is made of.
//
// A chunk is a 12-byte little-endian header {type, length of the data after
// the header, library stamp} followed by its data; complex chunks contain
// further chunks. Every header this engine writes carries library version
// 0x37002, build 10; readers accept versions 0x35000 to 0x37002.
//
// Failures return null (or 0) and record the reason as the pending engine
// error: end of data 5, bad access mode 13, bad stream type 14, open failure
// 0x80000002, read error 0x8000001A, write error 0x8000001C, out of memory
// 0x80000013, unsupported version 0x80000004.

#include <cstdint>

namespace varnok::engine {

struct EngineFile;
struct EngineFreeList;

// Stream types and access modes.
inline constexpr std::int32_t kStreamOpenFile = 1;   // a file the caller opened (and keeps)
inline constexpr std::int32_t kStreamNamedFile = 2;  // a file opened and closed by the stream
inline constexpr std::int32_t kStreamMemory = 3;
inline constexpr std::int32_t kStreamCallbacks = 4;

inline constexpr std::int32_t kStreamRead = 1;
inline constexpr std::int32_t kStreamWrite = 2;
inline constexpr std::int32_t kStreamAppend = 3;

// Memory handed to a memory stream, and what a written one hands back.
struct EngineMemoryBlock {
    std::uint8_t* start;
    std::uint32_t length;
};

// The callbacks of a type-4 stream; each gets the user data first.
struct StreamCallbacks {
    std::int32_t (*close)(void* userData);
    std::uint32_t (*read)(void* userData, void* buffer, std::uint32_t length);      // bytes read
    std::int32_t (*write)(void* userData, const void* data, std::uint32_t length);  // success
    std::int32_t (*skip)(void* userData, std::uint32_t length);                     // success
    void* userData;
};

struct StreamMemory {
    std::uint32_t position;
    std::uint32_t size;  // bytes readable, or the capacity while writing
    std::uint8_t* buffer;
};

struct EngineStream {
    std::int32_t type;
    std::int32_t access;
    std::int32_t reserved;
    EngineFile* file;           // types 1 and 2
    StreamMemory memory;        // type 3
    StreamCallbacks callbacks;  // type 4
    std::int32_t engineOwned;   // 1: the record returns to the stream free list on close
};

// Opens a stream. `source` by type: the open `EngineFile` (1), the file name
// as a C string (2), an `EngineMemoryBlock` (3; not read for write access),
// a `StreamCallbacks` record (4). Null on failure. A block given for
// appending grows in place, so it must come from the engine's memory
// functions; a block given for reading is never written.
EngineStream* StreamOpen(std::int32_t type, std::int32_t access, const void* source);
// Closes the stream. A memory stream opened for writing or appending hands
// its buffer and length to `memoryOut` (which then owns it; free it with
// `EngineFree`) and must be given one. Returns 1, or 0 for a bad stream type.
std::int32_t StreamClose(EngineStream* stream, EngineMemoryBlock* memoryOut);
// Bytes read (fewer than asked records error 5 at the end, else 0x8000001A).
std::uint32_t StreamRead(EngineStream* stream, void* buffer, std::uint32_t length);
EngineStream* StreamWrite(EngineStream* stream, const void* data, std::uint32_t length);
EngineStream* StreamSkip(EngineStream* stream, std::uint32_t length);
// Bytes a memory read stream still holds; 0xFFFFFFFF for streams whose end
// is not known in advance (files, callbacks). Readers check claimed counts
// against it before sizing anything by them.
std::uint32_t StreamBytesLeft(const EngineStream* stream);

// Chunk types of the engine core.
inline constexpr std::uint32_t kChunkStruct = 1;
inline constexpr std::uint32_t kChunkString = 2;
inline constexpr std::uint32_t kChunkExtension = 3;
inline constexpr std::uint32_t kChunkWideString = 19;

inline constexpr std::uint32_t kChunkHeaderBytes = 12;
inline constexpr std::uint32_t kLibraryVersion = 0x37002;
inline constexpr std::uint32_t kLibraryBuild = 10;
inline constexpr std::uint32_t kOldestReadableVersion = 0x35000;

// The packed library stamp of a header, and its two halves.
std::uint32_t PackLibraryStamp(std::uint32_t version, std::uint32_t build);
void UnpackLibraryStamp(std::uint32_t stamp, std::uint32_t* version, std::uint32_t* build);
// True for versions this engine reads (0x35000..0x37002).
bool IsReadableLibraryVersion(std::uint32_t version);

struct EngineChunkHeaderInfo {
    std::uint32_t type;
    std::uint32_t length;
    std::uint32_t version;
    std::uint32_t build;
    std::int32_t isComplex;
};

// Reads a header; each output may be null. 0 (error 0x8000001A) when 12 bytes
// cannot be read.
std::int32_t StreamReadChunkHeader(EngineStream* stream, std::uint32_t* type, std::uint32_t* length,
                                   std::uint32_t* version, std::uint32_t* build);
// Skips chunks up to the next one of `type` and leaves the stream at its data.
// 0 when none is found or its version is not readable (error 0x80000004).
std::int32_t StreamFindChunk(EngineStream* stream, std::uint32_t type, std::uint32_t* length,
                             std::uint32_t* version);
EngineStream* StreamReadChunkInfo(EngineStream* stream, EngineChunkHeaderInfo* info);
EngineStream* StreamWriteChunkHeader(EngineStream* stream, std::uint32_t type, std::uint32_t length,
                                     std::uint32_t version, std::uint32_t build);
// 1 for the chunk types that contain other chunks.
std::int32_t IsComplexChunkType(const EngineChunkHeaderInfo* info);

// Reads `bytes` bytes of 32-bit little-endian integers or floats into host
// order. Null (error 0x8000001A) unless every byte was read.
EngineStream* StreamReadWords(EngineStream* stream, void* buffer, std::uint32_t bytes);
// Write `bytes` bytes of 32-bit integers / floats little-endian; null when a
// write fails.
EngineStream* StreamWriteInt32s(EngineStream* stream, const void* values, std::uint32_t bytes);
EngineStream* StreamWriteFloats(EngineStream* stream, const float* values, std::uint32_t bytes);

// Payload bytes of a string chunk: the characters, a zero byte, padding to a
// multiple of 4. Null counts as the empty string.
std::uint32_t StreamGetStringSize(const char* string);
// Writes a string chunk (type 2); null writes the empty string. Returns the
// string (or a non-null pointer for null), null on failure.
const char* StreamWriteString(const char* string, EngineStream* stream);
// Reads the next string chunk (type 2, or 19 whose 16-bit characters keep
// their low byte), skipping other chunks. With a caller `buffer` of
// `capacity` bytes at most capacity - 1 characters are kept, the rest of the
// chunk is skipped and the text is always terminated; with a null buffer one
// is allocated (the caller frees it with `EngineFree`). Null on failure.
char* StreamReadString(char* buffer, std::uint32_t capacity, EngineStream* stream);

// 1 when the path starts with a backslash, or with an ASCII letter and ':'.
std::int32_t PathIsAbsolute(const char* path);

// The stream module (id 0x404) and its block in the engine instance.
inline constexpr std::int32_t kStreamModuleId = 0x404;
struct StreamModuleBlock {
    EngineFreeList* freeList;
};
void* StreamModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* StreamModuleClose(void* instance, std::int32_t offset, std::int32_t size);
extern std::int32_t g_streamModuleOffset;

}  // namespace varnok::engine
