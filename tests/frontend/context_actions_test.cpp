// The context menus' actions on a new game on the sample data set, chosen
// through real tree menus with the actions the front end installs: one
// table over the codes (the posts seen through the inbox's post recorder,
// the records read back), the refusals that change nothing, a spreadsheet
// that re-reads its rows after a 999, a row chosen while a world step runs,
// and the tactics sheet's swap mark.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "base/object_types.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/loan.h"
#include "economy/staff_contract.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "frontend/action_notice.h"
#include "frontend/core_step.h"
#include "frontend/front_end.h"
#include "frontend/match_view.h"
#include "frontend/match_view_state.h"
#include "frontend/save_slots.h"
#include "frontend/tree_items.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/message_post_recorder.h"
#include "match/live/history_ring.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/context_action_codes.h"
#include "people/injury.h"
#include "people/player.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "tests/frontend/sample_flow_fixture.h"
#include "tests/support/sample_world_test.h"
#include "ui/elements/element_id.h"
#include "ui/elements/list_view.h"
#include "ui/elements/menu_callbacks.h"
#include "ui/elements/poly.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/event.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/game_facts.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"
#include "world/current_world.h"
#include "world/object_resolve.h"
#include "world/save_globals.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {
namespace {

using ui::cUI_TreeItem;
using ui::cUI_TreeMenu;

// The board's codes 13 to 16 are chosen on this object, and their messages are looked up by it as
// the subject.
constexpr ObjectRef kChairman{1, ObjectType::kChairman};
// Subject of message 256. The player it concerns is in the second reference, so the checks for 256
// look for him there.
constexpr ObjectRef kNewsSender{0, 61};
// Codes 28 and 29 look for this whole word: the kind and the number must both match.
constexpr std::uint32_t kTacticsSheet = ui::MakeIdWord(ui::kKindSpreadSheet, 272333);

std::string RefText(ObjectRef ref) {
    return "{" + std::to_string(ref.index) + ", " + std::to_string(ref.type) + "}";
}

// What an action may change, taken before and after it.
struct Snapshot {
    WorldChecksums sums;
    std::int32_t messages = 0;
    std::int32_t transfers = 0;
    std::int32_t loans = 0;
    std::array<ObjectRef, UserManager::kShortlistSize> shortlist{};
    std::vector<ObjectRef> scoutReports;
    std::vector<ObjectRef> coachReports;
    std::uint32_t userFlags = 0;
    std::uint8_t trainingFlags = 0;
    // One entry for each scout slot from 1 on, with -1 for an empty slot, so a scout who appears,
    // goes or changes state makes two snapshots differ.
    std::vector<std::int32_t> scoutStates;
    // This and `skipping` come from the global match view, which is kept outside the world object.
    std::int32_t running = 0;
    std::int32_t skipping = 0;

    // A field added to the snapshot has to be added here as well, otherwise a change in it goes
    // unnoticed by the refusal checks.
    bool operator==(const Snapshot& o) const {
        return sums.sums == o.sums.sums && messages == o.messages && transfers == o.transfers &&
               loans == o.loans && shortlist == o.shortlist && scoutReports == o.scoutReports &&
               coachReports == o.coachReports && userFlags == o.userFlags &&
               trainingFlags == o.trainingFlags && scoutStates == o.scoutStates && running == o.running &&
               skipping == o.skipping;
    }
};

// Brings up the engine, the UI with one entered menu and a career at club 1, then strips the club
// of its staff and empties the inbox. Tests add what they need through HireFrom, Plant and
// AddSheet, choose with Choose and compare with Take. Disagreements collect in `fails_`, which a
// test that uses Choose must compare with an empty text at its end.
class ContextActionsTest : public test::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so this one has to
        // look for it before using the world.
        if (HasFatalFailure()) return;
        // The tactics sheet is looked for in the UI's current scene.
        ASSERT_NE(engine::EngineInit(nullptr, 0, 0x10000), 0);
        ASSERT_NE(engine::EngineOpen(&window_), 0);
        ASSERT_NE(engine::EngineStart(), 0);
        // Set after all three start steps have worked; TearDown stops, closes and shuts down the
        // engine on the strength of it.
        engineStarted_ = true;
        frontend::RegisterFrontEnd();
        system_ = std::make_unique<ui::cUI_System>();
        ASSERT_TRUE(system_->Start(ui::UIStartRecord{}));
        ui::cFR_Menu menuTemplate;
        menuTemplate.SetId(7, ui::kFlowMenu);
        // The template is only the pattern handed to EnterNode. The node that comes back supplies
        // the scene, so later code goes through that node and not through `menuTemplate`.
        auto* node = static_cast<ui::cFR_Menu*>(system_->Flow().Menus().EnterNode(&menuTemplate, nullptr));
        ASSERT_NE(node, nullptr);
        scene_ = node->Scene();
        system_->SetCurrentScene(scene_);
        ui::ResetInputState();
        // The match view is a global, so values from an earlier test would still be in it.
        frontend::MatchView = frontend::MatchViewState{};

