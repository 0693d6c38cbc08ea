#pragma once
// Program-wide words of the flow questions (not saved with the world).

#include <array>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok::frontend {

// The question numbers the front end answers (0..47) and their names.
inline constexpr std::int32_t kQuestionCount = 48;
extern const std::array<const char*, kQuestionCount> kQuestionNames;

// The new-game screens' choice between the normal (0) and quick (1) game;
// question 42 answers it.
inline std::int32_t GameModeChoice = 0;
// Set by question 45 when fast-forward found no further stop: the next ask
// ends it.
inline std::int32_t FastForwardEndPending = 0;
// The game language chosen at start-up (1 English .. 7 Dutch); the world
// that question 36 creates speaks it.
inline std::int32_t GameLanguage = 1;

// The day-results screen's competitions (question 33): the user's league,
// definitions 31 and 32, the first and the second national cup.
enum DaysResultsSlot : std::int32_t { kResultsLeague, kResults31, kResults32, kResultsCup1, kResultsCup2 };
inline std::array<ObjectRef, 5> DaysResultsRefs{};

// Question 39's new test world with a given seed instead of the clock's
// (the tools use it). Always 0.
std::int32_t NewTestWorld(std::uint32_t seed);

}  // namespace varnok::frontend
