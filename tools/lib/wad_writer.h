#pragma once
// Builds an archive: the table of contents (an r2 document, see wad_archive.h)
// and the data file, from files added one by one or from a whole folder.
//
// Entry paths are folders and a file name separated by '\' or '/'. Every
// component must pass IsSafeWadName, and two entries of one folder may not
// differ only in case (the archive finds names ignoring case). Entries the
// game's loader cannot reach are still written (they list and extract), and
// are named in Warnings(): a file at the top level, a folder name with a dot,
// a path longer than 255 characters.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/zip_stream.h"

namespace varnok {

class R2Tree;

// How an entry's bytes are kept.
enum class WadStorage {
    Automatic,  // compressed when that makes it smaller, else stored
    Compressed,
    Stored,
};

class WadWriter {
public:
    WadWriter();
    ~WadWriter();
    WadWriter(const WadWriter&) = delete;
    WadWriter& operator=(const WadWriter&) = delete;

    // Forgets every file added, as a new writer; the compressor is kept.
    void Reset();

    // Adds one file. False with `error` set (and nothing added) for an unsafe
    // path, a name clash, a file of 2 GiB or more, a data file that would pass
    // 4 GiB, or a failed compression.
    bool AddFile(std::string_view path, std::span<const std::uint8_t> bytes, WadStorage storage, bool preload,
                 std::string& error);

    // The two files' bytes. False with `error` set when the table of contents
    // does not fit the archive's capacities.
    bool Build(std::vector<std::uint8_t>& toc, std::vector<std::uint8_t>& data, std::string& error) const;
    // Writes them to two files (each through a temporary file and a rename).
    bool Write(const std::string& tocPath, const std::string& dataPath, std::string& error) const;

    std::int32_t FileCount() const { return fileCount_; }
    std::int64_t BytesIn() const { return bytesIn_; }
    std::int64_t BytesStored() const { return static_cast<std::int64_t>(data_.size()); }
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    struct Folder;
    bool WriteFolder(R2Tree& tree, const Folder& folder) const;

    std::unique_ptr<Folder> root_;
    std::vector<std::uint8_t> data_;
    std::vector<std::string> warnings_;
    std::int32_t fileCount_ = 0;
    std::int64_t bytesIn_ = 0;
    // Upper bounds of the table's node and name bytes (names counted once per
    // entry, though equal names share one pool entry).
    std::int64_t nodeBytes_ = 0;
    std::int64_t nameBytes_ = 0;
    // Compresses the files; set up on first use.
    ZipStream deflater_;
    bool deflaterReady_ = false;
};

// Which files of a packed folder are stored rather than compressed, and which
// are not preloaded, by extension (compared ignoring case, without the dot).
struct WadPackOptions {
    std::vector<std::string> storedExtensions;
    std::vector<std::string> lazyExtensions;
    bool storeAll = false;
};

// Packs every file below `folder` into `<outRoot>\library\wad.r2` and
// `<outRoot>\library\wad.r2f` (creating the library folder). The archive's
// own two files are left out when they lie inside the folder, so a data
// folder can be packed in place. `writer` receives the entries (for counts
// and warnings). False with `error` set on the first problem; files already
// present at the output are then left as they were.
bool PackWadFolder(const std::string& folder, const std::string& outRoot, const WadPackOptions& options,
                   WadWriter& writer, std::string& error);

}  // namespace varnok
