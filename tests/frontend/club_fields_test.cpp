// The club fields of context 4, asked through the registry the front end
// fills, on a new sample game with a user at club 1; each case sets the
// club's figures itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "economy/money_formatter.h"
#include "frontend/field_registrars.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_player.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_stats.h"
#include "people/playing_position.h"
#include "people/user_manager.h"
#include "tests/support/sample_world_test.h"
#include "ui/elements/row_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/club_table.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

// Checks what the context 4 club fields, and two kit picture fields of context 1, write into a
// field request: text, value, colour, picture and result reference. SetUp starts the user's career
// and fills the registry before the cases run. A case then plants figures directly on the live
// club, league table, ledger or talk, asks a field by its number and compares the request with
// those figures. The world is shared state, so a change made early in a case is still there for
// its later questions, and the order of steps within a case matters.
class ClubFieldsTest : public test::SampleWorldTest {
protected:
    // The base class builds the world that everything here relies on. A failed ASSERT there leaves
    // just the base SetUp, so HasFatalFailure has to be asked before going on. The currency is
    // fixed to pounds so that money texts do not depend on the settings; a case wanting another
    // one sets it itself.
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        world_->Settings().money.SetCurrency(MoneyFormatter::kPounds);
        RegisterDataFields(registry_);
        club_ = refs::ToClub(kUserClub);
        ASSERT_NE(club_, nullptr);
    }

    // The caller owns the request, so it can preset the mode, a row source or a stale value before
    // asking. ASSERT macros need a void function, hence the EXPECT with a return of -1, which
    // cannot be mistaken for the 0 and 1 that the fields answer in these cases.
    std::int32_t Ask(std::int32_t index, ui::cUI_FieldRequest& r, ObjectRef ref) {
        const ui::DataFieldCallback callback = registry_.GetCallback(4, index);
        EXPECT_NE(callback, nullptr) << index;
        if (!callback) return -1;
        r.inputRef = ref;
        return callback(&r);
    }
    std::string Language(std::int32_t id) const {
        const char* text = LanguageStrings()->GetString(id);
        // Building a std::string from a null pointer is undefined, so an id without a string
        // becomes an empty text.
        return text ? text : "";
    }
    // Another club of the user's league.
    Club* LeagueMate() {
        // Slots may be empty, so each one is tested before use. The result is null when the user's
        // club is alone in its league, which callers assert against.
        for (std::int32_t i = 1; i < world_->Clubs().SlotCount(); ++i) {
            Club* c = world_->Clubs().GetItem(i);
            if (c && c != club_ && c->m_league == club_->m_league) return c;
        }
        return nullptr;
    }

    ui::cUI_DataRegistry registry_;
    Club* club_ = nullptr;
};

