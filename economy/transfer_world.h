#pragma once
// What the transfer market asks of the rest of the world: the facts of a
// player and of a club that prices, bids and terms are worked out from, the
// current user and his club, the clock, the inbox, the player's side of a
// signed contract, and where money goes.
//
// The world installs one view (SetTransferWorld). The view built in reads the
// current world's players, clubs, users, inbox and clock. A club keeps no
// sales class and its league row is not looked up: both answer as a plain
// club's (sales class 0, league not started).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/object_ref.h"
#include "base/packed_date.h"

namespace varnok {

class ContractList;
class LoanTable;
class TransferList;
struct OutgoingMessage;

// A reference as one word, index + type x 2^24: the form the per-pair price
// and bid seeds and the history checksum add up.
constexpr std::uint32_t RefWord(ObjectRef ref) {
    return ref.index + (static_cast<std::uint32_t>(ref.type) << 24);
}

// A club takes no player (bought or borrowed) once it has this many,
// counting the players on loan at it.
inline constexpr std::int32_t kSquadLimit = 34;

// A player as the market sees him.
struct TransferPlayerFacts {
    ObjectRef ref;
    // His club for the market: the loan club while he is on loan.
    ObjectRef club;
    std::int32_t age = 0;
    // Current rating 1..99 and raw ability (0..127).
    std::int32_t currentRating = 0;
    std::int32_t rawAbility = 0;
    std::int32_t declineAge = 0;
    // 1 defender, 2 midfielder, 3 attacker, 4 goalkeeper.
    std::int32_t group = 0;
    std::int32_t playingTimePercent = 100;
    // Matches counted and their average rating in hundredths.
    std::int32_t matchCount = 0;
    std::int32_t averageRating = 0;
    // His set asking price; -1 when none is set.
    std::int32_t setPrice = -1;
    std::uint16_t transferStatus = 1;
    // Whole 30-day months to his contract's end.
    std::int32_t monthsLeft = 0;
    bool freeAgent = false;
    bool optionB = false;
    // Two-bit premium class.
    std::int32_t premiumClass = 0;
    // His weekly wage level (never below 100 for a real player).
    float wageLevel = 0.0f;
    // 0 computer contract, 1 with a user club as buyer, 2 sold by a user club.
    std::int32_t contractState = 0;
    // Made by the game rather than read from the player database.
    bool generated = false;
    // While not 0 he agrees to talk to any bidder (2 bits).
    std::int32_t interest = 0;
    // The club a free move has been agreed with; none otherwise.
    ObjectRef pendingClub;
    // While not 0 a user club's bid for him is turned away (4 bits).
    std::int32_t coolDown = 0;
    bool injured = false;
    // His own club while he is on loan elsewhere (none when not on loan).
    ObjectRef ownClub;
    // Current rating as his ability.
    std::int32_t ability = 0;
};

// A club as the market sees it.
struct TransferClubFacts {
    ObjectRef ref;
    // Level (1 = top division; 0 none) and two-bit sales class (1 attractive,
    // 2 selling club).
    std::int32_t level = 0;
    std::int32_t salesClass = 0;
    std::int32_t teamStrength = 0;
    bool humanManaged = false;
    std::int32_t transferBudget = 0;
    // A closed transfer window and when it next opens (game minutes).
    bool windowClosed = false;
    std::uint32_t nextWindowOpening = 0;
    // Its manager's ability; -1 when it has none.
    std::int32_t managerAbility = -1;
    // Its league: started, the club's row (1 = top, -1 missing) and teams.
    bool leagueStarted = false;
    std::int32_t leagueRow = -1;
    std::int32_t leagueTeams = 0;
    // The league it plays in (definition index, 0 none).
    std::int32_t league = 0;
    // Members of type player on its roster, and those plus the players on
    // loan at it.
    std::int32_t players = 0;
    std::int32_t playersWithLoans = 0;
    // Only a full club is paid a fee and loses the player from its roster
    // when it sells.
    bool fullClub = true;
    // Its physio and commercial manager; none when it has none.
    ObjectRef physio;
    ObjectRef commercialManager;
};

// Three developer switches of the transfer market, all off at start.
struct TransferSwitches {
    // Every negotiation ends at once.
    std::uint32_t backgroundTransfers = 0;
    // Every negotiation with a user club ends at once.
    std::uint32_t userTransferOffers = 0;
    // A player always agrees to talk to a user club.
    std::uint32_t playersAlwaysAccept = 0;
};
TransferSwitches& GetTransferSwitches();

class TransferWorld {
public:
    virtual ~TransferWorld() = default;

