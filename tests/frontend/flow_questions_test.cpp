// The flow questions on the sample data set, through the real flow system
// (a chart whose If nodes ask them), the real world (question 39's new game)
// and the real core worker.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "base/object_types.h"
#include "base/packed_date.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "frontend/core_step.h"
#include "frontend/flow_words.h"
#include "frontend/front_end.h"
#include "frontend/match_day.h"
#include "frontend/menu_callbacks.h"
#include "frontend/save_slots.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/message_post_recorder.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_player.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/staff.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "tests/support/flow_project.h"
#include "tests/support/lineup_repair.h"
#include "tests/support/sample_data.h"
#include "tests/support/ui_session.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "world/club_table.h"
#include "world/core_worker.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

using test::FlowNodeSpec;
using test::FlowOutput;
using ui::cFR_If;
using ui::kFlowException;
using ui::kFlowIf;
using ui::kFlowMenu;
using ui::kFlowStart;

constexpr std::int32_t kPending = 31299;
const std::string kTestMenu = "string menu_filename = \"testmenu.mnu\"";

FlowNodeSpec Exception(std::uint16_t id, const char* title, std::uint16_t menu) {
    return {kFlowException,
            id,
            std::string("string title = \"") + title + "\"",
            {FlowOutput(0, kFlowMenu, menu)}};
}

FlowNodeSpec If(std::uint16_t id, std::int32_t question, std::vector<std::string> outputs) {
    return {kFlowIf, id, "int q_index = " + std::to_string(question), std::move(outputs)};
}

// The chart: the start asks 39 (a new test world) and opens menu 10; the
// day chart asks 2, then 41 until the day has passed, and opens menu 11 on
// either answer of 41. Every exception the questions switch has a menu.
std::vector<FlowNodeSpec> Chart() {
    return {
        {kFlowStart, 1, "", {FlowOutput(0, kFlowIf, 20)}},
        If(20, 39, {FlowOutput(0, kFlowMenu, 10, 0)}),
        {kFlowMenu, 10, kTestMenu, {}},
        If(21, 2, {FlowOutput(0, kFlowIf, 22, 0)}),
        If(22, 41, {FlowOutput(0, kFlowMenu, 11, 0), FlowOutput(1, kFlowMenu, 11, 1)}),
        {kFlowMenu, 11, kTestMenu, {}},
        {kFlowMenu, 12, kTestMenu, {}},
        {kFlowMenu, 13, kTestMenu, {}},
        {kFlowMenu, 14, kTestMenu, {}},
        {kFlowMenu, 15, kTestMenu, {}},
        {kFlowMenu, 16, kTestMenu, {}},
        Exception(30, "CoreBusy", 12),
        Exception(31, "Search", 13),
        Exception(32, "HubSystem", 14),
        Exception(33, "NoJobHub", 15),
        Exception(34, "NoControl", 16),
    };
}

class FlowQuestionsTest : public test::UISession {
protected:
    void SetUp() override {
        UISession::SetUp();
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(test::SampleDataFolder());
        platform::InvalidatePathCache();
        // The base system's calendar, as at the program's start.
        Base().Start();
        GetLoggedUser().ResetForNewGame();
        SetCoreWorker(&worker_);
        // The start-up registers the questions once the project is loaded.
        const std::vector<std::uint8_t> image = test::R2TextImage(test::FlowProjectText(Chart()));
        ASSERT_EQ(Flow().LoadProjectImage(image), 1);
        ASSERT_EQ(RegisterFlowQuestions(), 1);
        ASSERT_EQ(Flow().StartLoaded(), 1);
    }
    void TearDown() override {
        worker_.Wait();
        SetCoreWorker(nullptr);
        Flow().Reset();
        DestroyWorld();
        GetLoggedUser().ResetForNewGame();
        GetCoreFlags() = CoreFlags{};
        FastForwardEndPending = 0;
        platform::SetBaseFolder(previous_);
        platform::InvalidatePathCache();
        UISession::TearDown();
    }

