/*
 * Tests a game world against rules that must hold between days and returns the first breach as one
 * line of text, or an empty string when none is found. Of the three public functions at the end,
 * CheckWorldDay runs a fixed list of helper checks and stops at the first that answers with text,
 * while CheckSeasonStart and CheckSeasonEnd walk the competitions themselves. The world is read
 * through const references and no state is kept between calls. The fixture checks split days at
 * the start of the current day, taken from the world clock, and the table check recounts each
 * league from the same fixture lists.
 */
#include "tools/lib/world_check.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/object_types.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/competition_table_row.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "economy/loan.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/playing_position.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/manager_table.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// Day, month and year without zero padding: the fifth of March 2001 becomes "5-3-2001".
std::string DateText(PackedDate date) {
    return std::to_string(date.Day()) + "-" + std::to_string(date.Month()) + "-" +
           std::to_string(date.Year());
}

// Prints the raw index and type, so a reference that resolves to nothing can still be shown in a
// fault.
std::string RefText(ObjectRef ref) {
    return "{" + std::to_string(ref.index) + ", " + std::to_string(ref.type) + "}";
}

std::string ClubText(std::int32_t club) {
    return "club " + std::to_string(club);
}

// Puts the answer together in its fixed order. The date is the clock's at the time of the check,
// not that of the event at fault, so a check about an older fixture has to add the fixture's own
// date to the objects text, as CheckFixtures does.
std::string Fault(const GameWorld& world, const char* invariant, const std::string& objects) {
    return std::string(invariant) + ": " + DateText(world.Clock().Date()) + ": " + objects;
}

// The second cast keeps out a pool that is a LeagueCompetition as well, so the table checks that
// use this test leave pools alone.
bool IsLeague(const Competition& c) {
    return dynamic_cast<const LeagueCompetition*>(&c) && !dynamic_cast<const PoolCompetition*>(&c);
}

// The minute count at which the current day began.
std::uint32_t TodayMinutes(const GameWorld& world) {
    const std::uint32_t now = world.Clock().GetMinutes();
    // Dropping the remainder rounds down to midnight: with 1440 minutes in a day, a clock at 3000
    // gives 3000 - 120 = 2880. The result compares directly with the Minutes() of a day list.
    return now - now % kMinutesPerDay;
}

// Calls fn with the index and club of each filled slot, in slot order from 1; a null item marks an
// empty slot. The walk cannot be stopped from inside fn, so the checks below return at once when
// their fault text is already set. Without that test a later club would overwrite the first fault.
template <typename Fn>
void ForEachClub(const GameWorld& world, Fn&& fn) {
    const ClubTable& clubs = world.Clubs();
    for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
        if (const Club* club = clubs.GetItem(i)) fn(i, *club);
    }
}

