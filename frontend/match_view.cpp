#include "frontend/match_view.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/base_string.h"
#include "base/object_ref_kinds.h"
#include "base/object_types.h"
#include "base/output_hooks.h"
#include "base/random.h"
#include "base/string_table.h"
#include "competitions/fixture.h"
#include "frontend/field_text.h"
#include "frontend/fixture_fields.h"
#include "frontend/match_view_state.h"
#include "frontend/menu_callbacks.h"
#include "frontend/page_callback_codes.h"
#include "frontend/save_slots.h"
#include "inbox/standing/manager_standing.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/text_target.h"
#include "people/club.h"
#include "people/kit_colours.h"
#include "people/player.h"
#include "people/player_shirt.h"
#include "people/portrait_name.h"
#include "people/staff.h"
#include "ui/elements/element.h"
#include "ui/elements/font_layout.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/tab_list.h"
#include "ui/elements/text.h"
#include "ui/elements/texture.h"
#include "ui/elements/tree_menu.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/sound_manager.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_system.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

using ui::Colour4;
using ui::cUI_Element;

// The input action that brings the action menu back during play (Delete).
constexpr std::int32_t kMenuAction = ui::kActionCancel;
// How the action menu is asked: by the frame, or to come up at once (the
// menu button or the menu action).
enum ActionMenuCall : std::int32_t { kMenuFrame = 1, kMenuRequested = 512 };

// Match event codes.
constexpr std::int32_t kEventGoal = kMatchEventGoal;
constexpr std::int32_t kEventBooking = kMatchEventBooking;
constexpr std::int32_t kEventSendingOff = kMatchEventSendingOff;

constexpr std::int32_t kMarkers = 16;
constexpr std::int32_t kStarters = MatchSide::kStarters;
constexpr std::int32_t kSubstitutionRows = 3;

// The crowd's samples.
constexpr std::int32_t kCrowdLoopSample = 19;
constexpr std::array<std::int32_t, 8> kVariationSamples{9, 10, 11, 12, 13, 14, 8, 15};
constexpr std::array<std::int32_t, 3> kCheerSamples{4, 5, 4};

struct Marker {
    ObjectRef player;
    cUI_Element* element = nullptr;
    // The marker was drawn for this player: a substitution that puts
    // another player in the slot makes it dirty.
    bool drawn = false;
};

struct SubstitutionEntry {
    ObjectRef outgoing;
    ObjectRef incoming;
    bool shown = false;
};

// One row of the substitution pop-up.
struct SubstitutionRow {
    cUI_Element* onShirt = nullptr;
    cUI_Element* offShirt = nullptr;
    cUI_Element* onNumber = nullptr;
    cUI_Element* offNumber = nullptr;
    cUI_Element* onName = nullptr;
    cUI_Element* offName = nullptr;
};

struct Elements {
    std::array<std::array<cUI_Element*, kMarkers>, 2> players{};
    cUI_Element* ball = nullptr;
    cUI_Element* scoreBar = nullptr;
    cUI_Element* tabs = nullptr;
    cUI_Element* playerSpeaker = nullptr;
    cUI_Element* staffSpeaker = nullptr;
    cUI_Element* alertShirt = nullptr;
    cUI_Element* alertShorts = nullptr;
    cUI_Element* pitch = nullptr;
    cUI_Element* master = nullptr;
    cUI_Element* substitutionClub = nullptr;
    cUI_Element* redCard = nullptr;
    cUI_Element* yellowCard = nullptr;
    cUI_Element* goalScored = nullptr;
    cUI_Element* goalTime = nullptr;
    cUI_Element* yellowTime = nullptr;
    cUI_Element* redTime = nullptr;
    cUI_Element* staffAlert = nullptr;
    cUI_Element* injury = nullptr;
    cUI_Element* possessionHome = nullptr;
    cUI_Element* possessionAway = nullptr;
    cUI_Element* actions = nullptr;
    cUI_Element* coachName = nullptr;
    cUI_Element* coachRole = nullptr;
    cUI_Element* coachText = nullptr;
    cUI_Element* staffPicture = nullptr;
    cUI_Element* substitution = nullptr;
    std::array<SubstitutionRow, kSubstitutionRows> rows{};
    // The score line's two kit swatches and the action menu's title (which
    // break the match waits at).
    cUI_Element* homeKit = nullptr;
    cUI_Element* awayKit = nullptr;
    cUI_Element* stage = nullptr;
    std::array<cUI_Element*, 2> scorers{};
    // The score line's texts (home, score, away, clock), which the trace
    // reads.
    std::array<cUI_Element*, 4> scoreLine{};
    // The words beside the pitch when the hub refused a screen.
    cUI_Element* refusal = nullptr;
};

// A side's texts that the match writes as its goals and sendings-off come:
// the goal counts and one line per scorer ("Surname 23, 67") or player sent
// off; the page shows the lines joined under the club's name.
struct SideTexts {
    static constexpr std::size_t kSize = 48;
    std::array<char, kSize> goals{};
    std::array<char, kSize> firstHalf{};
    std::array<std::array<char, kSize>, MatchSide::kScorerLines> lines{};
    std::string shown;
};

// The words the action menu's buttons answer from (what each names, and
// whether it takes presses); -1 before the first frame.
using ButtonWords = std::array<std::int32_t, 7>;

struct Page {
    Elements e;
    std::array<std::array<Marker, kMarkers>, 2> markers{};
    std::array<std::array<SubstitutionEntry, kSubstitutionRows>, 2> substitutions{};
    std::array<std::int32_t, 2> substitutionCount{};
    MatchCrowdChannels crowd;
    MinStdRandom generator;
    ButtonWords buttons{-1, -1, -1, -1, -1, -1, -1};
    std::array<SideTexts, 2> sideTexts;
    std::string tracedScore;
    // The match's scene while it is bound: from its bind to its teardown,
    // whether it is the active menu or waits beneath the tactics page.
    ui::cUI_Scene* bound = nullptr;
    // The hub took the person to a screen over the match (the tactics page
    // or a dialog): the first frame the match runs again says so.
    bool away = false;
};

Page& P() {
    static Page page;
    return page;
}

ui::cUI_SoundManager* Sound() {
    ui::cUI_System* system = ui::cUI_System::Instance();
    return system ? &system->SoundManager() : nullptr;
}

bool Shown(const cUI_Element* e) {
    return e && e->FlagA(ui::flag_a::kShown);
}
void Show(cUI_Element* e, bool on) {
    if (e) e->SetShown(on);
}
void Start(cUI_Element* e, std::int32_t code) {
    if (e) e->TriggerEvent(code, true);
}
void Stop(cUI_Element* e, std::int32_t code) {
    if (e) e->TriggerEvent(code, false);
}
void SetText(cUI_Element* e, const char* text) {
    if (e) e->SetDataText(text);
}
void SetObject(cUI_Element* e, ObjectRef ref) {
    if (e) e->SetSelectedRef(ref);
}
// The new-data mark: the element's data children take the new object.
void MarkNewData(cUI_Element* e) {
    if (e) e->SetFlagA(ui::flag_a::kDataPresent, true);
}

