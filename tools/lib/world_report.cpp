/*
 * Renders a game world as plain text, for the most part one "name: value" line per fact.
 * WorldReport runs the section functions of kSections in order, and each appends to the same
 * string, mostly through the two Line helpers. Results, cup winners and form have helpers of their
 * own that take gathered figures, so that LastSeasonFigures can print a stored season in the same
 * shape; WorldReport adds those lines while the new season has no match. Player names, calendar
 * texts and the league events come from the current world or other current globals, so the world
 * reported on should be the current one.
 */
#include "tools/lib/world_report.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/object_types.h"
#include "base/packed_date.h"
#include "base/stable_sort.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "competitions/table_orders.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/manager_contract.h"
#include "economy/offer.h"
#include "economy/offer_list.h"
#include "economy/shop_contract.h"
#include "economy/sponsor_contract.h"
#include "economy/staff_contract.h"
#include "economy/transfer_list.h"
#include "economy/tv_contract.h"
#include "economy/user_stadium.h"
#include "inbox/message_manager.h"
#include "inbox/message_post_tally.h"
#include "inbox/scripts/timer_table.h"
#include "inbox/standing/manager_standing.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/name_pools.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_database.h"
#include "people/staff.h"
#include "world/agent_table.h"
#include "world/city.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/manager_table.h"
#include "world/object_resolve.h"
#include "world/stadium.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {

namespace {

using Section = void (*)(const GameWorld& world, std::string& out);

// How many coming fixtures the report lists.
constexpr std::int32_t kNextFixtures = 5;
// How many top scorers the report lists.
constexpr std::size_t kTopScorers = 5;
// The round type of a cup final.

void Line(std::string& out, const char* name, const std::string& value) {
    // Every line ends in a newline, which WorldReport counts on when it splits last season's
    // figures again.
    out += name;
    out += ": ";
    out += value;
    out += '\n';
}

// Takes the counts: narrower integers widen to 64 bits and land here, while string literals go to
// the overload above.
void Line(std::string& out, const char* name, std::int64_t value) {
    Line(out, name, std::to_string(value));
}

void DateSection(const GameWorld& world, std::string& out) {
    Line(out, "date",
         GameClock::FormatDate(GameClock::kLongWithYear, world.Clock().GetMinutes(), nullptr,
                               CurrentCalendarTexts()));
}

// The numbers are the tables' own counts of used slots. The staff are summed into one figure here
// and split up again in StaffSection.
void PopulationSection(const GameWorld& world, std::string& out) {
    Line(out, "countries", world.Countries().UsedCount());
    Line(out, "cities", world.Cities().UsedCount());
    Line(out, "stadiums", world.Stadiums().UsedCount());
    Line(out, "clubs", world.Clubs().UsedCount());
    Line(out, "players", world.Players().UsedCount());
    // Coaches, scouts, physios and commercial managers.
    Line(out, "staff",
         world.Scouts().UsedCount() + world.Coaches().UsedCount() + world.Physios().UsedCount() +
             world.CommercialManagers().UsedCount());
    Line(out, "managers", world.Managers().UsedCount());
}

void MoneySection(const GameWorld& world, std::string& out) {
    // Summed in 64 bits, as the balances of many clubs together can pass what 32 bits hold. Clubs
    // in debt lower the total.
    std::int64_t total = 0;
    const ClubTable& clubs = world.Clubs();
    for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
        if (const Club* club = clubs.GetItem(i)) total += club->m_money;
    }
    Line(out, "club money", total);
    Line(out, "contracts", world.Contracts().Count());
}

std::string FullName(const Person& person) {
    // Zeroed first, so the text is terminated even if nothing is written; the size handed over is
    // the limit for the name.
    char name[160] = {};
    person.GetFullName(name, sizeof(name));
    return name;
}

// Has no world parameter and looks the player up in the current world. Without a world, for a
// reference of another type or for a player who is not found, it falls back to the number, as in
// "player 12".
std::string PlayerName(ObjectRef ref) {
    const GameWorld* world = CurrentWorld();
    const Player* player = world && ref.IsPlayer() ? world->Players().GetPlayer(ref.index) : nullptr;
    return player ? FullName(*player) : "player " + std::to_string(ref.index);
}

// Two different fallbacks: "no club" when the reference is not a club's or its slot is empty, and
// "club 12" when the club is there but has no name.
std::string ClubName(const GameWorld& world, ObjectRef ref) {
    const Club* club = ref.IsClub() ? world.Clubs().GetItem(ref.index) : nullptr;
    if (!club) return "no club";
    const char* name = club->GetName();
    return name && *name ? std::string(name) : "club " + std::to_string(ref.index);
}

// Contracts by kind, and every club's facility levels (clubs a user has
// managed hold facility records).
void ContractSection(const GameWorld& world, std::string& out) {
    static constexpr const char* kKindNames[] = {"manager",    "shop",   "sponsor",
                                                 "television", "player", "staff"};
    std::string kinds;
    // Kinds count from 1 and the names from 0, so kind 1 takes the first name, "manager". The
    // names must stay in the order of the kinds and cover all of kContractKinds.
    for (std::int32_t kind = 1; kind <= kContractKinds; ++kind) {
        if (!kinds.empty()) kinds += ", ";
        kinds +=
            std::string(kKindNames[kind - 1]) + " " + std::to_string(world.Contracts().CountOfKind(kind));
    }
    Line(out, "contracts by kind", kinds);
    Line(out, "facility records", world.Offers().Count());
    const ClubTable& clubs = world.Clubs();
    for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
        const Club* club = clubs.GetItem(i);
        if (!club) continue;
        const Offer* shop = club->GetClubShop();
        const Offer* medical = club->GetMedicalCentre();
        const Offer* training = club->GetTrainingCentre();
        // A club with none of the three facilities gets no line, which keeps the list to the clubs
        // that have records.
        if (!shop && !medical && !training) continue;
        // A missing record reads "none", so it cannot be mistaken for a facility at level 0.
        auto level = [](const Offer* offer) {
            return offer ? std::to_string(offer->level) : std::string("none");
        };
        // The label is a temporary string. It lives until the call has returned, so the pointer
        // passed to Line stays valid for as long as it is used.
        Line(out, ("facilities " + ClubName(world, club->m_ref)).c_str(),
             "shop " + level(shop) + ", medical " + level(medical) + ", training " + level(training));
    }
}

// The long form, written with the calendar texts; DayText and DayMonthYear below give short
// numeric dates.
std::string DateText(std::uint32_t minutes) {
    return GameClock::FormatDate(GameClock::kLongWithYear, minutes, nullptr, CurrentCalendarTexts());
}

