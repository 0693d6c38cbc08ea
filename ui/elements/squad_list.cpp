// The squad list's exchange of two players and the drag picture of the
// player under the cursor. The game side (the user's tactic, the live
// match, the player's club colours) comes through the sheet's game hooks.
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/base_string.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sheet_hooks.h"
#include "ui/elements/sprite_batch.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

SheetGameHooks g_hooks;

}  // namespace

void SetSheetGameHooks(const SheetGameHooks& hooks) {
    g_hooks = hooks;
}

const SheetGameHooks& GetSheetGameHooks() {
    return g_hooks;
}

std::int32_t UIP_LISTVIEW::ExchangeSquadRows(std::int32_t a, std::int32_t b) {
    if (a == -1 || b == -1 || a == b || !rows_.GetRefRows()) return 0;
    const std::int32_t lo = std::min(a, b);
    const std::int32_t hi = std::max(a, b);
    const ObjectRef loRef = rows_.GetRowRef(lo);
    const ObjectRef hiRef = rows_.GetRowRef(hi);
    // The game refuses (substituted or sent-off players, the third
    // substitution used) by leaving everything as it was.
    if (g_hooks.ExchangeSquadPlayers && !g_hooks.ExchangeSquadPlayers(loRef, hiRef, lo, hi)) return 1;
    rows_.SwapRows(lo, hi);
    return 1;
}

engine::Clump* UIP_LISTVIEW::BuildDragIcon() {
    const std::int32_t index = ItemPosition() + GetCursorY();
    if (index >= rows_.RowCount() || !rows_.GetRefRows()) return nullptr;
    const ObjectRef player = rows_.GetRowRef(index);
    DragPlayer info;
    if (player.type != ObjectType::kPlayer || !g_hooks.DescribeDraggedPlayer ||
        !g_hooks.DescribeDraggedPlayer(player, info))
        return nullptr;
    cUI_System* system = cUI_System::Instance();
    if (!system) return nullptr;
    cUI_ResourceManager* r = system->Resources();
    cUI_Resource* page = r ? r->GetTexturePage(2) : nullptr;
    engine::EngineTexture* texture = page ? page->Texture() : nullptr;
    cUI_SpriteBatch& batch = system->SpriteBatch();
    batch.Clear();
    const struct {
        const float* rect;
        Colour4 colour;
        float x, y;
    } pieces[] = {
        {kShirtBaseRect, Colour4{255, 255, 255, 255}, 2.0f, 2.0f},
        {kShirtRect, info.kit, 0.0f, 0.0f},
        {kShirtPieceRect, info.position, 1.0f, 0.0f},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SpriteQuad q;
        q.x = pieces[i].x;
        q.y = pieces[i].y;
        q.width = (pieces[i].rect[2] - pieces[i].rect[0]) * 256.0f * 1.5f;
        q.height = (pieces[i].rect[3] - pieces[i].rect[1]) * 256.0f * 1.5f;
        q.u0 = pieces[i].rect[0];
        q.v0 = pieces[i].rect[1];
        q.u1 = pieces[i].rect[2];
        q.v1 = pieces[i].rect[3];
        q.texture = texture;
        q.corners = {pieces[i].colour, pieces[i].colour, pieces[i].colour, pieces[i].colour};
        q.continuesPrevious = i > 0 ? 1u : 0u;
        batch.AddSprite(q);
    }
    if (cUI_Font* font = system->FontSystem().Font(1)) {
        std::string name = info.shortName;
        UpperCaseText(name.data(), 1);
        char number[16];
        std::snprintf(number, sizeof number, "%d", static_cast<int>(info.number));
        // The number stands on the shirt in the kit's contrast colour; the
        // name beside it on whatever row the pointer crosses, white with a
        // black shadow so that it reads on the dark rows and the light.
        const float numberLeft = 1.0f - font->GetStringWidth(number) / 2.0f;
        font->xOffset = numberLeft;
        font->yOffset = 12.0f;
        font->DrawString(number, info.contrast, 0, nullptr, nullptr, nullptr, false);
        font->xOffset = numberLeft + font->GetStringWidth(number) + font->GetStringWidth("   ");
        font->yOffset = 12.0f;
        const FontShadow shadow{1, 1};
        const Colour4 black{0, 0, 0, 255};
        font->DrawString(name.c_str(), Colour4{255, 255, 255, 255}, kFontStyleShadow, &shadow, &black,
                         nullptr, false);
        font->xOffset = 0.0f;
        font->yOffset = 0.0f;
    }
    engine::Clump* object = batch.Flush();
    batch.Clear();
    // The dragged row is tagged as by the edit key, so that the drop on
    // another row exchanges the two.
    tagged_ = index;
    rows_.ClearMark(0);
    rows_.SetMark(1, index);
    rows_.SetMark(2, index);
    SetFlagA(flag_a::kDataPresent, true);
    return object;
}

}  // namespace varnok::ui