// 538: the caption is string 919 with the club as its reference; pressed,
// the user applies only for a club with neither a manager nor a pending
// one, and the caption fades (alpha 127) once he has applied.
TEST_F(ClubFieldsTest, JobApplicationAppliesOnlyForAVacantClubAndFades) {
    Club* other = LeagueMate();
    ASSERT_NE(other, nullptr);
    UserManager* user = CurrentUserManager();
    ASSERT_NE(user, nullptr);
    // The case needs a club that starts with a manager: his reference is used further down as the
    // pending one too.
    ASSERT_FALSE(other->GetRoster()->GetManager().IsNull());

    ui::cUI_FieldRequest shown;
    ASSERT_EQ(Ask(538, shown, other->m_ref), 1);
    EXPECT_EQ(std::string(shown.Text()), Language(919));
    EXPECT_EQ(shown.resultRef, other->m_ref);
    EXPECT_EQ(shown.colour[3], 255) << "not applied: the default colour";

    struct Case {
        const char* what;
        bool pending, applied;
    };
    const ObjectRef manager = other->GetRoster()->GetManager();
    // The presses share one user and one club, and an application once made stays on the user. The
    // vacant case therefore has to come last, or the refusals would find an application already
    // there.
    auto press = [&](const Case& c) {
        // Written on every press, so the vacant case also clears the pending manager left by the
        // case before it.
        other->m_pending_manager = c.pending ? manager : ObjectRef{};
        ui::cUI_FieldRequest pressed;
        // Mode 1 makes the request a press; the request above kept the default mode and just
        // showed the caption.
        pressed.mode = 1;
        ASSERT_EQ(Ask(538, pressed, other->m_ref), 1) << c.what;
        EXPECT_EQ(user->HasJobApplication(other->m_ref) != 0, c.applied) << c.what;
        EXPECT_EQ(pressed.colour[3], c.applied ? 127 : 255) << c.what;
    };
    press({"managed", false, false});
    // From here the post itself is empty. The reference copied earlier stays usable, so the next
    // press sees no manager but a pending one, and the last press sees neither.
    other->GetRoster()->RemoveMemberKeepContract(manager);
    ASSERT_TRUE(other->GetRoster()->GetManager().IsNull());
    press({"manager pending", true, false});
    press({"vacant", false, true});
    ui::cUI_FieldRequest none;
    // Without a club the field answers 0, unlike the card totals below, which answer 1 with a "0".
    EXPECT_EQ(Ask(538, none, ObjectRef{}), 0);
}

