// The fields of context 6 through the real registry, on a new game on the
// sample data set: stored fixtures whose match reports the tests write
// themselves, and the live match on the user's fixture.

#include "frontend/fixture_fields.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/dyn_array.h"
#include "base/object_types.h"
#include "competitions/competition.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/field_registrars.h"
#include "frontend/field_text.h"
#include "match/live/history_ring.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/match_report.h"
#include "people/player.h"
#include "people/player_database.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/ui_session.h"
#include "ui/elements/poly.h"
#include "ui/elements/row_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"

namespace varnok::frontend {
namespace {

// The career in SetUp starts at this club, and the tests filter on it to find the user's own
// fixtures.
constexpr ObjectRef kUserClub{1, ObjectType::kClub};

// The outputs of one field request, copied out so that they outlive it. The text starts empty
// here, while a request that a field leaves alone reads as one blank, so an empty text means no
// callback was found.
struct Answer {
    std::int32_t result = 0;
    std::string text;
    std::int32_t value = 0;
    ObjectRef resultRef;
    std::int32_t iconPage = 0;
    std::array<float, 4> uv{};
};

// Each test gets a new fixture object, so the world, the tie and the owner element are built
// afresh and no report written by one test reaches the next.
class FixtureFieldsTest : public test::UISession {
protected:
    // The order matters: the data folder is switched and the cached paths dropped before the
    // session and the world start loading. A failed ASSERT anywhere in here makes gtest skip the
    // test body but still run TearDown.
    void SetUp() override {
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(test::SampleDataFolder());
        platform::InvalidatePathCache();
        UISession::SetUp();
        // A fatal failure in the base class's SetUp only returns from that function, so it has to
        // be checked before going on.
        if (HasFatalFailure()) return;
        Base().Start();
        world_ = std::make_unique<GameWorld>();
        ASSERT_EQ(world_->NewGame(PackedDate::Make(2006, 6, 25), 8, nullptr, nullptr, nullptr, nullptr, 0),
                  0);
        // The countries are flagged before the competitions are kickstarted below. An index
        // without a country is passed over.
        for (std::int32_t index : {29, 34, 36, 45, 76, 82}) {
            if (Country* country = world_->Countries().GetItem(index)) country->flags |= Country::kFlagActive;
        }
        world_->KickstartCompetitions(0);
        GetLoggedUser().ResetForNewGame();
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        owner_ = std::make_unique<ui::cUI_Poly>();
        // Comes last because it needs the world, the running competitions and the user's career.
        PickTie();
    }
    // Undoes SetUp roughly backwards: the live match is reset while its world still exists, and
    // the old base folder returns only after the session is down. The world may be null here if
    // SetUp stopped early.
    void TearDown() override {
        owner_.reset();
        if (world_) world_->GetLiveMatch().Reset();
        world_.reset();
        GetLoggedUser().ResetForNewGame();
        UISession::TearDown();
        platform::SetBaseFolder(previous_);
        platform::InvalidatePathCache();
    }

    FixtureSystem& Fixtures() { return *CurrentFixtureSystem(); }
    // Returns the matching fixtures as pointers owned by the fixture system. The filter is copied
    // and its output list replaced by a local one, so callers set only the conditions and any list
    // of their own is ignored.
    std::vector<Fixture*> List(const FixtureFilter& base) {
        RefList list;
        FixtureFilter filter = base;
        filter.out = &list;
        Fixtures().ListFixtures(filter);
        std::vector<Fixture*> out;
        for (std::int32_t i = 0; i < list.Count(); ++i) out.push_back(Fixtures().GetFixture(*list.At(i)));
        return out;
    }

