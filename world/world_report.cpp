#include "world/world_report.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "competitions/competition_definition.h"
#include "economy/transfer_list.h"
#include "people/club.h"
#include "world/game_world.h"

namespace varnok {

namespace {

using Section = void (*)(const GameWorld& world, std::string& out);

void Line(std::string& out, const char* name, const std::string& value) {
    out += name;
    out += ": ";
    out += value;
    out += '\n';
}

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

// Each league (by its definition index and name) with its clubs in slot order.
void LeagueSection(const GameWorld& world, std::string& out) {
    std::map<std::uint16_t, std::vector<const Club*>> leagues;
    const ClubTable& clubs = world.Clubs();
    for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
        if (const Club* club = clubs.GetItem(i)) leagues[club->m_league.index].push_back(club);
    }
    for (const auto& [league, members] : leagues) {
        out += league == 0 ? std::string("no league") : "league " + std::to_string(league);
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
constexpr std::array<Section, 5> kSections{&DateSection, &PopulationSection, &MoneySection, &TransferSection,
                                           &LeagueSection};

}  // namespace

std::string WorldReport(const GameWorld& world) {
    std::string out;
    for (Section section : kSections) section(world, out);
    return out;
}

}  // namespace varnok
