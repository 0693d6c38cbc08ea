/*
 * Carries the human player from the new-game set-up through his jobs and in and out of the save
 * image, using the single LoggedUser that GetLoggedUser hands out. StartLoggedUserCareer drafts
 * the first contract, has CreateUserManager turn names and country into a world user, then gives
 * the contract to TakeClubJob, which puts him in the club's roster. The user has to exist before
 * he takes a job, because contract and roster both refer to him by userRef. Saving and loading
 * move him as one fixed-size record, whose field order WriteRecord and ReadRecord must share.
 */
#include "world/logged_user.h"

#include <cstring>
#include <memory>

#include "base/byte_io.h"
#include "base/core_flags.h"
#include "base/time_units.h"
#include "economy/contract_list.h"
#include "economy/manager_contract.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_chunks.h"
#include "world/save_image.h"
#include "world/user_table.h"

namespace varnok {

namespace {

constexpr std::int32_t kNewJobAbility = 50;
// The new game's contract: 100,000 a year for three 365-day years with
// bonuses of 5,000, 5,000 and 1,000.
constexpr std::int32_t kFirstSalary = 100000;
// With 365-day years this is 3 x 525,600 = 1,576,800 minutes, which is added to the clock's
// minutes for the contract's end.
constexpr std::uint32_t kFirstContractLength = 3u * kMinutesPerYear;
constexpr std::int32_t kFirstBonuses[3] = {5000, 5000, 1000};

// At most the field size less one is copied, so the zeros hold at least one terminator and
// leftover bytes behind a shorter name never reach the save.
void WriteNameField(ByteWriter& out, const UserNameField& field) {
    const std::size_t length = strnlen(field, kUserNameFieldSize - 1);
    out.bytes(field, length);
    out.zeros(kUserNameFieldSize - length);
}

void ReadNameField(ByteReader& in, UserNameField& field) {
    std::memset(field, 0, sizeof(field));
    in.bytes(field, kUserNameFieldSize);
    // A stored name that fills the whole field would otherwise have no end for later string reads.
    field[kUserNameFieldSize - 1] = '\0';
}

// A user's name field from a typed name: cut to the field, a single blank
// for an empty name.
void CopyName(char (&to)[UserManager::kNameSize], const UserNameField& from) {
    const std::size_t length = strnlen(from, UserManager::kNameSize - 1);
    std::memset(to, 0, sizeof(to));
    if (length == 0) {
        to[0] = ' ';
        return;
    }
    std::memcpy(to, from, length);
}

ClubRoster* RosterOf(ObjectRef club) {
    Club* found = club.IsClub() ? refs::ToClub(club) : nullptr;
    return found ? found->GetRoster() : nullptr;
}

}  // namespace

// The names stay but countryRef goes, so the country has to be set after the reset and before
// CreateUserManager copies it.
void LoggedUser::Reset() {
    flag = 0;
    userRef = ObjectRef();
    countryRef = ObjectRef();
    thirdRef = ObjectRef();
    clubRef = ObjectRef();
}

void LoggedUser::ResetForNewGame() {
    Reset();
    trailingWord = 0;
}

void LoggedUser::ClearNames() {
    firstName[0] = '\0';
    surname[0] = '\0';
}

bool LoggedUser::HasNoName() const {
    for (const UserNameField* field : {&firstName, &surname}) {
        for (std::size_t i = 0; i < kUserNameFieldSize && (*field)[i] != '\0'; ++i) {
            // Only the space character counts as blank, and one other character in either field
            // settles the answer.
            if ((*field)[i] != ' ') return false;
        }
    }
    return true;
}

void LoggedUser::TakeDefaultNameIfNone() {
    if (!HasNoName()) return;
    SetFirstName(kDefaultFirstName);
    SetSurname(kDefaultSurname);
}

// userRef changes only when AddUser returns a non-null reference, so a refused creation leaves the
// former one in place.
std::int32_t LoggedUser::CreateUserManager() {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    UserNameRecord record;
    CopyName(record.firstName, firstName);
    CopyName(record.surname, surname);
    record.country = countryRef;
    const ObjectRef ref = world->Users().AddUser(record, true);
    if (ref.IsNull()) return 0;
    userRef = ref;
    return 1;
}

void LoggedUser::TakeClubJob(ObjectRef club, const ManagerContract* contract) {
    if (!contract || club.type == 0) return;
    UserManager* user = CurrentUserManager();
    // Going on for his own club would add a second contract for the job he already has.
    if (user && user->GetClubRef() == club) return;
    ClubRoster* roster = RosterOf(club);
    if (!roster) return;
    const ObjectRef manager = roster->GetManager();
    if (!manager.IsNull()) roster->RemoveMember(manager);
    // clubRef still names the old club here. It is overwritten near the end because this removal
    // depends on it.
    if (clubRef.type != 0 && clubRef.index != 0) {
        if (ClubRoster* old = RosterOf(clubRef)) old->RemoveMember(userRef);
    }
    // The contract offered to him becomes his employment contract.
    if (GameWorld* world = CurrentWorld()) {
        // The offer is copied because it stays the caller's: StartLoggedUserCareer passes a local
        // one. Holder and club are set here whatever the offer held.
        auto employment = std::make_unique<ManagerContract>();
        employment->CopyFrom(*contract);
        employment->holder = userRef;
        employment->club = club;
        world->Contracts().Add(std::move(employment));
    }
    roster->AddMember(userRef);
    if (!user) return;
    Club* joined = refs::ToClub(club);
    if (GameWorld* world = CurrentWorld(); world && joined && joined->GetTeamSheet()) {
        joined->GetTeamSheet()->tactic = world->Tactics().GetTactic(kDefaultClubTactic);
    }
    clubRef = club;
    user->SetAbility(kNewJobAbility);
}

void LoggedUser::Sack() {
    if (GetCoreFlags().m_user_sackings != 0) return;
    if (clubRef.type != ObjectType::kClub || clubRef.index == 0) return;
    // The reference is emptied before OnSacked runs, so the logged user already shows no club by
    // then. Resign keeps the same order.
    clubRef = ObjectRef();
    if (UserManager* user = CurrentUserManager()) user->OnSacked();
}

void LoggedUser::Resign() {
    if (clubRef.type != ObjectType::kClub || clubRef.index == 0) return;
    clubRef = ObjectRef();
    if (UserManager* user = CurrentUserManager()) user->Resign();
}

void LoggedUser::MoveToClub(ObjectRef club) {
    if (Manager* manager = refs::GetManager(userRef)) manager->SetClub(club);
}

void LoggedUser::WriteRecord(std::uint8_t (&bytes)[kRecordSize]) const {
    ByteWriter out;
    out.u8(flag & 1u);
    out.u8(0);
    userRef.WriteSlot(out);
    countryRef.WriteSlot(out);
    thirdRef.WriteSlot(out);
    clubRef.WriteSlot(out);
    WriteNameField(out, firstName);
    WriteNameField(out, surname);
    // Exactly kRecordSize bytes are taken, so the fields written above have to add up to 148.
    std::memcpy(bytes, out.data().data(), kRecordSize);
}

void LoggedUser::ReadRecord(const std::uint8_t (&bytes)[kRecordSize]) {
    ByteReader in(bytes, kRecordSize);
    flag = in.u8() & 1u;
    in.skip(1);
    userRef = ObjectRef::ReadSlot(in);
    countryRef = ObjectRef::ReadSlot(in);
    thirdRef = ObjectRef::ReadSlot(in);
    clubRef = ObjectRef::ReadSlot(in);
    ReadNameField(in, firstName);
    ReadNameField(in, surname);
}

LoggedUser& GetLoggedUser() {
    static LoggedUser user;
    return user;
}

std::int32_t StartLoggedUserCareer(ObjectRef club) {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    LoggedUser& logged = GetLoggedUser();
    ManagerContract contract;
    // The holder is left empty because the user does not exist yet; it is filled in once
    // CreateUserManager has succeeded.
    contract.Init(kFirstSalary, world->Clock().GetMinutes() + kFirstContractLength, ObjectRef(), club);
    for (std::int32_t i = 0; i < 3; ++i) contract.SetBonus(i + 1, kFirstBonuses[i]);
    if (!logged.CreateUserManager()) return 0;
    contract.holder = logged.userRef;
    if (club.index != 0) logged.TakeClubJob(club, &contract);
    return 1;
}

std::int32_t SaveLoggedUserChunk(SaveImage& image) {
    std::int32_t result =
        image.BeginChunk(LoggedUser::kChunkName, static_cast<std::int32_t>(LoggedUser::kRecordSize), 1, 1);
    if (result != SaveImage::kOk) return result;
    std::uint8_t bytes[LoggedUser::kRecordSize] = {};
    GetLoggedUser().WriteRecord(bytes);
    return image.Write(bytes, static_cast<std::int32_t>(sizeof(bytes)));
}

std::int32_t LoadLoggedUserChunk(SaveImage& image) {
    std::int32_t result =
        image.FindChunk(LoggedUser::kChunkName, static_cast<std::int32_t>(LoggedUser::kRecordSize));
    if (result != SaveImage::kOk) return result;
    if (image.LastHeader().count != 1) return LoggedUser::kBadRecordCount;
    std::uint8_t bytes[LoggedUser::kRecordSize] = {};
    result = image.Read(bytes, static_cast<std::int32_t>(sizeof(bytes)));
    if (result != SaveImage::kOk) return result;
    // The logged user is touched only after the whole record has been read, so an earlier failure
    // leaves him as he was.
    GetLoggedUser().ReadRecord(bytes);
    return SaveImage::kOk;
}

}  // namespace varnok
