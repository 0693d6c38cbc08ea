/*
 * Lists the files of a WAD archive and writes them to disk. Both public functions run one
 * recursive walk from the root of the archive's tree and give it a callback that receives a file's
 * block and its full path, joined with backslashes. Listing gathers a description of each visited
 * file, while extraction reads the bytes and writes them below an output folder. A callback
 * answering false ends the whole walk, which extraction uses both on a failure and once a single
 * requested entry is written.
 */
#include "base/wad_catalog.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/wad_archive.h"
#include "platform/path.h"

namespace varnok {
namespace {

using Visit = std::function<bool(const std::string& path, const R2Block& block)>;

// Calls `visit` for every file block below `folder` in table order; stops
// when it answers false. Returns false when stopped.
bool WalkFolder(WadArchive& archive, R2Block& folder, const std::string& prefix, std::int32_t& refused,
                const Visit& visit) {
    const R2NodeBuffer& nodes = archive.Toc().Nodes();
    R2Block child;
    folder.FindBlock(2, child, nullptr);
    while (child.found != 0 && child.atEnd == 0) {
        if (nodes.KindAt(child.node) == r2::kKindBegin) {
            const std::string name = child.GetName();
            const std::string path = prefix.empty() ? name : prefix + "\\" + name;
            if (!IsSafeWadName(name) || path.size() > WadArchive::kMaxPath) {
                // A refused folder counts once, and nothing below it is visited or counted.
                ++refused;
            } else if (archive.IsFileBlock(child)) {
                if (!visit(path, child)) return false;
            } else {
                // The recursion gets a copy, so `child` still marks this folder when the loop
                // steps on from it.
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

bool Walk(WadArchive& archive, std::int32_t& refused, const Visit& visit) {
    R2Block root;
    root.SetToRoot(archive.Toc());
    return WalkFolder(archive, root, "", refused, visit);
}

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

// Ignores the case of ASCII letters and treats both slashes alike, so "Data/A.TXT" matches
// "data\a.txt".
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

bool WriteEntry(WadArchive& archive, const std::string& outFolder, const std::string& path, const R2Block& block,
                std::string& error) {
    WadListEntry entry = Describe(archive, path, block);
    // A negative size would turn into a huge unsigned count, so it is clamped to 0.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(entry.size, 0)));
    std::int32_t code = entry.code;
    // An empty entry is not read and still ends as an empty file.
    if (code == WadArchive::kDone && entry.size > 0) code = archive.ReadEntry(block, bytes.data(), bytes.size());
    if (code != WadArchive::kDone) {
        error = path + ": " + WadResultText(code);
        return false;
    }
    std::string host = outFolder + "/" + path;
    std::replace(host.begin(), host.end(), '\\', '/');
    // A slash was inserted above, so one is found: "out" and "a\b.txt" give "out/a/b.txt" and the
    // parent "out/a".
    const std::string parent = host.substr(0, host.rfind('/'));
    if (!platform::CreateFolders(parent)) {
        error = "cannot create " + parent;
        return false;
    }
    std::FILE* file = platform::OpenFile(host, "wb");
    bool ok = file != nullptr && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    // Closing flushes buffered bytes and can fail, so its result counts too; it stands first so
    // that a failed write cannot skip it.
    if (file != nullptr) ok = std::fclose(file) == 0 && ok;
    if (!ok) error = "cannot write " + host;
    return ok;
}

}  // namespace

std::vector<WadListEntry> ListWadEntries(WadArchive& archive, std::int32_t* refused) {
    std::vector<WadListEntry> entries;
    std::int32_t skipped = 0;
    Walk(archive, skipped, [&](const std::string& path, const R2Block& block) {
        // An entry whose information could not be read stays in the list, marked by its code.
        entries.push_back(Describe(archive, path, block));
        return true;
    });
    if (refused != nullptr) *refused = skipped;
    return entries;
}

bool ExtractWadEntries(WadArchive& archive, const std::string& outFolder, const std::string& entryPath,
                       std::int32_t& written, std::string& error) {
    written = 0;
    std::int32_t refused = 0;
    bool failed = false;
    // The walk's own answer is ignored because false also follows a successful single extraction;
    // `failed` tells the two apart.
    Walk(archive, refused, [&](const std::string& path, const R2Block& block) {
        if (!entryPath.empty() && !SamePath(path, entryPath)) return true;
        if (!WriteEntry(archive, outFolder, path, block, error)) {
            failed = true;
            return false;
        }
        ++written;
        return entryPath.empty();
    });
    if (failed) return false;
    if (!entryPath.empty() && written == 0) {
        error = "no entry " + entryPath + " in the archive";
        return false;
    }
    return true;
}

}  // namespace varnok
