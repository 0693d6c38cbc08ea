#include "frontend/pre_match_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/object_types.h"
#include "base/output_hooks.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/field_text.h"
#include "frontend/match_day.h"
#include "frontend/menu_callbacks.h"
#include "frontend/page_callback_codes.h"
#include "match/live/live_match.h"
#include "match/live/match_ball.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/match_vector.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_shirt.h"
#include "people/playing_position.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "ui/elements/element.h"
#include "ui/elements/text.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/event.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_clock.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_system.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

// Events of the first home row that the scene starts to switch the fade.
constexpr std::int32_t kHomeInEvent = ui::kTriggerUser3;
constexpr std::int32_t kAwayInEvent = ui::kTriggerUser12;
constexpr float kDepth = -0.1f;
// A text's justifications.
constexpr std::int32_t kCentred = 1;
constexpr std::int32_t kRightAligned = 2;

constexpr const char* kSideNames[2] = {"home", "away"};
constexpr const char* kPitchNames[2] = {"MNU_SMALLPITCH_HOME", "MNU_SMALLPITCH_AWAY"};
constexpr const char* kPanelNames[2] = {"HOME_PLAYERS", "AWAY_PLAYERS"};
constexpr const char* kBenchNames[2] = {"HomeSubstitutes", "AwaySubstitutes"};
// The texts naming the page's fixture: both clubs, the competition and the
// kick-off date.
constexpr const char* kFixtureTexts[] = {"HomeClubName", "AwayClubName", "CompetitionName", "KickOffDate"};
// The language texts of the substitutes' line and of a day without a match.
constexpr std::int32_t kSubstitutesString = 998;
constexpr std::int32_t kNoMatchString = 999;
constexpr std::int32_t kNextMatchString = 1000;

ui::Colour4 GroupColour(std::int32_t positionCode, std::uint8_t alpha) {
    const PositionColour c = GroupColourOf(PositionGroup(positionCode));
    return ui::Colour4{c.red, c.green, c.blue, alpha};
}

// The colour with the alpha changed, on all four vertices.
void SetColour(ui::cUI_Element* e, ui::Colour4 colour) {
    if (e) e->SetAllVertexColours(colour);
}

void SetLocal(ui::cUI_Element* e, float x, float y) {
    if (e) e->SetPosition({x, y, kDepth});
}

Fixture* PageFixture() {
    return refs::ToFixture(PreMatch.fixture);
}

// The side of the fixture's club in the live match when the live match
// plays this fixture.
MatchSide* LiveSide(const Fixture& fixture, std::int32_t side) {
    GameWorld* world = CurrentWorld();
    if (!world) return nullptr;
    LiveMatch& live = world->GetLiveMatch();
    if (live.GetFixture() != &fixture) return nullptr;
    return side == 0 ? &live.Home() : &live.Away();
}

// The tactic a side's manager chose: a user's own tactic, a computer
// manager's from the world's table; null without a manager.
const Tactic* ManagerTactic(const Club& club) {
    GameWorld* world = CurrentWorld();
    const ObjectRef ref = club.GetRoster() ? club.GetRoster()->GetManager() : ObjectRef{};
    if (!world || ref.IsNull()) return nullptr;
    if (ref.type == ObjectType::kUserManager) {
        UserManager* user = refs::ToUser(ref);
        return user ? user->PreferredTactic() : nullptr;
    }
    const Manager* manager = refs::ToManager(ref);
    return manager ? world->Tactics().GetTactic(manager->preferredTactic.index) : nullptr;
}

// The standard tactic of a side's layout: the formation and style of its
// manager's tactic (or of the side's own tactic without a manager), as the
// world's tactic of that formation and style, else style 0 of the
// formation; 0 when neither exists.
std::int32_t LayoutTactic(const Fixture& fixture, std::int32_t side) {
    GameWorld* world = CurrentWorld();
    const Club* club = side == 0 ? fixture.GetHomeClub() : fixture.GetAwayClub();
    if (!world || !club) return 0;
    const Tactic* tactic = ManagerTactic(*club);
    if (!tactic) {
        if (const MatchSide* matchSide = LiveSide(fixture, side)) tactic = matchSide->GetTactic();
    }
    if (!tactic) return 0;
    const std::int32_t formation = tactic->FormationType();
    std::int32_t number = GetTacticIndex(formation, tactic->StyleVariant());
    if (number <= 0) number = GetTacticIndex(formation, 0);
    return number > 0 ? number : 0;
}

