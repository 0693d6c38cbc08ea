/*
 * Resolves game paths to entries of a packed archive and delivers their bytes, letting a loose
 * file take precedence in LoadFile and GetFileSize. A read runs in stages: the path is cleaned,
 * FindFileLocked walks the table of contents to the file's block, InfoFromBlock collects its
 * values, CheckEntry tests them against the data file's size, and ReadInfo copies or inflates the
 * bytes. Open or OpenFromMemory must succeed before entries can be read, and Close returns the
 * object to its starting state. The table, the remembered folder, the data file position and the
 * inflater are shared by all calls, so methods ending in Locked expect the caller to hold the
 * mutex already.
 */
#include "base/wad_archive.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>

#include "base/block_heap.h"
#include "base/zip_stream.h"

namespace varnok {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Applies to blocks handed to the caller from a heap. The scratch block for packed bytes in
// ReadInfo asks for an alignment of 1 instead, since it is freed before the read returns.
constexpr std::int32_t kLoadAlignment = 64;
constexpr const char* kLoadTag = "WAD - FL";
constexpr const char* kInflateTag = "WAD-DCOM";

// Folds only the 26 ASCII letters, whatever the locale; other bytes, including those above 0x7F,
// pass through unchanged.
char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A null text folds to the empty string, so a node without a name can still be put into a set.
std::string Folded(const char* text) {
    std::string out(text ? text : "");
    for (char& c : out) c = FoldCase(c);
    return out;
}

// The path without the device prefix and version suffix some callers carry.
BaseString CleanedPath(const char* path) {
    // Both markers are removed wherever they stand, not just at the ends: "host0:ASSETS\X.BIN;1"
    // becomes "ASSETS\X.BIN". Because removal joins the text on either side, checks on path
    // components have to run on the result.
    BaseString cleaned(path);
    cleaned.ReplaceAll(";1", "");
    cleaned.ReplaceAll("host0:", "");
    return cleaned;
}

// HasNode must come first: it keeps KindAt from being asked about a position outside the node
// buffer.
bool IsBlockBegin(const R2Tree& tree, const R2Node& cursor) {
    return tree.Nodes().HasNode(cursor.node) && tree.Nodes().KindAt(cursor.node) == r2::kKindBegin;
}

// Moves `cursor` to the next sibling that is a block with a safe name; false
// at the end of the parent block.
bool StepToNextEntry(const R2Tree& tree, R2Block& cursor) {
    // Unsafe names are stepped over here, so a caller sees only names it may use. The cursor moves
    // on even over skipped blocks; after a false return it stands on the last block visited, which
    // need not be a usable entry.
    for (;;) {
        R2Block next;
        cursor.FindBlock(1, next, nullptr);
        if (next.found == 0 || next.atEnd != 0) return false;
        cursor = next;
        if (IsBlockBegin(tree, cursor) && IsSafeWadName(cursor.GetName())) return true;
    }
}

// Moves `cursor` to the folder's first child block with a safe name.
bool FirstEntry(const R2Tree& tree, R2Block& folder, R2Block& cursor) {
    // Search mode 2 looks among the children of the block: with a null name it gives the first
    // child, with a name the child so called. Mode 1, used in StepToNextEntry, moves along the
    // siblings.
    folder.FindBlock(2, cursor, nullptr);
    if (cursor.found == 0) return false;
    if (IsSafeWadName(cursor.GetName())) return true;
    return StepToNextEntry(tree, cursor);
}

// `out` must hold kNameBufferSize bytes. A longer name is cut to 255 characters so that the NUL
// always fits.
void CopyName(char* out, const char* name) {
    std::size_t n = std::strlen(name);
    if (n >= WadArchive::kNameBufferSize) n = WadArchive::kNameBufferSize - 1;
    std::memcpy(out, name, n);
    out[n] = '\0';
}

}  // namespace

