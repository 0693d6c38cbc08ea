#pragma once
// The user's match of the day, as every road to the pre-match page reaches
// it: the inbox's next-match button and home's MATCH take the same fixture
// and play the rest of its competition's day first; the pre-match page, its
// PLAY and the match page act on no other fixture.

#include "base/object_ref.h"

namespace varnok {
class Fixture;
class GameWorld;
}  // namespace varnok

namespace varnok::ui {
class cFR_Node;
}

namespace varnok::frontend {

// The user's club's fixture of today that is not yet played; null on a day
// without one (or without a world, a user or a club).
Fixture* UserMatchToday();

// Whether `fixture` is the day's match: the user's club's fixture of today
// not yet played (UserMatchToday), or the watched match's while it is on.
bool IsTheDaysMatch(ObjectRef fixture);

// The check of the objects kept on the way back to a screen: a screen that
// kept a fixture keeps it only while it is the day's match (the pre-match
// page kept while its day passed and played it works on the day's match
// again); any other object stays.
bool KeptObjectIsCurrent(const ui::cFR_Node& node, ObjectRef kept);

// The other fixtures of the user's competition that day played now, on this
// thread (one world step, which waits while the worker holds the world), so
// that the pre-match page and the match see the day as it stands.
void PlayRestOfMatchDayNow(GameWorld& world);

}  // namespace varnok::frontend
