// The element's "[base info]" text block and its common binary record.
#include <cmath>
#include <cstring>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/element.h"
#include "ui/runtime/ui_hash.h"

namespace varnok::ui {

namespace {

// Scales a 0 to 1 fraction to a byte, rounding to nearest: 0.5 gives 128 and 1.0 gives 255. NaN,
// negative and huge values become 0, which also keeps the cast within the range of a 32-bit
// integer. Values above 1 wrap instead of clamping: 2.0 scales to 510 and ends as 254.
std::uint8_t FractionToByte(float v) {
    const float scaled = v * 255.0f + 0.5f;
    if (!(scaled == scaled) || scaled < 0.0f || scaled >= 4294967296.0f) return 0;
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(scaled) & 0xFFu);
}

// Ties a text key to one bit of the element's flags; inB picks the second flag word over the
// first. The default serves the reader for a missing key and is also what the writer passes along
// with the value.
struct FlagKey {
    const char* key;
    bool inB;
    int bit;
    std::int32_t defaultValue;
};

// Flag keys of the "[base info]" block in the order the writer emits them.
constexpr FlagKey kWrittenFlags[] = {
    {"locked", false, flag_a::kLocked, 0},
    {"clickable", false, flag_a::kClickable, 1},
    {"selectable", false, flag_a::kSelectable, 1},
    {"visible", false, flag_a::kVisible, 1},
    {"preload", false, flag_a::kPreload, 1},
    {"localise", false, flag_a::kLocalise, 1},
    {"colour_code", true, flag_b::kColourCode, 0},
    {"force_prime", true, flag_b::kForcePrime, 0},
    {"pcsx", false, flag_a::kPcsx, 1},
    {"pcsy", false, flag_a::kPcsy, 0},
    {"pcpx", false, flag_a::kPcpx, 1},
    {"pcpy", false, flag_a::kPcpy, 1},
    {"showcontextmenu", true, flag_b::kShowContextMenu, 0},
};

constexpr FlagKey kInheritFlags[] = {
    {"ih_pos", false, flag_a::kInheritPos, 1},
    {"ih_angles", false, flag_a::kInheritAngles, 1},
    {"ih_scale", false, flag_a::kInheritScale, 1},
    {"ih_colour", false, flag_a::kInheritColour, 0},
};

// Indexed by corner colour and then by channel with alpha first, while Colour4 holds alpha last.
constexpr const char* kColourKeys[4][4] = {
    {"v0_a", "v0_r", "v0_g", "v0_b"},
    {"v1_a", "v1_r", "v1_g", "v1_b"},
    {"v2_a", "v2_r", "v2_g", "v2_b"},
    {"v3_a", "v3_r", "v3_g", "v3_b"},
};

// The reader's order of the flag keys: "showcontextmenu" before "force_prime".
constexpr const char* kReadOrder[] = {
    "locked",          "clickable",   "selectable", "visible", "preload", "localise", "colour_code",
    "showcontextmenu", "force_prime", "pcsx",       "pcsy",    "pcpx",    "pcpy"};

// An unknown key falls back to the "locked" row, so each key in kReadOrder needs a row in
// kWrittenFlags. A row missing from kReadOrder would be written but not read back.
const FlagKey& FlagByKey(const char* key) {
    for (const FlagKey& f : kWrittenFlags) {
        if (std::strcmp(f.key, key) == 0) return f;
    }
    return kWrittenFlags[0];
}

}  // namespace

// Finds the named kind block, then the base block inside it, and returns 0 if either is missing.
// The qualified call makes sure that this class's own ReadText runs, even for a derived element.
std::int32_t cUI_Element::ReadKindText(R2Block& block, const char* blockName, bool partial) {
    R2Block kind;
    block.FindBlock(2, kind, blockName);
    if (!kind.found) return 0;
    R2Block base;
    kind.FindBlock(2, base, "[base info]");
    if (!base.found) return 0;
    return cUI_Element::ReadText(base, partial);
}

