// wad-tool: packs a folder into the game's archive ("library\wad.r2" and
// "library\wad.r2f" below an output folder), lists an archive, and extracts
// one entry or all of them.
//
//   wad-tool pack <folder> <out-root> [--store=EXT,...] [--lazy=EXT,...] [--store-all]
//   wad-tool list <root>
//   wad-tool extract <root> <out-folder> [<entry-path>]
//
// <root> is the folder that holds library\wad.r2 and library\wad.r2f.

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/wad_archive.h"
#include "platform/file_limit.h"
#include "tools/lib/wad_catalog.h"
#include "tools/lib/wad_writer.h"

using namespace varnok;

namespace {

const char kHelp[] =
    "usage:\n"
    "  wad-tool pack <folder> <out-root> [--store=EXT,...] [--lazy=EXT,...] [--store-all]\n"
    "      Pack every file below <folder> into <out-root>/library/wad.r2 (table\n"
    "      of contents) and <out-root>/library/wad.r2f (data). Files are\n"
    "      compressed when that makes them smaller; --store keeps files with\n"
    "      these extensions uncompressed, --store-all keeps every file\n"
    "      uncompressed; --lazy clears the preload flag of files with these\n"
    "      extensions. The archive's own files are skipped, so <folder> and\n"
    "      <out-root> may be the same.\n"
    "  wad-tool list <root>\n"
    "      List the archive below <root>: path, size, stored size, compressed or\n"
    "      stored, preload or lazy.\n"
    "  wad-tool extract <root> <out-folder> [<entry-path>]\n"
    "      Write the entry <entry-path> (e.g. ASSETS\\WORLD\\CLUBS.BIN), or every\n"
    "      entry, below <out-folder>.\n"
    "  wad-tool --help\n";

// Cuts a comma list into extensions without their leading dot and drops empty items. ".png,wav,,"
// gives "png" and "wav".
std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // The bound includes the text's size: after a trailing comma start equals it and the last,
    // empty item is read and dropped. After the final item start becomes size + 1, which ends the
    // loop.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view item = text.substr(start, end - start);
        // Only one dot is removed, and the emptiness test comes after it, so an item of just "."
        // disappears as well.
        if (!item.empty() && item.front() == '.') item.remove_prefix(1);
        if (!item.empty()) items.emplace_back(item);
        start = end + 1;
    }
    return items;
}

// Returns 1 for work that failed; main returns 2 when the command itself is not understood.
int Fail(const std::string& message) {
    std::fprintf(stderr, "wad-tool: %s\n", message.c_str());
    return 1;
}

int Pack(int argc, char** argv) {
    // The count includes the program name and the word "pack", so 4 means both folders are there.
    // Options are read from argument 4 on and therefore must follow the folders.
    if (argc < 4) return Fail("pack needs <folder> and <out-root>");
    WadPackOptions options;
    for (int i = 4; i < argc; ++i) {
        std::string_view arg(argv[i]);
        // The numbers 8 and 7 below are the lengths of the prefixes "--store=" and "--lazy=". A
        // repeated option replaces the earlier list and does not add to it. "--store-all" cannot
        // match the first test, which needs the equals sign.
        if (arg.starts_with("--store="))
            options.storedExtensions = SplitList(arg.substr(8));
        else if (arg.starts_with("--lazy="))
            options.lazyExtensions = SplitList(arg.substr(7));
        else if (arg == "--store-all")
            options.storeAll = true;
        else
            return Fail("unknown option " + std::string(arg));
    }
    WadWriter writer;
    std::string error;
    bool ok = PackWadFolder(argv[2], argv[3], options, writer, error);
    // Warnings are shown before the result is tested, so they also appear beside the error of a
    // failed pack.
    for (const std::string& warning : writer.Warnings())
        std::fprintf(stderr, "wad-tool: warning: %s\n", warning.c_str());
    if (!ok) return Fail(error);
    std::printf("%d files, %lld bytes packed into %lld bytes\n", writer.FileCount(),
                static_cast<long long>(writer.BytesIn()), static_cast<long long>(writer.BytesStored()));
    return 0;
}

// Prints the reason itself when the archive does not open, so callers only return 1. The paths
// must be set before Open.
bool OpenArchive(WadArchive& archive, const std::string& root) {
    const std::string toc = root + "/library/wad.r2";
    const std::string data = root + "/library/wad.r2f";
    archive.SetPaths(toc.c_str(), data.c_str());
    std::int32_t code = archive.Open();
    if (code != WadArchive::kDone) {
        std::fprintf(stderr, "wad-tool: %s: %s\n", toc.c_str(), WadResultText(code));
        return false;
    }
    return true;
}

int List(const std::string& root) {
    WadArchive archive;
    if (!OpenArchive(archive, root)) return 1;
    std::int32_t refused = 0;
    std::vector<std::string> refusedPaths;
    int damaged = 0;
    // A damaged entry is listed with its reason and counted, and the listing goes on with the next
    // one. Fields are parted by tabs, so paths with blanks stay readable to a script.
    for (const WadListEntry& e : ListWadEntries(archive, &refused, &refusedPaths)) {
        if (e.code != WadArchive::kDone) {
            std::printf("%s\tDAMAGED: %s\n", e.path.c_str(), WadResultText(e.code));
            ++damaged;
            continue;
        }
        std::printf("%s\t%d\t%d\t%s\t%s\n", e.path.c_str(), e.size, e.storedSize,
                    e.compressed ? "compressed" : "stored", e.preload ? "preload" : "lazy");
    }
    for (const std::string& path : refusedPaths) {
        std::fprintf(stderr, "wad-tool: refused entry with an unsafe name or path: %s\n", path.c_str());
    }
    if (refused > 0) std::fprintf(stderr, "wad-tool: %d entries with unsafe names left out\n", refused);
    // One damaged or refused entry is enough for status 1, although the rest of the list was
    // printed.
    return damaged == 0 && refused == 0 ? 0 : 1;
}

int Extract(const std::string& root, const std::string& outFolder, const std::string& entry) {
    WadArchive archive;
    if (!OpenArchive(archive, root)) return 1;
    std::int32_t written = 0;
    std::string error;
    std::vector<std::string> refused;
    const bool ok = ExtractWadEntries(archive, outFolder, entry, written, error, &refused);
    // The refused paths are listed only when the whole archive is extracted; for a single entry
    // the error text has to tell the reason.
    if (entry.empty()) {
        for (const std::string& path : refused) {
            std::fprintf(stderr, "wad-tool: refused entry with an unsafe name or path: %s\n", path.c_str());
        }
    }
    if (!ok) return Fail(error);
    std::printf("%d files written\n", written);
    // Refused entries do not undo the others: the written count is printed first, then the status
    // becomes 1. With 3 refused the message is "3 entries refused, not written".
    if (entry.empty() && !refused.empty())
        return Fail(std::to_string(refused.size()) + " entries refused, not written");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    // Pack checks its own argument count and names what is missing. The other two commands need an
    // exact count here, and a wrong one falls through to the help text and status 2.
    if (argc >= 2 && std::strcmp(argv[1], "pack") == 0) return Pack(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "extract") == 0) {
        return Extract(argv[2], argv[3], argc == 5 ? argv[4] : "");
    }
    std::fputs(kHelp, stderr);
    return 2;
}
