// Drawing of the tree menu: three sprite objects built once through the UI's
// sprite batch and placed at the menu's position every frame, and the
// input state's hub and context menus drawn in a scene's layer 5.
#include <algorithm>
#include <cmath>

#include "engine3d/core/camera.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "ui/elements/sprite_object.h"
#include "ui/elements/tree_menu.h"
#include "ui/elements/tree_menu_page.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// Both switches hold for every menu, not one. This one is read while a header is being built, so a
// menu whose geometry already exists keeps its backdrop until its next rebuild.
bool g_wholeBackdrop = false;
// Read at each call of InputTreeMenuCoversOpaquely, so a change counts from the next question on,
// without a rebuild.
bool g_layersUnderPanel = false;

// Null when any link of the chain is absent: the system, its resource manager or the page's
// resource. DrawItems and PanelIsOpaque test for that null.
engine::EngineTexture* PageTexture(std::int32_t page) {
    cUI_System* system = cUI_System::Instance();
    cUI_ResourceManager* manager = system ? system->Resources() : nullptr;
    cUI_Resource* resource = manager ? manager->GetTexturePage(page) : nullptr;
    return resource ? resource->Texture() : nullptr;
}

cUI_SpriteBatch* Batch() {
    cUI_System* system = cUI_System::Instance();
    return system ? &system->SpriteBatch() : nullptr;
}

// Slot 2 serves the large style and slot 1 the normal one. With only two slots loaded the large
// style gets null, and DrawItems then leaves its texts out.
cUI_Font* MenuFont(bool large) {
    cUI_System* system = cUI_System::Instance();
    const std::int32_t slot = large ? 2 : 1;
    if (!system || slot >= system->FontSystem().SlotCount()) return nullptr;
    return system->FontSystem().Font(slot);
}

// One quad with its own corner colours (top-left, top-right, bottom-right,
// bottom-left), continuing the previous quad's run when it has the same texture.
void AddQuad(engine::EngineTexture* texture, float u0, float v0, float u1, float v1, float x, float y,
             float w, float h, const std::array<Colour4, 4>& corners) {
    cUI_SpriteBatch* batch = Batch();
    // Empty quads are dropped here, so callers may pass a computed size without checking it: the
    // middle of a menu without text or icon width, or a backdrop band that has shrunk to nothing.
    if (!batch || w <= 0 || h <= 0) return;
    AddUVQuad(*batch, texture, u0, v0, u1, v1, x, y, w, h, corners);
}

void AddPiece(const TreePageRect& r, float x, float y, float w, float h, Colour4 colour) {
    AddQuad(PageTexture(1), r.U0(), r.V0(), r.U1(), r.V1(), x, y, w, h, {colour, colour, colour, colour});
}

// Left cap, middle of width w, right cap, all of height h.
void AddCappedRow(const TreePageRect& left, const TreePageRect& middle, const TreePageRect& right, float y,
                  float w, float h, Colour4 colour) {
    // Coordinates are local to the menu, whose left edge is x 0. With w = 100 the left cap takes 0
    // to 22, the middle 22 to 122 and the right cap 122 to 148, so the panel is w + 48 wide.
    AddPiece(left, 0, y, cUI_TreeMenu::kLeftCap, h, colour);
    AddPiece(middle, cUI_TreeMenu::kLeftCap, y, w, h, colour);
    AddPiece(right, cUI_TreeMenu::kLeftCap + w, y, cUI_TreeMenu::kRightCap, h, colour);
}

// The line takes the last unit above `bottom` and fades in from the left, the two left corners
// having alpha 0. It must be added after the row it closes, or the row's pieces would cover it.
void AddSeparator(float bottom, float w, std::uint8_t alpha) {
    const Colour4 clear{255, 255, 255, 0};
    const Colour4 white{255, 255, 255, alpha};
    const TreePageRect& r = kTreePageWhite;
    AddQuad(PageTexture(1), r.U0(), r.V0(), r.U1(), r.V1(), 0, bottom - 1, w + 42, 1,
            {clear, white, white, clear});
}

