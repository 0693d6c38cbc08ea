/*
 * Moves managers between packed file records, save records and live state, and ties each one to
 * his club's tactic and team sheet. LoadRecord takes the fields that ManagerFileRecord::Read has
 * unpacked. SetClub stores the club and then hands it the preferred tactic through GiveClubTactic,
 * which ReadSaveRecord also does for computer clubs; PrepareTeamSheet selects a team with the same
 * tactic. Surnames pass through RotateVowels, whose single static buffer holds only the latest
 * result.
 */
#include "people/manager.h"

#include <cstdio>
#include <cstring>

#include "base/byte_io.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

// Takes 16 bytes: three packed words, two skipped bytes, country and ability. The length is
// checked first, so short input leaves the fields as they were.
bool ManagerFileRecord::Read(ByteReader& in) {
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    birthDate = in.u32() & 0x7FFFFFFFu;
    // The low 5 bits are the tactic and the next 16 the first name: 0xC83 is 3203 = 100 * 32 + 3,
    // so tactic 3 and name 100.
    const std::uint32_t second = in.u32();
    tactic = static_cast<std::uint8_t>(second & 0x1Fu);
    firstNameId = static_cast<std::uint16_t>((second >> 5) & 0xFFFFu);
    const std::uint32_t third = in.u32();
    index = static_cast<std::uint16_t>(third & 0xFFFu);
    surnameId = static_cast<std::uint16_t>((third >> 12) & 0xFFFFu);
    in.skip(2);
    country = in.u8();
    ability = static_cast<std::uint8_t>(in.u8() & 0x7Fu);
    return in.ok();
}

// Mirrors Read, with zeros for the bits Read drops. The index is cut to 12 bits, so 4096 would be
// written as 0, which LoadRecord refuses.
void ManagerFileRecord::Write(ByteWriter& out) const {
    out.u32(birthDate & 0x7FFFFFFFu);
    out.u32((tactic & 0x1Fu) | (static_cast<std::uint32_t>(firstNameId) << 5));
    out.u32((index & 0xFFFu) | (static_cast<std::uint32_t>(surnameId) << 12));
    out.u16(0);
    out.u8(country);
    out.u8(static_cast<std::uint8_t>(ability & 0x7Fu));
}

// An ability of 0 stands for not yet set; SetClub fills it from the first club it can resolve.
Manager::Manager() {
    preferredTactic = ObjectRef(0, ObjectType::kTactic);
    SetAbility(0);
}

Manager::~Manager() = default;

std::int32_t Manager::LoadRecord(const ManagerFileRecord* record) {
    if (!record || record->index == 0) return 0;
    SetRef(ObjectRef(record->index, ObjectType::kComputerManager));
    SetBirthDate(record->birthDate);
    SetFirstNameId(record->firstNameId);
    SetSurnameId(record->surnameId);
    SetCountryRef(ObjectRef(record->country, ObjectType::kCountry));
    SetAbility(record->ability & 0x7F);
    // A record without a tactic gets tactic 1, so a loaded manager does not keep the constructor's
    // index 0.
    preferredTactic = ObjectRef(record->tactic == 0 ? 1 : record->tactic, ObjectType::kTactic);
    SetActive(1);
    return 1;
}

// Clears only the past figures and changes; the current reputation and its baseline stay.
std::int32_t Manager::ResetHistory() {
    seasonChange = 0;
    lastSeasonReputation = 0;
    monthChange = 0;
    lastMonthReputation = 0;
    return 1;
}

// The text is valid only until the next RotateVowels call, for this manager or another, so copy it
// to keep it.
const char* Manager::GetSurname() const {
    return RotateVowels(Person::GetSurname());
}

void Manager::GetFullName(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return;
    // The rotated surname lives in the shared buffer: copy it before the
    // first name is fetched.
    char surname[256];
    std::snprintf(surname, sizeof(surname), "%s", GetSurname());
    std::snprintf(buffer, size, "%s %s", GetFirstName(), surname);
}

