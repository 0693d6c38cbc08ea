/*
 * Answers questions about a position code from two constant tables, one with the traits of each
 * position and one with how well a player of one position fills another. The free functions do the
 * lookups and PlayingPosition wraps them around a stored code. Codes outside 1..18 are caught
 * before indexing, but not all in one way: trait lookups use the spare entry 0, while suitability
 * uses the goalkeeper's row or column. A default-constructed position holds code 0 and so gets
 * these fallback answers until it is set.
 */
#include "people/playing_position.h"

#include <cstdio>
#include <cstring>

#include "base/string_table.h"
#include "world/current_world.h"
#include "world/game_world.h"

namespace varnok {

namespace {

enum Side : std::uint8_t { kNoSide, kLeft, kRight, kCentre };

// The table rows are filled by position, so the order of these fields must match the order of the
// values there.
struct PositionInfo {
    std::uint8_t group;
    Side side;
    std::uint8_t line;
    // Language string id; 0 in the spare entry.
    std::uint16_t nameId;
    std::int8_t pitchX, pitchY;
    float weight;
    // Positions of one family stand in for each other in strict matches.
    std::uint8_t family;
};

// Indexed by code; entry 0 answers for every code outside 1..18.
constexpr PositionInfo kPositions[kLastPositionCode + 1] = {
    {kGroupGoalkeeper, kNoSide, 0, 0, -61, 1, 0.3f, 0},
    {kGroupDefender, kLeft, 1, 43, -37, -33, 0.1f, 1},
    {kGroupDefender, kLeft, 1, 47, -20, -33, 0.15f, 1},
    {kGroupDefender, kRight, 1, 42, -37, 35, 0.1f, 2},
    {kGroupDefender, kRight, 1, 48, -20, 35, 0.15f, 2},
    {kGroupGoalkeeper, kCentre, 0, 41, -61, 1, 0.0f, 3},
    {kGroupAttacker, kCentre, 5, 75, 53, 1, 0.3f, 4},
    {kGroupDefender, kCentre, 1, 53, -24, 1, 0.1f, 5},
    {kGroupDefender, kCentre, 1, 50, -33, 1, 0.1f, 5},
    {kGroupMidfielder, kLeft, 2, 68, -12, -12, 0.15f, 6},
    {kGroupMidfielder, kRight, 2, 145, -12, 14, 0.15f, 7},
    {kGroupMidfielder, kCentre, 2, 65, -14, 1, 0.15f, 8},
    {kGroupMidfielder, kLeft, 4, 62, 35, -33, 0.2f, 6},
    {kGroupMidfielder, kRight, 4, 63, 35, 35, 0.2f, 7},
    {kGroupMidfielder, kCentre, 4, 59, 20, 1, 0.2f, 8},
    {kGroupAttacker, kCentre, 5, 76, 53, 1, 0.3f, 4},
    {kGroupMidfielder, kLeft, 3, 72, 16, -33, 0.175f, 6},
    {kGroupMidfielder, kRight, 3, 73, 16, 35, 0.175f, 7},
    {kGroupMidfielder, kCentre, 3, 69, 6, 1, 0.175f, 8},
};

// Suitability in percent: row = the required position, column = the
// player's position, both codes 1..18 (index = code - 1).
constexpr std::uint8_t kSuitability[18][18] = {
    {100, 95, 90, 85, 10, 10, 85, 90, 60, 50, 50, 20, 15, 15, 10, 30, 20, 20},
    {95, 100, 85, 90, 10, 10, 85, 85, 70, 60, 50, 20, 15, 15, 10, 40, 20, 20},
    {90, 85, 100, 95, 10, 10, 85, 90, 50, 60, 50, 15, 20, 15, 10, 20, 30, 20},
    {85, 90, 95, 100, 10, 10, 85, 85, 60, 70, 50, 15, 20, 15, 10, 20, 40, 20},
    {10, 10, 10, 10, 100, 10, 10, 10, 10, 10, 10, 15, 15, 15, 10, 20, 20, 20},
    {10, 10, 10, 10, 10, 100, 10, 10, 20, 20, 30, 60, 60, 70, 100, 40, 40, 50},
    {85, 85, 85, 85, 10, 10, 100, 95, 10, 10, 80, 15, 15, 15, 10, 20, 20, 20},
    {90, 85, 90, 85, 10, 10, 95, 100, 10, 10, 50, 15, 15, 15, 10, 20, 20, 20},
    {60, 70, 50, 60, 10, 20, 10, 10, 100, 85, 90, 100, 80, 90, 20, 100, 85, 90},
    {50, 60, 60, 70, 10, 20, 10, 10, 85, 100, 90, 80, 100, 85, 20, 85, 100, 90},
    {50, 50, 50, 50, 10, 30, 80, 50, 90, 90, 100, 85, 85, 100, 30, 90, 90, 100},
    {20, 20, 15, 15, 10, 60, 15, 15, 100, 80, 85, 100, 90, 90, 60, 100, 85, 85},
    {15, 15, 20, 20, 10, 60, 15, 15, 80, 100, 85, 90, 100, 90, 60, 85, 100, 85},
    {15, 15, 15, 15, 10, 70, 15, 15, 85, 85, 100, 90, 90, 100, 70, 90, 90, 100},
    {10, 10, 10, 10, 10, 100, 10, 10, 20, 20, 30, 60, 60, 70, 100, 40, 40, 50},
    {30, 40, 20, 20, 10, 40, 20, 20, 100, 85, 90, 100, 85, 95, 40, 100, 90, 90},
    {20, 20, 30, 40, 10, 40, 20, 20, 85, 100, 90, 85, 100, 90, 40, 90, 100, 90},
    {20, 20, 20, 20, 10, 50, 20, 20, 90, 90, 100, 85, 85, 100, 50, 90, 90, 100},
};

const PositionInfo& Info(std::int32_t code) {
    // Entry 0 resembles the goalkeeper in group, line and pitch point, but has no side and a
    // weight of 0.3 where code 5 has 0.0.
    return kPositions[IsPositionCode(code) ? code : 0];
}

// Table index of a code; a code outside 1..18 uses the goalkeeper's.
std::int32_t SuitabilityIndex(std::int32_t code) {
    return (IsPositionCode(code) ? code : kGoalkeeperCode) - 1;
}

// Copies text into a caller's buffer, cut to fit and always terminated.
void CopyText(char* out, std::size_t size, const char* text) {
    if (!out || size == 0) return;
    // The text is passed as an argument, not as the format, so a percent sign in a name is copied
    // unchanged.
    std::snprintf(out, size, "%s", text ? text : "");
}

}  // namespace

float PositionSuitability(std::int32_t requiredPosition, std::int32_t playerPosition) {
    // The order of the arguments matters because the table is not symmetric: a 14 in position 9
    // gets 90, a 9 in position 14 gets 85.
    std::uint8_t percent = kSuitability[SuitabilityIndex(requiredPosition)][SuitabilityIndex(playerPosition)];
    // A natural fit counts for more than a full one.
    if (percent == 100) return 1.1f;
    return static_cast<float>(percent) / 100.0f;
}

std::int32_t PositionGroup(std::int32_t code) {
    return Info(code).group;
}
std::int32_t PositionLine(std::int32_t code) {
    return Info(code).line;
}
bool IsLeftSided(std::int32_t code) {
    // The spare entry has no side, so a code outside 1..18 fails all three side tests.
    return Info(code).side == kLeft;
}
bool IsRightSided(std::int32_t code) {
    return Info(code).side == kRight;
}
bool IsCentral(std::int32_t code) {
    return Info(code).side == kCentre;
}
bool IsDefender(std::int32_t code) {
    return IsPositionCode(code) && Info(code).group == kGroupDefender;
}
bool IsMidfielder(std::int32_t code) {
    // Without the code check an invalid code would take its group from entry 0, so a change to
    // that entry cannot turn it into an outfield player.
    return IsPositionCode(code) && Info(code).group == kGroupMidfielder;
}
bool IsAttacker(std::int32_t code) {
    return IsPositionCode(code) && Info(code).group == kGroupAttacker;
}
bool IsWideAdvancedMidfielder(std::int32_t code) {
    return code == 12 || code == 13;
}
bool IsWingBack(std::int32_t code) {
    return code == 2 || code == 4;
}
bool IsAdvancedCentreBack(std::int32_t code) {
    return code == 7;
}

std::int32_t PositionNameId(std::int32_t code) {
    return IsPositionCode(code) ? Info(code).nameId : 0;
}

const char* PositionName(std::int32_t code) {
    // The fallback is a world text, not a language string, so id 0 is looked up in a different
    // place from the other names.
    if (!IsPositionCode(code)) return WorldText(0);
    return LanguageText(Info(code).nameId);
}

std::int32_t GroupNameId(std::int32_t group) {
    switch (group) {
        case kGroupGoalkeeper:
            return 158;
        case kGroupDefender:
            return 159;
        case kGroupMidfielder:
            return 160;
        case kGroupAttacker:
            return 161;
        default:
            return 0;
    }
}

PositionColour GroupColourOf(std::int32_t group) {
    // The values are in the order alpha, red, green, blue, with alpha first.
    switch (group) {
        case kGroupDefender:
            return {255, 100, 200, 255};
        case kGroupMidfielder:
            return {255, 255, 255, 100};
        case kGroupAttacker:
            return {255, 255, 100, 50};
        case kGroupGoalkeeper:
            return {255, 50, 205, 50};
        default:
            return {255, 255, 255, 255};
    }
}

void PlayingPosition::Set(std::int32_t code) {
    // Unlike the constructor, which keeps any byte it is given, this never stores a code outside
    // 1..18.
    code_ = IsPositionCode(code) ? static_cast<std::uint8_t>(code) : kGoalkeeperCode;
}

void PlayingPosition::GroupNameInto(char* out, std::size_t size) const {
    // The buffer is left untouched here, not even terminated, so the caller should fill it
    // beforehand if the code may be invalid.
    if (!IsPositionCode(code_)) return;
    CopyText(out, size, LanguageText(GroupNameId(Group())));
}

void PlayingPosition::GroupColour(std::uint8_t* alpha, std::uint8_t* red, std::uint8_t* green,
                                  std::uint8_t* blue) const {
    PositionColour colour = GroupColourOf(Group());
    // Any of the four pointers may be null when the caller does not need that part.
    if (alpha) *alpha = colour.alpha;
    if (red) *red = colour.red;
    if (green) *green = colour.green;
    if (blue) *blue = colour.blue;
}

void PlayingPosition::TextureKey(char* out, std::size_t size) const {
    if (!out || size == 0) return;
    // The key is built from the displayed name, so it follows the language strings and not the
    // code.
    std::snprintf(out, size, "PLYR_%s", GetName());
}

float PlayingPosition::SameFamily(PlayingPosition other) const {
    // Needed because two invalid codes would both read family 0 and match each other. Among valid
    // codes, 9, 12 and 16 share family 6 and give 1.0, while 9 and 10 give 0.0.
    if (!IsPositionCode(code_) || !IsPositionCode(other.code_)) return 0.0f;
    return Info(code_).family == Info(other.code_).family ? 1.0f : 0.0f;
}

void PlayingPosition::PitchPoint(std::int32_t* x, std::int32_t* y) const {
    const PositionInfo& info = Info(code_);
    // Either pointer may be null; an invalid code gives the goalkeeper's point (-61, 1).
    if (x) *x = info.pitchX;
    if (y) *y = info.pitchY;
}

float PlayingPosition::Weight() const {
    return Info(code_).weight;
}

}  // namespace varnok
