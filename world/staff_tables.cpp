/*
 * Holds the logic the four staff pools share. One class template creates, saves, loads, lists and
 * advances the members, and small overloads chosen by the member's type (Generate, Advance,
 * MemberChecksum) supply what differs between the kinds. The template bodies are compiled here
 * through explicit instantiations, and the chunk functions at the end apply them to the tables of
 * the current world. Loading also writes to club rosters, so the clubs have to be in place by
 * then.
 */
#include "world/staff_tables.h"

#include <vector>

#include "base/byte_io.h"
#include "base/random.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_chunks.h"
#include "world/save_image.h"

namespace varnok {

namespace {

// How each kind is made new and advanced by a day.
void Generate(Scout& scout) {
    // Scouts name this step differently from the other kinds; the overloads let CreateMembers make
    // the same call for each.
    scout.Randomize();
}
void Generate(Coach& coach) {
    coach.Regenerate();
}
void Generate(Physio& physio) {
    physio.Regenerate();
}
void Generate(CommercialManager& manager) {
    manager.Regenerate();
}

// A scout's daily step takes no mode; the unnamed parameter keeps the call in DailyUpdate the same
// for every kind.
std::int32_t Advance(Scout& scout, const GameClock& clock, std::int32_t) {
    return scout.DailyUpdate(clock);
}
std::int32_t Advance(Coach& coach, const GameClock& clock, std::int32_t mode) {
    return coach.DailyUpdate(clock, mode);
}
std::int32_t Advance(Physio& physio, const GameClock& clock, std::int32_t mode) {
    return physio.DailyUpdate(clock, mode);
}
std::int32_t Advance(CommercialManager& manager, const GameClock& clock, std::int32_t mode) {
    return manager.DailyUpdate(clock, mode);
}

// Scouts take no part in the save checksum.
std::uint32_t MemberChecksum(const Scout&) {
    // For a Scout this plain function is preferred over the template below, so a pool of scouts
    // sums to 0 and a change in a scout never shows in the checksum.
    return 0;
}
template <typename Item>
std::uint32_t MemberChecksum(const Item& item) {
    return item.Checksum();
}

// A loaded member enters his club's roster again.
void AddToClubRoster(const Person& person) {
    const ObjectRef club = person.GetClubRef();
    // A member without a club, or whose club or roster cannot be found, is passed over silently
    // and the load still succeeds.
    if (!club.IsClub()) return;
    Club* found = refs::ToClub(club);
    if (found && found->GetRoster()) found->GetRoster()->AppendMember(person.GetRef());
}

}  // namespace

template <typename Item>
std::int32_t StaffTable<Item>::CreateMembers() {
    if (this->Create(layout_.name, layout_.capacity) != kTableOk) return kTableFailed;
    // Slot 0 is left out because index 0 means no object; a capacity of 125 gives members in slots
    // 1 to 124.
    for (std::int32_t i = 1; i < layout_.capacity; ++i) {
        if (this->AddAt(i) == kNoIndex) continue;
        Item& member = *this->GetItem(i);
        Generate(member);
        // Set after Generate, so the reference names this slot and type whatever the generating
        // step did to it.
        member.SetRef(ObjectRef(static_cast<std::uint16_t>(i), layout_.type));
    }
    return kTableOk;
}

template <typename Item>
std::int32_t StaffTable<Item>::SaveChunk(SaveImage& image) {
    std::int32_t result = image.BeginChunk(layout_.chunk, static_cast<std::int32_t>(Item::kSaveRecordSize),
                                           this->UsedCount(), 1);
    if (result != SaveImage::kOk) return result;
    ByteWriter out;
    for (std::int32_t slot = 1; slot < this->SlotCount(); ++slot) {
        const Item* member = this->GetItem(slot);
        if (!member) continue;
        out.clear();
        // LoadChunk reads blocks of kSaveRecordSize bytes, so WriteSaveRecord has to produce
        // exactly that many, or the records after it would be read from the wrong place.
        member->WriteSaveRecord(out);
        result = image.Write(out);
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

template <typename Item>
std::int32_t StaffTable<Item>::LoadChunk(SaveImage& image) {
    constexpr std::size_t kSize = Item::kSaveRecordSize;
    std::int32_t result = image.FindChunk(layout_.chunk, static_cast<std::int32_t>(kSize));
    if (result != SaveImage::kOk) return result;
    const std::uint32_t count = image.LastHeader().count;
    // The table is rebuilt only once the chunk has been found, so a missing chunk leaves the
    // present members alone. A failure after this point leaves the table partly filled.
    if (this->Create(layout_.name, layout_.capacity) != kTableOk) return kTableFailed;
    std::uint8_t bytes[kSize];
    for (std::uint32_t r = 0; r < count; ++r) {
        result = image.Read(bytes, static_cast<std::int32_t>(kSize));
        if (result != SaveImage::kOk) return result;
        // The slot is read from the first two bytes ahead of the full record, because the member
        // has to exist before it can read itself.
        ByteReader index(bytes, 2);
        const std::int32_t slot = index.u16();
        if (this->AddAt(slot) == kNoIndex) return kTableFailed;
        Item& member = *this->GetItem(slot);
        ByteReader in(bytes, kSize);
        if (!member.ReadSaveRecord(in)) return kTableFailed;
        // Has to follow ReadSaveRecord, which restores the club this looks up.
        AddToClubRoster(member);
    }
    return SaveImage::kOk;
}

template <typename Item>
std::uint32_t StaffTable<Item>::Checksum() const {
    std::uint32_t sum = 0;
    for (std::int32_t slot = 1; slot < layout_.capacity; ++slot) {
        if (const Item* member = this->GetItem(slot)) sum += MemberChecksum(*member);
    }
    return sum;
}

template <typename Item>
std::int32_t StaffTable<Item>::CollectRefs(RefList& list,
                                           std::int32_t (*filter)(ObjectRef country, const Person& member),
                                           ObjectRef country) const {
    std::int32_t appended = 0;
    for (std::int32_t slot = 1; slot < this->SlotCount(); ++slot) {
        const Item* member = this->GetItem(slot);
        if (!member || (filter && filter(country, *member) == 0)) continue;
        // Room is tested before Add, so a full list ends the walk: with space for 3 more and 5
        // members selected, 3 are added and 3 is returned.
        if (list.Count() >= list.Capacity() || !list.Add(member->GetRef())) break;
        ++appended;
    }
    return appended;
}

template <typename Item>
std::int32_t StaffTable<Item>::DailyUpdate(const GameClock& clock, std::int32_t mode) {
    if (!clock.IsNewDay()) return kTableOk;
    // In mode 1 a table that was never created counts as success; in other modes the walk goes
    // ahead regardless.
    if (mode == 1 && !this->IsCreated()) return kTableOk;
    return this->ForEach([&clock, mode](Item& member) { return Advance(member, clock, mode); });
}

// Other sources see only the declarations, so a new kind of staff needs a line here as well as its
// own Generate and Advance, or its methods will not link.
template class StaffTable<Scout>;
template class StaffTable<Coach>;
template class StaffTable<Physio>;
template class StaffTable<CommercialManager>;

std::int32_t ScoutTable::CheckAssignments(ObjectRef) {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    ForEach([world](Scout& scout) {
        // A scout who watches no player is left alone, which also spares the two searches below.
        if (!scout.player.IsPlayer()) return 0;
        const ObjectRef club = scout.GetClubRef();
        // Both searches use the scout's own club as the receiving side, so a player who moved to
        // some other club stays watched.
        const Loan* loan = world->Loans().FindByPlayerAndClub(scout.player, club);
        const TransferRecord* record = world->Transfers().FindByPlayerAndBuyer(scout.player, club);
        const bool loaned =
            loan && (loan->GetState() == Loan::kUserConfirms || loan->GetState() == Loan::kMove);
        if (loaned || (record && record->GetState() == TransferRecord::kCompletion)) scout.ClearAssignment();
        return 0;
    });
    return 0;
}

std::int32_t StaffNationalityFilter(ObjectRef country, const Person& member) {
    if (member.GetCountryRef() == country) return 1;
    const ObjectRef club = GetStaffServices().CurrentUserClub();
    // The club's type fills the top byte of the seed and its index the low bits: type 2 with index
    // 5 would give 0x02000005. The generator is made anew on each call, so earlier draws have no
    // effect and filtering twice selects the same members.
    MinStdRandom generator((static_cast<std::uint32_t>(club.type) << 24) | club.index);
    return generator.Next() % 5 == 0 ? 1 : 0;
}

namespace {

template <typename Table>
std::int32_t SaveOf(SaveImage& image, Table& (GameWorld::*table)()) {
    // The table's accessor arrives as a member pointer, so the check for a missing world is
    // written once for saving and once in LoadOf for loading.
    GameWorld* world = CurrentWorld();
    return world ? (world->*table)().SaveChunk(image) : kSaveNoWorld;
}

template <typename Table>
std::int32_t LoadOf(SaveImage& image, Table& (GameWorld::*table)()) {
    GameWorld* world = CurrentWorld();
    return world ? (world->*table)().LoadChunk(image) : kSaveNoWorld;
}

}  // namespace

std::int32_t SaveScoutChunk(SaveImage& image) {
    return SaveOf(image, &GameWorld::Scouts);
}
std::int32_t LoadScoutChunk(SaveImage& image) {
    return LoadOf(image, &GameWorld::Scouts);
}
std::int32_t SaveCoachChunk(SaveImage& image) {
    return SaveOf(image, &GameWorld::Coaches);
}
std::int32_t LoadCoachChunk(SaveImage& image) {
    return LoadOf(image, &GameWorld::Coaches);
}
std::int32_t SavePhysioChunk(SaveImage& image) {
    return SaveOf(image, &GameWorld::Physios);
}
std::int32_t LoadPhysioChunk(SaveImage& image) {
    return LoadOf(image, &GameWorld::Physios);
}
std::int32_t SaveComManChunk(SaveImage& image) {
    return SaveOf(image, &GameWorld::CommercialManagers);
}
std::int32_t LoadComManChunk(SaveImage& image) {
    return LoadOf(image, &GameWorld::CommercialManagers);
}

}  // namespace varnok
