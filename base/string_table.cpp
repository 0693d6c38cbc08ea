/*
 * Holds a block of NUL-terminated texts and a list of offsets into it, so that a text number leads
 * to its text. Both load paths clear the table, hand the raw bytes to Adopt and finish by checking
 * every offset once, which lets lookups return pointers without scanning. Problems do not stop a
 * load: they leave numbers without text and a message in loadError_.
 */
#include "base/string_table.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>

#include "base/byte_io.h"
#include "base/file_util.h"
#include "base/wad_archive.h"

namespace varnok {
namespace {

// Band 0 and bands 1..6 of AbilityBandText.
constexpr std::int32_t kBandTexts[] = {306, 151, 150, 149, 148, 147, 146};

// Loads one file through the archive (loose file first, game paths inside
// the data root), or, without an archive, the file at that path, taking at
// most `limit` bytes; empty when missing, empty or longer (`refused` then
// set).
std::vector<std::uint8_t> LoadBytes(WadArchive* archive, const char* path, std::size_t limit, bool& found,
                                    bool& refused) {
    std::int32_t size = 0;
    FileUtil files;
    std::unique_ptr<std::uint8_t[]> block(archive ? archive->LoadFile(path, size, nullptr, limit)
                                                  : files.LoadWholeFile(path, size, nullptr, limit));
    found = block != nullptr;
    // A null block with a size above the limit means refused for length; max keeps a negative size
    // from becoming a huge unsigned one.
    refused = !block && static_cast<std::size_t>(std::max(size, 0)) > limit;
    if (!block) return {};
    return std::vector<std::uint8_t>(block.get(), block.get() + size);
}

}  // namespace

// Returns 0 only when a table is already loaded, which then stays as it is. A result of 1 does not
// mean the files were found; loadError_ tells that.
std::int32_t StringTable::Load(const char* sinPath, std::uint8_t preallocate, WadArchive* archive) {
    if (loaded_) return 0;
    Release();
    // Set after Release, which zeroes it, and before Adopt, which reads it.
    preallocate_ = preallocate;

    char sofPath[FileUtil::kPathBufferSize] = {};
    bool haveSofPath =
        sinPath && FileUtil::CopyPath(sinPath, sofPath) && FileUtil::ReplaceExtension(sofPath, "SOF") == 1;

    bool sinFound = false;
    bool sofFound = false;
    bool sinRefused = false;
    bool sofRefused = false;
    std::vector<std::uint8_t> sof =
        haveSofPath ? LoadBytes(archive, sofPath, kMaxOffsetFileBytes, sofFound, sofRefused)
                    : std::vector<std::uint8_t>();
    // The offset file is read first because its count of numbers, four bytes each, bounds the text
    // file's length. Without one the bound for kMaxNumbers applies.
    const std::size_t numbers = sofFound ? sof.size() / 4 : kMaxNumbers;
    std::vector<std::uint8_t> sin =
        sinPath ? LoadBytes(archive, sinPath, MaxTextFileBytes(numbers), sinFound, sinRefused)
                : std::vector<std::uint8_t>();

    Adopt(sin, sof);
    // Replaces whatever Adopt recorded: with no text file every offset is refused, and the missing
    // file is the cause worth reporting.
    if (!sinFound) {
        loadError_ = std::string(sinRefused ? "text file longer than its offsets allow: "
                                            : "text file missing or empty: ") +
                     (sinPath ? sinPath : "(no path)");
    } else if (!sofFound) {
        loadError_ = !haveSofPath ? std::string("no offset file can be named for ") + sinPath
                     : sofRefused ? std::string("offset file longer than 65536 numbers: ") + sofPath
                                  : std::string("offset file missing or empty: ") + sofPath;
    }
    return 1;
}

std::int32_t StringTable::LoadFromMemory(std::span<const std::uint8_t> sin, std::span<const std::uint8_t> sof,
                                         std::uint8_t preallocate) {
    if (loaded_) return 0;
    Release();
    preallocate_ = preallocate;
    Adopt(sin, sof);
    return 1;
}

void StringTable::Adopt(std::span<const std::uint8_t> sin, std::span<const std::uint8_t> sof) {
    constexpr std::size_t kLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (preallocate_) {
        texts_.reserve(kPreallocTextBytes);
        offsets_.reserve(kPreallocOffsetBytes / 4);
    }
    // Sizes are kept as 32-bit signed values, so a longer input is left out and its part stays
    // empty.
    if (sin.size() <= kLimit) texts_.assign(sin.begin(), sin.end());
    if (sof.size() <= kLimit) {
        ByteReader reader(sof);
        // Only whole numbers count: 10 bytes give 2 offsets.
        offsets_.resize(sof.size() / 4);
        for (std::uint32_t& offset : offsets_) offset = reader.u32();
        offsetsSize_ = static_cast<std::int32_t>(sof.size());
    }
    textsSize_ = static_cast<std::int32_t>(texts_.size());
    count_ = static_cast<std::int32_t>(offsets_.size());
    loaded_ = 1;
    if (sof.size() % 4 != 0) {
        loadError_ = "offset file size " + std::to_string(sof.size()) +
                     " is not a multiple of 4; its last bytes are ignored";
    }
    ValidateOffsets();
}

void StringTable::ValidateOffsets() {
    // A text starting at k ends inside the block exactly when some NUL lies at
    // or after k: when k is below `end`, one past the block's last NUL.
    std::size_t end = texts_.size();
    while (end > 0 && texts_[end - 1] != '\0') --end;
    // For the five bytes "ab", NUL, "cd", end is 3: offsets 0 to 2 pass, 3 starts an unterminated
    // text and 5 lies outside.
    for (std::size_t id = 0; id < offsets_.size(); ++id) {
        std::uint32_t offset = offsets_[id];
        if (offset < end) continue;
        // Only the first refusal is described, and an earlier message about the offset file's size
        // is kept; refused_ still counts them all.
        if (refused_ == 0 && loadError_.empty()) {
            loadError_ = "text " + std::to_string(id) + " refused: offset " + std::to_string(offset) +
                         (offset >= texts_.size() ? " lies outside the "
                                                  : " starts a text that runs past the end of the ") +
                         std::to_string(texts_.size()) + "-byte text file";
        }
        offsets_[id] = kRefusedOffset;
        ++refused_;
    }
}

// The pointer leads into the table's own block and is valid until Release. Null answers a number
// out of range or a refused offset.
const char* StringTable::GetString(std::int32_t id) const {
    if (id < 0 || id >= count_) return nullptr;
    std::uint32_t offset = offsets_[static_cast<std::size_t>(id)];
    if (offset == kRefusedOffset) return nullptr;
    return texts_.data() + offset;
}

std::uint64_t StringTable::TotalTextBytes() const {
    // run[k]: length of the text starting at byte k (bytes before its NUL).
    std::vector<std::uint32_t> run(texts_.size() + 1, 0);
    // Walking backwards finds all lengths in one pass, however many offsets share or overlap a
    // text. "ab", NUL, "c", NUL gives 2, 1, 0, 1, 0, so offsets 0, 1 and 3 total 4. The extra last
    // entry serves run[k + 1] at the final byte.
    for (std::size_t k = texts_.size(); k-- > 0;) run[k] = texts_[k] == '\0' ? 0 : run[k + 1] + 1;
    std::uint64_t total = 0;
    for (std::uint32_t offset : offsets_) {
        if (offset != kRefusedOffset) total += run[offset];
    }
    return total;
}

const char* StringTable::AbilityBandText(std::int32_t band) const {
    if (band < 0 || band >= static_cast<std::int32_t>(std::size(kBandTexts))) return nullptr;
    return GetString(kBandTexts[band]);
}

// Swapping with empty vectors gives the memory back, where clear would keep the capacity.
void StringTable::Release() {
    std::vector<char>().swap(texts_);
    std::vector<std::uint32_t>().swap(offsets_);
    preallocate_ = 0;
    loaded_ = 0;
    count_ = 0;
    textsSize_ = 0;
    offsetsSize_ = 0;
    refused_ = 0;
    loadError_.clear();
}

}  // namespace varnok
