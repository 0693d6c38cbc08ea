#pragma once
// The watched-match page ("Match"): ties the live match to its scene. It
// moves one marker per player and one for the ball over the pitch panel,
// sizes the possession bars, holds the match behind the action menu at
// kick-off, half-time and full time, pops up goal, card, speaker and
// substitution alerts, plays the crowd, and runs the match by one step of
// 2^match speed clock ticks in every frame in which it may run. The score
// line's swatches wear the sides' kit colours beside the clubs' names, with
// each side's scorers above; the action menu's title names the break the
// match waits at, and its buttons, up throughout the match, are asked again
// whenever what they would do changes. Skip plays the rest of the match at
// once, unseen, to full time. When the scene closes it writes the result
// back to the world.

#include <array>
#include <cstdint>

#include "ui/elements/element.h"

namespace varnok::frontend {

// The page binder: code 0 binds, 2 tears down; 1 (every later frame) runs
// the frame while the element's menu is the active one. Always 1.
std::int32_t MatchPageCallback(ui::cUI_Element* element, std::int32_t code);

// The page's "MASTER" element while a match scene is bound; null
// otherwise (the live fixture's context menu starts its full-time event).
ui::cUI_Element* MatchViewMaster();

// A watched match's scene is bound to the live match's fixture (the match
// on, or waiting beneath the tactics page, to which the page leads back).
bool MatchViewWaiting();

// Whether the words that the hub refused a screen during the match still
// stand: from the refusal until the person's next command (a key or a mouse
// button), however long he reads them; they are then cleared.
bool HubRefusalStands();

// Draws a player's marker into `element` (a texture): his shirt in the
// body and trim colours, edged in white, and his number on its body in
// `text`, narrowed to the body's width where it is wider (two digits); a
// starter's stands a unit larger. False without a texture or a drawing
// (the element then holds none).
bool DrawMatchMarker(ui::cUI_Element* element, std::int32_t number, ui::Colour4 body, ui::Colour4 trim,
                     ui::Colour4 text, bool starter);

// Clears the page's words (but m_skipping and m_team_changed), its marker
// and substitution tables and element pointers, and stops the crowd.
void MatchViewReset();

// The crowd sound's channels, for the screens and tests that look at them:
// the loop, the variation channel and 20 effect channels (-1 = free), and
// the event cursor.
struct MatchCrowdChannels {
    static constexpr std::int32_t kEffects = 20;
    std::int32_t loop = -1;
    std::int32_t variation = -1;
    std::array<std::int32_t, kEffects> effects{};
    std::int32_t cursor = 0;
};
const MatchCrowdChannels& MatchCrowd();

}  // namespace varnok::frontend
