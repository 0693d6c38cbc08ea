/*
 * Keeps the money side of a player's contract and posts what falls due under it. ApplyTerms copies
 * an agreed transfer record into the contract and signs it with the world; the Add methods then
 * count goals, clean sheets and clause events, and Update turns those counts into transactions.
 * The flag bits decide what Update looks at, so amounts are changed through the setters, which
 * keep flag and amount in step. Counters and clause terms share two packed words, clauseWord_ and
 * counterWord_. SaveRecord and LoadRecord must agree on field order, and Checksum covers the same
 * fields.
 */
#include "economy/player_contract.h"

#include "base/byte_io.h"
#include "base/packed_date.h"
#include "base/packed_field.h"
#include "base/random.h"
#include "economy/contract_list.h"
#include "economy/money.h"
#include "economy/transfer_record.h"
#include "economy/transfer_world.h"
#include "world/game_clock.h"

namespace varnok {

namespace {

// The clause word.
using Clause1Percent = PackedField<0, 7>;
using Clause1Threshold = PackedField<7, 7>;
using Clause2Percent = PackedField<14, 7>;
using Clause2Threshold = PackedField<21, 7>;
using GoalCount = PackedField<28, 4>;
// The counter word.
using SellOnPercent = PackedField<0, 7>;
using CleanSheetCount = PackedField<7, 3>;
using OptionA = PackedField<10, 1>;
using OptionC = PackedField<11, 1>;
using SavedBit12 = PackedField<12, 1>;
using Clause2Count = PackedField<13, 7>;
using Clause1Count = PackedField<20, 7>;

// Bits 0 to 26, which is where the last field, Clause1Count, ends (20 + 7). The bits above are not
// part of the saved state.
constexpr std::uint32_t kSavedCounterBits = 0x07FFFFFFu;
// What keeps a contract alive at a club the user does not manage. Bonuses, wage and signing fee
// are left out, so they alone do not hold it.
constexpr std::uint8_t kOutstandingFlags = PlayerContract::kInstalmentsRunning | PlayerContract::kClause2Set |
                                           PlayerContract::kClause1Set | PlayerContract::kSellOnDue;

// A non-zero amount sets the bit, a negative one included, and zero clears it. The other bits pass
// through unchanged.
std::uint8_t FlagFor(std::uint8_t flags, std::uint8_t bit, std::int32_t amount) {
    return static_cast<std::uint8_t>(amount != 0 ? flags | bit : flags & ~bit);
}

std::int32_t Product(std::int64_t a, std::int64_t b) {
    // Multiplied in 64 bits first, so the product is whole when NarrowMoney brings it down to 32.
    return NarrowMoney(a * b);
}

}  // namespace

std::uint32_t JuneContractEnd(std::int32_t year) {
    // Gives a day from 1 to 30, all of which exist in June. Each call draws from the global random
    // sequence, so adding or moving a call shifts every later draw.
    const std::uint32_t day = NextGlobalRandom() % 30u + 1u;
    return PackedDate::Make(static_cast<std::uint32_t>(year), 6, day).ToMinutes();
}

void PlayerContract::Reset() {
    Contract::Reset();
    flags_ = 0;
    wageFlag_ = 0;
    goalBonus_ = 0;
    cleanSheetBonus_ = 0;
    signingFee_ = 0;
    wage_ = 0;
    fee_ = 0;
    instalment_ = 0;
    instalmentsLeft_ = 0;
    clauseWord_ = 0;
    // Clears the packed counters but leaves the unused bits as they were, as LoadRecord does.
    counterWord_ &= kUnusedCounterBits;
}

void PlayerContract::SetGoalBonus(std::int32_t amount) {
    goalBonus_ = amount;
    flags_ = FlagFor(flags_, kGoalBonusSet, amount);
}

void PlayerContract::SetCleanSheetBonus(std::int32_t amount) {
    cleanSheetBonus_ = amount;
    flags_ = FlagFor(flags_, kCleanSheetBonusSet, amount);
}

void PlayerContract::SetSigningFee(std::int32_t amount) {
    signingFee_ = amount;
    flags_ = FlagFor(flags_, kSigningFeeDue, amount);
}

void PlayerContract::SetFee(std::int32_t amount) {
    fee_ = amount;
    flags_ = FlagFor(flags_, kFeeSet, amount);
}

void PlayerContract::SetWage(std::int32_t amount) {
    wage_ = amount;
    wageFlag_ = FlagFor(wageFlag_, kWageSet, amount);
}

void PlayerContract::SetInstalments(std::int32_t percent, std::int32_t count) {
    // Works from fee_, so SetFee has to come first. With a fee of 1,000,000, 40 percent over 8
    // payments is 40 * 10,000 / 8 = 50,000 each. Dividing by 100 first drops the remainder, so a
    // fee under 100 gives no instalment.
    const std::uint32_t perCent = static_cast<std::uint32_t>(fee_) / 100u;
    // A count of zero would otherwise be a division by zero.
    instalment_ = count == 0 ? 0
                             : NarrowMoney(static_cast<std::int64_t>(
                                   static_cast<std::uint64_t>(static_cast<std::uint32_t>(percent)) * perCent /
                                   static_cast<std::uint32_t>(count)));
    instalmentsLeft_ = count;
    flags_ = FlagFor(flags_, kInstalmentsRunning, instalment_ != 0 && count != 0 ? 1 : 0);
}

void PlayerContract::SetClause1(std::int32_t percent, std::int32_t threshold) {
    clauseWord_ = Clause1Percent::Set(clauseWord_, static_cast<std::uint32_t>(percent));
    clauseWord_ = Clause1Threshold::Set(clauseWord_, static_cast<std::uint32_t>(threshold));
    // Both parts are needed: a clause without a percentage or without a threshold is stored but
    // never armed.
    flags_ = FlagFor(flags_, kClause1Set, percent != 0 && threshold != 0 ? 1 : 0);
}

void PlayerContract::SetClause2(std::int32_t percent, std::int32_t threshold) {
    clauseWord_ = Clause2Percent::Set(clauseWord_, static_cast<std::uint32_t>(percent));
    clauseWord_ = Clause2Threshold::Set(clauseWord_, static_cast<std::uint32_t>(threshold));
    flags_ = FlagFor(flags_, kClause2Set, percent != 0 && threshold != 0 ? 1 : 0);
}

void PlayerContract::SetSellOnPercent(std::int32_t percent) {
    counterWord_ = SellOnPercent::Set(counterWord_, static_cast<std::uint32_t>(percent));
    // Update does not clear this flag, so a sell-on share keeps the contract outstanding until it
    // is set to 0, the contract is reset or it ends.
    flags_ = FlagFor(flags_, kSellOnDue, percent);
}

void PlayerContract::SetOptionFlags(bool optionA, bool optionC) {
    counterWord_ = OptionA::Set(counterWord_, optionA ? 1u : 0u);
    counterWord_ = OptionC::Set(counterWord_, optionC ? 1u : 0u);
}

void PlayerContract::SetCleanSheetCount(std::int32_t count) {
    counterWord_ = CleanSheetCount::Set(counterWord_, static_cast<std::uint32_t>(count));
}

void PlayerContract::AddGoals(std::int32_t goals) {
    // The goal count sits in the top four bits of the clause word, not with the other counts in
    // the counter word.
    clauseWord_ = GoalCount::Add(clauseWord_, goals);
}

void PlayerContract::AddCleanSheet() {
    counterWord_ = CleanSheetCount::Add(counterWord_, 1);
}

void PlayerContract::AddAppearance() {
    // Appearances count only while the clause is armed, so games after it has paid leave the count
    // at zero. AddClause1Count makes no such test.
    if (flags_ & kClause1Set) counterWord_ = Clause1Count::Add(counterWord_, 1);
}

void PlayerContract::AddClause1Count(std::int32_t count) {
    counterWord_ = Clause1Count::Add(counterWord_, count);
}

void PlayerContract::AddClause2Count(std::int32_t count) {
    counterWord_ = Clause2Count::Add(counterWord_, count);
}

std::int32_t PlayerContract::GetGoalCount() const {
    return static_cast<std::int32_t>(GoalCount::Get(clauseWord_));
}

std::int32_t PlayerContract::GetCleanSheetCount() const {
    return static_cast<std::int32_t>(CleanSheetCount::Get(counterWord_));
}

std::int32_t PlayerContract::GetClause1Count() const {
    return static_cast<std::int32_t>(Clause1Count::Get(counterWord_));
}

std::int32_t PlayerContract::GetClause2Count() const {
    return static_cast<std::int32_t>(Clause2Count::Get(counterWord_));
}

std::int32_t PlayerContract::GetSellOnPercent() const {
    return static_cast<std::int32_t>(SellOnPercent::Get(counterWord_));
}

std::uint32_t PlayerContract::ApplyTerms(const TransferRecord& terms) {
    TransferWorld& world = GetTransferWorld();
    SetSigningFee(static_cast<std::int32_t>(terms.GetSigningFee()));
    SetFee(static_cast<std::int32_t>(terms.GetFee()));
    SetWage(static_cast<std::int32_t>(terms.GetWage()));
    SetGoalBonus(static_cast<std::int32_t>(terms.GetGoalBonus()));
    SetCleanSheetBonus(static_cast<std::int32_t>(terms.GetCleanSheetBonus()));
    // Goals and clean sheets from before the signing must not earn the new bonuses.
    counterWord_ = CleanSheetCount::Set(counterWord_, 0);
    clauseWord_ = GoalCount::Set(clauseWord_, 0);
    SetOptionFlags(terms.GetOptionA(), terms.GetOptionC());
    // SignPlayerContract is given the end date and wage_, so both are set before it. Instalments,
    // clauses and the sell-on share are not touched here; SetInstalments needs the new fee and so
    // belongs after this call.
    end = JuneContractEnd(world.CurrentYear() + terms.GetContractYears());
    world.SignPlayerContract(holder, end, terms.GetOptionB(), wage_, -1);
    start = world.Now();
    return start;
}

void PlayerContract::PayFeeShare(std::uint32_t amount) const {
    TransferWorld& world = GetTransferWorld();
    const ObjectRef userClub = world.CurrentUserClub();
    const std::int32_t money = NarrowMoney(static_cast<std::int64_t>(amount));
    // The contract's club decides the direction: when it is the user's own club the share is
    // booked as a fee paid, otherwise as a fee received, with the user's club as the first party.
    if (!userClub.IsNull() && club == userClub) {
        world.PostTransaction(ObjectRef(), club, money, kFeePaidCategory);
    } else {
        world.PostTransaction(userClub, club, money, kFeeReceivedCategory);
    }
}

std::int32_t PlayerContract::Update(const GameClock& clock) {
    TransferWorld& world = GetTransferWorld();
    std::int32_t result = kRunning;
    TransferPlayerFacts player;
    const bool havePlayer = world.GetPlayer(holder, &player);

    // An ended contract returns before any posting, so bonuses and instalments still open on it
    // are not paid by this call.
    if (IsEnded()) {
        ClearPlayerContractFlags(holder);
        return kRemove;
    }
    // A contract at a club the user does not manage lives only while money
    // is still owed under it.
    const ObjectRef userClub = world.CurrentUserClub();
    if ((userClub.IsNull() || club != userClub) && (flags_ & kOutstandingFlags) == 0) {
        ClearPlayerContractFlags(holder);
        result = kRemove;
    }
    // The removal tests above run on every step, the payments below only on a new day.
    if (!clock.IsNewDay()) return result;

    // A payment in this block replaces a kRemove set above with kActionDue, so the caller does not
    // see the removal on that step.
    if (havePlayer && player.contractState == 1) {
        if ((flags_ & kGoalBonusSet) && GetGoalCount() > 0) {
            world.PostTransaction(holder, club, Product(GetGoalCount(), goalBonus_), kGoalBonusCategory);
            // Zeroed once paid so the same goals are not paid again the next day; three goals at
            // 500 post 1,500. The flag stays set, so later goals earn the bonus too.
            clauseWord_ = GoalCount::Set(clauseWord_, 0);
            result = kActionDue;
        }
        if ((flags_ & kCleanSheetBonusSet) && GetCleanSheetCount() > 0) {
            world.PostTransaction(holder, club, Product(GetCleanSheetCount(), cleanSheetBonus_),
                                  kCleanSheetCategory);
            counterWord_ = CleanSheetCount::Set(counterWord_, 0);
            result = kActionDue;
        }
        if (flags_ & kSigningFeeDue) {
            world.PostTransaction(holder, club, signingFee_, kSigningFeeCategory);
            // Dropping the flag makes this a single payment, although signingFee_ keeps its
            // amount.
            flags_ = static_cast<std::uint8_t>(flags_ & ~kSigningFeeDue);
            result = kActionDue;
        }
        if ((wageFlag_ & kWageSet) && clock.IsNewWeek()) {
            // The wage is posted to the club the player is at now, which is read from the world
            // and not from the contract. It leaves the result unchanged.
            world.PostTransaction(holder, player.club, wage_, kWageCategory);
        }
    }
    if (clock.IsNewMonth() && (flags_ & kInstalmentsRunning)) {
        // The flag outlives the last payment by a month: with 8 instalments, eight months pay and
        // the ninth clears the flag. Until then the contract still counts as outstanding.
        if (instalmentsLeft_ > 0) {
            PayFeeShare(static_cast<std::uint32_t>(instalment_));
            --instalmentsLeft_;
        } else {
            flags_ = static_cast<std::uint8_t>(flags_ & ~kInstalmentsRunning);
        }
    }
    // A clause pays once the counter has passed its threshold; percentages
    // of large fees are worked out in 64 bits.
    if ((flags_ & kClause1Set) && Clause1Count::Get(counterWord_) > Clause1Threshold::Get(clauseWord_)) {
        // Ten percent of 500,000,000 passes through 5,000,000,000, too large for 32 bits, before
        // the division brings it to 50,000,000.
        PayFeeShare(static_cast<std::uint32_t>(Clause1Percent::Get(clauseWord_) *
                                               static_cast<std::uint64_t>(static_cast<std::uint32_t>(fee_)) /
                                               100u));
        // Clearing the flag stops a second payment and takes the clause out of kOutstandingFlags,
        // which can let the next Update remove the contract. Count and terms are wiped with it, so
        // arming the clause again starts from zero.
        flags_ = static_cast<std::uint8_t>(flags_ & ~kClause1Set);
        counterWord_ = Clause1Count::Set(counterWord_, 0);
        clauseWord_ = Clause1Percent::Set(clauseWord_, 0);
        clauseWord_ = Clause1Threshold::Set(clauseWord_, 0);
    }
    // Works as the first clause does, on its own counter, which AddClause2Count raises whether or
    // not the flag is set.
    if ((flags_ & kClause2Set) && Clause2Count::Get(counterWord_) > Clause2Threshold::Get(clauseWord_)) {
        PayFeeShare(static_cast<std::uint32_t>(Clause2Percent::Get(clauseWord_) *
                                               static_cast<std::uint64_t>(static_cast<std::uint32_t>(fee_)) /
                                               100u));
        flags_ = static_cast<std::uint8_t>(flags_ & ~kClause2Set);
        counterWord_ = Clause2Count::Set(counterWord_, 0);
        clauseWord_ = Clause2Percent::Set(clauseWord_, 0);
        clauseWord_ = Clause2Threshold::Set(clauseWord_, 0);
    }
    return result;
}

std::uint32_t PlayerContract::Checksum() const {
    std::uint32_t sum = BaseChecksum();
    sum += flags_ + (static_cast<std::uint32_t>(wageFlag_) << 8);
    sum += static_cast<std::uint32_t>(goalBonus_) + static_cast<std::uint32_t>(cleanSheetBonus_) +
           static_cast<std::uint32_t>(signingFee_) + static_cast<std::uint32_t>(wage_) +
           static_cast<std::uint32_t>(fee_) + static_cast<std::uint32_t>(instalment_) +
           static_cast<std::uint32_t>(instalmentsLeft_);
    // The packed fields are added one by one as plain values, so the unused bits of the counter
    // word cannot change the sum.
    sum += Clause1Percent::Get(clauseWord_) + Clause1Threshold::Get(clauseWord_) +
           Clause2Percent::Get(clauseWord_) + Clause2Threshold::Get(clauseWord_) +
           GoalCount::Get(clauseWord_);
    sum += SellOnPercent::Get(counterWord_) + CleanSheetCount::Get(counterWord_) +
           OptionA::Get(counterWord_) + OptionC::Get(counterWord_) + SavedBit12::Get(counterWord_) +
           Clause2Count::Get(counterWord_) + Clause1Count::Get(counterWord_);
    return sum;
}

void PlayerContract::SaveRecord(ByteWriter& out) const {
    Contract::SaveRecord(out);
    out.u8(flags_);
    out.u8(wageFlag_);
    // Fills the two flag bytes up to four. After the base part the record takes 4 + 7 * 4 + 2 * 4
    // = 40 bytes.
    out.u16(0);
    out.i32(goalBonus_);
    out.i32(cleanSheetBonus_);
    out.i32(signingFee_);
    out.i32(wage_);
    out.i32(fee_);
    out.i32(instalment_);
    out.i32(instalmentsLeft_);
    out.u32(clauseWord_);
    out.u32(counterWord_ & kSavedCounterBits);
}

bool PlayerContract::LoadRecord(ByteReader& in) {
    if (!Contract::LoadRecord(in)) return false;
    // Read into locals and stored only after the ok test, so a short record leaves the fields of
    // this class as they were. The base part has been loaded by then.
    const std::uint8_t flags = in.u8();
    const std::uint8_t wageFlag = in.u8();
    in.u16();
    // A braced list is evaluated from left to right, so the amounts arrive in the order SaveRecord
    // wrote them.
    const std::int32_t amounts[7] = {in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), in.i32()};
    const std::uint32_t clauseWord = in.u32();
    const std::uint32_t counterWord = in.u32();
    if (!in.ok()) return false;
    flags_ = flags;
    wageFlag_ = wageFlag;
    goalBonus_ = amounts[0];
    cleanSheetBonus_ = amounts[1];
    signingFee_ = amounts[2];
    wage_ = amounts[3];
    fee_ = amounts[4];
    instalment_ = amounts[5];
    instalmentsLeft_ = amounts[6];
    clauseWord_ = clauseWord;
    // The unused bits come from the object and the rest from the file, whatever the file holds
    // above bit 26.
    counterWord_ = (counterWord_ & kUnusedCounterBits) | (counterWord & kSavedCounterBits);
    return true;
}

std::unique_ptr<Contract> MakePlayerContractKind() {
    return std::make_unique<PlayerContract>();
}

}  // namespace varnok
