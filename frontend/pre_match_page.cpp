#include "frontend/pre_match_page.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/object_types.h"
#include "competitions/fixture.h"
#include "frontend/menu_callbacks.h"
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
#include "ui/elements/widget_support.h"
#include "ui/runtime/event.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_clock.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_system.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok::frontend {

namespace {

constexpr std::int32_t kBind = 0;
constexpr std::int32_t kFrame = 1;
constexpr std::int32_t kTeardown = 2;
// Events of the first home row that the scene starts to switch the fade.
constexpr std::int32_t kHomeInEvent = ui::kTriggerUser3;
constexpr std::int32_t kAwayInEvent = ui::kTriggerUser12;
constexpr float kDepth = -0.1f;

constexpr const char* kSideNames[2] = {"home", "away"};
constexpr const char* kPitchNames[2] = {"MNU_SMALLPITCH_HOME", "MNU_SMALLPITCH_AWAY"};
constexpr const char* kPanelNames[2] = {"HOME_PLAYERS", "AWAY_PLAYERS"};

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
        if (tactic == 0) continue;
        for (std::int32_t j = 0; j < PreMatchState::kSlots; ++j) {
            ui::cUI_Element* dot = PreMatch.dots[static_cast<std::size_t>(side)][static_cast<std::size_t>(j)];
            SetColour(dot, GroupColour(SlotPosition(tactic, j), 255));
            if (!pitch) continue;
            const PitchCell cell = SlotCell(tactic, j, false);
            const float x =
                static_cast<float>(cell.column) * (1.0f / 11.0f) * pitch->GetScaledWidth() - 60.0f;
            const float y =
                static_cast<float>(16 - cell.row) * (1.0f / 17.0f) * pitch->GetScaledHeight() - 95.0f;
            SetLocal(dot, static_cast<float>(static_cast<std::int32_t>(x)),
                     static_cast<float>(static_cast<std::int32_t>(y)));
        }
    }
}

// The line-up a computer-run side's match will field. Kick-off picks its
// sheet afresh from its manager's tactic (the club's own without a computer
// manager) for the fixture's competition, so the club's sheet as it stands
// may still hold the gap a player who has left since its last match made.
// The pick is made on a copy: the club's sheet stays as it is until then.
// False for a user's side (his own tactic plays) and without a sheet.
bool KickOffPick(const Fixture& fixture, std::int32_t side, TeamSheet* out) {
    Club* club = side == 0 ? fixture.GetHomeClub() : fixture.GetAwayClub();
    GameWorld* world = CurrentWorld();
    if (!club || !world || !club->GetTeamSheet() || club->IsHumanManaged()) return false;
    const ObjectRef manager = club->GetRoster() ? club->GetRoster()->GetManager() : ObjectRef{};
    const Manager* computer =
        manager.type == ObjectType::kComputerManager ? refs::ToManager(manager) : nullptr;
    const std::int32_t number = computer ? computer->preferredTactic.index : club->m_tactic.index;
    *out = *club->GetTeamSheet();
    out->AutoSelect(world->Tactics().GetTactic(number), TeamSheet::kSubstitutesUsed,
                    fixture.GetDefinitionRef());
    return true;
}

// The player of a side's line-up slot: the live match's once it plays this
// fixture; before, a computer side's kick-off pick, else the club's team
// sheet, and where the sheet has no one there (a user's sheet is filled at
// kick-off) the manager's tactic.
const Player* SlotPlayer(const Fixture& fixture, std::int32_t side, const MatchSide* live,
                         const TeamSheet* picked, std::int32_t j) {
    if (live) return refs::ToPlayer(live->Player(j).player);
    const auto slot = static_cast<std::size_t>(j);
    if (picked) return refs::ToPlayer(picked->starters[slot].player);
    const Club* club = side == 0 ? fixture.GetHomeClub() : fixture.GetAwayClub();
    if (!club) return nullptr;
    if (const TeamSheet* sheet = club->GetTeamSheet()) {
        if (const Player* player = refs::ToPlayer(sheet->starters[slot].player)) return player;
    }
    const Tactic* tactic = ManagerTactic(*club);
    return tactic ? refs::ToPlayer(tactic->slots[slot].player) : nullptr;
}

