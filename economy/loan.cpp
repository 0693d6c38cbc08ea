/*
 * Carries a player's loan from request to return and keeps the loans in a fixed number of slots. A
 * Loan is a state machine: Process checks day and deadline, StepOf picks the step for the state,
 * and that step sets the next state and deadline and returns a code. LoanTable::DailyUpdate drives
 * the slots in use and clears a loan that reports kFinished. User-managed clubs are asked by
 * message while the loan waits. On loading, the records come first; the slot chunk then moves them
 * back to their former places.
 */
#include "economy/loan.h"

#include <array>
#include <memory>

#include "base/byte_io.h"
#include "base/club_chairman.h"
#include "base/news_feed.h"
#include "base/random.h"
#include "base/state_steps.h"
#include "base/string_table.h"
#include "base/time_units.h"
#include "economy/contract_list.h"
#include "economy/player_contract.h"
#include "economy/player_price.h"
#include "economy/record_chunks.h"
#include "economy/transfer_list.h"
#include "economy/transfer_world.h"
#include "inbox/message_ids.h"
#include "people/player_services.h"
#include "people/transfer_status.h"
#include "world/game_world.h"
#include "world/save_chunks.h"

namespace varnok {

namespace {

constexpr std::uint32_t kKeptMinutes = kMinutesPerMonth;
// A user owner lets no player go on loan from a squad this small.
constexpr std::int32_t kOwnerSquadFloor = 16;
// Closed-window passes of one loan in one day; the states only ever move on
// to a code that ends the repetition, so this is a guard, not a limit.
constexpr std::int32_t kClosedWindowSteps = 16;

// The player's listing class for the owner's and the player's answers:
// 0 loan-listed, 1 transfer-listed, 2 unsettled by the first bit, 3 by the
// others, 4 anything else.
std::int32_t ListingClass(const TransferPlayerFacts& p) {
    const std::uint32_t status = p.transferStatus;
    // The tests run in order of weight, so a loan-listed player who is also unsettled counts as 0.
    // The result is the column index of kAccept, kAgree and kStay, so a new class needs a new
    // column in each.
    if (IsLoanListedStatus(status)) return 0;
    if (IsTransferListedStatus(status)) return 1;
    if (status & kStatusUnsettledAboveClub) return 2;
    if (status & (kStatusUnsettledPlayingTime | kStatusUnsettledOther)) return 3;
    return 4;
}

}  // namespace

// Kinds run from shortest to longest, and the answers rely on it: limit_ and a kept loan rule out
// a kind and the longer ones by plain comparison. Another kind gives 0 and so adds no time to the
// deadline in MoveState.
std::uint32_t Loan::DurationMinutes(std::int32_t kind) {
    switch (kind) {
        case 0:
            return 31u * kMinutesPerDay;
        case 1:
            return 93u * kMinutesPerDay;
        case 2:
            return 434u * kMinutesPerDay;
        default:
            return 0;
    }
}

Loan::Loan(ObjectRef player, ObjectRef borrower) {
    Clear();
    Init(player, borrower);
}

void Loan::Clear() {
    // The low twelve bits hold the flags, the turns and the wage share and are cleared; the bits
    // above them survive the reset.
    const std::uint32_t kept = flags_ & ~0xFFFu;
    *this = Loan();
    flags_ = kept;
}

void Loan::Init(ObjectRef player, ObjectRef borrower) {
    TransferWorld& world = GetTransferWorld();
    player_ = player;
    borrower_ = borrower;
    TransferPlayerFacts facts;
    owner_ = ObjectRef();
    // A player without a club leaves owner_ empty, and StepRequest then ends the loan.
    if (world.GetPlayer(player, &facts) && facts.club.IsClub()) owner_ = facts.club;
    kind_ = static_cast<std::int32_t>(NextGlobalRandom() % 3u);
    // Kinds are 0 to 2, so a limit of 3 rules out none of them. A refusal lowers it to the refused
    // kind.
    limit_ = 3;
    // A deadline of now makes the request due at the first pass.
    deadline_ = world.Now();
    flags_ &= ~(kFlagUser | kFlagNoticeSent);
    // The share is stored as the part above one half: 0 to 50 in tens. Users of it add 50, so a
    // stored 30 means that the borrower pays 80 per cent.
    SetWageShare(static_cast<std::int32_t>(NextGlobalRandom() % 6u) * 10);
    // One draw gives both the answer turns and the random flag bit.
    const std::uint32_t bit = NextGlobalRandom() & 1u;
    // A bit of 1 gives three turns and sets kFlagRandom; 0 gives two turns and clears it.
    SetTurns(2 + static_cast<std::int32_t>(bit));
    flags_ = bit ? flags_ | kFlagRandom : flags_ & ~kFlagRandom;
}

void Loan::SetDeadline(std::uint32_t minutes) {
    deadline_ = GetTransferWorld().Now() + minutes;
}

void Loan::SetTurns(std::int32_t turns) {
    // Turns fill bits 3 to 5, so 0 to 7 fit; the mask cuts a larger number, and 9 would be stored
    // as 1.
    flags_ = (flags_ & ~(7u << 3)) | ((static_cast<std::uint32_t>(turns) & 7u) << 3);
}

void Loan::SetWageShare(std::int32_t share) {
    // The share fills bits 6 to 11, so 63 is the largest value. A full percentage of up to 100
    // would not fit, which is why the 50 is added only on use.
    flags_ = (flags_ & ~(63u << 6)) | ((static_cast<std::uint32_t>(share) & 63u) << 6);
}

// Ending does not free the slot. The next pass reaches StepEnded, whose kFinished makes
// DailyUpdate clear the player; the deadline of now keeps Process from holding that pass back.
void Loan::End() {
    state_ = kEnded;
    SetDeadline(0);
}

std::int32_t Loan::WindowClosed() {
    const bool userTakesPart = IsUserManagedClub(owner_) || IsUserManagedClub(borrower_);
    if (userTakesPart && (flags_ & kFlagUser)) {
        // The flag keeps a repeated call from posting the message again and from moving the
        // deadline.
        if ((flags_ & kFlagNoticeSent) == 0) {
            PostTransferMessage(ChairmanOf(borrower_), msgid::kDealLeaving, {ownRef_}, ownRef_);
            SetDeadline(kMinutesPerFortnight);
            flags_ |= kFlagNoticeSent;
            state_ = kWaitingForUser;
        }
        return kNoticeGiven;
    }
    End();
    return kFinished;
}

// Decides between two computer clubs with one roll, without turns, limits or a kept loan. A player
// who is neither listed nor has the second bit of premiumClass set is refused before the roll.
bool Loan::OwnerAccepts() {
    TransferPlayerFacts p;
    if (!GetTransferWorld().GetPlayer(player_, &p)) return false;
    std::int32_t b = 0;
    if (IsLoanListedStatus(p.transferStatus)) {
        b = 0;
    } else if (IsTransferListedStatus(p.transferStatus)) {
        b = 1;
    } else if (p.premiumClass & 2) {
        b = 2;
    } else {
        return false;
    }
    // Rows are the loan's kind, columns the value of b just chosen.
    static constexpr std::int32_t kRows[3][3] = {{100, 50, 100}, {80, 30, 50}, {50, 10, 30}};
    if (kind_ < 0 || kind_ > 2) return false;
    const std::int32_t v = kRows[kind_][b];
    // A full wage share leaves the table value as it is, a lower one trims it. Kind 1 for a
    // transfer-listed player gives 30; with a share of 30 the factor is 80 / 4 + 75 = 95, and 95 *
    // 30 / 100 makes a chance of 28.
    const std::int32_t chance = (((GetWageShare() + 50) / 4) + 75) * v / 100;
    return static_cast<std::int32_t>(NextGlobalRandom() % 100u) < chance;
}

// The quick form only tells whether the owner will talk, 1 or 0, and changes nothing. The full
// form spends a turn, may move limit_ and returns 3 for acceptance; its other codes are different
// refusals.
std::int32_t Loan::OwnerAnswer(bool quick) {
    TransferWorld& world = GetTransferWorld();
    TransferPlayerFacts p;
    if (!world.GetPlayer(player_, &p)) return quick ? 0 : 2;
    const std::int32_t c = ListingClass(p);
    if (quick) return (p.premiumClass >= 2 || c == 0) ? 1 : 0;

    // Seeding from the player and the world's value seed gives the same owner's demands when the
    // offer is repeated, so asking again does not reroll them. Zero is replaced because a
    // multiplicative generator would stay at zero.
    std::uint32_t seed = (RefWord(player_) + world.ValueSeed() + 5354u) & 0x7FFFFFFFu;
    MinStdRandom own(seed == 0 ? 1u : seed);
    const std::uint32_t seeded = own.Next();
    // The turn is spent before the checks, so an offer turned down for its length or wages costs
    // one too.
    if (GetTurns() > 0) SetTurns(GetTurns() - 1);
    LoanTable* table = world.Loans();
    const Loan* kept = table ? table->FindFinishedOfPlayer(player_) : nullptr;
    // A kept loan of the same or a shorter kind blocks this one: a kept kind 1 leaves only kind 0
    // open.
    if (kind_ >= limit_ || (kept && kept->GetKind() <= kind_)) return 1;
    const bool listed = c == 0 || c == 1;
    // A listed player needs 50 per cent, which even a share of 0 meets. For others the demand is
    // 50 to 100 in tens: a remainder of 3 asks for 80, so a share of 20, or 70 per cent, gets code
    // 4.
    const std::int32_t minimum = listed ? 50 : 10 * (5 + static_cast<std::int32_t>(seeded % 6u));
    if (GetWageShare() + 50 < minimum) return 4;
    if (seeded % 4u == 3u && (flags_ & kFlagRandom)) return 5;
    static constexpr std::int32_t kAccept[3][5] = {
        {100, 100, 100, 100, 100}, {100, 75, 75, 75, 50}, {100, 50, 50, 75, 50}};
    const std::int32_t r = static_cast<std::int32_t>(NextGlobalRandom() % 100u);
    if (kind_ >= 0 && kind_ <= 2 && r < kAccept[kind_][c]) {
        // Acceptance deals out one to three fresh turns, and limit_ goes just above the agreed
        // kind so that PlayerAnswer's own limit check lets it through.
        SetTurns(1 + static_cast<std::int32_t>(NextGlobalRandom() % 3u));
        limit_ = kind_ + 1;
        return 3;
    }
    if (GetTurns() == 0) return 2;
    // The refused kind and longer ones are now closed, shorter ones stay open. After a refused
    // kind 2 the kinds 0 and 1 remain; after kind 0 nothing does, hence the same code 2 as when
    // the turns run out.
    limit_ = kind_;
    return kind_ == 0 ? 2 : 1;
}

// Returns 1 when he agrees. The first roll asks whether he would join the borrower at all, the
// second, left out by the quick form, whether this length suits him. Both forms spend a turn.
std::int32_t Loan::PlayerAnswer(bool quick) {
    TransferWorld& world = GetTransferWorld();
    if (!owner_.IsClub()) return 4;
    TransferPlayerFacts p;
    if (!world.GetPlayer(player_, &p)) return 4;
    if (GetTurns() == 0) return 6;
    SetTurns(GetTurns() - 1);
    const std::int32_t d = MarketClub(borrower_).teamStrength - MarketClub(owner_).teamStrength;
    // The row grows with the step down in strength. A borrower of 70 against an owner of 78 gives
    // d = -8 and row 2; a stronger borrower gives row 0.
    const std::int32_t g = d > 0 ? 0 : (d >= -5 ? 1 : (d >= -15 ? 2 : 3));
    const std::int32_t c = ListingClass(p);
    static constexpr std::int32_t kAgree[4][5] = {
        {100, 100, 100, 100, 100}, {100, 75, 100, 0, 75}, {100, 50, 75, 0, 25}, {100, 25, 50, 0, 10}};
    const std::int32_t r = static_cast<std::int32_t>(NextGlobalRandom() % 100u);
    if (r > kAgree[g][c]) {
        // The code names his reason, and the order matters: a transfer request or the first
        // unsettled bit comes before a plain listing.
        if (p.transferStatus & (kStatusUnsettledAboveClub | kStatusTransferRequest)) return 2;
        if (IsTransferListedStatus(p.transferStatus) || IsUnsettledStatus(p.transferStatus)) return 3;
        return 4;
    }
    if (quick) return 1;
    LoanTable* table = world.Loans();
    const Loan* kept = table ? table->FindFinishedOfPlayer(player_) : nullptr;
    if (kind_ >= limit_ || (kept && kept->GetKind() <= kind_)) return 5;
    // A player of ability 80 or more accepts no kind but the longest.
    if (p.ability >= 80 && kind_ != 2) return 5;
    static constexpr std::int32_t kStay[3][5] = {
        {100, 100, 100, 100, 100}, {100, 50, 50, 50, 50}, {100, 50, 50, 50, 50}};
    const std::int32_t r2 = static_cast<std::int32_t>(NextGlobalRandom() % 100u);
    if (kind_ >= 0 && kind_ <= 2 && r2 < kStay[kind_][c]) return 1;
    // Closes this kind and the longer ones for later offers of the same loan, as the owner's
    // refusal does.
    limit_ = kind_;
    return 5;
}

// A daily call needs both a new day and a passed deadline, a call when due only the deadline. The
// closed-window mode skips both, so that a waiting loan can be stopped at once.
std::int32_t Loan::Process(std::int32_t mode) {
    TransferWorld& world = GetTransferWorld();
    if (mode == kDaily && !world.NewDay()) return kNothingDone;
    if (mode != kWindowClosedMode && world.Now() < deadline_) return kNothingDone;
    return ProcessState(mode);
}

// What ProcessState read for one pass. It refers to that call's local player facts, so a Step must
// not outlive the call; a step that calls Process again gets a fresh one built from the new state.
struct Loan::Step {
    TransferWorld& world;
    const TransferPlayerFacts& p;
    std::int32_t mode;
    bool closed;
    bool userBorrower;
    bool userOwner;
};

Loan::StepFunction Loan::StepOf(std::uint32_t state) {
    static constexpr std::array<StateStep<StepFunction>, kStateCount> kSteps{{
        {kRequest, &Loan::StepRequest},
        {kEnded, &Loan::StepEnded},
        {kOwnerAnswer, &Loan::StepOwnerAnswer},
        {kBorrowerMeans, &Loan::StepBorrowerMeans},
        {kPlayerAnswer, &Loan::StepPlayerAnswer},
        {kMedical, &Loan::StepMedical},
        {kKeptFinished, &Loan::StepKeptFinished},
        {kWaitingForUser, &Loan::StepWaitingForUser},
        {kUserConfirms, &Loan::StepUserConfirms},
        {kMove, &Loan::StepMove},
        {kRunning, &Loan::StepRunning},
    }};
    // The table lists each of the kStateCount states once, in order.
    static_assert(EachStateListedOnceInOrder(kSteps));
    return FindStateStep(kSteps, state);
}

std::int32_t Loan::ProcessState(std::int32_t mode) {
    TransferWorld& world = GetTransferWorld();
    const bool closed = mode == kWindowClosedMode;
    const bool userBorrower = IsUserManagedClub(borrower_);
    const bool userOwner = IsUserManagedClub(owner_);
    TransferPlayerFacts p;
    const bool havePlayer = world.GetPlayer(player_, &p);
    // A loan whose player has gone ends (the daily pass frees it).
    if (!havePlayer && state_ != kEnded) {
        End();
        return kNothingDone;
    }

    const StepFunction stepOf = StepOf(state_);
    if (!stepOf) {
        // A state no step leads to: the loan ends.
        End();
        return kNothingDone;
    }
    return (this->*stepOf)(Step{world, p, mode, closed, userBorrower, userOwner});
}

std::int32_t Loan::StepRequest(const Step& step) {
    TransferWorld& world = step.world;
    const TransferPlayerFacts& p = step.p;
    const bool closed = step.closed;
    const bool userBorrower = step.userBorrower;
    const bool userOwner = step.userOwner;
    const TransferSwitches& sw = GetTransferSwitches();
    // Returning kFinished drops the loan in this pass, without going through kEnded.
    if (sw.backgroundTransfers != 0) return kFinished;
    if (sw.userTransferOffers != 0 && (userBorrower || userOwner)) return kFinished;
    if (userBorrower) flags_ |= kFlagUser;
    if (closed) {
        // Only the borrower can be told: the owner is not asked yet.
        const ObjectRef owner = owner_;
        // WindowClosed looks at both clubs, so owner_ is emptied for the call and put back
        // afterwards.
        owner_ = ObjectRef();
        const std::int32_t code = WindowClosed();
        owner_ = owner;
        return code;
    }
    if (!owner_.IsClub()) {
        End();
        return kNothingDone;
    }
    // A computer borrower's room is checked right here. For a user the check waits until
    // StepBorrowerMeans, where TellBorrowerNoRoom can give the reason.
    if (owner_ == borrower_ || (!userBorrower && world.CanTakeLoanPlayer(borrower_, player_) != 1)) {
        state_ = kEnded;
        return kNothingDone;
    }
    if (p.transferStatus & kStatusOnLoan) {
        if (userBorrower) PostTransferMessage(owner_, msgid::kPlayerAlreadyOnLoan, {player_, p.club});
        state_ = kEnded;
        return kNothingDone;
    }
    if (userOwner && MarketClub(owner_).players <= kOwnerSquadFloor) {
        End();
        return kNothingDone;
    }
    if (p.transferStatus & kStatusContractEnding) {
        End();
        return kNothingDone;
    }
    state_ = kOwnerAnswer;
    // On a new day this goes straight on to the owner's answer; otherwise the state is set and the
    // next daily pass takes it up.
    return Process(kDaily);
}

std::int32_t Loan::StepEnded(const Step&) {
    return kFinished;
}

std::int32_t Loan::StepOwnerAnswer(const Step& step) {
    const bool closed = step.closed;
    const bool userBorrower = step.userBorrower;
    const bool userOwner = step.userOwner;
    if (closed) return WindowClosed();
    if (userOwner) {
        PostTransferMessage(borrower_, msgid::kLoanOffer, {player_, borrower_}, ownRef_);
        // The loan is parked until the state is changed from elsewhere or the fortnight runs out
        // in StepWaitingForUser.
        state_ = kWaitingForUser;
        SetDeadline(kMinutesPerFortnight);
    } else if (userBorrower) {
        // The quick answer settles only whether talks open; it takes no account of length or wages
        // and spends no turn.
        if (OwnerAnswer(true) != 0) {
            PostTransferMessage(owner_, msgid::kLoanAgreed, {player_, owner_}, ownRef_);
            state_ = kWaitingForUser;
            SetDeadline(kMinutesPerFortnight);
        } else {
            PostTransferMessage(owner_, msgid::kLoanRefused, {player_}, ownRef_);
            state_ = kEnded;
            // The refused loan keeps its slot for another day on the daily pass, since Process
            // does not reach StepEnded before then.
            SetDeadline(kMinutesPerDay);
        }
    } else if (OwnerAccepts()) {
        state_ = kBorrowerMeans;
        SetDeadline(kMinutesPerDay);
    } else {
        End();
    }
    return kNothingDone;
}

std::int32_t Loan::StepBorrowerMeans(const Step& step) {
    TransferWorld& world = step.world;
    const bool closed = step.closed;
    const bool userBorrower = step.userBorrower;
    if (closed) return WindowClosed();
    std::int32_t money = 0;
    if (userBorrower) {
        if (!world.UserTransferBudget(&money)) money = 0;
    } else {
        money = MarketClub(borrower_).transferBudget;
    }
    // Being above zero is enough: the budget is not compared with a price, and nothing is taken
    // from it here.
    if (money <= 0) {
        if (userBorrower) PostTransferMessage(ChairmanOf(borrower_), msgid::kNoLoanFunds, {player_, owner_});
        state_ = kEnded;
        return kNothingDone;
    }
    const std::int32_t room = world.CanTakeLoanPlayer(borrower_, player_);
    // 1 is the one code that means there is room; the negative codes tell TellBorrowerNoRoom why
    // there is none.
    if (room == 1) {
        state_ = kPlayerAnswer;
        SetDeadline(0);
        return kNothingDone;
    }
    if (userBorrower) TellBorrowerNoRoom(room);
    state_ = kEnded;
    return kNothingDone;
}

std::int32_t Loan::StepPlayerAnswer(const Step& step) {
    TransferWorld& world = step.world;
    const bool closed = step.closed;
    const bool userBorrower = step.userBorrower;
    const bool userOwner = step.userOwner;
    if (closed) return WindowClosed();
    LoanTable* table = world.Loans();
    if (PlayerAnswer(false) == 1) {
        if (userOwner || !userBorrower) {
            if (userOwner)
                PostTransferMessage(player_, msgid::kClubAskedAboutOwnPlayer, {player_, borrower_});
            state_ = kMedical;
            SetDeadline(0);
            // The player is now promised, so rival requests for him end. For a user borrower this
            // waits until StepMedical, because the user may still let the deal lapse.
            if (table) table->EndOtherLoansOfPlayer(this);
        } else {
            PostTransferMessage(player_, msgid::kLoanDeal, {owner_}, ownRef_);
            state_ = kWaitingForUser;
            SetDeadline(kMinutesPerFortnight);
        }
    } else if (userOwner) {
        PostTransferMessage(player_, msgid::kClubAskedAboutPlayer, {player_, borrower_});
        if (table) table->EndOtherLoansOfPlayer(this);
        End();
    } else {
        if (userBorrower) PostTransferMessage(player_, msgid::kNotForSale, {player_, owner_}, ownRef_);
        End();
    }
    return kNothingDone;
}

std::int32_t Loan::StepMedical(const Step& step) {
    TransferWorld& world = step.world;
    const TransferPlayerFacts& p = step.p;
    const std::int32_t mode = step.mode;
    const bool closed = step.closed;
    const bool userBorrower = step.userBorrower;
    const bool userOwner = step.userOwner;
    if (closed) return WindowClosed();
    // A user borrower's loan has not ended its rivals in StepPlayerAnswer, so it is done here; for
    // the others this repeats the call without harm to this loan, which is left out.
    if (LoanTable* table = world.Loans()) table->EndOtherLoansOfPlayer(this);
    const TransferClubFacts borrower = MarketClub(borrower_);
    if (userBorrower && borrower.physio.IsNull()) {
        PostTransferMessage(player_, msgid::kNoPhysioForMedical, {player_, owner_});
        End();
        return kNothingDone;
    }
    // A user without a physio has been turned away above, so the chairman stands in only for a
    // computer borrower, when a user owner has to hear of the injury.
    const ObjectRef physioOrChairman = borrower.physio.IsNull() ? ChairmanOf(borrower_) : borrower.physio;
    if (p.injured) {
        if (userOwner) {
            PostTransferMessage(physioOrChairman, msgid::kLoanPlayerInjured, {player_, borrower_});
            End();
        } else if (userBorrower) {
            PostTransferMessage(physioOrChairman, msgid::kInjuredLoanPlayer, {player_});
            state_ = kWaitingForUser;
            SetDeadline(kMinutesPerFortnight);
        } else {
            End();
        }
        return kNothingDone;
    }
    if (userBorrower) {
        PostTransferMessage(borrower.physio, msgid::kFitForLoan, {player_});
        state_ = kUserConfirms;
    } else {
        state_ = kMove;
    }
    // With the deadline at now, the Process call below runs the next state in the same pass
    // instead of a day later.
    SetDeadline(0);
    return Process(mode);
}

std::int32_t Loan::StepKeptFinished(const Step&) {
    End();
    return kNothingDone;
}

std::int32_t Loan::StepWaitingForUser(const Step& step) {
    TransferWorld& world = step.world;
    const bool closed = step.closed;
    if (closed) return WindowClosed();
    // The user's answer is not looked for here: a loan nobody has moved on simply times out, and
    // the next pass frees it.
    if (world.Now() > deadline_) state_ = kEnded;
    return kNothingDone;
}

std::int32_t Loan::StepUserConfirms(const Step& step) {
    const std::int32_t mode = step.mode;
    const bool closed = step.closed;
    const bool userBorrower = step.userBorrower;
    if (closed) return WindowClosed();
    if (!userBorrower) {
        // Without a user at the borrower there is nobody to confirm, so the move follows at once.
        state_ = kMove;
        SetDeadline(0);
        return Process(mode);
    }
    PostTransferMessage(player_, msgid::kCompleteLoan, {owner_}, ownRef_);
    state_ = kWaitingForUser;
    SetDeadline(kMinutesPerFortnight);
    return kNothingDone;
}

std::int32_t Loan::StepMove(const Step& step) {
    return MoveState(step.closed);
}

void Loan::TellBorrowerNoRoom(std::int32_t room) const {
    // Other codes pass in silence. MoveState can also call this with 1, when the owner is no
    // longer a club.
    if (room == -2) PostTransferMessage(ChairmanOf(borrower_), msgid::kTooManyLoans, {player_});
    if (room == -3) PostTransferMessage(ChairmanOf(borrower_), msgid::kNoRoomForLoan, {player_, owner_});
}

std::int32_t Loan::StepRunning(const Step&) {
    return RunningState();
}

std::int32_t Loan::MoveState(bool) {
    TransferWorld& world = GetTransferWorld();
    const bool userBorrower = IsUserManagedClub(borrower_);
    // Room is tested again because time may have passed since StepBorrowerMeans, above all while a
    // user was deciding.
    const std::int32_t room = world.CanTakeLoanPlayer(borrower_, player_);
    if (room != 1 || !owner_.IsClub()) {
        if (userBorrower) TellBorrowerNoRoom(room);
        state_ = kEnded;
        return kNothingDone;
    }
    // 1. He goes on loan: the borrower's roster holds him, his own club
    // keeps his contract and stays his stored club.
    world.SetTransferStatus(player_, kStatusOnLoan);
    world.LeaveRoster(owner_, player_, true);
    world.JoinRoster(borrower_, player_);
    world.SetPlayerClub(player_, owner_);
    world.SetLoanClub(player_, borrower_);

    // 2. The season the loan falls in.
    const PackedDate today = world.Today();
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    if (!world.LeagueSeason(MarketClub(borrower_).league, &start, &end)) {
        const std::int32_t year = today.Year();
        // Without a league season, one from 4 June to 4 June is assumed. In March 2024 first is
        // 2023, so the season ends on 4 June 2024.
        const std::int32_t first = today.Month() >= 6 ? year : year - 1;
        start = PackedDate::Make(static_cast<std::uint32_t>(first), 6, 4).ToMinutes();
        end = PackedDate::Make(static_cast<std::uint32_t>(first + 1), 6, 4).ToMinutes();
    }
    // 3. The deadline: the loan's length from the season's start or from
    // now, never beyond the season's end.
    const std::uint32_t now = world.Now();
    const std::uint32_t length = DurationMinutes(kind_);
    // A move before the season counts from its start, so the loan loses no time. In the assumed
    // season above, kind 1 agreed on 10 March 2024 would reach 11 June after 93 days and is cut to
    // 4 June.
    deadline_ = (now < start ? start : now) + length;
    if (deadline_ > end) deadline_ = end;

    // 4. A user borrower pays his wages through a contract of its own.
    ContractList* contracts = world.Contracts();
    // The search keeps a second contract from being added when the club already holds an active
    // one for him.
    if (userBorrower && contracts && !contracts->FindActiveByClubAndHolder(borrower_, player_)) {
        TransferPlayerFacts p;
        world.GetPlayer(player_, &p);
        auto contract = std::make_unique<PlayerContract>();
        contract->holder = player_;
        contract->club = borrower_;
        // Multiplying before dividing keeps the whole-number percentage: a level of 1000 and a
        // share of 30 give 1000 * 80 / 100 = 800.
        contract->SetWage(static_cast<std::int32_t>(p.wageLevel) * (GetWageShare() + 50) / 100);
        contract->SetFee(static_cast<std::int32_t>(PlayerValue(player_, ObjectRef(), false, true)));
        contract->start = now;
        contract->end = deadline_;
        // The contract pays his wages and counts his bonuses from now on.
        if (contracts->Add(std::move(contract)) != 0) world.SetContractState(player_, 1);
    }

    // 5. The loan runs.
    world.AddLoanPlayer(borrower_, player_);
    // A kept finished loan has done its work of limiting new offers once he has moved. This loan
    // is not touched, as its state is still kMove.
    if (LoanTable* table = world.Loans()) table->EndFinishedOfPlayer(player_);
    state_ = kRunning;
    if (LoanTable* table = world.Loans()) table->NoteStarted(*this, now);
    PostTransferMessage(GeneralNews(), msgid::kNewsLoanJoined, {player_});
    if (TransferList* list = world.Transfers()) {
        // He is no longer free to be sold, so open transfer records for him are closed as well.
        for (TransferRecord* r = list->FindByPlayer(player_); r; r = list->FindNextByPlayer(r, player_)) {
            list->CloseRecord(r);
        }
    }
    return kNothingDone;
}

std::int32_t Loan::RunningState() {
    TransferWorld& world = GetTransferWorld();
    // A closed-window pass comes here before the deadline, as Process does not hold it back.
    // kRunsOn then tells DailyUpdate to stop repeating.
    if (world.Now() < deadline_) return kRunsOn;
    TransferPlayerFacts p;
    world.GetPlayer(player_, &p);
    // Both clubs are read before the rosters and the loan club change.
    const ObjectRef loanClub = p.club;
    // The stored own club takes precedence; the loan's owner_ is the fallback when that is not a
    // club.
    const ObjectRef ownClub = p.ownClub.IsClub() ? p.ownClub : owner_;
    world.LeaveRoster(loanClub, player_, true);
    world.RemoveLoanPlayer(loanClub, player_);
    world.SetLoanClub(player_, ObjectRef());
    world.JoinRoster(ownClub, player_);
    world.SetTransferStatus(player_, kStatusNormal);
    // state_ is still kRunning, so the caller must clear the loan on kFinished; another pass would
    // send him back a second time.
    return kFinished;
}

// LoadFromSaveRecord reads the fields in this order, so both must change together, along with
// kSaveSize. The tag comes last and shows that the record was read in step.
void Loan::SaveToSaveRecord(ByteWriter& out) const {
    ownRef_.WriteSlot(out);
    player_.WriteSlot(out);
    borrower_.WriteSlot(out);
    out.u32(static_cast<std::uint32_t>(kind_));
    out.u32(static_cast<std::uint32_t>(limit_));
    out.u32(state_);
    out.u32(deadline_);
    owner_.WriteSlot(out);
    // The saved layout differs from flags_: flags in bits 0 to 2, share from bit 3, turns from bit
    // 9. A share of 30 and 2 turns are 1936 in flags_ but 240 + 1024 = 1264 here. Higher bits are
    // not saved.
    const std::uint32_t packed = (flags_ & 7u) | (static_cast<std::uint32_t>(GetWageShare()) << 3) |
                                 (static_cast<std::uint32_t>(GetTurns()) << 9);
    out.u32(packed);
    out.u32(kSaveTag);
}

bool Loan::LoadFromSaveRecord(ByteReader& in) {
    if (!in.has(kSaveSize)) {
        in.fail();
        return false;
    }
    // Reading into a local loan leaves this one as it was when a record is refused.
    Loan loan;
    loan.ownRef_ = ObjectRef::ReadSlot(in);
    loan.player_ = ObjectRef::ReadSlot(in);
    loan.borrower_ = ObjectRef::ReadSlot(in);
    loan.kind_ = static_cast<std::int32_t>(in.u32());
    loan.limit_ = static_cast<std::int32_t>(in.u32());
    loan.state_ = in.u32();
    loan.deadline_ = in.u32();
    loan.owner_ = ObjectRef::ReadSlot(in);
    const std::uint32_t packed = in.u32();
    const std::uint32_t tag = in.u32();
    if (!in.ok() || tag != kSaveTag || loan.ownRef_.type != kRefType || !loan.player_.IsPlayer())
        return false;
    if (loan.state_ < kRequest || loan.state_ > kRunning) return false;
    loan.flags_ = packed & 7u;
    loan.SetWageShare(static_cast<std::int32_t>((packed >> 3) & 63u));
    loan.SetTurns(static_cast<std::int32_t>((packed >> 9) & 7u));
    *this = loan;
    return true;
}

const char* LoanDurationText(std::int32_t kind) {
    const StringTable* strings = WorldStrings();
    if (!strings) return "";
    // The three kinds have consecutive text ids, so kind 2 gives 397; another kind falls back to
    // 306.
    const std::int32_t id = kind >= 0 && kind <= 2 ? 395 + kind : 306;
    const char* text = strings->GetString(id);
    return text ? text : "";
}

// ---- The table -------------------------------------------------------------

LoanTable::LoanTable() : loans_(kLoans) {
    Reset();
}

void LoanTable::Reset() {
    serial_ = 0;
    highWater_ = 0;
    // Slots are emptied in place, so the vector keeps its kLoans entries.
    for (Loan& loan : loans_) loan = Loan();
    started_.clear();
}

void LoanTable::NoteStarted(const Loan& loan, std::uint32_t start) {
    // The list is bounded by the size of the table; later starts are not noted.
    if (started_.size() >= static_cast<std::size_t>(kLoans)) return;
    started_.push_back(StartedLoan{loan.GetPlayer(), loan.GetOwner(), loan.GetBorrower(), start});
}

std::uint16_t LoanTable::NextSerial() {
    // 0 is the empty reference: never given out.
    if (serial_ == 0 || serial_ > kLastSerial) serial_ = 1;
    const std::uint16_t serial = serial_;
    serial_ = serial_ >= kLastSerial ? 0 : static_cast<std::uint16_t>(serial_ + 1);
    return serial;
}

// Copies the loan into the first free slot and gives it a new reference. Returns 1, or 0 when it
// names no player or finds no place; the caller's object is not the one in the table.
std::int32_t LoanTable::Add(const Loan& loan, bool keepState) {
    if (!loan.GetPlayer().IsPlayer()) return 0;
    TransferWorld& world = GetTransferWorld();
    Loan* slot = nullptr;
    for (Loan& l : loans_) {
        if (!l.InUse()) {
            slot = &l;
            break;
        }
    }
    bool displaced = false;
    if (!slot) {
        // A full table makes room only for the current user's request, in
        // place of the least advanced computer loan not about a user's player.
        const ObjectRef userClub = world.CurrentUserClub();
        if (userClub.IsNull() || loan.GetBorrower() != userClub) return 0;
        for (Loan& l : loans_) {
            // Loans that wait for a user's answer or belong to the user's own club are not given
            // up.
            if (!l.Active() || l.GetState() == Loan::kWaitingForUser || l.GetBorrower() == userClub) continue;
            TransferPlayerFacts p;
            TransferClubFacts c;
            if (world.GetPlayer(l.GetPlayer(), &p) && world.GetClub(p.club, &c) && c.humanManaged) continue;
            // A lower state number counts as less advanced; among equals the first slot is taken.
            if (!slot || l.GetState() < slot->GetState()) slot = &l;
        }
        if (!slot) return 0;
        displaced = true;
    }
    *slot = loan;
    slot->SetOwnRef(ObjectRef(NextSerial(), Loan::kRefType));
    if (!keepState || displaced) slot->SetState(Loan::kRequest);
    // In a taken-over slot the request starts from the beginning, even with keepState, and is due
    // one minute from now.
    if (displaced) slot->SetDeadline(1);
    const std::int32_t active = CountActive();
    if (active > highWater_) highWater_ = active;
    return 1;
}

std::int32_t LoanTable::EvaluateLoan(Loan& loan, bool quick) const {
    // The owner's quick answer costs nothing, whereas the player's spends one of the loan's turns
    // even when quick.
    if (loan.OwnerAnswer(true) == 0) return kOwnerWillNotTalk;
    return loan.PlayerAnswer(quick);
}

Loan* LoanTable::RequestLoan(ObjectRef player, ObjectRef borrower) {
    TransferWorld& world = GetTransferWorld();
    if (!world.GetPlayer(player, nullptr) || !world.GetClub(borrower, nullptr)) return nullptr;
    // One player and club have a single active loan at a time; a repeated request yields null, not
    // the existing loan.
    if (FindByPlayerAndClub(player, borrower)) return nullptr;
    if (Add(Loan(player, borrower), false) == 0) return nullptr;
    return FindByPlayerAndClub(player, borrower);
}

Loan* LoanTable::FirstActive() {
    return NextActive(nullptr);
}

Loan* LoanTable::NextActive(const Loan* after) {
    // The position comes from the pointer, so after must point into loans_. Its own state is not
    // looked at, which lets callers end a loan and go on from it.
    std::size_t slot = after ? static_cast<std::size_t>(after - loans_.data()) + 1 : 0;
    for (; slot < loans_.size(); ++slot) {
        if (loans_[slot].Active()) return &loans_[slot];
    }
    return nullptr;
}

std::int32_t LoanTable::CountActive() const {
    std::int32_t n = 0;
    for (const Loan& l : loans_) n += l.Active() ? 1 : 0;
    return n;
}

std::int32_t LoanTable::CountUsed() const {
    std::int32_t n = 0;
    for (const Loan& l : loans_) n += l.InUse() ? 1 : 0;
    return n;
}

// The n-th loan in use goes to slots[n]: with {0, 4, 7} the third lands in slot 7. A slot out of
// range, used twice, or a wrong number of entries returns false and leaves the table as it was.
// Success replaces the vector, so older Loan pointers are invalid.
bool LoanTable::PlaceLoans(const std::vector<std::uint16_t>& slots) {
    std::vector<Loan> placed(kLoans);
    std::vector<bool> taken(kLoans, false);
    std::size_t next = 0;
    for (const Loan& loan : loans_) {
        if (!loan.InUse()) continue;
        if (next >= slots.size() || slots[next] >= kLoans || taken[slots[next]]) return false;
        taken[slots[next]] = true;
        placed[slots[next++]] = loan;
    }
    if (next != slots.size()) return false;
    loans_ = std::move(placed);
    return true;
}

Loan* LoanTable::FindById(ObjectRef ownRef) {
    if (ownRef.IsNull() || ownRef.type != Loan::kRefType) return nullptr;
    for (Loan& l : loans_) {
        if (l.InUse() && l.GetOwnRef() == ownRef) return &l;
    }
    return nullptr;
}

Loan* LoanTable::FindByPlayerAndClub(ObjectRef player, ObjectRef borrower) {
    for (Loan* l = FirstActive(); l; l = NextActive(l)) {
        if (l->GetPlayer() == player && l->GetBorrower() == borrower) return l;
    }
    return nullptr;
}

Loan* LoanTable::FindNextByPlayer(const Loan* after, ObjectRef player) {
    for (Loan* l = NextActive(after); l; l = NextActive(l)) {
        if (l->GetPlayer() == player) return l;
    }
    return nullptr;
}

Loan* LoanTable::FindActiveByPlayer(ObjectRef player) {
    return FindNextByPlayer(nullptr, player);
}

Loan* LoanTable::FindFinishedOfPlayer(ObjectRef player) {
    if (player.IsNull()) return nullptr;
    for (Loan& l : loans_) {
        if (l.InUse() && l.GetState() == Loan::kKeptFinished && l.GetPlayer() == player) return &l;
    }
    return nullptr;
}

namespace {

void EndNow(Loan& loan) {
    loan.SetState(Loan::kEnded);
    loan.SetDeadline(0);
}

}  // namespace

void LoanTable::EndLoansOfPlayer(ObjectRef player) {
    // Ended loans stay in their slots until the next pass frees them, so the walk is not
    // disturbed.
    for (Loan* l = FindActiveByPlayer(player); l; l = FindNextByPlayer(l, player)) EndNow(*l);
}

void LoanTable::EndLoansOfBorrower(ObjectRef borrower) {
    for (Loan* l = FirstActive(); l; l = NextActive(l)) {
        if (l->GetBorrower() == borrower) EndNow(*l);
    }
}

void LoanTable::EndOtherLoansOfPlayer(const Loan* loan) {
    if (!loan) return;
    for (Loan* l = FindActiveByPlayer(loan->GetPlayer()); l; l = FindNextByPlayer(l, loan->GetPlayer())) {
        if (l != loan) EndNow(*l);
    }
}

void LoanTable::EndFinishedOfPlayer(ObjectRef player) {
    if (Loan* kept = FindFinishedOfPlayer(player)) EndNow(*kept);
}

void LoanTable::EndRunningLoanOfPlayer(ObjectRef player, bool process) {
    for (Loan* l = FindActiveByPlayer(player); l; l = FindNextByPlayer(l, player)) {
        if (l->GetState() != Loan::kRunning) continue;
        // The state stays kRunning, because it is RunningState that brings the player back to his
        // club. With process this happens at once, without waiting for a new day; otherwise at a
        // later pass.
        l->SetDeadline(0);
        if (process && l->Process(Loan::kWhenDue) == Loan::kFinished) l->ClearPlayer();
        return;
    }
}

void LoanTable::KeepFinished(Loan* loan) {
    if (!loan || !loan->InUse()) return;
    Loan* kept = FindFinishedOfPlayer(loan->GetPlayer());
    if (kept == loan) return;
    // One finished loan is kept per player, the one of the shortest kind, as it blocks the most
    // offers. Kind 0 replaces a kept kind 1; an equal or longer one leaves both loans unchanged.
    if (!kept || loan->GetKind() < kept->GetKind()) {
        if (kept) EndNow(*kept);
        loan->SetState(Loan::kKeptFinished);
        loan->SetDeadline(kKeptMinutes);
    }
}

std::int32_t LoanTable::DailyUpdate() {
    TransferWorld& world = GetTransferWorld();
    for (Loan& loan : loans_) {
        if (!loan.InUse()) continue;
        TransferClubFacts borrower;
        TransferClubFacts owner;
        const bool haveBorrower = world.GetClub(loan.GetBorrower(), &borrower);
        const bool haveOwner = world.GetClub(loan.GetOwner(), &owner);
        // A borrower in leagues 2 to 4 is exempt from the closed window, even when the owner's
        // window is closed.
        const bool singleWindow = haveBorrower && borrower.league >= 2 && borrower.league <= 4;
        const bool closed =
            !singleWindow && ((haveBorrower && borrower.windowClosed) || (haveOwner && owner.windowClosed));
        if (closed) {
            // A step may end the loan and yet return kNothingDone; repeating lets the following
            // StepEnded report kFinished on the same day.
            for (std::int32_t step = 0; step < kClosedWindowSteps; ++step) {
                const std::int32_t code = loan.Process(Loan::kWindowClosedMode);
                if (code == Loan::kFinished || code == Loan::kNoticeGiven) {
                    loan.ClearPlayer();
                    break;
                }
                if (code == Loan::kRunsOn) break;
            }
        } else if (loan.Process(Loan::kDaily) == Loan::kFinished) {
            loan.ClearPlayer();
        }
    }
    return 0;
}

void LoanTable::WriteRecords(ByteWriter& out) const {
    for (const Loan& loan : loans_) {
        // The order of slots matters: SaveLoanStateChunks lists the active loans in the same
        // order, and that is how they are matched on loading.
        if (loan.Active()) loan.SaveToSaveRecord(out);
    }
}

std::int32_t LoanTable::ReadRecords(ByteReader& in, std::uint32_t count) {
    if (count > static_cast<std::uint32_t>(kLoans)) return kTooManyRecords;
    // Records are read into a new table that replaces the old one only when all of them are good.
    // They fill the slots from 0 without gaps until PlaceLoans spreads them out.
    std::vector<Loan> loaded(kLoans);
    std::uint32_t highest = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!loaded[i].LoadFromSaveRecord(in)) return kBadRecord;
        if (loaded[i].GetOwnRef().index > highest) highest = loaded[i].GetOwnRef().index;
    }
    loans_ = std::move(loaded);
    // New references carry on after the highest one loaded: 17 leads to 18. Past kLastSerial the
    // counter becomes 0 and NextSerial starts again at 1.
    serial_ = static_cast<std::uint16_t>(highest + 1 > kLastSerial ? 0 : highest + 1);
    highWater_ = CountActive();
    return 0;
}

