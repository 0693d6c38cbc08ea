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
#include "inbox/message_manager.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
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
constexpr std::int32_t kGoalkeepers = 4;
constexpr std::uint32_t kCompletingState = 16;
constexpr std::uint16_t kMarkedStatus = kStatusContractEnding;

// The menu is opened on the tactics sheet of a tactics screen.
bool InTacticsSheet(const cUI_Element* opener) {
    if (!opener || opener->IdWord() - kTacticsSheetIdBase >= 256u) return false;
    const ui::cFR_Menu* node = opener->scene ? opener->scene->flowNode : nullptr;
    if (!node) return false;
    std::string name = node->fileName;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name.find("tactic") != std::string::npos;
}

// The message about the subject may be posted now.
bool Free(const UserManager& user, ObjectRef subject, std::int32_t id) {
    return user.IsMessageBlocked(subject, id) == 0;
}

// The inbox holds none of the messages about the subject.
bool NoneInInbox(const MessageManager& inbox, ObjectRef subject, std::initializer_list<std::int32_t> ids) {
    return std::none_of(ids.begin(), ids.end(),
                        [&](std::int32_t id) { return inbox.FindByIdAndSubject(id, subject) > 0; });
}

// The user's own player: listing, messages and reports about him; on the
// tactics sheet first the two swap rows.
void FillOwnPlayer(cUI_TreeMenu& menu, const cUI_Element* opener, const Player& player,
                   const UserManager& user, bool completing, bool negotiated) {
    const ObjectRef ref = player.GetRef();
    const bool tactics = InTacticsSheet(opener);
    menu.SetItems(nullptr, tactics ? 10 : 8);
    std::int32_t row = 0;
    if (tactics) {
        SetAction(*menu.Item(row++), 28, 927, ref, true);
        SetAction(*menu.Item(row++), 29, 928, ref, opener->GetSwapMarkRow() != -1);
    }
    const std::uint16_t status = player.GetTransferStatus();
    const bool excluded = player.IsGenerated();
    const bool listable = status != kMarkedStatus &&
                          (status & (kStatusTransferRequest | kStatusListedPlayingTime)) == 0 && !excluded &&
                          !completing;
    SetAction(*menu.Item(row++), 6, player.IsTransferListed() ? 885 : 884, ref, listable);
    SetAction(*menu.Item(row++), 7, player.IsLoanListed() ? 887 : 888, ref, listable);
    cUI_TreeItem& page = *menu.Item(row++);
    SetJump(page, 898, 7681, ui::kFlowMenu);
    page.object = ref;
    page.enabled = !excluded && !completing ? 1 : 0;
    SetAction(*menu.Item(row++), 8, 892, ref, Free(user, ref, 361) && !completing);
    SetAction(*menu.Item(row++), 9, 893, ref, Free(user, ref, 344) && !completing);
    const UserTable* users = CurrentUsers();
    const Club* club = users ? users->GetCurrentClub() : nullptr;
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    const bool keeper = player.GetPosition().Group() == kGoalkeepers;
    const bool coach = roster && (roster->GetFirstTeamCoach() || (keeper && roster->GetGoalkeepingCoach()));
    SetAction(*menu.Item(row++), 10, 894, ref, coach && Free(user, ref, keeper ? 1159 : 1154));
    SetAction(*menu.Item(row++), 11, 895, ref, !negotiated && Free(user, ref, 292) && !completing);
    SetAction(*menu.Item(row), 12, 896, ref, Free(user, ref, 428));
}