        // The career has to start before the next two lines, which fetch the user manager and the
        // club that the helpers work on.
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        user_ = CurrentUserManager();
        club_ = refs::ToClub(kUserClub);
        ASSERT_TRUE(user_ && club_);
        // With no staff left, the "no scout" and "no coach" cases can be refused, and later cases
        // know that the people they hire are the ones who answer.
        Roster().FireScouts();
        Roster().FireCoaches();
        Roster().FirePhysios();
        Roster().FireCommercialManager();
        // Emptied after the dismissals, so the message counts of the tests begin without anything
        // that was in the inbox up to this point.
        EmptyInbox();
        world_->Transfers().NewGame();
    }
    void TearDown() override {
        // One test installs its own step source. The source is global, so the front end's function
        // is put back whichever test ran.
        ui::SetWorldStepSource(frontend::CoreStepRunning);
        frontend::MatchViewReset();
        frontend::MatchView = frontend::MatchViewState{};
        frontend::Options() = frontend::FrontEndOptions{};
        SetSimulating(false);
        // `world_` can be null here when the base SetUp failed, since TearDown runs in that case
        // too.
        if (world_) world_->GetLiveMatch().Reset();
        ui::ResetInputState();
        // The scene comes from a node of the UI system, so its elements have to be cleared before
        // `system_` is destroyed; afterwards `scene_` must not be used.
        if (scene_) scene_->Elements().Clear();
        system_.reset();
        if (engineStarted_) {
            engine::EngineStop();
            engine::EngineClose();
            engine::EngineShutdown();
            engine::EngineError discard;
            engine::ErrorGet(&discard);
        }
        // Comes last because the steps above still work on the world that the base class set up.
        SampleWorldTest::TearDown();
    }

    ClubRoster& Roster() { return *club_->GetRoster(); }

    // Chooses the one row of a menu that carries `code` on `object`: the
    // action's answer. The menu must ask to close whatever it answered.
    std::int32_t Choose(std::int32_t code, ObjectRef object) {
        // A fresh menu of one row for each choice, so no state of an earlier menu can affect the
        // answer.
        cUI_TreeMenu menu;
        menu.SetItems(nullptr, 1);
        frontend::SetAction(*menu.Item(0), code, 0, object, true);
        const std::int32_t answer = menu.OnAccept(false, 0.0f);
        // Noted instead of asserted, so a table of cases runs on to its end and reports all its
        // failures together.
        if (!menu.CloseRequested()) fails_ << "code " << code << ": the menu stays open\n";
        return answer;
    }

    // Reads the checksums and then, separately, the inbox, transfer, loan, user, scout and match
    // view state. Call it just before and just after a choice; anything prepared between the two
    // calls would count as the choice's doing.
    Snapshot Take() {
        Snapshot s;
        ComputeWorldChecksums(*world_, s.sums);
        s.messages = Informer().MessageCount();
        s.transfers = world_->Transfers().CountUsed();
        s.loans = world_->Loans().CountUsed();
        s.shortlist = user_->shortlist;
        // Just the player of each report is kept. A report that is added, cleared or moved to
        // another player shows in this list; a change inside a report on the same player does not.
        for (const ScoutReportSlot& slot : user_->scoutReports) s.scoutReports.push_back(slot.report.player);
        for (const CoachAssessment& a : user_->coachAssessments) s.coachReports.push_back(a.player);
        s.userFlags = user_->userFlags;
        s.trainingFlags = user_->schedule.Flags();
        for (std::int32_t i = 1; i < world_->Scouts().SlotCount(); ++i) {
            const Scout* scout = world_->Scouts().GetItem(i);
            s.scoutStates.push_back(scout ? scout->state : -1);
        }
        s.running = frontend::MatchView.m_running;
        s.skipping = frontend::MatchView.m_skipping;
        return s;
    }

    // A staff member of the table that no club employs, hired by the user.
    template <typename Table>
    ObjectRef HireFrom(Table& table, std::int32_t role = -1) {
        // Takes the first person who fits and gives up with a null reference if that one hire is
        // refused. Two calls on one table give two people, because the first hire then has a club
        // and is passed over.
        for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
            auto* person = table.GetItem(i);
            if (!person || person->GetClubRef().IsClub() || user_->IsStaffApplicant(person->GetRef()))
                continue;
            // The branch is compiled for the coach table alone, so the other staff types need no
            // `role` member. A negative role leaves the coach's own role in place.
            if constexpr (std::is_same_v<Table, CoachTable>) {
                // The role is written before the hire, so the coach already has it when HireStaff
                // takes him on.
                if (role >= 0) person->role = role;
            }
            const ObjectRef ref = person->GetRef();
            if (user_->HireStaff(ref, NewStaffContract(kUserClub, ref, 40000, 3)) != 1) return ObjectRef();
            return ref;
        }
        return ObjectRef();
    }
    // Finds a person without a club and hires nobody. Unlike HireFrom it does not leave out
    // applicants.
    template <typename Table>
    ObjectRef Unemployed(Table& table, std::int32_t skip = 0) {
        for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
            auto* person = table.GetItem(i);
            if (!person || person->GetClubRef().IsClub()) continue;
            // Passes over `skip` matching people: with 10 it is the eleventh who is returned.
            // People who already have a club don't count towards the number.
            if (skip-- > 0) continue;
            return person->GetRef();
        }
        return ObjectRef();
    }

    // The first player of the user's squad of the position group (group 0:
    // any but a goalkeeper), not on loan, content.
    Player* OwnPlayer(std::int32_t group, std::int32_t skip = 0) {
        // The order of the squad list decides who is found, so calls with skip 0 and skip 1 give
        // two different players as long as the squad stays the same.
        for (const ObjectRef& member : Roster().Members()) {
            Player* player = refs::ToPlayer(member);
            if (!player || player->IsOnLoan() || player->IsGenerated()) continue;
            const std::int32_t g = player->GetPosition().Group();
            // Group 4 is the goalkeepers. Group 0 rejects just those; another number rejects
            // everyone outside that group, so 4 itself finds a goalkeeper.
            if (group == 0 ? g == 4 : g != group) continue;
            if (skip-- > 0) continue;
            // Asking for a player changes him: his transfer status is set back to normal. Those
            // passed over through `skip` keep theirs.
            player->StoreTransferStatus(kStatusNormal);
            return player;
        }
        return nullptr;
    }

    // Puts a message straight into a free inbox slot, so a case can show that a choice removes it
    // or takes notice of it. Returns null when there is no free slot or the inbox does not take
    // it.
    InboxMessage* Plant(std::int32_t id, ObjectRef subject, ObjectRef second = ObjectRef()) {
        auto message = InboxMessage::Create(1);
        message->id = id;
        message->subject = subject;
        message->secondRef = second;
        // The plain pointer is taken before the move, because `message` is empty afterwards and
        // the inbox owns the object.
        InboxMessage* placed = message.get();
        const std::int32_t slot = Informer().FindFreeSlot();
        if (slot < 1 || Informer().PutAt(slot, std::move(message)) < 1) return nullptr;
        return placed;
    }
    // Messages of the id about the subject (0: any subject) in the inbox.
    std::int32_t InInbox(std::int32_t id, ObjectRef subject = ObjectRef(), ObjectRef second = ObjectRef()) {
        std::int32_t n = 0;
        for (std::int32_t slot = 0; slot < Informer().Inbox().SlotCount(); ++slot) {
            const InboxMessage* m = Informer().GetMessage(slot);
            if (!m || m->id != id) continue;
            if (!subject.IsNull() && !(m->subject == subject)) continue;
            // A null second reference matches whatever the message holds. InInbox(256,
            // ObjectRef(), s5) therefore counts the 256 messages that concern s5, whoever is the
            // subject.
            if (!second.IsNull() && !(m->secondRef == second)) continue;
            ++n;
        }
        return n;
    }

    // A spreadsheet of the players, with the row source the sheets use.
    ui::UIP_LISTVIEW* AddSheet(std::uint32_t idWord, const std::vector<ObjectRef>& rows) {
        // Allocated here and handed to the scene's element list; the tests keep a plain pointer
        // and do not delete it. That pointer is of no use once the list has been cleared.
        auto* sheet = new ui::UIP_LISTVIEW();
        sheet->SetIdWord(idWord);
        sheet->scene = scene_;
        scene_->Elements().Append(sheet);
        scene_->DropTables();
        sheet->SetSheetFlag(ui::UIP_LISTVIEW::kTaggable, true);
        sheet->SetSheetFlag(ui::UIP_LISTVIEW::kSwappable, true);
        sheet->SetHeight(21 + 24 * 10);
        ui::UIP_PAGE* page = sheet->AddPage()->item;
        page->AddColumn();
        sheet->SetPage(page);
        // The row source must exist before its reference list can be fetched and filled.
        sheet->Rows().CreateRowSource(1);
        RefList* list = sheet->Rows().GetRefRows();
        // Room for 32 references; the tests here pass five at most.
        list->Allocate(32);
        for (const ObjectRef& r : rows) list->Add(r);
        // Taken from the row source after filling, so the sheet's item count agrees with the rows
        // it can read.
        sheet->SetItemCount(sheet->Rows().RowCount());
        return sheet;
    }

    UserManager* user_ = nullptr;
    Club* club_ = nullptr;
    ui::cUI_Scene* scene_ = nullptr;
    std::unique_ptr<ui::cUI_System> system_;
    bool engineStarted_ = false;
    // Holds its own address, which gives EngineOpen a non-null handle without a real window.
    void* window_ = &window_;
    std::ostringstream fails_;
};

// One choice: the row's object set up by `prepare`, the answer wanted and
// what must hold afterwards (an empty text when it does).
struct ActionCase {
    const char* what;
    std::int32_t code;
    // Runs before the snapshot and before the recorder exists, so what it hires, plants or posts
    // is not put down to the choice.
    std::function<ObjectRef()> prepare;
    // Besides being compared, a 0 here makes the loop demand that the snapshot is unchanged and
    // nothing was posted.
    std::int32_t answer;
    // Runs after the choice, even when the answer was wrong, so one run shows both kinds of
    // failure.
    std::function<std::string(const MessagePostRecorder&)> check;
};

// Results are joined with `+`, which evaluates all its operands. One failing check does not hide
// the next, and a check that reads through a pointer needs its own null test inside the condition.
std::string Expect(bool ok, const std::string& what) {
    return ok ? std::string() : what + "; ";
}