// A partial read touches only the events, the resource name and the callback; everything else on
// the element keeps its value. In a full read a missing key sets its default and does not keep the
// old value, apart from the name and the corner colours.
std::int32_t cUI_Element::ReadText(R2Block& b, bool partial) {
    if (!partial) {
        const std::string name = R2String(b, "name");
        if (!name.empty()) SetName(name.c_str());
        for (const char* key : kReadOrder) {
            const FlagKey& f = FlagByKey(key);
            const bool v = (R2Int(b, f.key, f.defaultValue) & 1) != 0;
            if (f.inB)
                SetFlagB(f.bit, v);
            else
                SetFlagA(f.bit, v);
        }
        // Any value but 0 switches an inherit flag on, while the flags above look at the lowest
        // bit alone: a 2 counts as on here and as off there.
        for (const FlagKey& f : kInheritFlags) SetFlagA(f.bit, R2Int(b, f.key, f.defaultValue) != 0);
        SetPosition({R2Float(b, "pos_x", 0), R2Float(b, "pos_y", 0), R2Float(b, "pos_z", 0)});
        SetScale({R2Float(b, "scale_x", 1), R2Float(b, "scale_y", 1), R2Float(b, "scale_z", 1)});
        SetSideLock(R2Int(b, "side_lock", 0) & 0xF);
        angles_ = {R2Float(b, "angle_x", 0), R2Float(b, "angle_y", 0), R2Float(b, "angle_z", 0)};
        width_ = SizeToInt16(R2Float(b, "width", 0));
        height_ = SizeToInt16(R2Float(b, "height", 0));
        // Only the low five bits count, and layer 0 is replaced by 5. A stored 32 masks to 0 and
        // so becomes 5; ReadRecord keeps the same rule.
        const std::int32_t layer = R2Int(b, "layer", 5) & 0x1F;
        SetDrawLayer(layer == 0 ? 5 : layer);
        srcBlend = static_cast<std::uint8_t>(R2Int(b, "src_blend", 5));
        destBlend = static_cast<std::uint8_t>(R2Int(b, "dest_blend", 6));
        filterMode = static_cast<std::uint8_t>(R2Int(b, "filter_mode", 6));
        addrMode = static_cast<std::uint8_t>(R2Int(b, "addr_mode", 3));
        const auto id = static_cast<std::uint32_t>(R2Int(b, "id", 0));
        // Two steps that together do what IdWordFromFile does for the parent: the low 24 bits move
        // up to form the id, then the top byte becomes the kind. A stored 0x0C000007 gives
        // 0x00000700 first and 0x0000070C after the second step.
        idWord_ = (idWord_ & 0xFFu) | (id << 8);
        idWord_ = (idWord_ & ~0xFFu) | (id >> 24);
        const auto pid = static_cast<std::uint32_t>(R2Int(b, "p_id", 0));
        parentIdWord_ = IdWordFromFile(pid);
        R2Block vcols;
        b.FindBlock(2, vcols, "[base_vcols]");
        if (vcols.found) {
            // Stored alpha, red, green, blue; kept red, green, blue, alpha. A
            // missing key reads as the full fraction 1.0 (byte 255), so a
            // partial block written by hand gives opaque white channels.
            for (std::size_t i = 0; i < 4; ++i) {
                const std::uint8_t a = FractionToByte(R2Float(vcols, kColourKeys[i][0], 1.0f));
                const std::uint8_t r = FractionToByte(R2Float(vcols, kColourKeys[i][1], 1.0f));
                const std::uint8_t g = FractionToByte(R2Float(vcols, kColourKeys[i][2], 1.0f));
                const std::uint8_t bl = FractionToByte(R2Float(vcols, kColourKeys[i][3], 1.0f));
                colours_[i] = Colour4{r, g, bl, a};
            }
            SetFlagA(flag_a::kColourDirty, true);
        }
        focusOrder_ = static_cast<std::int16_t>(R2Int(b, "focus_order", -1));
        grouping = static_cast<std::int16_t>(R2Int(b, "grouping", -1));
        navStore_.ReadText(b);
        SetFlagB(flag_b::kFocusable, R2Int(b, "m_pcc_focusable", 0) & 1);
        SetFlagA(flag_a::kAlwaysFocusable, R2Int(b, "m_always_focusable", 0) & 1);
    }
    // The amount only decides whether there are events at all; the events themselves come from the
    // "[ev_sys]" block. Any event system the element had is replaced, in a partial read too, and
    // stays newly made if that block is missing.
    if (R2Int(b, "ev_amount", 0) > 0) {
        events_ = std::make_unique<cUI_Event_Sys>(this);
        R2Block evSys;
        b.FindBlock(2, evSys, "[ev_sys]");
        if (evSys.found && !events_->ReadText(evSys, partial)) return 0;
    }
    const std::string res = R2String(b, "res_file");
    // The resource name is set on each read, even if the key gave nothing, while an empty callback
    // leaves the earlier one in place.
    SetResourceName(res.c_str());
    const std::string callback = R2String(b, "callback");
    if (!callback.empty()) callback_ = callback;
    return 1;
}

