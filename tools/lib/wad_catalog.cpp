/*
 * Walks the table of contents of an open archive depth first and either describes its file entries
 * or writes their bytes to the host disk. Listing and extracting share one recursive walk and
 * differ in the callback they hand it, which can end the walk early. Names are checked inside the
 * walk, before a callback sees the path, so the callbacks need no check of their own. Extraction
 * describes an entry first and reads its bytes only if that gave the done code.
 */
#include "tools/lib/wad_catalog.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/wad_archive.h"
#include "platform/path.h"

namespace varnok {
namespace {

using Visit = std::function<bool(const std::string& path, const R2Block& block)>;

// Calls `visit` for every file block below `folder` in table order; stops
// when it answers false. Returns false when stopped.
bool WalkFolder(WadArchive& archive, R2Block& folder, const std::string& prefix,
                std::vector<std::string>& refused, const Visit& visit) {
    const R2NodeBuffer& nodes = archive.Toc().Nodes();
    R2Block child;
    folder.FindBlock(2, child, nullptr);
    while (child.found != 0 && child.atEnd == 0) {
        // Nodes of other kinds are stepped over, neither visited nor refused.
        if (nodes.KindAt(child.node) == r2::kKindBegin) {
            const std::string name = child.GetName();
            const std::string path = prefix.empty() ? name : prefix + "\\" + name;
            // A refused folder is not entered, so it adds one name to `refused` however many files
            // lie below it. The length is that of the whole joined path, so a short name deep in
            // the tree can be refused too.
            if (!IsSafeWadName(name) || path.size() > WadArchive::kMaxPath) {
                refused.push_back(ShownWadPath(path));
            } else if (archive.IsFileBlock(child)) {
                if (!visit(path, child)) return false;
            } else {
                // Walked through a copy, because WalkFolder takes a non-const block and `child` is
                // still needed to step to the next one. A stop below is passed up through every
                // level.
                R2Block sub = child;
                if (!WalkFolder(archive, sub, path, refused, visit)) return false;
            }
        }
        R2Block next;
        child.FindBlock(1, next, nullptr);
        child = next;
    }
    return true;
}

bool Walk(WadArchive& archive, std::vector<std::string>& refused, const Visit& visit) {
    R2Block root;
    root.SetToRoot(archive.Toc());
    return WalkFolder(archive, root, "", refused, visit);
}

// The archive's code is recorded, not acted on: a listing shows a damaged entry, while WriteEntry
// turns the same code into an error.
WadListEntry Describe(WadArchive& archive, const std::string& path, const R2Block& block) {
    WadArchive::EntryInfo info;
    WadListEntry entry;
    entry.path = path;
    entry.code = archive.GetEntryInfo(block, info);
    entry.size = info.size;
    entry.storedSize = info.storedSize;
    entry.compressed = info.compressed != 0;
    entry.preload = info.preload != 0;
    return entry;
}

// Folds ASCII letters only and treats both separators as one, so "Data/A.TXT" equals "data\a.txt".
bool SamePath(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] == '/' ? '\\' : a[i];
        char y = b[i] == '/' ? '\\' : b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool WriteEntry(WadArchive& archive, const std::string& outFolder, const std::string& path,
                const R2Block& block, std::string& error) {
    WadListEntry entry = Describe(archive, path, block);
    // Sized only once the entry passed its checks (its size is then bounded
    // by the data file), never from a damaged entry's claim.
    std::vector<std::uint8_t> bytes;
    std::int32_t code = entry.code;
    // An empty entry skips the read, but an empty file is still created for it below.
    if (code == WadArchive::kDone && entry.size > 0) {
        bytes.resize(static_cast<std::size_t>(entry.size));
        code = archive.ReadEntry(block, bytes.data(), bytes.size());
    }
    if (code != WadArchive::kDone) {
        error = path + ": " + WadResultText(code);
        return false;
    }
    std::string host = outFolder + "/" + path;
    std::replace(host.begin(), host.end(), '\\', '/');
    const std::string parent = host.substr(0, host.rfind('/'));
    if (!platform::CreateFolders(parent)) {
        error = "cannot create " + parent;
        return false;
    }
    std::FILE* file = platform::OpenFile(host, "wb");
    bool ok = file != nullptr &&
              (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    // The file is closed even after a short write, and a failing close counts as a failed write
    // because buffered bytes may only reach the disk then.
    if (file != nullptr) ok = std::fclose(file) == 0 && ok;
    if (!ok) error = "cannot write " + host;
    return ok;
}

}  // namespace

std::vector<WadListEntry> ListWadEntries(WadArchive& archive, std::int32_t* refused,
                                         std::vector<std::string>* refusedPaths) {
    std::vector<WadListEntry> entries;
    std::vector<std::string> skipped;
    Walk(archive, skipped, [&](const std::string& path, const R2Block& block) {
        entries.push_back(Describe(archive, path, block));
        return true;
    });
    if (refused != nullptr) *refused = static_cast<std::int32_t>(skipped.size());
    if (refusedPaths != nullptr) *refusedPaths = std::move(skipped);
    return entries;
}

std::string ShownWadPath(std::string_view path) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : path) {
        // Through unsigned char, bytes from 0x80 up stay above the control range and pass
        // unchanged; a line feed becomes \x0a.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool ExtractWadEntries(WadArchive& archive, const std::string& outFolder, const std::string& entryPath,
                       std::int32_t& written, std::string& error, std::vector<std::string>* refusedPaths) {
    written = 0;
    std::vector<std::string> refused;
    bool failed = false;
    // The walk's result is not used: it also stops early once the single wanted entry is written,
    // so `failed` alone marks an error.
    Walk(archive, refused, [&](const std::string& path, const R2Block& block) {
        if (!entryPath.empty() && !SamePath(path, entryPath)) return true;
        if (!WriteEntry(archive, outFolder, path, block, error)) {
            failed = true;
            return false;
        }
        ++written;
        return entryPath.empty();
    });
    // After an early stop this names only the blocks refused up to that point.
    if (refusedPaths != nullptr) *refusedPaths = std::move(refused);
    if (failed) return false;
    if (!entryPath.empty() && written == 0) {
        error = "no entry " + entryPath + " in the archive";
        return false;
    }
    return true;
}

}  // namespace varnok