// The recorded attempts with the id about the subject.
std::int32_t Posts(const MessagePostRecorder& r, std::int32_t id, ObjectRef subject) {
    // Counts what went through the recorder, whereas InInbox counts what is in the inbox,
    // including planted messages. Cases that must prove a new post use this one.
    std::int32_t n = 0;
    for (const RecordedPost& p : r.Posts()) n += p.id == id && p.subject == subject ? 1 : 0;
    return n;
}

// Runs the case table in order on one world, with later cases building on earlier ones: the first
// puts the player on the shortlist and answers 1, the second takes him off and answers 999.
// Moving, removing or inserting a case can change what the following ones find.
TEST_F(ContextActionsTest, EveryCodeActsOnItsObjectAndAnswers) {
    if (HasFatalFailure()) return;
    Player* own = OwnPlayer(0);
    // Skip 1 gives the next outfield player after `own`, so the two are different people, as the
    // best and worst ratings below require.
    Player* star = OwnPlayer(0, 1);
    Player* keeper = OwnPlayer(4);
    Player* other = ForeignPlayer();
    Player* marked = ForeignPlayer(1);
    ASSERT_TRUE(own && star && keeper && other && marked);
    const ObjectRef p = own->GetRef(), s5 = star->GetRef(), k = keeper->GetRef(), o = other->GetRef(),
                    m = marked->GetRef();
    other->StoreTransferStatus(kStatusNormal);
    marked->StoreTransferStatus(kStatusNormal);
    // The star is the squad's best (rating 99), the own player its worst (1).
    star->SetStoredAttribute(Player::kAttributePotential, 127);
    // Both players get the same age factor, so the stored potential of 127 against 1 is what these
    // lines set differently.
    star->SetAgeFactor(255);
    own->SetStoredAttribute(Player::kAttributePotential, 1);
    own->SetAgeFactor(255);
    ASSERT_LT(Roster().CountMembers(ObjectType::kPlayer) + Roster().CountLoansIn(false), 32);
    GameClock& clock = world_->Clock();
    // Kept because the loan cases move the clock past the transfer window and then return to this
    // moment; the scout cases count 600 minutes on from it.
    const std::uint32_t today = clock.GetMinutes();
    Club* otherClub = refs::ToClub(other->GetClubRef());
    ASSERT_NE(otherClub, nullptr);
    // Saved because the two closed-window cases overwrite both clubs' leagues. The case with both
    // windows open puts them back, and later cases rely on that.
    const ObjectRef userLeague = club_->m_league, otherLeague = otherClub->m_league;

    // Filled in by the `prepare` steps of the cases. The lambdas capture by reference, so a case
    // further down sees the person hired further up; captured by value, these would still be null.
    ObjectRef scout, scout2, firstCoach, keeperCoach, youthCoach, physio;
    // Far enough down the list that the hires below take others.
    const ObjectRef freeCoach = Unemployed(world_->Coaches(), 10);
    ASSERT_FALSE(freeCoach.IsNull());
    const ObjectRef userRef = world_->Users().GetCurrentUserRef();
    // For cases that answer 0, where the loop's own comparison of the world and the posts is the
    // whole check.
    const auto none = [](const MessagePostRecorder&) { return std::string(); };

    const std::vector<ActionCase> cases = {
        // 1: the shortlist.
        {"shortlist, not listed", 1, [&] { return o; }, 1,
         [&](const MessagePostRecorder&) { return Expect(user_->FindInShortlist(o) != -1, "listed"); }},
        {"shortlist, listed", 1, [&] { return o; }, 999,
         [&](const MessagePostRecorder&) { return Expect(user_->FindInShortlist(o) == -1, "off the list"); }},
        // 2: a scout's report.
        {"scout report, no scout", 2, [&] { return o; }, 0, none},
        {"scout report, a free scout", 2,
         [&] {
             // This scout stays hired and serves the later cases of codes 2 and 23 to 25.
             scout = HireFrom(world_->Scouts());
             return o;
         },
         1,
         [&](const MessagePostRecorder& r) {
             // The scout is the subject and the player travels as an argument, so the three checks
             // follow him from the post to the second reference of the delivered message.
             return Expect(Posts(r, 372, scout) == 1, "372 about the scout") +
                    Expect(r.Last(372) && r.Last(372)->args.size() == 1, "the player attached") +
                    Expect(InInbox(372, scout, o) == 1, "the player as second reference");
         }},
        {"scout report, a kept report", 2,
         [&] {
             // Removes the 372 left by the previous case before a finished report on the same
             // player is stored.
             EmptyInbox();
             ScoutReport report;
             report.player = o;
             report.scout = scout;
             user_->AddScoutReport(&report);
             return o;
         },
         999,
         [&](const MessagePostRecorder& r) {
             // With a report already kept, the same code clears it and answers 999 instead of
             // sending the scout again.
             return Expect(user_->FindScoutReport(o) == nullptr, "report cleared") +
                    Expect(r.Count(372) == 0, "no scout sent");
         }},
        // 3: a loan approach, refused by either window.
        {"loan, the user's window closed", 3,
         [&] {
             // 30 * 1440 minutes is 30 days, so the clock stands a month after the summer window
             // has closed.
             clock.SetMinutes(clock.SummerWindowClose() + 30 * 1440);
             // Here the user's club has league 7 and the other club none; the next case swaps the
             // two. A refusal can thus be traced to one side at a time.
             club_->m_league = ObjectRef(7, userLeague.type);
             otherClub->m_league = ObjectRef();
             return o;
         },
         1,
         [&](const MessagePostRecorder&) {
             // The answer is 1 although the approach is refused, so the loan table is what tells
             // this case from a successful one.
             return Expect(world_->Loans().FindByPlayerAndClub(o, kUserClub) == nullptr, "no loan");
         }},
        {"loan, the player's window closed", 3,
         [&] {
             club_->m_league = ObjectRef();
             otherClub->m_league = ObjectRef(7, userLeague.type);
             // Taken off beforehand, so the shortlist check does not depend on what earlier cases
             // left there.
             user_->RemoveFromShortlist(o);
             return o;
         },
         1,
         [&](const MessagePostRecorder&) {
             return Expect(world_->Loans().FindByPlayerAndClub(o, kUserClub) == nullptr, "no loan") +
                    Expect(user_->FindInShortlist(o) == -1, "not shortlisted");
         }},
        {"loan, both windows open", 3,
         [&] {
             // Clock and leagues go back to their saved values, which opens both windows for this
             // case and keeps the later cases clear of the changes.
             clock.SetMinutes(today);
             club_->m_league = userLeague;
             otherClub->m_league = otherLeague;
             return o;
         },
         1,
         [&](const MessagePostRecorder&) {
             return Expect(world_->Loans().FindByPlayerAndClub(o, kUserClub) != nullptr, "a loan") +
                    Expect(user_->FindInShortlist(o) != -1, "shortlisted");
         }},
        // 4 and 5: bids.
        {"marked bid, not marked", 4, [&] { return m; }, 1,
         [&](const MessagePostRecorder&) {
             // The player's status is normal, so code 4 answers 1 yet neither bids nor shortlists.
             // The next case changes just the status and gets both.
             return Expect(world_->Transfers().FindByPlayer(m) == nullptr, "no bid") +
                    Expect(user_->FindInShortlist(m) == -1, "not shortlisted");
         }},
        {"marked bid, contract ending", 4,
         [&] {
             marked->StoreTransferStatus(kStatusContractEnding);
             return m;
         },
         1,
         [&](const MessagePostRecorder&) {
             // The lowest bit of the record flags separates the two kinds of bid: set after code
             // 4, clear after code 5.
             const TransferRecord* bid = world_->Transfers().FindByPlayer(m);
             return Expect(bid && (bid->GetRecordFlags() & 1u) != 0, "a flagged bid") +
                    Expect(bid && bid->GetBuyer() == kUserClub, "the user's club buys") +
                    Expect(user_->FindInShortlist(m) != -1, "shortlisted");
         }},
        {"plain bid", 5,
         [&] {
             // The transfer records start afresh and the player leaves the shortlist, where the
             // loan case had put him, so the bid itself must bring about both results.
             world_->Transfers().NewGame();
             user_->RemoveFromShortlist(o);
             return o;
         },
         1,
         [&](const MessagePostRecorder&) {
             const TransferRecord* bid = world_->Transfers().FindByPlayer(o);
             return Expect(bid && (bid->GetRecordFlags() & 1u) == 0, "an unflagged bid") +
                    Expect(bid && bid->GetBuyer() == kUserClub, "the user's club buys") +
                    Expect(user_->FindInShortlist(o) != -1, "shortlisted");
         }},
        // 6: the transfer list.
        {"list, asked to go on the list (64)", 6,
         [&] {
             world_->Transfers().NewGame();
             star->StoreTransferStatus(kStatusListedPlayingTime);
             return s5;
         },
         1,
         [&](const MessagePostRecorder& r) {
             // Choosing the row on a player with this status answers 1 but neither toggles his
             // status nor posts anything.
             return Expect(star->GetTransferStatus() == kStatusListedPlayingTime, "status kept") +
                    Expect(r.Posts().empty(), "nothing posted");
         }},
        {"list, a star goes on the list", 6,
         [&] {
             star->StoreTransferStatus(kStatusNormal);
             // Two messages are planted for the choice to remove. The 364 has the player as its
             // subject, the 256 has him as its second reference, so both ways of finding him are
             // covered.
             Plant(364, s5);
             Plant(256, kNewsSender, s5);
             return s5;
         },
         1,
         [&](const MessagePostRecorder& r) {
             return Expect(star->GetTransferStatus() == kStatusListedByClub, "status 16") +
                    Expect(Posts(r, 367, s5) == 1, "367 about him") +
                    Expect(InInbox(364, s5) == 0, "364 gone") +
                    Expect(InInbox(256, ObjectRef(), s5) == 0, "256 gone");
         }},
        {"list, off the list", 6, [&] { return s5; }, 1,
         [&](const MessagePostRecorder& r) {
             const RecordedPost* news = r.Last(256);
             // The same code toggles back: 16 returns to 1, the 367 goes and one 256 is posted. A
             // swapped toggle would fail on the status alone.
             return Expect(star->GetTransferStatus() == kStatusNormal, "status 1") +
                    Expect(r.Count(256) == 1 && news && news->subject == kNewsSender, "256 from the news") +
                    Expect(news && news->args.size() == 1, "the player attached") +
                    Expect(InInbox(256, kNewsSender, s5) == 1, "the player as second reference") +
                    Expect(InInbox(367, s5) == 0, "367 gone");
         }},
        {"list, on again", 6, [&] { return s5; }, 1,
         [&](const MessagePostRecorder&) { return Expect(InInbox(256, ObjectRef(), s5) == 0, "256 gone"); }},
        {"list, off again with the news kept", 6,
         [&] {
             // With a 256 about him already in the inbox, taking him off the list must change his
             // status without posting another.
             Plant(256, kNewsSender, s5);
             return s5;
         },
         1,
         [&](const MessagePostRecorder& r) {
             return Expect(star->GetTransferStatus() == kStatusNormal, "status 1") +
                    Expect(r.Count(256) == 0, "256 not posted twice");
         }},
        {"list, the squad's worst", 6, [&] { return p; }, 1,
         [&](const MessagePostRecorder& r) {
             // He goes on the list like the star, but the squad's lowest-rated player gives no
             // cause for a 367.
             return Expect(own->GetTransferStatus() == kStatusListedByClub, "status 16") +
                    Expect(r.Count(367) == 0, "no 367");
         }},
        {"list, an unsettled star", 6,
         [&] {
             // The rating is still the squad's best, so it is the unsettled status that keeps the
             // 367 from being posted.
             star->StoreTransferStatus(kStatusUnsettledOther);
             return s5;
         },
         1, [&](const MessagePostRecorder& r) { return Expect(r.Count(367) == 0, "no 367"); }},
        // 7: the loan list.
        {"loan list, on", 7,
         [&] {
             // Undoes the status left by the previous case, as the loan list is expected to start
             // from normal here and return to it in the next case.
             star->StoreTransferStatus(kStatusNormal);
             return s5;
         },
         1,
         [&](const MessagePostRecorder&) {
             return Expect(star->GetTransferStatus() == kStatusLoanListedByClub, "status 256");
         }},
        {"loan list, off", 7, [&] { return s5; }, 1,
         [&](const MessagePostRecorder&) {
             return Expect(star->GetTransferStatus() == kStatusNormal, "status 1");
         }},
        // 8, 9, 11, 12: messages about a player.
        {"enquiry", 8, [&] { return p; }, 1,
         [&](const MessagePostRecorder& r) { return Expect(Posts(r, 361, p) == 1, "361 about him"); }},
        {"transfer news", 9, [&] { return p; }, 1,
         [&](const MessagePostRecorder& r) { return Expect(Posts(r, 344, p) == 1, "344 about him"); }},
        {"offered around", 11, [&] { return p; }, 1,
         [&](const MessagePostRecorder& r) {
             // The choice is made on a player, but the message has the chairman as its subject, so
             // searching by the player would find nothing.
             return Expect(Posts(r, 292, kChairman) == 1, "292 about the chairman");
         }},
        {"scouts' note", 12, [&] { return p; }, 1,
         [&](const MessagePostRecorder& r) {
             // Only the type of the subject is checked, so whichever object of type 34 sends the
             // note is accepted.
             return Expect(r.Count(428) == 1 && r.Last(428)->subject.type == 34, "428 from the scouts");
         }},
        // 10: a coach's report.
        {"coach report, no coach", 10, [&] { return p; }, 0, none},
        {"coach report on a goalkeeper, no goalkeeping coach", 10,
         [&] {
             // The first coach the club gets. He is the one who must report here, since no
             // goalkeeping coach has been hired yet.
             firstCoach = HireFrom(world_->Coaches(), Coach::kFirstTeam);
             return k;
         },
         1,
         [&](const MessagePostRecorder& r) {
             return Expect(Posts(r, 1159, firstCoach) == 1, "1159 by the first-team coach") +
                    Expect(InInbox(1159, firstCoach, k) == 1, "the player as second reference");
         }},
        {"coach report on a goalkeeper", 10,
         [&] {
             // Now both coaches are employed, and the report on the goalkeeper has to come from
             // the specialist.
             keeperCoach = HireFrom(world_->Coaches(), Coach::kGoalkeeping);
             CoachAssessment kept;
             kept.player = k;
             kept.coach = firstCoach;
             // An assessment kept from the other coach does not stop the request: it is cleared
             // and the new one is still asked for with answer 1. A kept scout's report behaves
             // differently, ending the matter with 999.
             user_->AddCoachAssessment(&kept);
             return k;
         },
         1,
         [&](const MessagePostRecorder& r) {
             return Expect(Posts(r, 1159, keeperCoach) == 1, "1159 by the goalkeeping coach") +
                    Expect(user_->FindCoachReport(k) == nullptr, "the kept assessment cleared");
         }},
        {"coach report on an outfield player", 10, [&] { return p; }, 1,
         [&](const MessagePostRecorder& r) { return Expect(Posts(r, 1154, firstCoach) == 1, "1154"); }},
        // 13 to 16: the board.
        {"board 1099", 13, [&] { return kChairman; }, 1,
         [&](const MessagePostRecorder& r) { return Expect(Posts(r, 1099, kChairman) == 1, "1099"); }},
        {"board 1096", 14, [&] { return kChairman; }, 1,
         [&](const MessagePostRecorder& r) { return Expect(Posts(r, 1096, kChairman) == 1, "1096"); }},
        {"board appeal", 15, [&] { return kChairman; }, 1,
         [&](const MessagePostRecorder& r) {
             // Which of the three is sent is left open. A sum of exactly 1 rules out none at all
             // as well as two at once.
             return Expect(
                 Posts(r, 2264, kChairman) + Posts(r, 2266, kChairman) + Posts(r, 2268, kChairman) == 1,
                 "one of 2264, 2266, 2268");
         }},
        {"board 54", 16, [&] { return kChairman; }, 1,
         [&](const MessagePostRecorder& r) {
             return Expect(Posts(r, 54, kChairman) == 1, "54") +
                    Expect(InInbox(54, kChairman, userRef) == 1, "the user as second reference");
         }},
        // 20 to 22: staff.
        {"approach", 20,
         [&] {
             // The role is fixed so that the case does not depend on the one the sample data gives
             // this coach. He is not hired: the approach is made to someone without a club.
             refs::ToCoach(freeCoach)->role = Coach::kYouth;
             return freeCoach;
         },
         999, [&](const MessagePostRecorder& r) { return Expect(Posts(r, 10, freeCoach) == 1, "10"); }},
        {"staff message", 21,
         [&] {
             physio = HireFrom(world_->Physios());
             return physio;
         },
         1, [&](const MessagePostRecorder& r) { return Expect(Posts(r, 395, physio) == 1, "395"); }},
        {"departure notice", 22, [&] { return physio; }, 1,
         [&](const MessagePostRecorder& r) { return Expect(Posts(r, 2321, physio) == 1, "2321"); }},
        // 23 to 25: scouts.
        {"search", 23, [&] { return scout; }, 1,
         [&](const MessagePostRecorder& r) { return Expect(Posts(r, 377, scout) == 1, "377"); }},
        {"club watch", 24, [&] { return scout; }, 1,
         [&](const MessagePostRecorder& r) { return Expect(Posts(r, 380, scout) == 1, "380"); }},
        {"standing assignment on", 25,
         [&] {
             // Ten hours after the saved time, so a start of `today` or 0 would be noticed in the
             // check.
             clock.SetMinutes(today + 600);
             return scout;
         },
         1,
         [&](const MessagePostRecorder&) {
             const Scout* s = refs::ToScout(scout);
             return Expect(s->state == 6 && s->start == today + 600, "state 6 from now");
         }},
        {"standing assignment off", 25,
         [&] {
             // The second scout has a 1144 of his own, which shows that just the chosen scout's
             // messages are removed.
             scout2 = HireFrom(world_->Scouts());
             Scout* s = refs::ToScout(scout);
             // Ages 20 to 30 and a club differ from the values that the check wants, 16 to 38 and
             // no club, so a field that was not reset would show.
             s->minAge = 20;
             s->maxAge = 30;
             s->club = kUserClub;
             Plant(1144, scout);
             Plant(1144, scout);
             Plant(1144, scout2);
             return scout;
         },
         1,
         [&](const MessagePostRecorder&) {
             const Scout* s = refs::ToScout(scout);
             return Expect(s->state == 0 && s->minAge == 16 && s->maxAge == 38 && s->start == 0 &&
                               s->club.IsNull(),
                           "cleared") +
                    Expect(InInbox(1144, scout) == 0 && InInbox(1144, scout2) == 1, "his 1144 gone");
         }},
        // 26 and 27: coaches.
        {"auto-training off", 26,
         [&] {
             youthCoach = HireFrom(world_->Coaches(), Coach::kYouth);
             // Emptying the schedule makes the filling visible. This case must leave it empty, and
             // the next one must put sessions in.
             for (std::int32_t d = 0; d < TrainingSchedule::kDays; ++d)
                 for (std::int32_t t = 0; t < TrainingSchedule::kSlots; ++t)
                     user_->schedule.SetSession(d, t, 0);
             return firstCoach;
         },
         1,
         [&](const MessagePostRecorder&) {
             // The first choice turns planning off, so the flag has to be set when this case
             // begins.
             return Expect(!user_->schedule.CoachPlans(), "flag clear") +
                    Expect(user_->schedule.GetSession(0, 0) == 0, "the schedule left alone");
         }},
        {"auto-training on", 26, [&] { return firstCoach; }, 1,
         [&](const MessagePostRecorder&) {
             // One filled session is enough; what the coach plans is not tied to particular
             // values.
             std::int32_t filled = 0;
             for (std::int32_t d = 0; d < TrainingSchedule::kDays; ++d)
                 for (std::int32_t t = 0; t < TrainingSchedule::kSlots; ++t)
                     filled += user_->schedule.GetSession(d, t) != 0 ? 1 : 0;
             return Expect(user_->schedule.CoachPlans(), "flag set") +
                    Expect(filled > 0, "the schedule filled");
         }},
        {"auto-training, the youth coach", 26, [&] { return youthCoach; }, 0, none},
        {"youth report", 27, [&] { return youthCoach; }, 1,
         [&](const MessagePostRecorder& r) { return Expect(Posts(r, 1138, youthCoach) == 1, "1138"); }},
        {"youth report, the first-team coach", 27, [&] { return firstCoach; }, 0, none},
    };
    // Each case prepares, starts a recorder, takes a snapshot, chooses and then checks, in that
    // order. Failures are collected, so a broken case does not hide those after it, though later
    // ones may fail in its wake.
    for (const ActionCase& c : cases) {
        const ObjectRef object = c.prepare();
        MessagePostRecorder recorder;
        const Snapshot before = Take();
        const std::int32_t answer = Choose(c.code, object);
        if (answer != c.answer) fails_ << c.what << ": answer " << answer << " (want " << c.answer << ")\n";
        if (c.answer == 0) {
            if (!(Take() == before)) fails_ << c.what << ": a refusal changed the world\n";
            if (!recorder.Posts().empty()) fails_ << c.what << ": a refusal posted\n";
        }
        const std::string check = c.check(recorder);
        if (!check.empty()) fails_ << c.what << " (" << RefText(object) << "): " << check << "\n";
    }
    EXPECT_EQ(fails_.str(), "");
}