PitchCell SlotCell(std::int32_t tactic, std::int32_t slot, bool mirror) {
    PitchCell cell;
    GetFormationSlotPosition(ObjectRef(static_cast<std::uint16_t>(tactic), ObjectType::kTactic), slot, mirror,
                             &cell);
    return cell;
}

std::int32_t SlotPosition(std::int32_t tactic, std::int32_t slot) {
    GameWorld* world = CurrentWorld();
    const Tactic* t = world ? world->Tactics().GetTactic(tactic) : nullptr;
    return t ? t->slots[static_cast<std::size_t>(slot)].position : 0;
}

void SmallPitchLayout(const Fixture& fixture) {
    for (std::int32_t side = 0; side < 2; ++side) {
        const std::int32_t tactic = LayoutTactic(fixture, side);
        const ui::cUI_Element* pitch = PreMatch.pitches[static_cast<std::size_t>(side)];
        if (tactic == 0) {
            // No formation to show: no dot stands anywhere.
            for (ui::cUI_Element* dot : PreMatch.dots[static_cast<std::size_t>(side)])
                if (dot) dot->SetShown(false);
            continue;
        }
        for (std::int32_t j = 0; j < PreMatchState::kSlots; ++j) {
            ui::cUI_Element* dot = PreMatch.dots[static_cast<std::size_t>(side)][static_cast<std::size_t>(j)];
            SetColour(dot, GroupColour(SlotPosition(tactic, j), 255));
            if (!pitch) continue;
            const PitchCell cell = SlotCell(tactic, j, false);
            // A slot its formation gives no place has no dot (it would
            // stand off the pitch, on the club's name below it).
            if (dot) dot->SetShown(cell.IsValidCoarse());
            if (!cell.IsValidCoarse()) continue;
            const float x =
                static_cast<float>(cell.column) * (1.0f / 11.0f) * pitch->GetScaledWidth() - 60.0f;
            const float y =
                static_cast<float>(16 - cell.row) * (1.0f / 17.0f) * pitch->GetScaledHeight() - 95.0f;
            // The dot stands wholly on its pitch, an edge column's or row's
            // as well.
            const float halfX = dot ? (pitch->GetScaledWidth() - dot->GetScaledWidth()) / 2.0f : 0.0f;
            const float halfY = dot ? (pitch->GetScaledHeight() - dot->GetScaledHeight()) / 2.0f : 0.0f;
            SetLocal(dot, static_cast<float>(static_cast<std::int32_t>(std::clamp(x, -halfX, halfX))),
                     static_cast<float>(static_cast<std::int32_t>(std::clamp(y, -halfY, halfY))));
        }
    }
}

// The sheet a side will field at kick-off, made on a copy of its club's
// sheet, which stays as it is until then: a user's side his own tactic's
// eleven and substitutes, as TACTICS shows them and PLAY checks them; a
// computer-run side picked afresh, so a player who left since its last
// match leaves no gap. False without a club or a sheet.
bool KickOffSheet(const Fixture& fixture, std::int32_t side, TeamSheet* out) {
    const Club* club = side == 0 ? fixture.GetHomeClub() : fixture.GetAwayClub();
    if (!club || !club->GetTeamSheet()) return false;
    *out = *club->GetTeamSheet();
    SelectKickOffSheet(*club, fixture.GetDefinitionRef(), *out);
    return true;
}

// The player of a side's line-up place: 0..10 the eleven, then the
// substitutes; the live match's once it plays this fixture, before it the
// kick-off sheet's, else (a club without a sheet) the manager's tactic.
const Player* SheetPlayer(const Fixture& fixture, std::int32_t side, const MatchSide* live,
                          const TeamSheet* sheet, std::int32_t j) {
    if (live) return refs::ToPlayer(live->Player(j).player);
    const auto at = static_cast<std::size_t>(j);
    const bool starter = j < PreMatchState::kSlots;
    const std::size_t bench = starter ? 0 : at - PreMatchState::kSlots;
    if (sheet) return refs::ToPlayer(starter ? sheet->starters[at].player : sheet->substitutes[bench].player);
    const Club* club = side == 0 ? fixture.GetHomeClub() : fixture.GetAwayClub();
    const Tactic* tactic = club ? ManagerTactic(*club) : nullptr;
    if (!tactic) return nullptr;
    return refs::ToPlayer(starter ? tactic->slots[at].player : tactic->substitutes[bench]);
}

