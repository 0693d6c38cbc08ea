// The named UI conditions that read the running game: positions, coach
// roles, the inbox and the user's conversation, the toggles and the save
// slot, the live match, the user's tactic before a match, his facilities and
// stadium, and the element-side ones (an empty list, the domestic cup).
// Installed into the UI's condition table by InstallUiConditions.

#include <cstdio>

#include "base/dyn_array.h"
#include "base/file_util.h"
#include "base/object_types.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/fixture.h"
#include "economy/offer.h"
#include "economy/user_stadium.h"
#include "frontend/front_end.h"
#include "frontend/front_end_words.h"
#include "frontend/match_view.h"
#include "inbox/inbox_message.h"
#include "inbox/message_definition.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/script_player.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/player.h"
#include "people/staff.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "ui/elements/element.h"
#include "ui/elements/element_id.h"
#include "ui/elements/nav_store.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/ui_condition.h"
#include "world/country.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

using ui::cUI_Element;

namespace {

// While this is null, CanFastForward falls back on the user's holiday window.
FastForwardTargetFinder g_fast_forward_finder = nullptr;

// Null until the flow system has an instance, so each caller tests the result before using it.
ui::cUI_MenuManager* Menus() {
    ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
    return flow ? &flow->Menus() : nullptr;
}

// Without a menu manager no exception counts as enabled, so a caller that refuses on an enabled
// exception goes on to its next test.
bool ExceptionEnabled(const char* title) {
    const ui::cUI_MenuManager* menus = Menus();
    return menus && menus->IsExceptionEnabled(title) != 0;
}

// True while the current user talks with someone (his script player runs).
bool InConversation() {
    const GameWorld* world = CurrentWorld();
    const ScriptPlayer* player = world ? world->GetUserScriptPlayer() : nullptr;
    return player && !player->IsIdle();
}

// Positions.
std::int32_t PlayerOfGroup(ObjectRef ref, std::int32_t group) {
    if (ref.index == 0 || ref.type != ObjectType::kPlayer) return 0;
    const Player* player = refs::ToPlayer(ref);
    return player && player->GetPosition().Group() == group ? 1 : 0;
}
// A table entry is a plain function taking a reference and an element, with no room for a group,
// so the group is fixed as a template argument: PlayerOf<1> to PlayerOf<4> serve conditions 2 to
// 5.
template <std::int32_t Group>
std::int32_t PlayerOf(ObjectRef ref, cUI_Element*) {
    return PlayerOfGroup(ref, Group);
}

// Coach roles.
std::int32_t CoachOfRole(ObjectRef ref, std::int32_t role) {
    // Index 0 means no object. The type is tested before ToCoach so that a reference to another
    // kind of object is not resolved as a coach.
    if (ref.index == 0 || ref.type != ObjectType::kCoach) return 0;
    const Coach* coach = refs::ToCoach(ref);
    return coach && coach->role == role ? 1 : 0;
}
template <std::int32_t Role>
std::int32_t CoachOf(ObjectRef ref, cUI_Element*) {
    return CoachOfRole(ref, Role);
}

// Of the six countries whose leagues can be chosen for play, between one
// and four are chosen. A country the world does not hold is not chosen.
std::int32_t EnoughPlayableCountries(ObjectRef, cUI_Element*) {
    const GameWorld* world = CurrentWorld();
    if (!world) return 0;
    std::int32_t chosen = 0;
    // The whole list is counted, because a fifth chosen country turns the answer back to 0, just
    // as none chosen does.
    for (std::int32_t index : kMainCountries) {
        const Country* country = world->Countries().GetItem(index);
        if (country && (country->flags & Country::kFlagActive) != 0) ++chosen;
    }
    return chosen >= 1 && chosen <= 4 ? 1 : 0;
}

// The first inbox message about a fixture is a delivered one.
bool FixtureMessageIsEmail(const MessageManager& inbox) {
    const std::int32_t slot = inbox.FindBySubjectType(ObjectType::kFixture);
    // Slot 0 is treated like a failed search here, so only a positive slot is looked up.
    const InboxMessage* message = slot > 0 ? inbox.GetMessage(slot) : nullptr;
    return message && message->IsDelivered();
}

// Only -1 means that nothing was found. Slot 0 would count as a waiting meeting, unlike in the
// searches by subject type, which need a slot above 0.
bool MeetingWaits(const MessageManager& inbox) {
    return inbox.FindByClass(3, 0) != -1;
}

// Besides answering, this predicate switches the CoreBusy exception, so evaluating it changes menu
// state.
std::int32_t CanFastForward(ObjectRef, cUI_Element*) {
    const MessageManager* inbox = CurrentInbox();
    // A refusal here returns before the CoreBusy step and leaves that exception as it was.
    if (!CurrentUserManager() || !inbox || MeetingWaits(*inbox) || FixtureMessageIsEmail(*inbox)) return 0;
    // The user has a date to fast forward to when his holiday window is open.
    std::uint32_t start = 0, end = 0;
    // An installed finder replaces the holiday window test altogether. The two dates are only
    // there to satisfy the call; nothing reads them afterwards.
    const bool target = g_fast_forward_finder ? g_fast_forward_finder()
                                              : CurrentUserManager()->GetHolidayWindow(&start, &end);
    const std::int32_t result = target ? 1 : 0;
    // The busy screen stays away while the user can fast forward.
    if (ui::cUI_MenuManager* menus = Menus()) menus->SetExceptionEnabled("CoreBusy", result ? 0 : 1);
    return result;
}

// Blocked by the same two inbox states as CanFastForward, but it needs neither a user manager nor
// a target date and leaves CoreBusy alone.
std::int32_t CanGotoNextDay(ObjectRef, cUI_Element*) {
    const MessageManager* inbox = CurrentInbox();
    if (!inbox || FixtureMessageIsEmail(*inbox)) return 0;
    return MeetingWaits(*inbox) ? 0 : 1;
}

// The message test: the inbox message in the reference's slot while no
// conversation runs; null otherwise.
const InboxMessage* MessageOf(ObjectRef ref) {
    // Returning null here makes the conversation, yes/no, match and player conditions all false
    // while a conversation runs. MessageIsPerson reads the inbox itself because it must still
    // answer then.
    if (InConversation()) return nullptr;
    const MessageManager* inbox = CurrentInbox();
    // Only the index of the reference is used, as an inbox slot; its type is not tested.
    return inbox ? inbox->GetMessage(ref.index) : nullptr;
}

// The script argument picks which half of the class 3 messages to accept: with the meeting flag
// for true, without it for false. One message therefore cannot be both a conversation and a yes/no
// question. A message without a definition is neither.
bool IsMeeting(const InboxMessage& message, bool script) {
    const MessageDefinition* definition = message.definition;
    return definition && definition->Class() == 3 &&
           definition->HasFlag(MessageDefinition::kMeetingFlag) == script;
}

std::int32_t MessageIsConversation(ObjectRef ref, cUI_Element*) {
    const InboxMessage* message = MessageOf(ref);
    // A message about a fixture is left to MessageIsMatch even when it is a flagged meeting.
    return message && message->subject.type != ObjectType::kFixture && IsMeeting(*message, true) ? 1 : 0;
}

std::int32_t MessageIsYesNo(ObjectRef ref, cUI_Element*) {
    const InboxMessage* message = MessageOf(ref);
    // Fixture subjects are not excluded here, so an unflagged class 3 message about a fixture
    // meets both this condition and MessageIsMatch.
    return message && IsMeeting(*message, false) ? 1 : 0;
}

std::int32_t MessageIsMatch(ObjectRef ref, cUI_Element*) {
    const InboxMessage* message = MessageOf(ref);
    return message && message->subject.type == ObjectType::kFixture ? 1 : 0;
}

std::int32_t MessageIsPlayer(ObjectRef ref, cUI_Element*) {
    const InboxMessage* message = MessageOf(ref);
    return message && message->subject.type == ObjectType::kPlayer ? 1 : 0;
}

std::int32_t IsInConversation(ObjectRef, cUI_Element*) {
    return CurrentUserManager() && InConversation() ? 1 : 0;
}

// Toggles count from 1 and the array from 0, so Toggle<10> reads entry 9. An n of 0 would become a
// huge index in the unsigned cast.
std::int32_t ToggleN(std::int32_t n) {
    return UiConditionToggle[static_cast<std::size_t>(n - 1)] != 0 ? 1 : 0;
}
template <std::int32_t N>
std::int32_t Toggle(ObjectRef, cUI_Element*) {
    return ToggleN(N);
}

// Tests only that the current slot's info file exists; its contents are not read. The path is
// built anew on each call, so a change of slot shows at the next evaluation.
std::int32_t LoadSlotValid(ObjectRef, cUI_Element*) {
    char path[32];
    std::snprintf(path, sizeof(path), kSlotInfoFormat, CurrentSlotIndex);
    return FileUtil{}.FileExists(path) != 0 ? 1 : 0;
}

std::int32_t MatchPlaying(ObjectRef, cUI_Element*) {
    const LiveMatch* match = CurrentLiveMatch();
    if (!match) return 0;
    const std::int32_t state = match->CurrentPlayState();
    // States 0 and 28 count as not playing, and any other state counts as playing.
    return state != 0 && state != 28 ? 1 : 0;
}

// The user's tactic, or null without a user or a tactic of his number.
Tactic* UserTactic() {
    UserManager* user = CurrentUserManager();
    return user ? user->PreferredTactic() : nullptr;
}

Fixture* LiveFixture() {
    const LiveMatch* match = CurrentLiveMatch();
    return match ? match->GetFixture() : nullptr;
}

// The selection is judged for the user's current club under the rules of the fixture's
// competition. Only a result of exactly 1 passes.
bool LineUpValid(const Tactic& tactic, const Fixture& fixture) {
    const UserTable* users = CurrentUsers();
    const ObjectRef club = users ? users->GetCurrentClubRef() : ObjectRef();
    return tactic.CheckSelection(club, fixture.GetDefinitionRef()) == 1;
}

std::int32_t TacticsGoingToMatch(ObjectRef, cUI_Element*) {
    if (ExceptionEnabled("HubSystem") || ExceptionEnabled("NoJobHub") || MatchScreensFlag != 0) return 0;
    const Tactic* tactic = UserTactic();
    if (!tactic) return 0;
    ui::cUI_MenuManager* menus = Menus();
    const ui::cFR_Node* active = menus ? menus->GetActiveMenu() : nullptr;
    // With no active menu, having a tactic is enough and the line-up is not checked.
    // TacticsValidLineup answers 0 in the same situation.
    if (!active) return 1;
    if (active->context.type != ObjectType::kFixture) return 0;
    Fixture* fixture = refs::ToFixture(active->context);
    // When the menu's fixture reference does not resolve, the live match's fixture is used for the
    // line-up check instead.
    if (!fixture) fixture = LiveFixture();
    return fixture && LineUpValid(*tactic, *fixture) ? 1 : 0;
}

// The tactics page's way back to the watched match: offered while the
// match's scene waits open beneath it (the hub opens the page during the
// match, with the hub on and no fixture in the page's context), with a
// current user and tactic.
std::int32_t TacticsBackToMatch(ObjectRef, cUI_Element*) {
    // UserTactic is null without a user as well as without a tactic, so this one test covers both.
    if (!UserTactic()) return 0;
    return MatchViewWaiting() ? 1 : 0;
}

// Without an active menu or a reference to a fixture the line-up cannot be
// judged: false.
std::int32_t TacticsValidLineup(ObjectRef ref, cUI_Element*) {
    const Tactic* tactic = UserTactic();
    if (!tactic) return 0;
    ui::cUI_MenuManager* menus = Menus();
    const ui::cFR_Node* active = menus ? menus->GetActiveMenu() : nullptr;
    // The active menu's context only decides whether the question applies. The line-up is then
    // judged against the fixture in the condition's own reference.
    if (!active || active->context.type != ObjectType::kFixture) return 0;
    const Fixture* fixture = refs::ToFixture(ref);
    return fixture && LineUpValid(*tactic, *fixture) ? 1 : 0;
}

// A real player is ruled out first, so IsPersonType cannot let him in. A player reference with
// index 0 passes that test and is left to IsPersonType, while a chairman or the public is accepted
// whatever the index.
bool IsPersonLike(ObjectRef subject) {
    if (subject.type == ObjectType::kPlayer && subject.index != 0) return false;
    if (subject.type == ObjectType::kChairman || subject.type == ObjectType::kPublic) return true;
    return IsPersonType(subject.type);
}

std::int32_t MessageIsPerson(ObjectRef ref, cUI_Element*) {
    // During a conversation the partner is judged and the reference ignored; otherwise the
    // reference's index picks the inbox message whose subject is judged.
    if (InConversation()) {
        const GameWorld* world = CurrentWorld();
        const ScriptPlayer* player = world ? world->GetUserScriptPlayer() : nullptr;
        return player && IsPersonLike(player->Partner()) ? 1 : 0;
    }
    const MessageManager* inbox = CurrentInbox();
    const InboxMessage* message = inbox ? inbox->GetMessage(ref.index) : nullptr;
    return message && IsPersonLike(message->subject) ? 1 : 0;
}

std::int32_t AnyEmails(ObjectRef, cUI_Element*) {
    const MessageManager* inbox = CurrentInbox();
    return inbox && inbox->CountEmails() > 0 ? 1 : 0;
}

std::int32_t EmptySpreadsheet(ObjectRef, cUI_Element* element) {
    // Each missing link, from the element through its sheet to the row source, counts as an empty
    // list.
    if (!element) return 1;
    cUI_Element* sheet = element->GetNavStore().GetDataParent();
    if (!sheet || sheet->Kind() != ui::kKindSpreadSheet) return 1;
    // Dirty data must be refreshed before the rows are counted, or the answer would describe the
    // old list. A dirty parent goes first so that the sheet refreshes from current data.
    if (sheet->FlagA(ui::flag_a::kDataDirty)) {
        cUI_Element* parent = sheet->GetNavStore().GetDataParent();
        if (parent && parent->FlagA(ui::flag_a::kDataDirty)) parent->RefreshDataField();
        sheet->RefreshDataField();
    }
    const ui::cUI_SheetSource* rows = sheet->GetRowSource();
    return rows && rows->RowCount() >= 1 ? 0 : 1;
}

// Shows the element when the country has a domestic trophy cup, hides it
// otherwise; always true.
std::int32_t HasDomesticCup(ObjectRef ref, cUI_Element* element) {
    const GameWorld* world = CurrentWorld();
    // These cases return before the flag is written, so the element keeps the visibility it had.
    if (!element || ref.index == 0 || ref.type != ObjectType::kCountry || !world) return 1;
    RefList cups;
    const std::int32_t count = world->Definitions().ListCountryCups(cups, ref);
    bool found = false;
    // Stops at the first trophy cup found and looks at no more than 20 entries, even when the list
    // is longer.
    for (std::int32_t i = 0; i < count && i < 20 && !found; ++i) {
        const ObjectRef* listed = cups.At(i);
        const ObjectRef cup = listed ? *listed : ObjectRef();
        if (cup.index == 0 ||
            (cup.type != ObjectType::kLeagueDefinition && cup.type != ObjectType::kCupDefinition))
            continue;
        const CompetitionDefinition* definition = refs::ToCompetition(cup);
        found = definition && definition->IsDomesticTrophy();
    }
    // Written in both directions, so an element hidden for one country appears again when it is
    // evaluated for a country with such a cup.
    element->SetFlagB(ui::flag_b::kHiddenByCondition, !found);
    return 1;
}

std::int32_t UpgradingStadium(ObjectRef, cUI_Element*) {
    const GameWorld* world = CurrentWorld();
    if (!world) return 0;
    const UserStadium& stadium = world->GetUserStadium();
    if (stadium.state != 0) return 1;
    // Only the low five bits hold the level compared here: 0x26 gives 6 and answers 1, while 0x25
    // gives 5 and goes on to the active test.
    if ((stadium.currentLevel & 0x1F) > 5) return 1;
    return stadium.active ? 1 : 0;
}

// A facility of the user's club: its upgrade is under way (or the facility
// is at its top level) or one of its two request messages is blocked.
std::int32_t UpgradingFacility(cUI_Element* element, Offer* (Club::*facility)() const, std::int32_t messageA,
                               std::int32_t messageB) {
    UserManager* user = CurrentUserManager();
    const UserTable* users = CurrentUsers();
    const Club* club = users ? users->GetCurrentClub() : nullptr;
    if (!user || !club) return 0;
    // The chairman shares his club's index, so his reference is made from the club's by changing
    // the type.
    const ObjectRef chairman(users->GetCurrentClubRef().index, ObjectType::kChairman);
    // A blocked request answers before the facility is looked up, so the element's selected
    // reference stays unchanged on this path.
    if (user->IsMessageBlocked(chairman, messageA, 0) || user->IsMessageBlocked(chairman, messageB, 0))
        return 1;
    const Offer* record = (club->*facility)();
    if (!record) return 0;
    // The element receives the facility's reference whatever the answer below, so it can point at
    // the facility even when no upgrade runs.
    if (element) element->SetSelectedRef(record->ownRef);
    // Level 3 is the top. A level 2 facility answers 1 with bit 0 of its flags set and 0 without
    // it.
    return record->level == 3 || (record->flags & 1u) != 0 ? 1 : 0;
}
// The three facility conditions differ only in the Club getter and the pair of request messages
// they pass on.
std::int32_t UpgradingClubShop(ObjectRef, cUI_Element* element) {
    return UpgradingFacility(element, &Club::GetClubShop, 1000, 1003);
}
std::int32_t UpgradingTrainingCentre(ObjectRef, cUI_Element* element) {
    return UpgradingFacility(element, &Club::GetTrainingCentre, 1012, 1015);
}
std::int32_t UpgradingMedicalCentre(ObjectRef, cUI_Element* element) {
    return UpgradingFacility(element, &Club::GetMedicalCentre, 1006, 1009);
}

std::int32_t IsUserFixture(ObjectRef, cUI_Element* element) {
    const MessageManager* inbox = CurrentInbox();
    // A class 3 message about a fixture takes precedence and makes the condition false before any
    // delivered fixture message is sought.
    if (!inbox || inbox->FindByClass(3, ObjectType::kFixture) != -1) return 0;
    const std::int32_t slot = inbox->FindBySubjectType(ObjectType::kFixture);
    const InboxMessage* message = slot > 0 ? inbox->GetMessage(slot) : nullptr;
    if (!message || !message->IsDelivered()) return 0;
    const Fixture* fixture = refs::ToFixture(message->subject);
    if (!fixture) return 0;
    // Set before the clubs are compared, so the element refers to the fixture even when the answer
    // turns out to be 0.
    if (element) element->SetSelectedRef(message->subject);
    const UserTable* users = CurrentUsers();
    const ObjectRef club = users ? users->GetCurrentClubRef() : ObjectRef();
    return fixture->HomeRef().Equals(club) || fixture->AwayRef().Equals(club) ? 1 : 0;
}

std::int32_t UserHasJob(ObjectRef, cUI_Element*) {
    const UserTable* users = CurrentUsers();
    const ObjectRef club = users ? users->GetCurrentClubRef() : ObjectRef();
    // Both parts are tested, as a reference with a club's type but index 0 still means no club.
    return club.index != 0 && club.type == ObjectType::kClub ? 1 : 0;
}

std::int32_t MessagePlayerWithClub(ObjectRef ref, cUI_Element*) {
    if (ref.index == 0 || ref.type != ObjectType::kPlayer) return 0;
    const Player* player = refs::ToPlayer(ref);
    // A player reference that does not resolve answers 1, whereas a reference that is not to a
    // player answers 0 above.
    if (!player) return 1;
    const ObjectRef club = player->GetClubRef();
    return club.index != 0 && club.type == ObjectType::kClub ? 1 : 0;
}

// Pairs a condition's number in the UI table with the function that answers it.
struct Installed {
    std::int32_t number;
    ui::UiConditionPredicate predicate;
};
// The numbers are the keys under which the UI looks conditions up, so they must not be renumbered
// to close the gaps. Toggle N sits at N + 27, from 28 to 37.
constexpr Installed kInstalled[] = {
    {2, PlayerOf<1>},
    {3, PlayerOf<2>},
    {4, PlayerOf<3>},
    {5, PlayerOf<4>},
    {9, EnoughPlayableCountries},
    {18, CanFastForward},
    {19, CanGotoNextDay},
    {20, MessageIsConversation},
    {21, IsInConversation},
    {22, CoachOf<Coach::kFirstTeam>},
    {23, CoachOf<Coach::kYouth>},
    {24, CoachOf<Coach::kGoalkeeping>},
    {25, CoachOf<Coach::kFitness>},
    {28, Toggle<1>},
    {29, Toggle<2>},
    {30, Toggle<3>},
    {31, Toggle<4>},
    {32, Toggle<5>},
    {33, Toggle<6>},
    {34, Toggle<7>},
    {35, Toggle<8>},
    {36, Toggle<9>},
    {37, Toggle<10>},
    {38, MessageIsYesNo},
    {39, LoadSlotValid},
    {40, MatchPlaying},
    {41, MessageIsMatch},
    {42, MessageIsPlayer},
    {43, TacticsGoingToMatch},
    {44, TacticsBackToMatch},
    {45, MessageIsPerson},
    {46, TacticsValidLineup},
    {47, AnyEmails},
    {48, EmptySpreadsheet},
    {49, HasDomesticCup},
    {50, UpgradingStadium},
    {51, UpgradingClubShop},
    {52, UpgradingTrainingCentre},
    {53, UpgradingMedicalCentre},
    {54, IsUserFixture},
    {55, UserHasJob},
    {57, MessagePlayerWithClub},
};

}  // namespace

// Only stores the finder; it is called each time CanFastForward gets past its inbox tests. Passing
// null brings back the holiday window test.
void SetFastForwardTargetFinder(FastForwardTargetFinder finder) {
    g_fast_forward_finder = finder;
}

void InstallUiConditions() {
    // The reset must come before the loop, since running it afterwards would discard the
    // predicates just installed. The fast-forward finder is kept apart from the table and is not
    // touched here.
    ui::ResetUiConditionPredicates();
    for (const Installed& entry : kInstalled) ui::SetUiConditionPredicate(entry.number, entry.predicate);
}

}  // namespace varnok::frontend
