#pragma once
// The pre-match line-up page ("PreMatch"): before a watched match, a small
// pitch per side with a coloured dot for each of the eleven places of the
// side's formation, and a line-up panel per side with each player's surname
// and shirt number laid out by position. The rows start invisible and fade
// in; the scene's own events on the first home row switch from the home to
// the away line-up.

#include <array>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok::ui {
class cUI_Element;
}

namespace varnok::frontend {

struct PreMatchRow {
    ui::cUI_Element* row = nullptr;
    ui::cUI_Element* name = nullptr;
    ui::cUI_Element* number = nullptr;
};

struct PreMatchState {
    static constexpr std::int32_t kSlots = 11;
    // Fade modes.
    static constexpr std::int32_t kNoFade = 0;
    static constexpr std::int32_t kHomeIn = 1;
    static constexpr std::int32_t kHomeOutAwayIn = 2;

    ObjectRef fixture;
    // Index 0 home, 1 away.
    std::array<std::array<ui::cUI_Element*, kSlots>, 2> dots{};
    std::array<ui::cUI_Element*, 2> pitches{};
    std::array<std::array<PreMatchRow, kSlots>, 2> rows{};
    std::array<ui::cUI_Element*, 2> panels{};
    // Each side's substitutes, on a line under its panel.
    std::array<ui::cUI_Element*, 2> benches{};
    std::int32_t m_fade_mode = kNoFade;
    // The world change count the page was bound at.
    std::uint32_t seenChanges = 0;
};

inline PreMatchState PreMatch{};

// The page binder: code 0 binds, 1 fades the rows, 2 forgets everything;
// other codes answer 1. The page shows the fixture its flow node names while
// that fixture is still to be played; a node that names none (home's MATCH)
// or one played since (a page kept while its day passed) is given the
// user's match of today, as the inbox's next-match button gives it; on a day
// without one the page says so, its node names no fixture and it offers no
// PLAY. The bind answers 0 then.
std::int32_t PreMatchPageCallback(ui::cUI_Element* element, std::int32_t code);

// One step of a row's alpha toward 255 (fading in) or 0 (fading out) at the
// frame step t: a + (target - a) x 0.2 t, truncated (fading in, at least
// one unit), and at the end once past 253 (in) or at 2 and below (out).
std::uint8_t FadeAlpha(std::uint8_t alpha, bool in, float t);

}  // namespace varnok::frontend