std::string Upper(const char* text) {
    std::string s = text ? text : "";
    std::vector<char> buffer(s.begin(), s.end());
    buffer.push_back('\0');
    UpperCaseText(buffer.data(), 0);
    return buffer.data();
}

// Below this a text would be too small to read: a text that needs more
// room at this size is cut by its box.
constexpr float kLeastTextScale = 0.5f;
constexpr float kTextScaleStep = 0.05f;

// The text written into its element at its font's size, or smaller where
// at that size it needs more room than the element's box gives: a wrapped
// text's lines all stand in the box's height, a single line in its width.
// The box (the element's size times its own scale) stays where the scene
// put it.
void SetFittedText(cUI_Element* e, const char* text) {
    auto* t = dynamic_cast<ui::cUI_Text*>(e);
    if (!t) {
        SetText(e, text);
        return;
    }
    const ui::Float3 own = t->GetScale();
    const float boxWidth = t->GetWidth() * own.x;
    const float boxHeight = t->GetHeight() * own.y;
    const ui::cUI_Font* font = t->Font();
    float scale = 1.0f;
    if (font && text && boxWidth > 0 && boxHeight > 0) {
        const float lineHeight = font->LineHeight();
        auto fits = [&](float s) {
            if (t->DisplayStyle() != ui::cUI_Text::kStyleWrapped)
                return font->GetStringWidth(text) * s <= boxWidth + 0.5f;
            const std::size_t lines =
                ui::LayoutWrappedText(font->Metrics(), text, boxWidth / s, 1.0e6f).size();
            return static_cast<float>(lines) * lineHeight * s <= boxHeight + 0.5f;
        };
        while (scale - kTextScaleStep >= kLeastTextScale - 0.001f && !fits(scale)) scale -= kTextScaleStep;
    }
    t->SetScale({scale, scale, own.z});
    t->SetWidth(boxWidth / scale);
    t->SetHeight(boxHeight / scale);
    SetText(e, text);
}

bool AnyAlertShown() {
    const Elements& e = P().e;
    return Shown(e.redCard) || Shown(e.yellowCard) || Shown(e.goalScored) || Shown(e.staffAlert);
}

void HideAlerts() {
    Elements& e = P().e;
    for (cUI_Element* alert : {e.redCard, e.yellowCard, e.goalScored, e.substitution, e.staffAlert}) {
        Show(alert, false);
    }
}

Colour4 KitRgba(std::int32_t id) {
    Colour4 c;
    KitColourRgba(id, &c.a, &c.r, &c.g, &c.b);
    return c;
}
Colour4 ContrastRgba(std::int32_t id) {
    Colour4 c;
    KitContrastColourRgba(id, &c.a, &c.r, &c.g, &c.b);
    return c;
}

// ---- markers ----

// The shirt's body on the marker's body picture, 18 texels wide: its
// columns 6 to 12 (the shirt's 9 to 22 of 32; the rest are its sleeves),
// where a number can be read.
constexpr float kBodyPictureWidth = 18.0f;
constexpr float kBodyFirstColumn = 6.0f;
constexpr float kBodyColumns = 7.0f;

struct MarkerObject {
    engine::Clump* object = nullptr;
    float width = 0;
    float height = 0;
};

MarkerObject MatchMarkerDraw(std::int32_t number, Colour4 body, Colour4 trim, Colour4 text) {
    MarkerObject out;
    ui::cUI_SpriteBatch* batch = ui::UISpriteBatch();
    if (!batch) return out;
    batch->Clear();
    engine::EngineTexture* page = ui::UITexturePage(2);
    // The shirt's quads stand by their centres: the shirt's middle is the
    // marker's origin, which the element puts on the player's spot.
    auto quad = [&](float x, float y, float u0, float v0, float u1, float v1, Colour4 colour) {
        ui::AddUVQuad(*batch, page, u0, v0, u1, v1, x, y, (u1 - u0) * 256.0f, (v1 - v0) * 256.0f,
                      ui::SameColours(colour), true);
    };
    constexpr float kShirtTop = 0.01171875f;
    constexpr float kShirtFoot = 0.0859375f;
    quad(2, 2, 0.66015625f, kShirtTop, 0.74609375f, 0.1015625f, ui::StandardWhite());
    quad(0, 0, 0.51171875f, kShirtTop, 0.5859375f, kShirtFoot, trim);
    quad(1, 0, 0.5859375f, kShirtTop, 0.65625f, kShirtFoot, body);
    if (ui::cUI_Font* font = ui::UIFont(3)) {
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%d", number);
        const float savedX = font->xOffset;
        const float savedY = font->yOffset;
        // The number is read on the shirt, in the colour that contrasts with
        // it: centred under the body's middle, its foot (the glyphs stand
        // above it) on the shirt's lower edge, as on the dragged shirt of
        // the tactics page. Below the shirt it stood on the pitch and the
        // backing, and a white kit's dark number vanished there. A number
        // wider than the shirt's body (two digits) is drawn narrower to fit
        // it, at its full height: wider, it ran over the sleeves and the
        // edge onto the pitch.
        // The body picture stands centred a unit right of the marker's middle.
        const float bodyMiddle = 1.0f - kBodyPictureWidth / 2.0f + kBodyFirstColumn + kBodyColumns / 2.0f;
        const float width = font->GetStringWidth(digits);
        const float narrow = width > kBodyColumns ? kBodyColumns / width : 1.0f;
        font->xOffset = bodyMiddle - width * narrow / 2.0f;
        font->yOffset = (kShirtFoot - kShirtTop) * 256.0f / 2.0f;
        font->DrawGlyphs(digits, 0.0f, text, 1.0f, narrow);
        font->xOffset = savedX;
        font->yOffset = savedY;
    }
    const ui::SpriteBounds bounds = batch->GetBounds();
    out.width = std::max(0.0f, bounds.right - bounds.left);
    out.height = std::max(0.0f, bounds.bottom - bounds.top);
    out.object = batch->Flush();
    return out;
}

// Draws the marker of one player into its element. The goalkeeper wears
// green with white figures (or the contrast of kit colour 7 on a redraw).
void DrawMarker(const MatchSide& side, const MatchPlayer& player, cUI_Element* element, bool starter,
                bool redraw) {
    auto* texture = dynamic_cast<ui::cUI_Texture*>(element);
    const Player* world = refs::ToPlayer(player.player);
    if (!texture || !world) return;
    const std::int32_t kit = side.GetKitColour();
    Colour4 body = KitRgba(kit);
    const Colour4 trim = KitRgba(side.GetSecondKitColour());
    Colour4 text = ContrastRgba(kit);
    if (player.shirtSlot == 0 && starter) {
        body = Colour4{40, 140, 0, 255};
        text = redraw ? ContrastRgba(7) : ui::StandardWhite();
    }
    if (redraw) texture->SetSpriteObject(nullptr, texture->GetWidth(), texture->GetHeight());
    DrawMatchMarker(element, GetShirtNumber(*world), body, trim, text, starter);
}

