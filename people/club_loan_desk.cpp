#include "people/club_loan_desk.h"

namespace varnok {

namespace {

ClubLoanDesk g_builtIn;
ClubLoanDesk* g_desk = &g_builtIn;

}  // namespace

bool ClubLoanDesk::HasLoan(ObjectRef) const {
    return false;
}

bool ClubLoanDesk::CanLend(ObjectRef, ObjectRef) const {
    return true;
}

bool ClubLoanDesk::AddLoan(ObjectRef, ObjectRef) {
    return false;
}

std::int32_t ClubLoanDesk::CountLoansIn(ObjectRef, bool) const {
    return 0;
}

ClubLoanDesk& GetClubLoanDesk() {
    return *g_desk;
}

ClubLoanDesk* SetClubLoanDesk(ClubLoanDesk* desk) {
    ClubLoanDesk* before = g_desk == &g_builtIn ? nullptr : g_desk;
    g_desk = desk ? desk : &g_builtIn;
    return before;
}

}  // namespace varnok
