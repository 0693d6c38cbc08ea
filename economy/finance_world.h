#pragma once
// What the finance ledger asks of clubs and users: which user's ledger keeps
// a club's books, a club's cash and the figures its opening estimates read,
// and the season flags of the current user.
//
// The world installs one view (SetFinanceWorld). The view built in reads and
// writes the cash of the current world's clubs; it knows no users yet, so no
// ledger is found, and no club's other figures.

#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class FinanceLedger;

// What a ledger's opening estimates read of its club.
struct ClubFinanceFacts {
    std::int32_t cash = 0;
    // 1 top division, 2 second, anything else lower.
    std::int32_t division = 0;
    std::int32_t stadiumCapacity = 0;
    // The club shop's and the medical centre's levels (0 when it has none).
    std::int32_t shopLevel = 0;
    std::int32_t medicalLevel = 0;
    // Players in the squad and the sum of their contracts' weekly wages.
    std::int32_t squadPlayers = 0;
    std::int64_t squadWeeklyWages = 0;
    // The league it plays in (a competition definition reference).
    ObjectRef league;
};

class FinanceWorld {
public:
    virtual ~FinanceWorld() = default;

    // The ledger of the first user, in user-table order, who manages the
    // club; null when no user does.
    virtual FinanceLedger* FindUserLedger(ObjectRef club) const;
    // A club's cash; false when the reference names no club.
    virtual bool GetClubCash(ObjectRef club, std::int32_t* cash) const;
    // Sets a club's cash; nothing when the reference names no club.
    virtual void SetClubCash(ObjectRef club, std::int32_t cash);
    // A club's figures; false (facts untouched) when it names no club.
    virtual bool GetClubFinanceFacts(ObjectRef club, ClubFinanceFacts* facts) const;
    // The club gets a fresh sponsor contract.
    virtual void GiveSponsorContract(ObjectRef club);
    // Sets then clears bits of the current user manager's flag word.
    virtual void ChangeCurrentUserFlags(std::uint32_t set, std::uint32_t clear);

    // The human user as the contracts, facilities and the stadium project
    // reach him. The view built in knows no user: no reference, no club, no
    // ledger, nothing recorded.
    // The current user manager's own reference (type 23); empty without one.
    virtual ObjectRef CurrentUserRef() const;
    // The current user's club (type 15); empty without a user or a club.
    virtual ObjectRef CurrentUserClub() const;
    // The current user manager's ledger; null without one.
    virtual FinanceLedger* CurrentUserLedger() const;
    // The current user manager's total earnings grow by the amount.
    virtual void AddUserEarnings(std::int32_t amount);
    // Records a member of staff who left the current user's club in his list
    // of eleven: unchanged when present or full.
    virtual void RecordDepartedStaff(ObjectRef person);
    // The current user manager's club flag (bookings and medical requests
    // are offered only while it is set); false without a user.
    virtual bool UserClubFlag() const;
    // Whether the current user's club draws crowds of at least 90 % of a
    // capacity figure (the user manager's own test: his club's average home
    // crowd this season, or its fan base); false without a user.
    virtual bool IsUserStadiumNearlyFull(std::int32_t capacity) const;
};

// Developer switches of the contracts, both off at start: "Appointments"
// renews the user's manager contract from his club's offer without asking
// him; "Account Reports" keeps the staff-contract end messages and the
// television renewal message out of the inbox.
struct ContractSwitches {
    std::uint32_t appointments = 0;
    std::uint32_t accountReports = 0;
};
ContractSwitches& GetContractSwitches();

// The installed view (the built-in one unless another is installed).
FinanceWorld& GetFinanceWorld();
// Installs a view (not owned; it must outlive its use); null reinstalls the
// built-in one. Returns the view installed before.
FinanceWorld* SetFinanceWorld(FinanceWorld* view);

}  // namespace varnok