    ui::cFR_FlowSystem& Flow() { return System().Flow(); }
    ui::cUI_MenuManager& Menus() { return Flow().Menus(); }
    std::int32_t Ask(std::int32_t question) {
        ui::FlowQuestion handler = Flow().Questions().Get(question);
        EXPECT_NE(handler, nullptr) << question;
        std::int32_t scratch[2] = {};
        return handler ? handler(scratch, &node_) : -99;
    }
    // The world the start of the chart creates (question 39).
    GameWorld& StartTestWorld() {
        Menus().Update();
        GameWorld* world = CurrentWorld();
        if (!world) {
            ADD_FAILURE() << "question 39 made no world";
            std::abort();
        }
        return *world;
    }
    std::uint16_t ActiveMenuId() {
        ui::cFR_Node* active = Menus().GetActiveMenu();
        return active ? active->Id() : 0;
    }
    std::int32_t Enabled(const char* title) { return Menus().IsExceptionEnabled(title); }
    UserManager& User() { return *CurrentUsers()->CurrentUser(); }
    // Runs worker steps (bounded) until the clock has no target.
    void RunDay(GameWorld& world) {
        for (int i = 0; i < 8 && world.Clock().GetTarget() != 0; ++i) {
            if (worker_.Start(&world) == 1) worker_.Wait();
        }
    }

    CoreWorker worker_;
    cFR_If node_;
    std::string previous_;
};

TEST_F(FlowQuestionsTest, EveryQuestionButSeventeenIsRegistered) {
    ASSERT_EQ(Flow().Questions().Count(), 48);
    for (std::int32_t q = 0; q < 48; ++q) {
        EXPECT_EQ(Flow().Questions().Get(q) == nullptr, q == 17) << q;
        EXPECT_NE(std::string(kQuestionNames[static_cast<std::size_t>(q)]).find("UI_QUEST_"),
                  std::string::npos);
    }
    EXPECT_EQ(std::string(kQuestionNames[39]), "UI_QUEST_MOCK_INIT_CORE");
}

TEST_F(FlowQuestionsTest, TheChartsStartMakesATestWorldWithAUserAtClubOne) {
    GameWorld& world = StartTestWorld();
    EXPECT_EQ(ActiveMenuId(), 10);
    EXPECT_EQ(world.GameStarted(), 1);
    EXPECT_EQ(CurrentUsers()->GetCurrentClubRef(), ObjectRef(1, ObjectType::kClub));
    for (std::int32_t country : {29, 34, 36, 45, 76, 82})
        EXPECT_NE(world.Countries().GetItem(country)->flags & Country::kFlagActive, 0u) << country;
    // The job questions see the user's club.
    EXPECT_EQ(Ask(37), 1);
    EXPECT_EQ(Ask(46), 0);
}

TEST_F(FlowQuestionsTest, RecreatingTheCoreBindsTheBusyExceptionsAndTheCountries) {
    StartTestWorld();
    GameLanguage = 1;
    EXPECT_EQ(Ask(36), 0);
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GameStarted(), 1);
    struct Case {
        std::int32_t country;
        bool active;
    };
    for (const Case& c :
         std::vector<Case>{{29, true}, {34, true}, {36, true}, {45, true}, {76, false}, {82, false}})
        EXPECT_EQ((world->Countries().GetItem(c.country)->flags & Country::kFlagActive) != 0, c.active)
            << c.country;
    for (const char* title : {"CoreBusy", "Search"}) {
        auto* entry = Menus().FindException(title);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->item->watched, &world->BusyWordRef()) << title;
    }
    EXPECT_EQ(Menus().FindException("CoreBusy")->item->trigger, 1);
    EXPECT_EQ(Menus().FindException("Search")->item->trigger, 3);
    // The new world has no user yet.
    EXPECT_EQ(Ask(37), 0);
    EXPECT_EQ(Ask(46), 1);
}

