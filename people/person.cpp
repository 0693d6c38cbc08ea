/*
 * Keeps the state shared by the kinds of people in the world: reference, name ids, birth date,
 * country, club and a packed flag word. Names are held as ids and turned into text when asked for,
 * and a contract is looked up by club and holder each time, so a change of club_ also changes
 * which contract is found. SetClub is the way to move someone, as it runs the clean-up for the old
 * club before storing the new one. SaveRecord and LoadRecord copy the state to and from
 * PersonRecord, whose Read and Write fix the byte order of the fields.
 */
#include "people/person.h"

#include <array>
#include <cstdio>

#include "base/byte_io.h"
#include "base/object_types.h"
#include "base/string_table.h"
#include "base/time_units.h"
#include "economy/contract_list.h"
#include "economy/manager_contract.h"
#include "economy/money_formatter.h"
#include "economy/staff_contract.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/player.h"
#include "people/user_manager.h"
#include "world/country.h"
#include "world/current_world.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// The notice that the user means to let a member of staff go.
constexpr std::int32_t kDepartureNotice = msgid::kStaffDepartureNotice;

// Copies text into a caller's buffer, cut to fit and always terminated.
void CopyText(char* buffer, std::size_t size, const char* text) {
    // A buffer of size 0 has no room even for the terminator.
    if (!buffer || size == 0) return;
    std::snprintf(buffer, size, "%s", text);
}

// maxAbility is the highest ability that still earns the wage.
struct WageStep {
    std::int32_t maxAbility;
    std::int32_t wage;
};
// Yearly wage by ability; abilities above the last step earn 150,000.
constexpr WageStep kBaseWages[] = {
    {10, 20000},  {20, 25000},  {30, 30000},  {37, 35000},  {45, 40000},
    {50, 50000},  {55, 60000},  {60, 70000},  {65, 80000},  {70, 90000},
    {75, 100000}, {80, 110000}, {85, 120000}, {90, 130000}, {95, 140000},
};
constexpr std::int32_t kTopBaseWage = 150000;

// Portrait groups of the country indices 0..142; every other index is group 3.
constexpr std::size_t kPortraitCountries = 143;
// Every index starts in group 3 and the lists then overwrite it: country 1 gets group 1, while
// country 2 is in no list and stays 3. Since kPortraitGroups is constexpr, a listed index of 143
// or more would stop the build.
constexpr std::array<std::uint8_t, kPortraitCountries> MakePortraitGroups() {
    std::array<std::uint8_t, kPortraitCountries> groups{};
    for (auto& g : groups) g = 3;
    constexpr std::uint8_t kGroup1[] = {1,  4,  7,  10, 11, 13, 16, 20, 22, 23, 24, 27, 38,  44,  45, 56,
                                        57, 58, 66, 67, 69, 72, 74, 77, 79, 82, 88, 92, 106, 124, 133};
    constexpr std::uint8_t kGroup2[] = {3,   14,  19,  37,  39,  46,  47,  49,  52,  63,  80,  86,
                                        87,  96,  97,  98,  99,  100, 103, 104, 105, 107, 108, 111,
                                        112, 113, 114, 115, 116, 117, 119, 120, 121, 122, 125, 128,
                                        129, 130, 131, 134, 135, 137, 138, 141, 142};
    constexpr std::uint8_t kGroup0[] = {5,  6,  8,  9,  15, 25, 26, 29, 31, 32, 33, 34,
                                        35, 36, 40, 41, 51, 53, 54, 55, 61, 62, 64, 65,
                                        68, 71, 73, 76, 78, 83, 84, 89, 91, 93, 94, 110};
    for (std::uint8_t c : kGroup1) groups[c] = 1;
    for (std::uint8_t c : kGroup2) groups[c] = 2;
    for (std::uint8_t c : kGroup0) groups[c] = 0;
    return groups;
}
constexpr auto kPortraitGroups = MakePortraitGroups();

}  // namespace

// Counts in game minutes, the unit birth dates are held in; 0 without a world.
std::uint32_t CurrentGameMinutes() {
    GameWorld* world = CurrentWorld();
    return world ? world->Clock().GetMinutes() : 0u;
}

// --- Save record -----------------------------------------------------------

bool PersonRecord::Read(ByteReader& in) {
    // The whole record must be there before any field is taken. Too little input marks the reader
    // as failed and leaves this record unchanged.
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    return Read(in.Record<kSize>());
}