// A box around an element's position: left, top, right, bottom.
struct Extent {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// Where a text's ink runs across its box, left and right of the box's
// middle: its font's width of the text, placed by the text's
// justification (a name wider than its box runs past the box's edge).
std::pair<float, float> InkAcross(const ui::cUI_Element& e, float halfWidth) {
    const auto* text = dynamic_cast<const ui::cUI_Text*>(&e);
    const ui::cUI_Font* font = text ? text->Font() : nullptr;
    if (!font || !text->GetText()) return {-halfWidth, halfWidth};
    const float ink = font->GetStringWidth(text->GetText()) * e.GetWorldScale(false).x;
    if (text->Justification() == kCentred) return {-ink / 2.0f, ink / 2.0f};
    if (text->Justification() == kRightAligned) return {halfWidth - ink, halfWidth};
    return {-halfWidth, -halfWidth + ink};
}

// What a row covers around its own position: its box and, of its name and
// number where they hang on it, their ink (`inkOnly`: what another row may
// not touch) or their boxes and ink together (what must stay inside the
// panel; a long name's ink runs past its box).
Extent RowExtent(const PreMatchRow& row, bool inkOnly) {
    Extent out;
    bool any = false;
    auto add = [&](const ui::cUI_Element* e, bool child) {
        if (!e || (child && e->GetParent() != row.row)) return;
        const float cx = child ? e->GetPosition().x : 0.0f;
        const float cy = child ? e->GetPosition().y : 0.0f;
        const float w = e->GetScaledWidth() / 2.0f;
        const float h = e->GetScaledHeight() / 2.0f;
        auto [left, right] = child ? InkAcross(*e, w) : std::pair<float, float>{-w, w};
        if (!inkOnly) {
            left = std::min(left, -w);
            right = std::max(right, w);
        }
        const Extent box{cx + left, cy - h, cx + right, cy + h};
        if (!any) out = box;
        out = {std::min(out.left, box.left), std::min(out.top, box.top), std::max(out.right, box.right),
               std::max(out.bottom, box.bottom)};
        any = true;
    };
    add(row.row, false);
    add(row.name, true);
    add(row.number, true);
    return out;
}

// A row's place on its panel, in whole units.
struct RowPlace {
    std::int32_t x = 0, y = 0;
};

// v moved into low..high (low where the range is empty).
std::int32_t Within(std::int32_t v, std::int32_t low, std::int32_t high) {
    return std::max(low, std::min(v, high));
}

// The rows a side lays out: each row's element, what it covers around its
// own position (`ink`: what another row may not touch; `room`: what must
// stay inside the panel), the range of positions that keeps `room` inside
// the panel, and the place its formation gives it (held inside that range).
struct RowToPlace {
    const PreMatchRow* row = nullptr;
    Extent ink, room;
    RowPlace low, high, wanted;
};

Extent At(const Extent& e, RowPlace p) {
    const auto x = static_cast<float>(p.x);
    const auto y = static_cast<float>(p.y);
    return Extent{x + e.left, y + e.top, x + e.right, y + e.bottom};
}

// Rows kept this far apart, so that no two rows' ink meets: one above
// another as lines of text, one beside another (on the same lines) twice
// as far as a row's name stands from its own number box, so that a name
// is never read as the next row's.
constexpr float kRowGap = 1.0f;
constexpr float kRowGapAcross = 6.0f;

// Places the side's rows one at a time, slot order, each at the free place
// nearest its formation place (a move across the panel's depth costs twice
// a move along it). The free places are found exactly: a row that cannot
// stand at its own place stands against an edge of a row placed before it
// or of the panel, so those edges are the only places to try. False when a
// row finds no free place at all.
bool PlaceNearest(const std::vector<RowToPlace>& rows, std::vector<RowPlace>& out) {
    std::vector<Extent> placed;
    for (const RowToPlace& r : rows) {
        std::vector<std::int32_t> xs = {r.wanted.x, r.low.x, r.high.x};
        std::vector<std::int32_t> ys = {r.wanted.y, r.low.y, r.high.y};
        for (const Extent& p : placed) {
            xs.push_back(static_cast<std::int32_t>(std::floor(p.left - kRowGapAcross - r.ink.right)));
            xs.push_back(static_cast<std::int32_t>(std::ceil(p.right + kRowGapAcross - r.ink.left)));
            ys.push_back(static_cast<std::int32_t>(std::floor(p.top - kRowGap - r.ink.bottom)));
            ys.push_back(static_cast<std::int32_t>(std::ceil(p.bottom + kRowGap - r.ink.top)));
        }
        bool found = false;
        RowPlace best;
        std::int64_t bestCost = 0;
        for (const std::int32_t x : xs) {
            if (x < r.low.x || x > r.high.x) continue;
            for (const std::int32_t y : ys) {
                if (y < r.low.y || y > r.high.y) continue;
                const Extent e = At(r.ink, {x, y});
                const bool free = std::none_of(placed.begin(), placed.end(), [&](const Extent& p) {
                    return e.left < p.right + kRowGapAcross && p.left < e.right + kRowGapAcross &&
                           e.top < p.bottom + kRowGap && p.top < e.bottom + kRowGap;
                });
                if (!free) continue;
                const std::int64_t dx = x - r.wanted.x;
                const std::int64_t dy = y - r.wanted.y;
                const std::int64_t cost = 4 * dx * dx + dy * dy;
                if (!found || cost < bestCost) {
                    best = {x, y};
                    bestCost = cost;
                    found = true;
                }
            }
        }
        if (!found) return false;
        placed.push_back(At(r.ink, best));
        out.push_back(best);
    }
    return true;
}

// The side's rows as one column, each at its formation's depth, in the
// order of their formation heights: each as near its own height as the
// rows above and below it leave room for (pushed down past the one above,
// then, where the column runs off the panel's foot, pulled up under the
// one below). Rows that cannot all stand apart in the panel's height are
// spread evenly over it.
void PlaceColumn(const std::vector<RowToPlace>& rows, std::vector<RowPlace>& out) {
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rows[a].wanted.y < rows[b].wanted.y; });
    out.assign(rows.size(), RowPlace{});
    std::int32_t below = std::numeric_limits<std::int32_t>::min();
    for (const std::size_t i : order) {
        const RowToPlace& r = rows[i];
        const auto past =
            static_cast<std::int32_t>(std::ceil(static_cast<float>(below) + kRowGap - r.ink.top));
        const std::int32_t y =
            below == std::numeric_limits<std::int32_t>::min() ? r.wanted.y : std::max(r.wanted.y, past);
        out[i] = {r.wanted.x, std::max(y, r.low.y)};
        below = static_cast<std::int32_t>(std::ceil(static_cast<float>(out[i].y) + r.ink.bottom));
    }
    std::int32_t above = std::numeric_limits<std::int32_t>::max();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const RowToPlace& r = rows[*it];
        const auto under =
            static_cast<std::int32_t>(std::floor(static_cast<float>(above) - kRowGap - r.ink.bottom));
        std::int32_t y = std::min(out[*it].y, r.high.y);
        if (above != std::numeric_limits<std::int32_t>::max()) y = std::min(y, under);
        out[*it].y = y;
        above = static_cast<std::int32_t>(std::floor(static_cast<float>(y) + r.ink.top));
    }
    // Past the panel's head: no room for the rows apart.
    bool fits = true;
    for (std::size_t i = 0; i < rows.size(); ++i) fits = fits && out[i].y >= rows[i].low.y;
    if (fits || rows.empty()) return;
    const std::int32_t top = rows[order.front()].low.y;
    const std::int32_t foot = rows[order.back()].high.y;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::int32_t span = foot - top;
        const auto share = order.size() > 1 ? static_cast<std::int32_t>(k) * span /
                                                  static_cast<std::int32_t>(order.size() - 1)
                                            : 0;
        out[order[k]].y = top + share;
    }
}

