// The effects render callback: per mesh, the passes its material's effect
// kind needs on the device's texture stages (or pixel programs), falling
// back to blended extra passes where the device cannot combine in one.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_vertex_encode.h"
#include "engine3d/core/d3d9_world_access.h"
#include "engine3d/core/d3d9_world_nodes.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"
#include "engine3d/world/material_effects_bump_pass.h"
#include "engine3d/world/material_effects_internal.h"
#include "engine3d/world/material_effects_render.h"
#include "engine3d/world/material_effects_state.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/scene_world.h"

namespace varnok::engine {

namespace {

// Draws the meshes of an instanced object with the passes their material effects call for.
// RenderMaterialEffectMeshes sets streams, indices and declaration once, then wraps each mesh in a
// Pass for the plain, environment, dual or bump routine. These share the cached device state:
// stage, blend and render states are queued first and flushed right before a draw call, so a state
// queued after the draw misses it. Blended extra passes read the states they change and put them
// back, and ResetStages returns the texture stages to the plain layout for the next mesh.
// Capability flags are shared too, and a failed device check changes them for later draws.
void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    QueueDeviceTextureStageState(stage, type, value);
}

// Argument 0 is left alone here; the multiply-add cases, which read it, set it themselves.
void StageOp(DWORD stage, DWORD colourOp, DWORD colour1, DWORD colour2, DWORD alphaOp, DWORD alpha1,
             DWORD alpha2) {
    Stage(stage, D3DTSS_COLOROP, colourOp);
    Stage(stage, D3DTSS_COLORARG1, colour1);
    Stage(stage, D3DTSS_COLORARG2, colour2);
    Stage(stage, D3DTSS_ALPHAOP, alphaOp);
    Stage(stage, D3DTSS_ALPHAARG1, alpha1);
    Stage(stage, D3DTSS_ALPHAARG2, alpha2);
}

// A disabled colour operation ends the chain, so the stages above this one have no effect either.
void DisableStage(DWORD stage) {
    Stage(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Stage(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Stages 1 and up back to what the plain drawing expects: off, set n, no transform.
void ResetStages() {
    // Stage 2 is the highest one used here. Generated coordinates or a transform left on would
    // reach a later mesh that uses the stage.
    for (DWORD s = 1; s < 3; ++s) {
        DisableStage(s);
        Stage(s, D3DTSS_TEXCOORDINDEX, s);
        Stage(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        BindTextureToStage(nullptr, 0, s);
    }
    // Stage 0 keeps its texture and operations, as each pass sets those again; only the coordinate
    // source and the transform go back.
    Stage(0, D3DTSS_TEXCOORDINDEX, 0);
    Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

bool HasAlpha(const EngineTexture* texture) {
    return texture && texture->raster && TextureRasterHasAlpha(texture->raster);
}

// Compares, exactly, just the six values SetUvTransform uses; a null matrix counts as identity.
bool IsIdentity(const EngineMatrix* m) {
    return !m || (m->right.x == 1 && m->right.y == 0 && m->up.x == 0 && m->up.y == 1 && m->position.x == 0 &&
                  m->position.y == 0);
}

// Rows for row vectors: the fourth column becomes 0, 0, 0, 1, and r3 is the translation.
D3DMATRIX Rows(float r0x, float r0y, float r0z, float r1x, float r1y, float r1z, float r2x, float r2y,
               float r2z, float r3x, float r3y, float r3z) {
    D3DMATRIX m{};
    const float rows[4][3] = {{r0x, r0y, r0z}, {r1x, r1y, r1z}, {r2x, r2y, r2z}, {r3x, r3y, r3z}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) m.m[r][c] = rows[r][c];
    }
    m.m[3][3] = 1.0f;
    return m;
}

// A 2D transform of set coordinates: u' = u r.x + v a.x + p.x, v' = u r.y + v a.y + p.y.
void SetUvTransform(DWORD stage, const EngineMatrix* matrix) {
    D3DMATRIX m{};
    m.m[0][0] = matrix->right.x;
    m.m[0][1] = matrix->right.y;
    m.m[1][0] = matrix->up.x;
    m.m[1][1] = matrix->up.y;
    // The translation goes in the third row, since a two-component coordinate enters the transform
    // as (u, v, 1). With a scale of 2 and a shift of 0.25, u = 0.5 becomes 1.25.
    m.m[2][0] = matrix->position.x;
    m.m[2][1] = matrix->position.y;
    SetDeviceTransformCached(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &m);
    Stage(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
}

// What the passes need to know of one mesh, built afresh for each and owning nothing. When
// textured is set, material->texture is not null, and BindBase follows that pointer without
// another check.
struct Pass {
    const D3D9WorldAccess* access;
    D3D9InstanceData* data;
    const D3D9InstanceMesh* mesh;
    const Material* material;
    std::uint32_t flags;
    bool textured;     // coordinates and a base texture
    bool vertexAlpha;  // the mesh's colours or the material's alpha
};

void Draw(const Pass& p) {
    SetVertexShaderCached(p.mesh->vertexShader);
    // Sends what was queued so far to the device; it has to stand between the last state change
    // and the draw.
    FlushDeviceStateChanges();
    DrawInstancedMesh(p.data, *p.mesh);
}

void BindBase(const Pass& p, DWORD stage) {
    const EngineTexture* base = p.material->texture;
    // An untextured mesh binds null, so the texture of an earlier mesh does not stay on the stage.
    BindTextureToStage(p.textured ? base->raster : nullptr, p.textured ? base->filterAddressing : 0, stage);
}

// Stage 0 of the plain pass: texture x diffuse, or diffuse alone.
void BaseStage(const Pass& p) {
    BindBase(p, 0);
    if (p.textured) {
        StageOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
                D3DTA_DIFFUSE);
    } else {
        // Selecting argument 2 takes the diffuse colour as it is; the texture argument is just a
        // filler.
        StageOp(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
                D3DTA_DIFFUSE);
    }
}

void PlainPass(const Pass& p, const EngineMatrix* baseMatrix) {
    BaseStage(p);
    DisableStage(1);
    // An identity matrix is skipped, which leaves the stage's transform off.
    if (p.textured && baseMatrix && !IsIdentity(baseMatrix)) SetUvTransform(0, baseMatrix);
    SetPixelShaderCached(nullptr);
    Draw(p);
    // Switched off straight after the draw, or the next mesh's coordinates would be transformed as
    // well.
    Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

// Null without a current camera or without a frame on it; EnvStage then uses a fixed matrix.
EngineMatrix* CameraWorld() {
    EngineCamera* camera = GetD3D9CurrentCamera();
    return camera && camera->object.frame ? FrameGetWorldMatrix(camera->object.frame) : nullptr;
}

// Environment coordinates on a stage: reflection vectors into a cube map, or
// camera-space normals scaled into the sphere map (relative to the slot's
// frame when it has one).
void EnvStage(DWORD stage, const EnvEffect& env) {
    EngineRaster* raster = env.texture->raster;
    BindTextureToStage(raster, env.texture->filterAddressing, stage);
    const EngineMatrix* camera = CameraWorld();
    if (raster && RasterIsCubeMap(raster)) {
        // The high bits choose the generated vector and the low bits name a coordinate set, hence
        // the stage number joined on.
        Stage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | stage);
        D3DMATRIX m = Rows(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
        if (camera) {
            // The camera's axes as rows turn the camera-space reflection vector into world space,
            // so the cube map stays fixed to the world while the camera turns. The right row is
            // negated, which treats camera-space x as running against the camera's right axis. A
            // direction needs no translation.
            m = Rows(-camera->right.x, -camera->right.y, -camera->right.z, camera->up.x, camera->up.y,
                     camera->up.z, camera->at.x, camera->at.y, camera->at.z, 0, 0, 0);
        }
        SetDeviceTransformCached(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &m);
        // A cube map is looked up with a three-component direction.
        Stage(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        return;
    }
    Stage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL | stage);
    // Maps normal components from -1..1 to 0..1 with v turned over: a normal facing along z lands
    // on the centre (0.5, 0.5), and y = 1 gives v = 0. Generated normals have three components
    // followed by 1, so here the shift belongs in the fourth row, unlike in SetUvTransform.
    D3DMATRIX m = Rows(0.5f, 0, 0, 0, -0.5f, 0, 0, 0, 1, 0.5f, 0.5f, 0);
    if (env.frame && camera) {
        EngineMatrix inverse{};
        EngineMatrix relative{};
        // The camera taken relative to the slot's frame, so turning that frame moves the map over
        // the surface.
        MatrixInvert(&inverse, FrameGetWorldMatrix(env.frame));
        MatrixMultiply(&relative, &inverse, camera);
        const EngineVector r{-relative.right.x, -relative.right.y, -relative.right.z};
        const EngineVector u = relative.up;
        const EngineVector a = relative.at;
        // (M without translation) x S.
        auto row = [](const EngineVector& v) { return EngineVector{v.x * 0.5f, v.y * -0.5f, v.z}; };
        const EngineVector r0 = row(r), r1 = row(u), r2 = row(a);
        // The same halving and shift as above, applied after the turn; the relative translation is
        // not used.
        m = Rows(r0.x, r0.y, r0.z, r1.x, r1.y, r1.z, r2.x, r2.y, r2.z, 0.5f, 0.5f, 0);
    }
    SetDeviceTransformCached(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &m);
    Stage(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
}

std::uint8_t CoefficientByte(float coefficient) {
    // Rounds to the nearest step and clamps to 0..255: 0.5 gives 127.5 and so 128, while 0.001
    // gives 0, which the callers treat as no environment at all.
    const float scaled = std::round(coefficient * 255.0f);
    return static_cast<std::uint8_t>(scaled < 0 ? 0 : (scaled > 255 ? 255 : scaled));
}

bool ValidateOnePass() {
    IDirect3DDevice9* device = d3d9::State().device;
    DWORD passes = 0;
    // The device judges the state it has now, so the queued stages must reach it before the
    // question is asked.
    FlushDeviceStateChanges();
    // A missing device, an error or a need for more than one pass all count as no.
    return device && device->ValidateDevice(&passes) == D3D_OK && passes == 1;
}

void SetConstantK(float k) {
    IDirect3DDevice9* device = d3d9::State().device;
    const float c[4] = {k, k, k, k};
    // Register 0 gets the coefficient in all four components. This goes straight to the device,
    // not through the queue.
    if (device) device->SetPixelShaderConstantF(0, c, 1);
}

// The additive environment pass: environment x k added over what is drawn.
void DrawEnvAdditivePass(const Pass& p, const EnvEffect& env) {
    const std::uint8_t k = CoefficientByte(env.coefficient);
    DWORD source = D3DBLEND_ONE, destination = D3DBLEND_ZERO, zWrite = TRUE, lighting = TRUE, fog = FALSE,
          fogColour = 0, factor = 0xFFFFFFFF;
    // Read before the first change below, so the end of the pass can put the caller's values back.
    GetCachedDeviceRenderState(D3DRS_SRCBLEND, &source);
    GetCachedDeviceRenderState(D3DRS_DESTBLEND, &destination);
    GetCachedDeviceRenderState(D3DRS_ZWRITEENABLE, &zWrite);
    GetCachedDeviceRenderState(D3DRS_LIGHTING, &lighting);
    GetCachedDeviceRenderState(D3DRS_FOGENABLE, &fog);
    GetCachedDeviceRenderState(D3DRS_FOGCOLOR, &fogColour);
    GetCachedDeviceRenderState(D3DRS_TEXTUREFACTOR, &factor);
    const bool vertexAlpha = IsVertexAlphaEnabled();
    SetPixelShaderCached(nullptr);
    DisableStage(1);
    EnvStage(0, env);
    if (k == 255) {
        StageOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
                D3DTA_DIFFUSE);
    } else {
        // The multiplication copies the byte into all four channels: k = 128 gives 0x80808080. At
        // k = 255 no factor is needed and the texture is taken alone.
        QueueDeviceRenderState(D3DRS_TEXTUREFACTOR, 0x01010101u * k);
        StageOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
                D3DTA_DIFFUSE);
    }
    SetVertexAlphaEnabled(true);
    // The result is environment x its own alpha, added to the picture; a map's alpha so weakens
    // its reflection texel by texel.
    SetBlendSourceFactor(D3DBLEND_SRCALPHA);
    SetBlendDestFactor(D3DBLEND_ONE);
    // Neither stage setup above reads the diffuse colour, so lighting would add nothing to this
    // pass.
    QueueDeviceRenderState(D3DRS_LIGHTING, FALSE);
    QueueDeviceRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // Fog must not brighten what the addition lays over it.
    if (fog) QueueDeviceRenderState(D3DRS_FOGCOLOR, 0);
    Draw(p);
    SetBlendSourceFactor(source);
    SetBlendDestFactor(destination);
    SetVertexAlphaEnabled(vertexAlpha);
    QueueDeviceRenderState(D3DRS_LIGHTING, lighting);
    QueueDeviceRenderState(D3DRS_ZWRITEENABLE, zWrite);
    // Written back whether or not fog was on; without fog this is the value read above.
    QueueDeviceRenderState(D3DRS_FOGCOLOR, fogColour);
    QueueDeviceRenderState(D3DRS_TEXTUREFACTOR, factor);
    ResetStages();
}

// Slot 0 belongs to the pure environment effect, where this routine also draws the surface. Slot 1
// is the environment of a bumped material, which comes after BumpPass and is only added.
void EnvPass(const Pass& p, const MaterialEffectData& data, int slotIndex) {
    const EnvEffect& env = data.slots[slotIndex].env;
    const std::uint8_t k = CoefficientByte(env.coefficient);
    if (k == 0 || !env.texture) {
        // With nothing to add, the surface itself must still be drawn, but just in the slot 0
        // case.
        if (slotIndex == 0) PlainPass(p, nullptr);
        return;
    }
    if (slotIndex == 1) {
        DrawEnvAdditivePass(p, env);
        return;
    }
    MaterialEffectCaps& caps = MaterialEffectDeviceCaps();
    const EngineTexture* base = p.textured ? p.material->texture : nullptr;
    // In one pass the environment is part of the colour that is then blended by the surface's
    // alpha, so a translucent surface dims its reflection. That is accepted when the slot asks for
    // it, and makes no difference when vertices, material and base texture are all opaque. Other
    // surfaces get the reflection added in a pass of its own.
    const bool singlePass = env.useFrameBufferAlpha || (!p.vertexAlpha && (!base || !HasAlpha(base)));
    if (singlePass) {
        // The stage setups further down do not weigh the environment by its alpha, so a map with
        // alpha needs a pixel program here. Without one it falls through to the two passes at the
        // end.
        if (HasAlpha(env.texture) && MaterialEffectsHavePixelShaders()) {
            // The program gets the coefficient itself, not the rounded byte.
            SetConstantK(env.coefficient);
            if (base) {
                BindBase(p, 0);
                Stage(0, D3DTSS_TEXCOORDINDEX, 0);
                EnvStage(1, env);
                SetPixelShaderCached(MaterialEffectShader(EffectShader::kEnvOverBase));
            } else {
                EnvStage(0, env);
                SetPixelShaderCached(MaterialEffectShader(EffectShader::kEnvAlone));
            }
            Draw(p);
            SetPixelShaderCached(nullptr);
            ResetStages();
            return;
        }
        // A plain add over a base needs the device's consent: either it has been given, or it is
        // still to be asked for below. Without a base a single stage does the work and no check is
        // made.
        const bool addAllowed = !base || caps.envAddValidated || caps.validateEnvAdd;
        // Adding can only bring in the full environment. With k = 128, a device without
        // multiply-add skips this block and draws two passes.
        if (!HasAlpha(env.texture) && (caps.multiplyAdd || (k == 255 && addAllowed))) {
            SetPixelShaderCached(nullptr);
            if (k == 255 && !base) {
                EnvStage(0, env);
                // Environment plus diffuse in one stage; the alpha stays that of the diffuse
                // colour.
                StageOp(0, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
                        D3DTA_DIFFUSE);
                Draw(p);
                ResetStages();
                return;
            }
            bool ok = true;
            BaseStage(p);
            EnvStage(1, env);
            if (k == 255) {
                StageOp(1, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
                        D3DTA_CURRENT);
                if (caps.validateEnvAdd) {
                    // The question is put once, at the first mesh that gets here with its stages
                    // set up, and the answer is kept in the shared flags for later draws.
                    caps.validateEnvAdd = false;
                    caps.envAddValidated = ValidateOnePass();
                    // When the add is refused, multiply-add can still take over; without it, ok
                    // stops the draw and the two-pass way follows.
                    ok = caps.envAddValidated || caps.multiplyAdd;
                }
            }
            // Also entered with k = 255 after a refused add. The factor is then 0xFFFFFFFF, so
            // multiply-add gives the same sum as the add would have.
            if (k < 255 || (!caps.envAddValidated && caps.multiplyAdd)) {
                DWORD factor = 0xFFFFFFFF;
                GetCachedDeviceRenderState(D3DRS_TEXTUREFACTOR, &factor);
                QueueDeviceRenderState(D3DRS_TEXTUREFACTOR, 0x01010101u * k);
                // Argument 0 plus argument 1 x argument 2: the lit base plus environment x k.
                Stage(1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
                Stage(1, D3DTSS_COLORARG0, D3DTA_CURRENT);
                Stage(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
                Stage(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
                // The surface's alpha passes through unchanged, as the blend that follows depends
                // on it.
                Stage(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
                Stage(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
                if (ok) Draw(p);
                QueueDeviceRenderState(D3DRS_TEXTUREFACTOR, factor);
                ResetStages();
                if (ok) return;
            } else if (ok) {
                Draw(p);
                ResetStages();
                return;
            }
            // Reached when the device refused the add and has no multiply-add; the half-built
            // stages are cleared before the passes below set their own.
            ResetStages();
        }
    }
    // The surface goes first, because the second pass adds to the colours already there.
    PlainPass(p, nullptr);
    DrawEnvAdditivePass(p, env);
}

// Sets stage 1 (and 2) for one of the dual blends the stages combine in one
// pass; false when this device and these textures need two passes.
bool DualSinglePass(const Pass& p, const DualEffect& dual, DWORD dualSet) {
    MaterialEffectCaps& caps = MaterialEffectDeviceCaps();
    if (!caps.multiTexture) return false;
    // Both are Direct3D blend factors, handed on as such by DualPass. With X the second texture:
    // 9/1 and 1/3 multiply the base by X, 9/3 doubles that product, 5/6 mixes by X's alpha, 2/2
    // adds, and 1/5 multiplies the base by X's alpha.
    const std::int32_t s = dual.sourceBlend;
    const std::int32_t d = dual.destinationBlend;
    const bool base = p.textured;
    const std::uint32_t stages = caps.maxBlendStages;
    const bool known = (s == 9 && d == 1) || (s == 1 && d == 3) || (s == 5 && d == 6) || (s == 9 && d == 3) ||
                       (s == 2 && d == 2) || (s == 1 && d == 5);
    if (!known) return false;
    // The diffuse colour may only be applied after the mix, which takes a third stage when there
    // is a base.
    if (s == 5 && d == 6 && base && stages < 3) return false;
    if (s == 9 && d == 3 && !caps.modulate2x) return false;
    // Base x diffuse + X x diffuse in two stages needs multiply-add. Without a base, a modulate
    // and an add do the same.
    if (s == 2 && d == 2 && base && !caps.multiplyAdd) return false;
    const EngineTexture* x = dual.texture;
    // With three stages the two textures are combined first and the diffuse colour comes last, in
    // stage 2. Otherwise stage 0 applies it to the base.
    const bool threeStage =
        base && ((s == 5 && d == 6) || (stages == 3 && ((s == 9 && d == 1) || (s == 1 && d == 3) ||
                                                        (s == 9 && d == 3) || (s == 1 && d == 5))));
    DWORD op = D3DTOP_MODULATE;
    if (s == 9 && d == 3) op = D3DTOP_MODULATE2X;
    if (s == 5 && d == 6) op = D3DTOP_BLENDTEXTUREALPHA;
    if (base) {
        BindBase(p, 0);
        // The earlier refusals return before a stage is touched, so the two-pass way finds them as
        // they were.
        BindTextureToStage(x->raster, x->filterAddressing, 1);
        Stage(1, D3DTSS_TEXCOORDINDEX, dualSet);
        if (threeStage) {
            StageOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
                    D3DTA_DIFFUSE);
        } else {
            StageOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
                    D3DTA_DIFFUSE);
        }
        DWORD colour1 = D3DTA_TEXTURE;
        // Copies X's alpha into all colour channels, so the base is scaled by a single grey value.
        if (s == 1 && d == 5) colour1 = D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE;
        if (s == 2 && d == 2) {
            // base x diffuse + X x diffuse
            Stage(1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
            Stage(1, D3DTSS_COLORARG0, D3DTA_CURRENT);
            Stage(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            Stage(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        } else {
            Stage(1, D3DTSS_COLOROP, op);
            Stage(1, D3DTSS_COLORARG1, colour1);
            Stage(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        }
        if (s == 5 && d == 6) {
            // Alpha is mixed like the colour: with X's alpha at 0.25, X at 0.4 and the base at
            // 0.8, a colour channel becomes 0.25 x 0.4 + 0.75 x 0.8 = 0.7.
            Stage(1, D3DTSS_ALPHAOP, D3DTOP_BLENDTEXTUREALPHA);
            Stage(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            Stage(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        } else {
            // In the other blends X does not change the alpha, which stays that of the base stage.
            Stage(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
            Stage(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        }
        if (threeStage) {
            StageOp(2, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_CURRENT,
                    D3DTA_DIFFUSE);
        }
    } else {
        // X takes stage 0; white stands for the missing base.
        BindTextureToStage(x->raster, x->filterAddressing, 0);
        // X keeps its own coordinate set even though it has moved down to stage 0.
        Stage(0, D3DTSS_TEXCOORDINDEX, dualSet);
        DWORD colourOp = D3DTOP_MODULATE, colour1 = D3DTA_TEXTURE;
        if (s == 1 && d == 5) colour1 = D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE;
        if (s == 9 && d == 3) colourOp = D3DTOP_MODULATE2X;
        if (s == 5 && d == 6) {
            // lerp(X.a, X, white) via the texture factor, then x diffuse on stage 1
            QueueDeviceRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
            StageOp(0, D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG2,
                    D3DTA_TEXTURE, D3DTA_DIFFUSE);
            StageOp(1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_CURRENT,
                    D3DTA_DIFFUSE);
        } else if (s == 2 && d == 2) {
            // X x diffuse + diffuse
            StageOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
                    D3DTA_DIFFUSE);
            StageOp(1, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_CURRENT,
                    D3DTA_DIFFUSE);
        } else {
            // White times X is X, so the multiplying blends shrink to X, or its alpha, times the
            // diffuse colour.
            StageOp(0, colourOp, colour1, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        }
    }
    // Asked once, when the stages for the doubled product are set up for the first time. A refusal
    // clears modulate2x, so later meshes with this blend are turned away near the top.
    if (s == 9 && d == 3 && caps.validateDualModulate2x) {
        caps.validateDualModulate2x = false;
        if (!ValidateOnePass()) {
            caps.modulate2x = false;
            ResetStages();
            return false;
        }
    }
    return true;
}

void DualPass(const Pass& p, const MaterialEffectData& data, bool withTransforms) {
    // With transforms, slot 0 holds the two matrices and the second texture moves to slot 1;
    // without them it is in slot 0.
    const MaterialEffectSlot* dualSlot = &data.slots[withTransforms ? 1 : 0];
    const DualEffect& dual = dualSlot->dual;
    const EngineMatrix* baseMatrix = withTransforms ? data.slots[0].transform.baseMatrix : nullptr;
    const EngineMatrix* dualMatrix = withTransforms ? data.slots[0].transform.dualMatrix : nullptr;
    // Without a second texture there is nothing to blend, but the base matrix still applies.
    if (!dual.texture) {
        PlainPass(p, baseMatrix);
        return;
    }
    // Geometry with a single coordinate set uses that one for both textures.
    const DWORD dualSet = (p.flags & kFormatTwoTextureSets) ? 1 : 0;
    SetPixelShaderCached(nullptr);
    if (DualSinglePass(p, dual, dualSet)) {
        // Must agree with DualSinglePass, which puts the second texture on stage 0 when there is
        // no base; its matrix has to go to the same stage.
        const DWORD dualStage = p.textured ? 1 : 0;
        if (p.textured && baseMatrix && !IsIdentity(baseMatrix)) SetUvTransform(0, baseMatrix);
        if (dualMatrix && !IsIdentity(dualMatrix)) SetUvTransform(dualStage, dualMatrix);
        Draw(p);
        ResetStages();
        // The mix without a base uses the texture factor; opaque white is set here after each
        // single-pass draw, whatever the blend.
        QueueDeviceRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
        return;
    }
    // The base goes down first, since the blend below combines X with what is in the frame buffer.
    // Its transform is off again afterwards, so stage 0 is free for X and its matrix.
    PlainPass(p, baseMatrix);
    // X over the base with the blend the slot names.
    DWORD source = D3DBLEND_ONE, destination = D3DBLEND_ZERO, zWrite = TRUE, fog = FALSE, fogColour = 0,
          alphaTest = FALSE;
    // Taken after the base pass and before the changes below, for the restore at the end.
    GetCachedDeviceRenderState(D3DRS_SRCBLEND, &source);
    GetCachedDeviceRenderState(D3DRS_DESTBLEND, &destination);
    GetCachedDeviceRenderState(D3DRS_ZWRITEENABLE, &zWrite);
    GetCachedDeviceRenderState(D3DRS_FOGENABLE, &fog);
    GetCachedDeviceRenderState(D3DRS_FOGCOLOR, &fogColour);
    GetCachedDeviceRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
    const bool vertexAlpha = IsVertexAlphaEnabled();
    const std::int32_t s = dual.sourceBlend;
    const std::int32_t d = dual.destinationBlend;
    BindTextureToStage(dual.texture->raster, dual.texture->filterAddressing, 0);
    Stage(0, D3DTSS_TEXCOORDINDEX, dualSet);
    StageOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    DisableStage(1);
    if (dualMatrix && !IsIdentity(dualMatrix)) SetUvTransform(0, dualMatrix);
    SetVertexAlphaEnabled(true);
    if ((s == 9 && d == 1) || (s == 1 && d == 3) || (s == 9 && d == 3)) {
        // These blends use X's colour and not its alpha. An alpha test could drop texels of low
        // alpha and leave the base there without its product.
        QueueDeviceRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    }
    SetBlendSourceFactor(static_cast<DWORD>(s));
    SetBlendDestFactor(static_cast<DWORD>(d));
    QueueDeviceRenderState(D3DRS_ZWRITEENABLE, FALSE);
    if (fog && d == 2) {
        // When adding, full fog must add nothing, so it turns to black; the base pass has already
        // brought in the real fog colour.
        QueueDeviceRenderState(D3DRS_FOGCOLOR, 0);
    } else if (fog && (s == 9 || d == 3)) {
        // When multiplying, full fog must turn X into white: with 9/1 or 1/3 the fogged base then
        // stays as it is.
        QueueDeviceRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFFu);
    }
    Draw(p);
    QueueDeviceRenderState(D3DRS_ZWRITEENABLE, zWrite);
    QueueDeviceRenderState(D3DRS_FOGCOLOR, fogColour);
    QueueDeviceRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
    SetBlendSourceFactor(source);
    SetBlendDestFactor(destination);
    SetVertexAlphaEnabled(vertexAlpha);
    ResetStages();
}

// The vertex data and mesh of the object the pass draws.
bool BumpSourceOf(void* object, std::uint8_t kind, std::uint32_t meshIndex, BumpSource* source,
                  const Mesh** mesh, bool* strip, EngineMatrix* objectToWorld) {
    MeshHeader* header = nullptr;
    *objectToWorld = EngineMatrix{};
    // Identity for an atomic without a frame, and for a world sector, whose positions need no
    // object matrix.
    objectToWorld->right.x = objectToWorld->up.y = objectToWorld->at.z = 1.0f;
    if (kind == kInstanceKindAtomic) {
        auto* atomic = static_cast<Atomic*>(object);
        Geometry* geometry = atomic->geometry;
        // Only the first morph target is read below, so there must be one.
        if (!geometry || !geometry->morphTargets) return false;
        header = geometry->mesh;
        *source = BumpSource{geometry->vertexCount,
                             geometry->morphTargets[0].positions,
                             geometry->morphTargets[0].normals,
                             geometry->preLitColours,
                             geometry->texCoords[0],
                             nullptr};
        if (atomic->object.frame) *objectToWorld = *FrameGetWorldMatrix(atomic->object.frame);
    } else {
        auto* sector = static_cast<WorldSector*>(object);
        header = sector->mesh;
        *source = BumpSource{sector->vertexCount,   sector->positions,    sector->normals,
                             sector->preLitColours, sector->texCoords[0], nullptr};
    }
    // The index comes from the instanced meshes, so this relies on the header listing its meshes
    // in the same order.
    if (!header || meshIndex >= header->meshCount) return false;
    *mesh = &MeshHeaderMeshes(header)[meshIndex];
    *strip = (header->kindFlags & kMeshTriStrip) != 0;
    return true;
}

// The tangents of the object's instanced vertices when its declaration
// carries them (one per vertex, in the object's vertex order); empty otherwise.
std::vector<EngineVector> DeclaredTangents(D3D9InstanceData* data, std::int32_t vertexCount) {
    std::vector<EngineVector> tangents;
    D3DVERTEXELEMENT9 elements[16];
    UINT count = 16;
    // The first call asks just for the number of elements. More than 16 would overrun the array,
    // so such a declaration counts as having no tangents.
    if (!data || !data->declaration || vertexCount <= 0 ||
        data->declaration->GetDeclaration(nullptr, &count) != D3D_OK || count > 16 ||
        data->declaration->GetDeclaration(elements, &count) != D3D_OK) {
        return tangents;
    }
    // Stream 0xFF marks the end element of a declaration.
    for (UINT i = 0; i < count && elements[i].Stream != 0xFF; ++i) {
        const D3DVERTEXELEMENT9& e = elements[i];
        if (e.Usage != D3DDECLUSAGE_TANGENT || e.Stream > 1) continue;
        const D3D9VertexStream& stream = data->streams[e.Stream];
        // A buffer with fewer vertices than the object would be read past its end, so the tangents
        // are then derived instead.
        if (!stream.buffer || stream.stride == 0 ||
            data->vertexCount < static_cast<std::uint32_t>(vertexCount))
            break;
        void* bits = nullptr;
        // Locked for reading, as the mesh's own buffer must stay unchanged.
        if (stream.buffer->Lock(stream.offset, stream.stride * data->vertexCount, &bits, D3DLOCK_READONLY) !=
                D3D_OK ||
            !bits) {
            break;
        }
        tangents.resize(static_cast<std::size_t>(vertexCount));
        const auto* at = static_cast<const std::uint8_t*>(bits) + e.Offset;
        for (std::int32_t v = 0; v < vertexCount; ++v) {
            // Tangents may be stored in packed form, so each is decoded by its element type, one
            // stride after the other.
            tangents[static_cast<std::size_t>(v)] =
                DecodeVec3Element(e.Type, at + static_cast<std::size_t>(v) * stream.stride);
        }
        stream.buffer->Unlock();
        break;
    }
    return tangents;
}

// Draws the bump map; true when the environment of kind 3 went with it (in the pixel program).
bool BumpPass(const Pass& p, void* object, std::uint8_t kind, const MaterialEffectData& data) {
    const BumpEffect& bump = data.slots[0].bump;
    EngineTexture* texture = bump.bumpedTexture;
    // Without a bumped texture, a base texture with alpha supplies the height itself. Failing that
    // the mesh is drawn plain, and false lets the caller still add the environment.
    if (!texture) {
        if (p.textured && HasAlpha(p.material->texture)) {
            texture = p.material->texture;
        } else {
            PlainPass(p, nullptr);
            return false;
        }
    }
    BumpSource source{};
    const Mesh* mesh = nullptr;
    bool strip = false;
    EngineMatrix objectToWorld{};
    // The distance from the start of the array is the mesh's number, so p.mesh must point into the
    // instance data's own array.
    const auto meshIndex = static_cast<std::uint32_t>(p.mesh - InstanceMeshes(p.data));
    IDirect3DDevice9* device = d3d9::State().device;
    // At least one whole triangle is needed: with fewer than 3 indices the strip count below,
    // indexCount - 2, would be zero or wrap round.
    if (!device || !BumpSourceOf(object, kind, meshIndex, &source, &mesh, &strip, &objectToWorld) ||
        mesh->indexCount < 3) {
        return false;
    }
    const Vec3f light = BumpLightPoint(bump.lightFrame, objectToWorld);
    const std::vector<EngineVector> tangents = DeclaredTangents(p.data, source.vertexCount);
    // The source only borrows this pointer, so the vector has to live until the vertices are
    // built.
    if (!tangents.empty()) source.tangents = tangents.data();
    std::vector<BumpVertex> vertices;
    if (!BuildBumpVertices(source, *mesh, strip, light, bump.inverseWidth * bump.negatedCoefficient,
                           &vertices)) {
        return false;
    }
    // The pass's own buffers; nothing is drawn when they cannot be had.
    const auto vertexBytes = static_cast<UINT>(vertices.size() * sizeof(BumpVertex));
    const auto indexBytes = static_cast<UINT>(mesh->indexCount * sizeof(std::uint16_t));
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    void* locked = nullptr;
    // If the first creation fails the second is not tried and ib stays null; the checks of ready
    // below keep it from being used.
    bool ready = device->CreateVertexBuffer(vertexBytes, 0, 0, D3DPOOL_MANAGED, &vb) == D3D_OK &&
                 device->CreateIndexBuffer(indexBytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib) == D3D_OK;
    if (ready && vb->Lock(0, vertexBytes, &locked, 0) == D3D_OK) {
        auto* out = static_cast<std::uint8_t*>(locked);
        for (const BumpVertex& v : vertices) {
            const float floats[10] = {v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1],
                                      v.normal[2],   v.uv0[0],      v.uv0[1],      v.uv1[0],    v.uv1[1]};
            // Position and normal fill bytes 0 to 23, the colour 24 to 27 and both coordinate
            // pairs 28 to 43. The order must match the element table below.
            std::memcpy(out, floats, 24);
            std::memcpy(out + 24, &v.colour, 4);
            std::memcpy(out + 28, floats + 6, 16);
            out += sizeof(BumpVertex);
        }
        vb->Unlock();
    } else {
        ready = false;
    }
    if (ready && ib->Lock(0, indexBytes, &locked, 0) == D3D_OK) {
        // The indices fit unchanged, because the built vertices keep the object's vertex order.
        std::memcpy(locked, mesh->indices, indexBytes);
        ib->Unlock();
    } else {
        ready = false;
    }
    static const D3DVERTEXELEMENT9 kElements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 36, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ready = ready && GetCachedVertexDeclaration(kElements, &declaration);
    bool envDrawn = false;
    if (ready) {
        // The second stream is cleared, as all elements are read from the first.
        const D3D9StreamRecord streams[2] = {{vb, 0, sizeof(BumpVertex), 0}, {nullptr, 0, 0, 0}};
        SetDeviceStreamsCached(streams, false);
        SetIndicesCached(ib);
        SetVertexDeclarationCached(declaration);
        // No vertex program: the fixed pipeline reads the bump layout directly.
        SetVertexShaderCached(nullptr);
        const D3DPRIMITIVETYPE type = strip ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST;
        // Twelve indices make 10 triangles as a strip and 4 as a list.
        const UINT primitives = strip ? mesh->indexCount - 2 : mesh->indexCount / 3;
        const auto count = static_cast<UINT>(vertices.size());
        auto draw = [&] {
            FlushDeviceStateChanges();
            device->DrawIndexedPrimitive(type, 0, 0, count, 0, primitives);
        };
        DWORD source = D3DBLEND_ONE, destination = D3DBLEND_ZERO, zWrite = TRUE, alphaTest = FALSE,
              blending = FALSE;
        GetCachedDeviceRenderState(D3DRS_SRCBLEND, &source);
        GetCachedDeviceRenderState(D3DRS_DESTBLEND, &destination);
        GetCachedDeviceRenderState(D3DRS_ZWRITEENABLE, &zWrite);
        GetCachedDeviceRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
        const bool vertexAlpha = IsVertexAlphaEnabled();
        BindTextureToStage(texture->raster, texture->filterAddressing, 0);
        StageOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
                D3DTA_DIFFUSE);
        Stage(0, D3DTSS_TEXCOORDINDEX, 0);
        if (MaterialEffectsHavePixelShaders()) {
            // The same texture again, read through the shifted set, so the program has the height
            // at both places.
            BindTextureToStage(texture->raster, texture->filterAddressing, 1);
            Stage(1, D3DTSS_TEXCOORDINDEX, 1);
            // The program forms the whole result in a single draw, so it is written without
            // blending.
            SetVertexAlphaEnabled(false);
            GetCachedDeviceRenderState(D3DRS_ALPHABLENDENABLE, &blending);
            QueueDeviceRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            QueueDeviceRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            EffectShader shader = EffectShader::kBump;
            const MaterialEffectSlot& envSlot = data.slots[1];
            if (data.kind == kEffectBumpEnvMap && envSlot.env.texture &&
                CoefficientByte(envSlot.env.coefficient) != 0) {
                EnvStage(2, envSlot.env);
                // The program is chosen by whether the slot uses the frame buffer's alpha and, if
                // so, whether the environment map has alpha.
                shader = !envSlot.env.useFrameBufferAlpha ? EffectShader::kBumpEnv
                         : HasAlpha(envSlot.env.texture)  ? EffectShader::kBumpEnvFrameBufferAlpha
                                                          : EffectShader::kBumpEnvFrameBufferNoEnvAlpha;
                SetConstantK(envSlot.env.coefficient);
                envDrawn = true;
            } else if (data.kind == kEffectBumpEnvMap) {
                // Reporting it as drawn spares the caller an empty environment pass.
                envDrawn = true;  // nothing to add
            }
            SetPixelShaderCached(MaterialEffectShader(shader));
            draw();
            SetPixelShaderCached(nullptr);
            QueueDeviceRenderState(D3DRS_ALPHABLENDENABLE, blending);
        } else {
            DisableStage(1);
            SetVertexAlphaEnabled(true);
            QueueDeviceRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            // First draw: colour x (1 - height), replacing what was there. The height is the
            // texture's alpha times the diffuse alpha.
            SetBlendSourceFactor(D3DBLEND_INVSRCALPHA);
            SetBlendDestFactor(D3DBLEND_ZERO);
            draw();
            QueueDeviceRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            // Second draw: the shifted colour x height is added. On flat ground, height 0.5 in
            // both, the halves sum to the full colour; with 0.5 at the vertex's own place and 0.7
            // at the shifted one the sum is 1.2 times an even colour, so the slope looks brighter.
            SetBlendSourceFactor(D3DBLEND_SRCALPHA);
            SetBlendDestFactor(D3DBLEND_ONE);
            QueueDeviceRenderState(D3DRS_ZWRITEENABLE, FALSE);
            // Only the coordinate set changes between the draws: set 1 holds the shifted pair.
            Stage(0, D3DTSS_TEXCOORDINDEX, 1);
            draw();
        }
        SetBlendSourceFactor(source);
        SetBlendDestFactor(destination);
        QueueDeviceRenderState(D3DRS_ZWRITEENABLE, zWrite);
        QueueDeviceRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
        SetVertexAlphaEnabled(vertexAlpha);
        ResetStages();
        // The mesh's own streams, declaration and indices again.
        D3D9StreamRecord own[2];
        // The caller binds these once for the whole object, so the next mesh would otherwise read
        // the bump buffers.
        for (int s = 0; s < 2; ++s) {
            own[s] = D3D9StreamRecord{p.data->streams[s].buffer, p.data->streams[s].offset,
                                      p.data->streams[s].stride, 0};
        }
        SetDeviceStreamsCached(own, p.data->streamOffsets != 0);
        SetIndicesCached(p.data->indexBuffer);
        SetVertexDeclarationCached(p.data->declaration);
        FlushDeviceStateChanges();
    }
    // Released whether or not drawing took place; either can be null after a failed creation.
    if (vb) vb->Release();
    if (ib) ib->Release();
    return envDrawn;
}

// Unlit meshes without prelit colours: every mesh opaque black.
void DrawAllBlack(D3D9InstanceData* data) {
    SetPixelShaderCached(nullptr);
    SetVertexAlphaEnabled(false);
    DWORD factor = 0xFFFFFFFF;
    GetCachedDeviceRenderState(D3DRS_TEXTUREFACTOR, &factor);
    // The colour comes from the texture factor, so neither vertices nor materials have a say in
    // it.
    QueueDeviceRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u);
    BindTextureToStage(nullptr, 0, 0);
    StageOp(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
            D3DTA_TFACTOR);
    DisableStage(1);
    const D3D9InstanceMesh* meshes = InstanceMeshes(data);
    for (std::uint32_t m = 0; m < data->meshCount; ++m) {
        SetVertexShaderCached(meshes[m].vertexShader);
        FlushDeviceStateChanges();
        DrawInstancedMesh(data, meshes[m]);
    }
    // The factor is put back once, after the last mesh.
    QueueDeviceRenderState(D3DRS_TEXTUREFACTOR, factor);
}

D3DCOLOR AsD3DColour(const std::uint8_t rgba[4]) {
    // Moves alpha to the top: {16, 32, 48, 255} becomes 0xFF102030.
    return (static_cast<D3DCOLOR>(rgba[3]) << 24) | (static_cast<D3DCOLOR>(rgba[0]) << 16) |
           (static_cast<D3DCOLOR>(rgba[1]) << 8) | rgba[2];
}

}  // namespace

void RenderMaterialEffectMeshes(EngineResourceEntry* entry, void* object, std::uint8_t kind,
                                std::uint32_t flags) {
    const D3D9WorldAccess* access = GetD3D9WorldAccess();
    if (!access || !entry) return;
    D3D9InstanceData* data = InstanceDataOf(entry);
    SetClippingForObject(object, kind);
    if (data->indexBuffer) SetIndicesCached(data->indexBuffer);
    D3D9StreamRecord streams[2];
    for (int s = 0; s < 2; ++s) {
        streams[s] =
            D3D9StreamRecord{data->streams[s].buffer, data->streams[s].offset, data->streams[s].stride, 0};
    }
    // Streams, declaration and indices serve all meshes of the object, so a pass that replaces
    // them has to put them back.
    SetDeviceStreamsCached(streams, data->streamOffsets != 0);
    SetVertexDeclarationCached(data->declaration);
    DWORD lighting = FALSE;
    GetCachedDeviceRenderState(D3DRS_LIGHTING, &lighting);
    // With neither lights nor vertex colours no colour source is left, so the effects are skipped
    // for the whole object.
    if (!lighting && !(flags & kFormatPrelit)) {
        DrawAllBlack(data);
        return;
    }
    const D3D9InstanceMesh* meshes = InstanceMeshes(data);
    for (std::uint32_t m = 0; m < data->meshCount; ++m) {
        const D3D9InstanceMesh& mesh = meshes[m];
        // A mesh without a material draws as a plain white one.
        static Material white{nullptr, {255, 255, 255, 255}, nullptr, 1.0f, 1.0f, 1.0f, 1};
        Material* material = mesh.material ? mesh.material : &white;
        Pass p{access, data, &mesh, material, flags, false, false};
        // Either source of transparency is enough. EnvPass also uses this to choose between one
        // pass and two.
        p.vertexAlpha = mesh.vertexAlpha != 0 || material->colour[3] != 255;
        // Both are needed, coordinates in the geometry and a texture in the material; BindBase
        // depends on it.
        p.textured = (flags & (kFormatTextured | kFormatTwoTextureSets)) && material->texture;
        SetVertexAlphaEnabled(p.vertexAlpha);
        if (lighting) {
            // Here red is the lowest byte, unlike in AsD3DColour: {16, 32, 48, 255} is passed as
            // 0xFF302010.
            SetDeviceMaterial(SurfaceProperties{material->ambient, material->specular, material->diffuse},
                              static_cast<std::uint32_t>(material->colour[0]) |
                                  (static_cast<std::uint32_t>(material->colour[1]) << 8) |
                                  (static_cast<std::uint32_t>(material->colour[2]) << 16) |
                                  (static_cast<std::uint32_t>(material->colour[3]) << 24),
                              flags);
        } else if ((flags & kFormatModulateMaterialColour) && AsD3DColour(material->colour) != 0xFFFFFFFFu) {
            QueueDeviceRenderState(D3DRS_TEXTUREFACTOR, AsD3DColour(material->colour));
        }
        const MaterialEffectData* effects = mesh.material ? GetMaterialEffectData(material) : nullptr;
        const std::int32_t effect = effects ? effects->kind : kEffectNone;
        switch (effect) {
            case kEffectBumpMap:
            case kEffectBumpEnvMap:
                // The bump pass runs first, since the environment is added over it. True means
                // that the environment is already dealt with; for a bump map alone the result does
                // not matter.
                if (!BumpPass(p, object, kind, *effects) && effect == kEffectBumpEnvMap)
                    EnvPass(p, *effects, 1);
                break;
            case kEffectEnvMap:
                EnvPass(p, *effects, 0);
                break;
            case kEffectDual:
                DualPass(p, *effects, false);
                break;
            case kEffectDualUvTransform:
                DualPass(p, *effects, true);
                break;
            case kEffectUvTransform:
                // Slot 0 holds the matrices for this kind; only the base one is used, and null
                // means no transform.
                PlainPass(p, effects->slots[0].transform.baseMatrix);
                break;
            default:
                // No effect, or a kind not listed above, still draws the mesh.
                PlainPass(p, nullptr);
                break;
        }
    }
}

}  // namespace varnok::engine
