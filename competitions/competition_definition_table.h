#pragma once
// The definition table: the world member that owns every competition
// definition ("Comp Sys", 68 slots, slot i holding the definition with id
// i). It loads "competitions.bin", activates the definitions of the chosen
// countries with the clubs and players of their data directories, ticks the
// definitions every day (and the yearly update on 20 June), lists them for
// the screens, saves the chunk "PNP_CS" and sums their checksums.
//
// Save chunk "PNP_CS": one 2612-byte record per definition in slot order
// (CompetitionDefinition::SaveRecord), the header's count the number held.
// A load whose count differs from the definitions held fails with 4 before
// anything changes; a record whose marker is not 1111 fails with 19 (the
// definitions read before it keep their restored state).

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "base/dyn_array.h"
#include "base/list_row.h"
#include "base/object_ref.h"
#include "base/packed_date.h"
#include "base/world_table.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_rankings.h"
#include "competitions/competition_table.h"
#include "competitions/season_figures.h"
#include "world/game_clock.h"

namespace varnok {

class ClubTable;
class CountryTable;
class PlayerDatabase;
class SaveImage;
class WadArchive;

class CompetitionDefinitionTable : public WorldTable<CompetitionDefinition> {
public:
    static constexpr const char* kTableName = "Comp Sys";
    static constexpr const char* kFileName = "ASSETS\\WORLD\\competitions.bin";
    static constexpr const char* kWorldDirectory = "ASSETS\\WORLD";
    static constexpr const char* kChunkName = "PNP_CS";
    static constexpr std::int32_t kSlots = CompetitionDefinition::kMaxId;

    static constexpr std::int32_t kOk = 0;
    static constexpr std::int32_t kBadData = 4;
    static constexpr std::int32_t kBadMarker = 19;
    static constexpr std::int32_t kWorldDirectoryFailed = 23;

    // The empty table; it becomes the current one.
    CompetitionDefinitionTable();
    ~CompetitionDefinitionTable() override;
    // Loaded flag 0, every definition deleted, the activation flags freed.
    void Clear() override;
    // Makes this the current table (the world does so when it becomes current).
    void MakeCurrent();

    // Loads "ASSETS\WORLD\competitions.bin" through the archive (loose files
    // only when null): 0, or 4 for a missing file or any failure.
    std::int32_t LoadDefinitions(WadArchive* archive);
    // The same from the file's bytes: 4 for a file shorter than its header
    // and the records it counts (nothing is created then). A record whose id
    // lies outside 1..68 or repeats an earlier one is not stored: the first
    // record with an id stays.
    std::int32_t LoadDefinitionsFromBytes(std::span<const std::uint8_t> file);
    // A new definition with that reference in the slot of its id; null when
    // the id has no slot, the slot is taken or memory runs out.
    CompetitionDefinition* AddDefinition(ObjectRef ref);
    bool IsLoaded() const { return loaded_ != 0; }

    // The new game's start: activates the active countries' definitions and
    // the European ones, loads each active definition's directory, then the
    // world directory's clubs and players. 0; 4 at the first definition whose
    // directory fails (later ones are not activated); 23 when the world
    // directory's clubs or players fail.
    std::int32_t Init(WadArchive* archive);
    void ActivateCountries(const RefList& countries);
    void ClearActivation();
    // Loads the definition's directory "ASSETS\<directory>" and creates its
    // award lists: 1, or 0 when its clubs or players fail to load.
    std::int32_t Activate(CompetitionDefinition& definition, WadArchive* archive);
    bool IsChosen(std::int32_t id) const;

    // The yearly update, then every definition's tick. 0.
    std::int32_t DailyTick(PackedDate today);
    // Only on 20 June: the clubs' yearly pass, the season reset of the
    // competitions and the monthly award lists cleared. 0.
    std::int32_t YearlyUpdate(PackedDate today);
    std::uint32_t Checksum() const;

    // The definition with that id (1..68), or null.
    CompetitionDefinition* Find(std::int32_t id) const;
    CompetitionDefinition* Find(ObjectRef ref) const { return Find(static_cast<std::int32_t>(ref.index)); }

    // Lists (country filters when its index is not 0 and its type is 18).
    std::int32_t ListDefinitions(RefList& out, ObjectRef country, std::int32_t activeOnly) const;
    std::int32_t ListCountryDefinitions(RefList& out, ObjectRef country, std::int32_t activeOnly) const;
    std::int32_t ListCountryCups(RefList& out, ObjectRef country) const;
    std::int32_t ListEuropeanDefinitions(RefList& out) const;
    bool IsClubInEuropeanCompetition(ObjectRef club) const;
    // 2, 1 or 0 by the club's index (0 for any other reference).
    static std::int32_t ClubClass(ObjectRef club);

