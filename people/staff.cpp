/*
 * Looks after coaches, scouts, physios and commercial managers: pay, status lines, job offers,
 * talks, daily changes and saved records. Shared rules do what the kinds have in common, and each
 * class adds its own text ids and extra fields. StaffServices stands between them and the user
 * manager, and GetStaffServices returns the instance in use. Attributes and a scout's wage are not
 * stored but worked out again from fixed seeds, while new people come from the global generator,
 * where each draw shifts the ones after it.
 */
#include "people/staff.h"

#include <cstdio>

#include "base/byte_io.h"
#include "base/random.h"
#include "base/string_table.h"
#include "base/time_units.h"
#include "economy/contract_list.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/name_pools.h"
#include "people/player.h"
#include "people/player_services.h"
#include "people/playing_position.h"
#include "people/user_manager.h"
#include "world/country.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {

namespace {

StaffServices g_defaultServices;
// Null means the default instance is in use. The pointer isn't owned here, so a replacement must
// stay alive for as long as it is set.
StaffServices* g_services = nullptr;

// Message ids the staff post.
constexpr std::int32_t kStaffPostFull = 2380;
constexpr std::int32_t kCoachReportGoalkeeper = msgid::kCoachReportGoalkeeper;
constexpr std::int32_t kCoachReportPlayer = msgid::kCoachReportPlayer;

// Status texts.
constexpr std::int32_t kNoContractText = 314;
constexpr std::int32_t kPhysioText = 331;
constexpr std::int32_t kCommercialText = 315;
constexpr std::int32_t kScoutIdleText = 340;
constexpr std::int32_t kScoutBusyText = 341;

// Birth dates lie 25 years and up to 30 more years, 11 months and 27 days back.
constexpr std::uint32_t kYoungestStaffMinutes = 25u * kMinutesPerYear;

// The screen values' constants per kind (coaches have eleven).
constexpr std::array<std::uint32_t, 11> kCoachConstants{
    54321u, 654321u, 7654321u, 87654321u, 987654321u, 98765432u, 9876543u, 987654u, 98765u, 9876u, 987u};
constexpr std::array<std::uint32_t, 4> kStaffConstants{12345u, 123456u, 1234567u, 12345678u};

void CopyText(char* buffer, std::size_t size, const char* text) {
    if (!buffer || size == 0) return;
    std::snprintf(buffer, size, "%s", text ? text : "");
}

// Whether the person has a running contract with his club.
bool HasActiveContract(const Person& person) {
    GameWorld* world = CurrentWorld();
    return world &&
           world->Contracts().FindActiveByClubAndHolder(person.GetClubRef(), person.GetRef()) != nullptr;
}

// The status line of the kinds whose text depends on the contract alone.
void ContractStatusText(const Person& person, std::int32_t withContract, char* buffer, std::size_t size) {
    CopyText(buffer, size, LanguageText(HasActiveContract(person) ? withContract : kNoContractText));
}

// The first context action: the user's club either already has this kind
// of staff (the chairman says so, once) or the person is offered the post.
void OfferPost(const Person& person, bool (*clubHasSuch)(const ClubRoster&, const Person&),
               std::int32_t vacancyId, bool clubArgument) {
    const ObjectRef clubRef = GetStaffServices().CurrentUserClub();
    if (!clubRef.IsClub()) return;
    const Club* club = refs::ToClub(clubRef);
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    GameWorld* world = CurrentWorld();
    if (!roster || !world) return;
    if (clubHasSuch(*roster, person)) {
        // A negative result means the Informer holds no such message yet, so the chairman doesn't
        // repeat himself. He is addressed through the index of his club.
        if (world->Informer().FindById(kStaffPostFull) < 0) {
            PostWorldMessage(ObjectRef(clubRef.index, ObjectType::kChairman), kStaffPostFull);
        }
        return;
    }
    if (clubArgument) {
        PostWorldMessage(person.GetRef(), vacancyId, {clubRef});
    } else {
        PostWorldMessage(person.GetRef(), vacancyId);
    }
}

bool HasMemberOfType(const ClubRoster& roster, std::uint8_t type) {
    return roster.CountMembers(type) > 0;
}

// upTo is the highest ability a row covers, so rows must rise and the first match wins.
struct WageBand {
    std::int32_t upTo;
    std::int32_t firstTeam;
    std::int32_t other;
};
constexpr WageBand kCoachWages[] = {
    {10, 15000, 10000},  {20, 20000, 15000},  {30, 25000, 17500},  {37, 30000, 20000},
    {45, 35000, 22000},  {50, 40000, 24000},  {55, 45000, 26000},  {60, 50000, 28000},
    {65, 60000, 30000},  {70, 70000, 35000},  {75, 80000, 40000},  {80, 90000, 45000},
    {85, 100000, 50000}, {90, 110000, 55000}, {95, 120000, 60000}, {100, 130000, 65000},
};

// Here the bound itself isn't covered: a row applies to abilities strictly greater than above.
// Rows must fall from the highest bound, since the first match is taken. A commercial manager of
// ability 90 misses the 90 row and gets 220000 from the 85 row.
struct AboveBand {
    std::int32_t above;
    std::int32_t wage;
};
constexpr AboveBand kCommercialWages[] = {
    {95, 260000}, {90, 240000}, {85, 220000}, {80, 200000}, {75, 180000},
    {70, 160000}, {65, 140000}, {60, 120000}, {55, 100000}, {50, 90000},
    {45, 80000},  {37, 70000},  {30, 60000},  {20, 50000},  {10, 40000},
};
constexpr std::int32_t kCommercialBottomWage = 30000;
constexpr AboveBand kScoutWages[] = {{90, 120000}, {75, 100000}, {60, 80000}, {45, 60000}, {30, 40000}};
constexpr std::int32_t kScoutBottomWage = 20000;

// A generator state made from a reference and a constant.
std::uint32_t RefSeed(ObjectRef ref, std::uint32_t constant) {
    // The type fills the top byte, so a coach and a scout with the same index get different seeds.
    return (static_cast<std::uint32_t>(ref.type) << 24) + ref.index + constant;
}

std::int32_t AttributeOf(const Person& person, std::int32_t n, const std::uint32_t* constants,
                         std::int32_t count) {
    if (n < 1 || n > count) return 0;
    return StaffAttributeValue(person.GetAbility(), person.GetRef().index, constants[n - 1]);
}

// A fresh person in the same slot: his own reference kept, reset, filled
// anew, active.
template <typename Staff>
void RegenerateInPlace(Staff& person) {
    const ObjectRef own = person.GetRef();
    person.Reset();
    person.Randomize();
    person.SetRef(own);
    person.SetActive(1);
}

}  // namespace

