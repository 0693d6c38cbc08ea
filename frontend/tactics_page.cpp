#include "frontend/tactics_page.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/output_hooks.h"
#include "frontend/field_text.h"
#include "frontend/match_view.h"
#include "frontend/match_view_state.h"
#include "frontend/menu_callbacks.h"
#include "frontend/page_callback_codes.h"
#include "frontend/team_tactics_fields.h"
#include "match/live/match_ball.h"
#include "match/live/match_vector.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_shirt.h"
#include "people/playing_position.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "ui/elements/font_layout.h"
#include "ui/elements/select_box.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/tab_list.h"
#include "ui/elements/text.h"
#include "ui/elements/texture.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/render_state_cache.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_system.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

// The input action that closes the comparison view (Delete).
constexpr std::int32_t kCloseCompareAction = ui::kActionCancel;
// The tab of the role buttons.
constexpr std::int32_t kRolesTab = 2;
// On User 1: the style animation's start.
constexpr std::int32_t kAnimationStartEvent = ui::kTriggerUser1;
constexpr std::int32_t kMarkerPage = 2;
// The shirt numbers are written in the UI's small font, centred on the
// shirt's body: the large font stood taller than the 30-unit shirt and hid
// it.
constexpr std::int32_t kNumberFont = 3;
// How far below the marker's middle the shirt's body has its middle.
constexpr float kShirtBodyDrop = 3.0f;
constexpr float kMarkerSize = 30.0f;
constexpr float kDepth = -0.1f;
// Where the pitch's origin lies on the virtual screen.
constexpr float kPitchLeft = 380.0f;
constexpr float kPitchTop = 80.0f;

constexpr const char* kRoleButtonNames[TacticsPageState::kRoleButtons] = {
    "PCSB_captain",           "PCSB_corners_left",       "PCSB_corners_right", "PCSB_free_kick_(left)",
    "PCSB_free_kick_(right)", "PCSB_free_kick_(centre)", "PCSB_penalty_taker"};
constexpr const char* kPassingNames[4] = {"PATIENT_PASSING", "DIRECT_PASSING", "LONG_PASSING",
                                          "COUNTER_ATTACK"};
constexpr const char* kMarkingNames[2] = {"MAN_MARKING", "ZONAL"};

TacticsPageState& S() {
    return TacticsPage;
}

Tactic* CurrentTactic() {
    GameWorld* world = CurrentWorld();
    UserManager* user = world ? world->Users().CurrentUser() : nullptr;
    return user ? user->tactics.GetTactic(user->preferredTactic.index) : nullptr;
}

void Show(ui::cUI_Element* e, bool shown) {
    if (e) e->SetShown(shown);
}

bool Shown(const ui::cUI_Element* e) {
    return e && e->IsShown();
}

// A height no laid-out text reaches: every line of a text laid out in it.
constexpr float kUnboundedHeight = 1.0e6f;
// The foot of the virtual screen.
constexpr float kScreenFoot = 512.0f;

// The line-up check's codes of a row.
constexpr std::int32_t kNoPlayer = 0;
constexpr std::int32_t kFitToPlay = 1;
constexpr std::int32_t kSuspended = 2;
constexpr std::int32_t kNotOfTheClub = 3;
constexpr std::int32_t kInjured = 5;

// The language texts of the refused line-up's line, the reasons by code.
constexpr std::int32_t kRefusedString = 990;
constexpr std::int32_t kRowString = 991;
constexpr std::int32_t kReasonStrings[6] = {992, 0, 993, 994, 0, 995};
// "%d rows" (the count after the head) and "and %d more" (the rows a long
// refusal leaves unnamed).
constexpr std::int32_t kRowCountString = 1071;
constexpr std::int32_t kMoreRowsString = 1072;

// A language text with its first "%d" standing for `count` (the text is
// no format string: it goes in as it is).
std::string WithCount(std::int32_t id, std::size_t count) {
    std::string text = LanguageText(id);
    if (const std::size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(count));
    return text;
}