std::int32_t SaveLoansChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    ByteWriter data;
    world->Loans().WriteRecords(data);
    // The record count must match what WriteRecords wrote, and both go by Active().
    return SaveRecordChunk(image, LoanTable::kChunkName, Loan::kSaveSize, world->Loans().CountActive(), data);
}

std::int32_t LoadLoansChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    std::vector<std::uint8_t> bytes;
    std::uint32_t count = 0;
    const std::int32_t result =
        LoadRecordChunk(image, LoanTable::kChunkName, Loan::kSaveSize, LoanTable::kLoans, bytes, count);
    if (result != SaveImage::kOk) return result;
    ByteReader in(bytes.data(), bytes.size());
    return world->Loans().ReadRecords(in, count);
}

namespace {

constexpr const char* kLoanStateChunk = "LOANSTATE";
// A two-byte serial counter and two zero bytes.
constexpr std::size_t kLoanStateSize = 4;
constexpr const char* kSlotsChunk = "RECSLOTS";
// One byte for the table, a zero byte and a two-byte slot index. The table numbers below are
// stored in saves, so they must keep their values.
constexpr std::size_t kSlotSize = 4;
constexpr std::uint8_t kTransferSlot = 1;
constexpr std::uint8_t kLoanSlot = 2;
constexpr std::uint32_t kMostSlots = TransferList::kRecords + LoanTable::kLoans;

}  // namespace