TEST_F(ClubFieldsTest, ConversationClubIsTheComparedClubOfTheUsersTalk) {
    ScriptPlayer* talk = world_->GetUserScriptPlayer();
    ASSERT_NE(talk, nullptr);
    const ObjectRef other{2, ObjectType::kClub};
    ASSERT_NE(refs::ToClub(other), nullptr);
    // Encodes a comparison form that has nothing but its club set, giving the bytes the talk
    // carries as its attachment.
    const auto comparison = [](ObjectRef club) {
        ScoutComparisonForm form;
        form.club = club;
        return form.Encode();
    };
    // One byte more than a valid form. The field has to refuse it although its beginning would
    // decode to a real club.
    std::vector<std::uint8_t> trailing = comparison(other);
    trailing.push_back(0);
    const std::array<std::uint8_t, 4> highlight{255, 215, 0, 255};
    const struct {
        const char* name;
        std::int32_t action;
        std::vector<std::uint8_t> buffer;
        std::int32_t result;
        ObjectRef club;
    } cases[] = {
        {"another club", 146, comparison(other), 1, other},
        {"the user's club", 146, comparison(kUserClub), 1, kUserClub},
        {"another prompt action", 145, comparison(other), 0, {}},
        {"no attachment", 146, {}, 0, {}},
        {"a form of another size", 146, trailing, 0, {}},
        {"a player where the club stands", 146, comparison(ObjectRef(1, ObjectType::kPlayer)), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The field depends on both the pending action and the buffer, so both are set for every
        // case and nothing carries over from the one before.
        talk->Prompt().pendingAction = c.action;
        talk->SetBuffer(c.buffer);
        ui::cUI_FieldRequest r;
        // The input reference is empty on purpose: the club has to come from the talk, not from
        // the request.
        EXPECT_EQ(Ask(400, r, ObjectRef()), c.result);
        if (c.result != 1) {
            // A refusal must leave the request as it was, so it is compared with a freshly made
            // one rather than with a fixed text.
            EXPECT_STREQ(r.Text(), ui::cUI_FieldRequest().Text()) << "nothing written";
            EXPECT_EQ(r.resultRef, ObjectRef());
            continue;
        }
        const Club* club = refs::ToClub(c.club);
        EXPECT_STREQ(r.Text(), club->GetName());
        EXPECT_EQ(r.resultRef, c.club);
        // Compares two truths: the highlight colour must be there for the user's own club and must
        // be absent for another club.
        EXPECT_EQ(r.colour == highlight, c.club == kUserClub);
        // Field 147 asked directly for the same club supplies the expected picture, so no page or
        // coordinates are written down here.
        ui::cUI_FieldRequest named;
        ASSERT_EQ(Ask(147, named, c.club), 1);
        EXPECT_EQ(r.iconPage, named.iconPage);
        EXPECT_EQ(r.iconUV, named.iconUV);
    }
    // The talk belongs to the world and not to this case, so the last buffer is taken off it
    // again.
    talk->ClearBuffer();
}

TEST_F(ClubFieldsTest, FinancialStandingFollowsTheBalance) {
    // Up to 20 million the positive rows fit two steps: below a million 32 plus 2 for each whole
    // 100000, so 900000 gives 32 + 18 = 50; from a million on 50 plus 2 for each whole million, so
    // 19999999 gives 50 + 38 = 88 and one more gives 90. Nought and debt share 30, and 50 and 90
    // million both give 100. The last column is the language string of the band.
    const struct {
        std::int32_t money;
        std::int32_t rating;
        std::int32_t band;
    } cases[] = {{0, 30, 151},         {-5, 30, 151},       {1, 32, 150},        {100000, 34, 150},
                 {900000, 50, 149},    {1000000, 52, 149},  {19999999, 88, 147}, {20000000, 90, 147},
                 {50000000, 100, 146}, {90000000, 100, 146}};
    for (const auto& c : cases) {
        club_->m_money = c.money;
        ui::cUI_FieldRequest r;
        EXPECT_EQ(Ask(27, r, kUserClub), 1);
        EXPECT_EQ(r.value, c.rating) << c.money;
        EXPECT_EQ(std::string(r.Text()), Language(c.band)) << c.money;
        EXPECT_EQ(r.resultRef, club_->m_stadium);
    }
}

// Before its first league match a club has no position (the table's order is
// only its tie-break, all on nought: it once read "10 / 10"); a match played
// gives it one; a club outside the table has none.
TEST_F(ClubFieldsTest, LeaguePositionOutsideTheTableIsDashes) {
    ui::cUI_FieldRequest before;
    EXPECT_EQ(Ask(61, before, kUserClub), 1);
    EXPECT_STREQ(before.Text(), "- / -");
    EXPECT_EQ(before.value, -1);
    Competition* league = world_->Competitions().FindByDefinitionId(club_->m_league.index);
    ASSERT_NE(league, nullptr);
    CompetitionTableRow* row = league->GetCurrentTable().GetClubRow(kUserClub);
    ASSERT_NE(row, nullptr);
    // The row is the table's own, so the change is seen by the next question. One win makes one
    // game played, which is what gives the club a position.
    row->SetWon(1);
    ui::cUI_FieldRequest inside;
    EXPECT_EQ(Ask(61, inside, kUserClub), 1);
    const std::int32_t clubs = league->GetCurrentTable().RowCount();
    // Where one win puts the club is not fixed here; the text just has to agree with the value and
    // with the number of rows.
    EXPECT_GE(inside.value, 1);
    EXPECT_EQ(std::string(inside.Text()), std::to_string(inside.value) + " / " + std::to_string(clubs));
    // A club that names the league without a row in its table.
    Club* stranger = nullptr;
    for (std::int32_t i = 1; i < world_->Clubs().SlotCount() && !stranger; ++i) {
        Club* c = world_->Clubs().GetItem(i);
        if (c && !league->GetCurrentTable().ContainsClub(c->m_ref)) stranger = c;
    }
    ASSERT_NE(stranger, nullptr);
    // Changing the club's league adds no row to the table, which gives the mismatch wanted: a
    // league is found, but the club is not in it.
    stranger->m_league = club_->m_league;
    ui::cUI_FieldRequest outside;
    EXPECT_EQ(Ask(61, outside, stranger->m_ref), 1);
    EXPECT_STREQ(outside.Text(), "- / -");
    EXPECT_EQ(outside.value, -1);
    // Its table figures stay "0".
    ui::cUI_FieldRequest played;
    EXPECT_EQ(Ask(62, played, stranger->m_ref), 1);
    EXPECT_STREQ(played.Text(), "0");
}

TEST_F(ClubFieldsTest, TableFiguresReadTheClubsRow) {
    Competition* league = world_->Competitions().FindByDefinitionId(club_->m_league.index);
    ASSERT_NE(league, nullptr);
    CompetitionTableRow* row = league->GetCurrentTable().GetClubRow(kUserClub);
    ASSERT_NE(row, nullptr);
    // The figures are chosen to give 5 + 2 + 3 = 10 games and a goal difference of 14 - 9 = 5.
    row->SetWon(5);
    row->SetDrawn(2);
    row->SetLost(3);
    row->SetGoalsFor(14);
    row->SetGoalsAgainst(9);
    EXPECT_EQ(row->GamesPlayed(), 10u);
    // Fields 62 to 68 in turn: played, won, lost, drawn, goal difference, goals against, goals
    // for. Lost stands before drawn and against before for, so the order differs from that of the
    // setters above.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{62, 10}, {63, 5}, {64, 3}, {65, 2},
                                                           {66, 5},  {67, 9}, {68, 14}};
    for (const auto& [field, value] : cases) {
        ui::cUI_FieldRequest r;
        EXPECT_EQ(Ask(field, r, kUserClub), 1);
        EXPECT_EQ(r.value, value) << field;
        EXPECT_EQ(std::string(r.Text()), std::to_string(value)) << field;
    }
}

