// Appearance actions: the vertex colours of the action's element (set at
// once or animated with the motion profile), its draw layer, the picture of
// a texture element, and the font, style and string of a text element or the
// key-pad editing of another text element's text.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/base_string.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/element_id.h"
#include "ui/elements/text.h"
#include "ui/elements/texture.h"
#include "ui/runtime/ani_kinds.h"
#include "ui/runtime/ani_text.h"
#include "ui/runtime/event.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_hash.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

// Runs one colour byte through the motion profile. The ends are scaled to 0..1, and the result is
// scaled back and rounded to nearest: a profile value of 0.5 gives 127.5 + 0.5, so 128.
std::uint8_t ProfileChannel(std::uint8_t s, std::uint8_t e, float now, std::int32_t start, std::int32_t end,
                            std::uint8_t in, std::uint8_t out) {
    const float k = 1.0f / 255.0f;
    const float f =
        MotionProfile(static_cast<float>(s) * k, static_cast<float>(e) * k, now, start, end, in, out);
    const float scaled = f * 255.0f + 0.5f;
    // The self-comparison is false just for NaN. NaN, negative values and values from 2^32 up have
    // no defined conversion to a 32-bit unsigned integer, so they give 0 before the cast is
    // reached.
    if (!(scaled == scaled) || scaled < 0.0f || scaled >= 4294967296.0f) return 0;
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(scaled) & 0xFFu);
}

namespace {

// Alpha follows the same profile as the three colours, over the window of the action itself.
Colour4 ProfileColour(const Colour4& s, const Colour4& e, float now, const cUI_Ani& a, std::uint8_t in,
                      std::uint8_t out) {
    return Colour4{ProfileChannel(s.r, e.r, now, a.GetStart(), a.GetEnd(), in, out),
                   ProfileChannel(s.g, e.g, now, a.GetStart(), a.GetEnd(), in, out),
                   ProfileChannel(s.b, e.b, now, a.GetStart(), a.GetEnd(), in, out),
                   ProfileChannel(s.a, e.a, now, a.GetStart(), a.GetEnd(), in, out)};
}

// Straight interpolation on the byte values, truncated towards zero.
std::uint8_t LinearChannel(std::uint8_t s, std::uint8_t e, float d) {
    // The subtraction is done in float so that a falling channel works: 200 to 100 at 0.5 gives
    // 150. A result of 15.5 becomes 15, where ProfileChannel would round up to 16.
    const float v = (static_cast<float>(e) - static_cast<float>(s)) * d + static_cast<float>(s);
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(v) & 0xFF);
}

// Decides whether a four-corner action can be saved in the shorter single-colour form.
bool AllEqual(const std::array<Colour4, 4>& c) {
    return c[0] == c[1] && c[0] == c[2] && c[0] == c[3];
}

void SetAll(cUI_Element* e, const Colour4& c) {
    if (e == nullptr) return;
    for (std::int32_t i = 0; i < 4; ++i) e->SetVertexColour(i, c);
}

}  // namespace

// ---- set colour ----

std::int32_t cUI_Ani_Set_Colour::Update(float, float) {
    if (cUI_Element* e = Element()) {
        for (std::int32_t i = 0; i < 4; ++i) e->SetVertexColour(i, data.colours[static_cast<std::size_t>(i)]);
    }
    // The colours need setting once, so the clock jumps to the end of the window instead of
    // running through it: with a window of 10 to 50 it goes straight to 50. This happens even when
    // there is no element.
    SetClock(GetEnd());
    return kAniContinue;
}
// Four equal corners are saved under the single-colour kind, so such an action loads back as that
// kind. The bytes written here must stay the same as those of
// cUI_Ani_Set_Colour_Single::WriteData. The text form does not do this and keeps all four corners.
void cUI_Ani_Set_Colour::WriteBinary(ByteWriter& out) const {
    if (AllEqual(data.colours)) {
        WriteHeader(out, cUI_Ani_Set_Colour_Single::kKind, kAniCatColour);
        WriteColour(out, data.colours[0]);
        out.i32(1);
        return;
    }
    cUI_Ani::WriteBinary(out);
}
void cUI_Ani_Set_Colour::WriteKeys(R2Tree& w) const {
    WriteColourSection(w, "[ani_vcols]", data.colours.data(), 4);
}
void cUI_Ani_Set_Colour::ReadKeys(R2Block& b) {
    ReadColourSection(b, "[ani_vcols]", data.colours.data(), 4);
}
void cUI_Ani_Set_Colour::WriteData(ByteWriter& out) const {
    for (const Colour4& c : data.colours) WriteColour(out, c);
    // This closing word is part of the record's length, though ReadData takes the colours and
    // leaves it unread.
    out.i32(1);
}
void cUI_Ani_Set_Colour::ReadData(ByteReader& in) {
    for (Colour4& c : data.colours) c = ReadColour(in);
}