// Background, highlight and items are collected one after another in the same shared batch.
// Clearing it after the flush keeps the quads of one object out of the next.
engine::Clump* FlushBatch() {
    cUI_SpriteBatch* batch = Batch();
    if (!batch) return nullptr;
    engine::Clump* object = batch->Flush();
    batch->Clear();
    return object;
}

}  // namespace

// Marks the menu dirty even when there was nothing to release. The pointers are nulled because
// BuildGeometry takes a non-null background for finished geometry.
void cUI_TreeMenu::ReleaseGeometry() {
    for (engine::Clump** g : {&background_, &highlight_, &items_}) {
        if (!*g) continue;
        ReleaseEngineClump(*g);
        *g = nullptr;
    }
    Redraw();
}

std::int32_t cUI_TreeMenu::BuildGeometry() {
    if (FlagA(flag_a::kRebuildDirty)) ReleaseGeometry();
    // The background stands for all three objects, which ReleaseGeometry drops together. A changed
    // cursor, top row or text therefore shows only once the rebuild mark has been set.
    if (background_) return 0;
    cUI_SpriteBatch* batch = Batch();
    if (!batch) return 0;
    // Quads another user of the shared batch may have left behind must not end up in this menu's
    // background.
    batch->Clear();
    float y = IsLargeStyle() ? -20.0f : 0.0f;
    // Has to come before DrawHeader, which reads panelOpaque_ to decide whether the backdrop may
    // leave out the panel's area.
    panelOpaque_ = PanelIsOpaque();
    panelTop_ = y;
    panelRight_ = static_cast<float>(kLeftCap + kRightCap + std::max(textWidth_ + iconWidth_, 0));
    DrawHeader(y);
    DrawRows(y);
    DrawFooter(y);
    // The Draw calls have moved y down to the panel's lower edge. Large style with 10 visible
    // rows: -20 + 34 for the header + 13 * 38 for the rows + 42 for the footer = 550.
    panelBottom_ = y;
    background_ = FlushBatch();
    DrawHighlight(IsLargeStyle() ? kLargeHeaderHeight : kHeaderHeight);
    highlight_ = FlushBatch();
    DrawItems(IsLargeStyle() ? 87.0f : static_cast<float>(kHeaderHeight));
    items_ = FlushBatch();
    SetFlagA(flag_a::kRebuildDirty, false);
    SetFlagA(flag_a::kMatrixDirty, true);
    return 1;
}

// Reads the alpha of every texel in the nine panel pieces and stops at the first that is not 255.
// Whatever prevents the reading counts as see-through, which costs only the saving. The scan is
// slow, so BuildGeometry keeps its answer in panelOpaque_ for the frames that follow.
bool cUI_TreeMenu::PanelIsOpaque() const {
    if (Alpha() != 255) return false;
    engine::EngineTexture* texture = PageTexture(1);
    engine::EngineRaster* raster = texture ? texture->raster : nullptr;
    if (!raster || raster->depth != 32) return false;
    const std::uint8_t* pixels = engine::RasterLock(raster, 0, engine::kRasterLockRead);
    if (!pixels) return false;
    // On a raster smaller than the page the loops below do not run, so no texel is read outside
    // it.
    bool opaque = raster->width >= kTreePageSize && raster->height >= kTreePageSize;
    for (const TreePageRect& r : {kTreePageHeaderLeft, kTreePageHeaderMiddle, kTreePageHeaderRight,
                                  kTreePageRowLeft, kTreePageRowMiddle, kTreePageRowRight,
                                  kTreePageFooterLeft, kTreePageFooterMiddle, kTreePageFooterRight}) {
        for (std::int32_t y = r.y; opaque && y < r.y + r.h; ++y) {
            const std::uint8_t* row =
                pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(raster->stride);
            for (std::int32_t x = r.x; opaque && x < r.x + r.w; ++x) opaque = row[4 * x + 3] == 255;
        }
    }
    // Reached for both answers, because the loops end through their conditions and not by
    // returning; an early return would leave the raster locked.
    engine::RasterUnlock(raster);
    return opaque;
}