void MatchMarkersBuild() {
    LiveMatch* match = CurrentLiveMatch();
    if (!match) return;
    Page& p = P();
    for (std::int32_t s = 0; s < 2; ++s) {
        const MatchSide& side = s == 0 ? match->Home() : match->Away();
        for (std::int32_t i = 0; i < kMarkers; ++i) {
            Marker& m = p.markers[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)];
            const MatchPlayer& player = side.Player(i);
            m.player = player.player;
            m.element = p.e.players[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)];
            m.drawn = false;
            if (!player.player.IsPlayer()) continue;
            DrawMarker(side, player, m.element, i < kStarters, false);
            m.drawn = true;
        }
    }
}

void MatchMarkerRefresh(const MatchSide& side, const MatchPlayer& player, Marker& marker) {
    if (!player.player.IsPlayer()) return;
    DrawMarker(side, player, marker.element, true, true);
    marker.player = player.player;
    marker.drawn = true;
}

void PlaceOnPitch(cUI_Element* element, float x, float z) {
    const Elements& e = P().e;
    if (!element || !e.pitch || !(MatchView.m_pitch_length > 0) || !(MatchView.m_pitch_width > 0)) return;
    // x runs across the pitch (its width), z along it (its length), from
    // the panel's top-left corner. A marker stands wholly on the panel: one
    // at a touchline (or beyond it, taking a throw-in) stops at its edge.
    const ui::Float3 centre = e.pitch->GetPosition();
    const float w = e.pitch->GetScaledWidth();
    const float h = e.pitch->GetScaledHeight();
    const float left = centre.x - w / 2.0f;
    const float top = centre.y - h / 2.0f;
    const float halfW = std::min(element->GetWidth() / 2.0f, w / 2.0f);
    const float halfH = std::min(element->GetHeight() / 2.0f, h / 2.0f);
    const float px = std::clamp(left + w * (x / MatchView.m_pitch_width), left + halfW, left + w - halfW);
    const float py = std::clamp(top + h * (z / MatchView.m_pitch_length), top + halfH, top + h - halfH);
    element->SetPosition({px, py, -0.1f});
}

// Before the kick-off, at half-time and at full time the players are off
// the pitch (they wait in the tunnel, at the touch line by halfway): their
// markers are not shown, where all 22 would stand in one heap, and neither
// is the ball, which no one has put on the centre spot yet (it stood alone
// at the panel's corner).
bool PlayersOffThePitch(const LiveMatch& match) {
    const std::int32_t state = match.CurrentPlayState();
    return match.ScreenMode() == LiveMatch::kScreenNotStarted || state == kPhaseBeforeKickOff ||
           state == kPhaseHalfTime || state == kPhaseMatchOver;
}

void UpdateMarkers(LiveMatch& match) {
    Page& p = P();
    const bool offThePitch = PlayersOffThePitch(match);
    for (std::int32_t s = 0; s < 2; ++s) {
        const MatchSide& side = s == 0 ? match.Home() : match.Away();
        auto& markers = p.markers[static_cast<std::size_t>(s)];
        for (std::int32_t i = kStarters; i < kMarkers; ++i)
            Show(markers[static_cast<std::size_t>(i)].element, false);
        for (std::int32_t i = 0; i < kStarters; ++i) {
            Marker& m = markers[static_cast<std::size_t>(i)];
            if (!m.element) continue;
            const MatchPlayer& player = side.Player(i);
            if (!(m.player == player.player) || (!m.drawn && player.player.IsPlayer())) {
                MatchMarkerRefresh(side, player, m);
            }
            const bool hidden =
                offThePitch || !player.player.IsPlayer() || player.IsSentOff() == 1 || player.shirtSlot >= 11;
            Show(m.element, !hidden);
            if (hidden) continue;
            const MatchVector& at = player.GetDisplayPosition();
            PlaceOnPitch(m.element, at.x, at.z);
        }
    }
    Show(p.e.ball, !offThePitch);
    if (offThePitch) return;
    const MatchVector& ball = match.Ball().DisplayPosition();
    PlaceOnPitch(p.e.ball, ball.x, ball.z);
}

// ---- sound ----

void StopCrowd() {
    MatchCrowdChannels& c = P().crowd;
    if (ui::cUI_SoundManager* sound = Sound()) {
        sound->StopChannel(c.loop);
        sound->StopChannel(c.variation);
        for (std::int32_t& channel : c.effects) sound->StopChannel(channel);
    }
    c.loop = -1;
    c.variation = -1;
    c.effects.fill(-1);
}

void PlayEffect(std::int32_t sample) {
    MatchCrowdChannels& c = P().crowd;
    ui::cUI_SoundManager* sound = Sound();
    if (!sound) return;
    for (std::int32_t& channel : c.effects) {
        if (channel != -1) continue;
        channel = sound->PlaySample(sample, 0, 0.2f);
        return;
    }
}

void MatchCrowdSound(std::int32_t code) {
    Page& p = P();
    MatchCrowdChannels& c = p.crowd;
    ui::cUI_SoundManager* sound = Sound();
    if (code == 0) {
        if (sound) c.loop = sound->PlaySample(kCrowdLoopSample, 1, 0.5f);
        c.cursor = 0;
        const ui::cUI_System* system = ui::cUI_System::Instance();
        const float now = system ? const_cast<ui::cUI_System*>(system)->Clock().time : 0.0f;
        p.generator.Seed(static_cast<std::uint32_t>(static_cast<std::int64_t>(now + 54321.0f)));
        return;
    }
    if (code == 2) {
        StopCrowd();
        return;
    }
    for (std::int32_t& channel : c.effects) {
        if (channel != -1 && (!sound || !sound->IsChannelPlaying(channel))) channel = -1;
    }
    if (!MatchView.m_running) return;
    // The draw is taken on every running frame, whatever the channel does,
    // so the sequence does not depend on the sound device's timing.
    const std::uint32_t draw = p.generator.Next() % 1000u;
    const bool variationIdle = c.variation < 0 || !sound || !sound->IsChannelPlaying(c.variation);
    if (draw < 20 && variationIdle) {
        const std::int32_t sample = kVariationSamples[p.generator.Next() & 7u];
        c.variation = sound ? sound->PlaySample(sample, 0, 0.4f) : -1;
    }
    const LiveMatch* match = CurrentLiveMatch();
    if (!match) return;
    const std::int32_t count = match->EventCount();
    // A kick-off empties the list: the cursor drops to the count.
    if (c.cursor > count) c.cursor = count;
    if (c.cursor == count) return;
    const MatchEvent* event = match->GetEvent(c.cursor);
    c.cursor = count;
    if (!event) return;
    switch (event->Code()) {
        case 3:
        case 5:
            PlayEffect(17);
            break;
        case 18:
        case 43:
            PlayEffect(kCheerSamples[p.generator.Next() % 3u]);
            break;
        case 51:
            PlayEffect(8);
            break;
        case kEventGoal:
            PlayEffect((p.generator.Next() & 1u) ? 6 : 7);
            PlayEffect(kCheerSamples[p.generator.Next() % 3u]);
            break;
        case 56:
        case 57:
        case 58:
        case 59:
            PlayEffect((p.generator.Next() & 1u) ? 3 : 16);
            break;
        default:
            break;
    }
}

