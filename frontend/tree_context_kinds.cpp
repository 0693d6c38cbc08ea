// The context menus on game objects: a player (tree kind 11), a club
// facility (12), a person or the chairman (13), a stadium (14) and the live
// fixture (15). Each row carries the object; an action row whose condition
// fails is shown disabled. The rows reflect the world when the menu opens.
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

#include "base/object_types.h"
#include "competitions/fixture.h"
#include "economy/offer.h"
#include "economy/transfer_list.h"
#include "economy/user_stadium.h"
#include "frontend/match_view_state.h"
#include "frontend/tree_items.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/context_action_codes.h"
#include "people/player.h"
#include "people/player_club.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/scene.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

using ui::cUI_Element;
using ui::cUI_TreeItem;
using ui::cUI_TreeMenu;

namespace {

// The tactics sheet's id word, whatever its element kind: id 272333.
constexpr std::uint32_t kTacticsSheetIdBase = 272333u << 8;
// Position group that makes FillOwnPlayer accept a goalkeeping coach for the report and ask with
// the goalkeeper's message id instead of the outfield one.
constexpr std::int32_t kGoalkeepers = 4;
// State of a transfer record that TreeInitPlayer turns into `completing`, which disables the
// listing rows, the details page and most of the messages for an own player.
constexpr std::uint32_t kCompletingState = 16;
// Compared with the whole status word, not tested as a bit: a status with this value plus another
// flag does not count as marked.
constexpr std::uint16_t kMarkedStatus = kStatusContractEnding;

// The rows' texts.
constexpr std::int32_t kTalkText = 867;
constexpr std::int32_t kDismissText = 866;
constexpr std::int32_t kApproachText = 868;
constexpr std::int32_t kYouthReportText = 870;
constexpr std::int32_t kAskForFundsText = 871;
constexpr std::int32_t kRequestFacilitiesText = 872;
constexpr std::int32_t kDiscussFutureText = 873;
// Used both by a facility's row and by the row of the user's stadium, so a new wording shows in
// both menus.
constexpr std::int32_t kUpgradeText = 874;
constexpr std::int32_t kWatchNextOpponentText = 876;
constexpr std::int32_t kContinueText = 877;
constexpr std::int32_t kPauseText = 878;
constexpr std::int32_t kCarryOnText = 879;
constexpr std::int32_t kMoveOnText = 880;
constexpr std::int32_t kGameText = 881;
constexpr std::int32_t kSearchCountryText = 882;
constexpr std::int32_t kWatchClubText = 883;
constexpr std::int32_t kTransferListText = 884;
constexpr std::int32_t kOffTransferListText = 885;
constexpr std::int32_t kOffLoanListText = 887;
// Serves two different rows: putting an own player on the loan list, and asking another club for a
// loan.
constexpr std::int32_t kLoanText = 888;
constexpr std::int32_t kAddToShortlistText = 889;
constexpr std::int32_t kOffShortlistText = 890;
constexpr std::int32_t kScoutReportText = 891;
constexpr std::int32_t kTalkToPlayerText = 892;
constexpr std::int32_t kTellThePressText = 893;
constexpr std::int32_t kCoachReportText = 894;
constexpr std::int32_t kInviteOffersText = 895;
constexpr std::int32_t kWarnPlayerText = 896;
constexpr std::int32_t kMakeABidText = 897;
constexpr std::int32_t kPlayerDetailsText = 898;
constexpr std::int32_t kPreContractOfferText = 899;
constexpr std::int32_t kPlanTrainingMyselfText = 920;
constexpr std::int32_t kCoachPlansTrainingText = 921;
constexpr std::int32_t kMarkForSwapText = 927;
constexpr std::int32_t kClearSwapMarkText = 928;
// The first of the three free-move messages about a player whose contract
// runs out: while the user may not be told it, no pre-contract offer.
constexpr std::int32_t kFreeMoveMessage = 2291;
// The pages a row opens: the player's details, and the scout's country
// search and club watch.
constexpr std::int32_t kPlayerDetailsPage = 7681;
// The jump rows to these two pages carry the scout as their object.
constexpr std::int32_t kScoutCountryPage = 7682;
constexpr std::int32_t kScoutClubPage = 7683;

// The menu is opened on the tactics sheet of a tactics screen.
bool InTacticsSheet(const cUI_Element* opener) {
    // One unsigned comparison tests both ends of the range. The base is 69717248, so id words up
    // to 69717503 pass, whatever their low byte; a smaller word such as 69717247 wraps round to
    // 4294967295 and is refused.
    if (!opener || opener->IdWord() - kTacticsSheetIdBase >= 256u) return false;
    const ui::cFR_Menu* node = opener->scene ? opener->scene->flowNode : nullptr;
    if (!node) return false;
    // Works on a copy, because the lower-casing below is done in place and must not change the
    // flow node's own name.
    std::string name = node->fileName;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A match anywhere in the name is enough, so "MyTactics" passes as well as "tactics_main". A
    // flow node whose file is renamed without this word loses the two swap rows.
    return name.find("tactic") != std::string::npos;
}

// The message about the subject may be posted now.
bool Free(const UserManager& user, ObjectRef subject, std::int32_t id) {
    // Zero means that nothing blocks the message; any other result disables the row that asks.
    return user.IsMessageBlocked(subject, id) == 0;
}

// The inbox holds none of the messages about the subject.
bool NoneInInbox(const MessageManager& inbox, ObjectRef subject, std::initializer_list<std::int32_t> ids) {
    // Only a positive result counts as found, so zero and negative results both mean the message
    // is absent. One hit among the ids is enough to make the answer false.
    return std::none_of(ids.begin(), ids.end(),
                        [&](std::int32_t id) { return inbox.FindByIdAndSubject(id, subject) > 0; });
}

// The user's own player: listing, messages and reports about him; on the
// tactics sheet first the two swap rows.
void FillOwnPlayer(cUI_TreeMenu& menu, const cUI_Element* opener, const Player& player,
                   const UserManager& user, bool completing, bool negotiated) {
    const ObjectRef ref = player.GetRef();
    const bool tactics = InTacticsSheet(opener);
    // The count must equal the rows filled below: eight for any own player, plus the two swap rows
    // on the tactics sheet. A new row needs both numbers raised.
    menu.SetItems(nullptr, tactics ? 10 : 8);
    std::int32_t row = 0;
    if (tactics) {
        SetAction(*menu.Item(row++), context_action::kSwapMark, kMarkForSwapText, ref, true);
        // Reading the opener is sound here because InTacticsSheet has already refused a null one.
        // A mark row of -1 means that there is no mark to clear.
        SetAction(*menu.Item(row++), context_action::kClearSwapMark, kClearSwapMarkText, ref,
                  opener->GetSwapMarkRow() != -1);
    }
    const std::uint16_t status = player.GetTransferStatus();
    // A generated player cannot be listed and has no details page to open, but the message rows
    // below do not look at this.
    const bool excluded = player.IsGenerated();
    // One condition governs both list rows in both directions, so a player who is already listed
    // cannot be taken off either while a transfer is completing or he has a transfer request
    // pending.
    const bool listable = status != kMarkedStatus &&
                          (status & (kStatusTransferRequest | kStatusListedPlayingTime)) == 0 && !excluded &&
                          !completing;
    // The action code is the same for listing and unlisting; only the label follows the player's
    // present state.
    SetAction(*menu.Item(row++), context_action::kTransferList,
              player.IsTransferListed() ? kOffTransferListText : kTransferListText, ref, listable);
    SetAction(*menu.Item(row++), context_action::kLoanList,
              player.IsLoanListed() ? kOffLoanListText : kLoanText, ref, listable);
    // SetJump fills in neither the object nor the enabled flag, so both are set by hand after it.
    // Without the object the row would not carry the player to the page.
    cUI_TreeItem& page = *menu.Item(row++);
    SetJump(page, kPlayerDetailsText, kPlayerDetailsPage, ui::kFlowMenu);
    page.object = ref;
    page.enabled = !excluded && !completing ? 1 : 0;
    SetAction(*menu.Item(row++), context_action::kEnquiry, kTalkToPlayerText, ref,
              Free(user, ref, msgid::kClubEnquiry) && !completing);
    SetAction(*menu.Item(row++), context_action::kTransferNews, kTellThePressText, ref,
              Free(user, ref, msgid::kPlayerTransferNews) && !completing);
    const UserTable* users = CurrentUsers();
    // Each step of this chain may be null; a missing table, club or roster ends as "no coach",
    // which only disables the report row.
    const Club* club = users ? users->GetCurrentClub() : nullptr;
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    const bool keeper = player.GetPosition().Group() == kGoalkeepers;
    // The first-team coach can report on anyone, the goalkeeping coach only on goalkeepers. A club
    // with just a goalkeeping coach therefore has the row enabled for a keeper and disabled for an
    // outfield player.
    const bool coach = roster && (roster->GetFirstTeamCoach() || (keeper && roster->GetGoalkeepingCoach()));
    SetAction(*menu.Item(row++), context_action::kCoachReport, kCoachReportText, ref,
              coach && Free(user, ref, keeper ? msgid::kCoachReportGoalkeeper : msgid::kCoachReportPlayer));
    // Stricter than the other rows: any transfer record for the player disables it, not only one
    // that is completing.
    SetAction(*menu.Item(row++), context_action::kOfferAround, kInviteOffersText, ref,
              !negotiated && Free(user, ref, msgid::kPlayerOfferedAround) && !completing);
    // The last row, index 7 or, with the swap rows, 9; hence the counter is not advanced. It does
    // not depend on `completing`.
    SetAction(*menu.Item(row), context_action::kScoutNote, kWarnPlayerText, ref,
              Free(user, ref, msgid::kScoutingNote));
}

// Another club's player: shortlist, bids, loan and a scout's report.
void FillOtherPlayer(cUI_TreeMenu& menu, const Player& player, const UserManager& user) {
    const ObjectRef ref = player.GetRef();
    const std::uint16_t status = player.GetTransferStatus();
    // The pending club is held as a bare index, so it is wrapped in a club reference first. If
    // that resolves to no club, the player does not count as moving away, even with his contract
    // ending.
    const ObjectRef pending(static_cast<std::uint16_t>(player.GetPendingClub()), ObjectType::kClub);
    const bool movingAway = status == kMarkedStatus && refs::ToClub(pending) != nullptr;
    // The scout is picked only to learn whether one is available. The report row carries the
    // player, not this scout.
    const ObjectRef scout = user.PickFreeScout();
    menu.SetItems(nullptr, 5);
    // A shortlist position of -1 means he is not on it. The row stays enabled either way, since it
    // adds or removes him.
    SetAction(*menu.Item(0), context_action::kShortlist,
              user.FindInShortlist(ref) == -1 ? kAddToShortlistText : kOffShortlistText, ref, true);
    SetAction(*menu.Item(1), context_action::kBid, kMakeABidText, ref,
              Free(user, ref, msgid::kNegotiations) && !movingAway);
    SetAction(*menu.Item(2), context_action::kRequestLoan, kLoanText, ref,
              Free(user, ref, msgid::kLoanOffer));
    // Needs the contract-ending status as well as a free message; for any other status the row is
    // shown disabled.
    SetAction(*menu.Item(3), context_action::kEndOfContractBid, kPreContractOfferText, ref,
              Free(user, ref, kFreeMoveMessage) && status == kMarkedStatus);
    // Besides a free scout and a free message, the player must belong to a club, so the row is
    // disabled for a player without one.
    SetAction(*menu.Item(4), context_action::kScoutReport, kScoutReportText, ref,
              !scout.IsNull() && scout.type == ObjectType::kScout &&
                  Free(user, ref, msgid::kScoutReportRequest) && player.GetClubRef().IsClub());
}

// An own scout: messages to him, his standing assignment and his two
// pages; only the messages while he is busy. Null: no rows.
void FillScout(cUI_TreeMenu& menu, ObjectRef ref, const UserManager& user, const MessageManager& inbox) {
    const Scout* scout = refs::ToScout(ref);
    if (!scout) return;
    // Being idle takes more than the scout's own state: a blocked message about either kind of
    // assignment also counts as busy and drops the last three rows.
    const bool idle = scout->state == Scout::kIdle && Free(user, ref, msgid::kScoutingCountry) &&
                      Free(user, ref, msgid::kScoutWatchingClub);
    const bool noNotice = NoneInInbox(inbox, ref, {msgid::kScoutContract, msgid::kStaffDepartureNotice});
    menu.SetItems(nullptr, idle ? 5 : 2);
    SetAction(*menu.Item(0), context_action::kMessageStaff, kTalkText, ref, noNotice);
    SetAction(*menu.Item(1), context_action::kNoticeToStaff, kDismissText, ref, noNotice);
    // A busy scout's menu has only rows 0 and 1, so the rows below must not be touched.
    if (!idle) return;
    SetAction(*menu.Item(2), context_action::kStandingAssignment, kWatchNextOpponentText, ref, true);
    SetJump(*menu.Item(3), kSearchCountryText, kScoutCountryPage, ui::kFlowMenu);
    menu.Item(3)->object = ref;
    SetJump(*menu.Item(4), kWatchClubText, kScoutClubPage, ui::kFlowMenu);
    menu.Item(4)->object = ref;
}

// An own coach: messages to him, and the first-team coach's training or
// the youth coach's row. False for a coach that does not resolve.
bool FillCoach(cUI_TreeMenu& menu, ObjectRef ref, const UserManager& user, const MessageManager& inbox) {
    const Coach* coach = refs::ToCoach(ref);
    // Unlike a missing scout, this makes TreeInitPerson return 0.
    if (!coach) return false;
    const bool noNotice =
        NoneInInbox(inbox, ref,
                    {msgid::kPlayerAsksAboutRole, msgid::kStaffAsksAboutRole, msgid::kCoachAsksAboutSetUp,
                     msgid::kCoachAsksAboutSquad, msgid::kStaffDepartureNotice});
    // Must agree with the two role branches below: they fill row 2, which exists only when this is
    // true. Coaches in other roles get just the two message rows.
    const bool extra = coach->role == Coach::kFirstTeam || coach->role == Coach::kYouth;
    menu.SetItems(nullptr, extra ? 3 : 2);
    SetAction(*menu.Item(0), context_action::kMessageStaff, kTalkText, ref, noNotice);
    SetAction(*menu.Item(1), context_action::kNoticeToStaff, kDismissText, ref, noNotice);
    // The label names the change on offer, not the present state: while the coach plans the
    // training, the row offers that the user plans it himself.
    if (coach->role == Coach::kFirstTeam)
        SetAction(*menu.Item(2), context_action::kCoachTraining,
                  user.schedule.CoachPlans() ? kPlanTrainingMyselfText : kCoachPlansTrainingText, ref, true);
    else if (coach->role == Coach::kYouth)
        SetAction(*menu.Item(2), context_action::kYouthReport, kYouthReportText, ref, true);
    return true;
}

// The two staff messages, while the inbox holds no notice about him.
void FillStaff(cUI_TreeMenu& menu, ObjectRef ref, const MessageManager& inbox, std::int32_t notice) {
    // `notice` is the message id particular to the staff type, given by the caller; the departure
    // notice is common to both callers.
    const bool noNotice = NoneInInbox(inbox, ref, {notice, msgid::kStaffDepartureNotice});
    menu.SetItems(nullptr, 2);
    SetAction(*menu.Item(0), context_action::kMessageStaff, kTalkText, ref, noNotice);
    SetAction(*menu.Item(1), context_action::kNoticeToStaff, kDismissText, ref, noNotice);
}

// The requests to the board; each needs the first request's message about
// the user free.
void FillChairman(cUI_TreeMenu& menu, ObjectRef ref, ObjectRef userClub, const UserManager& user) {
    // Messages are checked against the chairman of the user's club, built from the club's index,
    // while the rows carry the reference the menu was opened with.
    const ObjectRef chairman(userClub.index, ObjectType::kChairman);
    // The subject here is the user, not the chairman. While this message is blocked, all four rows
    // are disabled.
    const bool requestFree = Free(user, user.GetRef(), msgid::kChairmanRequestA);
    menu.SetItems(nullptr, 4);
    SetAction(*menu.Item(0), context_action::kChairmanRequestC, kTalkText, ref,
              Free(user, chairman, msgid::kChairmanRequestC) && requestFree);
    SetAction(*menu.Item(1), context_action::kChairmanRequestB, kAskForFundsText, ref,
              Free(user, chairman, msgid::kChairmanRequestB) && requestFree);
    SetAction(*menu.Item(2), context_action::kAppealToBoard, kRequestFacilitiesText, ref,
              Free(user, chairman, msgid::kAppealBacked) && requestFree);
    SetAction(*menu.Item(3), context_action::kChairmanRequestA, kDiscussFutureText, ref,
              requestFree && Free(user, chairman, msgid::kChairmanRequestC));
}

bool IsFacilityType(std::uint8_t type) {
    return IsOfferType(type);
}

}  // namespace

