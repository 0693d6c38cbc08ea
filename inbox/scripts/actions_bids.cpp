// Script actions on a transfer bid: the steps of a talk about a bid the
// current message names, the bid and personal-terms forms and the tests a
// bid talk branches on. Every action first finds the bid (and what else it
// needs); when it is missing the action does nothing and answers 0.

#include <algorithm>
#include <array>

#include "base/news_feed.h"
#include "base/random.h"
#include "base/time_units.h"
#include "economy/finance_ledger.h"
#include "economy/loan.h"
#include "economy/money_formatter.h"
#include "economy/player_price.h"
#include "economy/transfer_list.h"
#include "economy/transfer_negotiation.h"
#include "economy/transfer_record.h"
#include "inbox/inbox_message.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/script_action_families.h"
#include "inbox/scripts/script_context.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_player.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/player.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

using script::CurrentBid;

// Negotiation states of a transfer record.
constexpr std::uint8_t kFlagClausesDeclined = 0x04;
// Passed to PostClubTransaction when the chairman covers a shortfall in CompleteWithChairmanFunds;
// actions_board.cpp keeps its own constant with the same value for his grants.
constexpr std::int32_t kChairmanPays = 49;
// Bounds the loop in BeginCounterBid, which could otherwise run on for a very long time when the
// seller's verdict stays short of 8 and the fee is far below the form's maximum.
constexpr std::int32_t kMaxCounterRaises = 101;
// Bounds the first loop in BeginGenerousTerms, so a player whose required satisfaction is out of
// reach of wage raises cannot hold the script up.
constexpr std::int32_t kMaxWageRaises = 500;

// Shared end of a bid talk. The result passed in decides how the script goes on, but it is
// returned only if there was a bid to close; otherwise both wrappers answer 0.
std::int32_t CloseTalk(ScriptPlayer& player, std::int32_t result) {
    TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    // Script 6 also moves the user's media state on by one. A missing user skips just this step,
    // and the bid is closed all the same.
    if (player.ScriptNumber() == 6) {
        if (UserManager* user = script::User(player)) user->SetMediaState(user->MediaState() + 1);
    }
    script::DueNow(*bid, TransferRecord::kClosed);
    // Messages are tied to a bid through their second reference, which StartMedical and
    // WaitOnAcceptedBid set. Removing them here keeps talks about a closed bid from coming up
    // later.
    if (GameWorld* world = script::World()) world->Informer().DeleteAllWithSecondRef(bid->GetOwnRef());
    return result;
}
std::int32_t CloseBidTalk(ScriptPlayer& p) {
    return CloseTalk(p, 0);
}
std::int32_t CloseBidTalkAndGoOn(ScriptPlayer& p) {
    return CloseTalk(p, 1);
}

// Hands the bid to the seller's answering step and adds the accepted flag with an OR, so flags
// already on the record, such as the declined clauses, are kept.
std::int32_t SellerAcceptsBid(ScriptPlayer&) {
    TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    script::DueNow(*bid, TransferRecord::kSellerAnswers);
    bid->SetRecordFlags(bid->GetRecordFlags() | TransferRecord::kFlagSellerAccepted);
    return 1;
}

// Sets the bid to personal terms and processes it at once instead of leaving it for a later turn.
// DueNow has to come first, because Process works on the state the record is in.
std::int32_t MoveToPersonalTerms(ScriptPlayer&) {
    TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    script::DueNow(*bid, TransferRecord::kPersonalTerms);
    bid->Process(true);
    return 0;
}