// --- Services ----------------------------------------------------------------

ObjectRef StaffServices::CurrentUserClub() const {
    const UserManager* user = CurrentUserManager();
    const ObjectRef club = user ? user->GetClubRef() : ObjectRef();
    // A reference that names no club, such as the {0, 15} left after a departure, is turned into
    // an empty one.
    return club.IsClub() ? club : ObjectRef();
}

bool StaffServices::HasUserManager() const {
    return !GetPlayerServices().CurrentUser().IsNull();
}

bool StaffServices::IsStaffApplicant(ObjectRef person) const {
    const UserManager* user = CurrentUserManager();
    return user && user->IsStaffApplicant(person);
}

void StaffServices::ClearAllCoachAssessments() {
    if (UserManager* user = CurrentUserManager()) user->ClearAllCoachAssessments();
}

void StaffServices::AddCoachAssessment(const CoachAssessment& assessment) {
    if (UserManager* user = CurrentUserManager()) user->AddCoachAssessment(&assessment);
}

bool StaffServices::IsShortlisted(ObjectRef player) const {
    const UserManager* user = CurrentUserManager();
    return user && user->FindInShortlist(player) >= 0;
}

void StaffServices::AddToShortlist(ObjectRef player) {
    if (UserManager* user = CurrentUserManager()) user->AddToShortlist(player);
}

void StaffServices::AddScoutReport(const ScoutReport& report) {
    if (UserManager* user = CurrentUserManager()) user->AddScoutReport(&report);
}

StaffServices& GetStaffServices() {
    return g_services ? *g_services : g_defaultServices;
}

void SetStaffServices(StaffServices* services) {
    g_services = services;
}

// --- Shared rules ------------------------------------------------------------

