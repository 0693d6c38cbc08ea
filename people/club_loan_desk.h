#pragma once
// What a computer club's loan search asks of the loan table that keeps the
// loans between clubs: whether a player is in a loan already, whether a loan
// of him to a club may be asked for, filing the request, and the loans a club
// has taken in. The built-in desk answers from the current world's loan
// table; tests install their own (SetClubLoanDesk).

#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class ClubLoanDesk {
public:
    virtual ~ClubLoanDesk() = default;
    // The player is in a loan of the loan table.
    virtual bool HasLoan(ObjectRef player) const;
    // A loan of the player to the borrowing club passes the loan table's
    // checks.
    virtual bool CanLend(ObjectRef player, ObjectRef borrower) const;
    // Files a request for a loan of the player to the borrowing club; false
    // when the loan table refuses it.
    virtual bool AddLoan(ObjectRef player, ObjectRef borrower);
    // Running loans into the club; with fromLeagueOne only those from clubs
    // of league 1.
    virtual std::int32_t CountLoansIn(ObjectRef club, bool fromLeagueOne) const;
};

// The installed desk (the built-in one unless another is installed).
ClubLoanDesk& GetClubLoanDesk();
// Installs a desk (not owned); null reinstalls the built-in one. Returns the
// desk installed before.
ClubLoanDesk* SetClubLoanDesk(ClubLoanDesk* desk);

}  // namespace varnok
