#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "competitions/competition.h"
#include "competitions/competition_calendar.h"
#include "competitions/competition_system.h"
#include "world/game_world.h"

namespace varnok::test {
namespace {

// A competition that writes down every day operation it is asked for.
class RecordingCompetition : public LeagueCompetition {
public:
    std::vector<std::string> calls;
    std::int32_t answer = 1;

    std::int32_t Note(const char* what, const DayEntry& e) {
        calls.push_back(std::string(what) + "@" + std::to_string(e.dayIndex));
        return answer;
    }
    std::int32_t Start(const DayEntry& e) override { return Note("start", e); }
    std::int32_t Draw(const DayEntry& e) override { return Note("draw", e); }
    std::int32_t OnSplitDay(const DayEntry& e) override { return Note("split", e); }
    std::int32_t End(const DayEntry& e) override { return Note("end", e); }
    std::int32_t OnDayExtra(const DayEntry& e, Competition&) override { return Note("extra", e); }
    std::int32_t OnNewWeek(const DayEntry& e) override { return Note("week", e); }
    std::int32_t OnNewMonth(const DayEntry& e) override { return Note("month", e); }
    std::int32_t OnNewYear(const DayEntry& e) override { return Note("year", e); }
    std::int32_t OnMatchDayEve(const DayEntry& e) override { return Note("eve", e); }
};

class CalendarDispatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Base().Start(); }
    void SetUp() override {
        ASSERT_EQ(system_.Create("Comp Sys", 4), 0);
        system_.Calendar().Init();
        std::unique_ptr<CompetitionNode> node = std::make_unique<RecordingCompetition>();
        comp_ = static_cast<RecordingCompetition*>(node.get());
        comp_->SetRef(ObjectRef(1, ObjectType::kCompetitionNode));
        ASSERT_EQ(system_.Adopt(1, node), 1);
    }
    // An entry of the competition (or of `owner`) in a slot.
    void Put(std::int32_t slot, std::uint32_t type, std::uint32_t extra = 0,
             ObjectRef owner = ObjectRef(1, '?')) {
        DayEntry e;
        e.dayType = type;
        e.extra = extra;
        e.owner = owner;
        system_.Calendar().Slot(slot)->PushFront(e);
    }
    // Season from `first` to `last` of the template, the current season
    // starting on `start`.
    void Season(PackedDate first, PackedDate last, PackedDate start) {
        comp_->SetFirstCalendarDay(first);
        comp_->SetLastCalendarDay(last);
        comp_->SetSeasonStart(start);
    }
    // The template date of a slot: 1 January 2002 + slot days (2003 from 366).
    static PackedDate TemplateDate(std::int32_t slot) {
        PackedDate d = PackedDate::Make(slot < 366 ? 2002 : 2003, 1, 1);
        for (std::int32_t i = 0; i < (slot < 366 ? slot : slot - 366); ++i) d.NextDay();
        return d;
    }

    GameWorld world_;
    CompetitionSystem system_;
    RecordingCompetition* comp_ = nullptr;
};

// August-to-May leagues: dates of the first half of the season fall in the
// 2002 half of the template, the rest in the 2003 half, each on its own
// weekday and less than a week from its own day of the year.
TEST_F(CalendarDispatchTest, RealDatesMoveByWholeWeeksIntoTheTemplateYearOfTheirParity) {
    Season(PackedDate::Make(2002, 8, 10), PackedDate::Make(2003, 5, 17), PackedDate::Make(2005, 8, 13));
    const struct {
        PackedDate date;
        bool secondYear;
    } cases[] = {
        {PackedDate::Make(2005, 10, 15), false}, {PackedDate::Make(2006, 3, 18), true},
        {PackedDate::Make(2005, 8, 13), false},  {PackedDate::Make(2006, 5, 20), true},
        {PackedDate::Make(2007, 9, 1), false},   {PackedDate::Make(2004, 12, 1), true},  // before the start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.date.Year()) + "-" + std::to_string(c.date.Month()));
        const std::int32_t slot = CompetitionCalendar::SlotIndexForDate(*comp_, c.date);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(slot >= 366, c.secondYear);
        const PackedDate templ = TemplateDate(slot);
        EXPECT_EQ(templ.DayOfWeek(), c.date.DayOfWeek());
        EXPECT_LE(std::abs(templ.DayOfYear() - c.date.DayOfYear()), 6);
    }
    // A template wholly in the second year takes parity 1 in the season
    // start's own year.
    Season(PackedDate::Make(2003, 1, 11), PackedDate::Make(2003, 11, 29), PackedDate::Make(2006, 1, 14));
    EXPECT_GE(CompetitionCalendar::SlotIndexForDate(*comp_, PackedDate::Make(2006, 3, 4)), 366);
    EXPECT_LT(CompetitionCalendar::SlotIndexForDate(*comp_, PackedDate::Make(2007, 3, 3)), 366);
}

