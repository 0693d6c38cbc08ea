/*
 * Answers a club's loan questions from the current world's loan table. WorldLoans looks the table
 * up anew for each question, so a change of world needs no reset here, and without a world the
 * answers are false or 0. Callers go through g_desk, which SetClubLoanDesk can point at another
 * desk.
 */
#include "people/club_loan_desk.h"

#include "economy/loan.h"
#include "people/club.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

ClubLoanDesk g_builtIn;
// Stays non-null, because SetClubLoanDesk swaps a null for g_builtIn; GetClubLoanDesk relies on
// that when it dereferences it.
ClubLoanDesk* g_desk = &g_builtIn;

LoanTable* WorldLoans() {
    GameWorld* world = CurrentWorld();
    return world ? &world->Loans() : nullptr;
}

}  // namespace

bool ClubLoanDesk::HasLoan(ObjectRef player) const {
    LoanTable* loans = WorldLoans();
    return loans && loans->FindActiveByPlayer(player) != nullptr;
}

// A loan of him to the club is made up (its kind, wage share and turns
// drawn) and put to the owner's and the player's quick answers.
bool ClubLoanDesk::CanLend(ObjectRef player, ObjectRef borrower) const {
    LoanTable* loans = WorldLoans();
    if (!loans) return false;
    Loan loan(player, borrower);
    return loans->EvaluateLoan(loan, true) == LoanTable::kLoanPossible;
}

bool ClubLoanDesk::AddLoan(ObjectRef player, ObjectRef borrower) {
    LoanTable* loans = WorldLoans();
    return loans && loans->RequestLoan(player, borrower) != nullptr;
}

std::int32_t ClubLoanDesk::CountLoansIn(ObjectRef club, bool fromLeagueOne) const {
    LoanTable* loans = WorldLoans();
    if (!loans) return 0;
    std::int32_t count = 0;
    for (Loan* loan = loans->FirstActive(); loan; loan = loans->NextActive(loan)) {
        if (loan->GetState() != Loan::kRunning || !(loan->GetBorrower() == club)) continue;
        if (fromLeagueOne) {
            // An owner that does not resolve to a club is left out of the league 1 count.
            const Club* owner = refs::ToClub(loan->GetOwner());
            if (!owner || owner->m_league.index != 1) continue;
        }
        ++count;
    }
    return count;
}

ClubLoanDesk& GetClubLoanDesk() {
    return *g_desk;
}

ClubLoanDesk* SetClubLoanDesk(ClubLoanDesk* desk) {
    // The built-in desk is reported as null, so handing the returned value back to SetClubLoanDesk
    // restores the earlier state in either case.
    ClubLoanDesk* before = g_desk == &g_builtIn ? nullptr : g_desk;
    g_desk = desk ? desk : &g_builtIn;
    return before;
}

}  // namespace varnok
