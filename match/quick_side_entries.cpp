// The end-of-match steps of a quick match state: player entries and lineup
// lists from the quick sheets, and the side totals recounted from them.

#include "match/quick_side.h"

namespace varnok {

// Packs the occupied slots of each sheet, in sheet order, into the record and the lineup list, so
// index k in both means the same player. The statsKey of an entry is left as it was. A second call
// finds no sheets and changes nothing.
void QuickSide::BuildPlayerEntries() {
    for (std::int32_t side = 0; side < 2; ++side) {
        const QuickTeamSheet* sheet = GetSheet(side);
        if (!sheet) continue;
        const std::int32_t n = sheet->CountStarters() + sheet->CountBench();
        record.SetEntryCount(side, n);
        auto& entries = record.Entries(side);
        std::vector<SheetEntry>& lineup = side == 0 ? homeLineup : awayLineup;
        lineup.clear();
        lineup.reserve(static_cast<std::size_t>(n));
        std::size_t k = 0;
        for (const QuickSheetEntry& from : sheet->entries) {
            if (!from.HoldsPlayer()) continue;
            QuickPlayerEntry& to = entries[k++];
            to.w1 = from.w1;
            to.w2 = from.w2;
            to.w3 = from.w3;
            to.w4 = from.w4;
            to.player = from.player;
            lineup.push_back(SheetEntry{from.PlayerRef(), from.position});
        }
    }
    home_.reset();
    away_.reset();
}

// Reads the lineup lists and player entries, so BuildPlayerEntries has to run first; with empty
// lists the six totals end at 0. Goals, corners, fouls and pass completion keep their values.
void QuickSide::TotalsFromPlayers() {
    using B = QuickSideBlock;
    using E = QuickSheetEntry;
    for (std::int32_t side = 0; side < 2; ++side) {
        B& block = record.Block(side);
        // Zeroed first because the loop below adds to them; the totals spread by the commits would
        // otherwise be counted on top.
        block.word0 = B::Shots::Set(block.word0, 0);
        block.word0 = B::ShotsOnTarget::Set(block.word0, 0);
        block.word0 = B::DeadShots::Set(block.word0, 0);
        block.word1 = B::SecondaryShots::Set(block.word1, 0);
        block.word1 = B::Passes::Set(block.word1, 0);
        block.word2 = B::Tackles::Set(block.word2, 0);
        const std::vector<SheetEntry>& lineup = Lineup(side);
        for (const SheetEntry& member : lineup) {
            if (!member.player.IsPlayer()) continue;
            const QuickPlayerEntry* entry = record.FindEntry(member.player);
            if (!entry) continue;
            block.word0 = B::Shots::Add(block.word0, static_cast<std::int32_t>(E::Shots::Get(entry->w2)));
            block.word0 = B::ShotsOnTarget::Add(block.word0,
                                                static_cast<std::int32_t>(E::ShotsOnTarget::Get(entry->w2)));
            block.word0 =
                B::DeadShots::Add(block.word0, static_cast<std::int32_t>(E::DeadShots::Get(entry->w3)));
            block.word1 = B::SecondaryShots::Add(
                block.word1, static_cast<std::int32_t>(E::SecondaryShots::Get(entry->w3)));
            block.word1 = B::Passes::Add(block.word1, static_cast<std::int32_t>(E::Passes::Get(entry->w1)));
            block.word2 = B::Tackles::Add(block.word2, static_cast<std::int32_t>(E::Tackles::Get(entry->w2)));
        }
        // Every goal needs a shot on target: the missing ones are credited
        // one each from the eleventh lineup player back to the second.
        std::int32_t missing =
            block.GoalCount() - static_cast<std::int32_t>(B::ShotsOnTarget::Get(block.word0));
        // A lineup of 14 gives index 10 and one of 9 gives 8; an empty one gives -1, and the loop
        // below does not run.
        const std::int32_t last =
            static_cast<std::int32_t>(lineup.size()) < 11 ? static_cast<std::int32_t>(lineup.size()) - 1 : 10;
        // One pass, so a player gains at most one. With 3 goals and 1 shot on target, 2 are
        // missing, and indexes 10 and 9 get one each if both have entries.
        for (std::int32_t i = last; i >= 1 && missing > 0; --i) {
            const SheetEntry& member = lineup[static_cast<std::size_t>(i)];
            if (!member.player.IsPlayer()) continue;
            QuickPlayerEntry* entry = record.FindEntry(member.player);
            if (!entry) continue;
            entry->w2 = E::ShotsOnTarget::Add(entry->w2, 1);
            block.word0 = B::ShotsOnTarget::Add(block.word0, 1);
            // Keeps shots from falling below shots on target: a player at 1 and 1 has 2 on target
            // after the credit, so his shots and the side's go up by one too.
            if (E::Shots::Get(entry->w2) < E::ShotsOnTarget::Get(entry->w2)) {
                entry->w2 = E::Shots::Add(entry->w2, 1);
                block.word0 = B::Shots::Add(block.word0, 1);
            }
            --missing;
        }
    }
}

}  // namespace varnok