// Objects that fail the codes' checks, disabled rows and codes outside
// 1..29: each answers 0 and changes nothing.
TEST_F(ContextActionsTest, RefusedChoicesAnswerZeroAndChangeNothing) {
    if (HasFatalFailure()) return;
    Player* own = OwnPlayer(0);
    Player* other = ForeignPlayer();
    ASSERT_TRUE(own && other);
    const ObjectRef scout = HireFrom(world_->Scouts());
    const ObjectRef first = HireFrom(world_->Coaches(), Coach::kFirstTeam);
    const ObjectRef youth = HireFrom(world_->Coaches(), Coach::kYouth);
    const ObjectRef physio = HireFrom(world_->Physios());
    ASSERT_TRUE(!scout.IsNull() && !first.IsNull() && !youth.IsNull() && !physio.IsNull());
    // The scout's assignment, his planted 1144 and the shortlist entry below are things that codes
    // 25 and 1 would undo. If a refused choice acted after all, it would have something to change.
    refs::ToScout(scout)->state = Scout::kStanding;
    Plant(1144, scout);
    user_->AddToShortlist(other->GetRef());
    // With the tactics sheet present, codes 28 and 29 must refuse because of the object and cannot
    // do so for want of a sheet.
    ui::UIP_LISTVIEW* sheet = AddSheet(kTacticsSheet, {own->GetRef()});
    (void)sheet;

    // References of the right type whose index has no object behind it, so a check of the type
    // alone would let them through.
    const ObjectRef missingPlayer(60000, ObjectType::kPlayer), missingScout(60000, ObjectType::kScout),
        missingCoach(60000, ObjectType::kCoach), missingPhysio(60000, ObjectType::kPhysio),
        notLive(60000, ObjectType::kFixture), emptyChairman(0, ObjectType::kChairman);
    // A fitting object for each code 1..29.
    const std::array<ObjectRef, 29> fits = {
        other->GetRef(), other->GetRef(), other->GetRef(), other->GetRef(), other->GetRef(), own->GetRef(),
        own->GetRef(),   own->GetRef(),   own->GetRef(),   own->GetRef(),   own->GetRef(),   own->GetRef(),
        kChairman,       kChairman,       kChairman,       kChairman,       notLive,         notLive,
        notLive,         physio,          physio,          physio,          scout,           scout,
        scout,           first,           youth,           own->GetRef(),   own->GetRef()};
    struct Refusal {
        std::int32_t code;
        ObjectRef object;
    };
    std::vector<Refusal> refusals;
    // A club fits none of the 29 codes, so this round covers a wrong type for each of them.
    for (std::int32_t code = 1; code <= 29; ++code) refusals.push_back({code, kUserClub});
    for (std::int32_t code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 28, 29})
        refusals.push_back({code, missingPlayer});
    for (std::int32_t code : {13, 14, 15, 16}) refusals.push_back({code, emptyChairman});
    for (std::int32_t code : {17, 18, 19}) refusals.push_back({code, notLive});
    for (std::int32_t code : {20, 21, 22}) refusals.push_back({code, missingPhysio});
    for (std::int32_t code : {23, 24, 25}) refusals.push_back({code, missingScout});
    for (std::int32_t code : {26, 27}) refusals.push_back({code, missingCoach});
    // These coaches exist and are employed, but have each other's code: 26 wants the first-team
    // coach, 27 the youth coach.
    refusals.push_back({26, youth});
    refusals.push_back({27, first});
    refusals.push_back({20, kChairman});

    for (const Refusal& r : refusals) {
        // A new recorder and snapshot for each refusal tie a stray change or post to the code that
        // caused it.
        MessagePostRecorder recorder;
        const Snapshot before = Take();
        const std::int32_t answer = Choose(r.code, r.object);
        if (answer != 0)
            fails_ << "code " << r.code << " on " << RefText(r.object) << ": answer " << answer << "\n";
        if (!(Take() == before)) fails_ << "code " << r.code << " on " << RefText(r.object) << ": changed\n";
        if (!recorder.Posts().empty())
            fails_ << "code " << r.code << " on " << RefText(r.object) << ": posted\n";
    }
    // Disabled rows, whatever they carry, and codes outside the table.
    cUI_TreeMenu menu;
    // One row is reused for the disabled and unknown codes. RunItemAction is called on it
    // directly, so the row itself must refuse, without OnAccept in between.
    menu.SetItems(nullptr, 1);
    cUI_TreeItem& row = *menu.Item(0);
    for (std::int32_t code = 1; code <= 29; ++code) {
        MessagePostRecorder recorder;
        const Snapshot before = Take();
        // Codes start at 1 and the array at 0: code 20 takes fits[19], a physio. The object would
        // suit the code, so the `false` at the end is what has to cause the refusal.
        frontend::SetAction(row, code, 0, fits[static_cast<std::size_t>(code - 1)], false);
        if (menu.RunItemAction(row) != 0) fails_ << "disabled code " << code << " answered\n";
        if (!(Take() == before) || !recorder.Posts().empty())
            fails_ << "disabled code " << code << " acted\n";
    }
    // 0 and 30 lie just outside the table on either side. The object is a real player and the row
    // is enabled, leaving the code as the reason to refuse.
    for (std::int32_t code : {-1, 0, 30, 999}) {
        frontend::SetAction(row, code, 0, other->GetRef(), true);
        const Snapshot before = Take();
        if (menu.RunItemAction(row) != 0) fails_ << "code " << code << " answered\n";
        if (!(Take() == before)) fails_ << "code " << code << " acted\n";
    }
    EXPECT_EQ(fails_.str(), "");
}