// Writes the block that ReadText reads. Outside the colour block, each default passed here has to
// equal the one ReadText uses for a missing key, since a value equal to its default may be left
// out and must read back the same.
std::int32_t cUI_Element::WriteText(R2Tree& w) {
    if (!w.BeginBlock("[base info]")) return 0;
    R2NodeBuffer& n = w.Nodes();
    n.AddString("name", HasName() ? name_.c_str() : kNotDefined, "");
    for (const FlagKey& f : kWrittenFlags) {
        n.AddInt(f.key, (f.inB ? FlagB(f.bit) : FlagA(f.bit)) ? 1 : 0, f.defaultValue);
    }
    for (const FlagKey& f : kInheritFlags) n.AddInt(f.key, FlagA(f.bit) ? 1 : 0, f.defaultValue);
    n.AddFloat("pos_x", position_.x, 0);
    n.AddFloat("pos_y", position_.y, 0);
    n.AddFloat("pos_z", position_.z, 0);
    n.AddFloat("scale_x", scale_.x, 1);
    n.AddFloat("scale_y", scale_.y, 1);
    n.AddFloat("scale_z", scale_.z, 1);
    n.AddInt("side_lock", SideLock(), 0);
    n.AddFloat("angle_x", angles_.x, 0);
    n.AddFloat("angle_y", angles_.y, 0);
    n.AddFloat("angle_z", angles_.z, 0);
    n.AddFloat("width", width_, 0);
    n.AddFloat("height", height_, 0);
    n.AddInt("layer", GetLayer(), 5);
    n.AddInt("src_blend", srcBlend, 5);
    n.AddInt("dest_blend", destBlend, 6);
    n.AddInt("filter_mode", filterMode, 6);
    n.AddInt("addr_mode", addrMode, 3);
    n.AddInt("id", static_cast<std::int32_t>(IdWordToFile(idWord_)), 0);
    // A top-level element gets no parent key, which reads back as 0.
    if (parent_) n.AddInt("p_id", static_cast<std::int32_t>(IdWordToFile(parentIdWord_)), 0);
    if (resourceName_[0]) n.AddString("res_file", resourceName_.data(), "");
    if (!callback_.empty()) n.AddString("callback", callback_.c_str(), "");
    w.BeginBlock("[base_vcols]");
    for (std::size_t i = 0; i < 4; ++i) {
        // The factor is 1/255, and FractionToByte undoes it by rounding: 128 is written as about
        // 0.50196, which scales back to 128.5 with the added half and is cut to 128.
        const Colour4& c = colours_[i];
        // Every key is written: its default (255) is never a fraction's value.
        n.AddFloat(kColourKeys[i][0], c.a * 0.003921569f, 255.0f);
        n.AddFloat(kColourKeys[i][1], c.r * 0.003921569f, 255.0f);
        n.AddFloat(kColourKeys[i][2], c.g * 0.003921569f, 255.0f);
        n.AddFloat(kColourKeys[i][3], c.b * 0.003921569f, 255.0f);
    }
    w.EndBlock("[base_vcols]");
    if (events_) {
        n.AddInt("ev_amount", events_->Count(), 0);
        events_->WriteText(w);
    }
    n.AddInt("focus_order", focusOrder_, -1);
    n.AddInt("grouping", grouping, -1);
    navStore_.WriteText(w);
    n.AddInt("m_pcc_focusable", FlagB(flag_b::kFocusable) ? 1 : 0, 0);
    n.AddInt("m_always_focusable", FlagA(flag_a::kAlwaysFocusable) ? 1 : 0, 0);
    return w.EndBlock("[base info]");
}

// Gives the starting point for WriteRecord, which leaves some parts of the record alone and so
// needs them set beforehand.
ElementRecord cUI_Element::PrepareRecord() {
    ElementRecord r;  // every field zero
    r.flags = 1u << record_flag::kLocked;
    return r;
}

