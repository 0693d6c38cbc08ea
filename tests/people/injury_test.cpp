/*
 * Checks the injury rules from the kind table through random kinds and durations to setting an
 * injury, recurrence, illness, recovery and the end of a career. Most tests fix the global random
 * state, run one rule, then compare the player's record, the action log and the posted messages.
 * Many also compare the random state afterwards, which makes the number of draws part of the
 * checked behaviour. Seeds are worked out by hand or searched for with FirstState. One player and
 * one set of services last through all cases of a test, so each case first resets what it depends
 * on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/time_units.h"
#include "people/injuries.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "tests/people/fake_career_services.h"
#include "tests/people/people_world.h"
#include "tests/support/random_states.h"

namespace varnok {
namespace {

// Comes back as the position in the expected line "loan bid 4 11 50 70".
constexpr std::uint8_t kMidfielder = 11;
constexpr ObjectRef kClub{4, ObjectType::kClub};
constexpr ObjectRef kPhysio{12, 8};
constexpr ObjectRef kPlayerRef{321, ObjectType::kPlayer};
// The sender expected for injury and illness news from a computer club; the recovery test expects
// index 1 of the same type.
constexpr ObjectRef kNews{0, 61};

// Gives the state after n draws without touching the global one. Comparing it with
// GlobalRandomState shows exactly how many draws a rule made.
std::uint32_t Steps(std::uint32_t state, int n) {
    for (int i = 0; i < n; ++i) state = MinStdStep(state);
    return state;
}

using varnok::test::FirstState;

// A kind outside the table has grade 0 and so gives the null character, which matches none of the
// letters.
char GradeOf(std::int32_t kind) {
    return static_cast<char>(InjuryKindRow(kind).grade);
}

class InjuryTest : public ::testing::Test {
protected:
    void SetUp() override {
        p_.Person::SetRef(kPlayerRef);
        p_.SetPositionCode(kMidfielder);
        p_.SetStoredAttribute(Player::kAttributeFitness, 90);
        p_.SetStoredAttribute(Player::kAttributePotential, 70);
        // Puts the player's age at 25, which the career test uses to tell a kept record from a
        // reused one.
        p_.Person::SetBirthDate(CurrentGameMinutes() - 25u * kMinutesPerYear);
        services_.AddPlayer(p_);
    }
    // The random state is global, so without this a seed set here would carry over into whatever
    // test runs next.
    void TearDown() override { SetGlobalRandomState(kInitialGlobalRandomState); }

    // Puts the player at the test club: its strength 60, its wealth class,
    // whether a human manages it and whether it has a physio.
    void AtClub(std::int32_t wealth = 3, bool human = false, bool physio = false) {
        // AddCareerClub can add a human mark but not remove one, and a physio would stay too.
        // Emptying both maps lets the arguments alone decide.
        services_.humanClubs.clear();
        services_.physios.clear();
        services_.AddCareerClub(kClub, 60, wealth, human);
        if (physio) services_.physios[test::FakePlayerServices::Key(kClub)] = kPhysio;
        p_.Person::SetClub(kClub);
    }
    // Clears only what the rules wrote to the services. The player's club, injury and attributes
    // stay as they are.
    void Reset() {
        services_.posted.clear();
        services_.log.clear();
    }

    // Text 85 is the name of kind 1, 123 that of kind 34, and 84 the one read for no injury.
    test::PeopleWorld world_{{}, {{85, "Fractured skull"}, {123, "Flu"}, {84, "None"}}};
    test::FakeCareerServices services_;
    Player p_;
};

TEST_F(InjuryTest, KindTable) {
    // The ranges run from 1 to 37 without a gap, so a row that slips across a boundary shows up as
    // a wrong grade.
    const std::map<char, std::pair<std::int32_t, std::int32_t>> grades = {
        {'A', {1, 6}}, {'B', {7, 20}}, {'C', {21, 27}}, {'D', {28, 33}}, {'E', {34, 37}}};
    for (const auto& [grade, range] : grades) {
        for (std::int32_t kind = range.first; kind <= range.second; ++kind) {
            EXPECT_EQ(GradeOf(kind), grade) << kind;
            EXPECT_EQ(IsIllnessKind(kind), grade == 'E') << kind;
            // The weight feeds the daily chance checked in OldInjuriesComeBack; 0 is what keeps an
            // illness from returning.
            EXPECT_EQ(InjuryKindRow(kind).recurrenceWeight, grade == 'E' ? 0 : 50) << kind;
            EXPECT_EQ(IsGoalkeeperOnlyKind(kind), kind == 26 || kind == 27) << kind;
            EXPECT_LE(InjuryKindRow(kind).minWeeks, InjuryKindRow(kind).maxWeeks) << kind;
        }
    }
    EXPECT_EQ(InjuryKindRow(2).recoveryPercent, 80);
    EXPECT_EQ(InjuryKindRow(2).maxWeeks, 78);
    EXPECT_EQ(InjuryKindRow(28).fitnessLoss, 20);
    EXPECT_EQ(InjuryKindRow(13).fitnessAfter, 60);
    EXPECT_EQ(InjuryKindRow(32).nameId, 121);
    // Kinds outside the table, as a damaged record may hold, read as none.
    for (std::int32_t kind : {0, -1, 38, 100000}) {
        EXPECT_EQ(InjuryKindRow(kind).grade, 0) << kind;
        EXPECT_EQ(InjuryKindRow(kind).nameId, 84) << kind;
    }
    EXPECT_STREQ(InjuryKindName(1), "Fractured skull");
    EXPECT_STREQ((Injury{34, 0, 0, 0}.KindName()), "Flu");
    EXPECT_STREQ(InjuryKindName(-5), "None");
    EXPECT_STREQ(InjuryKindName(2), "");
}

TEST_F(InjuryTest, DrawnKindsFollowTheGradeShares) {
    SetGlobalRandomState(777);
    // Indexed by maxGrade itself, so slot 0 stays empty.
    std::map<char, int> byGrade[5];
    for (std::int32_t maxGrade = 1; maxGrade <= 4; ++maxGrade) {
        for (int i = 0; i < 20000; ++i) {
            const std::uint32_t before = GlobalRandomState();
            std::int32_t kind = Injury::DrawKind(maxGrade);
            // One draw picks the grade and one the kind within it. The count stays at two even for
            // a maxGrade of 1, where grade D is the only outcome.
            ASSERT_EQ(GlobalRandomState(), Steps(before, 2));
            ++byGrade[maxGrade][GradeOf(kind)];
        }
    }
    // maxGrade opens the grades upward from D: 1 gives D alone, 2 adds C, 3 adds B and 4 adds A.
    EXPECT_EQ(byGrade[1]['D'], 20000);
    EXPECT_EQ(byGrade[2]['A'] + byGrade[2]['B'], 0);
    EXPECT_NEAR(byGrade[2]['C'], 10000, 400);
    EXPECT_EQ(byGrade[3]['A'], 0);
    EXPECT_NEAR(byGrade[3]['B'], 1500, 200);
    // A's 2 percent of 20,000 draws is 400. Together with B's 1,100 that makes 1,500, the whole
    // share B has when maxGrade is 3. The seed is fixed, so the counts repeat exactly from run to
    // run.
    EXPECT_NEAR(byGrade[4]['A'], 400, 100);
    EXPECT_NEAR(byGrade[4]['B'], 1100, 150);
    EXPECT_EQ(byGrade[4]['E'], 0);

    std::map<char, int> any;
    // Indexed by kind, so 38 slots are needed to reach kind 37.
    std::vector<bool> seen(38, false);
    for (int i = 0; i < 20000; ++i) {
        std::int32_t kind = Injury::DrawAnyKind();
        seen[static_cast<std::size_t>(kind)] = true;
        ++any[GradeOf(kind)];
    }
    for (std::int32_t kind = 1; kind <= 37; ++kind) EXPECT_TRUE(seen[static_cast<std::size_t>(kind)]) << kind;
    EXPECT_NEAR(any['A'], 400, 100);
    // DrawAnyKind can also give illnesses, about one draw in five, while grade A keeps its 2
    // percent.
    EXPECT_NEAR(any['E'], 4000, 300);

    // One exact draw: a unit value of at most 0.02 picks grade A with the next step.
    // State 1 steps to 16807 (a unit value of 0.0000095: grade A), then to
    // 282475249 (mod 6 = 1: the second kind of grade A).
    SetGlobalRandomState(1);
    EXPECT_EQ(Injury::DrawKind(4), 2);
}

TEST_F(InjuryTest, DurationsAndTheMedicalReduction) {
    const std::uint32_t now = CurrentGameMinutes();
    SetGlobalRandomState(99);
    std::vector<std::uint32_t> firstIllnesses;
    for (int i = 0; i < 500; ++i) {
        Injury illness;
        illness.StartNow(35, ObjectRef(), 0);
        if (i < 3) firstIllnesses.push_back(illness.duration);
        EXPECT_EQ(illness.duration % kMinutesPerDay, 0u);
        // An illness lasts 2 days plus the draw modulo 6, hence 2 to 7 whole days. The empty club
        // reference means nothing is cut from it.
        EXPECT_GE(illness.duration, 2 * kMinutesPerDay);
        EXPECT_LE(illness.duration, 7 * kMinutesPerDay);
        Injury pulled;
        pulled.StartNow(13, ObjectRef(), 1);  // 3 to 6 weeks
        EXPECT_EQ(pulled.duration % kMinutesPerWeek, 0u);
        EXPECT_GE(pulled.duration, 3 * kMinutesPerWeek);
        EXPECT_LE(pulled.duration, 7 * kMinutesPerWeek);
        // StartNow stamps the current game minute and stores its third argument as the flag.
        EXPECT_EQ(pulled.start, now);
        EXPECT_EQ(pulled.flag, 1);
    }
    // Seed 99's illness draws are 1663893 (mod 6 = 3) and, after the pulled
    // muscles' draws, two more giving 1 and 2: 2 + 3, 2 + 1 and 2 + 2 days.
    EXPECT_EQ(firstIllnesses,
              (std::vector<std::uint32_t>{5 * kMinutesPerDay, 3 * kMinutesPerDay, 4 * kMinutesPerDay}));
    // 31337 steps to 526680959, a unit value of 0.2453: 9 of the 39 extra weeks.
    SetGlobalRandomState(31337);
    Injury knee;
    knee.StartNow(2, ObjectRef(), 0);
    // 0.2453 * 39 is 9.57, cut to 9, and added to the minimum of 40 weeks gives 49.
    EXPECT_EQ(knee.duration, 49 * kMinutesPerWeek);

    // A two-day illness at the best medical centre still lasts 2,016 minutes;
    // a club not set up from the club file and a non-club reference cut nothing.
    services_.medical[test::FakePlayerServices::Key(kClub)] = 30;
    // A next draw divisible by 6 adds no days, so the illness has its shortest length of 2,880
    // minutes. The 30 percent cut at kClub takes off 864 and leaves 2,016.
    const std::uint32_t twoDays = FirstState([](std::uint32_t st) { return MinStdStep(st) % 6 == 0; });
    const struct {
        ObjectRef club;
        std::uint32_t duration;
    } cases[] = {{kClub, 2016}, {{5, 15}, 2880}, {{4, 13}, 2880}};
    for (const auto& c : cases) {
        SetGlobalRandomState(twoDays);
        Injury flu;
        // Start, unlike StartNow, must leave this minute alone; a value far from the current time
        // would show a change.
        flu.start = 123;
        flu.Start(34, c.club);
        EXPECT_EQ(flu.duration, c.duration) << c.club.index;
        EXPECT_EQ(flu.start, 123u);
        EXPECT_EQ(flu.kind, 34);
    }
}

TEST_F(InjuryTest, SetInjuryTakesFitnessAndMayCallForALoan) {
    // In these cases a loan bid needs a computer club, a wealth of 2 or less, a squad status of 0
    // or 1 and a real injury, all at once. The recount needs only the computer club, and it comes
    // before the bid.
    const struct {
        const char* name;
        std::int32_t kind;
        bool atClub, human;
        std::int32_t wealth, squadStatus;
        std::vector<std::string> log;
    } cases[] = {
        {"no club", 28, false, false, 3, 0, {}},
        {"human club", 28, true, true, 1, 0, {}},
        {"rich club", 28, true, false, 3, 0, {"recount 4"}},
        {"poor club, first choice", 28, true, false, 2, 0, {"recount 4", "loan bid 4 11 50 70"}},
        {"poor club, second choice", 28, true, false, 1, 1, {"recount 4", "loan bid 4 11 50 70"}},
        {"poor club, third choice", 28, true, false, 1, 2, {"recount 4"}},
        {"poor club, no injury", 0, true, false, 1, 0, {"recount 4"}},
    };
    for (const auto& c : cases) {
        Reset();
        // Without this the club of the case before would stay, and atClub = false would not mean a
        // player without a club.
        p_.Person::SetClub(ObjectRef());
        if (c.atClub) AtClub(c.wealth, c.human);
        p_.SetSquadStatus(c.squadStatus);
        p_.SetStoredAttribute(Player::kAttributeFitness, 90);
        // The duration of 6 must come back as given: SetInjury stores the injury it is handed and
        // does not work out a length of its own.
        SetInjury(p_, Injury{c.kind, 5, 6, 1});
        EXPECT_EQ(p_.GetInjury().kind, c.kind) << c.name;
        EXPECT_EQ(p_.GetInjury().duration, 6u) << c.name;
        // Kind 28 costs 20 points, so 90 becomes 70; kind 0 costs nothing.
        EXPECT_EQ(p_.GetStoredAttribute(Player::kAttributeFitness), c.kind == 0 ? 90 : 70) << c.name;
        EXPECT_EQ(services_.log, c.log) << c.name;
    }
    // A grade-A injury takes all 100 points: a fresh fitness is drawn.
    const std::uint32_t attributeState = AttributeRandomState();
    SetInjury(p_, Injury{1, 0, 0, 0});
    // Fitness is 90 again after the last case, and taking 100 from it leaves nothing. The new
    // value comes from a single step of the attribute random state.
    EXPECT_EQ(p_.GetStoredAttribute(Player::kAttributeFitness), FitnessFromDraw(MinStdStep(attributeState)));
    EXPECT_EQ(AttributeRandomState(), MinStdStep(attributeState));
}

TEST_F(InjuryTest, OldInjuriesComeBack) {
    // The recurrence weight of 50 over 365 * 100, about 0.00137 a call. Called once a day, that is
    // about one recurrence in two years.
    const float chance = 50.0f / 36500.0f;
    // Searches for a seed by the same test the rule applies to its next draw, so the case does not
    // rest on a seed worked out by hand.
    const std::uint32_t hit =
        FirstState([&](std::uint32_t s) { return UnitFromDraw(MinStdStep(s)) < chance; });
    const std::uint32_t miss =
        FirstState([&](std::uint32_t s) { return UnitFromDraw(MinStdStep(s)) >= chance; });
    // A squad of 16 is enough for an injury to return; at 15 it does not, even with a lucky draw.
    // Without a physio the sender carries the club's index 4 under type 13.
    const struct {
        const char* name;
        std::int32_t lastKind;
        bool human, physio;
        std::int32_t squad;
        std::uint32_t seed;
        bool recurs;
        ObjectRef sender;
    } cases[] = {
        {"computer club", 8, false, false, 16, hit, true, kNews},
        {"human club with a physio", 8, true, true, 16, hit, true, kPhysio},
        {"human club without one", 8, true, false, 16, hit, true, {4, 13}},
        {"squad of 15", 8, false, false, 15, hit, false, {}},
        {"no luck", 8, false, false, 16, miss, false, {}},
        {"after an illness", 35, false, false, 16, hit, false, {}},
    };
    for (const auto& c : cases) {
        Reset();
        AtClub(3, c.human, c.physio);
        services_.squadTotals[test::FakePlayerServices::Key(kClub)] = c.squad;
        // A recurrence in the case before would leave the player injured, and an injured player is
        // not drawn for at all.
        p_.GetInjury() = Injury{};
        p_.SetLastInjuryKind(c.lastKind);
        p_.SetStoredAttribute(Player::kAttributeFitness, 90);
        SetGlobalRandomState(c.seed);
        CheckRecurrence(p_);
        bool recurred = c.recurs;
        // The first draw decides whether the injury returns, the second how long it lasts. The
        // squad of 15 and the old illness still cost the first draw.
        EXPECT_EQ(GlobalRandomState(), Steps(c.seed, recurred ? 2 : 1)) << c.name;
        EXPECT_EQ(p_.IsInjured(), recurred) << c.name;
        if (recurred) {
            EXPECT_EQ(p_.GetInjury().kind, c.lastKind) << c.name;
            // A returning injury carries flag 1, where a fresh illness carries 0.
            EXPECT_EQ(p_.GetInjury().flag, 1) << c.name;
            EXPECT_EQ(p_.GetInjury().start, CurrentGameMinutes()) << c.name;
            EXPECT_EQ(services_.PostedIds(), std::vector<std::int32_t>{61}) << c.name;
            EXPECT_EQ(services_.posted[0].subject, c.sender) << c.name;
            EXPECT_EQ(services_.posted[0].args[0], kPlayerRef) << c.name;
        } else {
            EXPECT_TRUE(services_.posted.empty()) << c.name;
        }
    }
    // An illness has no recurrence weight: it never comes back.
    p_.GetInjury() = Injury{};
    p_.SetLastInjuryKind(34);
    SetGlobalRandomState(1);
    // The squad total is still 16 from the last case. At a weight of 50 this many calls would
    // bring about seven recurrences, so a weight that is not 0 would very likely show.
    for (int day = 0; day < 5000; ++day) CheckRecurrence(p_);
    EXPECT_FALSE(p_.IsInjured());
    // No draw while injured or without an old injury.
    const std::uint32_t state = GlobalRandomState();
    p_.SetLastInjuryKind(0);
    CheckRecurrence(p_);
    p_.SetLastInjuryKind(8);
    p_.GetInjury() = Injury{8, CurrentGameMinutes(), kMinutesPerWeek, 1};
    CheckRecurrence(p_);
    CheckIllness(p_);
    EXPECT_EQ(GlobalRandomState(), state);
}

TEST_F(InjuryTest, PlayersFallIll) {
    // 4057 steps to 68185999, which is 999 mod 5000; its next draws give kind 36.
    const std::uint32_t hit = 4057;
    // Message 0 marks a case in which the player stays well. The seed hit + 1 steps to 68202806,
    // which is 2806 modulo 5000 and so misses. Seventeen fit players are enough for an illness,
    // sixteen are not.
    const struct {
        const char* name;
        bool club, human, physio;
        std::int32_t fit;
        std::uint32_t seed;
        std::int32_t message;
        ObjectRef sender;
    } cases[] = {
        {"computer club", true, false, false, 17, hit, 2271, kNews},
        {"human club with a physio", true, true, true, 17, hit, 2274, kPhysio},
        {"human club without one", true, true, false, 17, hit, 2274, {4, 13}},
        {"16 fit players", true, false, false, 16, hit, 0, {}},
        {"no club", false, false, false, 17, hit, 0, {}},
        {"no luck", true, false, false, 17, hit + 1, 0, {}},
    };
    for (const auto& c : cases) {
        Reset();
        p_.Person::SetClub(ObjectRef());
        if (c.club) AtClub(3, c.human, c.physio);
        services_.fitPlayers[test::FakePlayerServices::Key(kClub)] = c.fit;
        p_.GetInjury() = Injury{};
        SetGlobalRandomState(c.seed);
        CheckIllness(p_);
        bool ill = c.message != 0;
        // One draw for the chance of 1 in 5,000, then two for the kind and the duration. A missing
        // club or too few fit players still uses up the first.
        EXPECT_EQ(GlobalRandomState(), Steps(c.seed, ill ? 3 : 1)) << c.name;
        EXPECT_EQ(p_.IsInjured(), ill) << c.name;
        if (ill) {
            EXPECT_EQ(p_.GetInjury().kind, 36) << c.name;
            EXPECT_EQ(p_.GetInjury().flag, 0) << c.name;
            EXPECT_EQ(services_.PostedIds(), std::vector<std::int32_t>{c.message}) << c.name;
            EXPECT_EQ(services_.posted[0].subject, c.sender) << c.name;
        } else {
            EXPECT_TRUE(services_.posted.empty()) << c.name;
        }
    }
}

TEST_F(InjuryTest, RecoveryAndItsNews) {
    const std::uint32_t now = CurrentGameMinutes();
    // Twelve weeks, or 84 days, is the limit for a long absence. A human club hears of every
    // recovery here, with 1048 in place of 861 from that limit on and 2276 for an illness. For a
    // computer club or a player without one there is news only from the limit on.
    const struct {
        const char* name;
        std::int32_t kind;
        std::uint32_t days;
        bool club, human, physio;
        std::int32_t message;
        ObjectRef sender;
    } cases[] = {
        {"human club, short", 10, 20, true, true, true, 861, kPhysio},
        {"human club, illness", 34, 5, true, true, false, 2276, {4, 13}},
        {"human club, twelve weeks", 10, 84, true, true, true, 1048, kPhysio},
        {"human club, just under", 10, 83, true, true, true, 861, kPhysio},
        {"computer club, twelve weeks", 10, 84, true, false, false, 230, {1, 61}},
        {"computer club, just under", 10, 83, true, false, false, 0, {}},
        {"no club, twelve weeks", 10, 84, false, false, false, 230, {1, 61}},
    };
    for (const auto& c : cases) {
        Reset();
        p_.Person::SetClub(ObjectRef());
        if (c.club) AtClub(3, c.human, c.physio);
        // The injury ends exactly at the current minute, which already counts as over.
        p_.GetInjury() = Injury{c.kind, now - c.days * kMinutesPerDay, c.days * kMinutesPerDay, 0};
        // State 5 steps to 84035, a unit value near 0, so a recovery draw cannot go past the
        // healing share and end the career.
        SetGlobalRandomState(5);
        EndInjury(p_);
        EXPECT_EQ(p_.GetInjury().kind, 0) << c.name;
        EXPECT_EQ(p_.GetInjury().duration, 0u) << c.name;
        // The healed kind moves to the last injury kind, which is what CheckRecurrence reads
        // later.
        EXPECT_EQ(p_.GetLastInjuryKind(), c.kind) << c.name;
        if (c.kind == 10) {
            EXPECT_EQ(p_.GetStoredAttribute(Player::kAttributeFitness), 80) << c.name;
        }
        EXPECT_EQ(services_.PostedIds(),
                  c.message ? std::vector<std::int32_t>{c.message} : std::vector<std::int32_t>{})
            << c.name;
        if (c.message != 0) {
            EXPECT_EQ(services_.posted[0].subject, c.sender) << c.name;
        }
        // Recovery recounts the squad of a human club too, whereas SetInjury leaves a human club
        // alone.
        EXPECT_EQ(services_.LogOf("recount").size(), c.club ? 1u : 0u) << c.name;
    }
    // While the injury lasts, and without one, nothing happens and nothing is drawn.
    const std::uint32_t state = GlobalRandomState();
    // One day into a two-day injury, so EndInjury must leave it in place.
    p_.GetInjury() = Injury{10, now - kMinutesPerDay, 2 * kMinutesPerDay, 0};
    EndInjury(p_);
    EXPECT_EQ(p_.GetInjury().kind, 10);
    p_.GetInjury() = Injury{};
    EndInjury(p_);
    EXPECT_EQ(GlobalRandomState(), state);
}

TEST_F(InjuryTest, SomeInjuriesEndACareer) {
    // Kind 2 heals fully in 80 % of cases.
    const std::uint32_t over = FirstState([](std::uint32_t s) { return UnitFromDraw(MinStdStep(s)) > 0.8f; });
    // A unit value of exactly 0.8 still heals; only a higher one ends the career.
    const std::uint32_t healed =
        FirstState([](std::uint32_t s) { return UnitFromDraw(MinStdStep(s)) <= 0.8f; });
    const std::uint32_t now = CurrentGameMinutes();
    AtClub(3, true, true);
    // Any id other than the 500 that the services hand out will do, so the check at the end can
    // see the name replaced.
    p_.SetFirstNameId(3);
    p_.GetInjury() = Injury{2, now - 50 * kMinutesPerWeek, 50 * kMinutesPerWeek, 0};
    SetGlobalRandomState(healed);
    EndInjury(p_);
    EXPECT_EQ(p_.GetLastInjuryKind(), 2);
    // An unchanged age shows that the record still belongs to the same player.
    EXPECT_EQ(p_.GetAge(), 25u);

    Reset();
    // The first EndInjury cleared the injury, so it is set again. The club and its physio are
    // still in place, as Reset does not touch them.
    p_.GetInjury() = Injury{2, now - 50 * kMinutesPerWeek, 50 * kMinutesPerWeek, 0};
    SetGlobalRandomState(over);
    EndInjury(p_);
    // The career news comes alone: the 1048 a human club gets after a long absence is not posted
    // as well.
    EXPECT_EQ(services_.PostedIds(), std::vector<std::int32_t>{770});
    EXPECT_EQ(services_.posted[0].subject, kPhysio);
    // The record is reused as a teenager, free of injuries.
    EXPECT_LE(p_.GetAge(), 20u);
    EXPECT_EQ(p_.GetInjury().kind, 0);
    // Were the old kind kept, CheckRecurrence could give the new player an injury he never had.
    EXPECT_EQ(p_.GetLastInjuryKind(), 0);
    EXPECT_EQ(p_.GetFirstNameId(), 500);
}

}  // namespace
}  // namespace varnok