// Stands in for a running world step and is switched by the test. It outlives the test, so it has
// to be false again when the test ends.
bool g_stepRunning = false;
bool StepRunning() {
    return g_stepRunning;
}

// A spreadsheet that opened the menu reads its rows again after a 999 and
// not after a 1; a row chosen while a world step runs acts, in the order
// chosen, once the step has ended, and a 999 then still reaches the sheet.
TEST_F(ContextActionsTest, TheOpeningSheetRereadsAndAStepDefersTheChoice) {
    if (HasFatalFailure()) return;
    Player* other = ForeignPlayer();
    ASSERT_NE(other, nullptr);
    const ObjectRef o = other->GetRef();
    // Any sheet id will do here: the re-reading concerns the sheet that opened the menu, not the
    // tactics sheet.
    ui::UIP_LISTVIEW* sheet = AddSheet(ui::MakeIdWord(ui::kKindSpreadSheet, 5), {o});
    // The sheet's context menu on the player: row 0 is the shortlist toggle.
    auto choose = [&] {
        // Cleared before each choice, so the flag found afterwards was set since then.
        sheet->SetFlagA(ui::flag_a::kDataDirty, false);
        sheet->OnContextAction(false, 0.0f);
        // -1 for no menu and -2 for one that stays open cannot be mistaken for the real answers 0,
        // 1 and 999.
        if (!sheet->GetContextMenu()) return -1;
        const std::int32_t answer = sheet->OnAccept(false, 0.0f);
        if (sheet->GetContextMenu()) return -2;
        return answer;
    };
    EXPECT_EQ(choose(), 1);
    EXPECT_NE(user_->FindInShortlist(o), -1);
    EXPECT_FALSE(sheet->FlagA(ui::flag_a::kDataDirty));
    // The second toggle removes the player. Its 999 is what marks the sheet's data as dirty; the 1
    // before it left the flag alone.
    EXPECT_EQ(choose(), 999);
    EXPECT_EQ(user_->FindInShortlist(o), -1);
    EXPECT_TRUE(sheet->FlagA(ui::flag_a::kDataDirty));

    // While a step runs: the menu closes, nothing changes until it ends.
    user_->AddToShortlist(o);
    // The player is on the shortlist at this point, so the deferred choice is a removal, the kind
    // that ends in 999.
    g_stepRunning = true;
    ui::SetWorldStepSource(StepRunning);
    // A queued choice answers 1 at once. The 999 of the removal is not known until the row has
    // run, which is why the sheet has to be reached later.
    EXPECT_EQ(choose(), 1);
    EXPECT_EQ(ui::QueuedContextActionCount(), 1);
    EXPECT_NE(user_->FindInShortlist(o), -1);
    // An update during the step must leave the queue alone: the count stays 1 and the player stays
    // listed.
    system_->Flow().Menus().Update();
    EXPECT_EQ(ui::QueuedContextActionCount(), 1);
    EXPECT_NE(user_->FindInShortlist(o), -1);
    EXPECT_FALSE(sheet->FlagA(ui::flag_a::kDataDirty));
    g_stepRunning = false;
    // The same call runs the queue once the step source reports false, and the sheet is then
    // marked dirty.
    system_->Flow().Menus().Update();
    EXPECT_EQ(ui::QueuedContextActionCount(), 0);
    EXPECT_EQ(user_->FindInShortlist(o), -1);
    EXPECT_TRUE(sheet->FlagA(ui::flag_a::kDataDirty));

    // Two choices during one step act in their order (added, then
    // removed); the second one's 999 reaches the sheet.
    g_stepRunning = true;
    // He is off the list here, so the first queued toggle adds him and the second removes him.
    EXPECT_EQ(choose(), 1);
    EXPECT_EQ(choose(), 1);
    EXPECT_EQ(ui::QueuedContextActionCount(), 2);
    g_stepRunning = false;
    sheet->SetFlagA(ui::flag_a::kDataDirty, false);
    // A choice made once the step has ended waits for none: the queued rows
    // act first.
    EXPECT_EQ(choose(), 1);
    EXPECT_EQ(ui::QueuedContextActionCount(), 0);
    // Three toggles starting from off the list: added and removed by the queue, then added by the
    // latest choice, which explains its answer of 1 and his being listed now.
    EXPECT_NE(user_->FindInShortlist(o), -1);

    // The sheet goes before the step ends: the row still acts.
    g_stepRunning = true;
    EXPECT_EQ(choose(), 1);
    // From here on `sheet` must not be used, nor `choose`, which works on it. The queued row has
    // to manage with its own code and object.
    scene_->Elements().Clear();
    scene_->DropTables();
    g_stepRunning = false;
    // Runs the queue directly and answers the number of rows run, here 1. The player was listed,
    // so he is now off.
    EXPECT_EQ(ui::RunQueuedContextActions(), 1);
    EXPECT_EQ(user_->FindInShortlist(o), -1);
}