    // The user's league made a two-legged tie competition: its first
    // fixture is the first leg, the return fixture of the same two clubs
    // the second leg.
    void PickTie() {
        // Sets the four fixture pointers. The first leg, the other fixture and the spare come from
        // the league's existing list; the second leg is added with the first leg's clubs swapped.
        // It is still an ordinary league fixture until MakeTie is called.
        FixtureFilter mine;
        mine.club = kUserClub;
        std::vector<Fixture*> userFixtures = List(mine);
        // The days bring the season's fixtures.
        for (std::int32_t day = 0; day < 80 && userFixtures.empty(); ++day) {
            // One day is 1440 minutes, so the target is moved on a day at a time, for at most 80
            // days.
            world_->Clock().SetTarget(world_->Clock().GetMinutes() + 1440);
            // A target of 0 means the clock has arrived. The limit of 8 ticks keeps a stuck clock
            // from hanging the test.
            for (int run = 0; run < 8 && world_->Clock().GetTarget() != 0; ++run) world_->WorkerTick();
            userFixtures = List(mine);
        }
        ASSERT_FALSE(userFixtures.empty());
        league_ = userFixtures.front()->GetCompetition();
        ASSERT_NE(league_, nullptr);
        FixtureFilter inLeague;
        inLeague.competition = league_->GetRef();
        inLeague.leg = 0;
        const std::vector<Fixture*> all = List(inLeague);
        ASSERT_GE(all.size(), 4u);
        first_ = all.front();
        // On another day than the first leg: a fixture added on the first
        // leg's own day would clash with it, and the first leg would be
        // moved to another day as a new fixture.
        for (Fixture* f : all) {
            // Neither club may be in the first leg, because the return match is added on this
            // fixture's day and its clubs must be free then. Testing for a null pointer keeps the
            // first match found.
            if (f != first_ && !f->HasClub(first_->HomeRef()) && !f->HasClub(first_->AwayRef()) &&
                f->GetDayEntry() != first_->GetDayEntry() && !other_) {
                other_ = f;
            }
        }
        ASSERT_NE(other_, nullptr);
        for (Fixture* f : all) {
            // Unlike the other fixture, the spare may share a club or a day with the first leg. It
            // only has to be a separate fixture whose report a test can fill.
            if (f != first_ && f != other_ && !spare_) spare_ = f;
        }
        ASSERT_NE(spare_, nullptr);
        // The return match, on the day of the other fixture.
        second_ = Fixtures().AddFixture(ObjectRef(), other_->GetDayEntry(), league_, first_->AwayRef(),
                                        first_->HomeRef(), 0);
        ASSERT_NE(second_, nullptr);
    }
    // Changes the rules of the whole league, not just of these two fixtures, so only the test that
    // needs a tie calls it. Legs count from 0, which makes leg 1 the second. Callers must check
    // HasFatalFailure afterwards.
    void MakeTie() {
        league_->SetRules1(Competition::RoundTypeField::Set(league_->Rules1(), 5));
        league_->SetRules2(Competition::PlayAmountField::Set(league_->Rules2(), 2));
        second_->SetLeg(1);
        ASSERT_TRUE(second_->IsMultiLegTie());
        ASSERT_EQ(second_->FindOtherLeg(), first_);
    }
    // Players of a club's roster.
    std::vector<ObjectRef> Squad(std::uint32_t club) {
        std::vector<ObjectRef> out;
        // Slot 0 is left out. The result follows the order of the database slots, so squad[1] is
        // the same player on each call as long as no one changes club.
        for (std::int32_t i = 1; i < world_->Players().DatabaseSlots(); ++i) {
            Player* p = world_->Players().GetItem(i);
            // The index alone is not enough: the reference must also be of the club type, as an
            // index can be shared by objects of different types.
            if (p && p->GetClubRef().index == club && p->GetClubRef().IsClub()) out.push_back(p->GetRef());
        }
        return out;
    }
    // Adds one goal per listed minute, all by the same scorer. Side 0 is the fixture's home side
    // and side 1 the away side; the flag is passed on to each goal.
    static void Goals(Fixture& f, std::int32_t side, std::initializer_list<std::int32_t> minutes,
                      ObjectRef scorer, bool flag = false) {
        for (std::int32_t m : minutes) f.Report().AddGoal(side, scorer.index, m, flag);
    }

    // Runs one field of context 6 the way the UI would, through the registered callback. List
    // fields fill the source; cell fields read the given row from it. Fields about a player find
    // their fixture through the owner's selected reference, so they need withOwner.
    Answer Ask(std::int32_t index, ObjectRef input, ui::cUI_SheetSource* source = nullptr,
               std::int32_t row = 0, bool withOwner = false) {
        ui::DataFieldCallback callback = System().DataRegistry().GetCallback(6, index);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. The early return below then avoids calling a null callback.
        EXPECT_NE(callback, nullptr) << index;
        Answer a;
        if (!callback) return a;
        // A new request for each question, so nothing left by an earlier answer can pass for this
        // one.
        ui::cUI_FieldRequest request;
        request.inputRef = input;
        request.source = source;
        request.row = row;
        if (withOwner) request.owner = owner_.get();
        a.result = callback(&request);
        a.text = request.Text();
        a.value = request.value;
        a.resultRef = request.resultRef;
        a.iconPage = request.iconPage;
        a.uv = request.iconUV;
        return a;
    }
    std::string Text(std::int32_t id) { return LanguageText(id); }

