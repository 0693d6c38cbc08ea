#pragma once
// Element id words: kind in bits 0-7, id in bits 8-31 (id << 8 | kind). Files
// store them rotated right by 8 bits (kind in the top byte, id in the low 24).

#include <bit>
#include <cstdint>

namespace varnok::ui {

constexpr std::uint32_t IdWordFromFile(std::uint32_t stored) {
    return std::rotl(stored, 8);
}
constexpr std::uint32_t IdWordToFile(std::uint32_t word) {
    return std::rotr(word, 8);
}
constexpr std::uint32_t MakeIdWord(std::uint32_t kind, std::uint32_t id) {
    return (id << 8) | (kind & 0xFFu);
}
constexpr std::uint32_t IdWordKind(std::uint32_t word) {
    return word & 0xFFu;
}
constexpr std::uint32_t IdWordId(std::uint32_t word) {
    return word >> 8;
}
// A reference names an element when its kind is 1..94 and its id is not 0.
constexpr bool IsValidElementRef(std::uint32_t word) {
    return IdWordKind(word) >= 1 && IdWordKind(word) <= 94 && word > 255;
}

// Element kinds that have a class.
inline constexpr std::uint32_t kKindObject = 2;
inline constexpr std::uint32_t kKindCamera = 3;
inline constexpr std::uint32_t kKindLight = 4;
inline constexpr std::uint32_t kKindMenu = 5;
inline constexpr std::uint32_t kKindTexture = 8;
inline constexpr std::uint32_t kKindText = 12;
inline constexpr std::uint32_t kKindParticleEmitter = 17;
inline constexpr std::uint32_t kKindBackground = 79;
inline constexpr std::uint32_t kKindSpreadSheet = 85;
inline constexpr std::uint32_t kKindPoly = 89;
inline constexpr std::uint32_t kKindTreeMenu = 90;

// The kind-name table: "Unknown" for every value without a name.
const char* GetKindName(std::uint32_t idWord);

}  // namespace varnok::ui