// A box around an element's position: left, top, right, bottom.
struct Extent {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// What a row covers around its own position: its box and the boxes of its
// name and number where they hang on it.
Extent RowExtent(const PreMatchRow& row) {
    Extent out;
    bool any = false;
    auto add = [&](const ui::cUI_Element* e, bool child) {
        if (!e || (child && e->GetParent() != row.row)) return;
        const float cx = child ? e->GetPosition().x : 0.0f;
        const float cy = child ? e->GetPosition().y : 0.0f;
        const float w = e->GetScaledWidth() / 2.0f;
        const float h = e->GetScaledHeight() / 2.0f;
        const Extent box{cx - w, cy - h, cx + w, cy + h};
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

bool Overlap(const Extent& a, const Extent& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// v moved into low..high (low where the range is empty).
float Within(float v, float low, float high) {
    return std::max(low, std::min(v, high));
}

// Sets the side's rows at their formation places, each moved only as far as
// it must to lie wholly inside the panel (kept a few units off its edges)
// and clear of the rows placed before it: a row whose place is taken goes
// to the nearest free height, a line up or down at a time.
void PlaceRows(std::int32_t side, const ui::cUI_Element& panel,
               const std::array<ui::Float3, PreMatchState::kSlots>& places) {
    constexpr float kInset = 4.0f;
    const float halfW = panel.GetScaledWidth() / 2.0f - kInset;
    const float halfH = panel.GetScaledHeight() / 2.0f - kInset;
    std::vector<Extent> placed;
    for (std::size_t j = 0; j < places.size(); ++j) {
        const PreMatchRow& row = PreMatch.rows[static_cast<std::size_t>(side)][j];
        if (!row.row) continue;
        const Extent e = RowExtent(row);
        const float x = Within(places[j].x, -halfW - e.left, halfW - e.right);
        const float y0 = Within(places[j].y, -halfH - e.top, halfH - e.bottom);
        const float step = std::max(1.0f, e.bottom - e.top + 1.0f);
        auto at = [&](float y) { return Extent{x + e.left, y + e.top, x + e.right, y + e.bottom}; };
        auto free = [&](float y) {
            for (const Extent& other : placed)
                if (Overlap(at(y), other)) return false;
            return true;
        };
        float y = y0;
        const auto tries = static_cast<std::int32_t>(2.0f * halfH / step) + 1;
        for (std::int32_t k = 1; k <= tries && !free(y); ++k) {
            const float below = Within(y0 + static_cast<float>(k) * step, -halfH - e.top, halfH - e.bottom);
            const float above = Within(y0 - static_cast<float>(k) * step, -halfH - e.top, halfH - e.bottom);
            if (free(below)) {
                y = below;
            } else if (free(above)) {
                y = above;
            }
        }
        placed.push_back(at(y));
        SetLocal(row.row, static_cast<float>(static_cast<std::int32_t>(x)),
                 static_cast<float>(static_cast<std::int32_t>(y)));
    }
}

void LineupLayout(const Fixture& fixture) {
    for (std::int32_t side = 0; side < 2; ++side) {
        const std::int32_t tactic = LayoutTactic(fixture, side);
        if (tactic == 0) continue;
        const ui::cUI_Element* panel = PreMatch.panels[static_cast<std::size_t>(side)];
        const MatchSide* matchSide = LiveSide(fixture, side);
        TeamSheet pick;
        const TeamSheet* picked = !matchSide && KickOffPick(fixture, side, &pick) ? &pick : nullptr;
        std::array<ui::Float3, PreMatchState::kSlots> places{};
        for (std::int32_t j = 0; j < PreMatchState::kSlots; ++j) {
            const PreMatchRow& row =
                PreMatch.rows[static_cast<std::size_t>(side)][static_cast<std::size_t>(j)];
            SetColour(row.row, GroupColour(SlotPosition(tactic, j), 0));
            SetColour(row.name, ui::StandardWhite(0));
            SetColour(row.number, ui::StandardWhite(0));
            const Player* player = SlotPlayer(fixture, side, matchSide, picked, j);
            if (player) {
                if (row.name) row.name->SetDataText(player->GetSurname());
                char number[16];
                std::snprintf(number, sizeof(number), "%d", GetShirtNumber(*player));
                if (row.number) row.number->SetDataText(number);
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

std::int32_t PreMatchBind(ui::cUI_Element* element) {
    PreMatch = PreMatchState{};
    ui::cUI_Scene* scene = element ? element->scene : nullptr;
    const ui::cFR_Menu* node = scene ? scene->flowNode : nullptr;
    if (!node || node->context.IsNull() || node->context.type != ObjectType::kFixture) return 0;
    PreMatch.fixture = node->context;
    const Fixture* fixture = PageFixture();
    if (!fixture) return 0;
    FindElements(*scene);
    SmallPitchLayout(*fixture);
    LineupLayout(*fixture);
    return 1;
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
    if (code == kFrame) return PreMatchFade();
    if (code == kTeardown) {
        PreMatch = PreMatchState{};
        return 1;
    }
    return 1;
}

}  // namespace varnok::frontend