// The refused rows' box grown downward, its top edge kept, until it holds
// the refusal's lines, but never past `foot` (the top of the page's foot,
// where HOME stands): a refusal too long for that names the rows that fit
// and counts the rest. The text shown, and its number of lines.
std::pair<std::string, std::int32_t> FitRefusalBox(ui::cUI_Element& line, const RefusalWords& words,
                                                   float foot) {
    const std::string whole = RefusalText(words, words.rows.size());
    const auto* shown = dynamic_cast<const ui::cUI_Text*>(&line);
    const ui::cUI_Font* font = shown ? shown->Font() : nullptr;
    if (!font || font->LineHeight() <= 0 || S().unfitHeight <= 0) return {whole, 1};
    const float lineHeight = font->LineHeight();
    const auto room =
        std::max<std::int32_t>(1, static_cast<std::int32_t>((foot - S().unfitTop) / lineHeight));
    const auto lineCount = [&](const std::string& text) {
        return static_cast<std::int32_t>(
            ui::LayoutWrappedText(font->Metrics(), text.c_str(), line.GetWidth(), kUnboundedHeight).size());
    };
    std::string text = whole;
    std::int32_t lines = lineCount(text);
    for (std::size_t named = words.rows.size(); lines > room && named > 0; --named) {
        text = RefusalText(words, named - 1);
        lines = lineCount(text);
    }
    const float height =
        std::min(std::max(S().unfitHeight, static_cast<float>(lines) * lineHeight), foot - S().unfitTop);
    line.SetHeight(height);
    const ui::Float3 at = line.GetPosition();
    line.SetPosition({at.x, S().unfitTop + height / 2.0f, at.z});
    return {text, lines};
}

// The refused rows' line, shown beside the line-up under the pitch (hidden
// while there is none), rewritten whenever what it says changes: a row put
// right drops out of it, and a line-up made fit hides it. While the flow
// trace is on, each change is told with its number of lines ("Flow: tactics
// refusal 2 lines: PLAY refused ..."; "Flow: tactics refusal cleared").
void UpdateRefusedRows() {
    ui::cUI_Element* line = S().unfitRows;
    if (!line) return;
    // A refusal left standing when its day ended (the page left by HOME,
    // the match played without the user) is forgotten: it would name the
    // rows of a later line-up for a match gone.
    if (!RefusedLineUpRows().empty() && RefusedLineUpDay().Value() != WorldDay().Value())
        RefusedLineUpRows().clear();
    RefusalWords words = RefusedLineUpWords();
    // Over a watched match the line says when the hub refused a screen.
    if (words.head.empty() && HubRefusalStands()) words.head = LanguageText(kHubRefusedDuringMatchText);
    const std::string whole = RefusalText(words, words.rows.size());
    if (whole == S().refusalWhole && (line->IsShown() == !whole.empty())) return;
    const auto [text, lines] =
        whole.empty() ? std::pair<std::string, std::int32_t>{} : FitRefusalBox(*line, words, S().footTop);
    line->SetDataText(text.empty() ? " " : text.c_str());
    Show(line, !text.empty());
    if (ui::FlowTraceEnabled()) {
        const std::string said = text.empty()
                                     ? std::string("Flow: tactics refusal cleared")
                                     : "Flow: tactics refusal " + std::to_string(lines) + " lines: " + text;
        WriteDebugLine(said.c_str());
    }
    S().refusalWhole = whole;
    S().refusalShown = text;
}

// The refused rows' line as the page opens or comes back. A refused PLAY
// comes to the line-up: the page turns to its tab (the first), whichever tab
// was left open before.
void ShowRefusedRows(ui::cUI_Scene* scene) {
    if (!scene || !S().unfitRows) return;
    S().refusalWhole.clear();
    S().refusalShown.clear();
    S().unfitRows->SetShown(false);
    UpdateRefusedRows();
    auto* tabs = dynamic_cast<ui::UIP_TABLIST*>(scene->FindElementByName("PCTL_TABS"));
    if (!S().refusalShown.empty() && tabs && tabs->CurrentTab() > 0)
        tabs->CursorLeft(tabs->CurrentTab(), true);
}

