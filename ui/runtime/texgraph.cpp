/*
 * Counts how often textures are asked for by name, keeps the counts in a slot table ordered by
 * use, and stores that table in a small binary file. Open fills the table from the file or creates
 * an empty one, and only then do Find and Hit answer. Both reduce a name with NormaliseName first,
 * so different paths to one file name share an entry. Sort turns hit counts into ranks and
 * IsPreloadable compares a rank with preloadFraction, so a preload list is only as current as the
 * last Sort. Slots are numbered from 1; slot 0 stays unused.
 */
#include "ui/runtime/texgraph.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/byte_io.h"
#include "base/file_util.h"
#include "base/output_hooks.h"
#include "base/stable_sort.h"
#include "platform/file_read.h"
#include "platform/path.h"
#include "ui/runtime/ui_hash.h"

namespace varnok::ui {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Holding place for one file record, so that LoadBytes can check every record before it replaces
// the table. Rank and kind are absent because the file does not store them.
struct LoadedEntry {
    char name[cUI_TexGraph::kNameSize];
    std::int32_t hits;
    std::uint16_t width, height;
    std::uint32_t depth;
};

}  // namespace

std::string TexGraph::NormaliseName(const char* name) {
    if (!name) return {};
    const char* file = name;
    for (const char* p = name; *p; ++p) {
        if (*p == '\\' || *p == '/') file = p + 1;
    }
    std::string key(file);
    // Only the last dot counts: "Art/Logo.V2.TGA" becomes "logo.v2". Blanks are trimmed after this
    // cut, so "logo .tga" still gives "logo".
    const std::size_t dot = key.rfind('.');
    if (dot != std::string::npos) key.erase(dot);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t first = 0;
    while (first < key.size() && IsBlank(key[first])) ++first;
    std::size_t last = key.size();
    while (last > first && IsBlank(key[last - 1])) --last;
    key = key.substr(first, last - first);
    // Stored names hold 31 characters: a longer key is cut the same way so
    // that it finds its own entry again.
    if (key.size() > cUI_TexGraph::kNameSize - 1) key.resize(cUI_TexGraph::kNameSize - 1);
    return key;
}

void TexGraph::ClearTexGraph() {
    active_ = 0;
    preloadFraction = 0.0f;
    highestHits_ = 0.0f;
    // The qualified call is needed: Clear is overridden to call this method, so a plain Clear()
    // here would recurse without end.
    WorldTable<cUI_TexGraph>::Clear();
}

std::int32_t TexGraph::FreeSlot() const {
    cUI_TexGraph** slots = SlotArray();
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        if (!slots[i]) return i;
    }
    return kNoIndex;
}

// Walks the whole table, hashing each stored name again. The hash is a quick filter and the string
// comparison decides, so two names with the same hash stay apart.
cUI_TexGraph* TexGraph::Find(const char* name) {
    if (!active_ || !name || !name[0] || UsedCount() == 0) return nullptr;
    const std::string key = NormaliseName(name);
    const std::uint32_t hash = HashNameLow(key.c_str());
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        cUI_TexGraph* e = GetItem(i);
        if (e && HashNameLow(e->name) == hash && key == e->name) return e;
    }
    return nullptr;
}

cUI_TexGraph* TexGraph::Hit(const char* name, std::int32_t kind) {
    if (!active_ || !name || !name[0]) return nullptr;
    cUI_TexGraph* entry = Find(name);
    if (!entry) {
        const std::int32_t slot = AddAt(FreeSlot());
        if (slot == kNoIndex) return nullptr;  // every slot is taken
        entry = GetItem(slot);
        const std::string key = NormaliseName(name);
        // NormaliseName returns at most 31 characters, so the copy with its terminating zero fits
        // the 32-byte name.
        std::memcpy(entry->name, key.c_str(), key.size() + 1);
        // The kind is set only when the entry is made; a later hit with another kind leaves it
        // alone.
        entry->kind = kind;
    }
    ++entry->hits;
    return entry;
}