std::int32_t StaffMorale(ObjectRef person, std::int32_t question) {
    // Morale is the opposite of the opinion value: an opinion of 30 gives 70. Results above 100
    // are capped, and an opinion of 100 or more gives 1.
    const float m = 100.0f - GetPlayerServices().QuestionOpinion(person, question);
    if (m <= 0.0f) return 1;
    if (m > 100.0f) return 100;
    return static_cast<std::int32_t>(m);
}

std::int32_t StaffAttributeValue(std::int32_t ability, std::int32_t index, std::uint32_t constant) {
    const GameWorld* world = CurrentWorld();
    // Ability, world seed, index and constant are the whole input, so a person's attribute comes
    // out the same each time without being saved. Ability is part of the seed too: changing it by
    // 1 redraws the offset and doesn't merely shift the value.
    std::uint32_t seed = static_cast<std::uint32_t>(ability) + (world ? world->WorldSeed() : 0u) +
                         static_cast<std::uint32_t>(index) + constant;
    // Zero would keep the generator at zero for good, so a sum of 0 becomes 1. The mask limits the
    // state to 31 bits.
    seed = seed == 0 ? 1u : (seed & 0x7FFFFFFFu);
    const std::uint32_t s1 = MinStdStep(seed);
    // The first step gives a distance of 0 to 9, the parity of the second its sign. Ability 95
    // with distance 8 and an even second step gives 103, which is cut to 100.
    const std::int32_t d = static_cast<std::int32_t>(s1 % 10);
    const std::uint32_t s2 = MinStdStep(s1);
    std::int32_t value = (s2 % 2 == 0) ? ability + d : ability - d;
    if (value < 0) value = 0;
    if (value > 100) value = 100;
    return value;
}

void RandomizeStaffPerson(Person& person) {
    GameWorld* world = CurrentWorld();
    ObjectRef country;
    // About nineteen times in twenty the country is one of the main ones, otherwise it comes from
    // the world's table. Without a world that second case leaves the country empty.
    if (NextGlobalRandom() % 20 != 0) {
        country = ObjectRef(kMainCountries[NextGlobalRandom() % kMainCountries.size()], Country::kType);
    } else if (world) {
        if (const Country* drawn = world->Countries().GetRandomItem()) country = drawn->ref;
    }
    person.SetCountryRef(country);
    // Names are drawn for the person's country, so the country has to be set first.
    const ObjectRef own = person.GetCountryRef();
    const NamePools* pools = world ? &world->Names() : nullptr;
    const std::uint32_t firstSeed = NextGlobalRandom() + 987u;
    person.SetFirstNameId(pools ? pools->RandomFirstName(firstSeed, own) : 0);
    const std::uint32_t surnameSeed = NextGlobalRandom() + 543u;
    person.SetSurnameId(pools ? pools->RandomSurname(surnameSeed, own) : 0);
    // Gives 0 to 30 years, 0 to 11 months and 0 to 27 days. A draw of 10 years, 6 months and 3
    // days puts the birth 35 years, 6 months and 3 days back.
    const std::uint32_t years = NextGlobalRandom() % 31;
    const std::uint32_t months = NextGlobalRandom() % 12;
    const std::uint32_t days = NextGlobalRandom() % 28;
    person.SetBirthDate(CurrentGameMinutes() - years * kMinutesPerYear - months * kMinutesPerMonth -
                        days * kMinutesPerDay - kYoungestStaffMinutes);
    person.SetClub(ObjectRef());
    person.SetAbility(static_cast<std::int32_t>(NextGlobalRandom() % 100) + 1);
    person.SetBits9to11(0);
}

std::int32_t StaffDailyStep(Person& person, const GameClock& clock, std::int32_t mode,
                            void (*randomize)(Person&)) {
    // In mode 1 a person whose flag bit 1 is clear is passed over before anything is changed or
    // drawn.
    if (mode == 1 && person.GetFlagBit1() == 0) return 0;
    // Falls by 1 a week down to 0, for employed and unemployed alike, because it comes before the
    // club test.
    if (clock.IsNewWeek() && person.GetBits9to11() > 0) person.SetBits9to11(person.GetBits9to11() - 1);
    // A person who left a club keeps {0, 15}: that is no club.
    if (person.GetClubRef().IsClub()) return 0;
    // The draw is made for every unemployed person, whatever follows.
    if (NextGlobalRandom() % 100 != 0) return 0;
    StaffServices& services = GetStaffServices();
    // About one unemployed person in a hundred gets this far per call. An applicant the user may
    // be considering must not turn into somebody else, and without a user manager nobody is
    // replaced.
    if (!services.HasUserManager() || services.IsStaffApplicant(person.GetRef())) return 0;
    randomize(person);
    return 0;
}

