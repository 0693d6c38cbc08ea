#pragma once
// The football player: a Person with a playing position, 23 packed 7-bit
// skill attributes, a potential and an age factor from which the current
// rating follows, an injury, a transfer status, season and form counters,
// contract dates, a loan club, season statistics, a disciplinary record and
// a seed byte of his own that keeps his career ages stable for life.
//
// The packed words are read and written through the PackedField layouts
// below (never C++ bit-fields); every counter wraps inside its own width.
// Match ratings are kept in hundredths (650 means 6.50). Attribute values are
// 0..127, meaningful 1..100.
//
// A player object may live in a pool and be constructed in place; nothing
// here depends on its size.

#include <cstddef>
#include <cstdint>
#include <new>

#include "base/object_ref.h"
#include "base/packed_field.h"
#include "base/time_units.h"
#include "people/injury.h"
#include "people/person.h"
#include "people/player_attributes.h"
#include "people/player_match_counters.h"
#include "people/player_stats.h"
#include "people/playing_position.h"
#include "people/transfer_status.h"

namespace varnok {

struct PlayerFileRecord;
struct PlayerSaveRecord;

// A count that moves whenever a player's position code is written or a
// slot of a player table is filled: a view that keeps players by position
// code is current while the count has not moved since it was made.
std::uint64_t PlayerPositionEpoch();
void MovePlayerPositionEpoch();
// The same for the fields a player's current rating is made of (potential,
// age factor): moves whenever either may have changed.
std::uint64_t PlayerRatingEpoch();
void MovePlayerRatingEpoch();

class Player : public Person {
public:
    // Indices from here up address the current user's youth candidates.
    static constexpr std::uint32_t kYouthIndexBase = 50000;
    // Attribute indices: 4 base ability, 5 fitness, 6 potential, 7..26 skills.
    static constexpr std::int32_t kFirstAttribute = 4;
    static constexpr std::int32_t kLastAttribute = 26;
    static constexpr std::int32_t kAttributeWordCount = 6;
    static constexpr std::int32_t kAttributeBaseAbility = 4;
    static constexpr std::int32_t kAttributeFitness = 5;
    static constexpr std::int32_t kAttributePotential = 6;
    static constexpr std::uint32_t kMaxRecentMatches = 20;
    // A birth date of 0 means this long before now (18 years).
    static constexpr std::uint32_t kDefaultAgeMinutes = 18u * kMinutesPerYear;
    // What the set asking price holds when no price is set.
    static constexpr std::int32_t kNoAskingPrice = -1;

