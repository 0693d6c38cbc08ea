#pragma once
// New players: each copies a template, an existing player of a suitable
// rating drawn at random, whose position, squad number and skills (made a
// little weaker) the new player takes, with a new age, nationality and name.
// Clubs that need a player of a position, the user's youth coach and the
// player table's own generated players all come through here.

#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class Player;

// Template draws before the last drawn player is taken whatever his rating.
inline constexpr std::int32_t kTemplateDraws = 10000;
// The highest template rating looked for.
inline constexpr std::int32_t kTemplateRatingCap = 80;
// A generated skill below this effective value is drawn again as 10..19.
inline constexpr std::int32_t kGeneratedSkillFloor = 15;

// The rating range a new player's template is drawn from: with a club its
// strength - 32 .. strength - 2, else 38..58; explicit bounds (both non-zero)
// win, each raised by 8. Then low is at least 30 and at most 70, high at
// least 40.
void GenerationRatingRange(std::int32_t clubStrength, bool hasClub, std::int32_t low, std::int32_t high,
                           std::int32_t* outLow, std::int32_t* outHigh);

// Fills a reset player record as a new player for the club (empty: none) of
// the country (empty: the club's league country or the club's country in six
// of seven draws, else the first country), born in the last (age limit - 17)
// years before he turns 17 (age limit at least 17), his template rated
// low..high (see GenerationRatingRange). Not on loan, a free agent until a
// club takes him. Answers 1 (active), or 0 with the record left inactive
// when the player table holds no template at all.
std::int32_t Generate(Player& player, ObjectRef club, ObjectRef country, std::int32_t ageLimit,
                      std::int32_t low, std::int32_t high);

// A club never takes on two players of one name: while another player of
// the club (not `player` himself) shows the player's short name ("F
// surname"), his surname is drawn again from the seeds after `seed` (a few
// tries at most; the last draw stands). Nothing without a club.
void KeepSurnameUniqueInClub(Player& player, ObjectRef club, std::uint32_t seed);

// The rating bounds a youth coach of an ability band (1..6) finds at a club
// of strength d; a lucky draw raises the high bound by ten. 0, 0 for any
// other band.
void YouthCoachRange(std::int32_t band, std::int32_t strength, bool lucky, std::int32_t* low,
                     std::int32_t* high);
// A youth player for the club: the range from the club's youth coach (one
// draw for luck), then Generate.
std::int32_t GenerateYouthPlayer(Player& player, ObjectRef club, ObjectRef country, std::int32_t ageLimit);

}  // namespace varnok
