#pragma once
// The contract of a member of the user club's staff (kind 6, chunk
// "CONSTAFF"): a scout, coach, physio or commercial manager employed for a
// whole number of years at a yearly salary paid in monthly twelfths on day
// 2 of each month. When it runs out he leaves the club, goes into the user
// manager's list of departed staff and the user is told by a message chosen
// by the kind of staff.

#include <cstdint>
#include <memory>

#include "base/time_units.h"
#include "economy/contract.h"

namespace varnok {

class StaffContract : public Contract {
public:
    static constexpr std::int32_t kRecordSize = 48;
    static constexpr std::int32_t kSalaryCategory = 56;
    // The source every staff contract names.
    static constexpr ObjectRef kSource{1000, ObjectType::kDirectContractSource};
    // The last 90 days, in which the periodic action runs daily.
    static constexpr std::uint32_t kWarningPeriod = 90u * kMinutesPerDay;

    StaffContract() { StaffContract::Reset(); }

    // Source {1000, 19}, the parties and salary; start now, end now + years
    // (0..255) x 525,600.
    void Init(ObjectRef clubRef, ObjectRef holderRef, std::int32_t salary, std::int32_t years,
              std::uint32_t now);

    // kRemove once ended, and on the first step after the end (the holder
    // leaves; see the .cpp); kActionDue on day 2 and every day of the last
    // 90; else kRunning.
    std::int32_t Update(const GameClock& clock) override;
    // The warning bit in the last 90 days; the monthly salary on day 2.
    std::int32_t DoPeriodicAction(std::int32_t step) override;
    void Reset() override;
    // The base renewal, then the new terms' salary; the warning cleared.
    void Renew(const Contract& terms, std::uint32_t now) override;
    std::int32_t GetKind() const override { return kStaffContractKind; }
    std::uint32_t Checksum() const override;
    std::int32_t GetRecordSize() const override { return kRecordSize; }
    void SaveRecord(ByteWriter& out) const override;
    bool LoadRecord(ByteReader& in) override;

    // Months left, 25 days or more counting as a month (signed).
    std::int32_t GetFullMonthsLeft(const GameClock& clock) const;

    std::int32_t GetSalary() const { return salary_; }
    void SetSalary(std::int32_t salary) { salary_ = salary; }
    bool Warned() const { return warning_ != 0; }
    void SetWarned(bool on) { warning_ = on ? 1 : 0; }

    // The message that tells the user the holder has left: 392 scout, 443
    // goalkeeping coach, 455 fitness coach, 404 physio, 458 commercial
    // manager; 0 (none) for any other holder and for first-team and youth
    // coaches.
    static std::int32_t DepartureMessage(ObjectRef holder);

private:
    std::int32_t salary_ = 0;
    std::uint8_t warning_ = 0;
};

// The maker of kind 6 for the contract table.
std::unique_ptr<Contract> MakeStaffContractKind();
// A new staff contract that starts now (the roster's hiring uses it).
std::unique_ptr<Contract> NewStaffContract(ObjectRef club, ObjectRef holder, std::int32_t salary,
                                           std::int32_t years);

}  // namespace varnok
