/*
 * Converts pieces shared by the action kinds, such as ease bytes, colours, vectors, id words and
 * fixed-width names, between memory and either named text keys or a plain run of bytes. Each
 * writer has a reader that must agree with it on keys, or on field order, since the bytes carry no
 * names. Nothing is kept between calls. The last function instead moves an event's clock, and
 * belongs after an action has applied its value.
 */
#include "ui/runtime/ani_text.h"

#include <cstdio>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/element_id.h"
#include "ui/runtime/ani.h"
#include "ui/runtime/event.h"

namespace varnok::ui {

namespace {

// Cuts rather than rounds: 0.5 gives 127.5 and so 127. NaN, which is unequal to itself, goes to 0,
// so the cast sees only values that fit a byte.
std::uint8_t FractionByte(float v) {
    const float scaled = v * 255.0f;
    if (!(scaled == scaled) || scaled <= 0.0f) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint8_t>(scaled);
}

// Rounds to nearest, so 0.5 gives 128. Above 1 it wraps instead of clamping: 2.0 gives 510 and,
// after the mask, 254. The range test keeps the conversion to 32 bits defined.
std::uint8_t ColourFractionByte(float v) {
    const float scaled = v * 255.0f + 0.5f;
    if (!(scaled == scaled) || scaled < 0.0f || scaled >= 4294967296.0f) return 0;
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(scaled) & 0xFFu);
}

}  // namespace

void WriteEaseKeys(R2Tree& w, std::uint8_t in, std::uint8_t out) {
    w.Nodes().AddFloat("max_vel_in_time", static_cast<float>(in) / 255.0f, 0);
    w.Nodes().AddFloat("max_vel_out_time", static_cast<float>(out) / 255.0f, 1);
}

void ReadEaseKeys(R2Block& b, std::uint8_t& in, std::uint8_t& out) {
    in = FractionByte(R2Float(b, "max_vel_in_time", 0));
    // Absent keys give 0 and 255, which MotionProfile turns into constant speed.
    out = FractionByte(R2Float(b, "max_vel_out_time", 1.0f));
}

void WriteFloat3(ByteWriter& out, const Float3& v) {
    out.f32(v.x);
    out.f32(v.y);
    out.f32(v.z);
}

Float3 ReadFloat3(ByteReader& in) {
    Float3 v;
    v.x = in.f32();
    v.y = in.f32();
    v.z = in.f32();
    return v;
}

void WriteColour(ByteWriter& out, const Colour4& c) {
    out.u8(c.r);
    out.u8(c.g);
    out.u8(c.b);
    out.u8(c.a);
}

Colour4 ReadColour(ByteReader& in) {
    Colour4 c;
    c.r = in.u8();
    c.g = in.u8();
    c.b = in.u8();
    c.a = in.u8();
    return c;
}

void WriteColourSection(R2Tree& w, const char* block, const Colour4* colours, std::int32_t count) {
    w.BeginBlock(block);
    for (std::int32_t i = 0; i < count; ++i) {
        char key[16];
        const Colour4& c = colours[i];
        // Every key is written: its default (255) is never a fraction's value.
        std::snprintf(key, sizeof key, "v%d_a", static_cast<int>(i));
        w.Nodes().AddFloat(key, c.a * 0.003921569f, 255.0f);
        std::snprintf(key, sizeof key, "v%d_r", static_cast<int>(i));
        w.Nodes().AddFloat(key, c.r * 0.003921569f, 255.0f);
        std::snprintf(key, sizeof key, "v%d_g", static_cast<int>(i));
        w.Nodes().AddFloat(key, c.g * 0.003921569f, 255.0f);
        std::snprintf(key, sizeof key, "v%d_b", static_cast<int>(i));
        w.Nodes().AddFloat(key, c.b * 0.003921569f, 255.0f);
    }
    w.EndBlock(block);
}

void ReadColourSection(R2Block& parent, const char* block, Colour4* colours, std::int32_t count) {
    R2Block b;
    parent.FindBlock(2, b, block);
    // A block that is present overwrites every colour up to count, with absent keys becoming 255.
    if (!b.found) return;
    for (std::int32_t i = 0; i < count; ++i) {
        char key[16];
        Colour4& c = colours[i];
        std::snprintf(key, sizeof key, "v%d_a", static_cast<int>(i));
        c.a = ColourFractionByte(R2Float(b, key, 1.0f));
        std::snprintf(key, sizeof key, "v%d_r", static_cast<int>(i));
        c.r = ColourFractionByte(R2Float(b, key, 1.0f));
        std::snprintf(key, sizeof key, "v%d_g", static_cast<int>(i));
        c.g = ColourFractionByte(R2Float(b, key, 1.0f));
        std::snprintf(key, sizeof key, "v%d_b", static_cast<int>(i));
        c.b = ColourFractionByte(R2Float(b, key, 1.0f));
    }
}

void WriteIdKey(R2Tree& w, const char* key, std::uint32_t word) {
    // An id whose file form has its top bit set is stored as a negative number; the cast in
    // ReadIdKey restores it.
    w.Nodes().AddInt(key, static_cast<std::int32_t>(IdWordToFile(word)), 0);
}

std::uint32_t ReadIdKey(R2Block& b, const char* key) {
    return IdWordFromFile(static_cast<std::uint32_t>(R2Int(b, key, 0)));
}

std::string ReadFixedText(ByteReader& in, std::size_t width) {
    std::string text = in.fixedString(width);
    // The zero test keeps width - 1 from wrapping round to a huge size.
    if (width > 0 && text.size() > width - 1) text.resize(width - 1);
    return text;
}

void WriteFixedText(ByteWriter& out, const std::string& text, std::size_t width) {
    out.fixedString(text, width);
}

void JumpWhenShort(const cUI_Ani& a) {
    // A zero or negative duration counts as short too; an action without an owner has no clock to
    // move.
    if (a.GetDuration() <= 1 && a.owner) a.owner->SetTime(a.GetEnd());
}

}  // namespace varnok::ui