    // Packed word layouts.
    struct DomesticRatingsWord {
        using MonthSum = PackedField<0, 14>;    // this month's domestic match ratings
        using SeasonSum = PackedField<14, 18>;  // this season's domestic match ratings
    };
    struct WeeklyRatingsWord {
        using WeekSum = PackedField<0, 12>;
        using LastWeekAverage = PackedField<12, 10>;
        using LastMonthAverage = PackedField<22, 10>;
    };
    struct SpareCounterWord {
        using Counter = PackedField<0, 10>;
    };
    struct AttributeWord {
        // Four 7-bit attributes per word.
        using Slot0 = PackedField<0, 7>;
        using Slot1 = PackedField<7, 7>;
        using Slot2 = PackedField<14, 7>;
        using Slot3 = PackedField<21, 7>;
        // Word 6 only: the age (0 = none) at which the potential was last fixed.
        using RecordedAge = PackedField<21, 6>;
    };
    struct SeasonWord {
        using DomesticGoals = PackedField<0, 7>;
        using EuropeanGoals = PackedField<7, 5>;
        using DomesticAppearances = PackedField<12, 7>;
        using EuropeanAppearances = PackedField<19, 5>;
        using Morale = PackedField<24, 7>;
        using OverFourteenAppearances = PackedField<31, 1>;
    };
    struct FormWord {
        using EuropeanRatingSum = PackedField<0, 15>;
        using SettlingMonths = PackedField<15, 4>;
        using SeedByte = PackedField<19, 8>;
        using SquadStatus = PackedField<27, 2>;
        using WeekMatchCount = PackedField<29, 3>;
    };
    struct ValueWord {
        using CachedValue = PackedField<0, 18>;
        using ContractFlags = PackedField<18, 2>;
        using PlayedTwoLastMonth = PackedField<20, 1>;
        using NotSelectable = PackedField<21, 1>;
        using LoyaltyPayments = PackedField<22, 2>;
        using AgeFactor = PackedField<24, 8>;
    };
    struct StateWord {
        using Agent = PackedField<0, 8>;
        using HoldMonths = PackedField<8, 2>;
        using BetterThanTeam = PackedField<10, 1>;
        using MonthDomesticMatches = PackedField<11, 5>;
        using Generated = PackedField<16, 1>;
        using MonthCountdown = PackedField<17, 2>;
        using DatabaseFlagF = PackedField<19, 1>;
        // The bits Reset clears.
        static constexpr std::uint32_t kResetBits = 0xFFFFFu;
    };
    // What the transfer market keeps about him.
    struct TransferWord {
        // The club index a free move has been agreed with (0 none).
        using PendingClub = PackedField<0, 16>;
        // While not 0 a user club's bid for him is turned away; counted down
        // monthly.
        using CoolDown = PackedField<16, 4>;
        // Two-bit premium class; the high bit is the loan-availability flag.
        using PremiumClass = PackedField<20, 2>;
        // Option B of the personal terms by which he joined his club.
        using OptionB = PackedField<22, 1>;
    };
    struct SecondFlagWord {
        // Bits 15-18: his availability for talks. Turning down a bid or a
        // loan enquiry for him sets bits 15 and 16 and clears 17 and 18.
        using TalkAvailability = PackedField<15, 4>;
        // The choice mark of the conversation screens that let the user pick
        // players; a run-time mark that saves do not carry.
        using ChoiceMark = PackedField<0, 1>;
        static constexpr std::uint32_t kTurnedDown = 0x3u;
    };

    // The Person constructor, then the spare reference, the position, the
    // injury, the disciplinary record and the statistics cleared, then Reset
    // (which draws the seed byte from the global generator).
    Player();
    // Runs Reset (one more global draw), then the Person destructor.
    ~Player() override;

    // Person::Reset, then the player's own members back to a new player's:
    // names, squad numbers, spare reference, attributes, position, injuries
    // zeroed; age factor 255; status 1; a fresh seed byte (one
    // NextGlobalRandom draw r gives (r + 10) mod 256); morale 50; no set
    // asking price; counters, dates, loan and statistics cleared. Answers 0.
    std::int32_t Reset() override;

    // Copies every member of another player, the Person part first; answers
    // this player. Nothing happens for the player himself.
    Player& Assign(const Player& other);
    // Makes a player in `memory` (room for a Player, suitably aligned) as a
    // member-by-member copy of `model`: no reset runs and nothing is drawn
    // from the random stream. Answers the new player.
    static Player* PlaceCopy(void* memory, const Player& model) { return new (memory) Player(model); }

    // Flag bit 0 when the own reference is of type 3, else 0.
    std::int32_t IsActive() const override;
    // The known-as name when one is set, else the Person's name.
    const char* GetFirstName() const override;
    const char* GetSurname() const override;
    // The known-as name alone when one is set.
    void GetFullName(char* buffer, std::size_t size) const override;
    void GetShortName(char* buffer, std::size_t size) const override;
    // 0 means exactly 18 years before now.
    void SetBirthDate(std::uint32_t minutes) override;
    // Stores the reference; a reference with index and type both set then
    // fixes the potential for his age, rescales the attributes and fixes the
    // age factor for now (see player_career.h).
    void SetRef(const ObjectRef& ref) override;
    // The loan club (type 15) while he is on loan, else his own club.
    ObjectRef GetClubRef() const override;
    // An empty club (index 0) first releases him (transfer status 1024),
    // then the person's move: he leaves his club and takes the new one
    // (player_club.cpp).
    std::int32_t SetClub(const ObjectRef& club) override;
    // At a club: its team sheet drops him, the club picks the team roles he
    // held again (not while a save or load runs); at a club a human user
    // manages the user's ledger, talks, shortlist and tactics forget him and
    // the inbox loses every message about him; the scouts check their
    // assignments. Then, with or without a club, every bid for him is
    // cancelled and the person leaves (player_club.cpp).
    void LeaveClub() override;
    // The context menu's talk about a player: the news of his transfer
    // (PostTransferNews, player_actions.cpp).
    void Talk() override;
    // The current rating.
    std::int32_t GetAbility() const override;

