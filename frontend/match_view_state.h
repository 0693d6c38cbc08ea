#pragma once
// The watched-match page's program-wide words that other screens read: one
// match view exists at a time. The live fixture's context menu reads them to
// choose its rows.

#include <cstdint>

namespace varnok::frontend {

struct MatchViewState {
    // 1 while the match may run (no menu or alert up); 0 pauses it.
    std::int32_t m_running = 0;
    // The match is being skipped to its result.
    std::int32_t m_skipping = 0;
    // The match has kicked off.
    std::int32_t m_kickoff_done = 0;
    // The user paused the running match.
    std::int32_t m_paused = 0;
    // Presses of the action menu's continue, skip and menu buttons, taken
    // by the view on its next frame.
    std::int32_t m_continue_pressed = 0;
    std::int32_t m_skip_pressed = 0;
    std::int32_t m_menu_request = 0;
};

inline MatchViewState MatchView{};

}  // namespace varnok::frontend
