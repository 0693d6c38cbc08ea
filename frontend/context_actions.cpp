// The actions of the context menus' rows (tree-menu rows of type 2, the
// codes of people/context_action_codes.h): the user's commands on a player,
// the board, his staff and scouts, the tactics sheet and the live match. Each checks the row's object
// first and answers 0 without changing anything when it does not fit; 1
// when done; 999 when done and the list that showed the object has changed.
// They run on the main thread and write world records, so the tree menu
// holds a row chosen while a world step runs until the step has ended.
#include <array>
#include <iterator>
#include <string>

#include "base/news_feed.h"
#include "base/object_types.h"
#include "competitions/fixture.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "frontend/action_notice.h"
#include "frontend/front_end.h"
#include "frontend/match_view.h"
#include "frontend/match_view_state.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/context_action_codes.h"
#include "people/player.h"
#include "people/player_actions.h"
#include "people/player_status.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "ui/elements/element.h"
#include "ui/elements/element_id.h"
#include "ui/elements/list_view.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_system.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

using ui::cUI_TreeItem;

namespace {

constexpr std::int32_t kRefused = 0;
constexpr std::int32_t kDone = 1;
constexpr std::int32_t kListChanged = 999;

// The sender of the news about the user's club.
constexpr ObjectRef kNewsSender = GeneralNews();
// Transfer-list messages about a player.
constexpr std::int32_t kDelistedNews = msgid::kNewsDelistedByClub;
constexpr std::int32_t kStarListed = msgid::kListedStarWantsToTalk;
constexpr std::int32_t kContentNews = msgid::kNewsPlayerContent;
constexpr std::int32_t kClubWatchDone = msgid::kScoutClubReport;
// Listing one of the club's five best players over all positions is news.
constexpr std::int32_t kAllPositions = 5;
constexpr std::int32_t kBestPlayers = 5;
constexpr std::int32_t kGoalkeepers = 4;
// The screen that answers MAKE A BID, a dialog over the screen below.
constexpr std::uint16_t kBidMadeScreen = 7685;
// The tactics sheet: a spreadsheet of id 272333.
constexpr std::uint32_t kTacticsSheet = ui::MakeIdWord(ui::kKindSpreadSheet, 272333);

// The row's player: a non-empty type-3 reference whose record exists.
Player* RowPlayer(const cUI_TreeItem& row) {
    if (row.object.IsNull() || row.object.type != ObjectType::kPlayer) return nullptr;
    return refs::ToPlayerUnchecked(row.object);
}

// The board actions need a chairman reference and the user who asks.
UserManager* BoardUser(const cUI_TreeItem& row) {
    if (row.object.IsNull() || row.object.type != ObjectType::kChairman) return nullptr;
    return CurrentUserManager();
}

// A member of staff: a scout, coach, physio or commercial manager.
Person* RowStaff(const cUI_TreeItem& row) {
    const std::uint8_t type = row.object.type;
    if (row.object.IsNull() || !IsPersonType(type)) return nullptr;
    if (type != ObjectType::kScout && type != ObjectType::kCoach && type != ObjectType::kPhysio &&
        type != ObjectType::kCommercialManager)
        return nullptr;
    return refs::ResolvePerson(row.object);
}

Scout* RowScout(const cUI_TreeItem& row) {
    if (row.object.IsNull() || row.object.type != ObjectType::kScout) return nullptr;
    return refs::ToScout(row.object);
}

Coach* RowCoach(const cUI_TreeItem& row) {
    if (row.object.IsNull() || row.object.type != ObjectType::kCoach) return nullptr;
    return refs::ToCoach(row.object);
}

// The live match when the row's fixture is the one being played.
LiveMatch* RowLiveMatch(const cUI_TreeItem& row) {
    if (row.object.type != ObjectType::kFixture) return nullptr;
    const Fixture* fixture = refs::ToFixture(row.object);
    if (!fixture || !fixture->IsLive()) return nullptr;
    return CurrentLiveMatch();
}

// The tactics sheet of the current scene, or null.
ui::UIP_LISTVIEW* TacticsSheet() {
    ui::cUI_System* system = ui::cUI_System::Instance();
    ui::cUI_Scene* scene = system ? system->CurrentScene() : nullptr;
    if (!scene) return nullptr;
    return dynamic_cast<ui::UIP_LISTVIEW*>(scene->FindElementById(kTacticsSheet));
}

// Player actions.

// The shortlist's answers to an addition: full, or the user's own player.
constexpr std::int32_t kShortlistFull = -1;
constexpr std::int32_t kShortlistOwnPlayer = -2;

// The screen says whether the player went onto the shortlist (and why
// not) or came off it.
std::int32_t ToggleShortlist(const cUI_TreeItem& row) {
    UserManager* user = CurrentUserManager();
    if (!RowPlayer(row) || !user) return kRefused;
    if (user->FindInShortlist(row.object) == -1) {
        const std::int32_t added = user->AddToShortlist(row.object);
        ShowActionNotice(added == kShortlistFull        ? kShortlistFullText
                         : added == kShortlistOwnPlayer ? kShortlistOwnPlayerText
                                                        : kShortlistAddedText);
        return kDone;
    }
    user->RemoveFromShortlist(row.object);
    ShowActionNotice(kShortlistRemovedText);
    return kListChanged;
}

// LOAN: a loan request to the player's club, refused while either club's
// transfer window is shut; a request made puts him on the shortlist. The
// screen says which, and when the loan table had no room for it.
std::int32_t AskForLoan(const cUI_TreeItem& row) {
    Player* player = RowPlayer(row);
    GameWorld* world = CurrentWorld();
    const UserTable* users = CurrentUsers();
    if (!player || !world || !users) return kRefused;
    if (RunPlayerContextAction(*player, context_action::kRequestLoan) == 0) {
        ShowActionNotice(kLoanWindowClosedText);
        return kDone;
    }
    const bool filed = world->Loans().FindByPlayerAndClub(row.object, users->GetCurrentClubRef()) != nullptr;
    ShowActionNotice(filed ? kLoanRequestMadeText : kLoanTableFullText);
    return kDone;
}

std::int32_t ScoutReport(const cUI_TreeItem& row) {
    UserManager* user = CurrentUserManager();
    if (!RowPlayer(row) || !user) return kRefused;
    const ObjectRef scoutRef = user->PickFreeScout();
    const Scout* scout =
        scoutRef.IsNull() || scoutRef.type != ObjectType::kScout ? nullptr : refs::ToScout(scoutRef);
    if (!scout) return kRefused;
    if (user->FindScoutReport(row.object)) {
        user->ClearScoutReport(row.object);
        return kListChanged;
    }
    scout->RequestPlayerReport(row.object);
    return kDone;
}

// The player operations of the context menu, whatever they answer.
template <std::int32_t Code>
std::int32_t PlayerOperation(const cUI_TreeItem& row) {
    Player* player = RowPlayer(row);
    if (!player) return kRefused;
    RunPlayerContextAction(*player, Code);
    return kDone;
}

// MAKE A BID: the bid goes onto the transfer list, where the day's transfer
// pass hands it to the player's club, whose answer comes to the inbox. Once
// the bid is on the list, a screen over this one says so about the player.
std::int32_t BidForPlayer(const cUI_TreeItem& row) {
    Player* player = RowPlayer(row);
    GameWorld* world = CurrentWorld();
    const UserTable* users = CurrentUsers();
    if (!player || !world || !users) return kRefused;
    RunPlayerContextAction(*player, context_action::kBid);
    if (!world->Transfers().FindByPlayerAndBuyer(row.object, users->GetCurrentClubRef())) return kDone;
    ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
    PtrListNode<ui::cFR_Node>* found = flow ? flow->FindNode(kBidMadeScreen, ui::kFlowMenu) : nullptr;
    if (!found) return kDone;
    ui::cUI_MenuManager& menus = flow->Menus();
    menus.EnterNodeWith(found->item, nullptr, row.object, row.object.type != 0, menus.GetActiveMenu());
    return kDone;
}

// Listed: off the list (status 1) with the news that he is staying, once;
// a player who asked to go (32, 64) stays listed. Not listed: onto the list
// (status 16), news when he is one of his club's five best and content.
std::int32_t ToggleTransferList(const cUI_TreeItem& row) {
    Player* player = RowPlayer(row);
    MessageManager* inbox = CurrentInbox();
    if (!player || !inbox) return kRefused;
    const ObjectRef ref = row.object;
    if (player->IsTransferListed()) {
        const std::uint16_t status = player->GetTransferStatus();
        if ((status & (kStatusTransferRequest | kStatusListedPlayingTime)) != 0) {
            ShowActionNotice(kStaysListedText);
            return kDone;
        }
        SetTransferStatus(*player, kStatusNormal);
        ShowActionNotice(kDelistedText);
        if (inbox->FindByIdAndSecondRef(kDelistedNews, ref) <= 0) {
            if (InboxMessage* news = inbox->PostMessage(kNewsSender, kDelistedNews, {ref}))
                news->secondRef = ref;
        }
        inbox->DeleteAllWithIdAndSubject(kStarListed, ref);
        return kDone;
    }
    inbox->DeleteAllWithIdAndSubject(kContentNews, ref);
    const Club* club = refs::ToClub(player->GetClubRef());
    std::array<ObjectRef, kBestPlayers> best{};
    if (club && club->ListBestPlayers(best.data(), kBestPlayers, ref, kAllPositions) &&
        !player->IsUnsettled())
        inbox->PostMessage(ref, kStarListed);
    SetTransferStatus(*player, kStatusListedByClub);
    ShowActionNotice(kListedText);
    inbox->DeleteAllWithIdAndSecondRef(kDelistedNews, ref);
    return kDone;
}

std::int32_t ToggleLoanList(const cUI_TreeItem& row) {
    Player* player = RowPlayer(row);
    if (!player) return kRefused;
    const bool listed = player->IsLoanListed();
    SetTransferStatus(*player, listed ? kStatusNormal : kStatusLoanListedByClub);
    ShowActionNotice(listed ? kLoanDelistedText : kLoanListedText);
    return kDone;
}

// The goalkeeping coach reports on a goalkeeper, the first-team coach on
// anyone else (and on a goalkeeper when the club has no goalkeeping coach).
std::int32_t CoachReport(const cUI_TreeItem& row) {
    Player* player = RowPlayer(row);
    UserManager* user = CurrentUserManager();
    const UserTable* users = CurrentUsers();
    const Club* club = users ? users->GetCurrentClub() : nullptr;
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    if (!player || !user || !roster) return kRefused;
    const Coach* coach = player->GetPosition().Group() == kGoalkeepers ? roster->GetGoalkeepingCoach()
                                                                       : roster->GetFirstTeamCoach();
    if (!coach) coach = roster->GetFirstTeamCoach();
    if (!coach) return kRefused;
    user->ClearCoachReport(row.object);
    coach->ReportOnPlayer(row.object);
    return kDone;
}

// Requests to the board, about the chairman of the user's club.

std::int32_t AskChairmanC(const cUI_TreeItem& row) {
    UserManager* user = BoardUser(row);
    if (!user) return kRefused;
    user->ChairmanRequestC();
    return kDone;
}

std::int32_t AskChairmanB(const cUI_TreeItem& row) {
    UserManager* user = BoardUser(row);
    if (!user) return kRefused;
    user->ChairmanRequestB();
    return kDone;
}

std::int32_t AppealToBoard(const cUI_TreeItem& row) {
    UserManager* user = BoardUser(row);
    if (!user) return kRefused;
    user->AppealToBoard();
    return kDone;
}

std::int32_t AskChairmanA(const cUI_TreeItem& row) {
    UserManager* user = BoardUser(row);
    if (!user) return kRefused;
    user->ChairmanRequestA();
    return kDone;
}

// The live match.

std::int32_t SkipMatch(const cUI_TreeItem& row) {
    LiveMatch* live = RowLiveMatch(row);
    if (!live) return kRefused;
    MatchView.m_skipping = 1;
    live->SetMode(LiveMatch::kScreenPauseWanted);
    return kDone;
}

// Continue, by the match's phase and play state: pause or resume a running
// match, resume a stopped one, kick off (once: the page's own continue reads
// the same kick-off word) or conclude, leave after full time through the
// scene's event, or end half-time.
std::int32_t ContinueMatch(const cUI_TreeItem& row) {
    LiveMatch* live = RowLiveMatch(row);
    if (!live) return kRefused;
    MatchViewState& v = MatchView;
    const std::int32_t phase = live->ScreenMode();
    const std::int32_t state = live->CurrentPlayState();
    if (phase == LiveMatch::kScreenPlaying && state != kPhaseHalfTime && state != kPhaseMatchOver) {
        v.m_paused = v.m_running ? 1 : 0;
        v.m_running = v.m_paused ? 0 : 1;
        return kDone;
    }
    if (phase == LiveMatch::kScreenPaused && !v.m_skipping) {
        live->Resume();
        v.m_paused = 0;
        v.m_running = 1;
        return kDone;
    }
    if (state == kPhaseBeforeKickOff) {
        v.m_paused = 0;
        if (!v.m_kickoff_done) {
            live->KickOff(LiveMatch::kKickOffStep);
            v.m_kickoff_done = 1;
        } else {
            live->Resume();
        }
        v.m_running = 1;
        return kDone;
    }
    if (state == kPhaseMatchOver) {
        v.m_paused = 0;
        ui::cUI_Element* master = MatchViewMaster();
        if (!master) return kRefused;
        const ui::cUI_Scene* scene = master->scene;
        if (scene && scene->flowNode) master->SetSelectedRef(scene->flowNode->context);
        master->TriggerEvent(ui::kTriggerUser11, true);
        return kDone;
    }
    if (state == kPhaseHalfTime) {
        v.m_halftime_menu_done = 1;
        v.m_paused = 0;
        v.m_running = 1;
    }
    return kDone;
}

std::int32_t StayInMatch(const cUI_TreeItem& row) {
    return RowLiveMatch(row) ? kDone : kRefused;
}

// Staff.

std::int32_t ApproachStaff(const cUI_TreeItem& row) {
    Person* person = RowStaff(row);
    if (!person) return kRefused;
    person->Approach();
    return kListChanged;
}

std::int32_t MessageStaff(const cUI_TreeItem& row) {
    Person* person = RowStaff(row);
    if (!person) return kRefused;
    person->Talk();
    return kDone;
}

std::int32_t NoticeToStaff(const cUI_TreeItem& row) {
    const Person* person = RowStaff(row);
    if (!person) return kRefused;
    person->PostDepartureNotice();
    return kDone;
}

std::int32_t ScoutSearch(const cUI_TreeItem& row) {
    const Scout* scout = RowScout(row);
    if (!scout) return kRefused;
    scout->PostMessage377();
    return kDone;
}

std::int32_t ScoutWatchClub(const cUI_TreeItem& row) {
    const Scout* scout = RowScout(row);
    if (!scout) return kRefused;
    scout->PostMessage380();
    return kDone;
}

// The standing assignment (watching the next opponents) on or off; off
// takes his club-watch reports with it.
std::int32_t ToggleStandingAssignment(const cUI_TreeItem& row) {
    Scout* scout = RowScout(row);
    if (!scout) return kRefused;
    if (scout->state != Scout::kStanding) {
        scout->StartStandingAssignment();
        return kDone;
    }
    scout->ClearAssignment();
    if (MessageManager* inbox = CurrentInbox()) inbox->DeleteAllWithIdAndSubject(kClubWatchDone, row.object);
    return kDone;
}

// The first-team coach takes the training over or hands it back; taking it
// over fills the week's schedule at once.
std::int32_t ToggleCoachTraining(const cUI_TreeItem& row) {
    const Coach* coach = RowCoach(row);
    UserManager* user = CurrentUserManager();
    if (!coach || coach->role != Coach::kFirstTeam || !user) return kRefused;
    user->schedule.ToggleCoachPlanning();
    return kDone;
}

std::int32_t AskYouthCoach(const cUI_TreeItem& row) {
    const Coach* coach = RowCoach(row);
    UserManager* user = CurrentUserManager();
    if (!coach || coach->role != Coach::kYouth || !user) return kRefused;
    user->RequestYouthReport();
    return kDone;
}

// The tactics sheet's swap mark.

std::int32_t ToggleSwapMark(const cUI_TreeItem& row) {
    ui::UIP_LISTVIEW* sheet = RowPlayer(row) ? TacticsSheet() : nullptr;
    if (!sheet) return kRefused;
    sheet->OnEdit(false);
    return kDone;
}

std::int32_t ClearSwapMark(const cUI_TreeItem& row) {
    ui::UIP_LISTVIEW* sheet = RowPlayer(row) ? TacticsSheet() : nullptr;
    if (!sheet) return kRefused;
    sheet->ClearSwapMark();
    return kDone;
}

}  // namespace

