#pragma once
// The manager: the person who runs a club, its team choices, its record and
// its standing with the board. The computer managers of the world database
// (reference type 4) live in the world's manager table ("PnP Managers"); the
// human player's manager derives from this class.
//
// A computer manager is made from his 16-byte database record, from a
// retiring player, or from his 132-byte save record of the chunk "MANAGER".

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"
#include "people/person.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class Club;
class Fixture;
class GameClock;
class TeamSheet;

// One 16-byte record of MANAGERS.BIN:
//    0 u32 bits 0-30 birth date (minutes)
//    4 u32 bits 0-4 preferred tactic number (0 means 1), bits 5-20 first-name id
//    8 u32 bits 0-11 manager index (0: the record is skipped), bits 12-27 surname id
//   12 u16 not read
//   14 u8  country index
//   15 u8  bits 0-6 ability
struct ManagerFileRecord {
    static constexpr std::size_t kSize = 16;

    std::uint32_t birthDate = 0;  // 31 bits
    std::uint8_t tactic = 0;      // 5 bits
    std::uint16_t firstNameId = 0;
    std::uint16_t index = 0;  // 12 bits
    std::uint16_t surnameId = 0;
    std::uint8_t country = 0;
    std::uint8_t ability = 0;  // 7 bits

    // Reads one record; false (the reader failed) when fewer than 16 bytes remain.
    bool Read(ByteReader& in);
    // Writes the 16 bytes; every field is cut to its width.
    void Write(ByteWriter& out) const;
};

class Manager : public Person {
public:
    static constexpr std::size_t kSaveRecordSize = 132;
    // matchRecord rows: all matches, league and other, domestic cups, European.
    static constexpr std::int32_t kRecordRows = 4;
    static constexpr std::int32_t kRecordResults = 3;
    // The figures a save record may hold. A count (the match record, the
    // results, the awards) grows by one a match or a season from 0 and never
    // falls, so a career cannot take it past kMaxCareerCount. A reputation
    // figure is brought within -10..110 every summer and moves a few points a
    // match; a change is the difference of two of them. Within these ranges
    // no sum or difference the game forms of them leaves the int range.
    static constexpr std::int32_t kMaxCareerCount = 1000000;
    static constexpr std::int32_t kReputationLimit = 1000000;
    static constexpr std::int32_t kReputationChangeLimit = 2 * kReputationLimit;

    // Every field cleared, the preferred tactic {0, 22}, ability 0, not human.
    Manager();
    ~Manager() override;

    // Fills a new computer manager from his database record: own reference
    // {index, 4}, birth date, names, country, ability, preferred tactic
    // (tactic 0 read as 1) and active. 1, or 0 (nothing changed) for a null
    // record or index 0. The club is set when the clubs are loaded.
    std::int32_t LoadRecord(const ManagerFileRecord* record);
    // Zeroes the season and month reputation history; 1.
    std::int32_t ResetHistory();

    // The stored surname shown through RotateVowels.
    const char* GetSurname() const override;
    void GetFullName(char* buffer, std::size_t size) const override;
    // Ability below 15 gives 1, below 30 2, below 45 3, below 60 4, below
    // 80 5, else 6.
    std::int32_t GetAbilityBand() const override;
    // A manager without ability takes the club's team strength as his; a
    // club reference starts his reputation baseline afresh and gives the
    // club his tactic; then the person's own SetClub.
    std::int32_t SetClub(const ObjectRef& club) override;

    virtual void SetPreferredTactic(ObjectRef tactic);
    virtual std::int32_t GetReputation() const { return reputation; }
    // Reputation minus the baseline.
    virtual std::int32_t GetReputationChange() const { return reputation - reputationBaseline; }
    // The person's checksum plus ability, the human flag, the tactic index
    // and every figure but the match record and the awards, wrapping.
    std::uint32_t Checksum() const;

