/*
 * Splits a document image into header, name pool, value pool and node run, and checks that its
 * sizes and its name and string ids can be followed without leaving their part. ParseR2Image holds
 * the part sizes against the capacities before it takes the parts. CheckPool then records where
 * the entries of each pool start, and CheckNodes looks ids up in those records, so both pools have
 * to pass before the nodes are walked.
 */
#include "base/r2_image.h"

#include <vector>

#include "base/byte_io.h"
#include "base/r2_bytes.h"
#include "base/r2_node_buffer.h"
#include "base/r2_string_pool.h"

namespace varnok {
namespace {

// Entry starts of a pool, one flag per 4-byte step (entries are 4-aligned).
class EntryStarts {
public:
    // A negative id fails first, so the cast to an unsigned index cannot wrap. With entries at 0
    // and 12, id 12 passes through flag 3, 4 finds its flag unset and 6 is not a multiple of 4.
    bool Has(std::int64_t id) const {
        return id >= 0 && id % 4 == 0 && static_cast<std::size_t>(id / 4) < flags_.size() && flags_[id / 4];
    }
    void Mark(std::size_t id) { flags_[id / 4] = true; }
    void Resize(std::size_t bytes) { flags_.assign(bytes / 4 + 1, false); }

private:
    std::vector<bool> flags_;
};

bool CheckPool(std::span<const std::uint8_t> pool, EntryStarts& starts) {
    starts.Resize(pool.size());
    std::size_t offset = 0;
    while (offset < pool.size()) {
        if (pool.size() - offset < static_cast<std::size_t>(R2StringPool::kEntryHeaderBytes)) return false;
        const std::size_t size = r2bytes::LoadU16(pool.data() + offset + 4);
        // Twelve bytes hold the header, up to three characters and a zero. Refusing less keeps the
        // loop moving, and the bound on the rest keeps pool.size() - offset from wrapping in the
        // next round.
        if (size < 12 || size % 4 != 0 || size > pool.size() - offset) return false;
        // The last byte of an entry is its terminator or padding.
        if (pool[offset + size - 1] != 0) return false;
        starts.Mark(offset);
        offset += size;
    }
    return true;
}

bool IsValueType(std::int32_t type) {
    return type == r2::kTypeString || type == r2::kTypeBool || type == r2::kTypeInt ||
           type == r2::kTypeFloat || type == r2::kTypeFile;
}

struct OpenBlock {
    std::size_t endNode;  // offset of the block's end node
    std::int32_t nameId;
};

// Walks the run once with a stack of open blocks. In a run of 40 bytes the root at 0 puts its end
// node at 40 - 12 = 28, a value at 12 just fits its 16 bytes before that, and the end node at 28
// closes the root with pos at 40. An empty run passes, as no block is left open.
bool CheckNodes(std::span<const std::uint8_t> nodes, const EntryStarts& names, const EntryStarts& values) {
    const std::size_t n = nodes.size();
    std::vector<OpenBlock> open;
    std::size_t pos = 0;
    while (pos < n) {
        if (n - pos < static_cast<std::size_t>(r2::kBlockNodeBytes)) return false;
        const std::uint8_t* node = nodes.data() + pos;
        const std::int64_t size = r2bytes::LoadI32(node);
        const std::int32_t nameId = r2bytes::LoadI32(node + 4);
        const std::uint16_t flags = r2bytes::LoadU16(node + 8);
        const std::int32_t kind = flags & 7;
        const std::int32_t type = (flags >> 3) & 7;
        if (!names.Has(nameId)) return false;
        if (open.empty()) {
            // Only the root block stands outside a block, and it spans the run.
            if (pos != 0 || kind != r2::kKindBegin || size != static_cast<std::int64_t>(n)) return false;
        }
        // Where the innermost block's end node sits; children stay before it.
        const std::size_t limit = open.empty() ? n : open.back().endNode;
        switch (kind) {
            case r2::kKindValue: {
                if (!IsValueType(type) || size != r2::kValueNodeBytes) return false;
                // The loop head made sure of 12 bytes only, so this has to come before the payload
                // at node + 12 is read.
                if (limit < pos || limit - pos < static_cast<std::size_t>(r2::kValueNodeBytes)) return false;
                if (type == r2::kTypeString && !values.Has(r2bytes::LoadI32(node + 12))) return false;
                pos += r2::kValueNodeBytes;
                break;
            }
            case r2::kKindBegin: {
                if (type != r2::kTypeBlock || size < 2 * r2::kBlockNodeBytes || size % 4 != 0) return false;
                const std::size_t end = open.empty() ? n : limit;
                // A nested block has to finish no later than its parent's end node, so the
                // parent's endNode can still be reached after it.
                if (end < pos || static_cast<std::size_t>(size) > end - pos) return false;
                open.push_back({pos + static_cast<std::size_t>(size) - r2::kBlockNodeBytes, nameId});
                pos += r2::kBlockNodeBytes;
                break;
            }
            case r2::kKindEnd: {
                if (type != r2::kTypeBlock || size != r2::kBlockNodeBytes) return false;
                if (open.empty() || pos != open.back().endNode || nameId != open.back().nameId) return false;
                open.pop_back();
                pos += r2::kBlockNodeBytes;
                break;
            }
            default:
                return false;
        }
    }
    return open.empty();
}

// Part size from two header words; -1 when negative.
std::int64_t PartSize(std::uint32_t from, std::uint32_t to) {
    // Widening to 64 bits first makes a pair in the wrong order, such as 20 and 10, give -10
    // instead of a huge unsigned size.
    return static_cast<std::int64_t>(to) - static_cast<std::int64_t>(from);
}

}  // namespace

bool ParseR2Image(std::span<const std::uint8_t> image, const R2Capacities& capacities, R2ImageParts& parts) {
    ByteReader in(image);
    for (auto& word : parts.header) word = in.u32();
    if (!in.ok()) return false;
    const auto& h = parts.header;
    // Only the differences between the words count, as the parts are taken back to back after the
    // header: 20, 44, 56 and 96 give 24 name, 12 value and 40 node bytes.
    const std::int64_t nameBytes = PartSize(h[1], h[2]);
    const std::int64_t valueBytes = PartSize(h[2], h[3]);
    // An endOfNodes of 0 marks an empty document.
    const std::int64_t nodeBytes = h[4] == 0 ? 0 : PartSize(h[3], h[4]);
    if (nameBytes < 0 || valueBytes < 0 || nodeBytes < 0) return false;
    if (nameBytes > capacities.nameBytes || valueBytes > capacities.valueBytes ||
        nodeBytes > capacities.nodeBytes) {
        return false;
    }
    parts.names = in.view(static_cast<std::size_t>(nameBytes));
    parts.values = in.view(static_cast<std::size_t>(valueBytes));
    parts.nodes = in.view(static_cast<std::size_t>(nodeBytes));
    if (!in.ok()) return false;
    EntryStarts nameStarts;
    EntryStarts valueStarts;
    return CheckPool(parts.names, nameStarts) && CheckPool(parts.values, valueStarts) &&
           CheckNodes(parts.nodes, nameStarts, valueStarts);
}

}  // namespace varnok
