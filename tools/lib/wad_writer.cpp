/*
 * Collects files into an in-memory folder tree and one growing data buffer, then turns the tree
 * into an r2 table of contents and writes both to disk. Adding a file checks everything first,
 * then appends its bytes, packed or as they are, and records their offset in the tree. Running
 * totals kept while adding let the build size the table before writing it. Packing a host folder
 * is a recursive walk that feeds its files to the same adding step and writes the result only
 * after the whole walk succeeded.
 */
#include "tools/lib/wad_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unordered_map>

#include "base/file_util.h"
#include "base/r2_string_pool.h"
#include "base/r2_tree.h"
#include "base/wad_archive.h"
#include "base/zip_stream.h"
#include "platform/path.h"

namespace varnok {
namespace {

// Changes ASCII letters only; other bytes stay as they are, whatever the locale.
std::string Folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

// One folder of the archive being built. An entry holding a folder is a
// subfolder, any other entry a file.
struct WadWriter::Folder {
    struct File {
        // `size` is the length before packing and `storedSize` the length in the data file; they
        // are equal for a stored file.
        std::int32_t size = 0;
        std::int32_t storedSize = 0;
        bool compressed = false;
        bool preload = true;
        std::uint32_t offset = 0;
    };
    struct Entry {
        std::string name;
        std::unique_ptr<Folder> folder;
        File file;
    };
    std::vector<Entry> entries;
    // Entry index by name folded to lower case: lookups ignore case.
    std::unordered_map<std::string, std::size_t> byName;