bool IsSafeWadName(std::string_view name) {
    if (name.empty() || name.size() > WadArchive::kMaxPath || name == "." || name == "..") return false;
    for (char c : name) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed,
        // and accented names would be refused as control characters.
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/' || c == ':' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

bool IsClimbingPath(std::string_view path) {
    std::size_t start = 0;
    // Only a component that is exactly ".." counts, so "A..B" passes. For "AB\.." the first round
    // ends at 2 and the second compares the text from 3 on, which matches. Using <= allows the
    // empty component after a trailing separator, and start never exceeds the size when substr is
    // called, which would throw.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

bool RootRelativePath(const char* path, std::string& out) {
    // `out` is emptied before the path is read, so `path` must not point into `out`.
    out.clear();
    if (path == nullptr) return false;
    std::string_view rest(path);
    // Prefixes are stripped repeatedly and in any mix: "\.\ASSETS\X.BIN" loses "\", then ".\",
    // leaving "ASSETS\X.BIN". A leading "..\" matches neither prefix and so reaches the climbing
    // check below intact.
    for (;;) {
        if (rest.starts_with("\\") || rest.starts_with("/")) {
            rest.remove_prefix(1);
        } else if (rest.starts_with(".\\") || rest.starts_with("./")) {
            rest.remove_prefix(2);
        } else {
            break;
        }
    }
    // The length limit applies to what is left after stripping, so dropped prefixes do not count
    // towards the 255 characters.
    if (rest.empty() || rest.size() > WadArchive::kMaxPath || IsClimbingPath(rest)) return false;
    out.assign(rest);
    return true;
}

// The texts are string literals, so the pointer stays valid for the whole run and must not be
// freed.
const char* WadResultText(std::int32_t code) {
    switch (code) {
        case WadArchive::kDone:
            return "done";
        case WadArchive::kTocLoadFailed:
            return "the table of contents cannot be loaded or is malformed";
        case WadArchive::kAlreadyOpen:
            return "the archive is already open";
        case WadArchive::kNotOpen:
            return "the archive is not open";
        case WadArchive::kNotFound:
            return "no such folder or file in the archive";
        case WadArchive::kBadArguments:
            return "bad path or buffer";
        case WadArchive::kInflateFailed:
            return "the entry did not inflate to its size";
        case WadArchive::kDamagedEntry:
            return "the entry is damaged (bad sizes, or bytes outside the data file)";
        default:
            return "unknown result";
    }
}

WadArchive::WadArchive() {
    // Close also does the first set-up: it gives the table of contents its capacities.
    Close();
}

// The members release everything; there is no table to set up again.
WadArchive::~WadArchive() = default;

// Positions held outside, such as an R2Block or a filled WadCacheEntry, refer to the table being
// emptied here. Do not use them after a later Open: the checks compare only the tree's address,
// which stays the same.
void WadArchive::Close() {
    Lock lock(mutex_);
    toc_.Reset();
    toc_.Init(kTocNodeBytes, kTocNameBytes, kTocValueBytes);
    open_ = false;
    cachedDirPath_.Clear();
    cachedDir_ = R2Block();
    lastSize_ = 0;
    dataSize_ = 0;
    // Swapping with a temporary gives the memory back; clear() would keep the capacity of what may
    // be a large copy.
    std::vector<std::uint8_t>().swap(memoryData_);
    fromMemory_ = false;
}

// Only stores the paths. An archive that is already open keeps its table and data file; the new
// paths count at the next Open.
void WadArchive::SetPaths(const char* tocPath, const char* dataPath) {
    Lock lock(mutex_);
    tocPath_.SetText(tocPath);
    dataPath_.SetText(dataPath);
}

std::int32_t WadArchive::Open() {
    Lock lock(mutex_);
    if (open_) return kAlreadyOpen;
    if (toc_.LoadFromDisk(tocPath_.GetText()) == 0) return kTocLoadFailed;
    if (OpenChecked() != kDone) return kTocLoadFailed;
    toc_.SetDataFilePath(dataPath_.GetText());
    toc_.OpenDataFile();
    // With no data file the size stays 0, and CheckEntry then refuses any entry that has stored
    // bytes. That is how a missing file shows up, since Open itself still returns kDone.
    dataSize_ = 0;
    if (std::FILE* file = toc_.DataFile()) {
        if (std::fseek(file, 0, SEEK_END) == 0) {
            long end = std::ftell(file);
            // ftell returns -1 on failure, which is treated like an empty file.
            dataSize_ = end > 0 ? end : 0;
        }
        std::fseek(file, 0, SEEK_SET);
    }
    return kDone;
}

std::int32_t WadArchive::OpenFromMemory(std::span<const std::uint8_t> toc,
                                        std::span<const std::uint8_t> data) {
    Lock lock(mutex_);
    if (open_) return kAlreadyOpen;
    // An empty span may carry a null pointer, so the loader is given the address of a real byte
    // together with length 0.
    static const std::uint8_t kNothing = 0;
    if (toc_.LoadFromMemory(toc.empty() ? &kNothing : toc.data(), toc.size(), "memory") == 0)
        return kTocLoadFailed;
    if (OpenChecked() != kDone) return kTocLoadFailed;
    // The data is copied only once the table has been accepted, so a refused table leaves no copy
    // behind.
    memoryData_.assign(data.begin(), data.end());
    fromMemory_ = true;
    dataSize_ = static_cast<std::int64_t>(memoryData_.size());
    return kDone;
}

// Refuses a freshly loaded table that names an entry twice in one folder
// (lookups ignore case, so the second could never be reached, and stepping
// through the folder by name would go round for ever); else marks it open.
std::int32_t WadArchive::OpenChecked() {
    // On refusal the table is emptied and given its capacities again, so the archive remains
    // closed and another open can be tried.
    if (HasDuplicateNames()) {
        toc_.Reset();
        toc_.Init(kTocNodeBytes, kTocNameBytes, kTocValueBytes);
        return kTocLoadFailed;
    }
    open_ = true;
    cachedDirPath_.Clear();
    cachedDir_ = R2Block();
    return kDone;
}

// Walks the node buffer once from front to back, keeping a stack with one set of folded names per
// block still open. Each block's name goes into its parent's set before the block gets a set of
// its own. Under one folder "x.bin" and "X.BIN" both fold to "x.bin", so the second insert fails
// and the answer is true; the same name in two folders goes into two sets. The root has no parent,
// so its name is not compared.
bool WadArchive::HasDuplicateNames() const {
    const R2NodeBuffer& nodes = toc_.Nodes();
    std::vector<std::unordered_set<std::string>> open;
    std::int32_t pos = 0;
    while (nodes.HasNode(pos)) {
        std::int32_t kind = nodes.KindAt(pos);
        if (kind == r2::kKindBegin) {
            if (!open.empty() &&
                !open.back().insert(Folded(toc_.Names().GetText(nodes.NameIdAt(pos)))).second) {
                return true;
            }
            open.emplace_back();
            pos += r2::kBlockNodeBytes;
        } else if (kind == r2::kKindEnd) {
            // An end node without an open block is tolerated, because pop_back on an empty vector
            // is undefined.
            if (!open.empty()) open.pop_back();
            pos += r2::kBlockNodeBytes;
        } else {
            // Block nodes and value nodes differ in size, so the step must match the kind or the
            // next position would fall inside a node.
            pos += r2::kValueNodeBytes;
        }
    }
    return false;
}

std::uint8_t* WadArchive::LoadFile(const char* path, void* buffer, std::size_t capacity, BlockHeap* heap,
                                   WadCacheEntry* cache) {
    std::int32_t size = 0;
    return LoadFile(path, size, buffer, capacity, heap, cache);
}

// A null result does not imply size 0. Once an entry's size is known it is kept in `size` and
// lastSize_ even if the capacity test, the allocation or the read then fails, so callers must test
// the pointer.
std::uint8_t* WadArchive::LoadFile(const char* path, std::int32_t& size, void* buffer, std::size_t capacity,
                                   BlockHeap* heap, WadCacheEntry* cache) {
    Lock lock(mutex_);
    size = 0;
    std::string rooted;
    if (!RootRelativePath(path, rooted)) {
        lastSize_ = 0;
        return nullptr;
    }
    // This step does not need an open archive. Once a loose file exists its outcome is final: if
    // loading it fails, the archive's entry is not tried instead.
    if (files_.FileExists(rooted.c_str())) {
        std::uint8_t* data = files_.LoadWholeFile(rooted.c_str(), size, buffer, capacity, heap);
        lastSize_ = size;
        return data;
    }

    if (EntrySizeLocked(rooted.c_str(), cache, &size) != kDone || size <= 0) {
        size = 0;
        lastSize_ = 0;
        return nullptr;
    }
    lastSize_ = size;
    // A null buffer with capacity 0 means no limit; in every other case the entry must fit. With
    // capacity 4096 and an entry of 5000 bytes the result is null, while `size` reports 5000.
    if ((buffer != nullptr || capacity != 0) && capacity < static_cast<std::size_t>(size)) return nullptr;

    std::uint8_t* block = static_cast<std::uint8_t*>(buffer);
    if (block == nullptr) {
        block = heap != nullptr ? static_cast<std::uint8_t*>(heap->Alloc(size, kLoadAlignment, kLoadTag))
                                : new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)];
        if (block == nullptr) return nullptr;
    }
    // The size lookup above does not fill the cache entry; this call does. Without a filled cache
    // the path is therefore searched twice, but the second folder walk is answered from
    // cachedDir_.
    if (ReadFileLocked(rooted.c_str(), block, static_cast<std::size_t>(size), cache) != kDone) {
        // Only a block allocated here is released, and to the place it came from. The caller's own
        // buffer stays his, though a failed read may already have written to it.
        if (buffer == nullptr) {
            if (heap != nullptr)
                heap->Free(block);
            else
                delete[] block;
        }
        return nullptr;
    }
    return block;
}

