/*
 * Loads, kick-starts, updates and saves the world's clubs. The clubs file fills a table that has
 * already been created, and the kick-start then trims each squad and sets its manager's
 * expectation and role holders. The daily update runs each club and rebuilds the transfer totals
 * from the shared history. Saving is split into clubs, roster order and team sheets; the last two
 * name their club by slot and change clubs already in the table, so the clubs chunk has to be
 * loaded before them.
 */
#include "world/club_table.h"

#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/stable_sort.h"
#include "base/time_units.h"
#include "economy/transfer_list.h"
#include "people/club_loan_desk.h"
#include "people/club_records.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_chunks.h"
#include "world/save_image.h"
#include "world/user_table.h"
#include "world/world_data_file.h"

namespace varnok {

namespace {

// Where a saved club record holds the index of the club's own reference; LoadChunk needs it to
// take the slot before the record can be loaded.
constexpr std::size_t kRefIndexOffset = 72;
// Players a club keeps at the start of a game.
constexpr std::size_t kKeptSquad = 34;
// A loan bid is due this many minutes after it is made.
constexpr std::uint32_t kLoanBidMinutes = 4;

}  // namespace

std::int32_t ClubTable::CreateTable() {
    return Create(kTableName, kCapacity);
}

// The sum wraps at 32 bits and does not depend on the order of the clubs. An empty table gives 0.
std::uint32_t ClubTable::Checksum() const {
    std::uint32_t sum = 0;
    for (std::int32_t i = 1; i < slotCount_; ++i) {
        if (const Club* club = GetItem(i)) sum += club->Checksum();
    }
    return sum;
}

// A null directory is reported in the same way as a file that cannot be read.
std::int32_t ClubTable::LoadFile(const char* directory, WadArchive* archive) {
    if (!directory) return kMissingFile;
    const std::string path = std::string(directory) + "\\CLUBS.BIN";
    std::vector<std::uint8_t> file;
    if (!ReadWorldFile(path.c_str(), archive, MaxWorldFileBytes(kClubsFileLayout), file)) return kMissingFile;
    return LoadFileImage(file);
}

std::int32_t ClubTable::LoadFileImage(std::span<const std::uint8_t> file) {
    if (!IsCreated()) return kTableFailed;
    WorldFileOptions options;
    options.skipTakenSlots = true;
    return LoadWorldFileRecords(
        *this, kClubsFileLayout, file,
        [](Club& club, std::int32_t, ByteReader& in) {
            ClubFileRecord record;
            if (!record.Read(in)) return 1;
            return club.LoadFromClubFile(&record) ? 0 : 1;
        },
        options);
}

namespace {

// A club's bid for a listed player, or for a loan-listed one (due in 4
// minutes and marked as a loan bid): only once the game has started and the
// club wants him. 0, or 1 when the world or the player is missing.
std::int32_t BidForPlayer(Club& club, ObjectRef player, bool loan) {
    GameWorld* world = CurrentWorld();
    const Player* found = refs::ToPlayer(player);
    if (!world || !found) return 1;
    // A game that has not started, or a club that does not want the player, is a normal outcome
    // and returns 0 without a bid.
    if (world->GameStarted() == 0 || !club.WantsPlayer(found)) return 0;
    TransferRecord* bid = world->Transfers().StartBid(player, club.m_ref, false);
    // No bid from StartBid is not an error either. The loan mark is added to the flags the bid
    // already has.
    if (bid && loan) {
        bid->SetDeadline(kLoanBidMinutes);
        bid->SetRecordFlags(static_cast<std::uint8_t>(bid->GetRecordFlags() | TransferRecord::kFlagLoanBid));
    }
    return 0;
}

}  // namespace

std::int32_t BidForListedPlayer(Club& club, ObjectRef player) {
    return BidForPlayer(club, player, false);
}

std::int32_t BidForLoanListedPlayer(Club& club, ObjectRef player) {
    return BidForPlayer(club, player, true);
}

// `league` has to point to an ObjectRef. An empty reference, index 0 and type 0, matches every
// club; otherwise both index and type must agree.
std::int32_t ClubLeagueFilter(void* league, Club* club) {
    const ObjectRef& ref = *static_cast<const ObjectRef*>(league);
    return (ref.index == 0 && ref.type == 0) ||
                   (club->m_league.index == ref.index && club->m_league.type == ref.type)
               ? 1
               : 0;
}

// Unlike the league filter, an empty reference is no wildcard here: it matches only clubs whose
// pending manager is empty too.
std::int32_t ClubPendingManagerFilter(void* manager, Club* club) {
    const ObjectRef& ref = *static_cast<const ObjectRef*>(manager);
    return club->m_pending_manager.index == ref.index && club->m_pending_manager.type == ref.type ? 1 : 0;
}

std::int32_t ClubTable::ListLeagueClubs(ObjectRef league, IndexList* list) {
    return CollectIndices(&league, list, &ClubLeagueFilter, 0);
}

// Sorts the players by current rating, best first, and takes those from position 34 on off the
// roster. Of 40 players, the six at positions 34 to 39 go. They are made inactive, not deleted,
// and equal ratings keep their roster listing order.
void ClubTable::TrimSquad(Club& club) {
    ClubRoster* roster = club.GetRoster();
    if (!roster) return;
    RefList list;
    if (!list.Resize(100)) return;
    roster->ListMembers(ObjectType::kPlayer, list);
    std::vector<ObjectRef> players(list.begin(), list.end());
    StableSort(players.data(), players.size(), [](ObjectRef a, ObjectRef b) {
        const Player* x = refs::ToPlayer(a);
        const Player* y = refs::ToPlayer(b);
        // A reference that no longer resolves rates as 0.
        return (x ? x->CurrentRating() : 0) > (y ? y->CurrentRating() : 0);
    });
    for (std::size_t i = kKeptSquad; i < players.size(); ++i) {
        roster->RemoveMember(players[i]);
        if (Player* player = refs::ToPlayer(players[i])) player->SetActive(0);
    }
}

// The trim comes first so that the later steps work on the squad the club keeps. A club without a
// roster skips the manager steps but still gets its review, injuries and role holders.
void ClubTable::KickstartClub(Club& club) {
    TrimSquad(club);
    // The club's index spreads the reviews over 20 values: club 47 gets 7.
    club.ScheduleReview(static_cast<std::int32_t>(club.m_ref.index % 20u));
    ClubRoster* roster = club.GetRoster();
    if (roster) {
        // The manager's arrival is set one to four years back, by the low two bits of the club's
        // index. For club 6 that is (2 + 1), so three years.
        roster->managerArrivedAt =
            CurrentGameMinutes() -
            ((static_cast<std::uint32_t>(club.m_ref.index) & 3u) + 1u) * kMinutesPerYear;
    }
    club.InitialInjuries();
    if (roster) {
        if (Manager* manager = refs::ToManager(roster->GetManager())) {
            manager->expectation = club.ClampedTeamStrength();
        }
    }
    club.ClearRoleHolders();
    club.PickRoleHolders();
}

void ClubTable::KickstartClubs() {
    ForEach([](Club& club) {
        KickstartClub(club);
        return 0;
    });
}

// Goes through a list taken before the first removal, so taking members off the roster does not
// disturb the loop. `left` starts from the whole squad, not just its generated players: a human
// club with 18 players, five of them removable, loses two and stops at 16.
void ClubTable::RemoveGeneratedPlayers() {
    constexpr std::int32_t kListed = 100;
    constexpr std::int32_t kHumanSquadKept = 16;
    // A computer club keeps the generated players it still needs for an
    // eleven: it made them because its squad ran short, and without them it
    // could not field a side.
    constexpr std::int32_t kComputerSquadKept = 11;
    GameWorld* world = CurrentWorld();
    if (!world) return;
    TransferList& transfers = world->Transfers();
    const ClubLoanDesk& loans = GetClubLoanDesk();
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        Club* club = GetItem(i);
        ClubRoster* roster = club ? club->GetRoster() : nullptr;
        if (!roster) continue;
        RefList players;
        if (!players.Resize(kListed)) return;
        std::int32_t left = roster->ListMembers(ObjectType::kPlayer, players);
        const bool human = club->IsHumanManaged();
        for (const ObjectRef& ref : players) {
            // A human club keeps its generated players while it has 16
            // players or fewer.
            if (left <= (human ? kHumanSquadKept : kComputerSquadKept)) break;
            const Player* player = refs::ToPlayer(ref);
            // A player with a loan or a transfer record stays, since those records would otherwise
            // name a deleted player.
            if (!player || !player->IsGenerated() || loans.HasLoan(ref) || transfers.FindByPlayer(ref))
                continue;
            // He leaves the roster before he is deleted, so the roster is not left holding a
            // reference to a player who is gone.
            roster->RemoveMember(ref);
            world->Players().DeleteGeneratedPlayer(ref);
            --left;
        }
    }
}

