#pragma once
// A club's roster: the people who belong to it (players, its manager and its
// staff, each as an ObjectRef, in the order they joined), when its manager
// arrived and its last one left, its four most recent former managers and
// the ten managers it remembers from manager searches. A person's club is
// kept both in the person and here; AddMember and RemoveMember change both.
// After a load every person enters himself again (AppendMember); the order
// the members joined in is saved beside the clubs and put back afterwards
// (RestoreMemberOrder), since ties among members go to the first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/dyn_array.h"
#include "base/object_ref.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class Club;
class Coach;
class CommercialManager;
class Physio;

constexpr bool IsManagerType(std::uint8_t type) {
    return type == ObjectType::kComputerManager || type == ObjectType::kUserManager;
}

class ClubRoster {
public:
    // The 68-byte block stored at offset 4 of the club's save record.
    static constexpr std::size_t kBlockSize = 68;
    static constexpr std::uint32_t kBlockMarker = 567;
    static constexpr std::int32_t kFormerManagers = 4;
    static constexpr std::int32_t kRememberedManagers = 10;
    // Squad numbers live in 0..kMaxSquadNumber.
    static constexpr std::int32_t kMaxSquadNumber = 99;

    explicit ClubRoster(Club* owner);
    ~ClubRoster();
    ClubRoster(const ClubRoster&) = delete;
    ClubRoster& operator=(const ClubRoster&) = delete;

    // Flag bits 0-1 cleared, owner null, both times 0, every member dropped,
    // the fourteen manager references emptied.
    void Clear();
    Club* Owner() const { return owner_; }
    void SetOwner(Club* owner) { owner_ = owner; }

    void SaveBlock(ByteWriter& out) const;
    // Restores the block (the marker is not checked); false when fewer than
    // 68 bytes remain (the roster unchanged).
    bool LoadBlock(ByteReader& in);

    // Appends a member and nothing else (after a load).
    void AppendMember(ObjectRef ref);
    // Puts the members in the order given (a saved order, after every
    // person entered himself again): each listed member takes his place once,
    // in the list's order; members the list lacks follow in their present
    // order; listed references that are not members are passed over.
    void RestoreMemberOrder(const std::vector<ObjectRef>& order);
    // Appends a member (no duplicate check), sets his club to the owner; a
    // player gets the squad groups recounted and a free squad number, a
    // manager starts his time in post. Answers 1.
    std::int32_t AddMember(ObjectRef ref);
    // Drops the first member equal to the reference and clears his club; a
    // player gets the squad groups recounted, a manager becomes the first
    // former manager. Nothing for a non-member. Answers 1.
    std::int32_t RemoveMember(ObjectRef ref);
    // The same; the contract side is left alone.
    std::int32_t RemoveMemberKeepContract(ObjectRef ref);
    // Appoints a manager (type 4 or 23, non-empty): the current one leaves,
    // the new one leaves his club keeping his contract and joins without
    // one, and the appointment is news.
    void ReplaceManager(ObjectRef manager);
    // The ten remembered managers move down; the reference becomes the first.
    void RememberManager(ObjectRef ref);

    // Members of the type (0: all); for players with withLoansOut also the
    // running loans of players this club has lent out (they sit on the
    // borrowers' rosters meanwhile).
    std::int32_t CountMembers(std::uint8_t type, bool withLoansOut = false) const;
    // Running loans into this club; with fromLeagueOneOnly only those whose
    // lending club plays in league 1.
    std::int32_t CountLoansIn(bool fromLeagueOneOnly) const;
    // Squad players with an active injury of that grade letter ('A'..'E').
    std::int32_t CountInjuredByCategory(std::int32_t grade) const;
    // Fills the list (emptied first) with the players playing for the club
    // whose contract ends at most `years` x 365 days from now, while it has
    // room; the number written.
    std::int32_t ListExpiringContracts(RefList& list, std::int32_t years) const;
    // The first player member with the most goals over all competitions;
    // empty when nobody has scored.
    ObjectRef GetTopScorer() const;
    // The first physio / commercial manager among the members, or null.
    Physio* GetPhysio() const;
    CommercialManager* GetCommercialManager() const;
    // The first coach of the role (0 first team, 1 youth, 2 goalkeeping,
    // 3 fitness), or null.
    Coach* GetCoachOfRole(std::int32_t role) const;
    Coach* GetFirstTeamCoach() const { return GetCoachOfRole(0); }
    Coach* GetYouthCoach() const { return GetCoachOfRole(1); }
    Coach* GetGoalkeepingCoach() const { return GetCoachOfRole(2); }
    Coach* GetFitnessCoach() const { return GetCoachOfRole(3); }
    // The first coach of the highest ability, or null.
    Coach* GetBestCoach() const;
    // The first member of type 4 or 23; empty when none.
    ObjectRef GetManager() const;
    // Fills a list (emptied first) with the members of the type (0: all)
    // while it has room; the number written.
    std::int32_t ListMembers(std::uint8_t type, RefList& list) const;
    // Members of any type but 3, 4 and 23.
    std::int32_t ListStaff(RefList& list) const;
    // The non-empty former, then remembered managers, while the list has room.
    std::int32_t ListManagerHistory(RefList& list) const;
    // With no list, the number of type-3 members; otherwise the list is made
    // for all of them and receives those that exist, are active and are not
    // away on loan at another club.
    std::int32_t ListSquadPlayers(RefList* list) const;
    std::int32_t CountSquadPlayers() const;
    // Type-3 members who play for the owner now, are not injured and, for a
    // non-empty competition, are not suspended for it; a null list only
    // counts. A full list stops the listing.
    std::int32_t ListFitPlayers(RefList* list, ObjectRef competition) const;
    // Player members who play for the owner (the loan club taken into account).
    std::vector<ObjectRef> FitPlayers(ObjectRef competition) const;
    // The first member of the type; empty when none.
    ObjectRef FirstOfType(std::uint8_t type) const;

    // Staff of a club a human manager takes over (club_roster_staff.cpp),
    // drawn from the world's staff tables and added as members, each with
    // a staff contract when StaffContractFactory is installed:
    // 2, 4 or 6 scouts without a club, abilities around the team strength;
    std::int32_t HireScouts();
    // one coach (team strength up to 50), three (up to 70: first team,
    // youth, goalkeeping) or four (also fitness), without a club;
    std::int32_t HireCoaches();
    // a physio, and a commercial manager, of the club's country and about
    // its strength, for one year.
    std::int32_t HirePhysio();
    std::int32_t HireCommercialManager();
    // Every member of the kind leaves and the contracts with the club end;
    // a scout or coach who leaves is made a new person in his slot.
    void FireScouts();
    void FireCoaches();
    void FirePhysios();
    void FireCommercialManager();

    // A free squad number for the player (see the .cpp for the rule).
    void AssignSquadNumber(ObjectRef player);

    // Sum of the members' indexes + both times' low 12 bits.
    std::uint32_t Checksum() const;

    const std::vector<ObjectRef>& Members() const { return members_; }
    std::uint32_t managerLeftAt = 0;
    std::uint32_t managerArrivedAt = 0;
    std::array<ObjectRef, kFormerManagers> formerManagers{};
    std::array<ObjectRef, kRememberedManagers> rememberedManagers{};
    std::uint8_t flags = 0;

private:
    std::int32_t Remove(ObjectRef ref);

    Club* owner_ = nullptr;
    std::vector<ObjectRef> members_;
};

}  // namespace varnok
