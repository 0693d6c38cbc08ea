// The engine's render states over the device-state caches: what each engine
// id sets on the device, the defaults of a new device and their replay after
// a reset.
#include <cstdint>
#include <cstring>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_render_state_internal.h"

namespace varnok::engine {

namespace {

// What the engine last asked of one texture stage. These copies let a bind skip a raster that is
// already set, and let the samplers be sent again after a device reset. The raster pointer is only
// compared, handed out and passed to the binding function, never dereferenced here.
struct StageRecord {
    void* raster;
    std::uint32_t addressU;
    std::uint32_t addressV;
    std::uint32_t filter;
    std::uint32_t border;
    std::uint32_t maxAnisotropy;
};

// Engine-side copy of every state that ReadEngineRenderState answers, apart from the alpha
// reference, which lives only in the device cache. Fields hold the numbers the engine passed in.
// Most match the Direct3D enumerations directly, while fogType and the stage filters need a
// mapping first.
struct EngineStates {
    StageRecord stages[kTextureStageCount];
    bool zTest;
    bool zWrite;
    std::uint32_t shadeMode;
    std::uint32_t sourceBlend;
    std::uint32_t destBlend;
    bool vertexAlpha;
    bool textureAlpha;
    bool alphaTestWanted;
    std::uint32_t alphaFunction;
    bool fogEnabled;
    std::uint32_t fogType;
    float fogDensity;
    std::uint32_t fogColour;
    std::uint32_t cullMode;
    bool stencilEnable;
    std::uint32_t stencilFail;
    std::uint32_t stencilZFail;
    std::uint32_t stencilPass;
    std::uint32_t stencilFunction;
    std::uint32_t stencilReference;
    std::uint32_t stencilMask;
    std::uint32_t stencilWriteMask;
};

// Zero until ResetDeviceStateToDefaults fills it. Zero is not a legal value for enumerated fields
// such as cullMode or stencilFunction, so the defaults must run before these fields are replayed
// to a device.
EngineStates g_engine{};
// Both hooks are optional. With no binding function every raster counts as having no texture and
// no alpha, and with no camera function the linear fog range is left as it was.
D3D9RasterBindingFunction g_rasterBinding = nullptr;
D3D9CameraFogFunction g_cameraFog = nullptr;

// Filter modes 0-6: minification and magnification filter, then mip filter.
constexpr std::uint32_t kFilterModeCount = 7;
// The first column serves both minification and magnification. Mode 4, for example, gives linear
// minification and magnification with point mip selection, and mode 2 is linear with no
// mipmapping.
constexpr D3DTEXTUREFILTERTYPE kFilters[kFilterModeCount][2] = {
    {D3DTEXF_NONE, D3DTEXF_NONE},     {D3DTEXF_POINT, D3DTEXF_NONE},   {D3DTEXF_LINEAR, D3DTEXF_NONE},
    {D3DTEXF_POINT, D3DTEXF_POINT},   {D3DTEXF_LINEAR, D3DTEXF_POINT}, {D3DTEXF_POINT, D3DTEXF_LINEAR},
    {D3DTEXF_LINEAR, D3DTEXF_LINEAR},
};

constexpr DWORD kAlways = D3DCMP_ALWAYS;

// Takes a pointer to member, so one helper reads whichever capability word the caller names. The
// device caps must already be available when this runs.
DWORD Caps(DWORD D3DCAPS9::*field) {
    return GetD3D9DeviceCaps()->*field;
}

// Table fog is chosen only when the device offers both table fog and w-based fog. With just one of
// the two bits, QueueFogMode falls back to vertex fog.
bool TableFog() {
    const DWORD caps = Caps(&D3DCAPS9::RasterCaps);
    return (caps & D3DPRASTERCAPS_FOGTABLE) && (caps & D3DPRASTERCAPS_WFOG);
}

// Engine type 1 is linear and shares the default branch, so an unset type of 0 also maps to
// linear.
DWORD MappedFogType(std::uint32_t type) {
    switch (type) {
        case 2:
            return D3DFOG_EXP;
        case 3:
            return D3DFOG_EXP2;
        default:
            return D3DFOG_LINEAR;
    }
}

// Direct3D 9 render states are DWORDs, and float states such as fog density expect the raw bit
// pattern, not a converted integer: 1.0f becomes 0x3F800000. Copying through memcpy avoids the
// aliasing problem of a pointer cast.
DWORD FloatBits(float value) {
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

std::uintptr_t Word(void* value) {
    return reinterpret_cast<std::uintptr_t>(value);
}

// Blending follows vertex alpha and stage-0 texture alpha; alpha testing is
// on only while blending and wanted.
void QueueBlendStates() {
    // Either source of alpha is enough. With vertexAlpha off, textureAlpha on and alphaTestWanted
    // on, both states go to 1; once textureAlpha drops, both go to 0 although alphaTestWanted
    // stays set for the next time.
    const bool blending = g_engine.vertexAlpha || g_engine.textureAlpha;
    QueueDeviceRenderState(D3DRS_ALPHABLENDENABLE, blending ? 1 : 0);
    QueueDeviceRenderState(D3DRS_ALPHATESTENABLE, blending && g_engine.alphaTestWanted ? 1 : 0);
}

// Exactly one of the two fog modes is active and the other is set to none, so fog is not computed
// both ways. Type 2 on a device with table fog gives table mode EXP and vertex mode NONE.
// g_engine.fogType must be stored before the call.
void QueueFogMode() {
    const DWORD mapped = MappedFogType(g_engine.fogType);
    const bool table = TableFog();
    QueueDeviceRenderState(D3DRS_FOGTABLEMODE, table ? mapped : D3DFOG_NONE);
    QueueDeviceRenderState(D3DRS_FOGVERTEXMODE, table ? D3DFOG_NONE : mapped);
}

// Direct3D does no depth writes while ZENABLE is off, so writing without testing still needs the
// depth buffer enabled. With zTest false and zWrite true this queues ALWAYS, 1 and 1: every pixel
// passes and its depth is stored.
void QueueZ() {
    QueueDeviceRenderState(D3DRS_ZFUNC, g_engine.zTest ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS);
    QueueDeviceRenderState(D3DRS_ZENABLE, g_engine.zTest || g_engine.zWrite ? 1 : 0);
    QueueDeviceRenderState(D3DRS_ZWRITEENABLE, g_engine.zWrite ? 1 : 0);
}

// Sends the whole stencil group from g_engine, for the defaults and the replay. Single changes go
// through ApplyEngineRenderState, which queues just the state concerned.
void QueueStencil() {
    QueueDeviceRenderState(D3DRS_STENCILENABLE, g_engine.stencilEnable ? 1 : 0);
    QueueDeviceRenderState(D3DRS_STENCILFAIL, g_engine.stencilFail);
    QueueDeviceRenderState(D3DRS_STENCILZFAIL, g_engine.stencilZFail);
    QueueDeviceRenderState(D3DRS_STENCILPASS, g_engine.stencilPass);
    QueueDeviceRenderState(D3DRS_STENCILFUNC, g_engine.stencilFunction);
    QueueDeviceRenderState(D3DRS_STENCILREF, g_engine.stencilReference);
    QueueDeviceRenderState(D3DRS_STENCILMASK, g_engine.stencilMask);
    QueueDeviceRenderState(D3DRS_STENCILWRITEMASK, g_engine.stencilWriteMask);
}

// The mode indexes kFilters without a check, so callers must pass a value below kFilterModeCount.
// The record is not touched here; callers store the mode themselves.
void SendStageFilter(DWORD stage, std::uint32_t mode) {
    const D3DTEXTUREFILTERTYPE minFilter = kFilters[mode][0];
    D3DTEXTUREFILTERTYPE magFilter = minFilter;
    if (minFilter == D3DTEXF_ANISOTROPIC &&
        !(Caps(&D3DCAPS9::TextureFilterCaps) & D3DPTFILTERCAPS_MAGFANISOTROPIC)) {
        magFilter = D3DTEXF_LINEAR;
    }
    SetDeviceSamplerStateCached(stage, D3DSAMP_MINFILTER, minFilter);
    SetDeviceSamplerStateCached(stage, D3DSAMP_MAGFILTER, magFilter);
    SetDeviceSamplerStateCached(stage, D3DSAMP_MIPFILTER, kFilters[mode][1]);
}

// Sends the five recorded sampler settings of a stage whether or not they changed, which is what a
// new or reset device needs. The record must be filled in first.
void SendStageSamplers(DWORD stage) {
    const StageRecord& record = g_engine.stages[stage];
    SendStageFilter(stage, record.filter);
    SetDeviceSamplerStateCached(stage, D3DSAMP_ADDRESSU, record.addressU);
    SetDeviceSamplerStateCached(stage, D3DSAMP_ADDRESSV, record.addressV);
    SetDeviceSamplerStateCached(stage, D3DSAMP_BORDERCOLOR, record.border);
    SetDeviceSamplerStateCached(stage, D3DSAMP_MAXANISOTROPY, record.maxAnisotropy);
}

// Clearing the record matters as much as clearing the device: BindRasterToStage returns early when
// the recorded raster matches, so a stale pointer would keep the next bind of the same raster from
// reaching the device.
void UnbindStageTexture(DWORD stage) {
    g_engine.stages[stage].raster = nullptr;
    if (IDirect3DDevice9* device = d3d9::Device()) {
        device->SetTexture(stage, nullptr);
    }
}

// Stage 0 selects the diffuse colour and alpha; material sources and the
// lighting states take their plain values.
void QueueStageZeroAndMaterialSources() {
    // Selecting argument 2 means the texture has no influence on stage 0. A bound texture stays
    // invisible until other code changes these stage operations.
    QueueDeviceTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    QueueDeviceTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    QueueDeviceTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    QueueDeviceTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    QueueDeviceRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    QueueDeviceRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    QueueDeviceRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    // Dithering is the one state in this group that depends on the device; the others are the same
    // everywhere.
    QueueDeviceRenderState(D3DRS_DITHERENABLE, (Caps(&D3DCAPS9::RasterCaps) & D3DPRASTERCAPS_DITHER) ? 1 : 0);
    QueueDeviceRenderState(D3DRS_SPECULARENABLE, 0);
    QueueDeviceRenderState(D3DRS_LOCALVIEWER, 0);
    QueueDeviceRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
    QueueDeviceRenderState(D3DRS_NORMALIZENORMALS, 0);
}

// Linear fog needs a start and an end distance, which come from the camera, with the far clip
// distance used as the end. If the hook is absent or reports failure, nothing is queued and the
// earlier range stays.
void QueueLinearFogRange() {
    float fogStart = 0.0f;
    float farClip = 0.0f;
    if (g_cameraFog && g_cameraFog(&fogStart, &farClip)) {
        QueueDeviceRenderState(D3DRS_FOGSTART, FloatBits(fogStart));
        QueueDeviceRenderState(D3DRS_FOGEND, FloatBits(farClip));
    }
}

// The checks take the whole pointer-sized word, so on a 64-bit build a value such as 0x100000001
// is refused instead of being cut down to 1. The range 1 to 11 runs from D3DBLEND_ZERO to
// D3DBLEND_SRCALPHASAT.
bool ValidBlend(std::uintptr_t factor) {
    return factor >= 1 && factor <= 11;
}
// Covers wrap, mirror, clamp and border. Zero is refused, so an address field left empty in a
// packed word changes nothing.
bool ValidAddress(std::uintptr_t mode) {
    return mode >= 1 && mode <= 4;
}
bool ValidCompare(std::uintptr_t function) {
    return function >= 1 && function <= 8;
}
bool ValidStencilOperation(std::uintptr_t operation) {
    return operation >= 1 && operation <= 8;
}

}  // namespace

void SetD3D9RasterBindingFunction(D3D9RasterBindingFunction function) {
    g_rasterBinding = function;
}

// False for a null raster, for a missing hook or when the hook itself refuses. Callers should
// ignore the output in those cases.
bool d3d9::BindingOfRaster(void* raster, D3D9RasterBinding* out) {
    return raster && g_rasterBinding && g_rasterBinding(raster, out);
}
void SetD3D9CameraFogFunction(D3D9CameraFogFunction function) {
    g_cameraFog = function;
}
bool GetD3D9CameraFog(float* fogStart, float* farClip) {
    return g_cameraFog && g_cameraFog(fogStart, farClip);
}

// An out-of-range mode is dropped silently, and the earlier filter stays in both the record and
// the device.
void SetTextureFilterStage0(std::uint32_t filterMode) {
    if (filterMode >= kFilterModeCount) {
        return;
    }
    g_engine.stages[0].filter = filterMode;
    SendStageFilter(0, filterMode);
}

// Does no range check of its own. ApplyEngineRenderState validates the factor first; direct
// callers must pass a valid D3DBLEND value.
void SetBlendSourceFactor(std::uint32_t factor) {
    g_engine.sourceBlend = factor;
    QueueDeviceRenderState(D3DRS_SRCBLEND, factor);
}

void SetBlendDestFactor(std::uint32_t factor) {
    g_engine.destBlend = factor;
    QueueDeviceRenderState(D3DRS_DESTBLEND, factor);
}

// Binds a raster, or clears the stage when it is null. A raster without a binding is still
// recorded as the stage's raster, but the device gets a null texture and the stage contributes no
// alpha.
void BindRasterToStage(void* raster, DWORD stage) {
    if (stage >= kTextureStageCount) {
        return;
    }
    D3D9RasterBinding binding{nullptr, false, -1, -1};
    if (!d3d9::BindingOfRaster(raster, &binding)) {
        // The hook may have filled in some fields before it failed, so the binding is put back to
        // its empty form.
        binding = D3D9RasterBinding{nullptr, false, -1, -1};
    }
    // This comes before the early return below, so binding the same raster again still refreshes
    // the blend states if its alpha flag has changed. Only stage 0 decides texture alpha.
    if (stage == 0) {
        g_engine.textureAlpha = raster && binding.hasAlpha;
        QueueBlendStates();
    }
    if (raster == g_engine.stages[stage].raster) {
        return;
    }
    g_engine.stages[stage].raster = raster;
    IDirect3DDevice9* device = d3d9::Device();
    if (!device) {
        return;
    }
    device->SetTexture(stage, binding.texture);
    // A negative palette index means the texture has none, and the device's current palette is
    // then left alone.
    if (binding.texture && binding.palette >= 0) {
        device->SetCurrentTexturePalette(static_cast<UINT>(binding.palette));
    }
}

void BindTextureToStage(void* raster, std::uint32_t filterAddressing, DWORD stage) {
    if (stage >= kTextureStageCount) {
        return;
    }
    // Unbinding leaves the stage's filter and address modes as they were; the packed word is
    // ignored.
    if (!raster) {
        BindRasterToStage(nullptr, stage);
        return;
    }
    StageRecord& record = g_engine.stages[stage];
    // The word packs the filter in bits 0-7, the U address mode in bits 8-11 and the V mode in
    // bits 12-15. For example 0x3106 means filter 6, U mode 1 (wrap) and V mode 3 (clamp).
    const std::uint32_t addressU = (filterAddressing >> 8) & 0xFu;
    const std::uint32_t addressV = (filterAddressing >> 12) & 0xFu;
    const std::uint32_t filter = filterAddressing & 0xFFu;
    // Each part is handled separately: one that is unchanged or out of range is skipped, while the
    // others still apply and the raster is still bound.
    if (addressU != record.addressU && ValidAddress(addressU)) {
        record.addressU = addressU;
        SetDeviceSamplerStateCached(stage, D3DSAMP_ADDRESSU, addressU);
    }
    if (addressV != record.addressV && ValidAddress(addressV)) {
        record.addressV = addressV;
        SetDeviceSamplerStateCached(stage, D3DSAMP_ADDRESSV, addressV);
    }
    if (filter != record.filter && filter < kFilterModeCount) {
        record.filter = filter;
        SendStageFilter(stage, filter);
    }
    BindRasterToStage(raster, stage);
}

void* GetStageRaster(DWORD stage) {
    return stage < kTextureStageCount ? g_engine.stages[stage].raster : nullptr;
}

// The early return relies on g_engine.vertexAlpha matching what was last queued, which is why the
// reset and replay functions queue the blend states along with setting or reading the flag.
void SetVertexAlphaEnabled(bool on) {
    if (g_engine.vertexAlpha == on) {
        return;
    }
    g_engine.vertexAlpha = on;
    QueueBlendStates();
}

bool IsVertexAlphaEnabled() {
    return g_engine.vertexAlpha;
}

// Returns 1 when the state is accepted and 0 for an unknown id or a refused value, in which case
// nothing changes. The value normally travels inside the pointer itself; only fog density points
// to its data, and the raster is a real pointer. Changes are stored in g_engine so that they can
// be read back and replayed.
std::int32_t ApplyEngineRenderState(std::int32_t state, void* value) {
    const std::uintptr_t word = Word(value);
    const auto v = static_cast<std::uint32_t>(word);
    StageRecord& stage0 = g_engine.stages[0];
    switch (state) {
        case kRenderStateTextureRaster:
            BindRasterToStage(value, 0);
            return 1;
        case kRenderStateTextureAddress:
            if (!ValidAddress(word)) return 0;
            stage0.addressU = v;
            stage0.addressV = v;
            SetDeviceSamplerStateCached(0, D3DSAMP_ADDRESSU, v);
            SetDeviceSamplerStateCached(0, D3DSAMP_ADDRESSV, v);
            return 1;
        case kRenderStateTextureAddressU:
            if (!ValidAddress(word)) return 0;
            stage0.addressU = v;
            SetDeviceSamplerStateCached(0, D3DSAMP_ADDRESSU, v);
            return 1;
        case kRenderStateTextureAddressV:
            if (!ValidAddress(word)) return 0;
            stage0.addressV = v;
            SetDeviceSamplerStateCached(0, D3DSAMP_ADDRESSV, v);
            return 1;
        // Nothing is stored or sent for this state; the answer only says whether the request was
        // to have perspective on.
        case kRenderStateTexturePerspective:
            return word != 0 ? 1 : 0;
        case kRenderStateZTest:
            g_engine.zTest = word != 0;
            QueueZ();
            return 1;
        case kRenderStateShadeMode:
            if (v != D3DSHADE_FLAT && v != D3DSHADE_GOURAUD) return 0;
            g_engine.shadeMode = v;
            QueueDeviceRenderState(D3DRS_SHADEMODE, v);
            return 1;
        case kRenderStateZWrite:
            g_engine.zWrite = word != 0;
            QueueZ();
            return 1;
        case kRenderStateTextureFilter:
            if (word >= kFilterModeCount) return 0;
            SetTextureFilterStage0(v);
            return 1;
        case kRenderStateSourceBlend:
            if (!ValidBlend(word)) return 0;
            SetBlendSourceFactor(v);
            return 1;
        case kRenderStateDestBlend:
            if (!ValidBlend(word)) return 0;
            SetBlendDestFactor(v);
            return 1;
        case kRenderStateVertexAlpha:
            SetVertexAlphaEnabled(word != 0);
            return 1;
        case kRenderStateBorderColour:
            stage0.border = v;
            SetDeviceSamplerStateCached(0, D3DSAMP_BORDERCOLOR, v);
            return 1;
        case kRenderStateFogEnable: {
            const DWORD caps = Caps(&D3DCAPS9::RasterCaps);
            if (word != 0 && !(caps & (D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE))) {
                return 1;  // the device cannot fog: switching on is ignored
            }
            g_engine.fogEnabled = word != 0;
            QueueDeviceRenderState(D3DRS_FOGENABLE, g_engine.fogEnabled ? 1 : 0);
            return 1;
        }
        case kRenderStateFogColour:
            g_engine.fogColour = v;
            QueueDeviceRenderState(D3DRS_FOGCOLOR, v);
            return 1;
        // A repeated type does not queue the modes again, but type 1 fetches the camera range on
        // every call, so setting linear fog again picks up a moved far clip distance.
        case kRenderStateFogType:
            if (v < 1 || v > 3) return 0;
            if (v != g_engine.fogType) {
                g_engine.fogType = v;
                QueueFogMode();
            }
            if (v == 1) {
                QueueLinearFogRange();
            }
            return 1;
        case kRenderStateFogDensity: {
            // The density arrives by address, not by value, so null is refused here, while for
            // other states a null word simply means zero.
            if (!value) return 0;
            g_engine.fogDensity = *static_cast<const float*>(value);
            QueueDeviceRenderState(D3DRS_FOGDENSITY, FloatBits(g_engine.fogDensity));
            return 1;
        }
        case kRenderStateCullMode:
            if (v < D3DCULL_NONE || v > D3DCULL_CCW) return 0;
            g_engine.cullMode = v;
            QueueDeviceRenderState(D3DRS_CULLMODE, v);
            return 1;
        case kRenderStateStencilEnable:
            g_engine.stencilEnable = word != 0;
            QueueDeviceRenderState(D3DRS_STENCILENABLE, g_engine.stencilEnable ? 1 : 0);
            return 1;
        case kRenderStateStencilFail:
            if (!ValidStencilOperation(word)) return 0;
            g_engine.stencilFail = v;
            QueueDeviceRenderState(D3DRS_STENCILFAIL, v);
            return 1;
        case kRenderStateStencilZFail:
            if (!ValidStencilOperation(word)) return 0;
            g_engine.stencilZFail = v;
            QueueDeviceRenderState(D3DRS_STENCILZFAIL, v);
            return 1;
        case kRenderStateStencilPass:
            if (!ValidStencilOperation(word)) return 0;
            g_engine.stencilPass = v;
            QueueDeviceRenderState(D3DRS_STENCILPASS, v);
            return 1;
        case kRenderStateStencilFunction:
            if (!ValidCompare(word)) return 0;
            g_engine.stencilFunction = v;
            QueueDeviceRenderState(D3DRS_STENCILFUNC, v);
            return 1;
        case kRenderStateStencilReference:
            g_engine.stencilReference = v;
            QueueDeviceRenderState(D3DRS_STENCILREF, v);
            return 1;
        case kRenderStateStencilMask:
            g_engine.stencilMask = v;
            QueueDeviceRenderState(D3DRS_STENCILMASK, v);
            return 1;
        case kRenderStateStencilWriteMask:
            g_engine.stencilWriteMask = v;
            QueueDeviceRenderState(D3DRS_STENCILWRITEMASK, v);
            return 1;
        case kRenderStateAlphaFunction:
            if (!ValidCompare(word)) return 0;
            g_engine.alphaFunction = v;
            // A comparison that passes every pixel makes alpha testing pointless, so ALWAYS counts
            // as not wanting it.
            g_engine.alphaTestWanted = v != kAlways;
            QueueDeviceRenderState(D3DRS_ALPHAFUNC, v);
            // While nothing blends, the test stays off and only the wish is stored;
            // QueueBlendStates applies it when vertex or texture alpha comes on.
            if (g_engine.vertexAlpha || g_engine.textureAlpha) {
                QueueDeviceRenderState(D3DRS_ALPHATESTENABLE, g_engine.alphaTestWanted ? 1 : 0);
            }
            return 1;
        case kRenderStateAlphaReference:
            // The reference is limited to eight bits. It has no field in g_engine, so reading and
            // replaying it both go through the device cache.
            if (word > 255) return 0;
            QueueDeviceRenderState(D3DRS_ALPHAREF, v);
            return 1;
        default:
            return 0;
    }
}

// Writes a full pointer-sized word on success, so outValue must have room for a std::uintptr_t
// even when the state is a flag. On a 0 return the output is untouched.
std::int32_t ReadEngineRenderState(std::int32_t state, void* outValue) {
    if (!outValue) {
        return 0;
    }
    const StageRecord& stage0 = g_engine.stages[0];
    std::uintptr_t answer = 0;
    switch (state) {
        case kRenderStateTextureRaster:
            answer = Word(stage0.raster);
            break;
        case kRenderStateTextureAddress:
            // A single address mode can only be reported while U and V agree. With U at wrap and V
            // at clamp the query fails, and the two separate ids must be used.
            if (stage0.addressU != stage0.addressV) return 0;
            answer = stage0.addressU;
            break;
        case kRenderStateTextureAddressU:
            answer = stage0.addressU;
            break;
        case kRenderStateTextureAddressV:
            answer = stage0.addressV;
            break;
        case kRenderStateZTest:
            answer = g_engine.zTest ? 1 : 0;
            break;
        case kRenderStateShadeMode:
            answer = g_engine.shadeMode;
            break;
        case kRenderStateZWrite:
            answer = g_engine.zWrite ? 1 : 0;
            break;
        case kRenderStateTextureFilter:
            answer = stage0.filter;
            break;
        case kRenderStateSourceBlend:
            answer = g_engine.sourceBlend;
            break;
        case kRenderStateDestBlend:
            answer = g_engine.destBlend;
            break;
        case kRenderStateVertexAlpha:
            answer = g_engine.vertexAlpha ? 1 : 0;
            break;
        case kRenderStateBorderColour:
            answer = stage0.border;
            break;
        case kRenderStateFogEnable:
            answer = g_engine.fogEnabled ? 1 : 0;
            break;
        case kRenderStateFogColour:
            answer = g_engine.fogColour;
            break;
        case kRenderStateFogType:
            answer = g_engine.fogType;
            break;
        case kRenderStateFogDensity:
            // The bits of the float are returned in the word, unlike the setter, which takes a
            // pointer to the float. A density of 1.0f reads back as 0x3F800000.
            answer = FloatBits(g_engine.fogDensity);
            break;
        case kRenderStateCullMode:
            answer = g_engine.cullMode;
            break;
        case kRenderStateStencilEnable:
            answer = g_engine.stencilEnable ? 1 : 0;
            break;
        case kRenderStateStencilFail:
            answer = g_engine.stencilFail;
            break;
        case kRenderStateStencilZFail:
            answer = g_engine.stencilZFail;
            break;
        case kRenderStateStencilPass:
            answer = g_engine.stencilPass;
            break;
        case kRenderStateStencilFunction:
            answer = g_engine.stencilFunction;
            break;
        case kRenderStateStencilReference:
            answer = g_engine.stencilReference;
            break;
        case kRenderStateStencilMask:
            answer = g_engine.stencilMask;
            break;
        case kRenderStateStencilWriteMask:
            answer = g_engine.stencilWriteMask;
            break;
        case kRenderStateAlphaFunction:
            answer = g_engine.alphaFunction;
            break;
        case kRenderStateAlphaReference: {
            DWORD reference = 0;
            GetCachedDeviceRenderState(D3DRS_ALPHAREF, &reference);
            answer = reference;
            break;
        }
        default:
            return 0;  // texture perspective, ids 18 and 19 and unknown ids
    }
    std::memcpy(outValue, &answer, sizeof(answer));
    return 1;
}

// Drops all engine state, then sets each field together with its device state so that the two
// agree. The helpers read g_engine, which e refers to, so the fields must be assigned before
// QueueFogMode, QueueZ, QueueStencil and SendStageSamplers are called.
void ResetDeviceStateToDefaults() {
    d3d9::MarkDeviceStatesUnset();
    EngineStates& e = g_engine;
    e = EngineStates{};

    e.fogEnabled = false;
    QueueDeviceRenderState(D3DRS_FOGENABLE, 0);
    e.fogType = 1;
    QueueFogMode();
    e.fogDensity = 1.0f;
    QueueDeviceRenderState(D3DRS_FOGDENSITY, FloatBits(1.0f));
    e.fogColour = 0;
    QueueDeviceRenderState(D3DRS_FOGCOLOR, 0);
    e.shadeMode = D3DSHADE_GOURAUD;
    QueueDeviceRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    e.zTest = true;
    e.zWrite = true;
    QueueZ();
    e.stencilEnable = false;
    e.stencilFail = e.stencilZFail = e.stencilPass = D3DSTENCILOP_KEEP;
    e.stencilFunction = D3DCMP_ALWAYS;
    e.stencilReference = 0;
    e.stencilMask = e.stencilWriteMask = 0xFFFFFFFFu;
    QueueStencil();

    // Filter mode 2 is linear without mipmaps and mode 1 is point without mipmaps, so devices
    // lacking linear minification start with point sampling.
    const bool linear = (Caps(&D3DCAPS9::TextureFilterCaps) & D3DPTFILTERCAPS_MINFLINEAR) != 0;
    IDirect3DDevice9* device = d3d9::Device();
    for (DWORD stage = 0; stage < kTextureStageCount; ++stage) {
        if (device) {
            device->SetTexture(stage, nullptr);
        }
        e.stages[stage] =
            StageRecord{nullptr, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, linear ? 2u : 1u, 0xFF000000u, 1};
        SendStageSamplers(stage);
        // Stage 0 is configured by QueueStageZeroAndMaterialSources. The later stages start
        // disabled, so texture blending ends after the first.
        if (stage > 0) {
            QueueDeviceTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
            QueueDeviceTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        }
    }

    SetBlendSourceFactor(D3DBLEND_SRCALPHA);
    SetBlendDestFactor(D3DBLEND_INVSRCALPHA);
    e.alphaFunction = D3DCMP_GREATER;
    // The test is wanted from the start but stays off below, since neither alpha source is on yet.
    // The first blended draw state turns it on with the GREATER 0 comparison, which drops fully
    // transparent pixels.
    e.alphaTestWanted = true;
    QueueDeviceRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    QueueDeviceRenderState(D3DRS_ALPHAREF, 0);
    e.vertexAlpha = false;
    e.textureAlpha = false;
    QueueDeviceRenderState(D3DRS_ALPHABLENDENABLE, 0);
    QueueDeviceRenderState(D3DRS_ALPHATESTENABLE, 0);
    QueueDeviceRenderState(D3DRS_LIGHTING, 0);
    e.cullMode = D3DCULL_CW;
    QueueDeviceRenderState(D3DRS_CULLMODE, D3DCULL_CW);

    QueueStageZeroAndMaterialSources();
    FlushDeviceStateChanges();
}

// Sends the stored engine state to the device again, keeping the engine's choices where
// ResetDeviceStateToDefaults would discard them. Textures are the exception: every stage is
// unbound and must be bound again by its user.
void ReapplyEngineRenderStates() {
    DWORD fogStart = 0;
    DWORD fogEnd = 0;
    DWORD alphaReference = 0;
    // These three values have no copy in g_engine, so they are taken from the cache before its
    // states are marked unset. They are queued again further down.
    GetCachedDeviceRenderState(D3DRS_FOGSTART, &fogStart);
    GetCachedDeviceRenderState(D3DRS_FOGEND, &fogEnd);
    GetCachedDeviceRenderState(D3DRS_ALPHAREF, &alphaReference);
    d3d9::MarkDeviceStatesUnset();

    EngineStates& e = g_engine;
    QueueDeviceRenderState(D3DRS_FOGDENSITY, FloatBits(e.fogDensity));
    QueueDeviceRenderState(D3DRS_FOGENABLE, e.fogEnabled ? 1 : 0);
    QueueFogMode();
    QueueDeviceRenderState(D3DRS_FOGSTART, fogStart);
    QueueDeviceRenderState(D3DRS_FOGEND, fogEnd);
    QueueDeviceRenderState(D3DRS_FOGCOLOR, e.fogColour);
    QueueDeviceRenderState(D3DRS_SHADEMODE, e.shadeMode);
    QueueZ();
    QueueStencil();
    for (DWORD stage = 0; stage < kTextureStageCount; ++stage) {
        UnbindStageTexture(stage);
        SendStageSamplers(stage);
        if (stage > 0) {
            QueueDeviceTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
            QueueDeviceTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        }
    }
    QueueDeviceRenderState(D3DRS_SRCBLEND, e.sourceBlend);
    QueueDeviceRenderState(D3DRS_DESTBLEND, e.destBlend);
    QueueDeviceRenderState(D3DRS_ALPHAFUNC, e.alphaFunction);
    QueueDeviceRenderState(D3DRS_ALPHAREF, alphaReference);
    // Only vertex alpha counts here because the loop above has unbound every texture. Clearing
    // textureAlpha below keeps the record in step until stage 0 is bound again.
    QueueDeviceRenderState(D3DRS_ALPHABLENDENABLE, e.vertexAlpha ? 1 : 0);
    QueueDeviceRenderState(D3DRS_ALPHATESTENABLE, e.vertexAlpha && e.alphaTestWanted ? 1 : 0);
    e.textureAlpha = false;
    QueueDeviceRenderState(D3DRS_LIGHTING, 0);
    QueueDeviceRenderState(D3DRS_CULLMODE, e.cullMode);
    QueueStageZeroAndMaterialSources();
    FlushDeviceStateChanges();
}

namespace {

// The defaults are sent only if the caches opened, since every state change goes through them.
void StartCaches() {
    if (d3d9::OpenStateCaches()) {
        ResetDeviceStateToDefaults();
    }
}
void StopCaches() {
    d3d9::CloseStateCaches();
}
void ForgetBindings() {
    d3d9::ForgetDeviceBindings();
}
// Render states are replayed before the saved lights. The result is always true, so this step
// never reports a failed restore.
bool RestoreCaches() {
    ReapplyEngineRenderStates();
    d3d9::ReplaySavedLights();
    return true;
}

// Registered by address, so it has static storage and outlives the registration. ForgetBindings
// fills two of the callback slots and one slot is left empty.
const D3D9DeviceClient kStateCacheClient{
    kD3D9ReleaseStateCaches, kD3D9RestoreStateCaches, StartCaches, StopCaches,
    ForgetBindings,          RestoreCaches,           nullptr,     ForgetBindings};

}  // namespace

// Connects both ways in: the device system gets the callbacks that open, close and restore the
// caches, and engine render-state calls are routed to the apply and read functions above.
void InstallD3D9RenderStates() {
    AddD3D9DeviceClient(&kStateCacheClient);
    SetD3D9RenderStateFunctions(ApplyEngineRenderState, ReadEngineRenderState);
}

}  // namespace varnok::engine