    // The pointer holds only until the next Add to this folder, which may move the entries. The
    // map keeps indexes for the same reason.
    Entry* Find(const std::string& name) {
        auto it = byName.find(Folded(name));
        return it == byName.end() ? nullptr : &entries[it->second];
    }
    // Does not look for a clash: the caller must have found the name free, or the map would lose
    // the earlier entry. Subfolders live behind their own pointers, so a Folder stays in place
    // when the entries holding it move.
    Entry& Add(std::string name) {
        byName[Folded(name)] = entries.size();
        entries.push_back(Entry{std::move(name), nullptr, File{}});
        return entries.back();
    }
};

namespace {

constexpr const char* kRootName = "wad";

// Empty parts are kept so that the name check sees them: "a//b" gives "a", "" and "b". An empty
// path gives one empty part, so the result has at least one element.
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find_first_of("\\/", start);
        parts.emplace_back(path.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

// Compresses `bytes`; false when zlib refuses.
bool Deflate(ZipStream& zip, std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
    // compressBound is zlib's worst case for the input length, so the packed bytes fit even when
    // they come out longer than the input. The buffer is cut to the real length afterwards.
    out.resize(compressBound(static_cast<uLong>(bytes.size())));
    std::uint32_t length = static_cast<std::uint32_t>(out.size());
    bool ok =
        zip.Compress(bytes.data(), static_cast<std::uint32_t>(bytes.size()), out.data(), &length) != nullptr;
    if (ok) out.resize(length);
    return ok;
}

// Writes bytes through a temporary file and a rename, so a failure leaves an
// earlier file untouched.
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = platform::OpenFile(temporary, "wb");
    if (file == nullptr) {
        error = "cannot create " + temporary;
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the expression so that it runs after a failed write too. Its result
    // counts, since buffered bytes may fail only here, and the rename must not put a short file in
    // place.
    ok = std::fclose(file) == 0 && ok;
    if (!ok || !platform::RenameFile(temporary, path)) {
        platform::RemoveFile(temporary);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

// The root folder exists from here on, also after Reset, so the other methods use it without a
// null check.
WadWriter::WadWriter() : root_(std::make_unique<Folder>()) {}

// Defined here because destroying the root needs the complete Folder type, which the header only
// declares.
WadWriter::~WadWriter() = default;

void WadWriter::Reset() {
    root_ = std::make_unique<Folder>();
    data_.clear();
    warnings_.clear();
    fileCount_ = 0;
    bytesIn_ = 0;
    // These totals must go back to zero together with the tree, since Build sizes the table from
    // them.
    nodeBytes_ = 0;
    nameBytes_ = 0;
}

bool WadWriter::AddFile(std::string_view path, std::span<const std::uint8_t> bytes, WadStorage storage,
                        bool preload, std::string& error) {
    const std::string shown(path);
    std::vector<std::string> parts = SplitPath(path);
    for (const std::string& part : parts) {
        if (!IsSafeWadName(part)) {
            error = "unsafe or empty name \"" + part + "\" in " + shown;
            return false;
        }
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        error = shown + " is 2 GiB or larger";
        return false;
    }

    // Check for clashes before anything is created.
    Folder* folder = root_.get();
    // Follows the folders that already exist and stops at the first missing part. With folder "a"
    // present, "a\b\c.txt" leaves `depth` at 1 and `folder` at "a", which is where creation starts
    // below.
    std::size_t depth = 0;
    for (; depth < parts.size(); ++depth) {
        Folder::Entry* entry = folder->Find(parts[depth]);
        if (entry == nullptr) break;
        // Two clashes end here: the last part is already taken, by a file or a folder, or a part
        // needed as a folder is a file.
        if (depth + 1 == parts.size() || !entry->folder) {
            error = shown + ": \"" + parts[depth] +
                    "\" is already in the archive (names are compared ignoring case)";
            return false;
        }
        folder = entry->folder.get();
    }

    Folder::File file;
    file.size = static_cast<std::int32_t>(bytes.size());
    file.preload = preload;
    std::vector<std::uint8_t> packed;
    // Empty input is never packed, so it stays a stored entry even when compression was asked for.
    if (storage != WadStorage::Stored && !bytes.empty()) {
        // One compressor serves every file: setting one up clears its whole
        // work buffer, which would cost more than packing a small file.
        if (!deflaterReady_) {
            deflater_.SetHeap(nullptr);
            deflaterReady_ = true;
        }
        if (!Deflate(deflater_, bytes, packed)) {
            error = "cannot compress " + shown;
            return false;
        }
        // In automatic mode a tie is stored: 100 bytes that pack to 100 are kept as they are.
        // Forced compression keeps the packed form even when it is larger.
        file.compressed = storage == WadStorage::Compressed || packed.size() < bytes.size();
    }
    std::span<const std::uint8_t> stored = file.compressed ? std::span<const std::uint8_t>(packed) : bytes;
    // Offsets are 32 bits wide, so the whole data file has to stay within that range. Past this
    // test nothing returns false any more, which is why the tree and the buffer are changed only
    // from here on.
    if (data_.size() + stored.size() > std::numeric_limits<std::uint32_t>::max()) {
        error = "the data file would pass 4 GiB at " + shown;
        return false;
    }
    file.storedSize = static_cast<std::int32_t>(stored.size());
    file.offset = static_cast<std::uint32_t>(data_.size());
    data_.insert(data_.end(), stored.begin(), stored.end());

    // Creates the missing folders but not the last part, which is the file. For the example above
    // this adds "b" and leaves "c.txt" to the Add after the loop.
    for (; depth + 1 < parts.size(); ++depth) {
        Folder::Entry& entry = folder->Add(parts[depth]);
        entry.folder = std::make_unique<Folder>();
        folder = entry.folder.get();
        nodeBytes_ += 2 * r2::kBlockNodeBytes;
        nameBytes_ += R2StringPool::EntrySize(parts[depth].size());
    }
    folder->Add(parts.back()).file = file;
    // A file takes a begin and an end node and at most the five values WriteFolder can give it.
    // Adding a value there means raising this count and adding its key to the list in Build.
    nodeBytes_ += 2 * r2::kBlockNodeBytes + 5 * r2::kValueNodeBytes;
    nameBytes_ += R2StringPool::EntrySize(parts.back().size());
    ++fileCount_;
    bytesIn_ += static_cast<std::int64_t>(bytes.size());

    if (parts.size() == 1) warnings_.push_back(shown + ": a file at the top level cannot be loaded by path");
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i].find('.') != std::string::npos) {
            warnings_.push_back(shown + ": folder \"" + parts[i] +
                                "\" has a dot; its files cannot be loaded by path");
            break;
        }
    }
    if (path.size() > WadArchive::kMaxPath) warnings_.push_back(shown + ": longer than 255 characters");
    return true;
}

// Writes a folder's entries in name order (folders and files together), so a
// table does not depend on the order in which files were added. False when
// the table is full.
bool WadWriter::WriteFolder(R2Tree& tree, const Folder& folder) const {
    std::vector<const Folder::Entry*> order;
    for (const Folder::Entry& entry : folder.entries) order.push_back(&entry);
    // The comparison is by byte, so capitals sort before small letters. Names in a folder differ
    // even ignoring case, so there are no ties.
    std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->name < b->name; });
    R2NodeBuffer& nodes = tree.Nodes();
    for (const Folder::Entry* entry : order) {
        const char* name = entry->name.c_str();
        if (tree.BeginBlock(name) == 0) return false;
        if (entry->folder) {
            if (!WriteFolder(tree, *entry->folder)) return false;
        } else {
            // Values equal to the reader's defaults are left out, as r2
            // writers do; a call that should write and does not means a full table.
            const Folder::File& f = entry->file;
            std::int32_t uncompressed = f.compressed ? f.size : 0;
            // An empty entry points at the end of the data file, so it never
            // shares an offset with an entry that has bytes.
            const std::uint32_t offset =
                f.storedSize == 0 ? static_cast<std::uint32_t>(data_.size()) : f.offset;
            // A file of 1000 bytes packed to 400 gets "size uncompressed" 1000 and "size" 400. A
            // stored file of 50 bytes gets "compressed" 0 and "size" 50, and an empty one has no
            // size at all. The "file" offset is written in each case.
            bool ok = (uncompressed == 0 || nodes.AddInt("size uncompressed", uncompressed, 0) != 0) &&
                      (f.compressed || nodes.AddBool("compressed", 0, 1) != 0) &&
                      (f.storedSize == 0 || nodes.AddInt("size", f.storedSize, 0) != 0) &&
                      nodes.AddFile("file", offset) != 0 &&
                      (f.preload || nodes.AddBool("preload", 0, 1) != 0);
            if (!ok) return false;
        }
        if (tree.EndBlock(name) == 0) return false;
    }
    return true;
}

bool WadWriter::Build(std::vector<std::uint8_t>& toc, std::vector<std::uint8_t>& data,
                      std::string& error) const {
    // Parts no larger than this archive needs (within the reader's
    // capacities, so a table that builds always loads).
    std::int64_t nodeBytes = 2 * r2::kBlockNodeBytes + nodeBytes_;
    // The value keys are counted once for the whole table, because equal names share one pool
    // entry; the root's block is not part of the running totals and is added here.
    std::int64_t nameBytes = R2StringPool::EntrySize(std::strlen(kRootName)) + nameBytes_;
    for (const char* key : {"size uncompressed", "compressed", "size", "file", "preload"}) {
        nameBytes += R2StringPool::EntrySize(std::strlen(key));
    }
    R2Tree tree;
    tree.Init(static_cast<std::int32_t>(std::min<std::int64_t>(nodeBytes + 16, WadArchive::kTocNodeBytes)),
              static_cast<std::int32_t>(std::min<std::int64_t>(nameBytes + 16, WadArchive::kTocNameBytes)),
              1);
    std::vector<std::uint8_t> image;
    // When a part was capped at the reader's capacity and is too small, one of these calls fails.
    // `toc` and `data` are assigned only after all of them succeeded, so a failure leaves the
    // caller's buffers alone.
    if (tree.BeginBlock(kRootName) == 0 || !WriteFolder(tree, *root_) || tree.EndBlock(kRootName) == 0 ||
        !tree.SaveToImage(image)) {
        error = "the table of contents does not fit the archive's capacities (too many files or names)";
        return false;
    }
    toc = std::move(image);
    data = data_;
    return true;
}

bool WadWriter::Write(const std::string& tocPath, const std::string& dataPath, std::string& error) const {
    std::vector<std::uint8_t> toc;
    std::vector<std::uint8_t> data;
    if (!Build(toc, data, error)) return false;
    // The data file goes first: if it cannot be written, the table on disk is not touched either.
    return WriteWholeFile(dataPath, data, error) && WriteWholeFile(tocPath, toc, error);
}

namespace {

// Only the text after the last dot counts, so "a.tar.GZ" matches "gz" but not "tar.gz". A listed
// extension that includes its dot never matches.
bool HasExtension(const std::string& name, const std::vector<std::string>& extensions) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = Folded(std::string_view(name).substr(dot + 1));
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const std::string& e) { return Folded(e) == ext; });
}

