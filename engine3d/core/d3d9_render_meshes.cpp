// Fixed-function drawing of instanced meshes: streams, declaration and index
// buffer bound once per object, then per mesh the material, the texture and
// the texture-stage set-up it calls for.
#include <cstdint>

#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_world_nodes.h"
#include "engine3d/core/texture.h"

namespace varnok::engine {

namespace {

// Lies outside the configurations 0 to 3, so the first mesh always gets its stages set up.
constexpr int kNoConfiguration = -1;

// A mesh without a material is treated as untextured opaque white, which needs neither blending
// nor a texture factor.
D3D9MaterialInfo MaterialOf(const D3D9WorldAccess* access, const Material* material) {
    return material ? access->GetMaterial(material)
                    : D3D9MaterialInfo{nullptr, 0xFFFFFFFFu, SurfaceProperties{1.0f, 1.0f, 1.0f}};
}

void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    QueueDeviceTextureStageState(stage, type, value);
}

void DisableStage1() {
    // A disabled colour operation ends the texture cascade, so the output of stage 0 becomes the
    // final colour.
    Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void StageZeroTextureTimesDiffuse() {
    Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// The stage set-up of configuration `c` (bit 0 textured, bit 1 texture factor).
void SetConfiguration(int c, int previous) {
    // The first test is needed because -1 has bit 0 set and would otherwise pass for a textured
    // configuration, leaving stage 0 without its set-up.
    const bool previousTextured = previous != kNoConfiguration && (previous & 1);
    switch (c) {
        case 0:
            // Selecting argument 2 passes the vertex or lit colour through and ignores any
            // texture.
            Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
            Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
            Stage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            break;
        case 1:
        case 3:
            // Configurations 1 and 3 share the same stage 0, so moving between them, or from one
            // to itself, sends nothing for it.
            if (!previousTextured) StageZeroTextureTimesDiffuse();
            break;
        case 2:
            // Without a texture, stage 0 is free to apply the factor itself and stage 1 is not
            // needed.
            Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            Stage(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
            Stage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
            Stage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            Stage(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
            Stage(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
            break;
        default:
            break;
    }
    if (c == 3) {
        // Stage 0 is taken by texture times diffuse, so the factor is multiplied in by stage 1. A
        // texture of 0.5, a diffuse of 1.0 and a factor of 0.5 give 0.25.
        Stage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        Stage(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
        Stage(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        Stage(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        Stage(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        Stage(1, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    } else if (previous == 3) {
        DisableStage1();
    }
}

void DrawMesh(const D3D9InstanceData* data, const D3D9InstanceMesh& mesh) {
    IDirect3DDevice9* device = d3d9::State().device;
    // Meshes without primitives are skipped before reaching the device.
    if (!device || mesh.primitiveCount == 0) return;
    if (data->indexBuffer) {
        // Indices are relative to the mesh's base vertex, so its lowest index is given as 0.
        // Without an index buffer the same field serves as the first vertex to draw.
        device->DrawIndexedPrimitive(data->primitiveType, static_cast<INT>(mesh.baseVertexIndex), 0,
                                     mesh.vertexCount, mesh.startIndex, mesh.primitiveCount);
    } else {
        device->DrawPrimitive(data->primitiveType, mesh.baseVertexIndex, mesh.primitiveCount);
    }
}

bool TextureHasAlpha(const EngineTexture* texture) {
    return texture && texture->raster && TextureRasterHasAlpha(texture->raster);
}

// Unlit meshes without prelit colours: flat black, keeping the texture's alpha.
void DrawBlack(const D3D9WorldAccess* access, D3D9InstanceData* data, std::uint32_t flags) {
    // Dithering and shading mode are saved here and put back after the last mesh; the texture
    // factor and the stage operations are not.
    DWORD dither = FALSE;
    DWORD shade = D3DSHADE_GOURAUD;
    GetCachedDeviceRenderState(D3DRS_DITHERENABLE, &dither);
    GetCachedDeviceRenderState(D3DRS_SHADEMODE, &shade);
    SetVertexAlphaEnabled(false);
    // Opaque black: stage 0 takes its colour from this factor, and the alpha of 0xFF leaves a
    // texture's alpha unchanged when the two are multiplied.
    QueueDeviceRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u);
    QueueDeviceRenderState(D3DRS_DITHERENABLE, FALSE);
    QueueDeviceRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    Stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    BindTextureToStage(nullptr, 0, 0);
    bool bound = false;
    D3D9InstanceMesh* meshes = InstanceMeshes(data);
    for (std::uint32_t m = 0; m < data->meshCount; ++m) {
        const D3D9MaterialInfo material = MaterialOf(access, meshes[m].material);
        // Only a texture with alpha matters here, since no colour is read from it; other meshes
        // use the factor alone.
        if ((flags & (kFormatTextured | kFormatTwoTextureSets)) && TextureHasAlpha(material.texture)) {
            BindTextureToStage(material.texture->raster, material.texture->filterAddressing, 0);
            // `bound` remembers the last mesh's choice, so the alpha operation changes only when
            // meshes switch between the two kinds.
            if (!bound) Stage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            bound = true;
        } else if (bound) {
            Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
            BindTextureToStage(nullptr, 0, 0);
            bound = false;
        }
        SetVertexShaderCached(meshes[m].vertexShader);
        FlushDeviceStateChanges();
        DrawMesh(data, meshes[m]);
    }
    QueueDeviceRenderState(D3DRS_DITHERENABLE, dither);
    QueueDeviceRenderState(D3DRS_SHADEMODE, shade);
}

// Swaps red and blue, as the engine keeps red in the lowest byte and Direct3D keeps blue there:
// 0x80332211 becomes 0x80112233.
DWORD AsD3DColour(std::uint32_t rgba) {
    const std::uint32_t r = rgba & 0xFFu;
    const std::uint32_t g = (rgba >> 8) & 0xFFu;
    const std::uint32_t b = (rgba >> 16) & 0xFFu;
    const std::uint32_t a = rgba >> 24;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

void SetClippingForObject(void* object, std::uint8_t kind) {
    const D3D9WorldAccess* access = GetD3D9WorldAccess();
    const EngineCamera* camera = GetD3D9CurrentCamera();
    // Clipping is switched off only for an object shown to lie wholly inside the frustum. A
    // missing camera, a null object or another kind leaves it on.
    bool inside = false;
    if (access && camera && object) {
        if (kind == kInstanceKindAtomic) {
            inside = CameraSphereInsideFrustum(
                camera, access->AtomicWorldBoundingSphere(static_cast<Atomic*>(object)));
        } else if (kind == kInstanceKindWorldSector) {
            inside = CameraBoxInsideFrustum(camera, access->GetSector(static_cast<WorldSector*>(object)).box);
        }
    }
    QueueDeviceRenderState(D3DRS_CLIPPING, inside ? FALSE : TRUE);
}

// Binds what the meshes share, then walks them, sending only the blending and stage changes that
// differ from the mesh before.
void RenderInstancedMeshes(EngineResourceEntry* entry, void* object, std::uint8_t kind, std::uint32_t flags) {
    const D3D9WorldAccess* access = GetD3D9WorldAccess();
    if (!access || !entry) return;
    D3D9InstanceData* data = InstanceDataOf(entry);
    SetPixelShaderCached(nullptr);
    SetClippingForObject(object, kind);
    BindInstanceStreams(data);

    DWORD lighting = FALSE;
    GetCachedDeviceRenderState(D3DRS_LIGHTING, &lighting);
    // Without lights or prelit colours there is no source for the diffuse colour, so the meshes
    // are drawn black.
    if (!lighting && !(flags & kFormatPrelit)) {
        DrawBlack(access, data, flags);
        return;
    }
    int previous = kNoConfiguration;
    // Starts from the device's present setting, so the first mesh switches it only if it differs.
    bool vertexAlpha = IsVertexAlphaEnabled();
    D3D9InstanceMesh* meshes = InstanceMeshes(data);
    for (std::uint32_t m = 0; m < data->meshCount; ++m) {
        const D3D9InstanceMesh& mesh = meshes[m];
        const D3D9MaterialInfo material = MaterialOf(access, mesh.material);
        // Either a material colour that is not fully opaque or translucent vertices call for
        // blending; a colour of 0x80FFFFFF is enough.
        const bool alpha = (material.colour >> 24) != 0xFFu || mesh.vertexAlpha != 0;
        if (alpha != vertexAlpha) {
            SetVertexAlphaEnabled(alpha);
            vertexAlpha = alpha;
        }
        int c = 0;
        // With lighting on, the colour goes into the device material, so the texture factor is not
        // used and only configurations 0 and 1 occur.
        if (lighting) {
            SetDeviceMaterial(material.surface, material.colour, flags);
        } else if ((flags & kFormatModulateMaterialColour) && material.colour != 0xFFFFFFFFu) {
            QueueDeviceRenderState(D3DRS_TEXTUREFACTOR, AsD3DColour(material.colour));
            c = 2;
        }
        if (material.texture && (flags & (kFormatTextured | kFormatTwoTextureSets))) {
            c |= 1;
            BindTextureToStage(material.texture->raster, material.texture->filterAddressing, 0);
        } else {
            BindTextureToStage(nullptr, 0, 0);
        }
        if (c != previous) {
            SetConfiguration(c, previous);
            previous = c;
        }
        SetVertexShaderCached(mesh.vertexShader);
        // DrawMesh calls the device directly, so the queued states must be sent first or the mesh
        // would be drawn with older ones.
        FlushDeviceStateChanges();
        DrawMesh(data, mesh);
    }
    // Leaves stage 1 off for whatever is drawn next, as SetConfiguration does when a mesh leaves
    // configuration 3.
    if (previous == 3) DisableStage1();
}

void BindInstanceStreams(const D3D9InstanceData* data) {
    // Data without an index buffer leaves the earlier one bound, which does no harm because
    // DrawMesh then draws without indices.
    if (data->indexBuffer) SetIndicesCached(data->indexBuffer);
    D3D9StreamRecord streams[2];
    for (int s = 0; s < 2; ++s) {
        streams[s] =
            D3D9StreamRecord{data->streams[s].buffer, data->streams[s].offset, data->streams[s].stride, 0};
    }
    SetDeviceStreamsCached(streams, data->streamOffsets != 0);
    SetVertexDeclarationCached(data->declaration);
}

// Binds nothing itself: the caller must have bound the streams, with BindInstanceStreams for
// example, and flushed its queued states.
void DrawInstancedMesh(const D3D9InstanceData* data, const D3D9InstanceMesh& mesh) {
    DrawMesh(data, mesh);
}

}  // namespace varnok::engine
