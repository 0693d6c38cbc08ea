/*
 * Fills, updates and saves the table of computer managers, where a manager's slot number doubles
 * as the index of his reference. A new game reads them from the data file, and KickstartManagers
 * later sets expectation and salary from their clubs, once those are loaded. A loaded game
 * rebuilds the table from its chunk instead and then enters the managers in their clubs' rosters.
 * During play DailyUpdate drives each manager's day, and CreateFromPlayer adds former players in
 * free slots.
 */
#include "world/manager_table.h"

#include <vector>

#include "base/byte_io.h"
#include "economy/money_formatter.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/tactic.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_chunks.h"
#include "world/save_image.h"
#include "world/world_data_file.h"

namespace varnok {

ObjectRef ManagerTable::CreateFromPlayer(const Player& player) {
    for (std::int32_t slot = 1; slot < slotCount_; ++slot) {
        if (GetItem(slot)) continue;
        // A free slot that cannot be built ends the search with an empty reference; later slots
        // are not tried.
        if (CreateAt(slot) == kNoIndex) return ObjectRef();
        Manager& manager = *GetItem(slot);
        manager.SetRef(ObjectRef(static_cast<std::uint16_t>(slot), ObjectType::kComputerManager));
        manager.SetFirstNameId(player.GetFirstNameId());
        manager.SetSurnameId(player.GetSurnameId());
        manager.SetBirthDate(player.GetBirthDate());
        manager.SetCountryRef(player.GetCountryRef());
        manager.managerFlags = 0;
        manager.SetFlagBit1(1);
        // Integer division rounds down: a rating of 75 gives 75 * 50 / 100 = 37 for baseline,
        // ability and reputation alike.
        const std::int32_t half = player.CurrentRating() * 50 / 100;
        manager.reputationBaseline = half;
        manager.SetAbility(half);
        manager.reputation = half;
        manager.SetPreferredTactic(
            ObjectRef(static_cast<std::uint16_t>(GetTacticIndex(1, 0)), ObjectType::kTactic));
        manager.SetActive(1);
        return manager.GetRef();
    }
    return ObjectRef();
}

std::int32_t ManagerTable::LoadFile(WadArchive* archive) {
    std::vector<std::uint8_t> file;
    if (!ReadWorldFile(kManagersFileLayout.path, archive, MaxWorldFileBytes(kManagersFileLayout), file))
        return kManagersFileLayout.missingFileCode;
    return LoadFileImage(file);
}

std::int32_t ManagerTable::LoadFileImage(std::span<const std::uint8_t> file) {
    const WorldFileLayout& layout = kManagersFileLayout;
    std::uint32_t count = 0;
    // The header is checked before Create, so a file that fails here leaves the present table
    // untouched.
    if (ReadWorldFileHeader(file, layout.recordSize, count) != kTableOk) return kTableFailed;
    if (Create(kTableName, kCapacity) != kTableOk) return kTableFailed;
    for (std::uint32_t r = 0; r < count; ++r) {
        // Records lie back to back behind the header, so record 2 starts at the header size plus
        // two record sizes. The cast makes the product in size_t rather than 32 bits.
        auto bytes = file.subspan(kWorldFileHeaderSize + static_cast<std::size_t>(r) * layout.recordSize,
                                  layout.recordSize);
        ByteReader in(bytes);
        ManagerFileRecord record;
        if (!record.Read(in)) return kTableFailed;
        if (record.index == 0) continue;
        // A record the table cannot place is skipped, not fatal.
        if (CreateAt(record.index) == kNoIndex) continue;
        Manager& manager = *GetItem(record.index);
        // These two calls answer 1 for success, unlike the table's own kTableOk of 0. A refusal
        // stops the load with the earlier managers already placed.
        if (manager.ResetHistory() != 1 || manager.LoadRecord(&record) != 1) return kTableFailed;
    }
    return kTableOk;
}

void ManagerTable::KickstartManagers() {
    ForEach([](Manager& manager) {
        const Club* club = refs::ToClub(manager.GetClubRef());
        // A manager whose club does not resolve keeps the expectation and salary he has. The
        // kick-start therefore runs this after the step that loads the clubs.
        if (!club) return 0;
        manager.expectation = club->TeamStrength();
        manager.salary = static_cast<std::int32_t>(club->ManagerSalaryOffer(manager.GetRef()));
        manager.SetFlagBit1(1);
        return 0;
    });
}

// Clubs and their rosters have to be in the world before this runs, because a manager whose club
// or roster is not found is passed over without an error.
void ManagerTable::RegisterManagersWithClubs() {
    ForEach([](Manager& manager) {
        Club* club = refs::ToClub(manager.GetClubRef());
        if (club && club->GetRoster()) club->GetRoster()->AppendMember(manager.GetRef());
        return 0;
    });
}

std::int32_t ManagerTable::AbilityPercentile(const Manager& manager) const {
    const std::int32_t ability = manager.GetAbility();
    std::int32_t lower = 0, looked = 0;
    // The bound leaves out the last two slots of the table.
    for (std::int32_t slot = 1; slot < slotCount_ - 2; ++slot) {
        const Manager* other = GetItem(slot);
        if (!other || other == &manager) continue;
        ++looked;
        if (other->GetAbility() <= ability) ++lower;
    }
    if (looked == 0) return 100;
    // Equal abilities count as lower and the fraction is cut off: with 2 of 3 others no higher,
    // 66.67 becomes 66.
    return static_cast<std::int32_t>(static_cast<float>(lower) / static_cast<float>(looked) * 100.0f);
}

std::int32_t ManagerTable::DailyUpdate(const GameClock& clock, std::int32_t mode) {
    if (!clock.IsNewDay()) return kTableOk;
    if (mode == 1 && !IsCreated()) return kTableOk;
    for (std::int32_t slot = 1; slot < slotCount_; ++slot) {
        Manager* manager = GetItem(slot);
        // The first failure ends the update: managers in later slots miss this day, and on 1 July
        // the season review is not reached.
        if (manager && manager->DailyUpdate(clock, mode) != 0) return kTableFailed;
    }
    PackedDate today;
    clock.GetDate(today);
    if (today.Month() == 7 && today.Day() == 1) {
        ForEach([](Manager& manager) {
            manager.SeasonReview();
            return 0;
        });
    }
    return kTableOk;
}

std::int32_t ManagerTable::SaveChunk(SaveImage& image) {
    std::int32_t result =
        image.BeginChunk(kChunkName, static_cast<std::int32_t>(Manager::kSaveRecordSize), usedCount_, 1);
    if (result != SaveImage::kOk) return result;
    ByteWriter out;
    for (std::int32_t slot = 1; slot < slotCount_; ++slot) {
        const Manager* manager = GetItem(slot);
        // Empty slots leave no gap in the chunk, so a manager's place comes from the index inside
        // his record and not from the record's position.
        if (!manager) continue;
        out.clear();
        manager->WriteSaveRecord(out);
        result = image.Write(out);
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

std::int32_t ManagerTable::LoadChunk(SaveImage& image) {
    std::int32_t result = image.FindChunk(kChunkName, static_cast<std::int32_t>(Manager::kSaveRecordSize));
    if (result != SaveImage::kOk) return result;
    // A world without managers saves an empty chunk; it loads back as an
    // empty table rather than refusing a file this game wrote.
    const std::uint32_t count = image.LastHeader().count;
    if (Create(kTableName, kCapacity) != kTableOk) return kTableFailed;
    std::uint8_t bytes[Manager::kSaveRecordSize];
    for (std::uint32_t r = 0; r < count; ++r) {
        result = image.Read(bytes, static_cast<std::int32_t>(sizeof(bytes)));
        if (result != SaveImage::kOk) return result;
        // The index is read ahead by a reader of its own because the manager must exist before he
        // can read his record. The second reader starts again at the first byte.
        ByteReader index(bytes, 2);
        const std::int32_t slot = index.u16();
        if (CreateAt(slot) == kNoIndex) return kTableFailed;
        ByteReader in(bytes, sizeof(bytes));
        if (!GetItem(slot)->ReadSaveRecord(in)) return kTableFailed;
    }
    RegisterManagersWithClubs();
    return SaveImage::kOk;
}

std::int32_t HasNoClub(const Manager& manager) {
    // A manager who left a club keeps the empty club reference {0, 15}.
    const ObjectRef club = manager.GetClubRef();
    // Both parts must hold: {12, 15} answers 0, while {0, 15} or a reference of another type
    // answers 1.
    return club.type == ObjectType::kClub && club.index != 0 ? 0 : 1;
}

// The world is looked up at each call, so the chunk comes from whichever world is current then.
std::int32_t SaveManagerChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    return world ? world->Managers().SaveChunk(image) : kSaveNoWorld;
}

std::int32_t LoadManagerChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    return world ? world->Managers().LoadChunk(image) : kSaveNoWorld;
}

}  // namespace varnok