// While the flow trace is on, the line-up as the markers show it: the
// shirt numbers of the eleven, then of the substitutes ("Flow: tactics
// line-up 2 5 4 ... / 12 14 ..."), for a script driving the game to compare
// with the pre-match page's.
void TraceLineUp(const Tactic& tactic) {
    if (!ui::FlowTraceEnabled()) return;
    std::string line = "Flow: tactics line-up";
    auto add = [&line](ObjectRef ref) {
        if (const Player* player = refs::ToPlayer(ref)) line += " " + std::to_string(GetShirtNumber(*player));
    };
    for (const TacticSlot& slot : tactic.slots) add(slot.player);
    line += " /";
    for (const ObjectRef& substitute : tactic.substitutes) add(substitute);
    WriteDebugLine(line.c_str());
}

// The element's object given to "MENU_ROLES", marked as new data.
void LinkRoles(ObjectRef object) {
    ui::cUI_Element* roles = S().roles;
    if (!roles) return;
    roles->SetSelectedRef(object);
    roles->SetFlagA(ui::flag_a::kDataPresent, true);
}

std::int32_t ButtonValue(const ui::cUI_Element* button) {
    const auto* box = dynamic_cast<const ui::UIP_SELECTBOX*>(button);
    return box ? box->Value() : 0;
}

// Shows the animation of the value (starting its event) and hides the
// others.
template <std::size_t N>
void ShowStyleAnimation(const std::array<ui::cUI_Element*, N>& animations, std::int32_t value) {
    for (std::size_t i = 0; i < N; ++i) {
        ui::cUI_Element* animation = animations[i];
        if (!animation) continue;
        if (static_cast<std::int32_t>(i) != value) {
            if (animation->IsShown()) animation->SetShown(false);
        } else if (!animation->IsShown()) {
            animation->SetShown(true);
            animation->TriggerEvent(kAnimationStartEvent, true);
        }
    }
}

// The marker's object, with the width and height of what was drawn.
engine::Clump* FormationMarkerDraw(std::int32_t number, ui::Colour4 colour, float* width, float* height) {
    ui::cUI_SpriteBatch* batch = ui::UISpriteBatch();
    *width = 0;
    *height = 0;
    if (!batch) return nullptr;
    batch->Clear();
    engine::EngineTexture* page = ui::UITexturePage(kMarkerPage);
    // The frame and the shirt centred on the origin, the number centred
    // across the shirt and on its body (the glyphs stand in
    // [baseline - line height, baseline]).
    ui::AddUVQuad(*batch, page, 0.875f, 0.6953125f, 0.9921875f, 0.8125f, 0, 0, kMarkerSize, kMarkerSize,
                  ui::SameColours(ui::StandardWhite()), true);
    ui::AddUVQuad(*batch, page, 0.875f, 0.8203125f, 0.9921875f, 0.9375f, 0, 0, kMarkerSize, kMarkerSize,
                  ui::SameColours(colour), true);
    if (ui::cUI_Font* font = ui::UIFont(kNumberFont)) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", number);
        const float savedX = font->xOffset;
        const float savedY = font->yOffset;
        font->xOffset =
            static_cast<float>(static_cast<std::int32_t>(-(font->GetStringWidth(text) / 2.0f + 2.0f)));
        font->yOffset = 0;
        const float baseline =
            static_cast<float>(static_cast<std::int32_t>(font->LineHeight() / 2.0f + kShirtBodyDrop));
        font->DrawGlyphs(text, baseline, MarkerNumberColour(colour));
        font->xOffset = savedX;
        font->yOffset = savedY;
    }
    const ui::SpriteBounds bounds = batch->GetBounds();
    *width = bounds.right - bounds.left;
    *height = bounds.bottom - bounds.top;
    return batch->Flush();
}

void FormationMarkersRelease() {
    for (FormationMarker& marker : S().markers) {
        if (marker.object && marker.element) marker.element->SetSpriteObject(nullptr, 0, 0);
        marker.object = nullptr;
        marker.player = ObjectRef();
    }
}

