// The team and tactics page's fields on a new game on the sample data set,
// asked through the registry the front end fills the way lists, selection
// boxes and plain elements ask them; the live match is the world's own, set
// up on a fixture of the user's club.
#include "frontend/team_tactics_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/dyn_array.h"
#include "base/object_types.h"
#include "base/ref_list_search.h"
#include "base/string_table.h"
#include "competitions/competition.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "frontend/field_registrars.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/club_roles.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "tests/support/sample_world_test.h"
#include "tests/support/user_live_match.h"
#include "ui/elements/row_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/field_request_cases.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {
namespace {

// Asks the fields of context 21 for their values on a sample world and checks both the answers and
// what they change: the user's tactic, the club's role holders, the team instructions and the live
// side. The helpers List, Box, Plain and Count describe one kind of caller and go through Call,
// which clears the shared request, fills it for that caller and runs the registered callback.
// Answers are read from request_ and holder_, so they have to be checked before the next ask
// overwrites them. The expected orders rest on squad_, whose first sixteen players SetUp puts into
// the tactic in the same order. One further test covers the reference search on a plain list and
// needs no world.
constexpr std::int32_t kContext = 21;

// A missing table or text becomes an empty string, because building a std::string from a null
// pointer is undefined.
std::string Language(std::int32_t id) {
    const char* text = LanguageStrings() ? LanguageStrings()->GetString(id) : nullptr;
    return text ? text : "";
}

TEST(RefListTest, IndexOfFindsTheFirstEntryOfTheSameIndexAndType) {
    RefList list;
    EXPECT_EQ(IndexOfRef(list, ObjectRef(5, ObjectType::kPlayer)), -1);
    EXPECT_FALSE(list.ContainsRef(ObjectRef(5, ObjectType::kPlayer)));
    // Allocating makes room for four entries but puts none in use, so a search that ran over the
    // capacity instead of the count could match the null reference in a free entry.
    ASSERT_EQ(list.Allocate(4), 1);
    EXPECT_EQ(IndexOfRef(list, ObjectRef()), -1) << "no entry is in use yet";
    // Entries 0 and 1 differ only in type, and entry 2 repeats entry 1. Player 5 must therefore
    // give 1: comparing the index alone would give 0, and searching from the end would give 2.
    list.Add(ObjectRef(5, ObjectType::kClub));
    list.Add(ObjectRef(5, ObjectType::kPlayer));
    list.Add(ObjectRef(5, ObjectType::kPlayer));
    struct Case {
        ObjectRef ref;
        std::int32_t index;
    };
    for (const Case& c :
         {Case{ObjectRef(5, ObjectType::kPlayer), 1}, Case{ObjectRef(5, ObjectType::kClub), 0},
          Case{ObjectRef(5, ObjectType::kComputerManager), -1}, Case{ObjectRef(6, ObjectType::kPlayer), -1},
          Case{ObjectRef(), -1}}) {
        // The type is cast so that a byte-sized value prints as a number and not as a character.
        EXPECT_EQ(IndexOfRef(list, c.ref), c.index) << c.ref.index << "/" << int(c.ref.type);
        // Position 0 counts as found, so the two searches are compared through >= 0.
        EXPECT_EQ(list.ContainsRef(c.ref), c.index >= 0);
    }
}

class TeamTacticsFieldsTest : public test::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A fatal assertion in the base only leaves the base's SetUp, so without this check the
        // set-up would go on with a world that failed to start.
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        user_ = CurrentUserManager();
        club_ = refs::ToClub(kUserClub);
        ASSERT_NE(user_, nullptr);
        ASSERT_NE(club_, nullptr);
        frontend::RegisterDataFields(registry_);
        // The request is a global that outlives a test. It is cleared here and in TearDown so that
        // a 1 seen later comes from the field just asked.
        frontend::FormationRebuildRequest = 0;
        // The tactic takes the first sixteen of the squad.
        RefList squad;
        club_->GetRoster()->ListSquadPlayers(&squad);
        // Sixteen players go into the tactic, so twenty leave at least four outside it, and index
        // 18, used as an outsider, is in range.
        ASSERT_GE(squad.Count(), 20);
        for (const ObjectRef& p : squad) squad_.push_back(p);
        Tactic* tactic = user_->PreferredTactic();
        ASSERT_NE(tactic, nullptr);
        // Places follow from the index: 0 to 10 are the slots and 11 to 15 the substitutes.
        // squad_[4] is thus a starter, squad_[12] is substitutes[1] and squad_[18] is in neither.
        for (std::size_t i = 0; i < 11; ++i) tactic->slots[i].player = squad_[i];
        for (std::size_t i = 0; i < 5; ++i) tactic->substitutes[i] = squad_[11 + i];
    }
    void TearDown() override {
        frontend::FormationRebuildRequest = 0;
        SampleWorldTest::TearDown();
    }

    // Runs one field as the given caller. The request is reset first so that a text, colour or
    // value left by the last ask cannot satisfy a check.
    std::int32_t Call(std::int32_t index, ui::FieldCaller caller, const ui::FieldCallerState& state) {
        ui::DataFieldCallback callback = registry_.GetCallback(kContext, index);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. The -1
        // below keeps a missing callback apart from the fields' own answers 0 and 1.
        EXPECT_NE(callback, nullptr) << index;
        if (!callback) return -1;
        request_.Reset();
        ui::FillFieldRequest(request_, caller, state);
        return callback(&request_);
    }
    // A list element fills its holder.
    std::vector<ObjectRef> List(std::int32_t index) {
        ui::FieldCallerState state;
        state.holder = &holder_;
        std::vector<ObjectRef> rows;
        // A refused ask and a list without rows both come back empty, so callers assert the size.
        // After a successful ask holder_ still has the rows and the start row for further checks.
        if (Call(index, ui::FieldCaller::kElementList, state) != 1) return rows;
        for (std::int32_t r = 0; r < holder_.RowCount(); ++r) rows.push_back(holder_.GetRowRef(r));
        return rows;
    }
    // Item is the row counted from 0. Step tells whether the user moved the box: field 527
    // switches only on a step other than 0, while 528 to 530 also act on 0.
    std::int32_t Box(std::int32_t index, std::int32_t item, std::int32_t step) {
        ui::FieldCallerState state;
        state.holder = &holder_;
        state.selectedItem = item;
        state.queuedStep = step;
        return Call(index, ui::FieldCaller::kSelectionBox, state);
    }
    // Commit travels as the state's mark. Without it a field shows what it would choose and
    // changes nothing.
    std::int32_t Plain(std::int32_t index, ObjectRef input, bool commit = false) {
        ui::FieldCallerState state;
        state.contextRef = input;
        state.mark = commit;
        return Call(index, ui::FieldCaller::kElementOther, state);
    }
    // The number of choices is the return value, and the current choice is left in request_.row.
    // No holder is given.
    std::int32_t Count(std::int32_t index) {
        return Call(index, ui::FieldCaller::kElementCount, ui::FieldCallerState{});
    }

    // The world's live match on a fixture of the user's club at home.
    LiveMatch& LiveMatchOfUser() { return test::UserHomeLiveMatch(*world_, *club_, fixture_); }

    UserManager* user_ = nullptr;
    Club* club_ = nullptr;
    std::vector<ObjectRef> squad_;
    // A member and not a local of LiveMatchOfUser, since the tests go on using the live match
    // after that call returns.
    Fixture fixture_;
    ui::cUI_DataRegistry registry_;
    ui::cUI_RowSourceHolder holder_;
    ui::cUI_FieldRequest request_;
};