std::int32_t WadArchive::GetFileSize(const char* path) {
    Lock lock(mutex_);
    std::int32_t size = 0;
    std::string rooted;
    if (RootRelativePath(path, rooted)) {
        size = files_.GetLength(rooted.c_str());
        // An empty loose file falls through to the archive here, whereas LoadFile stops at any
        // loose file that exists. On failure EntrySizeLocked leaves `size` alone, so it is set to
        // 0 explicitly, which also covers a negative length.
        if (size <= 0 && EntrySizeLocked(rooted.c_str(), nullptr, &size) != kDone) size = 0;
    }
    lastSize_ = size;
    return size;
}

// Looks only at the archive, never at loose files. `size` is written only when the result is
// kDone.
std::int32_t WadArchive::GetEntrySize(const char* path, std::int32_t* size) {
    Lock lock(mutex_);
    return EntrySizeLocked(path, nullptr, size);
}

std::int32_t WadArchive::EntrySizeLocked(const char* path, WadCacheEntry* cache, std::int32_t* size) {
    if (path == nullptr || size == nullptr) return kBadArguments;
    if (!open_) return kNotOpen;
    EntryInfo info;
    // A usable cache entry decides the answer without the path being looked at, so one
    // WadCacheEntry must serve one path only.
    if (InfoFromCache(cache, info)) {
        std::int32_t code = CheckEntry(info);
        if (code == kDone) *size = info.size;
        return code;
    }
    BaseString cleaned = CleanedPath(path);
    // The climbing test has to follow the cleaning, even for paths LoadFile has already checked:
    // ".;1.\X" has no ".." component until ";1" is removed, and then reads "..\X".
    if (cleaned.IsEmpty() || IsClimbingPath(cleaned.GetText())) return kBadArguments;
    R2Block block;
    std::int32_t code = FindFileLocked(cleaned.GetText(), block);
    if (code == kDone) code = InfoFromBlock(block, info, nullptr);
    if (code == kDone) code = CheckEntry(info);
    if (code != kDone) return code;
    *size = info.size;
    return kDone;
}