// The medical starts in either case; what differs is how long it waits. With an opening time for
// the window the deal is announced and held until then, without one it is due after a day and no
// message is posted.
std::int32_t StartMedical(ScriptPlayer&) {
    TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    bid->SetState(TransferRecord::kMedical);
    const std::uint32_t opens = bid->WindowOpenTime();
    // Zero means there is no opening time to wait for. SetDeadline is given a length of time here,
    // while SetDeadlineAt further down is given a point in time, so the two must not be swapped.
    if (opens == 0) {
        bid->SetDeadline(kMinutesPerDay);
        return 0;
    }
    // Posting can yield no message, so the result is tested before the second reference is set.
    // That reference lets CloseTalk find and delete the message if the bid is closed.
    if (InboxMessage* m =
            PostWorldMessage(ChairmanOf(bid->GetSeller()), msgid::kDealLeaving, {bid->GetOwnRef()})) {
        m->secondRef = bid->GetOwnRef();
    }
    PostWorldMessage(GeneralNews(), msgid::kDealDone, {bid->GetOwnRef()});
    bid->SetDeadlineAt(opens);
    return 0;
}

// Parks the bid in the waiting state for a month, then looks for a rival. A better bid from
// elsewhere makes the player write about that buyer; without one, the other bids for him are
// cancelled and he reports the acceptance.
std::int32_t WaitOnAcceptedBid(ScriptPlayer&) {
    TransferRecord* bid = CurrentBid();
    GameWorld* world = script::World();
    if (!bid || !world) return 0;
    bid->SetDeadline(kMinutesPerMonth);
    bid->SetState(TransferRecord::kWaiting);
    TransferRecord* better = world->Transfers().FindBetterBid(bid);
    InboxMessage* posted = nullptr;
    // The search result is compared with the bid itself, so a bid that comes out as its own best
    // rival is treated as unrivalled and the others are cancelled.
    if (better && better != bid) {
        posted = PostWorldMessage(bid->GetPlayer(), msgid::kPlayerOnFormerClub,
                                  {bid->GetPlayer(), better->GetBuyer()});
    } else {
        world->Transfers().CancelOtherBids(bid->GetPlayer(), bid);
        posted = PostWorldMessage(bid->GetPlayer(), msgid::kBidAccepted);
    }
    // Both messages get the same treatment: tied to this bid for later deletion by CloseTalk, and
    // held back by a delay of 1.
    if (posted) {
        posted->secondRef = bid->GetOwnRef();
        posted->delay = 1;
    }
    return 0;
}

// One turn of the user's counter-demand while he sells: the computer buyer
// improves its bid until the offer is good enough or the turns run out.
std::int32_t BuyerImprovesBid(ScriptPlayer&) {
    TransferRecord* bid = CurrentBid();
    GameWorld* world = script::World();
    if (!bid || !world) return 0;
    UserManager* seller = world->Users().FindUserByPlayer(bid->GetPlayer());
    // The index of the talk about this player in the selling user's list. A negative value covers
    // both a player without a user as seller and a user with no such talk, and it must be ruled
    // out before talkStatus is indexed below.
    const std::int32_t talk = seller ? seller->FindTransferTalk(bid->GetPlayer()) : -1;
    if (talk < 0) return 0;
    // Answer 2 ends the haggling, either because no turns are left or because the offer is good
    // enough; answer 1 means the buyer has come back with a new offer.
    if (bid->GetTurnsLeft() == 0) return 2;
    // The turn is used up before the offer is scored. With one turn left and too low a score, the
    // count drops to 0 and the buyer still improves his bid; the next call then answers 2.
    bid->SetTurnsLeft(static_cast<std::uint8_t>(bid->GetTurnsLeft() - 1));
    const std::int16_t score = bid->ScoreOffer();
    if (score >= bid->GetRequiredScore()) return 2;
    // Stored before MakeCounterOffer changes the bid, so the record keeps the score of the offer
    // that was turned down and not that of the new one.
    bid->SetPreviousOfferScore(score);
    bid->MakeCounterOffer();
    seller->talkStatus[static_cast<std::size_t>(talk)] = 0;
    return 1;
}

// Answers 2 when the declined bit is set and 1 when it is clear, whatever the other flags are:
// flags of 0x05 give 2, flags of 0x03 give 1.
std::int32_t BranchOnClausesDeclined(ScriptPlayer&) {
    const TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    return (bid->GetRecordFlags() & kFlagClausesDeclined) != 0 ? 2 : 1;
}

