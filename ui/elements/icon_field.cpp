// The icon data field: one textured quad centred in its cell, named by a
// texture file or by a rectangle of a texture page, tinted by the icon
// colour; and the money step table of the money-editing fields.
#include <cmath>
#include <cstdint>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "ui/elements/data_field.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

constexpr std::uint8_t kTextureKind = 8;

cUI_ResourceManager* Resources() {
    cUI_System* system = cUI_System::Instance();
    return system ? system->Resources() : nullptr;
}

struct MoneyStep {
    std::uint32_t lower, upper;
    std::int32_t step;
};

constexpr MoneyStep kMoneySteps1[] = {
    {0, 5000, 250},
    {5000, 50000, 1000},
    {50000, 75000, 2500},
    {75000, 100000, 5000},
    {100000, 500000, 10000},
    {500000, 1000000, 25000},
    {1000000, 10000000, 100000},
    {10000000, 2147483647u, 250000},
};
constexpr MoneyStep kMoneySteps2[] = {
    {0, 10000, 500},
    {10000, 20000, 1000},
    {20000, 100000, 5000},
    {100000, 500000, 10000},
    {500000, 1000000, 25000},
    {1000000, 10000000, 100000},
    {10000000, 2147483647u, 250000},
};

}  // namespace

// Rows include their lower limit and exclude the upper one, so 5000 steps by 1000 in the first
// table and by 500 in the second. A negative amount turns into an unsigned value of 2^31 or more,
// which no row holds, and gives 0; so does 2147483647, the last upper limit. A table number other
// than 2 means the first table.
std::int32_t MoneyAdjustStep(std::int32_t amount, std::int32_t table) {
    if (amount == 0) return 0;
    const auto u = static_cast<std::uint32_t>(amount);
    const auto find = [u](const auto& rows) {
        for (const MoneyStep& r : rows) {
            if (r.lower <= u && u < r.upper) return r.step;
        }
        return 0;
    };
    return table == 2 ? find(kMoneySteps2) : find(kMoneySteps1);
}

UIP_FICON::UIP_FICON() {
    UIP_FICON::Reset();
    type_ = 3;
}

UIP_FICON::~UIP_FICON() {
    ReleaseIcon();
}

UIP_FIELD* UIP_FICON::Clone() const {
    auto* copy = new UIP_FICON();
    CopyAllTo(*copy);
    return copy;
}

void UIP_FICON::Reset() {
    UIP_FIELD::Reset();
    colour_ = Colour4{255, 255, 255, 255};
    scale_ = 1.0f;
    ReleaseIcon();
}

// Gives back a texture taken by name and forgets it. A page icon is left fully in place, so
// SetDataStale and SetIconByPage clear page_ and texture_ themselves afterwards. The answer is 0
// only when there was no icon.
std::int32_t UIP_FICON::ReleaseIcon() {
    if (!texture_) return 0;
    if (page_ > 0) return 1;  // page textures are shared
    const std::uint32_t kind = resourceId_ & 0xFFu;
    // The low byte of an id is tested as its kind and the upper 24 bits must not be 0: 0x508
    // passes with kind 8 and 5 above it, 0x008 does not.
    if (kind >= 1 && kind <= 94 && (resourceId_ >> 8) != 0) {
        if (cUI_ResourceManager* r = Resources()) r->ReleaseById(resourceId_);
    }
    resourceId_ = 0;
    texture_ = nullptr;
    return 1;
}

void UIP_FICON::SetDataStale(bool on) {
    UIP_FIELD::SetDataStale(on);
    if (!on) return;
    ReleaseIcon();
    // Marking stale drops a page icon too.
    page_ = 0;
    texture_ = nullptr;
}

std::int32_t UIP_FICON::SetIconByName(const char* name) {
    ReleaseIcon();
    if (!name || name[0] == '\0') return 1;
    cUI_ResourceManager* r = Resources();
    const std::uint32_t id = r ? r->AddResource(name, kTextureKind, false) : 0;
    cUI_Resource* found = id ? r->FindById(id) : nullptr;
    if (!found) return 0;
    found->EnsureTextureLoaded(1);
    // This reference is held while the field shows the texture; ReleaseIcon hands it back through
    // the id stored below.
    found->AddRef();
    texture_ = found->Texture();
    page_ = 0;
    resourceId_ = id;
    return 1;
}

// An unusable page, outside 1 to 9 or without a texture, leaves the field without an icon and
// still answers 1. No AddRef is made here, and without a rectangle the previous one stays in use.
std::int32_t UIP_FICON::SetIconByPage(std::int32_t page, const float* rectangle) {
    ReleaseIcon();
    page_ = 0;
    texture_ = nullptr;
    if (page == 0) return 1;
    cUI_ResourceManager* r = Resources();
    cUI_Resource* res = (r && page >= 1 && page <= 9) ? r->GetTexturePage(page) : nullptr;
    if (!res || !res->Texture()) return 1;
    texture_ = res->Texture();
    page_ = page;
    if (rectangle) rect_uv_ = {rectangle[0], rectangle[1], rectangle[2], rectangle[3]};
    return 1;
}

