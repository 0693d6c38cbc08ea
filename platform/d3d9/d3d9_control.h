// Test and diagnostic controls of the software device: the recorder of the
// calls that reached it, scripted device loss, injected failures and counts
// of what it holds. Only the device made by Direct3DCreate9 has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/d3d9/d3d9_interfaces.h"

namespace varnok {

// Calls the recorder keeps and failures can be injected into.
enum class D3D9Call : std::uint8_t {
    kSetRenderState,
    kSetTextureStageState,
    kSetSamplerState,
    kSetTexture,
    kSetTransform,
    kSetViewport,
    kSetMaterial,
    kSetLight,
    kLightEnable,
    kSetFVF,
    kSetVertexDeclaration,
    kSetVertexShader,
    kSetPixelShader,
    kSetVertexShaderConstantF,
    kSetPixelShaderConstantF,
    kSetStreamSource,
    kSetIndices,
    kSetRenderTarget,
    kSetDepthStencilSurface,
    kSetPaletteEntries,
    kSetCurrentTexturePalette,
    kClear,
    kDrawPrimitive,
    kDrawIndexedPrimitive,
    kDrawPrimitiveUP,
    kDrawIndexedPrimitiveUP,
    kBeginScene,
    kEndScene,
    kPresent,
    kReset,
    kTestCooperativeLevel,
    kValidateDevice,
    kLockVertexBuffer,
    kLockIndexBuffer,
    kLockRect,
    kStretchRect,
    kUpdateSurface,
    kGetRenderTargetData,
    kColorFill,
    kCreateTexture,
    kCreateCubeTexture,
    kCreateVertexBuffer,
    kCreateIndexBuffer,
    kCreateDepthStencilSurface,
    kCreateOffscreenPlainSurface,
    kCreateAdditionalSwapChain,
    kCreateVertexDeclaration,
    kCreateVertexShader,
    kCreatePixelShader,
    kCount,
};

// One call as it reached the device. `args` hold the integer arguments in
// parameter order (states and values, stage and type, stream, offset and
// stride, primitive type and counts, lock offset, size and flags ...; Clear
// keeps the bits of its z value in args[4]);
// `object` is the object argument (texture, buffer, declaration, shader,
// surface or the locked resource). Transforms, lights, materials and
// viewports are copied whole.
struct D3D9CallRecord {
    D3D9Call call = D3D9Call::kCount;
    HRESULT result = D3D_OK;
    DWORD args[6] = {};
    const void* object = nullptr;
    D3DMATRIX matrix{};
    D3DLIGHT9 light{};
    D3DMATERIAL9 material{};
    D3DVIEWPORT9 viewport{};
};

class D3D9CallLog {
public:
    // Recording is off until enabled, so a running game keeps no history.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    void Add(const D3D9CallRecord& record);
    void Clear() { records_.clear(); }

    const std::vector<D3D9CallRecord>& Records() const { return records_; }
    std::size_t Count(D3D9Call call) const;
    // The records of one call, in order.
    std::vector<D3D9CallRecord> Of(D3D9Call call) const;
    // The render states sent, in order, as (state, value) pairs.
    std::vector<std::pair<DWORD, DWORD>> RenderStates() const;

private:
    bool enabled_ = false;
    std::vector<D3D9CallRecord> records_;
};

class D3D9DeviceControl {
public:
    virtual D3D9CallLog& CallLog() = 0;

    // Loses the device: TestCooperativeLevel answers D3DERR_DEVICELOST
    // `lostAnswers` times (Present and ValidateDevice answer it too, Reset is
    // refused with it), then D3DERR_DEVICENOTRESET until a Reset succeeds.
    virtual void LoseDevice(UINT lostAnswers) = 0;
    virtual bool IsLost() const = 0;

    // The next `count` calls of `call` fail with `result` without doing anything.
    virtual void FailNextCalls(D3D9Call call, HRESULT result, UINT count = 1) = 0;

    // Live objects the device created, by pool (swap chains and declarations
    // count as default-pool and managed respectively; shaders are not counted).
    virtual UINT LiveResourceCount(D3DPOOL pool) const = 0;
    virtual std::uint64_t VideoMemoryInUse() const = 0;
    // NOOVERWRITE locks that touched bytes a draw read since the buffer's last DISCARD.
    virtual UINT NoOverwriteHazards() const = 0;
    // Primitives handed to the rasteriser, and draws it refused.
    virtual std::uint64_t PrimitivesDrawn() const = 0;
    // Pixels those primitives covered inside the viewport (before the depth,
    // stencil and alpha tests): a frame's count over its size is its overdraw.
    virtual std::uint64_t PixelsDrawn() const = 0;
    virtual UINT RefusedDraws() const = 0;
    // A rectangle of the render target (right and bottom exclusive) the draws
    // from now on leave out, for a caller that knows a later opaque draw of
    // the same frame replaces every pixel in it; null: none. Draws that write
    // depth or stencil still cover it; clears and copies are not affected.
    virtual void SetDrawExclusion(const RECT* rect) = 0;

protected:
    ~D3D9DeviceControl() = default;
};

// The controls of a device made by Direct3DCreate9; null for any other.
D3D9DeviceControl* GetD3D9DeviceControl(IDirect3DDevice9* device);

}  // namespace varnok
