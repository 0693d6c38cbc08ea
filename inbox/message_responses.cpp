// The response handlers of the transfer, loan, player, scout, staff, job,
// facility and stadium messages, and the list forms they leave for the
// front end.

#include "inbox/message_responses.h"

#include <algorithm>
#include <array>

#include "base/byte_io.h"
#include "base/dyn_array.h"
#include "base/news_feed.h"
#include "base/object_types.h"
#include "economy/loan.h"
#include "economy/money_formatter.h"
#include "economy/offer.h"
#include "economy/player_price.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "economy/user_stadium.h"
#include "inbox/message_ids.h"
#include "inbox/message_response_handlers.h"
#include "inbox/scripts/script_context.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_player.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_actions.h"
#include "people/player_status.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// The last scout target set, by SetScoutTarget or by the ScoutWatchPlayer and ScoutTargetPlayer
// handlers. It outlives the message that set it and stays until one of them overwrites it.
ObjectRef g_scoutTarget;
ObjectRef g_messagePlayer;

using script::Now;

// The record comes from the message's second reference, not its subject. A missing message and a
// bid that script::LiveBid does not find both give null, so a handler needs one test before it
// changes anything.
TransferRecord* BidOf(const InboxMessage* m) {
    return m ? script::LiveBid(m->secondRef) : nullptr;
}
Loan* LoanOf(const InboxMessage* m) {
    return m ? script::LiveLoan(m->secondRef) : nullptr;
}

// The type is tested before the reference is resolved, so a message about a club or a scout gives
// null here instead of being looked up as a player.
Player* SubjectPlayer(const InboxMessage* m) {
    return m && m->subject.type == ObjectType::kPlayer ? refs::ToPlayer(m->subject) : nullptr;
}
Scout* SubjectScout(const InboxMessage* m) {
    return m && m->subject.type == ObjectType::kScout ? refs::ToScout(m->subject) : nullptr;
}

// The scout's assignment ends; its date is kept unless asked.
void ClearAssignment(Scout& scout, bool clearDate) {
    // Saved before the call so that the date can be put back whatever Scout::ClearAssignment does
    // to it.
    const std::uint32_t start = scout.start;
    scout.ClearAssignment();
    if (!clearDate) scout.start = start;
}

}  // namespace

void SetScoutTarget(ObjectRef ref) {
    g_scoutTarget = ref;
}
ObjectRef MessagePlayerRef() {
    return g_messagePlayer;
}
void SetMessagePlayerRef(ObjectRef ref) {
    g_messagePlayer = ref;
}

std::int32_t ComparisonPercent(std::int32_t u, std::int32_t t) {
    if (u + t <= 0) return 50;
    // The product is formed in 64 bits because 100 * u leaves the 32-bit range once u passes
    // 21,474,836. The division truncates: 200 against 100 gives 66 and 100 against 200 gives 33,
    // so the two sides need not add up to 100.
    return static_cast<std::int32_t>(100LL * u / (static_cast<std::int64_t>(u) + t));
}

// --- Forms -------------------------------------------------------------------

std::vector<std::uint8_t> ExpiringContractsForm::Encode() const {
    // Decode must read in exactly this order. The 12 references and 12 selection bytes make 48
    // bytes, the size Apply insists on.
    ByteWriter out;
    for (const ObjectRef& ref : players) ref.Write(out);
    for (std::uint8_t b : selected) out.u8(b);
    return out.take();
}

bool ExpiringContractsForm::Decode(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    // The fields are overwritten as they are read, so after a false answer the form may be partly
    // filled and its contents should not be used.
    for (ObjectRef& ref : players) ref = ObjectRef::Read(in);
    for (std::uint8_t& b : selected) b = in.u8();
    return in.ok();
}

std::int32_t ExpiringContractsForm::Apply(ScriptPlayer& player) {
    ExpiringContractsForm form;
    // The length is tested because the same player buffer also carries the scout forms, which take
    // 70 and 22 bytes against the 48 here.
    if (player.Buffer().size() != kSize || !form.Decode(player.Buffer())) return 0;
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        const ObjectRef ref = form.players[i];
        // An entry counts only when its selection byte is set and it names a player; index 0 is
        // taken as empty.
        if (form.selected[i] == 0 || ref.type != ObjectType::kPlayer || ref.index == 0) continue;
        if (const Player* p = refs::ToPlayer(ref)) PostTransferNews(*p);
    }
    return 0;
}