bool PersonRecord::Read(RecordReader<kSize> record) {
    RecordReader<kSize> in = record.Unread();
    // The fields must be read in exactly the order and widths in which Write puts them out.
    ref = ObjectRef::ReadSlot(in);
    firstNameId = in.u16();
    surnameId = in.u16();
    birthDate = in.u32();
    country = ObjectRef::ReadSlot(in);
    club = ObjectRef::ReadSlot(in);
    marker = in.u32();
    packed = in.u32();
    return in.ok();
}

void PersonRecord::Write(ByteWriter& out) const {
    ref.WriteSlot(out);
    out.u16(firstNameId);
    out.u16(surnameId);
    out.u32(birthDate);
    country.WriteSlot(out);
    club.WriteSlot(out);
    out.u32(marker);
    out.u32(packed);
}

// --- Free functions ----------------------------------------------------------

std::int32_t AbilityBand(std::int32_t value) {
    // 0 to 30 is band 1, 31 to 45 band 2, 46 to 60 band 3, 61 to 75 band 4, 76 to 90 band 5 and 91
    // to 100 band 6. Values outside 0 to 100 give band 0.
    if (value < 0 || value > 100) return 0;
    if (value > 90) return 6;
    if (value > 75) return 5;
    if (value > 60) return 4;
    if (value >= 46) return 3;
    if (value <= 30) return 1;
    return 2;
}

const char* AbilityBandText(std::int32_t value) {
    const StringTable* strings = LanguageStrings();
    const char* text = strings ? strings->AbilityBandText(AbilityBand(value)) : nullptr;
    // Callers get an empty text in place of null, so the result can be printed directly.
    return text ? text : "";
}

std::int32_t PortraitMoodBand(std::int32_t value) {
    if (value > 80) return 5;
    if (value > 60) return 4;
    if (value > 40) return 3;
    if (value > 20) return 2;
    // Zero and below count as the middle band 3, not as the lowest; band 1 is left for 1 to 20.
    // The test has to stand before the last return.
    if (value <= 0) return 3;
    return 1;
}

std::int32_t PortraitCountryGroup(std::int32_t countryIndex) {
    if (countryIndex < 0 || countryIndex >= static_cast<std::int32_t>(kPortraitCountries)) return 3;
    return kPortraitGroups[static_cast<std::size_t>(countryIndex)];
}

// --- Person --------------------------------------------------------------------

Person::~Person() {
    ResetPerson();
}

void Person::ResetPerson() {
    ref_ = ObjectRef();
    // Clears just the bits in kPersonFlagBits; whatever else is kept in flags_ survives.
    flags_ &= ~kPersonFlagBits;
    firstNameId_ = 0;
    surnameId_ = 0;
    birthDate_ = 0;
    country_ = ObjectRef();
}

std::int32_t Person::Reset() {
    ResetPerson();
    return 0;
}

std::int32_t Person::IsActive() const {
    // The flag alone is not enough: without a full reference a person counts as inactive even if
    // the bit is set.
    if (ref_.index == 0 || ref_.type == 0) return 0;
    return static_cast<std::int32_t>(ActiveFlag::Get(flags_));
}

void Person::SetActive(std::int32_t value) {
    flags_ = ActiveFlag::Set(flags_, static_cast<std::uint32_t>(value));
}

std::int32_t Person::GetFlagBit1() const {
    return static_cast<std::int32_t>(Bit1Flag::Get(flags_));
}

// Gives back the value passed in, not the bit as stored.
std::int32_t Person::SetFlagBit1(std::int32_t value) {
    flags_ = Bit1Flag::Set(flags_, static_cast<std::uint32_t>(value));
    return value;
}

const char* Person::GetFirstName() const {
    return WorldText(firstNameId_);
}

const char* Person::GetSurname() const {
    return WorldText(surnameId_);
}

void Person::GetFullName(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return;
    std::snprintf(buffer, size, "%s %s", GetFirstName(), GetSurname());
}

// Builds an initial and the surname: "Tom" and "Hill" give "T Hill". A null surname counts as
// empty, and a missing first name leaves the surname alone without a leading space.
void FormatShortName(char* buffer, std::size_t size, const char* first, const char* surname) {
    if (!buffer || size == 0) return;
    if (!surname) surname = "";
    // Without a first letter the initial would end the text before the surname.
    if (!first || first[0] == '\0') {
        CopyText(buffer, size, surname);
        return;
    }
    std::snprintf(buffer, size, "%c %s", first[0], surname);
}

