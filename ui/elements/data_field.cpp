/*
 * Holds what the cells of a list view have in common: a rectangle, colours, value bands, a data
 * binding and two engine objects, one for the back and one for the front. State bits record what
 * is out of date; setters raise them, and Render rebuilds or only recolours the back object
 * accordingly before placing it. Colours and ranges for the value bands come from the template
 * found by Root, while the value is the cell's own. AskCallback fills a request for the bound
 * data, and MakeField picks the class for a stored type number. The text and binary forms save the
 * settings, not the value or the drawn objects.
 */
#include "ui/elements/data_field.h"

#include <algorithm>
#include <cmath>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/runtime/ani_text.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// Binary field word bits.
constexpr std::uint32_t kRecFocusable = 1u << 0;
constexpr std::uint32_t kRecColourOnValue = 1u << 1;
constexpr std::uint32_t kRecAlternate = 1u << 2;
// The type takes the five bits 3 to 7, which is why the next flag sits at bit 8 and types run from
// 0 to 31.
constexpr int kRecTypeShift = 3;
constexpr std::uint32_t kRecInherit = 1u << 8;
constexpr std::uint32_t kRecColourCode = 1u << 9;

void ReadSet(ByteReader& in, ColourSet& set) {
    for (Colour4& c : set) c = ReadColour(in);
}
void WriteSet(ByteWriter& out, const ColourSet& set) {
    for (const Colour4& c : set) WriteColour(out, c);
}

// Takes the pointer by reference, so the member is null afterwards and a second release does
// nothing.
void Release(engine::Clump*& object) {
    if (object) ReleaseEngineClump(object);
    object = nullptr;
}

}  // namespace

