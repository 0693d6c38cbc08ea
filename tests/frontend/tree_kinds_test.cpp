// The tree kinds the front end installs, opened on a new game on the sample
// data set through the real tree-menu factory: the hub menu and its
// sub-menus, and the context menus of players, facilities, persons and the
// chairman, stadiums and the live fixture. The world is changed through its
// own calls (careers, hires, shortlists, bids, transfer records, inbox
// messages, the live match's phases) and every opened menu is compared row
// by row with what the kind must show; the failures come back as one list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/object_types.h"
#include "base/string_table.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/contract.h"
#include "economy/offer.h"
#include "economy/staff_contract.h"
#include "economy/transfer_list.h"
#include "frontend/front_end.h"
#include "frontend/match_view_state.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "match/live/history_ring.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "tests/support/sample_world_test.h"
#include "ui/elements/element_id.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/scene.h"
#include "world/country.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {
namespace {

using ui::cUI_TreeItem;
using ui::cUI_TreeMenu;

// Opens tree menus by their kind number and compares them with rows written out by hand. Jump,
// Sub, Act and Named build the expected rows, and Check has the factory make the menu and adds
// differences to fails_, which a test requires to be empty near its end, so one run reports many
// wrong menus. What a menu shows depends on state shared by the checks of a test: staff, inbox,
// transfers, transfer statuses and the live match. The tests change that state step by step, so a
// message or bid left in place alters the menus opened after it, and the order of the steps
// matters.
constexpr std::int32_t kJump = cUI_TreeItem::kScreenJump;
constexpr std::int32_t kAction = cUI_TreeItem::kObjectAction;
constexpr std::int32_t kSub = cUI_TreeItem::kSubMenu;
constexpr ObjectRef kNone{};

// One row as a kind must fill it. `text` is a language string id (0: no
// text) unless `name` is given, a world name shown as it stands.
struct Row {
    // Type 0 is a blank row. A default Row therefore stands for one, as used for a club that no
    // longer exists.
    std::int32_t type = 0;
    std::int32_t subMenu = 0;
    std::int32_t text = 0;
    ObjectRef object;
    std::int32_t node = 0;
    std::int32_t nodeKind = 0;
    std::int32_t action = 0;
    std::int32_t enabled = 1;
    std::string name;
};

// The node kind is 1 except in the hub's first row, which passes 4.
Row Jump(std::int32_t text, std::int32_t node, std::int32_t nodeKind = 1, ObjectRef object = kNone,
         std::int32_t enabled = 1) {
    return Row{kJump, 0, text, object, node, nodeKind, 0, enabled, {}};
}
Row Sub(std::int32_t text, std::int32_t kind) {
    return Row{kSub, kind, text, kNone, 0, 0, 0, 1, {}};
}
// The action comes first here and the text second, the reverse of their order in Row. Swapping
// them compiles without a word, as both are plain integers.
Row Act(std::int32_t action, std::int32_t text, ObjectRef object, std::int32_t enabled = 1) {
    return Row{kAction, 0, text, object, 0, 0, action, enabled, {}};
}
// The node kind follows from the node: a club row with node 610 expects 610/1, a country row
// without a node expects 0/0. A null name becomes an empty text.
Row Named(std::int32_t type, std::int32_t kind, const char* name, ObjectRef object, std::int32_t node = 0) {
    return Row{type, kind, 0, object, node, node != 0 ? 1 : 0, 0, 1, name ? name : ""};
}

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF. The text is cut to 63 characters, so a name of 70 is compared by its first 63.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text.substr(0, 63);
}

std::string RefText(ObjectRef ref) {
    return "{" + std::to_string(ref.index) + ", " + std::to_string(ref.type) + "}";
}

// A list element that keeps a row marked for a swap.
class SwapSheet : public ui::cUI_Element {
public:
    // With -1 no row is marked and the second swap row must be disabled. Any marked row, such as 3
    // in the test, enables it.
    std::int32_t marked = -1;
    std::int32_t GetSwapMarkRow() const override { return marked; }
};