std::int32_t cUI_Ani_Set_Colour_Single::Update(float, float) {
    // SetAll accepts a null element, so the clock still jumps for an action without one.
    SetAll(Element(), data.colour);
    SetClock(GetEnd());
    return kAniContinue;
}
void cUI_Ani_Set_Colour_Single::WriteKeys(R2Tree& w) const {
    WriteColourSection(w, "[ani_vcols]", &data.colour, 1);
}
void cUI_Ani_Set_Colour_Single::ReadKeys(R2Block& b) {
    ReadColourSection(b, "[ani_vcols]", &data.colour, 1);
}
void cUI_Ani_Set_Colour_Single::WriteData(ByteWriter& out) const {
    WriteColour(out, data.colour);
    out.i32(1);
}
void cUI_Ani_Set_Colour_Single::ReadData(ByteReader& in) {
    data.colour = ReadColour(in);
}

// ---- animated colour ----

std::int32_t ANI_Colour::Update(float now, float) {
    if (cUI_Element* e = Element()) {
        for (std::size_t i = 0; i < 4; ++i) {
            Colour4 c;
            // Outside the window the colour is held at the nearer end, so a clock step that
            // overshoots still lands on the exact end colour. Both limits themselves go through
            // the profile.
            if (now < static_cast<float>(GetStart()))
                c = data.start[i];
            else if (now > static_cast<float>(GetEnd()))
                c = data.end[i];
            else
                c = ProfileColour(data.start[i], data.end[i], now, *this, data.easeIn, data.easeOut);
            e->SetVertexColour(static_cast<std::int32_t>(i), c);
        }
    }
    JumpWhenShort(*this);
    return kAniContinue;
}
void ANI_Colour::WriteBinary(ByteWriter& out) const {
    // Both ends must be uniform, since the single-colour record has room for one start and one
    // end. A uniform start with a mixed end keeps the full form. The layout here has to match
    // ANI_Colour_Single::WriteData.
    if (AllEqual(data.start) && AllEqual(data.end)) {
        WriteHeader(out, ANI_Colour_Single::kKind, kAniCatColour);
        WriteColour(out, data.start[0]);
        WriteColour(out, data.end[0]);
        out.u8(data.easeIn);
        out.u8(data.easeOut);
        out.zeros(2);
        return;
    }
    cUI_Ani::WriteBinary(out);
}
void ANI_Colour::WriteKeys(R2Tree& w) const {
    WriteColourSection(w, "[start]", data.start.data(), 4);
    WriteColourSection(w, "[dest]", data.end.data(), 4);
    WriteEaseKeys(w, data.easeIn, data.easeOut);
}
void ANI_Colour::ReadKeys(R2Block& b) {
    ReadColourSection(b, "[start]", data.start.data(), 4);
    ReadColourSection(b, "[dest]", data.end.data(), 4);
    ReadEaseKeys(b, data.easeIn, data.easeOut);
}
// The four start colours come before the four end colours, then the two ease bytes and two bytes
// of padding, which ReadData does not consume.
void ANI_Colour::WriteData(ByteWriter& out) const {
    for (const Colour4& c : data.start) WriteColour(out, c);
    for (const Colour4& c : data.end) WriteColour(out, c);
    out.u8(data.easeIn);
    out.u8(data.easeOut);
    out.zeros(2);
}
void ANI_Colour::ReadData(ByteReader& in) {
    for (Colour4& c : data.start) c = ReadColour(in);
    for (Colour4& c : data.end) c = ReadColour(in);
    data.easeIn = in.u8();
    data.easeOut = in.u8();
}