TEST_F(CalendarDispatchTest, FixedDateEntriesMatchByDayOfTheYear) {
    Season(PackedDate::Make(2002, 8, 10), PackedDate::Make(2003, 5, 17), PackedDate::Make(2005, 8, 13));
    // 25 December: day 358 in the season's first year (parity 0, year 2002).
    EXPECT_EQ(CompetitionCalendar::SlotForFixedDate(*comp_, PackedDate::Make(2005, 12, 25)), 358);
    // 1 March in the second year is read in 2003: day 59.
    EXPECT_EQ(CompetitionCalendar::SlotForFixedDate(*comp_, PackedDate::Make(2006, 3, 1)), 59);
    // A day with a fixed-date and a template entry dispatches both, fixed first.
    const PackedDate day = PackedDate::Make(2005, 12, 25);
    const std::int32_t templ = CompetitionCalendar::SlotIndexForDate(*comp_, day);
    ASSERT_NE(templ, 358);
    Put(358, DayEntry::kFixedDate | DayEntry::kDraw);
    Put(templ, DayEntry::kStart);
    // Another competition's entries on the same day are left alone.
    Put(templ, DayEntry::kEnd, 0, ObjectRef(2, '?'));
    Put(templ, DayEntry::kEnd, 0, ObjectRef(1, '@'));
    system_.Calendar().RefreshDates(system_);
    comp_->SetSeasonStart(PackedDate::Make(2005, 8, 13));
    EXPECT_EQ(comp_->DailyTick(day), 0);
    EXPECT_EQ(comp_->calls, (std::vector<std::string>{"draw@358", "start@" + std::to_string(templ)}));
}

// Slots 365 and 366 both carry 1 January of the second template year; only
// 366 is ever reached from a real date. In 2014, whose 1 January is a
// Wednesday like 1 January 2003, the second half of a season from August
// 2013 reaches it on New Year's Day.
TEST_F(CalendarDispatchTest, Slot366IsReachedAndSlot365Never) {
    Season(PackedDate::Make(2002, 8, 10), PackedDate::Make(2003, 5, 17), PackedDate::Make(2013, 8, 10));
    Put(365, DayEntry::kSplit);
    Put(366, DayEntry::kDraw);
    system_.Calendar().RefreshDates(system_);
    comp_->SetSeasonStart(PackedDate::Make(2013, 8, 10));
    const auto& s365 = system_.Calendar().Slot(365)->Entries()[0];
    const auto& s366 = system_.Calendar().Slot(366)->Entries()[0];
    EXPECT_EQ(s365.date, s366.date);
    PackedDate jan1;
    jan1.SetFromMinutes(s366.date);
    EXPECT_EQ(jan1.Value(), PackedDate::Make(2003, 1, 1).Value());

    std::vector<std::uint32_t> fired;
    for (PackedDate d = PackedDate::Make(2013, 12, 1); d.IsBefore(PackedDate::Make(2014, 2, 1));
         d.NextDay()) {
        comp_->calls.clear();
        comp_->DailyTick(d);
        for (const std::string& call : comp_->calls) {
            EXPECT_NE(call, "split@365");
            if (call == "draw@366") fired.push_back(d.Value());
        }
    }
    EXPECT_EQ(fired, (std::vector<std::uint32_t>{PackedDate::Make(2014, 1, 1).Value()}));
}

