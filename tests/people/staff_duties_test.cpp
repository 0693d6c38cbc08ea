// Coaches' assessments and friendlies' guards, scouts' assignments and
// reports, and the managers' reputation and daily life.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/random.h"
#include "base/time_units.h"
#include "competitions/fixture.h"
#include "economy/loan.h"
#include "inbox/message_post_recorder.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/coach_assessment.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_career.h"
#include "people/player_database.h"
#include "people/playing_position.h"
#include "people/search_sides.h"
#include "people/staff.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/manager_table.h"
#include "world/staff_tables.h"

namespace varnok::test {
namespace {

// The minimal-standard step worked out here, independently of the game's
// generator: 16807 x state mod (2^31 - 1).
std::uint32_t Step(std::uint32_t state) {
    // The top bit is dropped first. States 0 and 2^31 - 1 are both 0 modulo the divisor and would
    // give 0 forever, so they count as 1. The product needs 64 bits: it can reach about 3.6e13.
    state &= 0x7FFFFFFFu;
    if (state == 0 || state == 0x7FFFFFFFu) state = 1;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state) * 16807u) % 2147483647u);
}

// Records what the staff hand to the user manager.
class UserSide : public StaffServices {
public:
    // Construction installs this object as the global staff services and destruction clears them,
    // so a test needs just one instance, alive for as long as staff are called.
    UserSide() { SetStaffServices(this); }
    ~UserSide() override { SetStaffServices(nullptr); }
    ObjectRef CurrentUserClub() const override { return userClub; }
    bool HasUserManager() const override { return true; }
    void AddCoachAssessment(const CoachAssessment& a) override { assessments.push_back(a); }
    bool IsShortlisted(ObjectRef p) const override {
        for (ObjectRef s : shortlist) {
            if (s == p) return true;
        }
        return false;
    }
    void AddToShortlist(ObjectRef p) override { shortlist.push_back(p); }
    void AddScoutReport(const ScoutReport& r) override { reports.push_back(r); }

    ObjectRef userClub;
    std::vector<CoachAssessment> assessments;
    std::vector<ObjectRef> shortlist;
    std::vector<ScoutReport> reports;
};

// Gives each text id in the range a text that spells the id, such as t571 for 571, so a test can
// read off which string was chosen. The three price texts lie outside the range the fixture passes
// in and are added on top.
PeopleWorld::Texts Numbers(std::int32_t from, std::int32_t to) {
    PeopleWorld::Texts texts;
    for (std::int32_t id = from; id <= to; ++id) texts[id] = "t" + std::to_string(id);
    texts[187] = "price %x";
    texts[303] = "fee %x";
    texts[304] = "cost %x";
    return texts;
}

class StaffDuties : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
        ASSERT_EQ(W().Coaches().Create("Coaches", 20), 0);
        ASSERT_EQ(W().Scouts().Create("Scouts", 20), 0);
        ASSERT_EQ(W().Managers().Create(ManagerTable::kTableName, ManagerTable::kCapacity), 0);
        // A clock at year 100 leaves room to subtract ages for birth dates without going below
        // zero. The fixed random state on the next line makes the draws of a test repeat.
        world_.SetNow(100 * kMinutesPerYear);
        SetGlobalRandomState(12345);
    }
    GameWorld& W() { return world_.World(); }

    Club& AddClub(std::uint16_t index, std::uint16_t country = 29) {
        // EXPECT rather than ASSERT, since gtest's fatal assertions return without a value and
        // cannot stand in a function that returns a reference.
        EXPECT_EQ(W().Clubs().AddAt(index), index);
        Club& club = *W().Clubs().GetItem(index);
        EXPECT_EQ(club.CreateRoster(), 0);
        club.m_ref = ObjectRef(index, ObjectType::kClub);
        club.m_country = ObjectRef(country, ObjectType::kCountry);
        club.m_stadium = ObjectRef(index, 16);
        return club;
    }
    Player& AddPlayer(std::uint16_t index, std::uint8_t position, std::int32_t rating, std::int32_t age,
                      Club* club) {
        EXPECT_EQ(W().Players().AddAt(index), index);
        Player& p = *W().Players().GetItem(index);
        p.Person::SetRef(ObjectRef(index, ObjectType::kPlayer));
        p.SetPositionCode(position);
        // The wanted rating goes in as potential, together with an age factor of 255; the tests
        // then read the same number back as the player's rating, such as 77 for the assessed
        // player.
        p.SetStoredAttribute(Player::kAttributePotential, rating);
        p.SetAgeFactor(255);
        // Ten days past the birthday, so whole years come out as exactly the age given. The
        // subtraction is unsigned, so the age has to stay below 100.
        p.SetBirthDate(100 * kMinutesPerYear - static_cast<std::uint32_t>(age) * kMinutesPerYear -
                       10 * kMinutesPerDay);
        p.SetActive(1);
        if (club) club->GetRoster()->AddMember(p.GetRef());
        return p;
    }
    Coach& AddCoach(std::uint16_t index, std::int32_t role, std::int32_t ability) {
        EXPECT_EQ(W().Coaches().AddAt(index), index);
        Coach& c = *W().Coaches().GetItem(index);
        c.SetRef(ObjectRef(index, ObjectType::kCoach));
        c.role = role;
        c.SetAbility(ability);
        return c;
    }
    Scout& AddScout(std::uint16_t index, std::int32_t ability, Club* club) {
        EXPECT_EQ(W().Scouts().AddAt(index), index);
        Scout& s = *W().Scouts().GetItem(index);
        s.SetRef(ObjectRef(index, ObjectType::kScout));
        s.SetAbility(ability);
        if (club) club->GetRoster()->AddMember(s.GetRef());
        return s;
    }

    PeopleWorld world_{{}, Numbers(570, 811)};
};