float UIP_FICON::IconWidth() const {
    if (!texture_ || !texture_->raster) return 1.0f;
    const auto w = static_cast<float>(texture_->raster->width);
    // On a page only the part inside the rectangle counts: u from 0.25 to 0.5 of a texture 256
    // wide is 64 pixels.
    return page_ > 0 ? (rect_uv_[2] - rect_uv_[0]) * w : w;
}

float UIP_FICON::IconHeight() const {
    if (!texture_ || !texture_->raster) return 1.0f;
    const auto h = static_cast<float>(texture_->raster->height);
    return page_ > 0 ? (rect_uv_[3] - rect_uv_[1]) * h : h;
}

float UIP_FICON::DrawnScale() const {
    float scale = scale_;
    const float w = IconWidth();
    const float h = IconHeight();
    if (w * scale > static_cast<float>(Width()) && w > 0.0f) scale = static_cast<float>(Width()) / w;
    // The height test uses the scale already cut for the width, so the result fits both ways and
    // is never raised. A 64 by 128 icon in a 32 by 32 cell goes from 1 to 0.5 for the width, then
    // to 0.25, and is drawn 16 by 32.
    if (h * scale > static_cast<float>(Height()) && h > 0.0f) scale = static_cast<float>(Height()) / h;
    return scale;
}

std::int32_t UIP_FICON::ComputeColours(ColourSet& background, ColourSet& content) {
    return ComputeBandColours(background, content);
}

std::int32_t UIP_FICON::RefreshData(std::int32_t row, std::int32_t /*column*/) {
    if (!IsDataStale()) return 1;
    UIP_LISTVIEW* owner = Owner();
    // Without rows or a binding the field stays stale, so a later call tries again.
    if (!owner || owner->Rows().RowCount() < 1 || ndsContext_ == 0 || ndsField_ == kUnboundField) return 0;
    cUI_FieldRequest request;
    AskCallback(row, ndsContext_, false, request);
    value_ = request.value;
    result_ = request.resultRef;
    // A scale of no size or a negative one would hide or mirror the picture.
    scale_ = request.iconScale > 0.0f ? request.iconScale : 1.0f;
    if (IsColourCode())
        colour_ = Colour4{request.colour[0], request.colour[1], request.colour[2], request.colour[3]};
    if (request.iconPage != 0)
        SetIconByPage(request.iconPage, request.iconUV.data());
    else
        SetIconByName(request.iconName.data());
    UIP_FIELD::SetDataStale(false);
    // The sprite object may still show the old icon, so the next Draw has to drop and rebuild it.
    SetState(field_state::kFrontRebuild, true);
    return 1;
}

std::int32_t UIP_FICON::Draw(std::int32_t /*row*/, float x, float y) {
    using namespace field_state;
    if (!texture_) return 0;
    if (State(kFrontRebuild) && front_) ReleaseFrontObject();
    cUI_System* system = cUI_System::Instance();
    if (!front_ && system) {
        cUI_SpriteBatch& batch = system->SpriteBatch();
        // The batch belongs to the system, so it is emptied before use and again after the flush,
        // to keep foreign quads out of this icon and this quad out of the next user's object.
        batch.Clear();
        SpriteQuad q;
        q.width = IconWidth() * DrawnScale();
        q.height = IconHeight() * DrawnScale();
        q.texture = texture_;
        q.corners = {colour_, colour_, colour_, colour_};
        if (page_ > 0) {
            q.u0 = rect_uv_[0];
            q.v0 = rect_uv_[1];
            q.u1 = rect_uv_[2];
            q.v1 = rect_uv_[3];
        }
        batch.AddSprite(q);
        SetFrontObject(batch.Flush());
        batch.Clear();
    }
    if (!front_) return 1;
    const float w = static_cast<float>(Width());
    const float h = static_cast<float>(Height());
    // Margin and half the rest add up to the cell's centre in whole pixels: a cell 100 by 30 has a
    // margin of 7, which gives 7 + 43 = 50 across and 7 + 8 = 15 down.
    const float m = std::trunc(h / 4.0f);
    PlaceAt(front_, x + m + std::trunc((w - 2.0f * m) / 2.0f), y + m + std::trunc((h - 2.0f * m) / 2.0f));
    RenderSpriteObject(front_);
    SetState(kFrontRebuild, false);
    SetState(kFrontAlphaChanged, false);
    SetState(kFrontObjectChanged, false);
    return 1;
}

std::int32_t UIP_FICON::WriteText(R2Tree& w) const {
    w.BeginBlock(kBlockName);
    WriteBaseSection(w);
    w.EndBlock(kBlockName);
    return 1;
}

std::int32_t UIP_FICON::ReadText(R2Block& block, bool onlyTest) {
    R2Block b;
    block.FindBlock(2, b, kBlockName);
    if (!b.found) return 0;
    return ReadBaseSection(b, onlyTest);
}

}  // namespace varnok::ui
