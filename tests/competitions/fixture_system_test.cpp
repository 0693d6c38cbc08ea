#include "competitions/fixture_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "inbox/message_post_recorder.h"
#include "tests/competitions/fixture_world.h"
#include "tests/support/save_slot.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/world_report.h"
#include "world/save_chunks.h"
#include "world/save_image.h"

namespace varnok::test {
namespace {

class FixtureSystemTest : public FixtureWorld {
protected:
    void SetUp() override {
        FixtureWorld::SetUp();
        league_ = AddCompetition(1, ObjectRef(1, ObjectType::kLeagueDefinition));
        // Saturdays of August 2002 in the template: 10, 17, 24 and 31.
        for (std::uint32_t d : {10u, 17u, 24u, 31u})
            days_.push_back(Day(league_, PackedDate::Make(2002, 8, d)));
    }
    Fixture* Add(Competition* c, const DayEntry* day, std::uint16_t home, std::uint16_t away) {
        return Fixtures().AddFixture(ObjectRef(), day, c, ClubRef(home), ClubRef(away), 0);
    }
    static std::vector<std::uint32_t> Ids(const FixtureList& list) {
        std::vector<std::uint32_t> ids;
        for (const FixtureList::Node* n = list.First(); n; n = n->next) ids.push_back(n->item->Id());
        return ids;
    }
    static std::string DayOf(const Fixture* f) {
        if (!f || !f->DayList()) return "none";
        const PackedDate d = f->DayList()->Date();
        return std::to_string(d.Year()) + "-" + std::to_string(d.Month()) + "-" + std::to_string(d.Day());
    }