    // trunc((age factor / 255) x potential + 0.5), the quotient in single
    // precision, clamped to 1..99.
    std::int32_t CurrentRating() const;

    // Positions 9 and 10 become 2 and 4; 1-8 and 11-18 stay; any other code
    // is left as it is and reported on the debug log.
    void NormalisePosition();

    // The stored forms (player_record_io.cpp).
    // Fills a new player from his player database record: names, birth date,
    // country, club (an empty one when his club does not exist), squad
    // number, position, a fresh fitness, base ability (at least 30) and
    // attributes (each at least 10 effective), flag F, the own reference
    // {index, 3} with his potential and age factor, active, a contract when
    // he has a club, and his club's roster. Loan fields are ignored. 0 for a
    // null record or index 0, else 1.
    std::int32_t LoadFromFileRecord(const PlayerFileRecord* record);
    // Puts him on the roster of the club GetClubRef gives (nothing while his
    // status is frozen); a club that does not exist leaves him without a
    // club. A player on loan keeps his parent club as his stored club.
    void AttachToClub();
    // Wrapping 32-bit sum over his person fields and his saved state.
    std::uint32_t Checksum() const;
    // Writes every saved field into the record (the rest of it untouched).
    void SaveRecord(PlayerSaveRecord& record) const;
    // Restores every saved field from the record.
    void LoadRecord(const PlayerSaveRecord& record);
    // The same without moving the players' position and rating epochs, which
    // are shared words changed with a locked instruction: a caller that loads
    // many players moves them once when it is done, before anything reads a
    // view by position or rating again.
    void LoadRecordKeepingEpochs(const PlayerSaveRecord& record);

    // Transfer status.
    std::uint16_t GetTransferStatus() const { return transferStatus_; }
    // Stores the status word as given (no guards).
    void StoreTransferStatus(std::uint16_t status) { transferStatus_ = status; }
    bool IsTransferListed() const { return IsTransferListedStatus(transferStatus_); }
    bool IsLoanListed() const { return IsLoanListedStatus(transferStatus_); }
    bool IsUnsettled() const { return IsUnsettledStatus(transferStatus_); }
    // No club (stored club not a club reference), else the released bit.
    bool IsFreeAgent() const;
    // The status as a language string for the screens; never null.
    const char* TransferStatusText() const;
    // The language string id TransferStatusText shows.
    std::int32_t TransferStatusTextId() const;

    // The injury is active at the current clock.
    bool IsInjured() const { return injury_.IsActive(); }

    // Contract dates (game minutes).
    std::uint32_t GetContractEnd() const { return contractEnd_; }
    std::uint32_t GetContractTalkDate() const { return contractTalkDate_; }
    void SetContractTalkDate(std::uint32_t minutes) { contractTalkDate_ = minutes; }
    // Sets the contract end and the date renewal talks start: a year before
    // the end when that is not before now, else 183 days before it when that
    // is not before now, else a day after the end (unsigned comparisons).
    void SetContractEnd(std::uint32_t end);
    // Whole 30-day months to the contract end; 0 once it has passed.
    std::int32_t ContractMonthsLeft() const;

    // Totals for the player lists.
    // Goals over statistics buckets 1 to 5.
    std::int32_t GetSeasonGoals() const;
    // Domestic dismissals of the disciplinary record.
    std::int32_t GetDismissals() const { return matchCounters_.GetDismissals(); }
    // Domestic cautions, low 8 bits.
    std::int32_t GetBookings() const { return matchCounters_.GetBookings() & 0xFF; }
    // Domestic + European appearances this season.
    std::int32_t GetAppearances() const { return GetDomesticAppearances() + GetEuropeanAppearances(); }

