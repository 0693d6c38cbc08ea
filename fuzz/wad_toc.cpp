// Fuzzes the archive's table of contents and entry loading.
//
// Input: a mode byte, then
//  - mode even: a u32 table length, the table of contents image, and the
//    data file's bytes after it. Opening, listing, walking, counting and
//    reading every entry must give codes, never a crash or a bad read; an
//    entry that reads must fill exactly its size.
//  - mode odd: entries for the writer, each a name length byte, the name, a
//    u16 length, the bytes and a flags byte. Whatever the writer accepts must
//    load back byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/wad_archive.h"
#include "tools/lib/wad_catalog.h"
#include "tools/lib/wad_writer.h"

using namespace varnok;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void Walk(WadArchive& archive, const std::string& folder, int depth) {
    if (depth > 4) return;
    char name[WadArchive::kNameBufferSize] = "";
    int steps = 0;
    while (archive.NextEntryName(folder.c_str(), name) == WadArchive::kDone) {
        Check(++steps <= 100000);
        std::string path = folder + "\\" + name;
        archive.IsPreload(folder.c_str(), name);
        std::int32_t size = 0;
        if (archive.GetEntrySize(path.c_str(), &size) == WadArchive::kDone && size > 0 && size < (1 << 24)) {
            std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
            archive.ReadFile(path.c_str(), buffer.data(), buffer.size());
        }
        std::string sub = folder + "\\" + name;
        if (sub.size() < WadArchive::kMaxPath) Walk(archive, sub, depth + 1);
    }
    archive.CountEntries(folder.c_str(), nullptr);
    archive.CountEntries(folder.c_str(), "BIN");
}

void ReadTable(std::span<const std::uint8_t> input) {
    if (input.size() < 4) return;
    std::size_t tocSize =
        input[0] | (input[1] << 8) | (input[2] << 16) | (static_cast<std::size_t>(input[3]) << 24);
    input = input.subspan(4);
    if (tocSize > input.size()) tocSize = input.size();
    // One archive for every run: its table's buffers are reused, not remade.
    static WadArchive archive;
    archive.Close();
    if (archive.OpenFromMemory(input.first(tocSize), input.subspan(tocSize)) != WadArchive::kDone) return;

    std::int32_t refused = 0;
    for (const WadListEntry& entry : ListWadEntries(archive, &refused)) {
        Check(IsSafeWadName(entry.path.substr(entry.path.rfind('\\') + 1)));
        if (entry.code != WadArchive::kDone || entry.size <= 0 || entry.size >= (1 << 24)) continue;
        WadCacheEntry cache;
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(entry.size));
        if (archive.ReadFile(entry.path.c_str(), buffer.data(), buffer.size(), &cache) == WadArchive::kDone) {
            archive.ReadFile(entry.path.c_str(), buffer.data(), buffer.size(), &cache);
        }
    }
    Walk(archive, "\\", 0);
}

void WriteAndRead(std::span<const std::uint8_t> input) {
    struct Entry {
        std::string path;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Entry> accepted;
    // One writer for every run: its compressor is set up once.
    static WadWriter writer;
    writer.Reset();
    std::size_t at = 0;
    while (at < input.size() && accepted.size() < 64) {
        std::size_t nameLength = input[at++];
        if (at + nameLength + 3 > input.size()) break;
        std::string path(reinterpret_cast<const char*>(input.data() + at), nameLength);
        at += nameLength;
        std::size_t length = input[at] | (input[at + 1] << 8);
        at += 2;
        if (length > input.size() - at - 1) length = input.size() - at - 1;
        std::vector<std::uint8_t> bytes(input.begin() + static_cast<std::ptrdiff_t>(at),
                                        input.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        std::uint8_t flags = input[at++];
        WadStorage storage = flags % 3 == 0   ? WadStorage::Automatic
                             : flags % 3 == 1 ? WadStorage::Compressed
                                              : WadStorage::Stored;
        std::string error;
        if (writer.AddFile(path, bytes, storage, (flags & 4) != 0, error)) accepted.push_back({path, bytes});
    }
    std::vector<std::uint8_t> toc;
    std::vector<std::uint8_t> data;
    std::string error;
    Check(writer.Build(toc, data, error));
    static WadArchive archive;
    archive.Close();
    Check(archive.OpenFromMemory(toc, data) == WadArchive::kDone);
    std::int32_t refused = 0;
    Check(ListWadEntries(archive, &refused).size() == accepted.size());
    for (const Entry& entry : accepted) {
        // Loads reach an entry by a path with one kind of separator, folders
        // without dots, no ";1" (loads strip it), at most 255 characters.
        std::string path = entry.path;
        for (char& c : path) c = c == '/' ? '\\' : c;
        std::size_t cut = path.rfind('\\');
        bool reachable = cut != std::string::npos && path.size() <= WadArchive::kMaxPath &&
                         path.substr(0, cut).find('.') == std::string::npos &&
                         path.find(";1") == std::string::npos;
        if (!reachable || entry.bytes.empty()) continue;
        std::vector<std::uint8_t> buffer(entry.bytes.size());
        Check(archive.ReadFile(path.c_str(), buffer.data(), buffer.size()) == WadArchive::kDone);
        Check(buffer == entry.bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::span<const std::uint8_t> input(data + 1, size - 1);
    if (data[0] & 1)
        WriteAndRead(input);
    else
        ReadTable(input);
    return 0;
}