    // A player's facts; false (facts untouched) when the reference names no
    // player.
    virtual bool GetPlayer(ObjectRef player, TransferPlayerFacts* facts) const;
    // A club's facts; false (facts untouched) when it names no club.
    virtual bool GetClub(ObjectRef club, TransferClubFacts* facts) const;
    // The players on a club's roster, in roster order.
    virtual std::vector<ObjectRef> ClubPlayers(ObjectRef club) const;

    // The world seed mixed into per-pair price draws.
    virtual std::uint32_t ValueSeed() const;
    // The clock: minutes since 1 January 1800, and the calendar year.
    virtual std::uint32_t Now() const;
    virtual std::int32_t CurrentYear() const;

    // The current user's club; empty without a user.
    virtual ObjectRef CurrentUserClub() const;
    // The current user's reputation flag.
    virtual bool UserReputationFlag() const;
    // The current user's transfer money (his club's balance); false without
    // a current user.
    virtual bool UserTransferBudget(std::int32_t* budget) const;
    // The shortlist of the manager of the buying club: the slot, -1 when it
    // is full (or there is no such manager), -2 for his own player.
    virtual std::int32_t AddToShortlist(ObjectRef buyer, ObjectRef player);
    virtual void RemoveFromShortlist(ObjectRef buyer, ObjectRef player);
    // A completed move the current user's biggest-deal records may keep.
    virtual void NoteUserDeal(ObjectRef buyer, ObjectRef seller, ObjectRef player, std::uint32_t fee);

    // The player's side of a contract signed with a user club: his contract
    // end, option-B flag, stored wage and contract state (-1 keeps his).
    virtual void SignPlayerContract(ObjectRef player, std::uint32_t end, bool optionB, std::int32_t wage,
                                    std::int32_t contractState);
    // His two-bit contract state alone (0 computer contract, 1 with a user
    // club as buyer or borrower, 2 sold by a user club).
    virtual void SetContractState(ObjectRef player, std::int32_t contractState);
    // Money between two parties (PostClubTransaction by default).
    virtual void PostTransaction(ObjectRef payee, ObjectRef payer, std::int32_t amount,
                                 std::int32_t category);

    // The inbox: posts a message (false when refused) and deletes every
    // message whose second reference is the given one.
    virtual bool PostMessage(const OutgoingMessage& message);
    virtual void DeleteMessagesWithSecondRef(ObjectRef ref);

    // The world's transfer list and contract list; null without a world.
    virtual TransferList* Transfers() const;
    virtual ContractList* Contracts() const;
    // The world's loan table; null without a world.
    virtual LoanTable* Loans() const;

    // The clock's new-day flag for the step being run.
    virtual bool NewDay() const;
    // The calendar date of now.
    virtual PackedDate Today() const;
    // A league's season bounds in game minutes; false when the league keeps
    // no season dates.
    virtual bool LeagueSeason(std::int32_t league, std::uint32_t* start, std::uint32_t* end) const;

    // What a completed move or loan changes in the world. Each does nothing
    // for a reference that names no player or no club.
    // Joins the club's roster (the player's club becomes it).
    virtual void JoinRoster(ObjectRef club, ObjectRef player);
    // Leaves the club's roster; keepContract leaves his contract alone.
    virtual void LeaveRoster(ObjectRef club, ObjectRef player, bool keepContract);
    // His stored club (kept while he is on loan) and his loan club.
    virtual void SetPlayerClub(ObjectRef player, ObjectRef club);
    virtual void SetLoanClub(ObjectRef player, ObjectRef club);
    virtual void SetTransferStatus(ObjectRef player, std::uint16_t status);
    virtual void SetPendingClub(ObjectRef player, ObjectRef club);
    virtual void SetCoolDown(ObjectRef player, std::int32_t months);
    // The computer club renews his contract at the wage of the deal: his
    // stored wage becomes it, his contract state 0 and his option-B flag the
    // deal's.
    virtual void RenewComputerContract(ObjectRef player, std::int32_t wage, bool optionB);
    // His recent-match record and club-specific fields cleared.
    virtual void ClearClubFields(ObjectRef player);
    // The club names other players for the team roles he held, and picks
    // its team sheet again.
    virtual void DropFromTeam(ObjectRef club, ObjectRef player);
    // 1 the club can take him on loan, -2 too many players, -3 no free loan
    // slot; 0 when either does not exist.
    virtual std::int32_t CanTakeLoanPlayer(ObjectRef club, ObjectRef player) const;
    virtual void AddLoanPlayer(ObjectRef club, ObjectRef player);
    virtual void RemoveLoanPlayer(ObjectRef club, ObjectRef player);
    // The player is one of the club's three best.
    virtual bool IsTopThreePlayer(ObjectRef club, ObjectRef player) const;
    // The club has a fixture still to play.
    virtual bool HasNextFixture(ObjectRef club) const;
    // The current inbox holds a message whose chosen text is the id.
    virtual bool HasMessageWithText(std::int32_t textId) const;

