// The 57 named UI conditions asked against a new game on the sample data set
// with a human user (club 1): the type tests, the inbox and conversation
// tests, the toggles and the save slot, the live match, the user's tactic
// before a match, his facilities and stadium, and the side effects on the
// element and on the "CoreBusy" exception. Every answer comes from the
// world's own objects; the fast-forward answer is also switched through a
// seam the test installs, and once through the user's holiday window.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/object_types.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/fixture.h"
#include "economy/money_formatter.h"
#include "economy/offer.h"
#include "economy/user_stadium.h"
#include "frontend/front_end.h"
#include "frontend/front_end_words.h"
#include "inbox/inbox_message.h"
#include "inbox/message_definition.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/script_player.h"
#include "inbox/selector_derivations.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/staff.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_menu_session.h"
#include "tools/lib/world_runner.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/ui_condition.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {
namespace {

using ui::TestUiCondition;

constexpr const char* kChecked = "checked";

bool g_fast_forward = false;
bool FastForwardSeam() {
    return g_fast_forward;
}

// A list's rows as the condition sees them.
class Rows : public ui::cUI_SheetSource {
public:
    std::int32_t count = 0;
    void ResetSource() override {}
    bool HasRowSource() const override { return true; }
    std::int32_t RowCount() const override { return count; }
    ObjectRef GetRowRef(std::int32_t) const override { return ObjectRef(); }
    ObjectRef GetMarkedRowRef(std::int32_t) const override { return ObjectRef(); }
    std::int32_t StartRow() const override { return 0; }
};

// A list element (kind 85) holding its rows.
class Sheet : public ui::cUI_Element {
public:
    Rows rows;
    ui::cUI_SheetSource* GetRowSource() override { return &rows; }
};

// One asked condition and the answer it must give.
struct Case {
    std::int32_t condition;
    ObjectRef ref;
    std::int32_t expected;
    std::string note;
    ui::cUI_Element* element = nullptr;
};

class UiConditionsWorldTest : public test::UIMenuSession {
protected:
    void SetUp() override {
        UIMenuSession::SetUp();
        frontend::SetFastForwardTargetFinder(FastForwardSeam);
        frontend::UiConditionToggle.fill(0);
        frontend::CurrentSlotIndex = 0;
        frontend::MatchScreensFlag = 0;
    }
    void TearDown() override {
        frontend::SetFastForwardTargetFinder(nullptr);
        frontend::UiConditionToggle.fill(0);
        UIMenuSession::TearDown();
    }
};

// Asks every case; the failures, one line each.
std::string Ask(const std::vector<Case>& cases) {
    std::ostringstream out;
    for (const Case& c : cases) {
        const std::int32_t got = TestUiCondition(c.condition, c.ref, c.element);
        if (got != c.expected) {
            const ui::cUI_Condition* found = ui::FindUiCondition(c.condition);
            out << c.condition << " \"" << (found ? found->name.data() : "?") << "\" {" << c.ref.index << ", "
                << static_cast<int>(c.ref.type) << "} " << c.note << ": " << got << " (want " << c.expected
                << ")\n";
        }
    }
    return out.str();
}

// The first player of the club's roster whose position is of the group.
ObjectRef PlayerOfGroup(const Club& club, std::int32_t group) {
    for (const ObjectRef& member : club.GetRoster()->Members()) {
        const Player* player = refs::ToPlayer(member);
        if (player && player->GetPosition().Group() == group) return member;
    }
    return ObjectRef();
}

ObjectRef CoachOfRole(const GameWorld& world, std::int32_t role) {
    for (std::int32_t i = 1; i < world.Coaches().SlotCount(); ++i) {
        const Coach* coach = world.Coaches().GetItem(i);
        if (coach && coach->role == role) return ObjectRef(static_cast<std::uint16_t>(i), ObjectType::kCoach);
    }
    return ObjectRef();
}

// The sample's conversation meeting (class 3 with the script flag).
const MessageDefinition* ConversationDefinition(const MessageManager& inbox) {
    for (std::int32_t id = 1; id <= 2383; ++id) {
        const MessageDefinition* d = inbox.GetDefinition(id);
        if (d && d->Class() == 3 && d->HasFlag(MessageDefinition::kMeetingFlag)) return d;
    }
    return nullptr;
}
// A class-1 e-mail of the sample.
const MessageDefinition* EmailDefinition(const MessageManager& inbox) {
    for (std::int32_t id = 1; id <= 2383; ++id) {
        const MessageDefinition* d = inbox.GetDefinition(id);
        if (d && d->Class() == 1) return d;
    }
    return nullptr;
}
// The sample defines no yes/no meeting: one is added to the world's
// definitions under a free id, with the texts of another message.
const MessageDefinition* AddYesNoDefinition(MessageManager& inbox, const MessageDefinition& texts) {
    for (std::int32_t id = 2383; id >= 1; --id) {
        if (inbox.GetDefinition(id)) continue;
        MessageDefinition* d =
            inbox.AddDefinition(id, 3, 0, texts.BodyTextNumber(), texts.SubjectTextNumber());
        if (d) d->SetFlag(MessageDefinition::kMeetingFlag, false);
        return d;
    }
    return nullptr;
}

void EmptyInbox(MessageManager& inbox) {
    for (std::int32_t slot = 0; slot <= 101; ++slot) {
        if (InboxMessage* m = inbox.GetMessage(slot)) inbox.Remove(m);
    }
}

InboxMessage* Put(MessageManager& inbox, std::int32_t slot, const MessageDefinition* definition,
                  ObjectRef subject, std::uint8_t delay = 0) {
    std::unique_ptr<InboxMessage> message = InboxMessage::Create(definition ? definition->Class() : 0);
    message->subject = subject;
    message->delay = delay;
    message->definition = definition;
    message->id = definition ? definition->Id() : 0;
    InboxMessage* placed = message.get();
    if (inbox.PutAt(slot, std::move(message)) != slot) return nullptr;
    return placed;
}

std::string CheckWorld(GameWorld& world, ui::cUI_MenuManager& menus, ui::cUI_Scene& scene,
                       ui::cFR_Menu& menu) {
    std::ostringstream fails;
    const ObjectRef userClub = world.Users().GetCurrentClubRef();
    Club* club = refs::ToClub(userClub);
    if (!club || !club->GetRoster()) return "the user has no club";
    MessageManager& inbox = world.Informer();
    if (menus.AddException("CoreBusy", "TESTMENU.mnu", nullptr) != 1 ||
        menus.AddException("HubSystem", "TESTMENU.mnu", nullptr) != 1) {
        return "the exceptions' menu did not load";
    }
    menus.SetExceptionEnabled("HubSystem", 0);

    const ObjectRef defender = PlayerOfGroup(*club, 1), midfielder = PlayerOfGroup(*club, 2);
    const ObjectRef attacker = PlayerOfGroup(*club, 3), keeper = PlayerOfGroup(*club, 4);
    if (defender.IsNull() || midfielder.IsNull() || attacker.IsNull() || keeper.IsNull())
        return "a group is missing";
    const ObjectRef firstTeam = CoachOfRole(world, Coach::kFirstTeam),
                    youth = CoachOfRole(world, Coach::kYouth);
    const ObjectRef keeping = CoachOfRole(world, Coach::kGoalkeeping),
                    fitness = CoachOfRole(world, Coach::kFitness);
    if (firstTeam.IsNull() || youth.IsNull() || keeping.IsNull() || fitness.IsNull())
        return "a coach role is missing";
    Fixture* fixture = derive::NextLeagueFixture(userClub);
    if (!fixture) return "the user's club has no next fixture";
    const ObjectRef fixtureRef = fixture->GetRef();
    const ObjectRef chairman(userClub.index, ObjectType::kChairman);

    ui::cUI_Element element;
    std::vector<Case> cases = {
        // Type tests, each with its own type, another type and an empty index.
        {1, defender, 1, "a player"},
        {1, ObjectRef(0, 3), 0, "no player"},
        {1, userClub, 0, "a club"},
        {2, defender, 1, "a defender"},
        {2, midfielder, 0, "a midfielder"},
        {3, midfielder, 1, "a midfielder"},
        {3, attacker, 0, "an attacker"},
        {4, attacker, 1, "an attacker"},
        {4, keeper, 0, "a goalkeeper"},
        {5, keeper, 1, "a goalkeeper"},
        {5, defender, 0, "a defender"},
        {5, ObjectRef(0xFFFF, 3), 0, "a player the world does not hold"},
        {6, userClub, 1, "a club"},
        {6, ObjectRef(0, 15), 0, "no club"},
        {7, ObjectRef(4, 16), 1, "a stadium"},
        {7, ObjectRef(4, 17), 0, "a city"},
        {8, ObjectRef(2, 18), 1, "a country"},
        {8, ObjectRef(0, 18), 0, "no country"},
        {10, ObjectRef(3, 4), 1, "a computer manager"},
        {10, world.Users().GetCurrentUserRef(), 1, "the user's manager"},
        {10, ObjectRef(3, 7), 0, "a coach"},
        {11, chairman, 1, "a chairman"},
        {11, userClub, 0, "a club"},
        {12, ObjectRef(5, 6), 1, "a scout"},
        {12, ObjectRef(5, 8), 0, "a physio"},
        {13, ObjectRef(5, 8), 1, "a physio"},
        {13, ObjectRef(0, 8), 0, "no physio"},
        {14, ObjectRef(1, 9), 1, "an agent"},
        {14, ObjectRef(1, 26), 0, "a commercial manager"},
        {15, ObjectRef(1, 26), 1, "a commercial manager"},
        {15, ObjectRef(1, 9), 0, "an agent"},
        {16, youth, 1, "a coach"},
        {16, ObjectRef(0, 7), 0, "no coach"},
        {17, ObjectRef(0, 6), 1, "staff by type, whatever the index"},
        {17, ObjectRef(2, 13), 1, "a chairman"},
        {17, ObjectRef(2, 9), 1, "an agent"},
        {17, ObjectRef(2, 23), 0, "the user's manager"},
        {17, defender, 0, "a player"},
        {22, firstTeam, 1, "a first-team coach"},
        {22, youth, 0, "a youth coach"},
        {23, youth, 1, "a youth coach"},
        {23, keeping, 0, "a goalkeeping coach"},
        {24, keeping, 1, "a goalkeeping coach"},
        {24, fitness, 0, "a fitness coach"},
        {25, fitness, 1, "a fitness coach"},
        {25, firstTeam, 0, "a first-team coach"},
        {25, ObjectRef(0xFFFF, 7), 0, "a coach the world does not hold"},
        {26, ObjectRef(1, 21), 1, "a league"},
        {26, ObjectRef(1, 38), 0, "a cup"},
        {27, ObjectRef(1, 38), 1, "a cup"},
        {27, ObjectRef(0, 38), 0, "no cup"},
        {55, ObjectRef(), 1, "the user manages club 1"},
        {56, ObjectRef(), 0, "pounds in an English game"},
        {57, defender, 1, "a player of a club"},
        {57, ObjectRef(0xFFFF, 3), 1, "a player the world does not hold"},
        {57, ObjectRef(0, 3), 0, "no player"},
        {57, userClub, 0, "a club"},
        // Numbers outside the table are no condition.
        {0, defender, 0, "condition 0"},
        {58, defender, 0, "condition 58"},
        {-1, defender, 0, "condition -1"},
    };
    fails << Ask(cases);
    if (ui::FindUiCondition(0) || ui::FindUiCondition(58) || ui::FindUiCondition(-5))
        fails << "a lookup outside 1..57\n";
    for (std::int32_t n = 1; n <= ui::kUiConditionCount; ++n) {
        const ui::cUI_Condition* c = ui::FindUiCondition(n);
        if (!c || c->number != n || !c->predicate) fails << "condition " << n << " is not installed\n";
    }
    if (std::string(ui::FindUiCondition(9)->name.data()) != "Enougn PNP Countries" ||
        std::string(ui::FindUiCondition(57)->name.data()) != "HomeE - Cur Mess a Player - WITH CLUB") {
        fails << "the names are not the table's\n";
    }

    // The euro.
    MoneyFormatter* money = GetMoneyFormatter();
    const std::int32_t currency = money->Currency();
    money->SetCurrency(MoneyFormatter::kEuros);
    fails << Ask({{56, ObjectRef(), 1, "euros"}});
    money->SetCurrency(currency);

    // Toggles: "Toggle n" follows the n-th switch alone.
    for (std::int32_t on = 1; on <= 10; ++on) {
        frontend::UiConditionToggle.fill(0);
        frontend::UiConditionToggle[static_cast<std::size_t>(on - 1)] = 1;
        std::vector<Case> toggles;
        for (std::int32_t n = 1; n <= 10; ++n)
            toggles.push_back(
                {27 + n, ObjectRef(), n == on ? 1 : 0, "switch " + std::to_string(on) + " set"});
        fails << Ask(toggles);
    }
    frontend::UiConditionToggle.fill(0);
    fails << Ask({{30, ObjectRef(), 0, "every switch clear"}});

    // The inbox: a conversation meeting, a yes/no meeting, a match message.
    EmptyInbox(inbox);
    const MessageDefinition* talk = ConversationDefinition(inbox);
    const MessageDefinition* plain = EmailDefinition(inbox);
    const MessageDefinition* yesNo = plain ? AddYesNoDefinition(inbox, *plain) : nullptr;
    if (!talk || !yesNo || !plain) return fails.str() + "the sample messages lack a kind of definition";
    fails << Ask({{47, ObjectRef(), 0, "an empty inbox"}, {19, ObjectRef(), 1, "nothing waits"}});
    Put(inbox, 1, talk, chairman);
    Put(inbox, 2, yesNo, defender);
    InboxMessage* match = Put(inbox, 3, plain, fixtureRef);
    if (!match) return fails.str() + "the inbox refused a message";
    fails << Ask({
        {20, ObjectRef(1, 59), 1, "a conversation"},
        {20, ObjectRef(2, 59), 0, "a yes/no meeting"},
        {20, ObjectRef(3, 59), 0, "a match message"},
        {20, ObjectRef(4, 59), 0, "an empty slot"},
        {38, ObjectRef(2, 59), 1, "a yes/no meeting"},
        {38, ObjectRef(1, 59), 0, "a conversation"},
        {41, ObjectRef(3, 59), 1, "a match message"},
        {41, ObjectRef(1, 59), 0, "about the chairman"},
        {42, ObjectRef(2, 59), 1, "about a player"},
        {42, ObjectRef(3, 59), 0, "about a fixture"},
        {45, ObjectRef(1, 59), 1, "about the chairman"},
        {45, ObjectRef(2, 59), 0, "about a player"},
        {45, ObjectRef(3, 59), 0, "about a fixture"},
        {45, ObjectRef(4, 59), 0, "an empty slot"},
        {47, ObjectRef(), 1, "three emails"},
        {19, ObjectRef(), 0, "meetings wait"},
        {21, ObjectRef(), 0, "no conversation"},
    });
    // While meetings wait the user cannot fast forward, and "CoreBusy" is
    // left as it was.
    g_fast_forward = true;
    menus.SetExceptionEnabled("CoreBusy", 0);
    fails << Ask({{18, ObjectRef(), 0, "meetings wait"}});
    if (menus.IsExceptionEnabled("CoreBusy") != 0) fails << "18 switched CoreBusy while meetings wait\n";
    menus.SetExceptionEnabled("CoreBusy", 1);
    inbox.Remove(inbox.GetMessage(1));
    inbox.Remove(inbox.GetMessage(2));
    // The match message delivered: no next day, no fast forward; it names the
    // user's fixture, which becomes the element's selected reference.
    fails << Ask({{19, ObjectRef(), 0, "the match message is delivered"},
                  {18, ObjectRef(), 0, "the match message is delivered"},
                  {54, ObjectRef(), 1, "the user's fixture", &element}});
    if (!element.GetSelectedRef().Equals(fixtureRef)) fails << "54 did not select the fixture\n";
    match->delay = 2;
    fails << Ask({{19, ObjectRef(), 1, "the match message waits"},
                  {18, ObjectRef(), 1, "the match message waits", &element},
                  {54, ObjectRef(), 0, "the match message waits"}});
    if (menus.IsExceptionEnabled("CoreBusy") != 0) fails << "18 did not switch CoreBusy off\n";
    g_fast_forward = false;
    fails << Ask({{18, ObjectRef(), 0, "no date to fast forward to"}});
    if (menus.IsExceptionEnabled("CoreBusy") != 1) fails << "18 did not switch CoreBusy on\n";
    // Without the test's seam the user manager's holiday window answers: the
    // clock already aiming at now closes it; the next fixture ahead opens it.
    frontend::SetFastForwardTargetFinder(nullptr);
    const std::uint32_t savedTarget = world.Clock().GetTarget();
    world.Clock().SetTarget(world.Clock().GetMinutes());
    fails << Ask({{18, ObjectRef(), 0, "the clock's target is now"}});
    world.Clock().SetTarget(0);
    fails << Ask({{18, ObjectRef(), 1, "a fixture ahead"}});
    world.Clock().SetTarget(savedTarget);
    frontend::SetFastForwardTargetFinder(FastForwardSeam);

    // A fixture of two other clubs is not the user's.
    match->delay = 0;
    for (std::uint16_t id = 1; id < 2000; ++id) {
        Fixture* other = refs::ToFixture(ObjectRef(id, ObjectType::kFixture));
        if (other && !other->HomeRef().Equals(userClub) && !other->AwayRef().Equals(userClub)) {
            match->subject = other->GetRef();
            break;
        }
    }
    fails << Ask({{54, ObjectRef(), 0, "another clubs' fixture", &element}});
    if (!element.GetSelectedRef().Equals(match->subject)) fails << "54 did not select the other fixture\n";

    // A conversation: the message tests are off, the partner is tested.
    if (inbox.StartScript(7, chairman) == 0) return fails.str() + "the sample script 7 did not open";
    fails << Ask({{21, ObjectRef(), 1, "in a conversation"},
                  {41, ObjectRef(3, 59), 0, "a match message during a conversation"},
                  {45, ObjectRef(3, 59), 1, "the partner is the chairman"}});
    world.GetUserScriptPlayer()->SetPartner(defender);
    fails << Ask({{45, ObjectRef(3, 59), 0, "the partner is a player"}});
    world.GetUserScriptPlayer()->Reset();
    fails << Ask({{21, ObjectRef(), 0, "the conversation is over"}});
    EmptyInbox(inbox);

    // The save slot's info file, looked for in the base folder.
    {
        test::TempDir slots;
        const std::string previous = platform::BaseFolder();
        platform::SetBaseFolder(slots.path().string());
        frontend::CurrentSlotIndex = 3;
        fails << Ask({{39, ObjectRef(), 0, "slot 3 has no info file"}});
        slots.write("Varnok_3.svi", std::string(396, '\0'));
        platform::InvalidatePathCache();
        fails << Ask({{39, ObjectRef(), 1, "slot 3's info file"}});
        frontend::CurrentSlotIndex = 4;
        fails << Ask({{39, ObjectRef(), 0, "slot 4 has none"}});
        platform::SetBaseFolder(previous);
        frontend::CurrentSlotIndex = 0;
    }

    // The stadium project.
    UserStadium& stadium = world.GetUserStadium();
    const UserStadium saved = stadium;
    stadium.state = 0;
    stadium.active = false;
    stadium.currentLevel = 3;
    fails << Ask({{50, ObjectRef(), 0, "no project"}});
    stadium.active = true;
    fails << Ask({{50, ObjectRef(), 1, "an active project"}});
    stadium.active = false;
    stadium.currentLevel = 6;
    fails << Ask({{50, ObjectRef(), 1, "a ground above level 5"}});
    stadium.currentLevel = 3;
    stadium.state = UserStadium::kIdle + 1;
    fails << Ask({{50, ObjectRef(), 1, "a project in its first state"}});
    stadium = saved;

    // Facilities: top level or an upgrade under way; the facility becomes the
    // element's selected reference.
    struct Facility {
        std::int32_t condition;
        Offer* record;
    };
    for (const Facility& f : {Facility{51, club->GetClubShop()}, Facility{52, club->GetTrainingCentre()},
                              Facility{53, club->GetMedicalCentre()}}) {
        if (!f.record) return fails.str() + "the user's club lacks a facility";
        const std::int32_t level = f.record->level;
        const std::uint32_t flags = f.record->flags;
        f.record->level = 1;
        f.record->flags = 0;
        element.SetSelectedRef(ObjectRef());
        fails << Ask({{f.condition, ObjectRef(), 0, "level 1, nothing under way", &element}});
        if (!element.GetSelectedRef().Equals(f.record->ownRef)) fails << f.condition << " did not select\n";
        f.record->flags = Offer::kUpgradeInProgress;
        fails << Ask({{f.condition, ObjectRef(), 1, "an upgrade under way", &element}});
        f.record->flags = 0;
        f.record->level = 3;
        fails << Ask({{f.condition, ObjectRef(), 1, "the top level", &element}});
        f.record->level = level;
        f.record->flags = flags;
    }

    // The domestic cup of a country shows or hides the element; the answer
    // is always true.
    fails << Ask({{49, ObjectRef(), 1, "no country", &element}, {49, userClub, 1, "a club", &element}});
    // Hestria (36) has its national cup (62) and no domestic trophy;
    // Albrenn (29) has its cup (29) and its league trophy (30).
    const ObjectRef hestria(36, ObjectType::kCountry), albrenn(29, ObjectType::kCountry);
    element.SetFlagB(ui::flag_b::kHiddenByCondition, false);
    fails << Ask({{49, hestria, 1, "a country without a trophy", &element}});
    if (!element.FlagB(ui::flag_b::kHiddenByCondition)) fails << "49 left the element shown for Hestria\n";
    fails << Ask({{49, albrenn, 1, "a country with a trophy", &element}});
    if (element.FlagB(ui::flag_b::kHiddenByCondition)) fails << "49 left the element hidden for Albrenn\n";
    fails << Ask({{49, ObjectRef(0, ObjectType::kCountry), 1, "no country", &element}});
    if (element.FlagB(ui::flag_b::kHiddenByCondition)) fails << "49 changed the element without a country\n";

    // An empty list: without an element, without a list, with no rows, with rows.
    auto* list = new Sheet();
    list->SetIdWord(ui::MakeIdWord(ui::kKindSpreadSheet, 5));
    scene.Elements().Append(list);
    scene.BuildTables();
    ui::cUI_Element listed;
    listed.GetNavStore().dataParent = list->IdWord();
    fails << Ask({{48, ObjectRef(), 1, "no element"},
                  {48, ObjectRef(), 1, "no list", &element},
                  {48, ObjectRef(), 1, "an empty list", &listed}});
    list->rows.count = 2;
    fails << Ask({{48, ObjectRef(), 0, "two rows", &listed}});

    // The tactics before a match: the active menu's context must be a fixture.
    menu.context = ObjectRef();
    fails << Ask({{46, fixtureRef, 0, "a menu without a fixture"},
                  {44, fixtureRef, 0, "a menu without a fixture"},
                  {43, fixtureRef, 0, "a menu without a fixture"}});
    menu.context = fixtureRef;
    UserManager* user = world.Users().CurrentUser();
    Tactic* tactic = user->PreferredTactic();
    TeamSheet* sheet = club->GetTeamSheet();
    if (!tactic || !sheet) return fails.str() + "the user has no tactic or team sheet";
    // The line-up the club's sheet picks for the fixture's competition is
    // valid; without a goalkeeper in the first slot it is not.
    if (!sheet->AutoSelect(tactic, TeamSheet::kSubstitutesUsed, fixture->GetDefinitionRef()))
        return fails.str() + "the team sheet picked no side";
    for (std::int32_t s = 0; s < kTacticSlots; ++s)
        tactic->slots[static_cast<std::size_t>(s)].player =
            sheet->starters[static_cast<std::size_t>(s)].player;
    for (std::int32_t s = 0; s < kTacticSubstitutes; ++s)
        tactic->substitutes[static_cast<std::size_t>(s)] =
            sheet->substitutes[static_cast<std::size_t>(s)].player;
    // The way back to a match (44) is offered only while a watched match's
    // screen waits beneath the tactics page, as the hub leaves it during the
    // match (walked by the match day's flow test): never here.
    fails << Ask({{46, fixtureRef, 1, "a picked side"},
                  {43, ObjectRef(), 1, "a picked side"},
                  {46, ObjectRef(), 0, "no fixture reference"},
                  {46, userClub, 0, "a club reference"},
                  {44, fixtureRef, 0, "the fixture's menu, no match waiting beneath"},
                  {44, ObjectRef(), 0, "no fixture anywhere"}});
    const ObjectRef first = tactic->slots[0].player;
    tactic->slots[0].player = ObjectRef();
    fails << Ask({{46, fixtureRef, 0, "an empty slot"}, {43, ObjectRef(), 0, "an empty slot"}});
    tactic->slots[0].player = first;
    menus.SetExceptionEnabled("HubSystem", 1);
    fails << Ask({{43, fixtureRef, 0, "the hub is up"}, {44, fixtureRef, 0, "the hub is up"}});
    menus.SetExceptionEnabled("HubSystem", 0);
    frontend::MatchScreensFlag = 1;
    fails << Ask({{43, fixtureRef, 0, "the match screens are up"}});
    frontend::MatchScreensFlag = 0;

    // The live match: not playing until it kicks off; its fixture stands in
    // for a menu context that names no fixture.
    LiveMatch& live = world.GetLiveMatch();
    fails << Ask({{40, ObjectRef(), 0, "no match"}});
    if (!live.SetupFixture(fixture) || live.KickOff(256.0f) != 1)
        return fails.str() + "the user's fixture did not kick off";
    menu.context = ObjectRef(0, ObjectType::kFixture);
    fails << Ask({{40, ObjectRef(), 1, "kicked off"},
                  {44, ObjectRef(), 0, "a live match, but no match screen beneath"},
                  {43, ObjectRef(), 1, "the live match's fixture, a picked side"}});
    live.RestoreUserTactic();
    live.Reset();
    fails << Ask({{40, ObjectRef(), 0, "the match is reset"}, {44, ObjectRef(), 0, "no fixture anywhere"}});
    menu.context = fixtureRef;

    // Without an active menu the tactics conditions have nothing to check
    // against except "Tactics Valid Lineup", which answers false.
    menu.SetActive(false);
    fails << Ask({{43, ObjectRef(), 1, "no active menu"},
                  {44, ObjectRef(), 0, "no active menu, no match screen"},
                  {46, fixtureRef, 0, "no active menu"}});
    menu.SetActive(true);

    // The countries chosen for play, last: the sample world holds all six
    // the condition names, and two of them are then taken out of it. A
    // country the world does not hold counts as not chosen.
    CountryTable& countries = world.Countries();
    const std::int32_t six[] = {29, 34, 36, 45, 76, 82};
    for (std::int32_t index : six) {
        if (!countries.GetItem(index)) return fails.str() + "a country of the six is missing";
        countries.GetItem(index)->flags &= ~Country::kFlagActive;
    }
    fails << Ask({{9, ObjectRef(), 0, "none of the six chosen"}});
    countries.GetItem(45)->flags |= Country::kFlagActive;
    fails << Ask({{9, ObjectRef(), 1, "one of the six chosen"}});
    for (std::int32_t index : six) countries.GetItem(index)->flags |= Country::kFlagActive;
    fails << Ask({{9, ObjectRef(), 0, "all six chosen"}});
    countries.DeleteAt(76);
    countries.DeleteAt(82);
    fails << Ask({{9, ObjectRef(), 1, "four chosen, two not in the world"}});
    return fails.str();
}

TEST_F(UiConditionsWorldTest, EveryConditionAnswersForTheSampleWorldsUser) {
    const std::string data = test::SampleDataFolder();
    ASSERT_FALSE(data.empty());
    // The days run until the user's club has a league fixture ahead; the
    // conditions are asked on that day and the run stops there.
    WorldRunOptions options;
    options.dataDir = data;
    options.seed = 8;
    options.days = 80;
    options.userClub = 1;
    std::string report = "no day with a fixture ahead";
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
        if (!derive::NextLeagueFixture(world.Users().GetCurrentClubRef())) return {};
        report = CheckWorld(world, System().Flow().Menus(), Scene(), *Menu());
        return kChecked;
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, kRunDayHookFailed) << result.error;
    EXPECT_EQ(report, "") << report;
}

}  // namespace
}  // namespace varnok