void cUI_TreeMenu::DrawWholeBackdrop(bool on) {
    g_wholeBackdrop = on;
}

void cUI_TreeMenu::DrawLayersUnderPanel(bool on) {
    g_layersUnderPanel = on;
}

bool cUI_TreeMenu::OpaquePanelPixels(const engine::EngineCamera& camera, engine::EngineRect* rect) {
    const engine::EngineRaster* frame = camera.frameBuffer;
    if (!frame || !rect) return false;
    // Must run first: the panel's extent and panelOpaque_ describe the last build and would be
    // stale for a menu marked dirty.
    UpdateGeometry();
    // Alpha is asked again because it can have changed since the build that set panelOpaque_.
    if (!background_ || !panelOpaque_ || Alpha() != 255) return false;
    // Virtual units land on the frame's pixels scaled to its size, a quad's
    // edges between pixel centres (see RenderSpriteObject): the pixels whose
    // squares lie inside the panel are covered whatever the fill rule.
    const Float3 p = GetWorldPosition(false);
    const float sx = static_cast<float>(frame->width) / cUI_System::kVirtualWidth;
    const float sy = static_cast<float>(frame->height) / cUI_System::kVirtualHeight;
    // Near edges round up and far edges down, so pixels covered in part are left out. On a frame
    // 1024 wide (scale 1.6), a panel 148 wide at x 101 reaches from 161.6 to 398.4 and gives
    // pixels 162 to 397, a width of 236. The result is not clipped to the frame; top is negative
    // for a large menu at y 0.
    const auto left = static_cast<std::int32_t>(std::ceil(p.x * sx));
    const auto top = static_cast<std::int32_t>(std::ceil((p.y + panelTop_) * sy));
    const auto right = static_cast<std::int32_t>(std::floor((p.x + panelRight_) * sx));
    const auto bottom = static_cast<std::int32_t>(std::floor((p.y + panelBottom_) * sy));
    if (left >= right || top >= bottom) return false;
    *rect = engine::EngineRect{left, top, right - left, bottom - top};
    return true;
}

void cUI_TreeMenu::DrawHeader(float& y) {
    const float w = static_cast<float>(std::max(textWidth_ + iconWidth_, 0));
    const Colour4 colour{255, 255, 255, Alpha()};
    if (IsLargeStyle()) {
        // A dimming backdrop over the whole virtual screen, centred on it.
        const Float3 p = GetWorldPosition(false);
        const Colour4 dim{0, 0, 0, 128};
        // Subtracting the position turns screen coordinates into menu-local ones, since the whole
        // object is later placed at p. On the screen the backdrop spans -100 to 740 by -150 to
        // 662.
        const float left = 320 - 420 - p.x;
        const float top = 256 - 406 - p.y;
        const float right = left + 840;
        const float bottom = top + 812;
        // The panel (header, rows and footer, drawn next in the same
        // object) replaces every pixel it covers when it is opaque: the
        // backdrop then leaves out the panel's rectangle less a pixel on
        // each side, drawn as the bands around it. The bands cover exactly
        // the pixels the whole backdrop covers outside that rectangle.
        const float panelRight = static_cast<float>(kLeftCap + kRightCap) + w;
        // Foretells where DrawRows and DrawFooter will end, so it must change with them. The 3
        // counts the large style's two empty rows above the visible ones and the one below.
        const float panelBottom = y + static_cast<float>(kHeaderHeight + kFooterHeight) +
                                  static_cast<float>(visibleRows_ + 3) * static_cast<float>(kLargeRowHeight);
        const float holeLeft = std::max(left, 1.0f);
        const float holeTop = std::max(top, y + 1.0f);
        const float holeRight = std::min(right, panelRight - 1.0f);
        const float holeBottom = std::min(bottom, panelBottom - 1.0f);
        if (g_wholeBackdrop || holeLeft >= holeRight || holeTop >= holeBottom || !panelOpaque_) {
            AddPiece(kTreePageWhite, left, top, 840, 812, dim);
        } else {
            // The upper and lower bands run the full width and the side bands fill only the height
            // between them. They must not overlap, as the half-transparent black would darken a
            // shared strip twice. For a menu at (100, 100) with 10 rows the heights are 231, 568
            // and 13, together 812.
            AddPiece(kTreePageWhite, left, top, 840, holeTop - top, dim);
            AddPiece(kTreePageWhite, left, holeTop, holeLeft - left, holeBottom - holeTop, dim);
            AddPiece(kTreePageWhite, holeRight, holeTop, right - holeRight, holeBottom - holeTop, dim);
            AddPiece(kTreePageWhite, left, holeBottom, 840, bottom - holeBottom, dim);
        }
    }
    AddCappedRow(kTreePageHeaderLeft, kTreePageHeaderMiddle, kTreePageHeaderRight, y, w, kHeaderHeight,
                 colour);
    y += kHeaderHeight;
}