class TreeKindsWorldTest : public test::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A fatal assertion in the base returns only from the base, so it has to be checked for
        // here.
        if (HasFatalFailure()) return;
        // Menu texts are upper-cased through the sample's character map.
        ASSERT_EQ(Base().Chars().Load((test::SampleDataFolder() + "/KV_DEF.CHR").c_str()), 1);
        // The kinds must be in place before the first Check, which asks the factory for them by
        // number.
        frontend::InstallTreeKinds();
        frontend::MatchView = frontend::MatchViewState{};
    }
    void TearDown() override {
        frontend::MatchView = frontend::MatchViewState{};
        // Also undoes the switch when a test ends early, since the setting would otherwise reach
        // the next test.
        SetSimulating(false);
        Base().Chars().Clear();
        SampleWorldTest::TearDown();
    }

    // The user at club 1 with no staff, an empty inbox and a fresh market.
    void StartUserAtClub() {
        // The career comes first, because the manager and the club read below belong to it.
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        user_ = CurrentUserManager();
        ASSERT_NE(user_, nullptr);
        club_ = refs::ToClub(kUserClub);
        ASSERT_NE(club_, nullptr);
        // Staff the sample gives the club would enable the coach and scout rows. With everyone
        // dismissed, a test decides through HireFrom who is employed.
        Roster().FireScouts();
        Roster().FireCoaches();
        Roster().FirePhysios();
        Roster().FireCommercialManager();
        EmptyInbox();
        world_->Transfers().NewGame();
    }
    ClubRoster& Roster() { return *club_->GetRoster(); }

    // One whole day through the worker, as the game runs it.
    void AdvanceDay() {
        // The clock counts minutes, and 1440 of them are one day.
        const std::uint32_t target = Now() + 1440;
        world_->Clock().SetTarget(target);
        // One tick need not reach the target, so up to eight are run. The limit keeps a stuck
        // clock from hanging the test, and the assertion after the loop reports it.
        for (std::int32_t run = 0; run < 8 && Now() < target; ++run) world_->WorkerTick();
        ASSERT_GE(Now(), target);
    }

    // Puts a message straight into the inbox, so that a menu sees it as pending. It returns null
    // if there is no free slot or the message is not accepted.
    InboxMessage* Plant(std::int32_t id, ObjectRef subject, ObjectRef second = ObjectRef()) {
        auto message = InboxMessage::Create(1);
        message->id = id;
        message->subject = subject;
        message->secondRef = second;
        // The pointer is taken before the move below, which leaves the unique_ptr empty. From then
        // on the message belongs to the inbox.
        InboxMessage* placed = message.get();
        // Slots count from 1, so anything lower means that no slot is free.
        const std::int32_t slot = Informer().FindFreeSlot();
        if (slot < 1 || Informer().PutAt(slot, std::move(message)) < 1) return nullptr;
        return placed;
    }

    // A staff member of the table that no club employs, hired by the user.
    template <typename Table>
    ObjectRef HireFrom(Table& table, std::int32_t role = -1, std::int32_t skip = 0) {
        // Slot 0 is not used, so the search starts at 1. Free slots give null and are passed over.
        for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
            auto* person = table.GetItem(i);
            if (!person || person->GetClubRef().IsClub() || user_->IsStaffApplicant(person->GetRef()))
                continue;
            // Counts down over suitable people only: with skip 1 the first is passed and the
            // second hired, with 0 the first is taken.
            if (skip-- > 0) continue;
            // The branch is compiled for coaches alone, as the role is set on no other kind of
            // staff here. The role is in place before the hire.
            if constexpr (std::is_same_v<Table, CoachTable>) {
                if (role >= 0) person->role = role;
            }
            const ObjectRef ref = person->GetRef();
            // A refused hire gives a null reference, which the tests assert against before using
            // it.
            if (user_->HireStaff(ref, NewStaffContract(kUserClub, ref, 40000, 3)) != 1) return ObjectRef();
            return ref;
        }
        return ObjectRef();
    }
    // A staff member no club employs, not hired.
    template <typename Table>
    ObjectRef Unemployed(Table& table) {
        // Unlike HireFrom, this takes the first person without a club even if he has applied to
        // the user.
        for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
            auto* person = table.GetItem(i);
            if (person && !person->GetClubRef().IsClub()) return person->GetRef();
        }
        return ObjectRef();
    }

    // The first roster player of the user's club of the position group (or,
    // for group 0, of any group but the goalkeepers'), not on loan.
    Player* OwnPlayer(std::int32_t group) {
        // Loaned and generated players are left out. The result is null if nobody fits, so the
        // tests assert it.
        for (const ObjectRef& member : Roster().Members()) {
            Player* player = refs::ToPlayer(member);
            if (!player || player->IsOnLoan() || player->IsGenerated()) continue;
            const std::int32_t g = player->GetPosition().Group();
            // Group 4 is the goalkeepers'. Asking for 0 accepts groups other than 4, and asking
            // for 4 accepts goalkeepers alone.
            if (group == 0 ? g != 4 : g == group) return player;
        }
        return nullptr;
    }

    // Opens the kind on the object (or from no record) and compares it with
    // the rows; `shown` false: no menu may open.
    void Check(const std::string& what, std::int32_t kind, ObjectRef object, const std::vector<Row>& rows,
               bool shown = true, ui::cUI_Element* opener = nullptr, bool noRecord = false) {
        cUI_TreeItem record;
        record.object = object;
        // A null record is a different case from a record whose object is null, and the kinds are
        // tested with both. The unique_ptr releases the menu on each of the early returns below.
        std::unique_ptr<cUI_TreeMenu> menu(ui::CreateTreeMenu(kind, opener, noRecord ? nullptr : &record));
        // No menu and an empty menu are different results. With shown false nothing may open,
        // while empty rows with shown true demand a menu that has 0 rows.
        if (!shown) {
            if (menu) fails_ << what << ": a menu of " << menu->ItemCount() << " rows opened, none wanted\n";
            return;
        }
        if (!menu) {
            fails_ << what << ": no menu opened\n";
            return;
        }
        // Rows are compared only when the counts agree, so Item is not asked for a row the menu
        // lacks.
        if (menu->ItemCount() != static_cast<std::int32_t>(rows.size())) {
            fails_ << what << ": " << menu->ItemCount() << " rows (want " << rows.size() << ")\n";
            return;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& want = rows[i];
            const cUI_TreeItem& got = *menu->Item(static_cast<std::int32_t>(i));
            const char* source = want.text != 0 ? LanguageStrings()->GetString(want.text) : nullptr;
            // A language string that is missing is expected as "?", so the gap shows up as a
            // difference instead of passing as a blank text.
            const std::string text = want.text != 0 ? Upper(source ? source : "?") : Upper(want.name);
            std::ostringstream row;
            if (got.type != want.type) row << " type " << got.type << " (want " << want.type << ")";
            if (got.subMenuKind != want.subMenu)
                row << " sub-menu " << got.subMenuKind << " (want " << want.subMenu << ")";
            if (text != got.Text()) row << " text \"" << got.Text() << "\" (want \"" << text << "\")";
            if (!(got.object == want.object))
                row << " object " << RefText(got.object) << " (want " << RefText(want.object) << ")";
            if (got.flowNodeId != want.node || got.flowNodeKind != want.nodeKind)
                row << " node " << got.flowNodeId << "/" << got.flowNodeKind << " (want " << want.node << "/"
                    << want.nodeKind << ")";
            if (got.action != want.action) row << " action " << got.action << " (want " << want.action << ")";
            if (got.enabled != want.enabled)
                row << " enabled " << got.enabled << " (want " << want.enabled << ")";
            // A row adds a line only if something differs, and rows are reported from 1.
            if (!row.str().empty()) fails_ << what << ", row " << i + 1 << ":" << row.str() << "\n";
        }
    }

    UserManager* user_ = nullptr;
    Club* club_ = nullptr;
    std::ostringstream fails_;
};

