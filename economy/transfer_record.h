#pragma once
// One transfer negotiation: a buying club's bid for a player (fee, payment
// terms, three clauses) and the personal terms offered to the player (wage,
// length, bonuses, signing-on fee, three options), with the negotiation
// state and deadline and the scores by which the selling club judges the
// bid and the player judges the terms.
//
// Records live in the world's TransferList; their own reference has type 37.
// The record is a plain value: copying copies the whole negotiation. Money is
// rounded to fee steps (fees) and wage steps (wages, bonuses).

#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class ContractList;
class PlayerContract;
struct TransferPlayerFacts;

class TransferRecord {
public:
    // Head flag bits.
    static constexpr std::uint8_t kHeadOptionA = 0x01;
    static constexpr std::uint8_t kHeadOptionB = 0x02;
    static constexpr std::uint8_t kHeadOptionC = 0x04;
    static constexpr std::uint8_t kHeadPremiumDemand = 0x08;
    static constexpr std::uint8_t kHeadRandomMask = 0x30;
    static constexpr std::uint8_t kHeadSigningFeeSatisfies = 0x40;
    static constexpr std::uint8_t kHeadTermsAgreed = 0x80;
    // Record flag bits.
    static constexpr std::uint8_t kFlagFreeMove = 0x01;
    static constexpr std::uint8_t kFlagSellerAccepted = 0x02;
    static constexpr std::uint8_t kFlagConversation = 0x10;
    // A bid to take a loan-listed player on loan.
    static constexpr std::uint8_t kFlagLoanBid = 0x20;
    static constexpr std::uint8_t kFlagSetPrice = 0x40;
    static constexpr std::uint8_t kFlagKeptOnLoad = 0x80;

    // The save record.
    static constexpr std::size_t kSaveSize = 80;
    static constexpr std::uint32_t kSaveTag = 987;

    static constexpr std::int32_t kRequiredScore = 100;

    // Everything cleared: ResetHead, then ClearBody (two global draws).
    TransferRecord();
    // A free slot: every field 0, no draw.
    static TransferRecord Empty();

    // Clears the record, then sets the player (and his club as seller) and
    // the buyer.
    void InitBid(ObjectRef player, ObjectRef buyer);
    // The three references, wage, bonuses, signing-on fee, years,
    // satisfaction and spare become 0; head flag bits 0-3 and 6-7 are
    // cleared and bits 4-5 take MinStdRandomInRange(1, 4) (4 stored as 0).
    // The required satisfaction is kept.
    void ResetHead();
    // Scores 0, state 1, previous state 0, deadline 0, player none (seller
    // kept), up-front 100, no instalments, fee and clauses 0, turns left
    // MinStdRandomInRange(1, 4), record flags 0, own reference {0, 37}.
    void ClearBody();

    // The 80-byte save record: the fields at their offsets, zero elsewhere,
    // tag 987 at 76.
    void SaveToSaveRecord(ByteWriter& out) const;
    // Reads an 80-byte save record; record flag bit 7 keeps its value.
    // False (record unchanged) when fewer than 80 bytes remain, the tag is
    // not 987 or the own reference is not of type 37.
    bool LoadFromSaveRecord(ByteReader& in);

    // Parties.
    // Also makes the player's current club the seller (none without a club)
    // when the index is not 0.
    void SetPlayer(ObjectRef player);
    ObjectRef GetPlayer() const { return player_; }
    void SetBuyer(ObjectRef buyer) { buyer_ = buyer; }
    ObjectRef GetBuyer() const { return buyer_; }
    ObjectRef GetSeller() const { return seller_; }
    void SetSeller(ObjectRef seller) { seller_ = seller; }
    bool InUse() const { return player_.type != 0; }
    ObjectRef GetOwnRef() const { return ownRef_; }
    void SetOwnRef(ObjectRef ref) { ownRef_ = ref; }

    // The negotiation's states; Process runs one step per state.
    enum State : std::uint32_t {
        // A bid just made: checked, then sent to the seller or the player.
        kNew = 1,
        // Waiting for a user's answer; closes two weeks after the deadline.
        kWaiting = 2,
        // Over: the seller drops the player from his team talk.
        kClosed = 3,
        // A user club is selling: its talk about the player counts down.
        kUserSellerHolds = 4,
        // A user club is selling: the best bid whose terms were agreed wins.
        kUserSellerChooses = 5,
        // The bid is with the seller.
        kSubmitted = 6,
        // The seller answers the bid or counters it.
        kSellerAnswers = 7,
        // The player is asked about his personal terms.
        kPersonalTerms = 8,
        // The buyer's medical.
        kMedical = 12,
        // Fee and terms agreed.
        kAgreed = 13,
        // An agreed free move waits for July.
        kFreeMoveWaits = 15,
        // The move is completed.
        kCompletion = 16,
    };
    static constexpr std::size_t kStateCount = 12;