cUI_TexGraph* TexGraph::AddSystemTexture(const char* name, std::int32_t kind) {
    cUI_TexGraph* entry = Hit(name, kind);
    if (!entry) return nullptr;
    // Replaces the count instead of adding to it, then sorts so that the new rank applies at once.
    // Sort moves pointers and not entries, so `entry` stays valid although its slot number may
    // change.
    entry->hits = kSystemHits;
    Sort();
    return entry;
}

void TexGraph::Sort() {
    if (UsedCount() == 0) return;
    cUI_TexGraph** slots = SlotArray();
    // Slot 0 is left out. The sort is stable, so entries with equal hits keep their order. Any
    // slot number taken before this call may now name another entry.
    StableSort(slots + 1, static_cast<std::size_t>(SlotCount() - 1), [](cUI_TexGraph* a, cUI_TexGraph* b) {
        // Empty slots go last, and two empty slots compare as equal, which keeps the ordering
        // consistent.
        if (!a || !b) return a != nullptr && b == nullptr;
        return a->hits > b->hits;
    });
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        if (slots[i]) slots[i]->rank = i;
    }
}

std::int32_t TexGraph::IsPreloadable(const cUI_TexGraph* entry) const {
    const std::int32_t count = UsedCount();
    if (count <= 0) return 1;
    if (!entry) return 0;
    // With 200 entries and a fraction of 0.25, rank 49 gives 0.245 and passes, while rank 50 gives
    // exactly 0.25 and does not. A fraction of 0 accepts no entry.
    const float share = static_cast<float>(entry->rank) / static_cast<float>(count);
    return preloadFraction > share ? 1 : 0;
}

std::int32_t TexGraph::GetPreloadList(IndexList* list) {
    if (!list) return 0;
    std::int32_t count = 0;
    // The first pass only counts, so that the list can be sized once before the second pass fills
    // it. When nothing qualifies, the list is left untouched.
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const cUI_TexGraph* e = GetItem(i);
        if (e && IsPreloadable(e)) ++count;
    }
    if (count > 0 && !list->ResizeInts(count)) return 0;
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const cUI_TexGraph* e = GetItem(i);
        if (e && IsPreloadable(e)) list->Add(i);
    }
    return count;
}

void TexGraph::Report() {
    Sort();
    const std::string rule(66, '>');
    char line[160];
    WriteDebugLine(rule.c_str());
    std::snprintf(line, sizeof line, ">>>> TexGraph Report - with [%d] Textures", UsedCount());
    WriteDebugLine(line);
    WriteDebugLine(rule.c_str());
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const cUI_TexGraph* e = GetItem(i);
        if (!e) continue;
        std::snprintf(line, sizeof line, "Hits [%d] - Texture [%s][%d] [whd = %dx%dx%d] - %s", e->hits,
                      e->name, e->rank, e->width, e->height, static_cast<int>(e->depth),
                      IsPreloadable(e) ? "PRELOADABLE" : "NOT PRELOADABLE");
        WriteDebugLine(line);
    }
    WriteDebugLine(rule.c_str());
    WriteDebugLine(">>>>> End of Report");
    WriteDebugLine(rule.c_str());
}

std::int32_t TexGraph::Write(const char* fileName) {
    Sort();
    ByteWriter out;
    out.u8('T');
    out.u8('X');
    out.u8('G');
    out.u8(0);
    // The count must equal the number of records that follow, because LoadBytes rejects a file
    // with fewer. Three entries make 8 + 3 x 44 = 140 bytes.
    out.i32(UsedCount());
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const cUI_TexGraph* e = GetItem(i);
        if (!e) continue;
        out.fixedString(e->name, cUI_TexGraph::kNameSize);
        out.i32(e->hits);
        out.u16(e->width);
        out.u16(e->height);
        out.u32(e->depth);
    }
    // The file is opened only after all bytes are ready in memory; a short write then returns 0.
    std::FILE* file = FileUtil::Open(fileName, "wb");
    if (!file) return 0;
    const auto size = static_cast<std::int32_t>(out.size());
    const std::int32_t written = FileUtil::Write(out.data().data(), 1, size, file);
    FileUtil::CloseFile(file);
    return written == size ? 1 : 0;
}