    // Rating words.
    std::uint32_t GetDomesticRatingsWord() const { return domesticRatings_; }
    void SetDomesticRatingsWord(std::uint32_t w) { domesticRatings_ = w; }
    std::int32_t GetMonthDomesticRatingSum() const {
        return Read<DomesticRatingsWord::MonthSum>(domesticRatings_);
    }
    void SetMonthDomesticRatingSum(std::int32_t v) {
        Write<DomesticRatingsWord::MonthSum>(domesticRatings_, v);
    }
    void AddMonthDomesticRatingSum(std::int32_t d) {
        Bump<DomesticRatingsWord::MonthSum>(domesticRatings_, d);
    }
    std::int32_t GetSeasonDomesticRatingSum() const {
        return Read<DomesticRatingsWord::SeasonSum>(domesticRatings_);
    }
    void SetSeasonDomesticRatingSum(std::int32_t v) {
        Write<DomesticRatingsWord::SeasonSum>(domesticRatings_, v);
    }
    void AddSeasonDomesticRatingSum(std::int32_t d) {
        Bump<DomesticRatingsWord::SeasonSum>(domesticRatings_, d);
    }

    std::uint32_t GetWeeklyRatingsWord() const { return weeklyRatings_; }
    void SetWeeklyRatingsWord(std::uint32_t w) { weeklyRatings_ = w; }
    std::int32_t GetWeekRatingSum() const { return Read<WeeklyRatingsWord::WeekSum>(weeklyRatings_); }
    void SetWeekRatingSum(std::int32_t v) { Write<WeeklyRatingsWord::WeekSum>(weeklyRatings_, v); }
    void AddWeekRatingSum(std::int32_t d) { Bump<WeeklyRatingsWord::WeekSum>(weeklyRatings_, d); }
    std::int32_t GetLastWeekAverage() const {
        return Read<WeeklyRatingsWord::LastWeekAverage>(weeklyRatings_);
    }
    void SetLastWeekAverage(std::int32_t v) { Write<WeeklyRatingsWord::LastWeekAverage>(weeklyRatings_, v); }
    std::int32_t GetLastMonthAverage() const {
        return Read<WeeklyRatingsWord::LastMonthAverage>(weeklyRatings_);
    }
    void SetLastMonthAverage(std::int32_t v) {
        Write<WeeklyRatingsWord::LastMonthAverage>(weeklyRatings_, v);
    }

    // Spare counter (stored, saved and checksummed; nothing here reads it).
    std::uint32_t GetSpareCounterWord() const { return spareCounter_; }
    void SetSpareCounterWord(std::uint32_t w) { spareCounter_ = w; }
    std::int32_t GetSpareCounter() const { return Read<SpareCounterWord::Counter>(spareCounter_); }
    void SetSpareCounter(std::int32_t v) { Write<SpareCounterWord::Counter>(spareCounter_, v); }

    // Recent matches: how many are recorded (0..20) and one bit per match,
    // newest in bit 0 (1 = he was in the side).
    std::uint32_t GetRecentMatchCount() const { return recentMatchCount_; }
    void SetRecentMatchCount(std::uint32_t n) { recentMatchCount_ = n; }
    std::uint32_t GetRecentMatchBits() const { return recentMatchBits_; }
    void SetRecentMatchBits(std::uint32_t bits) { recentMatchBits_ = bits; }

    // A single known-as name (world name string id; 0 = none).
    std::uint16_t GetKnownAsNameId() const { return knownAsNameId_; }
    void SetKnownAsNameId(std::uint16_t id) { knownAsNameId_ = id; }
    // Shirt numbers at his own club and at his loan club.
    std::uint8_t GetSquadNumber() const { return squadNumber_; }
    void SetSquadNumber(std::uint8_t n) { squadNumber_ = n; }
    std::uint8_t GetLoanSquadNumber() const { return loanSquadNumber_; }
    void SetLoanSquadNumber(std::uint8_t n) { loanSquadNumber_ = n; }
    // Spare reference (stored, saved and checksummed; nothing here reads it).
    const ObjectRef& GetSpareRef() const { return spareRef_; }
    void SetSpareRef(const ObjectRef& ref) { spareRef_ = ref; }

