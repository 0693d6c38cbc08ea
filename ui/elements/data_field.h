#pragma once
// The data fields: the cells of a spreadsheet column. A field is not a scene
// element; it lives inside a column as its title, its cell template or one
// of the per-row cells made from the template. Every per-row cell links to
// the template and reads all settings through that link (the root); its
// own are the value, the object reference, the state bits, the text or
// icon and its render objects.
//
//   UIP_FIELD        the base: rectangle, binding, value colouring by bands,
//                    background quad, highlight bars, the text and binary forms
//   UIP_TEXT_FIELD   type 1: a line of text in a UI font
//   UIP_PROGRESS     type 2: a bar as long as the value's share of the max range
//   UIP_FICON        type 3: a texture (by name or a texture page rectangle)

#include <array>
#include <cstdint>
#include <string>

#include "base/byte_io.h"
#include "base/object_ref.h"
#include "ui/elements/element.h"
#include "ui/elements/sheet_record_input.h"

namespace varnok {
class R2Block;
class R2Tree;
namespace engine {
struct Clump;
struct EngineTexture;
}  // namespace engine
}  // namespace varnok

namespace varnok::ui {

class UIP_LISTVIEW;
class cUI_SpriteBatch;

using ColourSet = std::array<Colour4, 4>;

// Field state bits.
namespace field_state {
inline constexpr int kFocusable = 0;
inline constexpr int kColourOnValue = 1;
inline constexpr int kSelected = 2;
inline constexpr int kAlternateRow = 3;
inline constexpr int kBackRebuild = 4;
inline constexpr int kBackColoursChanged = 5;
inline constexpr int kBackObjectChanged = 6;
inline constexpr int kFrontRebuild = 7;
inline constexpr int kFrontAlphaChanged = 8;
inline constexpr int kFrontObjectChanged = 9;
inline constexpr int kDataStale = 10;
inline constexpr int kVisible = 11;
inline constexpr int kTitle = 12;
inline constexpr int kActivated = 13;
inline constexpr int kColourCode = 14;
inline constexpr int kKept = 15;
}  // namespace field_state

// The default colour sets of the value bands (low, mid, high).
inline constexpr ColourSet kLowBandColours{
    {{253, 159, 157, 255}, {254, 6, 7, 255}, {253, 159, 157, 255}, {254, 6, 7, 255}}};
inline constexpr ColourSet kMidBandColours{
    {{161, 220, 254, 255}, {3, 162, 253, 255}, {161, 220, 254, 255}, {3, 162, 253, 255}}};
inline constexpr ColourSet kHighBandColours{
    {{254, 253, 160, 255}, {254, 179, 0, 255}, {254, 253, 160, 255}, {254, 179, 0, 255}}};

// The colour of a modulated channel pair: a / 255 x b / 255 x 255, rounded.
Colour4 ModulateColour(Colour4 a, Colour4 b);

class UIP_FIELD {
public:
    static constexpr std::int32_t kUnboundField = 69;
    static constexpr std::size_t kRecordBytes = 108;
    static constexpr const char* kBlockName = "[UIP_FIELD]";

    UIP_FIELD();
    virtual ~UIP_FIELD();
    UIP_FIELD(const UIP_FIELD&) = delete;
    UIP_FIELD& operator=(const UIP_FIELD&) = delete;

    // A new field of this kind with this field's settings (CopyAllTo).
    virtual UIP_FIELD* Clone() const;
    // The base settings into target (its render objects dropped, stale).
    void CopyTo(UIP_FIELD& target) const;
    // Base settings plus the kind's own.
    virtual void CopyAllTo(UIP_FIELD& target) const { CopyTo(target); }
    // Reset, then source's base settings (nothing when source is this).
    void Assign(const UIP_FIELD& source);
    // Reset, then source's CopyAllTo.
    void AssignAll(const UIP_FIELD& source);
    virtual void Reset();

    // Fills the background colours and the kind's content colours; 1.
    virtual std::int32_t ComputeColours(ColourSet& background, ColourSet& content);
    // Draws the field's content with its top-left at (x, y) of the sheet
    // (sheet units from its top-left corner); the base draws the background.
    virtual std::int32_t Draw(std::int32_t row, float x, float y);
    std::int32_t Render(std::int32_t row, float x, float y, bool renderNow);
    // Adds the flat highlight bar (or a title's two bars) to the batch.
    void DrawBar(cUI_SpriteBatch& batch, float x, float y, std::int32_t group, bool faint) const;
    // Asks the row's data-field callback again when stale; 1 when the
    // field is up to date, 0 when it could not ask (it stays stale).
    virtual std::int32_t RefreshData(std::int32_t row, std::int32_t column);
    virtual std::int32_t WriteText(R2Tree& writer) const;
    // Reads "[UIP_FIELD]" among the children of block (0 without it); its
    // colour blocks are taken from inside it, else from beside it.
    virtual std::int32_t ReadText(R2Block& block, bool onlyTest);
    // The kind's binary record (the base: 108 bytes); 0 when short.
    virtual std::int32_t ReadBinary(SheetRecordInput& in);
    virtual void WriteBinary(ByteWriter& out) const;