    // What a completed move changes for the user of a club (nothing when no
    // user manages it). The user who sold him: the player's set asking
    // price is dropped, the user's coach report on him is cleared and he
    // leaves the user's tactics.
    virtual void ForgetSoldPlayer(ObjectRef seller, ObjectRef player);
    // The user who bought him: his media counter falls by one (not below
    // 0); a star signing (one of the club's three best) is kept in his books
    // for the club shop; his scout report on the player is cleared.
    virtual void NoteUserSigning(ObjectRef buyer, ObjectRef player, bool star);

    // The user side of a negotiation with a user club as seller. A user
    // who manages the club; false when none does (no user exists yet).
    virtual bool UserManagesClub(ObjectRef club) const;
    // His talk about a player: where its day counter (-1 for a run-out
    // talk) and its counted-today flag are kept.
    struct TransferTalk {
        std::int8_t* days = nullptr;
        std::uint8_t* countedToday = nullptr;
    };
    // The user's talk entry about the player; false (talk untouched) when
    // there is none.
    virtual bool FindTransferTalk(ObjectRef club, ObjectRef player, TransferTalk* talk);
    // Opens a talk entry of `days`; false when refused.
    virtual bool StartTransferTalk(ObjectRef club, ObjectRef player, std::int32_t days);
    virtual void EndTransferTalk(ObjectRef club, ObjectRef player);
    // The club of a user who has the player on his shortlist; none when no
    // user has.
    virtual ObjectRef ShortlistingUserClub(ObjectRef player) const;
    // Resets every user's transfer-talk view.
    virtual void ResetTransferTalkViews();
};

// While a TransferClubFactsMemo is alive on a thread, the built-in view's
// GetClub on that thread looks each club up once and answers the same facts
// after: for a pass that weighs many players of many clubs (a club's bid
// review) while no club changes. Memos nest: an inner one starts empty and
// the outer one is back after it. Views installed in its place look clubs up
// as they do.
class TransferClubFactsMemo {
public:
    TransferClubFactsMemo();
    ~TransferClubFactsMemo();
    TransferClubFactsMemo(const TransferClubFactsMemo&) = delete;
    TransferClubFactsMemo& operator=(const TransferClubFactsMemo&) = delete;

    // The memo alive on this thread; null when none is.
    static TransferClubFactsMemo* Current();

    // The facts kept for the club id; null when none are.
    const TransferClubFacts* Find(std::uint16_t club) const;
    void Keep(std::uint16_t club, const TransferClubFacts& facts);

private:
    TransferClubFactsMemo* outer_;
    // The memo's place among the nested ones (its storage, which stays with
    // the thread for the next memo at that depth) and the stamp its entries
    // carry, so a new memo starts empty without clearing anything.
    std::size_t depth_;
    std::uint64_t stamp_;
};

// The installed view (the built-in one unless another is installed).
TransferWorld& GetTransferWorld();
// What the installed view knows of `club` (the defaults for one it does not
// know).
TransferClubFacts MarketClub(ObjectRef club);
// Installs a view (not owned; it must outlive its use); null reinstalls the
// built-in one. Returns the view installed before.
TransferWorld* SetTransferWorld(TransferWorld* view);

// True when a user manages the club, as the installed view tells it (false
// for a reference it does not know as a club).
bool IsUserManagedClub(ObjectRef club);

// Posts message `id` about `subject` through the installed view, built by
// MakeMessage (player_services.h); false when it is refused.
bool PostTransferMessage(ObjectRef subject, std::int32_t id, std::initializer_list<ObjectRef> args = {},
                         ObjectRef secondRef = ObjectRef());

}  // namespace varnok