// Codes 28 and 29 on the current scene's tactics sheet: the cursor row
// marked, unmarked on a second choice, and the mark cleared; without the
// sheet both refuse.
TEST_F(ContextActionsTest, TheTacticsSheetsSwapMarkFollowsCodes28And29) {
    if (HasFatalFailure()) return;
    std::vector<ObjectRef> squad;
    // Five different outfield players, since each call passes over the ones found before it. The
    // sheet needs more than three rows for a cursor at row 2 to lie inside it.
    for (std::int32_t i = 0; i < 5; ++i) {
        Player* player = OwnPlayer(0, i);
        ASSERT_NE(player, nullptr);
        squad.push_back(player->GetRef());
    }
    const ObjectRef p = squad[0];
    // No sheet has been added yet, so both codes refuse although the player is valid.
    EXPECT_EQ(Choose(28, p), 0);
    EXPECT_EQ(Choose(29, p), 0);
    ui::UIP_LISTVIEW* sheet = AddSheet(kTacticsSheet, squad);
    // The player chosen below is in row 0, while the cursor is at row 2. The mark is expected at
    // 2, which shows that it follows the cursor and not the object.
    sheet->SetCursorRow(2);
    ui::cUI_RowSourceHolder& rows = sheet->Rows();
    EXPECT_EQ(Choose(28, p), 1);
    EXPECT_EQ(sheet->GetSwapMarkRow(), 2);
    // GetMark's argument does not name a row here. While the swap mark stands, marks 1 and 2 hold
    // row 2 and mark 0 holds -1; without it, mark 0 holds row 2 and the other two hold -1.
    EXPECT_EQ(rows.GetMark(1), 2);
    EXPECT_EQ(rows.GetMark(2), 2);
    EXPECT_EQ(Choose(28, p), 1);
    EXPECT_EQ(sheet->GetSwapMarkRow(), -1);
    EXPECT_EQ(rows.GetMark(0), 2);
    // Marks the row a third time, so that code 29 below has a mark to clear.
    EXPECT_EQ(Choose(28, p), 1);
    EXPECT_EQ(rows.GetMark(0), -1);
    // Cleared by hand so that the last check of this part can show code 29 setting it again.
    sheet->SetFlagA(ui::flag_a::kDataPresent, false);
    EXPECT_EQ(Choose(29, p), 1);
    EXPECT_EQ(sheet->GetSwapMarkRow(), -1);
    EXPECT_EQ(rows.GetMark(0), 2);
    EXPECT_EQ(rows.GetMark(1), -1);
    EXPECT_EQ(rows.GetMark(2), -1);
    EXPECT_TRUE(sheet->FlagA(ui::flag_a::kDataPresent));
    // Another id, or the id on another kind, is not the tactics sheet.
    sheet->SetIdWord(ui::MakeIdWord(ui::kKindSpreadSheet, 272334));
    // The number differs by one with the kind unchanged; the next pair keeps the number and
    // changes the kind. Either difference is enough for a refusal.
    EXPECT_EQ(Choose(28, p), 0);
    sheet->SetIdWord(ui::MakeIdWord(ui::kKindTreeMenu, 272333));
    EXPECT_EQ(Choose(29, p), 0);
    EXPECT_EQ(fails_.str(), "");
}

