#pragma once
// The users table: the human players of the game as UserManager objects,
// one of them the current user whose club the screens show and whose inbox
// is read. Every subsystem asks this table who the user is and which club is
// his. It also runs the users' daily and season turns for the daily pass
// and writes and reads the users in the save chunk "USER".
//
// A new game makes a table of one slot; a loaded table has ten.

#include <cstdint>

#include "base/dyn_array.h"
#include "base/object_ref.h"
#include "base/world_table.h"
#include "people/user_manager.h"

namespace varnok {

class GameClock;

class SaveImage;

// What the caller hands AddUser.
struct UserNameRecord {
    char firstName[UserManager::kNameSize] = {};
    char surname[UserManager::kNameSize] = {};
    ObjectRef club;
    ObjectRef country;
};

class UserTable : public WorldTable<UserManager> {
public:
    static constexpr const char* kTableName = "Users";
    static constexpr const char* kChunkName = "USER";
    static constexpr std::int32_t kNewGameCapacity = 1;
    static constexpr std::int32_t kLoadedCapacity = 10;

    void Clear() override;

    // The base table "Users" with `capacity` slots, no current user: 0 or 4.
    std::int32_t Create(std::int32_t capacity);
    // A new user in slot index: the index, or kNoIndex (index outside the
    // table, slot taken, no memory).
    std::int32_t CreateUser(std::int32_t index) { return AddAt(index); }
    // A new user in the first free slot: its index, or kNoIndex.
    std::int32_t CreateInFirstFreeSlot();
    // Creates a named user and hands him his club (through the club's
    // roster). His reference, or the empty one when the club is already a
    // user's or the table has no free slot.
    ObjectRef AddUser(const UserNameRecord& record, bool makeCurrent);

    // Queries (never allocate).
    UserManager* CurrentUser() const { return current_; }
    ObjectRef GetCurrentUserRef() const;
    ObjectRef GetCurrentClubRef() const;
    // The current user's club when his club reference names one; else null.
    Club* GetCurrentClub() const;
    // The user whose club reference equals the club (index and type);
    // the current user is tested first.
    UserManager* FindUserByClub(ObjectRef club) const;
    // The user whose club has the player in its roster.
    UserManager* FindUserByPlayer(ObjectRef player) const;
    // The first user shortlisting the player, the current user first; null
    // when none does (user_table_lists.cpp).
    UserManager* FindUserShortlisting(ObjectRef player) const;
    // The users who applied for the club's job, in slot order; their count.
    // A missing list or a reference that is not a club leaves the list
    // alone and answers 0.
    std::int32_t ListApplicants(RefList* out, ObjectRef club) const;
    // The "Users" figure of the checksum chunk.
    std::uint32_t SumChecksums() const;

    // The daily pass member: every user's daily turn on a new day, then on
    // 1 July every user's season review. 0, or 4 when a turn answered
    // non-zero.
    std::int32_t DailyUpdate(const GameClock& clock, std::int32_t mode);

    // The chunk "USER" (records of 19,480 bytes).
    std::int32_t SaveChunk(SaveImage& image) const;
    std::int32_t LoadChunk(SaveImage& image);

    // Current user set directly (a loaded user whose flag says so).
    void SetCurrentUser(UserManager* user) { current_ = user; }

private:
    UserManager* current_ = nullptr;
};

// The "USER" chunk pair of the current world; 4 without a world.
std::int32_t SaveUserChunk(SaveImage& image);
std::int32_t LoadUserChunk(SaveImage& image);

// The current world's users table; null without a world.
UserTable* CurrentUsers();
// The current world's current user; null without a world or user.
UserManager* CurrentUserManager();
// The current user's reference and his club's; empty without a world or
// user (the club's also for a user without a club).
ObjectRef CurrentUserRef();
ObjectRef CurrentUserClubRef();

// The users table's for-each step that withdraws a user's job application
// with the club whose reference `club` points to: 1 (stop) for a null
// pointer, else 0.
std::int32_t RemoveJobApplicationCallback(UserManager* user, void* club);

}  // namespace varnok