TEST_F(ClubFieldsTest, NoPlayedFixtureGivesAnEmptyForm) {
    // On a new game no fixture has been played yet. Both form fields still answer 1, with an empty
    // text.
    for (std::int32_t field : {113, 114}) {
        ui::cUI_FieldRequest r;
        EXPECT_EQ(Ask(field, r, kUserClub), 1);
        EXPECT_STREQ(r.Text(), "") << field;
    }
}

TEST_F(ClubFieldsTest, AGroupWithoutPlayersRatesZero) {
    RefList squad;
    club_->GetRoster()->ListSquadPlayers(&squad);
    for (const ObjectRef& ref : squad) {
        Player* p = refs::ToPlayer(ref);
        // The attackers are given another position instead of leaving the club, so the group is
        // emptied while the squad keeps its size.
        if (p && p->GetPosition().Group() == kGroupAttacker) p->SetPositionCode(5);
    }
    ui::cUI_FieldRequest r;
    EXPECT_EQ(Ask(583, r, kUserClub), 1);
    EXPECT_EQ(r.value, 0);
    EXPECT_STREQ(r.Text(), "0");
    ui::cUI_FieldRequest defenders;
    // Shows that the nought above belongs to the emptied group and that the rating still works for
    // another group of the same squad.
    EXPECT_EQ(Ask(585, defenders, kUserClub), 1);
    EXPECT_GE(defenders.value, 1);
}

TEST_F(ClubFieldsTest, CardsAddUpOverTheClubsPlayers) {
    const std::vector<ObjectRef> members = club_->GetRoster()->Members();
    std::int32_t planted = 0;
    for (const ObjectRef& ref : members) {
        // The roster's members need not all be players, so the type is checked before the
        // reference is resolved as one.
        Player* p = ref.type == ObjectType::kPlayer ? refs::ToPlayer(ref) : nullptr;
        if (!p) continue;
        // Every player is cleared, not just the two that get cards, since the fields add up over
        // the whole club.
        p->Stats().Clear();
        if (planted < 2) {
            // Two bookings in the league, one of them red, for two players.
            StatsBucket& league = p->Stats().Bucket(StatsKind::kLeague);
            // Set returns the word with the new count in it, so the result has to be stored back.
            // Each of the two players gets one caution and one dismissal, and both totals come to
            // 1 + 1 = 2.
            league.words[2] = StatsBucket::Cautions::Set(league.words[2], 1);
            league.words[0] = StatsBucket::Dismissals::Set(league.words[0], 1);
            ++planted;
        }
    }
    ASSERT_EQ(planted, 2);
    ui::cUI_FieldRequest yellow;
    EXPECT_EQ(Ask(682, yellow, kUserClub), 1);
    ui::cUI_FieldRequest red;
    EXPECT_EQ(Ask(683, red, kUserClub), 1);
    EXPECT_EQ(yellow.value, 2);
    EXPECT_STREQ(yellow.Text(), "2");
    EXPECT_EQ(red.value, 2);
    ui::cUI_FieldRequest none;
    EXPECT_EQ(Ask(682, none, ObjectRef()), 1);
    EXPECT_STREQ(none.Text(), "0");
}

