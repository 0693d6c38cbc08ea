#include "economy/finance_world.h"

namespace varnok {

namespace {

FinanceWorld g_builtIn;
FinanceWorld* g_installed = &g_builtIn;

}  // namespace

FinanceLedger* FinanceWorld::FindUserLedger(ObjectRef) const {
    return nullptr;
}

bool FinanceWorld::GetClubCash(ObjectRef, std::int32_t*) const {
    return false;
}

void FinanceWorld::SetClubCash(ObjectRef, std::int32_t) {}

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