std::vector<std::uint8_t> ScoutListForm::Encode() const {
    // The layout has a fixed size: all 20 player slots are written even when fewer are filled.
    // That makes 22 references of 3 bytes and a 4-byte count, 70 bytes in all.
    ByteWriter out;
    assignment.Write(out);
    scout.Write(out);
    for (const ObjectRef& ref : players) ref.Write(out);
    out.i32(count);
    return out.take();
}

bool ScoutListForm::Decode(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    assignment = ObjectRef::Read(in);
    scout = ObjectRef::Read(in);
    for (ObjectRef& ref : players) ref = ObjectRef::Read(in);
    count = in.i32();
    return in.ok();
}

std::vector<std::uint8_t> ScoutComparisonForm::Encode() const {
    // Six references, three percentages and the spare byte make 22 bytes. The scout comes second,
    // as in ScoutListForm.
    ByteWriter out;
    club.Write(out);
    scout.Write(out);
    best.Write(out);
    for (const ObjectRef& ref : key) ref.Write(out);
    for (std::uint8_t b : percent) out.u8(b);
    out.u8(spare);
    return out.take();
}

bool ScoutComparisonForm::Decode(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    club = ObjectRef::Read(in);
    scout = ObjectRef::Read(in);
    best = ObjectRef::Read(in);
    for (ObjectRef& ref : key) ref = ObjectRef::Read(in);
    for (std::uint8_t& b : percent) b = in.u8();
    spare = in.u8();
    return in.ok();
}

namespace {

// The scout a list or comparison form names (its second reference).
Scout* FormScout(const ScriptPlayer& player) {
    ScoutListForm list;
    ScoutComparisonForm comparison;
    ObjectRef ref;
    // The list is tried first and must match in length as well. Encoding the decoded form again
    // yields its fixed size of 70 bytes, so a longer buffer is not taken for a list just because
    // its first bytes decode.
    if (list.Decode(player.Buffer()) && player.Buffer().size() == list.Encode().size()) {
        ref = list.scout;
    } else if (comparison.Decode(player.Buffer())) {
        ref = comparison.scout;
    }
    // When neither form decodes, the reference is still the empty default and the result is null,
    // which makes both release functions do nothing.
    return ref.type == ObjectType::kScout ? refs::ToScout(ref) : nullptr;
}

}  // namespace

std::int32_t ReleaseFormScout(ScriptPlayer& player) {
    if (Scout* scout = FormScout(player)) ClearAssignment(*scout, true);
    return 0;
}

std::int32_t ReleaseFormScoutInState5(ScriptPlayer& player) {
    Scout* scout = FormScout(player);
    if (scout && scout->state == Scout::kWatchClub) ClearAssignment(*scout, true);
    return 0;
}