TEST_F(ClubFieldsTest, CompetitionsShowTheirNamesOrADash) {
    const CompetitionDefinition* league = world_->Definitions().Find(club_->m_league);
    ASSERT_NE(league, nullptr);
    ui::cUI_FieldRequest name;
    EXPECT_EQ(Ask(649, name, kUserClub), 1);
    EXPECT_EQ(std::string(name.Text()), league->GetName());
    EXPECT_EQ(name.resultRef, league->GetRef());
    EXPECT_EQ(std::string(name.iconName.data()), league->GetTrophyModelName());
    // No European entry: a dash and the blank picture.
    club_->m_cup_entries[2] = CupEntry{};
    for (std::int32_t field : {654, 655}) {
        ui::cUI_FieldRequest none;
        // A stale value is planted so that the check for 0 proves the field writes it and does not
        // merely leave the default.
        none.value = 7;
        EXPECT_EQ(Ask(field, none, kUserClub), 1);
        EXPECT_STREQ(none.Text(), "-");
        EXPECT_EQ(none.value, 0);
        EXPECT_EQ(none.iconPage, 2);
        EXPECT_FLOAT_EQ(none.iconUV[0], 0.96875f);
    }
    // A domestic cup entry at its third round.
    const std::int32_t cupId = [&] {
        for (std::int32_t id = 1; id < 68; ++id) {
            const CompetitionDefinition* d = world_->Definitions().Find(id);
            if (d && d->IsDomesticCup()) return id;
        }
        return 0;
    }();
    ASSERT_NE(cupId, 0);
    club_->m_cup_entries[0] = CupEntry{static_cast<std::uint8_t>(cupId), 3};
    const CompetitionDefinition* cup = world_->Definitions().Find(cupId);
    ui::cUI_FieldRequest stage;
    // Slot 0 feeds two fields: 652 gives the round, as number and as the cup's own name for it,
    // and 650 gives the cup's name.
    EXPECT_EQ(Ask(652, stage, kUserClub), 1);
    EXPECT_EQ(stage.value, 3);
    EXPECT_EQ(std::string(stage.Text()), cup->GetRoundName(3));
    ui::cUI_FieldRequest cupName;
    EXPECT_EQ(Ask(650, cupName, kUserClub), 1);
    EXPECT_EQ(std::string(cupName.Text()), cup->GetName());
}

TEST_F(ClubFieldsTest, RivalsOmitTheUsersClub) {
    Club* mate = LeagueMate();
    ASSERT_NE(mate, nullptr);
    // The field hands its rows over through the holder, which lives only inside this lambda, so
    // the club indices are copied out before it goes.
    const auto rows = [&](std::int32_t field, ObjectRef input) {
        ui::cUI_RowSourceHolder holder;
        ui::cUI_FieldRequest r;
        r.source = &holder;
        EXPECT_EQ(Ask(field, r, input), 1);
        std::vector<std::uint16_t> clubs;
        for (std::int32_t i = 0; i < holder.RowCount(); ++i) clubs.push_back(holder.GetRowRef(i).index);
        return clubs;
    };
    const std::vector<std::uint16_t> all = rows(88, mate->m_ref);
    const std::vector<std::uint16_t> rivals = rows(696, mate->m_ref);
    ASSERT_GT(all.size(), 2u);
    // One row fewer, and the counts below show it is the user's club that is missing. The club
    // asked about therefore stays in its own list of rivals.
    EXPECT_EQ(rivals.size(), all.size() - 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), kUserClub.index), 1);
    EXPECT_EQ(std::count(rivals.begin(), rivals.end(), kUserClub.index), 0);
    // In a league without the user's club every club is a rival.
    Club* other = nullptr;
    for (std::int32_t i = 1; i < world_->Clubs().SlotCount() && !other; ++i) {
        Club* c = world_->Clubs().GetItem(i);
        // A club qualifies only if its league is set, is not the user's and has a competition in
        // this world; otherwise there might be no rows to compare.
        if (c && c->m_league.index != 0 && c->m_league != club_->m_league &&
            world_->Competitions().FindByDefinitionId(c->m_league.index))
            other = c;
    }
    ASSERT_NE(other, nullptr);
    // Compares the rows in order, not just their number.
    EXPECT_EQ(rows(696, other->m_ref), rows(88, other->m_ref));
}