// ---- the action menu ----

// The fastest frame step of the match-speed option, which a skipped match is
// played on with, and the frames it may take before it counts as stalled.
constexpr float kSkipFrameStep = 256.0f;
constexpr std::int32_t kSkipFrameLimit = 1000000;

// The action menu's titles: the kick-off, half-time and full time.
constexpr std::int32_t kKickOffTitle = 828;
constexpr std::int32_t kHalfTimeTitle = 996;
constexpr std::int32_t kFullTimeTitle = 997;

// While the flow trace is on, the watched match's turns go to the log: a
// script driving the game learns when its match kicked off, scored, reached
// half-time or was skipped to its end.
void Trace(const char* line) {
    if (ui::FlowTraceEnabled()) WriteDebugLine(line);
}

// While the flow trace is on, where the match stands as the hub leaves it,
// the person comes back to it or it reaches full time: "Flow: <what> at
// <clock> <home> - <away>", the match's own clock and score. (The score
// line's texts are asked again every few frames only, so they may still
// show a moment the match has passed: the clock's text catches up under a
// dialog, whose screen beneath goes on being drawn while the match stands.)
void TraceWhereTheMatchStands(const char* what) {
    const LiveMatch* match = CurrentLiveMatch();
    if (!ui::FlowTraceEnabled() || !match) return;
    char clock[32] = {};
    match->FormatClock(TextTarget{clock, sizeof(clock)}, fixture_fields::kLiveClockForm);
    char line[200];
    std::snprintf(line, sizeof(line), "Flow: %s at %s %d - %d", what, clock, match->Home().CountGoals(-1, -1),
                  match->Away().CountGoals(-1, -1));
    WriteDebugLine(line);
}

// Skip: the rest of the match is played now, frame by frame at the fastest
// speed without being shown, to full time, from wherever it stands (a match
// not kicked off yet is kicked off first; one the engine holds at a stop is
// let go on), so that skipping gives the result the remainder plays to. Its
// events are neither alerted nor sounded afterwards, nor are the remarks
// made meanwhile. False when the match cannot kick off.
bool PlayTheRestUnseen(LiveMatch& match) {
    MatchViewState& v = MatchView;
    if (!v.m_kickoff_done) {
        if (match.KickOff(LiveMatch::kKickOffStep) != 1) return false;
        v.m_kickoff_done = 1;
    }
    if (match.ScreenMode() == LiveMatch::kScreenPauseWanted || match.ScreenMode() == LiveMatch::kScreenPaused)
        match.Resume();
    v.m_skipping = 1;
    for (std::int32_t frame = 0; frame < kSkipFrameLimit && match.CurrentPlayState() != kPhaseMatchOver;
         ++frame) {
        match.Update(kSkipFrameStep);
        match.SetRunFlag(1);
        match.Announcement().isNew = 0;
    }
    v.m_skipping = 0;
    const std::int32_t count = match.EventCount();
    v.m_alert_cursor = count;
    P().crowd.cursor = count;
    return true;
}

// The action menu's button asks its field again: its title and whether it
// takes presses (greyed buttons leave the focus list, where the pointer and
// the keys find the others).
void RefreshButton(const char* name) {
    const cUI_Element* actions = P().e.actions;
    ui::cUI_Scene* scene = actions ? actions->scene : nullptr;
    cUI_Element* button = scene ? scene->FindElementByName(name) : nullptr;
    if (!button) return;
    button->SetFlagA(ui::flag_a::kDataDirty, true);
    button->RefreshDataField();
}

// The buttons are shown throughout the match: whenever a word they answer
// from changes (the kick-off, a pause, a break, full time, a skip) they are
// asked again, so that each names what pressing it does now.
void FollowButtons(const LiveMatch* match) {
    const MatchViewState& v = MatchView;
    const std::int32_t state = match ? match->CurrentPlayState() : 0;
    const std::int32_t stage =
        state == kPhaseBeforeKickOff || state == kPhaseHalfTime || state == kPhaseMatchOver ? state : 0;
    const ButtonWords now{
        v.m_kickoff_done, v.m_paused, v.m_skipping, v.m_skip_pressed, match ? match->ScreenMode() : 0, stage,
        match ? 1 : 0};
    Page& p = P();
    if (now == p.buttons) return;
    p.buttons = now;
    RefreshButton("PCB_start");
    RefreshButton("PCB_skip");
}

// The action menu's title names the break the match waits at.
void TitleTheMenu(std::int32_t state) {
    std::int32_t title = 0;
    if (!MatchView.m_kickoff_done) {
        title = kKickOffTitle;
    } else if (state == kPhaseHalfTime) {
        title = kHalfTimeTitle;
    } else if (state == kPhaseMatchOver) {
        title = kFullTimeTitle;
    }
    SetText(P().e.stage, title != 0 ? LanguageText(title) : " ");
}

void HideMenu() {
    Show(P().e.actions, false);
    MatchView.m_menu_shown = 0;
}

