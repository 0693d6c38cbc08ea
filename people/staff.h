#pragma once
// The staff a club employs besides its manager: coaches (reference type 7),
// scouts (6), physios (8) and commercial managers (26), and the players'
// agents (9). Each is a Person with a few operations of its own: a wage
// scale, a morale figure, a status line and two context actions for the
// screens, a save record, and the random fill that makes a new person of
// the kind. Each kind lives in its own world table (world/staff_tables.h).
//
// What the staff ask of the human user (his club, his manager's offered
// staff, his shortlist and the reports he keeps) goes through
// StaffServices. The defaults ask the current world's current user; a test
// may install its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/object_ref.h"
#include "people/person.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class GameClock;
class Player;
struct CoachAssessment;
struct ScoutReport;

class StaffServices {
public:
    virtual ~StaffServices() = default;
    // The current user's club; empty when there is no current user.
    virtual ObjectRef CurrentUserClub() const;
    // Whether a current user manager exists (by default: the world's current
    // user reference is not empty).
    virtual bool HasUserManager() const;
    // Whether the person is among the current user manager's offered staff.
    virtual bool IsStaffApplicant(ObjectRef person) const;
    // Empties the current user manager's coach assessments.
    virtual void ClearAllCoachAssessments();
    // Hands an assessment to the current user manager, who replaces the
    // player's earlier one (or his oldest of 50) and dates it now. Without a
    // user manager nothing keeps it.
    virtual void AddCoachAssessment(const CoachAssessment& assessment);
    // The current user manager's shortlist: whether the player is on it,
    // and adding him.
    virtual bool IsShortlisted(ObjectRef player) const;
    virtual void AddToShortlist(ObjectRef player);
    // Hands a scout's report to the current user manager.
    virtual void AddScoutReport(const ScoutReport& report);
};

// The installed services, or the defaults; never null.
StaffServices& GetStaffServices();
// Installs the services (not owned); null restores the defaults.
void SetStaffServices(StaffServices* services);

// The morale a staff member shows: 100 minus his standing character's
// opinion on the question, 1 when that is 0 or less, 100 above 100.
std::int32_t StaffMorale(ObjectRef person, std::int32_t question);

// A value shown on the staff screens for a person of the ability: within 9
// of it, fixed for the person (reference index), the world seed and the
// constant, limited to 0..100.
std::int32_t StaffAttributeValue(std::int32_t ability, std::int32_t index, std::uint32_t constant);

// Fills a person as a new random member of staff (nationality, names, birth
// date 25 to 55 years back, no club, ability 1..100, negotiation counter 0),
// drawing from the global generator in a fixed order.
void RandomizeStaffPerson(Person& person);

// The daily step physios, commercial managers and coaches share: mode 1
// visits only persons with flag bit 1; a new week lowers the negotiation
// counter; an unemployed person is replaced by a newcomer with odds 1 in
// 100 while a user manager exists and has not been offered him. `randomize`
// makes the newcomer. Always 0.
std::int32_t StaffDailyStep(Person& person, const GameClock& clock, std::int32_t mode,
                            void (*randomize)(Person&));

class Coach : public Person {
public:
    static constexpr std::size_t kSaveRecordSize = 32;
    static constexpr std::int32_t kFirstTeam = 0;
    static constexpr std::int32_t kYouth = 1;
    static constexpr std::int32_t kGoalkeeping = 2;
    static constexpr std::int32_t kFitness = 3;
    static constexpr std::int32_t kAttributes = 11;

    // The person's reset, then a new role drawn (global generator mod 4).
    std::int32_t Reset() override;
    std::int32_t IsStaff() const override { return 1; }
    // Leaving for no club while he is the first-team coach of the user's
    // club empties the user manager's coach assessments.
    std::int32_t SetClub(const ObjectRef& club) override;
    // Morale on question 5 for a first-team coach, else 3.
    std::int32_t GetConfidence() const override;
    void GetStatusText(char* buffer, std::size_t size) const override;
    // By ability and role; 0 above 100.
    std::int32_t GetBaseWage() const override;
    void Approach() override;
    void Talk() override;

