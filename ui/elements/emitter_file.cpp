/*
 * Converts emitter files between bytes and EmitterFile. Reading and writing both go through the
 * header, the emitter records and then the paths, and nothing in the data names a field, so the
 * order of calls is the format. ReadEmitter and WriteEmitter must therefore change together. The
 * reader brings counts, names and end alphas into range, while failure is checked through the byte
 * reader's ok state after groups of reads.
 */
#include "ui/elements/emitter_file.h"

#include <algorithm>

#include "base/byte_io.h"

namespace varnok::ui {

namespace {

FloatRange ReadRange(ByteReader& in) {
    const float min = in.f32();
    return {min, in.f32()};
}
void WriteRange(ByteWriter& out, FloatRange range) {
    out.f32(range.min);
    out.f32(range.max);
}
engine::EngineVector ReadVector(ByteReader& in) {
    const float x = in.f32();
    const float y = in.f32();
    return {x, y, in.f32()};
}
void WriteVector(ByteWriter& out, const engine::EngineVector& v) {
    out.f32(v.x);
    out.f32(v.y);
    out.f32(v.z);
}
std::string ReadName(ByteReader& in) {
    std::string name = in.fixedString(kEmitterNameChars);
    // A name that fills all 256 characters loses its last one.
    if (name.size() > kEmitterNameChars - 1) name.resize(kEmitterNameChars - 1);
    return name;
}
// Counts from a file can be anything: -5 becomes 0 and 20000 becomes 10000.
std::int32_t HeldCount(std::int32_t value) {
    return std::clamp(value, 0, kMaxParticlesPerEmitter);
}

// The reads add up to the 860 bytes of kEmitterRecordBytes: the colours start at byte 32, the
// model name at 312, the texture name at 568 and the blend pair at 856.
void ReadEmitter(ByteReader& in, EmitterSettings& e) {
    e.speed = ReadRange(in);
    e.vertical = ReadRange(in);
    e.angle = ReadRange(in);
    e.window = ReadRange(in);
    in.bytes(e.colours.data(), e.colours.size());
    e.size1 = ReadRange(in);
    e.size2 = ReadRange(in);
    e.ignoredRange = ReadRange(in);
    for (float& v : e.valueMin) v = in.f32();
    for (float& v : e.valueMax) v = in.f32();
    e.offset = ReadVector(in);
    e.gravity = in.f32();
    e.gravityUnused = in.f32();
    e.flags = in.u32();
    // Unused values are still read, since leaving them out would shift all the fields after them.
    for (float& v : e.unused15) v = in.f32();
    e.burstCount = HeldCount(in.i32());
    e.timer = in.f32();
    e.areaWidth = in.f32();
    e.areaDepth = in.f32();
    e.areaAngles = ReadVector(in);
    e.areaNormal = ReadVector(in);
    e.angleSpeeds = ReadVector(in);
    e.life = ReadRange(in);
    e.maxParticles = HeldCount(in.i32());
    e.modelName = ReadName(in);
    e.textureName = ReadName(in);
    e.shape = in.i32();
    for (float& v : e.unused9) v = in.f32();
    e.interval = in.f32();
    e.spin1 = ReadRange(in);
    e.spin2 = ReadRange(in);
    e.sourceBlend = in.u16();
    e.destinationBlend = in.u16();
    // The ramp fades in from nothing and out to nothing.
    e.colours[3] = 0;
    // Alpha is the fourth byte of an entry, so entry 31 has it at 31 * 4 + 3 = 127.
    e.colours[127] = 0;
}

// Writes counts and alphas as they stand; the limits are applied when the file is read again.
void WriteEmitter(ByteWriter& out, const EmitterSettings& e) {
    WriteRange(out, e.speed);
    WriteRange(out, e.vertical);
    WriteRange(out, e.angle);
    WriteRange(out, e.window);
    out.bytes(e.colours.data(), e.colours.size());
    WriteRange(out, e.size1);
    WriteRange(out, e.size2);
    WriteRange(out, e.ignoredRange);
    for (float v : e.valueMin) out.f32(v);
    for (float v : e.valueMax) out.f32(v);
    WriteVector(out, e.offset);
    out.f32(e.gravity);
    out.f32(e.gravityUnused);
    out.u32(e.flags);
    for (float v : e.unused15) out.f32(v);
    out.i32(e.burstCount);
    out.f32(e.timer);
    out.f32(e.areaWidth);
    out.f32(e.areaDepth);
    WriteVector(out, e.areaAngles);
    WriteVector(out, e.areaNormal);
    WriteVector(out, e.angleSpeeds);
    WriteRange(out, e.life);
    out.i32(e.maxParticles);
    out.fixedString(e.modelName, kEmitterNameChars);
    out.fixedString(e.textureName, kEmitterNameChars);
    out.i32(e.shape);
    for (float v : e.unused9) out.f32(v);
    out.f32(e.interval);
    WriteRange(out, e.spin1);
    WriteRange(out, e.spin2);
    out.u16(e.sourceBlend);
    out.u16(e.destinationBlend);
}

}  // namespace

EmitterSettings::EmitterSettings() {
    for (std::size_t i = 0; i < 32; ++i) {
        colours[i * 4 + 0] = 250;
        colours[i * 4 + 1] = 250;
        colours[i * 4 + 2] = 250;
        // Alpha falls from 200 to 200 - 6 * 31 = 14, so the unsigned subtraction cannot wrap. The
        // last entry is then set to 0.
        colours[i * 4 + 3] = static_cast<std::uint8_t>(200 - 6 * i);
    }
    colours[127] = 0;
}

bool ReadEmitterFile(std::span<const std::uint8_t> bytes, EmitterFile& out) {
    ByteReader in(bytes);
    // Filled separately and moved to out only at the end, so a failed read leaves the caller's
    // settings untouched.
    EmitterFile file;
    file.mask = in.u32();
    file.period = in.f32();
    for (EmitterSettings& e : file.emitters) ReadEmitter(in, e);
    for (PathRecord& path : file.paths) {
        path.speed = in.f32();
        const std::int32_t count = in.i32();
        const std::int64_t kept = std::clamp<std::int64_t>(count, 0, kPathMaxPoints);
        for (std::int64_t k = 0; k < kept; ++k) path.points.push_back(ReadVector(in));
        // Points past the twentieth are skipped.
        if (count > kPathMaxPoints) in.skip(static_cast<std::size_t>(count - kPathMaxPoints) * 12u);
        // Stops at the first path cut short, before a further count is read from missing data.
        if (!in.ok()) return false;
    }
    if (!in.ok()) return false;
    out = std::move(file);
    return true;
}

std::vector<std::uint8_t> WriteEmitterFile(const EmitterFile& file) {
    ByteWriter out;
    out.u32(file.mask);
    out.f32(file.period);
    for (const EmitterSettings& e : file.emitters) WriteEmitter(out, e);
    for (const PathRecord& path : file.paths) {
        // The count written is the capped one, so it matches the points that follow. With empty
        // paths the file takes 8 + 10 * 860 + 10 * 8 = 8688 bytes.
        const std::size_t count = std::min<std::size_t>(path.points.size(), kPathMaxPoints);
        out.f32(path.speed);
        out.i32(static_cast<std::int32_t>(count));
        for (std::size_t k = 0; k < count; ++k) WriteVector(out, path.points[k]);
    }
    return out.take();
}

}  // namespace varnok::ui
