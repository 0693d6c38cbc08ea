// Device states and bindings: what Set* stores (after the device's checks),
// what Get* answers, and the values a new or reset device starts from.
#include <algorithm>
#include <cmath>

#include "platform/d3d9/d3d9_device.h"

namespace varnok::soft_d3d9 {

namespace {

// Checks, stores and hands back the device's current state. Each setter takes the same path: it
// builds a call record, lets TakeFailure end the call early, checks its arguments, changes the
// stored state and returns through Finish. Getters make no record, and several refuse when
// IsPure() is true. Bound objects are swapped through Rebind, while a getter that hands out an
// interface adds a reference for the caller. ApplyDefaultStates overwrites the same members, so it
// needs autoDepth_ and renderTargets_[0] to be settled first.
D3DMATRIX IdentityMatrix() {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// Guards the index into transforms_, so SetTransform and GetTransform both ask it before touching
// the array. The accepted values have gaps: view and projection are 2 and 3, the texture matrices
// 16 to 23 and the world matrices 256 to 259, so 4 or 260 is refused.
bool IsTransformSlot(DWORD state) {
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION ||
           (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) ||
           (state >= D3DTS_WORLD && state <= D3DTS_WORLD3);
}

// The value is the raw DWORD that SetRenderState would be given, so float states are held as their
// bit pattern. In 0x42800000 the exponent field is 133, and 133 - 127 = 6 gives 2^6 = 64.0f.
struct StateDefault {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// Render states a new or reset device starts from (all others 0).
const StateDefault kRenderDefaults[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {D3DRS_FOGEND, 0x3F800000u},      // 1.0f
    {D3DRS_FOGDENSITY, 0x3F800000u},  // 1.0f
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xFFFFFFFFu},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_POINTSIZE, 0x3F800000u},      // 1.0f
    {D3DRS_POINTSIZE_MIN, 0x3F800000u},  // 1.0f
    {D3DRS_POINTSIZE_MAX, 0x42800000u},  // 64.0f
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu},
    {D3DRS_COLORWRITEENABLE, 0xFu},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_BLENDFACTOR, 0xFFFFFFFFu},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

}  // namespace

