// The flow chart's questions: each If node names a question number and
// follows the output whose value the question answers. The questions are the
// front end's levers on the simulation: the next day, fast-forward, the
// conversations, the live match and the new world.
//
// Every question runs on the main thread. A question that writes world
// records answers 31299 (ask again) while a world step runs on the core
// worker, so it never writes under a tick; the two fast-forward questions
// keep their own busy answers.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/core_flags.h"
#include "base/object_types.h"
#include "base/output_hooks.h"
#include "base/packed_date.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "frontend/core_step.h"
#include "frontend/field_text.h"
#include "frontend/flow_words.h"
#include "frontend/front_end.h"
#include "frontend/front_end_words.h"
#include "frontend/match_day.h"
#include "frontend/match_view_state.h"
#include "frontend/save_slots.h"
#include "frontend/tactics_page.h"
#include "inbox/inbox_message.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_job_offer.h"
#include "inbox/scripts/script_player.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/ui_system.h"
#include "world/country.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"
#include "world/user_table.h"
#include "world/world_settings.h"

namespace varnok::frontend {

const std::array<const char*, kQuestionCount> kQuestionNames = {
    "UI_QUEST_UNKNOWN",
    "UI_QUEST_NEW_CLUB",
    "UI_QUEST_NEXT_DAY",
    "UI_QUEST_FAST_FORWARD",
    "UI_QUEST_QUICKSTARTGAME",
    "UI_QUEST_OKAY_FROM_CONVERSATION",
    "UI_QUEST_CONTINUE_CONVERSATION",
    "UI_QUEST_MEMORY_CARD_PRESENT",
    "UI_QUEST_MEMORY_CARD_FORMATTED",
    "UI_QUEST_SPACE_ON_MC",
    "UI_QUEST_LOAD_FROM_MEMORY_CARD_CHECK",
    "UI_QUEST_TRC_ON",
    "UI_QUEST_TRC_OFF",
    "UI_QUEST_LOAD_GAME",
    "UI_QUEST_MEMORY_CARD_CHECK",
    "UI_QUEST_IS_SAVE_OKAY",
    "UI_QUEST_ACTION_FORMAT_MC",
    "UI_QUEST_TOV_TEST",
    "UI_QUEST_CLEANUP_YOUTH_POPUP",
    "UI_QUEST_GONE_TO_FIXTURES",
    "UI_QUEST_GONE_TO_STAFF_SEARCH",
    "UI_QUEST_GONE_TO_JOB_SEARCH",
    "UI_QUEST_TURN_ON_HUB",
    "UI_QUEST_TURN_OFF_HUB",
    "UI_QUEST_CLEANUP_SCOUT_COUNTRY",
    "UI_QUEST_CLEANUP_SCOUT_TEAM",
    "UI_QUEST_NO_JOB_OKAY_CONVERSATION",
    "UI_QUEST_NO_JOB_CONTINUE_CONVERSATION",
    "UI_QUEST_GONE_TO_CLUB_FIXTURES",
    "UI_QUEST_CLEANUP_CONTRACT_PLAYERS",
    "UI_QUEST_PURGE_TACTICS_MENU",
    "UI_QUEST_BACK_TO_HOMEPAGE_FROM_FF",
    "UI_QUEST_HAS_FIXTURE_BEEN_PLAYED",
    "UI_QUEST_DISPLAY_DAYS_RESULTS",
    "UI_QUEST_MEMORY_CARD_CHANGED",
    "UI_QUEST_FADE_IN",
    "UI_QUEST_RECREATE_CORE",
    "UI_QUEST_NEW_CLUB_IN_GAME",
    "UI_QUEST_PURGE_ALL_MENUS",
    "UI_QUEST_MOCK_INIT_CORE",
    "UI_QUEST_INIT_CORE_PART_2",
    "UI_QUEST_HOME_WHERE",
    "UI_QUEST_NORMAL_QUICK",
    "UI_QUEST_IS_TEAM_LINE_UP_VAILID",
    "UI_QUEST_START_MATCH",
    "UI_QUEST_HAS_FAST_FORWARD_FINISHED",
    "UI_QUEST_USER_GOT_A_JOB",
    "UI_QUEST_LAST_GAME_A_FRIENDLY",
};

namespace {

using ui::cFR_If;
using ui::kAnswerPending;

// Run Forever pushes the target 364 days on at every ask.
constexpr std::uint32_t kRunForeverMinutes = kMinutesPer52Weeks;
// The approach messages fast-forward answers or stops for, in the order
// question 45 looks for them.
constexpr std::int32_t kStopMessageIds[] = {msgid::kJobOffer, msgid::kJobApproach, msgid::kApproachForUser,
                                            msgid::kInterview};
// The messages that shut the user's holiday window while they wait: the
// board's news about the ground, and (without a club) a job offer.
constexpr std::int32_t kGroundNewsMessage = msgid::kBoardGroundNews;
constexpr std::int32_t kJobOfferMessage = msgid::kJobOffer;
constexpr const char* kLanguageFolders[] = {"ASSETS\\ENGLISH", "ASSETS\\FRENCH",  "ASSETS\\GERMAN",
                                            "ASSETS\\ITALIAN", "ASSETS\\SPANISH", "ASSETS\\RUSSIAN",
                                            "ASSETS\\DUTCH"};

ui::cUI_MenuManager* Menus() {
    ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
    return flow ? &flow->Menus() : nullptr;
}

void SetException(const char* title, std::int32_t on) {
    if (ui::cUI_MenuManager* menus = Menus()) menus->SetExceptionEnabled(title, on);
}

void SetHub(std::int32_t on) {
    SetException("HubSystem", on);
    SetException("NoJobHub", on);
}

void StartFadeIn() {
    if (ui::cUI_System* system = ui::cUI_System::Instance()) system->Fader().StartFadeIn();
}

void ClearFastForwardWords() {
    CoreFlags& flags = GetCoreFlags();
    flags.m_user_transfer_offers = 0;
    flags.m_background_transfers = 0;
    flags.m_fast_forward = 0;
}

bool HasStopMessage(const MessageManager& informer) {
    for (std::int32_t id : kStopMessageIds) {
        if (informer.FindById(id) != -1) return true;
    }
    return false;
}

// The message manager's open message: its current index when it lies in
// 1..count-1, else none.
InboxMessage* OpenMessage(MessageManager& informer) {
    const std::int32_t slot = informer.CurrentMessage();
    if (slot < 1 || slot >= informer.Inbox().SlotCount()) return nullptr;
    return informer.GetMessage(slot);
}

std::int32_t ReturnZero(std::int32_t*, cFR_If*) {
    return 0;
}

std::int32_t ReturnTrue(std::int32_t*, cFR_If*) {
    return 1;
}

std::int32_t QuestUnknown(std::int32_t*, cFR_If*) {
    WriteDebugLine("Missing Question..");
    return 0;
}

// ---- the day and fast-forward ----

std::int32_t QuestNextDay(std::int32_t*, cFR_If*) {
    GameWorld* world = CurrentWorld();
    if (!world) return -1;
    if (CoreStepRunning()) return kAnswerPending;
    SetException("CoreBusy", 1);
    world->Informer().DeleteAllDelivered();
    world->Clock().SetTarget(world->Clock().GetMinutes() + kMinutesPerDay);
    return 0;
}

std::int32_t QuestHomeWhere(std::int32_t*, cFR_If*) {
    GameWorld* world = CurrentWorld();
    if (!world) return 1;
    // The day's step clears the target when it ends; until then the step owns
    // the clock.
    if (CoreStepRunning() || world->Clock().GetTarget() != 0) return kAnswerPending;
    if (ScriptPlayer* player = world->GetUserScriptPlayer(); player && !player->IsIdle()) return 0;
    return world->Informer().CountEmails() <= 0 ? 1 : 0;
}

// Why the user's holiday window is shut today (GetHolidayWindow's tests,
// in its order): a waiting message; the club's next match tomorrow (the day
// fast-forward stops on) or today; else the season's matches.
std::int32_t FastForwardRefusalReason(GameWorld& world, const UserManager& user) {
    const MessageManager& informer = world.Informer();
    if (informer.FindById(kGroundNewsMessage) > 0) return kFastForwardMessageWaits;
    if (!user.GetClubRef().IsClub() && informer.FindById(kJobOfferMessage) > 0)
        return kFastForwardJobOfferWaits;
    const Club* club = refs::ToClub(user.GetClubRef());
    const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
    const Fixture* next = club && fixtures ? fixtures->FindClubNextMatch(club->m_ref) : nullptr;
    if (next) {
        const std::uint32_t today = world.Clock().GetMinutes() / kMinutesPerDay;
        const std::uint32_t matchDay = next->KickOffMinutes() / kMinutesPerDay;
        if (matchDay == today + 1) return kFastForwardMatchTomorrow;
        if (matchDay == today) return kFastForwardMatchToday;
    }
    return kFastForwardInSeason;
}

std::int32_t QuestFastForward(std::int32_t*, cFR_If*) {
    GameWorld* world = CurrentWorld();
    UserManager* user = CurrentUserManager();
    if (!world || !user) return 1;
    if (world->BusyWord() != GameWorld::kBusyIdle || CoreStepRunning()) return 0;
    world->Informer().DeclineApproachesAndClear();
    if (user->GoOnHoliday(0)) {
        SetException("CoreBusy", 0);
        return 0;
    }
    ClearFastForwardWords();
    world->Clock().SetTarget(0);
    FastForwardRefused = FastForwardRefusalReason(*world, *user);
    return 1;
}

std::int32_t QuestHasFastForwardFinished(std::int32_t*, cFR_If*) {
    GameWorld* world = CurrentWorld();
    UserManager* user = CurrentUserManager();
    if (!world || !user) return 1;
    GameClock& clock = world->Clock();
    CoreFlags& flags = GetCoreFlags();
    // The busy answer stands while a step runs: nothing below may write.
    if (CoreStepRunning()) return kAnswerPending;
    if (flags.m_run_forever) {
        clock.SetTarget(clock.GetMinutes() + kRunForeverMinutes);
        return kAnswerPending;
    }
    if (FastForwardEndPending) {
        if (world->BusyWord() == GameWorld::kBusyAdvancing) return kAnswerPending;
        ClearFastForwardWords();
        FastForwardEndPending = 0;
        FastForwardStopRequest = 0;
        flags.m_holiday_stop = 0;
        clock.SetTarget(0);
        world->Informer().DeclineApproachesAndClear();
        return 1;
    }
    // The player's stop: the busy screen's STOP button (or the user
    // manager's own request) ends fast-forward on this ask.
    if (FastForwardStopRequest || flags.m_holiday_stop) {
        ClearFastForwardWords();
        FastForwardStopRequest = 0;
        flags.m_holiday_stop = 0;
        FastForwardEndPending = 0;
        clock.SetTarget(0);
        return 1;
    }
    MessageManager& informer = world->Informer();
    if (user->GoOnHoliday(0)) {
        SetException("CoreBusy", 0);
        if (world->BusyWord() == GameWorld::kBusyAdvancing) return kAnswerPending;
        if (clock.GetTarget() != 0 && clock.GetTarget() != clock.GetMinutes()) {
            informer.DeclineApproachesAndClear();
            return kAnswerPending;
        }
        ClearFastForwardWords();
        if (!HasStopMessage(informer)) informer.DeclineApproachesAndClear();
        clock.SetTarget(0);
        return 1;
    }
    if (HasStopMessage(informer)) {
        ClearFastForwardWords();
        clock.SetTarget(0);
        return 1;
    }
    FastForwardEndPending = 1;
    return kAnswerPending;
}

// ---- conversations ----

std::int32_t QuestOkayFromConversation(std::int32_t*, cFR_If* node) {
    GameWorld* world = CurrentWorld();
    ScriptPlayer* player = world ? world->GetUserScriptPlayer() : nullptr;
    if (!player) return -1;
    if (CoreStepRunning()) return kAnswerPending;
    if (player->CurrentNode() != 0) {
        SetHub(0);
        return 0;
    }
    MessageManager& informer = world->Informer();
    InboxMessage* message = OpenMessage(informer);
    std::int32_t answer = 0;
    if (message && !informer.SecondAnswerFlag()) {
        std::int32_t action = 0;
        switch (message->id) {
            case msgid::kYouthIntake:
                action = 144, answer = 1;
                break;
            case msgid::kScoutFoundPlayers:
                action = 145, answer = 2;
                break;
            case msgid::kScoutClubReport:
                action = 146, answer = 3;
                break;
            case msgid::kScoutPlayerReport:
                if (node) node->context = message->subject;
                answer = 4;
                break;
            case msgid::kCoachReportPlayer:
            case msgid::kCoachReportGoalkeeper:
                answer = 5;
                break;
            case msgid::kExpiringContracts:
                action = 147, answer = 6;
                break;
            default:
                break;
        }
        if (action != 0) player->Prompt().pendingAction = action;
        if (answer != 0) SetHub(0);
    }
    informer.DeleteMessage(message);
    return answer;
}

// The user's conversation one step on: -1 without a world or flow system.
std::int32_t AdvanceUserConversation() {
    GameWorld* world = CurrentWorld();
    if (!world || !ui::cFR_FlowSystem::Instance()) return -1;
    ScriptPlayer* player = world->GetUserScriptPlayer();
    if (!player) return -1;
    ScriptPrompt& prompt = player->Prompt();
    if (player->CurrentNode() == 0 && prompt.answerCount == 0) prompt.Clear();
    if (player->IsIdle()) {
        MessageManager& informer = world->Informer();
        informer.DeleteMessage(OpenMessage(informer));
        SetHub(1);
    } else if (prompt.pendingAction != 0) {
        player->Resume(prompt);
    } else {
        player->Advance(prompt);
    }
    return 0;
}

std::int32_t ConversationAnswer(std::int32_t action) {
    switch (action) {
        case 14:
        case 16:
        case 20:
        case 21:
            return 1;
        case 105:
            return 2;
        case 46:
        case 48:
        case 53:
        case 55:
        case 58:
        case 61:
        case 63:
        case 66:
        case 86:
        case 89:
        case 91:
        case 94:
        case 135:
        case 138:
        case 140:
            return 3;
        case 24:
            return 4;
        case 28:
        case 30:
        case 38:
            return 5;
        case 23:
        case 36:
        case 40:
            return 6;
        case 117:
        case 124:
            return 8;
        case 31:
            return 9;
        case 100:
            return 10;
        case 52:
            return 11;
        default:
            return 0;
    }
}

std::int32_t QuestContinueConversation(std::int32_t*, cFR_If*) {
    if (CurrentWorld() && CoreStepRunning()) return kAnswerPending;
    if (AdvanceUserConversation() < 0) return -1;
    ScriptPlayer* player = CurrentWorld()->GetUserScriptPlayer();
    return ConversationAnswer(player->Prompt().pendingAction);
}

// ---- jobs ----

std::int32_t QuestNewClub(std::int32_t*, cFR_If*) {
    if (!CurrentWorld()) return 0;
    if (CoreStepRunning()) return kAnswerPending;
    // A manager who typed no name plays under the default one.
    GetLoggedUser().TakeDefaultNameIfNone();
    ScriptPlayer player;
    player.SetPartner(ObjectRef(GetLoggedUser().clubRef.index, ObjectType::kChairman));
    OfferJobAtStart(player);
    AcceptJobAtStart(player);
    player.ClearBuffer();
    SetException("HubSystem", 1);
    return 0;
}

std::int32_t QuestNewClubInGame(std::int32_t*, cFR_If*) {
    const UserTable* users = CurrentWorld() ? CurrentUsers() : nullptr;
    return users && users->GetCurrentClub() ? 1 : 0;
}

std::int32_t QuestUserGotAJob(std::int32_t*, cFR_If*) {
    return CurrentUserClubRef().IsClub() ? 0 : 1;
}

std::int32_t QuestNormalQuick(std::int32_t*, cFR_If*) {
    return GameModeChoice;
}

// ---- hub switches, popups and menus ----

std::int32_t QuestTurnOnHub(std::int32_t*, cFR_If*) {
    SetHub(1);
    return 0;
}

// The hub goes off only as a game is left for the title screen: the
// manager's name stays with that game (a saved game keeps it), and the next
// game starts without one.
std::int32_t QuestTurnOffHub(std::int32_t*, cFR_If*) {
    SetHub(0);
    GetLoggedUser().ClearNames();
    return 0;
}

std::int32_t QuestActionFormatMc(std::int32_t*, cFR_If*) {
    SetException("NoControl", 1);
    return 0;
}

std::int32_t QuestTrcOn(std::int32_t*, cFR_If*) {
    return 0;
}

std::int32_t QuestTrcOff(std::int32_t*, cFR_If*) {
    return 0;
}

// A popup's clean-up: the hub back on, for the youth and scout-country
// popups the last open node purged and the screen faded in, then the
// popup's own clean-up run over its form and the form released.
std::int32_t CleanupPopup(bool purgeLast, void (*cleanup)(ScriptPlayer&)) {
    GameWorld* world = CurrentWorld();
    if (world && CoreStepRunning()) return kAnswerPending;
    ScriptPlayer* player = world ? world->GetUserScriptPlayer() : nullptr;
    SetHub(1);
    if (purgeLast) {
        if (ui::cUI_MenuManager* menus = Menus(); menus && menus->OpenNodes().Last()) {
            ui::cFR_Node* last = menus->OpenNodes().Last()->item;
            last->SetExit(true);
            last->SetRet(false);
        }
        StartFadeIn();
    }
    if (player) {
        cleanup(*player);
        player->ClearBuffer();
    }
    return 0;
}

// The youth popup's choices: every chosen candidate of the user's offer is
// signed, then the choices are cleared so that the offer signs nobody twice.
void SignChosenYouth(ScriptPlayer&) {
    UserManager* user = CurrentUserManager();
    if (!user) return;
    user->SignYouthCandidates(user->youthOffer);
    user->youthOffer.accepted.fill(0);
}

// The scout a country search's form names stops his search, whatever it is.
void ResetScoutCountrySearch(ScriptPlayer& player) {
    ReleaseFormScout(player);
}

// The scout a club comparison names stops only a club watch (state 5).
void ResetScoutTeamSearch(ScriptPlayer& player) {
    ReleaseFormScoutInState5(player);
}

// The expiring-contract popup: each chosen player's pending move is posted.
void CleanupContractPlayers(ScriptPlayer& player) {
    ExpiringContractsForm::Apply(player);
}

std::int32_t QuestCleanupYouthPopup(std::int32_t*, cFR_If*) {
    return CleanupPopup(true, SignChosenYouth);
}

std::int32_t QuestCleanupScoutCountry(std::int32_t*, cFR_If*) {
    return CleanupPopup(true, ResetScoutCountrySearch);
}

std::int32_t QuestCleanupScoutTeam(std::int32_t*, cFR_If*) {
    return CleanupPopup(false, ResetScoutTeamSearch);
}

std::int32_t QuestCleanupContractPlayers(std::int32_t*, cFR_If*) {
    return CleanupPopup(false, CleanupContractPlayers);
}

// Every open tactics menu is purged: one left open beneath the screens
// (home's, after a refused PLAY) must not stand in for the one being left,
// which would then stay open over the match and take its place.
std::int32_t QuestPurgeTacticsMenu(std::int32_t*, cFR_If*) {
    ui::cUI_MenuManager* menus = Menus();
    if (!menus) return 0;
    for (auto* n = menus->OpenNodes().First(); n; n = n->next) {
        if (n->item->Kind() != ui::kFlowMenu) continue;
        const auto* menu = static_cast<const ui::cFR_Menu*>(n->item);
        if (menu->fileName.find("tactics") == std::string::npos) continue;
        n->item->SetExit(true);
        n->item->SetRet(false);
    }
    return 0;
}

std::int32_t QuestPurgeAllMenus(std::int32_t*, cFR_If*) {
    // Also on a loaded game's road, after the load read the manager's names
    // back: they are the loaded game's and stay.
    if (ui::cUI_MenuManager* menus = Menus()) menus->ResetMenuFlags();
    return 0;
}

std::int32_t QuestFadeIn(std::int32_t*, cFR_If*) {
    StartFadeIn();
    return 0;
}

// ---- results, line-up and the match ----

// The definition of the table's slot `id` when the table has one there.
CompetitionDefinition* Definition(GameWorld& world, std::int32_t id) {
    return world.Definitions().GetItem(id);
}

std::int32_t QuestDisplayDaysResults(std::int32_t*, cFR_If*) {
    DaysResultsRefs.fill(ObjectRef{});
    GameWorld* world = CurrentWorld();
    const ObjectRef clubRef = world ? CurrentUserClubRef() : ObjectRef{};
    const Club* club = clubRef.IsClub() ? refs::ToClub(clubRef) : nullptr;
    if (!club) return 0;
    CompetitionDefinition* league = Definition(*world, club->m_league.index);
    if (!league || !league->GetCompetition()) return 0;
    FixtureSystem* fixtures = CurrentFixtureSystem();
    FixtureList* today = fixtures ? fixtures->GetDayListAtMinutes(world->Clock().GetMinutes()) : nullptr;
    if (!today) return 0;
    if (today->FindClubFixture(clubRef, ObjectRef{}, true)) return 0;
    std::int32_t answer = 0;
    auto take = [&](std::int32_t slot, const CompetitionDefinition* definition) {
        if (!definition || !today->HasDefinition(definition->GetRef())) return;
        DaysResultsRefs[static_cast<std::size_t>(slot)] = definition->GetRef();
        answer = 1;
    };
    take(kResultsLeague, league);
    take(kResults31, Definition(*world, 31));
    take(kResults32, Definition(*world, 32));
    if (const DomesticCups* cups = DomesticCupsOf(club->m_country.index)) {
        take(kResultsCup1, Definition(*world, cups->first));
        if (cups->second != 0) take(kResultsCup2, Definition(*world, cups->second));
    }
    return answer;
}

Fixture* NodeFixture(const cFR_If* node) {
    if (!node || node->context.type != ObjectType::kFixture) return nullptr;
    return refs::ToFixture(node->context);
}

// A refused line-up: the tactics page the chart goes to names its unfit
// rows; while the flow trace is on, so does the trace ("2:5": row 2,
// injured), for a script driving the game to put fit players in their places.
void RefuseLineUp(const Tactic& tactic, ObjectRef club, ObjectRef competition) {
    RefusedLineUpRows() = UnfitLineUpRows(tactic, club, competition);
    RefusedLineUpCompetition() = competition;
    RefusedLineUpDay() = WorldDay();
    if (!ui::FlowTraceEnabled()) return;
    std::string line = "Flow: line-up refused, rows";
    for (const UnfitRow& row : RefusedLineUpRows())
        line += " " + std::to_string(row.row) + ":" + std::to_string(row.reason);
    WriteDebugLine(line.c_str());
}

std::int32_t QuestIsTeamLineUpValid(std::int32_t*, cFR_If* node) {
    UserManager* user = CurrentUserManager();
    if (!user) return 0;
    // It writes the club's team sheet, which a running world step reads.
    if (CoreStepRunning()) return kAnswerPending;
    const Tactic* tactic = user->PreferredTactic();
    const Fixture* fixture = NodeFixture(node);
    // Asked without a fixture, nothing is refused: no earlier refusal is
    // left standing for the tactics page to show.
    if (!fixture) RefusedLineUpRows().clear();
    // PLAY on anything but the day's match (a fixture played already) is
    // no line-up's fault: the start refuses it and goes back to the
    // pre-match page.
    if (!fixture || !IsTheDaysMatch(fixture->GetRef())) return 1;
    if (!tactic) return 0;
    // The line-up checked is the one the user picked, as the live match
    // fields it: his club's sheet takes his tactic first and counts as
    // selected. Checked against a sheet the club picked by itself, players
    // he chose who are fit to play would be refused for not being in it.
    if (TeamSheet* sheet = user->GetClubTeamSheet()) {
        sheet->CopyFromTactic(tactic);
        sheet->changed = 0;
    }
    if (tactic->CheckSelection(user->GetClubRef(), fixture->GetDefinitionRef()) == 1) {
        RefusedLineUpRows().clear();
        return 1;
    }
    RefuseLineUp(*tactic, user->GetClubRef(), fixture->GetDefinitionRef());
    return 0;
}

// PLAY starts the day's match only: a fixture played already (a page kept
// while its day passed) or not the user's of today is refused, and the
// chart goes back to the pre-match page, which shows the day's match or
// says there is none. 0 started; 1 refused.
std::int32_t QuestStartMatch(std::int32_t*, cFR_If* node) {
    GameWorld* world = CurrentWorld();
    if (world && CoreStepRunning()) return kAnswerPending;
    Fixture* fixture = NodeFixture(node);
    if (!world || !fixture || fixture->IsPlayed() || !IsTheDaysMatch(fixture->GetRef())) {
        if (ui::FlowTraceEnabled()) WriteDebugLine("Flow: PLAY refused: the fixture is not the day's match");
        return 1;
    }
    world->GetLiveMatch().SetupFixture(fixture);
    return 0;
}

std::int32_t QuestLastGameAFriendly(std::int32_t*, cFR_If* node) {
    const Fixture* fixture = NodeFixture(node);
    return fixture && fixture->IsFriendly() ? 1 : 0;
}

// ---- the world ----

std::int32_t QuestInitCorePart2(std::int32_t*, cFR_If*) {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    if (CoreStepRunning()) return kAnswerPending;
    world->KickstartCompetitions(0);
    return 0;
}

void RaiseCoreFinished() {
    ui::OnCoreRequestFinished();
}

// The seed of a new world: the UI clock's time x 54321, taken in 64 bits
// and cut to its low 32 (a 32-bit conversion overflows after minutes).
std::uint32_t NewWorldSeed() {
    const ui::cUI_System* system = ui::cUI_System::Instance();
    const double time = system ? static_cast<double>(const_cast<ui::cUI_System*>(system)->Clock().time) : 0.0;
    const double product = std::trunc(time * 54321.0);
    if (!(product >= 0.0) || product >= 9.2e18) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(product) & 0xFFFFFFFFu);
}

void SetCountryActive(GameWorld& world, std::int32_t index, bool on) {
    Country* country = world.Countries().GetItem(index);
    if (!country) return;
    if (on) {
        country->flags |= Country::kFlagActive;
    } else {
        country->flags &= ~Country::kFlagActive;
    }
}

// Questions 36 and 39: the running step waited for, the old world
// destroyed, a new game built. `mock` gives the test world its user at club 1.
std::int32_t CreateWorld(bool mock, std::uint32_t seed) {
    GameWorld& world = ReplaceWorld();
    // What the front end kept of the old game names its world's objects:
    // the new game starts without it.
    RefusedLineUpRows().clear();
    ForgetFriendlyChoice();
    ClearSlotMessage();
    MatchView = MatchViewState{};
    FastForwardEndPending = 0;
    SetMessagePlayerRef(ObjectRef());
    SetScoutTarget(ObjectRef());
    // The busy screens watch the busy word of the world just made, whichever
    // question made it and whether or not its game is built: the world they
    // watched before is gone, and reading its word reads freed memory.
    if (ui::cUI_MenuManager* menus = Menus()) {
        static std::int32_t busyShadow = 0;
        static std::int32_t searchShadow = 0;
        menus->BindExceptionVariables("CoreBusy", &world.BusyWordRef(), &busyShadow, 1, 1, 1);
        menus->BindExceptionVariables("Search", &world.BusyWordRef(), &searchShadow, 1, 3, 1);
    }
    WorldSettings settings;
    settings.language = mock ? 1 : GameLanguage;
    for (std::int32_t i = 0; i < 7; ++i) settings.SetLanguageDir(i + 1, kLanguageFolders[i]);
    settings.money.SetCurrency(settings.language == 1 ? MoneyFormatter::kPounds : MoneyFormatter::kEuros);
    ui::cUI_System* system = ui::cUI_System::Instance();
    WadArchive* archive = system ? system->Archive() : nullptr;
    if (world.NewGame(kNewGameStart, seed, nullptr, nullptr, &settings, archive, 0) != 0) return 0;
    // Every main country plays; the last two only in the mock game.
    for (std::uint16_t index : kMainCountries) {
        const bool mockOnly = index == country::kNorvale || index == country::kCastelvera;
        SetCountryActive(world, index, mockOnly ? mock : true);
    }
    world.SetSecondPostPassHook(RaiseCoreFinished);
    if (mock) {
        world.KickstartCompetitions(0);
        const ObjectRef club(1, ObjectType::kClub);
        const Club* first = refs::ToClub(club);
        if (first && first->IsSetUp()) {
            GetLoggedUser().TakeDefaultNameIfNone();
            StartLoggedUserCareer(club);
        } else {
            // The test world is only useful with its user; a data set without
            // a club 1 starts with none, and says so.
            WriteDebugLine("The new world has no club 1: no user was created");
        }
    }
    return 0;
}

std::int32_t QuestMockInitCore(std::int32_t*, cFR_If*) {
    return CreateWorld(true, NewWorldSeed());
}

std::int32_t QuestRecreateCore(std::int32_t*, cFR_If*) {
    return MakeWorldToLoadInto();
}

struct QuestionEntry {
    std::int32_t number;
    ui::FlowQuestion handler;
};

// Number 17 is not answered.
constexpr QuestionEntry kQuestions[] = {
    {0, QuestUnknown},
    {1, QuestNewClub},
    {2, QuestNextDay},
    {3, QuestFastForward},
    {4, ReturnZero},
    {5, QuestOkayFromConversation},
    {6, QuestContinueConversation},
    {7, ReturnZero},
    {8, ReturnZero},
    {9, ReturnZero},
    {10, QuestLoadFromMemoryCardCheck},
    {11, QuestTrcOn},
    {12, QuestTrcOff},
    {13, QuestLoadGame},
    {14, QuestMemoryCardCheck},
    {15, QuestIsSaveOkay},
    {16, QuestActionFormatMc},
    {18, QuestCleanupYouthPopup},
    {19, ReturnZero},
    {20, ReturnZero},
    {21, ReturnZero},
    {22, QuestTurnOnHub},
    {23, QuestTurnOffHub},
    {24, QuestCleanupScoutCountry},
    {25, QuestCleanupScoutTeam},
    {26, QuestOkayFromConversation},
    {27, QuestContinueConversation},
    {28, ReturnZero},
    {29, QuestCleanupContractPlayers},
    {30, QuestPurgeTacticsMenu},
    {31, QuestFadeIn},
    {32, ReturnTrue},
    {33, QuestDisplayDaysResults},
    {34, ReturnTrue},
    {35, QuestFadeIn},
    {36, QuestRecreateCore},
    {37, QuestNewClubInGame},
    {38, QuestPurgeAllMenus},
    {39, QuestMockInitCore},
    {40, QuestInitCorePart2},
    {41, QuestHomeWhere},
    {42, QuestNormalQuick},
    {43, QuestIsTeamLineUpValid},
    {44, QuestStartMatch},
    {45, QuestHasFastForwardFinished},
    {46, QuestUserGotAJob},
    {47, QuestLastGameAFriendly},
};

}  // namespace

std::int32_t MakeWorldToLoadInto() {
    return CreateWorld(false, NewWorldSeed());
}

std::int32_t NewTestWorld(std::uint32_t seed) {
    return CreateWorld(true, seed);
}

int RegisterFlowQuestions() {
    ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
    if (!flow) return 0;
    ui::cFR_QuestionTable& table = flow->Questions();
    table.Init(kQuestionCount);
    for (const QuestionEntry& entry : kQuestions) table.RegisterQuestion(entry.number, entry.handler);
    // The way back to a screen keeps its fixture only while it is the day's
    // match.
    ui::SetKeptObjectCheck(KeptObjectIsCurrent);
    return 1;
}

}  // namespace varnok::frontend
