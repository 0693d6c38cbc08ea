// The software device (internal). Its methods are split over several files:
// d3d9_device.cpp (life, reset, loss, presenting, controls),
// d3d9_device_resources.cpp (creation), d3d9_device_copy.cpp (surface
// copies), d3d9_device_state.cpp (states and bindings) and
// d3d9_device_draw.cpp (clearing, drawing, validation).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/d3d9/d3d9_adapter.h"
#include "platform/d3d9/d3d9_buffer.h"
#include "platform/d3d9/d3d9_control.h"
#include "platform/d3d9/d3d9_shader.h"
#include "platform/d3d9/d3d9_surface.h"
#include "platform/d3d9/d3d9_swap_chain.h"
#include "platform/d3d9/d3d9_texture.h"
#include "platform/d3d9/soft_raster.h"

namespace varnok::soft_d3d9 {

// The device stores just a pointer to it, so this header does not need the full class.
class SoftDirect3D;

// Length of stages_, where each entry keeps a texture together with its stage and sampler states.
inline constexpr UINT kStageCount = kD3DMaxTextureStages;
// Length of streams_: a stream number must be below 4 before it may index the array.
inline constexpr UINT kStreamSlots = 4;
inline constexpr UINT kTransformSlots = 260;
// Registers hold four floats each, so vertexConstants_ has 1024 floats. VertexConstantCount may
// offer fewer.
inline constexpr UINT kVertexConstants = 256;
// Gives pixelConstants_ 128 floats.
inline constexpr UINT kPixelConstants = 32;
inline constexpr UINT kRenderTargetSlots = 4;

// Calls without an object argument leave `object` null in the record.
D3D9CallRecord MakeRecord(D3D9Call call, const void* object = nullptr);

// One object behind two interfaces: the application drives it as a D3D9 device, tests through its
// controls. external_ counts the application's references and ends its life. Objects it creates
// are listed in children_ without being owned, while bound ones are held through Rebind or Bind
// until replaced or unbound. Its counters and lists are plain members without a lock, so calls
// must not overlap between threads.
class SoftDevice final : public IDirect3DDevice9, public D3D9DeviceControl {
public:
    SoftDevice(SoftDirect3D* direct3d, UINT adapter, const D3D9AdapterDesc& desc, HWND focusWindow,
               DWORD behaviourFlags);
    // Makes the swap chain, depth surface and default states for `parameters`
    // (completed in place).
    HRESULT Start(D3DPRESENT_PARAMETERS* parameters);

    // The count starts at 1 for the creator, so AddRef is for further holders.
    ULONG AddRef() override { return ++external_; }
    ULONG Release() override;