// The side's formation columns (the rows' places across the pitch) drawn
// in as a whole where they run past the range every row can stand in:
// moved along, or, when they span more than it, closed up evenly, so each
// keeps its own column and their order (the mirrored away side's
// goalkeeper stays at its end instead of being pushed into the
// defenders' column).
void FitColumns(std::vector<std::int32_t>& xs, std::int32_t low, std::int32_t high) {
    if (xs.empty() || high < low) return;
    const auto [least, most] = std::minmax_element(xs.begin(), xs.end());
    const std::int32_t from = *least;
    const std::int32_t span = *most - from;
    if (from >= low && from + span <= high) return;
    if (span <= high - low) {
        const std::int32_t shift = from < low ? low - from : high - (from + span);
        for (std::int32_t& x : xs) x += shift;
        return;
    }
    for (std::int32_t& x : xs)
        x = low + static_cast<std::int32_t>(static_cast<std::int64_t>(x - from) * (high - low) / span);
}

// Sets the side's rows at their formation places, the side's columns drawn
// in as a whole where they run past the panel (FitColumns), each row then
// moved only as far as it must to lie wholly inside the panel (kept a few
// units off its edges) and clear of every other row: the nearest free place
// for each in turn, or, when a row would find none, the whole side as one
// column.
void PlaceRows(std::int32_t side, const ui::cUI_Element& panel,
               const std::array<ui::Float3, PreMatchState::kSlots>& places) {
    constexpr float kInset = 4.0f;
    const float halfW = panel.GetScaledWidth() / 2.0f - kInset;
    const float halfH = panel.GetScaledHeight() / 2.0f - kInset;
    std::vector<RowToPlace> rows;
    std::vector<std::int32_t> xs;
    std::int32_t lowX = std::numeric_limits<std::int32_t>::min();
    std::int32_t highX = std::numeric_limits<std::int32_t>::max();
    for (std::size_t j = 0; j < places.size(); ++j) {
        const PreMatchRow& row = PreMatch.rows[static_cast<std::size_t>(side)][j];
        if (!row.row) continue;
        RowToPlace r;
        r.row = &row;
        r.room = RowExtent(row, false);
        r.ink = RowExtent(row, true);
        r.low = {static_cast<std::int32_t>(std::ceil(-halfW - r.room.left)),
                 static_cast<std::int32_t>(std::ceil(-halfH - r.room.top))};
        r.high = {std::max(r.low.x, static_cast<std::int32_t>(std::floor(halfW - r.room.right))),
                  std::max(r.low.y, static_cast<std::int32_t>(std::floor(halfH - r.room.bottom)))};
        lowX = std::max(lowX, r.low.x);
        highX = std::min(highX, r.high.x);
        xs.push_back(static_cast<std::int32_t>(places[j].x));
        r.wanted.y = Within(static_cast<std::int32_t>(places[j].y), r.low.y, r.high.y);
        rows.push_back(r);
    }
    FitColumns(xs, lowX, highX);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].wanted.x = Within(xs[i], rows[i].low.x, rows[i].high.x);
    std::vector<RowPlace> at;
    if (!PlaceNearest(rows, at)) PlaceColumn(rows, at);
    for (std::size_t i = 0; i < rows.size(); ++i)
        SetLocal(rows[i].row->row, static_cast<float>(at[i].x), static_cast<float>(at[i].y));
}

