/*
 * Measures and loads whole files, wraps stdio streams and takes path strings apart. A load opens
 * the file, measures it through the same stream, checks the length against the limits, and only
 * then finds memory and reads. Measuring and loading both store into the shared lastLength_, so
 * its value belongs to whichever call stored last. The path functions that write to out are given
 * no size for it: the caller must provide the room.
 */
#include "base/file_util.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "base/block_heap.h"
#include "platform/file_read.h"
#include "platform/path.h"

namespace varnok {
namespace {

// Opens a regular file for binary reading; null when there is none
// (OpenFile refuses folders, FIFOs and devices on the open file itself).
std::FILE* OpenForReading(const char* path) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    return platform::OpenFile(path, "rb");
}

// The longest file whose length the 32-bit lengths can give.
constexpr std::int64_t kMaxLength = std::numeric_limits<std::int32_t>::max();

// Length of an open stream, or -1 when it cannot be measured. The stream is
// left at its start.
std::int64_t StreamLength(std::FILE* file) {
    if (::fseeko(file, 0, SEEK_END) != 0) return -1;
    const off_t end = ::ftello(file);
    if (end < 0) return -1;
    if (::fseeko(file, 0, SEEK_SET) != 0) return -1;
    return end;
}

// The later of the last '\' and the last '/', or null.
const char* LastSeparator(const char* path) {
    const char* back = std::strrchr(path, '\\');
    const char* slash = std::strrchr(path, '/');
    return back > slash ? back : slash;
}

}  // namespace

std::int32_t FileUtil::FileExists(const char* path) const {
    // Asked without opening, so that a question asked every frame (is the
    // slot there?) neither waits on nor names a FIFO each time.
    if (path == nullptr || path[0] == '\0' || !platform::FileExists(path)) return 0;
    // A file that exists but may not be read also answers 0.
    return ::access(platform::ResolvePath(path).c_str(), R_OK) == 0 ? 1 : 0;
}

std::int32_t FileUtil::GetLength(const char* path) {
    std::FILE* file = OpenForReading(path);
    if (file == nullptr) return 0;
    const std::int64_t length = StreamLength(file);
    std::fclose(file);
    // An unmeasurable or too long file answers 0, just as a missing or empty one does, and
    // lastLength_ keeps its earlier value.
    if (length < 0 || length > kMaxLength) return 0;
    lastLength_.store(static_cast<std::int32_t>(length), std::memory_order_relaxed);
    return static_cast<std::int32_t>(length);
}

// Drops the length; a caller that needs the length of this very load takes the other overload,
// since another call can replace lastLength_.
std::uint8_t* FileUtil::LoadWholeFile(const char* path, void* buffer, std::size_t capacity, BlockHeap* heap) {
    std::int32_t size = 0;
    return LoadWholeFile(path, size, buffer, capacity, heap);
}

// With a caller's buffer, capacity is its size; without one, it is the format's limit and 0 means
// no limit. A null heap gives memory to be freed with delete[], otherwise the block goes back to
// that heap. A null result can still leave length32 set: a 150-byte file against a capacity of 100
// gives null and 150.
std::uint8_t* FileUtil::LoadWholeFile(const char* path, std::int32_t& length32, void* buffer,
                                      std::size_t capacity, BlockHeap* heap) {
    length32 = 0;
    std::FILE* file = OpenForReading(path);
    if (file == nullptr) return nullptr;
    const std::int64_t length = StreamLength(file);
    if (length < 0) {
        std::fclose(file);
        return nullptr;
    }
    // A file of 2 GB or more gives the longest length, which every format's
    // capacity refuses as too long.
    length32 = static_cast<std::int32_t>(std::min(length, kMaxLength));
    lastLength_.store(length32, std::memory_order_relaxed);
    const auto size = static_cast<std::size_t>(length);
    if (buffer == nullptr && capacity != 0 && size > capacity) {
        // Longer than its format can hold: refused before a byte is allocated.
        const std::string why = "longer than the " + std::to_string(capacity) + " bytes its format can hold";
        platform::ReportRefusedFile(platform::ResolvePath(path), why.c_str());
    } else if (length > kMaxLength) {
        const std::string why = "longer than the " + std::to_string(kMaxLength) + " bytes a file can be read";
        platform::ReportRefusedFile(platform::ResolvePath(path), why.c_str());
    }
    // An empty file gives null too, with length32 at 0. Past this check length32 equals size, so
    // the heap is asked for exactly the bytes that are read.
    if (size == 0 || length > kMaxLength || (size > capacity && (buffer != nullptr || capacity != 0))) {
        std::fclose(file);
        return nullptr;
    }

    std::uint8_t* data = static_cast<std::uint8_t*>(buffer);
    if (data == nullptr) {
        data = heap != nullptr
                   ? static_cast<std::uint8_t*>(heap->Alloc(length32, kHeapBlockAlignment, kHeapBlockTag))
                   : new (std::nothrow) std::uint8_t[size];
        if (data == nullptr) {
            std::fclose(file);
            return nullptr;
        }
    }

    const std::size_t got = std::fread(data, 1, size, file);
    std::fclose(file);
    // After a short read a caller's own buffer may already be partly overwritten, although the
    // result is null.
    if (got == size) return data;
    // The file shrank under us: hand back nothing rather than a partial block.
    if (buffer == nullptr) {
        if (heap != nullptr) {
            heap->Free(data);
        } else {
            delete[] data;
        }
    }
    return nullptr;
}