TEST_F(ClubFieldsTest, MoneyBookLinesAndTotals) {
    FinanceLedger& ledger = CurrentUserManager()->ledger;
    // All periods are emptied first, so the expected sums come from the planted lines alone.
    for (auto& period : ledger.buckets) std::fill(std::begin(period), std::end(period), 0);
    ledger.buckets[FinanceLedger::kThisMonth][0] = 700;
    ledger.buckets[FinanceLedger::kThisMonth][1] = 10;
    ledger.buckets[FinanceLedger::kThisMonth][2] = 20;
    ledger.buckets[FinanceLedger::kThisMonth][3] = 40;
    ledger.buckets[FinanceLedger::kLastSeason][1] = 5;
    ledger.buckets[FinanceLedger::kLastSeason][10] = 6;
    ledger.buckets[FinanceLedger::kLastSeason][4] = 7;
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {115, 700}, {119, 70}, {122, 5}, {166, 13}, {120, 0}};
    for (const auto& [field, value] : cases) {
        ui::cUI_FieldRequest r;
        EXPECT_EQ(Ask(field, r, kUserClub), 1);
        EXPECT_EQ(r.value, value) << field;
        EXPECT_EQ(std::string(r.Text()), GetMoneyFormatter()->Format(value, 1)) << field;
    }
    // The month end moves this month's lines to last month's.
    ledger.EndMonth();
    ui::cUI_FieldRequest thisMonth;
    EXPECT_EQ(Ask(115, thisMonth, kUserClub), 1);
    EXPECT_EQ(thisMonth.value, 0);
    ui::cUI_FieldRequest lastMonth;
    EXPECT_EQ(Ask(116, lastMonth, kUserClub), 1);
    EXPECT_EQ(lastMonth.value, 700);
    // A computer club keeps no books.
    Club* mate = LeagueMate();
    ASSERT_NE(mate, nullptr);
    ui::cUI_FieldRequest computer;
    EXPECT_EQ(Ask(115, computer, mate->m_ref), 1);
    EXPECT_STREQ(computer.Text(), "-");
    EXPECT_EQ(computer.value, 0);
}

