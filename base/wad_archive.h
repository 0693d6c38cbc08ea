#pragma once
// The game's read-only archive of data files.
//
// The table of contents ("library\wad.r2") is an r2 document: the root block
// stands for the archive's top folder, a folder is a block named after it, and
// a file is a block named after the file (with its extension) inside its
// folder's block, holding
//   "size uncompressed"  int   size after inflating (0 for stored entries)
//   "compressed"         bool  1 when zlib-compressed; missing counts as 1
//   "size"               int   bytes stored in the data file
//   "file"               file  offset of those bytes in the data file
//   "preload"            bool  missing counts as 1
// The data file ("library\wad.r2f") holds each entry's stored bytes at its
// offset; nothing else about it is read.
//
// Every data load goes through LoadFile: a loose file with the same path wins,
// else the archive's entry is read (and inflated).
//
// Every requested path is a game path inside the data root (the folder
// relative paths are taken from): leading separators and ".\" prefixes mean
// the root itself, so "\ASSETS\X.BIN" and "ASSETS\X.BIN" name one file, loose
// or packed, and a path with a ".." component is refused, so no request can
// reach a host file outside the root.
//
// Entry names come from the file and are trusted only as far as they are
// checked: listing never hands out a name that could climb out of the data
// root (see IsSafeWadName),
// an entry whose sizes disagree or whose bytes lie outside the data file is
// refused as damaged, and a table of contents that names one entry twice in a
// folder is refused at Open.
//
// One archive serves both threads; calls are serialised by the archive's own
// lock. GetLastSize answers for the last call of any thread, so loaders use
// the LoadFile form that hands back the size with the block.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/base_string.h"
#include "base/file_util.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/zip_stream.h"

namespace varnok {

class BlockHeap;

// Where a first read left an entry's values, so that later reads of the same
// entry skip the search. Filled by LoadFile / ReadFile when `size` is 0.
struct WadCacheEntry {
    R2Node node;  // on the entry's "file" value
    std::uint32_t reserved = 0;
    std::int32_t compressed = 0;
    std::int32_t size = 0;
    std::int32_t uncompressedSize = 0;
};

// True for a name the archive may hand out or write: not empty, at most 255
// characters, not "." or "..", and free of '\', '/', ':' and control bytes.
bool IsSafeWadName(std::string_view name);

// True when a requested path has a ".." component (it would climb out of the
// folder it is taken from).
bool IsClimbingPath(std::string_view path);

// The game path relative to the data root: leading '\' and '/' and ".\" or
// "./" prefixes dropped. False (out emptied) for a null or empty path, a path
// that is only separators, a ".." component, or more than 255 characters.
bool RootRelativePath(const char* path, std::string& out);

class WadArchive {
public:
    // Result codes.
    static constexpr std::int32_t kDone = 0;
    static constexpr std::int32_t kTocLoadFailed = 1;
    static constexpr std::int32_t kAlreadyOpen = 2;
    static constexpr std::int32_t kNotOpen = 3;
    static constexpr std::int32_t kNotFound = 4;
    // Null or empty path, a path that climbs out with "..", a path longer than
    // 255 characters, or a buffer too small for the entry.
    static constexpr std::int32_t kBadArguments = 6;
    static constexpr std::int32_t kInflateFailed = 10;
    // The entry's values are unusable: a negative size, no "file" value, a
    // compressed entry without its inflated size (or claiming more than
    // deflate can produce from its bytes), or stored bytes that lie outside
    // the data file (also when the data file is missing).
    static constexpr std::int32_t kDamagedEntry = 11;

    // Capacities of the table of contents (0: the r2 default).
    static constexpr std::int32_t kTocNodeBytes = 600100;
    static constexpr std::int32_t kTocNameBytes = 202000;
    static constexpr std::int32_t kTocValueBytes = 0;
    // Longest path (and name) the archive takes; name buffers hold one more byte.
    static constexpr std::size_t kMaxPath = 255;
    static constexpr std::size_t kNameBufferSize = 256;
    // Deflate never turns n bytes into more than this many times n.
    static constexpr std::int64_t kMaxInflateRatio = 1032;

    static constexpr const char* kDefaultTocPath = "library\\wad.r2";
    static constexpr const char* kDefaultDataPath = "library\\wad.r2f";

    // Empty paths, empty table, closed.
    WadArchive();
    ~WadArchive();
    WadArchive(const WadArchive&) = delete;
    WadArchive& operator=(const WadArchive&) = delete;

    // Empties the table of contents, forgets the data and the folder cache,
    // clears lastSize; the archive is closed.
    void Close();
    void SetPaths(const char* tocPath, const char* dataPath);

    // Loads the table of contents from the toc path and opens the data file
    // (a missing data file is not reported: its entries then read as damaged).
    // 0 done; 2 already open; 1 when the table cannot be loaded or names an
    // entry twice in one folder.
    std::int32_t Open();
    // The same with both files given as bytes (copied).
    std::int32_t OpenFromMemory(std::span<const std::uint8_t> toc, std::span<const std::uint8_t> data);
    bool IsOpen() const { return open_; }

