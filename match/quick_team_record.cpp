/*
 * Resets a match state's team record, looks up player entries in it and adds a projection's window
 * to its side totals. The entry counts bound the lookup and survive both clearing methods, so
 * zeroed entries stay within reach until a new count is stored. Spread weights its totals by a
 * single share of the match.
 */
#include "match/quick_team_record.h"

#include "match/quick_share.h"

namespace varnok {

void QuickTeamRecord::Clear() {
    homeBlock = QuickSideBlock{};
    awayBlock = QuickSideBlock{};
    header = QuickRecordHeader{};
    home = {};
    away = {};
}

void QuickTeamRecord::ClearStatistics() {
    // Saved before Clear wipes the blocks and the header; the attendance is not saved and goes
    // back to 0.
    const ObjectRef homeClub = homeBlock.club;
    const ObjectRef awayClub = awayBlock.club;
    const ObjectRef venue = header.venue;
    Clear();
    homeBlock.club = homeClub;
    awayBlock.club = awayClub;
    header.venue = venue;
}

void QuickTeamRecord::SetEntryCount(std::int32_t side, std::int32_t n) {
    if (n <= 0) return;
    (side == 0 ? homeCount : awayCount) = static_cast<std::int8_t>(n);
}

QuickPlayerEntry* QuickTeamRecord::FindEntry(ObjectRef player) {
    for (std::int32_t side = 0; side < 2; ++side) {
        const std::int32_t count = EntryCount(side);
        auto& entries = Entries(side);
        // The second bound keeps the search inside the array whatever the stored count.
        for (std::int32_t i = 0; i < count && i < kEntriesUsed; ++i) {
            if (entries[static_cast<std::size_t>(i)].player == player.index)
                return &entries[static_cast<std::size_t>(i)];
        }
    }
    return nullptr;
}

void QuickTeamRecord::Spread(const QuickTeamRecord& other, std::int32_t from, std::int32_t to,
                             std::int32_t matchLength) {
    using B = QuickSideBlock;
    const float x = WindowShare(from, to, matchLength);
    for (std::int32_t side = 0; side < 2; ++side) {
        B& mine = Block(side);
        const B& theirs = other.Block(side);
        AddWindowShare<B::SecondaryShots>(mine.word1, theirs.word1, x, false);
        AddWindowShare<B::Corners>(mine.word1, theirs.word1, x, false);
        AddWindowShare<B::Passes>(mine.word1, theirs.word1, x, false);
        // This is an average, yet shares still suit it: 78 percent over windows 0..30 and 30..90
        // of 90 adds 26 and 52, which is 78 again, rounding aside.
        AddWindowShare<B::PassCompletion>(mine.word1, theirs.word1, x, false);
        AddWindowShare<B::Shots>(mine.word0, theirs.word0, x, false);
        AddWindowShare<B::ShotsOnTarget>(mine.word0, theirs.word0, x, false);
        AddWindowShare<B::DeadShots>(mine.word0, theirs.word0, x, false);
        AddWindowShare<B::Spare>(mine.word0, theirs.word0, x, false);
        AddWindowShare<B::Tackles>(mine.word2, theirs.word2, x, false);
        AddWindowShare<B::Fouls>(mine.word2, theirs.word2, x, true);
    }
}

}  // namespace varnok
