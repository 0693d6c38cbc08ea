#pragma once
// The fields of context 6: one fixture. Who plays, when and where, the
// score with a second leg's first-leg goals, the result line, the crowd and
// the tactics (fixture_fields.cpp); the two teams' and each player's match
// figures (match_stat_fields.cpp); the players, key events and live
// commentary lists (match_list_fields.cpp). Every field takes the fixture
// from the request's input reference, and its figures from the live match
// while that fixture is the one being played, else from its match report.

#include <cstdint>

namespace varnok {
class Fixture;
class LiveMatch;
}  // namespace varnok

namespace varnok::ui {
class cUI_DataRegistry;
struct cUI_FieldRequest;
}  // namespace varnok::ui

namespace varnok::frontend {

// The registrar of context 6.
void RegisterFieldsContext6(ui::cUI_DataRegistry& registry);

namespace fixture_fields {

inline constexpr std::int32_t kContext = 6;
// The form of the live clock (LiveMatch::FormatClock): minutes and seconds.
inline constexpr std::int32_t kLiveClockForm = 2;

// The fixture of the request's input reference; null when it is no fixture.
Fixture* RequestFixture(const ui::cUI_FieldRequest* request);
// The live match when it is playing this fixture, else null.
LiveMatch* LiveMatchOf(const Fixture* fixture);
// The share of c in a + b, in single precision: c / (a + b), times 100,
// truncated. The caller keeps a + b from being 0.
std::int32_t Share(std::int32_t a, std::int32_t b, std::int32_t c);
// Writes the texture rectangle (left, top, right, bottom in 256ths of page
// 2) as the request's picture.
void SetPageTwoIcon(ui::cUI_FieldRequest* request, const std::int32_t (&rect)[4]);

// The order of a side's key-event words: an empty word (player index 0)
// after every other; others by minute (bits 16-22), earliest first; equal
// minutes in no particular order. Negative when a comes first.
std::int32_t CompareSideEvents(std::int32_t a, std::int32_t b);

void RegisterFixtureFields(ui::cUI_DataRegistry& registry);
void RegisterMatchStatisticFields(ui::cUI_DataRegistry& registry);
void RegisterMatchListFields(ui::cUI_DataRegistry& registry);

}  // namespace fixture_fields

}  // namespace varnok::frontend