// Each side's substitutes beside its pitch, one a line under the heading
// ("Substitutes:", "12 Brand", "14 Ostrow" ...), and, while the flow trace
// is on, each side's shirt numbers, the eleven then the substitutes
// ("Flow: pre-match home user 2 5 4 ... / 12 14 ..."), for a script driving
// the game to compare with the tactics page's.
void ShowBench(const Fixture& fixture, std::int32_t side, const MatchSide* live, const TeamSheet* sheet,
               const std::string& eleven) {
    std::string bench = LanguageText(kSubstitutesString);
    std::string numbers;
    for (std::int32_t i = 0; i < TeamSheet::kSubstitutesUsed; ++i) {
        const Player* player = SheetPlayer(fixture, side, live, sheet, PreMatchState::kSlots + i);
        if (!player) continue;
        const std::string number = std::to_string(GetShirtNumber(*player));
        bench += "\n" + number + " " + player->GetSurname();
        numbers += " " + number;
    }
    if (ui::cUI_Element* line = PreMatch.benches[static_cast<std::size_t>(side)])
        line->SetDataText(numbers.empty() ? " " : bench.c_str());
    if (!ui::FlowTraceEnabled()) return;
    const Club* club = side == 0 ? fixture.GetHomeClub() : fixture.GetAwayClub();
    const std::string line = std::string("Flow: pre-match ") + kSideNames[side] +
                             (club && club->IsHumanManaged() ? " user" : " opponent") + eleven + " /" +
                             numbers;
    WriteDebugLine(line.c_str());
}

