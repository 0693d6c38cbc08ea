// The events of a watched match are booked when the screen shows a step,
// 25 steps after the engine computed it: counters, goals, bookings,
// injuries, possession and the event list.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/random.h"
#include "match/live/match_codes.h"
#include "people/injuries.h"
#include "people/player.h"
#include "people/player_database.h"
#include "tests/match/live_match_world.h"

namespace varnok {
namespace {

// Drives a whole watched match with scripted steps and checks what is booked on the way. Script
// files actions under step numbers and installs a callback that counts the steps, KickOff starts
// the league fixture, and RunUntilShown or ShownAndLeft then push frames of 256 ticks until the
// display has caught up with the step of interest. The tests set their script before KickOff, so
// numbering starts with the first open-play step. Engine and display stand at different steps at
// the same moment, so a test reads the counters, the event list and the players after the display
// has moved, not when its action has run.
class MatchEventsTest : public ::testing::Test {
protected:
    LiveMatch& M() { return w_.Match(); }
    MatchPlayer& Home(std::int32_t slot) { return M().Home().Player(slot); }
    MatchPlayer& Away(std::int32_t slot) { return M().Away().Player(slot); }
    // Open-play steps of 250 ticks; at the numbered steps the action runs
    // after the decision (it may set the situation and the ball state).
    void Script(std::map<std::int32_t, std::function<void(LiveMatch&)>> actions) {
        // The installed callback looks actions up in this member at every step, so they must stay
        // here after Script returns. step_ is not reset: a second call would go on counting from
        // where the first stood.
        actions_ = std::move(actions);
        w_.SetScript([this](LiveMatch& m) {
            // Counted before the lookup, so the first scripted step is number 1.
            ++step_;
            // A fixed length makes event minutes predictable: a minute is 1,500 ticks, so six
            // steps fill one. It is set before the action runs, which leaves an action free to
            // choose another length.
            m.Live().stepDuration = 250.0f;
            if (auto it = actions_.find(step_); it != actions_.end()) it->second(m);
        });
    }
    // The sides must be filled from the fixture before play starts, and tests that use Home or
    // Away outside a script do so after this call. The ASSERT macros need a void function, and a
    // failed one returns from this helper alone.
    void KickOff() {
        ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
        M().SetDisplayMode(1);
        ASSERT_EQ(M().KickOff(256.0f), 1);
    }
    // Frames until the display shows the situation (or the match ends). The
    // shot events of a step are booked as it is shown, the others as the
    // display leaves it (the next update): ShownAndLeft runs that one more.
    bool RunUntilShown(std::int32_t situation, std::int32_t maxFrames = 20000) {
        // The situation is tested before each update, so one that is already on display is found
        // without advancing the match. The frame limit ends the wait when the situation never
        // comes.
        for (std::int32_t f = 0; f < maxFrames && M().CurrentPlayState() != kPhaseMatchOver; ++f) {
            if (M().CurrentSituation() == situation) return true;
            M().Update(256.0f);
        }
        // The last update, or the one that ended the match, has not been looked at inside the
        // loop.
        return M().CurrentSituation() == situation;
    }
    bool ShownAndLeft(std::int32_t situation) {
        if (!RunUntilShown(situation)) return false;
        M().Update(256.0f);
        return true;
    }
    // Joins the codes in list order with single spaces, such as "64 64 65", so one comparison
    // checks the number of events, their order and their kinds. An empty list gives an empty
    // string.
    std::string Codes() {
        std::string out;
        for (std::int32_t i = 0; i < M().EventCount(); ++i) {
            out += (out.empty() ? "" : " ") + std::to_string(M().Event(i).Code());
        }
        return out;
    }

