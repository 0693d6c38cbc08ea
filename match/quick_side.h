#pragma once
// One complete state of a quick match: both teams' quick team sheets with
// every player's figures, the team record with both sides' totals, the
// pitch balance and a list of timed events. The quick match keeps two: the
// committed state, where everything final lives, and the working state that
// each projection of the rest of the match writes. Committing one window of
// a projection spreads the working state's figures into the committed state
// by the window's share of the match and applies the key event that ended
// the window (a sending-off, or an injury foul with its injury).

#include <cstdint>
#include <memory>
#include <vector>

#include "base/object_ref.h"
#include "inbox/message_ids.h"
#include "match/pitch_balance.h"
#include "match/quick_team_record.h"
#include "match/quick_team_sheet.h"
#include "people/team_sheet.h"

namespace varnok {

class Fixture;

// One timed event of a projection.
struct QuickEvent {
    static constexpr std::int32_t kSendingOff = 2;
    static constexpr std::int32_t kInjured = 6;
    static constexpr std::int32_t kInjuryFoul = 12;
    // A key event type no step creates; still found as a key event.
    static constexpr std::int32_t kReservedKey = 1;
    // The value of a sending-off (always a second booking) and of both
    // injury events.
    static constexpr std::int32_t kSecondBooking = 1;
    static constexpr std::int32_t kInjuryValue = 4;

    std::int32_t type = 0;
    std::int8_t minute = 0;
    ObjectRef player;
    // 0 home, 1 away: the side of that player.
    std::uint8_t side = 0;
    std::int32_t value = 0;

    bool IsKey() const { return type == kSendingOff || type == kReservedKey || type == kInjuryFoul; }
};

class QuickSide {
public:
    // Flag bits.
    static constexpr std::uint8_t kNormalTimeOver = 1;
    static constexpr std::uint8_t kExtraTime = 2;
    static constexpr std::uint8_t kPenalties = 4;
    static constexpr std::int32_t kNormalLength = 90;
    static constexpr std::int32_t kExtraLength = 120;
    // Defaults of a competition's match rules stored as 0.
    static constexpr std::uint8_t kDefaultBench = 5;
    static constexpr std::uint8_t kDefaultMaxSubstitutions = 3;
    static constexpr std::int32_t kSetupFailed = 4;
    // The message about a player injured in a quick match, to the general news.
    static constexpr std::int32_t kInjuryMessage = msgid::kMatchInjuryNews;

    QuickSide() = default;
    QuickSide(const QuickSide&) = delete;
    QuickSide& operator=(const QuickSide&) = delete;

    // Prepares the state for the fixture: the competition's bench rules,
    // clubs, managers, venue, the clubs' team sheets (picked afresh where
    // needed) copied into the quick sheets. 0.
    std::int32_t Init(ObjectRef fixtureRef, const Fixture& fixture, std::int32_t ownerFlag);
    // Makes this state a copy of `other`; nothing when both are the same.
    void Assign(const QuickSide& other);
    // Frees the events, clears the pitch balance and the record's statistics.
    void Reset();
    // Releases both lineup lists.
    void FreeLineups();

    // The home (0) or away (any other value) sheet; null before Init.
    QuickTeamSheet* GetSheet(std::int32_t side) const { return (side == 0 ? home_ : away_).get(); }
    // The player's entry in the home sheet, else the away sheet; null.
    QuickSheetEntry* FindSheetEntry(ObjectRef player) const;
    QuickSideBlock& HomeBlock() { return record.homeBlock; }
    QuickSideBlock& AwayBlock() { return record.awayBlock; }

    // Inserts the event before the first one of a lower minute, so the list
    // runs from the highest minute down, equal minutes in insertion order.
    void AddEvent(std::int32_t type, std::int32_t minute, ObjectRef player, std::int32_t side,
                  std::int32_t value);
    // The first key event in list order (so the latest) after the minute.
    const QuickEvent* FindKeyEvent(std::int32_t minute) const;
    // The first event of the type with from <= minute <= to.
    const QuickEvent* FindEvent(std::int32_t type, std::int32_t from, std::int32_t to) const;
    std::int32_t CountEvents(std::int32_t type, std::int32_t side) const;
    const std::vector<QuickEvent>& Events() const { return events_; }

    // 90, or 120 once normal time is over: the length of this state's match
    // when it is the committed state.
    std::int32_t MatchLength() const { return (flags & kNormalTimeOver) ? kExtraLength : kNormalLength; }
    // Commits the window from..to of the projection in `other` into this
    // state and resets `other` to it. 0.
    std::int32_t Commit(QuickSide& other, std::int32_t from, std::int32_t to);

    // Step of Init: two empty quick sheets with the bench rules.
    void CreateSheets(std::uint8_t benchSize, std::uint8_t maxSubstitutions);
    // Steps of Init: the club's sheet selected for the match (0, or 4 when
    // the selection fails) and copied into the side's quick sheet.
    std::int32_t PrepareClubTeamSheet(ObjectRef club);
    void FillSheet(std::int32_t side);

    // Builds the player entries and lineup lists from the quick sheets and
    // releases the sheets.
    void BuildPlayerEntries();
    // Recounts the side totals from the player entries (see the .cpp).
    void TotalsFromPlayers();
    // The match rating of a player (side 0 home, 1 away) from his player
    // entry: 4..10 as a float, or 0 when the reference is not a player's,
    // he is missing or inactive, or he has no entry. The goal counts are
    // the whole match's.
    float RatePlayer(ObjectRef player, std::int32_t side);

    ObjectRef CompetitionRef() const { return ObjectRef(competitionIndex, ObjectType::kLeagueDefinition); }
    // The lineup list of a side (0 home); empty until built.
    const std::vector<SheetEntry>& Lineup(std::int32_t side) const {
        return side == 0 ? homeLineup : awayLineup;
    }

    std::uint8_t flags = 0;
    ObjectRef fixtureRef;
    ObjectRef homeManager;
    ObjectRef awayManager;
    std::uint16_t competitionIndex = 0;
    std::int32_t ownerFlag = 0;
    PitchBalance balance;
    QuickTeamRecord record;
    // Lineup lists: one entry {player, position} per player who took part;
    // the same entry type the clubs' after-match update reads.
    std::vector<SheetEntry> homeLineup;
    std::vector<SheetEntry> awayLineup;

private:
    void ApplyInjuryFoul(const QuickSide& other, const QuickEvent& foul);
    void CommitSendingOff(const QuickEvent& event);
    void CommitPenalties(const QuickSide& other, std::int32_t from, std::int32_t to);
    void CommitGoals(const QuickSide& other, std::int32_t from, std::int32_t to);
    void CommitBookings(const QuickSide& other, std::int32_t from, std::int32_t to);
    void ResetToThis(QuickSide& other) const;

    std::vector<QuickEvent> events_;
    std::unique_ptr<QuickTeamSheet> home_;
    std::unique_ptr<QuickTeamSheet> away_;
};

}  // namespace varnok