TEST_F(TeamTacticsFieldsTest, TheSquadListsStartersThenSubstitutesThenTheRest) {
    const std::vector<ObjectRef> rows = List(509);
    // Everyone of the squad once: the tactic's sixteen in its order, then
    // the squad's others in the squad's order.
    ASSERT_EQ(rows.size(), squad_.size());
    // The expected order equals squad_ itself, because SetUp filled the tactic with the first
    // sixteen in squad order.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(rows[i] == squad_[i]) << i;
    EXPECT_EQ(List(511).size(), 16u);
    // While the live match is stopped only the sixteen are listed.
    world_->GetLiveMatch().SetMode(10);
    EXPECT_EQ(List(509).size(), 16u);
    // In mode 8 the whole squad is back, so the cut to sixteen is decided at the time of asking.
    world_->GetLiveMatch().SetMode(8);
    EXPECT_EQ(List(509).size(), squad_.size());
    // A list asked without a holder has nothing to fill.
    EXPECT_EQ(Count(509), 0);
}

TEST_F(TeamTacticsFieldsTest, APlayersPlaceIsHisPositionASubstituteOrOutside) {
    const Tactic* tactic = user_->PreferredTactic();
    const std::int32_t code = tactic->slots[4].position;
    ASSERT_EQ(Plain(510, squad_[4]), 1);
    EXPECT_EQ(request_.value, code);
    EXPECT_STREQ(request_.Text(), PositionName(code));
    const PositionColour group = GroupColourOf(PositionGroup(code));
    // A starter's colour is that of his position group, with full opacity.
    EXPECT_EQ(request_.colour, (std::array<std::uint8_t, 4>{group.red, group.green, group.blue, 255}));

    // A substitute has no position code, so the value is 0 and the text comes from the language
    // table.
    ASSERT_EQ(Plain(510, squad_[12]), 1);
    EXPECT_EQ(request_.value, 0);
    EXPECT_EQ(request_.text.data(), Language(925));
    EXPECT_EQ(request_.colour, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));

    ASSERT_EQ(Plain(510, squad_[18]), 1);
    EXPECT_STREQ(request_.Text(), "-");
    EXPECT_EQ(request_.colour, (std::array<std::uint8_t, 4>{200, 200, 200, 255}));
    // A player outside the tactic is still named in the result. Only his place is shown as a dash.
    EXPECT_TRUE(request_.resultRef == squad_[18]);

    EXPECT_EQ(Plain(510, kUserClub), 0) << "no player";
}