    // Attributes as stored (index 4..26; 0 for any other index, whose write
    // is ignored). Values are cut to 7 bits.
    std::int32_t GetStoredAttribute(std::int32_t index) const;
    void SetStoredAttribute(std::int32_t index, std::int32_t value);
    std::int32_t GetBaseAbility() const { return GetStoredAttribute(kAttributeBaseAbility); }
    void SetBaseAbility(std::int32_t v) { SetStoredAttribute(kAttributeBaseAbility, v); }
    std::int32_t GetPotential() const { return GetStoredAttribute(kAttributePotential); }
    // Attribute words 1..6 as index 0..5.
    std::uint32_t GetAttributeWord(std::int32_t i) const { return attributes_[i]; }
    void SetAttributeWord(std::int32_t i, std::uint32_t w) {
        if (attributes_[i] == w) return;
        attributes_[i] = w;
        MovePlayerRatingEpoch();
    }
    std::int32_t GetRecordedAge() const { return Read<AttributeWord::RecordedAge>(attributes_[5]); }
    void SetRecordedAge(std::int32_t v) { Write<AttributeWord::RecordedAge>(attributes_[5], v); }

    // Natural playing position.
    PlayingPosition GetPosition() const { return PlayingPosition(position_); }
    // Stores the code as given (PlayingPosition::Set refuses unknown codes).
    void SetPositionCode(std::uint8_t code) {
        position_ = code;
        MovePlayerPositionEpoch();
    }

    // Kind of the last healed injury (0 = none), which drives recurrences.
    std::int32_t GetLastInjuryKind() const { return static_cast<std::int32_t>(lastInjuryKind_ & 0xFFu); }
    // Stores the low byte; the other bytes of the word are cleared.
    void SetLastInjuryKind(std::int32_t kind) { lastInjuryKind_ = static_cast<std::uint32_t>(kind) & 0xFFu; }
    std::uint32_t GetLastInjuryWord() const { return lastInjuryKind_; }
    void SetLastInjuryWord(std::uint32_t w) { lastInjuryKind_ = w; }

    Injury& GetInjury() { return injury_; }
    const Injury& GetInjury() const { return injury_; }
    PlayerMatchCounters& MatchCounters() { return matchCounters_; }
    const PlayerMatchCounters& MatchCounters() const { return matchCounters_; }
    PlayerStats& Stats() { return stats_; }
    const PlayerStats& Stats() const { return stats_; }

    // Loan: the club index he is on loan at (0 = not on loan) and the marker
    // that keeps status 2048 while non-zero.
    std::uint16_t GetLoanClub() const { return loanClub_; }
    void SetLoanClub(std::uint16_t index) { loanClub_ = index; }
    bool IsOnLoan() const { return loanClub_ != 0; }
    std::uint16_t GetLoanMarker() const { return loanMarker_; }
    void SetLoanMarker(std::uint16_t v) { loanMarker_ = v; }

    // Current rating minus his club's team strength.
    std::int8_t GetRelativeRating() const { return relativeRating_; }
    void SetRelativeRating(std::int8_t v) { relativeRating_ = v; }
    // A fixed price for the player, answered by the valuation instead of a
    // computed one; -1 (kNoAskingPrice) when none is set.
    std::int32_t GetFixedAskingPrice() const { return fixedAskingPrice_; }
    void SetFixedAskingPrice(std::int32_t price) { fixedAskingPrice_ = price; }