void Person::GetShortName(char* buffer, std::size_t size) const {
    FormatShortName(buffer, size, GetFirstName(), GetSurname());
}

std::uint32_t Person::GetAge() const {
    // The division drops the part year, so a minute short of 20 years is still 19. The birth date
    // must not lie after the clock's time, since the unsigned difference would wrap to a huge age.
    return (CurrentGameMinutes() - birthDate_) / kMinutesPerYear;
}

// Moves the person and returns the new club's index, 0 when he is left without one. There is no
// test for an unchanged club, so setting the same club again also runs the leaving steps.
std::int32_t Person::SetClub(const ObjectRef& club) {
    if (club_.index != 0 && club_.type != 0) {
        // A player's statistics drop the competitions he leaves.
        if (GetRef().type == ObjectType::kPlayer) {
            // Has to run before LeaveClub, which clears club_; the statistics need the old club as
            // well as the new one.
            if (auto* player = dynamic_cast<Player*>(this)) player->Stats().OnClubChange(GetClubRef(), club);
        }
        LeaveClub();
    }
    club_ = club;
    return club_.index;
}

void Person::LeaveClub() {
    // Messages are deleted just for a person with a reference who leaves a real club; club_ is
    // cleared in every case.
    if (club_.IsClub() && !GetRef().IsNull()) {
        // Messages about him are moot once he has left.
        if (GameWorld* world = CurrentWorld()) {
            world->Informer().DeleteAllWithSubject(GetRef());
            world->Informer().DeleteAllWithSecondRef(GetRef());
        }
    }
    club_ = ObjectRef();
}

void Person::SetCountryRef(const ObjectRef& country) {
    country_ = country;
    // Index 0 is replaced by the first country that exists: with slots 1 and 2 empty and 3 filled,
    // he gets 3. Without a world, or with no country in the table, the index stays 0.
    if (country_.index != 0) return;
    GameWorld* world = CurrentWorld();
    if (!world) return;
    CountryTable& countries = world->Countries();
    for (std::int32_t i = 1; i < countries.SlotCount(); ++i) {
        if (countries.GetItem(i)) {
            country_ = ObjectRef(static_cast<std::uint16_t>(i), Country::kType);
            return;
        }
    }
}

std::int32_t Person::GetBits9to11() const {
    return static_cast<std::int32_t>(CounterBits::Get(flags_));
}

void Person::SetBits9to11(std::int32_t value) {
    flags_ = CounterBits::Set(flags_, static_cast<std::uint32_t>(value));
}

std::int32_t Person::GetAbility() const {
    return static_cast<std::int32_t>(AbilityBits::Get(flags_));
}

void Person::SetAbility(std::int32_t value) {
    flags_ = AbilityBits::Set(flags_, static_cast<std::uint32_t>(value));
}

const char* Person::GetAbilityText() const {
    return AbilityBandText(GetAbility());
}

std::int32_t Person::GetAbilityBand() const {
    return AbilityBand(GetAbility());
}

void Person::GetStatusText(char* buffer, std::size_t size) const {
    CopyText(buffer, size, LanguageText(kNoTextId));
}

// Null without a world or when no active contract joins this person to his present club.
const Contract* Person::GetContract() const {
    const GameWorld* world = CurrentWorld();
    return world ? world->Contracts().FindActiveByClubAndHolder(GetClubRef(), GetRef()) : nullptr;
}

// Has one path for user managers and one for staff. A missing contract or formatter, a contract of
// another class or any other kind of person ends at the fallback text at the bottom.
void Person::GetWageText(char* buffer, std::size_t size) const {
    const Contract* contract = GetContract();
    const MoneyFormatter* money = GetMoneyFormatter();
    if (contract && money) {
        if (GetRef().type == ObjectType::kUserManager) {
            if (const auto* employment = dynamic_cast<const ManagerContract*>(contract)) {
                CopyText(buffer, size, money->Format(employment->GetSalary(), 1));
                return;
            }
        } else if (IsStaff() != 0) {
            if (const auto* staff = dynamic_cast<const StaffContract*>(contract)) {
                // A staff salary is held per year and is converted to the display period first;
                // the manager's salary above is formatted as it stands.
                const std::uint32_t wage = money->ConvertToDisplayPeriod(
                    MoneyFormatter::kYearly, static_cast<std::uint32_t>(staff->GetSalary()));
                CopyText(buffer, size, money->Format(static_cast<std::int32_t>(wage), 1));
                return;
            }
        }
    }
    CopyText(buffer, size, LanguageText(kNoTextId));
}