    // State and deadline.
    // The current state becomes the previous one.
    void SetState(std::uint32_t state);
    std::uint32_t GetState() const { return state_; }
    // 0 the current state, 1 the previous one.
    std::uint32_t GetStateAt(std::int32_t which) const { return which == 0 ? state_ : previousState_; }
    // deadline = now + minutes; answers it.
    std::uint32_t SetDeadline(std::uint32_t minutes);
    std::uint32_t GetDeadline() const { return deadline_; }
    void SetDeadlineAt(std::uint32_t minutes) { deadline_ = minutes; }

    // The bid. A fee or wage of 0 is kept as 0 (no bid, no terms yet);
    // anything else is rounded to its steps.
    void SetFee(std::uint32_t fee);
    std::uint32_t GetFee() const { return fee_; }
    // One step up: RoundMoney(RoundMoneyUp(fee + 1)).
    void RaiseFee();
    void SetWage(std::uint32_t wage);
    std::uint32_t GetWage() const { return wage_; }
    void RaiseWage();
    void SetContractYears(std::uint16_t years) { contractYears_ = years; }
    std::uint16_t GetContractYears() const { return contractYears_; }
    void SetGoalBonus(std::uint32_t bonus) { goalBonus_ = bonus; }
    std::uint32_t GetGoalBonus() const { return goalBonus_; }
    void SetCleanSheetBonus(std::uint32_t bonus) { cleanSheetBonus_ = bonus; }
    std::uint32_t GetCleanSheetBonus() const { return cleanSheetBonus_; }
    void SetSigningFee(std::uint32_t fee) { signingFee_ = fee; }
    std::uint32_t GetSigningFee() const { return signingFee_; }
    void SetOptionA(bool set) { SetHeadBit(kHeadOptionA, set); }
    bool GetOptionA() const { return (headFlags_ & kHeadOptionA) != 0; }
    void SetOptionB(bool set) { SetHeadBit(kHeadOptionB, set); }
    bool GetOptionB() const { return (headFlags_ & kHeadOptionB) != 0; }
    void SetOptionC(bool set) { SetHeadBit(kHeadOptionC, set); }
    bool GetOptionC() const { return (headFlags_ & kHeadOptionC) != 0; }
    std::uint8_t GetHeadFlags() const { return headFlags_; }
    void SetHeadFlags(std::uint8_t flags) { headFlags_ = flags; }
    std::uint8_t GetRecordFlags() const { return recordFlags_; }
    void SetRecordFlags(std::uint8_t flags) { recordFlags_ = flags; }

    // Fee terms; the setters store the byte as given.
    void SetAppearanceTarget(std::uint8_t v) { appearanceTarget_ = v; }
    std::uint8_t GetAppearanceTarget() const { return appearanceTarget_; }
    void SetAppearancePercent(std::uint8_t v) { appearancePercent_ = v; }
    std::uint8_t GetAppearancePercent() const { return appearancePercent_; }
    void SetGoalTarget(std::uint8_t v) { goalTarget_ = v; }
    std::uint8_t GetGoalTarget() const { return goalTarget_; }
    void SetGoalPercent(std::uint8_t v) { goalPercent_ = v; }
    std::uint8_t GetGoalPercent() const { return goalPercent_; }
    void SetSellOnPercent(std::uint8_t v) { sellOnPercent_ = v; }
    std::uint8_t GetSellOnPercent() const { return sellOnPercent_; }
    std::uint8_t GetUpfrontPercent() const { return upfrontPercent_; }
    std::uint8_t GetInstalmentMonths() const { return instalmentMonths_; }
    // 100 - up-front - appearance - goal percent.
    std::int32_t GetInstalmentPercent() const;
    std::uint8_t GetTurnsLeft() const { return turnsLeft_; }
    void SetTurnsLeft(std::uint8_t turns) { turnsLeft_ = turns; }
    std::int32_t GetRequiredScore() const { return kRequiredScore; }
    // Stores both; 100 % up front means no instalments.
    void SetPaymentTerms(std::uint8_t upfrontPercent, std::uint8_t months);