std::int32_t Manager::GetAbilityBand() const {
    const std::int32_t ability = GetAbility();
    // Each limit belongs to the band above it: 14 is band 1, 15 is band 2, and 80 is already band
    // 6.
    if (ability < 15) return 1;
    if (ability < 30) return 2;
    if (ability < 45) return 3;
    if (ability < 60) return 4;
    if (ability < 80) return 5;
    return 6;
}

std::int32_t Manager::SetClub(const ObjectRef& club) {
    if (GetAbility() == 0 && !club.IsNull()) {
        if (const Club* found = refs::ToClub(club)) SetAbility(found->TeamStrength() & 0x7F);
    }
    // A null or non-club reference skips this block and leaves the baseline and the tactic alone.
    if (club.type == ObjectType::kClub && club.index != 0) {
        reputationBaseline = reputation;
        Person::SetClub(club);
        // Has to follow Person::SetClub, because it finds the club through GetClubRef.
        GiveClubTactic();
        return GetClubRef().index;
    }
    return Person::SetClub(club);
}

// Const because it changes the club and its sheet, not the manager. Without a world the sheet's
// tactic becomes null, while the club still gets the reference.
void Manager::GiveClubTactic() const {
    Club* club = refs::ToClub(GetClubRef());
    if (!club) return;
    GameWorld* world = CurrentWorld();
    if (TeamSheet* sheet = club->GetTeamSheet()) {
        sheet->club = club->m_ref;
        sheet->tactic = world ? world->Tactics().GetTactic(preferredTactic.index) : nullptr;
        sheet->changed = 1;
    }
    club->SetTactic(preferredTactic);
}

// The club's sheet keeps its old tactic until GiveClubTactic runs again.
void Manager::SetPreferredTactic(ObjectRef tactic) {
    preferredTactic = tactic;
    SetFlagBit1(1);
}

// The sum wraps as unsigned arithmetic, so a figure of -3 simply lowers it by 3. The awards and
// the match record are not added here.
std::uint32_t Manager::Checksum() const {
    std::uint32_t sum = Person::Checksum();
    sum += static_cast<std::uint32_t>(GetAbility());
    sum += managerFlags & 1u;
    sum += preferredTactic.index;
    const std::int32_t figures[] = {draws,       losses,
                                    wins,        reputationBaseline,
                                    expectation, reputation,
                                    salary,      lastMonthReputation,
                                    monthChange, lastSeasonReputation,
                                    seasonChange};
    for (std::int32_t value : figures) sum += static_cast<std::uint32_t>(value);
    return sum;
}

TeamSheet* Manager::GetClubTeamSheet() const {
    const ObjectRef club = GetClubRef();
    if (club.type != ObjectType::kClub || club.index == 0) return nullptr;
    Club* found = refs::ToClub(club);
    return found ? found->GetTeamSheet() : nullptr;
}

TeamSheet* Manager::PrepareTeamSheet(ObjectRef competition) const {
    GameWorld* world = CurrentWorld();
    Tactic* tactic = world ? world->Tactics().GetTactic(preferredTactic.index) : nullptr;
    TeamSheet* sheet = GetClubTeamSheet();
    if (!tactic || !sheet) return nullptr;
    // A sheet that already has active starters and needs no new selection for this competition is
    // returned unchanged, which keeps the existing choice of players.
    if (sheet->CountActiveStarters() != 0 && !sheet->NeedsSelection(competition)) return sheet;
    return sheet->AutoSelect(tactic, TeamSheet::kSubstitutesUsed, competition) ? sheet : nullptr;
}