TEST_F(TeamTacticsFieldsTest, RoleListsSelectTheirHolderAndHolderFieldsNameTheirRole) {
    SetRoleHolder(*club_, 5, squad_[7]);
    SetRoleHolder(*club_, 4, squad_[3]);
    // List 521 belongs to role 5 and list 523 to role 4. The rows follow squad_, so the holders
    // squad_[7] and squad_[3] must be rows 7 and 3.
    ASSERT_EQ(List(521).size(), squad_.size());
    EXPECT_EQ(holder_.StartRow(), 7);
    ASSERT_EQ(List(523).size(), squad_.size());
    EXPECT_EQ(holder_.StartRow(), 3);
    // A holder outside the list: no row.
    SetRoleHolder(*club_, 7, ObjectRef());
    ASSERT_EQ(List(525).size(), squad_.size());
    EXPECT_EQ(holder_.StartRow(), -1);

    // Shown without commit: nothing changes.
    ASSERT_EQ(Plain(522, squad_[9]), 1);
    EXPECT_TRUE(request_.resultRef == squad_[9]);
    EXPECT_TRUE(club_->GetRoleHolder(4) == squad_[3]);
    // Committed: he holds role 4, and role 5 keeps its holder.
    ASSERT_EQ(Plain(522, squad_[9], true), 1);
    EXPECT_TRUE(club_->GetRoleHolder(4) == squad_[9]);
    EXPECT_TRUE(club_->GetRoleHolder(5) == squad_[7]);
    ASSERT_EQ(Plain(514, squad_[10], true), 1);
    EXPECT_TRUE(club_->GetRoleHolder(0) == squad_[10]);

    // A player of a club no human manages is named nowhere.
    Club* other = refs::ToClub(ObjectRef(2, ObjectType::kClub));
    ASSERT_NE(other, nullptr);
    ASSERT_FALSE(other->IsHumanManaged());
    RefList theirs;
    other->GetRoster()->ListSquadPlayers(&theirs);
    ASSERT_GT(theirs.Count(), 0);
    // The committed ask below returns 1 although nothing is stored, so success of the field does
    // not mean that the role changed. The holder is compared instead.
    const ObjectRef before = other->GetRoleHolder(4);
    ASSERT_EQ(Plain(522, *theirs.At(0), true), 1);
    EXPECT_TRUE(other->GetRoleHolder(4) == before);
}