    bool IsCursorRow(std::int32_t row) const;
    std::int32_t Invalidate();
    virtual void SetDataStale(bool on) { SetState(field_state::kDataStale, on); }
    bool IsDataStale() const { return State(field_state::kDataStale); }
    bool IsSelected() const { return State(field_state::kSelected); }
    void SetSelected(bool on);
    // A hidden field draws no background (Draw and Render pass it by).
    bool IsVisible() const { return State(field_state::kVisible); }
    void SetVisible(bool on) { SetState(field_state::kVisible, on); }

    // The background quad's render object; the setter marks it to be
    // placed again when it is another object.
    engine::Clump* GetBackObject() const { return back_; }
    void SetBackObject(engine::Clump* object);
    std::int32_t ReleaseBackObject();
    engine::Clump* GetFrontObject() const { return front_; }
    void SetFrontObject(engine::Clump* object);
    std::int32_t ReleaseFrontObject();
    void SetBackColour(std::int32_t i, Colour4 c);
    void SetAllBackColours(Colour4 c);
    Colour4 GetBackColour(std::int32_t i) const { return bg_[static_cast<std::size_t>(i & 3)]; }
    // The colours the next draw takes for the background quad and for the
    // content (set by ComputeColours and by the column for one draw; null
    // when none is set).
    void SetBackColourSource(const ColourSet* s) { backSource_ = s; }
    const ColourSet* GetBackColourSource() const { return backSource_; }
    void SetFrontColourSource(const ColourSet* s) { frontSource_ = s; }
    const ColourSet* GetFrontColourSource() const { return frontSource_; }

    // Value colouring: the root's low, mid or high set by the value's share
    // of the max range (ties go to the lower band; a max range of 0 or less
    // counts as the low band).
    const ColourSet& RangeColours() const;
    Colour4 GetContentColour(std::int32_t i) const;

    // Root getters.
    const UIP_FIELD& Root() const;
    UIP_LISTVIEW* Owner() const { return Root().owner_; }
    std::int32_t Width() const { return Root().rect_[2]; }
    std::int32_t Height() const { return Root().rect_[3]; }
    std::int32_t Type() const { return Root().type_; }
    bool IsFocusable() const { return Root().State(field_state::kFocusable); }
    bool IsColourOnValue() const { return Root().State(field_state::kColourOnValue); }
    bool InheritsColumnColour() const { return Root().inheritColumnColour_ != 0; }

    // Own settings (used on templates and titles).
    void SetTypeWord(std::int32_t t) { type_ = t; }
    void SetOwner(UIP_LISTVIEW* owner) { owner_ = owner; }
    void SetTemplate(UIP_FIELD* t) { template_ = t; }
    void SetWidth(std::int32_t w) { rect_[2] = w; }
    void SetHeight(std::int32_t h) { rect_[3] = h; }
    std::int32_t RectX() const { return rect_[0]; }
    // A text cell's baseline where it was last drawn, in sheet units.
    std::int32_t RectY() const { return rect_[1]; }
    void SetFocusable(bool v) { SetState(field_state::kFocusable, v); }
    void SetColourOnValue(bool v) { SetState(field_state::kColourOnValue, v); }
    bool IsColourCode() const { return State(field_state::kColourCode); }
    void SetRanges(std::int32_t low, std::int32_t mid, std::int32_t max) {
        low_ = low;
        mid_ = mid;
        max_ = max;
    }
    std::int32_t MaxRange() const { return Root().max_; }
    void SetBinding(std::int32_t context, std::int32_t field) {
        ndsContext_ = context;
        ndsField_ = field;
    }
    std::int32_t NdsField() const { return ndsField_; }
    std::int32_t NdsContext() const { return ndsContext_; }
    void SetColourSets(const ColourSet& low, const ColourSet& mid, const ColourSet& high) {
        lowCols_ = low;
        midCols_ = mid;
        highCols_ = high;
    }
    const ColourSet& LowColours() const { return Root().lowCols_; }