void ActionMenuStep(std::int32_t code) {
    MatchViewState& v = MatchView;
    Elements& e = P().e;
    LiveMatch* match = CurrentLiveMatch();
    // Skip first: the match is played to full time at once, and the menu
    // then comes up for it below.
    if (match && v.m_skip_pressed) {
        if (ui::FlowTraceEnabled()) {
            const std::string from =
                "Flow: match skipped from play state " + std::to_string(match->CurrentPlayState());
            WriteDebugLine(from.c_str());
        }
        v.m_skip_pressed = 0;
        v.m_menu_reopen = 0;
        v.m_paused = 0;
        HideMenu();
        HideAlerts();
        if (PlayTheRestUnseen(*match)) {
            Trace("Flow: match skipped to its end");
            Start(e.master, ui::kTriggerUser10);
        }
    }
    if (!Shown(e.actions)) {
        v.m_menu_shown = 0;
    } else {
        v.m_menu_reopen = 0;
    }
    const std::int32_t state = match ? match->CurrentPlayState() : 0;
    bool showStep = false;
    bool hide = false;
    if (IsStoppagePhase(state)) {
        v.m_menu_reopen = 0;
        v.m_menu_shown = 0;
        v.m_running = 1;
        showStep = true;
    } else if (v.m_menu_shown) {
        hide = true;
    } else {
        showStep = true;
    }
    if (showStep) {
        bool show = false;
        if (code == kMenuRequested || v.m_menu_reopen) {
            v.m_menu_reopen = 0;
            show = true;
        } else if (state == kPhaseHalfTime && !v.m_halftime_menu_done) {
            v.m_halftime_menu_done = 1;
            Trace("Flow: match half-time");
            show = true;
        } else if (state == kPhaseMatchOver && !v.m_fulltime_menu_done) {
            v.m_fulltime_menu_done = 1;
            TraceWhereTheMatchStands("match full time");
            show = true;
        }
        if (show) {
            Show(e.actions, true);
            v.m_menu_shown = 1;
            v.m_running = 0;
            hide = true;
            TitleTheMenu(state);
        }
    }
    if (hide) HideAlerts();
    if (!match || !v.m_continue_pressed) return;
    v.m_continue_pressed = 0;
    v.m_menu_reopen = 0;
    const std::int32_t mode = match->ScreenMode();
    if (mode == LiveMatch::kScreenPlaying && state != kPhaseHalfTime && state != kPhaseMatchOver) {
        v.m_paused = v.m_paused ? 0 : 1;
        v.m_running = v.m_paused ? 0 : 1;
        Trace(v.m_paused ? "Flow: match paused" : "Flow: match resumed");
        HideMenu();
        return;
    }
    if (mode == LiveMatch::kScreenNotStarted || !v.m_kickoff_done) {
        match->KickOff(LiveMatch::kKickOffStep);
        Trace("Flow: match kicked off");
        v.m_kickoff_done = 1;
        v.m_running = 1;
        HideMenu();
    } else if (mode == LiveMatch::kScreenPaused) {
        match->Resume();
        v.m_running = 1;
        v.m_paused = 0;
        HideMenu();
    } else if (state == kPhaseMatchOver) {
        HideMenu();
        v.m_paused = 0;
        if (e.master) {
            const ui::cUI_Scene* scene = e.master->scene;
            if (scene && scene->flowNode) SetObject(e.master, scene->flowNode->context);
            Start(e.master, ui::kTriggerUser11);
        }
    } else if (state == kPhaseHalfTime) {
        v.m_paused = 0;
        v.m_running = 1;
        v.m_halftime_menu_done = 1;
        HideMenu();
    } else {
        // Any other moment of play (the engine between two of its modes):
        // the menu goes and play goes on, where it once stayed up for good.
        v.m_paused = 0;
        v.m_running = 1;
        HideMenu();
    }
}

void MatchActionMenuUpdate(std::int32_t code) {
    ActionMenuStep(code);
    FollowButtons(CurrentLiveMatch());
}

// ---- alerts ----

bool AlertsBlocked() {
    const Elements& e = P().e;
    return MatchView.m_team_changed || Shown(e.actions) || MatchView.m_menu_reopen || Shown(e.substitution);
}

void RaiseAlert(cUI_Element* alert, ObjectRef subject) {
    SetObject(alert, subject);
    MarkNewData(alert);
    Start(alert, ui::kTriggerReEntry);
    Show(alert, true);
    Start(alert, ui::kTriggerUser2);
    Stop(alert, ui::kTriggerCreate);
    Start(alert, ui::kTriggerUser1);
}

void MatchEventAlert() {
    MatchViewState& v = MatchView;
    Elements& e = P().e;
    if (AlertsBlocked() || Options().matchAlerts == 0 || v.m_menu_shown || AnyAlertShown()) return;
    const LiveMatch* match = CurrentLiveMatch();
    if (!match) return;
    const std::int32_t count = match->EventCount();
    // A kick-off empties the list: the cursor drops to the count.
    if (v.m_alert_cursor > count) v.m_alert_cursor = count;
    if (v.m_alert_cursor == count) return;
    const MatchEvent* event = match->GetEvent(v.m_alert_cursor);
    if (!event) return;
    v.m_alert_cursor = count;
    const ObjectRef player(event->player, ObjectType::kPlayer);
    char minute[16];
    std::snprintf(minute, sizeof(minute), "%d", event->Minute());
    cUI_Element* alert = nullptr;
    bool red = false;
    switch (event->Code()) {
        case kEventGoal:
            SetText(e.goalTime, minute);
            Trace("Flow: match goal");
            alert = e.goalScored;
            break;
        case kEventBooking: {
            const MatchPlayer* mp = const_cast<LiveMatch*>(match)->FindMatchPlayer(player);
            red = mp && mp->IsSentOff() > 0;
            if (!red) {
                SetText(e.yellowTime, minute);
                alert = e.yellowCard;
            }
            break;
        }
        case kEventSendingOff:
            red = true;
            break;
        default:
            return;
    }
    if (red) {
        SetText(e.redTime, minute);
        alert = e.redCard;
    }
    if (!alert) return;
    RaiseAlert(alert, player);
    v.m_running = 0;
}

void SetPortrait(ObjectRef ref, std::int32_t mood) {
    auto* picture = dynamic_cast<ui::cUI_Texture*>(P().e.staffPicture);
    if (!picture) return;
    char name[kPortraitNameSize] = {};
    if (PortraitName(name, sizeof(name), ref, mood) != 0) picture->SetBitmapByName(name);
}