namespace responses {

// --- Deals -------------------------------------------------------------------

std::int32_t BidOff(InboxMessage* m) {
    // The pattern of the deal handlers: find the record, answer 1 if there is none, then hand
    // script::DueNow the state the record is to take up.
    TransferRecord* bid = BidOf(m);
    if (!bid) return 1;
    script::DueNow(*bid, TransferRecord::kClosed);
    return 0;
}

// The bid's player is unavailable for the talks his owner turned down.
std::int32_t BidOffWithTalkFlags(InboxMessage* m) {
    TransferRecord* bid = BidOf(m);
    if (!bid) return 1;
    // The bid is closed before the player is looked up, so it is closed even when the answer is 3.
    script::DueNow(*bid, TransferRecord::kClosed);
    Player* player = refs::ToPlayer(bid->GetPlayer());
    if (!player) return 3;
    player->MarkTalksTurnedDown();
    return 0;
}

std::int32_t CompleteBid(InboxMessage* m) {
    TransferRecord* bid = BidOf(m);
    GameWorld* world = CurrentWorld();
    // Both are needed before anything changes: the bid to process, and the world for the transfer
    // list that may have to close it.
    if (!bid || !world) return 1;
    script::DueNow(*bid, TransferRecord::kCompletion);
    // Completion is run here and now instead of being left for later. The record is closed only
    // when Process reports that it has finished; on any other result it stays in the list. The bid
    // is not touched after CloseRecord.
    if (bid->Process(true) == TransferRecord::kProcessFinished) world->Transfers().CloseRecord(bid);
    return 0;
}

std::int32_t RefuseBidWithNotice(InboxMessage* m) {
    TransferRecord* bid = BidOf(m);
    if (!bid) return 1;
    script::DueNow(*bid, TransferRecord::kClosed);
    // The post can yield no message, so the result is tested. The notice carries the bid in its
    // second reference, where BidOf looks, so an answer to the notice can reach the same record.
    if (InboxMessage* notice = PostWorldMessage(GeneralNews(1), msgid::kNewsBid, {bid->GetOwnRef()}))
        notice->secondRef = bid->GetOwnRef();
    return 0;
}

std::int32_t FreeMoveAgreed(InboxMessage* m) {
    TransferRecord* bid = BidOf(m);
    if (!bid) return 1;
    // The same steps as RefuseBidWithNotice, but the bid goes on to the free move wait instead of
    // being closed, and the notice reports an agreement.
    script::DueNow(*bid, TransferRecord::kFreeMoveWaits);
    if (InboxMessage* notice = PostWorldMessage(GeneralNews(1), msgid::kTransferAgreed, {bid->GetOwnRef()}))
        notice->secondRef = bid->GetOwnRef();
    return 0;
}

std::int32_t BidToMedical(InboxMessage* m) {
    TransferRecord* bid = BidOf(m);
    if (!bid) return 1;
    script::DueNow(*bid, TransferRecord::kMedical);
    return 0;
}

std::int32_t CloseBidRaisingMediaState(InboxMessage* m) {
    TransferRecord* bid = BidOf(m);
    if (!bid) return 1;
    // The media state goes up by one from its present value. Without a current user this step is
    // skipped and the bid is still closed.
    if (UserManager* user = CurrentUserManager()) user->SetMediaState(user->MediaState() + 1);
    script::DueNow(*bid, TransferRecord::kClosed);
    return 0;
}

std::int32_t BidCollapsed(InboxMessage* m) {
    TransferRecord* bid = BidOf(m);
    if (!bid) return 1;
    // The notice goes out in the name of the buying club's chairman and names the player and the
    // seller. It is made before the bid changes state, and the bid is closed even if no notice
    // results.
    if (InboxMessage* notice = PostWorldMessage(ChairmanOf(bid->GetBuyer()), msgid::kDealCollapsed,
                                                {bid->GetPlayer(), bid->GetSeller()})) {
        notice->secondRef = bid->GetOwnRef();
    }
    script::DueNow(*bid, TransferRecord::kClosed);
    return 0;
}

std::int32_t CloseBidOrLoan(InboxMessage* m) {
    // One handler serves messages about either kind of deal. The second reference is tried as a
    // bid first and as a loan only if that fails; 1 means it was neither.
    if (TransferRecord* bid = BidOf(m)) {
        script::DueNow(*bid, TransferRecord::kClosed);
        return 0;
    }
    if (Loan* loan = LoanOf(m)) {
        script::DueNow(*loan, Loan::kEnded);
        return 0;
    }
    return 1;
}

std::int32_t LoanTurnedDown(InboxMessage* m) {
    Loan* loan = LoanOf(m);
    if (!loan) return 1;
    // As in BidOffWithTalkFlags, the loan is ended first, so an answer of 3 still leaves it ended.
    script::DueNow(*loan, Loan::kEnded);
    Player* player = refs::ToPlayer(loan->GetPlayer());
    if (!player) return 3;
    player->MarkTalksTurnedDown();
    return 0;
}

std::int32_t LoanMoves(InboxMessage* m) {
    Loan* loan = LoanOf(m);
    if (!loan) return 1;
    // The state must be set before Process is called, so that the call finds the loan due at its
    // move step.
    script::DueNow(*loan, Loan::kMove);
    loan->Process(Loan::kWhenDue);
    return 0;
}

std::int32_t EndLoanWithNews(InboxMessage* m) {
    Loan* loan = LoanOf(m);
    if (!loan) return 1;
    script::DueNow(*loan, Loan::kEnded);
    // The loan is passed only as an argument of the news. Unlike the bid notices, this message
    // gets no second reference, so LoanOf would not find the loan through the one set there.
    PostWorldMessage(GeneralNews(1), msgid::kNewsLoanAgreed, {loan->GetOwnRef()});
    return 0;
}

std::int32_t LoanToMedical(InboxMessage* m) {
    Loan* loan = LoanOf(m);
    if (!loan) return 1;
    script::DueNow(*loan, Loan::kMedical);
    return 0;
}

std::int32_t LoanEnded(InboxMessage* m) {
    Loan* loan = LoanOf(m);
    if (!loan) return 1;
    script::DueNow(*loan, Loan::kEnded);
    return 0;
}

std::int32_t LoanCollapsed(InboxMessage* m) {
    Loan* loan = LoanOf(m);
    if (!loan) return 1;
    // The loan counterpart of BidCollapsed: the borrower's chairman reports it, and the player and
    // the owning club are named.
    if (InboxMessage* notice = PostWorldMessage(ChairmanOf(loan->GetBorrower()), msgid::kDealCollapsed,
                                                {loan->GetPlayer(), loan->GetOwner()})) {
        notice->secondRef = loan->GetOwnRef();
    }
    script::DueNow(*loan, Loan::kEnded);
    return 0;
}

// --- Players -------------------------------------------------------------------

namespace {
// The caller chooses the answer for a message without a player subject, because the handlers
// differ: StatusNone gives 3 and the others give 1.
std::int32_t SetSubjectStatus(InboxMessage* m, std::uint16_t status, std::int32_t notPlayer) {
    Player* player = SubjectPlayer(m);
    if (!player) return notPlayer;
    SetTransferStatus(*player, status);
    return 0;
}
}  // namespace

std::int32_t StatusLoanListedPlayingTime(InboxMessage* m) {
    return SetSubjectStatus(m, kStatusLoanListedPlayingTime, 1);
}
std::int32_t StatusListedPlayingTime(InboxMessage* m) {
    return SetSubjectStatus(m, kStatusListedPlayingTime, 1);
}
std::int32_t StatusNone(InboxMessage* m) {
    return SetSubjectStatus(m, kStatusNormal, 3);
}

std::int32_t StatusTransferRequest(InboxMessage* m) {
    // The news is posted only after the status has been set, so a message that names no player
    // causes no report.
    if (SetSubjectStatus(m, kStatusTransferRequest, 1) != 0) return 1;
    PostWorldMessage(GeneralNews(), msgid::kNewsTransferRequest, {m->subject});
    return 0;
}

std::int32_t StatusReleased(InboxMessage* m) {
    return SetSubjectStatus(m, kStatusReleased, 1);
}

// His set asking price becomes 90 % of his value, in fee steps.
std::int32_t AskingPriceNinetyPercent(InboxMessage* m) {
    // The player is taken from the second reference here, so SubjectPlayer, which reads the
    // subject, cannot be used.
    Player* player = m && m->secondRef.type == ObjectType::kPlayer ? refs::ToPlayer(m->secondRef) : nullptr;
    if (!player) return 1;
    // Dividing before multiplying keeps the sum within 32 bits, since 90 times a value above about
    // 47.7 million would overflow. The cost is that the last two digits are dropped: 12,345
    // becomes 123, then 11,070.
    std::uint32_t price = PlayerValue(player->GetRef(), player->GetClubRef(), true, false) / 100u * 90u;
    // Prices under 1,000 become 0. A value of 1,150 gives 11 * 90 = 990 and so 0, while 1,200
    // gives 1,080 and goes on to rounding.
    if (price <= 999) price = 0;
    player->SetFixedAskingPrice(static_cast<std::int32_t>(RoundMoney(price, 1)));
    return 0;
}

// --- Scouts -------------------------------------------------------------------

std::int32_t ClearScout(InboxMessage* m) {
    Scout* scout = SubjectScout(m);
    if (!scout) return 1;
    // The start date is kept, whereas ReleaseFormScout clears it along with the assignment.
    ClearAssignment(*scout, false);
    return 0;
}

std::int32_t RestartScout(InboxMessage* m) {
    Scout* scout = SubjectScout(m);
    if (!scout) return 1;
    // Only the date moves. The scout's state and target stay, so the same assignment counts from
    // now.
    scout->start = Now();
    return 0;
}

std::int32_t ScoutSearchCountry(InboxMessage* m) {
    Scout* scout = SubjectScout(m);
    if (!scout) return 1;
    // The new state takes effect from the present date. The country itself is not set here, so the
    // scout must already have one.
    scout->start = Now();
    scout->state = Scout::kSearchCountry;
    return 0;
}

std::int32_t ScoutWatchClub(InboxMessage* m) {
    Scout* scout = SubjectScout(m);
    if (!scout) return 1;
    scout->start = Now();
    scout->state = Scout::kWatchClub;
    return 0;
}

std::int32_t ScoutWatchPlayer(InboxMessage* m) {
    Scout* scout = SubjectScout(m);
    if (!scout) return 1;
    g_scoutTarget = ObjectRef();
    scout->start = Now();
    scout->state = Scout::kWatchPlayer;
    // The second reference is stored as it stands, with no type check here, and the same reference
    // becomes the shared scout target.
    scout->player = m->secondRef;
    g_scoutTarget = m->secondRef;
    return 0;
}

std::int32_t ScoutTargetPlayer(InboxMessage* m) {
    // The scout only has to exist. His assignment is left alone, and just the shared target
    // changes.
    if (!SubjectScout(m)) return 1;
    g_scoutTarget = m->secondRef;
    return 0;
}

namespace {
ScriptPlayer* UserPlayer() {
    GameWorld* world = CurrentWorld();
    // A script player is handed out only while there is a current user, so the form handlers need
    // no separate test for that.
    return world && CurrentUserManager() ? world->GetUserScriptPlayer() : nullptr;
}
}  // namespace

std::int32_t ShowScoutList(InboxMessage* m) {
    const Scout* scout = SubjectScout(m);
    ScriptPlayer* player = UserPlayer();
    if (!scout || !player) return 1;
    ScoutListForm form;
    form.assignment = scout->country;
    form.scout = scout->GetRef();
    form.count = static_cast<std::int32_t>(scout->found.size());
    // At most 20 players are copied while count keeps the full number. With 35 found, the form
    // holds 20 references and a count of 35; with 3 found, 17 slots stay empty.
    const std::size_t shown = std::min<std::size_t>(scout->found.size(), ScoutListForm::kPlayers);
    std::copy_n(scout->found.begin(), shown, form.players);
    player->SetBuffer(form.Encode());
    return 0;
}

namespace {
// The summed current ratings of a club's n best players of a group,
// divided by n.
std::int32_t GroupStrength(const Club& club, std::int32_t group, std::int32_t n) {
    // The array limits n to 4, the largest number ShowScoutComparison asks for.
    std::array<ObjectRef, 4> best{};
    club.ListBestPlayers(best.data(), n, ObjectRef(), group);
    std::int32_t sum = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        // Each rating is divided before it is added, so fractions are lost: 81, 82, 83 and 84 with
        // n = 4 give 20 + 20 + 20 + 21 = 81. A missing player adds nothing, so a club short of
        // players in the group scores lower.
        if (const Player* p = refs::ToPlayer(best[static_cast<std::size_t>(i)]))
            sum += p->CurrentRating() / n;
    }
    return sum;
}
}  // namespace