// Roster members resolve, and each player sits in one roster: his own club's.
std::string CheckRosters(const GameWorld& world) {
    // Filled by the walk over the clubs and read by the walk over the players, so the two must
    // stay in this order.
    std::map<std::uint16_t, std::uint16_t> rosterOf;  // player index -> club index
    std::string fault;
    ForEachClub(world, [&](std::int32_t index, const Club& club) {
        if (!fault.empty() || !club.GetRoster()) return;
        for (const ObjectRef member : club.GetRoster()->Members()) {
            if (!refs::ToPerson(member)) {
                fault = Fault(world, "dangling roster member", ClubText(index) + " holds " + RefText(member));
                return;
            }
            // Staff only have to resolve; the rule of a single roster is applied to players alone.
            if (member.type != ObjectType::kPlayer) continue;
            // emplace leaves an existing entry as it was, so on a duplicate it->second is the club
            // met first. Player 12 found in club 3 and then in club 7 is reported as "player 12 in
            // club 3 and club 7". A player listed twice in one roster is caught the same way.
            const auto [it, fresh] = rosterOf.emplace(member.index, static_cast<std::uint16_t>(index));
            if (!fresh) {
                fault = Fault(world, "player in two rosters",
                              "player " + std::to_string(member.index) + " in club " +
                                  std::to_string(it->second) + " and " + ClubText(index));
                return;
            }
        }
    });
    // After a fault the map is incomplete, and the second walk would report players of the skipped
    // clubs as missing.
    if (!fault.empty()) return fault;
    // The opposite direction: from each player back to the rosters. This finds the player who is
    // in no roster at all, which the walk over the clubs cannot see.
    world.Players().ForEachConst([&](const Player& player) {
        if (!fault.empty()) return;
        const ObjectRef clubRef = player.GetClubRef();
        const auto it = rosterOf.find(player.GetRef().index);
        // A player without a club must be absent from the map, and nothing further is asked of
        // him.
        if (clubRef.IsNull()) {
            if (it != rosterOf.end()) {
                fault = Fault(world, "player in a roster without a club",
                              "player " + std::to_string(player.GetRef().index) + " in club " +
                                  std::to_string(it->second));
            }
            return;
        }
        // Tested before the roster comparison, so that a reference to a club that does not exist
        // is named as such and not as a player in the wrong roster.
        if (!refs::ToClub(clubRef)) {
            fault = Fault(world, "dangling club reference",
                          "player " + std::to_string(player.GetRef().index) + " names " + RefText(clubRef));
            return;
        }
        // A player out on loan sits on the borrowing club's roster.
        const std::uint16_t expected = player.IsOnLoan() ? player.GetLoanClub() : clubRef.index;
        // Covers two cases: the player is in no roster, printed as "none", or in that of another
        // club. A player of club 4 on loan to club 9 must be found under 9; finding him under 4 is
        // a fault.
        if (it == rosterOf.end() || it->second != expected) {
            fault = Fault(world, "player outside his club's roster",
                          "player " + std::to_string(player.GetRef().index) + " of club " +
                              std::to_string(expected) + " in roster of club " +
                              (it == rosterOf.end() ? std::string("none") : std::to_string(it->second)));
        }
    });
    return fault;
}

// The goal slots and the player lines a side's report holds.
constexpr std::int32_t kReportGoalSlots = 8;
constexpr std::int32_t kReportLines = 16;

// A played fixture: each side's score equals the goals its report lists
// (the report holds eight goals a side); in a match of the day just played
// at least eleven of each computer club's side played, a goalkeeper among
// them.
std::string CheckPlayedFixture(const GameWorld& world, const Fixture& fixture, bool justPlayed) {
    const MatchReport& report = fixture.Report();
    for (const std::int32_t side : {Fixture::kHome, Fixture::kAway}) {
        const std::int32_t score = report.ScoreNibble(side);
        const std::int32_t listed = fixture.Goals(side);
        // The list of goals stops at eight, so the score is cut to eight before the comparison: a
        // score of 3 needs 3 listed goals, a score of 10 needs 8.
        if (listed != (score < kReportGoalSlots ? score : kReportGoalSlots)) {
            return Fault(world, "score differs from its report",
                         "fixture " + std::to_string(fixture.Id()) + " side " + std::to_string(side) +
                             ": score " + std::to_string(score) + ", report " + std::to_string(listed));
        }
        // Matches from before yesterday are held to the score rule alone; the line-up rules below
        // are for the day just played.
        if (!justPlayed) continue;
        // A human user picks his own team: his sheet is played as he left it.
        const Club* sideClub = side == Fixture::kHome ? fixture.GetHomeClub() : fixture.GetAwayClub();
        // A side whose club is null is not skipped here. CheckFixtures has by then refused a
        // non-zero club id that does not resolve, so such a side is one with id 0.
        if (sideClub && sideClub->IsHumanManaged()) continue;
        const std::string club = "fixture " + std::to_string(fixture.Id()) + " club " +
                                 std::to_string(side == Fixture::kHome ? fixture.HomeId() : fixture.AwayId());
        std::int32_t starters = 0;
        bool keeper = false;
        for (std::int32_t line = 0; line < kReportLines; ++line) {
            const ObjectRef ref = report.GetLinePlayer(side, line);
            // A line counts when it names somebody who has minutes on the pitch, so an unused
            // substitute is left out. One who came on does count, which can take the number above
            // eleven; that is why the test below looks only for too few.
            if (ref.IsNull() || report.LineMinutes(side, line) == 0) continue;
            ++starters;
            const Player* player = refs::ToPlayer(ref);
            // The position is read from the player's own record as it stands now, since the report
            // line gives just a reference and minutes.
            if (player && player->GetPosition().Group() == kGroupGoalkeeper) keeper = true;
        }
        if (starters < 11)
            return Fault(world, "side short of eleven", club + " fielded " + std::to_string(starters));
        if (!keeper) return Fault(world, "club without a goalkeeper", club);
    }
    return {};
}

