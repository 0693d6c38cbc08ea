/*
 * Moves players between clubs and answers questions about where they stand. The stored club is the
 * parent a player belongs to, while GetClubRef gives the loan club during a loan, and the
 * questions asked through ClubOf follow the latter. Player::SetClub and LeaveClub add their own
 * side effects to the steps of Person and hold some of them back while a game is saved or loaded.
 * RefreshLoan settles which roster a loaned player is on, and CanPlayPosition repeats a seeded
 * draw instead of storing its result.
 */
#include "people/player_club.h"

#include "base/random.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_status.h"
#include "people/playing_position.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/main_countries.h"
#include "world/named_countries.h"
#include "world/object_resolve.h"
#include "world/save_image.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// The home nation exception: players of the home nations count as at home
// at a club of Albrenn.
constexpr std::uint16_t kSharedHomeCountry = country::kAlbrenn;

// Added to the player's reference for the position seed.
constexpr std::uint32_t kPositionSeedOffset = 521802;

// Line against line (goalkeeper, then defence 1 .. attack 5), percent.
constexpr std::int32_t kLineTable[6][6] = {
    {100, 0, 0, 0, 0, 0},       {0, 100, 100, 75, 50, 50},  {0, 100, 100, 100, 75, 50},
    {0, 75, 100, 100, 100, 75}, {0, 50, 75, 100, 100, 100}, {0, 50, 50, 75, 100, 100},
};
// Side against side (left, central, right), percent.
constexpr std::int32_t kSideTable[3][3] = {{100, 75, 25}, {75, 100, 75}, {25, 75, 100}};

// Gives the row or column of kSideTable; a position that is neither left nor right counts as
// central.
std::int32_t SideOf(std::uint8_t position) {
    if (IsLeftSided(position)) return 0;
    if (IsRightSided(position)) return 2;
    return 1;
}

// Null when the reference leads to no club, so each caller has to test the result.
Club* ClubOf(const Player& player) {
    return refs::ToClub(player.GetClubRef());
}

bool HoldsAny(const Player& player, std::initializer_list<std::int32_t> roles) {
    const Club* club = ClubOf(player);
    if (!club) return false;
    for (std::int32_t role : roles) {
        if (club->GetRoleHolder(role) == player.GetRef()) return true;
    }
    return false;
}

}  // namespace

// Returns the club's index when he is there already, and otherwise what Person::SetClub answers.
// The comparison uses the stored club, so a loan does not make his parent club look like a new
// one.
std::int32_t Player::SetClub(const ObjectRef& club) {
    // A loaded player keeps the status his record holds.
    const GameWorld* world = CurrentWorld();
    const bool loading = world && world->Image().IsSavingOrLoading();
    // Joining the club he is at already (a roster taking in its own player)
    // is no move: he does not leave it first.
    if (club.IsClub() && club == StoredClubRef()) return club.index;
    if (club.index == 0 && !loading) SetTransferStatus(*this, kStatusReleased);
    return Person::SetClub(club);
}

// Clears the player out of what the club and its human manager keep about him, then lets Person
// finish the leave. The bids for him are cancelled even when he has no club, while the scouts'
// assignments are checked only if his club reference was not empty.
void Player::LeaveClub() {
    GameWorld* world = CurrentWorld();
    const ObjectRef self = GetRef();
    const ObjectRef clubRef = GetClubRef();
    if (world && clubRef.index != 0) {
        if (Club* club = refs::ToClub(clubRef)) {
            if (TeamSheet* sheet = club->GetTeamSheet()) sheet->RemovePlayer(self);
            // Left out during saving and loading, when a leave is part of handling the records and
            // not a real departure.
            if (!world->Image().IsSavingOrLoading()) club->OnPlayerLeft(self);
            if (club->IsHumanManaged()) {
                if (UserManager* user = world->Users().FindUserByClub(clubRef)) {
                    user->ledger.ForgetReference(self);
                    user->EndTransferTalk(self);
                    user->RemoveFromShortlist(self);
                    user->ReplacePlayerInTactics(self);
                }
                // The messages about him go with the person's own leave below.
            }
        }
        world->Scouts().CheckAssignments(self);
    }
    if (world) world->Transfers().CancelOtherBids(self, nullptr);
    Person::LeaveClub();
}

bool IsAtHumanClub(const Player& player) {
    const Club* club = ClubOf(player);
    return club && club->IsHumanManaged();
}

bool PlaysFor(const Player& player, ObjectRef club) {
    // The loan club is kept as a bare index, so the type of the reference has to be checked as
    // well.
    if (player.IsOnLoan()) return club.type == ObjectType::kClub && club.index == player.GetLoanClub();
    return club == player.GetClubRef();
}