std::int32_t ShowScoutComparison(InboxMessage* m) {
    const Scout* scout = SubjectScout(m);
    ScriptPlayer* player = UserPlayer();
    const UserManager* user = CurrentUserManager();
    if (!scout || !player || !user) return 1;
    // The form is sent even when a club cannot be resolved. Without the scouted club only the
    // first two references are filled; without the user's club the percentages stay 0, not the 50
    // of an even match.
    ScoutComparisonForm form;
    form.club = scout->club;
    form.scout = scout->GetRef();
    const Club* theirs = scout->club.IsClub() ? refs::ToClub(scout->club) : nullptr;
    const Club* ours = user->GetClubRef().IsClub() ? refs::ToClub(user->GetClubRef()) : nullptr;
    if (theirs) {
        form.best = theirs->GetBestPlayer();
        const Club::TopThree top = theirs->ListTopThreePlayers();
        std::copy(top.begin(), top.end(), form.key);
        if (ours) {
            // Each pair is a player group and how many of its best players count: four for groups
            // 1 and 2, two for group 3.
            constexpr std::array<std::array<std::int32_t, 2>, 3> kGroups{{{1, 4}, {2, 4}, {3, 2}}};
            for (std::size_t g = 0; g < kGroups.size(); ++g) {
                // The user's club is the first operand, so the figure is its share: 240 against
                // 160 gives 60.
                form.percent[g] = static_cast<std::uint8_t>(
                    ComparisonPercent(GroupStrength(*ours, kGroups[g][0], kGroups[g][1]),
                                      GroupStrength(*theirs, kGroups[g][0], kGroups[g][1])));
            }
        }
    }
    player->SetBuffer(form.Encode());
    return 0;
}