std::int32_t TexGraph::LoadBytes(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    const std::uint8_t t = in.u8(), x = in.u8(), g = in.u8(), zero = in.u8();
    const std::int32_t count = in.i32();
    if (!in.ok() || t != 'T' || x != 'X' || g != 'G' || zero != 0) return 0;
    // The whole file is checked before the table is touched: a negative
    // count, fewer records than the count, or a name not terminated within
    // its 32 bytes rejects it.
    if (count < 0 || count > kMaxCapacity - kLoadSpare) return 0;
    // Dividing avoids an overflow that multiplying the count could cause: 100 bytes left hold 2
    // whole records, so a count of 3 fails. The test also comes before the vector is allocated, so
    // a wrong count cannot ask for a huge block.
    if (in.remaining() / kRecordBytes < static_cast<std::size_t>(count)) return 0;
    std::vector<LoadedEntry> entries(static_cast<std::size_t>(count));
    for (LoadedEntry& e : entries) {
        in.bytes(e.name, sizeof e.name);
        if (std::memchr(e.name, 0, sizeof e.name) == nullptr) return 0;
        e.hits = in.i32();
        e.width = in.u16();
        e.height = in.u16();
        e.depth = in.u32();
    }
    if (!in.ok()) return 0;
    if (Create(kTableName, count + kLoadSpare) != kTableOk) return 0;
    // Fetched after Create, since the slot array belongs to the table just created.
    cUI_TexGraph** slots = SlotArray();
    std::int32_t slot = 1;
    for (const LoadedEntry& e : entries) {
        if (AddAt(slot) == kNoIndex) {
            Clear();
            return 0;
        }
        cUI_TexGraph* entry = slots[slot++];
        std::memcpy(entry->name, e.name, sizeof e.name);
        entry->hits = e.hits;
        entry->width = e.width;
        entry->height = e.height;
        entry->depth = e.depth;
    }
    Sort();
    // Hit does not update this value, so it remains the highest count found at load time.
    highestHits_ = 0.0f;
    for (const LoadedEntry& e : entries) {
        if (static_cast<float>(e.hits) > highestHits_) highestHits_ = static_cast<float>(e.hits);
    }
    return 1;
}

std::int32_t TexGraph::Load(const char* fileName) {
    std::FILE* file = FileUtil::Open(fileName, "rb");
    if (!file) return 0;
    // The table is read, never more: bytes past the largest table the file
    // can hold are left unread, however long the file is.
    constexpr std::size_t kMaxTableBytes =
        kHeaderBytes + kRecordBytes * static_cast<std::size_t>(kMaxCapacity - kLoadSpare);
    std::vector<std::uint8_t> bytes;
    platform::ReadBounded(file, kMaxTableBytes, bytes);
    // The error state must be read before fclose, after which the stream may no longer be used.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) return 0;
    return LoadBytes(bytes);
}

std::string TexGraph::UserFilePath() {
    return platform::UserDataFolder() + "/texgph.bin";
}

std::int32_t TexGraph::Open(const char* fileName, std::int32_t /*capacity*/, std::int32_t create) {
    bool ready = fileName && Load(fileName);
    if (!ready) {
        if (!create) return 0;
        ready = Create(kTableName, kDefaultCapacity) == kTableOk;
    }
    if (!ready) return 0;
    // LoadBytes does not set this flag itself, so a table filled by Load alone is not made active
    // for Find and Hit.
    active_ = 1;
    return 1;
}

}  // namespace varnok::ui