    // Step operations on the bid's payment terms and clauses; the clause
    // percentages come out of the up-front share, which stays at least 50.
    // Each answers 1, or 0 when refused.
    std::int32_t LowerUpfront();
    std::int32_t RaiseUpfront();
    std::int32_t AddInstalmentMonth();
    std::int32_t RemoveInstalmentMonth();
    std::int32_t RaiseAppearanceTarget();
    std::int32_t LowerAppearanceTarget();
    std::int32_t RaiseAppearancePercent();
    std::int32_t LowerAppearancePercent();
    // Refused (0) for defenders and goalkeepers.
    std::int32_t RaiseGoalTarget();
    std::int32_t LowerGoalTarget();
    std::int32_t RaiseGoalPercent();
    std::int32_t LowerGoalPercent();
    std::int32_t RaiseSellOnPercent();
    std::int32_t LowerSellOnPercent();

    // The fee split into what is due when.
    struct PaymentBreakdown {
        std::uint32_t upfront = 0;
        std::uint32_t monthly = 0;
        std::uint32_t appearance = 0;
        std::uint32_t goal = 0;
    };
    PaymentBreakdown GetPaymentBreakdown() const;
    // The later of the times at which the buyer's and the seller's closed
    // transfer windows next open; 0 when the seller is no club or neither
    // window is closed.
    std::uint32_t WindowOpenTime() const;
    // The buyer is a club whose transfer money (the current user's budget
    // for a human-managed club) covers fee + signing-on fee.
    bool BuyerCanAfford() const;

    // Deletes the record's messages, frees the slot (player none) and sets
    // the deadline to now.
    void Close();

    // Advances the negotiation (transfer_process.cpp). Without force only
    // on a new day once the deadline has come. Answers kProcessNothing,
    // kProcessFinished (the record is to be closed), kProcessFreeMove (a
    // free move waiting for July was looked at) or kProcessWaiting (a record
    // waiting for the user was looked at).
    std::int32_t Process(bool force);
    static constexpr std::int32_t kProcessNothing = 1;
    static constexpr std::int32_t kProcessFinished = 2;
    static constexpr std::int32_t kProcessFreeMove = 5;
    static constexpr std::int32_t kProcessWaiting = 6;

    // The selling club's view of the bid (offer_scoring.cpp).
    // The offer score, also stored.
    std::int16_t ScoreOffer();
    std::int32_t ScoreFee() const;
    std::int32_t ScorePaymentTerms() const;
    std::int32_t ScoreAppearanceClause() const;
    std::int32_t ScoreGoalClause() const;
    std::int32_t ScoreSellOnClause() const;
    // Up-front 50 -> -4, 60 -> -3, 70 -> -2, 80 or 90 -> -1, else 0.
    static std::int32_t UpfrontScore(std::int32_t upfrontPercent);
    // Months 1-4 -> -1, 5 -> -2, 6 -> -3, 7 -> -1, 8 -> -2 .. 12 -> -6; else 0.
    static std::int32_t InstalmentScore(std::int32_t months);
    std::int16_t GetOfferScore() const { return offerScore_; }
    void SetPreviousOfferScore(std::int16_t score) { previousOfferScore_ = score; }
    // Fills the fee (and with randomTerms the payment terms) of a new bid.
    void PrepareBid(std::int32_t ignored, bool randomTerms);
    // The computer seller's new fee for the next counter-offer turn.
    void MakeCounterOffer();

