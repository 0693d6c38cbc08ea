#pragma once
// The formations the players' positioning reads, from two data files loaded
// at the end of a new game:
//  - the formation files, one per tactic: per record the counts of its back
//    line, midfield and forward line and the home cells of slots 1..10;
//  - the position table "Assets\world\posinfo.bin": for every coarse home
//    cell, with and without the ball, and for every coarse cell the ball can
//    be in, the cell the player should stand in.
// Everything is written for a side attacking toward increasing z and
// mirrored for the other. A new live match starts with no records and an
// empty table: every query then answers "no record" (line counts 0, no home
// cell for an outfield slot) and every look-up "no cell".
//
// Also the influence mask: the diamond-cornered square of fine cells a
// player reaches in one step, laid over the control grid.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/object_ref.h"
#include "match/live/match_vector.h"

namespace varnok {

class MatchPlayer;
class WadArchive;
struct TeamShape;

struct FormationRecord {
    // The record's bytes in a formation file (after its 16-byte header).
    static constexpr std::size_t kBytes = 104;

    std::array<char, 32> name{};
    std::int32_t backLine = 0;
    std::int32_t midfield = 0;
    std::int32_t forwards = 0;
    std::array<PitchCell, 10> cells{};
};

class FormationData {
public:
    static constexpr std::int32_t kRecordCount = 25;
    // Blocks of the position table: one per coarse home cell (column x 17 +
    // row); each holds two halves (0 without the ball, 1 with it) of one
    // entry per coarse ball cell (column x 17 + row).
    static constexpr std::int32_t kBlocks = 11 * 17;
    static constexpr std::int32_t kBallCells = 11 * 17;
    static constexpr std::int32_t kTableCells = kBlocks * 2 * kBallCells;
    // "posinfo.bin": a 16-byte header, then the table's cells of 6 bytes.
    static constexpr std::size_t kHeaderBytes = 16;
    static constexpr std::size_t kCellBytes = 6;
    static constexpr std::size_t kPositionFileBytes = kHeaderBytes + kCellBytes * kTableCells;
    // A formation file: the header, then the record.
    static constexpr std::size_t kFormationFileBytes = kHeaderBytes + FormationRecord::kBytes;

    static constexpr const char* kFolder = "Assets\\world\\";
    static constexpr const char* kPositionFile = "Assets\\world\\posinfo.bin";
    static constexpr const char* kExtension = "for";

    // Every table cell no cell, no records.
    FormationData();
    // Every table cell (-1, -1, 0); the records released.
    void Clear();
    // Installs the records in the formation files' order.
    void SetRecords(std::vector<FormationRecord> records) { records_ = std::move(records); }
    std::int32_t RecordCount() const { return static_cast<std::int32_t>(records_.size()); }
    const FormationRecord* Record(std::int32_t index) const;

    // Copies the table from a whole "posinfo.bin"; false (the table left as
    // it was) for fewer than kPositionFileBytes bytes. A cell outside its
    // grid is stored as no cell.
    bool LoadPositionTable(std::span<const std::uint8_t> file);
    // Reads a record from a whole formation file; false (the record left as
    // it was) for fewer than kFormationFileBytes bytes. A home cell outside
    // its grid is read as no cell.
    static bool ReadFormationFile(std::span<const std::uint8_t> file, FormationRecord* record);
    // Reloads from the archive (a loose file first, else the archive's
    // entry): the position table when "posinfo.bin" loads, and one record
    // per "for" entry of the folder in the archive's order, cleared when its
    // file fails to load. Nothing without an archive.
    void Load(WadArchive* archive);

    // Record index 0..24 of a type-22 reference from its tactic's formation
    // and style variant; 0 for a null reference, another type or a pair
    // without a record.
    static std::int32_t RecordIndexOfTactic(ObjectRef tactic);
    // Null when there are no records or the index is not below their count.
    const FormationRecord* RecordOfTactic(ObjectRef tactic) const;
    std::int32_t BackLineCount(ObjectRef tactic) const;
    std::int32_t MidfieldCount(ObjectRef tactic) const;
    std::int32_t ForwardCount(ObjectRef tactic) const;

    // The cell a player of the home cell (in the frame of a side attacking
    // toward increasing z) should stand in with the ball at (x, z), his side
    // having the ball or not; mirrored in and out for a side attacking
    // toward decreasing z. No cell (-1, -1) for a home cell outside the
    // coarse grid.
    void LookUpTarget(bool possession, const PitchCell& homeCell, const MatchVector& ball, bool mirror,
                      PitchCell* out) const;
    // The stored entry (no cell for indices outside the table).
    PitchCell Entry(std::int32_t block, std::int32_t half, std::int32_t ballCell) const;

private:
    std::unique_ptr<PitchCell[]> table_;
    std::vector<FormationRecord> records_;
};

// Moves a formation target by the side's team shape: width spreads players
// toward the touch lines (or draws them in), depth moves those in their own
// half toward the halfway line, and with marking setting 2 a player who does
// not hold the ball takes the target of the opponent covering his place
// when it lies within 2,000.
void AdjustFormationTarget(MatchVector* point, const TeamShape& shape, bool attacksUp,
                           const MatchPlayer* player);

// Loads the world's formation data into the world's live match from the
// world's archive; nothing without a world or an archive.
void LoadFormationData();

// Builds the mask for `size` (clamped to an odd 1..31) unless it is the
// size already built; answers the size used.
std::int32_t BuildInfluenceMask(std::int32_t size);
// Element (row, column) of the 33 x 33 mask; its centre is (16, 16).
std::uint8_t InfluenceMaskAt(std::int32_t row, std::int32_t column);

}  // namespace varnok