// Puts the bid off and has the buyer's message come round again later.
std::int32_t DeferBidFortnight(ScriptPlayer&) {
    TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    // The fortnight is added to the deadline the bid already has, not to the present time, so
    // putting it off twice adds four weeks in all.
    bid->SetDeadlineAt(bid->GetDeadline() + kMinutesPerFortnight);
    if (InboxMessage* m = PostWorldMessage(bid->GetBuyer(), msgid::kBidReceived, {bid->GetPlayer()})) {
        // Goes with the fortnight added to the deadline above; change one and the other has to
        // follow. The second reference is carried over from the current message so that the later
        // one leads to the same deal.
        m->delay = 14;
        m->secondRef = script::CurrentSecondRef();
    }
    return 0;
}

// Answers 2 for a bid in which all four clause scores are zero. If at least one counts, the branch
// is 1 or 3, depending on the lowest bit of a seeded value.
std::int32_t BranchOnBidClauses(ScriptPlayer&) {
    const TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    if (bid->ScoreAppearanceClause() == 0 && bid->ScoreGoalClause() == 0 && bid->ScorePaymentTerms() == 0 &&
        bid->ScoreSellOnClause() == 0) {
        return 2;
    }
    // Seeded from the message's second reference instead of the global random numbers, so the
    // choice hangs on the deal and does not use up a global draw.
    const std::uint32_t h = script::SeededStep(script::Packed(script::CurrentSecondRef()));
    return (h & 1u) != 0 ? 1 : 3;
}

// Ends the deal the message names, a bid or a loan.
std::int32_t EndNamedDeal(ScriptPlayer&) {
    GameWorld* world = script::World();
    if (!world) return 0;
    ObjectRef playerRef;
    // The bid is tried first and the loan is looked up only when there is none. Either way the
    // player is remembered, since the messages are deleted by him and not by the deal.
    if (TransferRecord* bid = CurrentBid()) {
        script::DueNow(*bid, TransferRecord::kClosed);
        playerRef = bid->GetPlayer();
    } else if (Loan* loan = script::CurrentLoan()) {
        loan->SetState(Loan::kEnded);
        loan->SetDeadline(0);
        playerRef = loan->GetPlayer();
    } else {
        return 0;
    }
    world->Informer().DeleteDealsWithSubject(playerRef);
    return 0;
}

// What the fee and the signing fee together exceed the user's balance by; zero or less means he
// can pay himself. A fee of 5,000,000 and a signing fee of 500,000 against a balance of 4,000,000
// leave 1,500,000. The sum is done in 64 bits because two large fees could overflow 32.
std::int64_t Shortfall(const TransferRecord& bid, const UserManager& user) {
    return static_cast<std::int64_t>(bid.GetFee()) + bid.GetSigningFee() - user.ledger.balance;
}

// Lets the chairman fill the gap between the cost and the balance, then drives the bid through its
// completion step. With no shortfall the deal goes ahead without his money.
std::int32_t CompleteWithChairmanFunds(ScriptPlayer& player) {
    TransferRecord* bid = CurrentBid();
    UserManager* user = script::User(player);
    GameWorld* world = script::World();
    if (!bid || !user || !world) return 0;
    const std::int64_t shortfall = Shortfall(*bid, *user);
    if (shortfall > 0) {
        // Cut to the 32-bit range before the cast, because the shortfall is a 64-bit value and a
        // plain narrowing could turn it negative.
        const std::int32_t amount = static_cast<std::int32_t>(std::min<std::int64_t>(shortfall, INT32_MAX));
        PostClubTransaction(bid->GetBuyer(), ObjectRef(), amount, kChairmanPays);
        // The chairman's remaining funds stop at zero: 1,000,000 left and 1,500,000 paid gives 0,
        // not a negative sum.
        user->chairmanFunds = std::max(0, user->chairmanFunds - amount);
    }
    script::DueNow(*bid, TransferRecord::kCompletion);
    // The money has been posted by now, so the completion step runs with it in the books. The
    // record is closed only when Process reports the deal finished; otherwise it stays in the
    // list.
    if (bid->Process(true) == TransferRecord::kProcessFinished) world->Transfers().CloseRecord(bid);
    return 0;
}

