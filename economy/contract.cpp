/*
 * Carries the behaviour all contract kinds share: deciding on each step whether a periodic action
 * is due or the term is over, measuring the time left, and writing and reading the common record
 * head. Update only answers and moves lastAction; acting on the answer is left to the caller.
 * Saving and loading must walk the same byte layout, the kind word first and the base fields after
 * it. The maker table is shared, changeable state that turns a kind number into an object.
 */
#include "economy/contract.h"

#include <array>

#include "base/byte_io.h"
#include "base/time_units.h"
#include "economy/contract_list.h"
#include "economy/manager_contract.h"
#include "economy/player_contract.h"
#include "economy/shop_contract.h"
#include "economy/sponsor_contract.h"
#include "economy/staff_contract.h"
#include "economy/tv_contract.h"
#include "world/game_clock.h"
#include "world/game_world.h"

namespace varnok {

namespace {

// The maker of each kind (index = kind); a kind's class adds its maker here.
std::array<ContractMaker, kContractKinds + 1> g_makers{nullptr,
                                                       &MakeManagerContractKind,
                                                       &MakeShopContractKind,
                                                       &MakeSponsorContractKind,
                                                       &MakeTvContractKind,
                                                       &MakePlayerContractKind,
                                                       &MakeStaffContractKind};

// 315 days or more count as a year.
constexpr std::uint32_t kYearRoundingMinutes = 50u * kMinutesPerDay;
// 360 days or more count as a year.
constexpr std::uint32_t kFullYearRoundingMinutes = 5u * kMinutesPerDay;
constexpr std::int32_t kLastSeasonMonth = 5;  // from June the next season counts

void WriteRefHalves(ByteWriter& out, ObjectRef ref) {
    out.u16(ref.index);
    out.u16(ref.type);
}

// A 16-bit index and a zero-extended type of `typeWidth` bytes; false when
// the type does not fit its 8 bits.
bool ReadRefHalves(ByteReader& in, ObjectRef& ref, std::size_t typeWidth) {
    // Both halves are consumed even when the type is refused, so the reader stays aligned for the
    // next field; ref is then left untouched.
    const std::uint16_t index = in.u16();
    const std::uint32_t type = typeWidth == 2 ? in.u16() : in.u32();
    if (type > 0xFF) return false;
    ref = ObjectRef(index, static_cast<std::uint8_t>(type));
    return true;
}

}  // namespace

// The day test alone would hold on every step of that day and pay salaries repeatedly.
bool Contract::IsSalaryDay(const GameClock& clock) {
    return clock.IsNewDay() && clock.Date().Day() == kSalaryDay;
}

std::int32_t Contract::Update(const GameClock& clock) {
    const std::uint32_t now = clock.GetMinutes();
    bool due = false;
    // Missed intervals are not caught up: with interval 100, lastAction 1000 and now 1250 one
    // action falls due, and the next at 1350.
    if (interval != 0 && now - lastAction >= interval) {
        due = true;
        lastAction = now;
    }
    if (now < end) return due ? kActionDue : kRunning;
    // A due action wins over the end, so the end is reported by a later call that finds nothing
    // due.
    return due ? kActionDue : kEndedAfterAction;
}

// Flag bits outside kSavedFlags survive.
void Contract::Reset() {
    flags_ &= static_cast<std::uint8_t>(~kSavedFlags);
    source = ObjectRef(0, ObjectType::kDirectContractSource);
    holder = ObjectRef();
    club = ObjectRef();
    fourthParty = ObjectRef();
    start = 0;
    end = 0;
    interval = 0;
    lastAction = 0;
}

// Only the end moves; parties, start and interval stay. With now 1000, end 1500 and terms ending
// at 3000, the new end is 3500.
void Contract::Renew(const Contract& terms, std::uint32_t now) {
    end = terms.end + end - now;
}

void Contract::SetActive(bool active) {
    const std::uint8_t before = flags_;
    if (active)
        flags_ |= kFlagActive;
    else
        flags_ &= static_cast<std::uint8_t>(~kFlagActive);
    // Setting the flag to the value it already has must not mark the list changed.
    if (flags_ == before) return;
    if (GameWorld* world = CurrentWorld()) world->Contracts().MarkChanged();
}

void Contract::SetEnded(bool ended) {
    if (ended)
        flags_ |= kFlagEnded;
    else
        flags_ &= static_cast<std::uint8_t>(~kFlagEnded);
}

std::uint32_t Contract::BaseChecksum() const {
    // The shift brings the ended bit down to 1, so both flags weigh the same.
    std::uint32_t sum = (flags_ & kFlagActive) + ((flags_ & kFlagEnded) >> 1);
    sum += source.index + holder.index + club.index + fourthParty.index;
    sum += (start & 0xFFFu) + (end & 0xFFFu) + (interval & 0xFFFu) + (lastAction & 0xFFFu);
    return sum;
}

void Contract::SaveRecord(ByteWriter& out) const {
    out.u32(static_cast<std::uint32_t>(GetKind()));
    SaveBase(out);
}

bool Contract::LoadRecord(ByteReader& in) {
    const std::uint32_t kind = in.u32();
    if (!in.ok() || kind != static_cast<std::uint32_t>(GetKind())) return false;
    return LoadBase(in);
}

// 2 + 3 x 4 + 6 + 16 = 36 bytes; the fourth party's type takes four bytes, the others two.
void Contract::SaveBase(ByteWriter& out) const {
    out.u16(flags_ & kSavedFlags);
    WriteRefHalves(out, source);
    WriteRefHalves(out, holder);
    WriteRefHalves(out, club);
    out.u16(fourthParty.index);
    out.u32(fourthParty.type);
    out.u32(start);
    out.u32(end);
    out.u32(interval);
    out.u32(lastAction);
}

bool Contract::LoadBase(ByteReader& in) {
    const std::uint16_t flags = in.u16();
    ObjectRef refs[4];
    bool fits = true;
    // The read stands before && so that a misfit does not skip the remaining references.
    for (std::size_t i = 0; i < 4; ++i) fits = ReadRefHalves(in, refs[i], i < 3 ? 2 : 4) && fits;
    // Braced initialisers are evaluated left to right, which keeps the dates in file order.
    const std::uint32_t dates[4] = {in.u32(), in.u32(), in.u32(), in.u32()};
    if (!in.ok() || !fits) return false;
    // Members change only from here on, once the whole head has been read and accepted.
    flags_ = static_cast<std::uint8_t>((flags_ & ~kSavedFlags) | (flags & kSavedFlags));
    source = refs[0];
    holder = refs[1];
    club = refs[2];
    fourthParty = refs[3];
    start = dates[0];
    end = dates[1];
    interval = dates[2];
    lastAction = dates[3];
    return true;
}

std::uint32_t Contract::GetYearsLeft(const GameClock& clock) const {
    // 315 days left plus 50 make 365, one year; 314 give 0.
    return (end - clock.GetMinutes() + kYearRoundingMinutes) / kMinutesPerYear;
}

std::int32_t Contract::GetFullYearsLeft(const GameClock& clock) const {
    // The signed cast lets a passed end give zero or a negative count.
    const std::int32_t left = static_cast<std::int32_t>(end - clock.GetMinutes() + kFullYearRoundingMinutes);
    return left / static_cast<std::int32_t>(kMinutesPerYear);
}

std::uint32_t Contract::GetSeasonsLeft(const GameClock& clock) const {
    return SeasonsLeftUntil(end, clock);
}

std::uint32_t Contract::SeasonsLeftUntil(std::uint32_t end, const GameClock& clock) {
    const std::uint32_t years = (end - clock.GetMinutes()) / kMinutesPerYear;
    // With 400 days left the answer is 1 in March and 2 in July.
    return clock.Date().Month() > kLastSeasonMonth ? years + 1 : years;
}

std::uint32_t Contract::GetMonthsLeft(const GameClock& clock) const {
    return (end - clock.GetMinutes()) / kMinutesPerMonth;
}

std::unique_ptr<Contract> MakeContract(std::int32_t kind) {
    // Slot 0 is a null filler that lets the kind index the table directly.
    if (kind < 1 || kind > kContractKinds || !g_makers[static_cast<std::size_t>(kind)]) return nullptr;
    return g_makers[static_cast<std::size_t>(kind)]();
}

ContractMaker SetContractMaker(std::int32_t kind, ContractMaker maker) {
    // Null also answers a valid kind that had no maker.
    if (kind < 1 || kind > kContractKinds) return nullptr;
    ContractMaker previous = g_makers[static_cast<std::size_t>(kind)];
    g_makers[static_cast<std::size_t>(kind)] = maker;
    return previous;
}

}  // namespace varnok