// Resets values but not most bindings: textures, streams, indices, shaders, the vertex declaration
// and stored palettes keep what they had. A caller that wants those gone has to release them
// itself.
void SoftDevice::ApplyDefaultStates() {
    // The fill has to come before the table is applied. It clears what an earlier use of the
    // device left behind, and run later it would wipe the defaults.
    renderStates_.fill(0);
    for (const StateDefault& d : kRenderDefaults) renderStates_[d.state] = d.value;
    // Kept out of the table because it depends on the device: depth testing starts on only when
    // autoDepth_ is set.
    renderStates_[D3DRS_ZENABLE] = autoDepth_ ? D3DZB_TRUE : D3DZB_FALSE;
    for (UINT s = 0; s < kStageCount; ++s) {
        Stage& stage = stages_[s];
        stage.states.fill(0);
        // Only stage 0 starts active. It multiplies the texture with the current colour, which at
        // stage 0 is the diffuse colour, so 0.5 and 0.5 give 0.25. A disabled stage 1 ends the
        // chain there.
        stage.states[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stage.states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stage.states[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        // Stage 0 takes alpha from argument 1, the texture, unchanged; unlike colour, it is not
        // multiplied by the diffuse value.
        stage.states[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stage.states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stage.states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number, so stage 3 reads
        // set 3.
        stage.states[D3DTSS_TEXCOORDINDEX] = s;
        stage.states[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        stage.states[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        stage.states[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        stage.states[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        stage.samplers.fill(0);
        stage.samplers[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        stage.samplers[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        stage.samplers[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        stage.samplers[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        stage.samplers[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        stage.samplers[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        stage.samplers[D3DSAMP_MAXANISOTROPY] = 1;
    }
    // Fills the whole array, including entries that IsTransformSlot never lets a caller reach.
    transforms_.fill(IdentityMatrix());
    material_ = D3DMATERIAL9{};
    // Dropping the slots, rather than switching them off, makes GetLight and GetLightEnable fail
    // for every index until SetLight or LightEnable creates it again.
    lights_.clear();
    // Written directly, without the lookup SetCurrentTexturePalette does, so currentPalette_ may
    // name a palette that has no entry in palettes_.
    currentPalette_ = 0xFFFF;
    std::fill(vertexConstants_.begin(), vertexConstants_.end(), 0.0f);
    std::fill(pixelConstants_.begin(), pixelConstants_.end(), 0.0f);
    // The target is already in slot 0, so this call is here for the viewport, which goes back to
    // the full target, or to 0 by 0 when there is none.
    SetTargetAndViewport(renderTargets_[0]);
}

// Answers null for three different cases: a null pointer, a surface of another implementation and
// a surface of another device. Where null is a legal argument, the caller has to test the original
// pointer as well, as SetDepthStencilSurface does.
SoftSurface* SoftDevice::OwnSurface(IDirect3DSurface9* surface) const {
    auto* own = dynamic_cast<SoftSurface*>(surface);
    return own && own->Device() == this ? own : nullptr;
}

// Binds a new target 0 and resets the viewport to cover it; a null target keeps the present
// binding and resets only the viewport. A 640 by 480 target gives origin 0,0, size 640 by 480 and
// depth range 0 to 1. Without the reset, a smaller target could be left with a viewport reaching
// past its edges.
void SoftDevice::SetTargetAndViewport(SoftSurface* target) {
    if (target) Rebind(renderTargets_[0], target);
    // Read after the rebind, so that the size comes from the new target and not the old one.
    SoftSurface* current = renderTargets_[0];
    viewport_ = D3DVIEWPORT9{
        0, 0, current ? current->Store().width : 0, current ? current->Store().height : 0, 0.0f, 1.0f};
}

// Counts by walking every slot, because a light can be stored without being enabled and the map's
// size would be too high.
UINT SoftDevice::EnabledLightCount() const {
    return static_cast<UINT>(std::count_if(lights_.begin(), lights_.end(),
                                           [](const auto& entry) { return entry.second.enabled; }));
}

// ---- Targets and scenes ----

HRESULT SoftDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    // Only slot 0 can hold a surface. The record is filled before any check, so a refused call
    // still reaches Finish with the arguments it was given.
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetRenderTarget, surface);
    record.args[0] = index;
    HRESULT result = D3D_OK;
    // When TakeFailure returns true, the call ends with the result it wrote, before the argument
    // checks and with the device state untouched. The other setters follow the same order.
    if (TakeFailure(D3D9Call::kSetRenderTarget, &result)) return Finish(record, result);
    if (index >= kRenderTargetSlots) return Finish(record, D3DERR_INVALIDCALL);
    if (!surface) {
        // Target 0 can never be empty; the others are, on a device with one target.
        if (index == 0) return Finish(record, D3DERR_INVALIDCALL);
        return Finish(record, D3D_OK);
    }
    SoftSurface* own = OwnSurface(surface);
    // A surface for any slot but 0 is refused even when it would do as target 0.
    if (index != 0 || !own || !own->IsRenderTarget()) return Finish(record, D3DERR_INVALIDCALL);
    // This also discards the caller's viewport, so a smaller one has to be set after the target,
    // not before.
    SetTargetAndViewport(own);
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
    // An empty slot still writes null to the caller's pointer before the call fails with
    // D3DERR_NOTAVAILABLE.
    if (!surface || index >= kRenderTargetSlots) return D3DERR_INVALIDCALL;
    *surface = renderTargets_[index];
    if (!*surface) return D3DERR_NOTAVAILABLE;
    // This reference belongs to the caller, who must release it.
    renderTargets_[index]->AddRef();
    return D3D_OK;
}

HRESULT SoftDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetDepthStencilSurface, surface);
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetDepthStencilSurface, &result)) return Finish(record, result);
    SoftSurface* own = OwnSurface(surface);
    // OwnSurface gives null both for no surface and for an unsuitable one. Testing surface first
    // keeps null legal, and the rebind below then unbinds the depth buffer.
    if (surface && (!own || !own->IsDepthStencil())) return Finish(record, D3DERR_INVALIDCALL);
    Rebind(depthStencil_, own);
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = depthStencil_;
    // As with render targets, nothing bound is an error code plus a null pointer, not a plain
    // success.
    if (!depthStencil_) return D3DERR_NOTAVAILABLE;
    depthStencil_->AddRef();
    return D3D_OK;
}

HRESULT SoftDevice::BeginScene() {
    D3D9CallRecord record = MakeRecord(D3D9Call::kBeginScene);
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kBeginScene, &result)) return Finish(record, result);
    // Scenes do not nest: a second BeginScene fails and leaves the first scene open. A BeginScene
    // that failed through TakeFailure opened nothing, so an EndScene after it fails too.
    if (inScene_) return Finish(record, D3DERR_INVALIDCALL);
    inScene_ = true;
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::EndScene() {
    D3D9CallRecord record = MakeRecord(D3D9Call::kEndScene);
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kEndScene, &result)) return Finish(record, result);
    // Needs an open scene. If TakeFailure ended the call above, the scene stays open and EndScene
    // can be called again.
    if (!inScene_) return Finish(record, D3DERR_INVALIDCALL);
    inScene_ = false;
    return Finish(record, D3D_OK);
}

// ---- Fixed-function states ----

HRESULT SoftDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetTransform);
    record.args[0] = state;
    // Runs before the null check, hence its own test. A matrix for a bad slot is recorded even
    // though it is never stored.
    if (matrix) record.matrix = *matrix;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetTransform, &result)) return Finish(record, result);
    // The slot test must precede the write below, which indexes transforms_ directly with the
    // caller's value.
    if (!matrix || !IsTransformSlot(state)) return Finish(record, D3DERR_INVALIDCALL);
    transforms_[state] = *matrix;
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    // A pure device does not let this state be read back, so the getter fails even for a valid
    // slot.
    if (!matrix || !IsTransformSlot(state) || IsPure()) return D3DERR_INVALIDCALL;
    *matrix = transforms_[state];
    return D3D_OK;
}