// The negotiations and loans under way, then every completed move (player,
// from, to, fee, date), every loan that started running in this session
// (player, from, to, date of the move) and every loan in the table (player,
// from, to, state, due date).
void TransferSection(const GameWorld& world, std::string& out) {
    const TransferList& transfers = world.Transfers();
    Line(out, "transfer negotiations", transfers.CountUsed());
    Line(out, "completed moves", transfers.CountHistory());
    // All entries are visited and the unused ones skipped, so a gap in the history does not cut
    // the list short.
    for (std::int32_t i = 0; i < TransferList::kHistoryEntries; ++i) {
        const TransferHistoryEntry& move = transfers.HistoryEntry(i);
        if (!move.InUse()) continue;
        Line(out, "transfer",
             PlayerName(move.player) + ", " + ClubName(world, move.seller) + " -> " +
                 ClubName(world, move.buyer) + ", fee " + std::to_string(move.fee) + ", " +
                 DateText(move.time));
    }
    const LoanTable& loans = world.Loans();
    Line(out, "loans started", loans.CountStarted());
    // Started loans are counted up to their number with no test for use, unlike the history above
    // and the loan table below.
    for (std::int32_t i = 0; i < loans.CountStarted(); ++i) {
        const StartedLoan& started = loans.Started(i);
        Line(out, "loan started",
             PlayerName(started.player) + ", " + ClubName(world, started.owner) + " -> " +
                 ClubName(world, started.borrower) + ", " + DateText(started.start));
    }
    Line(out, "loans", loans.CountActive());
    // Loan slots are numbered from 0, whereas the loops over clubs, coaches and managers start at
    // 1.
    for (std::int32_t i = 0; i < LoanTable::kLoans; ++i) {
        const Loan& loan = loans.Slot(i);
        if (!loan.Active()) continue;
        Line(out, "loan",
             PlayerName(loan.GetPlayer()) + ", " + ClubName(world, loan.GetOwner()) + " -> " +
                 ClubName(world, loan.GetBorrower()) + ", state " + std::to_string(loan.GetState()) +
                 ", due " + DateText(loan.GetDeadline()));
    }
}

// How many of a staff table's members work for a club.
template <typename Table>
std::string Employment(const Table& table) {
    // Works for any table with SlotCount, GetItem and UsedCount whose members have a club
    // reference. With 40 members of whom 25 have a club, the text is "40 (25 at clubs)".
    std::int32_t employed = 0;
    for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
        const auto* member = table.GetItem(i);
        if (member && member->GetClubRef().IsClub()) ++employed;
    }
    return std::to_string(table.UsedCount()) + " (" + std::to_string(employed) + " at clubs)";
}

// The staff tables, the coaches by role, the agents and the name pools.
void StaffSection(const GameWorld& world, std::string& out) {
    Line(out, "scouts", Employment(world.Scouts()));
    std::string coaches = Employment(world.Coaches());
    std::array<std::int32_t, 4> roles{};
    for (std::int32_t i = 1; i < world.Coaches().SlotCount(); ++i) {
        const Coach* coach = world.Coaches().GetItem(i);
        // A role outside 0 to 3 is left out, which keeps the index inside the array. Such a coach
        // is still in the total, so the four role numbers can add up to less than it.
        if (coach && coach->role >= 0 && coach->role < 4) ++roles[static_cast<std::size_t>(coach->role)];
    }
    // The words follow the role numbers 0 to 3, in the same order as kCoachRoles in
    // UserStaffLines; a change to one needs the same change in the other.
    coaches += ", first team " + std::to_string(roles[0]) + ", youth " + std::to_string(roles[1]) +
               ", goalkeeping " + std::to_string(roles[2]) + ", fitness " + std::to_string(roles[3]);
    Line(out, "coaches", coaches);
    Line(out, "physios", Employment(world.Physios()));
    Line(out, "commercial managers", Employment(world.CommercialManagers()));
    Line(out, "agents", world.Agents().UsedCount());
    std::int32_t pooled = 0;
    for (std::int32_t c = 0; c < NamePools::kEntries; ++c) {
        const NamePools::Entry* entry = world.Names().GetEntry(c);
        // A country counts as soon as its pool has a first name; surnames alone are not enough.
        if (entry && !entry->firstNames.empty()) ++pooled;
    }
    Line(out, "name pools",
         std::to_string(world.Names().TotalFirstNames()) + " first names, " +
             std::to_string(world.Names().TotalSurnames()) + " surnames, " + std::to_string(pooled) +
             " countries");
}

// What the clubs decided: their players' squad statuses, the players they
// listed, the bids of computer clubs and the clubs without a manager.
void ClubDecisionSection(const GameWorld& world, std::string& out) {
    std::array<std::int64_t, 4> statuses{};
    std::int64_t transferListed = 0, loanListed = 0;
    world.Players().ForEachConst([&](const Player& player) {
        // Limited to active players who have a club, as the three figures describe what clubs
        // decided about their own players.
        if (!player.IsActive() || player.GetClubRef().type != ObjectType::kClub ||
            player.GetClubRef().index == 0)
            return;
        // The mask keeps the lowest two bits, so the index is 0 to 3 and fits the array whatever
        // else the value holds: 5 would be counted under 1.
        ++statuses[static_cast<std::size_t>(player.GetSquadStatus() & 3)];
        transferListed += player.IsTransferListed() ? 1 : 0;
        loanListed += player.IsLoanListed() ? 1 : 0;
    });
    Line(out, "squad status",
         std::to_string(statuses[0]) + " first, " + std::to_string(statuses[1]) + " second, " +
             std::to_string(statuses[2]) + " third, " + std::to_string(statuses[3]) + " fourth choice");
    Line(out, "transfer listed", transferListed);
    Line(out, "loan listed", loanListed);
    std::int64_t bids = 0;
    const TransferList& transfers = world.Transfers();
    for (std::int32_t i = 0; i < TransferList::kRecords; ++i) {
        const TransferRecord& r = transfers.Slot(i);
        if (!r.InUse()) continue;
        // A bid counts when its buyer is a club that can be found and has no human manager. A
        // buyer that does not resolve is left out and not taken for a computer club.
        const Club* buyer =
            r.GetBuyer().type == ObjectType::kClub ? world.Clubs().GetItem(r.GetBuyer().index) : nullptr;
        bids += buyer && !buyer->IsHumanManaged() ? 1 : 0;
    }
    Line(out, "bids by computer clubs", bids);
    std::int64_t withoutManager = 0, pending = 0;
    const ClubTable& clubs = world.Clubs();
    for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
        const Club* club = clubs.GetItem(i);
        if (!club) continue;
        // A club without a roster is not counted as lacking a manager. The pending offers on the
        // next line are counted separately, so one club can appear in both figures.
        withoutManager += club->GetRoster() && club->GetRoster()->GetManager().IsNull() ? 1 : 0;
        pending += club->m_pending_manager.type != 0 ? 1 : 0;
    }
    Line(out, "clubs without a manager", withoutManager);
    Line(out, "pending manager offers", pending);
}