std::int32_t TreeInitPlayer(cUI_TreeMenu& menu, cUI_Element* opener, const cUI_TreeItem* source) {
    const ObjectRef ref = source ? source->object : ObjectRef();
    const UserManager* user = CurrentUserManager();
    GameWorld* world = CurrentWorld();
    const Player* player = refs::ToPlayer(ref);
    if (!ref.IsPlayer() || !user || !world || !player) return 0;
    TransferList& transfers = world->Transfers();
    // Only the first record found is looked at: its state decides `completing`, and its mere
    // existence tells FillOwnPlayer that there have been dealings.
    const TransferRecord* first = transfers.FindNextByPlayer(nullptr, ref);
    const bool completing = first && first->GetState() == kCompletingState;
    if (IsAtHumanClub(*player))
        FillOwnPlayer(menu, opener, *player, *user, completing, first != nullptr);
    else
        FillOtherPlayer(menu, *player, *user);
    return 1;
}

std::int32_t TreeInitFacility(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem* source) {
    const ObjectRef ref = source ? source->object : ObjectRef();
    if (ref.IsNull() || !IsFacilityType(ref.type)) return 0;
    const Offer* offer = refs::ToOfferRecord(ref);
    // While an upgrade runs the menu is accepted but gets no row. A facility without a record
    // still gets the upgrade row.
    if (offer && offer->UpgradeInProgress()) return 1;
    menu.SetItems(nullptr, 1);
    SetAction(*menu.Item(0), context_action::kNone, kUpgradeText, ref, true);
    return 1;
}

