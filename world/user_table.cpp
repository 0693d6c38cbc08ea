/*
 * Keeps the user managers of a game: adds them, finds them by club or player, advances them each
 * day, and saves and loads them. The table holds the users, and current_ merely points at one of
 * them, so clearing or creating the table resets it, and AddUser or LoadChunk sets it again. Club
 * rosters refer back to users, so adding and loading also update the roster of the user's club.
 * The free functions at the end start from the current world and pass on a null or empty answer
 * when there is none.
 */
#include "world/user_table.h"

#include <vector>

#include "base/byte_io.h"
#include "base/packed_date.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player_database.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_chunks.h"
#include "world/save_image.h"

namespace varnok {

namespace {

// The roster members FindUserByPlayer looks through.
constexpr std::int32_t kRosterPlayersListed = 75;

// Players 50000-50004: the current user's youth candidates.
Player* CurrentYouthCandidate(std::int32_t candidate) {
    // Takes a position from 0, not a player index: player 50003 is candidate 3. The pointer leads
    // into the current user's own array, so it is good only while that user exists.
    UserManager* user = CurrentUserManager();
    if (!user || candidate < 0 || candidate >= UserManager::kYouthCandidates) return nullptr;
    return &user->youthCandidates[static_cast<std::size_t>(candidate)];
}

}  // namespace

void UserTable::Clear() {
    WorldTable<UserManager>::Clear();
    // The users are gone after the base call, so a pointer kept here would dangle.
    current_ = nullptr;
}

std::int32_t UserTable::Create(std::int32_t capacity) {
    current_ = nullptr;
    // The hook looks up the current user afresh at each call and is tied to no particular table,
    // so setting it again on a later Create changes nothing.
    YouthCandidateHook = &CurrentYouthCandidate;
    return WorldTable<UserManager>::Create(kTableName, capacity);
}

std::int32_t UserTable::CreateInFirstFreeSlot() {
    // The search starts at 1 because index 0 means no object. With slots 1 and 3 taken, the new
    // user gets 2; with none free the answer is kNoIndex.
    for (std::int32_t slot = 1; slot < slotCount_; ++slot) {
        if (!GetItem(slot)) return CreateUser(slot);
    }
    return kNoIndex;
}

ObjectRef UserTable::AddUser(const UserNameRecord& record, bool makeCurrent) {
    Club* club = record.club.IsClub() ? refs::ToClub(record.club) : nullptr;
    ClubRoster* roster = club ? club->GetRoster() : nullptr;
    // A club already led by a user is refused before a slot is taken, so the refusal leaves the
    // table unchanged. A record whose club or roster cannot be found is not refused: that user is
    // created without one.
    if (roster && roster->GetManager().type == UserManager::kRefType) return ObjectRef();
    const std::int32_t slot = CreateInFirstFreeSlot();
    if (slot == kNoIndex) return ObjectRef();
    UserManager& user = *GetItem(slot);
    user.SetNames(record.firstName, record.surname);
    user.SetActive(1);
    // LoadChunk picks current_ by this flag, so the choice of current user survives a save.
    user.isCurrent = makeCurrent ? 1 : 0;
    const ObjectRef ref(static_cast<std::uint16_t>(slot), UserManager::kRefType);
    user.SetRef(ref);
    user.SetCountryRef(record.country);
    if (makeCurrent) current_ = &user;
    if (roster) {
        const ObjectRef previous = roster->GetManager();
        // The outgoing manager is removed before the new one joins. Joining the roster is the only
        // step here that ties the user to the club, and it needs the reference set above.
        if (!previous.IsNull()) roster->RemoveMember(previous);
        roster->AddMember(ref);
    }
    return ref;
}

ObjectRef UserTable::GetCurrentUserRef() const {
    return current_ ? current_->GetRef() : ObjectRef();
}

ObjectRef UserTable::GetCurrentClubRef() const {
    return current_ ? current_->GetClubRef() : ObjectRef();
}

Club* UserTable::GetCurrentClub() const {
    const ObjectRef club = GetCurrentClubRef();
    return club.IsClub() ? refs::ToClub(club) : nullptr;
}

UserManager* UserTable::FindUserByClub(ObjectRef club) const {
    // The current user is tried first and so wins over an earlier slot. The comparison is a plain
    // one: an empty reference finds a user without a club.
    if (current_ && current_->GetClubRef() == club) return current_;
    for (std::int32_t slot = 1; slot < slotCount_; ++slot) {
        UserManager* user = GetItem(slot);
        if (user && user->GetClubRef() == club) return user;
    }
    return nullptr;
}

UserManager* UserTable::FindUserByPlayer(ObjectRef player) const {
    // Answers whether the player is on the roster of this user's club. A null user, a missing club
    // or roster, or a list that cannot be sized counts as no, so callers need no checks of their
    // own.
    const auto manages = [&](const UserManager* user) {
        if (!user || !user->GetClubRef().IsClub()) return false;
        const Club* club = refs::ToClub(user->GetClubRef());
        const ClubRoster* roster = club ? club->GetRoster() : nullptr;
        if (!roster) return false;
        RefList players;
        if (!players.Resize(kRosterPlayersListed)) return false;
        roster->ListMembers(ObjectType::kPlayer, players);
        for (const ObjectRef& ref : players) {
            if (ref == player) return true;
        }
        return false;
    };
    if (manages(current_)) return current_;
    // The loop meets the current user a second time, which costs one more roster walk but cannot
    // change the answer.
    for (std::int32_t slot = 1; slot < slotCount_; ++slot) {
        if (manages(GetItem(slot))) return GetItem(slot);
    }
    return nullptr;
}

std::uint32_t UserTable::SumChecksums() const {
    std::uint32_t sum = 0;
    for (std::int32_t slot = 1; slot < slotCount_; ++slot) {
        if (const UserManager* user = GetItem(slot)) sum += user->Checksum();
    }
    return sum;
}

std::int32_t UserTable::DailyUpdate(const GameClock& clock, std::int32_t mode) {
    if (!clock.IsNewDay()) return kTableOk;
    if (mode == 1 && !IsCreated()) return kTableOk;
    for (std::int32_t slot = 1; slot < slotCount_; ++slot) {
        UserManager* user = GetItem(slot);
        // The first failure ends the day's work: users in later slots are not advanced, and on 1
        // July the review below does not run.
        if (user && user->DailyUpdate(clock, mode) != 0) return kTableFailed;
    }
    PackedDate today;
    clock.GetDate(today);
    // Once a year, after every user has taken the daily step, each goes through the season review.
    if (today.Month() == 7 && today.Day() == 1) {
        ForEach([](UserManager& user) {
            user.SeasonReview();
            return 0;
        });
    }
    return kTableOk;
}

std::int32_t UserTable::SaveChunk(SaveImage& image) const {
    std::int32_t result =
        image.BeginChunk(kChunkName, static_cast<std::int32_t>(UserManager::kSaveRecordSize), usedCount_, 1);
    if (result != SaveImage::kOk) return result;
    ByteWriter out;
    for (std::int32_t slot = 1; slot < slotCount_; ++slot) {
        const UserManager* user = GetItem(slot);
        if (!user) continue;
        out.clear();
        user->WriteSaveRecord(out);
        // Records are read back as blocks of a fixed size, so one of the wrong length would shift
        // all that follow; the save fails before it is written.
        if (out.size() != UserManager::kSaveRecordSize) return kTableFailed;
        result = image.Write(out);
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

std::int32_t UserTable::LoadChunk(SaveImage& image) {
    std::int32_t result =
        image.FindChunk(kChunkName, static_cast<std::int32_t>(UserManager::kSaveRecordSize));
    if (result != SaveImage::kOk) return result;
    const std::uint32_t count = image.LastHeader().count;
    // A game saved without a user loads an empty table; more users than
    // the table holds cannot come from this game.
    if (count > static_cast<std::uint32_t>(kLoadedCapacity)) return kTableFailed;
    // Create comes after the chunk and its count have been accepted, so a refusal up to here keeps
    // the present users. It also sets current_ to null.
    if (Create(kLoadedCapacity) != kTableOk) return kTableFailed;
    std::vector<std::uint8_t> bytes(UserManager::kSaveRecordSize);
    for (std::uint32_t r = 0; r < count; ++r) {
        result = image.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        if (result != SaveImage::kOk) return result;
        ByteReader index(bytes.data(), 2);
        // Slot 0, a slot beyond ten or one already read cannot be created:
        // such a record fails the load.
        const std::int32_t slot = index.u16();
        if (CreateUser(slot) == kNoIndex) return kTableFailed;
        UserManager& user = *GetItem(slot);
        ByteReader in(bytes.data(), bytes.size());
        if (!user.ReadSaveRecord(in)) return kTableFailed;
        // If several records carry the flag, the last one read wins; if none does, the game has no
        // current user.
        if (user.isCurrent) current_ = &user;
    }
    // Rosters are touched only after every record has been read, so a load that fails above enters
    // no user in a club.
    for (std::int32_t slot = 1; slot < slotCount_; ++slot) {
        const UserManager* user = GetItem(slot);
        if (!user || !user->GetClubRef().IsClub()) continue;
        if (Club* club = refs::ToClub(user->GetClubRef()); club && club->GetRoster()) {
            club->GetRoster()->AppendMember(user->GetRef());
        }
    }
    return SaveImage::kOk;
}

UserTable* CurrentUsers() {
    GameWorld* world = CurrentWorld();
    return world ? &world->Users() : nullptr;
}

UserManager* CurrentUserManager() {
    UserTable* users = CurrentUsers();
    // No world and no current user give the same null, so callers cannot tell the two apart.
    return users ? users->CurrentUser() : nullptr;
}

ObjectRef CurrentUserRef() {
    const UserTable* users = CurrentUsers();
    return users ? users->GetCurrentUserRef() : ObjectRef();
}

ObjectRef CurrentUserClubRef() {
    const UserTable* users = CurrentUsers();
    return users ? users->GetCurrentClubRef() : ObjectRef();
}

std::int32_t SaveUserChunk(SaveImage& image) {
    UserTable* users = CurrentUsers();
    // Without a world the answer is an error code, whereas a table without users is saved normally
    // as a chunk of no records.
    return users ? users->SaveChunk(image) : kSaveNoWorld;
}

std::int32_t LoadUserChunk(SaveImage& image) {
    UserTable* users = CurrentUsers();
    return users ? users->LoadChunk(image) : kSaveNoWorld;
}

}  // namespace varnok
