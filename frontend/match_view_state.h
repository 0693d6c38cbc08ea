#pragma once
// The watched-match page's program-wide words: one match view exists at a
// time. The page's callback ("Match") drives them; the action menu's fields
// set the button words, the tactics page sets m_team_changed, and the live
// fixture's context menu reads and sets the run, pause, skip and kick-off
// words.

#include <cstdint>

namespace varnok::frontend {

struct MatchViewState {
    // 1 while the match may run (no menu or alert up); 0 pauses it.
    std::int32_t m_running = 0;
    // Index of the next match event to check for an alert.
    std::int32_t m_alert_cursor = 0;
    // The player paused the match with the action menu's continue button.
    std::int32_t m_paused = 0;
    // The action menu is up.
    std::int32_t m_menu_shown = 0;
    // Show the action menu again on the next frame.
    std::int32_t m_menu_reopen = 0;
    // The match has been kicked off: the one kick-off word, which the
    // context menu's kick-off sets too, so a later continue does not kick
    // off again.
    std::int32_t m_kickoff_done = 0;
    // The action menu was shown for the half-time break.
    std::int32_t m_halftime_menu_done = 0;
    // The action menu was shown at full time.
    std::int32_t m_fulltime_menu_done = 0;
    // Set by the action menu's continue field, consumed by the page.
    std::int32_t m_continue_pressed = 0;
    // Set by the action menu's skip field, consumed by the page.
    std::int32_t m_skip_pressed = 0;
    // The match is being skipped to its result (kept by the reset).
    std::int32_t m_skipping = 0;
    // Set by the action menu's menu field; with input action 17 it reopens
    // the menu.
    std::int32_t m_menu_request = 0;
    // The line-up was changed on the tactics page during the match: the
    // markers are rebuilt and the menu reopened on return (kept by the
    // reset).
    std::int32_t m_team_changed = 0;
    // A screen of the hub was refused during the match: the words beside the
    // pitch and the tactics page say so until the person's next command
    // (HubRefusalStands), whose count (ui::CommandCount) at the refusal is
    // kept.
    std::int32_t m_hub_refused = 0;
    std::uint32_t m_hub_refused_at = 0;
    // The live match's pitch geometry, copied at bind.
    float m_pitch_length = 0.0f;
    float m_pitch_width = 0.0f;
};

inline MatchViewState MatchView{};

// The words that say a screen of the hub was refused during the match (only
// the tactics page, which leads back to the match, and the dialogs open).
inline constexpr std::int32_t kHubRefusedDuringMatchText = 989;

}  // namespace varnok::frontend