// The chairman's offer is weighed against the user's demand by the job
// offer's own rules; the question answers 0 and turns the hub on either way.
TEST_F(FlowQuestionsTest, TheNewClubQuestionPutsTheOfferAndTurnsTheHubOn) {
    StartTestWorld();
    ASSERT_EQ(Ask(36), 0);
    ASSERT_EQ(Ask(37), 0);
    GetLoggedUser().clubRef = ObjectRef(1, ObjectType::kClub);
    Menus().SetExceptionEnabled("HubSystem", 0);
    EXPECT_EQ(Ask(1), 0);
    EXPECT_EQ(Enabled("HubSystem"), 1);
    // A user made by the acceptance has club 1.
    if (Ask(37) == 1) {
        EXPECT_EQ(CurrentUsers()->GetCurrentClubRef(), ObjectRef(1, ObjectType::kClub));
    }
}

TEST_F(FlowQuestionsTest, NextDayWaitsInQuestionFortyOneUntilTheWorkerHasPassedTheDay) {
    GameWorld& world = StartTestWorld();
    const std::uint32_t start = world.Clock().GetMinutes();
    Menus().EnterNode(Flow().FindNode(21, kFlowIf)->item, nullptr);
    Menus().Update();
    EXPECT_EQ(world.Clock().GetTarget(), start + 1440);
    EXPECT_EQ(Enabled("CoreBusy"), 1);
    // Asked again before the core ran: still one day on, not two.
    EXPECT_EQ(Ask(2), 0);
    EXPECT_EQ(world.Clock().GetTarget(), start + 1440);
    for (int frame = 0; frame < 3; ++frame) {
        Menus().Update();
        EXPECT_NE(ActiveMenuId(), 11);
        EXPECT_EQ(Ask(41), kPending);
    }
    RunDay(world);
    EXPECT_EQ(world.Clock().GetMinutes(), start + 1440);
    Menus().Update();
    EXPECT_EQ(ActiveMenuId(), 11);
    EXPECT_NE(Ask(41), kPending);
}

// While a step runs on the worker the questions that write world records
// wait; once it has ended they act.
TEST_F(FlowQuestionsTest, WritingQuestionsWaitWhileAWorldStepRuns) {
    static std::atomic<int> stage{0};
    stage = 0;
    GameWorld& world = StartTestWorld();
    // Held inside the step, after the day's pass.
    world.SetSecondPostPassHook([] {
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
    });
    ASSERT_EQ(Ask(2), 0);
    ASSERT_EQ(worker_.Start(&world), 1);
    while (stage.load() != 1) std::this_thread::yield();
    const std::uint32_t held = world.Clock().GetTarget();
    for (std::int32_t q : {2, 5, 6, 40, 43, 44, 15}) EXPECT_EQ(Ask(q), kPending) << q;
    EXPECT_EQ(Ask(3), 0);  // fast-forward keeps its busy answer
    EXPECT_EQ(world.Clock().GetTarget(), held);
    stage = 2;
    worker_.Wait();
    const std::uint32_t now = world.Clock().GetMinutes();
    EXPECT_EQ(Ask(2), 0);
    EXPECT_EQ(world.Clock().GetTarget(), now + 1440);
}

