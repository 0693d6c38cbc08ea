/*
 * Turns the current world matrix, the scene's lights, the material colour and the fog settings
 * into vertex-shader constants, and draws a mesh with its shader. SetCurrentWorldMatrix must come
 * first, because light data is moved into object space through the matrix cached here.
 * WriteLightConstants then fills a buffer and records the light counts in the shader key;
 * ScaleAndUploadLightConstants walks the same layout by those counts, scales the colours and
 * uploads from c4. The inverse, the normal matrix and the view-projection product are computed on
 * first use and kept until their source is declared changed.
 */
#include "engine3d/core/d3d9_vertex_shader_constants.h"

#include <cmath>
#include <cstring>

#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_vertex_shader_cache.h"
#include "engine3d/core/d3d9_world_nodes.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/texture.h"
#include "platform/d3d9/d3dx9.h"

namespace varnok::engine {

namespace {

// Each derived matrix has its own ready flag. The inverse and the normal matrix are dropped with
// the world matrix; the view-projection product does not contain it and so lasts across draws
// until ForgetViewProjection.
struct WorldMatrixCache {
    bool hasMatrix = false;
    EngineMatrix matrix{};
    D3DMATRIX d3d{};
    bool inverseReady = false;
    EngineMatrix inverse{};
    bool normalReady = false;
    EngineMatrix normal{};
    bool viewProjectionReady = false;
    D3DMATRIX viewProjection{};
};

WorldMatrixCache g_world;

// Callers check this before they use Inverse or NormalMatrix: after SetCurrentWorldMatrix(nullptr)
// the old matrix and its flags are still stored, and only hasMatrix tells that they no longer
// count.
bool IsIdentityOrAbsent() {
    return !g_world.hasMatrix || (g_world.matrix.flags & kMatrixIdentity) != 0;
}

bool IsOrthonormal() {
    return (g_world.matrix.flags & kMatrixOrthonormal) == kMatrixOrthonormal;
}

const EngineMatrix& Inverse() {
    if (!g_world.inverseReady) {
        MatrixInvert(&g_world.inverse, &g_world.matrix);
        g_world.inverseReady = true;
    }
    return g_world.inverse;
}

// The matrix for directions. The inverse of an orthonormal matrix carries no scale and serves as
// it is; otherwise the inverse is orthonormalised, so that a scaled object does not change a
// direction's length. A translation left in the first case does no harm, as
// D3DXVec3TransformNormal ignores it.
const EngineMatrix& NormalMatrix() {
    if (!g_world.normalReady) {
        if (IsOrthonormal()) {
            g_world.normal = Inverse();
        } else {
            MatrixOrthonormalise(&g_world.normal, &Inverse());
            g_world.normal.position = EngineVector{0.0f, 0.0f, 0.0f};
        }
        g_world.normalReady = true;
    }
    return g_world.normal;
}

// Direct3D multiplies row vectors from the left, so the axes fill the first three rows and the
// translation the fourth. The last column is always 0, 0, 0, 1, which keeps the matrix affine.
D3DMATRIX ToD3D(const EngineMatrix& m) {
    D3DMATRIX out{};
    const EngineVector* rows[4] = {&m.right, &m.up, &m.at, &m.position};
    for (int r = 0; r < 4; ++r) {
        out.m[r][0] = rows[r]->x;
        out.m[r][1] = rows[r]->y;
        out.m[r][2] = rows[r]->z;
        out.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    return out;
}

IDirect3DDevice9* Device() {
    return d3d9::State().device;
}

const D3D9WorldAccess* Access() {
    return GetD3D9WorldAccess();
}

SceneWorld* CurrentWorld() {
    EngineInstance* instance = GetEngineInstance();
    return instance ? static_cast<SceneWorld*>(instance->currentWorld) : nullptr;
}

void Put(float* reg, float x, float y, float z, float w) {
    reg[0] = x;
    reg[1] = y;
    reg[2] = z;
    reg[3] = w;
}

// Lights of a kind beyond the fifteenth are dropped in visiting order. With 15 of each kind
// LightRegisters answers 1 + 30 + 34 + 64 = 129, so a light buffer must have room for 516 floats.
constexpr int kMaxLightsOfAKind = 15;

// The lights gathered for one draw.
struct Gathered {
    Light* directional[kMaxLightsOfAKind];
    int directionalCount = 0;
    Light* point[kMaxLightsOfAKind];
    int pointCount = 0;
    Light* spot[kMaxLightsOfAKind];
    int spotCount = 0;
    float* ambient = nullptr;  // c4
    std::uint8_t mask = 0;
    bool directionalAllowed = true;
    std::uint16_t pass = 0;
    EngineSphere sphere{};
    bool distanceTest = false;
};

bool VisitGlobal(Light* light, void* raw) {
    auto* g = static_cast<Gathered*>(raw);
    const D3D9LightInfo info = Access()->GetLight(light);
    if (!(info.flags & g->mask)) return true;
    if (info.kind == kLightDirectional) {
        if (g->directionalAllowed && g->directionalCount < kMaxLightsOfAKind)
            g->directional[g->directionalCount++] = light;
    } else if (info.kind == kLightAmbient) {
        // Ambient lights have no limit and take no registers of their own; they add up in c4,
        // without clamping.
        g->ambient[0] += info.red;
        g->ambient[1] += info.green;
        g->ambient[2] += info.blue;
    }
    return true;
}

bool VisitLocal(Light* light, void* raw) {
    auto* g = static_cast<Gathered*>(raw);
    const D3D9WorldAccess* access = Access();
    const D3D9LightInfo info = access->GetLight(light);
    // Several sectors of one atomic can list the same light. The pass number marks it as seen for
    // this draw, so it is gathered once; because the mark is set before the distance test, a
    // rejected light is not tested again either.
    if (!(info.flags & g->mask) || access->LightPassNumber(light) == g->pass) return true;
    access->SetLightPassNumber(light, g->pass);
    if (g->distanceTest) {
        const EngineMatrix* m = info.frame ? FrameGetWorldMatrix(info.frame) : nullptr;
        const float dx = g->sphere.x - (m ? m->position.x : 0.0f);
        const float dy = g->sphere.y - (m ? m->position.y : 0.0f);
        const float dz = g->sphere.z - (m ? m->position.z : 0.0f);
        const float reach = info.radius + g->sphere.radius;
        // Only overlapping spheres count: a light radius of 10 and a bounding radius of 2 reach
        // 12, so a distance of 11 passes (121 < 144) while exactly 12 fails. The negated
        // comparison also rejects NaN.
        if (!(dx * dx + dy * dy + dz * dz < reach * reach)) return true;
    }
    if (info.kind == kLightPoint) {
        if (g->pointCount < kMaxLightsOfAKind) g->point[g->pointCount++] = light;
    } else if (info.kind == kLightSpot || info.kind == kLightSoftSpot) {
        if (g->spotCount < kMaxLightsOfAKind) g->spot[g->spotCount++] = light;
    }
    return true;
}

bool VisitSector(WorldSector* sector, void* raw) {
    Access()->ForEachSectorLight(sector, VisitLocal, raw);
    return true;
}

EngineVector FramePosition(const D3D9LightInfo& info) {
    const EngineMatrix* m = info.frame ? FrameGetWorldMatrix(info.frame) : nullptr;
    return m ? m->position : EngineVector{0.0f, 0.0f, 0.0f};
}

EngineVector FrameAt(const D3D9LightInfo& info) {
    const EngineMatrix* m = info.frame ? FrameGetWorldMatrix(info.frame) : nullptr;
    return m ? m->at : EngineVector{0.0f, 0.0f, 1.0f};
}

// Writes one group header (1 / object-space radius per light) and answers the next register.
float* WriteHeader(float* reg, Light* const* lights, int count) {
    // One register serves up to four lights, so count must not exceed 4. Slots past count stay 0,
    // and a radius of 0 stores 0 instead of dividing by it.
    Put(reg, 0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < count; ++i) {
        float radius = 0.0f;
        ScaleRadiusToObject(Access()->GetLight(lights[i]).radius, &radius);
        reg[i] = radius != 0.0f ? 1.0f / radius : 0.0f;
    }
    return reg + 4;
}

// The registers the key's lights take, from c4: counts of the colour
// registers are walked by ScaleAndUploadLightConstants.
int LightRegisters(const VertexShaderKey& key) {
    // Must agree with the layout WriteLightConstants produces. Each started group of four point or
    // spot lights costs one header: 2 directional, 5 point and 1 spot light take 1 + 4 + (2 + 10)
    // + (1 + 4) = 22 registers.
    const int np = key.PointLights(), ns = key.SpotLights();
    return 1 + 2 * key.DirectionalLights() + ((np + 3) / 4 + 2 * np) + ((ns + 3) / 4 + 4 * ns);
}

}  // namespace

// ---- World-matrix cache ----

void SetCurrentWorldMatrix(const EngineMatrix* matrix) {
    g_world.hasMatrix = matrix != nullptr;
    if (matrix) {
        // The matrix is copied, so a later change to the caller's matrix takes effect only after
        // another call.
        g_world.matrix = *matrix;
        g_world.d3d = ToD3D(*matrix);
    }
    g_world.inverseReady = false;
    g_world.normalReady = false;
}

// Needed after a change of the view or projection transform; until then the old product is reused.
void ForgetViewProjection() {
    g_world.viewProjectionReady = false;
}

void GetWorldViewProjectionTransposed(D3DMATRIX* out) {
    if (!g_world.viewProjectionReady) {
        D3DMATRIX view, projection;
        GetCachedDeviceTransform(D3DTS_VIEW, &view);
        GetCachedDeviceTransform(D3DTS_PROJECTION, &projection);
        D3DXMatrixMultiply(&g_world.viewProjection, &view, &projection);
        g_world.viewProjectionReady = true;
    }
    if (g_world.hasMatrix) {
        // The transpose puts each column of world * view * projection into one row, so a
        // clip-space component is the dot product of one row with the position.
        D3DXMatrixMultiplyTranspose(out, &g_world.d3d, &g_world.viewProjection);
    } else {
        D3DXMatrixTranspose(out, &g_world.viewProjection);
    }
}

void GetInverseWorldMatrix(D3DMATRIX* out) {
    if (IsIdentityOrAbsent()) {
        D3DXMatrixIdentity(out);
        return;
    }
    *out = ToD3D(Inverse());
}

void TransformPointToObject(const EngineVector& in, EngineVector* out) {
    if (IsIdentityOrAbsent()) {
        *out = in;
        return;
    }
    D3DMATRIX inverse = ToD3D(Inverse());
    D3DXVECTOR3 v{in.x, in.y, in.z}, r;
    // Applies the translation as well. The inverse is affine, so w is 1 and the division by w
    // changes nothing.
    D3DXVec3TransformCoord(&r, &v, &inverse);
    *out = EngineVector{r.x, r.y, r.z};
}

void TransformDirectionToObject(const EngineVector& in, EngineVector* out) {
    if (IsIdentityOrAbsent()) {
        *out = in;
        return;
    }
    D3DMATRIX normal = ToD3D(NormalMatrix());
    D3DXVECTOR3 v{in.x, in.y, in.z}, r;
    D3DXVec3TransformNormal(&r, &v, &normal);
    *out = EngineVector{r.x, r.y, r.z};
}

void ScaleRadiusToObject(float radius, float* out) {
    if (IsIdentityOrAbsent() || IsOrthonormal()) {
        *out = radius;
        return;
    }
    D3DMATRIX inverse = ToD3D(Inverse());
    const D3DXVECTOR3 diagonal{0.57735026f, 0.57735026f, 0.57735026f};
    D3DXVECTOR3 r;
    D3DXVec3TransformNormal(&r, &diagonal, &inverse);
    const float squared = r.x * r.x + r.y * r.y + r.z * r.z;
    float inverseLength = ApproxInvSqrt(squared);
    // The table is there while the vector module is open; otherwise compute it.
    if (inverseLength == 0.0f && squared != 0.0f) inverseLength = 1.0f / std::sqrt(squared);
    *out = radius * inverseLength;
}

// ---- Constants ----

void SpotConeConstants(std::uint8_t kind, float angle, float out[4]) {
    // Yields a scale and an offset for a cosine x: out[0] * x + out[1] is 0 at the cone's edge,
    // where x equals c, and 1 on its axis, where x is 1. For an angle of 60 degrees c is 0.5,
    // which gives 2 and -1, so x = 0.75 results in 0.5.
    const float c = std::cos(angle);
    // A hard-edged spot uses a slope so steep that the value climbs from 0 to 1 within about 0.001
    // of cosine. Very narrow cones share it, because 1 / (1 - c) would pass 1000 and divide by
    // zero at angle 0.
    if (kind == kLightSpot || c >= 0.999f) {
        out[0] = 999.99994f;
        out[1] = -c * 999.99994f;
    } else {
        out[0] = 1.0f / (1.0f - c);
        out[1] = -c * out[0];
    }
    out[2] = 0.5f;
    out[3] = 0.0f;
}

// Writes c4 onwards and answers the position after the last register written. Ambient comes first,
// then a direction and a colour per directional light. Point lights follow in groups of up to
// four, a header and then position and colour for each; spot lights are grouped likewise, with
// position, direction, cone and colour for each.
float* WriteLightConstants(void* object, std::uint8_t kind, float* buffer, VertexShaderKey* key) {
    // Cleared up front because the early returns below skip the calls that set the light counts.
    key->bytes[0] = 0;
    key->bytes[1] = static_cast<std::uint8_t>(key->bytes[1] & 0xF0);
    const D3D9WorldAccess* access = Access();
    SceneWorld* world = CurrentWorld();
    std::uint32_t flags = 0;
    if (access && kind == kInstanceKindAtomic) {
        const D3D9AtomicInfo atomic = access->GetAtomic(static_cast<Atomic*>(object));
        if (atomic.geometry) flags = access->GetGeometry(atomic.geometry).formatFlags;
    } else if (access && world) {
        flags = access->WorldFormatFlags(world);
    }
    // The fourth component is 0 for prelit geometry and 1 otherwise; ambient lights add to the
    // first three only.
    Put(buffer, 0.0f, 0.0f, 0.0f, (flags & kFormatPrelit) ? 0.0f : 1.0f);
    if (!access || !world || !(flags & kFormatLit)) return buffer + 4;

    Gathered g;
    g.ambient = buffer;
    const bool atomic = kind == kInstanceKindAtomic;
    const bool normals = (flags & kFormatNormals) != 0;
    g.mask = atomic ? kLightLightsAtomics : kLightLightsSectors;
    // An atomic without normals receives only the global ambient lights. World sectors are not
    // held to this.
    g.directionalAllowed = !atomic || normals;
    access->ForEachGlobalLight(world, VisitGlobal, &g);
    if (!atomic || normals) {
        EngineInstance* instance = GetEngineInstance();
        // The instance cannot be null here, since CurrentWorld found the world through it. The new
        // number makes the marks left by earlier draws stale.
        g.pass = ++instance->lightPassCounter;
        if (atomic) {
            // An atomic's lights are tested against its bounding sphere; a sector takes the lights
            // listed for it without a distance test.
            g.distanceTest = true;
            g.sphere = access->AtomicWorldBoundingSphere(static_cast<Atomic*>(object));
            access->ForEachAtomicSector(static_cast<Atomic*>(object), VisitSector, &g);
        } else {
            g.mask = kLightLightsSectors;
            access->ForEachSectorLight(static_cast<WorldSector*>(object), VisitLocal, &g);
        }
    }
    if (g.directionalCount + g.pointCount + g.spotCount == 0) return buffer + 4;

    float* reg = buffer + 4;
    for (int i = 0; i < g.directionalCount; ++i) {
        const D3D9LightInfo info = access->GetLight(g.directional[i]);
        EngineVector direction;
        TransformDirectionToObject(FrameAt(info), &direction);
        Put(reg, direction.x, direction.y, direction.z, 0.0f);
        Put(reg + 4, info.red, info.green, info.blue, 0.0f);
        reg += 8;
    }
    key->SetDirectionalLights(g.directionalCount);
    // Six point lights form groups of 4 and 2: (1 + 8) + (1 + 4) = 14 registers, the same number
    // LightRegisters counts.
    for (int first = 0; first < g.pointCount; first += 4) {
        const int count = g.pointCount - first < 4 ? g.pointCount - first : 4;
        reg = WriteHeader(reg, g.point + first, count);
        for (int i = 0; i < count; ++i) {
            const D3D9LightInfo info = access->GetLight(g.point[first + i]);
            EngineVector position;
            TransformPointToObject(FramePosition(info), &position);
            Put(reg, position.x, position.y, position.z, 0.0f);
            Put(reg + 4, info.red, info.green, info.blue, 0.0f);
            reg += 8;
        }
    }
    key->SetPointLights(g.pointCount);
    for (int first = 0; first < g.spotCount; first += 4) {
        const int count = g.spotCount - first < 4 ? g.spotCount - first : 4;
        reg = WriteHeader(reg, g.spot + first, count);
        for (int i = 0; i < count; ++i) {
            Light* light = g.spot[first + i];
            const D3D9LightInfo info = access->GetLight(light);
            EngineVector position, direction;
            TransformPointToObject(FramePosition(info), &position);
            TransformDirectionToObject(FrameAt(info), &direction);
            Put(reg, position.x, position.y, position.z, 0.0f);
            Put(reg + 4, direction.x, direction.y, direction.z, 0.0f);
            SpotConeConstants(info.kind, access->LightConeAngle(light), reg + 8);
            Put(reg + 12, info.red, info.green, info.blue, 0.0f);
            reg += 16;
        }
    }
    key->SetSpotLights(g.spotCount);
    return reg;
}

void ScaleAndUploadLightConstants(float* buffer, const VertexShaderKey& key, float ambient, float diffuse) {
    // The scaling works in place, so a second call on the same buffer would multiply the colours
    // again. The fourth component of c4 is left alone.
    for (int c = 0; c < 3; ++c) buffer[c] *= ambient;
    auto scale = [diffuse](float* colour) {
        for (int c = 0; c < 3; ++c) colour[c] *= diffuse;
    };
    float* reg = buffer + 4;
    for (int i = 0; i < key.DirectionalLights(); ++i, reg += 8) scale(reg + 4);
    for (int i = 0; i < key.PointLights(); ++i, reg += 8) {
        // Steps over the header before lights 0, 4, 8 and 12; without this the walk would scale
        // radii and positions instead of colours.
        if (i % 4 == 0) reg += 4;
        scale(reg + 4);
    }
    for (int i = 0; i < key.SpotLights(); ++i, reg += 16) {
        if (i % 4 == 0) reg += 4;
        scale(reg + 12);
    }
    // The register count comes from the key, so it must be the key that was filled together with
    // this buffer.
    if (IDirect3DDevice9* device = Device())
        device->SetVertexShaderConstantF(4, buffer, static_cast<UINT>(LightRegisters(key)));
}

void UploadMaterialColour(std::uint32_t colour, const VertexShaderRegisters& registers) {
    IDirect3DDevice9* device = Device();
    // 0xFF marks a shader that has no register for the material colour.
    if (!device || registers.materialColour == 0xFF) return;
    float value[4];
    // The lowest byte goes to the first component: 0x80FF0040 becomes about 0.25, 0, 1 and 0.5.
    for (int c = 0; c < 4; ++c) value[c] = static_cast<float>((colour >> (8 * c)) & 0xFFu) / 255.0f;
    device->SetVertexShaderConstantF(registers.materialColour, value, 1);
}

bool FogConstants(const VertexShaderKey& key, float out[4]) {
    // False means there is nothing to upload. Some false paths have already written to out, so
    // callers must go by the result.
    if (GetVertexShaderTarget().wFog || key.Fog() == 0) return false;
    Put(out, 0.0f, 0.0f, 0.0f, 1.0f);
    if (key.Fog() == 1) {
        float start = 0.0f, far = 0.0f;
        if (!GetD3D9CameraFog(&start, &far) || far == start) return false;
        // Makes out[0] * d + out[1] equal (far - d) / (far - start): with start 10 and far 110 the
        // values are -0.01 and 1.1, so a distance of 60 gives 0.5. Equal distances were turned
        // away above, as they would divide by zero.
        out[0] = -1.0f / (far - start);
        out[1] = far / (far - start);
    } else {
        // The render state carries the density as the bit pattern of a float, hence the memcpy
        // below; the initial bits are those of 1.0f.
        DWORD bits = 0x3F800000u;
        GetCachedDeviceRenderState(D3DRS_FOGDENSITY, &bits);
        float density;
        std::memcpy(&density, &bits, sizeof(density));
        // The factor is 1 / ln 2, so that e^(-density * d) can be computed as the power of two
        // 2^(-out[0] * d).
        out[0] = density * 1.442695f;
    }
    return true;
}

void UploadFogConstants(const VertexShaderKey& key, const VertexShaderRegisters& registers) {
    IDirect3DDevice9* device = Device();
    float value[4];
    // The order matters: value is filled only by FogConstants, and the upload is reached only when
    // that returned true.
    if (!device || registers.fog == 0xFF || !FogConstants(key, value)) return;
    device->SetVertexShaderConstantF(registers.fog, value, 1);
}

void DrawMeshWithVertexShader(D3D9InstanceData* data, D3D9InstanceMesh* mesh) {
    // With no pixel shader bound, the fixed-function texture stages shade the pixels, which is why
    // stage 0 is set up here for each mesh.
    SetPixelShaderCached(nullptr);
    const D3D9WorldAccess* access = Access();
    const D3D9MaterialInfo material =
        access && mesh->material ? access->GetMaterial(mesh->material) : D3D9MaterialInfo{};
    if (material.texture) {
        BindTextureToStage(material.texture->raster, material.texture->filterAddressing, 0);
        QueueDeviceTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        QueueDeviceTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        QueueDeviceTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        QueueDeviceTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        QueueDeviceTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    } else {
        // Without a texture both operations pass the diffuse value through. The first arguments
        // keep their old settings, since SELECTARG2 does not read them.
        BindTextureToStage(nullptr, 0, 0);
        QueueDeviceTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        QueueDeviceTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        QueueDeviceTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    }
    QueueDeviceTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    SetVertexShaderCached(mesh->vertexShader);
    // The stage states above are only queued; drawing before this flush would use the previous
    // ones.
    FlushDeviceStateChanges();
    DrawInstancedMesh(data, *mesh);
}

}  // namespace varnok::engine
