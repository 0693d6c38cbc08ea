#pragma once
// What one quick match state knows about the two teams as wholes: each
// side's totals, goals with minutes, injuries and penalty kicks, the venue
// and attendance, and at the end of a match one player entry per player who
// took part. The working state's record is written by the projection; a
// window commit spreads it into the committed state's by the window's share
// of the match. It lives in memory only.

#include <array>
#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_field.h"

namespace varnok {

// A side's totals, three packed words:
//   word 0: 0-3 goals (committed, 0..8), 7-9 spare, 10-16 shots, 17-22 shots
//           on target, 23-27 dead shots, 28-31 penalties conceded
//   word 1: 0-5 corners, 6-10 secondary shot count, 11-20 passes, 21-27
//           average pass completion percent, 28-31 bookings
//   word 2: 0-9 tackles, 10-16 fouls, 17-19 sendings-off, 20-23 shoot-out
//           goals
struct QuickSideBlock {
    using Goals = PackedField<0, 4>;
    using Spare = PackedField<7, 3>;
    using Shots = PackedField<10, 7>;
    using ShotsOnTarget = PackedField<17, 6>;
    using DeadShots = PackedField<23, 5>;
    using PenaltiesConceded = PackedField<28, 4>;
    using Corners = PackedField<0, 6>;
    using SecondaryShots = PackedField<6, 5>;
    using Passes = PackedField<11, 10>;
    using PassCompletion = PackedField<21, 7>;
    using Bookings = PackedField<28, 4>;
    using Tackles = PackedField<0, 10>;
    using Fouls = PackedField<10, 7>;
    using SendingsOff = PackedField<17, 3>;
    using ShootOutGoals = PackedField<20, 4>;

    static constexpr std::int32_t kGoalSlots = 10;
    // Goals a side can commit (the 4-bit count stops here).
    static constexpr std::int32_t kMaxGoals = 8;
    static constexpr std::int32_t kInjuryRecords = 3;
    static constexpr std::int32_t kPenaltyRecords = 3;

    struct Goal {
        ObjectRef scorer;
        ObjectRef second;
        std::uint8_t penalty = 0;
        // 0 marks a free slot.
        std::int32_t minute = 0;
    };
    struct InjuryRecord {
        ObjectRef player;
        // 0 marks a free record.
        std::int32_t kind = 0;
        ObjectRef fouler;
        std::uint8_t minute = 0;
    };
    struct PenaltyKick {
        std::uint16_t taker = 0;
        std::uint8_t type = ObjectType::kPlayer;
        // 0 marks a free record.
        std::uint8_t minute = 0;
    };

    std::uint32_t word0 = 0;
    std::uint32_t word1 = 0;
    std::uint32_t word2 = 0;
    ObjectRef club;
    std::array<Goal, kGoalSlots> goals{};
    std::array<InjuryRecord, kInjuryRecords> injuries{};
    std::array<PenaltyKick, kPenaltyRecords> penalties{};

    std::int32_t GoalCount() const { return static_cast<std::int32_t>(Goals::Get(word0)); }
};

// A player's figures at the end of a match: the four words of his quick
// team sheet entry, his index and his statistics key.
struct QuickPlayerEntry {
    std::uint32_t w1 = 0;
    std::uint32_t w2 = 0;
    std::uint32_t w3 = 0;
    std::uint32_t w4 = 0;
    std::uint16_t player = 0;
    std::uint16_t statsKey = 0;
};

struct QuickRecordHeader {
    // A stadium reference.
    ObjectRef venue;
    std::uint32_t attendance = 0;
    // Word 1 receives the variable part of an attendance computed from the
    // ground; the others stay 0.
    std::array<std::uint32_t, 4> words{};
};

class QuickTeamRecord {
public:
    static constexpr std::int32_t kEntriesUsed = 16;

    // Zeroes both side blocks (clubs included), the venue and the header
    // words, and the used player entries; the entry counts stay.
    void Clear();
    // The same but keeps the side blocks' clubs and the venue.
    void ClearStatistics();
    // Stores n as the side's entry count when n > 0.
    void SetEntryCount(std::int32_t side, std::int32_t n);
    std::int32_t EntryCount(std::int32_t side) const { return side == 0 ? homeCount : awayCount; }

    // Side 0 is home, any other value away.
    std::array<QuickPlayerEntry, kEntriesUsed>& Entries(std::int32_t side) { return side == 0 ? home : away; }
    const std::array<QuickPlayerEntry, kEntriesUsed>& Entries(std::int32_t side) const {
        return side == 0 ? home : away;
    }
    QuickSideBlock& Block(std::int32_t side) { return side == 0 ? homeBlock : awayBlock; }
    const QuickSideBlock& Block(std::int32_t side) const { return side == 0 ? homeBlock : awayBlock; }
    QuickRecordHeader& Header() { return header; }

    // The first home entry within the home count whose index is the
    // reference's, else the first such away entry within the away count;
    // the type is not compared. Null for none.
    QuickPlayerEntry* FindEntry(ObjectRef player);
    // Adds the window from..to of `other`'s side totals at the share
    // (to - from) / matchLength (see the .cpp); goals, penalties conceded,
    // bookings, sendings-off and shoot-out goals are carried by the commit.
    void Spread(const QuickTeamRecord& other, std::int32_t from, std::int32_t to, std::int32_t matchLength);
    // Copies counts, blocks, header and the used entries.
    void Assign(const QuickTeamRecord& other) { *this = other; }

    std::int8_t homeCount = 0;
    std::int8_t awayCount = 0;
    QuickRecordHeader header;
    QuickSideBlock homeBlock;
    QuickSideBlock awayBlock;
    std::array<QuickPlayerEntry, kEntriesUsed> home{};
    std::array<QuickPlayerEntry, kEntriesUsed> away{};
};

}  // namespace varnok