HRESULT SoftDevice::SetViewport(const D3DVIEWPORT9* viewport) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetViewport);
    if (viewport) record.viewport = *viewport;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetViewport, &result)) return Finish(record, result);
    const SoftSurface* target = renderTargets_[0];
    // The sums are done in 64 bits because X = 0xFFFFFFFF with Width = 1 would wrap to 0 in 32
    // bits and seem to fit. On a target 640 wide, X = 600 allows Width 40 but not 41. A NaN depth
    // fails the comparisons, equal MinZ and MaxZ pass, and with no target bound every viewport is
    // refused.
    bool inside = viewport && target && viewport->Width > 0 && viewport->Height > 0 &&
                  static_cast<std::uint64_t>(viewport->X) + viewport->Width <= target->Store().width &&
                  static_cast<std::uint64_t>(viewport->Y) + viewport->Height <= target->Store().height &&
                  viewport->MinZ >= 0.0f && viewport->MaxZ <= 1.0f && viewport->MinZ <= viewport->MaxZ;
    if (!inside) return Finish(record, D3DERR_INVALIDCALL);
    viewport_ = *viewport;
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetViewport(D3DVIEWPORT9* viewport) {
    // There is no IsPure() test here, so the viewport can be read on a pure device too.
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = viewport_;
    return D3D_OK;
}

HRESULT SoftDevice::SetMaterial(const D3DMATERIAL9* material) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetMaterial);
    if (material) record.material = *material;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetMaterial, &result)) return Finish(record, result);
    // A non-null pointer is the only condition; the colours and power are stored as given, with no
    // range check.
    if (!material) return Finish(record, D3DERR_INVALIDCALL);
    material_ = *material;
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetMaterial(D3DMATERIAL9* material) {
    if (!material || IsPure()) return D3DERR_INVALIDCALL;
    *material = material_;
    return D3D_OK;
}

