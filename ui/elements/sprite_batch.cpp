/*
 * Collects sprite quads in a fixed array and turns them into one engine object through an
 * installed builder. AddSprite fills the slots, ScaleQuadsX and AddShadowCopies rework them in
 * place, and Flush groups them into runs, has materials and one atomic per run made, and attaches
 * the atomics to the object. Flush leaves the quads where they are, so the user calls Clear before
 * starting another picture. The builder is one pointer shared by all batches and not owned here;
 * without it Flush gives null.
 */
#include "ui/elements/sprite_batch.h"

#include <algorithm>

#include "base/output_hooks.h"

namespace varnok::ui {

namespace {

SpriteObjectBuilder* g_builder = nullptr;

// The end of the run that starts at `first`.
std::int32_t RunEnd(const std::vector<SpriteQuad>& quads, std::int32_t count, std::int32_t first) {
    // The flag of the first quad itself is not looked at, so a run has at least one quad and
    // callers always advance. With flags 0, 1, 1, 0 the runs are 0 to 2 and 3 alone.
    std::int32_t end = first + 1;
    while (end < count && quads[static_cast<std::size_t>(end)].continuesPrevious != 0) ++end;
    return end;
}

}  // namespace

void cUI_SpriteBatch::SetObjectBuilder(SpriteObjectBuilder* builder) {
    g_builder = builder;
}

SpriteObjectBuilder* cUI_SpriteBatch::ObjectBuilder() {
    return g_builder;
}

cUI_SpriteBatch::cUI_SpriteBatch() : quads_(kCapacity) {
    ResetAll();
}

cUI_SpriteBatch::~cUI_SpriteBatch() {
    ResetAll();
}

void cUI_SpriteBatch::ResetAll() {
    for (SpriteQuad& q : quads_) q = SpriteQuad{};
    count_ = 0;
    flushes_ = 0;
    added_ = 0;
    materials_.clear();
}

// Only the count goes back to 0; old slot contents stay until AddSprite overwrites them. The
// added_ and flushes_ totals carry on, and fullLogged_ also stays set, so a batch reports being
// full once.
void cUI_SpriteBatch::Clear() {
    count_ = 0;
    materials_.clear();
}

// Returns the slot index, which can later serve as the `first` of ScaleQuadsX or GetBounds, or -1
// when the batch is full and the quad is dropped.
std::int32_t cUI_SpriteBatch::AddSprite(const SpriteQuad& quad) {
    if (count_ >= kCapacity) {
        if (!fullLogged_) {
            fullLogged_ = true;
            WriteDebugLine(kSpriteBatchFullLine);
        }
        return -1;
    }
    SpriteQuad& slot = quads_[static_cast<std::size_t>(count_)];
    slot = quad;
    slot.flags = quad.flags & SpriteQuad::kFlagMask;
    ++added_;
    return count_++;
}

void cUI_SpriteBatch::ScaleQuadsX(std::int32_t first, float originX, float factor) {
    for (std::int32_t i = std::max(first, 0); i < count_; ++i) {
        SpriteQuad& q = quads_[static_cast<std::size_t>(i)];
        // Scales about originX: with origin 100 and factor 0.5, a quad at x 140 and width 20 moves
        // to 120 and width 10. This holds whether x is the quad's left edge or its middle.
        q.x = originX + (q.x - originX) * factor;
        q.width *= factor;
    }
}

std::int32_t cUI_SpriteBatch::AddShadowCopies(float offsetX, float offsetY, std::uint8_t red,
                                              std::uint8_t green, std::uint8_t blue) {
    // The array is rewritten from slot 0 and grows as copies go in, so the quads are read from a
    // snapshot; otherwise unread ones would be overwritten.
    const std::vector<SpriteQuad> source(quads_.begin(), quads_.begin() + count_);
    const std::int32_t count = count_;
    count_ = 0;
    auto put = [this](const SpriteQuad& q) {
        // Copies can push the total past the capacity; what no longer fits is dropped, originals
        // included.
        if (count_ >= kCapacity) {
            if (!fullLogged_) {
                fullLogged_ = true;
                WriteDebugLine(kSpriteBatchFullLine);
            }
            return;
        }
        quads_[static_cast<std::size_t>(count_++)] = q;
    };
    for (std::int32_t first = 0; first < count;) {
        const std::int32_t end = RunEnd(source, count, first);
        for (std::int32_t i = first; i < end; ++i) {
            SpriteQuad copy = source[static_cast<std::size_t>(i)];
            if (!(copy.flags & SpriteQuad::kShadow)) continue;
            copy.x += offsetX;
            copy.y += offsetY;
            // Only the colour is replaced; each corner keeps its alpha, so a faded sprite casts an
            // equally faded shadow. The copy keeps kShadow as well, so a second call would add
            // shadows of the shadows.
            for (Colour4& c : copy.corners) c = Colour4{red, green, blue, c.a};
            put(copy);
            ++added_;
        }
        bool joined = false;
        for (std::int32_t i = first; i < end; ++i) {
            SpriteQuad q = source[static_cast<std::size_t>(i)];
            if (!joined && (q.flags & SpriteQuad::kShadow)) {
                // Copies go ahead of their run's quads, and this flag ties the originals to them.
                // A run A, B with both shadowed becomes A', B', A, B with flags 0, 1, 1, 1, which
                // is still one run.
                q.continuesPrevious = 1;
                joined = true;
            }
            put(q);
        }
        first = end;
    }
    return 0;
}

SpriteBounds cUI_SpriteBatch::GetBounds(std::int32_t first) const {
    SpriteBounds b;
    // A negative first counts as 0, and a range without quads returns the default SpriteBounds.
    for (std::int32_t i = std::max(first, 0); i < count_; ++i) {
        const SpriteQuad& q = quads_[static_cast<std::size_t>(i)];
        if (q.x < b.left) b.left = q.x;
        if (q.y < b.top) b.top = q.y;
        if (q.x + q.width > b.right) b.right = q.x + q.width;
        if (q.y + q.height > b.bottom) b.bottom = q.y + q.height;
    }
    return b;
}

std::vector<SpriteRunMesh> cUI_SpriteBatch::BuildRuns(SpriteObjectBuilder* builder) {
    std::vector<SpriteRunMesh> runs;
    for (std::int32_t first = 0; first < count_;) {
        const std::int32_t end = RunEnd(quads_, count_, first);
        SpriteRunMesh run;
        run.firstQuad = first;
        run.quadCount = end - first;
        // The run's first quad decides the vertex format for the whole run, so textured and
        // untextured quads should not share one.
        const bool textured = quads_[static_cast<std::size_t>(first)].texture != nullptr;
        run.formatFlags = textured ? SpriteRunMesh::kTexturedFormat : SpriteRunMesh::kUntexturedFormat;
        for (std::int32_t i = first; i < end; ++i) {
            SpriteQuad& q = quads_[static_cast<std::size_t>(i)];
            // A texture's material is shared with the first earlier quad
            // that already has one for the same texture.
            if (q.material == nullptr) {
                for (std::int32_t j = 0; j < count_; ++j) {
                    const SpriteQuad& other = quads_[static_cast<std::size_t>(j)];
                    if (j != i && other.texture == q.texture && other.material != nullptr) {
                        q.material = other.material;
                        break;
                    }
                }
            }
            // Untextured quads match each other on a null texture and so share a material as well.
            // Without a builder the meshes are still made, with null materials.
            if (q.material == nullptr && builder != nullptr) {
                SpriteMaterialDesc desc;
                desc.texture = q.texture;
                q.material = builder->CreateMaterial(desc);
                // Only newly created materials are listed, so Flush releases each one once however
                // many quads use it.
                if (q.material) materials_.push_back(q.material);
            }
            float left = q.x, top = q.y;
            if (!(q.flags & SpriteQuad::kTopLeft)) {
                // A centred quad is turned into its top-left corner and cut towards zero to a
                // whole unit: x 100.5 with width 20 gives 90.5, then 90, while x -100.5 gives
                // -110.5, then -110.
                left = static_cast<float>(static_cast<std::int32_t>(q.x - q.width / 2));
                top = static_cast<float>(static_cast<std::int32_t>(q.y - q.height / 2));
            }
            const float du = q.texture ? kTexelShiftU : 0.0f;
            const float dv = q.texture ? kTexelShiftV : 0.0f;
            // Indices count from the start of the run and are 16 bits wide, which limits one run
            // to 16384 quads of four vertices.
            const auto c = static_cast<std::uint16_t>(run.vertices.size());
            run.vertices.push_back({left, top, q.z, q.corners[0], q.u0 + du, q.v0 + dv});
            run.vertices.push_back({left + q.width, top, q.z, q.corners[1], q.u1 + du, q.v0 + dv});
            run.vertices.push_back({left + q.width, top + q.height, q.z, q.corners[2], q.u1 + du, q.v1 + dv});
            run.vertices.push_back({left, top + q.height, q.z, q.corners[3], q.u0 + du, q.v1 + dv});
            // Both triangles share the diagonal from left, top to the opposite corner and wind the
            // same way; the second quad of a run gets 4, 6, 5 and 4, 7, 6.
            run.triangles.push_back(
                {c, static_cast<std::uint16_t>(c + 2), static_cast<std::uint16_t>(c + 1), q.material});
            run.triangles.push_back(
                {c, static_cast<std::uint16_t>(c + 3), static_cast<std::uint16_t>(c + 2), q.material});
        }
        runs.push_back(std::move(run));
        first = end;
    }
    return runs;
}

engine::Clump* cUI_SpriteBatch::Flush() {
    if (count_ == 0) return nullptr;
    ++flushes_;
    SpriteObjectBuilder* builder = g_builder;
    if (builder == nullptr) return nullptr;
    engine::Clump* object = builder->CreateObject();
    if (!object) return nullptr;
    materials_.clear();
    for (std::int32_t i = 0; i < count_; ++i) {
        // Materials from an earlier flush were released at its end, so their pointers must be
        // dropped before BuildRuns looks for one to share.
        quads_[static_cast<std::size_t>(i)].builtAtomic = nullptr;
        quads_[static_cast<std::size_t>(i)].material = nullptr;
    }
    const std::vector<SpriteRunMesh> runs = BuildRuns(builder);
    bool failed = false;
    for (const SpriteRunMesh& run : runs) {
        void* atomic = builder->BuildAtomic(run);
        if (!atomic) {
            failed = true;
            break;
        }
        // Stored on the run's first quad only; the other quads keep null and are passed over when
        // the atomics are added.
        quads_[static_cast<std::size_t>(run.firstQuad)].builtAtomic = atomic;
    }
    {
        // Last run first (after a failure only so that the object takes the
        // atomics made so far with it).
        for (std::int32_t i = count_ - 1; i >= 0; --i) {
            if (void* atomic = quads_[static_cast<std::size_t>(i)].builtAtomic)
                builder->AddAtomic(object, atomic);
        }
    }
    // Released only after the last BuildAtomic, because the run meshes refer to the materials by
    // plain pointer; this also happens when a run failed.
    for (void* material : materials_) builder->ReleaseMaterial(material);
    materials_.clear();
    if (failed) {
        builder->DestroyObject(object);
        return nullptr;
    }
    return object;
}

// The two flags act independently and may both be set. Vertices take all four corner colours,
// materials only the first. The target is returned even when no builder is installed.
engine::Clump* cUI_SpriteBatch::Recolour(const SpriteQuad& record) {
    if (record.target == nullptr) return nullptr;
    if (g_builder) {
        if (record.flags & SpriteQuad::kRecolourVertices)
            g_builder->RecolourVertices(record.target, record.corners);
        if (record.flags & SpriteQuad::kRecolourMaterial)
            g_builder->RecolourMaterials(record.target, record.corners[0]);
    }
    return record.target;
}

}  // namespace varnok::ui