void FindElements(ui::cUI_Scene& scene) {
    TacticsPageState& s = S();
    const auto find = [&](const char* name) { return scene.FindElementByName(name); };
    s.tabs = find("PCTL_TABS");
    s.roles = find("MENU_ROLES");
    for (std::int32_t i = 0; i < TacticsPageState::kRoleButtons; ++i) {
        s.roleButtons[static_cast<std::size_t>(i)] = find(kRoleButtonNames[i]);
    }
    s.passingStyles = find("ANIMS_PASSING_STYLE");
    s.markingStyles = find("ANIMS_MARKING_STYLES");
    s.formationButton = find("PCSB_formation");
    s.playingStyleButton = find("PCSB_playing_style");
    s.passingStyleButton = find("PCSB_passing_style");
    s.markingButton = find("PCSB_marking");
    for (std::size_t i = 0; i < s.passingAnimations.size(); ++i)
        s.passingAnimations[i] = find(kPassingNames[i]);
    for (std::size_t i = 0; i < s.markingAnimations.size(); ++i)
        s.markingAnimations[i] = find(kMarkingNames[i]);
    s.formationPlayers = find("MENU_FORMATION_PLAYERS");
    s.unfitRows = find("UnfitRows");
    if (s.unfitRows) {
        s.unfitHeight = s.unfitRows->GetHeight();
        s.unfitTop = s.unfitRows->GetPosition().y - s.unfitHeight / 2.0f;
        // The refusal grows down to the foot's row at most: the top of HOME
        // (else the screen's foot), in the line's own frame.
        const ui::cUI_Element* home = find("NavHome");
        const float onScreen =
            home ? home->GetWorldPosition(false).y - home->GetScaledHeight() / 2.0f : kScreenFoot;
        const float shift = s.unfitRows->GetWorldPosition(false).y - s.unfitRows->GetPosition().y;
        s.footTop = std::max(onScreen - shift, s.unfitTop + s.unfitHeight);
    }
}

std::int32_t TacticsPageBind(ui::cUI_Element* element) {
    FormationMarkersRelease();
    TacticsPage = TacticsPageState{};
    ui::cUI_Scene* scene = element ? element->scene : nullptr;
    if (!scene) return 1;
    FindElements(*scene);
    TacticsPageState& s = S();
    for (ui::cUI_Element* animation : s.passingAnimations) Show(animation, false);
    for (ui::cUI_Element* animation : s.markingAnimations) Show(animation, false);
    char name[32];
    for (std::int32_t slot = 0; slot < TacticsPageState::kSlots; ++slot) {
        std::snprintf(name, sizeof(name), "formation_player_%d", slot + 1);
        s.markers[static_cast<std::size_t>(slot)].element =
            dynamic_cast<ui::cUI_Texture*>(scene->FindElementByName(name));
    }
    Show(s.formationPlayers, true);
    FormationMarkersBuild();
    s.compareTop = scene->FindElementByName("MENU_COMPARE_TURN_OFF_GTM");
    s.compareBottom = scene->FindElementByName("MENU_COMPARE_TURN_OFF_BTM");
    ShowRefusedRows(scene);
    return 1;
}

// The focused setting's panels and style animation.
void FollowFocusedSetting(ui::cUI_Element* focused) {
    TacticsPageState& s = S();
    const bool changed = focused != s.lastSetting;
    if (focused == s.formationButton) {
        if (changed) {
            Show(s.markingStyles, false);
            Show(s.passingStyles, false);
            Show(s.formationPlayers, true);
            s.lastSetting = focused;
        }
    } else if (focused == s.playingStyleButton) {
        if (changed) {
            Show(s.formationPlayers, false);
            Show(s.markingStyles, false);
            Show(s.passingStyles, false);
            s.lastSetting = focused;
        }
    } else if (focused == s.passingStyleButton) {
        if (changed) {
            Show(s.formationPlayers, false);
            Show(s.markingStyles, false);
            Show(s.passingStyles, true);
            s.lastSetting = focused;
        }
        ShowStyleAnimation(s.passingAnimations, ButtonValue(focused));
    } else if (focused == s.markingButton) {
        if (changed) {
            Show(s.formationPlayers, false);
            Show(s.markingStyles, true);
            Show(s.passingStyles, false);
            s.lastSetting = focused;
        }
        ShowStyleAnimation(s.markingAnimations, ButtonValue(focused));
    } else {
        for (ui::cUI_Element* button : s.roleButtons) {
            if (!button || button != focused) continue;
            if (!s.roles || !(button->GetSelectedRef() == s.roles->GetSelectedRef())) {
                LinkRoles(button->GetSelectedRef());
            }
        }
    }
}