// Brings different spellings of one host path to the same text so they can be compared. The weak
// form also accepts paths that do not exist yet, as the output files may not on a first run.
std::string HostKey(const std::string& gamePath) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(platform::ResolvePath(gamePath), ec);
    return ec ? platform::ResolvePath(gamePath) : p.string();
}

// What stays the same through the recursion. It holds references to the caller's objects, so it
// must not outlive the PackWadFolder call.
struct PackJob {
    const WadPackOptions& options;
    WadWriter& writer;
    std::vector<std::string> skip;  // host paths of the archive's own files
    std::string& error;
};

bool PackFolder(PackJob& job, const std::string& hostFolder, const std::string& prefix) {
    FileUtil files;
    for (const std::string& name : platform::ListFolder(hostFolder)) {
        const std::string host = hostFolder + "/" + name;
        const std::string entry = prefix.empty() ? name : prefix + "\\" + name;
        // Stricter than AddFile, which only warns about such a path. Folders are tested too,
        // before they are entered.
        if (entry.size() > WadArchive::kMaxPath) {
            job.error = entry.substr(0, 64) + "...: path longer than 255 characters";
            return false;
        }
        // A folder reaches the archive only through the files in it, so an empty one leaves no
        // entry.
        if (platform::FolderExists(host)) {
            if (!PackFolder(job, host, entry)) return false;
            continue;
        }
        if (!platform::FileExists(host)) continue;
        if (std::find(job.skip.begin(), job.skip.end(), HostKey(host)) != job.skip.end()) continue;

        std::int32_t length = 0;
        std::unique_ptr<std::uint8_t[]> data(files.LoadWholeFile(host.c_str(), length));
        // No data with a length of zero is taken as an empty file; no data with any other length
        // is a failed read.
        if (!data && length != 0) {
            job.error = "cannot read " + host;
            return false;
        }
        std::span<const std::uint8_t> bytes(data.get(), data ? static_cast<std::size_t>(length) : 0);
        // `storeAll` outranks the extension list; files that match neither are compressed only
        // when that makes them smaller.
        WadStorage storage = job.options.storeAll || HasExtension(name, job.options.storedExtensions)
                                 ? WadStorage::Stored
                                 : WadStorage::Automatic;
        bool preload = !HasExtension(name, job.options.lazyExtensions);
        if (!job.writer.AddFile(entry, bytes, storage, preload, job.error)) return false;
    }
    return true;
}

}  // namespace

bool PackWadFolder(const std::string& folder, const std::string& outRoot, const WadPackOptions& options,
                   WadWriter& writer, std::string& error) {
    if (!platform::FolderExists(folder)) {
        error = "no folder " + folder;
        return false;
    }
    // The writer is not reset here, so entries it already holds go into the archive as well.
    const std::string library = outRoot + "/library";
    const std::string tocPath = library + "/wad.r2";
    const std::string dataPath = library + "/wad.r2f";
    PackJob job{options, writer, {}, error};
    // The temporary names are skipped too, so one left behind by an interrupted run is not packed.
    for (const std::string& own : {tocPath, dataPath, tocPath + ".tmp", dataPath + ".tmp"}) {
        job.skip.push_back(HostKey(own));
    }
    if (!PackFolder(job, folder, "")) return false;
    // The output folder is created only after every file was read and added, so a failure before
    // this changes nothing on disk.
    if (!platform::CreateFolders(library)) {
        error = "cannot create " + library;
        return false;
    }
    return writer.Write(tocPath, dataPath, error);
}

}  // namespace varnok