// Answers 2 only when the chance of joining this buyer is exactly zero. A slim chance still counts
// as willing and gives 1.
std::int32_t BranchOnPlayerWillingToJoin(ScriptPlayer&) {
    const TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    return PlayerJoinChance(bid->GetPlayer(), bid->GetBuyer(), 5) == 0 ? 2 : 1;
}

// Answers 2 when the buying club is more than two points of strength below the seller: against 70,
// a buyer of 67 gives 2 and one of 68 gives 1. If either side is not a club there is nothing to
// compare, and the answer is 1.
std::int32_t BranchOnBuyerWeaker(ScriptPlayer&) {
    const TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    const Club* seller = bid->GetSeller().IsClub() ? refs::ToClub(bid->GetSeller()) : nullptr;
    const Club* buyer = bid->GetBuyer().IsClub() ? refs::ToClub(bid->GetBuyer()) : nullptr;
    if (!seller || !buyer) return 1;
    return buyer->TeamStrength() < seller->TeamStrength() - 2 ? 2 : 1;
}

// Answers 2 when the terms miss the player's required satisfaction by more than five points. With
// 60 required, a score of 54 gives 2 and a score of 55 still gives 1.
std::int32_t BranchOnTermsFarShort(ScriptPlayer&) {
    TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    const std::int32_t score = bid->ScorePersonalTerms(nullptr);
    return score < bid->ComputeRequiredSatisfaction(true) - 5 ? 2 : 1;
}

// Answers 1 to 5 by the chairman's wealth when he backs the bid and 6 to 10 when he does not.
// Backing takes both a good enough player and a shortfall below his remaining funds.
std::int32_t BandChairmanBackingForBid(ScriptPlayer& player) {
    const TransferRecord* bid = CurrentBid();
    const UserManager* user = script::User(player);
    const Club* club = script::UserClub(player);
    const Player* target = bid ? refs::ToPlayer(bid->GetPlayer()) : nullptr;
    if (!bid || !user || !club || !target) return 0;
    std::array<ObjectRef, 11> best{};
    club->ListBestPlayers(best.data(), 11, ObjectRef(), 5);
    const Player* eleventh = refs::ToPlayer(best[10]);
    // The target must be at least as good as the eleventh best man on the club's list. If that
    // place gives no player, there is nothing to measure against and the target passes.
    const bool goodEnough = !eleventh || target->CurrentRating() >= eleventh->CurrentRating();
    // Strictly below: a shortfall that would use up the chairman's funds to the last unit counts
    // as not affordable.
    const bool affordable = Shortfall(*bid, *user) < user->chairmanFunds;
    std::int32_t wealth = club->ChairmanWealth();
    // Wealth 0 to 4 becomes 1 to 5, and a value outside that range is put in band 5 so the answer
    // stays within the ten branches. Wealth 2 gives 3 with backing and 8 without.
    const std::int32_t band = wealth >= 0 && wealth <= 4 ? wealth + 1 : 5;
    return affordable && goodEnough ? band : band + 5;
}

// --- Bid forms ---------------------------------------------------------------

FormRow Row(std::int32_t value, std::int32_t minimum, std::int32_t maximum, std::int32_t step) {
    return FormRow{value, minimum, maximum, step};
}