std::FILE* FileUtil::Open(const char* path, const char* mode) {
    char copy[kPathBufferSize];
    // The path must fit kPathBufferSize with its terminator, or nothing is opened.
    if (mode == nullptr || CopyPath(path, copy) == nullptr) return nullptr;
    return platform::OpenFile(copy, mode);
}

void FileUtil::CloseFile(std::FILE* file) {
    if (file != nullptr) std::fclose(file);
}

// Counts whole items, not bytes: with size 4, count 5 and 10 bytes left, the answer is 2.
std::int32_t FileUtil::Read(void* buffer, std::int32_t size, std::int32_t count, std::FILE* file) {
    if (buffer == nullptr || file == nullptr || size <= 0 || count <= 0) return 0;
    return static_cast<std::int32_t>(
        std::fread(buffer, static_cast<std::size_t>(size), static_cast<std::size_t>(count), file));
}

std::int32_t FileUtil::Write(const void* buffer, std::int32_t size, std::int32_t count, std::FILE* file) {
    if (buffer == nullptr || file == nullptr || size <= 0 || count <= 0) return 0;
    return static_cast<std::int32_t>(
        std::fwrite(buffer, static_cast<std::size_t>(size), static_cast<std::size_t>(count), file));
}

std::int32_t FileUtil::Seek(std::FILE* file, std::int32_t offset, std::int32_t origin) {
    if (file == nullptr) return 0;
    // Turns fseek's 0 for success into 1.
    return std::fseek(file, offset, origin) == 0 ? 1 : 0;
}

char* FileUtil::CopyPath(const char* source, char* destination) {
    if (destination == nullptr) return nullptr;
    // Cleared first, so a refused copy leaves an empty string; source and destination must
    // therefore not be the same buffer.
    destination[0] = '\0';
    if (source == nullptr) return nullptr;
    const std::size_t length = strnlen(source, kPathBufferSize);
    // No terminator within kPathBufferSize characters: the path is refused, never cut short.
    if (length >= kPathBufferSize) return nullptr;
    std::memcpy(destination, source, length + 1);
    return destination;
}

std::int32_t FileUtil::GetFileName(const char* path, char* out) {
    if (out == nullptr || path == nullptr || path[0] == '\0') return 0;
    const char* separator = LastSeparator(path);
    // memmove lets out be the path buffer itself. A path ending in a separator gives an empty name
    // and still 1.
    std::memmove(out, separator != nullptr ? separator + 1 : path,
                 std::strlen(separator != nullptr ? separator + 1 : path) + 1);
    return 1;
}

// Copies what follows the last dot, without the dot: "a.tar.gz" gives "gz".
std::int32_t FileUtil::GetExtension(const char* path, char* out) {
    if (out == nullptr) return 0;
    const char* dot = path != nullptr ? std::strrchr(path, '.') : nullptr;
    if (dot == nullptr) {
        out[0] = '\0';
        return 0;
    }
    std::memmove(out, dot + 1, std::strlen(dot + 1) + 1);
    return 1;
}

std::int32_t FileUtil::GetDirectory(const char* path, char* out) {
    if (out == nullptr) return 0;
    if (path == nullptr || path[0] == '\0') {
        std::memcpy(out, "Error", sizeof "Error");
        return 0;
    }
    // A '/' counts only when the path has no '\'. With neither, the whole path is copied and the
    // answer is still 1.
    const char* separator = std::strrchr(path, '\\');
    if (separator == nullptr) separator = std::strrchr(path, '/');
    const std::size_t length =
        separator != nullptr ? static_cast<std::size_t>(separator - path) : std::strlen(path);
    std::memmove(out, path, length);
    out[length] = '\0';
    return 1;
}

std::int32_t FileUtil::ReplaceExtension(char* path, const char* extension, std::size_t capacity) {
    if (path == nullptr || extension == nullptr) return 0;
    char* dot = std::strrchr(path, '.');
    if (dot == nullptr) return 0;
    const std::size_t keep = static_cast<std::size_t>(dot - path) + 1;
    const std::size_t add = std::strlen(extension);
    // The terminator needs a byte as well: "a.txt" with "save" keeps 2 and adds 4, so capacity 7
    // passes and 6 is refused with path unchanged.
    if (keep + add >= capacity) return 0;
    std::memmove(dot + 1, extension, add + 1);
    return 1;
}

// Without a dot the whole path is copied and the answer is 0; for a null or empty path out is not
// touched.
std::int32_t FileUtil::StripExtension(const char* path, char* out) {
    if (path == nullptr || out == nullptr || path[0] == '\0') return 0;
    const char* dot = std::strrchr(path, '.');
    const std::size_t length = dot != nullptr ? static_cast<std::size_t>(dot - path) : std::strlen(path);
    std::memmove(out, path, length);
    out[length] = '\0';
    return dot != nullptr ? 1 : 0;
}

// Returns a pointer into path, not a copy, so it lives only as long as path does. A ':' also ends
// a prefix: "KVF:team.dat" gives "team.dat".
const char* FileNamePart(const char* path) {
    if (path == nullptr) return "";
    const char* part = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') part = p + 1;
    }
    return part;
}

}  // namespace varnok