// A fixture of the user's club that can be watched and both sides can
// field, set up as the live match: the days are played until one comes.
Fixture* SetUpWatchedFixture(GameWorld& world) {
    // Each day it tries the club's listed fixtures in turn and returns the first that both sides
    // can field, leaving it set up in the live match. If none fits, the world is played one day
    // on. Null means no fixture system or no match in 80 days.
    FixtureSystem* system = CurrentFixtureSystem();
    if (!system) return nullptr;
    LiveMatch& live = world.GetLiveMatch();
    for (std::int32_t day = 0; day < 80; ++day) {
        RefList listed;
        FixtureFilter filter;
        filter.out = &listed;
        filter.club = ObjectRef(1, ObjectType::kClub);
        system->ListFixtures(filter);
        for (std::int32_t i = 0; i < listed.Count(); ++i) {
            Fixture* candidate = refs::ToFixture(*listed.At(i));
            // A fixture that the live match does not accept is passed over before its sides are
            // read.
            if (!live.SetupFixture(candidate)) continue;
            for (MatchSide* side : {&live.Home(), &live.Away()}) {
                for (int k = 0; k < MatchSide::kPlayers; ++k) {
                    // Clears the injuries of both line-ups, so an injured player does not cost the
                    // fixture its availability check. A place without a player gives null and is
                    // skipped.
                    if (Player* p = refs::ToPlayer(side->Player(k).player)) p->GetInjury() = Injury{};
                }
            }
            if (live.Home().CheckAvailability() == 1 && live.Away().CheckAvailability() == 1)
                return candidate;
        }
        // Sets the target 1440 minutes, one day, ahead. The worker then runs until the target
        // reads 0, with at most 8 ticks, so a day that does not finish cannot hang the test.
        world.Clock().SetTarget(world.Clock().GetMinutes() + 1440);
        for (int run = 0; run < 8 && world.Clock().GetTarget() != 0; ++run) world.WorkerTick();
    }
    return nullptr;
}

