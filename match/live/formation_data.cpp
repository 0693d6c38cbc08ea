#include "match/live/formation_data.h"

#include <cstdlib>

#include "people/tactic.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// Record index by formation (1..7) and style variant (0..5); -1 none.
constexpr std::int8_t kRecordOf[7][6] = {
    {14, 12, 10, 13, 11, -1},  // 4-4-2
    {9, 8, 7, -1, -1, -1},     // 4-3-3
    {2, 1, 0, -1, -1, 3},      // 3-5-2
    {20, 19, 18, -1, -1, 21},  // 5-3-2
    {24, 23, 22, -1, -1, -1},  // 5-4-1
    {6, 5, 4, -1, -1, -1},     // 4-2-4
    {17, 16, 15, -1, -1, -1},  // 4-5-1
};

constexpr std::int32_t kMaskSide = 33;
std::uint8_t g_mask[kMaskSide][kMaskSide] = {};
std::int32_t g_maskSize = 0;

}  // namespace

std::int32_t FormationData::RecordIndexOfTactic(ObjectRef tactic) {
    if (tactic.IsNull() || tactic.type != kTacticRefType) return 0;
    const Tactic* t = refs::ToTactic(tactic);
    if (!t) return 0;
    const std::int32_t formation = t->FormationType();
    const std::int32_t variant = t->StyleVariant();
    if (formation < 1 || formation > 7 || variant < 0 || variant > 5) return 0;
    const std::int32_t index = kRecordOf[formation - 1][variant];
    return index < 0 ? 0 : index;
}

const FormationRecord* FormationData::RecordOfTactic(ObjectRef tactic) const {
    if (records_.empty()) return nullptr;
    const std::int32_t index = RecordIndexOfTactic(tactic);
    if (index >= RecordCount()) return nullptr;
    return &records_[static_cast<std::size_t>(index)];
}

std::int32_t FormationData::BackLineCount(ObjectRef tactic) const {
    const FormationRecord* r = RecordOfTactic(tactic);
    return r ? r->backLine : 0;
}

std::int32_t FormationData::MidfieldCount(ObjectRef tactic) const {
    const FormationRecord* r = RecordOfTactic(tactic);
    return r ? r->midfield : 0;
}

std::int32_t FormationData::ForwardCount(ObjectRef tactic) const {
    const FormationRecord* r = RecordOfTactic(tactic);
    return r ? r->forwards : 0;
}

std::int32_t BuildInfluenceMask(std::int32_t size) {
    std::int32_t n = size;
    if (n > 32) n = 31;
    if (n < 1) n = 1;
    if (n % 2 == 0) n -= 1;
    if (n == g_maskSize) return n;
    for (auto& row : g_mask) {
        for (std::uint8_t& cell : row) cell = 0;
    }
    g_maskSize = n;
    const std::int32_t h = n / 2;
    for (std::int32_t r = 0; r < kMaskSide; ++r) {
        for (std::int32_t c = 0; c < kMaskSide; ++c) {
            const std::int32_t dr = std::abs(r - 16);
            const std::int32_t dc = std::abs(c - 16);
            if (dr <= h && dc <= h && dr + dc <= h + 1) g_mask[r][c] = 1;
        }
    }
    return n;
}

std::uint8_t InfluenceMaskAt(std::int32_t row, std::int32_t column) {
    if (row < 0 || row >= kMaskSide || column < 0 || column >= kMaskSide) return 0;
    return g_mask[row][column];
}

}  // namespace varnok
