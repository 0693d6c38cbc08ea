/*
 * Answers the ledger's questions about clubs and users from the current world and applies its
 * changes there. Callers reach it through GetFinanceWorld, which returns the installed view, so
 * another FinanceWorld can stand in for this one. The lookups resolve their club or user anew on
 * each call and fall back to false, null, an empty reference or no action when there is none. The
 * ledger pointers handed out point into the user managers, which hold the ledgers.
 */
#include "economy/finance_world.h"

#include "economy/contract_list.h"
#include "economy/offer.h"
#include "economy/player_contract.h"
#include "economy/sponsor_contract.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/stadium.h"
#include "world/user_table.h"

namespace varnok {

namespace {

FinanceWorld g_builtIn;
FinanceWorld* g_installed = &g_builtIn;

}  // namespace

FinanceLedger* FinanceWorld::FindUserLedger(ObjectRef club) const {
    UserTable* users = CurrentUsers();
    UserManager* user = users && club.IsClub() ? users->FindUserByClub(club) : nullptr;
    return user ? &user->ledger : nullptr;
}

bool FinanceWorld::GetClubCash(ObjectRef club, std::int32_t* cash) const {
    const Club* found = refs::ToClub(club);
    if (!found) return false;
    // A null pointer is allowed and turns the call into a test that the club exists.
    if (cash) *cash = found->m_money;
    return true;
}

void FinanceWorld::SetClubCash(ObjectRef club, std::int32_t cash) {
    if (Club* found = refs::ToClub(club)) found->m_money = cash;
}

bool FinanceWorld::GetClubFinanceFacts(ObjectRef club, ClubFinanceFacts* facts) const {
    const Club* found = refs::ToClub(club);
    if (!found) return false;
    if (!facts) return true;
    facts->cash = found->m_money;
    facts->division = static_cast<std::int32_t>(found->LevelValue());
    const Stadium* stadium = refs::ToStadium(found->m_stadium);
    facts->stadiumCapacity = stadium ? static_cast<std::int32_t>(stadium->capacity) : 0;
    const Offer* shop = found->GetClubShop();
    const Offer* medical = found->GetMedicalCentre();
    facts->shopLevel = shop ? shop->ValidLevel() : 0;
    facts->medicalLevel = medical ? medical->ValidLevel() : 0;
    facts->squadPlayers = found->GetRoster() ? found->GetRoster()->CountSquadPlayers() : 0;
    facts->squadWeeklyWages = 0;
    const GameWorld* world = CurrentWorld();
    RefList squad;
    if (world && found->GetRoster() && found->GetRoster()->ListSquadPlayers(&squad) > 0) {
        std::int64_t wages = 0;
        for (const ObjectRef& player : squad) {
            // An empty entry adds nothing, and neither does a player without a PlayerContract,
            // since dynamic_cast passes a null search result through as null.
            if (player.IsNull()) continue;
            if (const auto* contract =
                    dynamic_cast<const PlayerContract*>(world->Contracts().FindPlayerContract(player)))
                wages += contract->GetWage();
        }
        facts->squadWeeklyWages = wages;
    }
    facts->league = found->m_league;
    return true;
}

void FinanceWorld::GiveSponsorContract(ObjectRef club) {
    SponsorContract::CreateForClub(club);
}

void FinanceWorld::ChangeCurrentUserFlags(std::uint32_t set, std::uint32_t clear) {
    // A bit in both masks ends up clear because the clearing comes second: flags 4 with set 3 and
    // clear 1 give 6.
    if (UserManager* user = CurrentUserManager()) user->userFlags = (user->userFlags | set) & ~clear;
}

ObjectRef FinanceWorld::CurrentUserRef() const {
    const UserManager* user = CurrentUserManager();
    return user ? user->GetRef() : ObjectRef();
}

ObjectRef FinanceWorld::CurrentUserClub() const {
    const UserManager* user = CurrentUserManager();
    return user && user->GetClubRef().IsClub() ? user->GetClubRef() : ObjectRef();
}

FinanceLedger* FinanceWorld::CurrentUserLedger() const {
    UserManager* user = CurrentUserManager();
    return user ? &user->ledger : nullptr;
}

void FinanceWorld::AddUserEarnings(std::int32_t amount) {
    if (UserManager* user = CurrentUserManager()) {
        // Unsigned addition makes an overflow wrap, unlike the ledger's sums, which stop at the
        // limit: 2147483647 plus 1 becomes -2147483648.
        user->careerEarnings = static_cast<std::int32_t>(static_cast<std::uint32_t>(user->careerEarnings) +
                                                         static_cast<std::uint32_t>(amount));
    }
}

void FinanceWorld::RecordDepartedStaff(ObjectRef person) {
    UserManager* user = CurrentUserManager();
    if (!user) return;
    // The whole list is searched before anything is stored, since a free entry may come before the
    // one already holding this person.
    for (const ObjectRef& entry : user->staffApplicants) {
        if (entry == person) return;
    }
    for (ObjectRef& entry : user->staffApplicants) {
        if (entry.IsNull()) {
            entry = person;
            return;
        }
    }
}

bool FinanceWorld::UserClubFlag() const {
    const UserManager* user = CurrentUserManager();
    return user && (user->userFlags & kUserFlagClubEvents) != 0;
}

bool FinanceWorld::IsUserStadiumNearlyFull(std::int32_t capacity) const {
    const UserManager* user = CurrentUserManager();
    return user && user->IsStadiumNearlyFull(capacity) == 1;
}

ContractSwitches& GetContractSwitches() {
    // Created on the first call and shared by later ones, so a change made through the reference
    // is seen by every caller.
    static ContractSwitches switches;
    return switches;
}

FinanceWorld& GetFinanceWorld() {
    return *g_installed;
}

FinanceWorld* SetFinanceWorld(FinanceWorld* view) {
    FinanceWorld* previous = g_installed;
    // The pointer is never set to null, so GetFinanceWorld can dereference it without a test.
    // Passing the returned view back later restores it.
    g_installed = view ? view : &g_builtIn;
    return previous;
}

}  // namespace varnok