    // Language string naming the role (259, 258, 257, 260); 0 for no role.
    std::int32_t RoleNameId() const;
    // The text of RoleNameId; "" when there is none.
    const char* RoleName() const;
    // Posts 1159 (goalkeepers) or 1154 about the player.
    void ReportOnPlayer(ObjectRef player) const;
    // The eleven screen values, n = 1..11; 0 for any other n.
    std::int32_t Attribute(std::int32_t n) const;
    // When his club is managed by a human and the reference is a player:
    // an assessment (his ability, the club's strength, the player's current
    // rating, date 0) handed to the user manager.
    void AssessPlayer(ObjectRef player) const;
    // Arranges up to n (at most 10, at most the club's free league days)
    // friendlies for the human manager's club against computer clubs of
    // running, active competitions of the main countries. The number made.
    std::int32_t ArrangeFriendlyMatches(std::int32_t n) const;

    // A new random coach: the staff fill, then a new role.
    void Randomize();
    // Keeps the reference, resets, randomizes, active.
    void Regenerate();
    std::int32_t DailyUpdate(const GameClock& clock, std::int32_t mode);

    std::uint32_t Checksum() const;
    void WriteSaveRecord(ByteWriter& out) const;
    // False (nothing changed) when fewer than 32 bytes remain.
    bool ReadSaveRecord(ByteReader& in);

    std::int32_t role = 0;
};

// A scout's last report on a player (204 bytes in the save record).
struct ScoutReport {
    static constexpr std::size_t kSize = 204;
    static constexpr std::size_t kValues = 22;

    ObjectRef player;
    ObjectRef scout;
    std::int32_t price1 = 0;
    std::int32_t price2 = 0;
    std::int32_t rating = 0;
    std::int32_t squadAverage = 0;
    std::int32_t scoutAbility = 0;
    std::array<std::int32_t, kValues> valuesA{};
    std::array<std::int32_t, kValues> valuesB{};

    // The comment id meaning "a single space".
    static constexpr std::int32_t kSpaceText = -1;

    void Clear() { *this = ScoutReport{}; }
    void CopyFrom(const ScoutReport& other) { *this = other; }
    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);

    // A new report: the references, the average current rating of the
    // scout's club's squad (0 without players), the scout's ability, the
    // player's current rating, and both prices the asking price of the
    // player's club to the user's club; the value arrays cleared.
    void Init(ObjectRef scoutRef, ObjectRef playerRef);
    // The comment variant 0..2, fixed for scout, player and ability.
    std::int32_t Variant() const;
    // The language string ids of the three comments: 0 (nothing written)
    // when the player reference is not a player, kSpaceText for a scout too
    // weak to judge age (band below 3) or price (band below 5).
    std::int32_t CompareTextId() const;
    std::int32_t AgeTextId() const;
    std::int32_t PriceTextId() const;
    // Write the comments into the buffer; a report without a player leaves
    // it as it was. The price comment is expanded with price 2 as its money.
    void CompareText(char* buffer, std::size_t size) const;
    void AgeText(char* buffer, std::size_t size) const;
    void PriceText(char* buffer, std::size_t size) const;
};

// What a scout is set to do (the argument of Scout::SetAssignment).
struct ScoutAssignment {
    std::int32_t state = 0;
    ObjectRef player;
    ObjectRef country;
    ObjectRef club;
    std::int32_t minAge = 16;
    std::int32_t maxAge = 38;
    std::int32_t positionFilter = 0;
    std::int32_t sideFilter = 0;  // a ScoutSideFilter (people/search_sides.h)
};

class Scout : public Person {
public:
    static constexpr std::size_t kSaveRecordSize = 360;
    // Room for found players in the save record, and how many are kept.
    static constexpr std::size_t kFoundRecordSlots = 20;
    static constexpr std::size_t kFoundKept = 12;
    static constexpr std::uint32_t kRecordConstant = 3456;
    // Assignment states.
    static constexpr std::int32_t kIdle = 0;
    static constexpr std::int32_t kSearchCountry = 3;
    static constexpr std::int32_t kWatchPlayer = 4;
    static constexpr std::int32_t kWatchClub = 5;
    static constexpr std::int32_t kStanding = 6;
    static constexpr std::int32_t kDefaultMinAge = 16;
    static constexpr std::int32_t kDefaultMaxAge = 38;
    static constexpr std::int32_t kAttributes = 4;

    // Clears only the scouting fields.
    std::int32_t Reset() override;
    std::int32_t IsStaff() const override { return 1; }
    // A move to another club drops the assignment.
    std::int32_t SetClub(const ObjectRef& club) override;
    // Morale on question 2.
    std::int32_t GetConfidence() const override;
    void GetStatusText(char* buffer, std::size_t size) const override;
    // 20,000..120,000 by ability plus a fixed share of 20,000 or 30,000,
    // in whole thousands.
    std::int32_t GetBaseWage() const override;
    void Approach() override;
    void Talk() override;

