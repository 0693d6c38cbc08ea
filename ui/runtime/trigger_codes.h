#pragma once
// The trigger codes that key an element's events and name the UI messages
// sent to them: the element's life (create, destroy, prime), the pointer
// (focus and the mouse buttons), the user events a scene or a page starts
// itself, the input actions of the key map (one code pressed, the next
// released), the data commit and the re-entry into a menu. GetTriggerName
// (event.h) gives each its name.

#include <cstdint>

namespace varnok::ui {

inline constexpr std::int32_t kTriggerCreate = 101;
inline constexpr std::int32_t kTriggerDestroy = 102;
inline constexpr std::int32_t kTriggerPrime = 103;

inline constexpr std::int32_t kTriggerFocus = 301;
inline constexpr std::int32_t kTriggerFocusLoss = 302;
inline constexpr std::int32_t kTriggerMouseHover = 303;
inline constexpr std::int32_t kTriggerMouseOnMe = 304;
inline constexpr std::int32_t kTriggerLeftButtonDown = 305;
inline constexpr std::int32_t kTriggerLeftButtonPressed = 306;
inline constexpr std::int32_t kTriggerLeftButtonReleased = 307;
inline constexpr std::int32_t kTriggerRightButtonDown = 308;
inline constexpr std::int32_t kTriggerRightButtonPressed = 309;
inline constexpr std::int32_t kTriggerRightButtonReleased = 310;

// "On User 1" .. "On User 20": events a scene or a page starts itself.
inline constexpr std::int32_t kTriggerUserFirst = 401;
inline constexpr std::int32_t kTriggerUserLast = 420;
constexpr std::int32_t TriggerUser(std::int32_t n) {
    return kTriggerUserFirst - 1 + n;
}
inline constexpr std::int32_t kTriggerUser1 = TriggerUser(1);
inline constexpr std::int32_t kTriggerUser2 = TriggerUser(2);
inline constexpr std::int32_t kTriggerUser3 = TriggerUser(3);
inline constexpr std::int32_t kTriggerUser10 = TriggerUser(10);
inline constexpr std::int32_t kTriggerUser11 = TriggerUser(11);
inline constexpr std::int32_t kTriggerUser12 = TriggerUser(12);

// The input actions' codes (odd pressed, even released) lie above this.
inline constexpr std::int32_t kTriggerInputBase = 500;
// The key map's actions, each a pressed and a released code (input_map.cpp
// gives their names).
inline constexpr std::int32_t kTriggerLeftPressed = 501;
inline constexpr std::int32_t kTriggerLeftReleased = 502;
inline constexpr std::int32_t kTriggerRightPressed = 503;
inline constexpr std::int32_t kTriggerRightReleased = 504;
inline constexpr std::int32_t kTriggerUpPressed = 505;
inline constexpr std::int32_t kTriggerUpReleased = 506;
inline constexpr std::int32_t kTriggerDownPressed = 507;
inline constexpr std::int32_t kTriggerDownReleased = 508;
inline constexpr std::int32_t kTriggerAcceptPressed = 509;
inline constexpr std::int32_t kTriggerAcceptReleased = 510;
inline constexpr std::int32_t kTriggerCancelPressed = 511;
inline constexpr std::int32_t kTriggerCancelReleased = 512;
inline constexpr std::int32_t kTriggerEditPressed = 513;
inline constexpr std::int32_t kTriggerEditReleased = 514;
inline constexpr std::int32_t kTriggerBackPressed = 515;
inline constexpr std::int32_t kTriggerBackReleased = 516;
inline constexpr std::int32_t kTriggerStartPressed = 517;
inline constexpr std::int32_t kTriggerStartReleased = 518;
inline constexpr std::int32_t kTriggerSelectPressed = 519;
inline constexpr std::int32_t kTriggerSelectReleased = 520;
inline constexpr std::int32_t kTriggerNextTabGroupPressed = 521;
inline constexpr std::int32_t kTriggerNextTabGroupReleased = 522;
inline constexpr std::int32_t kTriggerPrevTabGroupPressed = 523;
inline constexpr std::int32_t kTriggerPrevTabGroupReleased = 524;
inline constexpr std::int32_t kTriggerLineDownPressed = 525;
inline constexpr std::int32_t kTriggerLineDownReleased = 526;
inline constexpr std::int32_t kTriggerLineUpPressed = 527;
inline constexpr std::int32_t kTriggerLineUpReleased = 528;
inline constexpr std::int32_t kTriggerPageDownPressed = 529;
inline constexpr std::int32_t kTriggerPageDownReleased = 530;
inline constexpr std::int32_t kTriggerPageUpPressed = 531;
inline constexpr std::int32_t kTriggerPageUpReleased = 532;
inline constexpr std::int32_t kTriggerHomePressed = 533;
inline constexpr std::int32_t kTriggerHomeReleased = 534;
inline constexpr std::int32_t kTriggerEndPressed = 535;
inline constexpr std::int32_t kTriggerEndReleased = 536;

inline constexpr std::int32_t kTriggerDataCommit = 537;
inline constexpr std::int32_t kTriggerReEntry = 538;

}  // namespace varnok::ui