std::int32_t WadArchive::ReadFile(const char* path, void* buffer, std::size_t capacity,
                                  WadCacheEntry* cache) {
    Lock lock(mutex_);
    return ReadFileLocked(path, buffer, capacity, cache);
}

std::int32_t WadArchive::ReadFileLocked(const char* path, void* buffer, std::size_t capacity,
                                        WadCacheEntry* cache) {
    if (path == nullptr || buffer == nullptr) return kBadArguments;
    if (!open_) return kNotOpen;

    EntryInfo info;
    if (!InfoFromCache(cache, info)) {
        BaseString cleaned = CleanedPath(path);
        if (cleaned.IsEmpty() || IsClimbingPath(cleaned.GetText())) return kBadArguments;
        R2Block block;
        std::int32_t code = FindFileLocked(cleaned.GetText(), block);
        R2Node fileNode;
        if (code == kDone) code = InfoFromBlock(block, info, &fileNode);
        if (code != kDone) return code;
        // The cache is filled before the entry is checked, so a damaged entry may be remembered
        // too. This does no harm because CheckEntry below runs on cached values as well.
        if (cache != nullptr) {
            cache->node = fileNode;
            cache->compressed = info.compressed;
            cache->size = info.storedSize;
            cache->uncompressedSize = info.uncompressedSize;
        }
    }
    std::int32_t code = CheckEntry(info);
    return code != kDone ? code : ReadInfo(info, buffer, capacity);
}

// With kDamagedEntry `info` is still filled in, so a listing can show the values that were
// refused.
std::int32_t WadArchive::GetEntryInfo(const R2Block& fileBlock, EntryInfo& info) {
    Lock lock(mutex_);
    std::int32_t code = InfoFromBlock(fileBlock, info, nullptr);
    return code != kDone ? code : CheckEntry(info);
}

