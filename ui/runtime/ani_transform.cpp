// Transform actions: move, turn and scale the action's element, with the
// eased motion profile, or set its position, angles or scale at once. They
// run whatever the scene's state and set their value on every run inside
// their window; a window of at most one unit also jumps the event's clock to
// its end.

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/runtime/ani_kinds.h"
#include "ui/runtime/ani_text.h"
#include "ui/runtime/event.h"

namespace varnok::ui {

// Gives the value at time now of a change from s to e whose speed climbs evenly until t1, holds
// until t2 and falls evenly to zero at the end. For s 0, e 100, a window of 0..100, in 51 and out
// 204: t1 is 20, t2 is 80, D is 80 and v is 1.25, giving 3.125 at time 10, 50 at 50 and 96.875 at
// 90.
float MotionProfile(float s, float e, float now, std::int32_t start, std::int32_t end, std::uint8_t in,
                    std::uint8_t out, bool endInclusive) {
    const float ts = static_cast<float>(start);
    const float te = static_cast<float>(end);
    if (now < ts) return s;
    // endInclusive decides whether a time exactly at the end returns e at once or still goes
    // through the curve.
    if (endInclusive ? now >= te : now > te) return e;
    const std::int32_t T = end - start;
    // A window of no length (or a reversed one) has no profile: the end value.
    if (T <= 0) return e;
    const float Tf = static_cast<float>(T);
    const float t = now - ts;
    const float t1 = Tf * (static_cast<float>(in) / 255.0f);
    const float t2 = Tf * (static_cast<float>(out) / 255.0f);
    const std::int32_t i1 = static_cast<std::int32_t>(t1);
    const std::int32_t i2 = static_cast<std::int32_t>(t2);
    // D is the window less half of each ramp, the area under a speed curve of height 1; dividing
    // the distance by it gives the top speed.
    const float D = Tf - static_cast<float>(T + i1 - i2) / 2.0f;
    // Only an ease-in over the whole window with an ease-out from its start
    // (in 255, out 0) leaves no area: the end value.
    if (D <= 0) return e;
    const float v = (e - s) / D;
    // The ramp up covered v * t1 / 2, half of what full speed would have. With in 0 and out 255
    // this branch serves the whole window as a straight line.
    if (t >= t1 && t <= t2) return s + v * (t - t1) + v * (t1 / 2.0f);
    // When in exceeds out there is no middle phase: times before t1 take the ramp up and the rest
    // the ramp down. As t is not negative, t1 is above zero here and can divide.
    if (t < t1) {
        if (t == 0) return s;
        return s + (t * t / 2.0f) * (v / t1);
    }
    // The ramp down is measured back from the end, so it closes on e; t lies beyond t2 here, which
    // keeps the divisor above zero.
    const float u = Tf - t;
    if (u == 0) return e;
    return e - (u * u / 2.0f) * (v / (Tf - t2));
}

namespace {

// The axes share one timing, so at any moment they have covered the same share of their distance
// and the point travels in a straight line.
Float3 Profile3(const Float3& s, const Float3& e, float now, const cUI_Ani& a, std::uint8_t in,
                std::uint8_t out, bool endInclusive = false) {
    return Float3{MotionProfile(s.x, e.x, now, a.GetStart(), a.GetEnd(), in, out, endInclusive),
                  MotionProfile(s.y, e.y, now, a.GetStart(), a.GetEnd(), in, out, endInclusive),
                  MotionProfile(s.z, e.z, now, a.GetStart(), a.GetEnd(), in, out, endInclusive)};
}

// Serves both moves and rotations, so the angles of cUI_Ani_Rotate_To are saved under these same
// _pos keys.
void WriteMotion(R2Tree& w, const AniMotionData& d) {
    R2NodeBuffer& n = w.Nodes();
    n.AddFloat("sx_pos", d.start.x, 0);
    n.AddFloat("sy_pos", d.start.y, 0);
    n.AddFloat("sz_pos", d.start.z, 0);
    n.AddFloat("dx_pos", d.dest.x, 0);
    n.AddFloat("dy_pos", d.dest.y, 0);
    n.AddFloat("dz_pos", d.dest.z, 0);
    WriteEaseKeys(w, d.easeIn, d.easeOut);
}

void ReadMotion(R2Block& b, AniMotionData& d) {
    d.start = Float3{R2Float(b, "sx_pos", 0), R2Float(b, "sy_pos", 0), R2Float(b, "sz_pos", 0)};
    d.dest = Float3{R2Float(b, "dx_pos", 0), R2Float(b, "dy_pos", 0), R2Float(b, "dz_pos", 0)};
    ReadEaseKeys(b, d.easeIn, d.easeOut);
}

// The record is 28 bytes: six floats, two ease bytes and two zeros that ReadMotionData leaves
// unread.
void WriteMotionData(ByteWriter& out, const AniMotionData& d) {
    WriteFloat3(out, d.start);
    WriteFloat3(out, d.dest);
    out.u8(d.easeIn);
    out.u8(d.easeOut);
    out.zeros(2);
}

void ReadMotionData(ByteReader& in, AniMotionData& d) {
    d.start = ReadFloat3(in);
    d.dest = ReadFloat3(in);
    d.easeIn = in.u8();
    d.easeOut = in.u8();
}

// The default depends on the caller, 0 for positions and angles and 1 for scale, and must match
// the one given to ReadVectorKeys.
void WriteVectorKeys(R2Tree& w, const Float3& v, float defaultValue) {
    w.Nodes().AddFloat("x", v.x, defaultValue);
    w.Nodes().AddFloat("y", v.y, defaultValue);
    w.Nodes().AddFloat("z", v.z, defaultValue);
}

Float3 ReadVectorKeys(R2Block& b, float defaultValue) {
    return Float3{R2Float(b, "x", defaultValue), R2Float(b, "y", defaultValue),
                  R2Float(b, "z", defaultValue)};
}

}  // namespace

// ---- cUI_Ani_Move ----

std::int32_t cUI_Ani_Move::Update(float now, float) {
    if (cUI_Element* e = Element())
        e->SetPosition(Profile3(data.start, data.dest, now, *this, data.easeIn, data.easeOut));
    // Kept after the position is set, so a short window has applied its value before the clock
    // leaves it. It runs even when there is no element.
    JumpWhenShort(*this);
    return kAniContinue;
}
void cUI_Ani_Move::WriteKeys(R2Tree& w) const {
    WriteMotion(w, data);
}
void cUI_Ani_Move::ReadKeys(R2Block& b) {
    ReadMotion(b, data);
}
void cUI_Ani_Move::WriteData(ByteWriter& out) const {
    WriteMotionData(out, data);
}
void cUI_Ani_Move::ReadData(ByteReader& in) {
    ReadMotionData(in, data);
}

// ---- cUI_Ani_Rotate_To ----

std::int32_t cUI_Ani_Rotate_To::Update(float now, float) {
    // Angles are blended as plain numbers, with no wrap to the nearer way round: from 350 to 10
    // the turn goes down through 180.
    if (cUI_Element* e = Element())
        e->SetWorldAngles(Profile3(data.start, data.dest, now, *this, data.easeIn, data.easeOut));
    JumpWhenShort(*this);
    return kAniContinue;
}
void cUI_Ani_Rotate_To::WriteKeys(R2Tree& w) const {
    WriteMotion(w, data);
}
void cUI_Ani_Rotate_To::ReadKeys(R2Block& b) {
    ReadMotion(b, data);
}
void cUI_Ani_Rotate_To::WriteData(ByteWriter& out) const {
    WriteMotionData(out, data);
}
void cUI_Ani_Rotate_To::ReadData(ByteReader& in) {
    ReadMotionData(in, data);
}

// ---- setters ----

std::int32_t cUI_Ani_Set_Pos::Update(float, float) {
    if (cUI_Element* e = Element()) e->SetPosition(data.value);
    JumpWhenShort(*this);
    return kAniContinue;
}
void cUI_Ani_Set_Pos::WriteKeys(R2Tree& w) const {
    WriteVectorKeys(w, data.value, 0);
}
void cUI_Ani_Set_Pos::ReadKeys(R2Block& b) {
    data.value = ReadVectorKeys(b, 0);
}
void cUI_Ani_Set_Pos::WriteData(ByteWriter& out) const {
    WriteFloat3(out, data.value);
}
void cUI_Ani_Set_Pos::ReadData(ByteReader& in) {
    data.value = ReadFloat3(in);
}

std::int32_t cUI_Ani_Set_Rotation::Update(float, float) {
    if (cUI_Element* e = Element()) e->SetWorldAngles(data.value);
    JumpWhenShort(*this);
    return kAniContinue;
}
void cUI_Ani_Set_Rotation::WriteKeys(R2Tree& w) const {
    WriteVectorKeys(w, data.value, 0);
}
void cUI_Ani_Set_Rotation::ReadKeys(R2Block& b) {
    data.value = ReadVectorKeys(b, 0);
}
void cUI_Ani_Set_Rotation::WriteData(ByteWriter& out) const {
    WriteFloat3(out, data.value);
}
void cUI_Ani_Set_Rotation::ReadData(ByteReader& in) {
    data.value = ReadFloat3(in);
}

std::int32_t cUI_Ani_Set_Scale::Update(float, float) {
    if (cUI_Element* e = Element()) e->SetWorldScale(data.value);
    JumpWhenShort(*this);
    return kAniContinue;
}
void cUI_Ani_Set_Scale::WriteKeys(R2Tree& w) const {
    WriteVectorKeys(w, data.value, 1);
}
void cUI_Ani_Set_Scale::ReadKeys(R2Block& b) {
    data.value = ReadVectorKeys(b, 1.0f);
}
void cUI_Ani_Set_Scale::WriteData(ByteWriter& out) const {
    WriteFloat3(out, data.value);
}
void cUI_Ani_Set_Scale::ReadData(ByteReader& in) {
    data.value = ReadFloat3(in);
}

// ---- ANI_Add_Delta_Pos ----

std::int32_t ANI_Add_Delta_Pos::Update(float now, float) {
    cUI_Element* e = Element();
    // The base is re-read during the first two units of the window.
    if (e && static_cast<std::int32_t>(now - static_cast<float>(GetStart())) <= 1)
        data.basePos = e->GetPosition();
    // The profile runs from zero to delta. Once the base is no longer re-read, the offset is added
    // to that kept base, not to the current position: with a base x of 50, a delta of 100 and
    // constant speed over 100 units, 30 units in gives 80.
    const Float3 offset = Profile3(Float3{}, data.delta, now, *this, data.easeIn, data.easeOut);
    if (e)
        e->SetPosition(
            Float3{data.basePos.x + offset.x, data.basePos.y + offset.y, data.basePos.z + offset.z});
    JumpWhenShort(*this);
    return kAniContinue;
}
void ANI_Add_Delta_Pos::WriteKeys(R2Tree& w) const {
    R2NodeBuffer& n = w.Nodes();
    // basePos has no key, so ReadKeys leaves it as it was and Update takes it from the element;
    // the binary form does carry it.
    n.AddFloat("dx_pos", data.delta.x, 0);
    n.AddFloat("dy_pos", data.delta.y, 0);
    n.AddFloat("dz_pos", data.delta.z, 0);
    WriteEaseKeys(w, data.easeIn, data.easeOut);
}
void ANI_Add_Delta_Pos::ReadKeys(R2Block& b) {
    data.delta = Float3{R2Float(b, "dx_pos", 0), R2Float(b, "dy_pos", 0), R2Float(b, "dz_pos", 0)};
    ReadEaseKeys(b, data.easeIn, data.easeOut);
}
void ANI_Add_Delta_Pos::WriteData(ByteWriter& out) const {
    WriteFloat3(out, data.basePos);
    WriteFloat3(out, data.delta);
    out.u8(data.easeIn);
    out.u8(data.easeOut);
    out.zeros(2);
}
void ANI_Add_Delta_Pos::ReadData(ByteReader& in) {
    data.basePos = ReadFloat3(in);
    data.delta = ReadFloat3(in);
    data.easeIn = in.u8();
    data.easeOut = in.u8();
}

// ---- cUI_Ani_Scale_To ----

std::int32_t cUI_Ani_Scale_To::Update(float now, float) {
    // The factor applies to x alone: 0.5 makes a target of 2, 1, 1 into 1, 1, 1.
    const Float3 target{data.targetXFactor * data.target.x, data.target.y, data.target.z};
    Float3 value;
    // The end is handled apart so that the start can be rewritten there. That start already
    // includes the factor, so a next pass with the same target and factor has no distance left and
    // holds still.
    if (now >= static_cast<float>(GetEnd())) {
        value = target;
        // The next cycle of the event starts from where this one ended.
        if (data.flags & 1u) data.start = target;
    } else {
        value = Profile3(data.start, target, now, *this, data.easeIn, data.easeOut, true);
    }
    if (cUI_Element* e = Element()) e->SetWorldScale(value);
    JumpWhenShort(*this);
    return kAniContinue;
}
void cUI_Ani_Scale_To::WriteKeys(R2Tree& w) const {
    R2NodeBuffer& n = w.Nodes();
    n.AddFloat("fx_pos", data.start.x, 0);
    n.AddFloat("fy_pos", data.start.y, 0);
    n.AddFloat("fz_pos", data.start.z, 0);
    n.AddFloat("tx_pos", data.target.x, 0);
    n.AddFloat("ty_pos", data.target.y, 0);
    n.AddFloat("tz_pos", data.target.z, 0);
    WriteEaseKeys(w, data.easeIn, data.easeOut);
    // targetXFactor has no key, so ReadKeys leaves it at its earlier value. If Update has replaced
    // the start, the replaced one is what gets saved.
    n.AddInt("set_start_to_end", data.flags & 1, 0);
}
void cUI_Ani_Scale_To::ReadKeys(R2Block& b) {
    // Absent keys give a scale of 0 here, unlike the default of 1 in cUI_Ani_Set_Scale.
    data.start = Float3{R2Float(b, "fx_pos", 0), R2Float(b, "fy_pos", 0), R2Float(b, "fz_pos", 0)};
    data.target = Float3{R2Float(b, "tx_pos", 0), R2Float(b, "ty_pos", 0), R2Float(b, "tz_pos", 0)};
    ReadEaseKeys(b, data.easeIn, data.easeOut);
    data.flags = static_cast<std::uint8_t>(R2Int(b, "set_start_to_end", 0) & 1);
}
void cUI_Ani_Scale_To::WriteData(ByteWriter& out) const {
    WriteFloat3(out, data.start);
    WriteFloat3(out, data.target);
    out.f32(data.targetXFactor);
    out.u8(data.easeIn);
    out.u8(data.easeOut);
    // The mask here and in ReadData lets only bit 0 through. The record comes to 32 bytes, the
    // last of them padding.
    out.u8(data.flags & 1u);
    out.u8(0);
}
void cUI_Ani_Scale_To::ReadData(ByteReader& in) {
    data.start = ReadFloat3(in);
    data.target = ReadFloat3(in);
    data.targetXFactor = in.f32();
    data.easeIn = in.u8();
    data.easeOut = in.u8();
    data.flags = in.u8() & 1u;
}

}  // namespace varnok::ui