    std::unique_ptr<GameWorld> world_;
    // The element passed as a request's owner. Tests set its selected reference to the fixture
    // that the player fields should read.
    std::unique_ptr<ui::cUI_Poly> owner_;
    std::string previous_;
    // These pointers belong to the world's competitions and fixtures and are valid only while
    // world_ lives.
    Competition* league_ = nullptr;
    Fixture* first_ = nullptr;
    Fixture* second_ = nullptr;
    Fixture* other_ = nullptr;
    Fixture* spare_ = nullptr;
};

TEST_F(FixtureFieldsTest, TheRegistrarOfContextSixRegistersItsEightyFourFields) {
    std::int32_t count = 0;
    // Walks every index of the context, so a field added or dropped by the registrar changes the
    // count and the number below must follow.
    for (std::int32_t index = 0; index < ui::cUI_DataRegistry::kFields; ++index) {
        if (System().DataRegistry().GetCallback(6, index)) ++count;
    }
    EXPECT_EQ(count, 84);
    for (std::int32_t list : {416, 417, 456, 457, 461}) {
        EXPECT_NE(System().DataRegistry().Field(list).idWord & ui::cUI_DataRegistry::kListField, 0u) << list;
    }
}

TEST_F(FixtureFieldsTest, ASecondLegShowsTheFirstLegGoalsAndTheResultLine) {
    MakeTie();
    // An ASSERT that fails inside MakeTie returns only from MakeTie, so the test has to stop
    // itself.
    if (HasFatalFailure()) return;
    // First leg 2-1 to the club that is away in the second leg; now 1-0.
    const std::vector<ObjectRef> homeSquad = Squad(second_->HomeId());
    const std::vector<ObjectRef> awaySquad = Squad(second_->AwayId());
    ASSERT_FALSE(homeSquad.empty() || awaySquad.empty());
    // The clubs swap ends between the legs: side 0 of the first leg is the club that is away in
    // the second, hence awaySquad.
    Goals(*first_, 0, {10, 60}, awaySquad[1]);
    Goals(*first_, 1, {70}, homeSquad[1]);
    // A non-zero attendance is how these tests make a stored match count as played.
    first_->Report().SetAttendance(12000);
    Goals(*second_, 0, {33}, homeSquad[1]);
    second_->Report().SetAttendance(15000);
    const ObjectRef f = second_->GetRef();
    const std::string separator = Text(702);
    ASSERT_FALSE(separator.empty());
    struct Case {
        std::int32_t field;
        std::string text;
        std::int32_t value;
    };
    for (const Case& c :
         {Case{275, "(1)1", 2}, Case{276, "(2)0", 2}, Case{423, "(1)1 " + separator + " (2)0", 4}}) {
        // The bracket holds the first-leg goals and the value adds both legs. The home club scored
        // 1 then and 1 now, giving "(1)1" and 2; the away club 2 and 0, giving "(2)0" and 2. The
        // whole line has the value 2 + 2 = 4.
        const Answer a = Ask(c.field, f);
        EXPECT_EQ(a.result, 1) << c.field;
        EXPECT_EQ(a.text, c.text) << c.field;
        EXPECT_EQ(a.value, c.value) << c.field;
        EXPECT_EQ(a.resultRef, f) << c.field;
    }
    // Level on aggregate and on away goals: the shoot-out, won by the away
    // club, puts the penalty mark after its score.
    league_->SetRules2(Competition::AwayGoalsField::Set(league_->Rules2(), 0));
    // The aggregate is 2-2, but the home club scored 1 goal on the other ground and the visitors
    // 0. The away-goals rule would therefore decide the tie, so it is switched off and penalties
    // are switched on.
    league_->SetRules2(Competition::PenaltiesField::Set(league_->Rules2(), 1));
    second_->Report().SetShootoutPlayed(true);
    second_->Report().SetLine(1, 0, awaySquad[0].index, 90, 2);
    second_->Report().SetLine(1, 1, awaySquad[1].index, 90, 2);
    second_->Report().SetLine(0, 0, homeSquad[0].index, 90, 1);
    // Checked before the text, so that a wrong mark below points at the field and not at the way
    // the shoot-out was set up.
    ASSERT_EQ(second_->GetWinner(), second_->AwayRef());
    EXPECT_EQ(Ask(423, f).text, "(1)1 " + separator + " (2)0" + Text(722));
    // In the sample's words it reads as a score: the aggregates in brackets
    // before each side's goals, the penalty mark on the shoot-out's winner.
    EXPECT_EQ(Ask(423, f).text, "(1)1 - (2)0(p)");
}

TEST_F(FixtureFieldsTest, FixtureFieldsAsTables) {
    const ObjectRef user = kUserClub;
    Fixture* mine = nullptr;
    FixtureFilter filter;
    filter.club = user;
    // Home fixtures only: the cases below expect the user at home and the away club as the
    // opponent.
    filter.homeAway = 1;
    for (Fixture* f : List(filter)) {
        if (!mine && f != first_ && f != second_) mine = f;
    }
    ASSERT_NE(mine, nullptr);
    // 15:00 gives the value 15 * 60 + 0 = 900. The text is "15:0" because the minute is not padded
    // with a zero.
    mine->SetKickOffHour(15);
    mine->SetKickOffMinute(0);
    const ObjectRef m = mine->GetRef();
    struct Case {
        const char* what;
        std::int32_t field;
        ObjectRef input;
        std::int32_t result;
        std::string text;
        std::int32_t value;
    };
    const std::string ownName = refs::ToClub(user)->GetName();
    const std::string awayName = refs::ToClub(mine->AwayRef())->GetName();
    // A result of 0 and a result of 1 with a blank text are different answers: the first says that
    // the input is no fixture, the second that the fixture has nothing to show. With no passes
    // stored the home share is 0 and the away share makes it up to 100.
    const Case cases[] = {
        {"kick-off at 15:00", 277, m, 1, "15:0", 900},
        {"an unplayed result keeps the reset text", 423, m, 1, " ", 0},
        {"home club", 273, m, 1, ownName, 0},
        {"away club", 274, m, 1, awayName, 0},
        {"the user's opponent", 534, m, 1, awayName, 0},
        {"the user at home", 535, m, 1, Text(917).substr(0, 1), 0},
        {"stored possession, home", 286, m, 1, "50", 50},
        {"stored possession, away", 287, m, 1, "50", 50},
        {"stored passing share with no figures, home", 304, m, 1, "0", 0},
        {"stored passing share with no figures, away", 305, m, 1, "100", 100},
        {"no fixture", 275, user, 0, " ", 0},
        {"the separator needs no fixture", 415, user, 1, Text(702), 0},
    };
    for (const Case& c : cases) {
        const Answer a = Ask(c.field, c.input);
        EXPECT_EQ(a.result, c.result) << c.what;
        EXPECT_EQ(a.text, c.text) << c.what;
        EXPECT_EQ(a.value, c.value) << c.what;
    }
    // The user's own club comes back gold, another club in the reset white.
    ui::cUI_FieldRequest request;
    // Asked without the Ask helper because Answer does not carry the colour.
    request.inputRef = m;
    ASSERT_EQ(System().DataRegistry().GetCallback(6, 273)(&request), 1);
    EXPECT_EQ(request.colour, (std::array<std::uint8_t, 4>{255, 215, 0, 255}));
    ui::cUI_FieldRequest away;
    away.inputRef = m;
    ASSERT_EQ(System().DataRegistry().GetCallback(6, 274)(&away), 1);
    EXPECT_EQ(away.colour, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

TEST_F(FixtureFieldsTest, TheLiveFixtureReadsTheLiveMatch) {
    FixtureFilter filter;
    filter.club = kUserClub;
    Fixture* watched = nullptr;
    for (Fixture* f : List(filter)) {
        if (!watched && LiveMatch::CanWatch(f) && f != second_) watched = f;
    }
    ASSERT_NE(watched, nullptr);
    LiveMatch& live = world_->GetLiveMatch();
    ASSERT_TRUE(live.SetupFixture(watched));
    const ObjectRef w = watched->GetRef();
    // Before kick-off: level, possession 50 each, no minutes played.
    EXPECT_EQ(Ask(275, w).text, "0");
    EXPECT_EQ(Ask(286, w).value, 50);
    EXPECT_EQ(Ask(287, w).value, 50);
    const ObjectRef scorer = live.Home().Player(9).player;
    const ObjectRef awayPlayer = live.Away().Player(4).player;
    // Must come before the player fields are asked, as they take the fixture from here and the
    // player from the input.
    owner_->SetSelectedRef(w);
    const Answer rating = Ask(311, scorer, nullptr, 0, true);
    EXPECT_EQ(rating.result, 1);
    EXPECT_EQ(rating.text, " ") << "no minute on the pitch yet";
    // A player who is in the match but has not played yet answers 1 with a blank, while one who is
    // in neither side answers 0.
    EXPECT_EQ(Ask(311, ObjectRef(60000, ObjectType::kPlayer), nullptr, 0, true).result, 0)
        << "not on the pitch";
    // A goal and an away player's booking: the score, the player's goals
    // and the live event list with its home and away cells.
    ASSERT_TRUE(live.Home().AddGoal(&live.Home().Player(9), 0));
    ASSERT_TRUE(live.Away().AddBooking(&live.Away().Player(4), 0));
    EXPECT_EQ(Ask(275, w).text, "1");
    EXPECT_EQ(Ask(312, scorer, nullptr, 0, true).value, 1);
    // Dividing by 256 is exact in a float, so the coordinate can be compared for equality.
    EXPECT_EQ(Ask(451, scorer, nullptr, 0, true).uv[0], 105 / 256.0f);
    EXPECT_EQ(Ask(313, awayPlayer, nullptr, 0, true).value, 1);
    // The event list stays empty before kick-off, so the simulating flag and a first-half phase
    // are set by hand instead of playing the match. The flag is not part of the live match and is
    // cleared again after the list is filled.
    SetSimulating(true);
    live.Live().phase = kPhaseFirstHalfAddedTime;
    ui::cUI_RowSourceHolder events;
    ASSERT_EQ(Ask(461, ObjectRef(), &events).result, 1);
    SetSimulating(false);
    ASSERT_EQ(events.RowCount(), 2);
    const Answer homeCell = Ask(462, ObjectRef(), &events, 1);
    EXPECT_EQ(homeCell.text, " ") << "the away player's row leaves the home cell";
    const Answer awayCell = Ask(463, ObjectRef(), &events, 1);
    EXPECT_EQ(awayCell.resultRef, awayPlayer);
    // Row 1 is the away booking, with its value in field 466 and 0 in field 465. Row 0 is the home
    // goal, with its value in field 465.
    EXPECT_EQ(Ask(466, ObjectRef(), &events, 1).value, 64);
    EXPECT_EQ(Ask(465, ObjectRef(), &events, 1).value, 0);
    EXPECT_EQ(Ask(465, ObjectRef(), &events, 0).value, 55);
}

TEST(FixtureShares, AreTakenInSinglePrecision) {
    struct Case {
        std::int32_t a, b, c, share;
    };
    // The middle cases depend on float rounding with the result cut to a whole number. 29 / 50 *
    // 100 rounds up to 58 in a float, where a double gives 57.99... and so 57. 53 / 100 * 100
    // stays just under 53 in a float and gives 52, where a double gives 53.
    for (const Case& c :
         {Case{1, 2, 1, 33}, Case{21, 29, 29, 58}, Case{47, 53, 53, 52}, Case{3, 0, 3, 100}}) {
        EXPECT_EQ(fixture_fields::Share(c.a, c.b, c.c), c.share) << c.c << " of " << c.a + c.b;
    }
}

TEST_F(FixtureFieldsTest, OtherFixturesUnfoldWithTheLiveMinute) {
    // The user's match stands at minute 30.
    FixtureFilter filter;
    filter.club = kUserClub;
    Fixture* watched = nullptr;
    for (Fixture* f : List(filter)) {
        // The other fixture must not be the watched one, since the test needs it as a stored match
        // running alongside.
        if (!watched && LiveMatch::CanWatch(f) && f != first_ && f != second_ && f != other_) watched = f;
    }
    ASSERT_NE(watched, nullptr);
    LiveMatch& live = world_->GetLiveMatch();
    ASSERT_TRUE(live.SetupFixture(watched));
    // The clock has 1500 units to a minute, so 45000 is minute 30.
    live.SetClock(30.0f * 1500.0f);
    ASSERT_EQ(live.GetMinute(), 30);
    const std::vector<ObjectRef> squad = Squad(other_->HomeId());
    ASSERT_GE(squad.size(), 3u);
    // The score and the event list treat the current minute differently. At minute 30 the score
    // counts only goals before it, so 12 gives 1, while the list includes it, so 12 and 30 give 2
    // rows. Minute 75 is in neither.
    Goals(*other_, 0, {12, 30, 75}, squad[2]);
    Goals(*other_, 1, {31}, Squad(other_->AwayId()).at(1));
    other_->Report().SetAttendance(9000);
    const ObjectRef o = other_->GetRef();
    EXPECT_EQ(Ask(453, o).value, 1) << "the goal of minute 30 is not shown yet";
    EXPECT_EQ(Ask(454, o).value, 0);
    EXPECT_EQ(Ask(455, o).text, "1 - 0");
    // The key-event lists take the goals up to the minute.
    ui::cUI_RowSourceHolder holder;
    EXPECT_EQ(Ask(457, o, &holder).result, 1);
    // The list field still answers 1 when no event qualifies: an empty list is a valid answer.
    EXPECT_EQ(holder.RowCount(), 0) << "the away goal of minute 31";
    EXPECT_EQ(Ask(456, o, &holder).result, 1);
    EXPECT_EQ(holder.RowCount(), 2) << "minutes 12 and 30";
    // Before kick-off the live event list fills nothing.
    ui::cUI_RowSourceHolder events;
    EXPECT_EQ(Ask(461, ObjectRef(), &events).result, 1);
    EXPECT_FALSE(events.HasRowSource());
    // Without the user's match every event is listed.
    live.Reset();
    EXPECT_EQ(Ask(457, o, &holder).result, 1);
    EXPECT_EQ(holder.RowCount(), 1);
}

TEST_F(FixtureFieldsTest, KeyEventsComeInMinuteOrderWithRedCardsMarked) {
    const std::vector<ObjectRef> squad = Squad(spare_->HomeId());
    ASSERT_GE(squad.size(), 4u);
    // The events are stored out of order, 70, 12, 40 and 20, so the rows can come out sorted only
    // if the list field sorts them.
    spare_->Report().AddGoal(0, squad[1].index, 70, false);
    spare_->Report().AddGoal(0, squad[2].index, 12, false);
    ASSERT_EQ(spare_->Report().AddBooking(0, squad[3].index, 40, MatchReport::kSendingOff), 1);
    ASSERT_EQ(spare_->Report().AddBooking(0, squad[3].index, 20, MatchReport::kCaution), 1);
    spare_->Report().SetAttendance(5000);
    const ObjectRef s = spare_->GetRef();
    ui::cUI_RowSourceHolder holder;
    const Answer list = Ask(456, s, &holder);
    ASSERT_EQ(list.result, 1);
    EXPECT_EQ(list.resultRef, s);
    ASSERT_EQ(holder.RowCount(), 3) << "two goals and the sending-off; no caution";
    struct Row {
        std::string minute;
        std::int32_t value;
        ObjectRef player;
    };
    // The value tells the kinds apart: 100 for a sending-off, 0 for a goal.
    const Row rows[] = {{"12", 0, squad[2]}, {"40", 100, squad[3]}, {"70", 0, squad[1]}};
    for (std::int32_t i = 0; i < 3; ++i) {
        const Answer minute = Ask(458, s, &holder, i);
        EXPECT_EQ(minute.text, rows[i].minute) << i;
        EXPECT_EQ(minute.value, rows[i].value) << i;
        const Answer player = Ask(459, s, &holder, i);
        EXPECT_EQ(player.resultRef, rows[i].player) << i;
        EXPECT_EQ(Ask(460, s, &holder, i).value, rows[i].value) << i;
    }
    // A flagged goal shows the penalty mark.
    spare_->Report().AddGoal(0, squad[1].index, 80, true);
    // The holder keeps the rows of the last fill, so the list has to be asked again before the new
    // goal can appear as row 3.
    ASSERT_EQ(Ask(456, s, &holder).result, 1);
    ASSERT_EQ(holder.RowCount(), 4);
    EXPECT_EQ(Ask(458, s, &holder, 3).text, " " + Text(722) + " 80");
    // Rows past the list and a missing holder answer 0.
    EXPECT_EQ(Ask(458, s, &holder, 4).result, 0);
    EXPECT_EQ(Ask(458, s, nullptr, 0).result, 0);
}

TEST_F(FixtureFieldsTest, APlayersFiguresAndABenchPlayersBlankRow) {
    const std::vector<ObjectRef> squad = Squad(spare_->HomeId());
    ASSERT_GE(squad.size(), 3u);
    const ObjectRef off = squad[0];
    const ObjectRef on = squad[1];
    const ObjectRef bench = squad[2];
    MatchReport& r = spare_->Report();
    // The lines give side, slot, player and minutes played. The starter's 61 and the substitute's
    // 29 make up the 90; the bench player has 0.
    r.SetLine(0, 0, off.index, 61, 0);
    r.SetLine(0, 1, on.index, 29, 0);
    r.SetLine(0, 2, bench.index, 0, 0);
    r.AddSubstitution(0, on.index, off.index, 61);
    r.SetAttendance(7000);
    owner_->SetSelectedRef(spare_->GetRef());
    char name[128] = {};
    refs::ResolvePerson(on)->GetShortName(name, sizeof(name));
    const Answer sub = Ask(322, off, nullptr, 0, true);
    EXPECT_EQ(sub.result, 1);
    // The stored minute 61 is shown one higher, as 62. The player who went off gets the name and
    // reference of the one who replaced him.
    EXPECT_EQ(sub.text, std::string("62, ") + name);
    EXPECT_EQ(sub.resultRef, on);
    // The bench player's row stays blank; the icons show the blank corner.
    for (std::int32_t field = 311; field <= 320; ++field) {
        const Answer a = Ask(field, bench, nullptr, 0, true);
        EXPECT_EQ(a.result, 1) << field;
        EXPECT_EQ(a.text, " ") << field;
        EXPECT_EQ(a.value, 0) << field;
    }
    for (std::int32_t field : {447, 448, 451}) {
        const Answer a = Ask(field, bench, nullptr, 0, true);
        EXPECT_EQ(a.text, " ") << field;
        EXPECT_EQ(a.iconPage, 2) << field;
        EXPECT_EQ(a.uv, (std::array<float, 4>{248 / 256.0f, 248 / 256.0f, 255 / 256.0f, 255 / 256.0f}))
            << field;
    }
    // Without an owner, or for a fixture that is no fixture, nothing.
    EXPECT_EQ(Ask(311, off).result, 0);
    // The owner is passed this time but selects a club, so no fixture can be found from it.
    owner_->SetSelectedRef(kUserClub);
    EXPECT_EQ(Ask(311, off, nullptr, 0, true).result, 0);
}

TEST(SideEventLists, WordAndPairListsAndTheSideEventOrder) {
    DynArray<std::int32_t> words;
    EXPECT_EQ(words.AllocateWords(0), 0);
    EXPECT_EQ(words.Capacity(), 0);
    ASSERT_EQ(words.AllocateWords(3), 1);
    // A side event keeps its minute in the high 16 bits, so (12 << 16) | 9 is minute 12. Four
    // words are offered to a list with room for three, and the last one, minute 40, is dropped.
    for (std::int32_t w : {0, (70 << 16) | 5, (12 << 16) | 9, (40 << 16) | 2}) words.Add(w);
    EXPECT_EQ(words.Count(), 3) << "appends only while there is room";
    // Sorts by rising minute, except that 0, which plain number order would put first, goes to the
    // end.
    words.Sort(fixture_fields::CompareSideEvents);
    EXPECT_EQ(*words.At(0), (12 << 16) | 9);
    EXPECT_EQ(*words.At(1), (70 << 16) | 5);
    EXPECT_EQ(*words.At(2), 0) << "an empty word goes last";
    // Filled with sevens so that the zeros found later prove that AllocatePairs clears a buffer it
    // is lent.
    ui::RowPair borrowed[2] = {{7, 7}, {7, 7}};
    DynArray<ui::RowPair> pairs;
    ASSERT_EQ(pairs.AllocatePairs(2, borrowed), 1);
    EXPECT_TRUE(pairs.IsBorrowed());
    EXPECT_EQ(borrowed[1].first, 0u);
    // A negative count allocates nothing and answers 0. The list must only let go of the lent
    // array, which lives on the stack and cannot be freed.
    EXPECT_EQ(pairs.AllocatePairs(-1), 0);
    EXPECT_EQ(borrowed[0].first, 0u) << "a borrowed buffer is not freed";
}

}  // namespace
}  // namespace varnok::frontend
