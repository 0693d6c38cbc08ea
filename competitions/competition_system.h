#pragma once
// The competition system: the world member that holds every running
// competition and, while its file is being loaded, the links between them.
// A world table named "Comp Sys" of competition nodes at the index of their
// id, with the shared competition calendar, the table of qualification
// questions and the fixture system (through competition_services.h).
//
// The competition system file "varnok.cob" (in "ASSETS\WORLD\"), little-endian:
//   header, 12 bytes: "CMP", one byte not read, i32 node count, i32 highest
//   node id N (the table gets N + 1 slots);
//   then node-count records, each:
//      0 u32 typed id: bits 0-15 node id, 24-31 type number (1 competition, 4 link)
//      4 u32 kind word (competitions: 1 league, 17 pool, else cup)
//      8 u32 rules word A    12 u32 rules word B    16 8 bytes not read
//     24 u32 first reserved word    28 u32 second reserved word   32 4 not read
//     36 i16 output count M   38 i8 first-year club count F   39 1 not read
//     competitions: F u16 club ids, two bytes of padding when F is odd;
//     every node: M outputs of 8 bytes: u32 routing word (bits 0-7 first
//       table position, 8-15 last, 24-26 plug index, 27-28 command), u32
//       target (bits 0-15 node id, 24-31 type number);
//     competitions: the calendar block (competition_calendar.h);
//     links: two u32 not read, u32 q_index.
//   Rules word A: 0 can_play_at_home, 1-5 round_type, 6-13 team_amount,
//     14-16 play_amount, 18-20 points_win, 21-23 points_draw, 24-26 bench_subs,
//     28-29 max_subs, 31 extra_time.
//   Rules word B: 0-1 penalties, 2-3 away_goals, 4-7 num_pen_takers,
//     8 replay_allowed, 9-24 access_id (the definition id).
//
// Every record is checked: its type number, its id (1..N, not used before),
// its counts and its day indices, and that it lies inside the file. A bad
// record stops the load with 4 and leaves the system empty.
//
// Save chunk "COMP_SYS": records of 2860 bytes, one per node in slot order
// (the competition's save record). A load whose record count differs from
// the number of competitions fails with 4 before anything is changed.

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/dyn_array.h"
#include "base/object_ref.h"
#include "base/packed_date.h"
#include "base/world_table.h"
#include "competitions/competition.h"
#include "competitions/competition_calendar.h"
#include "competitions/competition_node.h"
#include "competitions/fixture_system.h"
#include "world/game_clock.h"

namespace varnok {

class SaveImage;

// A qualification question: may the club of row R at position p of source
// competition S's table be drawn into competition C? Non-zero means yes.
using QualificationQuestion = std::int32_t (*)(Competition* c, Competition* s, CompetitionTableRow* r,
                                               std::int32_t p);

// The question table: entry k (1..20) is question k; entry 0 stays empty.
class QuestionTable {
public:
    static constexpr std::int32_t kEntries = 21;
    // Frees the entries, makes n empty ones and installs the questions. 1, or
    // 0 for n <= 0.
    std::int32_t Create(std::int32_t n);
    // Every empty entry k (1..20, below the count) becomes question k. 1.
    std::int32_t Install();
    void Free() { entries_.clear(); }
    // Entry k, or null (also for a number past the table: a routing word's
    // 10-bit question number above 20 names an empty entry).
    QualificationQuestion Get(std::int32_t k) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }

private:
    std::vector<QualificationQuestion> entries_;
};

class CompetitionSystem : public WorldTable<CompetitionNode> {
public:
    static constexpr const char* kTableName = "Comp Sys";
    static constexpr const char* kFileName = "varnok.cob";
    static constexpr const char* kLogFile = "Complog.txt";
    static constexpr const char* kChunkName = "COMP_SYS";

    static constexpr std::int32_t kLoadOk = 0;
    // No name, an empty name, a malformed record, or a table that cannot be made.
    static constexpr std::int32_t kLoadBadData = 4;
    // The file cannot be read.
    static constexpr std::int32_t kLoadNoFile = 13;
    // A wrong magic, or the question table cannot be made.
    static constexpr std::int32_t kLoadBadMagic = 23;
    // Chunk load: a record whose marker is not 1111.
    static constexpr std::int32_t kChunkBadMarker = 19;
    static constexpr std::size_t kHeaderSize = 12;
    static constexpr std::size_t kRecordBlockSize = 40;

