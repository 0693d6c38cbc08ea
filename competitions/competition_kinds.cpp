// What the three kinds of competition add to the common operations: the
// cup's season end and draw messages, the league's names, title race,
// season end, prize money and draw messages, and the pool's own draw and
// end.

#include "base/news_feed.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_services.h"
#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "economy/finance_ledger.h"
#include "economy/finance_world.h"
#include "inbox/message_manager.h"
#include "inbox/world_post.h"
#include "world/current_world.h"
#include "world/game_world.h"

namespace varnok {

namespace {

// Passed with each prize booking in LeagueCompetition::End.
constexpr std::int32_t kPrizeMoneyCategory = 28;
// The days a cup's last match day is searched among: match, replay and
// extra days.
constexpr std::uint32_t kCupPlayingDays = 0x16;

// The user's club {index, 15} when it has a row in the competition's
// this-year table; empty otherwise.
ObjectRef UserClubIn(const Competition& competition) {
    // Only the index of the user's reference is used. The type is set to kClub for both the table
    // look-up and the result, so callers can test the result with IsNull and re-type the index for
    // the chairman.
    const ObjectRef user = CurrentUserClub();
    if (user.IsNull() || !competition.Table().ContainsClub(ObjectRef(user.index, ObjectType::kClub))) {
        return ObjectRef();
    }
    return ObjectRef(user.index, ObjectType::kClub);
}

// Called at the end of both the cup's and the league's Draw, after the base draw has succeeded; a
// round that is not a final posts nothing.
void PostFinalDrawn(const Competition& competition) {
    if (competition.RoundType() == Competition::kRoundFinal) {
        PostWorldMessage(GeneralNews(), CupCompetition::kFinalDrawnMessage, {competition.GetRef()});
    }
}

}  // namespace

// A cup that is not ready answers 0, which lets the competition system's tick go on to other
// nodes.
std::int32_t CupCompetition::DailyTick(PackedDate today) {
    return IsReady() ? Competition::DailyTick(today) : 0;
}

// After the common start, the stages of the same definition are searched for a final. The final
// only decides whether a season end is set; the days walked are this competition's own, from the
// starting entry on. A missing system or definition still counts as a successful start.
std::int32_t CupCompetition::Start(const DayEntry& entry) {
    Competition::Start(entry);
    CompetitionSystem* system = CurrentCompetitionSystem();
    CompetitionDefinition* definition = GetDefinition();
    if (!system || !definition) return 1;
    RefList stages;
    system->ListByDefinition(Definition(), &stages);
    for (const ObjectRef& ref : stages) {
        const Competition* stage = system->GetCompetition(ref.index);
        if (!stage || stage->RoundType() != kRoundFinal) continue;
        const DayEntry* last = nullptr;
        // Each search resumes from the day just found, so the loop leaves the last matching day in
        // `last`. If no day follows the entry, `last` stays null and the season end is not
        // touched.
        for (const DayEntry* day = system->Calendar().NextDay(*this, &entry, kCupPlayingDays); day;
             day = system->Calendar().NextDay(*this, day, kCupPlayingDays)) {
            last = day;
        }
        // The template date itself, not moved into the current season.
        if (last) definition->SetSeasonEnd(static_cast<std::int32_t>(last->date));
        break;
    }
    return 1;
}

// A base draw that returns 0 ends here, so no message speaks of a draw that did not take place.
std::int32_t CupCompetition::Draw(const DayEntry& entry) {
    if (!Competition::Draw(entry)) return 0;
    const ObjectRef user = UserClubIn(*this);
    FixtureSystem* fixtures = CurrentFixtureSystem();
    // The filter keeps only this competition's fixtures of the user's club, which exist only once
    // the base draw has run. The first one listed names the opponent, and the message goes to the
    // chairman reference that shares the club's index.
    if (!user.IsNull() && fixtures) {
        RefList list;
        FixtureFilter filter;
        filter.out = &list;
        filter.club = user;
        filter.competition = GetRef();
        if (fixtures->ListFixtures(filter) > 0) {
            if (const Fixture* first = fixtures->GetFixture(*list.At(0))) {
                PostWorldMessage(ObjectRef(user.index, ObjectType::kChairman), kDrawnMessage,
                                 {first->GetOpponent(user), GetRef()});
            }
        }
    }
    PostFinalDrawn(*this);
    return 1;
}

std::int32_t LeagueCompetition::DailyTick(PackedDate today) {
    if (!IsReady()) return 0;
    // A non-zero base result goes straight back to the system, and the title race is not looked at
    // on that day.
    if (const std::int32_t result = Competition::DailyTick(today); result != 0) return result;
    if (Table().RowCount() > 0 && RoundType() == kRoundLeague) {
        if (const CompetitionDefinition* definition = GetDefinition()) {
            PostTitleRace(today, definition->GetSeasonProgress());
        }
    }
    return 0;
}

// Posts on the eve of a match between the top two. Progress picks the message: 0.4 is in the
// middle band, 0.7 in the late one, and 0.1 or 0.95 posts nothing.
void LeagueCompetition::PostTitleRace(PackedDate today, float progress) {
    const bool middle = progress >= 0.2f && progress <= 0.6f;
    const bool late = progress >= 0.61f && progress <= 0.9f;
    if (!middle && !late) return;
    // Table positions count from 1, so these are the leader and the runner-up. A table with fewer
    // than two rows ends the check.
    const CompetitionTableRow* first = Table().RowAt(1);
    const CompetitionTableRow* second = Table().RowAt(2);
    FixtureSystem* fixtures = CurrentFixtureSystem();
    if (!first || !second || !fixtures) return;
    const ObjectRef leader = first->Club();
    const ObjectRef chaser = second->Club();
    // `today` is copied before it is moved on, and the list read is tomorrow's, so the news comes
    // out one day ahead of the match.
    PackedDate tomorrow = today;
    tomorrow.NextDay();
    const FixtureList* day = fixtures->GetDayList(tomorrow);
    if (!day) return;
    bool meet = false;
    for (FixtureList::Node* node = day->First(); node && !meet; node = node->next) {
        // HasClub is asked first, so GetOpponent is only called for a fixture the leader plays in.
        meet = node->item->HasClub(leader) && node->item->GetOpponent(leader).Equals(chaser);
    }
    if (!meet) return;
    // In the middle band the gap does not matter. In the late band it must be at most 3 points: 60
    // against 57 posts, 60 against 56 does not. The casts keep the subtraction signed.
    if (middle) {
        PostWorldMessage(GeneralNews(), kTitleMeetingMessage, {leader, chaser});
    } else if (static_cast<std::int32_t>(first->Points()) - static_cast<std::int32_t>(second->Points()) <=
               3) {
        PostWorldMessage(GeneralNews(), kTitleDeciderMessage, {leader, chaser});
    }
}

std::int32_t LeagueCompetition::Start(const DayEntry& entry) {
    Competition::Start(entry);
    CompetitionSystem* system = CurrentCompetitionSystem();
    CompetitionDefinition* definition = GetDefinition();
    if (RoundType() != kRoundLeague || !system || !definition) return 1;
    // The season end comes from the next calendar day of this kind after the entry; when there is
    // none, the starting entry's own date is used.
    const DayEntry* last = system->Calendar().NextDay(*this, &entry, DayEntry::kMatchSecond);
    if (!last) last = &entry;
    PackedDate end;
    end.SetFromMinutes(last->date);
    // Template dates carry template years, so the end is moved to the current year plus the
    // calendar's year span. A template running from one year into the next has span 1, so a league
    // started in 2005 ends in 2006.
    const std::int32_t span = static_cast<std::int32_t>(LastCalendarDay().Year()) -
                              static_cast<std::int32_t>(FirstCalendarDay().Year());
    end.MoveToYear(static_cast<std::int32_t>(WorldToday().Year()) + span);
    definition->SetSeasonEnd(static_cast<std::int32_t>(end.ToMinutes()));
    return 1;
}

std::int32_t LeagueCompetition::Draw(const DayEntry& entry) {
    if (!Competition::Draw(entry)) return 0;
    const ObjectRef user = UserClubIn(*this);
    const CompetitionDefinition* definition = GetDefinition();
    // Only two definitions tell the user about the draw. The message carries his own club where
    // the cup's message carries the opponent.
    if (!user.IsNull() && definition &&
        (definition->Id() == CompetitionDefinition::kEuropeanFirst ||
         definition->Id() == CompetitionDefinition::kEuropeanSecond)) {
        PostWorldMessage(ObjectRef(user.index, ObjectType::kChairman), CupCompetition::kDrawnMessage,
                         {user, GetRef()});
    }
    PostFinalDrawn(*this);
    return 1;
}

std::int32_t LeagueCompetition::End(const DayEntry& entry) {
    // A competition already closed goes straight to the base, so prize money is not booked a
    // second time.
    if (IsClosed()) return Competition::End(entry);
    const CompetitionDefinition* definition = GetDefinition();
    if (definition && definition->IsLeague() && RoundType() == kRoundLeague) {
        const std::int32_t level = definition->LeagueLevel();
        // The position divides the base in whole numbers: at level 1 the winner gets 5000000,
        // second place 2500000 and third 1666666. The payment must come before Competition::End,
        // while this year's table still holds the final order.
        const std::int32_t base = level == 1 ? 5000000 : level == 2 ? 750000 : level == 3 ? 500000 : 250000;
        // Starting at 1 matches the table's numbering and keeps the division by p valid.
        for (std::int32_t p = 1; p < Table().SlotCount(); ++p) {
            const CompetitionTableRow* row = Table().RowAt(p);
            if (!row || row->Club().IsNull()) continue;
            // Booked through the ledgers: the human managers' clubs are paid.
            PostClubTransaction(row->Club(), ObjectRef(1, ObjectType::kLeagueDefinition), base / p,
                                kPrizeMoneyCategory);
        }
    }
    Competition::End(entry);
    // The user's money season ends with his own league. The final table is
    // last year's now: the close of the definition's season empties this
    // year's.
    if (definition) {
        for (std::int32_t p = 1; p < LastYearTable().SlotCount(); ++p) {
            const CompetitionTableRow* row = LastYearTable().RowAt(p);
            if (!row) continue;
            // The loop goes on after a hit, so several user ledgers in one table each end their
            // season.
            if (FinanceLedger* ledger = GetFinanceWorld().FindUserLedger(row->Club())) {
                ledger->EndSeason(definition->GetRef());
            }
        }
    }
    return 1;
}

const char* LeagueCompetition::GetName() const {
    static constexpr struct {
        std::uint16_t ids[3];
        std::int32_t string;
    } kNames[] = {
        {{1539, 1898, 2053}, 514}, {{1542, 1900, 2057}, 515}, {{1544, 1902, 2061}, 516},
        {{1546, 1904, 2065}, 517}, {{1548, 1906, 2069}, 518}, {{1550, 1908, 2073}, 519},
        {{1552, 1910, 2077}, 520}, {{1554, 1912, 2081}, 521},
    };
    // Three competition indices share one text: 1542, 1900 and 2057 all give text 515. An index
    // outside the table falls back to the base name.
    for (const auto& entry : kNames) {
        for (const std::uint16_t id : entry.ids) {
            if (id != GetRef().index) continue;
            return LanguageText(entry.string);
        }
    }
    return Competition::GetName();
}

std::int32_t PoolCompetition::DailyTick(PackedDate today) {
    return IsReady() ? Competition::DailyTick(today) : 0;
}

std::int32_t PoolCompetition::PoolDraw(const DayEntry& entry) {
    const CompetitionDefinition* definition = GetDefinition();
    // An inactive definition reports success without drawing; a missing definition does not stop
    // the draw.
    if (definition && !definition->IsActive()) return 1;
    // A finished or still empty pool gets a full draw, whose result is reduced to 1 or 0. A pool
    // that already has rows keeps its clubs and only has their order shuffled.
    if (IsFinished() || Table().RowCount() == 0) return Draw(entry) ? 1 : 0;
    Table().ShuffleRows();
    return 1;
}

std::int32_t PoolCompetition::PoolEnd(const DayEntry& entry) {
    // The check keeps a pool that is already closed from being ended twice; the answer is 1 either
    // way.
    if (!IsClosed()) End(entry);
    return 1;
}

}  // namespace varnok