namespace {

// The word passed to the next screen; empty for none.
std::string g_passedNotice;

void WriteNotice(ui::cUI_Scene& scene, const char* text) {
    ui::cUI_Element* notice = scene.FindElementByName(kActionNoticeElement);
    if (!notice) return;
    ui::TraceShown(*notice, "text", text);
    notice->SetDataText(text);
}

}  // namespace

void ShowActionNotice(std::int32_t id) {
    ui::cUI_System* system = ui::cUI_System::Instance();
    if (ui::cUI_Scene* scene = system ? system->CurrentScene() : nullptr)
        WriteNotice(*scene, LanguageText(id));
}

void PassActionNotice(std::int32_t id) {
    g_passedNotice = LanguageText(id);
}

void PassActionNotice(std::int32_t id, const char* name) {
    std::string word = LanguageText(id);
    // The name goes in as it is: the text is no format string.
    if (const std::size_t at = word.find("%s"); at != std::string::npos)
        word.replace(at, 2, name ? name : "");
    g_passedNotice = word;
}

void ClearActionNotice(ui::cUI_Scene& scene) {
    WriteNotice(scene, " ");
}

void ShowPassedActionNotice(ui::cUI_Scene& scene) {
    WriteNotice(scene, g_passedNotice.empty() ? " " : g_passedNotice.c_str());
    g_passedNotice.clear();
}

