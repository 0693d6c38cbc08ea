// The form table and the club rankings of a definition: two services that
// rank clubs rather than players.

#include <algorithm>
#include <array>

#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "people/club.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

constexpr const char* kFormTableName = "STATFORM";
constexpr std::uint32_t kFormMatches = 6;
constexpr std::int32_t kSortStandings = 1;
constexpr std::uint32_t kRoundPool = 17;
// The club ranking works in a local array of this many rows.
constexpr std::int32_t kRankRows = 50;

std::uint32_t GamesPlayed(const CompetitionTableRow& row) {
    return row.GamesPlayed();
}

// Adds the fixture's result to the club's form row while it holds fewer
// than six matches; a club without a row takes the first free slot.
void AddToForm(CompetitionTable& table, ObjectRef club, const Fixture& fixture,
               const Competition& competition) {
    std::int32_t slot = table.GetClubRowIndex(club);
    if (slot < 0) {
        // The club has no row yet. When no slot is free either, the result is dropped, so the
        // capacity bounds how many clubs are listed.
        slot = table.FirstFreeRow();
        if (slot < 0) return;
    }
    CompetitionTableRow* row = table.RowAt(slot);
    if (!row) return;
    // The id has to be in the row before the result is added: nothing else passed to
    // AddResultToRow tells which of the fixture's two clubs the row stands for.
    if (row->ClubId() == 0) row->SetClubId(club.index);
    if (GamesPlayed(*row) < kFormMatches)
        CompetitionTable::AddResultToRow(*row, competition, fixture.Result());
}

}  // namespace

std::int32_t CompetitionDefinition::BuildFormRows(CompetitionTable* table, std::int32_t capacity) const {
    if (!table || capacity <= 0) return 0;
    // Emptied and made anew before the checks on the running competition, so a caller that gets 0
    // from those does not find rows of an earlier definition.
    table->Clear();
    table->Create(kFormTableName, capacity);
    if (!HasRunningCompetition()) return 0;
    FixtureSystem* system = CurrentFixtureSystem();
    GameWorld* world = CurrentWorld();
    if (!system || !world) return 0;
    PackedDate from;
    from.SetFromMinutes(static_cast<std::uint32_t>(SeasonStart()));
    from.ClearTime();
    PackedDate cursor;
    world->Clock().GetDate(cursor);
    cursor.ClearTime();
    FixtureSystem::DayNode* day = system->FindDay(cursor);
    // Today need not have a day list, so the search steps back to the latest earlier one.
    // FindNearestDay would not do, as it may answer a later day.
    while (!day) {
        cursor.PreviousDay();
        if (cursor.IsBefore(from)) return 0;
        day = system->FindDay(cursor);
    }
    // Latest day first, so each club's row keeps its six latest matches.
    while (day && !cursor.IsBefore(from)) {
        for (FixtureList::Node* node = day->item->First(); node; node = node->next) {
            const Fixture& fixture = *node->item;
            const CompetitionDefinition* definition = fixture.GetDefinition();
            const Competition* competition = fixture.GetCompetition();
            if (definition != this || !competition || !fixture.IsPlayed() || fixture.HomeId() == 0 ||
                fixture.AwayId() == 0 || fixture.IsFriendly()) {
                continue;
            }
            AddToForm(*table, fixture.HomeRef(), fixture, *competition);
            AddToForm(*table, fixture.AwayRef(), fixture, *competition);
        }
        // The day lists are linked in date order, so prev is the next older day that has one. The
        // cursor follows it so that the loop can stop at the season start.
        day = day->prev;
        if (day) cursor = day->item->Date();
    }
    return 1;
}