std::int32_t SaveLoanStateChunks(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    ByteWriter state;
    state.u16(world->Loans().SerialCounter());
    state.u16(0);
    std::int32_t result = SaveRecordChunk(image, kLoanStateChunk, kLoanStateSize, 1, state);
    if (result != SaveImage::kOk) return result;
    // The slots of the records the "TRANSFERS" and "LOANS" chunks hold, in
    // their order.
    ByteWriter slots;
    std::uint32_t count = 0;
    const auto slot = [&](std::uint8_t table, std::int32_t index) {
        slots.u8(table);
        slots.u8(0);
        slots.u16(static_cast<std::uint16_t>(index));
        ++count;
    };
    const TransferList& transfers = world->Transfers();
    for (std::int32_t i = 0; i < TransferList::kRecords; ++i) {
        // The test must be the one by which the table's records are saved, or the slots would be
        // matched to the wrong records.
        if (transfers.Slot(i).InUse()) slot(kTransferSlot, i);
    }
    const LoanTable& loans = world->Loans();
    for (std::int32_t i = 0; i < LoanTable::kLoans; ++i) {
        if (loans.Slot(i).Active()) slot(kLoanSlot, i);
    }
    return SaveRecordChunk(image, kSlotsChunk, kSlotSize, count, slots);
}