void InstallContextMenuActions() {
    namespace code = context_action;
    struct Installed {
        std::int32_t code;
        ui::ContextMenuAction action;
    };
    static constexpr Installed kInstalled[] = {
        {code::kShortlist, ToggleShortlist},
        {code::kScoutReport, ScoutReport},
        {code::kRequestLoan, AskForLoan},
        {code::kEndOfContractBid, PlayerOperation<code::kEndOfContractBid>},
        {code::kBid, BidForPlayer},
        {code::kTransferList, ToggleTransferList},
        {code::kLoanList, ToggleLoanList},
        {code::kEnquiry, PlayerOperation<code::kEnquiry>},
        {code::kTransferNews, PlayerOperation<code::kTransferNews>},
        {code::kCoachReport, CoachReport},
        {code::kOfferAround, PlayerOperation<code::kOfferAround>},
        {code::kScoutNote, PlayerOperation<code::kScoutNote>},
        {code::kChairmanRequestC, AskChairmanC},
        {code::kChairmanRequestB, AskChairmanB},
        {code::kAppealToBoard, AppealToBoard},
        {code::kChairmanRequestA, AskChairmanA},
        {code::kSkipMatch, SkipMatch},
        {code::kContinueMatch, ContinueMatch},
        {code::kStayInMatch, StayInMatch},
        {code::kApproachStaff, ApproachStaff},
        {code::kMessageStaff, MessageStaff},
        {code::kNoticeToStaff, NoticeToStaff},
        {code::kScoutSearch, ScoutSearch},
        {code::kScoutWatchClub, ScoutWatchClub},
        {code::kStandingAssignment, ToggleStandingAssignment},
        {code::kCoachTraining, ToggleCoachTraining},
        {code::kYouthReport, AskYouthCoach},
        {code::kSwapMark, ToggleSwapMark},
        {code::kClearSwapMark, ClearSwapMark},
    };
    static_assert(
        std::size(kInstalled) == ui::cUI_TreeMenu::kActions && code::kLast == ui::cUI_TreeMenu::kActions,
        "every code has its action, and the table holds every code");
    for (const Installed& installed : kInstalled) ui::SetContextMenuAction(installed.code, installed.action);
    // A screen kept open and entered again shows the word passed to it, or
    // none: the word its last command wrote belonged to that visit.
    ui::SetMenuReEntryListener(ShowPassedActionNotice);
}

}  // namespace varnok::frontend
