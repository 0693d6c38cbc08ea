#pragma once
// Emitter files ("Emitters\<name>"): the settings of ten particle emitters
// and ten emitter paths, little-endian. An enabled-emitter mask (u32) and the
// cycle period (float) come first, then ten 860-byte emitter records, then
// ten path records {speed (float), point count n (int), n points of three
// floats}. One reader and one writer of the layout serve the particle system
// and the emitter tool.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine3d/core/vector.h"

namespace varnok::ui {

inline constexpr std::int32_t kParticleEmitters = 10;
inline constexpr std::size_t kEmitterRecordBytes = 860;
inline constexpr std::size_t kEmitterFileHeaderBytes = 8;
inline constexpr std::int32_t kPathMaxPoints = 20;
// The most bytes an emitter file is read to: the header, the ten records and
// ten paths of the 20 points a path can use (the writer never writes more).
// A longer file is refused unread.
inline constexpr std::size_t kMaxEmitterFileBytes =
    kEmitterFileHeaderBytes + kParticleEmitters * (kEmitterRecordBytes + 8 + kPathMaxPoints * 12);
inline constexpr std::size_t kEmitterNameChars = 256;  // a name holds at most 255 characters
// A particle group's largest capacity and the largest burst: a file's
// maximum particles and burst count are held to 0..this.
inline constexpr std::int32_t kMaxParticlesPerEmitter = 10000;

// Emitter shapes.
inline constexpr std::int32_t kShapePoint = 1;
inline constexpr std::int32_t kShapePath = 2;
inline constexpr std::int32_t kShapeModel = 4;
inline constexpr std::int32_t kShapeArea = 5;

// Emitter flag bits the system reads (the rest go to the particle group).
inline constexpr std::uint32_t kEmitterScreenSpace = 1u << 6;
inline constexpr std::uint32_t kEmitterShapeDirection = 1u << 20;
inline constexpr std::uint32_t kEmitterRandomPathPosition = 1u << 21;
inline constexpr std::uint32_t kEmitterPathStart = 1u << 24;

struct FloatRange {
    float min;
    float max;
};

// One emitter's settings as its record holds them, with the defaults of a
// new emitter.
struct EmitterSettings {
    EmitterSettings();

    FloatRange speed{50.0f, 90.0f};  // used x 0.01
    FloatRange vertical{0.0f, 6.0f};
    FloatRange angle{0.0f, 360.0f};           // degrees
    FloatRange window{0.0f, 0.0f};            // percent of the cycle
    std::array<std::uint8_t, 128> colours{};  // 32 x red, green, blue, alpha
    FloatRange size1{0.5f, 10.5f};            // used x 0.01
    FloatRange size2{21.0f, 21.0f};           // used x 0.01
    FloatRange ignoredRange{12.0f, 12.0f};    // drawn, not used
    std::array<float, 4> valueMin{};          // values 1..3 and a fourth drawn, not used
    std::array<float, 4> valueMax{};
    engine::EngineVector offset{0.0f, 0.0f, 0.0f};
    float gravity = 9.8f;
    float gravityUnused = 9.8f;
    std::uint32_t flags = 0x700026u;
    std::array<float, 2> unused15{0.85f, 0.85f};
    std::int32_t burstCount = 5;
    float timer = 0.0f;        // the emission timer's start
    float areaWidth = 100.0f;  // used x 0.01
    float areaDepth = 100.0f;
    engine::EngineVector areaAngles{0.0f, 0.0f, 0.0f};  // degrees
    engine::EngineVector areaNormal{0.0f, 0.0f, 0.0f};
    engine::EngineVector angleSpeeds{0.0f, 0.0f, 0.0f};  // degrees per second
    FloatRange life{0.5f, 5.0f};                         // seconds
    std::int32_t maxParticles = 1000;
    std::string modelName;
    std::string textureName;
    std::int32_t shape = kShapePoint;
    std::array<float, 2> unused9{1.0f, 1.0f};
    float interval = 0.0f;  // seconds
    FloatRange spin1{0.0f, 0.0f};
    FloatRange spin2{0.0f, 0.0f};
    std::uint16_t sourceBlend = 5;
    std::uint16_t destinationBlend = 6;
};

struct PathRecord {
    float speed = 0.1f;
    std::vector<engine::EngineVector> points;  // at most 20
};

struct EmitterFile {
    std::uint32_t mask = 0;
    float period = 30.0f;
    std::array<EmitterSettings, kParticleEmitters> emitters{};
    std::array<PathRecord, kParticleEmitters> paths{};
};

// Reads a whole emitter file. False when the bytes end before the header,
// the ten emitter records or the ten path records. A path keeps at most 20
// points (the rest of its points are skipped; a negative count reads none),
// names end at 255 characters, and the maximum particles and burst count are
// held to 0..kMaxParticlesPerEmitter. The alpha of colours 0 and 31 is 0.
bool ReadEmitterFile(std::span<const std::uint8_t> bytes, EmitterFile& out);

// The file's bytes (names cut to 255 characters, paths to 20 points).
std::vector<std::uint8_t> WriteEmitterFile(const EmitterFile& file);

}  // namespace varnok::ui
