#include "economy/finance_world.h"
#include "people/club.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

FinanceWorld g_builtIn;
FinanceWorld* g_installed = &g_builtIn;

}  // namespace

FinanceLedger* FinanceWorld::FindUserLedger(ObjectRef) const {
    return nullptr;
}

bool FinanceWorld::GetClubCash(ObjectRef club, std::int32_t* cash) const {
    const Club* found = refs::ToClub(club);
    if (!found) return false;
    if (cash) *cash = found->m_money;
    return true;
}

void FinanceWorld::SetClubCash(ObjectRef club, std::int32_t cash) {
    if (Club* found = refs::ToClub(club)) found->m_money = cash;
}

bool FinanceWorld::GetClubFinanceFacts(ObjectRef, ClubFinanceFacts*) const {
    return false;
}

void FinanceWorld::GiveSponsorContract(ObjectRef) {}

void FinanceWorld::ChangeCurrentUserFlags(std::uint32_t, std::uint32_t) {}

FinanceWorld& GetFinanceWorld() {
    return *g_installed;
}

FinanceWorld* SetFinanceWorld(FinanceWorld* view) {
    FinanceWorld* previous = g_installed;
    g_installed = view ? view : &g_builtIn;
    return previous;
}

}  // namespace varnok
