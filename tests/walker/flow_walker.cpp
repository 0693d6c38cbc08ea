/*
 * Plays the sample game at random from a seed and stops at the first broken rule unless told to go
 * on. Each step asks the actions what is on offer, chooses one, records it, performs it, lets the
 * chart settle and hands the outcome to the rules, which also look at each frame through a
 * watcher. The findings, days and screens gather in one result that is printed at the end, where
 * each finding becomes a test failure. The printed lines are also read by the program that walks
 * many seeds, so their wording and columns are a format to keep.
 */
#include "tests/walker/flow_walker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/packed_date.h"
#include "base/time_units.h"
#include "frontend/save_slots.h"
#include "platform/window.h"
#include "tests/support/temp_dir.h"
#include "tests/walker/walk_actions.h"
#include "tests/walker/walk_rules.h"
#include "tests/walker/walk_session.h"
#include "ui/elements/list_view.h"
#include "world/game_clock.h"
#include "world/game_world.h"

namespace varnok::frontend {
namespace {

using namespace walker;

class FlowWalkTest : public WalkSession {
public:
    // Members are initialised in the order they are declared, so random_ is seeded before actions_
    // is given it.
    explicit FlowWalkTest(WalkOptions options)
        : options_(options), random_(options.seed), actions_(*this, random_), rules_(*this, options) {}
    void TestBody() override;

private:
    // Gives "-" while there is no world, as can be the case before a game has begun.
    std::string Date() {
        char date[64] = "-";
        if (GameWorld* world = CurrentWorld())
            GameClock::FormatDate(date, sizeof(date), GameClock::kShortDay, world->Clock().GetMinutes(),
                                  nullptr, CurrentCalendarTexts());
        return date;
    }
    void CountDays();
    void Report();