// --- Coach -------------------------------------------------------------------

std::int32_t Coach::Reset() {
    Person::Reset();
    role = static_cast<std::int32_t>(NextGlobalRandom() % 4);
    return 0;
}

std::int32_t Coach::SetClub(const ObjectRef& club) {
    // When the first-team coach of the user's club is left without a club, the assessments go. The
    // test needs his present club, so it must run before Person::SetClub replaces it. A move
    // straight to another club doesn't clear them.
    if (!club.IsClub() && role == kFirstTeam) {
        StaffServices& services = GetStaffServices();
        const ObjectRef userClub = services.CurrentUserClub();
        if (services.HasUserManager() && !userClub.IsNull() && userClub == GetClubRef()) {
            services.ClearAllCoachAssessments();
        }
    }
    return Person::SetClub(club);
}

std::int32_t Coach::GetConfidence() const {
    return StaffMorale(GetRef(), role == kFirstTeam ? 5 : 3);
}

void Coach::GetStatusText(char* buffer, std::size_t size) const {
    std::int32_t id = kNoTextId;
    switch (role) {
        case kFirstTeam:
            id = 311;
            break;
        case kYouth:
            id = 313;
            break;
        case kGoalkeeping:
            id = 312;
            break;
        case kFitness:
            id = 310;
            break;
        default:
            break;
    }
    ContractStatusText(*this, id, buffer, size);
}

std::int32_t Coach::GetBaseWage() const {
    const std::int32_t ability = GetAbility();
    // Rows run upwards, so ability 72 stops at the 75 row: 80000 for a first-team coach, 40000 for
    // the rest. Above 100 there is no row and the result is 0.
    for (const WageBand& band : kCoachWages) {
        if (ability <= band.upTo) return role == kFirstTeam ? band.firstTeam : band.other;
    }
    return 0;
}

void Coach::Approach() {
    // Indexed by role, so its order must follow the role values; the range test below keeps the
    // read inside it.
    constexpr std::int32_t kVacancy[] = {473, 10, 437, 449};
    if (role < kFirstTeam || role > kFitness) return;
    // The post counts as taken only if a coach of the same role is on the roster. The cast holds
    // because OfferPost hands back the coach it was given. The lambda must not capture anything,
    // or it wouldn't convert to the function pointer OfferPost takes.
    auto sameRole = [](const ClubRoster& roster, const Person& person) {
        const std::int32_t wanted = static_cast<const Coach&>(person).role;
        GameWorld* world = CurrentWorld();
        for (ObjectRef member : roster.Members()) {
            if (member.type != ObjectType::kCoach || !world) continue;
            if (const Coach* coach = world->Coaches().GetItem(member.index); coach && coach->role == wanted) {
                return true;
            }
        }
        return false;
    };
    OfferPost(*this, sameRole, kVacancy[role], role >= kGoalkeeping);
}

void Coach::Talk() {
    std::int32_t id = 470;
    if (role == kYouth) id = 7;
    if (role == kGoalkeeping) id = 434;
    if (role == kFitness) id = 446;
    PostWorldMessage(GetRef(), id);
}

std::int32_t Coach::RoleNameId() const {
    switch (role) {
        case kFirstTeam:
            return 259;
        case kYouth:
            return 258;
        case kGoalkeeping:
            return 257;
        case kFitness:
            return 260;
        default:
            return 0;
    }
}

const char* Coach::RoleName() const {
    const std::int32_t id = RoleNameId();
    return id == 0 ? "" : LanguageText(id);
}

void Coach::ReportOnPlayer(ObjectRef player) const {
    const Player* found = refs::ToPlayer(player);
    const bool goalkeeper = found && found->GetPosition().Group() == kGroupGoalkeeper;
    PostWorldMessage(GetRef(), goalkeeper ? kCoachReportGoalkeeper : kCoachReportPlayer, {player}, player);
}

