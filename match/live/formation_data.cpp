/*
 * Loads the position table and the formation records from the archive and turns them into places
 * on the pitch. A tactic leads through a fixed table to a record, which gives the line counts. A
 * home cell, the ball's cell and possession lead to a target cell, and a point is then shifted by
 * the team shape and, with marking, moved onto an opponent. Loading has to come first, as the
 * look-ups answer from whatever the table and records hold at that moment. The influence mask is
 * separate: it lives in file-wide storage shared by its callers and is rebuilt when another size
 * is asked for.
 */
#include "match/live/formation_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/byte_io.h"
#include "base/file_util.h"
#include "base/wad_archive.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"
#include "people/tactic.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// Record index by formation (1..7) and style variant (0..5); -1 none.
constexpr std::int8_t kRecordOf[7][6] = {
    {14, 12, 10, 13, 11, -1},  // 4-4-2
    {9, 8, 7, -1, -1, -1},     // 4-3-3
    {2, 1, 0, -1, -1, 3},      // 3-5-2
    {20, 19, 18, -1, -1, 21},  // 5-3-2
    {24, 23, 22, -1, -1, -1},  // 5-4-1
    {6, 5, 4, -1, -1, -1},     // 4-2-4
    {17, 16, 15, -1, -1, -1},  // 4-5-1
};

// Odd, so that (16, 16) is a true centre. The largest mask, 31, reaches 15 cells from it and fits
// with a free border of one.
constexpr std::int32_t kMaskSide = 33;
std::uint8_t g_mask[kMaskSide][kMaskSide] = {};
std::int32_t g_maskSize = 0;

// A stored cell: column, row (signed 16 bits), the fine flag and a spare
// byte. A cell outside the grid its flag names reads as no cell.
PitchCell ReadCell(ByteReader& in) {
    PitchCell cell;
    cell.column = in.i16();
    cell.row = in.i16();
    cell.fine = in.u8();
    // The spare byte must be consumed to keep the 6-byte stride. A bad cell is replaced after its
    // bytes are read, so the cells behind it stay aligned.
    in.u8();
    const bool valid = cell.fine != 0 ? cell.IsValidFine() : cell.IsValidCoarse();
    return valid ? cell : PitchCell{};
}

// A coordinate truncated to whole units; a value that is not finite counts
// as 0 and a huge one as the far end, so no conversion overflows.
std::int32_t WholeUnits(float v) {
    if (!std::isfinite(v)) return 0;
    // The limit of 1e9 fits in 32 bits; converting a larger float directly would be undefined.
    return static_cast<std::int32_t>(std::clamp(v, -1.0e9f, 1.0e9f));
}

// The ball cell varies fastest, then the half, then the block: block 1, half 1, ball cell 5 is (1
// * 2 + 1) * 187 + 5 = 566.
std::int32_t TableIndex(std::int32_t block, std::int32_t half, std::int32_t ballCell) {
    return (block * 2 + half) * FormationData::kBallCells + ballCell;
}

}  // namespace

FormationData::FormationData() : table_(new PitchCell[kTableCells]) {}

void FormationData::Clear() {
    std::fill(table_.get(), table_.get() + kTableCells, PitchCell{});
    records_.clear();
}

const FormationRecord* FormationData::Record(std::int32_t index) const {
    if (index < 0 || index >= RecordCount()) return nullptr;
    return &records_[static_cast<std::size_t>(index)];
}

bool FormationData::LoadPositionTable(std::span<const std::uint8_t> file) {
    if (file.size() < kPositionFileBytes) return false;
    ByteReader in(file.subspan(kHeaderBytes, kPositionFileBytes - kHeaderBytes));
    for (std::int32_t i = 0; i < kTableCells; ++i) table_[static_cast<std::size_t>(i)] = ReadCell(in);
    return in.ok();
}