// Mode 1 accepts a table that was not created and does nothing. When a club's update fails, the
// method returns kTableFailed and the transfer totals are not recounted.
std::int32_t ClubTable::DailyUpdate(std::int32_t mode) {
    if (mode == 1 && !IsCreated()) return kTableOk;
    const std::int32_t result = ForEach([mode](Club& club) { return club.DailyUpdate(mode) != 0 ? 4 : 0; });
    if (result != kTableOk) return kTableFailed;
    RecountTransfers();
    return kTableOk;
}

// The totals are rebuilt from zero each time, not counted up, so transfers drop out once they are
// more than a year old. Without a world they stay at zero.
void ClubTable::RecountTransfers() {
    ForEach([](Club& club) {
        club.m_players_bought = club.m_players_sold = 0;
        club.m_sales_fees = club.m_purchase_fees = 0;
        return 0;
    });
    const GameWorld* world = CurrentWorld();
    if (!world) return;
    const TransferList& transfers = world->Transfers();
    const std::uint32_t now = CurrentGameMinutes();
    for (std::int32_t i = 0; i < TransferList::kHistoryEntries; ++i) {
        const TransferHistoryEntry& entry = transfers.HistoryEntry(i);
        if (entry.player.index == 0 || entry.player.type != ObjectType::kPlayer) continue;
        // A transfer exactly one year old still counts. The subtraction is unsigned, so an entry
        // dated after now wraps to a huge age and is skipped.
        if (now - entry.time > kMinutesPerYear) continue;
        // Each side is counted by itself, so a sale still counts for the seller when the buyer
        // does not resolve to a club, and the other way round.
        if (Club* second = refs::ToClub(entry.seller)) {
            ++second->m_players_sold;
            second->m_sales_fees += entry.fee;
        }
        if (Club* first = refs::ToClub(entry.buyer)) {
            ++first->m_players_bought;
            first->m_purchase_fees += entry.fee;
        }
    }
}

