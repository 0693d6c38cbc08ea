// The bump-map pass: second texture coordinates shifted on the processor
// towards the light, in a vertex buffer of the pass's own, then the bumped
// texture drawn twice (its alpha as the height) through the stages, or once
// through the bump pixel program.
#include "engine3d/world/material_effects_bump_pass.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/light.h"
#include "engine3d/world/material.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/scene_world.h"

namespace varnok::engine {

namespace {

// Builds on the processor the vertices of a bump draw, whose second coordinate set is the first
// moved a little by the light's direction. BumpLightPoint brings the light into the object's
// space. BuildBumpVertices then takes, for each vertex, the unit direction to that point and
// projects it on a tangent and a binormal. Tangents come from the source when it has them, else
// from two neighbouring corners that FirstCorners picks from the index list. Nothing is kept
// between calls, and the light must be in the same space as the positions.
struct Vec {
    float x, y, z;
};

Vec Sub(const Vec& a, const Vec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Scale(const Vec& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector stays zero: no direction, so no offset.
Vec Normalise(const Vec& v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Scale(v, 1.0f / length) : Vec{0, 0, 0};
}

Vec TransformPoint(const EngineMatrix& m, const Vec& p) {
    return {p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + m.position.x,
            p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + m.position.y,
            p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + m.position.z};
}

// Leaves out the position row, so a direction is turned and scaled but not moved.
Vec TransformDirection(const EngineMatrix& m, const Vec& p) {
    return {p.x * m.right.x + p.y * m.up.x + p.z * m.at.x, p.x * m.right.y + p.y * m.up.y + p.z * m.at.y,
            p.x * m.right.z + p.y * m.up.z + p.z * m.at.z};
}

// The light point in the object's space: along a directional or spot
// light's beam, else at the frame's position.
Vec LightPoint(EngineFrame* frame, const EngineMatrix& objectToWorld) {
    EngineMatrix worldToObject{};
    MatrixInvert(&worldToObject, &objectToWorld);
    const EngineMatrix* world = FrameGetWorldMatrix(frame);
    for (EngineListLink* link = frame->objects.next; link != &frame->objects; link = link->next) {
        // The link sits inside the object, so stepping back by its offset gives the object. The
        // list is a ring through the frame's own head, and an empty one ends the loop at once.
        auto* object = reinterpret_cast<EngineFrameObject*>(reinterpret_cast<std::uint8_t*>(link) -
                                                            offsetof(EngineFrameObject, objectLink));
        if (object->type != kLightObjectType) continue;
        const std::uint8_t kind = object->subtype;
        if (kind == kLightDirectional || kind == kLightSpot || kind == kLightSoftSpot) {
            // Against the at axis, so towards where the beam comes from. The first such light in
            // the list decides.
            const Vec at{-world->at.x, -world->at.y, -world->at.z};
            return TransformDirection(worldToObject, at);
        }
    }
    return TransformPoint(worldToObject, Vec{world->position.x, world->position.y, world->position.z});
}

// The two corners a vertex's tangent is derived from, for every vertex of
// the mesh (the first triangle naming it); -1 when none names it.
void FirstCorners(const Mesh& mesh, bool strip, std::vector<std::int32_t>& a, std::vector<std::int32_t>& b) {
    const std::uint16_t* i = mesh.indices;
    const std::uint32_t n = mesh.indexCount;
    auto take = [&](std::uint16_t v, std::uint16_t va, std::uint16_t vb) {
        // Only a slot still at -1 is filled, so the first triangle wins. An index beyond the
        // vertex count is ignored.
        if (v < a.size() && a[v] < 0) {
            a[v] = va;
            b[v] = vb;
        }
    };
    if (!strip) {
        // A tail of one or two indices is dropped: with n = 7 the triangles start at 0 and 3, and
        // index 6 is not read.
        for (std::uint32_t k = 0; k + 2 < n; k += 3) {
            take(i[k], i[k + 1], i[k + 2]);
            take(i[k + 1], i[k + 2], i[k]);
            take(i[k + 2], i[k], i[k + 1]);
        }
        return;
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        if (k < 2) {
            // The first two indices have no two before them, so they look ahead, if the strip is
            // long enough.
            if (k + 2 < n) take(i[k], i[k + 1], i[k + 2]);
        } else if (k % 2 == 0) {
            take(i[k], i[k - 2], i[k - 1]);
        } else {
            // Every second strip triangle runs the other way round, so the earlier corners swap:
            // index 3 takes 2 and 1, index 4 takes 2 and 3. Swapping the corners flips the
            // tangent's sign.
            take(i[k], i[k - 1], i[k - 2]);
        }
    }
}

}  // namespace

bool BuildBumpVertices(const BumpSource& source, const Mesh& mesh, bool strip, const Vec3f& light, float c,
                       std::vector<BumpVertex>* out) {
    const std::int32_t count = source.vertexCount;
    // Returns before out is touched; past this point its old content is replaced.
    if (count <= 0 || !source.positions) return false;
    out->assign(static_cast<std::size_t>(count), BumpVertex{});
    std::vector<std::int32_t> cornerA(static_cast<std::size_t>(count), -1),
        cornerB(static_cast<std::size_t>(count), -1);
    FirstCorners(mesh, strip, cornerA, cornerB);
    const Vec l{light.x, light.y, light.z};
    for (std::int32_t v = 0; v < count; ++v) {
        BumpVertex& bv = (*out)[static_cast<std::size_t>(v)];
        const EngineVector& p = source.positions[v];
        const Vec pos{p.x, p.y, p.z};
        // With a zero normal the binormal is zero too, so only u can shift.
        const Vec normal = source.normals ? Vec{source.normals[v].x, source.normals[v].y, source.normals[v].z}
                                          : Vec{0, 0, 0};
        const TexCoords uv = source.texCoords ? source.texCoords[v] : TexCoords{0, 0};
        bv.position[0] = pos.x;
        bv.position[1] = pos.y;
        bv.position[2] = pos.z;
        bv.normal[0] = normal.x;
        bv.normal[1] = normal.y;
        bv.normal[2] = normal.z;
        bv.colour = 0xFFFFFFFFu;
        if (source.colours) {
            const std::uint8_t* c4 = source.colours + 4 * v;
            // RGBA bytes to 0xAARRGGBB: 0x10, 0x20, 0x30, 0x40 become 0x40102030.
            bv.colour = (std::uint32_t{c4[3]} << 24) | (std::uint32_t{c4[0]} << 16) |
                        (std::uint32_t{c4[1]} << 8) | c4[2];
        }
        bv.uv0[0] = uv.u;
        bv.uv0[1] = uv.v;
        // The unshifted pair is the default for each vertex that leaves the loop early below.
        bv.uv1[0] = uv.u;
        bv.uv1[1] = uv.v;
        if (source.tangents && source.texCoords) {
            const Vec d = Normalise(Sub(l, pos));
            const Vec tangent{source.tangents[v].x, source.tangents[v].y, source.tangents[v].z};
            // Declared tangents are used at the length they have, so a longer one shifts further.
            // The sign is plus here and minus for derived tangents.
            bv.uv1[0] = uv.u + c * Dot(d, tangent);
            bv.uv1[1] = uv.v + c * Dot(d, Cross(tangent, normal));
            continue;
        }
        const std::int32_t ia = cornerA[static_cast<std::size_t>(v)];
        const std::int32_t ib = cornerB[static_cast<std::size_t>(v)];
        if (ia < 0 || ib < 0 || !source.texCoords) continue;
        const Vec d = Normalise(Sub(l, pos));
        const Vec a{source.positions[ia].x, source.positions[ia].y, source.positions[ia].z};
        const Vec b{source.positions[ib].x, source.positions[ib].y, source.positions[ib].z};
        const float dA = source.texCoords[ia].v - uv.v;
        const float dB = source.texCoords[ib].v - uv.v;
        // Weighting each edge by the other's change in v cancels v, which leaves the direction
        // along which only u changes. With edges (1,0,0) and (0,1,0), dA = 0 and dB = 1, the
        // tangent is (1,0,0).
        const Vec tangent = Normalise(Sub(Scale(Sub(a, pos), dB), Scale(Sub(b, pos), dA)));
        const Vec binormal = Cross(tangent, normal);
        // With c = 0.1 and d . tangent = 0.6, u drops by 0.06.
        bv.uv1[0] = uv.u - c * Dot(d, tangent);
        bv.uv1[1] = uv.v - c * Dot(d, binormal);
    }
    return true;
}

Vec3f BumpLightPoint(EngineFrame* lightFrame, const EngineMatrix& objectToWorld) {
    EngineFrame* frame = lightFrame;
    if (!frame) {
        EngineCamera* camera = GetD3D9CurrentCamera();
        frame = camera ? camera->object.frame : nullptr;
    }
    // With neither a light frame nor a camera frame, the light point is the object's own origin.
    if (!frame) return Vec3f{0, 0, 0};
    const Vec l = LightPoint(frame, objectToWorld);
    return Vec3f{l.x, l.y, l.z};
}

}  // namespace varnok::engine