// Starts from Reset, because the record does not cover everything: it has no bit for selectable or
// localise, for example, so those keep what Reset gives them.
std::int32_t cUI_Element::ReadRecord(const ElementRecord& r) {
    Reset();
    ByteReader nav(r.nav.data(), r.nav.size());
    navStore_.ReadRecord(nav);
    const std::uint32_t id = IdWordFromFile(r.id);
    idWord_ = id;
    parentIdWord_ = IdWordFromFile(r.parentId);
    SetPosition({r.pos[0], r.pos[1], r.pos[2]});
    SetScale({r.scale[0], r.scale[1], r.scale[2]});
    angles_ = {r.angles[0], r.angles[1], r.angles[2]};
    auto bit = [&r](int b) { return ((r.flags >> b) & 1u) != 0; };
    SetFlagB(flag_b::kColourCode, bit(record_flag::kColourCode));
    SetFlagB(flag_b::kForcePrime, bit(record_flag::kForcePrime));
    SetFlagB(flag_b::kShowContextMenu, bit(record_flag::kShowContextMenu));
    width_ = r.width;
    height_ = r.height;
    nameHash_ = r.nameHash;
    SetFlagB(flag_b::kFocusable, bit(record_flag::kFocusable));
    SetFlagA(flag_a::kAlwaysFocusable, bit(record_flag::kAlwaysFocusable));
    for (std::size_t i = 0; i < 4; ++i) {
        colours_[i] =
            Colour4{r.colours[i * 4], r.colours[i * 4 + 1], r.colours[i * 4 + 2], r.colours[i * 4 + 3]};
    }
    srcBlend = r.srcBlend;
    destBlend = r.destBlend;
    filterMode = r.filterMode;
    addrMode = r.addrMode;
    // The record holds 32 bits but the element keeps 16, so a stored 65535 becomes -1.
    focusOrder_ = static_cast<std::int16_t>(r.focusOrder);
    grouping = static_cast<std::int16_t>(r.grouping);
    // Both texts are copied up to their field's end even without a terminator.
    resourceName_.fill('\0');
    for (std::size_t i = 0; i < kRecordResFileBytes && r.resFile[i]; ++i) resourceName_[i] = r.resFile[i];
    std::string callback;
    // At most 31 characters are taken, one fewer than the field holds, as in WriteRecord. An empty
    // field leaves the callback as Reset left it.
    for (std::size_t i = 0; i < kRecordCallbackBytes - 1 && r.callback[i]; ++i)
        callback.push_back(r.callback[i]);
    if (!callback.empty()) callback_ = callback;
    SetSideLock(static_cast<std::int32_t>(r.flags & record_flag::kSideLockMask));
    // The layer sits above the four side lock bits: flags of 0x53 mean side lock 3 and layer 5.
    const auto layer =
        static_cast<std::int32_t>((r.flags >> record_flag::kLayerShift) & record_flag::kLayerMask);
    SetDrawLayer(layer == 0 ? 5 : layer);
    // The stored bit is not the last word: a focusable element is made clickable even if the bit
    // is clear, and a menu is made not clickable, which wins because it is tested last. The focus
    // flags must be set before IsFocusable is asked.
    bool clickable = bit(record_flag::kClickable);
    if (IsFocusable()) clickable = true;
    if (IdWordKind(id) == kKindMenu) clickable = false;
    SetFlagA(flag_a::kClickable, clickable);
    SetFlagA(flag_a::kVisible, bit(record_flag::kVisible));
    SetFlagA(flag_a::kLocked, bit(record_flag::kLocked));
    SetFlagA(flag_a::kInheritPos, bit(record_flag::kInheritPos));
    SetFlagA(flag_a::kInheritAngles, bit(record_flag::kInheritAngles));
    SetFlagA(flag_a::kInheritScale, bit(record_flag::kInheritScale));
    SetFlagA(flag_a::kInheritColour, bit(record_flag::kInheritColour));
    SetFlagA(flag_a::kPreload, bit(record_flag::kPreload));
    SetFlagA(flag_a::kPcsx, bit(record_flag::kPcsx));
    SetFlagA(flag_a::kPcsy, bit(record_flag::kPcsy));
    SetFlagA(flag_a::kPcpx, bit(record_flag::kPcpx));
    SetFlagA(flag_a::kPcpy, bit(record_flag::kPcpy));
    // The events follow the kind data; the kind's reader reads them into it.
    if (r.evAmount > 0) events_ = std::make_unique<cUI_Event_Sys>(this);
    return 1;
}