// Copies the bid into a form and leaves it in the script's buffer. The record's own reference goes
// in as well, and FormBid later finds the bid by it. The fee floor is the lowest fee the row
// offers: 0 for a free choice, the present fee for a raise.
std::int32_t BeginBidForm(ScriptPlayer& player, TransferRecord& bid, std::uint32_t feeFloor) {
    BidForm form;
    form.buyer = bid.GetBuyer();
    form.player = bid.GetPlayer();
    form.record = bid.GetOwnRef();
    // The unsigned fee is cut to the form's maximum before it becomes signed; casting first could
    // turn a very large fee into a negative one.
    const auto fee = static_cast<std::int32_t>(std::min<std::uint32_t>(bid.GetFee(), BidForm::kMaxFee));
    form.fee = Row(fee, static_cast<std::int32_t>(std::min<std::uint32_t>(feeFloor, BidForm::kMaxFee)),
                   BidForm::kMaxFee, 0);
    // The limits of the target, percent, sell-on, up-front and month rows appear again in
    // ApplyBidForm, so a change to one of them has to be made in both places.
    form.appearanceTarget = Row(bid.GetAppearanceTarget(), 0, 50, 10);
    form.appearancePercent = Row(bid.GetAppearancePercent(), 0, 50, 10);
    form.goalTarget = Row(bid.GetGoalTarget(), 0, 50, 10);
    form.goalPercent = Row(bid.GetGoalPercent(), 0, 50, 10);
    form.sellOnPercent = Row(bid.GetSellOnPercent(), 0, 30, 5);
    form.upfrontPercent = Row(bid.GetUpfrontPercent(), 50, 100, 10);
    form.instalmentMonths = Row(bid.GetInstalmentMonths(), 0, 12, 1);
    form.instalmentPercent = Row(bid.GetInstalmentPercent(), 0, 50, 10);
    player.SetBuffer(EncodeForm(form));
    return 0;
}

// The bid the form belongs to, with the form read; null when either fails.
TransferRecord* FormBid(const ScriptPlayer& player, BidForm& form) {
    GameWorld* world = script::World();
    if (!world || !DecodeForm(player.Buffer(), form)) return nullptr;
    // Looked up by the reference in the form, not through the current message. The record may have
    // been released while the form was open, hence the InUse test.
    TransferRecord* bid = world->Transfers().FindById(form.record);
    return bid && bid->InUse() ? bid : nullptr;
}

// Writes the form's values into the bid, each kept within its row's limits
// (the up-front share never below 50 %).
void ApplyBidForm(const BidForm& form, TransferRecord& bid) {
    bid.SetFee(static_cast<std::uint32_t>(form.fee.Clamped(0, BidForm::kMaxFee)));
    bid.SetAppearanceTarget(static_cast<std::uint8_t>(form.appearanceTarget.Clamped(0, 50)));
    bid.SetAppearancePercent(static_cast<std::uint8_t>(form.appearancePercent.Clamped(0, 50)));
    bid.SetGoalTarget(static_cast<std::uint8_t>(form.goalTarget.Clamped(0, 50)));
    bid.SetGoalPercent(static_cast<std::uint8_t>(form.goalPercent.Clamped(0, 50)));
    bid.SetSellOnPercent(static_cast<std::uint8_t>(form.sellOnPercent.Clamped(0, 30)));
    // The two payment values go in through one call, as the share paid up front and the months for
    // the rest.
    bid.SetPaymentTerms(static_cast<std::uint8_t>(form.upfrontPercent.Clamped(50, 100)),
                        static_cast<std::uint8_t>(form.instalmentMonths.Clamped(0, 12)));
}

// The selling club's verdict on the bid as it now stands in the record. Callers must therefore
// write the form into the bid first. The value 8 is the one treated as acceptance; a seller that
// is no club gives 0.
std::int32_t SellerVerdict(TransferRecord& bid) {
    const Club* seller = bid.GetSeller().IsClub() ? refs::ToClub(bid.GetSeller()) : nullptr;
    return seller ? seller->EvaluateTransferBid(bid) : 0;
}

std::int32_t BeginPlainBid(ScriptPlayer& player) {
    TransferRecord* bid = CurrentBid();
    return bid ? BeginBidForm(player, *bid, 0) : 0;
}

