/*
 * Answers questions about kit colours and colour schemes from constant tables. A colour's id is
 * its position in kKitColours, and the clash rows, their columns and the list of light colours use
 * the same numbering, so inserting or moving a colour would upset them all. The contrast lookup
 * only picks black or white and leaves the writing to KitColourRgba, and a club's menu code comes
 * from ColourSchemeCode. Bad ids and unknown names end in 0 or a default code, not in an error.
 */
#include "people/kit_colours.h"

#include <strings.h>

#include <array>
#include <cstring>
#include <initializer_list>

#include "people/club.h"

namespace varnok {

namespace {

// A null name marks an id that no text can select, though its colour can still be read by id.
struct KitColour {
    const char* name;
    std::uint8_t alpha, red, green, blue;
};

// kKitWhite and kKitBlack point at positions 8 and 9, so those two rows must stay where they are.
constexpr std::array<KitColour, kKitColourCount> kKitColours{{
    {nullptr, 255, 0, 0, 0},
    {nullptr, 255, 0, 0, 0},
    {"Blue", 255, 0, 0, 255},
    {"Cyan", 255, 51, 153, 255},
    {"Red", 255, 255, 0, 0},
    {"Magenta", 255, 148, 0, 44},
    {"Orange", 255, 255, 185, 68},
    {"Yellow", 255, 252, 232, 52},
    {"White", 255, 255, 255, 255},
    {"Black", 255, 22, 22, 22},
    {"Green", 255, 0, 153, 51},
    {"Purple", 255, 115, 39, 255},
    {"Grey", 255, 127, 127, 127},
    {"Claret (Dark Red)", 255, 160, 0, 0},
    {"Dark Blue", 255, 0, 0, 160},
    {"Dark Green", 255, 12, 86, 10},
    {"Brown", 255, 117, 61, 41},
    {"Gold", 255, 255, 160, 25},
    {"Dark Purple", 255, 95, 0, 130},
    {"Pink", 255, 255, 115, 181},
    {"Blue/Green", 255, 10, 84, 83},
    {"Bright Green", 255, 72, 255, 63},
    {"Bright Yellow", 255, 248, 255, 63},
    {"Bright Pink", 255, 255, 63, 126},
    {"Dark Cerise Pink", 255, 160, 0, 53},
    {"Blue grey", 255, 62, 75, 140},
    {"Metallic Gold", 255, 214, 199, 173},
    {"Dark Orange", 255, 162, 78, 44},
    {"Off White", 255, 192, 193, 175},
    {"Barca Blue", 255, 33, 60, 126},
    {"Barca Red", 255, 196, 17, 53},
    {"Munich Red", 255, 157, 10, 26},
    {"Villa Red", 255, 139, 20, 65},
}};

constexpr std::int32_t kClashSize = 56;

// Rows 0..46 of the clash table, as the columns that hold 1; every other
// entry of the 56 x 56 table is 0. Rows 33..46 are only reached by colour
// fields holding ids past the named colours (the fields are 6 bits wide).
constexpr std::int32_t kClashRowCount = 47;
// The row is the first kit's colour and the listed values are the second's, so order matters: row
// 3 lists 2, but row 2 does not list 3. A clash meant for both orders needs an entry in both rows.
const std::initializer_list<std::uint8_t> kClashRows[kClashRowCount] = {
    {0, 1, 5, 14, 25, 29},
    {0, 1, 5, 14, 25, 29},
    {0, 1, 2, 11, 14, 25, 29},
    {2, 3, 11, 25, 29},
    {4, 5, 13, 16, 18, 19, 23, 24, 30, 31},
    {4, 5, 13, 16, 18, 19, 23, 24, 30, 31},
    {6, 7, 17, 22, 26, 27, 28},
    {6, 7, 17, 22, 26, 27, 28},
    {8, 26, 28},
    {9, 12},
    {10, 15, 20, 21},
    {2, 3, 11},
    {9, 12},
    {4, 5, 13, 16, 23, 24, 30, 31},
    {0, 1, 2, 5, 14, 16, 25, 29},
    {10, 15, 20, 21},
    {4, 5, 13, 14, 16, 23, 24, 30, 31},
    {6, 7, 17, 22, 26, 27, 28},
    {4, 13, 16, 18, 19, 23, 24, 30, 31},
    {4, 13, 18, 19, 23, 24, 27, 30, 31},
    {10, 15, 20, 21},
    {10, 15, 20, 21},
    {6, 7, 17, 22, 26, 27, 28},
    {4, 5, 13, 18, 19, 23, 24, 30, 31},
    {4, 5, 13, 16, 18, 19, 23, 24, 30, 31},
    {0, 1, 2, 3, 25, 29},
    {6, 7, 8, 17, 22, 26, 27, 28},
    {6, 7, 17, 22, 26, 27, 28},
    {6, 7, 8, 17, 22, 26, 27, 28},
    {0, 1, 2, 3, 14, 25, 29},
    {4, 5, 13, 16, 18, 19, 23, 24, 27, 30, 31},
    {4, 5, 13, 16, 18, 19, 23, 24, 27, 30, 31},
    {3, 8, 9, 12, 26, 27, 28},
    {0, 1, 2, 3, 11, 25, 29},
    {0, 1, 4, 5, 13, 14, 16, 18, 19, 23, 24, 30, 31},
    {0, 1, 5, 6, 7, 14, 17, 22, 26, 27, 28},
    {0, 1, 8, 9, 12, 14, 25, 26, 28, 29},
    {10, 15, 20, 21},
    {0, 1, 4, 5, 6, 7, 13, 14, 16, 17, 24, 26, 27, 28, 30, 31},
    {0, 1, 2, 5, 16, 18, 19, 23, 29, 30, 31},
    {0, 1, 2, 3, 4, 5, 11, 13, 14, 16, 18, 19, 23, 24, 25, 29, 30, 31},
    {0, 1, 6, 7, 14, 17, 22, 26, 27, 28},
    {0, 1, 5, 13, 14, 16, 24, 30, 31},
    {2, 3, 8, 11, 25, 26, 28, 29},
    {10, 15, 20, 21},
    {0, 1, 2, 4, 5, 8, 13, 14, 16, 18, 19, 23, 24, 25, 29, 30, 31},
    {4, 5, 6, 7, 13, 16, 17, 18, 23, 24, 26, 27, 28, 30, 31},
};

constexpr std::int32_t kDarkOnColours[] = {6, 7, 8, 17, 22, 23, 26, 28};

// Each code must be exactly three characters long, because ClubMenuColourCode copies a fixed four
// bytes.
struct SchemeCode {
    const char* code;
    std::initializer_list<const char*> names;
};

const SchemeCode kSchemeCodes[] = {
    {"Whi", {"B_b-blck", "B_black", "B_w-blck", "B_w-g", "B_white", "B_w-p"}},
    {"Blu", {"B_blue", "B_b-p", "B_b-w", "B_db_r", "B_db-blk", "B_db-w", "B_drkblu"}},
    {"Cla", {"B_c-a", "B_c-b", "B_claret"}},
    {"Gre", {"B_green"}},
    {"Ora", {"B_o-blck", "B_orange"}},
    {"Red", {"B_r-blck", "B_r-blue", "B_r-w", "B-red"}},
    {"Sbl", {"B_sb-db", "B_sb-w", "B_skyblu"}},
    {"Yel", {"B_y-b", "B_y-blck", "B_y-g", "B_y-r", "B-yellow"}},
};

constexpr const char* kDefaultSchemeCode = "Whi";

}  // namespace

// Id 0 is a real row but has no name, so a result of 0 can only mean that nothing was found.
std::int32_t KitColourFromName(const char* name) {
    if (!name) return 0;
    for (std::int32_t id = 0; id < kKitColourCount; ++id) {
        const char* known = kKitColours[static_cast<std::size_t>(id)].name;
        if (known && strcasecmp(known, name) == 0) return id;
    }
    return 0;
}

std::int32_t KitColourRgba(std::int32_t id, std::uint8_t* alpha, std::uint8_t* red, std::uint8_t* green,
                           std::uint8_t* blue) {
    // Only the low byte counts: 258 reads as id 2, and -1 becomes 255, which is refused.
    const std::uint32_t low = static_cast<std::uint32_t>(id) & 0xFFu;
    // All checks come before the first write, so the outputs are never partly filled.
    if (!alpha || !red || !green || !blue || low >= static_cast<std::uint32_t>(kKitColourCount)) return 0;
    const KitColour& colour = kKitColours[low];
    *alpha = colour.alpha;
    *red = colour.red;
    *green = colour.green;
    *blue = colour.blue;
    return 1;
}

std::int32_t KitContrastColourRgba(std::int32_t id, std::uint8_t* alpha, std::uint8_t* red,
                                   std::uint8_t* green, std::uint8_t* blue) {
    const std::uint32_t low = static_cast<std::uint32_t>(id) & 0xFFu;
    if (low >= static_cast<std::uint32_t>(kKitColourCount)) return 0;
    std::int32_t text = kKitWhite;
    for (std::int32_t dark : kDarkOnColours) {
        if (static_cast<std::int32_t>(low) == dark) text = kKitBlack;
    }
    // The null checks on the outputs are left to this call. Id 4 gets white; id 6 gets the table's
    // black, which is 22, 22, 22 and not pure black.
    return KitColourRgba(text, alpha, red, green, blue);
}

std::uint8_t KitColoursClash(std::int32_t first, std::int32_t second) {
    const std::uint32_t row = static_cast<std::uint32_t>(first) & 0xFFu;
    const std::uint32_t column = static_cast<std::uint32_t>(second) & 0xFFu;
    // Rows 47 to 55 hold no clashes, so refusing them here gives the same 0 as a stored row would.
    if (row >= static_cast<std::uint32_t>(kClashRowCount) ||
        column >= static_cast<std::uint32_t>(kClashSize)) {
        return 0;
    }
    for (std::uint8_t hit : kClashRows[row]) {
        if (hit == column) return 1;
    }
    return 0;
}

// Whole names are compared, including the mark after the B: "b-RED" gives "Red", while "B_red" is
// not listed and falls back to "Whi". The result points to constant text that the caller must not
// change or free.
const char* ColourSchemeCode(const char* schemeName) {
    if (!schemeName) return kDefaultSchemeCode;
    for (const SchemeCode& scheme : kSchemeCodes) {
        for (const char* name : scheme.names) {
            if (strcasecmp(name, schemeName) == 0) return scheme.code;
        }
    }
    return kDefaultSchemeCode;
}

// No size is passed, so the caller must provide room for at least four bytes.
void ClubMenuColourCode(const Club& club, char* out) {
    if (!out) return;
    std::memcpy(out, ColourSchemeCode(club.GetColourSchemeName()), 4);
}

}  // namespace varnok
