#pragma once
// The base class of every person of the game world: players, the human
// user's manager, computer managers, coaches, scouts, physios and commercial
// managers. A person holds what all of them share (own reference, name ids,
// birth date, nationality, club, an active bit, a 7-bit ability and a 3-bit
// negotiation counter) and answers the operations through which screens,
// contracts and transfers treat any person alike. Persons name other world
// objects only by ObjectRef and resolve them through the current world.
//
// Texts come from the current world's string tables; an operation that finds
// no world or no text answers an empty text (never null).

#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_date.h"
#include "base/packed_field.h"

namespace varnok {

class Contract;

class ByteReader;
template <std::size_t N>
class RecordReader;
class ByteWriter;

// The short name every screen shows a person by, "F surname": the first
// letter of the first name, a blank and the surname; the surname alone when
// the first name is empty (null reads as empty). Cut to fit, always
// terminated; nothing is written into a null or empty buffer.
void FormatShortName(char* buffer, std::size_t size, const char* first, const char* surname);

// The first 28 bytes of every person's save record (players, staff and
// managers), little-endian:
//    0 u16 own reference index    2 u8 own reference type   3 u8 not written
//    4 u16 first-name id          6 u16 surname id
//    8 u32 birth date (minutes)
//   12 u16 country index         14 u8 country type        15 u8 not written
//   16 u16 club index            18 u8 club type           19 u8 not written
//   20 u32 marker, written as 1234 and never checked
//   24 u32 bit 0 active, bit 1 flag bit 1, bits 2-4 negotiation counter,
//          bits 5-11 ability; the other bits belong to the record's owner
struct PersonRecord {
    static constexpr std::size_t kSize = 28;
    static constexpr std::uint32_t kMarker = 1234;
    using ActiveBit = PackedField<0, 1>;
    using FlagBit1 = PackedField<1, 1>;
    using Counter = PackedField<2, 3>;
    using Ability = PackedField<5, 7>;
    // The bits of word 24 the person writes.
    static constexpr std::uint32_t kPersonBits = 0xFFFu;

    ObjectRef ref;
    std::uint16_t firstNameId = 0;
    std::uint16_t surnameId = 0;
    std::uint32_t birthDate = 0;
    ObjectRef country;
    ObjectRef club;
    std::uint32_t marker = 0;
    std::uint32_t packed = 0;

    // Reads 28 bytes; false (the reader failed, the record unchanged) when
    // fewer remain. The not-written bytes are skipped.
    bool Read(ByteReader& in);
    // The same from a record whose bounds were checked (a larger record's
    // first 28 bytes). The reader is taken by value: a local cursor stays in
    // registers while the fields are stored.
    bool Read(RecordReader<kSize> in);
    // Writes the 28 bytes, the not-written ones as 0.
    void Write(ByteWriter& out) const;
};

// Ability band of a value: 0 outside 0..100, else 6 above 90, 5 above 75,
// 4 above 60, 3 from 46, 2 above 30, 1 up to 30.
std::int32_t AbilityBand(std::int32_t value);
// The language string naming a value's ability band (strings 146 .. 151,
// string 306 outside 0..100); "" when the world has no such text.
const char* AbilityBandText(std::int32_t value);

// Portrait mood of a standing value: above 80 gives 5, above 60 4, above 40 3,
// above 20 2, 0 or less 3, else 1.
std::int32_t PortraitMoodBand(std::int32_t value);
// The portrait group (0..3) of a country index.
std::int32_t PortraitCountryGroup(std::int32_t countryIndex);

class Person {
public:
    // Flags word layout; bits 12-31 belong to the subclasses and survive Reset.
    using ActiveFlag = PackedField<0, 1>;
    using Bit1Flag = PackedField<1, 1>;
    using AbilityBits = PackedField<2, 7>;
    using CounterBits = PackedField<9, 3>;
    static constexpr std::uint32_t kPersonFlagBits = 0xFFFu;

    // Every member zero.
    Person() = default;
    // Clears what Reset clears.
    virtual ~Person();
    Person& operator=(const Person&) = delete;

    // Clears the own reference, flag bits 0-11, both name ids, the birth date
    // and the country; the club and flag bits 12-31 stay. Answers 0.
    virtual std::int32_t Reset();

    virtual const ObjectRef& GetRef() const { return ref_; }
    virtual void SetRef(const ObjectRef& ref) { ref_ = ref; }
    // 0 for every person but staff.
    virtual std::int32_t IsStaff() const { return 0; }
    // Flag bit 0, but 0 whenever the own reference's index or type is 0.
    virtual std::int32_t IsActive() const;
    // Flag bit 0 becomes bit 0 of value.
    virtual void SetActive(std::int32_t value);
    virtual std::int32_t GetFlagBit1() const;
    // Flag bit 1 becomes bit 0 of value; answers value.
    virtual std::int32_t SetFlagBit1(std::int32_t value);

    virtual std::uint16_t GetFirstNameId() const { return firstNameId_; }
    virtual void SetFirstNameId(std::uint16_t id) { firstNameId_ = id; }
    virtual std::uint16_t GetSurnameId() const { return surnameId_; }
    virtual void SetSurnameId(std::uint16_t id) { surnameId_ = id; }
    // Texts of the name ids in the world string table.
    virtual const char* GetFirstName() const;
    virtual const char* GetSurname() const;
    // "first surname" into the buffer (cut to fit, always terminated).
    virtual void GetFullName(char* buffer, std::size_t size) const;
    // FormatShortName of his first name and surname.
    virtual void GetShortName(char* buffer, std::size_t size) const;

