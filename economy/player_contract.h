#pragma once
// The contract of a player in a transfer a user club takes part in (kind 5,
// chunk "CONTRANS"): his weekly wage, goal and clean-sheet bonuses and a
// signing-on fee, and the transfer fee with part of it paid in monthly
// instalments and two clauses that each pay a percentage of the fee once a
// counter passes its threshold. The match code counts goals, clean sheets
// and appearances into it; each new day pays what is due through the
// installed TransferWorld.

#include <cstdint>
#include <memory>

#include "economy/contract.h"

namespace varnok {

class TransferRecord;

// Minutes of 00:00 on a random day 1..30 (one global draw) of June of the year.
std::uint32_t JuneContractEnd(std::int32_t year);

class PlayerContract : public Contract {
public:
    // Flag bits.
    static constexpr std::uint8_t kGoalBonusSet = 0x01;
    static constexpr std::uint8_t kCleanSheetBonusSet = 0x02;
    static constexpr std::uint8_t kSigningFeeDue = 0x04;
    static constexpr std::uint8_t kInstalmentsRunning = 0x08;
    static constexpr std::uint8_t kFeeSet = 0x10;
    static constexpr std::uint8_t kClause2Set = 0x20;
    static constexpr std::uint8_t kClause1Set = 0x40;
    // A sell-on percent is set: paid once when he next moves.
    static constexpr std::uint8_t kSellOnDue = 0x80;
    static constexpr std::uint8_t kWageSet = 0x01;

    static constexpr std::int32_t kRecordSize = 80;
    // Bits of the counter word a reset and a load keep.
    static constexpr std::uint32_t kUnusedCounterBits = 0xF8000000u;

    // Money categories of its payments.
    static constexpr std::int32_t kWageCategory = 0;
    static constexpr std::int32_t kGoalBonusCategory = 1;
    static constexpr std::int32_t kCleanSheetCategory = 2;
    static constexpr std::int32_t kSigningFeeCategory = 3;
    static constexpr std::int32_t kFeeReceivedCategory = 4;
    static constexpr std::int32_t kFeePaidCategory = 5;

    PlayerContract() { PlayerContract::Reset(); }

    // Once per step (see the .cpp for the order of the payments): kRemove
    // once ended, or when nothing is outstanding at a club that is not the
    // current user's; kActionDue when a bonus or the signing-on fee was
    // paid; else kRunning.
    std::int32_t Update(const GameClock& clock) override;
    std::int32_t DoPeriodicAction(std::int32_t) override { return 1; }
    // Clears every own field but the unused counter-word bits.
    void Reset() override;
    std::int32_t GetKind() const override { return kPlayerContractKind; }
    std::uint32_t Checksum() const override;
    std::int32_t GetRecordSize() const override { return kRecordSize; }
    void SaveRecord(ByteWriter& out) const override;
    bool LoadRecord(ByteReader& in) override;

    // Amount setters also set their flag (cleared for 0).
    void SetGoalBonus(std::int32_t amount);
    void SetCleanSheetBonus(std::int32_t amount);
    void SetSigningFee(std::int32_t amount);
    void SetFee(std::int32_t amount);
    void SetWage(std::int32_t amount);
    // instalment = percent x (fee / 100) / count (0 for no count); running
    // while both are non-zero.
    void SetInstalments(std::int32_t percent, std::int32_t count);
    // A clause is set while both values are non-zero (7 bits each).
    void SetClause1(std::int32_t percent, std::int32_t threshold);
    void SetClause2(std::int32_t percent, std::int32_t threshold);
    // Sets kSellOnDue with a non-zero percent (cleared for 0).
    void SetSellOnPercent(std::int32_t percent);
    void SetOptionFlags(bool optionA, bool optionC);

    // New terms of a renewal: the amounts, the counts cleared, the options,
    // the player's wage and option B, an end in June `years` on; start :=
    // now. Answers the start.
    std::uint32_t ApplyTerms(const TransferRecord& terms);

    // The match code's counters; each wraps within its width. Appearances
    // count only while clause 1 is set.
    void AddGoals(std::int32_t goals);
    void AddCleanSheet();
    void AddAppearance();
    void AddClause1Count(std::int32_t count);
    void AddClause2Count(std::int32_t count);
    void SetCleanSheetCount(std::int32_t count);

    // A player whose contract carries option C (counter word bit 11) would
    // take a manager's job; bit 12 marks that a club looking for a manager
    // has approached him.
    static constexpr std::uint32_t kManagerOption = 1u << 11;
    static constexpr std::uint32_t kApproached = 1u << 12;
    bool IsManagerCandidate() const { return (counterWord_ & kManagerOption) != 0 && !IsApproached(); }
    bool IsApproached() const { return (counterWord_ & kApproached) != 0; }
    void MarkApproached() { counterWord_ |= kApproached; }

    std::uint8_t GetFlags() const { return flags_; }
    void SetFlags(std::uint8_t flags) { flags_ = flags; }
    std::int32_t GetGoalBonus() const { return goalBonus_; }
    std::int32_t GetCleanSheetBonus() const { return cleanSheetBonus_; }
    std::int32_t GetSigningFee() const { return signingFee_; }
    std::int32_t GetWage() const { return wage_; }
    std::int32_t GetFee() const { return fee_; }
    std::int32_t GetInstalment() const { return instalment_; }
    std::int32_t GetInstalmentsLeft() const { return instalmentsLeft_; }
    std::uint32_t GetCounterWord() const { return counterWord_; }
    std::int32_t GetGoalCount() const;
    std::int32_t GetCleanSheetCount() const;
    std::int32_t GetClause1Count() const;
    std::int32_t GetClause2Count() const;
    std::int32_t GetSellOnPercent() const;

private:
    // Pays a share of the fee: the user's club pays it away (category 5);
    // any other club pays it to the user's club (category 4).
    void PayFeeShare(std::uint32_t amount) const;

    std::uint8_t flags_ = 0;
    std::uint8_t wageFlag_ = 0;
    std::int32_t goalBonus_ = 0;
    std::int32_t cleanSheetBonus_ = 0;
    std::int32_t signingFee_ = 0;
    std::int32_t wage_ = 0;
    std::int32_t fee_ = 0;
    std::int32_t instalment_ = 0;
    std::int32_t instalmentsLeft_ = 0;
    std::uint32_t clauseWord_ = 0;
    std::uint32_t counterWord_ = 0;
};

// The maker of kind 5 for the contract table.
std::unique_ptr<Contract> MakePlayerContractKind();

}  // namespace varnok