bool IsHomeNation(const Player& player) {
    const Club* club = ClubOf(player);
    if (!club) return false;
    const ObjectRef country = player.GetCountryRef();
    if (club->m_country.index == country.index) return true;
    // The exception works one way only: a player from Albrenn is not at home at a club of another
    // home nation.
    if (club->m_country.index != kSharedHomeCountry) return false;
    for (std::uint16_t nation : kHomeNations) {
        if (country.index == nation) return true;
    }
    return false;
}

bool HoldsRole0(const Player& player) {
    return HoldsAny(player, {0});
}

bool HoldsRole7(const Player& player) {
    return HoldsAny(player, {7});
}

bool HoldsRole3To5(const Player& player) {
    return HoldsAny(player, {4, 5, 3});
}

bool HoldsRole6(const Player& player) {
    return HoldsAny(player, {6});
}

bool HoldsRole1Or2(const Player& player) {
    return HoldsAny(player, {2, 1});
}

std::int32_t LineSuitabilityPercent(std::int32_t ownLine, std::int32_t targetLine) {
    // A line outside 0..5 gives 0 percent, which CanPlayPosition turns into a refusal.
    if (ownLine < 0 || ownLine > 5 || targetLine < 0 || targetLine > 5) return 0;
    return kLineTable[ownLine][targetLine];
}

std::int32_t SideSuitabilityPercent(std::uint8_t ownPosition, std::uint8_t targetPosition) {
    return kSideTable[SideOf(ownPosition)][SideOf(targetPosition)];
}

std::int32_t CanPlayPosition(const Player& player, std::uint8_t target) {
    const std::uint8_t own = player.GetPosition().Code();
    if (target == 0 || target == own) return kPositionHisOwn;
    const ObjectRef ref = player.GetRef();
    const GameWorld* world = CurrentWorld();
    // The target position is not part of the seed, so one player meets the same two draws for
    // every position and only the percentages differ. A seed that wraps to 0 is replaced by 1 to
    // keep the generator moving.
    std::uint32_t seed = ((static_cast<std::uint32_t>(ref.type) << 24) + ref.index) +
                         (world ? world->WorldSeed() : 0u) + kPositionSeedOffset;
    if (seed == 0) seed = 1;
    MinStdRandom generator(seed);
    const std::uint32_t r1 = generator.Next();
    if (r1 % 100 >=
        static_cast<std::uint32_t>(LineSuitabilityPercent(PositionLine(own), PositionLine(target)))) {
        return kPositionCannotPlay;
    }
    const std::uint32_t r2 = generator.Next();
    return r2 % 100 < static_cast<std::uint32_t>(SideSuitabilityPercent(own, target)) ? kPositionCanPlay
                                                                                      : kPositionCannotPlay;
}

std::int32_t RefreshLoan(Player& player) {
    if (!player.IsOnLoan()) return 0;
    const ObjectRef parent = player.StoredClubRef();
    if (!parent.IsClub()) return 1;
    Club* parentClub = refs::ToClub(parent);
    const ObjectRef loanRef(player.GetLoanClub(), ObjectType::kClub);
    Club* loanClub = refs::ToClub(loanRef);
    if (loanClub && loanClub->GetRoster()) {
        if (parentClub && parentClub->GetRoster())
            parentClub->GetRoster()->RemoveMemberKeepContract(player.GetRef());
        loanClub->GetRoster()->AddMember(player.GetRef());
        // The parent reference was read before the roster changes and is written back after them,
        // so that joining the loan club's roster cannot leave the loan club stored as his own.
        player.RestoreStoredClubRef(parent);
        loanClub->AddLoanPlayer(player.GetRef());
        return 0;
    }
    if (GameWorld* world = CurrentWorld()) {
        if (Loan* loan = world->Loans().FindByPlayerAndClub(player.GetRef(), loanRef)) loan->Clear();
    }
    // Cleared before he rejoins the parent's roster, so that he is no longer on loan when he is
    // added.
    player.SetLoanClub(0);
    if (parentClub && parentClub->GetRoster()) parentClub->GetRoster()->AddMember(player.GetRef());
    return 0;
}

void UpdateRelativeRating(Player& player) {
    const Club* club = ClubOf(player);
    if (!club) {
        // Outside saving and loading this also gives him the released status, through
        // Player::SetClub.
        player.SetClub(ObjectRef(0, ObjectType::kClub));
        return;
    }
    // The status change takes nothing but the unsettled bits from a player
    // on loan, so the on-loan status is written as it stands.
    if (player.IsOnLoan() && (player.GetTransferStatus() & kStatusOnLoan) == 0) {
        player.StoreTransferStatus(kStatusOnLoan);
    }
    const std::int32_t strength = club->TeamStrength();
    const std::int32_t rating = player.CurrentRating();
    // The difference must fit a signed byte. The bit below compares the full values, and a rating
    // equal to the team's strength does not count as better.
    player.SetRelativeRating(static_cast<std::int8_t>(rating - strength));
    player.SetBetterThanTeam(strength < rating ? 1 : 0);
}

}  // namespace varnok
