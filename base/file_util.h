#pragma once
// The base library's file operations: existence and length tests, loading a
// whole file, thin wrappers over C streams, and path operations that split or
// rebuild file names. Every file is opened through platform/path.h, so game
// paths ("ASSETS\WORLD\CLUBS.BIN") find their files case-insensitively.
//
// One instance lives in the base system. The path operations touch no state.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace varnok {

class BlockHeap;

class FileUtil {
public:
    // Size of the path buffers of CopyPath and Open: at most 255 characters
    // and the terminator.
    static constexpr std::size_t kPathBufferSize = 256;
    // Alignment and tag of whole-file blocks taken from a heap.
    static constexpr std::int32_t kHeapBlockAlignment = 64;
    static constexpr const char* kHeapBlockTag = "ZYL - FM";

    // Sets the last measured length back to 0.
    void Reset() { lastLength_.store(0, std::memory_order_relaxed); }
    // Length in bytes of the last file measured by GetLength or LoadWholeFile,
    // by whichever thread measured last. A loader never reads it: the sized
    // LoadWholeFile hands back the length with the block.
    std::int32_t LastLength() const { return lastLength_.load(std::memory_order_relaxed); }

    // 1 when the path names a regular file that can be opened for reading, else
    // 0 (also for a null path).
    std::int32_t FileExists(const char* path) const;
    // The file's length, also stored as the last length; 0 when the file cannot
    // be opened or is longer than 2^31 - 1 bytes (the last length is then kept).
    std::int32_t GetLength(const char* path);

    // Reads the whole file. With `buffer` given, into it, provided the file fits `capacity` bytes; without,
    // into a new block of exactly the file's length, taken from `heap` when one is given (free it there),
    // else a new std::uint8_t[] (free it with delete[]), and a non-zero `capacity` is then the most bytes the
    // file's format holds: a longer file is refused before anything is allocated. Returns the data (not
    // NUL-terminated), or null for a null or empty path, a file that cannot be
    // opened, an empty file, a file larger than `capacity`, a failed
    // allocation or a short read. The last length holds the file's length
    // whenever it was opened.
    std::uint8_t* LoadWholeFile(const char* path, void* buffer = nullptr, std::size_t capacity = 0,
                                BlockHeap* heap = nullptr);
    // The same, handing back the file's length in `size` together with the
    // block, so a caller never depends on what another thread loaded in
    // between. `size` holds the length whenever the file was opened (also
    // when null is returned; 2^31 - 1 for a file of 2 GB or more, which is
    // refused and named), else 0.
    std::uint8_t* LoadWholeFile(const char* path, std::int32_t& size, void* buffer = nullptr,
                                std::size_t capacity = 0, BlockHeap* heap = nullptr);

    // Opens a file with fopen's mode ("rb", "wb" ...). Null on failure, for a
    // null argument, or for a path longer than 255 characters.
    static std::FILE* Open(const char* path, const char* mode);
    // Closes a non-null stream.
    static void CloseFile(std::FILE* file);
    // fread / fwrite of count items of size bytes; 0 without touching the
    // stream when buffer or file is null or size or count is not positive.
    static std::int32_t Read(void* buffer, std::int32_t size, std::int32_t count, std::FILE* file);
    static std::int32_t Write(const void* buffer, std::int32_t size, std::int32_t count, std::FILE* file);
    // 1 when fseek succeeds, else 0 (also for a null stream).
    static std::int32_t Seek(std::FILE* file, std::int32_t offset, std::int32_t origin);

    // Copies source into a destination of kPathBufferSize characters and
    // returns destination. Null for a null argument or a source longer than
    // 255 characters; the destination then holds an empty text when given.
    static char* CopyPath(const char* source, char* destination);
    // out = the text after the later of the last '\' and the last '/', or the
    // whole path. 0 (out untouched) for a null out or a null/empty path, else 1.
    // out must hold the path's length + 1 bytes.
    static std::int32_t GetFileName(const char* path, char* out);
    // out = "" first; when the path has a '.', out = the text after the last
    // '.' and the result is 1; otherwise 0.
    static std::int32_t GetExtension(const char* path, char* out);
    // out = "Error" first; for a non-empty path, out = the text before the last
    // '\' (or, only when there is none, the last '/'), or the whole path when it
    // has neither, and the result is 1. A null or empty path returns 0.
    static std::int32_t GetDirectory(const char* path, char* out);
    // Replaces everything after the last '.' of path by extension (the '.'
    // stays) and returns 1. Returns 0 and leaves path unchanged when it has no
    // '.', when extension is null, or when the result would not fit `capacity`
    // bytes with its terminator.
    static std::int32_t ReplaceExtension(char* path, const char* extension,
                                         std::size_t capacity = kPathBufferSize);
    // out = path cut before its last '.' (result 1), or the whole path when it
    // has none (result 0). Null arguments or an empty path: 0, out untouched.
    static std::int32_t StripExtension(const char* path, char* out);

private:
    std::atomic<std::int32_t> lastLength_{0};
};

// The file name of a path: the text after its last '\', '/' or ':' (a
// drive), the whole path when it has none, "" for a null path. It points
// into the path.
const char* FileNamePart(const char* path);

}  // namespace varnok