    // The wage he asks of the offering party: for a club, scaled by how far
    // its team strength lies above his ability, plus up to 25,000; else his
    // base wage.
    std::int32_t GetAskingWage(ObjectRef offering) const override;
    std::int32_t Attribute(std::int32_t n) const;

    // State 0, no references, ages 16 and 38, filters 0, start 0.
    void ClearAssignment();
    // The scouting fields cleared, then the staff fill, start 0, flags 0, active.
    void Randomize();
    // The day's work of the assignment (watch a player, search a country,
    // watch a club), then on the 17th the negotiation counter lowered by 2.
    // Always 0.
    std::int32_t DailyUpdate(const GameClock& clock);

    // Copies the assignment (not the start); a country search that is not
    // continued with the same country drops the found players.
    void SetAssignment(const ScoutAssignment& assignment);
    // What he is set to do now (for a change of it through SetAssignment).
    ScoutAssignment GetAssignment() const;
    // Cleared, state 6, started now.
    void StartStandingAssignment();
    // The requests the user answers: 372 about a player (the player also in
    // the message's reference), 380 about the club field, 377 about the
    // country field.
    void RequestPlayerReport(ObjectRef target) const;
    void PostMessage380() const;
    void PostMessage377() const;
    // The n-th found player (0 first); empty outside the list.
    ObjectRef FoundPlayer(std::int32_t n) const;
    // The current ratings a country search looks for, low inclusive, high
    // exclusive, around the best rating of his club's squad.
    void RatingWindow(std::int32_t& low, std::int32_t& high) const;
    // Whether the player fits the search's ages, position, side and window
    // and is not at a human-managed club.
    bool FitsSearch(const Player& player, std::int32_t low, std::int32_t high) const;
    // How many players a search reports, by ability (one global draw).
    std::int32_t FindCount() const;

    void WriteSaveRecord(ByteWriter& out) const;
    // False (the scout may be half read: the caller drops it) when fewer than
    // 360 bytes remain or the found count does not fit the record.
    bool ReadSaveRecord(ByteReader& in);

    std::int32_t state = kIdle;
    ObjectRef player;
    ObjectRef country;
    ObjectRef club;
    std::int32_t minAge = kDefaultMinAge;
    std::int32_t maxAge = kDefaultMaxAge;
    std::int32_t positionFilter = 0;
    std::int32_t sideFilter = 0;  // a ScoutSideFilter (people/search_sides.h)
    std::uint32_t start = 0;
    std::vector<ObjectRef> found;
    ScoutReport report;
    std::uint8_t scoutFlags = 0;

private:
    void ClearScouting();
    void WatchPlayer(std::uint32_t now);
    void WatchClub(std::uint32_t now);
    void SearchCountry(std::uint32_t now);
};

class Physio : public Person {
public:
    static constexpr std::size_t kSaveRecordSize = 28;
    static constexpr std::int32_t kAttributes = 3;

    std::int32_t IsStaff() const override { return 1; }
    // Morale on question 3.
    std::int32_t GetConfidence() const override;
    void GetStatusText(char* buffer, std::size_t size) const override;
    void Approach() override;
    void Talk() override;
    std::int32_t Attribute(std::int32_t n) const;

    void Randomize() { RandomizeStaffPerson(*this); }
    void Regenerate();
    std::int32_t DailyUpdate(const GameClock& clock, std::int32_t mode);

    std::uint32_t Checksum() const { return Person::Checksum(); }
    void WriteSaveRecord(ByteWriter& out) const;
    bool ReadSaveRecord(ByteReader& in);
};

class CommercialManager : public Person {
public:
    static constexpr std::size_t kSaveRecordSize = 28;
    static constexpr std::int32_t kAttributes = 3;

    std::int32_t IsStaff() const override { return 1; }
    // Morale on question 3.
    std::int32_t GetConfidence() const override;
    void GetStatusText(char* buffer, std::size_t size) const override;
    // 30,000..260,000 by ability.
    std::int32_t GetBaseWage() const override;
    void Approach() override;
    void Talk() override;
    std::int32_t Attribute(std::int32_t n) const;

    void Randomize() { RandomizeStaffPerson(*this); }
    void Regenerate();
    std::int32_t DailyUpdate(const GameClock& clock, std::int32_t mode);

    std::uint32_t Checksum() const { return Person::Checksum(); }
    void WriteSaveRecord(ByteWriter& out) const;
    bool ReadSaveRecord(ByteReader& in);
};

// A player's agent: a person with nothing of his own.
class Agent : public Person {};

}  // namespace varnok
