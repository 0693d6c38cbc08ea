#pragma once
// The formations the players' positioning reads: per tactic a record with
// the counts of its back line, midfield and forward line and the home cells
// of slots 1..10. The records are filled by the formation files' loader; a
// new live match starts with none, and every query then answers "no record"
// (line counts 0, no home cell for an outfield slot).
//
// Also the influence mask: the diamond-cornered square of fine cells a
// player reaches in one step, laid over the control grid.

#include <array>
#include <cstdint>
#include <vector>

#include "base/object_ref.h"
#include "match/live/match_vector.h"

namespace varnok {

struct FormationRecord {
    std::int32_t backLine = 0;
    std::int32_t midfield = 0;
    std::int32_t forwards = 0;
    std::array<PitchCell, 10> cells{};
};

class FormationData {
public:
    static constexpr std::int32_t kRecordCount = 25;

    // No records.
    void Clear() { records_.clear(); }
    // Installs the records in the formation files' order.
    void SetRecords(std::vector<FormationRecord> records) { records_ = std::move(records); }
    std::int32_t RecordCount() const { return static_cast<std::int32_t>(records_.size()); }

    // Record index 0..24 of a type-22 reference from its tactic's formation
    // and style variant; 0 for a null reference, another type or a pair
    // without a record.
    static std::int32_t RecordIndexOfTactic(ObjectRef tactic);
    // Null when there are no records or the index is not below their count.
    const FormationRecord* RecordOfTactic(ObjectRef tactic) const;
    std::int32_t BackLineCount(ObjectRef tactic) const;
    std::int32_t MidfieldCount(ObjectRef tactic) const;
    std::int32_t ForwardCount(ObjectRef tactic) const;

private:
    std::vector<FormationRecord> records_;
};

// Builds the mask for `size` (clamped to an odd 1..31) unless it is the
// size already built; answers the size used.
std::int32_t BuildInfluenceMask(std::int32_t size);
// Element (row, column) of the 33 x 33 mask; its centre is (16, 16).
std::uint8_t InfluenceMaskAt(std::int32_t row, std::int32_t column);

}  // namespace varnok