CompetitionTable* CompetitionDefinitionTable::BuildFormTable(const std::int32_t* ids, std::int32_t count,
                                                             std::int32_t capacity) {
    // The table handed back stays owned by this object and the next valid call empties it, so a
    // caller must neither delete it nor keep the pointer across calls.
    if (!ids || count <= 0 || capacity <= 0) return nullptr;
    if (!formTable_) formTable_ = std::make_unique<CompetitionTable>();
    CompetitionTable& table = *formTable_;
    table.Clear();
    // Each definition starts its rows from an emptied table: callers ask
    // for one definition at a time.
    for (std::int32_t i = 0; i < count; ++i) {
        if (const CompetitionDefinition* d = Find(ids[i])) d->BuildFormRows(&table, capacity);
    }
    // A single row short of six matches makes the whole answer null. The club id is not looked at,
    // so a row without club or matches is short too.
    for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
        const CompetitionTableRow* row = table.RowAt(slot);
        if (row && GamesPlayed(*row) < kFormMatches) {
            table.Clear();
            return nullptr;
        }
    }
    table.Sort(kSortStandings);
    return &table;
}

// The mode picks value and order: 0 is team strength, highest first; 1 strength, lowest first; 2
// money, highest first; 3 and above money, lowest first. Each club found goes straight to its
// place among the best n, so no sort follows.
std::int32_t CompetitionDefinition::RankClubs(std::int32_t mode, DynArray<ListRow>* out,
                                              std::int32_t n) const {
    if (!out) return 0;
    // The local array holds 50 rows: a larger request is held to it.
    n = std::min(n, kRankRows);
    out->Release();
    if (out->ResizeRows(n) == 0) return 0;
    struct Ranked {
        ObjectRef club;
        std::int32_t value = 0;
    };
    std::array<Ranked, kRankRows> rows{};
    std::int32_t filled = 0;
    const bool highestFirst = mode == 0 || mode == 2;
    CompetitionSystem* system = CurrentCompetitionSystem();
    for (std::int32_t i = 1; system && i < system->SlotCount(); ++i) {
        Competition* competition = system->GetCompetition(i);
        if (!competition || competition->Definition().index != ref_.index ||
            competition->RoundType() == kRoundPool || competition->PlayAmount() == 0) {
            continue;
        }
        const CompetitionTable& table = competition->Table();
        for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
            const CompetitionTableRow* row = table.RowAt(slot);
            if (!row || row->ClubId() == 0) continue;
            const ObjectRef c(static_cast<std::uint16_t>(row->ClubId()), ObjectType::kClub);
            // A club can stand in several competitions of the definition. Searching only the rows
            // kept is enough: a club pushed out earlier is no better than the last row kept, so it
            // finds no place the second time either.
            if (std::any_of(rows.begin(), rows.end(), [&](const Ranked& r) { return r.club.Equals(c); }))
                continue;
            const Club* club = refs::ToClub(c);
            if (!club) continue;
            const std::int32_t v = mode <= 1 ? (club->TeamStrength() & 0xFF) : club->m_money;
            std::int32_t place = 0;
            // The comparison is strict, so a club of equal value goes behind the one found first.
            // With n 3, highest first, and 80, 70, 60 held, a 75 stops at place 1, 70 moves to
            // place 2 and 60 drops out.
            while (place < n && !rows[static_cast<std::size_t>(place)].club.IsNull() &&
                   !(highestFirst ? rows[static_cast<std::size_t>(place)].value < v
                                  : rows[static_cast<std::size_t>(place)].value > v)) {
                ++place;
            }
            if (place >= n) continue;
            for (std::int32_t k = n - 1; k > place; --k)
                rows[static_cast<std::size_t>(k)] = rows[static_cast<std::size_t>(k) - 1];
            rows[static_cast<std::size_t>(place)] = Ranked{c, v};
            if (filled < n) ++filled;
        }
    }
    for (std::int32_t i = 0; i < filled; ++i) {
        ListRow row;
        row.ref = rows[static_cast<std::size_t>(i)].club;
        // The key is unsigned: a negative amount of money wraps around and must be cast back by
        // the reader.
        row.keys[1] = static_cast<std::uint32_t>(rows[static_cast<std::size_t>(i)].value);
        out->Add(row);
    }
    return out->Count();
}

}  // namespace varnok