    // The team sheet of his club; null without a club reference of type 15
    // or a club that does not exist.
    TeamSheet* GetClubTeamSheet() const;
    // His club's sheet ready for a match of the competition: kept when still
    // fit for it, else picked afresh with his tactic; null when there is no
    // tactic or sheet or the pick fails.
    TeamSheet* PrepareTeamSheet(ObjectRef competition) const;
    // His club's team sheet and tactic take his preferred tactic and the
    // club is marked for a new team selection (nothing without a club).
    void GiveClubTactic() const;

    // The 132-byte save record.
    void WriteSaveRecord(ByteWriter& out) const;
    // Restores a save record; false (nothing changed) when fewer than 132
    // bytes remain, false (the record read, the club not told) when a count
    // or a reputation figure lies outside its range above: no game writes
    // such a record, and playing on with it would overflow.
    bool ReadSaveRecord(ByteReader& in);

    bool IsHuman() const { return (managerFlags & 1u) != 0; }

    // Reputation and daily life (manager_life.cpp).
    // The reputation points a played fixture gives the club's manager, by
    // the strength gap, the venue, the result and the margin; 0 for a
    // reference that is not a club, a friendly or a club that did not play.
    static std::int32_t ReputationChangeForMatch(const Fixture& fixture, ObjectRef club);
    // 60..69, fixed for his reference index.
    std::int32_t RetirementAge() const;
    // Out of his club's roster and his contract with it, without a club
    // (so a candidate for the next vacancy), 7 reputation points lost, the
    // baseline reset, the news posted.
    virtual void OnSacked();
    // The new-day step: the summer snapshot without a club, the monthly
    // drift of ability towards reputation, a random squad injury, the
    // board's review, the message parameters and retirement. 0.
    virtual std::int32_t DailyUpdate(const GameClock& clock, std::int32_t mode);
    // A played fixture of his club: the match record, the reputation, the
    // results and the news they bring.
    virtual void OnMatchPlayed(const Fixture& fixture);
    // Whether his reputation has fallen below the threat line of his
    // expectation band (lowered by n for WouldBeUnderThreat).
    bool IsUnderThreat() const { return WouldBeUnderThreat(0); }
    bool WouldBeUnderThreat(std::int32_t n) const;
    bool IsNearThreat() const { return WouldBeUnderThreat(5); }
    // The threat line of an expectation band (0..19, clamped): -30 .. -6.
    static std::int32_t ThreatThreshold(std::int32_t band);
    // 1 July: expectation from his club's strength, reputation within
    // -10..110, baseline and season figures renewed.
    virtual void SeasonReview();
    // A newcomer in his slot: 35 to 38 years old with new names from his
    // country's pools, out of his club's roster and without a club.
    void Regenerate();

    std::int32_t seasonChange = 0;
    std::int32_t lastSeasonReputation = 0;
    std::int32_t monthChange = 0;
    std::int32_t lastMonthReputation = 0;
    std::uint8_t managerFlags = 0;
    std::int32_t salary = 0;
    std::int32_t reputation = 0;
    std::int32_t expectation = 0;
    std::int32_t reputationBaseline = 0;
    std::int32_t wins = 0;
    std::int32_t losses = 0;
    std::int32_t draws = 0;
    ObjectRef preferredTactic;
    std::array<std::array<std::int32_t, kRecordResults>, kRecordRows> matchRecord{};
    std::int32_t awards = 0;

private:
    // Whether every count and reputation figure lies within its range.
    bool FiguresInRange() const;
    void RecordMatch(const Fixture& fixture);
    void RandomSquadInjury(Club& club, ObjectRef competition);
    // Out of his club's roster (his contract with it ended) and without a
    // club.
    void QuitClub();
    // The club whose roster holds him; null without one.
    Club* ManagedClub() const;
};

// The text with each lower-case vowel replaced through one fixed permutation
// of the five vowels that moves every vowel (a->e->i->o->u->a); other
// characters unchanged. Texts of more than 255 bytes are cut to 255. The
// result lives in one shared buffer that the next call overwrites; "" for a
// null text.
const char* RotateVowels(const char* text);

}  // namespace varnok