std::int32_t LoadLoanStateChunks(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    bool present = false;
    std::int32_t result = image.PeekChunk(kLoanStateChunk, present);
    // A save without this chunk is accepted: the records stay in the slots where loading put them,
    // with the serial derived from the highest reference.
    if (result != SaveImage::kOk || !present) return result;
    std::vector<std::uint8_t> bytes;
    std::uint32_t count = 0;
    result = LoadRecordChunk(image, kLoanStateChunk, kLoanStateSize, 1, bytes, count);
    if (result != SaveImage::kOk) return result;
    if (count != 1) return kChunkBadRecord;
    ByteReader state(bytes.data(), bytes.size());
    const std::uint16_t serial = state.u16();
    if (!state.ok() || serial > LoanTable::kLastSerial) return kChunkBadRecord;

    result = LoadRecordChunk(image, kSlotsChunk, kSlotSize, kMostSlots, bytes, count);
    if (result != SaveImage::kOk) return result;
    ByteReader in(bytes.data(), bytes.size());
    std::vector<std::uint16_t> transferSlots;
    std::vector<std::uint16_t> loanSlots;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t table = in.u8();
        in.u8();
        const std::uint16_t index = in.u16();
        if (!in.ok() || (table != kTransferSlot && table != kLoanSlot)) return kChunkBadRecord;
        (table == kTransferSlot ? transferSlots : loanSlots).push_back(index);
    }
    // Both tables are checked before either moves.
    TransferList& transfers = world->Transfers();
    LoanTable& loans = world->Loans();
    // The slots belong to records already in the tables, so those chunks must be loaded first; a
    // differing count means that the chunks do not fit together.
    if (transferSlots.size() != static_cast<std::size_t>(transfers.CountUsed()) ||
        loanSlots.size() != static_cast<std::size_t>(loans.CountUsed())) {
        return kChunkBadRecord;
    }
    if (!transfers.PlaceRecords(transferSlots)) return kChunkBadRecord;
    if (!loans.PlaceLoans(loanSlots)) return kChunkBadRecord;
    // The saved counter replaces the one ReadRecords derived, which knows nothing of serials given
    // to loans that are already gone.
    loans.SetSerialCounter(serial);
    return SaveImage::kOk;
}

}  // namespace varnok
