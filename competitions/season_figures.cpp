/*
 * Condenses a season into result counts, cup winners and league form tables, and keeps the last
 * season's set in the save. The gatherers walk the world's played fixtures and active definitions,
 * so they see only what these hold at the time of the call, and they return the figures without
 * storing them. The definition table holds the kept set, which the save and load functions take
 * from it and put back. Writer and reader must agree field by field, since the data carries
 * lengths but no field names.
 */
#include "competitions/season_figures.h"

#include <utility>

#include "base/byte_io.h"
#include "base/world_table.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/competition_table_row.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"
#include "world/save_pieces.h"

namespace varnok {

namespace {

// Every played fixture of the fixture system, in day and list order.
template <typename Fn>
void ForEachPlayedFixture(const GameWorld& world, Fn&& fn) {
    // Without a fixture system the callback is never run, so the gatherers return zero counts or
    // an empty list.
    const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
    if (!fixtures) return;
    for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day; day = day->next) {
        for (const FixtureList::Node* node = day->item->First(); node; node = node->next) {
            if (node->item->IsPlayed()) fn(*node->item);
        }
    }
}

// A form table holds at most this many rows.
constexpr std::int32_t kFormCapacity = 100;

constexpr const char* kLastSeasonChunk = "LASTSEASON";
// The seven result counts, then the two list lengths.
constexpr std::size_t kResultBytes = 7 * 4;
// Size of one stored entry, used to check a count before reading: two references of 4 bytes here,
// and below one reference, 4 bytes of points and four single bytes.
constexpr std::size_t kCupWinnerBytes = 8;
constexpr std::size_t kFormRowBytes = 12;
// The chunk header counts its bytes in 16 bits.
constexpr std::size_t kMostBytes = 0xFFFF;

}  // namespace

// Exactly one of homeWins, draws and awayWins grows per call, so together they equal matches. A
// 2-2 adds 4 goals and one draw; extra time and shootouts are counted on top of that.
void SeasonResults::Add(const Fixture& fixture) {
    const std::int32_t h = fixture.Goals(Fixture::kHome);
    const std::int32_t a = fixture.Goals(Fixture::kAway);
    ++matches;
    goals += h + a;
    homeWins += h > a ? 1 : 0;
    draws += h == a ? 1 : 0;
    awayWins += h < a ? 1 : 0;
    extraTime += fixture.Report().ExtraTimePlayed() ? 1 : 0;
    shootouts += fixture.Report().ShootoutPlayed() ? 1 : 0;
}

SeasonResults GatherSeasonResults(const GameWorld& world) {
    SeasonResults results;
    ForEachPlayedFixture(world, [&](const Fixture& fixture) { results.Add(fixture); });
    return results;
}

// Gives one entry per played fixture of a final round that has a winner, in the order of the
// fixture days.
std::vector<CupWinner> GatherCupWinners(const GameWorld& world) {
    std::vector<CupWinner> winners;
    ForEachPlayedFixture(world, [&](const Fixture& fixture) {
        const Competition* c = fixture.GetCompetition();
        // Leaves only the callback, so the walk goes on with the next fixture.
        if (!c || c->RoundType() != kFinalRoundType) return;
        const ObjectRef winner = fixture.GetWinner();
        if (!winner.IsNull()) winners.push_back({c->GetRef(), winner});
    });
    return winners;
}

// complete tells a table that could not be built from one that was built without rows; both leave
// the rows empty.
LeagueForm GatherLeagueForm(CompetitionDefinitionTable& table, const CompetitionDefinition& definition) {
    LeagueForm form;
    form.definition = definition.Id();
    const std::int32_t ids[1] = {definition.Id()};
    if (const CompetitionTable* built = table.BuildFormTable(ids, 1, kFormCapacity)) {
        form.complete = true;
        // Slots count from 1 and may be empty, hence the start value and the null test.
        for (std::int32_t slot = 1; slot < built->SlotCount(); ++slot) {
            const CompetitionTableRow* row = built->RowAt(slot);
            if (row) form.rows.push_back({row->Club(), row->Points(), row->Won(), row->Drawn(), row->Lost()});
        }
    }
    return form;
}

std::vector<LeagueForm> GatherLeagueForms(const GameWorld& world, CompetitionDefinitionTable& table) {
    std::vector<LeagueForm> forms;
    // The definitions must be this world's own; for another table the list stays empty rather than
    // mixing two worlds.
    if (&table != &world.Definitions()) return forms;
    for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
        const CompetitionDefinition* d = table.GetItem(i);
        if (d && d->IsActive() && d->IsLeague() && d->HasAwardLists())
            forms.push_back(GatherLeagueForm(table, *d));
    }
    return forms;
}

SeasonFigures GatherSeasonFigures(const GameWorld& world, CompetitionDefinitionTable& table) {
    SeasonFigures figures;
    figures.results = GatherSeasonResults(world);
    figures.cupWinners = GatherCupWinners(world);
    figures.forms = GatherLeagueForms(world, table);
    return figures;
}