    // Statistics rankings (competition_rankings.cpp). ids: n definition ids
    // (ids outside 1..68 or without a definition are skipped); out: a row
    // array whose capacity is the room the caller wants filled. Each answers
    // out's row count, 0 when ids, n or out is missing. Not re-entrant: one
    // working list serves the ranking being built.
    std::int32_t ListPlayerRatings(const std::int32_t* ids, std::int32_t n, DynArray<ListRow>* out,
                                   std::int32_t period);
    std::int32_t ListYoungPlayerRatings(const std::int32_t* ids, std::int32_t n, DynArray<ListRow>* out,
                                        std::int32_t period);
    std::int32_t ListManagerScores(const std::int32_t* ids, std::int32_t n, DynArray<ListRow>* out,
                                   std::int32_t period);
    std::int32_t ListBestEleven(const std::int32_t* ids, std::int32_t n, DynArray<ListRow>* out,
                                std::int32_t period);
    std::int32_t ListTopScorers(const std::int32_t* ids, std::int32_t n, DynArray<ListRow>* out,
                                std::int32_t period);
    std::int32_t ListRegularPlayerRatings(const std::int32_t* ids, std::int32_t n, DynArray<ListRow>* out,
                                          std::int32_t period);
    // Over one competition {node index, 63}.
    std::int32_t ListCompetitionManagerScores(ObjectRef competition, DynArray<ListRow>* out,
                                              std::int32_t period);
    std::int32_t ListCompetitionTopScorers(ObjectRef competition, DynArray<ListRow>* out,
                                           std::int32_t period);
    std::int32_t ListCompetitionRegularPlayerRatings(ObjectRef competition, DynArray<ListRow>* out,
                                                     std::int32_t period);
    // Over the season so far.
    std::int32_t ListAttendances(const std::int32_t* ids, std::int32_t n, DynArray<ListRow>* out);
    std::int32_t ListClubDiscipline(const std::int32_t* ids, std::int32_t n, DynArray<ListRow>* out);
    std::int32_t ListPlayerDiscipline(const std::int32_t* ids, std::int32_t n, DynArray<ListRow>* out);
    // Kind 14 has no figures to collect: always 0 rows.
    std::int32_t ListRankingKind14(const std::int32_t* ids, std::int32_t n, DynArray<ListRow>* out);
    std::int32_t BuildPeriodRanking(std::int32_t kind, const std::int32_t* ids, std::int32_t n,
                                    DynArray<ListRow>* out, std::int32_t period);
    std::int32_t BuildCompetitionRanking(std::int32_t kind, ObjectRef competition, DynArray<ListRow>* out,
                                         std::int32_t period);
    std::int32_t BuildSeasonRanking(std::int32_t kind, const std::int32_t* ids, std::int32_t n,
                                    DynArray<ListRow>* out);
    std::int32_t CollectCompetitionStats(ObjectRef competition, std::int32_t kind, std::int32_t period,
                                         RankingList* list) const;
    // The working list while a ranking is built; null otherwise.
    const RankingList* WorkingRankingList() const { return ranking_.get(); }

    // The form table ("STATFORM", form_table.cpp) of the definitions (callers
    // pass one): each club's latest six played matches, sorted as standings;
    // empty before any match, null while a club has played fewer than six
    // or any argument is 0 or missing. The table is the definition table's,
    // rebuilt on every request.
    CompetitionTable* BuildFormTable(const std::int32_t* ids, std::int32_t count, std::int32_t capacity);

    // The figures of the last season that had a match played, kept by the
    // yearly update before it removes the season's fixtures; empty (no
    // matches) before the first season ends.
    const SeasonFigures& LastSeason() const { return lastSeason_; }
    void SetLastSeason(SeasonFigures figures) { lastSeason_ = std::move(figures); }

    // The chunk's work on this table.
    std::int32_t SaveChunk(SaveImage& image) const;
    std::int32_t LoadChunk(SaveImage& image, CountryTable* countries);

private:
    template <typename Collect>
    std::int32_t BuildRanking(std::int32_t kind, DynArray<ListRow>* out, std::int32_t period,
                              Collect&& collect);

    std::int32_t loaded_ = 0;
    std::unique_ptr<std::int32_t[]> chosen_;
    std::unique_ptr<RankingList> ranking_;
    std::unique_ptr<CompetitionTable> formTable_;
    SeasonFigures lastSeason_;
};

// The current definition table (the world's), or null.
CompetitionDefinitionTable* CurrentDefinitionTable();
// The current table's definition of a reference's id, or null.
CompetitionDefinition* FindDefinition(ObjectRef ref);

// The "PNP_CS" pair of the save image, on the current world's table.
std::int32_t SavePnpChunk(SaveImage& image);
std::int32_t LoadPnpChunk(SaveImage& image);

}  // namespace varnok