TEST_F(FlowQuestionsTest, FastForwardStartsStopsAndRunsForever) {
    GameWorld& world = StartTestWorld();
    CoreFlags& flags = GetCoreFlags();
    const std::uint32_t now = world.Clock().GetMinutes();

    // No stop: a target already at the current minute gives no holiday.
    world.Clock().SetTarget(now);
    EXPECT_EQ(Ask(3), 1);
    EXPECT_EQ(world.Clock().GetTarget(), 0u);
    EXPECT_EQ(flags.m_user_transfer_offers | flags.m_background_transfers | flags.m_fast_forward, 0u);

    // Started: a target ahead, the words set, the busy screen kept away.
    Menus().SetExceptionEnabled("CoreBusy", 1);
    EXPECT_EQ(Ask(3), 0);
    EXPECT_GT(world.Clock().GetTarget(), now);
    EXPECT_EQ(flags.m_fast_forward, 1u);
    EXPECT_EQ(flags.m_user_transfer_offers, 1u);
    EXPECT_EQ(Enabled("CoreBusy"), 0);

    // Run forever: never anything but pending, a year ahead each time.
    flags.m_run_forever = 1;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Ask(45), kPending);
    EXPECT_EQ(world.Clock().GetTarget(), now + 524160);
    flags.m_run_forever = 0;

    // The user's stop ends it on the next ask.
    ASSERT_NE(CurrentUserManager(), nullptr);
    CurrentUserManager()->RequestHolidayStop();
    EXPECT_EQ(Ask(45), 1);
    EXPECT_EQ(flags.m_holiday_stop, 0u);
    EXPECT_EQ(world.Clock().GetTarget(), 0u);
    EXPECT_EQ(flags.m_user_transfer_offers | flags.m_background_transfers | flags.m_fast_forward, 0u);
}

TEST_F(FlowQuestionsTest, FastForwardRunsOnTheWorkerUntilItsStop) {
    GameWorld& world = StartTestWorld();
    ASSERT_EQ(Ask(3), 0);
    std::int32_t answer = kPending;
    for (int step = 0; step < 400 && answer == kPending; ++step) {
        answer = Ask(45);
        if (answer == kPending && worker_.Start(&world) == 1) worker_.Wait();
    }
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(world.Clock().GetTarget(), 0u);
    EXPECT_EQ(GetCoreFlags().m_fast_forward, 0u);
}

TEST_F(FlowQuestionsTest, ConversationAnswersByTheOpenMessage) {
    GameWorld& world = StartTestWorld();
    MessageManager& informer = world.Informer();
    struct Case {
        std::int32_t postedId;
        bool secondAnswer;
        std::int32_t answer, action;
        bool hubOff;
    };
    const std::vector<Case> cases = {
        {1138, false, 1, 144, true}, {1141, false, 2, 145, true}, {1144, false, 3, 146, true},
        {1149, false, 4, 0, true},   {1154, false, 5, 0, true},   {1159, false, 5, 0, true},
        {1135, false, 6, 147, true}, {77, false, 0, 0, false},    {1138, true, 0, 0, false},
    };
    const ObjectRef subject(5, ObjectType::kPlayer);
    for (std::int32_t question : {5, 26}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(question) + " id " + std::to_string(c.postedId));
            for (std::int32_t slot = 1; slot < informer.Inbox().SlotCount(); ++slot) {
                if (InboxMessage* m = informer.GetMessage(slot)) informer.DeleteMessage(m);
            }
            auto message = std::make_unique<InboxMessageClass0>();
            message->id = c.postedId;
            message->subject = subject;
            ASSERT_EQ(informer.PutAt(3, std::move(message)), 3);
            informer.SetCurrentMessage(3);
            informer.SetSecondAnswerFlag(c.secondAnswer);
            world.GetUserScriptPlayer()->Prompt().pendingAction = 0;
            Menus().SetExceptionEnabled("HubSystem", 1);
            node_.context = ObjectRef{};
            EXPECT_EQ(Ask(question), c.answer);
            EXPECT_EQ(world.GetUserScriptPlayer()->Prompt().pendingAction, c.action);
            EXPECT_EQ(Enabled("HubSystem"), c.hubOff ? 0 : 1);
            EXPECT_EQ(node_.context, c.postedId == 1149 ? subject : ObjectRef{});
            EXPECT_EQ(informer.GetMessage(3), nullptr);  // deleted in every case
        }
    }
    informer.SetSecondAnswerFlag(false);
}