// The players' own state: generated players, free agents, the unsettled,
// those whose contracts are running out, the injured, and the careers that
// ended in this run (each record reused as a new youngster).
void PlayerLifeSection(const GameWorld& world, std::string& out) {
    std::int64_t generated = 0, freeAgents = 0, unsettled = 0, runningOut = 0, injured = 0;
    world.Players().ForEachConst([&](const Player& player) {
        // The groups below overlap: an injured player whose contract is running out adds to both
        // counts, so the figures are not parts of a whole.
        if (!player.IsActive()) return;
        generated += player.IsGenerated() ? 1 : 0;
        freeAgents += player.IsFreeAgent() ? 1 : 0;
        unsettled += player.IsUnsettled() ? 1 : 0;
        // The transfer status is a set of bits, so the one for an ending contract is masked out
        // and the others are ignored.
        runningOut += (player.GetTransferStatus() & kStatusContractEnding) != 0 ? 1 : 0;
        injured += player.IsInjured() ? 1 : 0;
    });
    Line(out, "generated players", generated);
    Line(out, "free agents", freeAgents);
    Line(out, "unsettled players", unsettled);
    Line(out, "contracts running out", runningOut);
    Line(out, "injured players", injured);
    // Read from the player database's own counter and not from the walk above, which sees just the
    // present holders of the records.
    Line(out, "players retired", world.Players().RetiredThisRun());
}

// Every fixture of the fixture system, in day and list order.
template <typename Fn>
void ForEachFixture(const GameWorld& world, Fn&& fn) {
    // Needs a world that has a fixture system.
    const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
    for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day; day = day->next) {
        for (const FixtureList::Node* node = day->item->First(); node; node = node->next) fn(*node->item);
    }
}

// The short form with hyphens, without zero padding: "5-3-2001".
std::string DayText(PackedDate date) {
    return std::to_string(date.Day()) + "-" + std::to_string(date.Month()) + "-" +
           std::to_string(date.Year());
}

// The fixtures held and played, then the next few unplayed ones from today
// in date and list order: "next fixture: <d-m-yyyy> <home> v <away>".
void FixtureSection(const GameWorld& world, std::string& out) {
    const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
    std::int64_t held = 0;
    std::int64_t played = 0;
    ForEachFixture(world, [&](const Fixture& fixture) {
        // Played fixtures are part of the number held, so the difference between the two lines is
        // what is still to come.
        ++held;
        played += fixture.IsPlayed() ? 1 : 0;
    });
    Line(out, "fixtures", held);
    Line(out, "fixtures played", played);
    Line(out, "match days", fixtures->DayCount());
    // The clock rounded down to the start of the day, so that matches due later today are not
    // passed over.
    const std::uint32_t today = world.Clock().GetMinutes() - world.Clock().GetMinutes() % kMinutesPerDay;
    std::int32_t listed = 0;
    // Both loops test the limit: reaching the fifth fixture in the middle of a day has to end the
    // day's list and the walk over the days.
    for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day && listed < kNextFixtures;
         day = day->next) {
        if (day->item->Minutes() < today) continue;
        for (const FixtureList::Node* node = day->item->First(); node && listed < kNextFixtures;
             node = node->next) {
            const Fixture& fixture = *node->item;
            // A match of today that has already been played is skipped and does not use up one of
            // the five places.
            if (fixture.IsPlayed()) continue;
            Line(out, "next fixture",
                 DayText(day->item->Date()) + " " + ClubName(world, fixture.HomeRef()) + " v " +
                     ClubName(world, fixture.AwayRef()));
            ++listed;
        }
    }
}

// Each running competition: "competition: <node id> <name> <kind> round <round
// type>, <rows> of <team_amount> clubs" (its current table), its schedule "schedule: <node id>
// <fixtures> fixtures on <days> days, <first> to <last>" when it has
// fixtures, and "entrants: <node id> <club>, <club> ..." in table order.
void CompetitionSection(const GameWorld& world, std::string& out) {
    const CompetitionSystem& system = world.Competitions();
    const FixtureSystem* fixtures = system.GetFixtureSystem();
    for (std::int32_t i = 1; i < system.SlotCount(); ++i) {
        const Competition* c = system.GetCompetition(i);
        if (!c) continue;
        const std::string id = std::to_string(c->GetRef().index);
        // The pool test comes first, so a competition that is a pool and a league is called a
        // pool. What is neither is shown as a cup.
        const char* kind = dynamic_cast<const PoolCompetition*>(c)     ? "pool"
                           : dynamic_cast<const LeagueCompetition*>(c) ? "league"
                                                                       : "cup";
        // The current table: last year's once the definition's season has
        // closed, until the next season starts.
        const CompetitionTable& table = c->GetCurrentTable();
        Line(out, "competition",
             id + " " + c->GetName() + " " + kind + " round " + std::to_string(c->RoundType()) + ", " +
                 std::to_string(table.RowCount()) + " of " + std::to_string(c->TeamAmount()) + " clubs");
        std::int64_t count = 0;
        std::int64_t days = 0;
        PackedDate first, last;
        for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day; day = day->next) {
            bool any = false;
            for (const FixtureList::Node* node = day->item->First(); node; node = node->next) {
                if (!node->item->GetCompetitionRef().Equals(c->GetRef())) continue;
                ++count;
                any = true;
            }
            // A day counts once however many of the competition's fixtures it holds: ten matches
            // on each of two days read "20 fixtures on 2 days".
            if (!any) continue;
            // The old value of the counter tells the first match day from the rest. First and last
            // follow the order of the day lists, so they are the true ends of the schedule as long
            // as the days are linked in date order.
            if (days++ == 0) first = day->item->Date();
            last = day->item->Date();
        }
        if (count > 0) {
            Line(out, "schedule",
                 id + " " + std::to_string(count) + " fixtures on " + std::to_string(days) + " days, " +
                     DayText(first) + " to " + DayText(last));
        }
        // The text starts with the id, and its length tells whether a club has been added yet: a
        // space goes before the first club and a comma before the others. A table without rows
        // leaves a line with the id alone.
        std::string entrants = id;
        for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
            const CompetitionTableRow* row = table.RowAt(slot);
            if (!row) continue;
            entrants += (entrants.size() == id.size() ? " " : ", ") + ClubName(world, row->Club());
        }
        Line(out, "entrants", entrants);
    }
}

// Each league (by its definition index and name) with its clubs in slot order.
void LeagueSection(const GameWorld& world, std::string& out) {
    std::map<std::uint16_t, std::vector<const Club*>> leagues;
    const ClubTable& clubs = world.Clubs();
    for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
        // The grouping key is the league's index, and the map keeps its keys sorted, so leagues
        // are printed in rising order with the clubs of index 0, those without a league, in front.
        if (const Club* club = clubs.GetItem(i)) leagues[club->m_league.index].push_back(club);
    }
    for (const auto& [league, members] : leagues) {
        out += league == 0 ? std::string("no league") : "league " + std::to_string(league);
        const CompetitionDefinition* definition = world.Definitions().GetItem(league);
        const char* name = definition ? definition->GetName() : nullptr;
        // A league whose definition is not found or has no name is still printed, by its number
        // alone.
        if (name && *name) out += std::string(" ") + name;
        out += " (" + std::to_string(members.size()) + " clubs):";
        for (std::size_t c = 0; c < members.size(); ++c) {
            out += c == 0 ? " " : ", ";
            out += members[c]->GetName();
        }
        out += '\n';
    }
}