HRESULT SoftDevice::SetLight(DWORD index, const D3DLIGHT9* light) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetLight);
    record.args[0] = index;
    if (light) record.light = *light;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetLight, &result)) return Finish(record, result);
    // NaN needs its own test because Range < 0.0f is false for it. A range of exactly 0 is
    // accepted.
    bool valid = light && light->Type >= D3DLIGHT_POINT && light->Type <= D3DLIGHT_DIRECTIONAL &&
                 !(light->Range < 0.0f) && !std::isnan(light->Range);
    if (!valid) return Finish(record, D3DERR_INVALIDCALL);
    // Creates the slot on first use. Only the light part is assigned, so changing a light that is
    // already on leaves it on.
    lights_[index].light = *light;
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetLight(DWORD index, D3DLIGHT9* light) {
    // Uses find, not operator[], so that asking about an unknown light does not create one.
    auto found = lights_.find(index);
    if (!light || found == lights_.end() || IsPure()) return D3DERR_INVALIDCALL;
    *light = found->second.light;
    return D3D_OK;
}

HRESULT SoftDevice::LightEnable(DWORD index, BOOL enable) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kLightEnable);
    record.args[0] = index;
    record.args[1] = static_cast<DWORD>(enable);
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kLightEnable, &result)) return Finish(record, result);
    auto found = lights_.find(index);
    bool wasEnabled = found != lights_.end() && found->second.enabled;
    DWORD limit = desc_.caps.MaxActiveLights;
    // The limit applies only when a light goes from off to on. With a limit of 8 and eight lights
    // on, enabling one of those again succeeds and a ninth fails. A limit of 0 means no limit is
    // applied. Checking before the slot is created keeps a refused call from leaving a new light
    // behind.
    if (enable && !wasEnabled && limit != 0 && EnabledLightCount() >= limit)
        return Finish(record, D3DERR_INVALIDCALL);
    // Disabling an unknown index gets here as well: it creates the default light, switched off,
    // and GetLight then succeeds for that index.
    if (found == lights_.end()) {
        // A light enabled before it was set is a white directional light along +z.
        LightSlot slot;
        slot.light.Type = D3DLIGHT_DIRECTIONAL;
        slot.light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
        slot.light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
        found = lights_.emplace(index, slot).first;
    }
    // Any non-zero value counts as on, and GetLightEnable later answers exactly TRUE.
    found->second.enabled = enable != FALSE;
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetLightEnable(DWORD index, BOOL* enable) {
    auto found = lights_.find(index);
    // An index that was neither set nor enabled is an error here, not a light that is off.
    if (!enable || found == lights_.end() || IsPure()) return D3DERR_INVALIDCALL;
    *enable = found->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT SoftDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetRenderState);
    record.args[0] = state;
    record.args[1] = value;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetRenderState, &result)) return Finish(record, result);
    // Only the state number is checked, to keep the index inside the array. The value is stored as
    // it comes, even if it means nothing for that state.
    if (state >= kD3DRenderStateCount) return Finish(record, D3DERR_INVALIDCALL);
    renderStates_[state] = value;
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (!value || state >= kD3DRenderStateCount || IsPure()) return D3DERR_INVALIDCALL;
    *value = renderStates_[state];
    return D3D_OK;
}