void cUI_TreeMenu::DrawRows(float& y) {
    const float w = static_cast<float>(std::max(textWidth_ + iconWidth_, 0));
    const std::uint8_t alpha = Alpha();
    const Colour4 colour{255, 255, 255, alpha};
    const float h = RowHeight();
    const bool large = IsLargeStyle();
    if (large) {
        // Two empty rows before the visible ones, the separator under the second.
        for (std::int32_t i = 0; i < 2; ++i) {
            AddCappedRow(kTreePageRowLeft, kTreePageRowMiddle, kTreePageRowRight, y, w, h, colour);
            y += h;
            if (i == 1) AddSeparator(y, w, alpha);
        }
    }
    // Draws a background for each visible row without looking at the items; DrawItems later fills
    // as many as there are items.
    for (std::int32_t r = 0; r < visibleRows_; ++r) {
        AddCappedRow(kTreePageRowLeft, kTreePageRowMiddle, kTreePageRowRight, y, w, h, colour);
        y += h;
        AddSeparator(y, w, alpha);
    }
    if (large) {
        AddCappedRow(kTreePageRowLeft, kTreePageRowMiddle, kTreePageRowRight, y, w, h, colour);
        y += h;
        // Two decorations near the top right corner.
        const float right = w + kLeftCap + kRightCap;
        // Placed from the right edge, so they follow the panel's width. With w = 100 the edge is
        // 148 and the two cover 83 to 140 and 22 to 79.
        AddPiece(kTreePageDecoration, right - 57 - 8, -20 + 6, 57, 55, colour);
        AddPiece(kTreePageDecoration, right - 2 * 57 - 12, -20 + 6, 57, 55, colour);
    }
}

void cUI_TreeMenu::DrawFooter(float& y) {
    const float w = static_cast<float>(std::max(textWidth_ + iconWidth_, 0));
    const Colour4 colour{255, 255, 255, Alpha()};
    AddCappedRow(kTreePageFooterLeft, kTreePageFooterMiddle, kTreePageFooterRight, y, w, kFooterHeight,
                 colour);
    y += kFooterHeight;
}

void cUI_TreeMenu::DrawHighlight(float y) {
    const float w = static_cast<float>(std::max(textWidth_ + iconWidth_, 0));
    // cursor_ counts from the top visible row, not from the first item; DrawItems compares it the
    // same way. In the normal style cursor 2 gives 34 + 2 * 19 + 1 = 73.
    const float top = y + static_cast<float>(cursor_) * RowHeight() + 1;
    const TreePageRect& r = kTreePageWhite;
    if (IsLargeStyle()) {
        const Colour4 black{0, 0, 0, 255};
        const Colour4 white{255, 255, 255, 255};
        AddQuad(PageTexture(1), r.U0(), r.V0(), r.U1(), r.V1(), 3, top, w + 37, kLargeHighlightHeight,
                {black, white, white, black});
        return;
    }
    const Colour4 white{255, 255, 255, Alpha()};
    AddQuad(PageTexture(1), r.U0(), r.V0(), r.U1(), r.V1(), 3, top, w + 37, kHighlightHeight,
            {white, white, white, white});
}