std::int32_t DismissScoutWithTalk(InboxMessage* m) {
    UserManager* user = CurrentUserManager();
    if (!SubjectScout(m) || !user) return 1;
    // The talk is posted before the dismissal, while the scout it names is still on the staff.
    PostWorldMessage(GeneralNews(1), msgid::kScoutTalk, {m->subject});
    user->DismissStaff(m->subject);
    return 0;
}

// --- Staff and jobs -----------------------------------------------------------------

std::int32_t DismissSubject(InboxMessage* m) {
    UserManager* user = CurrentUserManager();
    if (!m || !user) return 1;
    // The subject is passed on with no check of its type and no message posted, unlike
    // NoticeAndDismiss.
    user->DismissStaff(m->subject);
    return 0;
}

std::int32_t NoticeAndDismiss(InboxMessage* m, std::uint8_t type, std::int32_t notice) {
    UserManager* user = CurrentUserManager();
    if (!m || !user) return 1;
    // The type is tested before the post, so a subject of the wrong kind leads neither to a talk
    // nor to a dismissal.
    if (m->subject.type != type) return 10;
    PostWorldMessage(GeneralNews(1), notice, {m->subject});
    user->DismissStaff(m->subject);
    return 0;
}

std::int32_t DismissCommercialManagerWithTalk(InboxMessage* m) {
    return NoticeAndDismiss(m, ObjectType::kCommercialManager, msgid::kCommercialManagerTalk);
}
std::int32_t DismissPhysioWithTalk(InboxMessage* m) {
    return NoticeAndDismiss(m, ObjectType::kPhysio, msgid::kPhysioTalk);
}

