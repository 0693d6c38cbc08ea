/*
 * Pays, renews, stores and ranks the contract between a manager and his club. Init sets the salary
 * and end date and draws three bonuses from that date. Update then follows the game clock: it pays
 * the monthly salary and, once before the end, either posts a message or has the club make an
 * offer and hands it to Renew. SaveRecord and LoadRecord handle the base part first, then the own
 * fields in one fixed order. Score adds up three ratios between this contract and another.
 */
#include "economy/manager_contract.h"

#include "base/byte_io.h"
#include "base/club_chairman.h"
#include "base/random.h"
#include "base/time_units.h"
#include "economy/finance_ledger.h"
#include "economy/finance_world.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "world/game_clock.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

constexpr std::uint32_t kBonusRounding = 1000;

// Up to the next multiple of 1,000 unless already one.
std::uint32_t RoundUpToThousand(std::uint32_t value) {
    // 19,240 leaves a rest of 240 and becomes 20,000; 37,000 leaves none and stays.
    const std::uint32_t rest = value % kBonusRounding;
    return rest == 0 ? value : value - rest + kBonusRounding;
}

// numerator x scale / denominator; against a denominator of 0 the equal
// value when the numerator is 0 too, twice it otherwise.
std::uint32_t Ratio(std::uint64_t numerator, std::uint64_t denominator, std::uint32_t scale) {
    if (denominator == 0) return numerator == 0 ? scale : 2 * scale;
    // Multiplying first, in 64 bits, keeps the fraction and stops large salaries from wrapping:
    // 120,000 against 100,000 at scale 80 gives 96.
    return static_cast<std::uint32_t>(numerator * scale / denominator);
}

}  // namespace

void ManagerContract::Reset() {
    Contract::Reset();
    salary_ = 0;
    flagByte_ = 0;
    for (std::int32_t& bonus : bonus_) bonus = 0;
}

void ManagerContract::Init(std::int32_t salary, std::uint32_t endDate, ObjectRef holderRef,
                           ObjectRef clubRef) {
    Contract::Reset();
    holder = holderRef;
    club = clubRef;
    end = endDate - endDate % kMinutesPerDay;
    salary_ = salary;
    flagByte_ = 0;
    // The seed is the date as passed, not the rounded end, so two times on one day share an end
    // but can give different bonuses. Adding or reordering draws changes the bonuses a date
    // yields.
    MinStdRandom generator(endDate & kMinStdModulus);
    const std::uint32_t x1 = generator.Next();
    const std::uint32_t x2 = generator.Next();
    const std::uint32_t x3 = generator.Next();
    const std::uint64_t base = static_cast<std::uint32_t>(salary);
    // The first bonus is 30 to 49 percent of the salary and the second 5 to 14, both rounded up;
    // the third is 40 to 59 percent, unrounded. With a salary of 52,000 and x1 % 20 = 7, 37
    // percent is 19,240, so the first bonus is 20,000.
    bonus_[0] =
        static_cast<std::int32_t>(RoundUpToThousand(static_cast<std::uint32_t>(base * (x1 % 20 + 30) / 100)));
    bonus_[1] =
        static_cast<std::int32_t>(RoundUpToThousand(static_cast<std::uint32_t>(base * (x2 % 10 + 5) / 100)));
    bonus_[2] = static_cast<std::int32_t>(base * (x3 % 20 + 40) / 100);
}

void ManagerContract::CopyFrom(const ManagerContract& other) {
    *this = other;
}