void cUI_TreeMenu::DrawItems(float y) {
    const float w = static_cast<float>(std::max(textWidth_ + iconWidth_, 0));
    const bool large = IsLargeStyle();
    const float h = RowHeight();
    cUI_Font* font = MenuFont(large);
    // Fewer items than visible rows can remain below the top row: 12 items with top row 5 and 10
    // visible rows show 7. Zero or less draws no row.
    const std::int32_t shown = std::min(visibleRows_, itemCount_ - TopRow());
    for (std::int32_t r = 0; r < shown; ++r) {
        const std::int32_t index = TopRow() + r;
        const cUI_TreeItem& item = itemArray_[index];
        const float rowTop = y + static_cast<float>(r) * h;
        const std::uint8_t alpha = item.enabled ? 255 : 100;
        if (item.type == cUI_TreeItem::kSubMenu) {
            AddPiece(kTreePageArrow, w + 26, rowTop + (large ? 16.0f : 2.0f), 8, 14,
                     Colour4{255, 255, 255, 255});
        }
        TreeIcon icon;
        // An icon whose page is not loaded is left out rather than drawn blank.
        if (GetItemIcon(item, index, &icon) && PageTexture(icon.page)) {
            // Texture units times 256 give the size in virtual units, so a u range of 0.125 is
            // drawn 32 wide.
            const float iw = (icon.u1 - icon.u0) * 256.0f;
            const float ih = (icon.v1 - icon.v0) * 256.0f;
            const Colour4 c{255, 255, 255, alpha};
            // Icon and text are set against the right end of the panel's middle part, w + 22. With
            // w = 100, an icon width of 20 and a text width of 60, the text starts at 42 and the
            // icon at 102, ending at 122, left of the arrow at 126.
            AddQuad(PageTexture(icon.page), icon.u0, icon.v0, icon.u1, icon.v1,
                    w + 48 - (static_cast<float>(item.iconWidth) + 26), rowTop + (large ? 2.0f : 1.0f), iw,
                    ih, {c, c, c, c});
        }
        if (font && item.text[0]) {
            const bool onCursor = r == cursor_;
            // Black on the cursor row, where the highlight lies behind the text, and white
            // elsewhere.
            const std::uint8_t v = onCursor ? 0 : 255;
            font->xOffset = w + 48 - static_cast<float>(item.textWidth + item.iconWidth + 26);
            font->yOffset = 0;
            // The text's baseline centres its capitals in the row.
            const float scale = TextScale(font->LineHeight());
            // A line height of 24 in a 19-unit row is scaled to 16, which puts the baseline 17.5
            // below the row's top and the capitals' upper edge at 1.5.
            const float baseline = rowTop + (h + font->LineHeight() * scale) / 2;
            font->DrawGlyphs(item.Text(), baseline, Colour4{v, v, v, alpha}, scale);
            // The font object is shared, so the offset is put back for whoever draws with it next.
            font->xOffset = 0;
        }
    }
    const Colour4 white{255, 255, 255, 255};
    if (TopRow() > 0) AddPiece(kTreePageScrollUp, w + 27, 25, 11, 7, white);
    // With 12 rows and 10 visible the arrow shows for top rows 0 and 1 and goes at 2, when the
    // last row is in view.
    if (TopRow() < rowCount_ - visibleRows_) {
        AddPiece(kTreePageScrollDown, w + 27, static_cast<float>(visibleRows_ * kRowHeight + 37), 11, 7,
                 white);
    }
}

void cUI_TreeMenu::UpdateGeometry() {
    // The build comes before the test because it may replace the objects, and new ones need
    // placing even if the menu has not moved. The matrix mark stays set here; Rebuild clears it.
    const bool built = BuildGeometry() != 0;
    if (!built && !FlagA(flag_a::kMatrixDirty)) return;
    const Float3 p = GetWorldPosition(false);
    for (engine::Clump* g : {background_, highlight_, items_}) {
        if (g) PlaceSpriteObject(g, p.x, p.y);
    }
}

