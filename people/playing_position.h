#pragma once
// Playing positions: the one-byte position codes 1..18 used for a player's
// natural position, a tactic slot's required position and a team-sheet entry.
// Every answer here is a pure function of the code, read from constant tables;
// a code outside 1..18 answers as described at each function.
//
// Groups: 1 defender, 2 midfielder, 3 attacker, 4 goalkeeper.
// Lines: 0 goalkeeper, then 1 (defence) up to 5 (attack).
// Pitch diagram: the own goal line lies at x = -61, y is negative on the left.

#include <cstddef>
#include <cstdint>

namespace varnok {

inline constexpr std::uint8_t kFirstPositionCode = 1;
inline constexpr std::uint8_t kLastPositionCode = 18;
// The goalkeeper's code; also what PlayingPosition::Set stores for a code it refuses.
inline constexpr std::uint8_t kGoalkeeperCode = 5;

// Position groups.
inline constexpr std::int32_t kGroupDefender = 1;
inline constexpr std::int32_t kGroupMidfielder = 2;
inline constexpr std::int32_t kGroupAttacker = 3;
inline constexpr std::int32_t kGroupGoalkeeper = 4;

// True for the codes 1..18.
constexpr bool IsPositionCode(std::int32_t code) {
    return code >= kFirstPositionCode && code <= kLastPositionCode;
}

// How well a player of `playerPosition` fills `requiredPosition`: the stored
// percentage / 100, except that a stored 100 (a natural fit) answers 1.1.
// A code outside 1..18 uses the goalkeeper's row or column.
float PositionSuitability(std::int32_t requiredPosition, std::int32_t playerPosition);

// Group 1..4; 4 (goalkeeper) for a code outside 1..18.
std::int32_t PositionGroup(std::int32_t code);
// Line 0..5; 0 for a code outside 1..18.
std::int32_t PositionLine(std::int32_t code);
// Side tests; a code outside 1..18 has no side.
bool IsLeftSided(std::int32_t code);
bool IsRightSided(std::int32_t code);
bool IsCentral(std::int32_t code);
// Role tests: defenders are 1-4, 7, 8; midfielders 9-14 and 16-18;
// attackers 6 and 15.
bool IsDefender(std::int32_t code);
bool IsMidfielder(std::int32_t code);
bool IsAttacker(std::int32_t code);
// The wide players of the advanced midfield line (12, 13).
bool IsWideAdvancedMidfielder(std::int32_t code);
// The advanced full backs (2, 4).
bool IsWingBack(std::int32_t code);
// The advanced central defender (7).
bool IsAdvancedCentreBack(std::int32_t code);

// Language string id of the position's name; 0 for a code outside 1..18.
std::int32_t PositionNameId(std::int32_t code);
// The position's name: a language string for 1..18, world string 0 for any
// other code. Never null: "" when the current world has no such text.
const char* PositionName(std::int32_t code);
// Language string id of a group's name (158 goalkeeper, 159 defender,
// 160 midfielder, 161 attacker); 0 for any other group.
std::int32_t GroupNameId(std::int32_t group);

struct PositionColour {
    std::uint8_t alpha, red, green, blue;
};
// The display colour of a group; white for a value outside 1..4.
PositionColour GroupColourOf(std::int32_t group);

// The position byte itself.
class PlayingPosition {
public:
    constexpr PlayingPosition() = default;
    constexpr explicit PlayingPosition(std::uint8_t code) : code_(code) {}

    constexpr std::uint8_t Code() const { return code_; }
    // Stores the code when it is 1..4 or 6..18, otherwise 5 (goalkeeper).
    void Set(std::int32_t code);

    std::int32_t Group() const { return PositionGroup(code_); }
    std::int32_t Line() const { return PositionLine(code_); }
    bool IsLeftSided() const { return varnok::IsLeftSided(code_); }
    bool IsRightSided() const { return varnok::IsRightSided(code_); }
    bool IsCentral() const { return varnok::IsCentral(code_); }
    bool IsDefender() const { return varnok::IsDefender(code_); }
    bool IsMidfielder() const { return varnok::IsMidfielder(code_); }
    bool IsAttacker() const { return varnok::IsAttacker(code_); }
    bool IsWideAdvancedMidfielder() const { return varnok::IsWideAdvancedMidfielder(code_); }
    bool IsWingBack() const { return varnok::IsWingBack(code_); }
    bool IsAdvancedCentreBack() const { return varnok::IsAdvancedCentreBack(code_); }

    // The position's name (PositionName).
    const char* GetName() const { return PositionName(code_); }
    // Copies the group's name into `out` (cut to fit, always terminated);
    // nothing is copied for a code outside 1..18 or a null / empty buffer.
    void GroupNameInto(char* out, std::size_t size) const;
    void GroupColour(std::uint8_t* alpha, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) const;
    // Writes "PLYR_<name>" into `out` (cut to fit, always terminated).
    void TextureKey(char* out, std::size_t size) const;
    // 1.0 when both codes belong to the same family of interchangeable
    // positions, else 0.0 (0.0 when either code lies outside 1..18).
    float SameFamily(PlayingPosition other) const;
    // The position's point on the pitch diagram.
    void PitchPoint(std::int32_t* x, std::int32_t* y) const;
    // The weight the quick match simulation gives the position.
    float Weight() const;

private:
    std::uint8_t code_ = 0;
};

}  // namespace varnok