    // Builds the empty system and makes it the current one.
    CompetitionSystem();
    // Clears; when it is the current system, there is none afterwards.
    ~CompetitionSystem() override;
    CompetitionSystem(const CompetitionSystem&) = delete;
    CompetitionSystem& operator=(const CompetitionSystem&) = delete;
    // Makes this the current system (the world does so when it becomes current).
    void MakeCurrent();

    // Empties the fixture system (a fresh one takes its place), the table
    // (deleting every node), the question table and the calendar.
    void Clear() override;

    // Loads "ASSETS\WORLD\<name>" (a loose file first, else the world's
    // archive): 0, or 4, 13 or 23 (see the codes). Logging writes
    // "Complog.txt" in the user folder. On any failure the system is empty.
    std::int32_t Load(const char* name, std::int32_t logging);
    // The same from the file's bytes, with `today` for the season dates.
    std::int32_t LoadFromBytes(std::span<const std::uint8_t> file, std::int32_t logging, PackedDate today);
    // A node of the kind the typed id and kind word give, stored in the slot
    // of its id; null (nothing changed) for another type number, an id
    // outside the table or a slot already taken.
    CompetitionNode* CreateNode(std::uint32_t typedId, std::uint32_t kind);
    // Connects every competition's outputs, turns the inputs into input
    // arrays, deletes the links, refreshes the calendar and sets every
    // competition's season dates from `today`.
    void ConnectNodes(PackedDate today);

    // For every competition: this year's table built from the first-year
    // clubs and copied into last year's. 0.
    std::int32_t KickstartTables();
    // The fixture system's daily update, then every node's DailyTick in slot
    // order: the first non-zero result, else 0.
    std::int32_t DailyTick(PackedDate today);
    // Wrapping sum of every node's checksum.
    std::uint32_t Checksum() const;
    // Appends the text as it stands to "Complog.txt" while logging is on: 0,
    // or the close result.
    std::int32_t Log(const char* text);
    bool IsLogging() const { return logging_ != 0; }
    // Empties every competition's this-year table, removes its fixtures. 1.
    std::int32_t ResetSeason();

    // The competition in slot i, or null (empty slot, a link, out of range).
    Competition* GetCompetition(std::int32_t i) const;
    // The running competition of the definition with that id, or null.
    Competition* FindByDefinitionId(std::int32_t id) const;
    // References of the competitions whose definition id equals the
    // reference's (room for 150): the count; 0 and out untouched for a
    // reference with id or type 0.
    std::int32_t ListByDefinition(ObjectRef definition, RefList* out) const;
    // The same with room for 50, of one round type.
    std::int32_t ListByDefinitionAndRoundType(std::uint32_t roundType, ObjectRef definition,
                                              RefList* out) const;
    // Every club of the current tables of the definition's competitions
    // (id and type equal, pools left out), each once, at most 500: the count.
    std::int32_t ListClubsOfDefinition(ObjectRef definition, RefList* out);

    // The fixture system: always present, emptied with the system.
    FixtureSystem* GetFixtureSystem() const { return fixtures_.get(); }
    CompetitionCalendar& Calendar() { return calendar_; }
    const CompetitionCalendar& Calendar() const { return calendar_; }
    QuestionTable& Questions() { return questions_; }
    // The number of competitions held.
    std::int32_t CompetitionCount() const;

private:
    std::int32_t Fail(std::int32_t code);
    bool ReadRecord(ByteReader& in);

    CompetitionCalendar calendar_;
    QuestionTable questions_;
    std::unique_ptr<FixtureSystem> fixtures_;
    std::int32_t logging_ = 0;
};

// The current competition system (the world's), or null.
CompetitionSystem* CurrentCompetitionSystem();
// Makes `system` (may be null) the current one.
void SetCurrentCompetitionSystem(CompetitionSystem* system);

// The "COMP_SYS" pair of the save image, on the current world's system:
// 0, an error of the image, 4 (no world, or a record count other than the
// number of competitions) or 19 (a record whose marker is not 1111). A
// failed load changes no competition.
std::int32_t SaveCompetitionSystemChunk(SaveImage& image);
std::int32_t LoadCompetitionSystemChunk(SaveImage& image);

}  // namespace varnok
