/*
 * Builds a text summary of a world, from its date and population to the clubs of each league,
 * without changing the world. WorldReport walks a fixed array of section functions, and each
 * appends its lines to one shared string, so the array order is the print order. The sections pass
 * nothing else to each other; a new one needs only the Section signature and an entry in the
 * array.
 */
#include "world/world_report.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "competitions/competition_definition.h"
#include "competitions/fixture_system.h"
#include "economy/transfer_list.h"
#include "people/club.h"
#include "world/game_world.h"

namespace varnok {

namespace {

using Section = void (*)(const GameWorld& world, std::string& out);

// How many coming fixtures the report lists.
constexpr std::int32_t kNextFixtures = 5;

void Line(std::string& out, const char* name, const std::string& value) {
    out += name;
    out += ": ";
    out += value;
    out += '\n';
}

// Takes 64 bits so that the money total fits; the smaller counts widen to it. A literal 0 also
// lands here, because an integer conversion is preferred to building a std::string from a null
// pointer.
void Line(std::string& out, const char* name, std::int64_t value) {
    Line(out, name, std::to_string(value));
}

void DateSection(const GameWorld& world, std::string& out) {
    Line(out, "date",
         GameClock::FormatDate(GameClock::kLongWithYear, world.Clock().GetMinutes(), nullptr, CurrentCalendarTexts()));
}

void PopulationSection(const GameWorld& world, std::string& out) {
    Line(out, "countries", world.Countries().UsedCount());
    Line(out, "cities", world.Cities().UsedCount());
    Line(out, "stadiums", world.Stadiums().UsedCount());
    Line(out, "clubs", world.Clubs().UsedCount());
    Line(out, "players", world.Players().UsedCount());
    // Coaches, scouts, physios and commercial managers: none exist yet.
    Line(out, "staff", 0);
    Line(out, "managers", world.Managers().UsedCount());
}

void MoneySection(const GameWorld& world, std::string& out) {
    std::int64_t total = 0;
    const ClubTable& clubs = world.Clubs();
    // Starts at 1 because index 0 means no club, and a free slot gives null and adds nothing to
    // the total.
    for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
        if (const Club* club = clubs.GetItem(i)) total += club->m_money;
    }
    Line(out, "club money", total);
    Line(out, "contracts", world.Contracts().Count());
}

void TransferSection(const GameWorld& world, std::string& out) {
    Line(out, "transfer negotiations", world.Transfers().CountUsed());
    Line(out, "completed moves", world.Transfers().CountHistory());
}

// A club's name, or "club <id>" for a club without one.
std::string ClubLabel(const GameWorld& world, std::uint32_t id) {
    const Club* club = world.Clubs().GetItem(static_cast<std::int32_t>(id));
    const char* name = club ? club->GetName() : nullptr;
    // An empty slot and a club with an empty name both take the fallback, so id 37 then prints as
    // "club 37".
    return name && *name ? std::string(name) : "club " + std::to_string(id);
}

// The fixtures held and played, then the next few unplayed ones from today
// in date and list order: "next fixture: <d-m-yyyy> <home> v <away>".
void FixtureSection(const GameWorld& world, std::string& out) {
    const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
    std::int64_t held = 0;
    std::int64_t played = 0;
    for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day; day = day->next) {
        for (const FixtureList::Node* node = day->item->First(); node; node = node->next) {
            ++held;
            played += node->item->IsPlayed() ? 1 : 0;
        }
    }
    Line(out, "fixtures", held);
    Line(out, "fixtures played", played);
    Line(out, "match days", fixtures->DayCount());
    // Cuts the clock back to the start of its day, so that today's match day still counts as
    // coming when the clock is past midnight. With 1,440 minutes to a day, minute 3,000 becomes
    // 2,880.
    const std::uint32_t today = world.Clock().GetMinutes() - world.Clock().GetMinutes() % FixtureSystem::kMinutesPerDay;
    std::int32_t listed = 0;
    // Both loops test the limit, so reaching it inside a day ends the whole walk. Nothing is
    // sorted here: the output order is simply that of the day list and of each day's fixtures.
    for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day && listed < kNextFixtures; day = day->next) {
        // An unplayed fixture from an earlier day is passed over here, though the totals above
        // have counted it as held.
        if (day->item->Minutes() < today) continue;
        for (const FixtureList::Node* node = day->item->First(); node && listed < kNextFixtures; node = node->next) {
            const Fixture& fixture = *node->item;
            if (fixture.IsPlayed()) continue;
            const PackedDate date = day->item->Date();
            Line(out, "next fixture",
                 std::to_string(date.Day()) + "-" + std::to_string(date.Month()) + "-" + std::to_string(date.Year()) +
                     " " + ClubLabel(world, fixture.HomeId()) + " v " + ClubLabel(world, fixture.AwayId()));
            ++listed;
        }
    }
}

// Each league (by its definition index and name) with its clubs in slot order.
void LeagueSection(const GameWorld& world, std::string& out) {
    // The map keeps its keys in ascending order, so clubs with league index 0 are printed first,
    // under "no league". A league without clubs gets no entry and so no line.
    std::map<std::uint16_t, std::vector<const Club*>> leagues;
    const ClubTable& clubs = world.Clubs();
    for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
        if (const Club* club = clubs.GetItem(i)) leagues[club->m_league.index].push_back(club);
    }
    for (const auto& [league, members] : leagues) {
        out += league == 0 ? std::string("no league") : "league " + std::to_string(league);
        // A missing definition or an empty name only leaves the name out; the index, the club
        // count and the members are still printed, as in "league 12 (2 clubs): A, B".
        const CompetitionDefinition* definition = world.Definitions().GetItem(league);
        const char* name = definition ? definition->GetName() : nullptr;
        if (name && *name) out += std::string(" ") + name;
        out += " (" + std::to_string(members.size()) + " clubs):";
        for (std::size_t c = 0; c < members.size(); ++c) {
            out += c == 0 ? " " : ", ";
            out += members[c]->GetName();
        }
        out += '\n';
    }
}

// The sections in the order they are printed.
constexpr std::array<Section, 6> kSections{&DateSection,     &PopulationSection, &MoneySection,
                                           &TransferSection, &FixtureSection,    &LeagueSection};

}  // namespace

std::string WorldReport(const GameWorld& world) {
    std::string out;
    for (Section section : kSections) section(world, out);
    return out;
}

}  // namespace varnok
