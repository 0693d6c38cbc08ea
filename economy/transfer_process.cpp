// The day-by-day negotiation of a transfer: TransferRecord::Process moves a
// record through its states (new bid, bid with the seller, the seller's
// answer, personal terms, medical, agreement, completion), posting messages
// and parking the record where a user club has to answer; the daily pass
// runs it over the whole list.

#include <array>
#include <initializer_list>

#include "base/club_chairman.h"
#include "base/news_feed.h"
#include "base/random.h"
#include "base/state_steps.h"
#include "base/time_units.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/player_contract.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "economy/transfer_world.h"
#include "inbox/message_ids.h"
#include "people/player_services.h"
#include "people/transfer_status.h"

namespace varnok {

namespace {

constexpr std::uint32_t kThreeDays = 3u * kMinutesPerDay;
// A user club sells nobody from a squad this small.
constexpr std::int32_t kSellerSquadFloor = 16;
// A computer club completes no sale that would leave it short of an eleven:
// two sales agreed from a squad of twelve would otherwise both go through.
constexpr std::int32_t kComputerSellerEleven = 11;
// Computer clubs bid for a player alongside at most this many others.
constexpr std::int32_t kRivalBids = 5;
// The commercial manager's word about the shop and its number of texts.
constexpr std::int32_t kShopWord = msgid::kShirtSalesOfPlayer;
constexpr std::int32_t kShopWordTexts = 3;
// A player rated this or more makes the user's chairman speak of a record
// signing.
constexpr std::int32_t kStarRating = 87;

}  // namespace

// What Process has looked up for one step. The player's facts are held by reference to a local of
// Process, so a Step must not outlive that call; a nested Process call looks everything up again.
struct TransferRecord::Step {
    TransferWorld& world;
    TransferList* list;
    const TransferPlayerFacts& p;
    bool userBuyer;
    bool userSeller;
};

// Maps a state to its handler. A new state needs a row here in its proper place, or the
// static_assert below stops the build.
TransferRecord::StepFunction TransferRecord::StepOf(std::uint32_t state) {
    static constexpr std::array<StateStep<StepFunction>, kStateCount> kSteps{{
        {kNew, &TransferRecord::StepNew},
        {kWaiting, &TransferRecord::StepWaiting},
        {kClosed, &TransferRecord::StepClosed},
        {kUserSellerHolds, &TransferRecord::StepUserSellerHolds},
        {kUserSellerChooses, &TransferRecord::StepUserSellerChooses},
        {kSubmitted, &TransferRecord::StepSubmitted},
        {kSellerAnswers, &TransferRecord::StepSellerAnswers},
        {kPersonalTerms, &TransferRecord::StepPersonalTerms},
        {kMedical, &TransferRecord::StepMedical},
        {kAgreed, &TransferRecord::StepAgreed},
        {kFreeMoveWaits, &TransferRecord::StepFreeMoveWaits},
        {kCompletion, &TransferRecord::StepCompletion},
    }};
    // The table lists each of the kStateCount states once, in order.
    static_assert(EachStateListedOnceInOrder(kSteps));
    return FindStateStep(kSteps, state);
}

// Parks the record for the user's answer. StepWaiting adds a second fortnight of grace, so an
// unanswered record closes 28 days after parking at the earliest.
void TransferRecord::WaitForUser() {
    SetState(kWaiting);
    SetDeadline(kMinutesPerFortnight);
}

// Runs the handler of the present state. Handlers may set the next state and call Process again,
// so one daily pass can carry a bid through several states. With force the new-day and deadline
// tests are skipped; without it a deadline set by the handler still holds the next state back.
std::int32_t TransferRecord::Process(bool force) {
    TransferWorld& world = GetTransferWorld();
    if (!force && (!world.NewDay() || world.Now() < deadline_)) return kProcessNothing;

    const bool userBuyer = IsUserManagedClub(buyer_);
    const bool userSeller = IsUserManagedClub(seller_);
    const TransferSwitches& sw = GetTransferSwitches();
    // A switch that is not 0 ends the record instead of pausing it, because DailyPass closes
    // whatever returns kProcessFinished. The second switch touches only bids with a user club on
    // either side.
    if (sw.backgroundTransfers != 0) return kProcessFinished;
    if (sw.userTransferOffers != 0 && (userBuyer || userSeller)) return kProcessFinished;

    TransferList* list = world.Transfers();
    TransferPlayerFacts p;
    // A negotiation about a player or with a buyer who no longer exists is
    // over.
    if (!list || !world.GetPlayer(player_, &p) || !world.GetClub(buyer_, nullptr)) return kProcessFinished;

    const StepFunction stepOf = StepOf(state_);
    if (!stepOf) return kProcessNothing;
    return (this->*stepOf)(Step{world, list, p, userBuyer, userSeller});
}

// Screens a new bid before anyone is asked. Most refusals set kClosed and return kProcessNothing,
// so the record stays in the table until a later pass runs StepClosed and its clean-up for the
// seller.
std::int32_t TransferRecord::StepNew(const Step& step) {
    TransferWorld& world = step.world;
    TransferList* list = step.list;
    const TransferPlayerFacts& p = step.p;
    const bool userBuyer = step.userBuyer;
    const bool userSeller = step.userSeller;
    // A price of -1 means none is set, so 0 still counts as a set price.
    if (p.setPrice != -1) recordFlags_ |= kFlagSetPrice;
    if (p.generated || !p.pendingClub.IsNull() || (p.transferStatus & (kStatusOnLoan | kStatusFrozen))) {
        SetState(kClosed);
        SetDeadline(0);
        return kProcessNothing;
    }
    // Another bid for him has already been agreed, so this one is pointless. The search can return
    // this record too, hence the comparison with this.
    if (const TransferRecord* agreed = list->FindAgreedByPlayer(player_); agreed && agreed != this) {
        if (userBuyer)
            PostTransferMessage(player_, msgid::kPlayerOnFormerClub, {ownRef_, agreed->GetBuyer()});
        SetState(kClosed);
        SetDeadline(0);
        return kProcessNothing;
    }
    std::int32_t others = 0;
    for (TransferRecord* r = list->FindByPlayer(player_); r; r = list->FindNextByPlayer(r, player_)) {
        others += r != this ? 1 : 0;
    }
    // With kRivalBids at 5, a computer club's bid is dropped when four other records name the
    // player; three others still let it through. A user's bid is exempt. Returning
    // kProcessFinished frees the slot in this pass, without StepClosed.
    if (others >= kRivalBids - 1 && !userBuyer) {
        SetState(kClosed);
        SetDeadline(0);
        return kProcessFinished;
    }
    // Another user club has him on its shortlist, so the bid is held for three days to give that
    // club time. Its chairman speaks up only if the club has no bid of its own in the list.
    const ObjectRef watcher = world.ShortlistingUserClub(player_);
    if (!watcher.IsNull() && watcher != buyer_) {
        SetDeadline(kThreeDays);
        if (!list->FindByPlayerAndBuyer(player_, watcher)) {
            PostTransferMessage(ChairmanOf(watcher), msgid::kPlayerLinked, {ownRef_, buyer_}, ownRef_);
        }
    }
    if (MarketClub(buyer_).playersWithLoans >= kSquadLimit) {
        if (userBuyer) PostTransferMessage(ChairmanOf(buyer_), msgid::kPlayerInTheNews, {ownRef_});
        SetState(kClosed);
        return kProcessNothing;
    }
    // A squad of 16 closes the bid, one of 17 lets it go on.
    if (userSeller && MarketClub(seller_).players <= kSellerSquadFloor) {
        SetState(kClosed);
        SetDeadline(0);
        return kProcessNothing;
    }
    // Without a selling club to ask, or on a free move, the seller's stages are skipped. The
    // unforced call goes straight on to the next state, unless the shortlist delay above moved the
    // deadline; then the new state waits three days.
    SetState((p.freeAgent || (recordFlags_ & kFlagFreeMove)) ? kPersonalTerms : kSubmitted);
    return Process(false);
}

// Reached only once the deadline has passed or when forced. The record stays open until a further
// fortnight is over, and even then it is only marked kClosed, for a later call to finish.
std::int32_t TransferRecord::StepWaiting(const Step& step) {
    TransferWorld& world = step.world;
    if (world.Now() >= deadline_ + kMinutesPerFortnight) SetState(kClosed);
    return kProcessWaiting;
}

// The second half of closing: an earlier step chose kClosed, and this one tidies up at the selling
// club and lets DailyPass free the slot.
std::int32_t TransferRecord::StepClosed(const Step& step) {
    TransferWorld& world = step.world;
    if (seller_.IsClub()) {
        world.DropFromTeam(seller_, player_);
        if (world.UserManagesClub(seller_)) world.EndTransferTalk(seller_, player_);
    }
    return kProcessFinished;
}

// The bid rests here while the user decides about his player. Each visit raises the talk flag, so
// that DailyPass resets the users' talk views when it ends.
std::int32_t TransferRecord::StepUserSellerHolds(const Step& step) {
    TransferWorld& world = step.world;
    TransferList* list = step.list;
    const TransferPlayerFacts& p = step.p;
    list->SetUserTalkFlag(1);
    // Tests the club the player is at now, not seller_, so the bid ends once he belongs to a club
    // that this check does not accept.
    if (!world.UserManagesClub(p.club)) {
        SetState(kClosed);
        return kProcessNothing;
    }
    TransferWorld::TransferTalk talk;
    if (!world.FindTransferTalk(p.club, player_, &talk)) {
        world.DeleteMessagesWithSecondRef(ownRef_);
        SetState(kClosed);
        return kProcessNothing;
    }
    // The loop does not leave out this record, so its own two state values are tested along with
    // those of the rival bids.
    for (TransferRecord* r = list->FindByPlayer(player_); r; r = list->FindNextByPlayer(r, player_)) {
        if (r->GetStateAt(0) > kSubmitted || r->GetStateAt(1) > kSubmitted) {
            SetState(kClosed);
            SetDeadline(0);
            return kProcessNothing;
        }
    }
    // The day count belongs to the talk, which all bids for the player share. With a single bid, 3
    // days become 2, 1 and 0 on three daily passes; the next one expires the bids and stores -1,
    // which neither branch touches again.
    if (*talk.days == 0) {
        list->ExpireBidsForPlayer(player_);
        *talk.days = -1;
        *talk.countedToday = 1;
    } else if (*talk.days > 0 && *talk.countedToday == 0) {
        // Guarded by countedToday, because two bids for one player in the same pass would
        // otherwise take two days off.
        --*talk.days;
        *talk.countedToday = 1;
    }
    return kProcessNothing;
}

// Settles all bids for the player in one go, whichever of his records gets here first.
std::int32_t TransferRecord::StepUserSellerChooses(const Step& step) {
    TransferList* list = step.list;
    const bool userSeller = step.userSeller;
    // Non-zero means that some bid for him is still at another stage, so the choice is put off to
    // a later pass.
    if (list->SettleStaleBids(player_) != 0) return kProcessNothing;
    TransferRecord* best = nullptr;
    for (TransferRecord* r = list->FindByPlayer(player_); r; r = list->FindNextByPlayer(r, player_)) {
        // Only the flag set in StepPersonalTerms counts. A bid whose talks the player refused
        // comes to this state without it and can't win.
        if ((r->GetHeadFlags() & kHeadTermsAgreed) == 0) continue;
        if (!best) {
            best = r;
            continue;
        }
        // Each bid is measured against the best so far, so slot order can matter. Against a best
        // of strength 80 and wage 10,000, a club of 87 paying 5,000 wins with a gap of 7, while
        // one of 86 paying 5,000 does not. A higher wage wins whatever the strength.
        const std::int32_t gap =
            MarketClub(r->GetBuyer()).teamStrength - MarketClub(best->GetBuyer()).teamStrength;
        if (gap > 6 || r->GetWage() > best->GetWage()) best = r;
    }
    if (!best && userSeller) PostTransferMessage(player_, msgid::kClubInterest, {buyer_, ownRef_});
    // This closes the winner as well if it is in this state; the block below then moves it on to
    // the medical.
    for (TransferRecord* r = list->FindByPlayer(player_); r; r = list->FindNextByPlayer(r, player_)) {
        if (r->GetState() == kUserSellerChooses) {
            r->SetState(kClosed);
            r->SetDeadline(0);
        }
    }
    if (best) {
        // A winner in a later slot can have its medical in the same daily pass; one in this or an
        // earlier slot waits for the next.
        best->SetState(kMedical);
        best->SetDeadline(0);
    }
    return kProcessNothing;
}

// Decides who answers the bid. Without a selling club, or between two computer clubs, nobody does
// and personal terms follow a day later. A user seller gets a transfer talk, and a user buyer is
// parked until he acts on the message.
std::int32_t TransferRecord::StepSubmitted(const Step& step) {
    TransferWorld& world = step.world;
    TransferList* list = step.list;
    const TransferPlayerFacts& p = step.p;
    const bool userBuyer = step.userBuyer;
    const bool userSeller = step.userSeller;
    if (!seller_.IsClub()) {
        SetDeadline(kMinutesPerDay);
        SetState(kPersonalTerms);
    } else if (userSeller) {
        // The order matters: the talk is started only after the club is known to be managed by a
        // user. If it can't be started, the bid closes.
        if (!world.UserManagesClub(seller_) || !world.StartTransferTalk(seller_, player_, 3)) {
            SetState(kClosed);
        } else {
            SetState(kUserSellerHolds);
            list->SetUserTalkFlag(1);
        }
    } else if (!userBuyer) {
        SetDeadline(kMinutesPerDay);
        SetState(kPersonalTerms);
    } else {
        if (fee_ == 0) PrepareBid(0, false);
        // Complete sets this count when a player moves, so a user can't buy him again soon
        // afterwards.
        if (p.coolDown != 0) {
            PostTransferMessage(seller_, msgid::kNotForSaleMovedRecently, {ownRef_});
            SetState(kClosed);
            SetDeadline(0);
        } else {
            PostTransferMessage(seller_, msgid::kNoBidsForPlayer, {ownRef_}, ownRef_);
            WaitForUser();
        }
    }
    return kProcessNothing;
}

// Judges the offer for the seller. A user seller's bid passes on its score or on his own
// acceptance flag, while a computer seller may also haggle.
std::int32_t TransferRecord::StepSellerAnswers(const Step& step) {
    TransferWorld& world = step.world;
    const bool userSeller = step.userSeller;
    if (userSeller) {
        if (ScoreOffer() > kRequiredScore || (recordFlags_ & kFlagSellerAccepted)) {
            SetState(kPersonalTerms);
        } else {
            SetState(kSubmitted);
            TransferWorld::TransferTalk talk;
            // Setting the days to 0 marks the shared talk as run out, the value on which
            // StepUserSellerHolds expires the bids.
            if (world.FindTransferTalk(seller_, player_, &talk)) *talk.days = 0;
            SetDeadline(kThreeDays);
        }
        return kProcessNothing;
    }
    const std::int16_t score = ScoreOffer();
    if (score >= kRequiredScore) {
        SetState(kPersonalTerms);
        // Haggling goes on only while the score is at least 75, turns remain and the offer is no
        // worse than the last. With one turn left and 78 before, a score of 80 that still falls
        // short is countered, leaving 0 turns; another miss then closes the bid. The turn test
        // also keeps the decrement from going below 0.
        SetDeadline(kMinutesPerDay);
    } else if (score < 75 || turnsLeft_ == 0 || score < previousOfferScore_) {
        SetState(kClosed);
    } else {
        previousOfferScore_ = score;
        --turnsLeft_;
        MakeCounterOffer();
        SetState(kSubmitted);
    }
    return kProcessNothing;
}

std::int32_t TransferRecord::StepPersonalTerms(const Step& step) {
    const TransferPlayerFacts& p = step.p;
    const bool userBuyer = step.userBuyer;
    const bool userSeller = step.userSeller;
    // A wage of 0 marks terms not yet filled in; terms already there are kept.
    if (wage_ == 0) MakeAskingTerms();
    // The random draw comes first, so it is made even when the player's interest alone would
    // settle the matter. Swapping the two would skip draws and shift every later result of the
    // global generator.
    const bool talks = PlayerWillTalk(player_, buyer_) || p.interest != 0;
    if (!talks) {
        if (userSeller) {
            // The refusal goes to the choosing stage without kHeadTermsAgreed, so it can be closed
            // there together with the rival bids.
            SetState(kUserSellerChooses);
            SetDeadline(0);
        } else if (userBuyer) {
            PostTransferMessage(player_, msgid::kPlayerNotInterested, {seller_, ownRef_}, ownRef_);
            SetDeadline(kMinutesPerFortnight);
            SetState(kWaiting);
        } else {
            SetState(kClosed);
            SetDeadline(0);
            // About one in ten of these failed computer bids makes the news.
            if (NextGlobalRandom() % 10u == 0)
                PostTransferMessage(GeneralNews(), msgid::kNewsSigningCompleted, {ownRef_});
        }
        return kProcessNothing;
    }
    // A user negotiates the terms himself, so the automatic scoring below is for computer buyers.
    if (userBuyer) {
        PostTransferMessage(player_, msgid::kNegotiations, {ownRef_, seller_, buyer_}, ownRef_);
        WaitForUser();
        return kProcessNothing;
    }
    const std::int16_t satisfaction = ScorePersonalTerms(nullptr);
    if (satisfaction < ComputeRequiredSatisfaction(false)) {
        SetState(kClosed);
    } else if (userSeller) {
        SetState(kUserSellerChooses);
        SetDeadline(0);
        // StepUserSellerChooses looks for this flag; without it the agreed bid would be passed
        // over and closed.
        headFlags_ |= kHeadTermsAgreed;
    } else {
        SetState(kMedical);
        SetDeadline(kMinutesPerDay);
    }
    return kProcessNothing;
}

// A user buyer needs a physio and may still decide about an injured player, so that bid is parked.
// A computer buyer needs none and drops an injured player at once.
std::int32_t TransferRecord::StepMedical(const Step& step) {
    const TransferPlayerFacts& p = step.p;
    const bool userBuyer = step.userBuyer;
    const bool userSeller = step.userSeller;
    if (userBuyer) {
        const ObjectRef physio = MarketClub(buyer_).physio;
        if (physio.IsNull()) {
            PostTransferMessage(player_, msgid::kNoPhysioForMedical, {ownRef_, seller_});
            SetState(kClosed);
            SetDeadline(0);
        } else if (p.injured) {
            PostTransferMessage(physio, msgid::kMedicalFailed, {ownRef_, seller_}, ownRef_);
            WaitForUser();
        } else {
            PostTransferMessage(physio, msgid::kMedicalPassed, {ownRef_}, ownRef_);
            SetState(kAgreed);
            // Forced, because this step may itself have been forced outside the daily pass, where
            // an unforced call would stop at the new-day or deadline test.
            return Process(true);
        }
        return kProcessNothing;
    }
    if (p.injured) {
        if (userSeller) PostTransferMessage(player_, msgid::kDealOffInjured, {buyer_, ownRef_}, ownRef_);
        SetState(kClosed);
        SetDeadline(0);
        return kProcessNothing;
    }
    SetState(kAgreed);
    return Process(true);
}

// Turns an agreed bid into a move. Free moves wait for July, a user buyer is asked once more, and
// the rest complete now or when the transfer window opens.
std::int32_t TransferRecord::StepAgreed(const Step& step) {
    TransferWorld& world = step.world;
    TransferList* list = step.list;
    const bool userBuyer = step.userBuyer;
    const bool userSeller = step.userSeller;
    if (recordFlags_ & kFlagFreeMove) {
        SetState(kFreeMoveWaits);
        // The pending club makes StepNew close later bids for him. Complete clears it again.
        world.SetPendingClub(player_, buyer_);
        list->CancelOtherBids(player_, this);
        if (userSeller) PostTransferMessage(player_, msgid::kOfferAccepted, {buyer_});
        // For a user buyer kWaiting replaces the kFreeMoveWaits set above, so the move rests until
        // he answers.
        if (userBuyer) {
            PostTransferMessage(player_, msgid::kOurBidAccepted, {}, ownRef_);
            SetState(kWaiting);
            SetDeadline(kMinutesPerFortnight);
        } else {
            PostTransferMessage(GeneralNews(1), msgid::kTransferAgreed, {ownRef_});
        }
        return kProcessNothing;
    }
    if (userBuyer) {
        PostTransferMessage(player_, msgid::kBidMade, {ownRef_}, ownRef_);
        SetState(kWaiting);
        SetDeadline(kMinutesPerFortnight);
        return kProcessNothing;
    }
    SetState(kCompletion);
    // Zero means that the window is open and the move can go through now. Otherwise the value is a
    // point in time, not a delay, so it goes straight into deadline_ instead of through
    // SetDeadline.
    if (const std::uint32_t opens = WindowOpenTime(); opens != 0) {
        deadline_ = opens;
        if (userSeller) PostTransferMessage(player_, msgid::kOfferMade, {ownRef_});
        list->CloseOtherRecordsForPlayer(this);
        PostTransferMessage(GeneralNews(), msgid::kDealDone, {ownRef_});
        return kProcessNothing;
    }
    SetDeadline(0);
    return Process(true);
}

// Holds a free move until July. A user's goes through on the first July call; a computer club's
// has a one in eight chance per call up to 10 July and is certain from the 11th.
std::int32_t TransferRecord::StepFreeMoveWaits(const Step& step) {
    TransferWorld& world = step.world;
    const bool userBuyer = step.userBuyer;
    if (world.Today().Month() != 7) return kProcessFreeMove;
    // Makes the record due now, or the unforced Process call below could stop at the deadline.
    SetDeadline(0);
    bool complete = userBuyer;
    if (userBuyer) {
        PostTransferMessage(player_, msgid::kTransferTalks, {ownRef_});
    } else {
        complete = NextGlobalRandom() % 8u == 0 || world.Today().Day() > 10;
    }
    if (!complete) return kProcessFreeMove;
    SetState(kCompletion);
    const std::int32_t code = Process(false);
    // Only a finished move is passed on, so DailyPass frees the slot. A completion that stalls,
    // for instance for want of money, is reported as a free move still open.
    return code == kProcessFinished ? code : kProcessFreeMove;
}

std::int32_t TransferRecord::StepCompletion(const Step&) {
    return Complete();
}

// Carries out the move. The checks that can still stop it come first, before rosters, contracts or
// money are touched; from RecordMove on it runs through to the end, so a new check belongs above
// that line.
std::int32_t TransferRecord::Complete() {
    TransferWorld& world = GetTransferWorld();
    TransferList* list = world.Transfers();
    const bool userBuyer = IsUserManagedClub(buyer_);
    const bool userSeller = IsUserManagedClub(seller_);
    TransferPlayerFacts p;
    world.GetPlayer(player_, &p);

    // 1-2. The buyer must have room and, a user club, the money.
    if (MarketClub(buyer_).playersWithLoans >= kSquadLimit) {
        if (userBuyer) PostTransferMessage(ChairmanOf(buyer_), msgid::kPlayerInTheNews, {ownRef_});
        SetState(kClosed);
        return kProcessNothing;
    }
    // Lack of money parks the bid instead of closing it, which leaves the user time to act.
    if (userBuyer && !BuyerCanAfford()) {
        PostTransferMessage(ChairmanOf(buyer_), msgid::kCannotAffordFee, {ownRef_, seller_}, ownRef_);
        SetState(kWaiting);
        SetDeadline(kMinutesPerFortnight);
        return kProcessNothing;
    }
    if (seller_.IsClub() && !userSeller && MarketClub(seller_).players <= kComputerSellerEleven) {
        SetState(kClosed);
        return kProcessNothing;
    }
    // 3. A loan he is on ends first.
    if (p.transferStatus & kStatusOnLoan) {
        if (LoanTable* loans = world.Loans()) loans->EndRunningLoanOfPlayer(player_, true);
        // Read again because ending the loan can change his facts. From here p must keep
        // describing him before the move: PaySellOn compares his old club, and the news depends on
        // his old status.
        world.GetPlayer(player_, &p);
    }
    // 4-5. The history, and the user who also bid is told.
    const ObjectRef seller = seller_.IsClub() ? seller_ : ObjectRef();
    list->RecordMove(player_, buyer_, seller, fee_);
    // Asked while the user's rival bid is still open; CancelOtherBids further down cancels it.
    if (!userBuyer && !userSeller && list->FindRecordOfUserBuyer(player_)) {
        PostTransferMessage(player_, msgid::kPlayerOnFormerClub, {ownRef_, buyer_});
    }
    // 6-7. The seller is paid the up-front part and lets him go; first the
    // sell-on clause of his present contract is settled.
    const PaymentBreakdown pay = GetPaymentBreakdown();
    // Must come before RemoveBetween, which removes his contract with the seller and the clause
    // with it.
    PaySellOn(p);
    if (seller.IsClub()) {
        const TransferClubFacts sellerFacts = MarketClub(seller);
        if (sellerFacts.fullClub) {
            world.PostTransaction(seller, buyer_, static_cast<std::int32_t>(pay.upfront), 4);
            world.PostTransaction(seller, buyer_, static_cast<std::int32_t>(pay.upfront), 5);
        }
        if (userSeller) {
            world.EndTransferTalk(seller, player_);
            world.ForgetSoldPlayer(seller, player_);
        }
        world.DropFromTeam(seller, player_);
        if (ContractList* contracts = world.Contracts()) contracts->RemoveBetween(player_, seller);
        // He never stays on the seller's roster once he has joined another.
        world.LeaveRoster(seller, player_, false);
    }
    // 8. The buyer takes him.
    world.SetCoolDown(player_, 9);
    world.JoinRoster(buyer_, player_);
    // 9. His contract with the buyer.
    if (userBuyer) {
        MakePlayerContract(*this);
    } else if (userSeller) {
        // No contract object may come back, so his signing is recorded only when there is one to
        // read the end and wage from. Between two computer clubs no object is made at all.
        if (PlayerContract* made = MakePlayerContract(*this)) {
            world.SignPlayerContract(player_, made->end, GetOptionB(), made->GetWage(), 2);
        }
    } else {
        world.RenewComputerContract(player_, static_cast<std::int32_t>(wage_), GetOptionB());
    }
    // 10. Nothing else about him stays open.
    world.SetPendingClub(player_, ObjectRef());
    world.ClearClubFields(player_);
    list->CancelOtherBids(player_, this);
    world.RemoveLoanPlayer(buyer_, player_);
    // 11-12. The users hear of it.
    if (userSeller) PostTransferMessage(player_, msgid::kPlayerWatched, {ownRef_, buyer_});
    if (userBuyer) {
        const bool topThree = world.IsTopThreePlayer(buyer_, player_);
        // The chairman sends one message at most: a rating of 87 or more takes precedence over a
        // place in the top three.
        if (p.currentRating >= kStarRating) {
            PostTransferMessage(ChairmanOf(buyer_), msgid::kPlayerImpressed, {ownRef_});
        } else if (topThree) {
            PostTransferMessage(ChairmanOf(buyer_), msgid::kClubWantsPlayer, {ownRef_});
        }
        // A top-three signing is the commercial manager's chance: shirts for
        // the next match, or else (once) a word about the shop. Message 936
        // is posted with one of its texts 936..938, so an unread word in any
        // of them holds back another.
        const ObjectRef commercial = MarketClub(buyer_).commercialManager;
        const auto shopWordUnread = [&world] {
            for (std::int32_t text = kShopWord; text < kShopWord + kShopWordTexts; ++text) {
                if (world.HasMessageWithText(text)) return true;
            }
            return false;
        };
        if (topThree && !commercial.IsNull()) {
            // With a fixture ahead a coin toss picks the shirts. A lost toss or no fixture leads
            // to the word about the shop.
            if (world.HasNextFixture(buyer_) && NextGlobalRandom() % 2u == 0) {
                PostTransferMessage(commercial, msgid::kPlayerReadyForMatch, {ownRef_, buyer_});
            } else if (!shopWordUnread()) {
                PostTransferMessage(commercial, kShopWord, {ownRef_});
            }
        }
        world.RemoveFromShortlist(buyer_, player_);
        world.NoteUserSigning(buyer_, player_, topThree);
    }
    // 13. The news.
    std::int32_t news = 72;
    // The first match wins, so a free move is reported as one even if he had also asked to leave.
    if (recordFlags_ & kFlagFreeMove) {
        news = 262;
    } else if (p.transferStatus & (kStatusUnsettledPlayingTime | kStatusListedPlayingTime)) {
        news = 272;
    } else if (p.transferStatus & (kStatusUnsettledAboveClub | kStatusTransferRequest)) {
        news = 270;
    }
    PostTransferMessage(GeneralNews(), news, {ownRef_});
    // 14-16. Settled at his new club; his loans end.
    TransferPlayerFacts now;
    // Uses fresh facts because p still shows him before the move.
    if (world.GetPlayer(player_, &now) && now.ownClub.IsNull())
        world.SetTransferStatus(player_, kStatusNormal);
    if (LoanTable* loans = world.Loans()) loans->EndLoansOfPlayer(player_);
    SetState(kClosed);
    // StepClosed is not run for a completed move; the team and talk clean-up it would do was done
    // above.
    return kProcessFinished;
}

// Settles the sell-on clause of the contract he is leaving. It does nothing unless he has a player
// contract whose clause is still due.
void TransferRecord::PaySellOn(const TransferPlayerFacts& p) const {
    TransferWorld& world = GetTransferWorld();
    ContractList* contracts = world.Contracts();
    if (p.contractState == 0 || !contracts) return;
    Contract* held = contracts->FindPlayerContract(player_);
    // The kind must be checked before the cast below, which does no check of its own.
    if (!held || held->GetKind() != kPlayerContractKind) return;
    auto& contract = static_cast<PlayerContract&>(*held);
    if ((contract.GetFlags() & PlayerContract::kSellOnDue) == 0) return;
    // Clearing the flag makes the clause count once, so a later sale under the same contract won't
    // pay it again.
    contract.SetFlags(static_cast<std::uint8_t>(contract.GetFlags() & ~PlayerContract::kSellOnDue));
    // Such a contract was made in a deal with the user's club: his club pays
    // the clause when it sells him on, otherwise the user's club receives it.
    const ObjectRef user = world.CurrentUserClub();
    if (user.IsNull()) return;
    // Multiplied in 64 bits: a fee of 50,000,000 at 50 percent gives 2,500,000,000 on the way, too
    // much for a signed 32-bit number, before the division brings it to 25,000,000. Fractions are
    // dropped, so 15 percent of 1,250 is 187.
    const auto amount =
        static_cast<std::int32_t>(static_cast<std::int64_t>(fee_) * contract.GetSellOnPercent() / 100);
    if (user == p.club) {
        world.PostTransaction(ObjectRef(), user, amount, kSellOnPaid);
    } else {
        world.PostTransaction(user, ObjectRef(), amount, kSellOnReceived);
    }
}

// ---- The list's side -------------------------------------------------------

TransferRecord* TransferList::StartBid(ObjectRef player, ObjectRef buyer, bool randomTerms) {
    TransferWorld& world = GetTransferWorld();
    TransferPlayerFacts facts;
    if (!world.GetPlayer(player, &facts) || !world.GetClub(buyer, nullptr)) return nullptr;
    // Refusing a second bid by the same club also makes the lookup at the end unambiguous.
    if (facts.club == buyer || FindByPlayerAndBuyer(player, buyer)) return nullptr;
    TransferRecord record;
    record.InitBid(player, buyer);
    record.PrepareBid(100, randomTerms);
    if (Add(record) == 0) return nullptr;
    // Add stores a copy under a new reference, so the caller must get the list's record and not
    // the local one.
    return FindByPlayerAndBuyer(player, buyer);
}

std::int32_t TransferList::DailyPass() {
    // The records closed since the last pass leave gaps that a load of the
    // list's save would not have: the pass starts from the loaded order.
    CloseGaps();
    // The walk goes by slot, so it can continue from a record that was just closed. Gaps must not
    // be closed inside the loop, since that would move records under the pointer.
    for (TransferRecord* r = FirstUsed(); r; r = NextUsed(r)) {
        if (r->Process(false) == TransferRecord::kProcessFinished) r->Close();
    }
    // The steps only raise the flag, so the views are reset once after the whole pass, however
    // many talks changed.
    if (userTalk_ != 0) {
        GetTransferWorld().ResetTransferTalkViews();
        userTalk_ = 0;
    }
    return 0;
}

}  // namespace varnok