// Each built marker a tenth of the cosine curve nearer its place in the
// current formation.
void GlideMarkers(const Tactic& tactic) {
    TacticsPageState& s = S();
    const float width = s.formationPlayers ? s.formationPlayers->GetScaledWidth() : 0.0f;
    const float height = s.formationPlayers ? s.formationPlayers->GetScaledHeight() : 0.0f;
    for (std::int32_t slot = 0; slot < TacticsPageState::kSlots; ++slot) {
        FormationMarker& marker = s.markers[static_cast<std::size_t>(slot)];
        if (!marker.element || !marker.object) continue;
        PitchCell cell;
        GetFormationSlotPosition(tactic.ref, slot, false, &cell);
        const float targetX = static_cast<float>(cell.column) * (1.0f / 11.0f) * width;
        const float targetY = static_cast<float>(16 - cell.row) * (1.0f / 17.0f) * height;
        marker.x = ui::CosineInterpolate(marker.x, targetX, 0.1f);
        marker.y = ui::CosineInterpolate(marker.y, targetY, 0.1f);
        marker.z = kDepth;
        marker.element->SetPosition({static_cast<float>(static_cast<std::int32_t>(marker.x + kPitchLeft)),
                                     static_cast<float>(static_cast<std::int32_t>(marker.y + kPitchTop)),
                                     kDepth});
    }
}

std::int32_t TacticsPageFrame() {
    TacticsPageState& s = S();
    // Back in the match, the line-up may have changed.
    MatchView.m_team_changed = 1;
    ui::InputState& input = ui::Input();
    if (input.lastReleased == kCloseCompareAction) {
        input.lastReleased = 0;
        for (ui::cUI_Element* compare : {s.compareTop, s.compareBottom}) {
            if (!Shown(compare)) continue;
            compare->Navigate();
            return 1;
        }
    }
    const auto* tabs = dynamic_cast<const ui::UIP_TABLIST*>(s.tabs);
    ui::cUI_Element* captain = s.roleButtons[0];
    if (tabs && tabs->CurrentTab() == kRolesTab && s.m_roles_linked == 0 && captain &&
        captain->GetSelectedRef().IsPlayer()) {
        s.m_roles_linked = 1;
        LinkRoles(captain->GetSelectedRef());
    }
    if (input.focused) FollowFocusedSetting(input.focused);
    if (FormationRebuildRequest != 0) {
        FormationMarkersRelease();
        FormationMarkersBuild();
    }
    UpdateRefusedRows();
    const Tactic* tactic = CurrentTactic();
    if (!tactic) return 0;
    GlideMarkers(*tactic);
    return 1;
}

}  // namespace

ui::Colour4 MarkerNumberColour(ui::Colour4 shirt) {
    const bool dark = shirt.r <= 175 && shirt.g <= 175 && shirt.b <= 175;
    const ui::UIColour& c = dark ? ui::g_ui_colours.white : ui::g_ui_colours.black;
    return ui::Colour4{c.r, c.g, c.b, c.a};
}

void FormationMarkersBuild() {
    const Tactic* tactic = CurrentTactic();
    if (!tactic) return;
    for (std::int32_t slot = 0; slot < TacticsPageState::kSlots; ++slot) {
        const TacticSlot& entry = tactic->slots[static_cast<std::size_t>(slot)];
        const Player* player = entry.player.IsPlayer() ? refs::ToPlayer(entry.player) : nullptr;
        if (!player) return;
        FormationMarker& marker = S().markers[static_cast<std::size_t>(slot)];
        marker.player = entry.player;
        if (!marker.element) continue;
        const PositionColour group = GroupColourOf(PositionGroup(entry.position));
        float width = 0;
        float height = 0;
        engine::Clump* object = FormationMarkerDraw(
            GetShirtNumber(*player), {group.red, group.green, group.blue, 255}, &width, &height);
        marker.element->SetSpriteObject(object, width, height);
        marker.object = object;
    }
    FormationRebuildRequest = 0;
    TraceLineUp(*tactic);
}

std::int32_t TacticsPageCallback(ui::cUI_Element* element, std::int32_t code) {
    if (!PageCallbackRuns(element, code)) return 1;
    if (code == ui::kTriggerReEntry) {
        FormationMarkersBuild();
        ShowRefusedRows(element ? element->scene : nullptr);
    }
    if (code == kBind) return TacticsPageBind(element);
    if (code == kFrame) return TacticsPageFrame();
    if (code == kTeardown) {
        // The scene deletes its elements and their objects.
        TacticsPage = TacticsPageState{};
        // The refusal was said while the page was up.
        RefusedLineUpRows().clear();
    }
    return 1;
}