bool FormationData::ReadFormationFile(std::span<const std::uint8_t> file, FormationRecord* record) {
    if (!record || file.size() < kFormationFileBytes) return false;
    ByteReader in(file.subspan(kHeaderBytes, FormationRecord::kBytes));
    // Filled as a local and copied at the end, so a failed read leaves the caller's record
    // untouched.
    FormationRecord r;
    in.bytes(r.name.data(), r.name.size());
    r.backLine = in.i32();
    r.midfield = in.i32();
    r.forwards = in.i32();
    for (PitchCell& cell : r.cells) cell = ReadCell(in);
    if (!in.ok()) return false;
    *record = r;
    return true;
}

void FormationData::Load(WadArchive* archive) {
    if (!archive) return;
    std::int32_t size = 0;
    if (std::unique_ptr<std::uint8_t[]> file{archive->LoadFile(kPositionFile, size)}) {
        LoadPositionTable({file.get(), static_cast<std::size_t>(std::max(size, 0))});
    }
    const std::int32_t count = archive->CountEntries(kFolder, kExtension);
    // Sized before the walk, so a failed file still leaves a cleared record in its place. The
    // tactic table refers to records by position, and a gap closed up would shift the later ones.
    records_.assign(static_cast<std::size_t>(std::max(count, 0)), FormationRecord{});
    char name[WadArchive::kNameBufferSize] = {};
    std::size_t next = 0;
    // The walk ends with code 4 at the folder's end, or at any failure.
    while (archive->NextEntryName(kFolder, name) == WadArchive::kDone && next < records_.size()) {
        char extension[WadArchive::kNameBufferSize] = {};
        FileUtil::GetExtension(name, extension);
        // Entries with another extension take no record slot, as next moves on below.
        if (std::strcmp(extension, kExtension) != 0) continue;
        const std::string path = std::string(kFolder) + name;
        FormationRecord& record = records_[next++];
        if (std::unique_ptr<std::uint8_t[]> file{archive->LoadFile(path.c_str(), size)}) {
            ReadFormationFile({file.get(), static_cast<std::size_t>(std::max(size, 0))}, &record);
        }
    }
}

std::int32_t FormationData::RecordIndexOfTactic(ObjectRef tactic) {
    if (tactic.IsNull() || tactic.type != ObjectType::kTactic) return 0;
    const Tactic* t = refs::ToTactic(tactic);
    if (!t) return 0;
    const std::int32_t formation = t->FormationType();
    const std::int32_t variant = t->StyleVariant();
    if (formation < 1 || formation > 7 || variant < 0 || variant > 5) return 0;
    const std::int32_t index = kRecordOf[formation - 1][variant];
    // Formation 3 with variant 5 is row 2, column 5, which is record 3. The fallback 0 is itself a
    // real record (formation 3, variant 2), so a caller can't tell the two apart by the index.
    return index < 0 ? 0 : index;
}

const FormationRecord* FormationData::RecordOfTactic(ObjectRef tactic) const {
    if (records_.empty()) return nullptr;
    // Fewer loaded records than the index needs gives null, which the line counts below turn into
    // 0.
    return Record(RecordIndexOfTactic(tactic));
}

std::int32_t FormationData::BackLineCount(ObjectRef tactic) const {
    const FormationRecord* r = RecordOfTactic(tactic);
    return r ? r->backLine : 0;
}

std::int32_t FormationData::MidfieldCount(ObjectRef tactic) const {
    const FormationRecord* r = RecordOfTactic(tactic);
    return r ? r->midfield : 0;
}

std::int32_t FormationData::ForwardCount(ObjectRef tactic) const {
    const FormationRecord* r = RecordOfTactic(tactic);
    return r ? r->forwards : 0;
}

PitchCell FormationData::Entry(std::int32_t block, std::int32_t half, std::int32_t ballCell) const {
    if (block < 0 || block >= kBlocks || half < 0 || half > 1 || ballCell < 0 || ballCell >= kBallCells) {
        return PitchCell{};
    }
    return table_[static_cast<std::size_t>(TableIndex(block, half, ballCell))];
}