std::int32_t WadArchive::ReadEntry(const R2Block& fileBlock, void* buffer, std::size_t capacity) {
    Lock lock(mutex_);
    if (buffer == nullptr) return kBadArguments;
    if (!open_) return kNotOpen;
    EntryInfo info;
    std::int32_t code = InfoFromBlock(fileBlock, info, nullptr);
    if (code == kDone) code = CheckEntry(info);
    return code != kDone ? code : ReadInfo(info, buffer, capacity);
}

bool WadArchive::IsFileBlock(const R2Block& block) {
    Lock lock(mutex_);
    // Positions have meaning only within their own tree, so a block from another archive is turned
    // down before its node is looked up.
    if (block.tree != &toc_ || !IsBlockBegin(toc_, block)) return false;
    // The search runs on a copy, leaving the caller's block as it was.
    R2Block search = block;
    R2Node node;
    return search.FindValue("file", node) != 0 && node.ValueType() == r2::kTypeFile;
}

// Collects the values without judging them; callers follow up with CheckEntry before trusting
// sizes or offset. A block without a "file" value, such as a folder, gives kNotFound.
std::int32_t WadArchive::InfoFromBlock(const R2Block& fileBlock, EntryInfo& info, R2Node* fileNode) {
    if (fileBlock.tree != &toc_ || !IsBlockBegin(toc_, fileBlock)) return kNotFound;
    R2Block block = fileBlock;
    R2Node node;
    std::uint8_t flag = 0;

    block.FindValue("size uncompressed", node);
    node.GetInt(&info.uncompressedSize, 0);
    block.FindValue("compressed", node);
    node.GetBool(&flag, 1);
    info.compressed = flag;
    block.FindValue("size", node);
    node.GetInt(&info.storedSize, 0);
    if (block.FindValue("file", node) == 0 || node.ValueType() != r2::kTypeFile) return kNotFound;
    info.offset = toc_.Nodes().ValueAt(node.node);
    // Must be copied now, because the same node variable is reused for the "preload" search that
    // follows.
    if (fileNode != nullptr) *fileNode = node;
    block.FindValue("preload", node);
    node.GetBool(&flag, 1);
    info.preload = flag;
    // A stored entry is exactly its stored bytes, whatever else it claims.
    info.size = info.compressed ? info.uncompressedSize : info.storedSize;
    return kDone;
}

// A cache entry filled by an earlier read of this archive's table: its values
// stand in for the search.
bool WadArchive::InfoFromCache(const WadCacheEntry* cache, EntryInfo& info) const {
    // A stored size of 0 marks an unfilled cache entry, so an entry that really has no stored
    // bytes is searched for every time. The preload flag is not cached and keeps its default of 1
    // in `info`.
    if (cache == nullptr || cache->size == 0 || cache->node.tree != &toc_ ||
        cache->node.ValueType() != r2::kTypeFile) {
        return false;
    }
    info.compressed = cache->compressed;
    info.storedSize = cache->size;
    info.uncompressedSize = cache->uncompressedSize;
    info.size = info.compressed ? info.uncompressedSize : info.storedSize;
    info.offset = toc_.Nodes().ValueAt(cache->node.node);
    return true;
}

std::int32_t WadArchive::CheckEntry(const EntryInfo& info) const {
    // Negative sizes must go first: later code casts these values to size_t, where -1 would become
    // a huge number.
    if (info.storedSize < 0 || info.uncompressedSize < 0) return kDamagedEntry;
    // The sum is formed in 64 bits. In 32 bits, offset 4294967290 plus 10 bytes would wrap to 4
    // and seem to lie inside the file.
    if (static_cast<std::int64_t>(info.offset) + info.storedSize > dataSize_) return kDamagedEntry;
    if (info.compressed) {
        if (info.uncompressedSize == 0) return kDamagedEntry;
        // An entry with 10 stored bytes may claim at most 10320 inflated ones; 10321 is refused.
        // LoadFile gets its size through this check, so an impossible claim is stopped before a
        // block of that size is allocated. The 64-bit ratio keeps the product from overflowing.
        if (info.uncompressedSize > kMaxInflateRatio * info.storedSize) return kDamagedEntry;
    }
    return kDone;
}