namespace {
// The club stops waiting for the user: no pending manager, the user
// remembered, and every user's application there withdrawn.
std::int32_t CloseApplication(ObjectRef clubRef) {
    Club* club = clubRef.IsClub() ? refs::ToClub(clubRef) : nullptr;
    if (!club) return 4;
    GameWorld* world = CurrentWorld();
    club->m_pending_manager = ObjectRef();
    // Only a club with a roster can remember the user; without one, the remaining steps still run.
    if (const UserManager* user = CurrentUserManager(); user && club->GetRoster()) {
        club->GetRoster()->RememberManager(user->GetRef());
    }
    if (world) {
        UserTable& users = world->Users();
        // The walk starts at slot 1 and passes over empty slots. The callback gets the address of
        // this function's own parameter, which is valid only during the call.
        for (std::int32_t i = 1; i < users.SlotCount(); ++i) {
            if (UserManager* user = users.GetItem(i)) RemoveJobApplicationCallback(user, &clubRef);
        }
    }
    return 0;
}
}  // namespace

std::int32_t ApplicationClosed(InboxMessage* m) {
    // The two handlers differ only in which reference names the club. A reference that is not a
    // club gives 4 from CloseApplication.
    return m ? CloseApplication(m->subject) : 1;
}
std::int32_t ApplicationClosedBySecondRef(InboxMessage* m) {
    return m ? CloseApplication(m->secondRef) : 1;
}

std::int32_t LeaveJob(InboxMessage* m) {
    // The message is only tested for presence; the resignation concerns the logged-in user
    // whatever the message names.
    if (!m || !CurrentUserManager()) return 1;
    GetLoggedUser().Resign();
    return 0;
}

std::int32_t DaysToDecide(InboxMessage* m) {
    if (!m) return 1;
    // The new message takes over the second reference, so it stays about the same object. The
    // delay is set on the posted message, and if none was posted the answer is still 0.
    if (InboxMessage* posted = PostWorldMessage(GeneralNews(), msgid::kDaysToDecide, {m->secondRef}))
        posted->delay = 1;
    return 0;
}

std::int32_t DaysToDecideLater(InboxMessage* m) {
    if (!m) return 1;
    if (InboxMessage* posted = PostWorldMessage(GeneralNews(), msgid::kDaysToDecideLater, {m->secondRef}))
        posted->delay = 1;
    return 0;
}

std::int32_t ShowExpiringContracts(InboxMessage* m) {
    ScriptPlayer* player = UserPlayer();
    const UserManager* user = CurrentUserManager();
    const Club* club = user && user->GetClubRef().IsClub() ? refs::ToClub(user->GetClubRef()) : nullptr;
    if (!m || !player || !club || !club->GetRoster()) return 1;
    RefList list;
    // The list is given its 12 entries before the roster is asked to fill it.
    list.Resize(ExpiringContractsForm::kPlayers);
    club->GetRoster()->ListExpiringContracts(list, 1);
    ExpiringContractsForm form;
    std::int32_t i = 0;
    for (const ObjectRef& ref : list) {
        // Guards the fixed array should the list come back longer than 12. The selection bytes
        // stay 0 until the front end sets them, and ExpiringContractsForm::Apply reads the result
        // back.
        if (i >= ExpiringContractsForm::kPlayers) break;
        form.players[i++] = ref;
    }
    player->SetBuffer(form.Encode());
    return 0;
}