// The present fee becomes the row's minimum, so the form offers nothing below what was already
// bid.
std::int32_t BeginRaiseBid(ScriptPlayer& player) {
    TransferRecord* bid = CurrentBid();
    return bid ? BeginBidForm(player, *bid, bid->GetFee()) : 0;
}

// Starts the bid over. The clauses are cleared after PrepareBid, so whatever it put into them does
// not survive, and the whole fee is set to be paid up front with no instalments.
std::int32_t BeginFreshBid(ScriptPlayer& player) {
    TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    bid->PrepareBid(100, false);
    bid->SetAppearanceTarget(0);
    bid->SetAppearancePercent(0);
    bid->SetGoalTarget(0);
    bid->SetGoalPercent(0);
    bid->SetSellOnPercent(0);
    bid->SetPaymentTerms(100, 0);
    return BeginBidForm(player, *bid, 0);
}

// The seller's counter: his asking price plus up to 10 %, raised step by step
// until the seller would accept it.
std::int32_t BeginCounterBid(ScriptPlayer& player) {
    TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    std::uint32_t fee = PlayerAskingPrice(bid->GetPlayer(), bid->GetBuyer(), true);
    // Multiplied in 64 bits so a high price cannot overflow. An asking price of 2,000,000 with a
    // draw of 7 adds 140,000 and makes 2,140,000 before rounding.
    fee += static_cast<std::uint32_t>(static_cast<std::uint64_t>(fee) * (NextGlobalRandom() % 11u) / 100u);
    bid->SetFee(RoundMoney(fee, 1));
    const std::uint8_t turns = bid->GetTurnsLeft();
    // Ends at the first fee the seller accepts, at the form's maximum, or after the fixed number
    // of raises, whichever comes first. The new fee is written to the bid itself, not just to the
    // form.
    for (std::int32_t raises = 0; raises < kMaxCounterRaises && bid->GetFee() < BidForm::kMaxFee; ++raises) {
        if (SellerVerdict(*bid) == 8) break;
        bid->RaiseFee();
    }
    // Working out the counter must not cost the parties a turn, so the count saved before the loop
    // is put back.
    bid->SetTurnsLeft(turns);
    return BeginBidForm(player, *bid, 0);
}

// The verdict itself is the answer, so the script branches on the seller's full range of replies;
// SellerTakesCounterBid folds the same verdict into yes (1) or no (2).
std::int32_t SellerAnswersBid(ScriptPlayer& player) {
    BidForm form;
    TransferRecord* bid = FormBid(player, form);
    if (!bid) return 0;
    ApplyBidForm(form, *bid);
    return SellerVerdict(*bid);
}

std::int32_t SellerTakesCounterBid(ScriptPlayer& player) {
    BidForm form;
    TransferRecord* bid = FormBid(player, form);
    if (!bid) return 0;
    ApplyBidForm(form, *bid);
    return SellerVerdict(*bid) == 8 ? 1 : 2;
}

std::int32_t BranchOnRaisedBidEnough(ScriptPlayer& player) {
    BidForm form;
    TransferRecord* bid = FormBid(player, form);
    if (!bid) return 0;
    ApplyBidForm(form, *bid);
    // Judged by the bid's own score against the required one, not by the selling club's verdict.
    // The form is applied first, so the raised fee is what gets scored.
    return bid->ScoreOffer() > bid->GetRequiredScore() ? 2 : 1;
}

// --- Personal terms -------------------------------------------------------------

std::int32_t Clip(std::uint32_t v, std::int32_t highest) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(v, static_cast<std::uint32_t>(highest)));
}