void MatchSpeakerAlert() {
    MatchViewState& v = MatchView;
    Elements& e = P().e;
    LiveMatch* match = CurrentLiveMatch();
    if (!match || AlertsBlocked()) return;
    MatchAnnouncement& speaker = match->Announcement();
    if (Options().matchReactions == 0) {
        speaker.isNew = 0;
        return;
    }
    if (v.m_menu_shown || AnyAlertShown() || !speaker.isNew) return;
    const ObjectRef who = speaker.subject;
    const bool player = who.IsPlayer();
    if (!player && !IsCoach(who) && !IsPhysio(who) && !IsChairman(who)) {
        speaker.isNew = 0;
        return;
    }
    cUI_Element* alert = e.staffAlert;
    Show(alert, true);
    SetObject(alert, who);
    MarkNewData(alert);
    Start(alert, ui::kTriggerReEntry);
    Show(alert, true);
    Start(alert, ui::kTriggerUser2);
    if (!player) Stop(alert, ui::kTriggerCreate);
    Start(alert, ui::kTriggerUser1);
    const char* said = speaker.text.GetText();
    SetFittedText(e.coachText, said ? said : "");
    char name[128] = {};
    if (player) {
        if (const Person* person = refs::ResolvePerson(who)) person->GetShortName(name, sizeof(name));
        SetFittedText(e.coachName, Upper(name).c_str());
        SetObject(e.coachName, who);
        MarkNewData(e.coachName);
        SetFittedText(e.coachRole, Upper(refs::GetTypeName(who)).c_str());
        Show(e.playerSpeaker, true);
        Show(e.staffSpeaker, false);
        for (cUI_Element* kit : {e.alertShorts, e.alertShirt}) {
            if (!kit) continue;
            SetObject(kit, who);
            // No throttle: the refresh skips the frame budget.
            kit->SetDataReady(true);
            kit->SetFlagA(ui::flag_a::kDataDirty, true);
            kit->RefreshDataField();
        }
    } else {
        Show(e.playerSpeaker, false);
        Show(e.staffSpeaker, true);
        MarkNewData(e.coachName);
        if (IsCoach(who)) {
            const Coach* coach = refs::ToCoach(who);
            if (coach) coach->GetFullName(name, sizeof(name));
            SetFittedText(e.coachName, name);
            SetFittedText(e.coachRole, Upper(coach ? coach->RoleName() : "").c_str());
            const std::int32_t role = coach ? coach->role : -1;
            std::int32_t opinion = 0;
            const GameWorld* world = CurrentWorld();
            if (world && role >= 0 && role <= 3) {
                opinion =
                    static_cast<std::int32_t>(world->Standing().GetQuestionOpinion(who, role == 0 ? 5 : 3));
            }
            SetPortrait(who, opinion);
        } else if (IsPhysio(who)) {
            if (const Person* physio = refs::ResolvePerson(who)) physio->GetFullName(name, sizeof(name));
            SetFittedText(e.coachName, Upper(name).c_str());
            SetFittedText(e.coachRole, Upper(refs::GetTypeName(who)).c_str());
            SetPortrait(who, 10);
        } else {
            const UserTable* users = CurrentUsers();
            const Club* club = users ? refs::ToClub(users->GetCurrentClubRef()) : nullptr;
            SetFittedText(e.coachName, Upper(club ? club->ChairmanFullName().c_str() : "").c_str());
            SetFittedText(e.coachRole, Upper(refs::GetTypeName(who)).c_str());
            SetPortrait(ObjectRef(who.index, ObjectType::kChairman), 50);
        }
    }
    speaker.isNew = 0;
}

void MatchSubstitutionAlert() {
    MatchViewState& v = MatchView;
    Page& p = P();
    Elements& e = p.e;
    if (AlertsBlocked() || v.m_menu_shown || AnyAlertShown()) return;
    LiveMatch* match = CurrentLiveMatch();
    if (!match) return;
    for (std::int32_t s = 0; s < 2; ++s) {
        const MatchSide& side = s == 0 ? match->Home() : match->Away();
        auto& table = p.substitutions[static_cast<std::size_t>(s)];
        std::int32_t count = 0;
        for (std::int32_t i = 0; i < kSubstitutionRows; ++i) {
            const SideSubstitution& record = side.Substitutions()[static_cast<std::size_t>(i)];
            SubstitutionEntry& entry = table[static_cast<std::size_t>(i)];
            const ObjectRef out(record.outgoing, ObjectType::kPlayer);
            const ObjectRef in(record.incoming, ObjectType::kPlayer);
            if (!(entry.outgoing == out) || !(entry.incoming == in)) entry.shown = false;
            entry.outgoing = out;
            entry.incoming = in;
            if (record.outgoing != 0) ++count;
        }
        p.substitutionCount[static_cast<std::size_t>(s)] = count;
    }
    for (std::int32_t s = 0; s < 2; ++s) {
        if (p.substitutionCount[static_cast<std::size_t>(s)] <= 0) continue;
        for (SubstitutionRow& row : e.rows) {
            for (cUI_Element* x :
                 {row.onShirt, row.offShirt, row.onNumber, row.offNumber, row.onName, row.offName}) {
                Show(x, false);
            }
        }
        std::int32_t filled = 0;
        for (SubstitutionEntry& entry : p.substitutions[static_cast<std::size_t>(s)]) {
            if (entry.outgoing.index == 0 || entry.shown || filled >= kSubstitutionRows) continue;
            entry.shown = true;
            SubstitutionRow& row = e.rows[static_cast<std::size_t>(filled++)];
            const Player* off = refs::ToPlayer(entry.outgoing);
            const Player* on = refs::ToPlayer(entry.incoming);
            const Club* club = off ? refs::ToClub(off->GetClubRef()) : nullptr;
            SetFittedText(e.substitutionClub, club ? club->GetName() : "");
            char name[128] = {};
            if (off) off->GetShortName(name, sizeof(name));
            SetFittedText(row.offName, name);
            name[0] = '\0';
            if (on) on->GetShortName(name, sizeof(name));
            SetFittedText(row.onName, name);
            char number[16];
            std::snprintf(number, sizeof(number), "%d", off ? GetShirtNumber(*off) : 0);
            SetText(row.offNumber, number);
            std::snprintf(number, sizeof(number), "%d", on ? GetShirtNumber(*on) : 0);
            SetText(row.onNumber, number);
            for (cUI_Element* shirt : {row.onShirt, row.offShirt}) {
                if (shirt) shirt->SetFlagA(ui::flag_a::kRebuildDirty, true);
            }
            for (cUI_Element* x :
                 {row.onShirt, row.offShirt, row.onNumber, row.offNumber, row.onName, row.offName}) {
                Show(x, true);
            }
            SetObject(row.offName, entry.outgoing);
            SetObject(row.onName, entry.incoming);
        }
        if (filled > 0) {
            Show(e.substitution, true);
            Start(e.substitution, ui::kTriggerUser2);
            Stop(e.substitution, ui::kTriggerCreate);
            Start(e.substitution, ui::kTriggerUser1);
            v.m_running = 0;
            return;
        }
    }
}

// ---- bind, frame, teardown ----

void FindElements(ui::cUI_Scene& scene) {
    Elements& e = P().e;
    auto find = [&](const char* name) { return scene.FindElementByName(name); };
    char name[64];
    for (std::int32_t i = 0; i < kMarkers; ++i) {
        std::snprintf(name, sizeof(name), "PLY_H_%d", i + 1);
        e.players[0][static_cast<std::size_t>(i)] = find(name);
        std::snprintf(name, sizeof(name), "PLY_A_%d", i + 1);
        e.players[1][static_cast<std::size_t>(i)] = find(name);
    }
    e.ball = find("ball");
    e.scoreBar = find("MENU_SCOREBAR");
    e.tabs = find("PCTL_TABS");
    e.playerSpeaker = find("MNU_PLAYER_SA");
    e.staffSpeaker = find("MNU_STAFF_SA");
    e.alertShirt = find("val_alert_player_shirt");
    e.alertShorts = find("val_alert_player_shorts");
    e.pitch = find("MNU_PITCH_POS");
    e.master = find("MASTER");
    e.substitutionClub = find("val_substitution_clubname");
    e.redCard = find("MENU_RED_CARD");
    e.yellowCard = find("MENU_YELLOW_CARD");
    e.goalScored = find("MENU_GOAL_SCORED");
    e.goalTime = find("val_goal_time");
    e.yellowTime = find("val_yellow_card_time");
    e.redTime = find("val_red_card_time");
    e.staffAlert = find("MENU_STAFF_ALERT");
    e.injury = find("MENU_INJURY");
    e.possessionHome = find("POSSESSION_HOME");
    e.possessionAway = find("POSSESSION_AWAY");
    e.actions = find("MENU_ACTIONS");
    e.coachName = find("val_coach_name");
    e.coachRole = find("val_coach_role");
    e.coachText = find("val_coach_text");
    e.staffPicture = find("val_staff_pic");
    e.substitution = find("MENU_SUBSTITUTION");
    e.homeKit = find("MatchHomeKit");
    e.awayKit = find("MatchAwayKit");
    e.stage = find("val_match_stage");
    e.scorers = {find("val_match_home_scorers"), find("val_match_away_scorers")};
    e.scoreLine = {find("val_match_home"), find("val_match_score"), find("val_match_away"),
                   find("val_match_clock")};
    e.refusal = find("val_hub_refused");
}