// Per day list: no club twice; past days fully played.
std::string CheckFixtures(const GameWorld& world) {
    const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
    if (!fixtures) return {};
    const std::uint32_t today = TodayMinutes(world);
    for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day; day = day->next) {
        // A new map for each day list, because the rule is one match per club and day.
        std::map<std::uint32_t, std::uint32_t> playing;  // club id -> fixture id
        for (const FixtureList::Node* node = day->item->First(); node; node = node->next) {
            const Fixture& fixture = *node->item;
            // Both sides go through the same map, so a fixture with one club at home and away is
            // caught too. Id 0 names no club, and several such sides on a day are no clash.
            for (const std::uint32_t club : {fixture.HomeId(), fixture.AwayId()}) {
                if (club == 0) continue;
                const auto [it, fresh] = playing.emplace(club, fixture.Id());
                if (!fresh) {
                    return Fault(world, "club plays twice on a day",
                                 "club " + std::to_string(club) + " in fixtures " +
                                     std::to_string(it->second) + " and " + std::to_string(fixture.Id()) +
                                     " on " + DateText(day->item->Date()));
                }
            }
            // A side may be left without a club, but an id other than 0 has to lead to one. Both
            // sides are tested before the played fixture is looked at, as CheckPlayedFixture uses
            // the clubs.
            if (fixture.HomeId() != 0 && !fixture.GetHomeClub()) {
                return Fault(world, "dangling fixture club",
                             "fixture " + std::to_string(fixture.Id()) + " names club " +
                                 std::to_string(fixture.HomeId()));
            }
            if (fixture.AwayId() != 0 && !fixture.GetAwayClub()) {
                return Fault(world, "dangling fixture club",
                             "fixture " + std::to_string(fixture.Id()) + " names club " +
                                 std::to_string(fixture.AwayId()));
            }
            // Friendlies are exempt, since they need not belong to a competition.
            if (!fixture.IsFriendly() && !fixture.GetCompetition()) {
                return Fault(world, "dangling fixture competition",
                             "fixture " + std::to_string(fixture.Id()) + " names competition " +
                                 std::to_string(fixture.CompetitionIndex()));
            }
            // The flag passed on is true for the day list that began exactly one day before today:
            // with today at 2880, the list at 1440 qualifies and the one at 0 does not.
            if (fixture.IsPlayed()) {
                std::string broken =
                    CheckPlayedFixture(world, fixture, day->item->Minutes() + kMinutesPerDay == today);
                if (!broken.empty()) return broken;
            }
            // The comparison is strict, so an unplayed fixture of the current day is still in
            // order.
            if (day->item->Minutes() < today && !fixture.IsPlayed()) {
                return Fault(world, "past fixture unplayed",
                             "fixture " + std::to_string(fixture.Id()) + " of " +
                                 DateText(day->item->Date()) + ", club " + std::to_string(fixture.HomeId()) +
                                 " v club " + std::to_string(fixture.AwayId()));
            }
        }
    }
    return {};
}

// One club's results as counted from its fixtures. The zero defaults matter: a club that has not
// played gets a row of zeros from the map and is compared against that.
struct RowSums {
    std::uint32_t won = 0, drawn = 0, lost = 0, goalsFor = 0, goalsAgainst = 0;
};