// Writes one record per club in slot order. No slot number is added, because the loader takes it
// from the reference inside the record.
std::int32_t ClubTable::SaveChunk(SaveImage& image) {
    std::int32_t result =
        image.BeginChunk(kChunkName, static_cast<std::int32_t>(kClubSaveRecordSize), usedCount_, 1);
    if (result != SaveImage::kOk) return result;
    ByteWriter out;
    for (std::int32_t i = 1; i < slotCount_; ++i) {
        Club* club = GetItem(i);
        if (!club) continue;
        out.clear();
        club->SaveRecord(out);
        result = image.Write(out);
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

std::int32_t ClubTable::LoadChunk(SaveImage& image) {
    std::int32_t result = image.FindChunk(kChunkName, static_cast<std::int32_t>(kClubSaveRecordSize));
    if (result != SaveImage::kOk) return result;
    // A world without clubs saves an empty chunk; it loads back as an empty
    // table rather than refusing a file this game wrote.
    const std::uint32_t count = image.LastHeader().count;
    // The chunk has been found by now, so a save without it leaves the old clubs alone. Any
    // failure after this point leaves a partly filled table.
    Clear();
    if (Create(kLoadedTableName, kCapacity) != kTableOk) return kTableFailed;
    std::uint8_t bytes[kClubSaveRecordSize];
    for (std::uint32_t r = 0; r < count; ++r) {
        result = image.Read(bytes, static_cast<std::int32_t>(sizeof(bytes)));
        if (result != SaveImage::kOk) return result;
        // A separate reader looks up the slot first; the second one then starts again at byte 0,
        // since LoadRecord reads the whole record.
        ByteReader index(bytes + kRefIndexOffset, 2);
        const std::int32_t slot = index.u16();
        if (AddAt(slot) == kNoIndex) return kTableFailed;
        ByteReader in(bytes, sizeof(bytes));
        if (!GetItem(slot)->LoadRecord(in)) return kTableFailed;
    }
    return SaveImage::kOk;
}

namespace {

constexpr const char* kRosterOrderChunk = "ROSTERS";
// Two bytes for the club's slot, then the member's reference, from which the loader takes index
// and type.
constexpr std::int32_t kRosterOrderRecordSize = 6;
constexpr std::int32_t kMaxRosterOrderRecords = 0xFFFF;

}  // namespace

// The header needs the number of records up front, so the members are counted in one pass and
// written in a second that uses the same conditions.
std::int32_t SaveRosterOrderChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    ClubTable& clubs = world->Clubs();
    std::int64_t count = 0;
    for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
        const Club* club = clubs.GetItem(i);
        if (club && club->GetRoster())
            count += static_cast<std::int64_t>(club->GetRoster()->Members().size());
    }
    // Above 65,535 members the chunk is written with no records and the save still succeeds.
    // Loading it then changes no roster's order.
    const bool fits = count <= kMaxRosterOrderRecords;
    std::int32_t result = image.BeginChunk(kRosterOrderChunk, kRosterOrderRecordSize,
                                           fits ? static_cast<std::int32_t>(count) : 0, 0);
    if (result != SaveImage::kOk || !fits) return result;
    ByteWriter out;
    for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
        const Club* club = clubs.GetItem(i);
        if (!club || !club->GetRoster()) continue;
        for (const ObjectRef& member : club->GetRoster()->Members()) {
            out.clear();
            out.u16(static_cast<std::uint16_t>(i));
            member.WriteSlot(out);
            result = image.Write(out);
            if (result != SaveImage::kOk) return result;
        }
    }
    return SaveImage::kOk;
}