    Competition* league_ = nullptr;
    std::vector<const DayEntry*> days_;
};

// 10 August 2002 (a Saturday) moves by whole weeks into 2006: 208 weeks
// on, 5 August 2006; a fixed-date entry keeps 25 December.
TEST_F(FixtureSystemTest, TemplateDaysFallOnTheSeasonsDates) {
    EXPECT_EQ(DayOf(Add(league_, days_[0], 1, 2)), "2006-8-5");
    const DayEntry* christmas =
        Day(league_, PackedDate::Make(2002, 12, 25), DayEntry::kMatch | DayEntry::kFixedDate);
    EXPECT_EQ(DayOf(Add(league_, christmas, 1, 2)), "2006-12-25");
    EXPECT_EQ(Fixtures().CountFixtures(), 2);
    EXPECT_EQ(Fixtures().DayCount(), 2);
}

TEST_F(FixtureSystemTest, DayListsKeepKickOffOrderHourAndMinuteApart) {
    FixtureList list(PackedDate::Make(2006, 8, 12, 9, 9), nullptr);
    EXPECT_EQ(list.Date().Hour(), 0);
    const auto at = [&](std::uint32_t id, std::uint32_t hour, std::uint32_t minute) {
        ASSERT_NE(
            list.Add(id, PackedDate::Make(2006, 8, 12, hour, minute), league_, ClubRef(1), ClubRef(2), 0),
            nullptr);
    };
    at(1, 15, 0);
    at(2, 20, 0);
    at(3, 17, 30);
    EXPECT_EQ(Ids(list), (std::vector<std::uint32_t>{1, 2, 3}));
    at(4, 17, 0);
    EXPECT_EQ(Ids(list), (std::vector<std::uint32_t>{1, 4, 2, 3}));
    at(5, 0, 0);
    EXPECT_EQ(Ids(list), (std::vector<std::uint32_t>{5, 1, 4, 2, 3}));
    FixtureList other(PackedDate::Make(2006, 8, 12), nullptr);
    ASSERT_NE(other.Add(1, PackedDate::Make(2006, 8, 12, 17, 30), league_, ClubRef(1), ClubRef(2), 0),
              nullptr);
    ASSERT_NE(other.Add(2, PackedDate::Make(2006, 8, 12, 16, 0), league_, ClubRef(1), ClubRef(2), 0),
              nullptr);
    EXPECT_EQ(Ids(other), (std::vector<std::uint32_t>{2, 1}));
    // Refused: no date, no competition, a reference that is not a club.
    EXPECT_EQ(other.Add(3, PackedDate(), league_, ClubRef(1), ClubRef(2), 0), nullptr);
    EXPECT_EQ(other.Add(3, PackedDate::Make(2006, 8, 12), nullptr, ClubRef(1), ClubRef(2), 0), nullptr);
    EXPECT_EQ(other.Add(3, PackedDate::Make(2006, 8, 12), league_, ObjectRef(1, ObjectType::kChairman),
                        ClubRef(2), 0),
              nullptr);
    EXPECT_EQ(other.Count(), 2);
    // 251 fixtures of one definition: 250 listed.
    FixtureList big(PackedDate::Make(2006, 8, 19), nullptr);
    for (std::uint32_t i = 0; i < 251; ++i) big.Add(i + 1, big.Date(), league_, ClubRef(1), ClubRef(2), 0);
    std::vector<Fixture*> listed;
    EXPECT_EQ(big.ListDefinitionFixtures(ObjectRef(1, ObjectType::kLeagueDefinition), listed), 250);
    EXPECT_TRUE(big.HasDefinition(ObjectRef(1, ObjectType::kLeagueDefinition)));
    EXPECT_EQ(big.ListDefinitionFixtures(ObjectRef(), listed), 0);
}

TEST_F(FixtureSystemTest, ScheduledFixturesAreFiledByDayAndId) {
    Fixture* a = Add(league_, days_[1], 1, 2);
    Fixture* b = Add(league_, days_[0], 3, 4);
    Fixture* c = Add(league_, days_[1], 5, 6);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->Id(), 1u);
    EXPECT_EQ(b->Id(), 2u);
    EXPECT_EQ(c->Id(), 3u);
    EXPECT_EQ(Fixtures().GetFixture(ObjectRef(3, ObjectType::kFixture)), c);
    EXPECT_EQ(Fixtures().GetFixture(ObjectRef(3, ObjectType::kClub)), nullptr);
    // Day lists in date order, each new 00:00 fixture in front.
    ASSERT_EQ(Fixtures().DayCount(), 2);
    EXPECT_EQ(Ids(*Fixtures().FirstDay()->item), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(Ids(*Fixtures().FirstDay()->next->item), (std::vector<std::uint32_t>{3, 1}));
    EXPECT_EQ(a->GetDayEntry(), days_[1]);
    // A day's first fixture, whatever the time asked; none for a day without
    // fixtures or for no date.
    ASSERT_NE(Fixtures().FirstFixtureOfDay(PackedDate::Make(2006, 8, 12, 18, 30)), nullptr);
    EXPECT_EQ(Fixtures().FirstFixtureOfDay(PackedDate::Make(2006, 8, 12, 18, 30))->item, c);
    ASSERT_NE(Fixtures().FirstFixtureOfDay(PackedDate::Make(2006, 8, 5)), nullptr);
    EXPECT_EQ(Fixtures().FirstFixtureOfDay(PackedDate::Make(2006, 8, 5))->item, b);
    EXPECT_EQ(Fixtures().FirstFixtureOfDay(PackedDate::Make(2006, 8, 6)), nullptr);
    EXPECT_EQ(Fixtures().FirstFixtureOfDay(PackedDate()), nullptr);
    // Ids free again when their fixtures go.
    Fixtures().RemoveCompetitionFixtures(*league_);
    EXPECT_EQ(Fixtures().CountFixtures(), 0);
    EXPECT_EQ(Fixtures().DayCount(), 0);
    EXPECT_EQ(Fixtures().GetFixture(ObjectRef(1, ObjectType::kFixture)), nullptr);
    EXPECT_EQ(Add(league_, days_[0], 1, 2)->Id(), 1u);
}

// Two competitions on one club's day: the lower priority moves; on equal
// priorities the fixture already there moves; a fixed date never moves.
TEST_F(FixtureSystemTest, ClashingFixturesMoveByPriorityAndFixedDatesStay) {
    Competition* second = AddCompetition(2, ObjectRef(2, ObjectType::kLeagueDefinition));  // priority 60
    const DayEntry* secondDay = Day(second, PackedDate::Make(2002, 8, 10));
    (void)secondDay;
    // Free days (0x8) of each competition to move to.
    Day(league_, PackedDate::Make(2002, 8, 14), DayEntry::kReschedule);
    Day(second, PackedDate::Make(2002, 8, 21), DayEntry::kReschedule);
    const DayEntry* secondSat =
        &world_.Competitions().Calendar().Slot(SlotOf(PackedDate::Make(2002, 8, 10)))->Entries().front();
    const DayEntry* leagueSat = world_.Competitions()
                                    .Calendar()
                                    .Slot(SlotOf(PackedDate::Make(2002, 8, 10)))
                                    ->FindEntry(league_->GetRef());

    // The league (priority 20) holds the day; the new one (60) is higher: the
    // league fixture moves to its next free day and gets a new id.
    Fixture* low = Add(league_, leagueSat, 1, 2);
    ASSERT_NE(low, nullptr);
    Fixture* high = Add(second, secondSat, 2, 3);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(DayOf(high), "2006-8-5");
    EXPECT_EQ(high->Id(), 2u);
    Fixture* moved = Fixtures().GetFixture(ObjectRef(1, ObjectType::kFixture));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(DayOf(moved), "2006-8-9");
    EXPECT_EQ(moved->HomeRef(), ClubRef(1));
    EXPECT_EQ(Fixtures().CountFixtures(), 2);

    // Now the low-priority competition asks for a day the high one holds:
    // the new fixture moves.
    Fixture* late = Add(league_, leagueSat, 3, 4);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(DayOf(late), "2006-8-9");

    // A fixed-date fixture never moves; two of them for one club on one day
    // make the second fail.
    const DayEntry* fixedA =
        Day(league_, PackedDate::Make(2002, 12, 26), DayEntry::kMatch | DayEntry::kFixedDate);
    const DayEntry* fixedB = nullptr;
    {
        DayEntry e;
        e.dayType = DayEntry::kMatch | DayEntry::kFixedDate;
        e.owner = second->GetRef();
        e.dayIndex = SlotOf(PackedDate::Make(2002, 12, 26));
        e.date = PackedDate::Make(2002, 12, 26).ToMinutes();
        world_.Competitions().Calendar().Slot(e.dayIndex)->Entries().push_back(e);
        fixedB = &world_.Competitions().Calendar().Slot(e.dayIndex)->Entries().back();
        fixedA = &world_.Competitions().Calendar().Slot(e.dayIndex)->Entries().front();
    }
    ASSERT_NE(Add(league_, fixedA, 7, 8), nullptr);
    EXPECT_EQ(Add(second, fixedB, 8, 9), nullptr);
    EXPECT_EQ(Fixtures().FindClubFixtureOnDay(PackedDate::Make(2006, 12, 26), ClubRef(9), ObjectRef()),
              nullptr);
}

// A day that cannot be moved from: nothing is made, nothing moves and no id
// is lost.
TEST_F(FixtureSystemTest, NoFreeDayToMoveToGivesNoFixture) {
    Competition* second = AddCompetition(2, ObjectRef(2, ObjectType::kLeagueDefinition));
    DayEntry e;
    e.dayType = DayEntry::kMatch;
    e.owner = second->GetRef();
    e.dayIndex = SlotOf(PackedDate::Make(2002, 8, 10));
    e.date = PackedDate::Make(2002, 8, 10).ToMinutes();
    DaySlot* slot = world_.Competitions().Calendar().Slot(e.dayIndex);
    slot->Entries().push_back(e);
    const DayEntry* leagueSat = slot->FindEntry(league_->GetRef());
    const DayEntry* secondSat = slot->FindEntry(second->GetRef());
    // Neither competition has a free day: whichever must move cannot.
    Fixture* held = Add(league_, leagueSat, 1, 2);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(Add(second, secondSat, 2, 3), nullptr);
    EXPECT_EQ(Fixtures().GetFixture(ObjectRef(1, ObjectType::kFixture)), held);
    EXPECT_EQ(Fixtures().CountFixtures(), 1);
    EXPECT_EQ(Add(second, secondSat, 5, 6)->Id(), 2u);
    // An empty club reference or no day: nothing.
    EXPECT_EQ(Fixtures().AddFixture(ObjectRef(), days_[1], league_, ObjectRef(), ClubRef(2), 0), nullptr);
    EXPECT_EQ(Fixtures().AddFixture(ObjectRef(), nullptr, league_, ClubRef(1), ClubRef(2), 0), nullptr);
}

// Ids run 1..7499: with every one in use nothing more is made, and a claimed
// id is freed when the day list refuses the fixture.
TEST_F(FixtureSystemTest, IdsStayInsideTheTableAndAreNeverLeaked) {
    // A reference that is not a club passes the empty test but the list
    // refuses it: its claimed id is freed again.
    EXPECT_EQ(Fixtures().AddFixture(ObjectRef(), days_[0], league_, ObjectRef(1, ObjectType::kChairman),
                                    ClubRef(2), 0),
              nullptr);
    EXPECT_EQ(Fixtures().DayCount(), 0);
    EXPECT_FALSE(Fixtures().IdInUse(1));
    // A requested id outside the table is refused.
    EXPECT_EQ(Fixtures().AddFixture(ObjectRef(7500, ObjectType::kFixture), days_[0], league_, ClubRef(1),
                                    ClubRef(2), 0),
              nullptr);
    for (std::int32_t i = 1; i < FixtureSystem::kIdCount; ++i) {
        Fixture* f = Add(league_, days_[i % 4], 1, 2);
        ASSERT_NE(f, nullptr) << i;
        ASSERT_EQ(f->Id(), static_cast<std::uint32_t>(i));
        f->Report().SetAttendance(1);  // played: no clash with the next one
    }
    EXPECT_EQ(Add(league_, days_[0], 1, 2), nullptr);
    EXPECT_EQ(Fixtures().CountFixtures(), 7499);
    EXPECT_FALSE(Fixtures().IdInUse(7500));
    EXPECT_EQ(Fixtures().GetFixture(ObjectRef(7500, ObjectType::kFixture)), nullptr);
    EXPECT_EQ(Fixtures().GetFixture(ObjectRef(8191, ObjectType::kFixture)), nullptr);
}

TEST_F(FixtureSystemTest, EveMessagesAndTheDaysFixturesFromTheDailyUpdate) {
    static ObjectRef scoutTarget;
    FixtureHooks hooks;
    hooks.currentUserClub = [] { return ClubRef(1); };
    hooks.findMatchScout = [] { return ObjectRef(77, ObjectType::kScout); };
    hooks.setScoutTarget = [](ObjectRef, ObjectRef target) { scoutTarget = target; };
    HooksScope scope(hooks);
    ScriptedQuickMatch match;
    MessagePostRecorder posts;
    Competition* cup = AddCompetition(2, ObjectRef(40, ObjectType::kCupDefinition), 5, 1);
    const DayEntry* cupDay = Day(cup, PackedDate::Make(2002, 8, 3));
    Fixture* friendly = Add(league_, days_[0], 2, 1);
    friendly->SetFriendly(true);
    Fixture* other = Add(league_, days_[0], 3, 4);
    Fixture* cupOther = Add(cup, Day(cup, PackedDate::Make(2002, 8, 11)), 5, 6);
    (void)cupOther;
    Fixture* mine = Add(league_, days_[1], 1, 5);
    (void)cupDay;
    // The eve of the friendly (4 August 2006): the scout goes, no 715.
    Fixtures().DailyUpdate(PackedDate::Make(2006, 8, 4));
    EXPECT_EQ(posts.Count(FixtureSystem::kEveMessage), 0);
    EXPECT_EQ(posts.Count(FixtureSystem::kScoutMessage), 1);
    EXPECT_EQ(scoutTarget, ClubRef(2));
    EXPECT_EQ(posts.Last(FixtureSystem::kScoutMessage)->subject, ObjectRef(77, ObjectType::kScout));
    // The friendly's day: the user's league day waits for him, so the other
    // league fixture waits too; the match-day message names his fixture.
    Fixtures().DailyUpdate(PackedDate::Make(2006, 8, 5));
    EXPECT_FALSE(friendly->IsPlayed());
    EXPECT_FALSE(other->IsPlayed());
    EXPECT_EQ(posts.Count(FixtureList::kMatchDayMessage), 1);
    EXPECT_EQ(posts.Last(FixtureList::kMatchDayMessage)->subject, friendly->GetRef());
    // The eve of a league match: 715 once in a game, the scout every time.
    Fixtures().DailyUpdate(PackedDate::Make(2006, 8, 11));
    Fixtures().DailyUpdate(PackedDate::Make(2006, 8, 11));
    EXPECT_EQ(posts.Count(FixtureSystem::kEveMessage), 1);
    EXPECT_EQ(posts.Last(FixtureSystem::kEveMessage)->subject, ObjectRef(1, ObjectType::kChairman));
    EXPECT_EQ(posts.Last(FixtureSystem::kEveMessage)->args, (std::vector<MessageArg>{ClubRef(5)}));
    EXPECT_EQ(posts.Count(FixtureSystem::kScoutMessage), 3);
    EXPECT_EQ(Fixtures().Flags() & FixtureSystem::kFlagEveMessagePosted, 1u);
    EXPECT_FALSE(mine->IsPlayed());
}

TEST_F(FixtureSystemTest, ADayWithoutTheUserPlaysEverythingAndPostsNothing) {
    ScriptedQuickMatch match;
    MessagePostRecorder posts;
    Competition* cup = AddCompetition(2, ObjectRef(40, ObjectType::kCupDefinition), 5, 1);
    Fixture* a = Add(league_, days_[0], 1, 2);
    Fixture* b = Add(cup, Day(cup, PackedDate::Make(2002, 8, 11)), 3, 4);
    EXPECT_EQ(Fixtures().DailyUpdate(PackedDate::Make(2006, 8, 5)), 0);
    EXPECT_TRUE(a->IsPlayed());
    EXPECT_FALSE(b->IsPlayed());  // 6 August
    EXPECT_EQ(posts.Posts().size(), 0u);
    // With a user whose league fixture is today, other competitions play.
    static const ObjectRef user = ClubRef(5);
    FixtureHooks hooks;
    hooks.currentUserClub = [] { return user; };
    HooksScope scope(hooks);
    Fixture* mine = Add(league_, days_[1], 5, 6);
    Fixture* sameLeague = Add(league_, days_[1], 7, 8);
    Fixture* cupMatch = Add(cup, Day(cup, PackedDate::Make(2002, 8, 17)), 9, 10);
    Fixtures().DailyUpdate(PackedDate::Make(2006, 8, 12));
    EXPECT_FALSE(mine->IsPlayed());
    EXPECT_FALSE(sameLeague->IsPlayed());
    EXPECT_TRUE(cupMatch->IsPlayed());
}

// Each opening of the match-day message asks again: fixtures already played
// are never played (and counted) twice, and a day without the user's
// fixture answers 1 with nothing played.
TEST_F(FixtureSystemTest, TheRestOfTheUsersDayIsPlayedOnce) {
    static const ObjectRef user = ClubRef(1);
    FixtureHooks hooks;
    hooks.currentUserClub = [] { return user; };
    HooksScope scope(hooks);
    ScriptedQuickMatch match;
    SetToday(PackedDate::Make(2006, 8, 5));
    EXPECT_EQ(Fixtures().PlayRestOfUserMatchDay(), 1);  // no day list
    Fixture* other = Add(league_, days_[0], 3, 4);
    EXPECT_EQ(Fixtures().PlayRestOfUserMatchDay(), 1);  // no user fixture
    EXPECT_FALSE(other->IsPlayed());
    Fixture* mine = Add(league_, days_[0], 1, 2);
    Fixture* third = Add(league_, days_[0], 5, 6);
    ASSERT_TRUE(league_->Table().AddClub(ClubRef(3)));
    EXPECT_EQ(Fixtures().PlayRestOfUserMatchDay(), 1);
    EXPECT_TRUE(other->IsPlayed());
    EXPECT_TRUE(third->IsPlayed());
    EXPECT_FALSE(mine->IsPlayed());
    EXPECT_EQ(Fixtures().PlayRestOfUserMatchDay(), 1);
    EXPECT_EQ(match.played.size(), 2u);
    EXPECT_EQ(league_->Table().GetClubRow(ClubRef(3))->Points(), 3u);
    // Through the world's request 6.
    Fixture* fourth = Add(league_, days_[0], 7, 8);
    world_.SetBusyWord(GameWorld::kBusyIdle);
    ASSERT_EQ(world_.Requests().Find(kRequestPlayOtherMatches) != nullptr, true);
    EXPECT_EQ(world_.Requests().Find(kRequestPlayOtherMatches)->serve(world_), 0);
    EXPECT_TRUE(fourth->IsPlayed());
    EXPECT_EQ(match.played.size(), 3u);
}

TEST_F(FixtureSystemTest, QueriesFindFixturesDaysAndTotals) {
    ScriptedQuickMatch match;
    Competition* cup = AddCompetition(2, ObjectRef(40, ObjectType::kCupDefinition), 5, 1);
    Fixture* a = Add(league_, days_[0], 1, 2);                             // 5 Aug
    Fixture* b = Add(league_, days_[1], 3, 1);                             // 12 Aug
    Fixture* c = Add(cup, Day(cup, PackedDate::Make(2002, 8, 21)), 1, 4);  // a Wednesday: 16 Aug
    Fixture* d = Add(league_, days_[2], 1, 5);                             // 19 Aug
    d->SetFriendly(true);
    match.scores[a->Id()] = {3, 1};
    match.scores[b->Id()] = {2, 2};
    ASSERT_EQ(a->Play(), 1);
    ASSERT_EQ(b->Play(), 1);
    struct Case {
        const char* name;
        FixtureFilter filter;
        std::vector<std::uint16_t> ids;
    } cases[] = {
        {"club", {.club = ClubRef(1)}, {1, 2, 3, 4}},
        {"club_at_home", {.club = ClubRef(1), .homeAway = 1}, {1, 3, 4}},
        {"club_away", {.club = ClubRef(1), .homeAway = 2}, {2}},
        {"definition", {.competition = ObjectRef(40, ObjectType::kCupDefinition)}, {3}},
        {"competition", {.competition = ObjectRef(1, '?')}, {1, 2, 4}},
        {"played_only", {.playedOnly = 1}, {1, 2}},
        {"no_friendlies", {.club = ClubRef(1), .friendly = 1}, {1, 2, 3}},
        {"only_friendlies", {.friendly = 2}, {4}},
        {"round_type", {.roundType = 5}, {3}},
        {"from_to",
         {.from = PackedDate::Make(2006, 8, 12).ToMinutes(), .to = PackedDate::Make(2006, 8, 16).ToMinutes()},
         {2, 3}},
        {"leg_1", {.leg = 1}, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefList out;
        c.filter.out = &out;
        std::vector<std::uint16_t> ids;
        EXPECT_EQ(Fixtures().ListFixtures(c.filter), static_cast<std::int32_t>(c.ids.size()));
        for (const ObjectRef& r : out) ids.push_back(r.index);
        EXPECT_EQ(ids, c.ids);
    }
    std::int32_t goalsFor = 0, goalsAgainst = 0;
    EXPECT_EQ(Fixtures().ClubGoalTotals(ClubRef(1), &goalsFor, &goalsAgainst), 1);
    EXPECT_EQ(goalsFor, 5);
    EXPECT_EQ(goalsAgainst, 3);
    EXPECT_EQ(Fixtures().ClubGoalTotals(ObjectRef(1, ObjectType::kChairman), &goalsFor, &goalsAgainst), 0);

    // The 14th lies two days from the 12th and from the 16th: the earlier wins.
    EXPECT_EQ(Fixtures().FindNearestDay(PackedDate::Make(2006, 8, 14))->item->Date().Day(), 12);
    SetToday(PackedDate::Make(2006, 8, 15));
    // Next unplayed fixture of club 1 from the nearest day (the 16th) on.
    EXPECT_EQ(Fixtures().FindNextFixture(ClubRef(1), ObjectRef(), 0, 0), c);
    EXPECT_EQ(Fixtures().FindNextFixture(ClubRef(1), ObjectRef(1, '?'), 0, 0), d);
    EXPECT_EQ(Fixtures().FindNextFixture(ClubRef(1), ObjectRef(), 0, 2), nullptr);
    EXPECT_EQ(Fixtures().FindNextFixture(ClubRef(1), ObjectRef(), 1, 0), nullptr);
    EXPECT_EQ(Fixtures().FindPreviousFixture(ClubRef(1), ObjectRef(1, '?'), 0), b);
    EXPECT_EQ(Fixtures().FindTomorrowsFixture(ClubRef(1), ObjectRef(40, ObjectType::kCupDefinition)), c);
    EXPECT_EQ(Fixtures().FindTomorrowsFixture(ClubRef(1), ObjectRef(1, ObjectType::kLeagueDefinition)),
              nullptr);
    EXPECT_EQ(Fixtures().FindFirstDefinitionFixture(ObjectRef(1, ObjectType::kLeagueDefinition), false), a);
    std::vector<std::uint32_t> matchDays;
    EXPECT_EQ(Fixtures().ListMatchDays(ObjectRef(1, ObjectType::kLeagueDefinition), &matchDays, 0), 3);
    EXPECT_EQ(matchDays.front(), PackedDate::Make(2006, 8, 5).ToMinutes());
    EXPECT_EQ(Fixtures().ListMatchDays(ObjectRef(1, ObjectType::kLeagueDefinition), &matchDays, 5), 0);
    EXPECT_EQ(Fixtures().ListMatchDays(ObjectRef(1, ObjectType::kPlayer), &matchDays, 0), 0);
    RefList out;
    EXPECT_EQ(Fixtures().ListDefinitionFixtures(ObjectRef(1, ObjectType::kLeagueDefinition), out, 0), 3);
    EXPECT_EQ(Fixtures().ListDefinitionFixtures(ObjectRef(1, ObjectType::kClub), out, 0), 0);
    EXPECT_EQ(CompareFixturesByKickOff(a->GetRef(), b->GetRef()), -1);
    EXPECT_EQ(CompareFixturesByKickOff(b->GetRef(), a->GetRef()), 1);
    EXPECT_EQ(CompareFixturesByKickOff(a->GetRef(), a->GetRef()), 0);
    EXPECT_EQ(CompareFixturesByKickOff(a->GetRef(), ClubRef(1)), 1);
    EXPECT_EQ(CompareFixturesByKickOff(ClubRef(1), a->GetRef()), -1);
}

TEST_F(FixtureSystemTest, FreeDaysLeaveOutTheClubsDaysAndDaysGoneAndStopAt100) {
    // Free days of the league on 5..9 March; club 1 plays on the 6th.
    SetToday(PackedDate::Make(2006, 2, 1));
    std::vector<const DayEntry*> free;
    PackedDate d = PackedDate::Make(2002, 3, 5);
    for (std::int32_t i = 0; i < 5; ++i, d.NextDay()) free.push_back(Day(league_, d, DayEntry::kFree));
    ASSERT_NE(Add(league_, free[1], 1, 7), nullptr);
    std::vector<const DayEntry*> few;
    EXPECT_EQ(
        Fixtures().ListFreeDays(ObjectRef(1, ObjectType::kLeagueDefinition), &few, ClubRef(9), ClubRef(1)),
        4);
    EXPECT_EQ(
        Fixtures().ListFreeDays(ObjectRef(1, ObjectType::kLeagueDefinition), &few, ClubRef(9), ClubRef(8)),
        5);
    // Only a day still to come is free: on the third free day, the last two.
    SetToday(FixtureSystem::EntryDate(*league_, *free[2], true));
    EXPECT_EQ(
        Fixtures().ListFreeDays(ObjectRef(1, ObjectType::kLeagueDefinition), &few, ClubRef(9), ClubRef(8)),
        2);
    EXPECT_EQ(few.front(), free[3]);
    SetToday(PackedDate::Make(2006, 2, 1));
    for (std::int32_t i = 0; i < 115; ++i, d.NextDay()) Day(league_, d, DayEntry::kFree);
    std::vector<const DayEntry*> out;
    EXPECT_EQ(
        Fixtures().ListFreeDays(ObjectRef(1, ObjectType::kLeagueDefinition), &out, ClubRef(1), ClubRef(2)),
        100);
    EXPECT_EQ(
        Fixtures().ListFreeDays(ObjectRef(1, ObjectType::kLeagueDefinition), nullptr, ClubRef(1), ClubRef(2)),
        0);
}

// Free days in the season's second calendar year, looked at in its first:
// a clash is looked for on the day a match would be made on, not on the
// calendar's day moved into today's year.
TEST_F(FixtureSystemTest, FreeDaysOfTheNewYearClashOnTheDayTheMatchWouldBeMadeOn) {
    SetToday(PackedDate::Make(2006, 12, 1));
    std::vector<const DayEntry*> free;
    PackedDate d = PackedDate::Make(2003, 1, 7);
    for (std::int32_t i = 0; i < 5; ++i, d.NextDay()) free.push_back(Day(league_, d, DayEntry::kFree));
    const Fixture* made = Add(league_, free[2], 1, 7);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->DayList()->Date().Year(), 2007u);
    std::vector<const DayEntry*> out;
    EXPECT_EQ(
        Fixtures().ListFreeDays(ObjectRef(1, ObjectType::kLeagueDefinition), &out, ClubRef(9), ClubRef(1)),
        4);
    EXPECT_EQ(std::find(out.begin(), out.end(), free[2]), out.end());
}

// The saved form of one fixture, field by field as a "FIX_SYS" record.
struct RecordSpec {
    std::uint32_t id = 1;
    std::uint16_t competition = 1;
    std::uint32_t day = 0;
    std::uint32_t home = 1;
    std::uint32_t away = 2;
    std::uint32_t attendance = 0;
};

std::vector<std::uint8_t> FixtureRecord(const RecordSpec& r) {
    ByteWriter out;
    for (std::size_t i = 0; i < MatchReport::kSize; ++i)
        out.u8(i == 13 ? static_cast<std::uint8_t>(r.attendance << 6) : 0);
    out.u32(r.competition | (63u << 24));
    out.u32(r.day);
    out.u16(0);
    out.u16(0);
    out.u32((r.id & 0x1FFF) | (r.home << 21));
    out.u32((2u << 16) | (r.away << 19));
    return out.data();
}

std::vector<std::uint8_t> g_records;
std::int32_t g_recordCount = 0;

std::int32_t SaveRawFixtureChunks(SaveImage& image) {
    std::int32_t result = image.BeginChunk(FixtureSystem::kHeapChunkName, 8, 1, 1);
    const std::uint8_t heap[8] = {0, 0, 0, 0, 1, 0, 0, 0};
    if (result == 0) result = image.Write(heap, 8);
    if (result == 0)
        result = image.BeginChunk(FixtureSystem::kChunkName, FixtureSystem::kRecordSize, g_recordCount, 1);
    if (result == 0 && !g_records.empty()) {
        result = image.Write(g_records.data(), static_cast<std::int32_t>(g_records.size()));
    }
    return result;
}

class FixtureSaveTest : public FixtureSystemTest {
protected:
    std::int32_t SaveWith(SaveChunkFunction save) {
        SaveImage image;
        image.Register(&LoadFixtureSystemChunk, save);
        return slot_.Save(image);
    }
    std::int32_t Load() {
        SaveImage image;
        image.Register(&LoadFixtureSystemChunk, &SaveFixtureSystemChunk);
        return slot_.Load(image);
    }
    std::int32_t SaveAndLoad() {
        const std::int32_t saved = SaveWith(&SaveFixtureSystemChunk);
        return saved != 0 ? saved : Load();
    }