    // Season word.
    std::uint32_t GetSeasonWord() const { return seasonWord_; }
    void SetSeasonWord(std::uint32_t w) { seasonWord_ = w; }
    std::int32_t GetDomesticGoals() const { return Read<SeasonWord::DomesticGoals>(seasonWord_); }
    void SetDomesticGoals(std::int32_t v) { Write<SeasonWord::DomesticGoals>(seasonWord_, v); }
    void AddDomesticGoals(std::int32_t d) { Bump<SeasonWord::DomesticGoals>(seasonWord_, d); }
    std::int32_t GetEuropeanGoals() const { return Read<SeasonWord::EuropeanGoals>(seasonWord_); }
    void SetEuropeanGoals(std::int32_t v) { Write<SeasonWord::EuropeanGoals>(seasonWord_, v); }
    void AddEuropeanGoals(std::int32_t d) { Bump<SeasonWord::EuropeanGoals>(seasonWord_, d); }
    std::int32_t GetDomesticAppearances() const { return Read<SeasonWord::DomesticAppearances>(seasonWord_); }
    void SetDomesticAppearances(std::int32_t v) { Write<SeasonWord::DomesticAppearances>(seasonWord_, v); }
    void AddDomesticAppearances(std::int32_t d) { Bump<SeasonWord::DomesticAppearances>(seasonWord_, d); }
    std::int32_t GetEuropeanAppearances() const { return Read<SeasonWord::EuropeanAppearances>(seasonWord_); }
    void SetEuropeanAppearances(std::int32_t v) { Write<SeasonWord::EuropeanAppearances>(seasonWord_, v); }
    void AddEuropeanAppearances(std::int32_t d) { Bump<SeasonWord::EuropeanAppearances>(seasonWord_, d); }
    std::int32_t GetMorale() const { return Read<SeasonWord::Morale>(seasonWord_); }
    void SetMorale(std::int32_t v) { Write<SeasonWord::Morale>(seasonWord_, v); }
    void AddMorale(std::int32_t d) { Bump<SeasonWord::Morale>(seasonWord_, d); }
    // Set once domestic appearances exceed 14 this season.
    std::int32_t GetOverFourteenAppearances() const {
        return Read<SeasonWord::OverFourteenAppearances>(seasonWord_);
    }
    void SetOverFourteenAppearances(std::int32_t v) {
        Write<SeasonWord::OverFourteenAppearances>(seasonWord_, v);
    }

    // Form word.
    std::uint32_t GetFormWord() const { return formWord_; }
    void SetFormWord(std::uint32_t w) { formWord_ = w; }
    std::int32_t GetEuropeanRatingSum() const { return Read<FormWord::EuropeanRatingSum>(formWord_); }
    void SetEuropeanRatingSum(std::int32_t v) { Write<FormWord::EuropeanRatingSum>(formWord_, v); }
    void AddEuropeanRatingSum(std::int32_t d) { Bump<FormWord::EuropeanRatingSum>(formWord_, d); }
    // Settling-in months left (no playing-time complaints while non-zero).
    std::int32_t GetSettlingMonths() const { return Read<FormWord::SettlingMonths>(formWord_); }
    void SetSettlingMonths(std::int32_t v) { Write<FormWord::SettlingMonths>(formWord_, v); }
    void AddSettlingMonths(std::int32_t d) { Bump<FormWord::SettlingMonths>(formWord_, d); }
    // The player's own seed byte, drawn by Reset and kept for life.
    std::int32_t GetSeedByte() const { return Read<FormWord::SeedByte>(formWord_); }
    void SetSeedByte(std::int32_t v) { Write<FormWord::SeedByte>(formWord_, v); }
    // 0 first choice, 1 second, 2 third, 3 fourth choice or outside the groups.
    std::int32_t GetSquadStatus() const { return Read<FormWord::SquadStatus>(formWord_); }
    void SetSquadStatus(std::int32_t v) { Write<FormWord::SquadStatus>(formWord_, v); }
    std::int32_t GetWeekMatchCount() const { return Read<FormWord::WeekMatchCount>(formWord_); }
    void SetWeekMatchCount(std::int32_t v) { Write<FormWord::WeekMatchCount>(formWord_, v); }
    void AddWeekMatchCount(std::int32_t d) { Bump<FormWord::WeekMatchCount>(formWord_, d); }