TEST_F(FlowQuestionsTest, ConversationStepAnswersByThePromptsAction) {
    GameWorld& world = StartTestWorld();
    ScriptPlayer& player = *world.GetUserScriptPlayer();
    struct Case {
        std::int32_t action, answer;
    };
    const std::vector<Case> cases = {{14, 1}, {21, 1},   {105, 2}, {46, 3},  {140, 3},
                                     {24, 4}, {38, 5},   {40, 6},  {117, 8}, {124, 8},
                                     {31, 9}, {100, 10}, {52, 11}, {15, 0},  {0, 0}};
    for (std::int32_t question : {6, 27}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.action);
            ASSERT_TRUE(player.IsIdle());
            // An idle player with an answer on its prompt keeps the action.
            player.Prompt().answerCount = 1;
            player.Prompt().pendingAction = c.action;
            Menus().SetExceptionEnabled("HubSystem", 0);
            EXPECT_EQ(Ask(question), c.answer);
            EXPECT_EQ(Enabled("HubSystem"), 1);
        }
    }
    // With no answer on it the prompt is emptied first.
    player.Prompt().answerCount = 0;
    player.Prompt().pendingAction = 14;
    EXPECT_EQ(Ask(6), 0);
    EXPECT_EQ(player.Prompt().chosenAnswer, -1);
}

