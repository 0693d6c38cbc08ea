/*
 * Draws a rectangle as a kept sprite object. Rebuild makes the quad through the shared sprite
 * batch, stores the flushed object as the element's resource, and on later frames only recolours,
 * places and renders it, as the change bits ask. DrawSelection works from the element's matrix and
 * needs no sprite object. The text and binary forms lean on the base element, with the events
 * following the common record.
 */
#include "ui/elements/poly.h"

#include "base/r2_tree.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/vector.h"
#include "ui/elements/scene_selection.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/runtime/render_state_cache.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_draw.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

cUI_Element* cUI_Poly::Clone() const {
    auto* copy = new cUI_Poly();
    CopyProperties(*this, *copy);
    return copy;
}

namespace {

// Quad corners run top-left, top-right, bottom-right, bottom-left; the
// element numbers its bottom corners the other way round.
std::array<Colour4, 4> QuadCorners(const cUI_Element& e) {
    return {e.GetWorldVertexColour(0), e.GetWorldVertexColour(1), e.GetWorldVertexColour(3),
            e.GetWorldVertexColour(2)};
}

}  // namespace

std::int32_t cUI_Poly::Rebuild(std::int32_t layer) {
    if (layer == -1) return 1;
    // The old object must go before the null test below, because that test is what starts a new
    // build.
    if (Resource() && FlagA(flag_a::kRebuildDirty)) ReleaseResource();
    if (!Resource()) {
        cUI_System* system = cUI_System::Instance();
        if (!system) return 0;
        cUI_SpriteBatch& batch = system->SpriteBatch();
        batch.Clear();
        SpriteQuad q;
        q.width = GetWidth();
        q.height = GetHeight();
        q.corners = QuadCorners(*this);
        batch.AddSprite(q);
        SetResource(batch.Flush());
        // This exit leaves the change bits set, and with no resource kept the next call tries to
        // build again.
        if (!Resource()) return 0;
        SetFlagA(flag_a::kMatrixDirty, true);
        SetFlagA(flag_a::kColourDirty, false);
    }
    if (IsColourDirtyUpChain()) {
        SpriteQuad record;
        record.target = Resource();
        record.corners = QuadCorners(*this);
        record.flags = SpriteQuad::kRecolourVertices;
        cUI_SpriteBatch::Recolour(record);
    }
    const Float3 p = GetWorldPosition(false);
    const Float3 s = GetWorldScale(false);
    PlaceSpriteObject(Resource(), p.x, p.y, s.x, s.y);
    RenderSpriteObject(Resource());
    SetFlagA(flag_a::kMatrixDirty, false);
    SetFlagA(flag_a::kColourDirty, false);
    SetFlagA(flag_a::kRebuildDirty, false);
    SetFlagA(flag_a::kDataDirty, false);
    return 1;
}

std::int32_t cUI_Poly::DrawSelection() {
    const engine::EngineMatrix* m = GetMatrix();
    if (!m) return 0;
    // Corners are taken around the element's centre: a 100 x 40 element gives (-50, -20), (50,
    // -20), (50, 20) and (-50, 20) before the matrix is applied.
    const float w = GetWidth() / 2, h = GetHeight() / 2;
    const float xs[4] = {-w, w, w, -w};
    const float ys[4] = {-h, -h, h, h};
    Float3 corners[4];
    for (int i = 0; i < 4; ++i) {
        const engine::EngineVector local{xs[i], ys[i], 0};
        engine::EngineVector out{};
        engine::TransformPointByMatrix(&out, &local, m);
        corners[i] = Float3{out.x, out.y, out.z};
    }
    if (!DrawSelectionOutline(*this, corners)) return 0;
    cUI_System* system = cUI_System::Instance();
    cUI_Scene* scene = system ? system->CurrentScene() : nullptr;
    if (scene && scene->mode == kHandleMode) {
        for (int i = 0; i < 4; ++i) {
            const Float3& a = corners[i];
            // The remainder closes the loop: side 3 joins corner 3 to corner 0.
            const Float3& b = corners[(i + 1) % 4];
            float x = (a.x + b.x) / 2, y = (a.y + b.y) / 2;
            // The midpoint is converted first and the handle size applied afterwards, so the
            // element's scale does not change the size of the handles.
            VirtualToScreenXY(&x, &y);
            DrawSolidRect2D(x - kHandleSize / 2, y - kHandleSize / 2, kHandleSize, kHandleSize,
                            UIRGBA{255, 0, 0, 255}, 0.0f);
        }
    }
    return 1;
}

std::int32_t cUI_Poly::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    const std::int32_t ok = cUI_Element::WriteText(writer);
    // EndBlock is called before ok is looked at, so the block is closed even when the base write
    // failed.
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

std::int32_t cUI_Poly::ReadText(R2Block& block, bool partial) {
    return ReadKindText(block, kBlockName, partial);
}

std::int32_t cUI_Poly::WriteBinary(ByteWriter& out) {
    ElementRecord record = PrepareRecord();
    WriteRecord(record);
    WriteElementRecord(out, record);
    if (EventSystem()) EventSystem()->WriteBinary(out);
    return 1;
}

std::int32_t cUI_Poly::ReadBinary(ByteReader& in, const ElementRecord& record) {
    ReadRecord(record);
    // A record with no events reads nothing further and does not create an event system.
    if (record.evAmount > 0 && !EnsureEventSystem().ReadBinary(in, record.evAmount)) return 0;
    return 1;
}

}  // namespace varnok::ui