TEST_F(TeamTacticsFieldsTest, FormationAndStyleChoicesSwitchTheUsersTacticOnlyWhenAsked) {
    const std::int32_t number = user_->preferredTactic.index;
    const Tactic* current = user_->PreferredTactic();
    ASSERT_EQ(Count(527), 7);
    // Formation types count from 1 and rows from 0, so type 3 is row 2.
    EXPECT_EQ(request_.row, current->FormationType() - 1);

    // Another formation offered without a step: shown, nothing switched.
    const std::int32_t row = current->FormationType() == 3 ? 1 : 2;
    // The row above is chosen to differ from the current formation: row 1 if type 3 is in use,
    // otherwise row 2. Variant 0 is the formation's first style.
    const std::int32_t wanted = GetTacticIndex(row + 1, 0);
    ASSERT_EQ(Box(527, row, 0), 1);
    EXPECT_STREQ(request_.Text(), FormationName(wanted));
    EXPECT_TRUE(request_.resultRef == ObjectRef(static_cast<std::uint16_t>(wanted), ObjectType::kTactic));
    EXPECT_EQ(user_->preferredTactic.index, number);
    EXPECT_EQ(frontend::FormationRebuildRequest, 0);
    // With a step: the formation's first style.
    ASSERT_EQ(Box(527, row, 2), 1);
    EXPECT_EQ(user_->preferredTactic.index, wanted);
    EXPECT_EQ(user_->PreferredTactic()->StyleVariant(), 0);
    EXPECT_EQ(frontend::FormationRebuildRequest, 1);

    // The styles of that formation; the current one is selected.
    std::array<std::int32_t, 8> variants{};
    // The list is written into the caller's array. At least two styles are needed, because row 1
    // is chosen below.
    const std::int32_t n = ListTacticVariants(row + 1, variants.data());
    ASSERT_GE(n, 2);
    ASSERT_EQ(Count(528), n);
    EXPECT_EQ(request_.row, 0);
    ui::FieldCallerState shown;
    shown.holder = &holder_;
    // A plain element picks the style by navIndex, where a selection box uses selectedItem.
    shown.navIndex = 1;
    ASSERT_EQ(Call(528, ui::FieldCaller::kElementOther, shown), 1);
    EXPECT_EQ(request_.value, variants[1]);
    EXPECT_STREQ(request_.Text(), TacticVariantName(variants[1]));
    EXPECT_EQ(user_->preferredTactic.index, wanted) << "shown without commit";
    frontend::FormationRebuildRequest = 0;
    ASSERT_EQ(Box(528, 1, 0), 1);
    // Field 528 answers with a variant number, which gives a tactic index only together with the
    // formation type.
    EXPECT_EQ(user_->preferredTactic.index, GetTacticIndex(row + 1, variants[1]));
    EXPECT_EQ(frontend::FormationRebuildRequest, 1);
    ASSERT_EQ(Count(528), n);
    EXPECT_EQ(request_.row, 1);
}