HRESULT SoftDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetTexture, texture);
    record.args[0] = stage;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetTexture, &result)) return Finish(record, result);
    if (stage >= kStageCount) return Finish(record, D3DERR_INVALIDCALL);
    // The interface pointer does not lead to DeviceChild directly, so each supported texture class
    // is tried in turn. A null texture, or one of another kind, leaves child null.
    DeviceChild* child = nullptr;
    if (auto* plain = dynamic_cast<SoftTexture*>(texture)) child = plain;
    if (auto* cube = dynamic_cast<SoftCubeTexture*>(texture)) child = cube;
    // Textures in the system memory and scratch pools cannot be sampled by a device, so they are
    // refused along with those of another device.
    bool usable = child && child->Device() == this && child->Pool() != D3DPOOL_SYSTEMMEM &&
                  child->Pool() != D3DPOOL_SCRATCH;
    if (texture && !usable) return Finish(record, D3DERR_INVALIDCALL);
    // The stage keeps two pointers to one object: the interface that GetTexture returns and the
    // child that Rebind manages. They have to change together, and a null texture clears both.
    stages_[stage].texture = texture;
    Rebind(stages_[stage].child, child);
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    // An empty stage is a success with a null texture, unlike the render target and depth getters,
    // which return D3DERR_NOTAVAILABLE.
    if (!texture || stage >= kStageCount) return D3DERR_INVALIDCALL;
    *texture = stages_[stage].texture;
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT SoftDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetTextureStageState);
    record.args[0] = stage;
    record.args[1] = type;
    record.args[2] = value;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetTextureStageState, &result)) return Finish(record, result);
    // Both numbers index fixed storage, the stage first and then the state within it, so both are
    // checked before the write.
    if (stage >= kStageCount || type >= kD3DTextureStageStateCount) return Finish(record, D3DERR_INVALIDCALL);
    stages_[stage].states[type] = value;
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (!value || stage >= kStageCount || type >= kD3DTextureStageStateCount || IsPure())
        return D3DERR_INVALIDCALL;
    *value = stages_[stage].states[type];
    return D3D_OK;
}

HRESULT SoftDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetSamplerState);
    record.args[0] = sampler;
    record.args[1] = type;
    record.args[2] = value;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetSamplerState, &result)) return Finish(record, result);
    // Sampler numbers share the stages_ array with texture stages, which is why the limit is
    // kStageCount.
    if (sampler >= kStageCount || type >= kD3DSamplerStateCount) return Finish(record, D3DERR_INVALIDCALL);
    stages_[sampler].samplers[type] = value;
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (!value || sampler >= kStageCount || type >= kD3DSamplerStateCount || IsPure())
        return D3DERR_INVALIDCALL;
    *value = stages_[sampler].samplers[type];
    return D3D_OK;
}

// ---- Palettes ----

HRESULT SoftDevice::SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetPaletteEntries, entries);
    record.args[0] = palette;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetPaletteEntries, &result)) return Finish(record, result);
    // The caller must supply 256 entries; the pointer is tested but the length cannot be.
    if (!entries || palette > 0xFFFF) return Finish(record, D3DERR_INVALIDCALL);
    // In a palette entry peFlags carries the alpha value, so it is the field that the opacity test
    // reads.
    bool alphaPalette = (desc_.caps.TextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) != 0;
    // Without alpha palettes every entry must be opaque.
    if (!alphaPalette &&
        std::any_of(entries, entries + 256, [](const PALETTEENTRY& e) { return e.peFlags != 0xFF; })) {
        return Finish(record, D3DERR_INVALIDCALL);
    }
    // Creates the palette or overwrites an existing one. It comes after the checks so that a
    // refused call adds no palette for SetCurrentTexturePalette to find.
    Palette& stored = palettes_[palette];
    for (UINT i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = entries[i];
        stored.entries[i] = e;
        // Each entry is kept in two forms: as given, for GetPaletteEntries, and packed as ARGB.
        // Flags 0xFF with red 0x10, green 0x20 and blue 0x30 pack to 0xFF102030.
        stored.colours[i] = D3DCOLOR_ARGB(e.peFlags, e.peRed, e.peGreen, e.peBlue);
    }
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetPaletteEntries(UINT palette, PALETTEENTRY* entries) {
    auto found = palettes_.find(palette);
    if (!entries || found == palettes_.end()) return D3DERR_INVALIDCALL;
    // Copies the whole palette, so the caller's array needs room for 256 entries.
    std::copy(found->second.entries.begin(), found->second.entries.end(), entries);
    return D3D_OK;
}