std::int32_t Coach::Attribute(std::int32_t n) const {
    return AttributeOf(*this, n, kCoachConstants.data(), kAttributes);
}

void Coach::Randomize() {
    RandomizeStaffPerson(*this);
    role = static_cast<std::int32_t>(NextGlobalRandom() % 4);
}

void Coach::Regenerate() {
    RegenerateInPlace(*this);
}

std::int32_t Coach::DailyUpdate(const GameClock& clock, std::int32_t mode) {
    // The wrapper turns the Person back into a Coach so that the replacement also gets a new role;
    // the shared function alone would leave the old one.
    return StaffDailyStep(*this, clock, mode,
                          [](Person& person) { static_cast<Coach&>(person).Randomize(); });
}

std::uint32_t Coach::Checksum() const {
    return Person::Checksum() + static_cast<std::uint32_t>(role);
}

namespace {

void WritePersonPrefix(const Person& person, ByteWriter& out) {
    PersonRecord record;
    person.SaveRecord(record);
    record.packed &= PersonRecord::kPersonBits;
    record.Write(out);
}

bool ReadPersonPrefix(Person& person, ByteReader& in, std::size_t recordSize) {
    // recordSize is the size of the kind's whole record, not of the common part, so a record cut
    // short is refused before any field is changed.
    if (!in.has(recordSize)) {
        in.fail();
        return false;
    }
    PersonRecord record;
    if (!record.Read(in)) return false;
    person.LoadRecord(record);
    return true;
}

}  // namespace

void Coach::WriteSaveRecord(ByteWriter& out) const {
    WritePersonPrefix(*this, out);
    out.i32(role);
}

bool Coach::ReadSaveRecord(ByteReader& in) {
    if (!ReadPersonPrefix(*this, in, kSaveRecordSize)) return false;
    // The value is taken as stored. Approach checks its range before using it as an index, and the
    // switches on role have a default.
    role = in.i32();
    return in.ok();
}

// --- Scout -------------------------------------------------------------------

void ScoutReport::Write(ByteWriter& out) const {
    player.WriteSlot(out);
    scout.WriteSlot(out);
    out.i32(price1);
    out.i32(price2);
    out.i32(rating);
    out.i32(squadAverage);
    out.i32(scoutAbility);
    for (std::int32_t v : valuesA) out.i32(v);
    for (std::int32_t v : valuesB) out.i32(v);
}

bool ScoutReport::Read(ByteReader& in) {
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    player = ObjectRef::ReadSlot(in);
    scout = ObjectRef::ReadSlot(in);
    price1 = in.i32();
    price2 = in.i32();
    rating = in.i32();
    squadAverage = in.i32();
    scoutAbility = in.i32();
    for (std::int32_t& v : valuesA) v = in.i32();
    for (std::int32_t& v : valuesB) v = in.i32();
    return in.ok();
}

void Scout::ClearAssignment() {
    // found, report and scoutFlags are left alone, so a finished watch doesn't lose its results. A
    // start of 0 marks that no timed task is running, and the daily steps then do nothing.
    state = kIdle;
    player = ObjectRef();
    country = ObjectRef();
    club = ObjectRef();
    minAge = kDefaultMinAge;
    maxAge = kDefaultMaxAge;
    positionFilter = 0;
    sideFilter = 0;
    start = 0;
}

void Scout::ClearScouting() {
    ClearAssignment();
    found.clear();
    report.Clear();
    scoutFlags = 0;
}

std::int32_t Scout::Reset() {
    ClearScouting();
    return 0;
}

std::int32_t Scout::SetClub(const ObjectRef& newClub) {
    // Must come before Person::SetClub, while the old club is still known. Setting the same club
    // again keeps the current task.
    if (!(newClub == GetClubRef())) ClearAssignment();
    return Person::SetClub(newClub);
}

std::int32_t Scout::GetConfidence() const {
    return StaffMorale(GetRef(), 2);
}