std::int32_t cUI_TreeMenu::Rebuild(std::int32_t layer) {
    if (layer == -1) return 1;
    UpdateGeometry();
    // Placed every frame: a sub-menu or a kept-on-screen menu moves without
    // its matrix being marked.
    const Float3 p = GetWorldPosition(false);
    std::int32_t drawn = 0;
    for (engine::Clump* g : {background_, highlight_, items_}) {
        if (!g) continue;
        PlaceSpriteObject(g, p.x, p.y);
        drawn += RenderSpriteObject(g);
    }
    SetFlagA(flag_a::kRebuildDirty, false);
    SetFlagA(flag_a::kMatrixDirty, false);
    SetFlagB(flag_b::kNotDrawn, false);
    // Drawn after this menu's own pieces so that it lies over them. Its answer is not passed on:
    // the result speaks for this menu's objects alone.
    if (submenu_) submenu_->Rebuild(layer);
    return drawn > 0 ? 1 : 0;
}

// The input state's tree menus in a scene's layer 5.

bool HasInputTreeMenuFor(const cUI_Scene& scene, bool activeMenuScene) {
    InputState& input = Input();
    if (input.hubTreeMenu && activeMenuScene) return true;
    return input.contextMenu && input.contextMenu->scene == &scene;
}

bool InputTreeMenuCoversOpaquely(cUI_Scene& scene, bool activeMenuScene, const engine::EngineCamera& camera,
                                 engine::EngineRect* rect) {
    InputState& input = Input();
    if (g_layersUnderPanel || !input.hubTreeMenu || !activeMenuScene) return false;
    auto* menu = dynamic_cast<cUI_TreeMenu*>(input.hubTreeMenu);
    // A hub asked to close is dropped instead of drawn.
    if (!menu || menu->CloseRequested()) return false;
    // DrawInputTreeMenus makes the same assignment before it draws, so geometry built by this
    // question already belongs to the scene it will be drawn in.
    menu->scene = &scene;
    return menu->OpaquePanelPixels(camera, rect);
}

std::int32_t DrawInputTreeMenus(cUI_Scene& scene, bool activeMenuScene) {
    InputState& input = Input();
    std::int32_t drawn = 0;
    if (input.hubTreeMenu && activeMenuScene) {
        cUI_Element* hub = input.hubTreeMenu;
        hub->scene = &scene;
        auto* menu = dynamic_cast<cUI_TreeMenu*>(hub);
        // A close request is carried out here, at drawing time, instead of inside the input
        // handling that set it. The hub must not be touched after the drop.
        if (menu && menu->CloseRequested()) {
            DropHubTreeMenu();
        } else if (hub->Rebuild(5) != 0) {
            ++drawn;
        }
    }
    if (cUI_Element* context = input.contextMenu) {
        cUI_Element* owner = context->GetParent();
        // Tested before the scene, so a menu whose owner is hidden is closed whichever scene is
        // being drawn. The branches exclude each other because `context` may not be used once the
        // menu is closed. A menu without an owner goes on to the scene test.
        if (owner && !owner->IsShown()) {
            CloseOpenContextMenu();
        } else if (context->scene == &scene) {
            if (context->Rebuild(5) != 0) ++drawn;
        } else {
            // A context menu left behind on a scene that is not the active
            // menu's is closed by its owner.
            cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
            cFR_Node* active = flow ? flow->Menus().GetActiveMenu() : nullptr;
            cUI_Scene* activeScene = active ? static_cast<cFR_Menu*>(active)->Scene() : nullptr;
            // A menu on the active scene is left open, since it is drawn when that scene has its
            // turn. Without an active menu activeScene is null, and a menu that has a scene is
            // closed.
            if (context->scene != activeScene) CloseOpenContextMenu();
        }
    }
    return drawn;
}

}  // namespace varnok::ui