// ReadSaveRecord takes the fields back purely by position, so any change of order or width has to
// be made in both methods.
void Manager::WriteSaveRecord(ByteWriter& out) const {
    PersonRecord person;
    SaveRecord(person);
    person.packed &= PersonRecord::kPersonBits;
    person.Write(out);
    for (const auto& row : matchRecord) {
        for (std::int32_t value : row) out.i32(value);
    }
    out.i32(awards);
    out.i32(seasonChange);
    out.i32(lastSeasonReputation);
    out.i32(monthChange);
    out.i32(lastMonthReputation);
    out.i32(salary);
    out.i32(reputation);
    out.i32(expectation);
    out.i32(reputationBaseline);
    out.i32(wins);
    out.i32(losses);
    out.i32(draws);
    preferredTactic.WriteSlot(out);
    // The flag byte and three zeros fill four bytes; the reader skips the same three.
    out.u8(managerFlags & 1u);
    out.zeros(3);
}

// The fields are overwritten as they are read, so after a false result that comes later than the
// length check the manager already holds loaded values and must not be used as if unchanged.
bool Manager::ReadSaveRecord(ByteReader& in) {
    if (!in.has(kSaveRecordSize)) {
        in.fail();
        return false;
    }
    PersonRecord person;
    person.Read(in);
    Person::LoadRecord(person);
    for (auto& row : matchRecord) {
        for (std::int32_t& value : row) value = in.i32();
    }
    awards = in.i32();
    seasonChange = in.i32();
    lastSeasonReputation = in.i32();
    monthChange = in.i32();
    lastMonthReputation = in.i32();
    salary = in.i32();
    reputation = in.i32();
    expectation = in.i32();
    reputationBaseline = in.i32();
    wins = in.i32();
    losses = in.i32();
    draws = in.i32();
    preferredTactic = ObjectRef::ReadSlot(in);
    managerFlags = static_cast<std::uint8_t>(in.u8() & 1u);
    in.skip(3);
    // The range check comes before the tactic is handed over, so a rejected record does not alter
    // the club.
    if (!in.ok() || !FiguresInRange()) return false;
    // A computer club plays its manager's tactic.
    if (const Club* club = refs::ToClub(GetClubRef()); club && !club->IsHumanManaged()) GiveClubTactic();
    return in.ok();
}

// Limits are inclusive. Counts may not be negative, while reputations and their changes may go
// equally far either way.
bool Manager::FiguresInRange() const {
    const auto within = [](std::int32_t value, std::int32_t low, std::int32_t high) {
        return value >= low && value <= high;
    };
    for (const auto& row : matchRecord) {
        for (std::int32_t count : row) {
            if (!within(count, 0, kMaxCareerCount)) return false;
        }
    }
    for (std::int32_t count : {awards, wins, losses, draws}) {
        if (!within(count, 0, kMaxCareerCount)) return false;
    }
    for (std::int32_t figure :
         {reputation, reputationBaseline, expectation, lastMonthReputation, lastSeasonReputation}) {
        if (!within(figure, -kReputationLimit, kReputationLimit)) return false;
    }
    for (std::int32_t change : {monthChange, seasonChange}) {
        if (!within(change, -kReputationChangeLimit, kReputationChangeLimit)) return false;
    }
    return true;
}

// Shifts each lowercase vowel one step along a, e, i, o, u and back to a, so "baker" becomes
// "bekir"; capitals stay. The buffer is emptied before the text is read, so passing in an earlier
// result gives an empty string.
const char* RotateVowels(const char* text) {
    static char buffer[256];
    buffer[0] = '\0';
    if (!text) return buffer;
    std::size_t i = 0;
    // Stops after 255 characters to leave room for the terminator; longer text is cut.
    for (; text[i] != '\0' && i < sizeof(buffer) - 1; ++i) {
        char c = text[i];
        switch (c) {
            case 'a':
                c = 'e';
                break;
            case 'e':
                c = 'i';
                break;
            case 'i':
                c = 'o';
                break;
            case 'o':
                c = 'u';
                break;
            case 'u':
                c = 'a';
                break;
            default:
                break;
        }
        buffer[i] = c;
    }
    buffer[i] = '\0';
    return buffer;
}

}  // namespace varnok