// Another club's player: shortlist, bids, loan and a scout's report.
void FillOtherPlayer(cUI_TreeMenu& menu, const Player& player, const UserManager& user) {
    const ObjectRef ref = player.GetRef();
    const std::uint16_t status = player.GetTransferStatus();
    const ObjectRef pending(static_cast<std::uint16_t>(player.GetPendingClub()), ObjectType::kClub);
    const bool movingAway = status == kMarkedStatus && refs::ToClub(pending) != nullptr;
    const ObjectRef scout = user.PickFreeScout();
    menu.SetItems(nullptr, 5);
    SetAction(*menu.Item(0), 1, user.FindInShortlist(ref) == -1 ? 889 : 890, ref, true);
    SetAction(*menu.Item(1), 5, 897, ref, Free(user, ref, 516) && !movingAway);
    SetAction(*menu.Item(2), 3, 888, ref, Free(user, ref, 486));
    SetAction(*menu.Item(3), 4, 899, ref, Free(user, ref, 2291) && status == kMarkedStatus);
    SetAction(*menu.Item(4), 2, 891, ref,
              !scout.IsNull() && scout.type == ObjectType::kScout && Free(user, ref, 372) &&
                  player.GetClubRef().IsClub());
}

// An own scout: messages to him, his standing assignment and his two
// pages; only the messages while he is busy. Null: no rows.
void FillScout(cUI_TreeMenu& menu, ObjectRef ref, const UserManager& user, const MessageManager& inbox) {
    const Scout* scout = refs::ToScout(ref);
    if (!scout) return;
    const bool idle = scout->state == Scout::kIdle && Free(user, ref, 377) && Free(user, ref, 380);
    const bool noNotice = NoneInInbox(inbox, ref, {383, 2321});
    menu.SetItems(nullptr, idle ? 5 : 2);
    SetAction(*menu.Item(0), 21, 867, ref, noNotice);
    SetAction(*menu.Item(1), 22, 866, ref, noNotice);
    if (!idle) return;
    SetAction(*menu.Item(2), 25, 876, ref, true);
    SetJump(*menu.Item(3), 882, 7682, ui::kFlowMenu);
    menu.Item(3)->object = ref;
    SetJump(*menu.Item(4), 883, 7683, ui::kFlowMenu);
    menu.Item(4)->object = ref;
}

// An own coach: messages to him, and the first-team coach's training or
// the youth coach's row. False for a coach that does not resolve.
bool FillCoach(cUI_TreeMenu& menu, ObjectRef ref, const UserManager& user, const MessageManager& inbox) {
    const Coach* coach = refs::ToCoach(ref);
    if (!coach) return false;
    const bool noNotice = NoneInInbox(inbox, ref, {7, 446, 434, 470, 2321});
    const bool extra = coach->role == Coach::kFirstTeam || coach->role == Coach::kYouth;
    menu.SetItems(nullptr, extra ? 3 : 2);
    SetAction(*menu.Item(0), 21, 867, ref, noNotice);
    SetAction(*menu.Item(1), 22, 866, ref, noNotice);
    if (coach->role == Coach::kFirstTeam)
        SetAction(*menu.Item(2), 26, user.schedule.CoachPlans() ? 920 : 921, ref, true);
    else if (coach->role == Coach::kYouth)
        SetAction(*menu.Item(2), 27, 870, ref, true);
    return true;
}

// The two staff messages, while the inbox holds no notice about him.
void FillStaff(cUI_TreeMenu& menu, ObjectRef ref, const MessageManager& inbox, std::int32_t notice) {
    const bool noNotice = NoneInInbox(inbox, ref, {notice, 2321});
    menu.SetItems(nullptr, 2);
    SetAction(*menu.Item(0), 21, 867, ref, noNotice);
    SetAction(*menu.Item(1), 22, 866, ref, noNotice);
}

// The requests to the board; each needs message 54 about the user free.
void FillChairman(cUI_TreeMenu& menu, ObjectRef ref, ObjectRef userClub, const UserManager& user) {
    const ObjectRef chairman(userClub.index, ObjectType::kChairman);
    const bool free54 = Free(user, user.GetRef(), 54);
    menu.SetItems(nullptr, 4);
    SetAction(*menu.Item(0), 13, 867, ref, Free(user, chairman, 1099) && free54);
    SetAction(*menu.Item(1), 14, 871, ref, Free(user, chairman, 1096) && free54);
    SetAction(*menu.Item(2), 15, 872, ref, Free(user, chairman, 2268) && free54);
    SetAction(*menu.Item(3), 16, 873, ref, free54 && Free(user, chairman, 1099));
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
    if (offer && offer->UpgradeInProgress()) return 1;
    menu.SetItems(nullptr, 1);
    SetAction(*menu.Item(0), 0, 874, ref, true);
    return 1;
}