// Collects the members of one club until the club slot changes, then hands the list to that club's
// roster. This relies on a club's records standing together, as the save writes them. A save
// without the chunk is accepted and leaves the order as it is.
std::int32_t LoadRosterOrderChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    bool present = false;
    std::int32_t result = image.PeekChunk(kRosterOrderChunk, present);
    if (result != SaveImage::kOk || !present) return result;
    result = image.FindChunk(kRosterOrderChunk, kRosterOrderRecordSize);
    if (result != SaveImage::kOk) return result;
    ClubTable& clubs = world->Clubs();
    const std::uint32_t count = image.LastHeader().count;
    // 0 means that no club has been started yet; saved club slots begin at 1.
    std::int32_t club = 0;
    std::vector<ObjectRef> order;
    const auto restore = [&] {
        Club* owner = clubs.GetItem(club);
        if (owner && owner->GetRoster()) owner->GetRoster()->RestoreMemberOrder(order);
        order.clear();
    };
    std::uint8_t bytes[kRosterOrderRecordSize];
    for (std::uint32_t r = 0; r < count; ++r) {
        result = image.Read(bytes, kRosterOrderRecordSize);
        if (result != SaveImage::kOk) return result;
        ByteReader in(bytes, sizeof(bytes));
        const std::int32_t owner = in.u16();
        const std::uint16_t index = in.u16();
        const std::uint8_t type = in.u8();
        // With owners 3, 3, 7 the third record closes club 3 with its two members and starts club
        // 7.
        if (owner != club) {
            restore();
            club = owner;
        }
        order.emplace_back(index, type);
    }
    // No later record closes the last club's group, so it is restored here.
    restore();
    return SaveImage::kOk;
}