    // Value word.
    std::uint32_t GetValueWord() const { return valueWord_; }
    void SetValueWord(std::uint32_t w) {
        if (Read<ValueWord::AgeFactor>(w) != GetAgeFactor()) MovePlayerRatingEpoch();
        valueWord_ = w;
    }
    // Cached market value; 0 = not yet computed.
    std::int32_t GetCachedValue() const { return Read<ValueWord::CachedValue>(valueWord_); }
    void SetCachedValue(std::int32_t v) { Write<ValueWord::CachedValue>(valueWord_, v); }
    std::int32_t GetContractFlags() const { return Read<ValueWord::ContractFlags>(valueWord_); }
    void SetContractFlags(std::int32_t v) { Write<ValueWord::ContractFlags>(valueWord_, v); }
    std::int32_t GetPlayedTwoLastMonth() const { return Read<ValueWord::PlayedTwoLastMonth>(valueWord_); }
    void SetPlayedTwoLastMonth(std::int32_t v) { Write<ValueWord::PlayedTwoLastMonth>(valueWord_, v); }
    // Not selectable for national teams.
    std::int32_t GetNotSelectable() const { return Read<ValueWord::NotSelectable>(valueWord_); }
    void SetNotSelectable(std::int32_t v) { Write<ValueWord::NotSelectable>(valueWord_, v); }
    std::int32_t GetLoyaltyPayments() const { return Read<ValueWord::LoyaltyPayments>(valueWord_); }
    void SetLoyaltyPayments(std::int32_t v) { Write<ValueWord::LoyaltyPayments>(valueWord_, v); }
    void AddLoyaltyPayments(std::int32_t d) { Bump<ValueWord::LoyaltyPayments>(valueWord_, d); }
    // 0..255, 255 = at his peak.
    std::int32_t GetAgeFactor() const { return Read<ValueWord::AgeFactor>(valueWord_); }
    void SetAgeFactor(std::int32_t v) {
        const std::int32_t before = GetAgeFactor();
        Write<ValueWord::AgeFactor>(valueWord_, v);
        if (GetAgeFactor() != before) MovePlayerRatingEpoch();
    }

    // State word.
    std::uint32_t GetStateWord() const { return stateWord_; }
    void SetStateWord(std::uint32_t w) { stateWord_ = w; }
    // Index into the world's agents table.
    std::int32_t GetAgent() const { return Read<StateWord::Agent>(stateWord_); }
    void SetAgent(std::int32_t v) { Write<StateWord::Agent>(stateWord_, v); }
    std::int32_t GetHoldMonths() const { return Read<StateWord::HoldMonths>(stateWord_); }
    void SetHoldMonths(std::int32_t v) { Write<StateWord::HoldMonths>(stateWord_, v); }
    void AddHoldMonths(std::int32_t d) { Bump<StateWord::HoldMonths>(stateWord_, d); }
    std::int32_t GetBetterThanTeam() const { return Read<StateWord::BetterThanTeam>(stateWord_); }
    void SetBetterThanTeam(std::int32_t v) { Write<StateWord::BetterThanTeam>(stateWord_, v); }
    std::int32_t GetMonthDomesticMatches() const { return Read<StateWord::MonthDomesticMatches>(stateWord_); }
    void SetMonthDomesticMatches(std::int32_t v) { Write<StateWord::MonthDomesticMatches>(stateWord_, v); }
    void AddMonthDomesticMatches(std::int32_t d) { Bump<StateWord::MonthDomesticMatches>(stateWord_, d); }
    // Generated by the game rather than read from the player database.
    bool IsGenerated() const { return Read<StateWord::Generated>(stateWord_) != 0; }
    void SetGenerated(std::int32_t v) { Write<StateWord::Generated>(stateWord_, v); }
    std::int32_t GetMonthCountdown() const { return Read<StateWord::MonthCountdown>(stateWord_); }
    void SetMonthCountdown(std::int32_t v) { Write<StateWord::MonthCountdown>(stateWord_, v); }
    void AddMonthCountdown(std::int32_t d) { Bump<StateWord::MonthCountdown>(stateWord_, d); }
    // Flag F of his player-database record (stored and saved only).
    std::int32_t GetDatabaseFlagF() const { return Read<StateWord::DatabaseFlagF>(stateWord_); }
    void SetDatabaseFlagF(std::int32_t v) { Write<StateWord::DatabaseFlagF>(stateWord_, v); }