Colour4 ModulateColour(Colour4 a, Colour4 b) {
    const auto m = [](std::uint8_t x, std::uint8_t y) {
        // Treats both channels as shares of 255 and rounds to the nearest whole number: 128 with
        // 128 gives 64.25, stored as 64. A channel of 255 leaves the other as it is, and 0 gives
        // 0.
        return static_cast<std::uint8_t>(
            std::trunc(static_cast<float>(x) / 255.0f * static_cast<float>(y) / 255.0f * 255.0f + 0.5f));
    };
    return Colour4{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

UIP_FIELD::UIP_FIELD() {
    UIP_FIELD::Reset();
}

UIP_FIELD::~UIP_FIELD() {
    Release(back_);
    Release(front_);
}

UIP_FIELD* UIP_FIELD::Clone() const {
    auto* copy = new UIP_FIELD();
    CopyAllTo(*copy);
    return copy;
}

// type_ is not reset, so a field keeps its kind.
void UIP_FIELD::Reset() {
    using namespace field_state;
    for (int bit :
         {kFocusable, kColourOnValue, kSelected, kAlternateRow, kTitle, kActivated, kColourCode, kKept})
        SetState(bit, false);
    // Marks the whole run of bits as out of date, so that nothing drawn earlier is reused. The
    // loop depends on these bits being numbered one after another.
    for (int bit = kBackRebuild; bit <= kFrontObjectChanged; ++bit) SetState(bit, true);
    SetState(kVisible, true);
    rect_ = {};
    sorter_ = 0;
    value_ = 0;
    alphaScale_ = 1.0f;
    template_ = nullptr;
    ndsField_ = kUnboundField;
    ndsContext_ = 0;
    result_ = ObjectRef{};
    inheritColumnColour_ = 0;
    // Both source pointers may refer to colour sets outside this field, so they are dropped;
    // Render falls back to the template's low band colours until they are set again.
    backSource_ = nullptr;
    frontSource_ = nullptr;
    bg_.fill(Colour4{255, 255, 255, 60});
    lowCols_ = kLowBandColours;
    midCols_ = kMidBandColours;
    highCols_ = kHighBandColours;
    low_ = 25;
    mid_ = 90;
    max_ = 100;
    Release(back_);
    Release(front_);
}

void UIP_FIELD::CopyTo(UIP_FIELD& target) const {
    if (&target == this) return;
    // The reset releases the target's drawn objects and clears its colour source pointers. Neither
    // is copied, so two fields never come to own the same engine object, and the target does not
    // point into the source's colours.
    target.Reset();
    target.rect_ = rect_;
    target.type_ = type_;
    target.sorter_ = sorter_;
    target.inheritColumnColour_ = inheritColumnColour_;
    target.bg_ = bg_;
    target.lowCols_ = lowCols_;
    target.midCols_ = midCols_;
    target.highCols_ = highCols_;
    target.low_ = low_;
    target.mid_ = mid_;
    target.max_ = max_;
    target.value_ = value_;
    using namespace field_state;
    // kActivated is left out on purpose of the list, so a copy starts out not activated.
    for (int bit :
         {kFocusable, kColourOnValue, kSelected, kAlternateRow, kVisible, kTitle, kColourCode, kKept})
        target.SetState(bit, State(bit));
    // The copy has no drawn objects yet, so its rebuild bits are raised, up to and including the
    // one that marks its data as stale.
    for (int bit = kBackRebuild; bit <= kDataStale; ++bit) target.SetState(bit, true);
    // The template is shared by pointer and not owned, so it has to outlive the copy.
    target.template_ = template_;
    target.ndsField_ = ndsField_;
    target.ndsContext_ = ndsContext_;
    target.result_ = result_;
}

void UIP_FIELD::Assign(const UIP_FIELD& source) {
    if (&source == this) return;
    Reset();
    source.CopyTo(*this);
}

void UIP_FIELD::AssignAll(const UIP_FIELD& source) {
    // Without this check the reset below would wipe the source before it is copied.
    if (&source == this) return;
    Reset();
    source.CopyAllTo(*this);
}

// A field without a template is its own root, so callers need not tell the two cases apart.
const UIP_FIELD& UIP_FIELD::Root() const {
    const UIP_FIELD* f = this;
    // Template chains are one link deep; the bound keeps a bad chain finite.
    for (int i = 0; i < 8 && f->template_; ++i) f = f->template_;
    return *f;
}

const ColourSet& UIP_FIELD::RangeColours() const {
    const UIP_FIELD& r = Root();
    if (!r.State(field_state::kColourOnValue)) return r.lowCols_;
    // A max range of 0 or less has no share to compare: the low band.
    if (r.max_ <= 0) return r.lowCols_;
    // The value is the cell's own, but the limits are the template's. With the limits 25, 90 and
    // 100, values up to 25 are low, 26 to 90 mid and 91 upwards high; with a maximum of 20, a
    // value of 5 is 25 percent and so still low.
    float pct = static_cast<float>(value_) / static_cast<float>(r.max_) * 100.0f;
    // The cap matters when a limit is 100: with a mid limit of 100, a value of 150 out of 100
    // still falls in the mid band.
    if (pct > 100.0f) pct = 100.0f;
    if (static_cast<float>(r.low_) >= pct) return r.lowCols_;
    if (static_cast<float>(r.mid_) >= pct) return r.midCols_;
    return r.highCols_;
}

// The corner index wraps at four, so 5 reads corner 1.
Colour4 UIP_FIELD::GetContentColour(std::int32_t i) const {
    return IsColourOnValue() ? RangeColours()[static_cast<std::size_t>(i & 3)]
                             : Root().lowCols_[static_cast<std::size_t>(i & 3)];
}

std::int32_t UIP_FIELD::ComputeColours(ColourSet& background, ColourSet& content) {
    // A field that inherits its column's colour returns before both source pointers and the
    // background set are touched.
    if (InheritsColumnColour()) return 1;
    backSource_ = &bg_;
    // Only the address is kept, so the caller's set must stay alive for as long as the field draws
    // from it.
    frontSource_ = &content;
    UIP_LISTVIEW* owner = Owner();
    for (std::size_t i = 0; i < 4; ++i) {
        const Colour4 v = owner ? owner->VertexColour(static_cast<std::int32_t>(i)) : Colour4{};
        background[i] = ModulateColour(bg_[i], v);
    }
    return 1;
}

std::int32_t UIP_FIELD::ComputeBandColours(ColourSet& background, ColourSet& content) {
    // The base version is named outright, so an override in a derived class is not entered here.
    UIP_FIELD::ComputeColours(background, content);
    if (!InheritsColumnColour()) {
        UIP_LISTVIEW* owner = Owner();
        for (std::int32_t i = 0; i < 4; ++i)
            content[static_cast<std::size_t>(i)] =
                ModulateColour(GetContentColour(i), owner ? owner->VertexColour(i) : Colour4{});
    }
    // Set outside the condition, so a field that inherits its column's colour also draws its front
    // from the set passed in, which is then left as the caller filled it.
    frontSource_ = &content;
    return 1;
}

bool UIP_FIELD::IsCursorRow(std::int32_t row) const {
    UIP_LISTVIEW* owner = Owner();
    if (!IsFocusable() || !owner) return false;
    // The row passed in counts from the first one shown, the cursor from the start of the list:
    // row 3 with the list scrolled to 20 is compared as 23.
    return row + owner->ItemPosition() == owner->GetCursorRow();
}

void UIP_FIELD::SetSelected(bool on) {
    if (State(field_state::kSelected) == on) return;
    SetState(field_state::kSelected, on);
    if (on) SetState(field_state::kFrontRebuild, true);
}

std::int32_t UIP_FIELD::Invalidate() {
    ReleaseBackObject();
    ReleaseFrontObject();
    return 1;
}

// Does not release the object held before, so the caller must do that first, as Render does.
void UIP_FIELD::SetBackObject(engine::Clump* object) {
    if (object != back_) SetState(field_state::kBackObjectChanged, true);
    back_ = object;
}

// Returns 0 and leaves the rebuild bit alone when there is nothing to release.
std::int32_t UIP_FIELD::ReleaseBackObject() {
    if (!back_) return 0;
    Release(back_);
    SetState(field_state::kBackRebuild, true);
    return 1;
}

void UIP_FIELD::SetFrontObject(engine::Clump* object) {
    if (object != front_) SetState(field_state::kFrontObjectChanged, true);
    front_ = object;
}

std::int32_t UIP_FIELD::ReleaseFrontObject() {
    if (!front_) return 0;
    Release(front_);
    SetState(field_state::kFrontRebuild, true);
    return 1;
}

void UIP_FIELD::SetBackColour(std::int32_t i, Colour4 c) {
    bg_[static_cast<std::size_t>(i & 3)] = c;
    // Asks for new vertex colours only; Render can recolour the existing object without building
    // it again.
    SetState(field_state::kBackColoursChanged, true);
}

void UIP_FIELD::SetAllBackColours(Colour4 c) {
    bg_.fill(c);
    SetState(field_state::kBackColoursChanged, true);
}

void UIP_FIELD::PlaceAt(engine::Clump* object, float x, float y) const {
    UIP_LISTVIEW* owner = Owner();
    if (!owner || !object) return;
    // x and y are in the list's own coordinates, and the owner turns them into a screen point.
    const Float3 p = owner->ScreenPoint(x, y);
    PlaceSpriteObject(object, p.x, p.y);
}

std::int32_t UIP_FIELD::Draw(std::int32_t row, float x, float y) {
    if (IsVisible()) Render(row, x, y, true);
    return 1;
}

std::int32_t UIP_FIELD::Render(std::int32_t /*row*/, float x, float y, bool renderNow) {
    using namespace field_state;
    if (!IsVisible()) return 1;
    cUI_System* system = cUI_System::Instance();
    // Before the colours have been worked out there is no back source, and the template's low band
    // colours stand in for it.
    const ColourSet& src = backSource_ ? *backSource_ : Root().lowCols_;
    // The two pairs of corners change places, because the quad takes them in a different order
    // from the colour set.
    ColourSet corners{src[2], src[3], src[0], src[1]};
    if (State(kAlternateRow)) {
        // Alternate rows get 60 percent of the alpha: 60 becomes 36. The change is made on the
        // local corners, so it does not add up from one draw to the next.
        for (Colour4& c : corners) c.a = static_cast<std::uint8_t>(static_cast<float>(c.a) * 0.6f);
    }
    if ((!back_ || State(kBackRebuild)) && system) {
        Release(back_);
        cUI_SpriteBatch& batch = system->SpriteBatch();
        batch.Clear();
        SpriteQuad q;
        q.width = static_cast<float>(Width());
        q.height = static_cast<float>(Height());
        q.corners = corners;
        batch.AddSprite(q);
        SetBackObject(batch.Flush());
        batch.Clear();
        // The new object already has the current colours, so the recolour step below is not needed
        // for it.
        SetState(kBackColoursChanged, false);
        SetState(kBackObjectChanged, true);
    }
    if (State(kBackColoursChanged) && back_) {
        if (SpriteObjectBuilder* b = cUI_SpriteBatch::ObjectBuilder()) b->RecolourVertices(back_, corners);
    }
    if (!back_) return 1;
    // The object is placed by its centre, while x and y give the top left corner: a field 100 wide
    // at x 40 is placed at x 90.
    PlaceAt(back_, x + static_cast<float>(Width()) / 2.0f, y + static_cast<float>(Height()) / 2.0f);
    // With renderNow off the object is built and placed but not drawn, and the bits are still
    // cleared below.
    if (renderNow) RenderSpriteObject(back_);
    SetState(kBackRebuild, false);
    SetState(kBackColoursChanged, false);
    SetState(kBackObjectChanged, false);
    return 1;
}

// Adds its quads to the caller's batch and leaves clearing and flushing to the caller.
void UIP_FIELD::DrawBar(cUI_SpriteBatch& batch, float x, float y, std::int32_t /*group*/, bool faint) const {
    UIP_LISTVIEW* owner = Owner();
    const bool title = State(field_state::kTitle);
    Colour4 c = owner ? (title ? owner->TitleColour() : owner->CellColour()) : Colour4{};
    const float w = static_cast<float>(Width());
    const float h = static_cast<float>(Height());
    if (title) {
        Colour4 inner = c;
        // The title's inner band is a fifth more opaque, held at 255 so that it does not wrap in a
        // byte: 100 becomes 120, and 230 would be 276 and becomes 255.
        inner.a = static_cast<std::uint8_t>(std::min(255, c.a + c.a / 5));
        SpriteQuad q;
        q.flags = SpriteQuad::kTopLeft;
        q.x = x;
        // Centres the band, which has 70 percent of the height: with a height of 20 it starts 3
        // below the top, is 14 high and leaves 3 beneath.
        q.y = y + h * 0.3f * 0.5f;
        q.width = w;
        q.height = h * 0.7f;
        q.corners = {inner, inner, inner, inner};
        batch.AddSprite(q);
    }
    // Comes after the title band was added, so only the full-size quad is faded: an alpha of 200
    // drops to 10.
    if (faint) c.a = static_cast<std::uint8_t>(static_cast<float>(c.a) * 0.05f);
    SpriteQuad q;
    q.flags = SpriteQuad::kTopLeft;
    q.x = x;
    q.y = y;
    q.width = w;
    q.height = h;
    q.corners = {c, c, c, c};
    batch.AddSprite(q);
}

// The base field has no data to fetch and reports success.
std::int32_t UIP_FIELD::RefreshData(std::int32_t, std::int32_t) {
    return 1;
}

std::int32_t UIP_FIELD::AskCallback(std::int32_t row, std::int32_t context, bool activation,
                                    cUI_FieldRequest& request) const {
    UIP_LISTVIEW* owner = Owner();
    // Returns 0 only when no request can be made: no owner, no context or no bound field. The
    // request is then left untouched.
    if (!owner || context == 0 || ndsField_ == kUnboundField) return 0;
    cUI_DataRegistry* registry = cUI_DataRegistry::Instance();
    DataFieldCallback callback = registry ? registry->GetCallback(context, ndsField_) : nullptr;
    // The callback needs the row in the whole list: shown row 2 with the list scrolled to 10
    // becomes 12.
    const std::int32_t absolute = row + owner->ItemPosition();
    request.owner = owner;
    request.source = &owner->Rows();
    request.row = absolute;
    request.inputRef = owner->Rows().GetRowRef(absolute);
    request.mode = activation ? 1 : 0;
    // Without a registered callback the request is still filled in and the result is still 1, so 1
    // does not tell the caller that anyone answered.
    if (callback) callback(&request);
    return 1;
}

// ---- text and binary forms ----

void UIP_FIELD::WriteBaseSection(R2Tree& w) const {
    w.BeginBlock(kBlockName);
    R2NodeBuffer& n = w.Nodes();
    n.AddInt("m_type", type_, 0);
    n.AddInt("m_rect_x", rect_[0], 0);
    n.AddInt("m_rect_y", rect_[1], 0);
    n.AddInt("m_rect_w", rect_[2], 0);
    n.AddInt("m_rect_h", rect_[3], 0);
    n.AddInt("m_sorter_type", sorter_, 0);
    n.AddInt("m_inherit_column_colour", inheritColumnColour_, 0);
    n.AddInt("m_low_range", low_, 0);
    n.AddInt("m_mid_range", mid_, 0);
    n.AddInt("m_max_range", max_, 0);
    n.AddInt("m_colour_code", State(field_state::kColourCode) ? 1 : 0, 0);
    WriteColourSection(w, "[bg_vcols]", bg_.data(), 4);
    WriteColourSection(w, "[low_vcols]", lowCols_.data(), 4);
    WriteColourSection(w, "[mid_vcols]", midCols_.data(), 4);
    WriteColourSection(w, "[high_vcols]", highCols_.data(), 4);
    n.AddInt("m_focusable", State(field_state::kFocusable) ? 1 : 0, 0);
    n.AddInt("m_colour_on_value", State(field_state::kColourOnValue) ? 1 : 0, 0);
    n.AddInt("m_nds_field", ndsField_, 0);
    n.AddInt("m_nds_context", ndsContext_, 0);
    w.EndBlock(kBlockName);
}

std::int32_t UIP_FIELD::ReadBaseSection(R2Block& kindBlock, bool onlyTest) {
    R2Block b;
    kindBlock.FindBlock(2, b, kBlockName);
    if (!b.found) return 0;
    // A test only reports that the section is there and changes nothing in the field.
    if (onlyTest) return 1;
    type_ = R2Int(b, "m_type", 0);
    rect_[0] = R2Int(b, "m_rect_x", 0);
    rect_[1] = R2Int(b, "m_rect_y", 0);
    rect_[2] = R2Int(b, "m_rect_w", 0);
    rect_[3] = R2Int(b, "m_rect_h", 0);
    sorter_ = R2Int(b, "m_sorter_type", 0);
    inheritColumnColour_ = R2Int(b, "m_inherit_column_colour", 0);
    // A missing entry reads as 0, not as the value set by Reset. If all three ranges are missing,
    // the maximum is 0 and RangeColours stays with the low band.
    low_ = R2Int(b, "m_low_range", 0);
    mid_ = R2Int(b, "m_mid_range", 0);
    max_ = R2Int(b, "m_max_range", 0);
    SetState(field_state::kColourCode, R2Int(b, "m_colour_code", 0) != 0);
    // The writer puts the colour blocks inside "[UIP_FIELD]"; files that keep
    // them beside it are read too (inside wins).
    const std::pair<const char*, ColourSet*> sets[] = {{"[bg_vcols]", &bg_},
                                                       {"[low_vcols]", &lowCols_},
                                                       {"[mid_vcols]", &midCols_},
                                                       {"[high_vcols]", &highCols_}};
    for (const auto& [name, set] : sets) {
        ReadColourSection(kindBlock, name, set->data(), 4);
        ReadColourSection(b, name, set->data(), 4);
    }
    SetState(field_state::kFocusable, R2Int(b, "m_focusable", 0) != 0);
    SetState(field_state::kColourOnValue, R2Int(b, "m_colour_on_value", 0) != 0);
    ndsField_ = R2Int(b, "m_nds_field", 0);
    ndsContext_ = R2Int(b, "m_nds_context", 0);
    return 1;
}

std::int32_t UIP_FIELD::WriteText(R2Tree& writer) const {
    WriteBaseSection(writer);
    return 1;
}

std::int32_t UIP_FIELD::ReadText(R2Block& block, bool onlyTest) {
    return ReadBaseSection(block, onlyTest);
}

bool UIP_FIELD::ReadBaseRecord(ByteReader& in) {
    // The order of reads must mirror WriteBaseRecord: the bit word, the rectangle, the three
    // ranges, the sorter, the binding and then the four colour sets.
    const std::uint32_t bits = in.u32();
    std::array<std::int32_t, 4> rect{};
    for (std::int32_t& v : rect) v = in.i32();
    const std::int32_t low = in.i32(), mid = in.i32(), max = in.i32();
    const std::int32_t sorter = in.i32();
    const std::int32_t field = in.i32();
    const std::int32_t context = in.i32();
    ColourSet bg{}, lo{}, mi{}, hi{};
    ReadSet(in, bg);
    ReadSet(in, lo);
    ReadSet(in, mi);
    ReadSet(in, hi);
    // Everything has gone into locals so far, so a record that ends early leaves the field as it
    // was.
    if (!in.ok()) return false;
    SetState(field_state::kFocusable, bits & kRecFocusable);
    SetState(field_state::kColourOnValue, bits & kRecColourOnValue);
    SetState(field_state::kAlternateRow, bits & kRecAlternate);
    type_ = static_cast<std::int32_t>((bits >> kRecTypeShift) & 0x1Fu);
    inheritColumnColour_ = (bits & kRecInherit) ? 1 : 0;
    SetState(field_state::kColourCode, bits & kRecColourCode);
    rect_ = rect;
    low_ = low;
    mid_ = mid;
    max_ = max;
    sorter_ = sorter;
    ndsField_ = field;
    ndsContext_ = context;
    bg_ = bg;
    lowCols_ = lo;
    midCols_ = mi;
    highCols_ = hi;
    return true;
}

void UIP_FIELD::WriteBaseRecord(ByteWriter& out) const {
    std::uint32_t bits = 0;
    if (State(field_state::kFocusable)) bits |= kRecFocusable;
    if (State(field_state::kColourOnValue)) bits |= kRecColourOnValue;
    if (State(field_state::kAlternateRow)) bits |= kRecAlternate;
    // The mask keeps a large type number from running into the inherit bit. Type 2 with the
    // focusable and inherit bits gives 1 + 16 + 256 = 273.
    bits |= (static_cast<std::uint32_t>(type_) & 0x1Fu) << kRecTypeShift;
    if (inheritColumnColour_) bits |= kRecInherit;
    if (State(field_state::kColourCode)) bits |= kRecColourCode;
    out.u32(bits);
    for (std::int32_t v : rect_) out.i32(v);
    out.i32(low_);
    out.i32(mid_);
    out.i32(max_);
    out.i32(sorter_);
    out.i32(ndsField_);
    out.i32(ndsContext_);
    WriteSet(out, bg_);
    WriteSet(out, lowCols_);
    WriteSet(out, midCols_);
    WriteSet(out, highCols_);
}

std::int32_t UIP_FIELD::ReadBinary(SheetRecordInput& in) {
    // Takes the whole record from the input before any of it is decoded, so the reads below cannot
    // run on into the next one.
    ByteReader r = in.Take(kRecordBytes);
    return r.ok() && ReadBaseRecord(r) ? 1 : 0;
}

void UIP_FIELD::WriteBinary(ByteWriter& out) const {
    WriteBaseRecord(out);
}

// The caller owns the new field and must cope with null, which is the answer for 0 and every
// number outside 1 to 3.
UIP_FIELD* MakeField(std::int32_t type) {
    switch (type) {
        case 1:
            return new UIP_TEXT_FIELD();
        case 2:
            return new UIP_PROGRESS();
        case 3:
            return new UIP_FICON();
        default:
            return nullptr;
    }
}

}  // namespace varnok::ui