// The computer managers' standing: how their reputations moved with their
// clubs' matches, their results, who is under threat and the best name.
void ManagerReputationSection(const GameWorld& world, std::string& out) {
    std::int64_t rose = 0, fell = 0, wins = 0, draws = 0, losses = 0, threatened = 0;
    const Manager* best = nullptr;
    const ManagerTable& managers = world.Managers();
    for (std::int32_t i = 1; i < managers.SlotCount(); ++i) {
        const Manager* m = managers.GetItem(i);
        // Managers out of work are left out of all the sums and cannot be the best name.
        if (!m || !m->GetClubRef().IsClub()) continue;
        // The movement is measured from the stored baseline. A manager standing exactly on it
        // counts neither as risen nor as fallen.
        const std::int32_t change = m->reputation - m->reputationBaseline;
        rose += change > 0 ? 1 : 0;
        fell += change < 0 ? 1 : 0;
        wins += m->wins;
        draws += m->draws;
        losses += m->losses;
        threatened += m->IsUnderThreat() ? 1 : 0;
        // The strict comparison keeps the earlier slot among equals: with reputations 70, 85 and
        // 85, the second manager is shown.
        if (!best || m->reputation > best->reputation) best = m;
    }
    Line(out, "managers' reputation up / down", std::to_string(rose) + " / " + std::to_string(fell));
    Line(out, "managers' results (won / drawn / lost)",
         std::to_string(wins) + " / " + std::to_string(draws) + " / " + std::to_string(losses));
    Line(out, "managers under threat", threatened);
    // Every sacking posts its news (66) and every appointment its own (63),
    // refused or not, so the posts attempted count them.
    const MessagePostTally& tally = world.Informer().PostTally();
    Line(out, "managers sacked / appointed",
         std::to_string(tally.Of(66).attempts) + " / " + std::to_string(tally.Of(63).attempts));
    if (best) {
        Line(out, "best reputation", FullName(*best) + " " + std::to_string(best->reputation));
    }
}

// The scouts' work: assignments running and reports written.
void ScoutingSection(const GameWorld& world, std::string& out) {
    std::int64_t searching = 0, watching = 0, reports = 0, found = 0;
    const ScoutTable& scouts = world.Scouts();
    for (std::int32_t i = 1; i < scouts.SlotCount(); ++i) {
        const Scout* scout = scouts.GetItem(i);
        if (!scout) continue;
        searching += scout->state == Scout::kSearchCountry ? 1 : 0;
        // Watching a player and watching a club are added together; a scout in any other state
        // counts on neither side of the line.
        watching += scout->state == Scout::kWatchPlayer || scout->state == Scout::kWatchClub ? 1 : 0;
        // One per scout at most: his current report counts when it names a player. The players
        // found are added up from the lists of all scouts instead.
        reports += scout->report.player.IsNull() ? 0 : 1;
        found += static_cast<std::int64_t>(scout->found.size());
    }
    Line(out, "scouts searching / watching", std::to_string(searching) + " / " + std::to_string(watching));
    Line(out, "scout reports made", reports);
    Line(out, "players found by scouts", found);
}

// The user's staff (kind, a coach's role, ability) in roster order, and his
// five youth candidates (name, age, position code, current rating).
void UserStaffLines(const UserManager& user, std::string& out) {
    static constexpr const char* kCoachRoles[] = {"first-team coach", "youth coach", "goalkeeping coach",
                                                  "fitness coach"};
    const Club* club = user.GetClubRef().IsClub() ? refs::ToClub(user.GetClubRef()) : nullptr;
    std::string staff;
    if (club && club->GetRoster()) {
        for (const ObjectRef& member : club->GetRoster()->Members()) {
            std::string kind;
            if (member.type == ObjectType::kScout) {
                kind = "scout";
            } else if (member.type == ObjectType::kCoach) {
                const Coach* coach = refs::ToCoach(member);
                // A coach who does not resolve, or whose role is outside the four names, is shown
                // plainly as "coach"; the range test also guards the array.
                kind = coach && coach->role >= 0 && coach->role < 4 ? kCoachRoles[coach->role] : "coach";
            } else if (member.type == ObjectType::kPhysio) {
                kind = "physio";
            } else if (member.type == ObjectType::kCommercialManager) {
                kind = "commercial manager";
            } else {
                // Roster members of other types, the players among them, are not staff and are
                // passed over.
                continue;
            }
            const Person* person = refs::ToPerson(member);
            // A member who does not resolve is still listed, with ability 0, so the line shows
            // that the roster names him.
            staff +=
                (staff.empty() ? "" : ", ") + kind + " " + std::to_string(person ? person->GetAbility() : 0);
        }
    }
    Line(out, "user staff", staff.empty() ? "none" : staff);
    // There is one line per candidate, numbered from 1 and with "none" for an empty place, so the
    // number of lines does not vary.
    for (std::int32_t i = 0; i < UserManager::kYouthCandidates; ++i) {
        const Player& youth = user.youthCandidates[static_cast<std::size_t>(i)];
        const std::string name = "user youth candidate " + std::to_string(i + 1);
        if (youth.IsActive() == 0) {
            Line(out, name.c_str(), "none");
            continue;
        }
        Line(out, name.c_str(),
             FullName(youth) + ", age " + std::to_string(youth.GetAge()) + ", position " +
                 std::to_string(youth.GetPosition().Code()) + ", rating " +
                 std::to_string(youth.CurrentRating()));
    }
}

// Turns a minute count into a short date with slashes, such as "5/3/2001".
std::string DayMonthYear(std::uint32_t minutes) {
    PackedDate date;
    date.SetFromMinutes(minutes);
    return std::to_string(date.Day()) + "/" + std::to_string(date.Month()) + "/" +
           std::to_string(date.Year());
}

