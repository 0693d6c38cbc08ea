#pragma once
// The human player outside the world: his typed names and nationality, his
// user reference once he exists and the club whose job he holds. The
// new-game screens fill it; the new game creates the user from it and puts
// him in his first job; conversation actions move him to another club, sack
// him or let him resign through it. Saved as the one-record chunk
// "LOG_USER" (148 bytes).

#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"
#include "people/user_name_entry.h"

namespace varnok {

class ManagerContract;
class SaveImage;

struct LoggedUser {
    static constexpr std::size_t kRecordSize = 148;
    static constexpr const char* kChunkName = "LOG_USER";
    // The loader's answer for a chunk that does not hold exactly one record.
    static constexpr std::int32_t kBadRecordCount = 20;

    std::uint8_t flag = 0;  // bit 0, copied with the record
    ObjectRef userRef;
    ObjectRef countryRef;
    ObjectRef thirdRef;
    ObjectRef clubRef;
    UserNameField firstName = {};
    UserNameField surname = {};
    // Cleared at construction and each new game; not saved.
    std::uint32_t trailingWord = 0;

    // Clears the flag and the four references (not the names).
    void Reset();
    // Reset, and the trailing word cleared: the new game's start.
    void ResetForNewGame();
    void SetFirstName(const char* text) { SetUserNameField(firstName, text); }
    void SetSurname(const char* text) { SetUserNameField(surname, text); }
    void SetFullName(const char* text) { SetUserFullName(firstName, surname, text); }

    // The name a manager who typed none plays under.
    static constexpr const char* kDefaultFirstName = "New";
    static constexpr const char* kDefaultSurname = "Manager";
    // Empties both names.
    void ClearNames();
    // True when neither name holds anything but blanks.
    bool HasNoName() const;
    // With no name typed (both names blank) both take the default name; a
    // typed name is kept. The game's new-game steps call it before the user
    // is made.
    void TakeDefaultNameIfNone();

    // Creates the user (current, no club) from the names (an empty one
    // becomes " ") and the country: 1, or 0 without a world, a free slot or
    // when refused.
    std::int32_t CreateUserManager();
    // Makes the user the club's manager with the contract offered to him;
    // nothing for a null contract, a type byte of 0 or his own club.
    void TakeClubJob(ObjectRef club, const ManagerContract* contract);
    // Ends the job as a dismissal (not while "User Sackings" is off).
    void Sack();
    // Ends the job of his own accord.
    void Resign();
    // The manager the user reference stands for joins `club` at once (his
    // own SetClub); nothing without such a manager.
    void MoveToClub(ObjectRef club);

    // The 148-byte record.
    void WriteRecord(std::uint8_t (&bytes)[kRecordSize]) const;
    // Takes a 148-byte record; each name is cut at its field's last byte.
    void ReadRecord(const std::uint8_t (&bytes)[kRecordSize]);
};

LoggedUser& GetLoggedUser();

// The new game's user: a three-year contract at 100,000 a year for club 1
// (or the given club), the user created and put in the job. 1 when he was
// created; with club index 0 he is created without a job.
std::int32_t StartLoggedUserCareer(ObjectRef club);

std::int32_t SaveLoggedUserChunk(SaveImage& image);
std::int32_t LoadLoggedUserChunk(SaveImage& image);

}  // namespace varnok