// --- Facilities and stadium ----------------------------------------------------------

namespace {
// The facility of a request message and the request's slot.
Offer* FacilityOf(const InboxMessage* m, std::int32_t& request) {
    // Only the subject's index is used; the type is replaced by club, whatever the message
    // carries.
    const Club* club = m ? refs::ToClub(ObjectRef(m->subject.index, ObjectType::kClub)) : nullptr;
    if (!club) return nullptr;
    // The message id selects both the building and its slot in the user's facilityRequests. The
    // slots do not follow the order of the ids: 1000 uses 1, 1006 uses 0 and 1012 uses 2. Any
    // other id gives null and leaves request unchanged.
    switch (m->id) {
        case 1000:
            request = 1;
            return club->GetClubShop();
        case 1006:
            request = 0;
            return club->GetMedicalCentre();
        case 1012:
            request = 2;
            return club->GetTrainingCentre();
        default:
            return nullptr;
    }
}
UserManager* UserOfSubjectClub(const InboxMessage* m) {
    GameWorld* world = CurrentWorld();
    // This is the user who runs the club in the message, who need not be the current user.
    return m && world ? world->Users().FindUserByClub(ObjectRef(m->subject.index, ObjectType::kClub))
                      : nullptr;
}
}  // namespace

std::int32_t FacilityYes(InboxMessage* m) {
    std::int32_t request = 0;
    Offer* facility = FacilityOf(m, request);
    UserManager* user = UserOfSubjectClub(m);
    if (!facility || !user) return 1;
    // The slot holds the requested level. 0 means that nothing is requested, and the handler then
    // answers 0 without making terms.
    const std::int32_t level = user->facilityRequests[static_cast<std::size_t>(request)];
    if (level != 0) {
        UpgradeTerms terms;
        // MakeRandom must come first, as it is given the terms that Accept then takes.
        facility->MakeRandom(level, terms);
        facility->Accept(terms);
    }
    return 0;
}

std::int32_t FacilityNo(InboxMessage* m) {
    std::int32_t request = 0;
    Offer* facility = FacilityOf(m, request);
    UserManager* user = UserOfSubjectClub(m);
    if (!facility || !user) return 1;
    // Refusing sets the slot to 0, so a later FacilityYes finds no request. The facility itself is
    // not changed.
    user->facilityRequests[static_cast<std::size_t>(request)] = 0;
    return 0;
}

namespace {
FacMedOffer* MedicalOf(const InboxMessage* m) {
    const Club* club = m ? refs::ToClub(ObjectRef(m->subject.index, ObjectType::kClub)) : nullptr;
    // GetMedicalCentre is also used as a plain Offer, while the request calls need the derived
    // type. The cast gives null for a missing centre or another kind, and the handlers answer 1.
    return club ? dynamic_cast<FacMedOffer*>(club->GetMedicalCentre()) : nullptr;
}
}  // namespace

std::int32_t MedicalRequestYes(InboxMessage* m) {
    FacMedOffer* centre = MedicalOf(m);
    if (!centre) return 1;
    centre->AcceptRequest();
    return 0;
}

std::int32_t MedicalRequestNo(InboxMessage* m) {
    FacMedOffer* centre = MedicalOf(m);
    if (!centre) return 1;
    centre->ClearRequest();
    return 0;
}

std::int32_t StadiumYes(InboxMessage* m) {
    GameWorld* world = CurrentWorld();
    if (!m || !world) return 1;
    // Only the message id is passed on; neither of the message's references is used.
    world->GetUserStadium().FirstAnswer(m->id);
    return 0;
}

std::int32_t StadiumNo(InboxMessage* m) {
    GameWorld* world = CurrentWorld();
    if (!m || !world) return 1;
    // The counterpart of StadiumYes, with the same checks but the stadium's second answer.
    world->GetUserStadium().SecondAnswer(m->id);
    return 0;
}

}  // namespace responses
}  // namespace varnok