// The layout is seven 32-bit counts, then both lists, each behind a 16-bit length. With 3 cup
// winners and one league of 20 rows that is 28 + 2 + 24 + 2 + 6 + 240 = 302 bytes.
void WriteSeasonFigures(const SeasonFigures& figures, ByteWriter& out) {
    const SeasonResults& r = figures.results;
    for (std::int64_t count : {r.matches, r.goals, r.homeWins, r.draws, r.awayWins, r.extraTime, r.shootouts})
        out.u32(static_cast<std::uint32_t>(count));
    out.u16(static_cast<std::uint16_t>(figures.cupWinners.size()));
    for (const CupWinner& winner : figures.cupWinners) {
        winner.competition.WriteSlot(out);
        winner.club.WriteSlot(out);
    }
    out.u16(static_cast<std::uint16_t>(figures.forms.size()));
    for (const LeagueForm& form : figures.forms) {
        out.u16(static_cast<std::uint16_t>(form.definition));
        out.u8(form.complete ? 1 : 0);
        // A filler byte, which the reader must skip in the same place, as with the one closing
        // each row.
        out.u8(0);
        out.u16(static_cast<std::uint16_t>(form.rows.size()));
        for (const ClubFormRow& row : form.rows) {
            row.club.WriteSlot(out);
            out.u32(row.points);
            out.u8(static_cast<std::uint8_t>(row.won));
            out.u8(static_cast<std::uint8_t>(row.drawn));
            out.u8(static_cast<std::uint8_t>(row.lost));
            out.u8(0);
        }
    }
}

// Appends to the lists it is given, so it needs fresh figures. On false they may be partly filled
// and should be dropped.
bool ReadSeasonFigures(ByteReader& in, SeasonFigures& figures) {
    SeasonResults& r = figures.results;
    for (std::int64_t* count :
         {&r.matches, &r.goals, &r.homeWins, &r.draws, &r.awayWins, &r.extraTime, &r.shootouts})
        *count = in.u32();
    const std::uint16_t winners = in.u16();
    // The length is checked against the bytes left before the loop: 3 winners need 24. A damaged
    // length is thus refused before any entry is read.
    if (!in.ok() || in.remaining() < winners * kCupWinnerBytes) return false;
    for (std::uint16_t i = 0; i < winners; ++i) {
        CupWinner winner;
        winner.competition = ObjectRef::ReadSlot(in);
        winner.club = ObjectRef::ReadSlot(in);
        figures.cupWinners.push_back(winner);
    }
    const std::uint16_t leagues = in.u16();
    for (std::uint16_t i = 0; i < leagues && in.ok(); ++i) {
        LeagueForm form;
        form.definition = in.u16();
        form.complete = in.u8() != 0;
        in.u8();
        const std::uint16_t rows = in.u16();
        if (!in.ok() || in.remaining() < rows * kFormRowBytes) return false;
        for (std::uint16_t k = 0; k < rows; ++k) {
            ClubFormRow row;
            row.club = ObjectRef::ReadSlot(in);
            row.points = in.u32();
            row.won = in.u8();
            row.drawn = in.u8();
            row.lost = in.u8();
            in.u8();
            form.rows.push_back(row);
        }
        figures.forms.push_back(std::move(form));
    }
    // Bytes left over count as a failure too, since they mean the lengths and the data disagree.
    return in.ok() && in.remaining() == 0;
}

std::int32_t SaveLastSeasonChunk(SaveImage& image) {
    CompetitionDefinitionTable* table = CurrentDefinitionTable();
    if (!table) return kSaveNoWorld;
    ByteWriter out;
    // Without a counted match nothing is written and the chunk is stored with length 0, which
    // loading takes as no figures.
    if (table->LastSeason().results.matches > 0) WriteSeasonFigures(table->LastSeason(), out);
    // Figures too many for the chunk to count are not kept.
    if (out.size() > kMostBytes) out.clear();
    std::int32_t result = image.BeginChunk(kLastSeasonChunk, 1, static_cast<std::int32_t>(out.size()), 0);
    if (result != SaveImage::kOk) return result;
    return WriteInPieces(image, out.data().data(), out.size());
}

std::int32_t LoadLastSeasonChunk(SaveImage& image) {
    CompetitionDefinitionTable* table = CurrentDefinitionTable();
    if (!table) return kSaveNoWorld;
    // The old figures go first, so a missing chunk or any later failure leaves the table empty
    // instead of with those of another game.
    table->SetLastSeason(SeasonFigures{});
    bool present = false;
    std::int32_t result = image.PeekChunk(kLastSeasonChunk, present);
    if (result != SaveImage::kOk || !present) return result;
    result = image.FindChunk(kLastSeasonChunk, 1);
    if (result != SaveImage::kOk) return result;
    const std::uint32_t count = image.LastHeader().count;
    if (count == 0) return SaveImage::kOk;
    // The smallest valid content is 28 bytes of counts and two list lengths of 2 bytes, 32 in all.
    if (count < kResultBytes + 4) return kTableFailed;
    std::vector<std::uint8_t> bytes(count);
    result = ReadInPieces(image, bytes.data(), bytes.size());
    if (result != SaveImage::kOk) return result;
    ByteReader in(bytes.data(), bytes.size());
    SeasonFigures figures;
    // Read into a local set, so a failed read does not reach the table.
    if (!ReadSeasonFigures(in, figures)) return kTableFailed;
    table->SetLastSeason(std::move(figures));
    return SaveImage::kOk;
}

}  // namespace varnok