    // Loads a data file: the loose file when one exists, else the archive's
    // entry (inflated when compressed). With `buffer`, into it, provided the
    // data fits `capacity` bytes; without, into a new block: from `heap` when
    // given (free it there), else a new std::uint8_t[] (free with delete[]);
    // a non-zero `capacity` is then the most bytes the file's format holds,
    // and a longer file or entry is refused before anything is allocated.
    // Returns the data (not NUL-terminated) or null: a null or empty or
    // climbing path, no entry, an entry of size 0, a damaged entry, a failed
    // read or inflate. GetLastSize holds the size afterwards.
    std::uint8_t* LoadFile(const char* path, void* buffer = nullptr, std::size_t capacity = 0,
                           BlockHeap* heap = nullptr, WadCacheEntry* cache = nullptr);
    // The same, handing back the size with the block (what GetLastSize would
    // answer right after this call on this thread; 0 for a refused path).
    std::uint8_t* LoadFile(const char* path, std::int32_t& size, void* buffer = nullptr,
                           std::size_t capacity = 0, BlockHeap* heap = nullptr,
                           WadCacheEntry* cache = nullptr);

    // Size of a loose file of that path when it is not empty, else the
    // archive entry's size, else 0. Also kept as lastSize.
    std::int32_t GetFileSize(const char* path);
    // The size LoadFile produces for the archive entry: "size uncompressed"
    // for a compressed entry, the stored "size" for a stored one.
    std::int32_t GetEntrySize(const char* path, std::int32_t* size);
    // Reads the archive entry (never a loose file) into buffer of `capacity`
    // bytes, which must hold GetEntrySize bytes.
    std::int32_t ReadFile(const char* path, void* buffer, std::size_t capacity,
                          WadCacheEntry* cache = nullptr);

    // The file's block: the folder walk, then the file's block in it.
    std::int32_t FindFile(const char* path, R2Block& out);
    // The folder's block. A leading ".\", "./", "\" or "/" is dropped; each
    // component is looked up ignoring case; a '.' ends the walk (folder names
    // hold no dots), and so does an empty final component. The last folder
    // walked is remembered, so loads from one folder walk once.
    std::int32_t WalkFolders(const char* folderPath, R2Block& out);

    // In the folder, replaces `name` (a kNameBufferSize buffer) by the name of
    // the entry after it, or by the first entry's name when `name` is empty.
    // 4 with `name` emptied at the end; 4 with `name` kept when it is not an
    // entry of the folder; 3 when not open; 6 for a null folder path. Names
    // that fail IsSafeWadName are passed over.
    std::int32_t NextEntryName(const char* folderPath, char* name);
    // Number of entries of the folder, counting only names whose extension
    // equals `extension` byte for byte when one is given; 0 when not open or
    // for a null path.
    std::int32_t CountEntries(const char* folderPath, const char* extension);
    // The file's "preload" value (1 when missing); else the walk's code, 4 for
    // a missing file, 6 for a null folder path or file name.
    std::int32_t IsPreload(const char* folderPath, const char* fileName);

    // Facts about the entry whose block `fileBlock` is (for listings). 0, or
    // 4 when the block holds no file, or 11 for a damaged entry.
    struct EntryInfo {
        std::int32_t compressed = 1;
        std::int32_t storedSize = 0;
        std::int32_t uncompressedSize = 0;
        std::int32_t size = 0;  // what LoadFile produces
        std::uint32_t offset = 0;
        std::int32_t preload = 1;
    };
    std::int32_t GetEntryInfo(const R2Block& fileBlock, EntryInfo& info);
    // Reads the entry whose block `fileBlock` is, as ReadFile does.
    std::int32_t ReadEntry(const R2Block& fileBlock, void* buffer, std::size_t capacity);
    // True when the block stands for a file (it has a "file" value).
    bool IsFileBlock(const R2Block& block);

    std::int32_t GetLastSize() const { return lastSize_.load(std::memory_order_relaxed); }
    const R2Tree& Toc() const { return toc_; }

private:
    std::int32_t OpenChecked();
    std::int32_t EntrySizeLocked(const char* path, WadCacheEntry* cache, std::int32_t* size);
    std::int32_t ReadFileLocked(const char* path, void* buffer, std::size_t capacity, WadCacheEntry* cache);
    std::int32_t FindFileLocked(const char* path, R2Block& out);
    std::int32_t WalkFoldersLocked(const char* folderPath, R2Block& out);
    std::int32_t NextEntryNameLocked(const char* folderPath, char* name);
    std::int32_t InfoFromBlock(const R2Block& fileBlock, EntryInfo& info, R2Node* fileNode);
    bool InfoFromCache(const WadCacheEntry* cache, EntryInfo& info) const;
    std::int32_t CheckEntry(const EntryInfo& info) const;
    std::int32_t ReadInfo(const EntryInfo& info, void* buffer, std::size_t capacity);
    bool ReadStored(std::uint32_t offset, void* buffer, std::int32_t size);
    bool HasDuplicateNames() const;

    mutable std::recursive_mutex mutex_;
    BaseString tocPath_;
    BaseString dataPath_;
    R2Tree toc_;
    std::atomic<std::int32_t> lastSize_{0};
    bool open_ = false;
    BaseString cachedDirPath_;
    R2Block cachedDir_;
    BlockHeap* entryHeap_ = nullptr;
    FileUtil files_;
    // Size of the data file (0 when it is missing), and its bytes when the
    // archive was opened from memory.
    std::int64_t dataSize_ = 0;
    std::vector<std::uint8_t> memoryData_;
    bool fromMemory_ = false;
    // Inflates compressed entries; set up on first use.
    ZipStream inflater_;
    bool inflaterReady_ = false;
};

// Text for a result code of the archive ("done", "not found", ...).
const char* WadResultText(std::int32_t code);

}  // namespace varnok
