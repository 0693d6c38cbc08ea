#include "shell/world_views.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/stable_sort.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/competition_table_row.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "people/club.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/stadium.h"

namespace varnok::shell {
namespace {

using platform::ControlKind;

constexpr std::int32_t kFixtureRoom = 1000;
std::int32_t g_sortColumn = 0;
bool g_sortDirection = false;

std::string NameOf(ObjectRef ref) {
    char name[128] = {};
    refs::GetName(ref, name, sizeof name);
    return name;
}

std::uint32_t PackRef(ObjectRef ref) {
    return static_cast<std::uint32_t>(ref.type) << 24 | ref.index;
}

FixtureSystem* CurrentFixtureSystem() {
    GameWorld* world = CurrentWorld();
    return world ? world->Competitions().GetFixtureSystem() : nullptr;
}

std::string CompetitionName(const Fixture& fixture) {
    const Competition* competition = fixture.GetCompetition();
    const char* name = competition ? competition->GetName() : nullptr;
    return name ? name : "";
}

std::string TypeText(const Fixture& fixture) {
    const Competition* competition = fixture.GetCompetition();
    if (dynamic_cast<const CupCompetition*>(competition)) return "Cup";
    if (dynamic_cast<const LeagueCompetition*>(competition)) return "League";
    if (dynamic_cast<const PoolCompetition*>(competition)) return "Play-Off";
    if (fixture.IsFriendly()) return "Friendly";
    if (fixture.IsReplay()) return "Replay";
    const CompetitionDefinition* definition = fixture.GetDefinition();
    if (definition && definition->IsEuropean()) return "European";
    return "";
}

}  // namespace

ObjectRef RefFromItemData(std::uint32_t data) {
    return ObjectRef(static_cast<std::uint16_t>(data & 0xFFFFu), static_cast<std::uint8_t>(data >> 24));
}

void FillLeagueCombo(platform::Control& combo) {
    combo.items.clear();
    combo.selection = -1;
    GameWorld* world = CurrentWorld();
    if (!world) return;
    const std::int32_t last = world->Competitions().CompetitionCount() - 2;
    for (std::int32_t id = 1; id <= last; ++id) {
        const CompetitionDefinition* definition = world->Definitions().GetItem(id);
        const char* name = definition ? definition->GetName() : nullptr;
        combo.items.push_back({name ? name : "", static_cast<std::uint32_t>(id)});
    }
}

void FillClubCombo(platform::Control& combo, std::int32_t definitionId) {
    combo.items.clear();
    combo.selection = -1;
    GameWorld* world = CurrentWorld();
    Competition* competition = world ? world->Competitions().FindByDefinitionId(definitionId) : nullptr;
    if (!competition) return;
    CompetitionTable& table = competition->GetCurrentTable();
    for (std::int32_t slot = 1; slot <= table.RowCount(); ++slot) {
        const CompetitionTableRow* row = table.RowAt(slot);
        const ObjectRef club = row ? row->Club() : ObjectRef();
        combo.items.push_back({club.IsNull() ? "" : NameOf(club), club.IsNull() ? 0u : PackRef(club)});
    }
}

cFixturesView::cFixturesView(ObjectRef club) : club_(club) {
    // Room for every fixture of a season and more.
    fixtures_.Allocate(kFixtureRoom);
    model_ = platform::DialogModel(kFixturesDialogId, "", 820, 400);
    model_.Add(kFixturesList, ControlKind::kList, "", {8, 8, 804, 352});
    model_.Add(1, ControlKind::kButton, "OK", {732, 368, 80, 24});
}

bool cFixturesView::OnInitDialog() {
    const Club* club = refs::ToClub(club_);
    const Stadium* stadium = club ? refs::ToStadium(club->m_stadium) : nullptr;
    char caption[192];
    std::snprintf(caption, sizeof caption, "%s - %d Capacity", NameOf(club_).c_str(),
                  stadium ? static_cast<int>(stadium->capacity) : 0);
    model_.caption = caption;
    platform::Control& list = *model_.Find(kFixturesList);
    list.columns = {{"Opponent", 100},  {"Date", 100}, {"Comp", 200},   {"Round", 100},
                    {"Home/Away", 100}, {"Type", 100}, {"Result", 100}, {"Attendance", 100}};
    Fill();
    return true;
}

void cFixturesView::Fill() {
    platform::Control& list = *model_.Find(kFixturesList);
    list.rows.clear();
    FixtureSystem* system = CurrentFixtureSystem();
    if (!system) return;
    if (fixtures_.Count() == 0) {
        FixtureFilter filter;
        filter.out = &fixtures_;
        filter.club = club_;
        system->ListFixtures(filter);
    }
    for (const ObjectRef& ref : fixtures_) {
        const Fixture* fixture = system->GetFixture(ref);
        if (!fixture || ref.type != Fixture::kType) continue;
        const PackedDate date = fixture->GetDateTime();
        char text[64];
        platform::ListRow row;
        row.data = PackRef(ref);
        row.cells.push_back(NameOf(fixture->GetOpponent(club_)));
        std::snprintf(text, sizeof text, "%02d/%02d/%d", date.Day(), date.Month(), date.Year());
        row.cells.push_back(text);
        row.cells.push_back(CompetitionName(*fixture));
        const Competition* competition = fixture->GetCompetition();
        const char* round = competition ? Competition::RoundTypeName(competition->RoundType()) : nullptr;
        row.cells.push_back(round ? round : "");
        row.cells.push_back(fixture->HomeRef() == club_ ? "HOME" : "AWAY");
        row.cells.push_back(TypeText(*fixture));
        if (fixture->Attendance() != 0) {
            std::snprintf(text, sizeof text, "%d-%d", fixture->Goals(0), fixture->Goals(1));
            row.cells.push_back(text);
        } else {
            row.cells.push_back("");
        }
        row.cells.push_back(std::to_string(fixture->Attendance()));
        list.rows.push_back(std::move(row));
    }
}

void cFixturesView::Sort() {
    FixtureSystem* system = CurrentFixtureSystem();
    if (!system || fixtures_.Count() < 2) return;
    const ObjectRef club = club_;
    const std::int32_t column = g_sortColumn;
    const bool reverse = g_sortDirection;
    // The key of one fixture for the sort column; names compare as text.
    auto less = [&](const ObjectRef& a, const ObjectRef& b) {
        const Fixture* fa = system->GetFixture(a);
        const Fixture* fb = system->GetFixture(b);
        if (!fa || !fb) return false;
        bool before = false;
        bool after = false;
        switch (column) {
            case 0: {
                const int order =
                    std::strcmp(NameOf(fa->GetOpponent(club)).c_str(), NameOf(fb->GetOpponent(club)).c_str());
                before = order < 0;
                after = order > 0;
                break;
            }
            case 1:
                before = fa->GetDateTime().ToMinutes() < fb->GetDateTime().ToMinutes();
                after = fa->GetDateTime().ToMinutes() > fb->GetDateTime().ToMinutes();
                break;
            case 2:
                before = fa->GetCompetitionRef().index < fb->GetCompetitionRef().index;
                after = fa->GetCompetitionRef().index > fb->GetCompetitionRef().index;
                break;
            case 3: {
                const std::uint32_t ra = fa->GetCompetition() ? fa->GetCompetition()->RoundType() : 0;
                const std::uint32_t rb = fb->GetCompetition() ? fb->GetCompetition()->RoundType() : 0;
                before = ra < rb;
                after = ra > rb;
                break;
            }
            default: {
                const bool ha = fa->HomeRef() == club;
                const bool hb = fb->HomeRef() == club;
                before = ha && !hb;
                after = !ha && hb;
                break;
            }
        }
        return reverse ? after : before;
    };
    StableSort(fixtures_.Data(), static_cast<std::size_t>(fixtures_.Count()), less);
}

void cFixturesView::OnColumnClick(std::int32_t id, std::int32_t column) {
    if (id != kFixturesList) return;
    if (column >= 0 && column <= 4) {
        g_sortColumn = column;
        g_sortDirection = !g_sortDirection;
        Sort();
    }
    Fill();
}

void cFixturesView::OnCommand(std::int32_t id) {
    if (id == 1) EndDialog(1);
}

std::int32_t FixturesSortColumn() {
    return g_sortColumn;
}
bool FixturesSortDirection() {
    return g_sortDirection;
}

}  // namespace varnok::shell