// Expects values that have passed CheckEntry, so that info.size is not negative when cast. Stored
// entries go straight into the caller's buffer; compressed ones are first read into a scratch
// block.
std::int32_t WadArchive::ReadInfo(const EntryInfo& info, void* buffer, std::size_t capacity) {
    if (capacity < static_cast<std::size_t>(info.size)) return kBadArguments;
    if (!info.compressed) return ReadStored(info.offset, buffer, info.storedSize) ? kDone : kDamagedEntry;

    const auto stored = static_cast<std::size_t>(info.storedSize);
    std::uint8_t* packed =
        entryHeap_ != nullptr ? static_cast<std::uint8_t*>(entryHeap_->Alloc(info.storedSize, 1, kInflateTag))
                              : new (std::nothrow) std::uint8_t[stored];
    if (packed == nullptr) return kInflateFailed;
    // Failure is the starting assumption; only the check after inflating turns it into kDone.
    std::int32_t code = kInflateFailed;
    if (!ReadStored(info.offset, packed, info.storedSize)) {
        code = kDamagedEntry;
    } else {
        // One inflater serves every read: setting one up clears its whole
        // work buffer, which would cost more than inflating a small entry.
        if (!inflaterReady_) {
            inflater_.SetHeap(nullptr);
            inflaterReady_ = true;
        }
        // Goes in holding the claimed size and comes back as the number of bytes produced. Both
        // the status and the exact length must agree: an entry claiming 5000 bytes that yields
        // 4800 is a failure even if its stream ends properly.
        std::uint32_t length = static_cast<std::uint32_t>(info.uncompressedSize);
        inflater_.Decompress(packed, static_cast<std::uint32_t>(stored), buffer, &length);
        if (inflater_.Status() == ZipStream::kDone &&
            length == static_cast<std::uint32_t>(info.uncompressedSize)) {
            code = kDone;
        }
    }
    if (entryHeap_ != nullptr)
        entryHeap_->Free(packed);
    else
        delete[] packed;
    return code;
}