// Each league's current table against its played fixtures.
std::string CheckTables(const GameWorld& world) {
    const CompetitionSystem& system = world.Competitions();
    const FixtureSystem* fixtures = system.GetFixtureSystem();
    if (!fixtures) return {};
    for (std::int32_t i = 1; i < system.SlotCount(); ++i) {
        const Competition* c = system.GetCompetition(i);
        if (!c || !IsLeague(*c)) continue;
        std::map<std::uint32_t, RowSums> sums;
        for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day; day = day->next) {
            for (const FixtureList::Node* node = day->item->First(); node; node = node->next) {
                const Fixture& f = *node->item;
                // The fixture lists hold all competitions together, so they are walked afresh for
                // each league and filtered by its reference.
                if (!f.IsPlayed() || f.IsFriendly() || !f.GetCompetitionRef().Equals(c->GetRef())) continue;
                const std::int32_t h = f.Goals(Fixture::kHome);
                const std::int32_t a = f.Goals(Fixture::kAway);
                // Both references stay valid together, because inserting into a std::map does not
                // move its existing entries.
                RowSums& home = sums[f.HomeId()];
                RowSums& away = sums[f.AwayId()];
                home.goalsFor += static_cast<std::uint32_t>(h);
                home.goalsAgainst += static_cast<std::uint32_t>(a);
                away.goalsFor += static_cast<std::uint32_t>(a);
                away.goalsAgainst += static_cast<std::uint32_t>(h);
                // Each fixture is booked once for either side. A 2-1 gives the home club a win
                // with goals 2:1 and the away club a defeat with goals 1:2.
                if (h > a) {
                    ++home.won;
                    ++away.lost;
                } else if (h < a) {
                    ++home.lost;
                    ++away.won;
                } else {
                    ++home.drawn;
                    ++away.drawn;
                }
            }
        }
        const CompetitionTable& table = c->Table();
        for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
            const CompetitionTableRow* row = table.RowAt(slot);
            if (!row) continue;
            // The row's club is resolved before its numbers are compared, so a row left by a
            // vanished club is not reported as a counting error.
            if (!refs::ToClub(ObjectRef(static_cast<std::uint16_t>(row->ClubId()), ObjectType::kClub))) {
                return Fault(world, "dangling table row",
                             "competition " + std::to_string(c->GetRef().index) + " row " +
                                 std::to_string(slot) + " names club " + std::to_string(row->ClubId()));
            }
            // Looking up a club without a played fixture creates a row of zeros, so its table row
            // must be all zeros as well. Points are not compared below.
            const RowSums s = sums[row->ClubId()];
            if (row->Won() != s.won || row->Drawn() != s.drawn || row->Lost() != s.lost ||
                row->GoalsFor() != s.goalsFor || row->GoalsAgainst() != s.goalsAgainst) {
                return Fault(world, "table row does not add up",
                             "competition " + std::to_string(c->GetRef().index) + " club " +
                                 std::to_string(row->ClubId()) + ": row " + std::to_string(row->Won()) + "-" +
                                 std::to_string(row->Drawn()) + "-" + std::to_string(row->Lost()) + " " +
                                 std::to_string(row->GoalsFor()) + ":" + std::to_string(row->GoalsAgainst()) +
                                 ", fixtures " + std::to_string(s.won) + "-" + std::to_string(s.drawn) + "-" +
                                 std::to_string(s.lost) + " " + std::to_string(s.goalsFor) + ":" +
                                 std::to_string(s.goalsAgainst));
            }
        }
    }
    return {};
}

// Eleven squad players at every club.
std::string CheckSquads(const GameWorld& world) {
    std::string fault;
    ForEachClub(world, [&](std::int32_t index, const Club& club) {
        if (!fault.empty() || !club.GetRoster()) return;
        // The count is the roster's own for squad players; CheckSeasonStart instead counts the
        // members of player type.
        const std::int32_t squad = club.GetRoster()->CountSquadPlayers();
        if (squad < 11)
            fault = Fault(world, "squad short of eleven", ClubText(index) + " has " + std::to_string(squad));
    });
    return fault;
}

// A club whose manager left starts its search a week later and appoints a
// computer manager at once, or offers the job to a human one: a club with
// neither, two days past that week, has been left unmanaged. An offer is
// delivered within a week at most and answered, or turned down unanswered,
// the day after; a club still waiting on one after that has been forgotten.
constexpr std::uint32_t kManagerWait = 9 * kMinutesPerDay;
constexpr std::uint32_t kOfferAnswerWait = 8 * kMinutesPerDay;