// Holds no record reference, unlike the bid form; buyer and player are what FormTermsBid checks
// when the form comes back.
std::int32_t BeginTermsForm(ScriptPlayer& player, const TransferRecord& bid) {
    TermsForm form;
    form.buyer = bid.GetBuyer();
    form.player = bid.GetPlayer();
    form.wage = Row(Clip(bid.GetWage(), 250000), 250, 250000, 0);
    form.years = Row(bid.GetContractYears(), 1, 8, 1);
    form.goalBonus = Row(Clip(bid.GetGoalBonus(), 50000), 0, 50000, 0);
    form.signingFee = Row(Clip(bid.GetSigningFee(), 100000000), 0, 100000000, 0);
    form.cleanSheetBonus = Row(Clip(bid.GetCleanSheetBonus(), 50000), 0, 50000, 0);
    form.optionB = Row(bid.GetOptionB() ? 1 : 0, 0, 1, 1);
    form.optionC = Row(bid.GetOptionC() ? 1 : 0, 0, 1, 1);
    form.optionA = Row(bid.GetOptionA() ? 1 : 0, 0, 1, 1);
    player.SetBuffer(EncodeForm(form));
    return 0;
}

// ApplyPersonalTerms takes the form's personal terms, and the signing fee is written separately
// here with the same upper limit as its row in BeginTermsForm.
void ApplyTermsForm(const TermsForm& form, TransferRecord& bid) {
    form.ApplyPersonalTerms(bid);
    bid.SetSigningFee(static_cast<std::uint32_t>(form.signingFee.Clamped(0, 100000000)));
}

std::int32_t BeginCurrentTerms(ScriptPlayer& player) {
    const TransferRecord* bid = CurrentBid();
    return bid ? BeginTermsForm(player, *bid) : 0;
}

// Overwrites the terms in the bid with the player's demands before showing them, so the old offer
// is gone even if the form is never sent.
std::int32_t BeginAskingTerms(ScriptPlayer& player) {
    TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    bid->MakeAskingTerms();
    return BeginTermsForm(player, *bid);
}

// Asking terms raised until they satisfy him, then up to three steps more
// (a fixed draw from the player's reference).
std::int32_t BeginGenerousTerms(ScriptPlayer& player) {
    TransferRecord* bid = CurrentBid();
    if (!bid) return 0;
    bid->MakeAskingTerms();
    // Both sides are worked out afresh each round, since a raise changes the record they are taken
    // from. The count limit ends the loop if the wage alone cannot satisfy him.
    for (std::int32_t i = 0;
         i < kMaxWageRaises && bid->ScorePersonalTerms(nullptr) < bid->ComputeRequiredSatisfaction(true);
         ++i) {
        bid->RaiseWage();
    }
    // Gives 0 to 3 further raises. Seeding by the player keeps the extra the same for him however
    // often the talk is opened.
    const std::uint32_t extra = script::SeededStep(script::Packed(bid->GetPlayer()) + 53543u) % 4u;
    for (std::uint32_t i = 0; i < extra; ++i) bid->RaiseWage();
    return BeginTermsForm(player, *bid);
}

// The bid the terms form is about (its player's record with its buyer).
TransferRecord* FormTermsBid(const ScriptPlayer& player, TermsForm& form) {
    if (!DecodeForm(player.Buffer(), form)) return nullptr;
    TransferRecord* bid = CurrentBid();
    // The form may have been filled for another deal than the one the current message names.
    // Without this test its wage and bonuses would be written into the wrong bid.
    if (!bid || bid->GetPlayer() != form.player || bid->GetBuyer() != form.buyer) return nullptr;
    return bid;
}

// Writes the terms into the bid, then asks the player. The mode is handed on to his verdict: 0
// from the asking-terms talk, 1 from the generous one.
std::int32_t FinishTermsWithVerdict(ScriptPlayer& player, std::int32_t mode) {
    TermsForm form;
    TransferRecord* bid = FormTermsBid(player, form);
    if (!bid) return 0;
    ApplyTermsForm(form, *bid);
    return PlayerVerdictOnRecord(*bid, mode);
}
std::int32_t PlayerAnswersAskingTerms(ScriptPlayer& p) {
    return FinishTermsWithVerdict(p, 0);
}
std::int32_t PlayerAnswersGenerousTerms(ScriptPlayer& p) {
    return FinishTermsWithVerdict(p, 1);
}

