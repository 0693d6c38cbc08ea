/*
 * Holds the terms of one transfer bid, from opening offer to signed contract. InitBid resets the
 * record and finds the seller through the player; share, target and month steps then adjust the
 * terms, returning 1 on a change and 0 on a refusal. Upfront, appearance, goal and instalment
 * shares split 100 percent of the fee. The instalment share is not stored but is what the other
 * three leave, so a step that moves one share has to balance it against another.
 * MakePlayerContract copies the agreed terms into a contract and gives it to a list. Clock, clubs
 * and budgets come from the shared transfer world.
 */
#include "economy/transfer_record.h"

#include "base/byte_io.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "base/random_range.h"
#include "economy/contract_list.h"
#include "economy/money_formatter.h"
#include "economy/player_contract.h"
#include "economy/transfer_list.h"
#include "economy/transfer_world.h"

namespace varnok {

namespace {

constexpr std::int32_t kWageScale = 0;
constexpr std::int32_t kFeeScale = 1;
// Steps that take 10 points out of the upfront share refuse once it is down to this.
constexpr std::uint8_t kMinUpfront = 50;
constexpr std::uint8_t kMaxClausePercent = 50;
constexpr std::uint8_t kMaxSellOn = 30;
constexpr std::uint8_t kMaxInstalmentMonths = 12;

// Used by the transfer draws when no world holds a transfer list.
MinStdRandom g_looseTransferRandom{TransferList::kInitialRandomState};

// The list is looked up on each call and its generator returned by reference, so draws advance the
// list's own state rather than a copy.
MinStdRandom& TransferRandom() {
    TransferList* list = GetTransferWorld().Transfers();
    return list ? list->Random() : g_looseTransferRandom;
}

}  // namespace

// Both helpers take one random draw. Swapping them would change which draw lands in headFlags_ and
// which in turnsLeft_.
TransferRecord::TransferRecord() {
    ResetHead();
    ClearBody();
}

// Avoids the default constructor, whose two draws would move the random sequence on.
TransferRecord TransferRecord::Empty() {
    return TransferRecord(NoDraw{});
}

// The player must be set after ClearBody, which blanks player_ again. SetPlayer also fills in the
// seller, so that is not passed in.
void TransferRecord::InitBid(ObjectRef player, ObjectRef buyer) {
    ResetHead();
    ClearBody();
    SetPlayer(player);
    SetBuyer(buyer);
}

void TransferRecord::ResetHead() {
    player_ = ObjectRef();
    buyer_ = ObjectRef();
    seller_ = ObjectRef();
    wage_ = 0;
    goalBonus_ = 0;
    cleanSheetBonus_ = 0;
    signingFee_ = 0;
    contractYears_ = 0;
    satisfaction_ = 0;
    spare_ = 0;
    // Bits 4-5 hold a draw of 1..4 in two bits, so a 4 reads as 0.
    const std::int32_t draw = MinStdRandomInRange(1, 4);
    // Plain assignment also clears the other flag bits. A draw of 3 gives 0x30.
    headFlags_ = static_cast<std::uint8_t>((draw & 3) << 4);
}

void TransferRecord::ClearBody() {
    offerScore_ = 0;
    previousOfferScore_ = 0;
    state_ = 1;
    previousState_ = 0;
    deadline_ = 0;
    player_ = ObjectRef();
    // With both clauses at zero, 100 here leaves no instalment share, which agrees with zero
    // months.
    upfrontPercent_ = 100;
    instalmentMonths_ = 0;
    fee_ = 0;
    appearanceTarget_ = 0;
    appearancePercent_ = 0;
    goalTarget_ = 0;
    goalPercent_ = 0;
    sellOnPercent_ = 0;
    turnsLeft_ = static_cast<std::uint8_t>(MinStdRandomInRange(1, 4));
    recordFlags_ = 0;
    // The type is set even though the index is zero, because LoadFromSaveRecord rejects a record
    // whose own reference has another type.
    ownRef_ = ObjectRef(0, ObjectType::kTransferRecord);
}

// Field order, widths and the two 3-byte gaps must match LoadFromSaveRecord exactly; the closing
// tag lets the loader notice a stream that is out of step.
void TransferRecord::SaveToSaveRecord(ByteWriter& out) const {
    player_.WriteSlot(out);
    buyer_.WriteSlot(out);
    seller_.WriteSlot(out);
    out.u32(wage_);
    out.u32(goalBonus_);
    out.u32(cleanSheetBonus_);
    out.u32(signingFee_);
    out.u16(contractYears_);
    out.i16(satisfaction_);
    out.i16(requiredSatisfaction_);
    out.i16(spare_);
    out.u8(headFlags_);
    out.zeros(3);
    ownRef_.WriteSlot(out);
    out.u32(fee_);
    out.u32(deadline_);
    out.i16(offerScore_);
    out.i16(previousOfferScore_);
    out.u32(state_);
    out.u32(previousState_);
    out.u8(appearanceTarget_);
    out.u8(appearancePercent_);
    out.u8(goalTarget_);
    out.u8(goalPercent_);
    out.u8(sellOnPercent_);
    out.u8(upfrontPercent_);
    out.u8(instalmentMonths_);
    out.u8(turnsLeft_);
    // The top bit is masked off and so does not reach the save.
    out.u8(recordFlags_ & 0x7F);
    out.zeros(3);
    out.u32(kSaveTag);
}

// Fields are read into a copy that replaces this object only after the checks pass. A wrong tag or
// reference type therefore leaves the record unchanged, although the reader has already moved past
// the data.
bool TransferRecord::LoadFromSaveRecord(ByteReader& in) {
    if (!in.has(kSaveSize)) {
        in.fail();
        return false;
    }
    TransferRecord r = *this;
    r.player_ = ObjectRef::ReadSlot(in);
    r.buyer_ = ObjectRef::ReadSlot(in);
    r.seller_ = ObjectRef::ReadSlot(in);
    r.wage_ = in.u32();
    r.goalBonus_ = in.u32();
    r.cleanSheetBonus_ = in.u32();
    r.signingFee_ = in.u32();
    r.contractYears_ = in.u16();
    r.satisfaction_ = in.i16();
    r.requiredSatisfaction_ = in.i16();
    r.spare_ = in.i16();
    r.headFlags_ = in.u8();
    in.skip(3);
    r.ownRef_ = ObjectRef::ReadSlot(in);
    r.fee_ = in.u32();
    r.deadline_ = in.u32();
    r.offerScore_ = in.i16();
    r.previousOfferScore_ = in.i16();
    r.state_ = in.u32();
    r.previousState_ = in.u32();
    r.appearanceTarget_ = in.u8();
    r.appearancePercent_ = in.u8();
    r.goalTarget_ = in.u8();
    r.goalPercent_ = in.u8();
    r.sellOnPercent_ = in.u8();
    r.upfrontPercent_ = in.u8();
    r.instalmentMonths_ = in.u8();
    r.turnsLeft_ = in.u8();
    // The low seven bits come from the save, while the kFlagKeptOnLoad part is carried over from
    // the object being loaded into.
    r.recordFlags_ = static_cast<std::uint8_t>((in.u8() & 0x7F) | (recordFlags_ & kFlagKeptOnLoad));
    in.skip(3);
    const std::uint32_t tag = in.u32();
    if (!in.ok() || tag != kSaveTag || r.ownRef_.type != ObjectType::kTransferRecord) return false;
    *this = r;
    return true;
}

// An empty player reference leaves the seller as it was. A player who is unknown, or whose club
// reference is not a club, clears it.
void TransferRecord::SetPlayer(ObjectRef player) {
    player_ = player;
    if (player.index == 0) return;
    TransferPlayerFacts facts;
    seller_ = GetTransferWorld().GetPlayer(player, &facts) && facts.club.IsClub() ? facts.club : ObjectRef();
}

// One step of history is kept, so setting the same state twice makes both fields equal.
void TransferRecord::SetState(std::uint32_t state) {
    previousState_ = state_;
    state_ = state;
}

// Takes a span counted from now, but stores and returns the absolute time.
std::uint32_t TransferRecord::SetDeadline(std::uint32_t minutes) {
    deadline_ = GetTransferWorld().Now() + minutes;
    return deadline_;
}

void TransferRecord::SetFee(std::uint32_t fee) {
    fee_ = fee == 0 ? 0 : RoundMoney(fee, kFeeScale);
}

// Adding 1 before rounding up keeps a fee that already sits on a rounded amount from simply
// rounding to itself. RaiseWage relies on the same trick.
void TransferRecord::RaiseFee() {
    fee_ = RoundMoney(RoundMoneyUp(fee_ + 1, kFeeScale), kFeeScale);
}

void TransferRecord::SetWage(std::uint32_t wage) {
    wage_ = wage == 0 ? 0 : RoundMoney(wage, kWageScale);
}

void TransferRecord::RaiseWage() {
    wage_ = RoundMoney(RoundMoneyUp(wage_ + 1, kWageScale), kWageScale);
}

// For example, 70 upfront with 10 for each clause leaves 10 percent for instalments.
std::int32_t TransferRecord::GetInstalmentPercent() const {
    return 100 - upfrontPercent_ - appearancePercent_ - goalPercent_;
}

// Paying everything upfront leaves nothing to spread, so the months passed in are dropped.
void TransferRecord::SetPaymentTerms(std::uint8_t upfrontPercent, std::uint8_t months) {
    upfrontPercent_ = upfrontPercent;
    instalmentMonths_ = upfrontPercent == 100 ? 0 : months;
}

bool TransferRecord::NothingLeftForInstalments() const {
    return upfrontPercent_ + appearancePercent_ + goalPercent_ == 100;
}

// A player the world cannot find counts as not refused.
bool TransferRecord::GoalClauseRefused() const {
    TransferPlayerFacts facts;
    if (!GetTransferWorld().GetPlayer(player_, &facts)) return false;
    return facts.group == 1 || facts.group == 4;
}

std::int32_t TransferRecord::LowerUpfront() {
    if (upfrontPercent_ <= kMinUpfront) return 0;
    upfrontPercent_ = static_cast<std::uint8_t>(upfrontPercent_ - 10);
    // The 10 points just freed fall to instalments, which need at least one month to be paid in.
    // From 100 upfront and no months, this gives 90 and one month.
    if (instalmentMonths_ == 0) instalmentMonths_ = 1;
    return 1;
}

std::int32_t TransferRecord::RaiseUpfront() {
    if (upfrontPercent_ >= 100) return 0;
    // With no instalment share to draw on, the 10 points come from a clause, goal before
    // appearance. Shares of 80, 10 and 10 become 90 upfront, 10 appearance and 0 goal. Upfront is
    // below 100 here, so at least one clause has something to give.
    if (NothingLeftForInstalments()) {
        instalmentMonths_ = 0;
        return goalPercent_ != 0 ? LowerGoalPercent() : LowerAppearancePercent();
    }
    upfrontPercent_ = static_cast<std::uint8_t>(upfrontPercent_ + 10);
    // The step may have used up the last of the instalment share, and months without a share would
    // have nothing to pay.
    if (NothingLeftForInstalments()) instalmentMonths_ = 0;
    return 1;
}

std::int32_t TransferRecord::AddInstalmentMonth() {
    if (instalmentMonths_ >= kMaxInstalmentMonths) return 0;
    // A first month needs a share to pay out, so 10 points are taken from upfront, or the step is
    // refused if upfront is already at its minimum.
    if (NothingLeftForInstalments()) {
        if (upfrontPercent_ <= kMinUpfront) return 0;
        upfrontPercent_ = static_cast<std::uint8_t>(upfrontPercent_ - 10);
    }
    ++instalmentMonths_;
    return 1;
}

std::int32_t TransferRecord::RemoveInstalmentMonth() {
    if (instalmentMonths_ == 0) return 0;
    if (instalmentMonths_ == 1) {
        // Dropping the last month moves the whole instalment share into upfront. With 10 in each
        // clause, upfront becomes 80.
        upfrontPercent_ = static_cast<std::uint8_t>(100 - goalPercent_ - appearancePercent_);
        instalmentMonths_ = 0;
        return 1;
    }
    --instalmentMonths_;
    return 1;
}

std::int32_t TransferRecord::RaiseAppearanceTarget() {
    // Opening the clause sets a target of 10 and, if it has no share yet, funds it with 10 points
    // from upfront. Later steps move only the target, up to 50.
    if (appearanceTarget_ == 0) {
        if (upfrontPercent_ <= kMinUpfront) return 0;
        appearanceTarget_ = 10;
        if (appearancePercent_ == 0) {
            appearancePercent_ = 10;
            upfrontPercent_ = static_cast<std::uint8_t>(upfrontPercent_ - 10);
        }
        return 1;
    }
    if (appearanceTarget_ >= 10 && appearanceTarget_ <= 40) {
        appearanceTarget_ = static_cast<std::uint8_t>(appearanceTarget_ + 10);
        return 1;
    }
    return 0;
}

std::int32_t TransferRecord::LowerAppearanceTarget() {
    if (appearanceTarget_ == 0) return 0;
    // Stepping down from the lowest target closes the clause and returns its whole share to
    // upfront.
    if (appearanceTarget_ == 10) {
        upfrontPercent_ = static_cast<std::uint8_t>(upfrontPercent_ + appearancePercent_);
        appearancePercent_ = 0;
        appearanceTarget_ = 0;
        return 1;
    }
    appearanceTarget_ = static_cast<std::uint8_t>(appearanceTarget_ - 10);
    return 1;
}

std::int32_t TransferRecord::RaiseAppearancePercent() {
    if (appearancePercent_ >= kMaxClausePercent) return 0;
    // Checked before the move so that upfront is still at least 50 afterwards.
    if (upfrontPercent_ < kMinUpfront + 10) return 0;
    appearancePercent_ = static_cast<std::uint8_t>(appearancePercent_ + 10);
    upfrontPercent_ = static_cast<std::uint8_t>(upfrontPercent_ - 10);
    if (appearanceTarget_ == 0) appearanceTarget_ = 10;
    return 1;
}

std::int32_t TransferRecord::LowerAppearancePercent() {
    if (appearancePercent_ == 0) return 0;
    // A share under 10 is given back whole, which keeps the unsigned subtraction from wrapping.
    const std::uint8_t step = appearancePercent_ < 10 ? appearancePercent_ : 10;
    appearancePercent_ = static_cast<std::uint8_t>(appearancePercent_ - step);
    upfrontPercent_ = static_cast<std::uint8_t>(upfrontPercent_ + step);
    // A clause without a share loses its target too.
    if (appearancePercent_ == 0) appearanceTarget_ = 0;
    return 1;
}

std::int32_t TransferRecord::RaiseGoalTarget() {
    if (GoalClauseRefused()) return 0;
    if (goalTarget_ >= 50 || upfrontPercent_ < kMinUpfront) return 0;
    goalTarget_ = static_cast<std::uint8_t>(goalTarget_ + 10);
    // The target is already above zero here, so RaiseGoalPercent does not call back into this
    // method.
    if (goalPercent_ == 0) RaiseGoalPercent();
    return 1;
}

std::int32_t TransferRecord::LowerGoalTarget() {
    if (goalTarget_ == 0) return 0;
    // Targets below 10 go straight to zero instead of wrapping round.
    goalTarget_ = static_cast<std::uint8_t>(goalTarget_ < 10 ? 0 : goalTarget_ - 10);
    if (goalTarget_ == 0) {
        upfrontPercent_ = static_cast<std::uint8_t>(upfrontPercent_ + goalPercent_);
        goalPercent_ = 0;
    }
    return 1;
}

std::int32_t TransferRecord::RaiseGoalPercent() {
    if (GoalClauseRefused()) return 0;
    if (goalPercent_ >= kMaxClausePercent) return 0;
    if (upfrontPercent_ < kMinUpfront + 10) return 0;
    goalPercent_ = static_cast<std::uint8_t>(goalPercent_ + 10);
    upfrontPercent_ = static_cast<std::uint8_t>(upfrontPercent_ - 10);
    // The share is already above zero, so RaiseGoalTarget does not call back. Upfront is still at
    // least 50, so its own limit check passes as well.
    if (goalTarget_ == 0) RaiseGoalTarget();
    return 1;
}

std::int32_t TransferRecord::LowerGoalPercent() {
    if (goalPercent_ == 0) return 0;
    const std::uint8_t step = goalPercent_ < 10 ? goalPercent_ : 10;
    goalPercent_ = static_cast<std::uint8_t>(goalPercent_ - step);
    upfrontPercent_ = static_cast<std::uint8_t>(upfrontPercent_ + step);
    if (goalPercent_ == 0) goalTarget_ = 0;
    return 1;
}

// The sell-on percentage stands outside the 100 percent split, so no other share moves. 25 can
// still go to 30, the maximum.
std::int32_t TransferRecord::RaiseSellOnPercent() {
    if (sellOnPercent_ + 5 > kMaxSellOn) return 0;
    sellOnPercent_ = static_cast<std::uint8_t>(sellOnPercent_ + 5);
    return 1;
}

std::int32_t TransferRecord::LowerSellOnPercent() {
    if (sellOnPercent_ < 5) return 0;
    sellOnPercent_ = static_cast<std::uint8_t>(sellOnPercent_ - 5);
    return 1;
}

// The upfront percentage applies to what is left of the fee after both clauses, not to the full
// fee. For a fee of 1,000,000 with 70 upfront, 10 per clause and two months, 800,000 is
// clause-free, 560,000 is upfront, each month is 120,000 and each clause is 100,000.
TransferRecord::PaymentBreakdown TransferRecord::GetPaymentBreakdown() const {
    PaymentBreakdown out;
    // The percentages of the fee are worked out in 64 bits: a percentage of a
    // fee above 42,949,672 does not fit 32.
    const float fee = static_cast<float>(fee_);
    const float clauseFree = fee - static_cast<float>(appearancePercent_ + goalPercent_) * fee / 100.0f;
    const std::uint64_t upfront =
        static_cast<std::uint64_t>(static_cast<float>(upfrontPercent_) * clauseFree) / 100u;
    out.upfront = static_cast<std::uint32_t>(upfront);
    if (instalmentMonths_ != 0) {
        const float rest = clauseFree - static_cast<float>(out.upfront);
        // Converting a negative float to unsigned is undefined, hence the test first. The division
        // drops any remainder.
        out.monthly = rest <= 0.0f ? 0 : static_cast<std::uint32_t>(rest) / instalmentMonths_;
    }
    out.appearance = static_cast<std::uint32_t>(static_cast<std::uint64_t>(appearancePercent_) * fee_ / 100u);
    out.goal = static_cast<std::uint32_t>(static_cast<std::uint64_t>(fee_) * goalPercent_ / 100u);
    return out;
}

// Gives the later opening time of the clubs whose window is closed: 500 for the seller and 800 for
// the buyer gives 800. Zero means no closed window was found, and is also the answer when the
// seller is unknown.
std::uint32_t TransferRecord::WindowOpenTime() const {
    TransferWorld& world = GetTransferWorld();
    TransferClubFacts seller;
    if (!world.GetClub(seller_, &seller)) return 0;
    std::uint32_t opens = seller.windowClosed ? seller.nextWindowOpening : 0;
    TransferClubFacts buyer;
    if (world.GetClub(buyer_, &buyer) && buyer.windowClosed && buyer.nextWindowOpening > opens) {
        opens = buyer.nextWindowOpening;
    }
    return opens;
}

bool TransferRecord::BuyerCanAfford() const {
    TransferWorld& world = GetTransferWorld();
    TransferClubFacts buyer;
    if (!world.GetClub(buyer_, &buyer)) return false;
    std::int32_t money = buyer.transferBudget;
    // For a human-managed buyer the user's budget replaces the club's figure, and failing to get
    // it counts as unable to pay.
    if (buyer.humanManaged && !world.UserTransferBudget(&money)) return false;
    // Fee and signing fee are added in 64 bits because their sum can exceed 32, and the signed
    // type lets a negative budget compare correctly.
    return static_cast<std::int64_t>(money) >= static_cast<std::int64_t>(fee_) + signingFee_;
}

// Buyer, seller and terms stay in the record; only the player is cleared and the deadline moved to
// now. Messages are found through ownRef_, so that must still identify this record.
void TransferRecord::Close() {
    GetTransferWorld().DeleteMessagesWithSecondRef(ownRef_);
    player_ = ObjectRef();
    deadline_ = GetTransferWorld().Now();
}

void SeedTransferRandom(ObjectRef player) {
    // Zero is replaced by 1 because a multiplicative generator of this kind cannot leave a zero
    // state. The same player index restarts the same sequence.
    TransferRandom().Seed(player.index == 0 ? 1u : player.index);
}

bool TransferRandomChance(std::int32_t percent) {
    const std::uint32_t x = TransferRandom().Next();
    // Adding 1 keeps the value above zero, so with the strict comparison below a chance of 0 never
    // succeeds. The draw is taken whatever the percentage, so the sequence advances equally.
    const float unit = static_cast<float>((x >> 12) + 1) / 524288.0f;
    return unit * 100.0f < static_cast<float>(percent);
}

// Passing no list means the world's own; null comes back if there is none or if Add returns 0. The
// returned pointer does not own the contract, since ownership is handed over in Add.
PlayerContract* MakePlayerContract(const TransferRecord& record, ContractList* list) {
    TransferWorld& world = GetTransferWorld();
    if (!list) list = world.Contracts();
    if (!list) return nullptr;
    auto contract = std::make_unique<PlayerContract>();
    contract->holder = record.GetPlayer();
    contract->club = record.GetBuyer();
    contract->SetSigningFee(static_cast<std::int32_t>(record.GetSigningFee()));
    contract->SetFee(static_cast<std::int32_t>(record.GetFee()));
    contract->SetInstalments(record.GetInstalmentPercent(), record.GetInstalmentMonths());
    contract->SetClause1(record.GetAppearancePercent(), record.GetAppearanceTarget());
    contract->SetClause2(record.GetGoalPercent(), record.GetGoalTarget());
    contract->SetSellOnPercent(record.GetSellOnPercent());
    contract->SetWage(static_cast<std::int32_t>(record.GetWage()));
    contract->SetGoalBonus(static_cast<std::int32_t>(record.GetGoalBonus()));
    contract->SetCleanSheetBonus(static_cast<std::int32_t>(record.GetCleanSheetBonus()));
    contract->SetCleanSheetCount(0);
    contract->SetOptionFlags(record.GetOptionA(), record.GetOptionC());
    const std::uint32_t end = JuneContractEnd(world.CurrentYear() + record.GetContractYears());
    contract->start = world.Now();
    contract->end = end;
    // The wage and raw pointer are taken before the move, which leaves the local unique_ptr empty.
    const std::int32_t wage = contract->GetWage();
    PlayerContract* made = contract.get();
    if (list->Add(std::move(contract)) == 0) return nullptr;
    // The player is signed only once the list has accepted the contract, so a failed Add leaves
    // the world without a signing.
    world.SignPlayerContract(record.GetPlayer(), end, record.GetOptionB(), wage, 1);
    return made;
}

}  // namespace varnok