// Fills a record that PrepareRecord should have made. Flag bits 26 to 31 stay as they came in, and
// so do the resource name and callback fields when the element has none, so a reused record would
// carry old data over.
std::int32_t cUI_Element::WriteRecord(ElementRecord& r) const {
    ByteWriter nav;
    navStore_.WriteRecord(nav);
    // Copies a fixed 36 bytes, so the navigation store must have written at least that many.
    std::memcpy(r.nav.data(), nav.data().data(), r.nav.size());
    r.id = IdWordToFile(idWord_);
    r.parentId = IdWordToFile(parentIdWord_);
    r.pos = {position_.x, position_.y, position_.z};
    r.scale = {scale_.x, scale_.y, scale_.z};
    r.angles = {angles_.x, angles_.y, angles_.z};
    r.width = width_;
    r.height = height_;
    auto put = [&r](int b, bool v) { r.flags = v ? (r.flags | (1u << b)) : (r.flags & ~(1u << b)); };
    put(record_flag::kColourCode, FlagB(flag_b::kColourCode));
    put(record_flag::kForcePrime, FlagB(flag_b::kForcePrime));
    put(record_flag::kShowContextMenu, FlagB(flag_b::kShowContextMenu));
    r.nameHash = HasName() ? nameHash_ : HashNameLow(kNotDefined);
    for (std::size_t i = 0; i < 4; ++i) {
        r.colours[i * 4] = colours_[i].r;
        r.colours[i * 4 + 1] = colours_[i].g;
        r.colours[i * 4 + 2] = colours_[i].b;
        r.colours[i * 4 + 3] = colours_[i].a;
    }
    r.srcBlend = srcBlend;
    r.destBlend = destBlend;
    r.filterMode = filterMode;
    r.addrMode = addrMode;
    r.focusOrder = focusOrder_;
    r.grouping = grouping;
    if (resourceName_[0]) {
        r.resFile.fill('\0');
        for (std::size_t i = 0; i < kRecordResFileBytes && resourceName_[i]; ++i)
            r.resFile[i] = resourceName_[i];
    }
    if (!callback_.empty()) {
        r.callback.fill('\0');
        // Stops at 31 characters so that the last byte stays zero; a longer callback name is cut.
        // The resource name may fill all 30 bytes with no terminator, which ReadRecord allows for.
        for (std::size_t i = 0; i < kRecordCallbackBytes - 1 && i < callback_.size(); ++i)
            r.callback[i] = callback_[i];
    }
    // Clears bits 0 to 20 before putting in the side lock and the layer, so the flags in bits 9 to
    // 20 have to be put after this line. The three put earlier are bits 23 to 25 and survive it.
    r.flags = (r.flags & ~0x1FFFFFu) | (static_cast<std::uint32_t>(SideLock()) & 0xFu) |
              (static_cast<std::uint32_t>(GetLayer() & 0x1F) << record_flag::kLayerShift);
    put(record_flag::kLocked, FlagA(flag_a::kLocked));
    put(record_flag::kClickable, FlagA(flag_a::kClickable));
    put(record_flag::kVisible, FlagA(flag_a::kVisible));
    put(record_flag::kInheritPos, FlagA(flag_a::kInheritPos));
    put(record_flag::kInheritAngles, FlagA(flag_a::kInheritAngles));
    put(record_flag::kInheritScale, FlagA(flag_a::kInheritScale));
    put(record_flag::kInheritColour, FlagA(flag_a::kInheritColour));
    put(record_flag::kPreload, FlagA(flag_a::kPreload));
    put(record_flag::kPcsx, FlagA(flag_a::kPcsx));
    put(record_flag::kPcsy, FlagA(flag_a::kPcsy));
    put(record_flag::kPcpx, FlagA(flag_a::kPcpx));
    put(record_flag::kPcpy, FlagA(flag_a::kPcpy));
    r.evAmount = static_cast<std::int16_t>(events_ ? events_->Count() : 0);
    put(record_flag::kFocusable, FlagB(flag_b::kFocusable));
    put(record_flag::kAlwaysFocusable, FlagA(flag_a::kAlwaysFocusable));
    return 1;
}

}  // namespace varnok::ui
