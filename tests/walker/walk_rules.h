#pragma once
// The rules a person relies on whatever he does, as the flow walker checks
// them after every step (and, for what happens between steps, every frame)
// of the game on view. Each rule reads the game as it stands and what the
// screen shows, and reports a break with the rule's words, what broke it,
// and the step after which it was seen. Each check can be driven alone (the
// planted-fault tests give it a doctored game or screen).

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/object_ref.h"
#include "tests/support/stream_diff.h"
#include "tests/walker/flow_walker.h"
#include "tests/walker/walk_session.h"

namespace varnok {
class Fixture;
class LiveMatch;
}  // namespace varnok

namespace varnok::ui {
class UIP_LISTVIEW;
}

namespace varnok::frontend::walker {

// The rules, each with the words it is reported under.
inline constexpr const char* kRuleMatchPage =
    "the match page shows its fixture's clubs, live score and running clock";
inline constexpr const char* kRuleSeen =
    "no match of the user's club is played without the person on its match page";
inline constexpr const char* kRuleOneResult = "each fixture has at most one result";
inline constexpr const char* kRuleStartedOnce =
    "no fixture of the user's club is started on its match page twice, nor once it was played";
inline constexpr const char* kRulePreMatch =
    "the pre-match page shows the club's next unplayed fixture of the day, or that there is none";
inline constexpr const char* kRuleLists =
    "every list on view passes what its spinners show and follows its data parent's chosen row";
inline constexpr const char* kRuleLoad =
    "home right after a load shows the loaded game: its date, club, position, next match, no notice";
inline constexpr const char* kRuleLayout = "no text on view stands outside its box or on another";
inline constexpr const char* kRuleDeadEnd = "no screen is a dead end: some offered action leads elsewhere";
inline constexpr const char* kRuleChecksum = "a save then a load leaves the world's checksum unchanged";
inline constexpr const char* kRuleHarness = "the chart answers every step";

// A fixture by its id and its kick-off: the fixture system gives a released
// id to a fixture of a later season.
using FixtureKey = std::pair<std::uint32_t, std::uint32_t>;
FixtureKey KeyOf(const Fixture& f);

// What a saved game holds that home shows after its load: the user's club,
// the date, the club's league position (1 the top; -1 before its first
// league match),
// and its next match (none: no opponent).
struct SavedFacts {
    std::string club;
    std::uint32_t minutes = 0;
    std::int32_t position = -1;
    std::string opponent;
    std::uint32_t kickOff = 0;
};

class WalkRules {
public:
    WalkRules(WalkSession& session, const WalkOptions& options) : s_(session), options_(options) {}

    void SetStep(std::int32_t step) { step_ = step; }
    const std::vector<WalkFinding>& Findings() const { return findings_; }
    // Matches of the user's club played, and of them watched.
    std::int32_t matches = 0;
    std::int32_t watched = 0;

    // Reports a break of `rule`; under --keep-going each different break
    // (the rule, the fixture or list it names in `subject`, the screen) is
    // reported once.
    void Find(const std::string& rule, const std::string& detail, const std::string& subject = "");

    // ---- around a step ----
    // Before the step: the screen, the day a run of days begins on, the
    // world and the slots as the load and save screens leave them.
    void BeforeStep();
    // Right after the step's inputs, before its frames: the slot the load
    // screen's list has under its cursor when the chart takes LOAD.
    void AfterInputs();
    // After the step has settled: every rule. `chosen` is a list whose row
    // the person chose in the step (a click, or a key on the focused list).
    void AfterStep(ui::UIP_LISTVIEW* chosen);
    // Every frame: the match page's score and clock, the fixtures watched
    // and set up on it.
    void OnFrame();

    // ---- the rules, each alone ----
    void CheckMatchPage();
    // Each match of the user's club played since the last look: on its
    // match page, or unwatched as its day (the day the run of days began
    // on, `runStart`) passed; `newGame` starts the tally afresh.
    void CheckUserMatches(std::uint32_t runStart, bool newGame);
    void CheckResults();
    void CheckPreMatch();
    void CheckLists();
    void NoteChoice(ui::UIP_LISTVIEW* chosen);
    void CheckLayout();
    void CheckWayOn();
    // The world as a save of `slot` writes it: its checksum and stream, and
    // what home shows of it after its load.
    void NoteSave(const std::string& slot);
    // Home right after the load of `slot` (its world on view).
    void CheckLoaded(const std::string& slot);
    // The facts home shows of the world as it stands.
    static SavedFacts FactsOfTheWorld();
    // The slot file under the cursor of the load screen's slot list, or
    // empty off the load screen (or before the list has its rows).
    std::string ListedSlot();

private:
    void ForgetTheGame();
    std::string FixtureWords(const Fixture& fixture) const;

    WalkSession& s_;
    WalkOptions options_;
    std::int32_t step_ = 0;
    std::vector<WalkFinding> findings_;
    std::set<std::string> reported_;

    // The step's start.
    std::string before_;
    std::uint64_t checksumBefore_ = 0;
    // The slot under the load screen's list's cursor as the step's inputs
    // left it: the slot a load in the step reads.
    std::string slotShown_;
    std::map<std::string, std::filesystem::file_time_type> slotsBefore_;
    const GameWorld* worldBefore_ = nullptr;
    std::uint32_t runStartDay_ = 0;

    // The live match's score and clock texts, frame by frame, while its page
    // is on view.
    struct MatchFrame {
        std::string score;
        float clock = 0;
    };
    std::vector<MatchFrame> matchFrames_;
    std::string lastClockText_;
    float lastClock_ = -1;
    const LiveMatch* lastLive_ = nullptr;

    // The user's club and its fixtures played as last seen, the fixtures
    // whose match page the person was on, those set up on it, and every
    // result seen.
    ObjectRef club_;
    std::set<std::uint32_t> played_;
    std::map<FixtureKey, std::pair<std::int32_t, std::int32_t>> results_;
    std::set<FixtureKey> watched_;
    std::set<FixtureKey> started_;
    FixtureKey setUp_{0, 0};

    // Each slot saved in this walk: its world's checksum and stream, and
    // what home shows of it.
    std::map<std::string, std::uint64_t> savedChecksums_;
    std::map<std::string, test::LogicalStream> savedStreams_;
    std::map<std::string, SavedFacts> savedFacts_;
    // The lists whose row the person chose, with their rows at the time.
    std::map<const ui::cUI_Element*, std::vector<ObjectRef>> chosenLists_;
};

// The world's checksum (its logical stream's), and the stream when asked.
std::uint64_t WorldChecksum(std::vector<std::uint8_t>* stream);
// When each slot's file was last written (none: the slot is empty).
std::map<std::string, std::filesystem::file_time_type> SlotTimes();

}  // namespace varnok::frontend::walker