// The contracts of the user's club other than its players': the manager's
// salary, each staff member's, each facility upgrade's price and level, with
// their end dates; then its deals: the shirt sponsor's and the television
// deal that pays the user's club.
void UserContractLines(const GameWorld& world, const UserManager& user, std::string& out) {
    const ObjectRef clubRef = user.GetClubRef();
    std::string contracts;
    std::string deals;
    // Puts a comma before every item but the first, for whichever of the two lists it is given.
    auto add = [](std::string& list, const std::string& item) { list += (list.empty() ? "" : ", ") + item; };
    for (const ContractList::Node* node = world.Contracts().First(); node; node = node->next) {
        const Contract* contract = node->item;
        // A contract belongs to the user's club when the club is either its club or its holder.
        // Without a club no contract matches, and the line ends up as "none".
        if (!contract || !clubRef.IsClub() || (contract->club != clubRef && contract->holder != clubRef))
            continue;
        const std::string to = " to " + DayMonthYear(contract->end);
        // The kind decides which class the contract is cast to. The static_cast does not check, so
        // GetKind must agree with the object's actual type.
        switch (contract->GetKind()) {
            case kManagerContractKind:
                add(contracts,
                    "manager salary " +
                        std::to_string(static_cast<const ManagerContract*>(contract)->GetSalary()) + to);
                break;
            case kStaffContractKind:
                add(contracts, "staff salary " +
                                   std::to_string(static_cast<const StaffContract*>(contract)->GetSalary()) +
                                   to);
                break;
            case kShopContractKind: {
                const auto* shop = static_cast<const ShopContract*>(contract);
                // Contracts of the shop kind are printed as facility upgrades, with the price
                // first and then the level they lead to.
                add(contracts, "upgrade " + std::to_string(shop->amount) + " to level " +
                                   std::to_string(shop->targetLevel) + to);
                break;
            }
            case kSponsorContractKind:
                add(deals,
                    "sponsor " + std::to_string(static_cast<const SponsorContract*>(contract)->total) + to);
                break;
            // Player contracts are left out on purpose of the line's meaning, and television
            // contracts are not listed here because the deal is taken from the world below.
            default:
                break;
        }
    }
    // The world has one television deal, which is not looked for among the club's contracts. What
    // the user gets is the payment for his club's division; without a club, level 0 picks the
    // slot.
    const TvContract* tv = world.TvDeal();
    if (tv && tv->active != 0) {
        const Club* club = clubRef.IsClub() ? world.Clubs().GetItem(clubRef.index) : nullptr;
        const std::size_t slot =
            TvContract::DivisionSlot(club ? static_cast<std::int32_t>(club->LevelValue()) : 0);
        // The end date is added just when one is set, as 0 would otherwise be printed as a real
        // date.
        add(deals, "television " + std::to_string(tv->seasonPayment[slot]) + " a season" +
                       (tv->end != 0 ? " to " + DayMonthYear(tv->end) : std::string()));
    }
    Line(out, "user contracts", contracts.empty() ? "none" : contracts);
    Line(out, "user deals", deals.empty() ? "none" : deals);
}

// The current user: his club and jobs, his club's balance, the season's
// league positions, his honours and the ids of the messages in his inbox.
void UserSection(const GameWorld& world, std::string& out) {
    const UserManager* user = world.Users().CurrentUser();
    // Everything below reads from the user, so without one a single line stands for the whole
    // section.
    if (!user) {
        Line(out, "user", "none");
        return;
    }
    Line(out, "user", FullName(*user) + ", " + ClubName(world, user->GetClubRef()));
    Line(out, "user jobs taken", user->jobsTaken);
    Line(out, "user club balance", user->ledger.balance);
    char figures[96] = {};
    // Four training figures with two decimals; snprintf cuts the text to the buffer if the numbers
    // are unusually long.
    std::snprintf(
        figures, sizeof(figures), "%.2f %.2f %.2f %.2f", static_cast<double>(user->schedule.Figure(1)),
        static_cast<double>(user->schedule.Figure(2)), static_cast<double>(user->schedule.Figure(3)),
        static_cast<double>(user->schedule.Figure(4)));
    Line(out, "user training figures", figures);
    std::string positions;
    for (std::uint8_t position : user->positionHistory) {
        // Zero entries are empty places in the history and are skipped. The position is a byte,
        // but to_string widens it to an int, so it is printed as a number and not as a character.
        if (position != 0) positions += (positions.empty() ? "" : " ") + std::to_string(position);
    }
    Line(out, "user league positions", positions.empty() ? "none" : positions);
    std::string honours;
    for (const Honour& honour : user->honours) {
        if (!honour.InUse()) continue;
        // The season byte counts years from the first game year.
        honours += (honours.empty() ? "" : ", ") + std::string("competition ") +
                   std::to_string(honour.definition) + " in " +
                   std::to_string(kFirstGameYear + honour.season);
    }
    Line(out, "user honours", honours.empty() ? "none" : honours);
    const UserStadium& project = world.GetUserStadium();
    Line(out, "user stadium",
         "level " + std::to_string(project.currentLevel) +
             (project.active ? ", building level " + std::to_string(project.targetLevel) + " (state " +
                                   std::to_string(project.state) + ")"
                             : ", no project"));
    std::string bookings;
    for (const BookingSlot& slot : user->ledger.bookings) {
        // A date of 0 marks an unused booking slot.
        if (slot.date == 0) continue;
        // The lowest bit of the flags separates "accepted" from "unanswered"; the other bits have
        // no influence on the text.
        bookings += (bookings.empty() ? "" : ", ") + DayMonthYear(static_cast<std::uint32_t>(slot.date)) +
                    " fee " + std::to_string(slot.fee) +
                    ((slot.flags & 1u) != 0 ? " accepted" : " unanswered");
    }
    Line(out, "user bookings", bookings.empty() ? "none" : bookings);
    UserContractLines(world, *user, out);
    std::string ids;
    const MessageManager& informer = world.Informer();
    // Inbox slots start at 1, and an empty one gives null. The ids are listed in slot order.
    for (std::int32_t slot = 1; slot < informer.Inbox().SlotCount(); ++slot) {
        if (const InboxMessage* message = informer.GetMessage(slot)) {
            ids += (ids.empty() ? "" : " ") + std::to_string(message->id);
        }
    }
    Line(out, "user messages", ids.empty() ? "none" : ids);
    UserStaffLines(*user, out);
}

// A share with one decimal, worked out in whole numbers. Adding half of the divisor rounds to the
// nearest tenth: 2 of 3 gives (2000 + 1) / 3 = 667, printed as "66.7%". Each share is rounded by
// itself, so three equal thirds show 33.3% each and add up to 99.9%. A whole of 0 is answered
// first, to avoid a division by zero.
std::string Percent(std::int64_t part, std::int64_t whole) {
    if (whole == 0) return "0.0%";
    const std::int64_t tenths = (part * 1000 + whole / 2) / whole;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

// The played matches: goals per match (two decimals), the shares of home
// wins, draws and away wins over normal and extra time, and how many went
// to extra time and to a shoot-out.
void ResultLines(const SeasonResults& results, std::string& out) {
    const std::int64_t matches = results.matches;
    Line(out, "matches played", matches);
    // Goals per match in hundredths, rounded to the nearest: 7 goals in 3 matches give (700 + 1) /
    // 3 = 233, printed as "2.33". Before the first match the figure is 0.
    const std::int64_t hundredths = matches == 0 ? 0 : (results.goals * 100 + matches / 2) / matches;
    const std::string cents = std::to_string(hundredths % 100);
    // The leading zero is needed for fractions below ten hundredths: 61 goals in 20 matches give
    // 305, and without it "3.05" would read "3.5".
    Line(out, "goals per match",
         std::to_string(hundredths / 100) + "." + (cents.size() < 2 ? "0" : "") + cents);
    Line(out, "home wins", Percent(results.homeWins, matches));
    Line(out, "draws", Percent(results.draws, matches));
    Line(out, "away wins", Percent(results.awayWins, matches));
    Line(out, "extra time", results.extraTime);
    Line(out, "shoot-outs", results.shootouts);
}

void ResultSection(const GameWorld& world, std::string& out) {
    // The gathering is kept apart from the printing, so that LastSeasonFigures can hand stored
    // results to the same lines.
    ResultLines(GatherSeasonResults(world), out);
}

// One table in standings order: "<prefix>: <node id> <place>. <club> <played>
// <won> <drawn> <lost> <for>-<against> <points>".
void TableLines(const GameWorld& world, const Competition& c, const CompetitionTable& table,
                const char* prefix, std::string& out) {
    // Pointers are collected and sorted, so the table itself keeps its slot order.
    std::vector<const CompetitionTableRow*> rows;
    for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
        if (const CompetitionTableRow* row = table.RowAt(slot)) rows.push_back(row);
    }
    const TableRowCompare order = TableOrderForMode(1);
    // The table order answers with a negative number when the first row belongs ahead, while the
    // sort wants true or false. Being stable, the sort leaves rows that compare equal in slot
    // order.
    StableSort(rows.data(), rows.size(), [order](const CompetitionTableRow* a, const CompetitionTableRow* b) {
        return order(a, b) < 0;
    });
    std::int32_t place = 0;
    for (const CompetitionTableRow* row : rows) {
        // Matches played are added up from wins, draws and defeats: 10, 5 and 3 give 18.
        const std::uint32_t played = row->Won() + row->Drawn() + row->Lost();
        Line(out, prefix,
             std::to_string(c.GetRef().index) + " " + std::to_string(++place) + ". " +
                 ClubName(world, ObjectRef(static_cast<std::uint16_t>(row->ClubId()), ObjectType::kClub)) +
                 " " + std::to_string(played) + " " + std::to_string(row->Won()) + " " +
                 std::to_string(row->Drawn()) + " " + std::to_string(row->Lost()) + " " +
                 std::to_string(row->GoalsFor()) + "-" + std::to_string(row->GoalsAgainst()) + " " +
                 std::to_string(row->Points()));
    }
}