void LineupLayout(const Fixture& fixture) {
    for (std::int32_t side = 0; side < 2; ++side) {
        const std::int32_t tactic = LayoutTactic(fixture, side);
        if (tactic == 0) {
            // No formation to lay the rows out by: none is shown (an
            // earlier fixture's names would stand where the scene left them).
            for (const PreMatchRow& row : PreMatch.rows[static_cast<std::size_t>(side)]) {
                for (ui::cUI_Element* e : {row.row, row.name, row.number})
                    if (e) e->SetShown(false);
            }
            continue;
        }
        const ui::cUI_Element* panel = PreMatch.panels[static_cast<std::size_t>(side)];
        const MatchSide* matchSide = LiveSide(fixture, side);
        TeamSheet kickOff;
        const TeamSheet* sheet = !matchSide && KickOffSheet(fixture, side, &kickOff) ? &kickOff : nullptr;
        std::array<ui::Float3, PreMatchState::kSlots> places{};
        std::string eleven;
        for (std::int32_t j = 0; j < PreMatchState::kSlots; ++j) {
            const PreMatchRow& row =
                PreMatch.rows[static_cast<std::size_t>(side)][static_cast<std::size_t>(j)];
            SetColour(row.row, GroupColour(SlotPosition(tactic, j), 0));
            SetColour(row.name, ui::StandardWhite(0));
            SetColour(row.number, ui::StandardWhite(0));
            const Player* player = SheetPlayer(fixture, side, matchSide, sheet, j);
            if (player) {
                if (row.name) row.name->SetDataText(player->GetSurname());
                const std::string number = std::to_string(GetShirtNumber(*player));
                if (row.number) row.number->SetDataText(number.c_str());
                eleven += " " + number;
            }
            if (!panel) continue;
            const PitchCell cell = SlotCell(tactic, j, side == 1);
            const float w = panel->GetScaledWidth();
            const float h = panel->GetScaledHeight();
            const float x = w * static_cast<float>(cell.row) / 17.0f - w / 2.0f + 17.0f;
            const float y = h * static_cast<float>(cell.column) / 11.0f - h / 2.0f + 20.0f;
            places[static_cast<std::size_t>(j)] = {static_cast<float>(static_cast<std::int32_t>(x)),
                                                   static_cast<float>(static_cast<std::int32_t>(y)), kDepth};
        }
        if (panel) PlaceRows(side, *panel, places);
        ShowBench(fixture, side, matchSide, sheet, eleven);
    }
}

ui::cUI_Element* Find(ui::cUI_Scene& scene, const char* name) {
    return scene.FindElementByName(name);
}

void FindElements(ui::cUI_Scene& scene) {
    char name[64];
    for (std::int32_t side = 0; side < 2; ++side) {
        const auto s = static_cast<std::size_t>(side);
        PreMatch.pitches[s] = Find(scene, kPitchNames[side]);
        PreMatch.panels[s] = Find(scene, kPanelNames[side]);
        PreMatch.benches[s] = Find(scene, kBenchNames[side]);
        for (std::int32_t j = 0; j < PreMatchState::kSlots; ++j) {
            const auto n = static_cast<std::size_t>(j);
            std::snprintf(name, sizeof(name), "small_plyr_%s_%d", kSideNames[side], j + 1);
            PreMatch.dots[s][n] = Find(scene, name);
            char rowName[48];
            std::snprintf(rowName, sizeof(rowName), "plyr_%s_%d", kSideNames[side], j + 1);
            PreMatchRow& row = PreMatch.rows[s][n];
            row.row = Find(scene, rowName);
            std::snprintf(name, sizeof(name), "%s_name", rowName);
            row.name = Find(scene, name);
            std::snprintf(name, sizeof(name), "%s_number", rowName);
            row.number = Find(scene, name);
        }
    }
}