    TempDir dir_;
    SaveSlot slot_{dir_.path()};
};

// A day's fixtures are played and walked (the rankings, the best eleven) in
// list order: a load keeps each day's saved order, and so does a second.
TEST_F(FixtureSaveTest, EachDaysOrderSurvivesALoadAndTheNext) {
    ScriptedQuickMatch match;
    FixtureHooks hooks;
    hooks.currentUserClub = [] { return ClubRef(9); };
    HooksScope scope(hooks);
    Add(league_, days_[0], 1, 2);
    Add(league_, days_[0], 3, 4);
    Fixture* third = Add(league_, days_[0], 5, 6);
    Fixture* other = Fixtures().AddFixture(ObjectRef(), days_[1], league_, ClubRef(9), ClubRef(8), 1);
    other->SetReplay(true);
    other->SetKickOffHour(19);
    other->SetKickOffMinute(13);
    match.scores[third->Id()] = {4, 2};
    ASSERT_EQ(third->Play(), 1);
    Fixtures().DailyUpdate(PackedDate::Make(2006, 8, 11));  // the eve of club 9's match
    ASSERT_EQ(Fixtures().Flags(), 1u);
    other->SetFriendly(true);
    const std::uint32_t sum = Fixtures().Checksum();
    const std::uint32_t attendance = third->Attendance();
    ASSERT_EQ(Ids(*Fixtures().FirstDay()->item), (std::vector<std::uint32_t>{3, 2, 1}));

    ASSERT_EQ(SaveAndLoad(), 0);
    EXPECT_EQ(Ids(*Fixtures().FirstDay()->item), (std::vector<std::uint32_t>{3, 2, 1}));
    EXPECT_EQ(Fixtures().Checksum(), sum);
    EXPECT_EQ(Fixtures().Flags(), 1u);
    const Fixture* loaded = Fixtures().GetFixture(ObjectRef(3, ObjectType::kFixture));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Attendance(), attendance);
    EXPECT_EQ(loaded->Goals(0), 4);
    EXPECT_EQ(loaded->GetDayEntry(), days_[0]);
    const Fixture* friendly = Fixtures().GetFixture(ObjectRef(4, ObjectType::kFixture));
    ASSERT_NE(friendly, nullptr);
    EXPECT_TRUE(friendly->IsFriendly());
    EXPECT_TRUE(friendly->IsReplay());
    EXPECT_EQ(friendly->Leg(), 1u);
    EXPECT_EQ(friendly->KickOffHour(), 19u);
    EXPECT_EQ(friendly->KickOffMinute(), 13u);
    EXPECT_EQ(friendly->GateCategory(), 2u);
    EXPECT_EQ(DayOf(friendly), "2006-8-12");
    // New ids continue after the loaded ones.
    EXPECT_EQ(Add(league_, days_[2], 1, 2)->Id(), 5u);
    // Removing the league's fixtures keeps the user's unplayed friendly of
    // his league, and the emptied days go.
    Fixtures().RemoveCompetitionFixtures(*league_);
    EXPECT_EQ(Fixtures().CountFixtures(), 1);
    EXPECT_EQ(Fixtures().DayCount(), 1);
    EXPECT_EQ(Fixtures().GetFixture(ObjectRef(4, ObjectType::kFixture)), friendly);
}

TEST_F(FixtureSaveTest, ASecondRoundKeepsTheSavedOrder) {
    Add(league_, days_[0], 1, 2);
    Add(league_, days_[0], 3, 4);
    Add(league_, days_[0], 5, 6);
    ASSERT_EQ(SaveAndLoad(), 0);
    ASSERT_EQ(SaveAndLoad(), 0);
    EXPECT_EQ(Ids(*Fixtures().FirstDay()->item), (std::vector<std::uint32_t>{3, 2, 1}));
}

// Bad records are refused with 4 before anything held changes.
TEST_F(FixtureSaveTest, BadRecordsFailWith4AndChangeNothing) {
    Add(league_, days_[0], 1, 2);
    const std::uint32_t sum = Fixtures().Checksum();
    const std::uint32_t day = PackedDate::Make(2006, 8, 5).ToMinutes();
    struct Case {
        const char* name;
        std::vector<RecordSpec> records;
        std::int32_t code;
    } cases[] = {
        {"id_7500", {{.id = 7500, .day = day}}, 4},
        {"id_8191", {{.id = 8191, .day = day}}, 4},
        {"id_0", {{.id = 0, .day = day}}, 4},
        {"id_twice", {{.id = 5, .day = day}, {.id = 5, .day = day, .home = 3, .away = 4}}, 4},
        {"no_such_competition", {{.id = 5, .competition = 9, .day = day}}, 4},
        {"competition_0", {{.id = 5, .competition = 0, .day = day}}, 4},
        {"home_club_0", {{.id = 5, .day = day, .home = 0}}, 4},
        {"day_beyond_the_calendar", {{.id = 5, .day = 0xFFFFFFF0u}}, 4},
        {"bad_after_good", {{.id = 5, .day = day}, {.id = 7600, .day = day}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_records.clear();
        for (const RecordSpec& r : c.records) {
            const std::vector<std::uint8_t> bytes = FixtureRecord(r);
            g_records.insert(g_records.end(), bytes.begin(), bytes.end());
        }
        g_recordCount = static_cast<std::int32_t>(c.records.size());
        ASSERT_EQ(SaveWith(&SaveRawFixtureChunks), 0);
        EXPECT_EQ(Load(), c.code);
        EXPECT_EQ(Fixtures().CountFixtures(), 1);
        EXPECT_EQ(Fixtures().Checksum(), sum);
        EXPECT_EQ(Fixtures().Flags(), 0u);
        EXPECT_NE(Fixtures().GetFixture(ObjectRef(1, ObjectType::kFixture)), nullptr);
    }
    // A good record of the same builder loads, flags included.
    g_records = FixtureRecord({.id = 7499, .day = day, .attendance = 3});
    g_recordCount = 1;
    ASSERT_EQ(SaveWith(&SaveRawFixtureChunks), 0);
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(Fixtures().CountFixtures(), 1);
    EXPECT_EQ(Fixtures().Flags(), 1u);
    ASSERT_NE(Fixtures().GetFixture(ObjectRef(7499, ObjectType::kFixture)), nullptr);
    EXPECT_EQ(Fixtures().GetFixture(ObjectRef(7499, ObjectType::kFixture))->Attendance(), 3u);
    EXPECT_EQ(Fixtures().GetFixture(ObjectRef(1, ObjectType::kFixture)), nullptr);
}

// The world's daily pass plays the day's fixtures through the competition
// system; with no quick match installed the day passes and nothing is
// played (nor counted).
TEST_F(FixtureSystemTest, TheDailyPassPlaysTheDaysFixtures) {
    Fixture* today = Add(league_, days_[0], 1, 2);
    Fixture* later = Add(league_, days_[1], 3, 4);
    {
        ScriptedQuickMatch match;
        SetToday(PackedDate::Make(2006, 8, 5));
        EXPECT_EQ(world_.DailyPass(0), 0);
        EXPECT_TRUE(today->IsPlayed());
        EXPECT_FALSE(later->IsPlayed());
        EXPECT_EQ(match.played, (std::vector<std::uint32_t>{today->Id()}));
    }
    SetToday(PackedDate::Make(2006, 8, 12));
    EXPECT_EQ(world_.DailyPass(0), 0);
    EXPECT_FALSE(later->IsPlayed());
}

// The world report's fixture lines: counts, then the next unplayed
// fixtures from today in date and list order, at most five.
TEST_F(FixtureSystemTest, TheWorldReportListsTheComingFixtures) {
    ScriptedQuickMatch match;
    Fixture* played = Add(league_, days_[0], 1, 2);
    ASSERT_EQ(played->Play(), 1);
    Add(league_, days_[0], 3, 4);
    for (std::uint16_t i = 0; i < 5; ++i) {
        Add(league_, days_[1 + i % 3], static_cast<std::uint16_t>(10 + 2 * i),
            static_cast<std::uint16_t>(11 + 2 * i));
    }
    SetToday(PackedDate::Make(2006, 8, 5));
    const std::string report = WorldReport(world_);
    const std::string expected =
        "fixtures: 7\n"
        "fixtures played: 1\n"
        "match days: 4\n"
        "next fixture: 5-8-2006 club 3 v club 4\n"
        "next fixture: 12-8-2006 club 16 v club 17\n"
        "next fixture: 12-8-2006 club 10 v club 11\n"
        "next fixture: 19-8-2006 club 18 v club 19\n"
        "next fixture: 19-8-2006 club 12 v club 13\n";
    EXPECT_NE(report.find(expected), std::string::npos) << report;
    // Days before today are left out.
    SetToday(PackedDate::Make(2006, 8, 6));
    EXPECT_EQ(WorldReport(world_).find("next fixture: 5-8-2006"), std::string::npos);
}

}  // namespace
}  // namespace varnok::test