// Shared rule for the colour at a given time: held before and after the window, otherwise profiled
// or linear depending on the ease bytes.
Colour4 ANI_Colour_Single::ColourAt(float now) const {
    if (now < static_cast<float>(GetStart())) return data.start;
    if (now > static_cast<float>(GetEnd())) return data.end;
    // Ease values 0 and 255 together select the plain linear path below; any other pair goes
    // through the motion profile.
    if (data.easeIn != 0 || data.easeOut != 255)
        return ProfileColour(data.start, data.end, now, *this, data.easeIn, data.easeOut);
    // A window of no length has no phase: the end colour.
    if (GetDuration() <= 0) return data.end;
    // The check above keeps the divisor positive. In a window of 100 to 200, time 150 gives 0.5,
    // so a channel going from 0 to 255 stands at 127.
    const float d = (now - static_cast<float>(GetStart())) / static_cast<float>(GetDuration());
    return Colour4{LinearChannel(data.start.r, data.end.r, d), LinearChannel(data.start.g, data.end.g, d),
                   LinearChannel(data.start.b, data.end.b, d), LinearChannel(data.start.a, data.end.a, d)};
}
std::int32_t ANI_Colour_Single::Update(float now, float) {
    SetAll(Element(), ColourAt(now));
    JumpWhenShort(*this);
    return kAniContinue;
}
void ANI_Colour_Single::WriteKeys(R2Tree& w) const {
    WriteColourSection(w, "[start]", &data.start, 1);
    WriteColourSection(w, "[dest]", &data.end, 1);
    WriteEaseKeys(w, data.easeIn, data.easeOut);
}
void ANI_Colour_Single::ReadKeys(R2Block& b) {
    ReadColourSection(b, "[start]", &data.start, 1);
    ReadColourSection(b, "[dest]", &data.end, 1);
    ReadEaseKeys(b, data.easeIn, data.easeOut);
}
void ANI_Colour_Single::WriteData(ByteWriter& out) const {
    WriteColour(out, data.start);
    WriteColour(out, data.end);
    out.u8(data.easeIn);
    out.u8(data.easeOut);
    out.zeros(2);
}
void ANI_Colour_Single::ReadData(ByteReader& in) {
    data.start = ReadColour(in);
    data.end = ReadColour(in);
    data.easeIn = in.u8();
    data.easeOut = in.u8();
}

// ---- layer ----

std::int32_t cUI_Ani_Set_Layer::Update(float, float) {
    // The stored byte is reinterpreted as signed, so a layer of -1 is kept as 255 and reaches the
    // element as -1 again.
    if (cUI_Element* e = Element()) e->SetDrawLayer(static_cast<std::int8_t>(data.layer));
    SetClock(GetEnd());
    return kAniContinue;
}
void cUI_Ani_Set_Layer::WriteKeys(R2Tree& w) const {
    // The default of 5 must equal the one in ReadKeys, so that a missing key reads back as the
    // layer it stands for.
    w.Nodes().AddInt("layer", data.layer, 5);
}
void cUI_Ani_Set_Layer::ReadKeys(R2Block& b) {
    data.layer = static_cast<std::uint8_t>(R2Int(b, "layer", 5));
}
void cUI_Ani_Set_Layer::WriteData(ByteWriter& out) const {
    out.i32(data.layer);
}
void cUI_Ani_Set_Layer::ReadData(ByteReader& in) {
    // The layer is written as a 32-bit value, but its low byte is all that is taken back.
    data.layer = static_cast<std::uint8_t>(in.u32() & 0xFFu);
}

// ---- picture ----