TEST_F(TeamTacticsFieldsTest, InstructionsStoreTheRowPlusOneAlsoInTheLiveSide) {
    struct Case {
        std::int32_t index, row, stored, text, choices;
    };
    LiveMatch& live = LiveMatchOfUser();
    MatchSide* side = live.GetUserSide();
    ASSERT_NE(side, nullptr);
    // What is stored is the row plus one: row 2 gives 3. The text ids do not follow the rows
    // upwards, as row 2 shows 724 and row 1 shows 725.
    for (const Case& c : {Case{529, 2, 3, 724, 4}, Case{529, 1, 2, 725, 4}, Case{530, 0, 1, 728, 2}}) {
        SCOPED_TRACE(c.index);
        ASSERT_EQ(Box(c.index, c.row, 0), 1);
        EXPECT_EQ(request_.value, c.row);
        EXPECT_EQ(request_.text.data(), Language(c.text));
        const std::int32_t user =
            c.index == 529 ? user_->teamInstructions.mode : user_->teamInstructions.style;
        // Field 529 writes a mode in both places, while 530 writes the user's style and the side's
        // marking.
        const std::int32_t live = c.index == 529 ? side->Shape().mode : side->Shape().marking;
        EXPECT_EQ(user, c.stored);
        EXPECT_EQ(live, c.stored);
        ASSERT_EQ(Count(c.index), c.choices);
        EXPECT_EQ(request_.row, c.row);
    }
}

TEST_F(TeamTacticsFieldsTest, AFormationChangeInTheStoppedLiveMatchKeepsEveryStarterInHisEntry) {
    LiveMatch& live = LiveMatchOfUser();
    MatchSide* side = live.GetUserSide();
    ASSERT_NE(side, nullptr);
    live.SetMode(10);
    // The flags are cleared first so that the 1 expected at the end can only come from the
    // formation change.
    for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) side->Player(i).homeCellDirty = 0;
    Tactic before;
    // A copy, so that the line-up before the switch stays available whatever the switch writes to
    // the user's tactics.
    before.CopyFrom(*user_->PreferredTactic());
    const std::int32_t row = before.FormationType() == 3 ? 1 : 2;
    ASSERT_EQ(Box(527, row, 1), 1);
    const Tactic* after = user_->PreferredTactic();
    // Without a real change of formation the comparisons below would hold trivially.
    ASSERT_NE(after->FormationType(), before.FormationType());
    for (std::size_t s = 0; s < 11; ++s) EXPECT_TRUE(after->slots[s].player == before.slots[s].player) << s;
    for (std::size_t s = 0; s < 5; ++s) EXPECT_TRUE(after->substitutes[s] == before.substitutes[s]) << s;
    for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) EXPECT_EQ(side->Player(i).homeCellDirty, 1u) << i;
}

TEST_F(TeamTacticsFieldsTest, TacticNamesOfWhateverHasATactic) {
    // The user's tactic 1: the 4-4-2 in its normal style.
    const Tactic* tactic = refs::GetTactic(kUserClub);
    ASSERT_NE(tactic, nullptr);
    ASSERT_EQ(tactic->ref.index, 1);
    struct Case {
        std::int32_t index;
        std::string text;
    };
    // Field 28 gives the formation, 32 the style and 33 both with a space between them.
    for (const Case& c : {Case{28, "4-4-2"}, Case{32, "Normal"}, Case{33, "4-4-2 Normal"}}) {
        ASSERT_EQ(Plain(c.index, kUserClub), 1) << c.index;
        EXPECT_EQ(request_.text.data(), c.text) << c.index;
        // The result names the tactic that was found, not the club that was asked about.
        EXPECT_TRUE(request_.resultRef == tactic->ref) << c.index;
    }
    // A reference with no tactic behind it.
    EXPECT_EQ(Plain(28, ObjectRef(9999, ObjectType::kClub)), 0);
}

}  // namespace
}  // namespace varnok