// While the flow trace is on, the score line as it reads each time its score
// changes (and first when it is filled in): "Flow: match score <home>
// <score> <away> at <clock>".
void TraceScoreLine() {
    if (!ui::FlowTraceEnabled()) return;
    Page& p = P();
    std::array<std::string, 4> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const char* text = p.e.scoreLine[i] ? p.e.scoreLine[i]->GetText() : nullptr;
        texts[i] = text ? text : "";
    }
    if (texts[1].find_first_not_of(' ') == std::string::npos || texts[1] == p.tracedScore) return;
    p.tracedScore = texts[1];
    WriteDebugLine(
        ("Flow: match score " + texts[0] + " " + texts[1] + " " + texts[2] + " at " + texts[3]).c_str());
}

// The match writes each side's scorer lines into the page's texts.
void TieScorerTexts(LiveMatch& match) {
    Page& p = P();
    for (std::size_t s = 0; s < 2; ++s) {
        MatchSide& side = s == 0 ? match.Home() : match.Away();
        SideTexts& t = p.sideTexts[s];
        t = SideTexts{};
        side.SetScoreTexts(TextTarget{t.goals.data(), t.goals.size()},
                           TextTarget{t.firstHalf.data(), t.firstHalf.size()});
        for (std::size_t i = 0; i < t.lines.size(); ++i)
            side.SetScorerLine(static_cast<std::int32_t>(i),
                               TextTarget{t.lines[i].data(), t.lines[i].size()});
        SetFittedText(p.e.scorers[s], " ");
    }
}

// Each side's scorer lines, joined, above its name (written again only when
// they changed), every one of them in the box: smaller when they need more
// lines than it holds.
void ShowScorers() {
    Page& p = P();
    for (std::size_t s = 0; s < 2; ++s) {
        SideTexts& t = p.sideTexts[s];
        std::string joined;
        for (const auto& line : t.lines) {
            std::string text(line.data(), strnlen(line.data(), line.size()));
            const std::size_t first = text.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            if (!joined.empty()) joined += "; ";
            joined += text.substr(first);
        }
        if (joined == t.shown) continue;
        t.shown = joined;
        SetFittedText(p.e.scorers[s], joined.empty() ? " " : joined.c_str());
    }
}

void FindSubstitutionElements(ui::cUI_Scene& scene) {
    Elements& e = P().e;
    char name[64];
    auto find = [&](const char* format, std::int32_t n) {
        std::snprintf(name, sizeof(name), format, n);
        return scene.FindElementByName(name);
    };
    for (std::int32_t n = 1; n <= kSubstitutionRows; ++n) {
        SubstitutionRow& row = e.rows[static_cast<std::size_t>(n - 1)];
        row.onShirt = find("val_substitution_player_on%d_shirt", n);
        row.offShirt = find("val_substitution_player_off%d_shirt", n);
        row.onNumber = find("val_substitution_player_on%d_shirt_number", n);
        row.offNumber = find("val_substitution_player_off%d_shirt_number", n);
        row.onName = find("val_substitution_player_on%d_name", n);
        row.offName = find("val_substitution_player_off%d_name", n);
    }
}

ui::ScreenJumpWay HubJumpDuringMatch(const ui::cFR_Node& target);

std::int32_t MatchViewBind(cUI_Element* element) {
    MatchViewReset();
    LiveMatch* match = CurrentLiveMatch();
    if (match) {
        MatchView.m_pitch_length = match->Pitch().length;
        MatchView.m_pitch_width = match->Pitch().width;
    }
    ui::cUI_Scene* scene = element ? element->scene : nullptr;
    if (!scene) return 1;
    FindElements(*scene);
    P().bound = scene;
    ui::SetScreenJumpGate(HubJumpDuringMatch);
    Elements& e = P().e;
    for (cUI_Element* x :
         {e.redCard, e.yellowCard, e.goalScored, e.staffAlert, e.injury, e.substitution, e.refusal}) {
        Show(x, false);
    }
    for (std::int32_t i = 0; i < 2; ++i) {
        Show(e.tabs, false);
        Show(e.tabs, true);
    }
    if (match) {
        // The possession bars, and the score line's swatches beside the
        // clubs' names, in the colours the sides' markers wear.
        const Colour4 home = KitRgba(match->Home().GetKitColour());
        const Colour4 away = KitRgba(match->Away().GetKitColour());
        for (cUI_Element* x : {e.possessionHome, e.homeKit})
            if (x) x->SetAllVertexColours(home);
        for (cUI_Element* x : {e.possessionAway, e.awayKit})
            if (x) x->SetAllVertexColours(away);
    }
    if (match) TieScorerTexts(*match);
    MatchMarkersBuild();
    FindSubstitutionElements(*scene);
    MatchView.m_running = 1;
    Show(e.actions, true);
    MatchView.m_menu_shown = 1;
    TitleTheMenu(match ? match->CurrentPlayState() : 0);
    MatchCrowdSound(0);
    return 1;
}

void ScalePossession(cUI_Element* bar, const MatchSide& side) {
    if (!bar) return;
    const std::int32_t percent = side.GetPossessionPercent();
    ui::Float3 scale = bar->GetScale();
    scale.x = static_cast<float>(percent > 0 ? percent : 1) / 100.0f * 2.0f;
    bar->SetScale(scale);
}