std::int32_t TreeInitPerson(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem* source) {
    const ObjectRef ref = source ? source->object : ObjectRef();
    if (ref.IsNull() || !(IsPersonType(ref.type) || ref.type == ObjectType::kChairman)) return 0;
    const UserTable* users = CurrentUsers();
    const UserManager* user = CurrentUserManager();
    GameWorld* world = CurrentWorld();
    // The current club is required because ownership is decided below by comparing the person's
    // club with it.
    if (!users || !users->GetCurrentClub() || !user || !world) return 0;
    const ObjectRef userClub = users->GetCurrentClubRef();
    const MessageManager& inbox = world->Informer();
    // A person whose record is missing has no club to tell; he is taken as
    // the user's own, so that no approach is offered to nobody.
    const Person* person = ref.type == ObjectType::kChairman ? nullptr : refs::ResolvePerson(ref);
    // A chairman is taken as the user's own without looking up his club.
    const bool own = ref.type == ObjectType::kChairman || !person || person->GetClubRef() == userClub;
    if (!own) {
        // The seven messages are checked whatever the person's job, so any one of them about him
        // in the inbox disables the approach.
        menu.SetItems(nullptr, 1);
        SetAction(
            *menu.Item(0), context_action::kApproachStaff, kApproachText, ref,
            NoneInInbox(inbox, ref,
                        {msgid::kYouthCoachVacancy, msgid::kCoachAvailable, msgid::kGoalkeepingCoachAvailable,
                         msgid::kFirstTeamCoachVacancy, msgid::kScoutAvailable, msgid::kPhysioAvailable,
                         msgid::kCommercialManagerVacancy}));
        return 1;
    }
    switch (ref.type) {
        case ObjectType::kScout:
            FillScout(menu, ref, *user, inbox);
            return 1;
        case ObjectType::kCoach:
            return FillCoach(menu, ref, *user, inbox) ? 1 : 0;
        case ObjectType::kPhysio:
            FillStaff(menu, ref, inbox, msgid::kPhysioContract);
            return 1;
        case ObjectType::kCommercialManager:
            FillStaff(menu, ref, inbox, msgid::kCoachContract);
            return 1;
        case ObjectType::kChairman:
            FillChairman(menu, ref, userClub, *user);
            return 1;
        // Other types of own staff are accepted with no rows added.
        default:
            return 1;
    }
}