    std::int32_t Value() const { return value_; }
    void SetValue(std::int32_t v) { value_ = v; }
    ObjectRef ResultRef() const { return result_; }
    float AlphaScale() const { return alphaScale_; }
    void SetAlphaScale(float a) { alphaScale_ = a; }

    bool State(int bit) const { return (state_ >> bit) & 1u; }
    void SetState(int bit, bool v) { state_ = v ? (state_ | (1u << bit)) : (state_ & ~(1u << bit)); }
    std::uint32_t StateWord() const { return state_; }

protected:
    // The parts of the base binary record and text section the kinds share.
    bool ReadBaseRecord(ByteReader& in);
    void WriteBaseRecord(ByteWriter& out) const;
    void WriteBaseSection(R2Tree& writer) const;
    // Reads "[UIP_FIELD]" inside kindBlock (colour blocks inside it or beside it).
    std::int32_t ReadBaseSection(R2Block& kindBlock, bool onlyTest);
    // Runs the callback of (context, own field) for the row: fills request.
    // 0 when the field is unbound or the owner has no rows.
    std::int32_t AskCallback(std::int32_t row, std::int32_t context, bool activation,
                             struct cUI_FieldRequest& request) const;
    // The base colours, then content[i] = the content colour i modulated by
    // the owner's vertex colour i (the bar's and the icon's colours).
    std::int32_t ComputeBandColours(ColourSet& background, ColourSet& content);
    // Places an object so that its origin lands on sheet point (x, y).
    void PlaceAt(engine::Clump* object, float x, float y) const;

    std::int32_t type_ = 0;
    UIP_LISTVIEW* owner_ = nullptr;
    std::array<std::int32_t, 4> rect_{};
    std::int32_t sorter_ = 0;
    std::int32_t inheritColumnColour_ = 0;
    ColourSet bg_{};
    const ColourSet* backSource_ = nullptr;
    const ColourSet* frontSource_ = nullptr;
    float alphaScale_ = 1.0f;
    std::int32_t value_ = 0;
    std::int32_t low_ = 25, mid_ = 90, max_ = 100;
    ColourSet lowCols_{}, midCols_{}, highCols_{};
    std::uint32_t state_ = 0;
    engine::Clump* back_ = nullptr;
    engine::Clump* front_ = nullptr;
    UIP_FIELD* template_ = nullptr;
    std::int32_t ndsField_ = kUnboundField;
    std::int32_t ndsContext_ = 0;
    ObjectRef result_{};
};

class UIP_TEXT_FIELD : public UIP_FIELD {
public:
    static constexpr std::size_t kRecordBytes = 256;
    static constexpr std::size_t kTextBytes = 128;
    static constexpr const char* kBlockName = "[UIP_TEXT_FIELD]";

    UIP_TEXT_FIELD();
    UIP_FIELD* Clone() const override;
    void CopyAllTo(UIP_FIELD& target) const override;
    void Reset() override;
    std::int32_t ComputeColours(ColourSet& background, ColourSet& content) override;
    std::int32_t Draw(std::int32_t row, float x, float y) override;
    std::int32_t RefreshData(std::int32_t row, std::int32_t column) override;
    std::int32_t WriteText(R2Tree& writer) const override;
    std::int32_t ReadText(R2Block& block, bool onlyTest) override;
    std::int32_t ReadBinary(SheetRecordInput& in) override;
    void WriteBinary(ByteWriter& out) const override;

    // Keeps a new text (upper-cased when the root forces it) and drops the
    // drawn object; the same text as before changes nothing.
    void SetText(const char* text);
    const std::string& Text() const { return text_; }

    bool DropShadow() const { return Root2().flags_ & 1u; }
    void SetDropShadow(bool v) { flags_ = v ? (flags_ | 1u) : (flags_ & ~1u); }
    std::int32_t FontIndex() const { return static_cast<std::int32_t>((Root2().flags_ >> 1) & 0xFFu); }
    void SetFontIndex(std::int32_t f) {
        flags_ = (flags_ & ~(0xFFu << 1)) | ((static_cast<std::uint32_t>(f) & 0xFFu) << 1);
    }
    std::int32_t Justify() const { return static_cast<std::int32_t>((Root2().flags_ >> 9) & 3u); }
    void SetJustify(std::int32_t j) {
        flags_ = (flags_ & ~(3u << 9)) | ((static_cast<std::uint32_t>(j) & 3u) << 9);
    }
    bool ForceUpper() const { return (Root2().flags_ >> 11) & 1u; }
    void SetForceUpper(bool v) { flags_ = v ? (flags_ | (1u << 11)) : (flags_ & ~(1u << 11)); }
    void SetTextColour(Colour4 c) { textColour_ = c; }
    void SetShadowColour(Colour4 c) { shadowColour_ = c; }
    // The text colour: the nearest field up the template chain with the
    // colour-code bit, else the root's.
    Colour4 TextColour() const;
    // The text's alpha as drawn last (for the live-match fading).
    std::uint8_t DrawnAlpha() const { return drawnAlpha_; }

private:
    const UIP_TEXT_FIELD& Root2() const { return static_cast<const UIP_TEXT_FIELD&>(Root()); }
    // The live-match player list's faded rows (substituted players, and the
    // bench once three substitutions are used).
    bool FadedInLiveMatch(std::int32_t row) const;

