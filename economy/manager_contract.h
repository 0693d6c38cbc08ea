#pragma once
// The human manager's employment contract with his club (kind 1, chunk
// "CONUSER"): a yearly salary paid in monthly twelfths on day 2 of each
// month, three bonus amounts and an end date. Thirty days before the end
// the club's chairman raises the renewal (message 19); at the end the
// contract goes without a final payment. Clubs build offers of this kind and
// rank one offer against another with the comparisons below.

#include <cstdint>
#include <memory>

#include "base/time_units.h"
#include "economy/contract.h"
#include "inbox/message_ids.h"

namespace varnok {

class ManagerContract : public Contract {
public:
    static constexpr std::int32_t kRecordSize = 60;
    static constexpr std::int32_t kSalaryCategory = 10;
    static constexpr std::int32_t kRenewalMessage = msgid::kUserContractEnding;
    // The renewal is raised this long before the end (30 days).
    static constexpr std::uint32_t kRenewalNotice = kMinutesPerMonth;
    // Comparison answers when both figures are 0 (the two are alike there).
    static constexpr std::uint32_t kEqualSalaryScore = 80;
    static constexpr std::uint32_t kEqualLengthScore = 10;
    static constexpr std::uint32_t kEqualBonusScore = 10;

    ManagerContract() { ManagerContract::Reset(); }

    // Holder and club set, source type 19; end rounded down to a whole day;
    // the three bonuses drawn from a generator seeded with the end as passed,
    // so one end date always gives the same bonuses.
    void Init(std::int32_t salary, std::uint32_t endDate, ObjectRef holderRef, ObjectRef clubRef);
    // Every base and own field of the other contract.
    void CopyFrom(const ManagerContract& other);

    // kRemove once ended or at the end (no final payment); else kRunning,
    // after the salary of day 2 and the renewal notice (see the .cpp).
    std::int32_t Update(const GameClock& clock) override;
    std::int32_t DoPeriodicAction(std::int32_t) override { return 1; }
    // Clears the own fields only.
    void Reset() override;
    // Salary and bonuses of the new terms, the flag byte cleared, then the
    // base renewal (the new length is added to the time still to run).
    void Renew(const Contract& terms, std::uint32_t now) override;
    std::int32_t GetKind() const override { return kManagerContractKind; }
    std::uint32_t Checksum() const override;
    std::int32_t GetRecordSize() const override { return kRecordSize; }
    void SaveRecord(ByteWriter& out) const override;
    bool LoadRecord(ByteReader& in) override;

    // Salary x 80 / the other's salary; whole years left x 10 / the other's;
    // bonus sum x 10 / the other's sum. Against a 0 figure: the equal value
    // when this one is 0 too, twice it otherwise.
    std::uint32_t CompareSalary(const ManagerContract& other) const;
    std::uint32_t CompareLength(const ManagerContract& other, const GameClock& clock) const;
    std::uint32_t CompareBonuses(const ManagerContract& other) const;
    // The three comparisons summed: 100 when the two are alike.
    std::uint32_t Score(const ManagerContract& other, const GameClock& clock) const;

    std::int32_t GetSalary() const { return salary_; }
    std::int32_t GetBonus(std::int32_t i) const { return i >= 1 && i <= 3 ? bonus_[i - 1] : 0; }
    void SetSalary(std::int32_t salary) { salary_ = salary; }
    void SetBonus(std::int32_t i, std::int32_t value) {
        if (i >= 1 && i <= 3) bonus_[i - 1] = value;
    }
    std::uint32_t BonusSum() const;

private:
    std::int32_t salary_ = 0;
    std::uint8_t flagByte_ = 0;
    std::int32_t bonus_[3] = {};
};

// The maker of kind 1 for the contract table.
std::unique_ptr<Contract> MakeManagerContractKind();

}  // namespace varnok