    // ---- Device ----
    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT EvictManagedResources() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
    // The new chain belongs to the caller. Refused while the device is full screen or the
    // parameters ask for full screen.
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters,
                                      IDirect3DSwapChain9** swapChain) override;
    // Needs the application to have released its default-pool objects, additional swap chains
    // included. Success empties the bindings, lights and palettes and applies the default states
    // again; on failure `parameters` is left as it was.
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    // Presents the device's own chain. Needs a closed scene, null rectangles and a null dirty
    // region; a null window means the chain's own.
    HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow, const void* dirtyRegion) override;
    // `swapChain` must be 0; the index and type are passed on to the chain to judge.
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;

    // ---- Resources ----
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                      IDirect3DSurface9** surface) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface) override;
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                          const POINT* destPoint) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;

    // ---- Targets and scenes ----
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;

    // ---- States ----
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT ValidateDevice(DWORD* passes) override;
    HRESULT SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) override;
    HRESULT GetPaletteEntries(UINT palette, PALETTEENTRY* entries) override;
    HRESULT SetCurrentTexturePalette(UINT palette) override;

    // ---- Drawing ----
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                            UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                   UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, UINT stride) override;

    // ---- Vertex input and shaders ----
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4Count) override;
    HRESULT GetVertexShaderConstantF(UINT startRegister, float* data, UINT vector4Count) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                            UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4Count) override;

    // ---- D3D9DeviceControl ----
    D3D9CallLog& CallLog() override { return log_; }
    void LoseDevice(UINT lostAnswers) override;
    // True in both kLost and kNotReset, that is, until a Reset succeeds.
    bool IsLost() const override { return cooperation_ != Cooperation::kOk; }
    // The default count of 1 is declared on D3D9DeviceControl alone, so a call through a
    // SoftDevice pointer has to give the count.
    void FailNextCalls(D3D9Call call, HRESULT result, UINT count) override;
    UINT LiveResourceCount(D3DPOOL pool) const override;
    // A running total that AccountVideoMemory keeps, not a sum over children_.
    std::uint64_t VideoMemoryInUse() const override { return videoInUse_; }
    UINT NoOverwriteHazards() const override { return hazards_; }
    std::uint64_t PrimitivesDrawn() const override { return primitivesDrawn_; }
    // The rasteriser keeps this count itself; the device just passes it on.
    std::uint64_t PixelsDrawn() const override { return rasterizer_.PixelsShaded(); }
    UINT RefusedDraws() const override { return refusedDraws_; }
    void SetDrawExclusion(const RECT* rect) override;

    // ---- For the device's objects ----
    void Track(DeviceChild* child) { children_.push_back(child); }
    // Must happen before the child's memory goes: ResetRefused and LiveResourceCount follow every
    // pointer in children_.
    void Untrack(DeviceChild* child);
    // Swaps an object's old size for its new one in the total; 0 as the old size adds, 0 as the
    // new size removes.
    void AccountVideoMemory(std::uint64_t oldBytes, std::uint64_t newBytes);
    // Asked first by the recorded calls, before they check or change anything, so that a scripted
    // failure has no other effect. `call` must be below kCount, as it indexes failures_ unchecked.
    bool TakeFailure(D3D9Call call, HRESULT* result);
    // The exit of the recorded calls. A return that bypasses it leaves the call out of the log.
    HRESULT Finish(D3D9CallRecord& record, HRESULT result);
    // Also counts a hazard when the buffer reports one for this lock.
    HRESULT LockBuffer(D3D9Call call, const void* buffer, BufferCore& core, UINT offset, UINT size,
                       void** data, DWORD flags);
    // Takes the chain as an argument, so the device's own chain and additional ones share the same
    // checks and the same log entry.
    HRESULT PresentChain(SoftSwapChain& chain, const RECT* source, const RECT* dest, HWND destWindow,
                         const void* dirtyRegion, DWORD flags);