    // Birth date in game minutes since 1 January 1800.
    virtual std::uint32_t GetBirthDate() const { return birthDate_; }
    virtual void SetBirthDate(std::uint32_t minutes) { birthDate_ = minutes; }
    // Whole 365-day years: (clock minutes - birth date) / 525600, unsigned.
    virtual std::uint32_t GetAge() const;

    // The club he plays or works for (type 15), empty when none.
    virtual ObjectRef GetClubRef() const { return club_; }
    // Leaves the current club (when at one), then takes the new club
    // reference; answers the new club's index.
    virtual std::int32_t SetClub(const ObjectRef& club);
    // Clears the club reference.
    virtual void LeaveClub();

    virtual const ObjectRef& GetCountryRef() const { return country_; }
    // Copies the reference; an empty one (index 0) is replaced by the first
    // country of the current world's country table (kept empty only when the
    // world has no country).
    virtual void SetCountryRef(const ObjectRef& country);

    // The 3-bit negotiation counter (flag bits 9-11).
    virtual std::int32_t GetBits9to11() const;
    virtual void SetBits9to11(std::int32_t value);
    // The 7-bit ability (flag bits 2-8).
    virtual std::int32_t GetAbility() const;
    virtual void SetAbility(std::int32_t value);
    // The standing score; 1 for a person without one.
    virtual std::int32_t GetConfidence() const { return 1; }
    // AbilityBandText of the ability.
    virtual const char* GetAbilityText() const;
    // 0 above 100, else the band of AbilityBand.
    virtual std::int32_t GetAbilityBand() const;
    // Copies language string 306 into the buffer (cut to fit, always terminated).
    virtual void GetStatusText(char* buffer, std::size_t size) const;
    // His running contract with his club (the last unended one between the
    // two in the world's list); null without one.
    const Contract* GetContract() const;
    // His wage as money, every digit, into the buffer: a user manager's
    // salary, a staff member's yearly wage in the display period; language
    // string 306 without a contract or for anyone else.
    virtual void GetWageText(char* buffer, std::size_t size) const;
    // The end of his contract in date style 0 for staff and a user manager;
    // language string 306 without a contract; anyone else leaves the buffer
    // as it is.
    virtual void GetContractEndText(char* buffer, std::size_t size) const;
    // Staff only: his running contract with his club's user renewed at the
    // yearly wage for `years` from now. 1 done; 0 for anyone else, without a
    // club or without a user there.
    virtual std::int32_t SignStaffContract(std::int32_t wage, std::int32_t years);
    // The yearly wage a person of this ability expects.
    virtual std::int32_t GetBaseWage() const;
    // A staff offer of a yearly wage for 1..8 years from a club (strict
    // raises the bar by ten times the gap between the club's strength and
    // his ability): 1 accepted; 2 refused, 3 refused for its length, 4 talks
    // broken off. A refusal counts in the negotiation counter. Anyone who is
    // not staff accepts.
    virtual std::int32_t ConsiderOffer(std::int32_t wage, std::int32_t years, ObjectRef club, bool strict);
    // The yearly wage he asks of a club: the least wage (in steps of 1,000
    // from his base wage) he would take for two years, plus a fixed 0..25,000
    // from his reference; his base wage for anything but a club.
    virtual std::int32_t GetAskingWage(ObjectRef club) const;
    // What dismissing a member of staff costs: the yearly salary of his
    // running staff contract with his club x whole years left / 2; 0 for a
    // person who is not staff or has no such contract.
    std::int32_t GetSeveranceCost() const;
    // The context menu's actions on the person; none for the base class.
    // Approach: the user's approach to another club's member of staff (the
    // offer of a post). Talk: a member of staff's talk about his post and
    // contract; a player's news of his transfer to the press.
    virtual void Approach() {}
    virtual void Talk() {}
    // The user's notice that he means to let a member of staff go: message
    // 2321 about him; nothing for anyone who is not staff.
    void PostDepartureNotice() const;

    // (birth date & 0xFFF) + club index + country index + surname id +
    // first-name id + own index, wrapping.
    std::uint32_t Checksum() const;
    // Fills the person's part of a save record; bits 12-31 of the packed word
    // keep what the record held.
    void SaveRecord(PersonRecord& record) const;
    // Takes the record's fields; flag bits 12-31 stay as they were.
    void LoadRecord(const PersonRecord& record);

    // The whole flags word.
    std::uint32_t Flags() const { return flags_; }
    // The club reference as stored (a player's parent club).
    const ObjectRef& StoredClubRef() const { return club_; }
    // Puts the stored club back without any of a move's effects: a loaned
    // player's roster place is at his loan club while his club stays the
    // parent club.
    void RestoreStoredClubRef(const ObjectRef& club) { club_ = club; }

protected:
    // Sets the subclasses' part of the flags word (bits 12-31) from the same
    // bits of `bits`; bits 0-11 stay.
    void SetSubclassFlags(std::uint32_t bits) {
        flags_ = (flags_ & kPersonFlagBits) | (bits & ~kPersonFlagBits);
    }
    // The base class's Reset, for destructors (which must not dispatch).
    void ResetPerson();
    // Copies every Person member of another person (Player::Assign).
    void AssignPerson(const Person& other);
    // Every member copied (Player::PlaceCopy).
    Person(const Person&) = default;

private:
    std::uint32_t flags_ = 0;
    ObjectRef ref_;
    std::uint16_t firstNameId_ = 0;
    std::uint16_t surnameId_ = 0;
    std::uint32_t birthDate_ = 0;
    ObjectRef country_;
    ObjectRef club_;
};

// Game minutes of the current world's clock; 0 when there is no world.
std::uint32_t CurrentGameMinutes();

}  // namespace varnok