HRESULT SoftDevice::SetCurrentTexturePalette(UINT palette) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetCurrentTexturePalette);
    record.args[0] = palette;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetCurrentTexturePalette, &result)) return Finish(record, result);
    // A palette must have been filled by SetPaletteEntries before it can be chosen. Only its
    // number is kept, so refilling the current palette later needs no second call here.
    if (palettes_.find(palette) == palettes_.end()) return Finish(record, D3DERR_INVALIDCALL);
    currentPalette_ = palette;
    return Finish(record, D3D_OK);
}

// ---- Vertex input and shaders ----

HRESULT SoftDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetVertexDeclaration, declaration);
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetVertexDeclaration, &result)) return Finish(record, result);
    auto* own = dynamic_cast<SoftVertexDeclaration*>(declaration);
    if (declaration && (!own || own->Device() != this)) return Finish(record, D3DERR_INVALIDCALL);
    Rebind(declaration_, own);
    // Either setter clears what the other stored, so a declaration and a vertex format are never
    // both set. This happens for a null declaration too, which leaves neither.
    fvf_ = 0;
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
    if (!declaration) return D3DERR_INVALIDCALL;
    *declaration = declaration_;
    // With no declaration bound the call still succeeds and gives null.
    if (declaration_) declaration_->AddRef();
    return D3D_OK;
}

HRESULT SoftDevice::SetFVF(DWORD fvf) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetFVF);
    record.args[0] = fvf;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetFVF, &result)) return Finish(record, result);
    // Zero is let through to clear both the format and the declaration. For other formats, a
    // computed vertex size of 0 means that the format is not usable.
    if (fvf != 0 && FvfVertexSize(fvf) == 0) return Finish(record, D3DERR_INVALIDCALL);
    // A flexible vertex format replaces the declaration.
    Rebind(declaration_, static_cast<SoftVertexDeclaration*>(nullptr));
    fvf_ = fvf;
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetFVF(DWORD* fvf) {
    // Answers 0 while a declaration is in use, since SetVertexDeclaration clears the format.
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = fvf_;
    return D3D_OK;
}

HRESULT SoftDevice::SetVertexShader(IDirect3DVertexShader9* shader) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetVertexShader, shader);
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetVertexShader, &result)) return Finish(record, result);
    auto* own = dynamic_cast<SoftVertexShader*>(shader);
    // Null is legal and returns vertex processing to the fixed-function path. A shader that fails
    // the cast or belongs to another device is refused, and the bound one stays.
    if (shader && (!own || own->Device() != this)) return Finish(record, D3DERR_INVALIDCALL);
    Rebind(vertexShader_, own);
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::SetPixelShader(IDirect3DPixelShader9* shader) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetPixelShader, shader);
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetPixelShader, &result)) return Finish(record, result);
    auto* own = dynamic_cast<SoftPixelShader*>(shader);
    // The same rule as for vertex shaders: null unbinds, and a refused shader leaves the present
    // one in place.
    if (shader && (!own || own->Device() != this)) return Finish(record, D3DERR_INVALIDCALL);
    Rebind(pixelShader_, own);
    return Finish(record, D3D_OK);
}

namespace {

// Copies whole registers of four floats, and needs constants to hold registers * 4 of them.
// Nothing is written unless the full range fits.
HRESULT StoreConstants(std::vector<float>& constants, UINT registers, UINT start, const float* data,
                       UINT count) {
    // Subtracting avoids the wrap that start + count could have: start 10 with count 0xFFFFFFFF
    // would add up to 9. The start test comes first so that registers - start cannot wrap either.
    // With 256 registers and start 250, a count of 6 passes and 7 fails.
    if (!data || start > registers || count > registers - start) return D3DERR_INVALIDCALL;
    // Start 250 with count 6 fills floats 1000 to 1023.
    std::copy(data, data + count * 4, constants.begin() + start * 4);
    return D3D_OK;
}

// The reverse of StoreConstants under the same range rule; data must have room for count * 4
// floats.
HRESULT LoadConstants(const std::vector<float>& constants, UINT registers, UINT start, float* data,
                      UINT count) {
    if (!data || start > registers || count > registers - start) return D3DERR_INVALIDCALL;
    std::copy(constants.begin() + start * 4, constants.begin() + (start + count) * 4, data);
    return D3D_OK;
}

}  // namespace