std::vector<UnfitRow> UnfitLineUpRows(const Tactic& tactic, ObjectRef club, ObjectRef competition) {
    std::vector<UnfitRow> rows;
    std::int32_t row = 0;
    auto check = [&](ObjectRef ref) {
        const Player* player = refs::ToPlayer(ref);
        std::int32_t code = kFitToPlay;
        if (!player) {
            code = kNoPlayer;
        } else if (!(player->GetClubRef() == club)) {
            code = kNotOfTheClub;
        } else if (IsSuspendedFor(player->MatchCounters(), competition)) {
            code = kSuspended;
        } else if (player->IsInjured()) {
            code = kInjured;
        }
        if (code != kFitToPlay) rows.push_back(UnfitRow{row, code});
        ++row;
    };
    for (const TacticSlot& slot : tactic.slots) check(slot.player);
    for (const ObjectRef& substitute : tactic.substitutes) check(substitute);
    return rows;
}

std::vector<UnfitRow>& RefusedLineUpRows() {
    static std::vector<UnfitRow> rows;
    return rows;
}

ObjectRef& RefusedLineUpCompetition() {
    static ObjectRef competition;
    return competition;
}

PackedDate& RefusedLineUpDay() {
    static PackedDate day;
    return day;
}

namespace {

// The player of a line-up row of the user's preferred tactic (the starters,
// then the substitutes); empty outside them.
ObjectRef RowPlayer(std::int32_t row) {
    const UserTable* users = CurrentUsers();
    UserManager* user = users ? users->CurrentUser() : nullptr;
    const Tactic* tactic = user ? user->PreferredTactic() : nullptr;
    if (!tactic || row < 0) return ObjectRef();
    const auto at = static_cast<std::size_t>(row);
    if (at < tactic->slots.size()) return tactic->slots[at].player;
    if (at - tactic->slots.size() < tactic->substitutes.size())
        return tactic->substitutes[at - tactic->slots.size()];
    return ObjectRef();
}

}  // namespace

RefusalWords RefusedLineUpWords() {
    RefusalWords words;
    if (RefusedLineUpRows().empty() || RefusedLineUpDay().Value() != WorldDay().Value()) return words;
    const UserTable* users = CurrentUsers();
    UserManager* user = users ? users->CurrentUser() : nullptr;
    const Tactic* tactic = user ? user->PreferredTactic() : nullptr;
    if (!tactic) return words;
    const std::vector<UnfitRow> rows =
        UnfitLineUpRows(*tactic, user->GetClubRef(), RefusedLineUpCompetition());
    if (rows.empty()) return words;
    words.head = LanguageText(kRefusedString);
    if (rows.size() > 1) words.head += " " + WithCount(kRowCountString, rows.size()) + ";";
    for (const UnfitRow& row : rows) {
        const std::int32_t reason =
            row.reason >= 0 && row.reason < 6 ? kReasonStrings[static_cast<std::size_t>(row.reason)] : 0;
        std::string said = std::string(LanguageText(kRowString)) + " " + std::to_string(row.row + 1);
        if (reason != 0) said += std::string(" ") + LanguageText(reason);
        // The player the row holds, by name: a substitute's row may be
        // scrolled out of the sheet's sight.
        if (const Player* player = refs::ToPlayer(RowPlayer(row.row))) {
            char name[64] = {};
            player->GetShortName(name, sizeof(name));
            said += std::string(" (") + name + ")";
        }
        words.rows.push_back(std::move(said));
    }
    return words;
}

std::string RefusalText(const RefusalWords& words, std::size_t named) {
    std::string text = words.head;
    named = std::min(named, words.rows.size());
    for (std::size_t i = 0; i < named; ++i) text += (i == 0 ? " " : ", ") + words.rows[i];
    if (named < words.rows.size())
        text += (named == 0 ? " " : ", ") + WithCount(kMoreRowsString, words.rows.size() - named);
    return text;
}

}  // namespace varnok::frontend