void Scout::GetStatusText(char* buffer, std::size_t size) const {
    // The contract is tested first: without one, a scout shows that text even if a task is set.
    if (!HasActiveContract(*this)) return CopyText(buffer, size, LanguageText(kNoContractText));
    if (state == kIdle) return CopyText(buffer, size, LanguageText(kScoutIdleText));
    if (state != kSearchCountry && state != kWatchPlayer && state != kWatchClub) {
        return CopyText(buffer, size, LanguageText(kNoTextId));
    }
    char target[128] = {};
    if (state == kWatchPlayer) {
        if (const Player* watched = refs::ToPlayer(player)) watched->GetShortName(target, sizeof(target));
    } else {
        refs::GetName(state == kSearchCountry ? country : club, target, sizeof(target));
    }
    if (!buffer || size == 0) return;
    std::snprintf(buffer, size, "%s %s", LanguageText(kScoutBusyText), target);
}

std::int32_t Scout::GetBaseWage() const {
    const std::int32_t ability = GetAbility();
    std::int32_t base = kScoutBottomWage;
    for (const AboveBand& band : kScoutWages) {
        if (ability > band.above) {
            base = band.wage;
            break;
        }
    }
    const std::int32_t extra = ability > 75 ? 30000 : 20000;
    MinStdRandom generator(RefSeed(GetRef(), 5437u));
    // The shift leaves 19 bits, 0 to 524287, so with 1 added f lies above 0 and at most at 1. For
    // ability 80 the base is 100000 and extra 30000; an f of 0.55 gives 116500, cut to 116000.
    const float f = static_cast<float>((generator.Next() >> 12) + 1) / 524288.0f;
    const float wage = static_cast<float>(base) + static_cast<float>(extra) * f;
    return static_cast<std::int32_t>(wage) / 1000 * 1000;
}

std::int32_t Scout::GetAskingWage(ObjectRef offering) const {
    const std::int32_t wage = GetBaseWage();
    const Club* club = refs::ToClub(offering);
    if (!offering.IsClub() || !club) return wage;
    MinStdRandom generator(RefSeed(GetRef(), 1978u));
    const std::int64_t r = generator.Next();
    // A club far below his ability would make the divisor 0 or negative.
    std::int64_t divisor = static_cast<std::int64_t>(club->TeamStrength()) - GetAbility() + 80;
    if (divisor < 1) divisor = 1;
    // A club as strong as his ability pays the plain wage, a stronger one less, a weaker one more.
    // For 100000 and ability 70, strength 90 gives a divisor of 100 and 80000; strength 50 gives
    // 60 and 133333.
    const std::int64_t scaled = static_cast<std::int64_t>(wage) * 80 / divisor;
    // Up to 25 thousand is added on top, fixed by his reference, so asking twice gives the same
    // figure. With 133333 and a remainder of 4 the result is 137000.
    return static_cast<std::int32_t>((scaled / 1000 + r % 26) * 1000);
}

void Scout::Approach() {
    auto fiveScouts = [](const ClubRoster& roster, const Person&) {
        // Five scouts make the post full, where one physio, one commercial manager or one coach of
        // the same role is enough.
        return roster.CountMembers(ObjectType::kScout) == 5;
    };
    OfferPost(*this, fiveScouts, msgid::kScoutAvailable, true);
}

void Scout::Talk() {
    PostWorldMessage(GetRef(), msgid::kScoutContract);
}

std::int32_t Scout::Attribute(std::int32_t n) const {
    return AttributeOf(*this, n, kStaffConstants.data(), kAttributes);
}

void Scout::Randomize() {
    // A new person must not inherit the tasks, finds or report of the one he replaces.
    ClearScouting();
    RandomizeStaffPerson(*this);
    start = 0;
    scoutFlags = 0;
    SetActive(1);
}

void Scout::WriteSaveRecord(ByteWriter& out) const {
    WritePersonPrefix(*this, out);
    out.i32(state);
    for (ObjectRef ref : {player, country, club}) {
        ref.WriteSlot(out);
    }
    out.i32(minAge);
    out.i32(maxAge);
    out.i32(positionFilter);
    out.i32(sideFilter);
    out.u32(start);
    // The record has a fixed number of slots: finds beyond it, at the end of the list, are not
    // saved, and free slots are filled with empty references.
    const std::size_t kept = found.size() < kFoundRecordSlots ? found.size() : kFoundRecordSlots;
    for (std::size_t i = 0; i < kFoundRecordSlots; ++i) {
        const ObjectRef ref = i < kept ? found[i] : ObjectRef();
        ref.WriteSlot(out);
    }
    out.u32(static_cast<std::uint32_t>(kept));
    out.u32(kRecordConstant);
    out.u8(scoutFlags);
    out.zeros(3);
    report.Write(out);
}