std::int32_t ManagerContract::Update(const GameClock& clock) {
    if (IsEnded()) return kRemove;
    const std::uint32_t now = clock.GetMinutes();
    // Tested before the salary, so the step that reaches the end pays nothing even on a salary
    // day.
    if (now >= end) return kRemove;
    if (IsSalaryDay(clock)) {
        // Whole-number division drops the rest: 100,000 a year pays 8,333 a month, 99,996 over
        // twelve payments.
        const std::int32_t monthly = salary_ / 12;
        PostClubTransaction(holder, club, monthly, kSalaryCategory);
        GetFinanceWorld().AddUserEarnings(monthly);
    }
    // The notice date counts on the one step that moves past it: a date on
    // the boundary between two steps would otherwise count on both.
    const std::uint32_t notice = end - kRenewalNotice;
    // The first test rejects an end so early that the subtraction above would wrap. With the
    // notice at 1,000, a step from 900 to 1,000 counts and the next, from 1,000 to 1,100, does
    // not.
    if (end > kRenewalNotice && notice > clock.GetPreviousMinutes() && notice <= now) {
        if (GetContractSwitches().appointments == 0) {
            PostWorldMessage(ChairmanOf(club), kRenewalMessage);
        } else if (const Club* employer = refs::ToClub(club)) {
            ManagerContract offer;
            employer->MakeManagerContractOffer(offer, holder);
            Renew(offer, now);
        }
    }
    return kRunning;
}

void ManagerContract::Renew(const Contract& terms, std::uint32_t now) {
    // Terms of another contract kind leave salary and bonuses as they are; the base renewal below
    // still runs.
    if (const auto* offer = dynamic_cast<const ManagerContract*>(&terms)) {
        salary_ = offer->salary_;
        for (std::size_t i = 0; i < 3; ++i) bonus_[i] = offer->bonus_[i];
    }
    flagByte_ = 0;
    Contract::Renew(terms, now);
}

std::uint32_t ManagerContract::BonusSum() const {
    return static_cast<std::uint32_t>(bonus_[0]) + static_cast<std::uint32_t>(bonus_[1]) +
           static_cast<std::uint32_t>(bonus_[2]);
}

std::uint32_t ManagerContract::Checksum() const {
    return BaseChecksum() + static_cast<std::uint32_t>(salary_) + BonusSum() + flagByte_;
}

void ManagerContract::SaveRecord(ByteWriter& out) const {
    Contract::SaveRecord(out);
    out.i32(salary_);
    for (std::int32_t bonus : bonus_) out.i32(bonus);
    // The byte is stored as a full 32-bit word, and LoadRecord reads the same widths in the same
    // order, so the two must change together.
    out.u32(flagByte_);
}

bool ManagerContract::LoadRecord(ByteReader& in) {
    if (!Contract::LoadRecord(in)) return false;
    // Read into locals first, so a record that runs short leaves salary, bonuses and flag byte
    // untouched.
    const std::int32_t salary = in.i32();
    std::int32_t bonuses[3];
    for (std::int32_t& bonus : bonuses) bonus = in.i32();
    const std::uint32_t flagWord = in.u32();
    if (!in.ok()) return false;
    salary_ = salary;
    for (std::size_t i = 0; i < 3; ++i) bonus_[i] = bonuses[i];
    flagByte_ = static_cast<std::uint8_t>(flagWord);
    return true;
}

std::uint32_t ManagerContract::CompareSalary(const ManagerContract& other) const {
    return Ratio(static_cast<std::uint32_t>(salary_), static_cast<std::uint32_t>(other.salary_),
                 kEqualSalaryScore);
}

std::uint32_t ManagerContract::CompareLength(const ManagerContract& other, const GameClock& clock) const {
    return Ratio(GetYearsLeft(clock), other.GetYearsLeft(clock), kEqualLengthScore);
}

std::uint32_t ManagerContract::CompareBonuses(const ManagerContract& other) const {
    return Ratio(BonusSum(), other.BonusSum(), kEqualBonusScore);
}

// The score depends on which contract asks. With equal salary and bonuses, three years against two
// gives 80 + 15 + 10 = 105, while two against three gives 80 + 6 + 10 = 96.
std::uint32_t ManagerContract::Score(const ManagerContract& other, const GameClock& clock) const {
    return CompareSalary(other) + CompareLength(other, clock) + CompareBonuses(other);
}

std::unique_ptr<Contract> MakeManagerContractKind() {
    return std::make_unique<ManagerContract>();
}

}  // namespace varnok