    test::LiveMatchWorld w_;
    std::map<std::int32_t, std::function<void(LiveMatch&)>> actions_;
    std::int32_t step_ = 0;
};

TEST_F(MatchEventsTest, TheListKeepsItsCodesAndAtMost100Entries) {
    KickOff();
    // A refused code returns false and takes no slot, even with a valid player.
    for (std::int32_t code : {4, 67, 44, 0, 127}) EXPECT_FALSE(M().RecordEvent(code, Home(3).player)) << code;
    EXPECT_EQ(M().EventCount(), 0);
    EXPECT_TRUE(M().RecordEvent(kMatchEventGoal, Away(9).player));
    // An event without a player is accepted; it is stored with player 0 and counts as not away.
    EXPECT_TRUE(M().RecordEvent(kMatchEventKickOff, ObjectRef()));
    EXPECT_TRUE(M().Event(0).IsAway());
    EXPECT_EQ(M().Event(0).player, Away(9).player.index);
    EXPECT_EQ(M().Event(0).Minute(), 1);
    EXPECT_FALSE(M().Event(1).IsAway());
    EXPECT_EQ(M().Event(1).player, 0);
    // Two entries are in already, so filling starts at 2 and ends with the list exactly full.
    for (std::int32_t i = 2; i < LiveMatch::kEvents; ++i)
        EXPECT_TRUE(M().RecordEvent(kMatchEventShotSaved, Home(9).player));
    // A full list refuses whatever comes next, a sending-off included, and overwrites nothing: the
    // last entry is still the saved shot, 56.
    EXPECT_FALSE(M().RecordEvent(kMatchEventSendingOff, Home(9).player));
    EXPECT_EQ(M().EventCount(), 100);
    EXPECT_EQ(M().Event(99).Code(), 56);
}

TEST_F(MatchEventsTest, CountersWrapInTheirWidths) {
    KickOff();
    MatchPlayer& p = Home(4);
    struct Case {
        const char* name;
        void (MatchPlayer::*add)();
        std::int32_t width;
        std::uint32_t (*get)(const MatchPlayer&);
    };
    // The width is the size of each counter's bit field in countersA or countersB. If a field is
    // resized, its row here must change with it.
    const Case cases[] = {
        {"passes played", &MatchPlayer::AddPassPlayed, 9,
         [](const MatchPlayer& m) { return MatchPlayer::PassesPlayed::Get(m.countersA); }},
        {"passes completed", &MatchPlayer::AddPassCompleted, 9,
         [](const MatchPlayer& m) { return MatchPlayer::PassesCompleted::Get(m.countersA); }},
        {"fouls", &MatchPlayer::AddFoul, 5,
         [](const MatchPlayer& m) { return MatchPlayer::FoulsCommitted::Get(m.countersA); }},
        {"corners", &MatchPlayer::AddCornerTaken, 5,
         [](const MatchPlayer& m) { return MatchPlayer::CornersTaken::Get(m.countersA); }},
        {"shots", &MatchPlayer::AddShot, 5,
         [](const MatchPlayer& m) { return MatchPlayer::Shots::Get(m.countersB); }},
        {"saves", &MatchPlayer::AddSave, 5,
         [](const MatchPlayer& m) { return MatchPlayer::Saves::Get(m.countersB); }},
        {"on target", &MatchPlayer::AddShotOnTarget, 5,
         [](const MatchPlayer& m) { return MatchPlayer::ShotsOnTarget::Get(m.countersB); }},
        {"off target", &MatchPlayer::AddShotOffTargetB, 5,
         [](const MatchPlayer& m) { return MatchPlayer::ShotsOffTarget::Get(m.countersB); }},
        {"tackles", &MatchPlayer::AddTackleWon, 5,
         [](const MatchPlayer& m) { return MatchPlayer::TacklesWon::Get(m.countersB); }},
    };
    for (const Case& c : cases) {
        p.countersA = 0;
        p.countersB = 0;
        // The largest value the field holds: 31 for 5 bits, 511 for 9. One more call must bring it
        // back to 0.
        const std::int32_t full = (1 << c.width) - 1;
        for (std::int32_t i = 0; i < full; ++i) (p.*c.add)();
        EXPECT_EQ(c.get(p), static_cast<std::uint32_t>(full)) << c.name;
        (p.*c.add)();
        // Both words were cleared at the start of the case, so a carry out of the field, such as
        // 31 + 1 setting the bit above a 5-bit counter, would show up as a nonzero word below.
        EXPECT_EQ(c.get(p), 0u) << c.name;
        // The wrap carries into no neighbour.
        EXPECT_EQ(p.countersA | p.countersB, 0u) << c.name;
    }
}

TEST_F(MatchEventsTest, AGoalReachesTheListAndTheScoreOnlyWhenShown) {
    char goals[8] = {};
    char firstHalf[8] = {};
    char line[64] = {};
    // The goal is credited to the ball's taker, so the action names him along with the situation.
    Script({{40, [this](LiveMatch& m) {
                 m.Live().situation = kSituationGoalScoredPause;
                 m.Ball().SetTaker(&Away(9));
             }}});
    KickOff();
    M().Away().SetScoreTexts(TextTarget{goals, sizeof(goals)}, TextTarget{firstHalf, sizeof(firstHalf)});
    M().Away().SetScorerLine(0, TextTarget{line, sizeof(line)});
    bool computed = false;
    // Written out instead of calling RunUntilShown because the score and the list have to be
    // checked on every frame between computing the goal and showing it.
    for (std::int32_t f = 0; f < 5000 && M().CurrentSituation() != kSituationGoalScoredPause; ++f) {
        M().Update(256.0f);
        // The goal appears in the first history slot well before the display reaches it. The flag
        // stays set once raised, since the slot moves on to later steps while the screen is still
        // behind.
        if (M().History().slots[0].situation == kSituationGoalScoredPause) computed = true;
        if (computed && M().CurrentSituation() != kSituationGoalScoredPause) {
            EXPECT_EQ(M().Away().CountGoals(-1, -1), 0);
            EXPECT_EQ(M().EventCount(), 0);
        }
    }
    // Without this the checks inside the loop might never have run, and the test would pass
    // without proving the delay.
    ASSERT_TRUE(computed);
    ASSERT_EQ(M().CurrentSituation(), kSituationGoalScoredPause);
    EXPECT_EQ(M().Away().CountGoals(-1, -1), 1);
    EXPECT_STREQ(goals, "1");
    ASSERT_EQ(Codes(), "55");
    EXPECT_TRUE(M().Event(0).IsAway());
    EXPECT_EQ(M().Event(0).player, Away(9).player.index);
    // 40 steps of 250 ticks after the kick-off: minute 7.
    EXPECT_EQ(M().Event(0).Minute(), 7);
    // A goal also counts as a shot and as a shot on target for the scorer.
    EXPECT_EQ(MatchPlayer::Shots::Get(Away(9).countersB), 1u);
    EXPECT_EQ(MatchPlayer::ShotsOnTarget::Get(Away(9).countersB), 1u);
    // Booked once: the next frames show other steps.
    for (std::int32_t f = 0; f < 30; ++f) M().Update(256.0f);
    EXPECT_EQ(M().Away().CountGoals(-1, -1), 1);
}

TEST_F(MatchEventsTest, AGoalInFirstHalfAddedTimeIsStamped45) {
    bool scored = false;
    // Set directly, not through Script, because the trigger is a phase and not a step number.
    w_.SetScript([this, &scored](LiveMatch& m) {
        m.Live().stepDuration = 250.0f;
        // The phase lasts for several steps; the flag lets just the first of them score, so the
        // list can hold a single goal.
        if (m.Live().phase == kPhaseFirstHalfAddedTime && !scored) {
            scored = true;
            m.Live().situation = kSituationGoalScoredPause;
            m.Ball().SetTaker(&Home(9));
        }
    });
    KickOff();
    ASSERT_TRUE(RunUntilShown(61));
    ASSERT_EQ(Codes(), "55");
    EXPECT_EQ(M().Event(0).Minute(), 45);
    EXPECT_FALSE(M().Event(0).IsAway());
}

TEST_F(MatchEventsTest, ASecondYellowGives64Then65AndAStraightRed65) {
    Script({{20,
             [this](LiveMatch& m) {
                 // The card goes to the fouling player, Away(4), who is booked once by hand after
                 // the kick-off so that this one is his second.
                 m.Live().situation = kSituationBookingPause;
                 m.Ball().SetFoulingPlayer(&Away(4));
             }},
            {30, [this](LiveMatch& m) {
                 m.Live().situation = kSituationSentOffPlayerLeaves;
                 m.Ball().SetFoulingPlayer(&Home(2));
             }}});
    KickOff();
    ASSERT_TRUE(M().Away().AddBooking(&Away(4), 0));
    ASSERT_EQ(Codes(), "64");
    ASSERT_TRUE(RunUntilShown(64));
    // The booking is on display but not yet in the list; it goes in with the next update.
    EXPECT_EQ(Codes(), "64");
    M().Update(256.0f);
    // The second yellow enters its own 64 and then the 65 of the sending-off, behind the 64 from
    // the first booking.
    EXPECT_EQ(Codes(), "64 64 65");
    EXPECT_EQ(Away(4).IsSentOff(), 1);
    EXPECT_FALSE(Away(4).IsOnPitch());
    ASSERT_TRUE(ShownAndLeft(65));
    // A straight red adds 65 alone, with no 64 before it, which is why the home side counts one
    // card of kind 1 and none of kind 0.
    EXPECT_EQ(Codes(), "64 64 65 65");
    EXPECT_EQ(M().Home().CountCards(1), 1);
    EXPECT_EQ(M().Home().CountCards(0), 0);
}

TEST_F(MatchEventsTest, AnInjuryIsDrawnWhenShown) {
    Script({{25, [this](LiveMatch& m) {
                 m.Live().situation = kSituationInjuredPlayerLeaves;
                 // The fouled player is the one who gets hurt; the fouling player is named beside
                 // him.
                 m.Ball().SetFouledPlayer(&Home(7));
                 m.Ball().SetFoulingPlayer(&Away(4));
             }}});
    KickOff();
    bool computed = false;
    for (std::int32_t f = 0; f < 5000 && M().CurrentSituation() != kSituationInjuredPlayerLeaves; ++f) {
        M().Update(256.0f);
        computed = computed || M().History().slots[0].situation == kSituationInjuredPlayerLeaves;
        if (computed && M().CurrentSituation() != kSituationInjuredPlayerLeaves) {
            EXPECT_FALSE(Home(7).GetWorldPlayer()->IsInjured());
        }
    }
    ASSERT_EQ(M().CurrentSituation(), kSituationInjuredPlayerLeaves);
    // Showing the situation does not injure him yet. The injury is drawn in the update that moves
    // the display on.
    EXPECT_FALSE(Home(7).GetWorldPlayer()->IsInjured());
    M().Update(256.0f);
    const Injury& injury = Home(7).GetWorldPlayer()->GetInjury();
    EXPECT_TRUE(Home(7).GetWorldPlayer()->IsInjured());
    EXPECT_GE(injury.kind, 1);
    EXPECT_GT(injury.duration, 0u);
    // The injury is dated by the world's clock, not by the minute of the match.
    EXPECT_EQ(injury.start, w_.World().Clock().GetMinutes());
    // The injury ends his part in the match; it is no event of the list
    // until the side enters it.
    EXPECT_FALSE(Home(7).IsActive());
}

TEST_F(MatchEventsTest, PassesShotsSavesAndCornersAreCountedWhenShown) {
    Script({{10,
             [this](LiveMatch& m) {
                 // A pass to a team-mate standing where the ball will stop.
                 m.Live().situation = kSituationBallHolderDecision;
                 m.Ball().SetHolder(&Home(6));
                 m.Ball().SetPassTarget(&Home(8));
                 m.Ball().Live().flightEnd = Home(8).live.destination;
             }},
            {11,
             [this](LiveMatch& m) {
                 m.Live().situation = kSituationShotSaved;
                 // Step 10 gave the ball to Home(6); the shot is played with no holder, and the
                 // pass count checked below stays at 1.
                 m.Ball().Live().holder = nullptr;
                 m.Ball().SetTaker(&Home(9));
             }},
            {12,
             [this](LiveMatch& m) {
                 m.Live().situation = kSituationShotWide;
                 m.Ball().SetTaker(&Home(10));
             }},
            {13,
             [this](LiveMatch& m) {
                 // This situation adds to the taker's shots but not to his shots off target, and
                 // it enters no event. Home(10) therefore ends with 2 shots and 1 off target, and
                 // the list goes straight from 57 to 18.
                 m.Live().situation = kSituationShotOffTargetA;
                 m.Ball().SetTaker(&Home(10));
             }},
            {14, [this](LiveMatch& m) {
                 m.Live().situation = kSituationCornerDelivery;
                 // A corner is credited to the ball's holder, unlike the shots, which go to the
                 // taker.
                 m.Ball().SetHolder(&Away(7));
             }}});
    KickOff();
    ASSERT_TRUE(RunUntilShown(18));
    EXPECT_EQ(MatchPlayer::PassesPlayed::Get(Home(6).countersA), 1u);
    EXPECT_EQ(MatchPlayer::PassesCompleted::Get(Home(6).countersA), 1u);
    EXPECT_EQ(MatchPlayer::Shots::Get(Home(9).countersB), 1u);
    EXPECT_EQ(MatchPlayer::ShotsOnTarget::Get(Home(9).countersB), 1u);
    // The save goes to the goalkeeper of the side facing the shot, here slot 0 of the away team.
    EXPECT_EQ(MatchPlayer::Saves::Get(Away(0).countersB), 1u);
    EXPECT_EQ(MatchPlayer::Shots::Get(Home(10).countersB), 2u);
    EXPECT_EQ(MatchPlayer::ShotsOffTarget::Get(Home(10).countersB), 1u);
    EXPECT_EQ(MatchPlayer::CornersTaken::Get(Away(7).countersA), 1u);
    EXPECT_EQ(Codes(), "56 57 18");
    EXPECT_EQ(M().Event(2).player, Away(7).player.index);
}

TEST_F(MatchEventsTest, PossessionIsCreditedByThirdsWhenShown) {
    std::map<std::int32_t, std::function<void(LiveMatch&)>> actions;
    // Steps 50 to 59 give the away side ten steps of 250 ticks, 2,500 in all, which a float holds
    // exactly.
    for (std::int32_t s = 50; s < 60; ++s) {
        actions[s] = [this](LiveMatch& m) {
            m.Live().situation = kSituationLooseBallRace;
            m.Ball().SetHolder(&Away(5));
            // The ball lies in the top third (the display follows its flight).
            m.Ball().Live().flightStart = m.Ball().Live().flightEnd = MatchVector(5500.0f, 0.0f, 12000.0f);
        };
    }
    // Taking the holder away ends the credit after the tenth step; otherwise the expected total
    // would depend on how long the match runs on.
    actions[60] = [](LiveMatch& m) { m.Ball().Live().holder = nullptr; };
    Script(actions);
    KickOff();
    M().Ball().SetDisplayPosition(MatchVector(5500.0f, 0.0f, 12000.0f));
    // 200 frames of 256 ticks are 51,200 ticks, well past step 60 even with the display 25 steps
    // behind.
    for (std::int32_t f = 0; f < 200; ++f) M().Update(256.0f);
    // Ten shown steps of 250 ticks with the ball in the top third.
    EXPECT_EQ(M().Away().PossessionTotal(), 2500.0f);
    EXPECT_EQ(M().Away().PossessionInThird(2), 2500.0f);
    EXPECT_EQ(M().Away().PossessionInThird(0), 0.0f);
    EXPECT_EQ(M().Home().PossessionTotal(), 0.0f);
}

// The injury kind table with the goalkeeper-only mark set on every kind but
// the ones left open; the fixed table comes back when it goes.
class GoalkeeperOnlyKinds {
public:
    explicit GoalkeeperOnlyKinds(std::initializer_list<std::int32_t> open) {
        for (std::int32_t k = 0; k <= kInjuryKindCount; ++k) {
            InjuryKindInfo& row = rows_[static_cast<std::size_t>(k)];
            // Each row starts as a copy of the table in force, so apart from the mark the kinds
            // keep their usual values. Row 0 stands for no injury and is left open.
            row = InjuryKindRow(k);
            row.goalkeeperOnly = k == 0 || std::find(open.begin(), open.end(), k) != open.end() ? 0 : 1;
        }
        // This hands over a pointer into the object itself, so the object has to stay alive and in
        // place while the table is in use.
        SetInjuryKindTableForTests(rows_.data());
    }
    ~GoalkeeperOnlyKinds() { SetInjuryKindTableForTests(nullptr); }
    // A copy's destructor would put the fixed table back while the first object still meant its
    // own to apply.
    GoalkeeperOnlyKinds(const GoalkeeperOnlyKinds&) = delete;
    GoalkeeperOnlyKinds& operator=(const GoalkeeperOnlyKinds&) = delete;

private:
    // One row more than there are kinds, so that a kind from 1 to kInjuryKindCount is its own
    // index.
    std::array<InjuryKindInfo, kInjuryKindCount + 1> rows_{};
};

// An outfield player's injury kind is drawn again while it is one for
// goalkeepers only, 50 draws at most; when none of them finds another kind
// he is not injured. A goalkeeper keeps the first kind. The seeds are chosen
// for where the first open kind falls among the draws (two numbers each).
TEST_F(MatchEventsTest, AnOutfieldInjuryKindIsDrawnAgainAtMost50Times) {
    struct Case {
        const char* name;
        bool fixedTable;  // else only kind 33 is open
        std::int32_t slot;
        std::uint32_t seed;
        std::int32_t kind;  // 0: no injury
    };
    // The rows work in pairs and brackets: the same seed with an outfield player and a goalkeeper
    // shows that the role alone decides the redraw, and draws 49, 50 and 51 stand on both sides of
    // the limit.
    const Case cases[] = {
        {"fixed table: 27 is a goalkeeper's, 33 follows", true, 7, 9587u, 33},
        {"fixed table: the goalkeeper keeps 27", true, 0, 9587u, 27},
        {"kind 33 at the 49th draw", false, 7, 308u, 33},
        {"kind 33 at the 50th draw", false, 7, 2171u, 33},
        {"kind 33 only at the 51st draw: no injury", false, 7, 310u, 0},
        {"the goalkeeper keeps the first kind", false, 0, 310u, 1},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so the fixed table is back before the next case reads or
        // copies it.
        std::unique_ptr<GoalkeeperOnlyKinds> table;
        if (!c.fixedTable)
            table = std::make_unique<GoalkeeperOnlyKinds>(std::initializer_list<std::int32_t>{33});
        // Every case gets a world of its own, so an injury or a substitution from one cannot reach
        // the next.
        test::LiveMatchWorld w;
        LiveMatch& m = w.Match();
        ASSERT_TRUE(m.SetupFixture(&w.LeagueFixture()));
        // Only EXPECT checks follow until the flag is cleared at the end of the pass, so a failed
        // check cannot leave it set for later tests.
        SetSimulating(true);
        m.Live().phase = kPhaseSecondHalfKickOff;
        m.Live().situation = kSituationInjuredPlayerLeaves;
        MatchPlayer& hurt = m.Away().Player(c.slot);
        // Taken by value before the events run: a substitute may take over the slot, and the
        // checks must still find the man who was hurt.
        const ObjectRef injured = hurt.player;
        m.Ball().SetFouledPlayer(&hurt);
        m.Ball().SetFoulingPlayer(&m.Home().Player(4));
        // Seeded last, because building the world draws numbers too. The seeds also rely on the
        // kind being the first thing drawn for the injury; a new draw ahead of it would shift
        // every expected result.
        SetGlobalRandomState(c.seed);
        // Called directly on the live record set up above, so the case needs neither frames nor
        // the display delay.
        m.ApplyDisplayedEvents();
        const Player& p = *w.World().Players().GetItem(injured.index);
        EXPECT_EQ(p.IsInjured(), c.kind != 0) << c.name;
        EXPECT_EQ(m.Away().CountInjuries(), c.kind != 0 ? 1 : 0) << c.name;
        if (c.kind != 0) {
            EXPECT_EQ(p.GetInjury().kind, c.kind) << c.name;
            // The side keeps its own list of injuries, which must agree with the player's record.
            EXPECT_EQ(m.Away().Injuries()[0].kind, c.kind) << c.name;
        } else {
            // Exactly 50 kinds were drawn (100 numbers), and nothing else.
            EXPECT_EQ(GlobalRandomState(), 1658567824u) << c.name;
            EXPECT_EQ(p.GetInjury().kind, 0) << c.name;
            EXPECT_EQ(m.Away().Player(c.slot).player, injured) << c.name << ": nobody came on";
            EXPECT_EQ(m.EventCount(), 0) << c.name;
        }
        SetSimulating(false);
    }
    // The generator is shared by the whole process, so later tests get its initial state back.
    SetGlobalRandomState(kInitialGlobalRandomState);
}

}  // namespace
}  // namespace varnok