namespace {

constexpr const char* kTeamSheetsChunk = "SHEETS";
// The four extra bytes are the club's slot and two zero bytes, which the loader skips.
constexpr std::int32_t kTeamSheetRecordSize = 4 + static_cast<std::int32_t>(TeamSheet::kSaveRecordSize);

}  // namespace

// Only clubs with a team sheet get a record, so both loops must apply the same test for the count
// to be right.
std::int32_t SaveTeamSheetsChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    ClubTable& clubs = world->Clubs();
    std::int32_t count = 0;
    for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
        const Club* club = clubs.GetItem(i);
        if (club && club->GetTeamSheet()) ++count;
    }
    std::int32_t result = image.BeginChunk(kTeamSheetsChunk, kTeamSheetRecordSize, count, 0);
    if (result != SaveImage::kOk) return result;
    ByteWriter out;
    for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
        const Club* club = clubs.GetItem(i);
        if (!club || !club->GetTeamSheet()) continue;
        out.clear();
        out.u16(static_cast<std::uint16_t>(i));
        out.u16(0);
        club->GetTeamSheet()->SaveRecord(out);
        result = image.Write(out);
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

// Loads each record into the sheet its club already has and creates none. A refused record ends
// the load with kTableFailed, while the sheets before it keep their loaded values.
std::int32_t LoadTeamSheetsChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    bool present = false;
    std::int32_t result = image.PeekChunk(kTeamSheetsChunk, present);
    if (result != SaveImage::kOk || !present) return result;
    result = image.FindChunk(kTeamSheetsChunk, kTeamSheetRecordSize);
    if (result != SaveImage::kOk) return result;
    ClubTable& clubs = world->Clubs();
    const std::uint32_t count = image.LastHeader().count;
    std::uint8_t bytes[kTeamSheetRecordSize];
    for (std::uint32_t r = 0; r < count; ++r) {
        result = image.Read(bytes, kTeamSheetRecordSize);
        if (result != SaveImage::kOk) return result;
        ByteReader in(bytes, sizeof(bytes));
        // The record's bytes have been read by now, so a club that is missing or has no sheet can
        // be passed over without losing the place in the image.
        Club* club = clubs.GetItem(in.u16());
        in.skip(2);
        TeamSheet* sheet = club ? club->GetTeamSheet() : nullptr;
        if (sheet && !sheet->LoadRecord(in)) return kTableFailed;
        // A user's sheet that took his own tactic takes his copy again.
        UserManager* user =
            sheet && sheet->ownTactic && sheet->tactic ? world->Users().FindUserByClub(club->m_ref) : nullptr;
        // The loaded tactic's index finds the user's copy. If the user has none under that index,
        // the sheet keeps the tactic it loaded.
        if (Tactic* own =
                user ? user->tactics.GetTactic(static_cast<std::int32_t>(sheet->tactic->ref.index)) : nullptr)
            sheet->tactic = own;
    }
    return SaveImage::kOk;
}

std::int32_t SaveClubsChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    return world ? world->Clubs().SaveChunk(image) : kSaveNoWorld;
}

std::int32_t LoadClubsChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    return world ? world->Clubs().LoadChunk(image) : kSaveNoWorld;
}

}  // namespace varnok