std::string CheckManagers(const GameWorld& world) {
    const std::uint32_t now = world.Clock().GetMinutes();
    std::string fault;
    ForEachClub(world, [&](std::int32_t index, const Club& club) {
        const ClubRoster* roster = club.GetRoster();
        if (!fault.empty() || !roster || !roster->GetManager().IsNull()) return;
        const bool waiting = club.m_pending_manager.type != 0;
        // Nine days without an offer, 9 + 8 = 17 with one. A manager who left on day 100 gives a
        // fault once day 109 is passed, or day 117 if an offer is out.
        const std::uint32_t wait = waiting ? kManagerWait + kOfferAnswerWait : kManagerWait;
        // Relies on the leaving time not lying after the clock. A wait of exactly the limit still
        // passes.
        if (now - roster->managerLeftAt > wait)
            fault = Fault(
                world,
                waiting ? "club waiting on an offer past its answer" : "club without a manager past the wait",
                ClubText(index) + " since minute " + std::to_string(roster->managerLeftAt));
    });
    return fault;
}

// A balance beyond a billion either way is no sum the game's rules move a
// club to: it is a balance that wrapped.
constexpr std::int64_t kWrappedMoney = 1000000000;

std::string CheckMoney(const GameWorld& world) {
    std::string fault;
    ForEachClub(world, [&](std::int32_t index, const Club& club) {
        if (!fault.empty()) return;
        const std::int64_t money = club.m_money;
        // A balance of exactly a billion either way still passes. Both signs are tested, as a
        // value can wrap in either direction.
        if (money > kWrappedMoney || money < -kWrappedMoney) {
            fault = Fault(world, "club money wrapped", ClubText(index) + " holds " + std::to_string(money));
        }
    });
    return fault;
}

std::string CheckTablesRoom(const GameWorld& world) {
    const PlayerDatabase& players = world.Players();
    // Slot 0 is not used, so the room is one less than the slot count: a table of 101 slots is
    // full at 100 players. The fault comes when the last slot is taken, before an addition has to
    // fail.
    if (players.UsedCount() >= players.SlotCount() - 1) {
        return Fault(world, "table full", "players " + std::to_string(players.UsedCount()));
    }
    const ClubTable& clubs = world.Clubs();
    if (clubs.UsedCount() >= clubs.SlotCount() - 1) {
        return Fault(world, "table full", "clubs " + std::to_string(clubs.UsedCount()));
    }
    // The generated players a club's squad is topped up with share a limit
    // of their own; at it a club short of players plays short, unnoticed.
    if (players.GeneratedCount() >= PlayerDatabase::kMaxGenerated) {
        return Fault(world, "table full", "generated players " + std::to_string(players.GeneratedCount()));
    }
    if (world.Managers().UsedCount() >= ManagerTable::kCapacity) {
        return Fault(world, "table full", "managers " + std::to_string(world.Managers().UsedCount()));
    }
    // A full loan table refuses every new loan. A full transfer table is no
    // fault: it turns away computer clubs' bids only until the day's
    // negotiations end and free their records (the user's bid takes the
    // place of the least advanced computer one), and the season's line
    // counts the bids turned away.
    if (world.Loans().CountUsed() >= LoanTable::kLoans) {
        return Fault(world, "table full", "loans " + std::to_string(world.Loans().CountUsed()));
    }
    return {};
}

// An unplayed fixture of the competition from today on.
bool HasComingFixture(const GameWorld& world, const Competition& c) {
    const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
    if (!fixtures) return false;
    const std::uint32_t today = TodayMinutes(world);
    for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day; day = day->next) {
        // Today's list is kept, so a match still to be played today counts as a coming one.
        if (day->item->Minutes() < today) continue;
        for (const FixtureList::Node* node = day->item->First(); node; node = node->next) {
            const Fixture& f = *node->item;
            if (!f.IsPlayed() && !f.IsFriendly() && f.GetCompetitionRef().Equals(c.GetRef())) return true;
        }
    }
    return false;
}

}  // namespace

