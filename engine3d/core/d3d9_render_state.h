#pragma once
// The Direct3D 9 driver's state caches and the engine's render states.
//
// Every device state the driver and the pipelines set goes through here, so
// the device sees a call only when a value really changes:
// - Device-state caches. Render and texture-stage states are queued and sent
//   in one flush right before each draw (a value changed several times is
//   sent once; a value set back to what the device holds is not sent).
//   Sampler states, transforms, shaders, the declaration, streams, indices,
//   targets, lights and the material are sent at once when they differ.
// - Engine render states: the engine's numbered states (ids 1 to 30, slots 4
//   and 5 of the device block) with engine values, translated into device
//   states. After a device reset they are replayed into the emptied caches.
//
// Rendering thread only. Setters answer the success of the device call they
// made, or true when no call was needed.

#include <cstdint>

#include "engine3d/core/matrix.h"
#include "platform/d3d9/d3d9.h"

namespace varnok::engine {

// ---- Device-state caches ----

inline constexpr std::uint32_t kRenderStateCount = 210;
inline constexpr std::uint32_t kTextureStageCount = 8;
inline constexpr std::uint32_t kTextureStageStateCount = 33;
inline constexpr std::uint32_t kSamplerStateCount = 14;
inline constexpr std::uint32_t kTransformSlotCount = 260;
inline constexpr DWORD kStateUnset = 0xFFFFFFFFu;

// Stores the wanted value; queues the state when it differs from the cached one.
void QueueDeviceRenderState(D3DRENDERSTATETYPE state, DWORD value);
// The cached (wanted) value; false for a state outside the cache.
bool GetCachedDeviceRenderState(D3DRENDERSTATETYPE state, DWORD* value);
void QueueDeviceTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
// True when a draw under the wanted render states writes a source pixel of
// alpha 255 as it is, whatever the target holds: no blending, or blend
// factors that take the whole source and none of the target (added or
// subtracted); no fog; an alpha test, if on, that passes 255; no stencil
// test; every colour channel written. A state never set answers false.
bool OpaqueSourceWritesAsIs();
// Sends the queued render states, then the queued texture-stage states, each
// in the order first changed and only when it differs from what the device holds.
void FlushDeviceStateChanges();
bool SetDeviceSamplerStateCached(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value);
// Null means identity. Equal matrices (word for word) are not sent again.
bool SetDeviceTransformCached(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
// The cached matrix, identity for an empty slot; nothing when out is null.
void GetCachedDeviceTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* out);
// An engine matrix as the world transform (null or flagged identity: identity).
bool SetWorldMatrixCached(const EngineMatrix* matrix);
bool SetDepthStencilCached(IDirect3DSurface9* surface);
bool SetRenderTargetCached(DWORD index, IDirect3DSurface9* surface);
// The surface of a raster's texture (see the raster binding below); null sets null.
bool SetRenderTargetRaster(DWORD index, void* raster);
bool SetVertexDeclarationCached(IDirect3DVertexDeclaration9* declaration);
bool SetVertexShaderCached(IDirect3DVertexShader9* shader);
bool SetPixelShaderCached(IDirect3DPixelShader9* shader);
bool SetStreamSourceCached(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
// A stream record of the pipelines (16 bytes).
struct D3D9StreamRecord {
    IDirect3DVertexBuffer9* buffer;
    std::uint32_t offset;
    std::uint32_t stride;
    std::uint32_t unused;
};
// Streams 0 and 1: a null buffer unbinds a bound stream; without `withOffsets` offset 0.
bool SetDeviceStreamsCached(const D3D9StreamRecord streams[2], bool withOffsets);
bool SetIndicesCached(IDirect3DIndexBuffer9* indices);
// Saved and replayed after a reset; an index past the count grows the saved
// array (new entries disabled).
bool SetLightCached(DWORD index, const D3DLIGHT9& light);
// Ignored (true) for an index never set.
bool EnableLightCached(DWORD index, bool enable);
// Same type and diffuse colour, then the fields the type uses (position and
// range; spot also direction and cone angles; directional the direction).
bool LightsEqual(const D3DLIGHT9& a, const D3DLIGHT9& b);
// Material from surface properties, an RGBA colour and geometry flags (0x08
// pre-lit colours, 0x40 modulate by the colour); the render states are queued.
struct SurfaceProperties {
    float ambient;
    float specular;
    float diffuse;
};
bool SetDeviceMaterial(const SurfaceProperties& properties, std::uint32_t colourRGBA, std::uint32_t flags);
// The scene's ambient colour the material multiplies (kept by the lights).
void SetDeviceSceneAmbient(float red, float green, float blue);
// A shared declaration for the elements (ended by the element of type 17),
// with a reference for the caller; false when the device refuses it.
bool GetCachedVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out);
// Releases one reference of a declaration the cache handed out; the
// remaining references (0, and nothing released, for any other object).
ULONG ReleaseCachedVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
bool CreateVertexShaderD3D9(const DWORD* tokens, IDirect3DVertexShader9** out);
bool CreatePixelShaderD3D9(const DWORD* tokens, IDirect3DPixelShader9** out);
ULONG ReleaseD3DObject(D3D9Object* object);

// Device start: caches emptied, the defaults queued and flushed.
void ResetDeviceStateToDefaults();
// After a reset: the engine render states replayed into the emptied caches.
void ReapplyEngineRenderStates();

// ---- Engine render states ----

enum EngineRenderState : std::int32_t {
    kRenderStateTextureRaster = 1,
    kRenderStateTextureAddress = 2,
    kRenderStateTextureAddressU = 3,
    kRenderStateTextureAddressV = 4,
    kRenderStateTexturePerspective = 5,
    kRenderStateZTest = 6,
    kRenderStateShadeMode = 7,
    kRenderStateZWrite = 8,
    kRenderStateTextureFilter = 9,
    kRenderStateSourceBlend = 10,
    kRenderStateDestBlend = 11,
    kRenderStateVertexAlpha = 12,
    kRenderStateBorderColour = 13,
    kRenderStateFogEnable = 14,
    kRenderStateFogColour = 15,
    kRenderStateFogType = 16,
    kRenderStateFogDensity = 17,
    kRenderStateCullMode = 20,
    kRenderStateStencilEnable = 21,
    kRenderStateStencilFail = 22,
    kRenderStateStencilZFail = 23,
    kRenderStateStencilPass = 24,
    kRenderStateStencilFunction = 25,
    kRenderStateStencilReference = 26,
    kRenderStateStencilMask = 27,
    kRenderStateStencilWriteMask = 28,
    kRenderStateAlphaFunction = 29,
    kRenderStateAlphaReference = 30,
};

// Slot 4: 1 on success, 0 for an unsupported id (nothing changes). `value`
// carries the engine value in its pointer bits (fog density: a float*).
std::int32_t ApplyEngineRenderState(std::int32_t state, void* value);
// Slot 5: writes the value (a pointer-sized word; fog density: the float's bits).
std::int32_t ReadEngineRenderState(std::int32_t state, void* outValue);
void SetTextureFilterStage0(std::uint32_t filterMode);
void SetBlendSourceFactor(std::uint32_t factor);
void SetBlendDestFactor(std::uint32_t factor);
void BindRasterToStage(void* raster, DWORD stage);
// A texture as its raster and its filter-and-addressing word (filter in bits
// 0-7, address U in 8-11, address V in 12-15); a null raster unbinds.
void BindTextureToStage(void* raster, std::uint32_t filterAddressing, DWORD stage);
void* GetStageRaster(DWORD stage);
void SetVertexAlphaEnabled(bool on);
bool IsVertexAlphaEnabled();

// What the driver's rasters give the state layer: their texture, whether
// it has alpha, its palette (-1 none) and its cube face (-1 none).
struct D3D9RasterBinding {
    IDirect3DBaseTexture9* texture;
    bool hasAlpha;
    std::int32_t palette;
    std::int32_t cubeFace;
};
using D3D9RasterBindingFunction = bool (*)(void* raster, D3D9RasterBinding* out);
// Installed by the raster layer; without it every raster binds as no texture.
void SetD3D9RasterBindingFunction(D3D9RasterBindingFunction function);
// The current camera's fog distance and far clip distance; false without a camera.
using D3D9CameraFogFunction = bool (*)(float* fogStart, float* farClip);
void SetD3D9CameraFogFunction(D3D9CameraFogFunction function);
// The installed hook's answer; false without a hook or a camera.
bool GetD3D9CameraFog(float* fogStart, float* farClip);

// The driver component that owns the caches (start, release, restore, forget).
void InstallD3D9RenderStates();

}  // namespace varnok::engine