// Tells a table that has been played in from one that is empty or freshly reset, so
// StandingsSection can leave out tables full of zeros.
bool HasPlayedRows(const CompetitionTable& table) {
    for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
        const CompetitionTableRow* row = table.RowAt(slot);
        if (row && row->Won() + row->Drawn() + row->Lost() > 0) return true;
    }
    return false;
}

// Declared here because StandingsSection calls it ahead of its definition.
void CupWinnerLines(const GameWorld& world, const std::vector<CupWinner>& winners, std::string& out);

// Each league's table ("table") and, once a season has ended, the table it
// ended with ("final table"); each cup final's winner: "cup winner: <node
// id> <name> <club>".
void StandingsSection(const GameWorld& world, std::string& out) {
    const CompetitionSystem& system = world.Competitions();
    for (std::int32_t i = 1; i < system.SlotCount(); ++i) {
        const Competition* c = system.GetCompetition(i);
        if (!c || dynamic_cast<const PoolCompetition*>(c) || !dynamic_cast<const LeagueCompetition*>(c))
            continue;
        // A league stage of a cup (the European groups) is no league: its
        // tables have lines of their own, so that "final table" names the
        // leagues' champions only.
        const bool league = c->IsLeagueStage();
        // The two tests are independent. Just after a reset only last year's table has played
        // rows; once the new season is under way both tables are printed.
        if (HasPlayedRows(c->LastYearTable()))
            TableLines(world, *c, c->LastYearTable(), league ? "final table" : "final group table", out);
        if (HasPlayedRows(c->Table()))
            TableLines(world, *c, c->Table(), league ? "table" : "group table", out);
    }
    CupWinnerLines(world, GatherCupWinners(world), out);
}

// Each played cup final's winner: "cup winner: <node id> <name> <club>",
// "european winner: ..." for the finals of the European competitions.
void CupWinnerLines(const GameWorld& world, const std::vector<CupWinner>& winners, std::string& out) {
    for (const CupWinner& winner : winners) {
        // The competition is looked up again by its index. If it is not found, the line falls back
        // to "cup winner" and leaves the name out, but still shows the id and the club.
        const Competition* c = world.Competitions().GetCompetition(winner.competition.index);
        Line(out, c && c->IsEuropean() ? "european winner" : "cup winner",
             std::to_string(winner.competition.index) + " " + (c ? c->GetName() : "") + " " +
                 ClubName(world, winner.club));
    }
}

// The players booked this season and those with a ban still to serve; the
// season's top scorers by their goal tallies (domestic and European),
// most goals first, the earlier player first among equals.
void ScorerSection(const GameWorld& world, std::string& out) {
    // Holds the goal total next to the player, so that sorting does not have to add it up again
    // for each comparison.
    struct Scorer {
        const Player* player;
        std::int32_t goals;
    };
    std::vector<Scorer> scorers;
    const PlayerDatabase& players = world.Players();
    for (std::int32_t i = 1; i < players.SlotCount(); ++i) {
        const Player* p = players.GetItem(i);
        if (!p) continue;
        const std::int32_t goals = p->GetDomesticGoals() + p->GetEuropeanGoals();
        // Players without a goal are not collected, so early in a season the list can be shorter
        // than five.
        if (goals > 0) scorers.push_back({p, goals});
    }
    std::int64_t booked = 0;
    std::int64_t suspended = 0;
    for (std::int32_t i = 1; i < players.SlotCount(); ++i) {
        const Player* p = players.GetItem(i);
        if (!p) continue;
        const PlayerMatchCounters& counters = p->MatchCounters();
        // The sum is compared with 0 before the choice is made, so a player counts once, however
        // many bookings he has in domestic and European matches together.
        booked += counters.GetBookings() + GetEuropeanBookings(counters) > 0 ? 1 : 0;
        suspended += GetBanMatches(counters) + GetEuropeanBanMatches(counters) > 0 ? 1 : 0;
    }
    Line(out, "players booked", booked);
    Line(out, "players suspended", suspended);
    // The list was filled in slot order and the sort is stable, which is what puts the earlier
    // player first when goals are equal.
    StableSort(scorers.data(), scorers.size(),
               [](const Scorer& a, const Scorer& b) { return a.goals > b.goals; });
    for (std::size_t k = 0; k < scorers.size() && k < kTopScorers; ++k) {
        const Player& p = *scorers[k].player;
        Line(out, "top scorer",
             PlayerName(p.GetRef()) + " (" + ClubName(world, p.GetClubRef()) + ") " +
                 std::to_string(scorers[k].goals));
    }
}

// Accepts any kind of person, as the awards go to managers as well as players; PlayerName would
// give a manager as a number.
std::string PersonName(ObjectRef ref) {
    const Person* person = refs::ResolvePerson(ref);
    return person ? FullName(*person) : "person " + std::to_string(ref.index);
}

// The latest filled entry of an award list, or null.
const AwardEntry* LatestAward(const CompetitionDefinition& d, std::int32_t kind, std::int32_t period) {
    const AwardEntry* latest = nullptr;
    // The loop has no upper limit of its own and ends at a null or an empty entry. It therefore
    // relies on the filled entries standing in front without gaps: with entries 0 to 4 filled and
    // 5 empty, entry 4 is returned.
    for (std::int32_t i = 0;; ++i) {
        const AwardEntry* e = d.GetAwardEntry(kind, period, i);
        if (!e || e->person.index == 0) break;
        latest = e;
    }
    return latest;
}