// Seek and read share one file position, so the lock must cover both. A size of 0 succeeds without
// touching the data, and a negative size fails.
bool WadArchive::ReadStored(std::uint32_t offset, void* buffer, std::int32_t size) {
    if (size <= 0) return size == 0;
    if (static_cast<std::int64_t>(offset) + size > dataSize_) return false;
    if (fromMemory_) {
        std::memcpy(buffer, memoryData_.data() + offset, static_cast<std::size_t>(size));
        return true;
    }
    std::FILE* file = toc_.DataFile();
    // The cast to long cannot overflow: dataSize_ came from ftell, itself a long, and the offset
    // was just shown to lie within it.
    if (file == nullptr || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    // A short read counts as failure, so a partly filled buffer is not reported as good.
    return std::fread(buffer, 1, static_cast<std::size_t>(size), file) == static_cast<std::size_t>(size);
}

std::int32_t WadArchive::FindFile(const char* path, R2Block& out) {
    Lock lock(mutex_);
    return FindFileLocked(path, out);
}

std::int32_t WadArchive::FindFileLocked(const char* path, R2Block& out) {
    // The length limit lets both parts of the path fit their 256-byte arrays, NUL included.
    if (path == nullptr || path[0] == '\0' || std::strlen(path) > kMaxPath) return kBadArguments;
    char folderPath[kNameBufferSize];
    char fileName[kNameBufferSize];
    FileUtil::GetDirectory(path, folderPath);
    FileUtil::GetFileName(path, fileName);
    R2Block folder;
    std::int32_t code = WalkFoldersLocked(folderPath, folder);
    if (code != kDone) return code;
    folder.FindBlock(2, out, fileName);
    return out.found != 0 ? kDone : kNotFound;
}

std::int32_t WadArchive::WalkFolders(const char* folderPath, R2Block& out) {
    Lock lock(mutex_);
    return WalkFoldersLocked(folderPath, out);
}

std::int32_t WadArchive::WalkFoldersLocked(const char* folderPath, R2Block& out) {
    if (folderPath == nullptr || folderPath[0] == '\0') return kBadArguments;
    if (std::strlen(folderPath) > kMaxPath) return kBadArguments;
    // The remembered folder is matched by its whole text, ignoring case, so "ASSETS" and "ASSETS\"
    // count as different and the second is walked afresh.
    if (!cachedDirPath_.IsEmpty() && cachedDirPath_.CompareNoCase(folderPath) == 0) {
        out = cachedDir_;
        return kDone;
    }
    out.Clear();
    out.SetToRoot(toc_);

    // Only one prefix is dropped here, unlike in RootRelativePath, which strips them all.
    std::string_view rest(folderPath);
    if (rest.starts_with(".\\") || rest.starts_with("./"))
        rest.remove_prefix(2);
    else if (rest.starts_with("\\") || rest.starts_with("/"))
        rest.remove_prefix(1);

    // "\ASSETS\MAPS\" has lost its first separator by now; the rounds find ASSETS, then MAPS
    // inside it, then an empty last component, which ends the walk at MAPS. A path of just "\"
    // ends at once with `out` on the root.
    for (;;) {
        std::size_t end = rest.find_first_of("\\/.");
        const bool last = end == std::string_view::npos || rest[end] == '.';
        std::string component(rest.substr(0, end));
        if (last && component.empty()) break;
        // `out` is both the block searched and the result, so each folder found becomes the parent
        // for the next component.
        out.FindBlock(2, out, component.c_str());
        if (out.found == 0) return kNotFound;
        if (last) break;
        rest.remove_prefix(end + 1);
    }
    // Reached only after a complete walk, so a failed one leaves the previously remembered folder
    // in place.
    cachedDirPath_.SetText(folderPath);
    cachedDir_ = out;
    return kDone;
}

std::int32_t WadArchive::NextEntryName(const char* folderPath, char* name) {
    Lock lock(mutex_);
    return NextEntryNameLocked(folderPath, name);
}

// The caller's name is the only iteration state: each call looks it up again and steps on from
// there. Start with an empty name and pass the buffer back unchanged until the result is no longer
// kDone.
std::int32_t WadArchive::NextEntryNameLocked(const char* folderPath, char* name) {
    if (folderPath == nullptr || name == nullptr) return kBadArguments;
    if (!open_) return kNotOpen;
    R2Block folder;
    std::int32_t code = WalkFoldersLocked(folderPath, folder);
    if (code != kDone) return code;

    R2Block cursor;
    bool found = false;
    if (name[0] == '\0') {
        found = FirstEntry(toc_, folder, cursor);
    } else {
        folder.FindBlock(2, cursor, name);
        // `name` is left as it was here, while reaching the end empties it; this lets a caller
        // tell an unknown name from the end of the folder, as both give kNotFound.
        if (cursor.found == 0) return kNotFound;
        found = StepToNextEntry(toc_, cursor);
    }
    if (!found) {
        name[0] = '\0';
        return kNotFound;
    }
    CopyName(name, cursor.GetName());
    return kDone;
}

// Subfolders are blocks too, so they count like files when no extension is given. A folder that
// cannot be found gives 0, the same as an empty one.
std::int32_t WadArchive::CountEntries(const char* folderPath, const char* extension) {
    Lock lock(mutex_);
    if (!open_ || folderPath == nullptr) return 0;
    R2Block folder;
    if (WalkFoldersLocked(folderPath, folder) != kDone) return 0;
    // Stepping by cursor rather than by name: the same entries, one pass.
    R2Block cursor;
    std::int32_t count = 0;
    for (bool more = FirstEntry(toc_, folder, cursor); more; more = StepToNextEntry(toc_, cursor)) {
        if (extension != nullptr) {
            char ext[kNameBufferSize];
            FileUtil::GetExtension(cursor.GetName(), ext);
            // This comparison is case-sensitive, unlike the name lookups: an extension differing
            // only in case is not counted.
            if (std::strcmp(ext, extension) != 0) continue;
        }
        ++count;
    }
    return count;
}

std::int32_t WadArchive::IsPreload(const char* folderPath, const char* fileName) {
    Lock lock(mutex_);
    if (folderPath == nullptr || fileName == nullptr) return kBadArguments;
    R2Block folder;
    std::int32_t code = WalkFoldersLocked(folderPath, folder);
    if (code != kDone) return code;
    R2Block file;
    folder.FindBlock(2, file, fileName);
    if (file.found == 0) return kNotFound;
    R2Node node;
    std::uint8_t preload = 1;
    file.FindValue("preload", node);
    node.GetBool(&preload, 1);
    // The flag shares its return value with the result codes. Failures here are only 4 or 6, so 1
    // means the flag is set and not kTocLoadFailed, and 0 means it is clear.
    return preload;
}

}  // namespace varnok