namespace {

// The part of a path after its last '\' or '/'.
std::string FilePart(const std::string& path) {
    // Both separators count, whichever comes last. A path without one is returned whole, and a
    // path ending in one gives an empty name.
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Reduces the stored name to a lower-case base name: "Icons\Star.TGA" becomes "star". The folder
// is removed before the extension, so a dot in a folder name cannot cut the result short, and of
// several dots the last one counts.
std::string cUI_Ani_Set_BMP::PictureName() const {
    std::string name = data.name;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    name = FilePart(name);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

std::int32_t cUI_Ani_Set_BMP::Update(float, float) {
    cUI_Element* element = Element();
    auto* texture =
        element && element->Kind() == kKindTexture ? dynamic_cast<cUI_Texture*>(element) : nullptr;
    // For any element that is not a texture the action does nothing and leaves the clock alone, so
    // the window runs its normal course.
    if (texture == nullptr) return kAniContinue;
    const std::string name = PictureName();
    // An empty name or a single space leaves the picture as it is, but the clock still jumps to
    // the end below.
    if (!name.empty() && name != " ") {
        static const std::uint32_t kTopBar = HashNameLow("TOPBAR");
        const cUI_Element* parent = texture->GetParent();
        cUI_System* system = cUI_System::Instance();
        cUI_ResourceManager* resources = system ? system->Resources() : nullptr;
        // Children of the parent with this name hash take their picture from the resource manager,
        // which is asked by name first; other textures load theirs by name directly.
        if (parent && parent->NameHash() == kTopBar && resources) {
            cUI_Resource* resource = resources->FindByName(name.c_str());
            // A picture not yet known is registered, then fetched again through the id it was
            // given. An id of 0 leaves the resource null, which leads to loading by name below.
            if (resource == nullptr) {
                const std::uint32_t id = resources->AddResource(name.c_str(), kKindTexture, false);
                resource = id ? resources->FindById(id) : nullptr;
                if (resource) resource->EnsureTextureLoaded(1);
            }
            // A resource can exist without a texture, so both are checked before the texture is
            // handed over.
            if (resource && resource->Texture())
                texture->SetTexture(resource->Texture());
            else
                texture->SetBitmapByName(name.c_str());
        } else {
            texture->SetBitmapByName(name.c_str());
        }
    }
    SetClock(GetEnd());
    return kAniContinue;
}
void cUI_Ani_Set_BMP::WriteKeys(R2Tree& w) const {
    w.Nodes().AddString("filename", FilePart(data.name).c_str(), "");
}
void cUI_Ani_Set_BMP::ReadKeys(R2Block& b) {
    const std::string name = FilePart(R2String(b, "filename"));
    // An empty or overlong name is ignored and the old one stays, whereas the binary form cuts a
    // long name to kNameChars.
    if (!name.empty() && name.size() <= kNameChars) data.name = name;
}
void cUI_Ani_Set_BMP::WriteData(ByteWriter& out) const {
    WriteFixedText(out, data.name.substr(0, kNameChars), 16);
}
void cUI_Ani_Set_BMP::ReadData(ByteReader& in) {
    data.name = ReadFixedText(in, 16);
    if (data.name.size() > kNameChars) data.name.resize(kNameChars);
}

// ---- text ----

void cUI_Ani_Set_Char::SetPacked(float speed, std::int32_t style, std::int32_t justification, bool capitals) {
    // The field holds speed x 100 in 26 bits; values outside are held at its limits.
    const float hundredths = speed * 100.0f;
    // Starts from the largest 26-bit value, which remains for speeds too big for the field. The
    // negated comparison sends NaN to 0 together with zero and negative speeds. A speed of 0.2 is
    // stored as 20.
    std::uint32_t s = 0x3FFFFFFu;
    if (!(hundredths > 0.0f))
        s = 0;
    else if (hundredths < 67108863.0f)
        s = static_cast<std::uint32_t>(std::lround(hundredths));
    // Speed fills bits 0 to 25, style 26 to 28, justification 29 and 30, capitals bit 31. Speed
    // 0.2, style 1, justification 2 and capitals give 0xC4000014.
    data.packed = s | ((static_cast<std::uint32_t>(style) & 7u) << 26) |
                  ((static_cast<std::uint32_t>(justification) & 3u) << 29) | (capitals ? 1u << 31 : 0u);
}

std::int32_t cUI_Ani_Set_Char::Update(float, float) {
    cUI_Element* element = Element();
    // Without an element the action answers hold, while an element of another kind lets the
    // timeline continue.
    if (element == nullptr) return kAniHold;
    auto* text = element->Kind() == kKindText ? dynamic_cast<cUI_Text*>(element) : nullptr;
    if (text == nullptr) return kAniContinue;
    // Setting the same justification again would force a needless rebuild, so the flag is raised
    // on a real change.
    if (text->Justification() != Justification()) {
        text->SetJustification(Justification());
        text->SetFlagA(flag_a::kRebuildDirty, true);
    }
    text->SetFontIndex(data.fontIndex);
    text->SetDisplayStyle(DrawStyle());
    text->typingSpeed = Speed();
    // The element shows the action's string, in capitals when asked.
    std::string shown = data.string;
    // The capitals are made in the local copy, so the stored string keeps its own case for saving
    // and for turning capitals off later.
    if (Capitals()) {
        UpperCaseText(shown.data(), 0);
        UpperCaseText(shown.data(), 1);  // the character map's capitals beyond ASCII
    }
    text->SetString(shown.c_str());
    JumpWhenShort(*this);
    return kAniContinue;
}
void cUI_Ani_Set_Char::WriteKeys(R2Tree& w) const {
    R2NodeBuffer& n = w.Nodes();
    // Always written: the reader's default (0) is not the writer's (1).
    n.AddInt("font_index", data.fontIndex, -1);
    // Text output is limited to 256 characters here, and ReadKeys applies kStringChars as its own
    // limit.
    n.AddString("string", data.string.substr(0, 256).c_str(), "");
    n.AddInt("just", Justification(), 0);
    n.AddInt("d_style", DrawStyle(), 0);
    n.AddFloat("s_speed", Speed(), 0.2f);
    n.AddBool("capitals", Capitals() ? 1 : 0, 0);
}
void cUI_Ani_Set_Char::ReadKeys(R2Block& b) {
    data.fontIndex = static_cast<std::uint8_t>(R2Int(b, "font_index", 0));
    std::string s = R2String(b, "string");
    if (s.size() > kStringChars) s.resize(kStringChars);
    data.string = s;
    // The style is read under both spellings writers have used.
    R2Node probe;
    b.FindValue("d_style", probe);
    const std::int32_t style = probe.found ? R2Int(b, "d_style", 0) : R2Int(b, "d_Style", 0);
    R2Node caps;
    b.FindValue("capitals", caps);
    std::uint8_t capitals = 0;
    caps.GetBool(&capitals, 0);
    // The default speed equals the writer's 0.2, and packing rounds whatever was read to
    // hundredths.
    SetPacked(R2Float(b, "s_speed", 0.2f), style, R2Int(b, "just", 0), capitals != 0);
}
void cUI_Ani_Set_Char::WriteData(ByteWriter& out) const {
    out.f32(Speed());
    WriteFixedText(out, data.string, kStringBytes);
    // The order differs from the packed field in memory: font in bits 0 to 7, justification 8 and
    // 9, capitals 10, style 11 to 13. Font 3, justification 1, capitals and style 2 give 0x1503.
    out.u32(data.fontIndex | (static_cast<std::uint32_t>(Justification()) << 8) |
            (Capitals() ? 1u << 10 : 0u) | (static_cast<std::uint32_t>(DrawStyle()) << 11));
}
void cUI_Ani_Set_Char::ReadData(ByteReader& in) {
    const float speed = in.f32();
    // The field may lack its terminator: at most 67 characters are taken.
    const std::string s = ReadFixedText(in, kStringBytes);
    const std::uint32_t word = in.u32();
    // An empty text in the record leaves the current string in place.
    if (!s.empty()) data.string = s;
    data.fontIndex = static_cast<std::uint8_t>(word & 0xFFu);
    SetPacked(speed, static_cast<std::int32_t>((word >> 11) & 7u),
              static_cast<std::int32_t>((word >> 8) & 3u), ((word >> 10) & 1u) != 0);
}

std::int32_t cUI_Ani_Text_Set::Update(float, float) {
    // This check also ensures that CurrentScene() is not null when it is used below.
    if (!SceneIsLive()) return kAniContinue;
    // The kind held in the id word is tested first, which spares a search of the scene for targets
    // that cannot be text.
    if (IdWordKind(data.item) != kKindText) return kAniContinue;
    cUI_Element* element = CurrentScene()->FindElementById(data.item);
    auto* text = dynamic_cast<cUI_Text*>(element);
    if (text == nullptr) return kAniContinue;
    const char* current = text->GetText();
    // Clearing wins over deleting, and deleting wins over appending, so flags of 3 empty the text.
    if (data.flags & 2u) {
        text->SetString(nullptr);
    } else if (data.flags & 1u) {
        // Deleting from an empty text changes nothing, because pop_back on an empty string is
        // undefined. Otherwise one char goes: "ABC" becomes "AB".
        if (current && current[0]) {
            std::string shorter(current);
            shorter.pop_back();
            text->SetString(shorter.c_str());
        }
    } else if (current) {
        std::string joined = std::string(current) + data.text;
        // The limit applies to the whole joined text, so it is the tail, normally the newly added
        // part, that is lost.
        if (joined.size() > kAppendLimit) joined.resize(kAppendLimit);
        text->SetString(joined.c_str());
    } else {
        text->SetString(data.text.c_str());
    }
    // Reached once the target was found, even if its text did not change; the early returns above
    // leave the clock untouched.
    SetClock(GetEnd());
    return kAniContinue;
}
void cUI_Ani_Text_Set::ReplaceTarget(std::uint32_t oldWord, std::uint32_t newWord) {
    // Both words are in memory form, like the stored item; conversion to and from file form
    // happens in WriteData and ReadData.
    if (data.item == oldWord) data.item = newWord;
}
void cUI_Ani_Text_Set::WriteKeys(R2Tree& w) const {
    WriteIdKey(w, "item", data.item);
    w.Nodes().AddString("text", data.text.c_str(), "");
    w.Nodes().AddBool("deleteprev", data.flags & 1u, 0);
    w.Nodes().AddBool("deleteall", (data.flags >> 1) & 1u, 0);
}
void cUI_Ani_Text_Set::ReadKeys(R2Block& b) {
    data.item = ReadIdKey(b, "item");
    data.text = R2String(b, "text");
    std::uint8_t prev = 0;
    std::uint8_t all = 0;
    R2Node node;
    b.FindValue("deleteprev", node);
    node.GetBool(&prev, 0);
    R2Node node2;
    b.FindValue("deleteall", node2);
    node2.GetBool(&all, 0);
    // Rebuilds the two bits Update tests: 1 for deleting the last character, 2 for clearing
    // everything.
    data.flags = static_cast<std::uint8_t>((prev ? 1u : 0u) | (all ? 2u : 0u));
}
void cUI_Ani_Text_Set::WriteData(ByteWriter& out) const {
    out.u32(IdWordToFile(data.item));
    WriteFixedText(out, data.text, kTextBytes);
    out.u8(data.flags & 3u);
    // Pads the flag byte to four bytes; ReadData stops after the flags.
    out.zeros(3);
}
void cUI_Ani_Text_Set::ReadData(ByteReader& in) {
    data.item = IdWordFromFile(in.u32());
    // The field may lack its terminator: at most 31 characters are taken.
    data.text = ReadFixedText(in, kTextBytes);
    // Masking drops any bits beyond the two known flags.
    data.flags = in.u8() & 3u;
}

}  // namespace varnok::ui