TEST_F(ClubFieldsTest, TransferTotals) {
    club_->m_players_bought = 3;
    club_->m_players_sold = 5;
    club_->m_sales_fees = 1000000;
    club_->m_purchase_fees = 400000;
    ui::cUI_FieldRequest both;
    EXPECT_EQ(Ask(607, both, kUserClub), 1);
    EXPECT_STREQ(both.Text(), "3 / 5");
    // The value is the sum 3 + 5, while the text keeps bought and sold apart.
    EXPECT_EQ(both.value, 8);
    // With euros chosen the text is converted at one and a half to the pound, but the request's
    // value stays in the stored unit: 1000000 is shown as 1500000.
    world_->Settings().money.SetCurrency(MoneyFormatter::kEuros);
    const MoneyFormatter& money = world_->Settings().money;
    // Field 610 is the balance of the other two, 1000000 - 400000 = 600000. It has the colour of
    // the sales when positive.
    const struct {
        std::int32_t field;
        std::int32_t value;
        std::int32_t euros;
        std::array<std::uint8_t, 4> colour;
    } cases[] = {{608, 1000000, 1500000, {255, 198, 0, 255}},
                 {609, 400000, 600000, {255, 128, 128, 255}},
                 {610, 600000, 900000, {255, 198, 0, 255}}};
    for (const auto& c : cases) {
        ui::cUI_FieldRequest r;
        EXPECT_EQ(Ask(c.field, r, kUserClub), 1);
        EXPECT_EQ(r.value, c.value) << c.field;
        EXPECT_EQ(std::string(r.Text()), std::string(money.FormatAmount(c.euros, 0))) << c.field;
        EXPECT_EQ(r.colour, c.colour) << c.field;
    }
    // The balance becomes 1000000 - 2000000 = -1000000 and takes the colour of the purchases.
    club_->m_purchase_fees = 2000000;
    ui::cUI_FieldRequest loss;
    EXPECT_EQ(Ask(610, loss, kUserClub), 1);
    EXPECT_EQ(loss.value, -1000000);
    EXPECT_EQ(loss.colour, (std::array<std::uint8_t, 4>{255, 128, 128, 255}));
}

// 31, 326, 436: the club's pictures come from its picture name (the
// colour-scheme name its record keeps): the badge is the stem before the
// first '_', a name without one whole; the kit picture (shirt and shorts)
// the name itself; without a club the no-club pictures and no reference.
TEST_F(ClubFieldsTest, BadgeAndKitPicturesAreNamedAfterTheClubsPictureName) {
    Club* plain = nullptr;  // a club whose picture name has no '_'
    for (std::int32_t i = 1; i < world_->Clubs().SlotCount() && !plain; ++i) {
        Club* c = world_->Clubs().GetItem(i);
        if (c && std::string(c->GetBadgeName()).find('_') == std::string::npos) plain = c;
    }
    ASSERT_NE(plain, nullptr);
    // The expected pictures below rest on this name: its stem before the '_' is "B".
    EXPECT_STREQ(club_->GetBadgeName(), "B_db-w");
    RefList squad;
    club_->GetRoster()->ListSquadPlayers(&squad);
    ASSERT_GT(squad.Count(), 0);
    const ObjectRef player = *squad.begin();
    struct Case {
        std::int32_t context, field;
        ObjectRef input;
        std::string icon;
        ObjectRef ref;
    };
    // A player may stand in for his club. The badge field then answers with the club as its
    // reference, while the kit fields keep the player they were asked about.
    const Case cases[] = {
        {4, 31, club_->m_ref, "B", club_->m_ref},
        {4, 31, player, "B", club_->m_ref},
        {4, 31, plain->m_ref, plain->GetBadgeName(), plain->m_ref},
        {4, 31, ObjectRef(), "bnoclub", ObjectRef()},
        {1, 326, player, "B_db-w", player},
        {1, 436, player, "B_db-w", player},
        {1, 326, plain->m_ref, plain->GetBadgeName(), plain->m_ref},
        {1, 326, ObjectRef(), "shinoclb", ObjectRef()},
        {1, 436, ObjectRef(), "shonoclb", ObjectRef()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " of " + std::to_string(c.input.index));
        // The context differs from case to case, so the registry is asked directly; the fixture's
        // helper is tied to context 4.
        const ui::DataFieldCallback callback = registry_.GetCallback(c.context, c.field);
        ASSERT_NE(callback, nullptr);
        ui::cUI_FieldRequest r;
        r.inputRef = c.input;
        // An unrelated club is put in beforehand, so the cases without a club show that the field
        // clears the reference itself.
        r.resultRef = ObjectRef(9, ObjectType::kClub);
        EXPECT_EQ(callback(&r), 1);
        EXPECT_EQ(std::string(r.iconName.data()), c.icon);
        EXPECT_EQ(r.resultRef, c.ref);
    }
}

}  // namespace
}  // namespace varnok::frontend