    // Transfer word.
    std::uint32_t GetTransferWord() const { return transferWord_; }
    void SetTransferWord(std::uint32_t w) { transferWord_ = w; }
    std::int32_t GetPendingClub() const { return Read<TransferWord::PendingClub>(transferWord_); }
    void SetPendingClub(std::int32_t index) { Write<TransferWord::PendingClub>(transferWord_, index); }
    std::int32_t GetTransferCoolDown() const { return Read<TransferWord::CoolDown>(transferWord_); }
    void SetTransferCoolDown(std::int32_t v) { Write<TransferWord::CoolDown>(transferWord_, v); }
    std::int32_t GetPremiumClass() const { return Read<TransferWord::PremiumClass>(transferWord_); }
    bool GetOptionB() const { return Read<TransferWord::OptionB>(transferWord_) != 0; }
    void SetOptionB(bool on) { Write<TransferWord::OptionB>(transferWord_, on ? 1 : 0); }

    // Second flag word. It has no place in the saved record: a load leaves
    // it as Reset did (0).
    std::uint32_t GetSecondFlagWord() const { return secondFlags_; }
    void SetSecondFlagWord(std::uint32_t w) { secondFlags_ = w; }
    std::int32_t GetTalkAvailability() const { return Read<SecondFlagWord::TalkAvailability>(secondFlags_); }
    void SetTalkAvailability(std::int32_t v) { Write<SecondFlagWord::TalkAvailability>(secondFlags_, v); }
    bool IsChoiceMarked() const { return Read<SecondFlagWord::ChoiceMark>(secondFlags_) != 0; }
    void SetChoiceMark(bool on) { Write<SecondFlagWord::ChoiceMark>(secondFlags_, on ? 1 : 0); }
    // His owner turned down talks about him: bits 15 and 16 set, 17 and 18
    // cleared; the word's other bits stay.
    void MarkTalksTurnedDown() {
        SetTalkAvailability(static_cast<std::int32_t>(SecondFlagWord::kTurnedDown));
    }

private:
    template <typename Field>
    static std::int32_t Read(std::uint32_t word) {
        return static_cast<std::int32_t>(Field::Get(word));
    }
    // Field `From` of a record word, as field `To` of a word with no other bits.
    template <typename To, typename From>
    static std::uint32_t Moved(std::uint32_t word) {
        return To::Set(0, From::Get(word));
    }
    template <typename Field>
    static void Write(std::uint32_t& word, std::int32_t value) {
        word = Field::Set(word, static_cast<std::uint32_t>(value));
    }
    template <typename Field>
    static void Bump(std::uint32_t& word, std::int32_t delta) {
        word = Field::Add(word, delta);
    }
    // The player's own part of Reset, for the destructor (which must not dispatch).
    void ResetPlayer();
    // Every member copied (PlaceCopy).
    Player(const Player&) = default;

    std::uint32_t domesticRatings_ = 0;
    std::uint32_t weeklyRatings_ = 0;
    std::uint32_t spareCounter_ = 0;
    std::uint32_t recentMatchCount_ = 0;
    std::uint32_t recentMatchBits_ = 0;
    std::uint16_t knownAsNameId_ = 0;
    std::uint8_t squadNumber_ = 0;
    std::uint8_t loanSquadNumber_ = 0;
    ObjectRef spareRef_;
    std::uint32_t attributes_[kAttributeWordCount] = {};
    std::uint8_t position_ = 0;
    std::uint32_t lastInjuryKind_ = 0;
    Injury injury_;
    std::uint16_t transferStatus_ = 0;
    PlayerMatchCounters matchCounters_;
    std::uint16_t loanClub_ = 0;
    std::uint16_t loanMarker_ = 0;
    std::uint32_t contractEnd_ = 0;
    std::uint32_t contractTalkDate_ = 0;
    std::int8_t relativeRating_ = 0;
    std::int32_t fixedAskingPrice_ = kNoAskingPrice;
    PlayerStats stats_;
    std::uint32_t seasonWord_ = 0;
    std::uint32_t formWord_ = 0;
    std::uint32_t valueWord_ = 0;
    std::uint32_t stateWord_ = 0;
    std::uint32_t secondFlags_ = 0;
    std::uint32_t transferWord_ = 0;
};

}  // namespace varnok