// The live fixture's rows on a bound watched-match page: skip (17), the
// continue row (18) through the phases and play states, and 19, which
// changes nothing. A match kicked off from the menu is not kicked off again
// by the page's own continue.
TEST_F(ContextActionsTest, TheLiveFixturesRowsSteerTheWatchedMatch) {
    if (HasFatalFailure()) return;
    Fixture* fixture = SetUpWatchedFixture(*world_);
    ASSERT_NE(fixture, nullptr) << "no fixture to watch in 80 days";
    const ObjectRef f = fixture->GetRef();
    LiveMatch& live = world_->GetLiveMatch();
    frontend::MatchViewState& view = frontend::MatchView;
    // Both options are global; TearDown puts the defaults back.
    frontend::Options().matchAlerts = 0;
    frontend::Options().matchReactions = 0;
    // The match scene: the page's element and "MASTER" with its event 411.
    ASSERT_EQ(frontend::RegisterMenuCallbacks(), 1);
    auto add = [&](const char* name, std::uint32_t id) {
        auto* e = new ui::cUI_Poly();
        e->SetIdWord(ui::MakeIdWord(ui::kKindPoly, id));
        e->SetName(name);
        e->scene = scene_;
        // Made visible by hand, as these elements are built in code and not loaded with a menu.
        e->SetShown(true);
        scene_->Elements().Append(e);
        return e;
    };
    ui::cUI_Element* master = add("MASTER", 1);
    auto* onUser11 = new ui::cUI_Event();
    onUser11->triggerCode = 411;
    ASSERT_EQ(master->EnsureEventSystem().AddEvent(onUser11, master), 1);
    ui::cUI_Element* page = add("page", 2);
    page->SetCallbackName("Match");
    // The page finds its match through the flow node's context, so this must be set before the
    // callback is first called.
    scene_->flowNode->context = f;
    const ui::MenuCallback callback = ui::cUI_MenuCallbackTable::Instance().Find("Match");
    ASSERT_NE(callback, nullptr);
    // Called with 0 to bind the page and look up "MASTER"; the later calls with 1 play its frames.
    ASSERT_EQ(callback(page, 0), 1);
    ASSERT_EQ(frontend::MatchViewMaster(), master);

    // Play state as the screen shows it, set for each choice.
    auto choose = [&](std::int32_t code, std::int32_t state) {
        // The play state is written straight into the live match, so a choice meets the state
        // named in the call whatever the match has reached. Simulating is switched on for the
        // choice alone.
        live.Live().phase = state;
        SetSimulating(true);
        const std::int32_t answer = Choose(code, f);
        SetSimulating(false);
        return answer;
    };
    // 19: nothing.
    const frontend::MatchViewState before = view;
    // Code 19 is accepted with 1, unlike a refusal, yet mode, running flag and kick-off mark keep
    // their values.
    EXPECT_EQ(choose(19, 1), 1);
    EXPECT_EQ(live.ScreenMode(), LiveMatch::kScreenNotStarted);
    EXPECT_EQ(view.m_running, before.m_running);
    EXPECT_EQ(view.m_kickoff_done, 0);

    // 18 at the kick-off (play state 1): the match kicks off.
    view.m_paused = 1;
    EXPECT_EQ(choose(18, 1), 1);
    EXPECT_EQ(live.ScreenMode(), LiveMatch::kScreenPlaying);
    // This mark is what later choices at play state 1 go by to tell a match already under way from
    // one still to begin.
    EXPECT_EQ(view.m_kickoff_done, 1);
    EXPECT_EQ(view.m_running, 1);
    EXPECT_EQ(view.m_paused, 0);
    // The page plays it until its first event.
    for (int frames = 0; live.EventCount() == 0 && frames < 20000; ++frames) callback(page, 1);
    // The frame loop gives up after 20000 frames, so a match without events fails here and does
    // not run on for ever. The later checks need at least one event to notice a lost list.
    ASSERT_GT(live.EventCount(), 0);
    // The count to compare with later: a second kick-off would begin the event list again.
    const std::int32_t events = live.EventCount();

    // Running (phase 8): each choice pauses or plays on.
    live.SetMode(LiveMatch::kScreenPlaying);
    view.m_running = 1;
    // Two choices in a row go from running to paused and back, with `m_running` and `m_paused`
    // opposite each time. No frame is played between them, so the event count must stay the same.
    EXPECT_EQ(choose(18, 5), 1);
    EXPECT_EQ(view.m_running, 0);
    EXPECT_EQ(view.m_paused, 1);
    EXPECT_EQ(choose(18, 5), 1);
    EXPECT_EQ(view.m_running, 1);
    EXPECT_EQ(view.m_paused, 0);
    EXPECT_EQ(live.EventCount(), events);

    // Play state 1 again, off the running phase: the second choice
    // concludes (the mode saved when the pause was wanted comes back), it
    // does not kick off again.
    live.SetMode(LiveMatch::kScreenPauseWanted);
    // The order matters: asking for the pause saves the playing phase, and half-time then replaces
    // the phase in force. The choice must bring back the saved one.
    live.SetMode(LiveMatch::kScreenHalfTime);
    view.m_paused = 1;
    view.m_running = 0;
    EXPECT_EQ(choose(18, 1), 1);
    EXPECT_EQ(live.ScreenMode(), LiveMatch::kScreenPlaying);
    EXPECT_EQ(view.m_running, 1);
    EXPECT_EQ(view.m_paused, 0);
    EXPECT_EQ(live.EventCount(), events);

    // The page's own continue off the running phase finds the match kicked
    // off: the event list stays.
    live.SetMode(LiveMatch::kScreenHalfTime);
    // Acts as the page's own button: the next frame callback picks up the flag, without the menu.
    view.m_continue_pressed = 1;
    callback(page, 1);
    // That frame may play on and add events, so the count may grow; a smaller one would mean a new
    // kick-off.
    EXPECT_GE(live.EventCount(), events);
    EXPECT_EQ(view.m_kickoff_done, 1);

    // Stopped (phase 10), not skipping: the match resumes.
    live.SetMode(LiveMatch::kScreenPlaying);
    live.SetMode(LiveMatch::kScreenPauseWanted);
    // Goes from playing through the wanted pause to the stop, so the phase saved on the way is the
    // playing one, and resuming has that to return to.
    live.SetMode(LiveMatch::kScreenPaused);
    view.m_running = 0;
    view.m_paused = 1;
    EXPECT_EQ(choose(18, 5), 1);
    EXPECT_EQ(live.ScreenMode(), LiveMatch::kScreenPlaying);
    EXPECT_EQ(view.m_running, 1);
    EXPECT_EQ(view.m_paused, 0);

    // Stopped while skipping, in play: nothing.
    live.SetMode(LiveMatch::kScreenPaused);
    view.m_skipping = 1;
    view.m_running = 0;
    // Accepted with 1, but the phase and the running flag stay as they were; with `m_skipping` at
    // 0 the same choice resumed the match just above.
    EXPECT_EQ(choose(18, 5), 1);
    EXPECT_EQ(live.ScreenMode(), LiveMatch::kScreenPaused);
    EXPECT_EQ(view.m_running, 0);
    view.m_skipping = 0;

    // Half-time (play state 7, phase 3).
    live.SetMode(3);
    view.m_paused = 1;
    view.m_running = 0;
    // Play state 7 marks the half-time menu as done and sets the match running, as well as ending
    // the pause.
    EXPECT_EQ(choose(18, 7), 1);
    EXPECT_EQ(view.m_halftime_menu_done, 1);
    EXPECT_EQ(view.m_paused, 0);
    EXPECT_EQ(view.m_running, 1);

    // Full time (play state 13): "MASTER" takes the screen's object and its
    // event 411 starts from time 0.
    view.m_paused = 1;
    // Set to 5 beforehand, so a current time of 0 afterwards proves that the event was started
    // from its beginning.
    onUser11->timeline.SetTime(5.0f);
    EXPECT_EQ(choose(18, 13), 1);
    EXPECT_EQ(view.m_paused, 0);
    EXPECT_TRUE(onUser11->IsRunning());
    EXPECT_EQ(onUser11->timeline.current, 0.0f);
    // The element receives the fixture as its selected object along with the event.
    EXPECT_EQ(master->GetSelectedRef(), f);
    // Without the page's "MASTER": refused, the pause cleared all the same.
    frontend::MatchViewReset();
    view.m_paused = 1;
    // Unlike the refusals tested earlier, this 0 does not mean that nothing changed: the pause
    // flag is cleared first, and then the missing "MASTER" stops the rest.
    EXPECT_EQ(choose(18, 13), 0);
    EXPECT_EQ(view.m_paused, 0);

    // 17: skipping, phase 9 (the phase in force saved).
    live.SetMode(LiveMatch::kScreenPlaying);
    // Skipping asks for a pause and does not stop the match at once: the mode becomes the wanted
    // pause, with the playing phase saved behind it. It works here even though the page's view has
    // been reset.
    EXPECT_EQ(choose(17, 5), 1);
    EXPECT_EQ(view.m_skipping, 1);
    EXPECT_EQ(live.ScreenMode(), LiveMatch::kScreenPauseWanted);
    EXPECT_EQ(live.SavedScreenMode(), LiveMatch::kScreenPlaying);
    EXPECT_EQ(fails_.str(), "");
}

}  // namespace
}  // namespace varnok