void Person::GetContractEndText(char* buffer, std::size_t size) const {
    const Contract* contract = GetContract();
    if (!contract) {
        CopyText(buffer, size, LanguageText(kNoTextId));
        return;
    }
    // A contract holder who is neither staff nor a user manager gets no text: the buffer stays as
    // the caller passed it.
    if (IsStaff() == 0 && GetRef().type != ObjectType::kUserManager) return;
    GameClock::FormatDate(buffer, size, 0, contract->end, nullptr, CurrentCalendarTexts());
}

// Works for staff of a club that a user manages, and hands the signing to that user. A return of 1
// means the request was passed on, as the outcome of ExtendPersonContract is not looked at; 0
// means nothing was done.
std::int32_t Person::SignStaffContract(std::int32_t wage, std::int32_t years) {
    if (IsStaff() == 0) return 0;
    const ObjectRef club = GetClubRef();
    const Club* found = club.IsClub() ? refs::ToClub(club) : nullptr;
    UserTable* users = CurrentUsers();
    UserManager* user = found && users ? users->FindUserByClub(club) : nullptr;
    if (!user) return 0;
    user->ExtendPersonContract(GetRef(), wage, years);
    return 1;
}

// The first step that reaches the ability decides, so the table must stay in ascending order.
// Ability 37 earns 35,000, 38 already 40,000, and 96 runs past the last step to 150,000.
std::int32_t Person::GetBaseWage() const {
    std::int32_t ability = GetAbility();
    for (const WageStep& step : kBaseWages) {
        if (ability <= step.maxAbility) return step.wage;
    }
    return kTopBaseWage;
}

std::uint32_t Person::Checksum() const {
    // A plain sum with the low 12 bits of the birth date: 5000 contributes 5000 - 4096 = 904.
    // Flags and ability have no part in it, and two swapped ids give the same result.
    return (birthDate_ & 0xFFFu) + club_.index + country_.index + surnameId_ + firstNameId_ + ref_.index;
}

void Person::SaveRecord(PersonRecord& record) const {
    record.ref = ref_;
    record.firstNameId = firstNameId_;
    record.surnameId = surnameId_;
    record.birthDate = birthDate_;
    record.country = country_;
    record.club = club_;
    record.marker = PersonRecord::kMarker;
    // Starts from the bits already in the record, so those outside kPersonBits keep what a caller
    // put there. The fields are moved one by one, so the record's layout need not match that of
    // flags_.
    std::uint32_t packed = record.packed & ~PersonRecord::kPersonBits;
    packed = PersonRecord::ActiveBit::Set(packed, ActiveFlag::Get(flags_));
    packed = PersonRecord::FlagBit1::Set(packed, Bit1Flag::Get(flags_));
    packed = PersonRecord::Counter::Set(packed, CounterBits::Get(flags_));
    packed = PersonRecord::Ability::Set(packed, AbilityBits::Get(flags_));
    record.packed = packed;
}

void Person::PostDepartureNotice() const {
    GameWorld* world = CurrentWorld();
    // For anyone who is not staff, or without a world, nothing is posted.
    if (!world || IsStaff() == 0) return;
    world->Informer().PostMessage(GetRef(), kDepartureNotice, {GetRef()});
}

// Sets club_ and country_ directly, not through SetClub and SetCountryRef, so loading deletes no
// messages, leaves the statistics alone and puts no other country in place of index 0.
void Person::LoadRecord(const PersonRecord& record) {
    ref_ = record.ref;
    firstNameId_ = record.firstNameId;
    surnameId_ = record.surnameId;
    birthDate_ = record.birthDate;
    country_ = record.country;
    club_ = record.club;
    // Begins with the present flags, so bits outside the four fields set below are kept.
    std::uint32_t flags = flags_;
    flags = ActiveFlag::Set(flags, PersonRecord::ActiveBit::Get(record.packed));
    flags = Bit1Flag::Set(flags, PersonRecord::FlagBit1::Get(record.packed));
    flags = AbilityBits::Set(flags, PersonRecord::Ability::Get(record.packed));
    flags = CounterBits::Set(flags, PersonRecord::Counter::Get(record.packed));
    flags_ = flags;
}

}  // namespace varnok