// Keeps the terms without asking the player; the 1 says no more than that they were stored.
std::int32_t RecordTermsForm(ScriptPlayer& player) {
    TermsForm form;
    TransferRecord* bid = FormTermsBid(player, form);
    if (!bid) return 0;
    ApplyTermsForm(form, *bid);
    return 1;
}

// Uses the same verdict as the asking-terms talk but reduces it to 1 for accepted and 2 for any
// other reply.
std::int32_t PlayerAcceptsTerms(ScriptPlayer& player) {
    TermsForm form;
    TransferRecord* bid = FormTermsBid(player, form);
    if (!bid) return 0;
    ApplyTermsForm(form, *bid);
    return PlayerVerdictOnRecord(*bid, 0) == kOfferAccepted ? 1 : 2;
}

// Ties script action numbers to handlers. Actions without a form use the first place. Form actions
// leave it null, fill the buffer in the second place and read it back in the third, so those two
// must agree on the form type; kAnswersZero stands where the sent form is not evaluated.
constexpr std::array kEntries{
    ScriptActionEntry{9, {&StartMedical, nullptr, nullptr}},
    ScriptActionEntry{11, {&CloseBidTalk, nullptr, nullptr}},
    ScriptActionEntry{12, {&BranchOnPlayerWillingToJoin, nullptr, nullptr}},
    ScriptActionEntry{13, {&BranchOnBuyerWeaker, nullptr, nullptr}},
    ScriptActionEntry{14, {nullptr, &BeginGenerousTerms, &PlayerAnswersGenerousTerms}},
    ScriptActionEntry{15, {&WaitOnAcceptedBid, nullptr, nullptr}},
    ScriptActionEntry{16, {nullptr, &BeginCurrentTerms, &RecordTermsForm}},
    ScriptActionEntry{17, {&BranchOnTermsFarShort, nullptr, nullptr}},
    ScriptActionEntry{19, {&CloseBidTalkAndGoOn, nullptr, nullptr}},
    ScriptActionEntry{20, {nullptr, &BeginAskingTerms, &PlayerAnswersAskingTerms}},
    ScriptActionEntry{21, {nullptr, &BeginCurrentTerms, &PlayerAcceptsTerms}},
    ScriptActionEntry{23, {nullptr, &BeginPlainBid, kAnswersZero}},
    ScriptActionEntry{28, {nullptr, &BeginPlainBid, &SellerAnswersBid}},
    ScriptActionEntry{29, {&MoveToPersonalTerms, nullptr, nullptr}},
    ScriptActionEntry{30, {nullptr, &BeginCounterBid, &SellerTakesCounterBid}},
    ScriptActionEntry{36, {nullptr, &BeginPlainBid, kAnswersZero}},
    ScriptActionEntry{37, {&BranchOnBidClauses, nullptr, nullptr}},
    ScriptActionEntry{38, {nullptr, &BeginRaiseBid, &BranchOnRaisedBidEnough}},
    ScriptActionEntry{39, {&SellerAcceptsBid, nullptr, nullptr}},
    ScriptActionEntry{40, {nullptr, &BeginFreshBid, kAnswersZero}},
    ScriptActionEntry{41, {&BuyerImprovesBid, nullptr, nullptr}},
    ScriptActionEntry{42, {&BranchOnClausesDeclined, nullptr, nullptr}},
    ScriptActionEntry{43, {&DeferBidFortnight, nullptr, nullptr}},
    ScriptActionEntry{127, {&BandChairmanBackingForBid, nullptr, nullptr}},
    ScriptActionEntry{128, {&EndNamedDeal, nullptr, nullptr}},
    ScriptActionEntry{129, {&CompleteWithChairmanFunds, nullptr, nullptr}},
};

}  // namespace

// The span points into a constant with static lifetime, so callers may keep it for as long as the
// program runs.
std::span<const ScriptActionEntry> BidActionEntries() {
    return kEntries;
}

}  // namespace varnok
