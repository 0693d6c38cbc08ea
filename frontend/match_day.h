#pragma once
// The user's match of the day, as every road to the pre-match page reaches
// it: the inbox's next-match button and home's MATCH take the same fixture
// and play the rest of its competition's day first.

namespace varnok {
class Fixture;
class GameWorld;
}  // namespace varnok

namespace varnok::frontend {

// The user's club's fixture of today that is not yet played; null on a day
// without one (or without a world, a user or a club).
Fixture* UserMatchToday();

// The other fixtures of the user's competition that day played now, on this
// thread (one world step, which waits while the worker holds the world), so
// that the pre-match page and the match see the day as it stands.
void PlayRestOfMatchDayNow(GameWorld& world);

}  // namespace varnok::frontend
