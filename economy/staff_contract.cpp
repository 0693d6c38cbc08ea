/*
 * Carries one staff member's employment from signing to departure. NewStaffContract builds it and
 * Init fixes the parties, the yearly salary and the term. Update then looks at the game clock and
 * only reports that something is due; DoPeriodicAction tests the clock again to find out what, so
 * the two must keep the same conditions. Once the clock has passed the end, Update itself carries
 * out the departure and asks for removal.
 */
#include "economy/staff_contract.h"

#include "base/byte_io.h"
#include "base/time_units.h"
#include "economy/finance_ledger.h"
#include "economy/finance_world.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/staff.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

constexpr std::uint32_t kMonthRounding = 5u * kMinutesPerDay;  // 5 days: 25 days or more count as a month

}  // namespace

void StaffContract::Reset() {
    Contract::Reset();
    salary_ = 0;
    warning_ = 0;
}

void StaffContract::Init(ObjectRef clubRef, ObjectRef holderRef, std::int32_t salary, std::int32_t years,
                         std::uint32_t now) {
    Contract::Reset();
    source = kSource;
    holder = holderRef;
    club = clubRef;
    salary_ = salary;
    warning_ = 0;
    start = now;
    // Only the low byte of years counts: 256 would give a contract of no length, and -1 one of 255
    // years.
    end = now + static_cast<std::uint32_t>(years & 0xFF) * kMinutesPerYear;
}

std::int32_t StaffContract::DepartureMessage(ObjectRef holder) {
    switch (holder.type) {
        case ObjectType::kScout:
            return 392;
        case ObjectType::kCoach: {
            const Coach* coach = refs::ToCoach(holder);
            if (!coach) return 0;
            if (coach->role == Coach::kGoalkeeping) return 443;
            if (coach->role == Coach::kFitness) return 455;
            return 0;
        }
        case ObjectType::kPhysio:
            return 404;
        case ObjectType::kCommercialManager:
            return 458;
        default:
            return 0;
    }
}

std::int32_t StaffContract::Update(const GameClock& clock) {
    if (IsEnded()) return kRemove;
    const std::uint32_t now = clock.GetMinutes();
    if (now <= end) {
        if (IsSalaryDay(clock)) return kActionDue;
        return now > end - kWarningPeriod ? kActionDue : kRunning;
    }
    GetFinanceWorld().RecordDepartedStaff(holder);
    if (Club* employer = refs::ToClub(club)) {
        // The list removes this contract itself once it has run.
        if (ClubRoster* roster = employer->GetRoster()) roster->RemoveMemberKeepContract(holder);
    }
    if (GetContractSwitches().accountReports == 0) {
        if (const std::int32_t id = DepartureMessage(holder)) PostWorldMessage(holder, id);
    }
    return kRemove;
}

std::int32_t StaffContract::DoPeriodicAction(std::int32_t) {
    const GameWorld* world = CurrentWorld();
    if (!world) return 1;
    const GameClock& clock = world->Clock();
    // Update asks for this action for two reasons without saying which, so each is tested by
    // itself; on a salary day near the end both apply in one call.
    if (clock.GetMinutes() > end - kWarningPeriod && warning_ == 0) warning_ = 1;
    if (IsSalaryDay(clock)) {
        // The twelfth is rounded down: a salary of 100,000 pays 8,333 a month, 99,996 over twelve
        // payments.
        PostClubTransaction(holder, club, static_cast<std::int32_t>(static_cast<std::uint32_t>(salary_) / 12),
                            kSalaryCategory);
    }
    return 1;
}

void StaffContract::Renew(const Contract& terms, std::uint32_t now) {
    Contract::Renew(terms, now);
    // Terms of another contract kind carry no staff salary, so the present one stays.
    if (const auto* staff = dynamic_cast<const StaffContract*>(&terms)) salary_ = staff->salary_;
    warning_ = 0;
}

std::int32_t StaffContract::GetFullMonthsLeft(const GameClock& clock) const {
    // The unsigned difference is read as signed, so a contract past its end gives 0 or less
    // instead of a huge count. With 55 days left the rounding makes 60, two months; with 54 it
    // makes 59, one month.
    const std::int32_t left = static_cast<std::int32_t>(end - clock.GetMinutes() + kMonthRounding);
    return left / static_cast<std::int32_t>(kMinutesPerMonth);
}

std::uint32_t StaffContract::Checksum() const {
    return BaseChecksum() + (warning_ & 1u) + static_cast<std::uint32_t>(salary_);
}

void StaffContract::SaveRecord(ByteWriter& out) const {
    Contract::SaveRecord(out);
    out.i32(salary_);
    out.u32(warning_ & 1u);
}

bool StaffContract::LoadRecord(ByteReader& in) {
    // Reads in the order SaveRecord writes. The two own fields change only after both were read,
    // so a short record leaves them as they were.
    if (!Contract::LoadRecord(in)) return false;
    const std::int32_t salary = in.i32();
    const std::uint32_t warning = in.u32();
    if (!in.ok()) return false;
    salary_ = salary;
    warning_ = static_cast<std::uint8_t>(warning & 1u);
    return true;
}

std::unique_ptr<Contract> MakeStaffContractKind() {
    return std::make_unique<StaffContract>();
}

std::unique_ptr<Contract> NewStaffContract(ObjectRef club, ObjectRef holder, std::int32_t salary,
                                           std::int32_t years) {
    auto contract = std::make_unique<StaffContract>();
    const GameWorld* world = CurrentWorld();
    contract->Init(club, holder, salary, years, world ? world->Clock().GetMinutes() : 0);
    return contract;
}

}  // namespace varnok
