#pragma once
// Kit colours: the 33 colour ids a club's kits are made of, their screen
// colours, the readable text colour on each, whether two kit colours clash on
// the pitch, and the three-letter menu code of a club's colour scheme. All
// tables are constant; the functions keep no state.

#include <cstdint>

namespace varnok {

class Club;

inline constexpr std::int32_t kKitColourCount = 33;
inline constexpr std::int32_t kKitBlack = 9;
inline constexpr std::int32_t kKitWhite = 8;

// The id of a colour name (compared without regard to case); 0 for a null
// text or a name the table does not hold.
std::int32_t KitColourFromName(const char* name);
// Writes the id's alpha, red, green and blue and answers 1; answers 0 and
// writes nothing when an output is null or the id's low 8 bits are above 32.
std::int32_t KitColourRgba(std::int32_t id, std::uint8_t* alpha, std::uint8_t* red, std::uint8_t* green,
                           std::uint8_t* blue);
// KitColourRgba of black on the light colours (6, 7, 8, 17, 22, 23, 26, 28),
// of white on every other id 0..32; 0 (nothing written) above 32.
std::int32_t KitContrastColourRgba(std::int32_t id, std::uint8_t* alpha, std::uint8_t* red,
                                   std::uint8_t* green, std::uint8_t* blue);
// 1 when a first kit of colour `first` clashes with a second kit of colour
// `second` (the table is not symmetric); ids taken as their low 8 bits, 0
// for anything outside the 56 x 56 table.
std::uint8_t KitColoursClash(std::int32_t first, std::int32_t second);

// The menu texture code ("Whi", "Blu", ...) of a colour-scheme name,
// compared without regard to case; "Whi" for a null or unknown name.
const char* ColourSchemeCode(const char* schemeName);
// Writes the club's scheme code and its terminator (4 bytes) into `out`;
// nothing for a null output.
void ClubMenuColourCode(const Club& club, char* out);

}  // namespace varnok
