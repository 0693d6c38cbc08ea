#pragma once
// The match's icons on the UI's texture page 2, in 256ths of the page: left,
// top, right, bottom. The match's event lists and figures, and the player
// pages' suspension mark, draw them.

#include <cstdint>

namespace varnok::frontend {

using PageTwoIcon = std::int32_t[4];

inline constexpr PageTwoIcon kYellowCardIcon = {2, 5, 15, 21};
inline constexpr PageTwoIcon kRedCardIcon = {22, 5, 35, 21};
inline constexpr PageTwoIcon kInjuryIcon = {42, 5, 55, 21};
inline constexpr PageTwoIcon kSubstitutionIcon = {82, 5, 95, 21};
inline constexpr PageTwoIcon kGoalIcon = {105, 0, 130, 25};
// A clear corner of the page: no icon.
inline constexpr PageTwoIcon kBlankIcon = {248, 248, 255, 255};

}  // namespace varnok::frontend