// "form: <id> <club> <points> (<won>-<drawn>-<lost>), ..." of a league: the
// last six matches of each club; "fewer than six matches" until every club
// has played six.
void FormLine(const GameWorld& world, const LeagueForm& form, std::string& out) {
    const std::string id = std::to_string(form.definition);
    std::string text = id;
    // The rows are read only when the form is complete; otherwise one short phrase replaces all
    // the clubs.
    if (!form.complete) {
        text += " fewer than six matches";
    } else {
        for (const ClubFormRow& row : form.rows) {
            // The length test chooses the separator as in CompetitionSection: a space after the
            // id, commas between the clubs.
            text += (text.size() == id.size() ? " " : ", ") + ClubName(world, row.club) + " " +
                    std::to_string(row.points) + " (" + std::to_string(row.won) + "-" +
                    std::to_string(row.drawn) + "-" + std::to_string(row.lost) + ")";
        }
    }
    Line(out, "form", text);
}

// The league definitions whose season events the report shows, in table
// order; none when the world's definitions are not the current ones.
template <typename Fn>
void ForEachReportedLeague(const GameWorld& world, Fn&& fn) {
    // The callback wants a table it may call non-const methods on, so the current one is used.
    // Comparing addresses makes sure that it is this world's own table and not that of another
    // world.
    CompetitionDefinitionTable* table = CurrentDefinitionTable();
    if (!table || table != &world.Definitions()) return;
    for (std::int32_t i = 1; i < table->SlotCount(); ++i) {
        const CompetitionDefinition* d = table->GetItem(i);
        // All four conditions must hold: an inactive definition, a cup or a league without award
        // lists gets no event lines.
        if (d && d->IsActive() && d->IsLeague() && d->HasAwardLists()) fn(*table, *d);
    }
}

// Each active league's season events: "awards: <id> <kind>: <name> <value>"
// for the latest monthly and season award winners, "top scorer: <id> <name>
// <goals> goals", "best eleven: <id> <names in place order>" and "form: <id>
// <club> <points> (<won>-<drawn>-<lost>), ..." (the last six matches of
// each club; "fewer than six matches" until every club has played six).
void SeasonEventsSection(const GameWorld& world, std::string& out) {
    // One entry per award line: the list to read, by kind and period, and the words to print. The
    // monthly awards come first, then those of the season, and the lines follow this order.
    static constexpr struct {
        std::int32_t kind;
        std::int32_t period;
        const char* name;
    } kAwards[] = {
        {CompetitionDefinition::kAwardPlayer, CompetitionDefinition::kPeriodMonthly, "player of the month"},
        {CompetitionDefinition::kAwardYoungPlayer, CompetitionDefinition::kPeriodMonthly,
         "young player of the month"},
        {CompetitionDefinition::kAwardManager, CompetitionDefinition::kPeriodMonthly, "manager of the month"},
        {CompetitionDefinition::kAwardPlayer, CompetitionDefinition::kPeriodHistory, "player of the season"},
        {CompetitionDefinition::kAwardYoungPlayer, CompetitionDefinition::kPeriodHistory,
         "young player of the season"},
        {CompetitionDefinition::kAwardManager, CompetitionDefinition::kPeriodHistory,
         "manager of the season"},
        {CompetitionDefinition::kAwardTopScorer, CompetitionDefinition::kPeriodHistory,
         "top scorer of the season"},
    };
    ForEachReportedLeague(world, [&](CompetitionDefinitionTable& table, const CompetitionDefinition& d) {
        const std::string id = std::to_string(d.Id());
        for (const auto& award : kAwards) {
            // An award that has not been given yet has no entry and produces no line.
            if (const AwardEntry* e = LatestAward(d, award.kind, award.period)) {
                Line(out, "awards",
                     id + " " + award.name + ": " + PersonName(e->person) + " " + std::to_string(e->value));
            }
        }
        // The list functions take an array of definition ids and its length; a single id restricts
        // the answer to this league.
        const std::int32_t ids[1] = {d.Id()};
        DynArray<ListRow> rows;
        // One row is enough, as just the first scorer is printed.
        rows.ResizeRows(1);
        if (table.ListTopScorers(ids, 1, &rows, kPeriodSeason) > 0) {
            Line(out, "league top scorer",
                 id + " " + PlayerName(rows.At(0)->ref) + " " + std::to_string(rows.At(0)->keys[1]) +
                     " goals");
        }
        // The same array is used again with a row for each place of the eleven, so the top scorer
        // has to be printed before this.
        rows.ResizeRows(kBestElevenPlaces);
        if (table.ListBestEleven(ids, 1, &rows, kPeriodSeason) > 0) {
            std::string eleven = id;
            for (const ListRow& row : rows)
                eleven += (eleven.size() == id.size() ? " " : ", ") + PlayerName(row.ref);
            Line(out, "best eleven", eleven);
        }
        // Printed for each reported league, even when the lists above came back empty.
        FormLine(world, GatherLeagueForm(table, d), out);
    });
}

// One decimal is enough to compare opinions by eye; the small buffer bounds the length of the
// text.
std::string Opinion(float value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(value));
    return text;
}

// What the user club's people think of the manager: each character's
// opinion on its questions, and the reactions that fired. Nothing without a
// user club.
void ManagerStandingSection(const GameWorld& world, std::string& out) {
    const Club* club = world.Users().GetCurrentClub();
    if (!club) return;
    const ManagerStanding& standing = world.Standing();
    Line(out, "standing day", standing.DayCounter());
    // Shared by the chairman, the supporters and the staff. The character follows from the
    // subject's reference and decides how many questions there are; the opinions are then printed
    // in question order, separated by spaces.
    const auto opinions = [&](ObjectRef subject) {
        const std::int32_t character = ManagerStanding::CharacterOfRef(subject);
        std::string text;
        const auto count = static_cast<std::int32_t>(standing.Questions(character).size());
        for (std::int32_t q = 0; q < count; ++q) {
            if (!text.empty()) text += " ";
            text += Opinion(standing.GetQuestionOpinion(subject, q));
        }
        return std::string(ManagerStanding::CharacterName(character)) + ": " +
               (text.empty() ? "no questions" : text);
    };
    // The chairman and the supporters are addressed by the club's own index combined with their
    // type, so no person has to be looked up for them.
    Line(out, "standing opinions", opinions(ObjectRef(club->m_ref.index, ObjectType::kChairman)));
    Line(out, "standing opinions", opinions(ObjectRef(club->m_ref.index, ObjectType::kSupporters)));
    if (const ClubRoster* roster = club->GetRoster()) {
        RefList staff;
        staff.Resize(64);
        roster->ListStaff(staff);
        for (std::int32_t i = 0; i < staff.Count(); ++i) {
            const ObjectRef ref = *staff.At(i);
            // Staff whose type has no character are skipped before their questions are asked for,
            // as kNoCharacter is no real character to look up.
            if (ManagerStanding::CharacterOfRef(ref) == ManagerStanding::kNoCharacter) continue;
            const Person* person = refs::ToPerson(ref);
            // The name is added when the person can be found; the opinions are printed either way.
            Line(out, "standing opinions", opinions(ref) + (person ? " (" + FullName(*person) + ")" : ""));
        }
        // The squad's mean on each of the user players' questions.
        RefList players;
        roster->ListSquadPlayers(&players);
        const auto questions =
            static_cast<std::int32_t>(standing.Questions(ManagerStanding::kUserPlayer).size());
        std::string text;
        // The test on the number of players keeps the mean from dividing by zero; for an empty
        // squad the loop does not run and the line says "none".
        for (std::int32_t q = 0; q < questions && players.Count() > 0; ++q) {
            float sum = 0.0f;
            for (std::int32_t i = 0; i < players.Count(); ++i)
                sum += standing.GetQuestionOpinion(*players.At(i), q);
            if (!text.empty()) text += " ";
            // One mean per question over the whole squad: opinions of 2, 3 and 4 are shown as 3.0.
            text += Opinion(sum / static_cast<float>(players.Count()));
        }
        Line(out, "standing squad opinions", text.empty() ? "none" : text);
    }
    std::string fired;
    for (const ManagerStanding::Fired& f : standing.FiredList()) {
        if (!fired.empty()) fired += ", ";
        // Each reaction reads "<character> <index> q<question> r<reaction> (<days>/<block> days)",
        // with commas between the reactions.
        fired += std::string(ManagerStanding::CharacterName(ManagerStanding::CharacterOfRef(f.subject))) +
                 " " + std::to_string(f.subject.index) + " q" + std::to_string(f.question) + " r" +
                 std::to_string(f.reaction) + " (" + std::to_string(f.days) + "/" + std::to_string(f.block) +
                 " days)";
    }
    Line(out, "standing reactions fired", fired.empty() ? "none" : fired);
    Line(out, "script timers active", world.Timers().ActiveCount());
}

