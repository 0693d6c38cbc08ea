#pragma once
// A season's figures as its played fixtures give them: the results (goals,
// home wins, draws, away wins, extra time, shoot-outs), each cup final's
// winner and each league's form table. The yearly reset on 20 June removes
// the season's fixtures, so the competition definition table keeps the
// finished season's figures until the next yearly reset, and a save keeps
// them in the chunk "LASTSEASON".

#include <cstdint>
#include <vector>

#include "base/object_ref.h"

namespace varnok {

class CompetitionDefinitionTable;
class Fixture;
class GameWorld;
class SaveImage;

struct SeasonResults {
    std::int64_t matches = 0;
    std::int64_t goals = 0;
    std::int64_t homeWins = 0;
    std::int64_t draws = 0;
    std::int64_t awayWins = 0;
    std::int64_t extraTime = 0;
    std::int64_t shootouts = 0;

    // Counts one played fixture.
    void Add(const Fixture& fixture);
};

// The winner of a played cup final: the final's competition node and club.
struct CupWinner {
    ObjectRef competition;
    ObjectRef club;
};

struct ClubFormRow {
    ObjectRef club;
    std::uint32_t points = 0;
    std::uint32_t won = 0;
    std::uint32_t drawn = 0;
    std::uint32_t lost = 0;
};

// A league's form table: every club's last six matches in standings order;
// `complete` false (no rows) while a club has played fewer than six.
struct LeagueForm {
    std::int32_t definition = 0;
    bool complete = false;
    std::vector<ClubFormRow> rows;
};

struct SeasonFigures {
    SeasonResults results;
    std::vector<CupWinner> cupWinners;
    std::vector<LeagueForm> forms;
};

// The round type of a cup's final.
inline constexpr std::uint32_t kFinalRoundType = 16;

// The played fixtures' results, in day and list order.
SeasonResults GatherSeasonResults(const GameWorld& world);
// The winners of the played cup finals, in day and list order.
std::vector<CupWinner> GatherCupWinners(const GameWorld& world);
class CompetitionDefinition;

// The definition's form table.
LeagueForm GatherLeagueForm(CompetitionDefinitionTable& table, const CompetitionDefinition& definition);
// The form table of each active league with award lists, in definition
// order; none when `table` is not the world's definition table.
std::vector<LeagueForm> GatherLeagueForms(const GameWorld& world, CompetitionDefinitionTable& table);
// The three together: the season as it stands.
SeasonFigures GatherSeasonFigures(const GameWorld& world, CompetitionDefinitionTable& table);

class ByteReader;
class ByteWriter;

// The figures as the chunk's bytes: the seven result counts (u32 each), the
// cup winners (u16 count, then competition and club as {u16 index, u8 type,
// u8 0}) and the league forms (u16 count; each u16 definition, u8 complete,
// u8 0, u16 rows, then per row the club, u32 points, u8 won, drawn, lost and
// u8 0).
void WriteSeasonFigures(const SeasonFigures& figures, ByteWriter& out);
// Reads figures that fill the reader's bytes exactly; false otherwise
// (`figures` then holds what was read before the fault).
bool ReadSeasonFigures(ByteReader& in, SeasonFigures& figures);

// The "LASTSEASON" pair on the current world's definition table: the kept
// figures as a byte run (records of 1 byte). A file without the chunk
// (written before it existed) loads with no figures kept; figures that do
// not add up to the chunk's bytes refuse the load.
std::int32_t SaveLastSeasonChunk(SaveImage& image);
std::int32_t LoadLastSeasonChunk(SaveImage& image);

}  // namespace varnok