private:
    // One template for both shader kinds. Its body is not in this header, so it can be used just
    // where the definition is visible.
    template <typename Shader, typename Interface>
    HRESULT CreateShader(D3D9Call call, const DWORD* function, DWORD kind, DWORD maxVersion,
                         Interface** shader);
    // LoseDevice enters kLost, or kNotReset when given 0. kLost turns into kNotReset after its
    // last answer, a failed Reset also ends in kNotReset, and a successful one returns to kOk.
    enum class Cooperation : std::uint8_t { kOk, kLost, kNotReset };

    // `texture` and `child` name the same object and must change together: the first is what the
    // application bound, the second is what keeps it alive.
    struct Stage {
        IDirect3DBaseTexture9* texture = nullptr;  // the bound object ...
        DeviceChild* child = nullptr;              // ... and its lifetime
        std::array<DWORD, kD3DTextureStageStateCount> states{};
        std::array<DWORD, kD3DSamplerStateCount> samplers{};
    };
    // An empty slot has a null buffer with offset and stride 0, the state UnbindEverything
    // restores.
    struct Stream {
        SoftVertexBuffer* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
    };
    // The switch is kept apart from the light, so a light can be described while it is off and
    // keeps its values when turned off.
    struct LightSlot {
        D3DLIGHT9 light{};
        bool enabled = false;
    };
    // Both arrays describe the same 256 colours in different layouts: PALETTEENTRY has separate
    // red, green, blue and flag bytes, D3DCOLOR is one packed 32-bit value. A change to the
    // entries must be carried over to `colours`, or draws would use the old ones.
    struct Palette {
        std::array<PALETTEENTRY, 256> entries{};
        std::array<D3DCOLOR, 256> colours{};  // as the rasteriser reads them
    };
    // The vertex data of one draw, before it reaches the rasteriser.
    struct DrawSource {
        D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
        UINT primitiveCount = 0;
        // Filled in along the way: the source is passed by non-const reference to BindStreams,
        // RunDraw and RunProgramDraw.
        platform::raster::RasterVertexInput input;
        platform::raster::RasterDraw draw;
    };

    // Private, so the device can neither live on the stack nor be deleted from outside; Release
    // deletes it when the last reference goes.
    ~SoftDevice() override;

    // d3d9_device.cpp
    HRESULT CompleteParameters(D3DPRESENT_PARAMETERS* parameters, bool additional) const;
    // Needs parameters that CompleteParameters has accepted, and DropPresentation first if a chain
    // exists.
    HRESULT BuildPresentation(const D3DPRESENT_PARAMETERS& parameters);
    // Gives up the device's own holds on its chain and automatic depth surface. The render target
    // and depth bindings are separate holds, which UnbindEverything releases.
    void DropPresentation();
    // Runs before DropPresentation in both Reset and the destructor, so the back buffer is no
    // longer a render target when its chain goes.
    void UnbindEverything();
    // Asked before the teardown, while a refusal can still leave every binding in place.
    bool ResetRefused() const;
    bool IsFullScreen() const;
    HWND PresentWindow(const D3DPRESENT_PARAMETERS& parameters) const;

    // d3d9_device_state.cpp
    void ApplyDefaultStates();
    bool IsPure() const { return (behaviourFlags_ & D3DCREATE_PUREDEVICE) != 0; }
    SoftSurface* OwnSurface(IDirect3DSurface9* surface) const;
    // BuildPresentation passes back buffer 0 here, which gives a new or reset device its first
    // target.
    void SetTargetAndViewport(SoftSurface* target);
    UINT EnabledLightCount() const;
    // Vertex-program constant registers the adapter offers (at most 256).
    UINT VertexConstantCount() const {
        // Caps of 96 give 96, while caps of 1024 are cut to the 256 registers vertexConstants_ has
        // room for. The type is spelled out because the caps field is a DWORD and the constant a
        // UINT, which std::min would not deduce to one type.
        return std::min<UINT>(desc_.caps.MaxVertexShaderConst, kVertexConstants);
    }

    // d3d9_device_draw.cpp
    HRESULT RunDraw(D3D9CallRecord& record, DrawSource& source);
    // Runs the current vertex program over the vertices the draw uses and
    // draws its clip-space output.
    platform::raster::RasterResult RunProgramDraw(const platform::raster::RasterState& state,
                                                  const platform::raster::RasterTargets& targets,
                                                  DrawSource& source);
    HRESULT CheckDrawable() const;
    bool BuildTargets(platform::raster::RasterTargets* targets) const;
    void BuildRasterState(
        platform::raster::RasterState* state,
        std::array<platform::raster::RasterTexture, platform::raster::RasterState::kStageCount>* textures);
    bool BindStreams(DrawSource& source);
    void MarkStreamsRead(UINT minVertex, UINT vertexCount);
    HRESULT ValidateStages() const;

    // d3d9_device_resources.cpp
    HRESULT CheckTextureShape(TextureShape* shape, UINT levels, D3DRESOURCETYPE type, HRESULT* success) const;
    // Asked before anything is allocated; the swap chain paths turn a false answer into
    // D3DERR_OUTOFVIDEOMEMORY.
    bool Affordable(std::uint64_t bytes, D3DPOOL pool) const;
    D3DFORMAT AdapterFormat() const;

    // Lifetime and identity.
    ULONG external_ = 1;
    // Kept usable by the HoldForDevice and DropForDevice pair in the constructor and destructor,
    // not by this plain pointer.
    SoftDirect3D* direct3d_;
    UINT adapter_;
    // A copy, with the device type and adapter ordinal set by the constructor. Parameter checks,
    // caps queries and the memory limit all read it.
    D3D9AdapterDesc desc_;
    // The window presented to when the parameters name no device window.
    HWND focusWindow_;
    DWORD behaviourFlags_;
    // Live objects made by this device, not owned. The destructor orphans those that remain, so
    // that they do not keep using a device that is gone.
    std::vector<DeviceChild*> children_;

    // Presentation.
    SoftSwapChain* swapChain_ = nullptr;  // bound: held by the device
    // Kept apart from depthStencil_: the application may bind another depth surface while this one
    // lives on until the next reset.
    SoftSurface* autoDepth_ = nullptr;    // bound: held by the device
    Cooperation cooperation_ = Cooperation::kOk;
    // Lost answers still to give. Above zero while cooperation_ is kLost and zero in the other two
    // states.
    UINT lostAnswers_ = 0;
    // While set, presenting is refused; a successful Reset clears it.
    bool inScene_ = false;

    // States.
    std::array<DWORD, kD3DRenderStateCount> renderStates_{};
    std::array<Stage, kStageCount> stages_{};
    // The faces of the cube textures bound for the draw being built, per stage.
    std::array<std::array<platform::raster::RasterTexture, 6>, platform::raster::RasterState::kStageCount>
        cubeFaces_{};
    std::array<D3DMATRIX, kTransformSlots> transforms_{};
    D3DVIEWPORT9 viewport_{};
    D3DMATERIAL9 material_{};
    // Keyed by light index, so high or scattered indices take no room for the ones between them.
    // Reset empties it.
    std::map<DWORD, LightSlot> lights_;
    // Keyed by palette number. An entry takes 2 KB (256 x 4 bytes, twice), so only palettes in use
    // are stored. Reset empties it.
    std::map<UINT, Palette> palettes_;
    UINT currentPalette_ = 0xFFFF;
    // Null marks an empty slot. The bound surfaces are held, so slots are changed through Rebind
    // and not by plain assignment.
    std::array<SoftSurface*, kRenderTargetSlots> renderTargets_{};
    // The current binding: the automatic surface after BuildPresentation if one was asked for, and
    // null after UnbindEverything.
    SoftSurface* depthStencil_ = nullptr;
    SoftVertexDeclaration* declaration_ = nullptr;
    DWORD fvf_ = 0;
    // Null means no vertex shader is bound; the same holds for pixelShader_.
    SoftVertexShader* vertexShader_ = nullptr;
    SoftPixelShader* pixelShader_ = nullptr;
    std::array<Stream, kStreamSlots> streams_{};
    SoftIndexBuffer* indices_ = nullptr;
    // Built with parentheses on purpose: braces would be read as a list of two floats, not as 1024
    // zeros.
    std::vector<float> vertexConstants_ = std::vector<float>(kVertexConstants * 4, 0.0f);
    std::vector<float> pixelConstants_ = std::vector<float>(kPixelConstants * 4, 0.0f);

    // Controls.
    D3D9CallLog log_;
    // Per call, the result to return and how many times it is still due. The zero counts it starts
    // with mean that nothing fails, and kCount itself has no slot.
    std::array<std::pair<HRESULT, UINT>, static_cast<std::size_t>(D3D9Call::kCount)> failures_{};
    // Changed through AccountVideoMemory, which keeps it from wrapping below zero.
    std::uint64_t videoInUse_ = 0;
    // Raised by LockBuffer, at most once for each lock.
    UINT hazards_ = 0;
    std::uint64_t primitivesDrawn_ = 0;
    UINT refusedDraws_ = 0;
    platform::raster::RasterRect drawExclusion_;

    // Holds the pixel count that PixelsDrawn reports, so replacing this object would start that
    // count again.
    platform::raster::SoftRasterizer rasterizer_;
    // The last clear of a whole depth buffer and the stamp it left there.
    struct DepthClear {
        // Null in a fresh DepthClear, so the starting value matches no real buffer.
        const SurfaceStore* store = nullptr;
        std::uint64_t stamp = 0;
        DWORD flags = 0;
        float z = 0;
        DWORD stencil = 0;
    };
    DepthClear lastDepthClear_;
};

}  // namespace varnok::soft_d3d9