std::int32_t TreeInitStadium(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem* source) {
    const ObjectRef ref = source ? source->object : ObjectRef();
    if (!ref.IsStadium()) return 0;
    const Stadium* stadium = refs::ToStadium(ref);
    const GameWorld* world = CurrentWorld();
    // Compares the resolved records, not the references. Testing `stadium` first matters: two
    // references that both fail to resolve would otherwise compare equal as null.
    if (stadium && world && refs::ToStadium(world->GetUserStadium().stadium) == stadium) {
        menu.SetItems(nullptr, 1);
        SetAction(*menu.Item(0), context_action::kNone, kUpgradeText, ref, true);
    }
    return 1;
}

std::int32_t TreeInitFixture(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem* source) {
    const ObjectRef ref = source ? source->object : ObjectRef();
    if (ref.type != ObjectType::kFixture) return 0;
    const Fixture* fixture = refs::ToFixture(ref);
    const LiveMatch* live = CurrentLiveMatch();
    // A fixture that is not being played live is accepted without rows; only a wrong object type
    // returns 0.
    if (!fixture || !live || !fixture->IsLive()) return 1;
    const std::int32_t phase = live->ScreenMode();
    const std::int32_t state = live->CurrentPlayState();
    // A paused screen counts as stopped only while no skip is under way.
    const bool stopped = phase == LiveMatch::kScreenPaused && MatchView.m_skipping == 0;
    const bool stateContinues =
        state == kPhaseBeforeKickOff || state == kPhaseMatchOver || state == kPhaseHalfTime;
    const bool continues = stopped || stateContinues || phase == LiveMatch::kScreenPlaying;
    const bool skips = phase != LiveMatch::kScreenPaused && phase != 3;
    // Must match the rows filled below. Paused in mid-play with no skip under way, `continues` is
    // true and `skips` false, giving 1 + 1 = 2 rows: carry on, and the game row.
    menu.SetItems(nullptr, (skips ? 2 : 1) + (continues ? 1 : 0));
    std::int32_t row = 0;
    if (continues) {
        std::int32_t text = MatchView.m_running != 0 ? kPauseText : kContinueText;
        // Tested before the kick-off and half-time case, so a match paused at half-time reads
        // "carry on" rather than "continue". In mid-play neither branch applies and the pause or
        // continue label chosen above stands.
        if (stopped || state == kPhaseMatchOver)
            text = kCarryOnText;
        else if (state == kPhaseBeforeKickOff || state == kPhaseHalfTime)
            text = kContinueText;
        SetAction(*menu.Item(row++), context_action::kContinueMatch, text, ref, true);
    }
    if (skips) SetAction(*menu.Item(row++), context_action::kSkipMatch, kMoveOnText, ref, true);
    // Present for every live fixture, after whichever of the two optional rows were added.
    SetAction(*menu.Item(row), context_action::kStayInMatch, kGameText, ref, true);
    return 1;
}

}  // namespace varnok::frontend