void MatchViewFrame() {
    MatchViewState& v = MatchView;
    Elements& e = P().e;
    const auto* tabs = dynamic_cast<const ui::UIP_TABLIST*>(e.tabs);
    if (e.scoreBar) {
        const std::int32_t tab = tabs ? tabs->CurrentTab() : 0;
        Show(e.scoreBar, tabs && tab != 0 && tab != 5);
    }
    MatchActionMenuUpdate(kMenuFrame);
    MatchSpeakerAlert();
    MatchCrowdSound(1);
    MatchEventAlert();
    LiveMatch* match = CurrentLiveMatch();
    if (match) {
        ScalePossession(e.possessionHome, match->Home());
        ScalePossession(e.possessionAway, match->Away());
        UpdateMarkers(*match);
        ShowScorers();
        TraceScoreLine();
    }
    const bool popUp = Shown(e.redCard) || Shown(e.yellowCard) || Shown(e.goalScored) ||
                       Shown(e.substitution) || Shown(e.staffAlert);
    if (Shown(e.actions)) {
        v.m_running = 0;
    } else if (!v.m_paused) {
        if (popUp || v.m_menu_shown) {
            v.m_running = 0;
        } else if (match && match->ScreenMode() != LiveMatch::kScreenNotStarted &&
                   match->CurrentPlayState() != kPhaseHalfTime) {
            v.m_running = 1;
        }
    }
    if (match && !Shown(e.actions) && !popUp && v.m_running == 1) {
        const std::int32_t speed = std::clamp(Options().matchSpeed, 1, 8);
        match->Update(static_cast<float>(1 << speed));
        match->SetRunFlag(1);
    }
    MatchSubstitutionAlert();
    if (Shown(e.refusal) && !HubRefusalStands()) Show(e.refusal, false);
}

// ---- the hub during the match ----

bool IsTacticsScreen(const ui::cFR_Node& node) {
    if (node.Kind() != ui::kFlowMenu) return false;
    std::string file = static_cast<const ui::cFR_Menu&>(node).fileName;
    std::transform(file.begin(), file.end(), file.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return file.find("tactic") != std::string::npos;
}

// In play (kicked off, not at a break) the match stands paused while its
// menu is up, so that the first button reads CONTINUE and a press plays on.
void HoldInPlay() {
    MatchViewState& v = MatchView;
    const LiveMatch* match = CurrentLiveMatch();
    const std::int32_t state = match ? match->CurrentPlayState() : 0;
    if (match && v.m_kickoff_done && match->ScreenMode() == LiveMatch::kScreenPlaying &&
        state != kPhaseHalfTime && state != kPhaseMatchOver)
        v.m_paused = 1;
}

// While the match's scene is bound the hub cannot leave the match half
// played: its tactics page is entered over the match, which stays open
// beneath and is led back to (the page's MATCH); a dialog (the settings)
// opens over it as it does anywhere; every other screen is refused, and
// words beside the pitch say so (the tactics page says it too).
ui::ScreenJumpWay HubJumpDuringMatch(const ui::cFR_Node& target) {
    if (!MatchViewWaiting()) return ui::ScreenJumpWay::kAsUsual;
    if (target.IsDialog()) {
        P().away = true;
        TraceWhereTheMatchStands("hub dialog over the match");
        return ui::ScreenJumpWay::kAsUsual;
    }
    if (IsTacticsScreen(target)) {
        P().away = true;
        TraceWhereTheMatchStands("hub tactics over the match");
        return ui::ScreenJumpWay::kOverOpenMenus;
    }
    // The match plays on; the words stand beside it until the next command.
    MatchView.m_hub_refused = 1;
    MatchView.m_hub_refused_at = ui::CommandCount();
    SetText(P().e.refusal, LanguageText(kHubRefusedDuringMatchText));
    Show(P().e.refusal, true);
    TraceWhereTheMatchStands("hub screen refused during the match");
    return ui::ScreenJumpWay::kRefused;
}

void MatchViewTeardown() {
    Page& p = P();
    p.bound = nullptr;
    p.away = false;
    ui::SetScreenJumpGate(nullptr);
    MatchView.m_hub_refused = 0;
    for (auto& side : p.markers) side.fill(Marker{});
    LiveMatch* match = CurrentLiveMatch();
    MatchViewReset();
    // The result goes back into the world; only when the match was written
    // back do the managers and the table learn it (friendlies excepted).
    // The tactic the user left the match with stays his; the match is reset
    // either way.
    if (match) match->LeaveFinishedMatch();
    StopCrowd();
}

}  // namespace

bool DrawMatchMarker(cUI_Element* element, std::int32_t number, Colour4 body, Colour4 trim, Colour4 text,
                     bool starter) {
    auto* texture = dynamic_cast<ui::cUI_Texture*>(element);
    if (!texture) return false;
    const MarkerObject m = MatchMarkerDraw(number, body, trim, text);
    // A starter's marker stands a unit larger.
    const float extra = starter ? 1.0f : 0.0f;
    texture->SetSpriteObject(m.object, m.width + extra, m.height + extra);
    return m.object != nullptr;
}

void MatchViewReset() {
    MatchViewState& v = MatchView;
    const std::int32_t skipping = v.m_skipping;
    const std::int32_t teamChanged = v.m_team_changed;
    v = MatchViewState{};
    v.m_skipping = skipping;
    v.m_team_changed = teamChanged;
    Page& p = P();
    p.e = Elements{};
    for (auto& side : p.markers) side.fill(Marker{});
    for (auto& side : p.substitutions) side.fill(SubstitutionEntry{});
    p.substitutionCount.fill(0);
    p.buttons.fill(-1);
    p.tracedScore.clear();
    MatchCrowdSound(2);
}

bool HubRefusalStands() {
    MatchViewState& v = MatchView;
    if (v.m_hub_refused != 0 && ui::CommandCount() != v.m_hub_refused_at) v.m_hub_refused = 0;
    return v.m_hub_refused != 0;
}

bool MatchViewWaiting() {
    const LiveMatch* match = CurrentLiveMatch();
    ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
    if (!P().bound || !match || !match->GetFixture() || !flow) return false;
    // The scene is still one of the chart's open menus.
    for (auto* n = flow->Menus().OpenNodes().First(); n; n = n->next) {
        if (n->item->IsMenu() && static_cast<const ui::cFR_Menu*>(n->item)->Scene() == P().bound) return true;
    }
    return false;
}

ui::cUI_Element* MatchViewMaster() {
    return P().e.master;
}

const MatchCrowdChannels& MatchCrowd() {
    return P().crowd;
}

std::int32_t MatchPageCallback(cUI_Element* element, std::int32_t code) {
    if (code == kBind) {
        MatchView.m_team_changed = 0;
        return MatchViewBind(element);
    }
    if (code == kTeardown) {
        MatchViewTeardown();
        return 1;
    }
    if (!PageCallbackRuns(element, code)) return 1;
    if (MatchView.m_team_changed) {
        MatchMarkersBuild();
        Trace("Flow: match markers rebuilt");
        MatchView.m_menu_reopen = 1;
        HoldInPlay();
    }
    MatchView.m_team_changed = 0;
    if (code != kFrame) return 1;
    if (P().away) {
        P().away = false;
        TraceWhereTheMatchStands("match back on screen");
    }
    ui::InputState& input = ui::Input();
    if (P().e.actions && (input.lastReleased == kMenuAction || MatchView.m_menu_request)) {
        input.lastReleased = 0;
        MatchView.m_menu_request = 0;
        MatchActionMenuUpdate(kMenuRequested);
    } else {
        MatchViewFrame();
    }
    return 1;
}

}  // namespace varnok::frontend