TEST_F(CalendarDispatchTest, OneEntryFiresItsOperationsInOrderAndTheEveOfAMatchDay) {
    Season(PackedDate::Make(2002, 1, 12), PackedDate::Make(2002, 11, 30), PackedDate::Make(2006, 1, 14));
    const PackedDate day = PackedDate::Make(2006, 11, 25);
    const std::int32_t slot = CompetitionCalendar::SlotIndexForDate(*comp_, day);
    Put(slot, DayEntry::kStart | DayEntry::kDraw | DayEntry::kSplit, 7);
    Put(slot + 1, DayEntry::kMatch);
    Put(slot + 7, DayEntry::kEnd);
    system_.Calendar().RefreshDates(system_);
    comp_->SetSeasonStart(PackedDate::Make(2006, 1, 14));
    world_.Clock().SetFlags(GameClock::kNewWeek | GameClock::kNewYear);
    comp_->answer = 0;  // failures are dropped: the rest still runs
    comp_->DailyTick(day);
    const std::string at = "@" + std::to_string(slot);
    EXPECT_EQ(comp_->calls,
              (std::vector<std::string>{"start" + at, "draw" + at, "split" + at, "extra" + at, "week" + at,
                                        "year" + at, "eve@" + std::to_string(slot + 1)}));
    comp_->calls.clear();
    PackedDate endDay = day;
    for (int i = 0; i < 7; ++i) endDay.NextDay();
    comp_->DailyTick(endDay);
    EXPECT_EQ(comp_->calls,
              (std::vector<std::string>{"end@" + std::to_string(slot + 7), "week@" + std::to_string(slot + 7),
                                        "year@" + std::to_string(slot + 7)}));
    // The end in November moved the season on: January 2006 to January
    // 2007, same weekday.
    EXPECT_EQ(comp_->SeasonStart().Year(), 2007);
    EXPECT_EQ(comp_->SeasonStart().Month(), 1);
    EXPECT_EQ(comp_->SeasonStart().DayOfWeek(), PackedDate::Make(2002, 1, 12).DayOfWeek());
    // No entry: only the clock hooks' absence and no eve.
    comp_->calls.clear();
    world_.Clock().ClearFlags(GameClock::kStepBits);
    comp_->DailyTick(PackedDate::Make(2007, 6, 2));
    EXPECT_TRUE(comp_->calls.empty());
}

TEST_F(CalendarDispatchTest, AnEndInMayMovesAnAugustSeasonOnAYear) {
    Season(PackedDate::Make(2002, 8, 10), PackedDate::Make(2003, 5, 17), PackedDate::Make(2005, 8, 13));
    const PackedDate day = PackedDate::Make(2006, 5, 20);
    Put(CompetitionCalendar::SlotIndexForDate(*comp_, day), DayEntry::kEnd);
    comp_->DailyTick(day);
    EXPECT_EQ(comp_->SeasonStart().Year(), 2006);
    EXPECT_EQ(comp_->SeasonStart().Month(), 8);
    EXPECT_EQ(comp_->SeasonEnd().Year(), 2007);
}

TEST_F(CalendarDispatchTest, NextPreviousNthAndCountedDaysKeepTheirBounds) {
    Season(PackedDate::Make(2002, 1, 1), PackedDate::Make(2003, 12, 31), PackedDate::Make(2006, 1, 1));
    Put(0, DayEntry::kMatch);
    Put(10, DayEntry::kMatchSecond);
    Put(10, DayEntry::kMatch, 0, ObjectRef(2, '?'));
    Put(400, DayEntry::kMatch);
    Put(731, DayEntry::kMatch);
    system_.Calendar().RefreshDates(system_);
    const CompetitionCalendar& cal = system_.Calendar();
    const std::uint32_t match = DayEntry::kMatch | DayEntry::kMatchSecond;
    // Slot 0 is never found by NextDay without an entry nor by PrevDay.
    ASSERT_NE(cal.NextDay(*comp_, nullptr, match), nullptr);
    EXPECT_EQ(cal.NextDay(*comp_, nullptr, match)->dayIndex, 10);
    const DayEntry* last =
        cal.NextDay(*comp_, cal.NextDay(*comp_, cal.NextDay(*comp_, nullptr, match), match), match);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->dayIndex, 731);
    EXPECT_EQ(cal.NextDay(*comp_, last, match), nullptr);
    EXPECT_EQ(cal.PrevDay(*comp_, last, match)->dayIndex, 400);
    EXPECT_EQ(cal.PrevDay(*comp_, cal.NextDay(*comp_, nullptr, match), match), nullptr);
    // NthMatchDay walks from slot 0.
    EXPECT_EQ(cal.NthMatchDay(*comp_, 0)->dayIndex, 0);
    EXPECT_EQ(cal.NthMatchDay(*comp_, 3)->dayIndex, 731);
    EXPECT_EQ(cal.NthMatchDay(*comp_, 4), nullptr);
    // Slot 731 is never counted; the other competition's entry neither.
    EXPECT_EQ(cal.CountDays(*comp_, nullptr, match, 0), 3);
    EXPECT_EQ(cal.CountDays(*comp_, nullptr, DayEntry::kMatch, DayEntry::kMatchSecond), 3);
    EXPECT_EQ(cal.CountDays(*comp_, nullptr, DayEntry::kMatch, 0), 2);
    // From a date: the slots from its template slot on.
    const PackedDate spring = PackedDate::Make(2006, 6, 1);
    ASSERT_GT(CompetitionCalendar::SlotIndexForDate(*comp_, spring), 10);
    EXPECT_EQ(cal.CountDays(*comp_, &spring, match, 0), 1);
    world_.Clock().StartNewGame(spring);
    EXPECT_EQ(comp_->CountRemainingMatchDays(), 1);
}

}  // namespace
}  // namespace varnok::test