    WalkOptions options_;
    WalkRandom random_;
    WalkActions actions_;
    WalkRules rules_;
    WalkResult result_;
    // Made in TestBody but held here, so the save folder lasts as long as the test object.
    std::unique_ptr<test::TempDir> slots_;
    std::set<std::string> screensSeen_;
    // 0 means that no day has been seen yet.
    std::uint32_t lastDay_ = 0;
    std::uint32_t latest_ = 0;
};

// The days the game has passed, and the latest date it reached.
void FlowWalkTest::CountDays() {
    GameWorld* world = CurrentWorld();
    if (!world) return;
    const std::uint32_t minutes = world->Clock().GetMinutes();
    const std::uint32_t today = minutes / kMinutesPerDay;
    // The first day seen is only a base. After that just forward moves count: from day 100 to 103
    // adds 3, back to 101 adds nothing, and on to 102 adds 1 again.
    if (today > lastDay_ && lastDay_ != 0) result_.days += static_cast<std::int32_t>(today - lastDay_);
    lastDay_ = today;
    // Unlike lastDay_, this never goes back, so the date reported is the furthest one reached.
    if (minutes > latest_) {
        latest_ = minutes;
        result_.latest = Date() + " " + std::to_string(world->Clock().Date().Year());
    }
}

void FlowWalkTest::TestBody() {
    slots_ = std::make_unique<test::TempDir>();
    SetSlotFolder(slots_->path().string());
    LoadFonts();
    // A fatal failure inside LoadFonts returns only from LoadFonts, so the walk has to be ended
    // here.
    if (HasFatalFailure()) return;
    // The quick start's world comes from the scene clock's time: one per seed.
    PrepareStart(static_cast<float>(options_.seed % 100000u));
    actions_.DrawLeanings();
    // The person plays his matches at the fastest speed of the options screen.
    Options().matchSpeed = 8;
    // Set before the first frame, so that frame is checked as well.
    frameWatcher = [this] { rules_.OnFrame(); };
    Frame();
    for (std::int32_t step = 1; step <= options_.steps; ++step) {
        rules_.SetStep(step);
        // Taken before the action, which may leave the screen.
        const std::string before = Screen();
        screensSeen_.insert(before);
        rules_.BeforeStep();
        const std::vector<Action> offered = actions_.Offered();
        if (offered.empty()) {
            rules_.Find(kRuleDeadEnd, before + " offers the person nothing to do");
            break;
        }
        const Action action = actions_.Choose(offered);
        // Recorded, and with trace printed, before the action is performed: if the process dies in
        // it, the last line shown is the step to blame.
        result_.steps.push_back(WalkStep{step, before, Date(), Describe(action)});
        if (options_.trace)
            std::printf("%5d %-22s %-16s %s\n", step, before.c_str(), Date().c_str(),
                        Describe(action).c_str());
        // The list that had the focus, told before the step: the step may
        // free it (a screen left).
        ui::UIP_LISTVIEW* focused = WalkActions::FocusedList();
        const std::string note = actions_.Perform(action);
        rules_.AfterInputs();
        if (!note.empty()) {
            result_.steps.back().action += note;
            if (options_.trace) std::printf("      %s\n", note.c_str());
        }
        // He watches the fast-forward screen for a while (it goes home by
        // itself when the run ends).
        if (!SettleAfterStep(50 + random_.Below(600)))
            rules_.Find(kRuleHarness, "the chart did not settle within 3000 frames on " + Screen() +
                                          " (open: " + OpenNodesWords() + ")");
        if (!harnessFault.empty()) {
            rules_.Find(kRuleHarness, harnessFault);
            // Emptied once reported, or the same fault would be found again after the next step.
            harnessFault.clear();
        }
        // Ends the walk even with keepGoing, because a gtest failure stays set for the rest of the
        // test. Broken rules do not trigger it here, as Report turns them into failures only after
        // the loop.
        if (HasFailure()) {
            rules_.Find(kRuleHarness, "the harness failed after the step (see above)");
            break;
        }
        // A list whose row the person chose: a row clicked, or a key that
        // moved the cursor of the list that had the focus; after two inputs,
        // the list that has the focus now.
        ui::UIP_LISTVIEW* chosen = nullptr;
        if (action.act == Act::kRow) chosen = static_cast<ui::UIP_LISTVIEW*>(action.element);
        if (action.act == Act::kKey &&
            (action.key == platform::kKeyUp || action.key == platform::kKeyDown ||
             action.key == platform::kKeyPageUp || action.key == platform::kKeyPageDown ||
             action.key == platform::kKeyHome || action.key == platform::kKeyEnd))
            chosen = focused;
        if (action.act == Act::kTwoInputs) chosen = WalkActions::FocusedList();
        rules_.AfterStep(chosen);
        // Comes before the check for findings, so the days of a step that broke a rule are
        // counted.
        CountDays();
        if (!rules_.Findings().empty() && !options_.keepGoing) break;
    }
    // Takes the rules off the frames that follow the walk.
    frameWatcher = nullptr;
    result_.findings = rules_.Findings();
    result_.matches = rules_.matches;
    result_.watched = rules_.watched;
    result_.screens = static_cast<std::int32_t>(screensSeen_.size());
    Report();
}

void FlowWalkTest::Report() {
    std::printf(
        "flow walker: seed %u, %zu steps, %d screens, %d days (the latest %s), %d matches of the user's club "
        "(%d watched)\n",
        options_.seed, result_.steps.size(), result_.screens, result_.days, result_.latest.c_str(),
        result_.matches, result_.watched);
    if (result_.findings.empty()) {
        std::printf("flow walker: every rule held\n");
        return;
    }
    // With keepGoing the walk may have run on; if the last finding was at step 120 of 500, steps 1
    // to 120 are listed and the replay asks for 120.
    const std::int32_t last = result_.findings.back().step;
    std::printf("flow walker: the steps that led to it (replay: --seed %u --steps %d):\n", options_.seed,
                last);
    for (const WalkStep& s : result_.steps) {
        if (s.number > last) break;
        std::printf("%5d %-22s %-16s %s\n", s.number, s.screen.c_str(), s.date.c_str(), s.action.c_str());
    }
    for (const WalkFinding& f : result_.findings) {
        std::printf("flow walker: BROKEN at step %d: %s\n    %s\n", f.step, f.rule.c_str(), f.detail.c_str());
        // Not fatal, so all findings are printed, and the case fails, which makes the program exit
        // with 1.
        ADD_FAILURE() << "step " << f.step << ": " << f.rule << ": " << f.detail;
    }
}

}  // namespace

// The factory runs later, inside RUN_ALL_TESTS, so the lambda keeps its own copy of the options.
void RegisterFlowWalk(const WalkOptions& options) {
    const std::string name = "Seed" + std::to_string(options.seed);
    ::testing::RegisterTest("FlowWalker", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [options]() -> SampleFlowFixture* { return new FlowWalkTest(options); });
}

}  // namespace varnok::frontend