// The page as a match's (both sides' pitches, panels and rows, PLAY) or as
// a day without one (only the notice saying so).
void ShowMatch(ui::cUI_Scene& scene, bool match) {
    auto show = [match](ui::cUI_Element* e) {
        if (e) e->SetShown(match);
    };
    for (std::size_t side = 0; side < 2; ++side) {
        show(PreMatch.pitches[side]);
        show(PreMatch.panels[side]);
        show(PreMatch.benches[side]);
        for (ui::cUI_Element* dot : PreMatch.dots[side]) show(dot);
        for (const PreMatchRow& row : PreMatch.rows[side]) {
            show(row.row);
            show(row.name);
            show(row.number);
        }
    }
    show(scene.FindElementByName("NavPlay"));
    // The fixture's own lines: on a day without a match they are emptied as
    // well as hidden, so that no club, competition or date of an earlier
    // match can come back with them; shown again, they read the fixture
    // afresh.
    for (const char* name : kFixtureTexts) {
        ui::cUI_Element* e = scene.FindElementByName(name);
        if (!e) continue;
        if (!match) e->SetDataText(" ");
        e->SetShown(match);
        e->SetFlagA(ui::flag_a::kDataDirty, match);
    }
    if (ui::cUI_Element* notice = scene.FindElementByName("NoMatchNotice")) notice->SetShown(!match);
    scene.FocusList().MarkRebuild();
}

// A day without a match of the user's: the page says so, with his next
// match where he has one, and offers no PLAY.
void ShowNoMatch(ui::cUI_Scene& scene) {
    std::string text = LanguageText(kNoMatchString);
    GameWorld* world = CurrentWorld();
    const Club* club = world ? world->Users().GetCurrentClub() : nullptr;
    const FixtureSystem* fixtures = world ? world->Competitions().GetFixtureSystem() : nullptr;
    const Fixture* next =
        club && fixtures ? fixtures->FindNextFixture(club->m_ref, ObjectRef(), 0, 0) : nullptr;
    const Club* opponent = next ? refs::ToClub(next->GetOpponent(club->m_ref)) : nullptr;
    if (opponent) {
        char date[64] = {};
        GameClock::FormatDate(date, sizeof(date), GameClock::kShortDay, next->KickOffMinutes(), nullptr,
                              CurrentCalendarTexts());
        text +=
            std::string(" ") + LanguageText(kNextMatchString) + " " + date + ", " + opponent->GetName() + ".";
    }
    if (ui::cUI_Element* notice = scene.FindElementByName("NoMatchNotice")) notice->SetDataText(text.c_str());
    FindElements(scene);
    ShowMatch(scene, false);
    // The page's elements stay as they are: no fade, nothing laid out.
    PreMatch = PreMatchState{};
    if (ui::FlowTraceEnabled()) WriteDebugLine("Flow: pre-match without a match today");
}

std::int32_t BindPage(ui::cUI_Element* element) {
    PreMatch = PreMatchState{};
    ui::cUI_Scene* scene = element ? element->scene : nullptr;
    ui::cFR_Menu* node = scene ? scene->flowNode : nullptr;
    if (!node) return 0;
    // The page shows the fixture its node names while it is still to be
    // played; reached without one (home's MATCH), or with one played since
    // (a page kept while its day passed), it shows the user's match of
    // today, the rest of its day played first, as the inbox's next-match
    // button does; PLAY then checks and starts that fixture. A day without
    // one says so.
    const Fixture* named =
        node->context.type == ObjectType::kFixture ? refs::ToFixture(node->context) : nullptr;
    if (!named || named->IsPlayed()) {
        Fixture* today = UserMatchToday();
        if (!today) {
            node->context = ObjectRef{};
            ShowNoMatch(*scene);
            return 0;
        }
        PlayRestOfMatchDayNow(*CurrentWorld());
        node->context = today->GetRef();
    }
    PreMatch.fixture = node->context;
    const Fixture* fixture = PageFixture();
    if (!fixture) return 0;
    FindElements(*scene);
    ShowMatch(*scene, true);
    SmallPitchLayout(*fixture);
    LineupLayout(*fixture);
    return 1;
}