// The match questions read the node's fixture: whether it is a friendly;
// PLAY's line-up check and start act on the user's match of the day only:
// anything else (no object, a club, another club's fixture, the user's
// fixture once played) is passed on by the line-up check and refused by the
// start, which sets nothing up.
TEST_F(FlowQuestionsTest, FixtureQuestionsReadTheNodesObject) {
    GameWorld& world = StartTestWorld();
    FixtureSystem* fixtures = CurrentFixtureSystem();
    ASSERT_NE(fixtures, nullptr);
    const ObjectRef club(1, ObjectType::kClub);
    // The days up to the user's first match day; the first fixture of the
    // calendar that is not his.
    Fixture* other = nullptr;
    for (int day = 0; day < 60 && !UserMatchToday(); ++day) {
        ASSERT_EQ(Ask(2), 0);
        RunDay(world);
    }
    Fixture* today = UserMatchToday();
    ASSERT_NE(today, nullptr);
    for (auto* list = fixtures->FirstDay(); list && !other; list = list->next) {
        for (auto* n = list->item ? list->item->First() : nullptr; n && !other; n = n->next)
            if (n->item->HomeRef() != club && n->item->AwayRef() != club) other = n->item;
    }
    ASSERT_NE(other, nullptr);
    // Whoever plays, the user's line-up is put right for the day's match.
    Tactic* tactic = CurrentUsers()->CurrentUser()->PreferredTactic();
    ASSERT_NE(tactic, nullptr);
    test::ReplaceUnfitPlayers(*tactic, *refs::ToClub(club), [](ObjectRef p) {
        const Player* player = refs::ToPlayer(p);
        return player && !player->IsInjured();
    });
    struct Case {
        const char* what;
        ObjectRef object;
        std::int32_t friendly, lineUp, start;
    };
    const std::vector<Case> cases = {
        {"no object", ObjectRef{}, 0, 1, 1},
        {"a club", club, 0, 1, 1},
        {"another club's fixture", other->GetRef(), other->IsFriendly() ? 1 : 0, 1, 1},
        {"the day's match", today->GetRef(), today->IsFriendly() ? 1 : 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        node_.context = c.object;
        EXPECT_EQ(Ask(47), c.friendly);
        EXPECT_EQ(Ask(43), c.lineUp);
        EXPECT_EQ(Ask(44), c.start);
        const LiveMatch* live = CurrentLiveMatch();
        EXPECT_EQ(live && live->GetFixture() == today, c.start == 0);
    }
    // Once played, the day's match is refused.
    CurrentLiveMatch()->Reset();
    today->Report().SetAttendance(1);
    node_.context = today->GetRef();
    EXPECT_EQ(Ask(43), 1);
    EXPECT_EQ(Ask(44), 1);
    EXPECT_EQ(CurrentLiveMatch()->GetFixture(), nullptr);
    // Day results on a day without fixtures: nothing to show.
    DaysResultsRefs.fill(ObjectRef(9, 9));
    EXPECT_EQ(Ask(33), 0);
    for (const ObjectRef& ref : DaysResultsRefs) EXPECT_EQ(ref, ObjectRef{});
    (void)world;
}

// Question 33 per country on the sample world's cup and European days,
// from question 39's new game: the user is moved to a club of the row's
// country whose league runs and which has no fixture that day, and asked
// for the day's other results. The European competitions play on Tuesdays
// (definition 31) and Thursdays (32), the national cups on Wednesdays; each
// country names its own cups (29: 29 and 30; 34: 64 and 63; 36: 62; 45: 67;
// 76: 65 and 66), and another country's cup day answers 0. Castelvera's
// league (definition 6) runs too, so a user there sees the European day.
TEST_F(FlowQuestionsTest, DayResultsNameEachCountrysCupsAndTheEuropeanCompetitions) {
    GameWorld& world = StartTestWorld();
    FixtureSystem* fixtures = CurrentFixtureSystem();
    ASSERT_NE(fixtures, nullptr);
    // Away from every fixture while the days pass: a club without a league.
    User().SetClub(ObjectRef(140, ObjectType::kClub));
    struct Case {
        std::uint32_t year, month, day;
        std::uint16_t country;
        std::int32_t answer;
        std::array<std::uint16_t, 5> definitions;  // league, 31, 32, first cup, second cup
    };
    const std::vector<Case> cases = {
        {2006, 9, 5, 36, 1, {0, 31, 0, 0, 0}},   // Champions Cup group day (Tuesday)
        {2006, 9, 5, 82, 1, {0, 31, 0, 0, 0}},   // the same day in Castelvera's league
        {2006, 9, 7, 29, 1, {0, 0, 32, 0, 0}},   // Shield quarter-final first legs (Thursday)
        {2006, 9, 27, 29, 1, {0, 0, 0, 0, 30}},  // League Trophy semi-final first legs
        {2006, 9, 27, 34, 1, {0, 0, 0, 64, 0}},  // Vallonde League Trophy semi-final first legs
        {2006, 9, 27, 36, 0, {0, 0, 0, 0, 0}},   // another country's cups only
        {2006, 10, 4, 34, 1, {0, 0, 0, 0, 63}},  // Vallonde Cup quarter-finals
        {2006, 10, 4, 36, 1, {0, 0, 0, 62, 0}},  // Hestria Pokal quarter-finals
        {2006, 10, 4, 45, 1, {0, 0, 0, 67, 0}},  // Tavoria Coppa quarter-finals
        {2006, 10, 4, 76, 1, {0, 0, 0, 0, 66}},  // Norvale League Trophy semi-final first legs
        {2006, 12, 6, 29, 1, {0, 0, 0, 29, 0}},  // Association Cup quarter-finals
        {2006, 12, 6, 76, 1, {0, 0, 0, 65, 0}},  // Norvale Cup quarter-finals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.year << "-" << c.month << "-" << c.day << " country " << c.country);
        for (int guard = 0;
             guard < 400 && world.Clock().GetMinutes() < PackedDate::Make(c.year, c.month, c.day).ToMinutes();
             ++guard) {
            ASSERT_EQ(Ask(2), 0);
            RunDay(world);
        }
        const PackedDate today = world.Clock().Date();
        ASSERT_EQ(today.Year(), static_cast<std::int32_t>(c.year));
        ASSERT_EQ(today.Month(), static_cast<std::int32_t>(c.month));
        ASSERT_EQ(today.Day(), static_cast<std::int32_t>(c.day));
        const FixtureList* list = fixtures->GetDayListAtMinutes(world.Clock().GetMinutes());
        ASSERT_NE(list, nullptr);
        // The first club of the country in a league, without a fixture today.
        ObjectRef club;
        for (std::int32_t i = 1; i < world.Clubs().SlotCount() && club.IsNull(); ++i) {
            const Club* candidate = world.Clubs().GetItem(i);
            if (!candidate || candidate->m_country.index != c.country || candidate->m_league.index == 0)
                continue;
            if (!list->FindClubFixture(candidate->m_ref, ObjectRef{}, true)) club = candidate->m_ref;
        }
        ASSERT_FALSE(club.IsNull());
        User().SetClub(club);
        DaysResultsRefs.fill(ObjectRef(9, 9));
        EXPECT_EQ(Ask(33), c.answer);
        for (std::size_t slot = 0; slot < 5; ++slot) {
            const std::uint16_t id = c.definitions[slot];
            EXPECT_EQ(DaysResultsRefs[slot], id == 0 ? ObjectRef{} : ObjectRef(id, 38)) << slot;
        }
        // The user's own club playing today: nothing to show.
        if (const FixtureList::Node* first = list->First()) {
            User().SetClub(first->item->HomeRef());
            EXPECT_EQ(Ask(33), 0);
            for (const ObjectRef& ref : DaysResultsRefs) EXPECT_EQ(ref, ObjectRef{});
        }
        User().SetClub(ObjectRef(140, ObjectType::kClub));
    }
}

TEST_F(FlowQuestionsTest, SwitchesFadesAndPlainAnswers) {
    StartTestWorld();
    struct Case {
        std::int32_t question, answer;
        const char* title;
        std::int32_t enabledAfter;
    };
    Menus().SetExceptionEnabled("NoControl", 0);
    const std::vector<Case> cases = {
        {23, 0, "HubSystem", 0}, {22, 0, "HubSystem", 1}, {23, 0, "NoJobHub", 0}, {22, 0, "NoJobHub", 1},
        {16, 0, "NoControl", 1}, {4, 0, nullptr, 0},      {7, 0, nullptr, 0},     {32, 1, nullptr, 0},
        {34, 1, nullptr, 0},     {11, 0, nullptr, 0},     {0, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ask(c.question), c.answer) << c.question;
        if (c.title) {
            EXPECT_EQ(Enabled(c.title), c.enabledAfter) << c.question;
        }
    }
    for (std::int32_t choice : {0, 1}) {
        GameModeChoice = choice;
        EXPECT_EQ(Ask(42), choice);
    }
    GameModeChoice = 0;
    for (std::int32_t question : {31, 35}) {
        System().Fader().Clear();
        EXPECT_EQ(Ask(question), 0);
        EXPECT_EQ(System().Fader().active, 1);
        EXPECT_EQ(System().Fader().alpha, 255);
    }
}

// The popup clean-ups run their popup's own clean-up over its form before
// releasing it: the chosen youth candidates signed (18), the scout's
// search stopped (24; 25 only for a club watch), the chosen expiring
// contracts' moves posted (29).
TEST_F(FlowQuestionsTest, PopupCleanUpsActOnTheirFormsAndReleaseThem) {
    GameWorld& world = StartTestWorld();
    ScriptPlayer* runner = world.GetUserScriptPlayer();
    ASSERT_NE(runner, nullptr);
    UserManager& user = User();
    Club* club = refs::ToClub(ObjectRef(1, ObjectType::kClub));
    ASSERT_NE(club, nullptr);
    ASSERT_NE(club->GetRoster(), nullptr);

    // 29: two players listed, the second chosen: only his move is posted.
    std::vector<ObjectRef> squad;
    for (const ObjectRef& member : club->GetRoster()->Members())
        if (member.IsPlayer()) squad.push_back(member);
    ASSERT_GE(squad.size(), 2u);
    ExpiringContractsForm contracts;
    contracts.players[0] = squad[0];
    contracts.players[1] = squad[1];
    contracts.selected[1] = 1;
    {
        MessagePostRecorder posts;
        runner->SetBuffer(contracts.Encode());
        EXPECT_EQ(Ask(29), 0);
        ASSERT_EQ(posts.Posts().size(), 1u);
        EXPECT_EQ(posts.Posts()[0].subject, squad[1]);
        EXPECT_FALSE(runner->HasForm());
    }

    // 24 stops any search; 25 only a club watch.
    Scout* scout = nullptr;
    for (std::int32_t i = 1; i < world.Scouts().SlotCount() && !scout; ++i) scout = world.Scouts().GetItem(i);
    ASSERT_NE(scout, nullptr);
    ScoutComparisonForm comparison;
    comparison.club = ObjectRef(2, ObjectType::kClub);
    comparison.scout = scout->GetRef();
    struct Case {
        std::int32_t question, stateBefore, stateAfter;
    };
    for (const Case& c :
         {Case{25, Scout::kSearchCountry, Scout::kSearchCountry}, Case{25, Scout::kWatchClub, Scout::kIdle},
          Case{24, Scout::kSearchCountry, Scout::kIdle}}) {
        scout->state = c.stateBefore;
        runner->SetBuffer(comparison.Encode());
        EXPECT_EQ(Ask(c.question), 0);
        EXPECT_EQ(scout->state, c.stateAfter) << c.question << " from " << c.stateBefore;
        EXPECT_FALSE(runner->HasForm());
    }

    // 18: the first of the three offered candidates chosen joins the club
    // once, and the choices are cleared.
    user.RegenerateAllYouthCandidates();
    user.OfferYouthCandidates(user.youthOffer);
    ASSERT_FALSE(user.youthOffer.players[0].GetRef().IsNull());
    user.youthOffer.accepted = {1, 0, 0};
    const std::int32_t members = club->GetRoster()->CountMembers(ObjectType::kPlayer);
    runner->SetBuffer(std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(Ask(18), 0);
    EXPECT_EQ(club->GetRoster()->CountMembers(ObjectType::kPlayer), members + 1);
    for (std::int32_t word : user.youthOffer.accepted) EXPECT_EQ(word, 0);
    runner->SetBuffer(std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(Ask(18), 0);
    EXPECT_EQ(club->GetRoster()->CountMembers(ObjectType::kPlayer), members + 1);
}

TEST_F(FlowQuestionsTest, WithoutAWorldTheQuestionsAnswerTheirNoWorldValues) {
    struct Case {
        std::int32_t question, answer;
    };
    for (const Case& c : std::vector<Case>{{2, -1}, {3, 1}, {5, -1}, {26, -1}, {37, 0}, {40, 0}, {33, 0}}) {
        EXPECT_EQ(Ask(c.question), c.answer) << c.question;
    }
}

// A page binder works on frames and events only while its scene is the
// active menu's; binding and teardown always run.
TEST_F(FlowQuestionsTest, PageBindersRunOnlyForTheActiveMenusScene) {
    StartTestWorld();
    auto* active = static_cast<ui::cFR_Menu*>(Menus().GetActiveMenu());
    ASSERT_NE(active, nullptr);
    ASSERT_NE(active->Scene(), nullptr);
    ASSERT_NE(active->Scene()->Elements().First(), nullptr);
    ui::cUI_Element* element = active->Scene()->Elements().First()->item;
    element->scene = active->Scene();
    for (std::int32_t code : {0, 1, 2, 538}) EXPECT_TRUE(PageCallbackRuns(element, code)) << code;
    // The same element seen from another menu's scene.
    auto* other = static_cast<ui::cFR_Menu*>(Menus().FindExceptionMenu(12, kFlowMenu));
    ASSERT_NE(other, nullptr);
    element->scene = other->Scene();
    for (std::int32_t code : {0, 2}) EXPECT_TRUE(PageCallbackRuns(element, code)) << code;
    for (std::int32_t code : {1, 538}) EXPECT_FALSE(PageCallbackRuns(element, code)) << code;
    element->scene = active->Scene();
    EXPECT_EQ(RegisterMenuCallbacks(), 1);
}

}  // namespace
}  // namespace varnok::frontend