bool Scout::ReadSaveRecord(ByteReader& in) {
    if (!ReadPersonPrefix(*this, in, kSaveRecordSize)) return false;
    state = in.i32();
    for (ObjectRef* ref : {&player, &country, &club}) {
        *ref = ObjectRef::ReadSlot(in);
    }
    minAge = in.i32();
    maxAge = in.i32();
    positionFilter = in.i32();
    sideFilter = in.i32();
    start = in.u32();
    std::array<ObjectRef, kFoundRecordSlots> slots{};
    for (ObjectRef& ref : slots) {
        ref = ObjectRef::ReadSlot(in);
    }
    const std::uint32_t count = in.u32();
    in.skip(4);  // the record constant
    scoutFlags = in.u8();
    in.skip(3);
    // count is tested before it serves as an offset into slots. On failure here found keeps its
    // old content, while the fields above have already been replaced.
    if (!report.Read(in) || count > kFoundRecordSlots) return false;
    found.assign(slots.begin(), slots.begin() + count);
    return in.ok();
}

// --- Physio and commercial manager -------------------------------------------

std::int32_t Physio::GetConfidence() const {
    return StaffMorale(GetRef(), 3);
}

void Physio::GetStatusText(char* buffer, std::size_t size) const {
    ContractStatusText(*this, kPhysioText, buffer, size);
}

void Physio::Approach() {
    OfferPost(
        *this,
        [](const ClubRoster& roster, const Person&) { return HasMemberOfType(roster, ObjectType::kPhysio); },
        398, false);
}

void Physio::Talk() {
    PostWorldMessage(GetRef(), msgid::kPhysioContract);
}

std::int32_t Physio::Attribute(std::int32_t n) const {
    return AttributeOf(*this, n, kStaffConstants.data(), kAttributes);
}

void Physio::Regenerate() {
    RegenerateInPlace(*this);
}

std::int32_t Physio::DailyUpdate(const GameClock& clock, std::int32_t mode) {
    // There is no role to draw for a physio, so the shared function is passed as it is.
    return StaffDailyStep(*this, clock, mode, &RandomizeStaffPerson);
}

void Physio::WriteSaveRecord(ByteWriter& out) const {
    WritePersonPrefix(*this, out);
}

bool Physio::ReadSaveRecord(ByteReader& in) {
    // The record is the common person part alone, so nothing is read after it.
    return ReadPersonPrefix(*this, in, kSaveRecordSize);
}

std::int32_t CommercialManager::GetConfidence() const {
    return StaffMorale(GetRef(), 3);
}

void CommercialManager::GetStatusText(char* buffer, std::size_t size) const {
    ContractStatusText(*this, kCommercialText, buffer, size);
}

std::int32_t CommercialManager::GetBaseWage() const {
    const std::int32_t ability = GetAbility();
    // Ability 60 isn't above 60, so the 55 row applies and the wage is 100000. At 10 or below no
    // row fits.
    for (const AboveBand& band : kCommercialWages) {
        if (ability > band.above) return band.wage;
    }
    return kCommercialBottomWage;
}

void CommercialManager::Approach() {
    OfferPost(
        *this,
        [](const ClubRoster& roster, const Person&) {
            return HasMemberOfType(roster, ObjectType::kCommercialManager);
        },
        467, false);
}

void CommercialManager::Talk() {
    PostWorldMessage(GetRef(), msgid::kCoachContract);
}

std::int32_t CommercialManager::Attribute(std::int32_t n) const {
    return AttributeOf(*this, n, kStaffConstants.data(), kAttributes);
}

void CommercialManager::Regenerate() {
    // Unlike the daily replacement, this also resets him and marks him active.
    RegenerateInPlace(*this);
}

std::int32_t CommercialManager::DailyUpdate(const GameClock& clock, std::int32_t mode) {
    return StaffDailyStep(*this, clock, mode, &RandomizeStaffPerson);
}

void CommercialManager::WriteSaveRecord(ByteWriter& out) const {
    WritePersonPrefix(*this, out);
}

bool CommercialManager::ReadSaveRecord(ByteReader& in) {
    return ReadPersonPrefix(*this, in, kSaveRecordSize);
}

}  // namespace varnok