std::int32_t PreMatchBind(ui::cUI_Element* element) {
    const std::int32_t bound = BindPage(element);
    // The world as the page shows it (after the bind's own world step).
    PreMatch.seenChanges = ui::WorldChangeCount();
    return bound;
}

// Every vertex alpha of a row's three elements one fade step on.
void FadeRow(const PreMatchRow& row, bool in, float t) {
    for (ui::cUI_Element* e : {row.row, row.name, row.number}) {
        if (!e) continue;
        for (std::int32_t v = 0; v < 4; ++v) {
            ui::Colour4 c = e->VertexColour(v);
            c.a = FadeAlpha(c.a, in, t);
            e->SetVertexColour(v, c);
        }
    }
}

bool TakeRunningEvent(ui::cUI_Element* e, std::int32_t code) {
    ui::cUI_Event* event = e && e->EventSystem() ? e->EventSystem()->Find(code) : nullptr;
    if (!event || !event->IsRunning()) return false;
    event->SetActive(false, 0);
    return true;
}

std::int32_t PreMatchFade() {
    const ui::cUI_System* system = ui::cUI_System::Instance();
    float t = 1.0f;
    if (system) {
        ui::cUI_SceneClock& clock = const_cast<ui::cUI_System*>(system)->Clock();
        t = clock.time - clock.previousTime;
    }
    t = std::clamp(t, 0.1f, 1.0f);
    ui::cUI_Element* first = PreMatch.rows[0][0].row;
    if (TakeRunningEvent(first, kHomeInEvent)) PreMatch.m_fade_mode = PreMatchState::kHomeIn;
    if (TakeRunningEvent(first, kAwayInEvent)) PreMatch.m_fade_mode = PreMatchState::kHomeOutAwayIn;
    if (PreMatch.m_fade_mode == PreMatchState::kNoFade) return 1;
    const bool homeIn = PreMatch.m_fade_mode == PreMatchState::kHomeIn;
    for (const PreMatchRow& row : PreMatch.rows[0]) FadeRow(row, homeIn, t);
    if (!homeIn) {
        for (const PreMatchRow& row : PreMatch.rows[1]) FadeRow(row, true, t);
    }
    return 1;
}

}  // namespace

std::uint8_t FadeAlpha(std::uint8_t alpha, bool in, float t) {
    const float a = static_cast<float>(alpha);
    const float target = in ? 255.0f : 0.0f;
    auto next = static_cast<std::int32_t>(a + (target - a) * 0.2f * t);
    // Truncation would hold a fading-in row short of its end for ever (at
    // 251 for a whole step, lower for shorter ones): a step moves at least
    // one unit.
    if (in && next == alpha) ++next;
    if (in) return next > 253 ? 255 : static_cast<std::uint8_t>(next);
    return next <= 2 ? 0 : static_cast<std::uint8_t>(next);
}

std::int32_t PreMatchPageCallback(ui::cUI_Element* element, std::int32_t code) {
    if (!PageCallbackRuns(element, code)) return 1;
    if (code == kBind) return PreMatchBind(element);
    // Come back to (home's MATCH or the inbox's next-match button again,
    // after the line-up was changed), or the world changed under it (a day
    // passed): bound afresh, the rows fading in again as when it opened.
    if (code == ui::kTriggerReEntry || (code == kFrame && PreMatch.seenChanges != ui::WorldChangeCount())) {
        if (PreMatchBind(element) == 1 && element && element->scene) {
            if (ui::cUI_Element* fades = element->scene->FindElementByName("LineupSwitch"))
                fades->TriggerEvent(ui::kTriggerCreate, true);
        }
        return 1;
    }
    if (code == kFrame) return PreMatchFade();
    if (code == kTeardown) {
        PreMatch = PreMatchState{};
        return 1;
    }
    return 1;
}

}  // namespace varnok::frontend