// --- Coaches -------------------------------------------------------------------

TEST_F(StaffDuties, AssessmentTextsFollowTheTableByRoleVariantAndCase) {
    Player& player = AddPlayer(10, 9, 60, 20, nullptr);
    const std::int32_t peak = PeakAge(player);
    AddCoach(3, Coach::kFirstTeam, 70);
    AddCoach(4, Coach::kGoalkeeping, 70);
    struct Case {
        const char* name;
        std::uint16_t coach;
        std::uint8_t rating, strength;
        std::int32_t age;
        // Both triples are indexed by the variant v worked out below: other for the first-team
        // coach, keeper for the goalkeeping coach.
        std::int32_t other[3];
        std::int32_t keeper[3];
    };
    // The cases turn on rating minus team strength: +6 is well above, -4 still even, -10 below.
    // Below then splits by age: one year under the peak leads to the 573 row, one year over it to
    // the 572 row.
    const Case cases[] = {
        {"well_above", 3, 70, 64, peak, {570, 590, 610}, {630, 639, 639}},
        {"even", 3, 60, 64, peak, {571, 591, 611}, {631, 640, 640}},
        {"below_but_young_and_better", 3, 40, 50, peak - 1, {573, 593, 613}, {648, 649, 649}},
        {"below_otherwise", 3, 40, 50, peak + 1, {572, 592, 612}, {632, 641, 641}},
        {"keeper_coach_even", 4, 60, 64, peak, {571, 591, 611}, {631, 640, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.SetBirthDate(100 * kMinutesPerYear - static_cast<std::uint32_t>(c.age) * kMinutesPerYear -
                            10 * kMinutesPerDay);
        CoachAssessment a;
        a.player = ObjectRef(10, 3);
        a.coach = ObjectRef(c.coach, 7);
        a.rating = c.rating;
        a.teamStrength = c.strength;
        // Both references are packed as index plus type << 24 and added to the rating; one
        // generator step modulo 3 picks the variant. For well_above the sum is 167772243 and the
        // step gives 102059590, which leaves 1, so the text is 590.
        const std::uint32_t v = Step((10u | 3u << 24) + (c.coach | 7u << 24) + c.rating) % 3;
        const bool keeper = c.coach == 4;
        EXPECT_EQ(a.LevelTextId(), keeper ? c.keeper[v] : c.other[v]);
        char text[32] = {};
        a.LevelText(text, sizeof(text));
        EXPECT_EQ(std::string(text), "t" + std::to_string(keeper ? c.keeper[v] : c.other[v]));
        // The same assessment always picks the same variant.
        EXPECT_EQ(a.LevelTextId(), a.LevelTextId());
    }
}

TEST_F(StaffDuties, DevelopmentAndSquadRoleTextsAndTheWeakCoach) {
    Player& player = AddPlayer(10, 9, 60, 20, nullptr);
    AddCoach(3, Coach::kFirstTeam, 70);            // band 4
    Coach& weak = AddCoach(5, Coach::kYouth, 40);  // band 2
    CoachAssessment a;
    a.player = ObjectRef(10, 3);
    a.coach = ObjectRef(3, 7);
    a.rating = 60;
    // With rating 60 and coach 3 this comes to variant 0, so the young player's text is 579. The
    // value stays good until the coach or the rating is changed.
    const std::uint32_t v = Step((10u | 3u << 24) + (3u | 7u << 24) + 60u) % 3;
    const std::int32_t young[3] = {579, 599, 619};
    const std::int32_t old[3] = {578, 598, 618};
    const std::int32_t inSquad[3] = {576, 596, 616};
    const std::int32_t outside[3] = {574, 594, 614};
    player.SetBirthDate(100 * kMinutesPerYear -
                        static_cast<std::uint32_t>(PeakAge(player) - 1) * kMinutesPerYear -
                        10 * kMinutesPerDay);
    char text[32] = {};
    // The return value is the coach's ability band, 4 here; SquadRoleText below returns 2 for the
    // weak coach in the same way.
    EXPECT_EQ(a.DevelopmentText(text, sizeof(text)), 4);
    EXPECT_EQ(std::string(text), "t" + std::to_string(young[v]));
    player.SetBirthDate(100 * kMinutesPerYear -
                        static_cast<std::uint32_t>(DeclineAge(player) + 1) * kMinutesPerYear -
                        10 * kMinutesPerDay);
    EXPECT_EQ(a.DevelopmentTextId(), old[v]);
    // The assessment holds just a reference to the player, so a change to his status or birth date
    // shows in the next text without touching the assessment.
    player.SetSquadStatus(1);
    EXPECT_EQ(a.SquadRoleTextId(), inSquad[v]);
    player.SetSquadStatus(0);
    EXPECT_EQ(a.SquadRoleTextId(), outside[v]);
    // A coach of band 2 or lower says string 811 about the squad role.
    a.coach = weak.GetRef();
    EXPECT_EQ(a.SquadRoleText(text, sizeof(text)), 2);
    EXPECT_STREQ(text, "t811");
    // No coach of type 7: the level text writes nothing, the squad role 811.
    a.coach = ObjectRef(3, 6);
    // The marker text tells writing nothing apart from writing an empty string.
    std::strcpy(text, "kept");
    a.LevelText(text, sizeof(text));
    EXPECT_STREQ(text, "kept");
    EXPECT_EQ(a.SquadRoleTextId(), 811);
    // No player: nothing at all.
    a.player = ObjectRef();
    a.SquadRoleText(text, sizeof(text));
    EXPECT_STREQ(text, "kept");
}

TEST_F(StaffDuties, ACoachAssessesOnlyForAHumanManagedClub) {
    UserSide user;
    Club& club = AddClub(2);
    club.m_strength_override = 44;
    AddPlayer(10, 9, 77, 24, nullptr);
    Coach& coach = AddCoach(3, Coach::kFirstTeam, 66);
    club.GetRoster()->AddMember(coach.GetRef());
    // The club is not human-managed yet, so this otherwise valid request must leave no assessment;
    // the same call is repeated once the flag is set.
    coach.AssessPlayer(ObjectRef(10, 3));
    EXPECT_TRUE(user.assessments.empty());
    club.m_second_kit_word = Club::HumanManaged::Set(club.m_second_kit_word, 1);
    coach.AssessPlayer(ObjectRef());
    coach.AssessPlayer(ObjectRef(10, 4));
    EXPECT_TRUE(user.assessments.empty());
    coach.AssessPlayer(ObjectRef(10, 3));
    ASSERT_EQ(user.assessments.size(), 1u);
    // The assessment is a snapshot: ability 66, strength 44 and rating 77 are stored in it, while
    // player and coach are kept as references that the text methods look up again.
    const CoachAssessment& a = user.assessments[0];
    EXPECT_EQ(a.coach, coach.GetRef());
    EXPECT_EQ(a.coachAbility, 66);
    EXPECT_EQ(a.teamStrength, 44);
    EXPECT_EQ(a.rating, 77);
    EXPECT_EQ(a.date, 0u);
}

TEST_F(StaffDuties, FriendliesNeedAUserClub) {
    // Without a user club nothing is arranged (and nothing drawn).
    Coach& coach = AddCoach(3, Coach::kFirstTeam, 66);
    const std::uint32_t before = GlobalRandomState();
    EXPECT_EQ(coach.ArrangeFriendlyMatches(12), 0);
    EXPECT_EQ(GlobalRandomState(), before);
}

// --- Scouts --------------------------------------------------------------------

TEST_F(StaffDuties, TheRatingWindowFollowsAbilityAndTheBestOfTheGroup) {
    Club& club = AddClub(2);
    AddPlayer(10, 6, 88, 25, &club);  // attacker
    AddPlayer(11, 3, 93, 25, &club);  // defender
    Scout& scout = AddScout(3, 95, &club);
    scout.positionFilter = kGroupAttacker;
    std::int32_t low = 0, high = 0;
    // The window is centred 5 above the best rating in the wanted group, and its half-width
    // shrinks with ability: 5 at ability 95. The best attacker has 88, so 93 plus and minus 5
    // gives 88 to 98. The defender does not count, although he is rated higher.
    scout.RatingWindow(low, high);
    EXPECT_EQ(low, 88);
    EXPECT_EQ(high, 98);
    // Best 95: low 95 becomes 85, high 105 becomes 100.
    AddPlayer(12, 15, 95, 25, &club);
    scout.RatingWindow(low, high);
    EXPECT_EQ(low, 85);
    EXPECT_EQ(high, 100);
    // Filter 5 matches no group: the team strength is taken.
    club.m_strength_override = 50;
    scout.positionFilter = 5;
    scout.SetAbility(20);
    // At ability 20 the half-width is 15: strength 50 gives a centre of 55 and so 40 to 70.
    scout.RatingWindow(low, high);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 70);
}

TEST_F(StaffDuties, ACountrySearchStartsAfterFourteenDaysAndAZeroFilterFindsNobody) {
    MessagePostRecorder posts;
    Club& own = AddClub(2, 30);
    own.m_strength_override = 60;
    Club& other = AddClub(5, 29);
    for (std::uint16_t i = 0; i < 6; ++i) AddPlayer(static_cast<std::uint16_t>(20 + i), 9, 65, 24, &other);
    Scout& scout = AddScout(3, 50, &own);  // window 54..76
    ScoutAssignment task;
    task.state = Scout::kSearchCountry;
    task.country = ObjectRef(29, ObjectType::kCountry);
    task.positionFilter = 0;
    scout.SetAssignment(task);
    // Exactly fourteen days ago: the wait must be exceeded, not just reached, and one minute more
    // is enough. The start is written after SetAssignment so that the test's date is the one in
    // force.
    scout.start = 100 * kMinutesPerYear - 14 * kMinutesPerDay;
    GameClock& clock = W().Clock();
    scout.DailyUpdate(clock);
    EXPECT_EQ(posts.Posts().size(), 0u) << "nothing before the fourteen days have passed";
    world_.SetNow(100 * kMinutesPerYear + 1);
    scout.DailyUpdate(clock);
    EXPECT_TRUE(scout.found.empty());
    // 1129 is the message for a search that found nobody, 1141 the one for a search with results.
    EXPECT_EQ(posts.Count(1129), 1);
    // Every day after that, again.
    scout.DailyUpdate(clock);
    EXPECT_EQ(posts.Count(1129), 2);
    // Any position (5): the search finds players and says so.
    task.positionFilter = 5;
    // Changing just the filter does not begin a new wait: the very next update already searches.
    scout.SetAssignment(task);
    scout.DailyUpdate(clock);
    EXPECT_FALSE(scout.found.empty());
    EXPECT_EQ(posts.Count(1141), 1);
    for (ObjectRef f : scout.found) EXPECT_TRUE(f.index >= 20 && f.index < 26);
    // Another country drops the found players.
    task.country = ObjectRef(31, ObjectType::kCountry);
    scout.SetAssignment(task);
    EXPECT_TRUE(scout.found.empty());
    EXPECT_EQ(scout.FoundPlayer(0), ObjectRef());
}

TEST_F(StaffDuties, TheFoundListKeepsTheTwelveNewest) {
    Club& own = AddClub(2, 30);
    own.m_strength_override = 60;
    Club& other = AddClub(5, 29);
    // One fitting candidate only, so the day adds him alone.
    AddPlayer(40, 9, 65, 24, &other);
    Scout& scout = AddScout(3, 95, &own);  // window 60..70
    // Fills the list to its limit with references 100 to 111. The new find, 40, goes to the back
    // and pushes out 100, so the front becomes 101.
    for (std::uint16_t i = 0; i < 12; ++i)
        scout.found.push_back(ObjectRef(static_cast<std::uint16_t>(100 + i), 3));
    ScoutAssignment task;
    task.state = Scout::kSearchCountry;
    task.country = ObjectRef(29, ObjectType::kCountry);
    task.positionFilter = 5;
    scout.SetAssignment(task);
    // Long past, so the fourteen days are over. It is 1 and not 0 because 0 is what a finished
    // assignment leaves behind.
    scout.start = 1;
    scout.DailyUpdate(W().Clock());
    ASSERT_EQ(scout.found.size(), 12u);
    EXPECT_EQ(scout.found.front(), ObjectRef(101, 3));
    EXPECT_EQ(scout.found.back(), ObjectRef(40, 3));
    EXPECT_EQ(scout.FoundPlayer(11), ObjectRef(40, 3));
    // An index beyond the list or below zero gives the empty reference, so callers can ask without
    // knowing the size.
    EXPECT_EQ(scout.FoundPlayer(12), ObjectRef());
    EXPECT_EQ(scout.FoundPlayer(-1), ObjectRef());
}

TEST_F(StaffDuties, EachNewPlayerBothLowersTheCountAndCountsAsAPick) {
    // A scout of ability 50 reports n = 4 + r mod 3 players, r the day's
    // first global draw. Step(3) = 50421 is a multiple of 3 (n = 4),
    // Step(1) = 16807 leaves 1 (n = 5). With only new candidates, n = 4
    // adds two players and n = 5 three.
    struct Case {
        std::uint32_t state;
        std::size_t added;
    };
    // Players are added while the picks are below the count. From 4: 0 < 4 and 1 < 3 hold, then 2
    // < 2 stops after two. From 5: 0 < 5, 1 < 4 and 2 < 3 hold, then 3 < 2 stops after three.
    const Case cases[] = {{3, 2}, {1, 3}};
    Club& own = AddClub(2, 30);
    own.m_strength_override = 60;
    Club& other = AddClub(5, 29);
    for (std::uint16_t i = 0; i < 10; ++i) AddPlayer(static_cast<std::uint16_t>(20 + i), 9, 65, 24, &other);
    Scout& scout = AddScout(3, 50, &own);  // window 54..76: all ten fit
    ScoutAssignment task;
    task.state = Scout::kSearchCountry;
    task.country = ObjectRef(29, ObjectType::kCountry);
    task.positionFilter = 5;
    for (const Case& c : cases) {
        scout.found.clear();
        scout.SetAssignment(task);
        scout.start = 1;
        // Set last, because the first draw inside DailyUpdate fixes n; a draw in between would
        // shift it.
        SetGlobalRandomState(c.state);
        ASSERT_EQ(Step(c.state) % 3, c.state == 3 ? 0u : 1u);
        scout.DailyUpdate(W().Clock());
        EXPECT_EQ(scout.found.size(), c.added) << c.state;
    }
}

TEST_F(StaffDuties, FitsSearchByAgePositionSideWindowAndClub) {
    Club& human = AddClub(2, 29);
    human.m_second_kit_word = Club::HumanManaged::Set(human.m_second_kit_word, 1);
    Club& other = AddClub(5, 29);
    Scout& scout = AddScout(3, 95, nullptr);
    scout.minAge = 18;
    // The upper limits are exclusive: a player of 30 fails against maxAge 30, and a rating of 70
    // fails against a window up to 70.
    scout.maxAge = 30;
    scout.positionFilter = 5;
    const Player& fits = AddPlayer(10, 9, 65, 24, &other);
    const Player& tooOld = AddPlayer(11, 9, 65, 30, &other);
    const Player& tooYoung = AddPlayer(12, 9, 65, 17, &other);
    const Player& rated = AddPlayer(13, 9, 70, 24, &other);
    const Player& atHuman = AddPlayer(14, 9, 65, 24, &human);
    EXPECT_TRUE(scout.FitsSearch(fits, 60, 70));
    EXPECT_FALSE(scout.FitsSearch(tooOld, 60, 70));
    EXPECT_FALSE(scout.FitsSearch(tooYoung, 60, 70));
    EXPECT_FALSE(scout.FitsSearch(rated, 60, 70));
    EXPECT_FALSE(scout.FitsSearch(atHuman, 60, 70));
    // Chooses a group that cannot be the player's own, so the filter alone decides the result.
    // Code 9 is a midfielder, so this comes to defender.
    scout.positionFilter = PositionGroup(9) == kGroupDefender ? kGroupMidfielder : kGroupDefender;
    EXPECT_FALSE(scout.FitsSearch(fits, 60, 70));
    scout.positionFilter = PositionGroup(9);
    EXPECT_TRUE(scout.FitsSearch(fits, 60, 70));
    // Each side filter fits the players of the side it names, every one of
    // them and no other; "any" fits all, a filter outside the list none.
    scout.positionFilter = 5;  // any position
    std::vector<const Player*> everyPosition;
    // The indices start above 30, clear of the players 10 to 14 added earlier.
    for (std::uint8_t code = kFirstPositionCode; code <= kLastPositionCode; ++code)
        everyPosition.push_back(&AddPlayer(static_cast<std::uint16_t>(30 + code), code, 65, 24, &other));
    struct Side {
        std::int32_t filter;
        bool (*onSide)(std::int32_t position);
    };
    const Side sides[] = {{kScoutSideLeft, &IsLeftSided},
                          {kScoutSideCentral, &IsCentral},
                          {kScoutSideRight, &IsRightSided},
                          {kScoutSideAny, [](std::int32_t) { return true; }},
                          {kScoutSideRight + 1, [](std::int32_t) { return false; }}};
    for (const Side& side : sides) {
        scout.sideFilter = side.filter;
        for (const Player* p : everyPosition) {
            const std::int32_t code = p->GetPosition().Code();
            EXPECT_EQ(scout.FitsSearch(*p, 60, 70), side.onSide(code)) << side.filter << " at " << code;
        }
    }
}

TEST_F(StaffDuties, AWatchedPlayerIsShortlistedAndReportedAfterFourteenDays) {
    UserSide user;
    MessagePostRecorder posts;
    Club& own = AddClub(2, 30);
    // Ratings 50 and 70 give the squad average of 60 that the report must carry.
    AddPlayer(10, 9, 50, 24, &own);
    AddPlayer(11, 9, 70, 24, &own);
    Club& other = AddClub(5, 29);
    AddPlayer(20, 9, 72, 24, &other);
    Scout& scout = AddScout(3, 80, &own);
    ScoutAssignment task;
    task.state = Scout::kWatchPlayer;
    task.player = ObjectRef(20, 3);
    scout.SetAssignment(task);
    scout.start = 100 * kMinutesPerYear - 14 * kMinutesPerDay;
    // The watched player goes on the shortlist at the first update, before any report is due; the
    // second update finds him there and adds nothing.
    scout.DailyUpdate(W().Clock());
    ASSERT_EQ(user.shortlist.size(), 1u);
    scout.DailyUpdate(W().Clock());
    EXPECT_EQ(user.shortlist.size(), 1u) << "added once";
    EXPECT_TRUE(user.reports.empty());
    // One minute past fourteen days triggers the report. It goes to the user, stays in
    // scout.report as well, and frees the scout: state idle, start 0.
    world_.SetNow(100 * kMinutesPerYear + 1);
    scout.DailyUpdate(W().Clock());
    ASSERT_EQ(user.reports.size(), 1u);
    const ScoutReport& r = user.reports[0];
    EXPECT_EQ(r.player, ObjectRef(20, 3));
    EXPECT_EQ(r.scout, scout.GetRef());
    EXPECT_EQ(r.rating, 72);
    EXPECT_EQ(r.squadAverage, 60);
    EXPECT_EQ(r.scoutAbility, 80);
    EXPECT_EQ(scout.report.player, ObjectRef(20, 3));
    EXPECT_EQ(posts.Count(1149), 1);
    EXPECT_EQ(scout.state, Scout::kIdle);
    EXPECT_EQ(scout.start, 0u);
}

TEST_F(StaffDuties, ReportCommentsByDifferenceAgeAndAbility) {
    AddPlayer(20, 9, 72, 24, nullptr);
    ScoutReport r;
    r.player = ObjectRef(20, 3);
    // No scout record exists under this reference: the report carries the ability itself and needs
    // the reference for the variant.
    r.scout = ObjectRef(3, 6);
    r.scoutAbility = 80;  // band 5
    r.rating = 72;
    // Packed scout, packed player and ability add up to 150995047; one step gives 1595567822,
    // which leaves 2 modulo 3. The comparison texts are therefore 40 above their bases, 620 for
    // the first, and the price text is 304.
    const std::uint32_t v = Step((6u << 24) + 3u + (3u << 24) + 20u + 80u) % 3;
    // The pairs take rating minus squad average down through 11, 6, 1, 0, -5 and -10, and the text
    // changes at each of them.
    const std::pair<std::int32_t, std::int32_t> compare[] = {{61, 580}, {66, 581}, {71, 582},
                                                             {72, 583}, {77, 584}, {82, 585}};
    for (auto [average, base] : compare) {
        r.squadAverage = average;
        EXPECT_EQ(r.CompareTextId(), base + 20 * static_cast<std::int32_t>(v)) << average;
    }
    const std::int32_t prices[3] = {187, 303, 304};
    EXPECT_EQ(r.PriceTextId(), prices[v]);
    // The ability is part of the seed, so the variant may change with it. The checks that follow
    // therefore ask whether there is a text or just the space, not which text it is.
    r.scoutAbility = 60;  // band 3: judges age, not price
    EXPECT_EQ(r.PriceTextId(), ScoutReport::kSpaceText);
    EXPECT_NE(r.AgeTextId(), ScoutReport::kSpaceText);
    char text[32] = {};
    r.PriceText(text, sizeof(text));
    EXPECT_STREQ(text, " ");
    r.scoutAbility = 40;  // band 2
    r.AgeText(text, sizeof(text));
    EXPECT_STREQ(text, " ");
    r.player = ObjectRef();
    std::strcpy(text, "kept");
    r.CompareText(text, sizeof(text));
    r.AgeText(text, sizeof(text));
    r.PriceText(text, sizeof(text));
    EXPECT_STREQ(text, "kept");
}

TEST_F(StaffDuties, TheSeventeenthLowersTheCounterByTwoNotBelowZero) {
    Scout& scout = AddScout(3, 50, nullptr);
    // Starting at 1, two less would be -1, so the result 0 shows the floor.
    scout.SetBits9to11(1);
    W().Clock().StartNewGame(PackedDate::Make(2006, 8, 17));
    W().Clock().SetFlags(GameClock::kNewDay);
    scout.DailyUpdate(W().Clock());
    EXPECT_EQ(scout.GetBits9to11(), 0);
}

TEST_F(StaffDuties, AWatchedPlayerBorrowedByTheScoutsClubEndsTheWatch) {
    Club& own = AddClub(2, 30);
    Club& other = AddClub(5, 29);
    AddPlayer(20, 9, 72, 24, &other);
    AddPlayer(21, 9, 72, 24, &other);
    Scout& borrowed = AddScout(3, 80, &own);
    Scout& stillAway = AddScout(4, 80, &own);
    ScoutAssignment task;
    task.state = Scout::kWatchPlayer;
    task.player = ObjectRef(20, 3);
    borrowed.SetAssignment(task);
    borrowed.start = 5;
    task.player = ObjectRef(21, 3);
    stillAway.SetAssignment(task);
    stillAway.start = 5;
    Loan loan;
    loan.Init(ObjectRef(20, 3), own.m_ref);
    // The two watches are alike except for the loan: state 11 counts as borrowed and ends the
    // watch, while state 3 leaves it running.
    loan.SetState(11);
    ASSERT_EQ(W().Loans().Add(loan, true), 1);
    Loan asked;
    asked.Init(ObjectRef(21, 3), own.m_ref);
    asked.SetState(3);
    ASSERT_EQ(W().Loans().Add(asked, true), 1);
    EXPECT_EQ(W().Scouts().CheckAssignments(ObjectRef()), 0);
    EXPECT_EQ(borrowed.state, Scout::kIdle);
    EXPECT_EQ(stillAway.state, Scout::kWatchPlayer);
}

// --- Managers ------------------------------------------------------------------

class ManagerLife : public StaffDuties {
protected:
    Manager& AddManager(std::uint16_t index, Club* club) {
        EXPECT_EQ(W().Managers().CreateAt(index), index);
        Manager& m = *W().Managers().GetItem(index);
        m.SetRef(ObjectRef(index, ObjectType::kComputerManager));
        m.SetAbility(50);
        m.SetActive(1);
        if (club) club->GetRoster()->AddMember(m.GetRef());
        return m;
    }
    // A played fixture outside any competition (fixtures are not copied).
    Fixture& Played(std::uint16_t home, std::uint16_t away, std::int32_t homeGoals, std::int32_t awayGoals) {
        // Each fixture lives on the heap, so references returned earlier stay valid when the
        // vector grows.
        fixtures_.push_back(std::make_unique<Fixture>());
        Fixture& f = *fixtures_.back();
        f.SetHomeId(home);
        f.SetAwayId(away);
        for (std::int32_t g = 0; g < homeGoals; ++g) f.Report().AddGoal(0, 50, 10 + g, false);
        for (std::int32_t g = 0; g < awayGoals; ++g) f.Report().AddGoal(1, 60, 10 + g, false);
        f.Report().SetScoreNibble(0, homeGoals);
        f.Report().SetScoreNibble(1, awayGoals);
        f.Report().SetAttendance(1000);
        return f;
    }
    std::vector<std::unique_ptr<Fixture>> fixtures_;
};

TEST_F(ManagerLife, ReputationChangeExamples) {
    Club& own = AddClub(2);
    Club& strong = AddClub(3);
    Club& weak = AddClub(4);
    Club& equal = AddClub(5);
    // The band comes from the difference between the two strengths, so these overrides set up
    // opponents 20 stronger, 20 weaker and equal.
    own.m_strength_override = 50;
    strong.m_strength_override = 70;
    weak.m_strength_override = 30;
    equal.m_strength_override = 50;
    // 1-0 at home against a club 20 points stronger: band 0, home win, 6.
    EXPECT_EQ(Manager::ReputationChangeForMatch(Played(2, 3, 1, 0), own.m_ref), 6);
    // 5-0 away against a club 20 points weaker: band 4, away win 0 + margin 0.
    EXPECT_EQ(Manager::ReputationChangeForMatch(Played(4, 2, 0, 5), own.m_ref), 0);
    // 0-5 at home against an equal club: -3 - 2.
    EXPECT_EQ(Manager::ReputationChangeForMatch(Played(2, 5, 0, 5), own.m_ref), -5);
    // 3-3 away against an equal club: away draw 1, no margin bonus.
    EXPECT_EQ(Manager::ReputationChangeForMatch(Played(5, 2, 3, 3), own.m_ref), 1);
    // 4-1 at home against a club 10 stronger: band 1, 4 + 2.
    strong.m_strength_override = 60;
    EXPECT_EQ(Manager::ReputationChangeForMatch(Played(2, 3, 4, 1), own.m_ref), 6);
    // A friendly, a club that did not play, a reference that is no club.
    Fixture& friendly = Played(2, 3, 1, 0);
    friendly.SetFriendly(true);
    EXPECT_EQ(Manager::ReputationChangeForMatch(friendly, own.m_ref), 0);
    EXPECT_EQ(Manager::ReputationChangeForMatch(Played(3, 4, 1, 0), own.m_ref), 0);
    // Index 2 is the home club's, but under type 4 it names no club, so the home win brings
    // nothing.
    EXPECT_EQ(Manager::ReputationChangeForMatch(Played(2, 3, 1, 0), ObjectRef(2, 4)), 0);
}

TEST_F(ManagerLife, ThreatLineByExpectationBand) {
    Manager& m = AddManager(7, nullptr);
    m.expectation = 41;
    m.reputationBaseline = 40;  // band (1 + 99) / 10 = 10: line -17 - 5
    // At 22 below the baseline the reputation stands exactly on the line: near the threat but not
    // under it. One point less crosses it.
    m.reputation = 40 - 22;
    EXPECT_FALSE(m.IsUnderThreat());
    EXPECT_TRUE(m.IsNearThreat());
    m.reputation = 40 - 23;
    EXPECT_TRUE(m.IsUnderThreat());
    // Bands are held within 0..19.
    m.expectation = 500;
    // (500 - 40 + 99) / 10 is 55, held at 19, so the line is -11 and a change of -12 lies below
    // it.
    m.reputation = 40 - 12;
    EXPECT_TRUE(m.IsUnderThreat());  // band 19: line -6 - 5
    m.expectation = -500;
    // Here the band would be negative and is held at 0. A change of -35 is exactly on the line, so
    // one more point lost, as WouldBeUnderThreat(1) asks, crosses it.
    m.reputation = 40 - 35;
    EXPECT_FALSE(m.IsUnderThreat());  // band 0: line -30 - 5
    EXPECT_TRUE(m.WouldBeUnderThreat(1));
}

TEST_F(ManagerLife, RetirementAgesLieInSixtyToSixtyNineAndAreFixed) {
    Manager& m = AddManager(7, nullptr);
    for (std::uint16_t i = 1; i < 200; ++i) {
        // The same object takes on 199 references in turn, since the age follows from the index
        // alone. Index 1 gives state 124, the step 2084068, and so age 68.
        m.SetRef(ObjectRef(i, ObjectType::kComputerManager));
        // One step of the state index + 123, modulo 10, plus 60.
        EXPECT_EQ(m.RetirementAge(), static_cast<std::int32_t>(Step(i + 123u) % 10) + 60) << i;
    }
}

TEST_F(ManagerLife, APlayedMatchMovesRecordReputationAndTheChairman) {
    UserSide user;
    MessagePostRecorder posts;
    Club& own = AddClub(2);
    Club& strong = AddClub(3);
    own.m_strength_override = 50;
    strong.m_strength_override = 70;
    own.m_second_kit_word = Club::HumanManaged::Set(own.m_second_kit_word, 1);
    Manager& m = AddManager(7, &own);
    m.reputation = 30;
    // The same result and strengths as the first reputation example, so 30 rises by 6. A win adds
    // to column 0 of the match record and a loss to column 2.
    m.OnMatchPlayed(Played(2, 3, 1, 0));
    EXPECT_EQ(m.reputation, 36);
    EXPECT_EQ(m.wins, 1);
    EXPECT_EQ(m.matchRecord[0][0], 1);
    EXPECT_EQ(m.matchRecord[1][0], 1);
    EXPECT_EQ(posts.Count(959), 1);
    m.OnMatchPlayed(Played(2, 3, 0, 4));
    EXPECT_EQ(m.losses, 1);
    EXPECT_EQ(m.matchRecord[0][2], 1);
    // A manager without a club takes nothing.
    Manager& free = AddManager(8, nullptr);
    free.OnMatchPlayed(Played(2, 3, 1, 0));
    EXPECT_EQ(free.wins, 0);
}

TEST_F(ManagerLife, SeasonReviewAndTheSacking) {
    MessagePostRecorder posts;
    Club& own = AddClub(2);
    own.m_strength_override = 140;
    Manager& m = AddManager(7, &own);
    m.reputation = 130;
    m.reputationBaseline = 100;
    m.lastSeasonReputation = 100;
    EXPECT_EQ(m.GetReputationChange(), 30);
    // The review writes one result, 110, into reputation, baseline and last season's value. The
    // season change of 10 is measured against the old value 100, so it has to be taken before that
    // is overwritten.
    m.SeasonReview();
    EXPECT_EQ(m.expectation, 100);
    EXPECT_EQ(m.reputation, 110);
    EXPECT_EQ(m.reputationBaseline, 110);
    EXPECT_EQ(m.GetReputationChange(), 0) << "the review starts the change again";
    EXPECT_EQ(m.seasonChange, 10);
    EXPECT_EQ(m.lastSeasonReputation, 110);
    // Sacking takes the baseline down with the reputation, from 110 to 103 for both, so the gap
    // between them stays 0.
    m.OnSacked();
    EXPECT_EQ(m.reputation, 103);
    EXPECT_EQ(m.reputationBaseline, 103);
    EXPECT_EQ(posts.Count(66), 1);
    EXPECT_EQ(own.GetRoster()->GetManager(), ObjectRef());
    // Out of work, he is a candidate for the next vacancy; the news names
    // the club that sacked him.
    EXPECT_EQ(m.GetClubRef(), ObjectRef(0, ObjectType::kClub));
    EXPECT_EQ(HasNoClub(m), 1);
    ASSERT_NE(posts.Last(66), nullptr);
    ASSERT_EQ(posts.Last(66)->args.size(), 2u);
    // By now the manager's own club reference has index 0, so the club must have been noted before
    // he left the roster.
    EXPECT_EQ(posts.Last(66)->args[1].AsRef(), own.m_ref);
}

TEST_F(ManagerLife, TheMonthlyDriftMovesAbilityAQuarterOfTheWay) {
    Manager& m = AddManager(7, nullptr);
    m.SetAbility(50);
    m.reputation = 70;
    m.lastMonthReputation = 50;
    W().Clock().StartNewGame(PackedDate::Make(2007, 3, 1));
    W().Clock().SetFlags(GameClock::kNewDay | GameClock::kNewMonth);
    // Ability moves by the month's change in reputation divided by 4: (70 - 50) / 4 = 5. The new
    // reputation then becomes the base for the next month.
    EXPECT_EQ(m.DailyUpdate(W().Clock(), 0), 0);
    EXPECT_EQ(m.GetAbility(), 55);
    EXPECT_EQ(m.monthChange, 20);
    EXPECT_EQ(m.lastMonthReputation, 70);
    // -7 / 4 truncates toward zero: -1.
    m.reputation = 63;
    // The flags are still set, so this counts as another month, with a change of 63 - 70 = -7.
    EXPECT_EQ(m.DailyUpdate(W().Clock(), 0), 0);
    EXPECT_EQ(m.GetAbility(), 54);
}

TEST_F(ManagerLife, AnOldManagerRetiresInEarlyJulyExceptIn2006) {
    MessagePostRecorder posts;
    Club& own = AddClub(2);
    Manager& m = AddManager(7, &own);
    const std::uint32_t r = Step((4u << 24) + 7u + W().WorldSeed() + 957297u);
    // Retirement falls on one day from 1 to 10 July, picked by the manager's packed reference, the
    // world seed and a constant; the test repeats that sum to land on the day.
    const std::uint32_t day = r % 10 + 1;
    // Born 80 years before the day: above any retirement age.
    for (std::int32_t year : {2006, 2007}) {
        SCOPED_TRACE(year);
        W().Clock().StartNewGame(PackedDate::Make(static_cast<std::uint32_t>(year), 7, day));
        const std::uint32_t now = W().Clock().GetMinutes();
        W().Clock().SetFlags(GameClock::kNewDay);
        // Set again in each round, so that age 80 holds in both years and the year alone makes the
        // difference.
        m.SetBirthDate(now - 80 * kMinutesPerYear);
        m.DailyUpdate(W().Clock(), 0);
        const std::int32_t age = static_cast<std::int32_t>(m.GetAge());
        if (year == 2006) {
            EXPECT_EQ(age, 80);
            EXPECT_EQ(posts.Count(221), 0);
        } else {
            // A new person takes over the record: he is 35 to 38, keeps reference 7 and is not on
            // the club's roster.
            EXPECT_GE(age, 35);
            EXPECT_LE(age, 38);
            EXPECT_EQ(posts.Count(221), 1);
            EXPECT_EQ(m.GetRef(), ObjectRef(7, ObjectType::kComputerManager));
            EXPECT_EQ(own.GetRoster()->GetManager(), ObjectRef());
        }
    }
}

TEST_F(ManagerLife, ASquadOfSixteenFitPlayersGetsNoRandomInjury) {
    // The day's first global draw decides the random squad injury (draw mod
    // 300 = 0 for a computer manager): Step(1396305188) = 300. With 16 fit
    // players the club is spared; with 17 one of them is injured.
    constexpr std::uint32_t kInjuryState = 1396305188u;
    ASSERT_EQ(Step(kInjuryState), 300u);
    struct Case {
        std::uint16_t players;
        std::int32_t injured;
    };
    const Case cases[] = {{16, 0}, {17, 1}};
    std::uint16_t club = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        MessagePostRecorder posts;
        Club& own = AddClub(club);
        // Clubs 2 and 3 get players from 200 and 300 and managers 12 and 13, because both rounds
        // share one world.
        const std::uint16_t first = static_cast<std::uint16_t>(100 * club);
        for (std::uint16_t i = 0; i < c.players; ++i)
            AddPlayer(static_cast<std::uint16_t>(first + i), 9, 60, 25, &own);
        Manager& m = AddManager(static_cast<std::uint16_t>(10 + club), &own);
        W().Clock().StartNewGame(PackedDate::Make(2007, 3, 15));
        // Aged 45 and in mid March, so neither retirement nor the monthly drift comes in between.
        m.SetBirthDate(W().Clock().GetMinutes() - 45 * kMinutesPerYear);
        W().Clock().SetFlags(GameClock::kNewDay);
        // Set just before the update, after all the building, so that the prepared 300 is the
        // day's first draw.
        SetGlobalRandomState(kInjuryState);
        m.DailyUpdate(W().Clock(), 0);
        std::int32_t injured = 0;
        for (std::uint16_t i = 0; i < c.players; ++i) {
            injured += W().Players().GetItem(static_cast<std::uint16_t>(first + i))->IsInjured() ? 1 : 0;
        }
        EXPECT_EQ(injured, c.injured);
        EXPECT_EQ(posts.Count(61), c.injured);
        ++club;
    }
}

}  // namespace
}  // namespace varnok::test
