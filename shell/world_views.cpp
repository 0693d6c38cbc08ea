/*
 * Builds the developer dialogs that browse the live world: a club view, a fixtures list, a
 * standings view and a messages editor. Each constructor lays out a dialog model. OnInitDialog
 * then fills the first chooser, picks an entry and calls the same handlers that a user's selection
 * would, so data runs from chooser to dependent chooser to detail fields. List rows and most combo
 * entries carry an object reference packed into 32 bits, which the handlers unpack and resolve
 * against the world again. The sort settings of the fixtures list and the pointer to the open club
 * view are file-wide, not held in the dialogs.
 */
#include "shell/world_views.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/base_system.h"
#include "base/object_types.h"
#include "base/stable_sort.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/competition_table_row.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "inbox/standing/manager_standing.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/injuries.h"
#include "people/injury.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/stadium.h"
#include "world/user_table.h"

namespace varnok::shell {
namespace {

using platform::ControlKind;

constexpr std::int32_t kFixtureRoom = 1000;
// Shared by all fixtures views and kept after one closes, so a newly opened view inherits the last
// column and direction. A new view still shows its fixtures in the order the system listed them
// until a header is clicked.
std::int32_t g_sortColumn = 0;
// Not an owning pointer: the CClubView constructor sets it and the destructor clears it.
CClubView* g_clubView = nullptr;
constexpr std::int32_t kSquadRoom = 100;
// False sorts ascending. A click flips this before it sorts, so the very first click in a session
// gives a descending list.
bool g_sortDirection = false;

// The buffer starts zeroed, so the result is an empty string if GetName writes nothing. Its size
// limits a name to 127 characters.
std::string NameOf(ObjectRef ref) {
    char name[128] = {};
    refs::GetName(ref, name, sizeof name);
    return name;
}

// Puts the type in the top byte and the index in the low 16 bits, leaving bits 16 to 23 clear.
// Type 2 with index 5 becomes 0x02000005. RefFromItemData is the inverse, so the two layouts must
// change together.
std::uint32_t PackRef(ObjectRef ref) {
    return static_cast<std::uint32_t>(ref.type) << 24 | ref.index;
}

FixtureSystem* CurrentFixtureSystem() {
    GameWorld* world = CurrentWorld();
    return world ? world->Competitions().GetFixtureSystem() : nullptr;
}

std::string CompetitionName(const Fixture& fixture) {
    const Competition* competition = fixture.GetCompetition();
    return competition ? competition->GetName() : "";
}

// The class of the competition is tested before the fixture's own flags, so a friendly or replay
// inside a cup reads "Cup". dynamic_cast of a null pointer gives null, so a fixture without a
// competition simply falls through to the flags.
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

// Bits 16 to 23 are ignored. Zero, which FillClubCombo stores for a row without a club, unpacks to
// type 0 and index 0.
ObjectRef RefFromItemData(std::uint32_t data) {
    return ObjectRef(static_cast<std::uint16_t>(data & 0xFFFFu), static_cast<std::uint8_t>(data >> 24));
}

// Leaves nothing selected, even when entries were added; the caller has to choose one and refresh
// whatever depends on it.
void FillLeagueCombo(platform::Control& combo) {
    combo.items.clear();
    combo.selection = -1;
    GameWorld* world = CurrentWorld();
    if (!world) return;
    // With a count of 10 the entries are ids 1 to 8. A count of 2 or less gives an empty combo.
    const std::int32_t last = world->Competitions().CompetitionCount() - 2;
    for (std::int32_t id = 1; id <= last; ++id) {
        const CompetitionDefinition* definition = world->Definitions().GetItem(id);
        // A missing definition still gets a blank entry, because skipping it would break the match
        // between an entry's position and its id.
        combo.items.push_back({definition ? definition->GetName() : "", static_cast<std::uint32_t>(id)});
    }
}

void FillClubCombo(platform::Control& combo, std::int32_t definitionId) {
    combo.items.clear();
    combo.selection = -1;
    GameWorld* world = CurrentWorld();
    Competition* competition = world ? world->Competitions().FindByDefinitionId(definitionId) : nullptr;
    // By now the combo is already empty, so a league that is not running cannot leave the previous
    // league's clubs on show.
    if (!competition) return;
    CompetitionTable& table = competition->GetCurrentTable();
    // Table slots count from 1, so the bound is inclusive.
    for (std::int32_t slot = 1; slot <= table.RowCount(); ++slot) {
        const CompetitionTableRow* row = table.RowAt(slot);
        const ObjectRef club = row ? row->Club() : ObjectRef();
        // An empty row is kept as a blank entry with data 0 so that combo positions still follow
        // table rows.
        combo.items.push_back({club.IsNull() ? "" : NameOf(club), club.IsNull() ? 0u : PackRef(club)});
    }
}

cFixturesView::cFixturesView(ObjectRef club) : club_(club) {
    // Room for every fixture of a season and more.
    fixtures_.Allocate(kFixtureRoom);
    // The caption stays empty here because OnInitDialog composes it from the club and its stadium.
    model_ = platform::DialogModel(kFixturesDialogId, "", 820, 400);
    model_.Add(kFixturesList, ControlKind::kList, "", {8, 8, 804, 352});
    model_.Add(1, ControlKind::kButton, "OK", {732, 368, 80, 24});
}

bool cFixturesView::OnInitDialog() {
    const Club* club = refs::ToClub(club_);
    // Either lookup may fail; the capacity is then printed as 0 and the dialog still opens.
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

// Rebuilds every row from fixtures_ in its current order. This is how a sort becomes visible,
// since Sort reorders only the references.
void cFixturesView::Fill() {
    platform::Control& list = *model_.Find(kFixturesList);
    list.rows.clear();
    FixtureSystem* system = CurrentFixtureSystem();
    if (!system) return;
    // The system is queried only while the list is empty. Asking again on each call would discard
    // the order that Sort has just produced.
    if (fixtures_.Count() == 0) {
        FixtureFilter filter;
        filter.out = &fixtures_;
        filter.club = club_;
        system->ListFixtures(filter);
    }
    for (const ObjectRef& ref : fixtures_) {
        const Fixture* fixture = system->GetFixture(ref);
        // References that do not resolve, or that are of another type, get no row, so row numbers
        // need not match positions in fixtures_. Use the row's packed data to find its fixture.
        if (!fixture || ref.type != Fixture::kType) continue;
        const PackedDate date = fixture->GetDateTime();
        char text[64];
        platform::ListRow row;
        row.data = PackRef(ref);
        // Cells are matched to columns by position, so these pushes must follow the column order
        // set in OnInitDialog, and a missing value must still push an empty cell.
        row.cells.push_back(NameOf(fixture->GetOpponent(club_)));
        std::snprintf(text, sizeof text, "%02d/%02d/%d", date.Day(), date.Month(), date.Year());
        row.cells.push_back(text);
        row.cells.push_back(CompetitionName(*fixture));
        const Competition* competition = fixture->GetCompetition();
        // Both a missing competition and a round type without a name end up as a blank cell.
        const char* round = competition ? Competition::RoundTypeName(competition->RoundType()) : nullptr;
        row.cells.push_back(round ? round : "");
        row.cells.push_back(fixture->HomeRef() == club_ ? "HOME" : "AWAY");
        row.cells.push_back(TypeText(*fixture));
        // Zero attendance is taken to mean there is no result to show. The score stays blank while
        // the Attendance column still prints 0.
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

// Orders fixtures_ in place by the file-wide column and direction. It does not touch the list
// control, so the caller must run Fill afterwards.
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
                // strcmp compares bytes, so capitals sort ahead of lower-case letters whatever the
                // language.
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
                // Orders by the competition's index and not by the name shown in the column, so
                // fixtures of one competition group together but the groups need not be
                // alphabetical.
                before = fa->GetCompetitionRef().index < fb->GetCompetitionRef().index;
                after = fa->GetCompetitionRef().index > fb->GetCompetitionRef().index;
                break;
            case 3: {
                // Sorts by the numeric round type, not its displayed name. A fixture without a
                // competition counts as 0 and so comes first in ascending order.
                const std::uint32_t ra = fa->GetCompetition() ? fa->GetCompetition()->RoundType() : 0;
                const std::uint32_t rb = fb->GetCompetition() ? fb->GetCompetition()->RoundType() : 0;
                before = ra < rb;
                after = ra > rb;
                break;
            }
            // Column 4 is the one that arrives here from OnColumnClick. Home fixtures come before
            // away ones when ascending.
            default: {
                const bool ha = fa->HomeRef() == club;
                const bool hb = fb->HomeRef() == club;
                before = ha && !hb;
                after = !ha && hb;
                break;
            }
        }
        // Descending order uses the opposite comparison, not the negation of "before". Negating
        // would make two equal keys each precede the other, which is no valid ordering for a sort.
        return reverse ? after : before;
    };
    // Stability lets clicks build on each other: sorting by date and then by competition keeps the
    // date order within each competition.
    StableSort(fixtures_.Data(), static_cast<std::size_t>(fixtures_.Count()), less);
}

// The direction flips on every sortable click, even when the column changes. From the initial
// state, clicking Date sets it to true and lists the latest first; clicking Opponent next sets it
// to false and lists names ascending.
void cFixturesView::OnColumnClick(std::int32_t id, std::int32_t column) {
    if (id != kFixturesList) return;
    if (column >= 0 && column <= 4) {
        // Both settings must be stored before Sort, which takes them from the globals and not as
        // arguments.
        g_sortColumn = column;
        g_sortDirection = !g_sortDirection;
        Sort();
    }
    Fill();
}

void cFixturesView::OnCommand(std::int32_t id) {
    if (id == 1) EndDialog(1);
}

namespace {

// One labelled value of the club view: the label's id and text, then the
// value field beside it (id + 100).
struct ClubField {
    std::int32_t id;
    const char* label;
};
// Array order is the order on screen, top to bottom. ShowClub addresses the values by literal id,
// so renumbering an entry here means changing it there too.
constexpr ClubField kClubFields[] = {
    {1025, "Balance:"},
    {1026, "Manager:"},
    {1037, "Rating:"},
    {1027, "Reputation:"},
    {1030, "Initial Reputation:"},
    {1028, "Salary:"},
    {1029, "Job Size:"},
    {1031, "Games Won:"},
    {1032, "Games Lost:"},
    {1033, "Games Drawn:"},
    {1038, "Tries:"},
    {1039, "League Fixture:"},
    {1040, "Non-League Fixture:"},
    {1041, "Av. Attendance:"},
};
// Turns label ids 1025 to 1041 into value ids 1125 to 1141, clear of the view's other controls,
// which end at 1049. New ids must keep the two ranges apart.
constexpr std::int32_t kValueOffset = 100;

// Inserts a separator wherever the number of digits still to come is a multiple of three: 1234567
// has six left before the 2 and three left before the 5, giving 1,234,567 or 1.234.567 by
// language. The sign is added last so that it does not count as a digit.
std::string WithThousands(std::int32_t value) {
    const char separator = Base().Settings().language == 1 ? ',' : '.';
    // The value is widened before it is negated because the lowest 32-bit integer has no positive
    // counterpart in 32 bits.
    std::string digits = std::to_string(value < 0 ? -static_cast<std::int64_t>(value) : value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// A null fixture gives an empty string, so callers can pass a search result on unchecked. Text
// beyond 255 characters is cut off by snprintf.
std::string FixtureLine(const Fixture* fixture, ObjectRef club) {
    if (!fixture) return "";
    const PackedDate date = fixture->GetDateTime();
    char text[256];
    std::snprintf(text, sizeof text, "%s - %s - %d/%d/%d - %s", fixture->HomeRef() == club ? "HOME" : "AWAY",
                  NameOf(fixture->GetOpponent(club)).c_str(), date.Day(), date.Month(), date.Year(),
                  CompetitionName(*fixture).c_str());
    return text;
}

}  // namespace

CClubView::CClubView() {
    // If a second view is constructed while one exists, the newer one becomes the current view.
    g_clubView = this;
    model_ = platform::DialogModel(kClubViewDialogId, "", 560, 420);
    model_.Add(kClubViewLeague, ControlKind::kCombo, "", {8, 8, 260, 20});
    model_.Add(kClubViewClub, ControlKind::kCombo, "", {280, 8, 272, 20});
    model_.Add(kClubViewName, ControlKind::kGroup, "", {8, 36, 272, 340});
    // Fields step down 22 units from 52. The 14 entries end at 338 + 16 = 354, inside the group
    // box, whose lower edge is at 376; one more row would just fit.
    std::int32_t y = 52;
    for (const ClubField& field : kClubFields) {
        model_.Add(field.id, ControlKind::kStatic, field.label, {16, y, 120, 16});
        model_.Add(field.id + kValueOffset, ControlKind::kStatic, "", {140, y, 136, 16});
        y += 22;
    }
    platform::Control& squad = model_.Add(kClubViewSquad, ControlKind::kList, "", {288, 36, 264, 340});
    squad.columns = {{"Type", 50}, {"Name", 100}};
    model_.Add(kClubViewFixtures, ControlKind::kButton, "Fixtures", {288, 388, 80, 24});
    model_.Add(kClubViewHijack, ControlKind::kButton, "Hijack Club", {376, 388, 88, 24});
    model_.Add(1, ControlKind::kButton, "OK", {472, 388, 80, 24});
}

CClubView::~CClubView() {
    // The check keeps an older view from clearing the pointer after a newer one has taken it over.
    if (g_clubView == this) g_clubView = nullptr;
}

CClubView* CClubView::Current() {
    return g_clubView;
}

bool CClubView::OnInitDialog() {
    platform::Control& leagues = *model_.Find(kClubViewLeague);
    FillLeagueCombo(leagues);
    if (!leagues.items.empty()) leagues.selection = 0;
    // Assigning the selection only changes the model, so the handler is called directly to fill
    // the clubs and show the first one.
    OnSelChange(kClubViewLeague);
    return true;
}

// A league change refills the club combo first and then continues to ShowClub; a club change goes
// straight there. The order matters because ShowClub reads the club combo's selection.
void CClubView::OnSelChange(std::int32_t id) {
    if (id == kClubViewLeague) {
        platform::Control& clubs = *model_.Find(kClubViewClub);
        FillClubCombo(clubs, static_cast<std::int32_t>(model_.SelectedData(kClubViewLeague)));
        if (!clubs.items.empty()) clubs.selection = 0;
    }
    ShowClub();
}

ObjectRef CClubView::SelectedClub() const {
    return RefFromItemData(model_.SelectedData(kClubViewClub));
}

// Redraws the details from the two combo selections. The value fields and squad rows are blanked
// first, so a value skipped further down shows as empty and not as the previous club's.
void CClubView::ShowClub() {
    for (const ClubField& field : kClubFields) model_.SetText(field.id + kValueOffset, "");
    platform::Control& squad = *model_.Find(kClubViewSquad);
    squad.rows.clear();
    const ObjectRef ref = SelectedClub();
    Club* club = refs::ToClub(ref);
    if (!club) return;
    const platform::Control& leagues = *model_.Find(kClubViewLeague);
    const std::string league =
        leagues.selection >= 0 ? leagues.items[static_cast<std::size_t>(leagues.selection)].text : "";
    model_.caption = league + " - " + NameOf(ref);
    model_.SetText(kClubViewName, NameOf(ref));
    model_.SetText(1041 + kValueOffset, std::to_string(club->AverageAttendance()));

    // A non-null fixture system also proves that there is a world, which is why CurrentWorld() is
    // used below without its own check.
    if (FixtureSystem* system = CurrentFixtureSystem()) {
        const Competition* league = CurrentWorld()->Competitions().FindByDefinitionId(
            static_cast<std::int32_t>(model_.SelectedData(kClubViewLeague)));
        const ObjectRef leagueRef = league ? league->GetRef() : ObjectRef();
        // The first search passes the selected league's running competition and the second an
        // empty reference.
        const Fixture* next = system->FindNextFixture(ref, leagueRef, 0, 0);
        const Fixture* other = system->FindNextFixture(ref, ObjectRef(), 0, 0);
        model_.SetText(1039 + kValueOffset, FixtureLine(next, ref));
        // When both searches find the same fixture it is shown once, on the league line, and this
        // field stays blank.
        model_.SetText(1040 + kValueOffset, other != next ? FixtureLine(other, ref) : "");
    }

    ClubRoster* roster = club->GetRoster();
    Manager* manager = nullptr;
    // For a human-managed club the manager comes from the logged-in user, not the roster, so it
    // can be shown even when the club has no roster.
    if (club->IsHumanManaged()) {
        manager = refs::ToUser(GetLoggedUser().userRef);
    } else if (roster) {
        manager = refs::ToManager(roster->GetManager());
    }
    if (manager) {
        // The balance is filled in only for a human-managed club; for others the field keeps the
        // blank set at the top.
        if (club->IsHumanManaged()) model_.SetText(1025 + kValueOffset, WithThousands(club->m_money));
        model_.SetText(1026 + kValueOffset,
                       std::string(manager->GetFirstName()) + " " + manager->GetSurname());
        model_.SetText(1027 + kValueOffset, std::to_string(manager->GetReputation()));
        model_.SetText(1037 + kValueOffset, std::to_string(refs::GetRating(manager->GetRef())));
        model_.SetText(1030 + kValueOffset, std::to_string(manager->reputationBaseline));
        model_.SetText(1028 + kValueOffset, std::to_string(manager->salary));
        model_.SetText(1029 + kValueOffset, std::to_string(manager->expectation));
        model_.SetText(1031 + kValueOffset, std::to_string(manager->wins));
        model_.SetText(1032 + kValueOffset, std::to_string(manager->losses));
        model_.SetText(1033 + kValueOffset, std::to_string(manager->draws));
    } else {
        model_.SetText(1026 + kValueOffset, "NO MANAGER");
    }

    // Comes after the manager fields because only the squad list depends on the roster.
    if (!roster) return;
    RefList players;
    players.Allocate(kSquadRoom);
    roster->ListSquadPlayers(&players);
    for (const ObjectRef& player : players) {
        const char* type = refs::GetTypeName(player);
        // The packed reference is what OnListDoubleClick uses to find the player again.
        squad.rows.push_back({{type ? type : "", NameOf(player)}, PackRef(player)});
    }
}

void CClubView::OnCommand(std::int32_t id) {
    if (id == 1) {
        EndDialog(1);
    } else if (id == kClubViewFixtures) {
        if (!SelectedClub().IsNull()) {
            // The fixtures view lives on the stack and keeps its own copy of the club reference,
            // so it depends on nothing in this dialog while it is shown modally.
            cFixturesView fixtures(SelectedClub());
            platform::DoModal(fixtures);
        }
    } else if (id == kClubViewHijack) {
        const ObjectRef club = SelectedClub();
        // The move needs a user manager who already has a club, and a target club. Otherwise the
        // button just redraws.
        if (CurrentUserManager() && !CurrentUserManager()->GetClubRef().IsNull() && !club.IsNull())
            GetLoggedUser().MoveToClub(club);
        // Needed because the move can change who manages the displayed club and whether its
        // balance is shown.
        ShowClub();
    }
}

// Changes the world: the player in the row is given an injury of kind 2. A row outside the list,
// or a reference that is not a player, is ignored.
void CClubView::OnListDoubleClick(std::int32_t id, std::int32_t row) {
    const platform::Control& squad = *model_.Find(kClubViewSquad);
    if (id != kClubViewSquad || row < 0 || row >= static_cast<std::int32_t>(squad.rows.size())) return;
    Player* player = refs::ToPlayer(RefFromItemData(squad.rows[static_cast<std::size_t>(row)].data));
    if (!player) return;
    Injury injury;
    // Clear must run first, since it would wipe the kind and duration if called later; SetInjury
    // comes last, once the record is filled in.
    injury.Clear();
    injury.kind = 2;
    injury.DrawDuration(SelectedClub());
    SetInjury(*player, injury);
}

cMessagesEditor::cMessagesEditor() {
    model_ = platform::DialogModel(139, "Messages Editor", 480, 320);
    model_.Add(-1, ControlKind::kStatic, "Groups:", {8, 8, 60, 18});
    model_.Add(1000, ControlKind::kCombo, "", {72, 8, 200, 20});
    model_.Add(1001, ControlKind::kEdit, "", {8, 36, 264, 20});
    model_.Add(1002, ControlKind::kButton, "Find", {280, 36, 60, 22});
    model_.Add(1003, ControlKind::kButton, "Add", {344, 36, 60, 22});
    model_.Add(1004, ControlKind::kButton, "Delete", {408, 36, 64, 22});
    model_.Add(1005, ControlKind::kList, "", {8, 64, 228, 220});
    model_.Add(1006, ControlKind::kList, "", {244, 64, 228, 220});
    model_.Add(1, ControlKind::kButton, "OK", {392, 290, 80, 24});
}

void cMessagesEditor::OnCommand(std::int32_t id) {
    if (id == 1) EndDialog(1);
}

namespace {

// In this and the following title tables, the position is also the question number that
// FillOpinions asks for: the first title labels question 0. Reordering or inserting titles would
// put the wrong heading over a number.
const std::vector<const char*> kPlayerColumns = {"Contract Length",
                                                 "Overall Performance",
                                                 "Bigger Club Thoughts",
                                                 "Happiness with First Team Coach",
                                                 "Happiness with Goalkeeping Coach",
                                                 "Respect for Manager",
                                                 "Happiness with Physio",
                                                 "League Performance",
                                                 "Contract Salary",
                                                 "Happiness with Selection Policy"};
const std::vector<const char*> kChairmanColumns = {"Overall User Performance",
                                                   "Respect for First Team Coach",
                                                   "Financial Situation",
                                                   "League performance",
                                                   "Willingness to pump money into the club",
                                                   "Willingness to Improve Stadium"};
const std::vector<const char*> kScoutColumns = {"Happiness with Contract Length",
                                                "Happiness with Contract Salary", "General Happiness"};
const std::vector<const char*> kPhysioColumns = {"Happiness with Contract Length",
                                                 "Happiness with Contract Salary",
                                                 "Happiness with Medical Centre", "General Happiness"};
const std::vector<const char*> kCommercialColumns = {
    "Happiness with Contract Length", "Happiness with Contract Salary", "Happiness with Club Shop",
    "General Happiness", "Chance of success profits"};
const std::vector<const char*> kFirstTeamCoachColumns = {"Hapiness with Contract Length",
                                                         "Happiness with contract salary",
                                                         "Squad too old",
                                                         "Squad too young",
                                                         "Happiness with the training centre",
                                                         "General Happiness",
                                                         "Happiness with Foreign players in the squad",
                                                         "Happines with Morale",
                                                         "Happiness with Trainign Schedule"};
const std::vector<const char*> kYouthCoachColumns = {"Happiness with Contract Length",
                                                     "Happiness with Contract Salary",
                                                     "Happiness with Training Centre", "General Happiness"};
const std::vector<const char*> kKeeperCoachColumns = {"Happiness with contract length",
                                                      "Happiness with Contract Salary",
                                                      "Happiness with Training Centre", "General Happiness"};
const std::vector<const char*> kFitnessCoachColumns = {"Happiness with Contract length",
                                                       "Happiness with Contract Salary",
                                                       "Happiness with Training Centre", "General Happiness"};
// ColumnsFor returns by reference, so "no table" needs an object that outlives the call.
// FillOpinions treats an empty table as nothing to show.
const std::vector<const char*> kNoColumns;

// OnInitDialog numbers these from 1, and the switch in FillNames relies on those numbers:
// "Chairman" at position 2 is case 3, and "Youth Coach" at position 13 is case 14. Add new kinds
// at the end or renumber the cases.
const char* const kCharacterKinds[] = {
    "User Club",          "User",       "Chairman", "First Team Coach",  "Goalkeeping Coach", "Fitness Coach",
    "Commercial Manager", "Physio",     "Scout",    "Background Player", "Supporters",        "Secretary",
    "Background Club",    "Youth Coach"};

ClubRoster* UserRoster() {
    // The world is checked before the user manager is asked for, so this returns null at whichever
    // step is missing.
    UserManager* user = CurrentWorld() ? CurrentUserManager() : nullptr;
    Club* club = user ? refs::ToClub(user->GetClubRef()) : nullptr;
    return club ? club->GetRoster() : nullptr;
}

// One row of opinions of `person` into a list with the given titles.
void FillOpinions(platform::Control& list, ObjectRef person, const std::vector<const char*>& titles) {
    // Columns are rebuilt as well as rows, because different kinds of person have different
    // questions. Clearing comes before the early return so that an unsupported person leaves an
    // empty list.
    list.columns.clear();
    list.rows.clear();
    GameWorld* world = CurrentWorld();
    if (!world || titles.empty()) return;
    platform::ListRow row;
    row.data = PackRef(person);
    for (std::size_t n = 0; n < titles.size(); ++n) {
        list.columns.push_back({titles[n], 30});
        char text[32];
        // Shows the opinion rounded to a whole number, so 62.7 appears as 63.
        std::snprintf(
            text, sizeof text, "%0.0f",
            static_cast<double>(world->Standing().GetQuestionOpinion(person, static_cast<std::int32_t>(n))));
        row.cells.push_back(text);
    }
    list.rows.push_back(std::move(row));
}

void AddPerson(platform::Control& combo, ObjectRef ref) {
    // Null references are dropped, so these combos have no blank entries, unlike the club combo.
    if (!ref.IsNull()) combo.items.push_back({NameOf(ref), PackRef(ref)});
}

}  // namespace

// Every branch returns a table with static lifetime, so the reference stays valid after the call.
// Coaches share one object type and need a second choice by role.
const std::vector<const char*>& cDlg_ShowStandings::ColumnsFor(ObjectRef person) {
    switch (person.type) {
        case ObjectType::kPlayer:
            return kPlayerColumns;
        case ObjectType::kChairman:
            return kChairmanColumns;
        case ObjectType::kScout:
            return kScoutColumns;
        case ObjectType::kPhysio:
            return kPhysioColumns;
        case ObjectType::kCommercialManager:
            return kCommercialColumns;
        case ObjectType::kCoach: {
            const Coach* coach = refs::ToCoach(person);
            // A coach that does not resolve is switched on as -1, which avoids reading the role
            // through a null pointer.
            switch (coach ? coach->role : -1) {
                case Coach::kFirstTeam:
                    return kFirstTeamCoachColumns;
                case Coach::kYouth:
                    return kYouthCoachColumns;
                case Coach::kGoalkeeping:
                    return kKeeperCoachColumns;
                case Coach::kFitness:
                    return kFitnessCoachColumns;
                default:
                    return kNoColumns;
            }
        }
        default:
            return kNoColumns;
    }
}

cDlg_ShowStandings::cDlg_ShowStandings() {
    model_ = platform::DialogModel(kStandingsDialogId, "Standings", 640, 420);
    model_.Add(kStandingsPlayers, ControlKind::kCombo, "", {8, 8, 300, 20});
    // Add returns the new control, which lets the read-only flag be set in the same statement.
    model_.Add(kStandingsAvailability, ControlKind::kEdit, "", {316, 8, 60, 20}).readOnly = true;
    model_.Add(kStandingsPlayerList, ControlKind::kList, "", {8, 36, 624, 80});
    model_.Add(kStandingsToggle1, ControlKind::kButton, "Toggle Column Size", {8, 120, 140, 22});
    model_.Add(kStandingsKinds, ControlKind::kCombo, "", {8, 150, 200, 20});
    model_.Add(kStandingsNames, ControlKind::kCombo, "", {216, 150, 260, 20});
    model_.Add(kStandingsPersonList, ControlKind::kList, "", {8, 178, 624, 80});
    model_.Add(kStandingsToggle2, ControlKind::kButton, "Toggle Column Size", {8, 262, 140, 22});
    model_.Add(kStandingsLeague, ControlKind::kCombo, "", {8, 296, 260, 20});
    model_.Add(kStandingsClub, ControlKind::kCombo, "", {276, 296, 260, 20});
    model_.Add(-1, ControlKind::kStatic, "Manager Reputation", {8, 324, 140, 18});
    model_.Add(kStandingsReputation, ControlKind::kEdit, "", {152, 324, 120, 20}).readOnly = true;
    model_.Add(1, ControlKind::kButton, "OK", {552, 390, 80, 24});
}

// Sets up three independent sections in turn: players, staff by kind, and club managers. In each,
// the selection must be set before the refresh call, which reads it back from the model.
bool cDlg_ShowStandings::OnInitDialog() {
    platform::Control& players = *model_.Find(kStandingsPlayers);
    players.items.clear();
    if (ClubRoster* roster = UserRoster()) {
        RefList squad;
        squad.Allocate(50);
        roster->ListSquadPlayers(&squad);
        for (const ObjectRef& ref : squad) AddPerson(players, ref);
    }
    players.selection = players.items.empty() ? -1 : 0;
    ShowPlayer();

    platform::Control& kinds = *model_.Find(kStandingsKinds);
    kinds.items.clear();
    std::uint32_t data = 1;
    for (const char* kind : kCharacterKinds) kinds.items.push_back({kind, data++});
    kinds.selection = 0;
    FillNames();

    platform::Control& leagues = *model_.Find(kStandingsLeague);
    FillLeagueCombo(leagues);
    leagues.selection = leagues.items.empty() ? -1 : 0;
    OnSelChange(kStandingsLeague);
    return true;
}

void cDlg_ShowStandings::ShowPlayer() {
    platform::Control& list = *model_.Find(kStandingsPlayerList);
    list.columns.clear();
    list.rows.clear();
    const ObjectRef ref = RefFromItemData(model_.SelectedData(kStandingsPlayers));
    // The type is tested before resolving, so the zero type of an empty selection is not looked up
    // as a player.
    const Player* player = ref.type == ObjectType::kPlayer ? refs::ToPlayer(ref) : nullptr;
    if (!player) return;
    model_.SetText(kStandingsAvailability, std::to_string(PlayingTimePercent(*player)));
    FillOpinions(list, ref, kPlayerColumns);
}

// Lists the people of the chosen kind at the user's own club, selects the first and continues to
// ShowPerson. Kinds without a case below produce an empty combo.
void cDlg_ShowStandings::FillNames() {
    platform::Control& names = *model_.Find(kStandingsNames);
    names.items.clear();
    ClubRoster* roster = UserRoster();
    UserManager* user = CurrentWorld() ? CurrentUserManager() : nullptr;
    if (roster && user) {
        auto coach = [&](std::int32_t role) {
            if (const Coach* c = roster->GetCoachOfRole(role)) AddPerson(names, c->GetRef());
        };
        switch (model_.SelectedData(kStandingsKinds)) {
            case 3:
                // The chairman's reference is built, not looked up: it takes the club's index with
                // the chairman type. Club 12 therefore gives chairman 12, which relies on both
                // using the same numbering.
                AddPerson(names, ObjectRef(user->GetClubRef().index, ObjectType::kChairman));
                break;
            case 4:
                coach(Coach::kFirstTeam);
                break;
            case 5:
                coach(Coach::kGoalkeeping);
                break;
            case 6:
                coach(Coach::kFitness);
                break;
            case 14:
                coach(Coach::kYouth);
                break;
            case 7:
                if (const CommercialManager* c = roster->GetCommercialManager())
                    AddPerson(names, c->GetRef());
                break;
            case 8:
                if (const Physio* p = roster->GetPhysio()) AddPerson(names, p->GetRef());
                break;
            case 9:
                // A club may have several scouts, so the whole roster is searched instead of
                // asking for a single post holder.
                for (const ObjectRef& member : roster->Members()) {
                    if (member.type == ObjectType::kScout) AddPerson(names, member);
                }
                break;
            default:
                break;
        }
    }
    // With no names the selection becomes -1, and ShowPerson then only clears the list of the
    // person shown before.
    names.selection = names.items.empty() ? -1 : 0;
    ShowPerson();
}

void cDlg_ShowStandings::ShowPerson() {
    platform::Control& list = *model_.Find(kStandingsPersonList);
    list.columns.clear();
    list.rows.clear();
    if (model_.Find(kStandingsNames)->selection < 0) return;
    const ObjectRef person = RefFromItemData(model_.SelectedData(kStandingsNames));
    FillOpinions(list, person, ColumnsFor(person));
}

// Follows club, roster, manager reference and person; a gap at any step leads to "No Manager".
// Unlike CClubView::ShowClub, it reads the roster for human-managed clubs too.
void cDlg_ShowStandings::ShowClubManager() {
    const ObjectRef club = RefFromItemData(model_.SelectedData(kStandingsClub));
    const Club* record = refs::ToClub(club);
    const ClubRoster* roster = record ? record->GetRoster() : nullptr;
    const ObjectRef manager = roster ? roster->GetManager() : ObjectRef();
    const Person* person = IsManagerType(manager.type) ? refs::ToPerson(manager) : nullptr;
    // The cast accepts a null person and returns null, so no separate check is needed.
    const Manager* boss = dynamic_cast<const Manager*>(person);
    model_.SetText(kStandingsReputation, boss ? std::to_string(boss->GetReputation()) : "No Manager");
}

void cDlg_ShowStandings::OnSelChange(std::int32_t id) {
    switch (id) {
        case kStandingsPlayers:
            ShowPlayer();
            break;
        case kStandingsKinds:
            FillNames();
            break;
        case kStandingsNames:
            ShowPerson();
            break;
        // A new league refills the clubs, selects the first and shows its manager directly, since
        // setting the selection in the model does not run this handler.
        case kStandingsLeague: {
            platform::Control& clubs = *model_.Find(kStandingsClub);
            FillClubCombo(clubs, static_cast<std::int32_t>(model_.SelectedData(kStandingsLeague)));
            clubs.selection = clubs.items.empty() ? -1 : 0;
            ShowClubManager();
            break;
        }
        case kStandingsClub:
            ShowClubManager();
            break;
        default:
            break;
    }
}

void cDlg_ShowStandings::OnCommand(std::int32_t id) {
    if (id == 1) {
        EndDialog(1);
        return;
    }
    if (id != kStandingsToggle1 && id != kStandingsToggle2) return;
    platform::Control& list =
        *model_.Find(id == kStandingsToggle1 ? kStandingsPlayerList : kStandingsPersonList);
    // Guards the read of the first column below: the list has no columns when no person is shown.
    if (list.columns.empty()) return;
    // The first column decides for all of them. Columns start at 30, so the first press gives 200
    // and the next 30 again. FillOpinions recreates the columns, so choosing another person also
    // returns them to 30.
    const std::int32_t width = list.columns[0].width <= 100 ? 200 : 30;
    for (platform::ListColumn& column : list.columns) column.width = width;
}

}  // namespace varnok::shell