// The hub's kinds with the user at a club: the fixed rows, the countries,
// competitions and clubs in their sources' order, the transfer history's
// two screens, and the lists that refuse to open.
TEST_F(TreeKindsWorldTest, HubAndItsSubMenusShowTheirRowsForAUserWithAClub) {
    StartUserAtClub();
    if (HasFatalFailure()) return;
    // The sub-menu numbers 7, 9, 10, 2, 5 and 8 are the kinds opened one by one in the checks that
    // follow.
    Check("hub", 1, kNone,
          {Jump(900, 708, 4), Sub(901, 7), Sub(902, 9), Sub(903, 10), Sub(904, 2), Sub(905, 5), Sub(881, 8)});
    Check("my club", 7, kNone,
          {Jump(912, 609), Jump(904, 1033), Jump(880, 607), Jump(906, 608), Jump(907, 1034), Jump(908, 1035),
           Jump(913, 1036), Jump(916, 1037), Jump(803, 1038)});
    Check("game", 8, kNone, {Jump(911, 1763), Jump(978, 2511), Jump(910, 1765)});
    Check("transfers", 9, kNone, {Jump(855, 613), Jump(907, 615), Jump(915, 1032)});
    Check("history, no move yet", 10, kNone, {Jump(914, 7283), Jump(909, 7284)});
    Player* mover = ForeignPlayer();
    ASSERT_NE(mover, nullptr);
    // One move into the user's club is enough to lead the first row to node 647 instead of 7283.
    // The second row has no such move and stays at 7284.
    world_->Transfers().RecordMove(mover->GetRef(), kUserClub, mover->GetClubRef(), 1000);
    Check("history, one move", 10, kNone, {Jump(914, 647), Jump(909, 7284)});

    // The six countries the sample plays, in the table's order.
    const std::uint16_t six[] = {29, 34, 36, 45, 76, 82};
    // The competition list starts with a row that has no country. It opens kind 6 without an
    // object, which gives the list over all countries.
    std::vector<Row> countries, competitionCountries{Sub(703, 6)};
    for (std::uint16_t index : six) {
        const ObjectRef ref(index, ObjectType::kCountry);
        const Country* country = refs::ToCountry(ref);
        ASSERT_NE(country, nullptr) << index;
        // Both lists name the same countries but lead on to different kinds: 3 for the leagues, 6
        // for the competitions.
        countries.push_back(Named(kSub, 3, country->GetName(), ref));
        competitionCountries.push_back(Named(kSub, 6, country->GetName(), ref));
    }
    Check("countries", 2, kNone, countries);
    Check("competition countries", 5, kNone, competitionCountries);

    // Country 29's running leagues, in the definition table's order.
    const ObjectRef country29(29, ObjectType::kCountry);
    std::vector<Row> leagues;
    std::vector<ObjectRef> leagueRefs;
    CompetitionDefinitionTable& definitions = world_->Definitions();
    for (std::int32_t i = 1; i < definitions.SlotCount(); ++i) {
        const CompetitionDefinition* d = definitions.GetItem(i);
        if (!d || d->GetRef().type != ObjectType::kLeagueDefinition || !(d->Country() == country29)) continue;
        const Competition* running = d->GetCompetition();
        // A league that has no competition, or one whose play amount is 0, is not listed.
        if (!running || running->PlayAmount() == 0) continue;
        // The row carries the definition's reference and not that of the running competition. Kind
        // 4 is opened with it below.
        leagues.push_back(Named(kSub, 4, d->GetShortName(), d->GetRef()));
        leagueRefs.push_back(d->GetRef());
    }
    ASSERT_FALSE(leagues.empty());
    Check("country 29's leagues", 3, country29, leagues);

    // The first league's clubs, by their name string ids: this year's table,
    // then (with no rows this year) last year's.
    Competition* league = refs::ToCompetition(leagueRefs[0])->GetCompetition();
    ASSERT_NE(league, nullptr);
    std::vector<std::pair<std::uint32_t, ObjectRef>> byNameId;
    RefList tableClubs;
    league->GetCurrentTable().ListClubs(tableClubs);
    for (std::int32_t i = 0; i < tableClubs.Count(); ++i) {
        const Club* club = refs::ToClub(*tableClubs.At(i));
        ASSERT_NE(club, nullptr);
        // The key is the id of the name's string, so the order is that of the ids and need not be
        // alphabetical.
        byNameId.emplace_back(club->m_name, *tableClubs.At(i));
    }
    ASSERT_GE(byNameId.size(), 2u);
    // A stable sort keeps clubs with equal ids in table order.
    std::stable_sort(byNameId.begin(), byNameId.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Row> clubs;
    for (const auto& entry : byNameId)
        clubs.push_back(Named(kJump, 0, refs::ToClub(entry.second)->GetName(), entry.second, 610));
    Check("league clubs", 4, leagueRefs[0], clubs);
    CompetitionTable& lastYear = league->LastYearTable();
    // One row more than there are clubs is made, for the club without a record added later: 20
    // clubs would need 21 rows.
    ASSERT_EQ(lastYear.Create("last year", static_cast<std::int32_t>(byNameId.size()) + 1),
              CompetitionTable::kOk);
    // The clubs go in backwards, so the unchanged expected list also shows that the menu sorts
    // them and does not keep the table's order.
    for (auto it = byNameId.rbegin(); it != byNameId.rend(); ++it)
        ASSERT_NE(lastYear.AddClub(it->second), nullptr);
    // Last year's table is used only when this year's has no rows, so these are cleared after the
    // new table is filled.
    league->GetCurrentTable().ClearRows();
    Check("league clubs from last year's table", 4, leagueRefs[0], clubs);
    // A club that no longer exists leaves a blank row in its place (its row
    // sorts after every club's).
    ASSERT_NE(lastYear.AddClub(ObjectRef(60000, ObjectType::kClub)), nullptr);
    clubs.push_back(Row{});
    Check("a club that no longer exists", 4, leagueRefs[0], clubs);

    // Kind 6: the country's listed competitions, or the competitions marked
    // for the full list (the European ones); each a jump to node 611.
    // The sample marks none for the full list: its first league is marked.
    refs::ToCompetition(leagueRefs[0])->SetEuropean(true);
    std::vector<Row> countryCompetitions, marked;
    for (std::int32_t i = 1; i < definitions.SlotCount(); ++i) {
        const CompetitionDefinition* d = definitions.GetItem(i);
        if (!d) continue;
        // The marked list takes no notice of country, activity or play amount, so it is filled
        // before those tests. A definition may end up in both lists.
        if (d->IsEuropean()) marked.push_back(Named(kJump, 0, d->GetShortName(), d->GetRef(), 611));
        if (!(d->Country() == country29) || !d->IsActive()) continue;
        // Only leagues have to be running. Other competitions of the country are listed as long as
        // their definition is active.
        if (d->GetRef().type == ObjectType::kLeagueDefinition &&
            (!d->GetCompetition() || d->GetCompetition()->PlayAmount() == 0))
            continue;
        countryCompetitions.push_back(Named(kJump, 0, d->GetShortName(), d->GetRef(), 611));
    }
    ASSERT_FALSE(marked.empty());
    Check("country 29's competitions", 6, country29, countryCompetitions);
    Check("all countries' competitions", 6, kNone, marked);

    // Lists with nothing in them open nothing.
    Check("no chosen competition", 4, kNone, {}, false);
    Check("a country that is no record", 3, ObjectRef(250, ObjectType::kCountry), {}, false);
    Check("a country without definitions", 6, ObjectRef(250, ObjectType::kCountry), {}, false);
    // Switching off the countries spoils the world for the lists above, so it comes after them.
    for (std::uint16_t index : six) world_->Countries().GetItem(index)->flags &= ~Country::kFlagActive;
    Check("no active country", 2, kNone, {}, false);
    // Kind 5 refuses as a whole, although its first row does not depend on a country.
    Check("no active country for the competitions", 5, kNone, {}, false);
    Check("kind 16", 16, kNone, {}, false);
    EXPECT_EQ(fails_.str(), "");

    // Without a world the history's first row stays blank.
    world_.reset();
    std::unique_ptr<cUI_TreeMenu> history(ui::CreateTreeMenu(10, nullptr, nullptr));
    ASSERT_NE(history, nullptr);
    // The menu still opens with both rows: the second needs nothing from the world, and the first
    // is left with type 0 and node 0.
    ASSERT_EQ(history->ItemCount(), 2);
    EXPECT_EQ(history->Item(0)->type, 0);
    EXPECT_EQ(history->Item(0)->flowNodeId, 0);
    EXPECT_EQ(history->Item(1)->flowNodeId, 7284);
}

// A user without a club: one row of his screens, two of the transfer
// screens, no person menus, and every gated row of a player disabled.
TEST_F(TreeKindsWorldTest, AClublessUserSeesTheShortGroupsAndNoPersonMenus) {
    Player* other = ForeignPlayer();
    ASSERT_NE(other, nullptr);
    // This has to come before the career starts, because afterwards there is a user manager.
    Check("no user manager", 11, other->GetRef(), {}, false);
    ASSERT_EQ(StartLoggedUserCareer(ObjectRef(0, ObjectType::kClub)), 1);
    // Club index 0 means no club. The assertion makes sure the career really left the user without
    // one.
    ASSERT_FALSE(world_->Users().GetCurrentClubRef().IsClub());
    Check("my screens", 7, kNone, {Jump(912, 609)});
    Check("transfers", 9, kNone, {Jump(855, 613), Jump(915, 1032)});
    Check("the chairman", 13, ObjectRef(1, ObjectType::kChairman), {}, false);
    Check("a coach", 13, Unemployed(world_->Coaches()), {}, false);
    const ObjectRef p = other->GetRef();
    // Only the shortlist row stays enabled. The others are shown but disabled, so their number
    // does not depend on having a club.
    Check("another club's player", 11, p,
          {Act(1, 889, p), Act(5, 897, p, 0), Act(3, 888, p, 0), Act(4, 899, p, 0), Act(2, 891, p, 0)});
    EXPECT_EQ(fails_.str(), "");
}

// The player menus: the user's own player (on and off the tactics sheet,
// listed, completing a move, with and without coaches) and another club's
// player (shortlisted, marked, scouted).
TEST_F(TreeKindsWorldTest, PlayerMenusFollowTheirConditions) {
    StartUserAtClub();
    if (HasFatalFailure()) return;
    Player* own = OwnPlayer(0);
    Player* keeper = OwnPlayer(4);
    Player* other = ForeignPlayer();
    ASSERT_TRUE(own && keeper && other);
    // The status picks the texts of the listing rows and enables or disables rows, so all three
    // players start from the normal one.
    own->StoreTransferStatus(kStatusNormal);
    keeper->StoreTransferStatus(kStatusNormal);
    other->StoreTransferStatus(kStatusNormal);
    // The rows expected below hold for a closed transfer window, so the test stops if it is open.
    ASSERT_NE(club_->TransferWindowState(false), 1) << "the sample's window is closed on the first day";
    const ObjectRef p = own->GetRef(), k = keeper->GetRef(), o = other->GetRef();

    // The flags in on follow the rows from top to bottom. Index 5 is action 10, the coach report,
    // so {1, 1, 1, 1, 1, 0, 1, 1} disables that row and no other.
    auto ownRows = [](ObjectRef r, std::int32_t listText, std::int32_t loanText,
                      std::vector<std::int32_t> on) {
        return std::vector<Row>{Act(6, listText, r, on[0]),   Act(7, loanText, r, on[1]),
                                Jump(898, 7681, 1, r, on[2]), Act(8, 892, r, on[3]),
                                Act(9, 893, r, on[4]),        Act(10, 894, r, on[5]),
                                Act(11, 895, r, on[6]),       Act(12, 896, r, on[7])};
    };
    Check("own player, no coach", 11, p, ownRows(p, 884, 888, {1, 1, 1, 1, 1, 0, 1, 1}));
    Check("own goalkeeper, no coach", 11, k, ownRows(k, 884, 888, {1, 1, 1, 1, 1, 0, 1, 1}));
    // The report needs a coach who suits the player. A goalkeeping coach enables it for the keeper
    // and leaves it disabled for the outfield player, until a first-team coach is hired as well.
    const ObjectRef keeping = HireFrom(world_->Coaches(), Coach::kGoalkeeping);
    ASSERT_FALSE(keeping.IsNull());
    Check("own goalkeeper, a goalkeeping coach", 11, k, ownRows(k, 884, 888, {1, 1, 1, 1, 1, 1, 1, 1}));
    Check("own player, only a goalkeeping coach", 11, p, ownRows(p, 884, 888, {1, 1, 1, 1, 1, 0, 1, 1}));
    ASSERT_FALSE(HireFrom(world_->Coaches(), Coach::kFirstTeam).IsNull());
    Check("own player, a first-team coach", 11, p, ownRows(p, 884, 888, {1, 1, 1, 1, 1, 1, 1, 1}));
    // The player is the message's second reference and the coach its subject. The outfield
    // player's report is message 1154, the goalkeeper's 1159.
    Plant(1154, ObjectRef(1, ObjectType::kCoach), p);
    Plant(1159, ObjectRef(1, ObjectType::kCoach), k);
    Check("own player, a coach report pending", 11, p, ownRows(p, 884, 888, {1, 1, 1, 1, 1, 0, 1, 1}));
    Check("own goalkeeper, a coach report pending", 11, k, ownRows(k, 884, 888, {1, 1, 1, 1, 1, 0, 1, 1}));
    EmptyInbox();
    // These three have the player as their subject. Together they disable actions 8, 9 and 12 and
    // leave the coach report alone.
    Plant(361, p);
    Plant(1785, p);
    Plant(428, p);
    Check("own player, messages 361, 344's and 428 pending", 11, p,
          ownRows(p, 884, 888, {1, 1, 1, 0, 0, 1, 1, 0}));
    EmptyInbox();
    own->StoreTransferStatus(kStatusListedByClub);
    Check("own player, transfer listed", 11, p, ownRows(p, 885, 888, {1, 1, 1, 1, 1, 1, 1, 1}));
    // The listing text stays 885 as for a player listed by the club, but both listing rows are now
    // disabled.
    own->StoreTransferStatus(kStatusTransferRequest);
    Check("own player, asked to leave", 11, p, ownRows(p, 885, 888, {0, 0, 1, 1, 1, 1, 1, 1}));
    own->StoreTransferStatus(kStatusLoanListedByClub);
    Check("own player, loan listed", 11, p, ownRows(p, 884, 887, {1, 1, 1, 1, 1, 1, 1, 1}));
    // Here the texts are the normal ones, yet both listing rows are disabled as for a transfer
    // request.
    own->StoreTransferStatus(kStatusContractEnding);
    Check("own player, contract ending", 11, p, ownRows(p, 884, 888, {0, 0, 1, 1, 1, 1, 1, 1}));
    own->StoreTransferStatus(kStatusNormal);

    // A negotiation for him closes the enquiry row; once it completes (state
    // 16) every row but the coach report and message 428 is disabled.
    TransferRecord* bid = world_->Transfers().StartBid(p, ObjectRef(2, ObjectType::kClub), false);
    ASSERT_NE(bid, nullptr);
    // A bid that is merely running disables one row, action 11 at index 6.
    Check("own player, a bid", 11, p, ownRows(p, 884, 888, {1, 1, 1, 1, 1, 1, 0, 1}));
    bid->SetState(16);
    Check("own player, completing", 11, p, ownRows(p, 884, 888, {0, 0, 0, 0, 0, 1, 0, 1}));
    // Discards the bid, which would disable rows in the checks on the tactics screen.
    world_->Transfers().NewGame();

    // On the tactics sheet of a tactics screen: two swap rows first.
    ui::cFR_Menu screen;
    screen.fileName = "Menus\\TeamTactics.mnu";
    screen.CreateScene();
    SwapSheet sheet;
    // The menu learns which screen it stands on through the opener's scene, so the sheet has to be
    // tied to the screen's scene.
    sheet.scene = screen.Scene();
    sheet.SetIdWord(ui::MakeIdWord(ui::kKindSpreadSheet, 272333));
    // The swap rows stand before the usual eight, which makes ten. The second is disabled as long
    // as no row is marked.
    std::vector<Row> tactics{Act(28, 927, p), Act(29, 928, p, 0)};
    for (const Row& row : ownRows(p, 884, 888, {1, 1, 1, 1, 1, 1, 1, 1})) tactics.push_back(row);
    Check("own player on the tactics sheet, no mark", 11, p, tactics, true, &sheet);
    sheet.marked = 3;
    tactics[1].enabled = 1;
    Check("own player on the tactics sheet, a marked row", 11, p, tactics, true, &sheet);
    // Another kind with the same number 272333 still counts as the tactics sheet, whereas number
    // 272334 with the right kind does not.
    sheet.SetIdWord(ui::MakeIdWord(ui::kKindTreeMenu, 272333));
    Check("the sheet's element kind is not compared", 11, p, tactics, true, &sheet);
    sheet.SetIdWord(ui::MakeIdWord(ui::kKindSpreadSheet, 272334));
    Check("another list of the tactics screen", 11, p, ownRows(p, 884, 888, {1, 1, 1, 1, 1, 1, 1, 1}), true,
          &sheet);
    sheet.SetIdWord(ui::MakeIdWord(ui::kKindSpreadSheet, 272333));
    // The id is right again and only the file name differs, so both the screen and the id are
    // needed for the swap rows.
    screen.fileName = "Menus\\Squad.mnu";
    Check("the sheet's id on another screen", 11, p, ownRows(p, 884, 888, {1, 1, 1, 1, 1, 1, 1, 1}), true,
          &sheet);

    // Another club's player.
    auto otherRows = [&](std::int32_t shortlist, std::vector<std::int32_t> on) {
        return std::vector<Row>{Act(1, shortlist, o), Act(5, 897, o, on[0]), Act(3, 888, o, on[1]),
                                Act(4, 899, o, on[2]), Act(2, 891, o, on[3])};
    };
    Check("another club's player, no scout", 11, o, otherRows(889, {1, 1, 0, 0}));
    user_->AddToShortlist(o);
    ASSERT_NE(user_->FindInShortlist(o), -1);
    const ObjectRef scout = HireFrom(world_->Scouts());
    ASSERT_FALSE(scout.IsNull());
    // Text 890 replaces 889 once he is on the shortlist, and the idle scout enables action 2.
    Check("another club's player, shortlisted, a free scout", 11, o, otherRows(890, {1, 1, 0, 1}));
    // The message names the scout as its subject and the player as its second reference. It blocks
    // action 2 although the scout is idle.
    Plant(372, scout, o);
    Check("another club's player, a report pending", 11, o, otherRows(890, {1, 1, 0, 0}));
    EmptyInbox();
    // The bid is the user's own, and while it runs action 5 is disabled.
    ASSERT_NE(world_->Transfers().StartBid(o, kUserClub, false), nullptr);
    Check("another club's player, the user's bid running", 11, o, otherRows(890, {0, 1, 0, 1}));
    world_->Transfers().NewGame();
    refs::ToScout(scout)->state = Scout::kWatchPlayer;
    Check("another club's player, the scout busy", 11, o, otherRows(890, {1, 1, 0, 0}));
    // The scout is set free again so that the next checks differ only in the player's state.
    refs::ToScout(scout)->state = Scout::kIdle;
    other->StoreTransferStatus(kStatusContractEnding);
    // An ending contract swaps two rows: action 3 is disabled and action 4 enabled.
    Check("another club's player, contract ending", 11, o, otherRows(890, {1, 0, 1, 1}));
    other->SetPendingClub(3);
    Check("another club's player, agreed with a club", 11, o, otherRows(890, {0, 0, 1, 1}));
    // An agreement counts only if the club exists. Club 60000 has no record, so action 5 is
    // enabled again, where club 3 disabled it.
    other->SetPendingClub(60000);
    Check("another club's player, agreed with no club", 11, o, otherRows(890, {1, 0, 1, 1}));

    Check("a club reference", 11, kUserClub, {}, false);
    Check("no record", 11, kNone, {}, false, nullptr, true);
    EXPECT_EQ(fails_.str(), "");
}

// The person menus: own scouts, coaches, physio and commercial manager
// (idle and busy, with their notices in the inbox), the chairman's board
// requests, another club's person, and the objects they refuse.
TEST_F(TreeKindsWorldTest, PersonMenusFollowTheirConditions) {
    StartUserAtClub();
    if (HasFatalFailure()) return;
    const ObjectRef s = HireFrom(world_->Scouts());
    // The three hires find different people, since HireFrom passes over a coach who already has a
    // club.
    const ObjectRef first = HireFrom(world_->Coaches(), Coach::kFirstTeam);
    const ObjectRef youth = HireFrom(world_->Coaches(), Coach::kYouth);
    const ObjectRef keeping = HireFrom(world_->Coaches(), Coach::kGoalkeeping);
    const ObjectRef physio = HireFrom(world_->Physios());
    const ObjectRef commercial = HireFrom(world_->CommercialManagers());
    ASSERT_TRUE(!s.IsNull() && !first.IsNull() && !youth.IsNull() && !keeping.IsNull() && !physio.IsNull() &&
                !commercial.IsNull());

    const std::vector<Row> idleScout{Act(21, 867, s), Act(22, 866, s), Act(25, 876, s), Jump(882, 7682, 1, s),
                                     Jump(883, 7683, 1, s)};
    // A free scout has five rows.
    Check("idle scout", 13, s, idleScout);
    refs::ToScout(s)->state = Scout::kSearchCountry;
    // On an assignment only the first two rows are left, so the other three are missing and not
    // merely disabled. A pending club watch, message 380, has the same effect on an idle scout.
    Check("scout on an assignment", 13, s, {Act(21, 867, s), Act(22, 866, s)});
    refs::ToScout(s)->state = Scout::kIdle;
    Plant(380, s);
    Check("idle scout, a club watch pending", 13, s, {Act(21, 867, s), Act(22, 866, s)});
    EmptyInbox();
    Plant(383, s);
    // Notice 383 works the other way round: all five rows stay and the first two are disabled.
    Check("idle scout, his notice in the inbox", 13, s,
          {Act(21, 867, s, 0), Act(22, 866, s, 0), Act(25, 876, s), Jump(882, 7682, 1, s),
           Jump(883, 7683, 1, s)});
    EmptyInbox();

    // Text 920 stands for planning switched on and 921 for off, so the starting state has to be
    // known.
    ASSERT_TRUE(user_->schedule.CoachPlans());
    Check("first-team coach, auto-training on", 13, first,
          {Act(21, 867, first), Act(22, 866, first), Act(26, 920, first)});
    user_->schedule.ToggleCoachPlanning();
    Check("first-team coach, auto-training off", 13, first,
          {Act(21, 867, first), Act(22, 866, first), Act(26, 921, first)});
    // Switching back shows that the row follows the setting both ways.
    user_->schedule.ToggleCoachPlanning();
    Check("first-team coach, auto-training on again", 13, first,
          {Act(21, 867, first), Act(22, 866, first), Act(26, 920, first)});
    // The third row depends on the coach's role: the youth coach gets action 27 instead of 26, the
    // goalkeeping coach none.
    Check("youth coach", 13, youth, {Act(21, 867, youth), Act(22, 866, youth), Act(27, 870, youth)});
    Check("goalkeeping coach", 13, keeping, {Act(21, 867, keeping), Act(22, 866, keeping)});
    // The inbox is emptied before each message, so every one of the five must disable both rows by
    // itself.
    for (std::int32_t id : {7, 446, 434, 470, 2321}) {
        EmptyInbox();
        Plant(id, keeping);
        Check("goalkeeping coach, message " + std::to_string(id), 13, keeping,
              {Act(21, 867, keeping, 0), Act(22, 866, keeping, 0)});
    }
    EmptyInbox();
    Check("physio", 13, physio, {Act(21, 867, physio), Act(22, 866, physio)});
    Plant(395, physio);
    Check("physio, his notice", 13, physio, {Act(21, 867, physio, 0), Act(22, 866, physio, 0)});
    Check("commercial manager", 13, commercial, {Act(21, 867, commercial), Act(22, 866, commercial)});
    Plant(464, commercial);
    Check("commercial manager, his notice", 13, commercial,
          {Act(21, 867, commercial, 0), Act(22, 866, commercial, 0)});
    EmptyInbox();

    // The chairman: board requests about the user's club's chairman.
    const ObjectRef chairman(kUserClub.index, ObjectType::kChairman);
    Check("chairman", 13, chairman,
          {Act(13, 867, chairman), Act(14, 871, chairman), Act(15, 872, chairman), Act(16, 873, chairman)});
    Plant(1099, chairman);
    // Message 1099 disables the first and last row, while 1096 and 2264 together disable the two
    // in the middle.
    Check("chairman, 1099 pending", 13, chairman,
          {Act(13, 867, chairman, 0), Act(14, 871, chairman), Act(15, 872, chairman),
           Act(16, 873, chairman, 0)});
    EmptyInbox();
    Plant(1096, chairman);
    Plant(2264, chairman);
    Check("chairman, 1096 and 2264 pending", 13, chairman,
          {Act(13, 867, chairman), Act(14, 871, chairman, 0), Act(15, 872, chairman, 0),
           Act(16, 873, chairman)});
    EmptyInbox();
    const ObjectRef otherChairman(2, ObjectType::kChairman);
    Check("another club's chairman takes the chairman rows", 13, otherChairman,
          {Act(13, 867, otherChairman), Act(14, 871, otherChairman), Act(15, 872, otherChairman),
           Act(16, 873, otherChairman)});

    // Another club's person: one approach row, disabled by his vacancy and
    // hire messages.
    const ObjectRef free = Unemployed(world_->Coaches());
    // The coaches hired above have a club by now, so this is somebody else.
    ASSERT_FALSE(free.IsNull());
    Check("a coach without a club", 13, free, {Act(20, 868, free)});
    for (std::int32_t id : {10, 449, 437, 473, 386, 398, 467}) {
        EmptyInbox();
        Plant(id, free);
        Check("a coach without a club, message " + std::to_string(id), 13, free, {Act(20, 868, free, 0)});
    }
    EmptyInbox();

    // Own persons without rows, and the objects the kind refuses.
    Check("the user himself", 13, world_->Users().GetCurrentUserRef(), {});
    // A scout without a record still opens a menu, with no rows, while a coach without one opens
    // none.
    Check("an own scout that is no record", 13, ObjectRef(60000, ObjectType::kScout), {});
    Check("a coach that is no record", 13, ObjectRef(60000, ObjectType::kCoach), {}, false);
    Check("a club", 13, kUserClub, {}, false);
    Check("an empty person", 13, ObjectRef(0, ObjectType::kCoach), {}, false);
    // A stadium has its own kind, so the call for object menus has to return null for it.
    EXPECT_EQ(ui::OpenObjectMenu(club_->m_stadium, nullptr), nullptr) << "a stadium goes to the person kind";
    EXPECT_EQ(fails_.str(), "");
}

// Facilities, the stadium and the live fixture in its phases and play
// states.
TEST_F(TreeKindsWorldTest, FacilityStadiumAndFixtureMenusFollowTheirConditions) {
    StartUserAtClub();
    if (HasFatalFailure()) return;
    Offer* shop = club_->GetClubShop();
    ASSERT_NE(shop, nullptr);
    const ObjectRef shopRef = shop->ownRef;
    Check("the club shop", 12, shopRef, {Act(0, 874, shopRef)});
    UpgradeTerms terms;
    // The terms are made for the level after the present one, and accepting them starts the
    // upgrade.
    shop->MakeRandom(shop->ValidLevel() + 1, terms);
    ASSERT_NE(shop->Accept(terms), 0);
    ASSERT_TRUE(shop->UpgradeInProgress());
    // The menu still opens during the upgrade, but its one row is gone.
    Check("the club shop, an upgrade accepted", 12, shopRef, {});
    Check("a club", 12, kUserClub, {}, false);

    const ObjectRef stadium = club_->m_stadium;
    ASSERT_TRUE(stadium.IsStadium());
    Check("the user's stadium", 14, stadium, {Act(0, 874, stadium)});
    const Club* second = refs::ToClub(ObjectRef(2, ObjectType::kClub));
    // The second stadium must be a different one, or the check on another club's stadium would be
    // asking about the user's own.
    ASSERT_TRUE(second && !(second->m_stadium == stadium));
    Check("another club's stadium", 14, second->m_stadium, {});
    // The city has the stadium's index, so the refusal can only come from its type.
    Check("a city", 14, ObjectRef(stadium.index, ObjectType::kCity), {}, false);

    // The first of the club's fixtures the user can watch, once the days
    // have brought one.
    Fixture* fixture = nullptr;
    // Both loops end at the first fixture that can be watched. The list is built anew each day.
    for (std::int32_t day = 0; day < 80 && !fixture; ++day) {
        RefList listed;
        FixtureFilter filter;
        filter.out = &listed;
        filter.club = kUserClub;
        ASSERT_NE(CurrentFixtureSystem(), nullptr);
        CurrentFixtureSystem()->ListFixtures(filter);
        for (std::int32_t i = 0; i < listed.Count() && !fixture; ++i) {
            Fixture* candidate = refs::ToFixture(*listed.At(i));
            if (LiveMatch::CanWatch(candidate)) fixture = candidate;
        }
        // The day moves on only if nothing was found, so the clock stays on the day on which the
        // fixture can be watched.
        if (!fixture) AdvanceDay();
    }
    ASSERT_NE(fixture, nullptr) << "no fixture to watch in 80 days";
    const ObjectRef f = fixture->GetRef();
    Check("a fixture that is not live", 15, f, {});
    Check("a fixture that is no record", 15, ObjectRef(60000, ObjectType::kFixture), {});
    Check("a club", 15, kUserClub, {}, false);
    LiveMatch& live = world_->GetLiveMatch();
    // The same fixture had an empty menu before this. The rows below appear because it is now the
    // live one.
    ASSERT_TRUE(live.SetupFixture(fixture));
    // Screen mode 3, which the engine never sets: the match menu offers no skip in it.
    constexpr std::int32_t kModeNeverSet = 3;
    // Mode and state go to the live match, running and skipping to the match view, and the menu
    // depends on all four.
    struct Phase {
        const char* what;
        std::int32_t mode, state, running, skipping;
        std::vector<Row> rows;
    };
    // Action 19 ends the menu in every case. Action 17 is there before kick-off, while playing and
    // when a pause is wanted, but not when paused or in mode 3. Action 18 changes its text: 878
    // while play runs, 879 at full time or when stopped, and 877 where play can start or go on.
    // During a skip it is missing, except at half-time.
    const Phase phases[] = {
        {"set up", LiveMatch::kScreenNotStarted, kPhaseNone, 0, 0, {Act(17, 880, f), Act(19, 881, f)}},
        {"set up, kick-off wanted",
         LiveMatch::kScreenNotStarted,
         kPhaseBeforeKickOff,
         0,
         0,
         {Act(18, 877, f), Act(17, 880, f), Act(19, 881, f)}},
        {"phase 3, play on", kModeNeverSet, kPhaseFirstHalfAddedTime, 0, 0, {Act(19, 881, f)}},
        {"phase 3, half-time", kModeNeverSet, kPhaseHalfTime, 0, 0, {Act(18, 877, f), Act(19, 881, f)}},
        {"phase 3, full time", kModeNeverSet, kPhaseMatchOver, 0, 0, {Act(18, 879, f), Act(19, 881, f)}},
        {"phase 3, kick-off", kModeNeverSet, kPhaseBeforeKickOff, 1, 0, {Act(18, 877, f), Act(19, 881, f)}},
        {"running, paused",
         LiveMatch::kScreenPlaying,
         kPhaseFirstHalfAddedTime,
         0,
         0,
         {Act(18, 877, f), Act(17, 880, f), Act(19, 881, f)}},
        {"running",
         LiveMatch::kScreenPlaying,
         kPhaseFirstHalfAddedTime,
         1,
         0,
         {Act(18, 878, f), Act(17, 880, f), Act(19, 881, f)}},
        {"running, full time",
         LiveMatch::kScreenPlaying,
         kPhaseMatchOver,
         1,
         0,
         {Act(18, 879, f), Act(17, 880, f), Act(19, 881, f)}},
        {"being skipped",
         LiveMatch::kScreenPauseWanted,
         kPhaseFirstHalfAddedTime,
         1,
         1,
         {Act(17, 880, f), Act(19, 881, f)}},
        {"stopped",
         LiveMatch::kScreenPaused,
         kPhaseFirstHalfAddedTime,
         1,
         0,
         {Act(18, 879, f), Act(19, 881, f)}},
        {"stopped while skipping",
         LiveMatch::kScreenPaused,
         kPhaseFirstHalfAddedTime,
         1,
         1,
         {Act(19, 881, f)}},
        {"stopped while skipping, half-time",
         LiveMatch::kScreenPaused,
         kPhaseHalfTime,
         1,
         1,
         {Act(18, 877, f), Act(19, 881, f)}},
    };
    // The play state is read as the engine reads it.
    SetSimulating(true);
    for (const Phase& c : phases) {
        live.SetMode(c.mode);
        // Written after SetMode, so the phase from the table stands whatever the change of mode
        // does to it.
        live.Live().phase = c.state;
        frontend::MatchView.m_running = c.running;
        frontend::MatchView.m_skipping = c.skipping;
        Check(std::string("live fixture, ") + c.what, 15, f, c.rows);
    }
    SetSimulating(false);
    live.Reset();
    // After the reset the fixture is no longer live, and its menu opens without rows as it did at
    // first.
    Check("the match reset", 15, f, {});
    EXPECT_EQ(fails_.str(), "");
}

}  // namespace
}  // namespace varnok