void FormationData::LookUpTarget(bool possession, const PitchCell& homeCell, const MatchVector& ball,
                                 bool mirror, PitchCell* out) const {
    if (!out) return;
    std::int32_t column = std::clamp(WholeUnits(ball.x) / 1000, 0, 10);
    std::int32_t row = std::clamp(WholeUnits(ball.z) / 1000, 0, 16);
    // The table is written for one direction of play, so the ball's cell is turned round here and
    // the answer turned back at the end. A ball at (4500, 12300) is cell (4, 12), or (6, 4) when
    // mirrored. The home cell is already in the table's frame and is not turned.
    if (mirror) {
        column = 10 - column;
        row = 16 - row;
    }
    // Only a coarse home cell has a block of the table.
    if (homeCell.fine != 0 || !homeCell.IsValidCoarse()) {
        *out = PitchCell{};
        return;
    }
    // Home cell (2, 5) is block 2 * 17 + 5 = 39.
    const std::int32_t block = homeCell.column * 17 + homeCell.row;
    *out = Entry(block, possession ? 1 : 0, column * 17 + row).Mirrored(mirror);
}

void AdjustFormationTarget(MatchVector* point, const TeamShape& shape, bool attacksUp,
                           const MatchPlayer* player) {
    if (!point) return;
    MatchVector& p = *point;
    const float width = shape.levels[0];
    const float depth = shape.levels[2];
    // A width of 0.5 changes nothing, 1 moves a player a full cell outward and 0 a full cell
    // inward.
    const float shift = (width - 0.5f) * 2.0f * pitch::kCellWidth;
    p.x = p.x > pitch::kCentreX ? p.x + shift : p.x - shift;
    p.x = std::clamp(p.x, 0.0f, pitch::kWidth);
    const float step = depth * pitch::kCellLength;
    // The depth shift applies to a target in the side's own half; one already in the other half
    // keeps its z.
    if (p.z > pitch::kCentreZ && !attacksUp) {
        p.z -= step;
    } else if (p.z <= pitch::kCentreZ && attacksUp) {
        p.z += step;
    }
    p.z = std::clamp(p.z, 0.0f, pitch::kLength);
    LiveMatch* m = CurrentLiveMatch();
    if (!m || !player || shape.marking != 2 || m->Ball().GetHolder() == player) return;
    const PitchCell cell = m->Pitch().FineCellOf(p.x, p.z);
    const std::int32_t slot = m->Pitch().CoveringSlot(cell);
    MatchSide* opponents = player->GetOpponentSide();
    if (slot < 0 || !opponents) return;
    const MatchVector& theirs = opponents->Player(slot).GetDestination();
    // The distance is taken to the player's current destination, not to the shifted point p.
    if (theirs.Subtract(player->GetDestination()).Length() < 2000.0f) p = theirs;
}

void LoadFormationData() {
    GameWorld* world = CurrentWorld();
    if (!world || !world->Archive()) return;
    world->GetLiveMatch().Formations().Load(world->Archive());
}

std::int32_t BuildInfluenceMask(std::int32_t size) {
    std::int32_t n = size;
    if (n > 32) n = 31;
    if (n < 1) n = 1;
    if (n % 2 == 0) n -= 1;
    if (n == g_maskSize) return n;
    // Wiped first, since a smaller mask would otherwise keep the outer cells of a larger one.
    for (auto& row : g_mask) {
        for (std::uint8_t& cell : row) cell = 0;
    }
    g_maskSize = n;
    const std::int32_t h = n / 2;
    for (std::int32_t r = 0; r < kMaskSide; ++r) {
        for (std::int32_t c = 0; c < kMaskSide; ++c) {
            const std::int32_t dr = std::abs(r - 16);
            const std::int32_t dc = std::abs(c - 16);
            // The second limit cuts the corners off the square. Size 5 has h = 2 and loses its
            // four corner cells, leaving 21; size 3 keeps all 9.
            if (dr <= h && dc <= h && dr + dc <= h + 1) g_mask[r][c] = 1;
        }
    }
    return n;
}

std::uint8_t InfluenceMaskAt(std::int32_t row, std::int32_t column) {
    // Cells outside read as 0, so a caller laying the mask over an edge needn't clip its indices.
    if (row < 0 || row >= kMaskSide || column < 0 || column >= kMaskSide) return 0;
    return g_mask[row][column];
}

}  // namespace varnok