HRESULT SoftDevice::SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4Count) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetVertexShaderConstantF, data);
    record.args[0] = startRegister;
    record.args[1] = vector4Count;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetVertexShaderConstantF, &result)) return Finish(record, result);
    // The vertex limit is asked from the device on each call, while the pixel one is a constant.
    // Range and null checks happen in StoreConstants, after TakeFailure has had its turn.
    return Finish(record,
                  StoreConstants(vertexConstants_, VertexConstantCount(), startRegister, data, vector4Count));
}

HRESULT SoftDevice::GetVertexShaderConstantF(UINT startRegister, float* data, UINT vector4Count) {
    // Tested first, so a pure device refuses whatever range is asked for.
    if (IsPure()) return D3DERR_INVALIDCALL;
    return LoadConstants(vertexConstants_, VertexConstantCount(), startRegister, data, vector4Count);
}

HRESULT SoftDevice::SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4Count) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetPixelShaderConstantF, data);
    record.args[0] = startRegister;
    record.args[1] = vector4Count;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetPixelShaderConstantF, &result)) return Finish(record, result);
    return Finish(record,
                  StoreConstants(pixelConstants_, kPixelConstants, startRegister, data, vector4Count));
}

HRESULT SoftDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetStreamSource, buffer);
    record.args[0] = stream;
    record.args[1] = offset;
    record.args[2] = stride;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetStreamSource, &result)) return Finish(record, result);
    // The smaller of the two limits, so a device whose caps claim more streams than there are
    // slots cannot index past streams_.
    UINT streams = std::min<UINT>(desc_.caps.MaxStreams, kStreamSlots);
    auto* own = dynamic_cast<SoftVertexBuffer*>(buffer);
    // Offset 0 is allowed on every device. Any other needs the stream offset capability and a
    // multiple of 4, so 12 can pass but 6 cannot.
    bool offsetAllowed = offset == 0 || ((desc_.caps.DevCaps2 & D3DDEVCAPS2_STREAMOFFSET) && offset % 4 == 0);
    if (stream >= streams || (buffer && (!own || own->Device() != this)) || !offsetAllowed ||
        stride > desc_.caps.MaxStreamStride) {
        return Finish(record, D3DERR_INVALIDCALL);
    }
    // All checks are done by now, so buffer, offset and stride change together or not at all. A
    // null buffer unbinds the stream but still stores the offset and stride given with it.
    Rebind(streams_[stream].buffer, own);
    streams_[stream].offset = offset;
    streams_[stream].stride = stride;
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                    UINT* stride) {
    // All three output pointers are required, even if the caller wants only one of the values.
    if (!buffer || !offset || !stride || stream >= kStreamSlots) return D3DERR_INVALIDCALL;
    *buffer = streams_[stream].buffer;
    if (*buffer) (*buffer)->AddRef();
    *offset = streams_[stream].offset;
    *stride = streams_[stream].stride;
    return D3D_OK;
}

HRESULT SoftDevice::SetIndices(IDirect3DIndexBuffer9* indices) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kSetIndices, indices);
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kSetIndices, &result)) return Finish(record, result);
    auto* own = dynamic_cast<SoftIndexBuffer*>(indices);
    // Null unbinds the index buffer; one from another device or implementation is refused and the
    // present binding stays.
    if (indices && (!own || own->Device() != this)) return Finish(record, D3DERR_INVALIDCALL);
    Rebind(indices_, own);
    return Finish(record, D3D_OK);
}

}  // namespace varnok::soft_d3d9
