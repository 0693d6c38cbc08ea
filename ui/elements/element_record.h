#pragma once
// The 188-byte common record that starts every element entry of a binary
// scene file, read and written field by field (little-endian).

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/byte_io.h"

namespace varnok::ui {

inline constexpr std::size_t kElementRecordBytes = 188;
inline constexpr std::size_t kRecordNavBytes = 36;
inline constexpr std::size_t kRecordCallbackBytes = 32;
inline constexpr std::size_t kRecordResFileBytes = 30;

struct ElementRecord {
    std::array<std::uint8_t, kRecordNavBytes> nav{};  // the navigation store's block
    std::uint32_t id = 0;                             // file form; the top byte is the kind
    std::uint32_t parentId = 0;                       // file form; 0 for a top-level element
    std::array<float, 3> pos{};
    std::array<float, 3> scale{};
    std::array<float, 3> angles{};
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::array<std::uint8_t, 16> colours{};  // four colours: red, green, blue, alpha
    std::uint8_t srcBlend = 0;
    std::uint8_t destBlend = 0;
    std::uint8_t filterMode = 0;
    std::uint8_t addrMode = 0;
    std::int32_t focusOrder = 0;
    std::int32_t grouping = 0;
    std::array<char, kRecordCallbackBytes> callback{};
    std::array<char, kRecordResFileBytes> resFile{};
    std::int16_t evAmount = 0;
    std::uint32_t nameHash = 0;
    std::uint32_t flags = 0;

    std::uint32_t Kind() const { return id >> 24; }
};

// Reads one record; false (record untouched) when fewer than 188 bytes remain.
bool ReadElementRecord(ByteReader& in, ElementRecord& record);
void WriteElementRecord(ByteWriter& out, const ElementRecord& record);

// Record flag word bits.
namespace record_flag {
inline constexpr std::uint32_t kSideLockMask = 0xFu;  // bits 0-3
inline constexpr int kLayerShift = 4;                 // bits 4-8
inline constexpr std::uint32_t kLayerMask = 0x1Fu;
inline constexpr int kLocked = 9;
inline constexpr int kClickable = 10;
inline constexpr int kVisible = 11;
inline constexpr int kInheritPos = 12;
inline constexpr int kInheritAngles = 13;
inline constexpr int kInheritScale = 14;
inline constexpr int kInheritColour = 15;
inline constexpr int kPreload = 16;
inline constexpr int kPcsx = 17;
inline constexpr int kPcsy = 18;
inline constexpr int kPcpx = 19;
inline constexpr int kPcpy = 20;
inline constexpr int kFocusable = 21;
inline constexpr int kAlwaysFocusable = 22;
inline constexpr int kColourCode = 23;
inline constexpr int kForcePrime = 24;
inline constexpr int kShowContextMenu = 25;
}  // namespace record_flag

}  // namespace varnok::ui