std::int32_t TreeInitPerson(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem* source) {
    const ObjectRef ref = source ? source->object : ObjectRef();
    if (ref.IsNull() || !(IsPersonType(ref.type) || ref.type == ObjectType::kChairman)) return 0;
    const UserTable* users = CurrentUsers();
    const UserManager* user = CurrentUserManager();
    GameWorld* world = CurrentWorld();
    if (!users || !users->GetCurrentClub() || !user || !world) return 0;
    const ObjectRef userClub = users->GetCurrentClubRef();
    const MessageManager& inbox = world->Informer();
    // A person whose record is missing has no club to tell; he is taken as
    // the user's own, so that no approach is offered to nobody.
    const Person* person = ref.type == ObjectType::kChairman ? nullptr : refs::ResolvePerson(ref);
    const bool own = ref.type == ObjectType::kChairman || !person || person->GetClubRef() == userClub;
    if (!own) {
        menu.SetItems(nullptr, 1);
        SetAction(*menu.Item(0), 20, 868, ref, NoneInInbox(inbox, ref, {10, 449, 437, 473, 386, 398, 467}));
        return 1;
    }
    switch (ref.type) {
        case ObjectType::kScout:
            FillScout(menu, ref, *user, inbox);
            return 1;
        case ObjectType::kCoach:
            return FillCoach(menu, ref, *user, inbox) ? 1 : 0;
        case ObjectType::kPhysio:
            FillStaff(menu, ref, inbox, 395);
            return 1;
        case ObjectType::kCommercialManager:
            FillStaff(menu, ref, inbox, 464);
            return 1;
        case ObjectType::kChairman:
            FillChairman(menu, ref, userClub, *user);
            return 1;
        default:
            return 1;
    }
}

std::int32_t TreeInitStadium(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem* source) {
    const ObjectRef ref = source ? source->object : ObjectRef();
    if (!ref.IsStadium()) return 0;
    const Stadium* stadium = refs::ToStadium(ref);
    const GameWorld* world = CurrentWorld();
    if (stadium && world && refs::ToStadium(world->GetUserStadium().stadium) == stadium) {
        menu.SetItems(nullptr, 1);
        SetAction(*menu.Item(0), 0, 874, ref, true);
    }
    return 1;
}

std::int32_t TreeInitFixture(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem* source) {
    const ObjectRef ref = source ? source->object : ObjectRef();
    if (ref.type != ObjectType::kFixture) return 0;
    const Fixture* fixture = refs::ToFixture(ref);
    const LiveMatch* live = CurrentLiveMatch();
    if (!fixture || !live || !fixture->IsLive()) return 1;
    const std::int32_t phase = live->ScreenMode();
    const std::int32_t state = live->CurrentPlayState();
    const bool stopped = phase == LiveMatch::kScreenPaused && MatchView.m_skipping == 0;
    const bool stateContinues =
        state == kPhaseBeforeKickOff || state == kPhaseMatchOver || state == kPhaseHalfTime;
    const bool continues = stopped || stateContinues || phase == LiveMatch::kScreenPlaying;
    const bool skips = phase != LiveMatch::kScreenPaused && phase != 3;
    menu.SetItems(nullptr, (skips ? 2 : 1) + (continues ? 1 : 0));
    std::int32_t row = 0;
    if (continues) {
        std::int32_t text = MatchView.m_running != 0 ? 878 : 877;
        if (stopped || state == kPhaseMatchOver)
            text = 879;
        else if (state == kPhaseBeforeKickOff || state == kPhaseHalfTime)
            text = 877;
        SetAction(*menu.Item(row++), 18, text, ref, true);
    }
    if (skips) SetAction(*menu.Item(row++), 17, 880, ref, true);
    SetAction(*menu.Item(row), 19, 881, ref, true);
    return 1;
}

}  // namespace varnok::frontend