// What became of the message posts: the totals, each selector family's
// ids and posts, then one line per message id attempted with its posts and
// its refusals by the selector's code.
std::string PostOutcomeText(const PostOutcomes& counts) {
    // Attempts and posts are shown even when 0; the outcomes that follow appear only if they
    // occurred, which keeps the line of an ordinary message short.
    std::string text =
        "attempts " + std::to_string(counts.attempts) + ", posted " + std::to_string(counts.posted);
    // The refusals are keyed by code, but the count is printed first: three refusals under code 2
    // read "refused 3 (code 2)".
    for (const auto& [code, count] : counts.refusals)
        text += ", refused " + std::to_string(count) + " (code " + std::to_string(code) + ")";
    if (counts.notChosen > 0) text += ", no variant " + std::to_string(counts.notChosen);
    if (counts.filtered > 0) text += ", filtered " + std::to_string(counts.filtered);
    if (counts.inboxFull > 0) text += ", inbox full " + std::to_string(counts.inboxFull);
    if (counts.noSelector > 0) text += ", no selector " + std::to_string(counts.noSelector);
    return text;
}

void MessagePostSection(const GameWorld& world, std::string& out) {
    const MessagePostTally& tally = world.Informer().PostTally();
    PostOutcomes total;
    for (const auto& [id, counts] : tally.ById()) total.Add(counts);
    // Unlike the lines per message, the totals show every outcome, zeros included, and give the
    // refusals as one sum without their codes.
    Line(out, "message posts",
         "attempts " + std::to_string(total.attempts) + ", posted " + std::to_string(total.posted) +
             ", refused " + std::to_string(total.Refused()) + ", no variant " +
             std::to_string(total.notChosen) + ", filtered " + std::to_string(total.filtered) +
             ", inbox full " + std::to_string(total.inboxFull) + ", no selector " +
             std::to_string(total.noSelector));
    const SelectorTable& selectors = world.Informer().Selectors();
    for (SelectorFamily family : kSelectorFamilies) {
        std::int32_t ids = 0, attempted = 0, posting = 0;
        PostOutcomes counts;
        for (std::int32_t id = 0; id < SelectorTable::kSize; ++id) {
            // Ids without a selector belong to no family line. The whole table is walked once per
            // family, so the families come out in the order of kSelectorFamilies.
            if (!selectors.Get(id) || FamilyOfSelector(id) != family) continue;
            ++ids;
            const PostOutcomes of = tally.Of(id);
            // These two count ids, not posts: an id with 5 attempts and 2 posts adds 1 to each of
            // them, while the sums below grow by 5 and 2.
            if (of.attempts > 0) ++attempted;
            if (of.posted > 0) ++posting;
            counts.Add(of);
        }
        Line(out, (std::string("message family ") + SelectorFamilyName(family)).c_str(),
             std::to_string(ids) + " ids, " + std::to_string(attempted) + " attempted, " +
                 std::to_string(posting) + " posted; attempts " + std::to_string(counts.attempts) +
                 ", posted " + std::to_string(counts.posted) + ", refused " +
                 std::to_string(counts.Refused()));
    }
    for (const auto& [id, counts] : tally.ById())
        Line(out, ("message " + std::to_string(id)).c_str(), PostOutcomeText(counts));
}

// The sections in the order they are printed.
constexpr std::array<Section, 20> kSections{
    &DateSection,         &PopulationSection,  &StaffSection,           &MoneySection,
    &ContractSection,     &TransferSection,    &ClubDecisionSection,    &PlayerLifeSection,
    &FixtureSection,      &CompetitionSection, &LeagueSection,          &ManagerReputationSection,
    &ScoutingSection,     &ResultSection,      &StandingsSection,       &ScorerSection,
    &SeasonEventsSection, &UserSection,        &ManagerStandingSection, &MessagePostSection};

}  // namespace

// Prints the stored figures with the same helpers as the live sections, so both read alike. Clubs
// are named from the world as it is now. Without a finished season to show, the text is empty and
// WorldReport adds nothing.
std::string LastSeasonFigures(const GameWorld& world) {
    const SeasonFigures& last = world.Definitions().LastSeason();
    std::string out;
    if (last.results.matches == 0) return out;
    ResultLines(last.results, out);
    CupWinnerLines(world, last.cupWinners, out);
    for (const LeagueForm& form : last.forms) FormLine(world, form, out);
    return out;
}

std::string WorldReport(const GameWorld& world) {
    std::string out;
    // The sections append one after another, so their order in kSections is the order of the text.
    for (Section section : kSections) section(world, out);
    // Until the season's first match the finished season's figures stand.
    if (GatherSeasonResults(world).matches == 0) {
        const std::string figures = LastSeasonFigures(world);
        // Splits the text at its newlines to put the prefix on each line: "draws: 25.0%" becomes
        // "last season draws: 25.0%". As the text ends in a newline, the position reaches its size
        // after the last line and the loop stops; the break covers a last line without one.
        for (std::size_t at = 0; at < figures.size();) {
            const std::size_t end = figures.find('\n', at);
            out += "last season " + figures.substr(at, end - at) + "\n";
            if (end == std::string::npos) break;
            at = end + 1;
        }
    }
    return out;
}

}  // namespace varnok