    // The player's view of the terms (personal_terms.cpp).
    // The satisfaction, also stored; with a demand record the wage and
    // length are measured against the demand's.
    std::int16_t ScorePersonalTerms(const TransferRecord* demand);
    std::int32_t ScoreWage(const TransferRecord* demand) const;
    std::int32_t ScoreYears(const TransferRecord* demand) const;
    std::int32_t ScoreGoalBonus() const;
    std::int32_t ScoreCleanSheetBonus() const;
    std::int32_t ScoreSigningFee() const;
    // The satisfaction he requires, also stored.
    std::int16_t ComputeRequiredSatisfaction(bool compareStrength);
    std::int32_t ClubLevelGap() const;
    // 1..7.
    std::int32_t PreferredYears() const;
    // Writes his demands into the record.
    void MakeAskingTerms();
    std::int16_t GetSatisfaction() const { return satisfaction_; }
    std::int16_t GetRequiredSatisfaction() const { return requiredSatisfaction_; }

private:
    struct NoDraw {};
    explicit TransferRecord(NoDraw) {}
    void SetHeadBit(std::uint8_t bit, bool set) {
        headFlags_ = static_cast<std::uint8_t>(set ? headFlags_ | bit : headFlags_ & ~bit);
    }
    // Defenders and goalkeepers have no goal clause.
    bool GoalClauseRefused() const;
    // The completion of an agreed move (state 16).
    std::int32_t Complete();
    // What every step of Process knows: the market, the transfer list, the
    // player's facts and whether buyer and seller are user clubs.
    struct Step;
    using StepFunction = std::int32_t (TransferRecord::*)(const Step&);
    // The step of a state; null for a state no step leads to.
    static StepFunction StepOf(std::uint32_t state);
    std::int32_t StepNew(const Step& step);
    std::int32_t StepWaiting(const Step& step);
    std::int32_t StepClosed(const Step& step);
    std::int32_t StepUserSellerHolds(const Step& step);
    std::int32_t StepUserSellerChooses(const Step& step);
    std::int32_t StepSubmitted(const Step& step);
    std::int32_t StepSellerAnswers(const Step& step);
    std::int32_t StepPersonalTerms(const Step& step);
    std::int32_t StepMedical(const Step& step);
    std::int32_t StepAgreed(const Step& step);
    std::int32_t StepFreeMoveWaits(const Step& step);
    std::int32_t StepCompletion(const Step& step);
    // Parks the record for a user's answer: waiting, deadline in two weeks.
    void WaitForUser();
    // Money categories of the sell-on payment: the user's club pays it or
    // receives it.
    static constexpr std::int32_t kSellOnPaid = 50;
    static constexpr std::int32_t kSellOnReceived = 49;
    // The sell-on clause of his contract with his present club, paid once
    // (the clause's flag cleared) between the user's club and no one.
    void PaySellOn(const TransferPlayerFacts& player) const;
    bool NothingLeftForInstalments() const;

    // Head.
    ObjectRef player_;
    ObjectRef buyer_;
    ObjectRef seller_;
    std::uint32_t wage_ = 0;
    std::uint32_t goalBonus_ = 0;
    std::uint32_t cleanSheetBonus_ = 0;
    std::uint32_t signingFee_ = 0;
    std::uint16_t contractYears_ = 0;
    std::int16_t satisfaction_ = 0;
    std::int16_t requiredSatisfaction_ = 0;
    std::int16_t spare_ = 0;
    std::uint8_t headFlags_ = 0;
    // Body.
    ObjectRef ownRef_;
    std::int16_t offerScore_ = 0;
    std::int16_t previousOfferScore_ = 0;
    std::uint32_t state_ = 0;
    std::uint32_t previousState_ = 0;
    std::uint32_t deadline_ = 0;
    std::uint32_t fee_ = 0;
    std::uint8_t appearanceTarget_ = 0;
    std::uint8_t appearancePercent_ = 0;
    std::uint8_t goalTarget_ = 0;
    std::uint8_t goalPercent_ = 0;
    std::uint8_t sellOnPercent_ = 0;
    std::uint8_t upfrontPercent_ = 0;
    std::uint8_t instalmentMonths_ = 0;
    std::uint8_t turnsLeft_ = 0;
    std::uint8_t recordFlags_ = 0;
};

// How much more a clause costs the seller with the player's age: the
// appearance clause 1 up to 31, 2 at 32 .. 5 from 35; the goal clause 2 below
// 30, 3 at 30-31, 4 at 32-33, 5 from 34.
std::int32_t AppearanceClauseAgeFactor(std::int32_t age);
std::int32_t GoalClauseAgeFactor(std::int32_t age);

// The transfer list's generator: SeedTransferRandom sets its state to the
// player's index (1 for 0); TransferRandomChance (p) draws once and is true
// when ((x >> 12) + 1) / 524288 x 100 < p.
void SeedTransferRandom(ObjectRef player);
bool TransferRandomChance(std::int32_t percent);

// A player contract made from an agreed record and added to the list (the
// world's when null): the terms, the fee with its instalments and clauses,
// an end on day 1..30 of June (one global draw) of the year `years` on; the
// player takes the end, his option-B flag, the wage and contract state 1.
// Null when there is no list or the list refuses the contract.
PlayerContract* MakePlayerContract(const TransferRecord& record, ContractList* list = nullptr);

}  // namespace varnok