std::string CheckWorldDay(const GameWorld& world) {
    // Tested ahead of the world's contents, so a word still set is reported before anything the
    // checks below would find.
    if (world.BusyWord() != 0 || world.RequestWord() != 0) {
        return Fault(
            world, "worker words set after the step",
            "busy " + std::to_string(world.BusyWord()) + ", request " + std::to_string(world.RequestWord()));
    }
    // The order decides which fault is named when there are several. CheckFixtures runs before
    // CheckTables, so the tables are added up from fixtures that have already passed. A new check
    // needs the same signature and a place in this list.
    for (std::string (*check)(const GameWorld&) : {CheckRosters, CheckFixtures, CheckTables, CheckSquads,
                                                   CheckMoney, CheckTablesRoom, CheckManagers}) {
        std::string fault = check(world);
        if (!fault.empty()) return fault;
    }
    return {};
}

std::string CheckSeasonStart(const GameWorld& world) {
    const CompetitionSystem& system = world.Competitions();
    for (std::int32_t i = 1; i < system.SlotCount(); ++i) {
        const Competition* c = system.GetCompetition(i);
        if (!c || !IsLeague(*c)) continue;
        const CompetitionTable& table = c->Table();
        std::uint32_t rows = 0;
        for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
            const CompetitionTableRow* row = table.RowAt(slot);
            if (!row) continue;
            ++rows;
            if (row->Won() + row->Drawn() + row->Lost() != 0) {
                return Fault(world, "season statistics not reset",
                             "competition " + std::to_string(c->GetRef().index) + " club " +
                                 std::to_string(row->ClubId()));
            }
        }
        // A league without a single row passes this test and the next one. Otherwise the count
        // must match exactly: 18 rows in a league of 20 is a fault.
        if (rows != 0 && rows != c->TeamAmount()) {
            return Fault(world, "league size changed",
                         "competition " + std::to_string(c->GetRef().index) + " has " + std::to_string(rows) +
                             " clubs of " + std::to_string(c->TeamAmount()));
        }
        if (rows != 0 && !HasComingFixture(world, *c)) {
            return Fault(world, "next season not scheduled",
                         "competition " + std::to_string(c->GetRef().index) + " has no fixture to come");
        }
    }
    std::string fault;
    ForEachClub(world, [&](std::int32_t index, const Club& club) {
        if (!fault.empty() || !club.GetRoster()) return;
        std::int32_t players = 0;
        for (const ObjectRef member : club.GetRoster()->Members()) {
            // Counts roster members, so a player on loan counts for the borrowing club, where
            // CheckRosters expects him.
            if (member.type == ObjectType::kPlayer) ++players;
        }
        // Both bounds are allowed values: 11 and 45 players pass, 10 and 46 do not.
        if (players < kFewestSeasonPlayers || players > kMostSeasonPlayers) {
            fault = Fault(world, "squad size out of bounds",
                          ClubText(index) + " holds " + std::to_string(players) + " players");
        }
    });
    return fault;
}

std::string CheckSeasonEnd(const GameWorld& world) {
    const CompetitionSystem& system = world.Competitions();
    for (std::int32_t i = 1; i < system.SlotCount(); ++i) {
        const Competition* c = system.GetCompetition(i);
        // Pools are told apart by round type here, not by class as in IsLeague, so cups are
        // checked along with the leagues.
        if (!c || c->RoundType() == Competition::kRoundPool || !c->IsActive()) continue;
        const std::string name = "competition " + std::to_string(c->GetRef().index);
        if (!c->IsFinished()) return Fault(world, "competition not finished", name + " has not ended");
        if (!c->FixturesMade())
            return Fault(world, "competition not finished", name + " had no fixtures this season");
        // The final table is read from last year's table, so this comes after the test that the
        // competition has finished.
        const std::int32_t rows = c->LastYearTable().RowCount();
        if (rows != static_cast<std::int32_t>(c->TeamAmount())) {
            return Fault(world, "competition not finished",
                         name + " ended with " + std::to_string(rows) + " clubs of " +
                             std::to_string(c->TeamAmount()));
        }
    }
    return {};
}

}  // namespace varnok