    std::uint32_t flags_ = 0;
    std::string text_;
    float shadowX_ = 1.0f, shadowY_ = 1.0f;
    Colour4 shadowColour_{0, 0, 0, 255};
    Colour4 textColour_{255, 255, 255, 255};
    std::uint8_t drawnAlpha_ = 0;
};

class UIP_PROGRESS : public UIP_FIELD {
public:
    static constexpr std::size_t kRecordBytes = 112;
    static constexpr const char* kBlockName = "[UIP_PROGRESS]";

    UIP_PROGRESS();
    UIP_FIELD* Clone() const override;
    void CopyAllTo(UIP_FIELD& target) const override;
    void Reset() override;
    std::int32_t ComputeColours(ColourSet& background, ColourSet& content) override;
    std::int32_t Draw(std::int32_t row, float x, float y) override;
    std::int32_t RefreshData(std::int32_t row, std::int32_t column) override;
    std::int32_t WriteText(R2Tree& writer) const override;
    std::int32_t ReadText(R2Block& block, bool onlyTest) override;
    std::int32_t ReadBinary(SheetRecordInput& in) override;
    void WriteBinary(ByteWriter& out) const override;

    // value / max range (1.0 for a max range of 0 or less; not capped).
    float Fraction() const;
    bool HasFrame() const { return static_cast<const UIP_PROGRESS&>(Root()).hasFrame_; }
    void SetHasFrame(bool v) { hasFrame_ = v; }
    // The bar length and whether the frame was drawn, as last built.
    float DrawnLength() const { return drawnLength_; }
    bool DrewFrame() const { return drewFrame_; }

private:
    bool hasFrame_ = true;
    float drawnLength_ = 0.0f;
    bool drewFrame_ = false;
};

class UIP_FICON : public UIP_FIELD {
public:
    static constexpr const char* kBlockName = "[UIP_FICON]";

    UIP_FICON();
    ~UIP_FICON() override;
    UIP_FIELD* Clone() const override;
    void Reset() override;
    std::int32_t ComputeColours(ColourSet& background, ColourSet& content) override;
    std::int32_t Draw(std::int32_t row, float x, float y) override;
    std::int32_t RefreshData(std::int32_t row, std::int32_t column) override;
    std::int32_t WriteText(R2Tree& writer) const override;
    std::int32_t ReadText(R2Block& block, bool onlyTest) override;
    void SetDataStale(bool on) override;

    std::int32_t SetIconByName(const char* name);
    std::int32_t SetIconByPage(std::int32_t page, const float* rectangle);
    std::int32_t ReleaseIcon();
    float IconWidth() const;
    float IconHeight() const;
    engine::EngineTexture* IconTexture() const { return texture_; }
    std::int32_t IconPage() const { return page_; }
    // The size the last answer asked the picture to be drawn at.
    float IconScale() const { return scale_; }
    // The scale the picture is drawn at: the answer's, made smaller where
    // the picture would pass its cell's width or height, so that a row's
    // picture stands inside its row and column.
    float DrawnScale() const;

private:
    std::uint32_t resourceId_ = 0;
    engine::EngineTexture* texture_ = nullptr;
    std::array<float, 4> rect_uv_{0, 0, 1, 1};
    std::int32_t page_ = 0;
    Colour4 colour_{255, 255, 255, 255};
    float scale_ = 1.0f;
};

// A new field of cell type 1 (text), 2 (bar) or 3 (icon); null otherwise.
UIP_FIELD* MakeField(std::int32_t type);

// The step by which a money amount moves up or down: table 2 when table is
// 2, else table 1; 0 for an amount of 0 or beyond the table.
std::int32_t MoneyAdjustStep(std::int32_t amount, std::int32_t table);

}  // namespace varnok::ui
