#pragma once
// Listing and extracting the entries of an open archive (the archive tool and
// the tests use these). Only names that pass IsSafeWadName are handed out or
// written, so extracting never writes outside the folder it is given.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnok {

class WadArchive;

// One file entry of an archive.
struct WadListEntry {
    std::string path;             // folders and name joined with '\'
    std::int32_t size = 0;        // bytes after loading
    std::int32_t storedSize = 0;  // bytes in the data file
    bool compressed = false;
    bool preload = true;
    std::int32_t code = 0;  // 0, or the archive's code for a damaged entry
};

// Every file entry of an open archive, depth first in table order. Blocks
// with names that fail IsSafeWadName, and paths longer than 255 characters,
// are left out (with everything below them), counted in `refused` and named
// (as ShownWadPath gives them) in `refusedPaths`.
std::vector<WadListEntry> ListWadEntries(WadArchive& archive, std::int32_t* refused = nullptr,
                                         std::vector<std::string>* refusedPaths = nullptr);

// A path from a table of contents made fit to print: control bytes become \xHH.
std::string ShownWadPath(std::string_view path);

// Writes entries below the host folder `outFolder`, recreating their folders:
// the entry whose path equals `entryPath` ignoring case (either separator),
// or every entry when `entryPath` is empty. `written` counts the files
// written. False with `error` set on the first failure: an unknown entry, a
// damaged entry (named, before anything is allocated for it), a write error.
// Entries left out for unsafe names (as ListWadEntries) are named in
// `refusedPaths`; they are not a failure here, the caller decides.
bool ExtractWadEntries(WadArchive& archive, const std::string& outFolder, const std::string& entryPath,
                       std::int32_t& written, std::string& error,
                       std::vector<std::string>* refusedPaths = nullptr);

}  // namespace varnok
