// The device-state caches: queued render and texture-stage states, and the
// sampler, transform, shader, declaration, stream, index, target, light and
// material caches that call the device only when a value changes.
#include <cstdint>
#include <cstring>

#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_render_state_internal.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/free_list.h"

namespace varnok::engine {

namespace {

constexpr std::uint32_t kHintStateCache = 0x40000;
constexpr std::uint32_t kMatricesPerBlock = 15;
constexpr std::uint32_t kMatrixAlignment = 16;
constexpr std::uint32_t kDeclarationGrowth = 16;

// The value a pointer cache holds when the next call must go through.
template <typename T>
T* Invalid() {
    // All bits set is neither null nor the address of a real object, so a cache holding it differs
    // from whatever a caller passes, null included. Null itself could not serve, because unbinding
    // is a legitimate request that has to reach the device.
    return reinterpret_cast<T*>(~std::uintptr_t{0});
}

struct StreamBinding {
    IDirect3DVertexBuffer9* buffer;
    UINT offset;
    UINT stride;
};

struct SavedLight {
    D3DLIGHT9 light;
    std::uint32_t enabled;
};

// One entry per distinct element list. The cache keeps no reference of its own: each reference
// belongs to a caller, and object goes null when the last one is released. The entry and its
// copied elements stay, so the same layout can be created again in place.
struct CachedDeclaration {
    IDirect3DVertexDeclaration9* object;
    std::uint32_t count;  // elements, the closing one included
    D3DVERTEXELEMENT9* elements;
};

// The inputs of the last material, kept so that SetDeviceMaterial can compare them before doing
// any arithmetic. While valid is false nothing matches and the next material is sent.
struct MaterialInputs {
    bool valid;
    float diffuse;
    float ambient;
    std::uint32_t colour;
    std::uint32_t flags;
    float scene[3];
};

struct Caches {
    // Wanted is what callers last asked for, held is what was last passed on by a flush. They may
    // differ only between a queue call and the next flush.
    DWORD renderWanted[kRenderStateCount];
    bool renderQueued[kRenderStateCount];
    DWORD renderHeld[kRenderStateCount];
    // State numbers in the order first changed. The renderQueued flag admits a state once per
    // flush, so the queue can never outgrow one entry per state.
    std::uint32_t renderQueue[kRenderStateCount];
    std::uint32_t renderQueueCount;

    DWORD stageWanted[kTextureStageCount][kTextureStageStateCount];
    bool stageQueued[kTextureStageCount][kTextureStageStateCount];
    DWORD stageHeld[kTextureStageCount][kTextureStageStateCount];
    std::uint16_t stageQueue[kTextureStageCount * kTextureStageStateCount];  // stage << 8 | type
    std::uint32_t stageQueueCount;

    DWORD sampler[kTextureStageCount][kSamplerStateCount];

    // Null means no matrix is stored, which reads back as identity. The matrices belong to
    // matrixList. The slot count has to stay above 256, the value of D3DTS_WORLD, which indexes
    // this array directly.
    D3DMATRIX* transforms[kTransformSlotCount];
    // True only after an identity world was requested through a null or flagged matrix. It lets
    // the next such request return without comparing matrices.
    bool worldIsIdentity;
    EngineFreeList* matrixList;

    IDirect3DVertexDeclaration9* declaration;
    IDirect3DVertexShader9* vertexShader;
    IDirect3DPixelShader9* pixelShader;
    DWORD fvf;
    StreamBinding streams[4];
    IDirect3DIndexBuffer9* indices;
    IDirect3DSurface9* targets[4];
    IDirect3DSurface9* depth;

    // Indexed by the device's light number; lightCount is one more than the highest index ever
    // set.
    SavedLight* lights;
    std::uint32_t lightCount;

    D3DMATERIAL9 material;
    MaterialInputs materialInputs;
    float sceneAmbient[3];

    CachedDeclaration* declarations;
    std::uint32_t declarationCount;
    std::uint32_t declarationCapacity;
};

Caches g_caches{};

constexpr D3DMATRIX kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Compares bits, not numbers: 0.0 and -0.0 count as different and cause one more device call,
// while a NaN with the same bits counts as equal.
bool SameWords(const void* a, const void* b, std::size_t bytes) {
    return std::memcmp(a, b, bytes) == 0;
}

// Stricter than the SUCCEEDED macro: a success code other than D3D_OK counts as a failure here.
bool Succeeded(HRESULT result) {
    return result == D3D_OK;
}

}  // namespace

namespace d3d9 {

// Null while no device exists; the setters test for this and answer false when they would have
// needed a call.
IDirect3DDevice9* Device() {
    return State().device;
}

// Puts the value caches in a state where nearly any request counts as a change, and empties both
// queues. Pending changes are dropped, not sent. Pointer bindings, transforms and saved lights are
// left to ForgetDeviceBindings and ReplaySavedLights.
void MarkDeviceStatesUnset() {
    Caches& c = g_caches;
    for (std::uint32_t s = 0; s < kRenderStateCount; ++s) {
        // For these four, 0xFFFFFFFF is a real value, a white colour or a full mask. Starting them
        // at kStateUnset would make such a request look already cached and it would be lost;
        // SetDeviceMaterial queues exactly that value for D3DRS_AMBIENT. In return, a first
        // request for 0 is taken as already held.
        const bool takenAsZero = s == D3DRS_FOGCOLOR || s == D3DRS_AMBIENT || s == D3DRS_STENCILMASK ||
                                 s == D3DRS_STENCILWRITEMASK;
        c.renderHeld[s] = takenAsZero ? 0 : kStateUnset;
        c.renderWanted[s] = c.renderHeld[s];
        c.renderQueued[s] = false;
    }
    c.renderQueueCount = 0;
    for (std::uint32_t stage = 0; stage < kTextureStageCount; ++stage) {
        for (std::uint32_t type = 0; type < kTextureStageStateCount; ++type) {
            c.stageHeld[stage][type] = kStateUnset;
            c.stageWanted[stage][type] = kStateUnset;
            c.stageQueued[stage][type] = false;
        }
        for (std::uint32_t type = 0; type < kSamplerStateCount; ++type) {
            c.sampler[stage][type] = kStateUnset;
        }
    }
    c.stageQueueCount = 0;
    c.material = D3DMATERIAL9{};
    // Clears valid, so the next SetDeviceMaterial goes through and queues its render states again,
    // even with unchanged inputs.
    c.materialInputs = MaterialInputs{};
}

// Makes the next set of each binding reach the device, whatever its value. Nothing is released
// here, because these caches hold plain pointers without references of their own.
void ForgetDeviceBindings() {
    Caches& c = g_caches;
    c.declaration = Invalid<IDirect3DVertexDeclaration9>();
    c.vertexShader = Invalid<IDirect3DVertexShader9>();
    c.pixelShader = Invalid<IDirect3DPixelShader9>();
    c.fvf = kStateUnset;
    for (StreamBinding& stream : c.streams) {
        stream = {Invalid<IDirect3DVertexBuffer9>(), 0, 0};
    }
    c.indices = Invalid<IDirect3DIndexBuffer9>();
    for (IDirect3DSurface9*& target : c.targets) {
        target = Invalid<IDirect3DSurface9>();
    }
    c.depth = Invalid<IDirect3DSurface9>();
    // Without the list no slot can own a matrix, so there is nothing to free and no world matrix
    // to make.
    if (!c.matrixList) {
        return;
    }
    for (std::uint32_t slot = 0; slot < kTransformSlotCount; ++slot) {
        if (c.transforms[slot]) {
            // Goes back to the list before the slot is cleared. An empty slot makes the next
            // SetDeviceTransformCached send its matrix, even an identity.
            FreeListFree(c.matrixList, c.transforms[slot]);
            c.transforms[slot] = nullptr;
        }
    }
    // The device's own world transform after a reset is the identity; the
    // flag stays clear so the next identity world still goes through once.
    if (auto* world = static_cast<D3DMATRIX*>(FreeListAlloc(c.matrixList, kHintStateCache))) {
        *world = kIdentity;
        c.transforms[D3DTS_WORLD] = world;
    }
    c.worldIsIdentity = false;
}

// Calls the device directly, since SetLightCached and EnableLightCached would find each light
// equal to its saved copy and send nothing. Indices that were skipped when the array grew are sent
// too, with their default light.
void ReplaySavedLights() {
    IDirect3DDevice9* device = Device();
    const Caches& c = g_caches;
    if (!device) {
        return;
    }
    for (std::uint32_t i = 0; i < c.lightCount; ++i) {
        device->SetLight(i, &c.lights[i].light);
        device->LightEnable(i, c.lights[i].enabled ? TRUE : FALSE);
    }
}

bool OpenStateCaches() {
    // Opening twice is allowed: the earlier list, declarations and lights are given up first, so
    // they do not leak.
    CloseStateCaches();
    Caches& c = g_caches;
    c.matrixList = FreeListCreate(sizeof(D3DMATRIX), kMatricesPerBlock, kMatrixAlignment, kHintStateCache);
    if (!c.matrixList) {
        return false;
    }
    // Must follow the creation of the list, because this call takes the world matrix from it.
    ForgetDeviceBindings();
    MarkDeviceStatesUnset();
    return true;
}

// Frees everything the caches own and returns them to zero, the scene ambient included. It also
// works on caches that were never opened, as OpenStateCaches relies on.
void CloseStateCaches() {
    Caches& c = g_caches;
    if (c.matrixList) {
        // The stored transforms live in this list's blocks, so they are not freed one by one; the
        // final assignment clears the pointers to them.
        FreeListDestroy(c.matrixList);
    }
    for (std::uint32_t i = 0; i < c.declarationCount; ++i) {
        CachedDeclaration& entry = c.declarations[i];
        // Releases the references callers have not given back, until the object is gone. A
        // declaration pointer obtained earlier must not be used after this.
        while (entry.object && entry.object->Release() > 0) {
        }
        EngineFree(entry.elements);
    }
    EngineFree(c.declarations);
    EngineFree(c.lights);
    // Comes last, because the pointers and counts above are needed until everything is freed.
    g_caches = Caches{};
}

}  // namespace d3d9

using d3d9::Device;

void QueueDeviceRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    Caches& c = g_caches;
    // Compares with the wanted value, not the held one, so a change back to the held value is
    // still recorded. With 1 held, queuing 0 and then 1 leaves one queue entry and wanted 1; the
    // flush then finds no difference and sends nothing.
    if (state >= kRenderStateCount || c.renderWanted[state] == value) {
        return;
    }
    c.renderWanted[state] = value;
    if (!c.renderQueued[state]) {
        c.renderQueued[state] = true;
        c.renderQueue[c.renderQueueCount++] = state;
    }
}

// Answers the latest request, even if it has not been flushed yet. A state that was never set
// still answers true, with kStateUnset as its value in most cases.
bool GetCachedDeviceRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (state >= kRenderStateCount || !value) {
        return false;
    }
    *value = g_caches.renderWanted[state];
    return true;
}

// Works from wanted values, so it describes the next draw even before the flush. Each test needs a
// known value to pass, which makes an unreadable state end in false.
bool OpaqueSourceWritesAsIs() {
    // A state the cache never set is what the device holds.
    const auto wanted = [](D3DRENDERSTATETYPE state) {
        DWORD value = g_caches.renderWanted[state];
        // Asks the device only for states the cache does not know. If there is no device or the
        // query fails, the value stays kStateUnset.
        if (value == kStateUnset &&
            (!d3d9::Device() || d3d9::Device()->GetRenderState(state, &value) != D3D_OK))
            value = kStateUnset;
        return value;
    };
    // An unknown fog or stencil state is nonzero and so fails by itself. An unknown write mask has
    // its low four bits set and would pass as all channels, hence the separate comparison.
    if (wanted(D3DRS_FOGENABLE) != 0 || wanted(D3DRS_STENCILENABLE) != 0 ||
        (wanted(D3DRS_COLORWRITEENABLE) & 0xF) != 0xF || wanted(D3DRS_COLORWRITEENABLE) == kStateUnset)
        return false;
    if (wanted(D3DRS_ALPHATESTENABLE) != 0) {
        const DWORD ref = wanted(D3DRS_ALPHAREF);
        // Compares 255 with the reference value. GREATER passes for a reference of 254 but not for
        // 255, and EQUAL passes only for 255. The limit of 255 also rejects an unknown reference.
        const bool passes = ref <= 255 && (wanted(D3DRS_ALPHAFUNC) == D3DCMP_ALWAYS ||
                                           wanted(D3DRS_ALPHAFUNC) == D3DCMP_GREATEREQUAL ||
                                           (wanted(D3DRS_ALPHAFUNC) == D3DCMP_GREATER && ref < 255) ||
                                           (wanted(D3DRS_ALPHAFUNC) == D3DCMP_NOTEQUAL && ref != 255) ||
                                           (wanted(D3DRS_ALPHAFUNC) == D3DCMP_EQUAL && ref == 255));
        if (!passes) return false;
    }
    if (wanted(D3DRS_ALPHABLENDENABLE) == 0) return true;
    const DWORD source = wanted(D3DRS_SRCBLEND);
    const DWORD target = wanted(D3DRS_DESTBLEND);
    const DWORD op = wanted(D3DRS_BLENDOP);
    // With a source factor of one and a target factor of zero, adding gives source + 0 and
    // subtracting gives source - 0. Reverse subtract, minimum and maximum do not keep the source
    // in this way.
    if (op != D3DBLENDOP_ADD && op != D3DBLENDOP_SUBTRACT) return false;
    // This source factor also fixes the target factor to inverse source alpha and overrides
    // D3DRS_DESTBLEND, so target need not be checked.
    if (source == D3DBLEND_BOTHSRCALPHA) return true;
    // At alpha 255 the source alpha factor is 1 and its inverse is 0, so these pairs equal ONE and
    // ZERO.
    return (source == D3DBLEND_ONE || source == D3DBLEND_SRCALPHA) &&
           (target == D3DBLEND_ZERO || target == D3DBLEND_INVSRCALPHA);
}

void QueueDeviceTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    Caches& c = g_caches;
    if (stage >= kTextureStageCount || type >= kTextureStageStateCount ||
        c.stageWanted[stage][type] == value) {
        return;
    }
    c.stageWanted[stage][type] = value;
    if (!c.stageQueued[stage][type]) {
        c.stageQueued[stage][type] = true;
        // Stage 2 with type 5 is stored as 0x0205. The range check above keeps both parts within
        // their bytes, so the flush can split them again.
        c.stageQueue[c.stageQueueCount++] = static_cast<std::uint16_t>(stage << 8 | type);
    }
}

// Has to run before a draw, or the draw uses the values of the previous flush. Each entry's queued
// flag is cleared as it is handled, so the state can enter the queue again afterwards.
void FlushDeviceStateChanges() {
    Caches& c = g_caches;
    IDirect3DDevice9* device = Device();
    for (std::uint32_t i = 0; i < c.renderQueueCount; ++i) {
        const std::uint32_t state = c.renderQueue[i];
        c.renderQueued[state] = false;
        // False when a state was changed and then set back before the flush; the entry is dropped
        // without a call.
        if (c.renderWanted[state] != c.renderHeld[state]) {
            c.renderHeld[state] = c.renderWanted[state];
            if (device) {
                device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), c.renderWanted[state]);
            }
        }
    }
    c.renderQueueCount = 0;
    for (std::uint32_t i = 0; i < c.stageQueueCount; ++i) {
        const std::uint32_t stage = c.stageQueue[i] >> 8;
        const std::uint32_t type = c.stageQueue[i] & 0xFFu;
        c.stageQueued[stage][type] = false;
        if (c.stageWanted[stage][type] != c.stageHeld[stage][type]) {
            c.stageHeld[stage][type] = c.stageWanted[stage][type];
            if (device) {
                device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type),
                                             c.stageWanted[stage][type]);
            }
        }
    }
    c.stageQueueCount = 0;
}

// Sent at once rather than queued. Only stages 0 to 7 are cached, so the vertex texture samplers,
// numbered from 257, answer false.
bool SetDeviceSamplerStateCached(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) {
    Caches& c = g_caches;
    if (stage >= kTextureStageCount || type >= kSamplerStateCount) {
        return false;
    }
    if (c.sampler[stage][type] == value) {
        return true;
    }
    c.sampler[stage][type] = value;
    IDirect3DDevice9* device = Device();
    return device && Succeeded(device->SetSamplerState(stage, type, value));
}

bool SetDeviceTransformCached(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    Caches& c = g_caches;
    if (state >= kTransformSlotCount || !c.matrixList) {
        return false;
    }
    const D3DMATRIX& wanted = matrix ? *matrix : kIdentity;
    D3DMATRIX*& slot = c.transforms[state];
    if (slot && SameWords(slot, &wanted, sizeof(D3DMATRIX))) {
        return true;
    }
    if (!slot) {
        // A slot gets its matrix on first use and keeps it until ForgetDeviceBindings or
        // CloseStateCaches, so later changes only overwrite it.
        slot = static_cast<D3DMATRIX*>(FreeListAlloc(c.matrixList, kHintStateCache));
        if (!slot) {
            return false;
        }
    }
    *slot = wanted;
    if (state == D3DTS_WORLD) {
        // Keeps the flag in step with SetWorldMatrixCached, which shares this slot. A matrix
        // passed explicitly clears the flag even when it holds identity values, which costs at
        // most one repeated call.
        c.worldIsIdentity = matrix == nullptr;
    }
    IDirect3DDevice9* device = Device();
    return device && Succeeded(device->SetTransform(state, &wanted));
}

void GetCachedDeviceTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* out) {
    if (!out) {
        return;
    }
    const D3DMATRIX* slot = state < kTransformSlotCount ? g_caches.transforms[state] : nullptr;
    *out = slot ? *slot : kIdentity;
}

// Shares the D3DTS_WORLD slot with SetDeviceTransformCached. The identity case is decided by the
// flag alone, without comparing sixteen floats.
bool SetWorldMatrixCached(const EngineMatrix* matrix) {
    Caches& c = g_caches;
    if (!matrix || (matrix->flags & kMatrixIdentity)) {
        if (c.worldIsIdentity) {
            return true;
        }
        D3DMATRIX*& slot = c.transforms[D3DTS_WORLD];
        if (!slot && c.matrixList) {
            slot = static_cast<D3DMATRIX*>(FreeListAlloc(c.matrixList, kHintStateCache));
        }
        if (!slot) {
            return false;
        }
        *slot = kIdentity;
        c.worldIsIdentity = true;
        IDirect3DDevice9* device = Device();
        return device && Succeeded(device->SetTransform(D3DTS_WORLD, &kIdentity));
    }
    // Direct3D multiplies row vectors, so the axes become the first three rows and the position
    // the fourth. The last column is written as 0, 0, 0, 1, whatever the engine matrix keeps
    // beside its vectors.
    const D3DMATRIX converted{{{matrix->right.x, matrix->right.y, matrix->right.z, 0.0f},
                               {matrix->up.x, matrix->up.y, matrix->up.z, 0.0f},
                               {matrix->at.x, matrix->at.y, matrix->at.z, 0.0f},
                               {matrix->position.x, matrix->position.y, matrix->position.z, 1.0f}}};
    D3DMATRIX*& slot = c.transforms[D3DTS_WORLD];
    // While the flag is set the slot is not compared, so an unflagged matrix with identity values
    // is sent once and then clears the flag.
    if (!c.worldIsIdentity && slot && SameWords(slot, &converted, sizeof(D3DMATRIX))) {
        return true;
    }
    if (!slot && c.matrixList) {
        slot = static_cast<D3DMATRIX*>(FreeListAlloc(c.matrixList, kHintStateCache));
    }
    if (!slot) {
        return false;
    }
    *slot = converted;
    c.worldIsIdentity = false;
    IDirect3DDevice9* device = Device();
    return device && Succeeded(device->SetTransform(D3DTS_WORLD, &converted));
}

bool SetDepthStencilCached(IDirect3DSurface9* surface) {
    Caches& c = g_caches;
    if (c.depth == surface) {
        return true;
    }
    IDirect3DDevice9* device = Device();
    const bool ok = device && Succeeded(device->SetDepthStencilSurface(surface));
    // After a failure it is not known what the device has bound, so the cache is made invalid and
    // the next call tries again, even with the same surface. The target, shader, declaration,
    // stream and index setters do likewise.
    c.depth = ok ? surface : Invalid<IDirect3DSurface9>();
    return ok;
}

bool SetRenderTargetCached(DWORD index, IDirect3DSurface9* surface) {
    Caches& c = g_caches;
    if (index >= 4) {
        return false;
    }
    if (c.targets[index] == surface) {
        return true;
    }
    IDirect3DDevice9* device = Device();
    const bool ok = device && Succeeded(device->SetRenderTarget(index, surface));
    c.targets[index] = ok ? surface : Invalid<IDirect3DSurface9>();
    return ok;
}

bool SetRenderTargetRaster(DWORD index, void* raster) {
    if (!raster) {
        return SetRenderTargetCached(index, nullptr);
    }
    D3D9RasterBinding binding{nullptr, false, -1, -1};
    // A raster without a texture fails here and leaves the current target bound, unlike a null
    // raster, which unbinds it.
    if (!d3d9::BindingOfRaster(raster, &binding) || !binding.texture) {
        return false;
    }
    IDirect3DSurface9* surface = nullptr;
    HRESULT got = E_FAIL;
    // The type is checked before the cast. A cube texture without a face, or a volume texture,
    // matches neither branch, keeps E_FAIL and answers false.
    if (binding.texture->GetType() == D3DRTYPE_CUBETEXTURE && binding.cubeFace >= 0) {
        got = static_cast<IDirect3DCubeTexture9*>(binding.texture)
                  ->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(binding.cubeFace), 0, &surface);
    } else if (binding.texture->GetType() == D3DRTYPE_TEXTURE) {
        got = static_cast<IDirect3DTexture9*>(binding.texture)->GetSurfaceLevel(0, &surface);
    }
    if (got != D3D_OK || !surface) {
        return false;
    }
    const bool ok = SetRenderTargetCached(index, surface);
    surface->Release();  // the device keeps its own hold on a bound target
    return ok;
}

bool SetVertexDeclarationCached(IDirect3DVertexDeclaration9* declaration) {
    Caches& c = g_caches;
    if (c.declaration == declaration) {
        return true;
    }
    // In Direct3D 9 a vertex declaration replaces the vertex format code, so a remembered code no
    // longer describes the device.
    c.fvf = kStateUnset;
    IDirect3DDevice9* device = Device();
    const bool ok = device && Succeeded(device->SetVertexDeclaration(declaration));
    c.declaration = ok ? declaration : Invalid<IDirect3DVertexDeclaration9>();
    return ok;
}

bool SetVertexShaderCached(IDirect3DVertexShader9* shader) {
    Caches& c = g_caches;
    if (c.vertexShader == shader) {
        return true;
    }
    IDirect3DDevice9* device = Device();
    const bool ok = device && Succeeded(device->SetVertexShader(shader));
    c.vertexShader = ok ? shader : Invalid<IDirect3DVertexShader9>();
    return ok;
}

bool SetPixelShaderCached(IDirect3DPixelShader9* shader) {
    Caches& c = g_caches;
    if (c.pixelShader == shader) {
        return true;
    }
    IDirect3DDevice9* device = Device();
    const bool ok = device && Succeeded(device->SetPixelShader(shader));
    c.pixelShader = ok ? shader : Invalid<IDirect3DPixelShader9>();
    return ok;
}

bool SetStreamSourceCached(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    Caches& c = g_caches;
    if (stream >= 4) {
        return false;
    }
    StreamBinding& bound = c.streams[stream];
    // All three parts must match: the same buffer at another offset is a new binding, as when
    // several meshes share one buffer.
    if (bound.buffer == buffer && bound.offset == offset && bound.stride == stride) {
        return true;
    }
    IDirect3DDevice9* device = Device();
    const bool ok = device && Succeeded(device->SetStreamSource(stream, buffer, offset, stride));
    bound =
        ok ? StreamBinding{buffer, offset, stride} : StreamBinding{Invalid<IDirect3DVertexBuffer9>(), 0, 0};
    return ok;
}

bool SetDeviceStreamsCached(const D3D9StreamRecord streams[2], bool withOffsets) {
    bool ok = true;
    for (UINT stream = 0; stream < 2; ++stream) {
        const D3D9StreamRecord& record = streams[stream];
        if (!record.buffer) {
            // Only the buffer is looked at. A stream already null is left alone even if its cached
            // stride is not 0, where SetStreamSourceCached would see a difference and call the
            // device.
            if (g_caches.streams[stream].buffer != nullptr) {
                ok = SetStreamSourceCached(stream, nullptr, 0, 0) && ok;
            }
            continue;
        }
        // The call stands before ok, so a failure on stream 0 does not keep stream 1 from being
        // set.
        ok = SetStreamSourceCached(stream, record.buffer, withOffsets ? record.offset : 0, record.stride) &&
             ok;
    }
    return ok;
}

bool SetIndicesCached(IDirect3DIndexBuffer9* indices) {
    Caches& c = g_caches;
    if (c.indices == indices) {
        return true;
    }
    IDirect3DDevice9* device = Device();
    const bool ok = device && Succeeded(device->SetIndices(indices));
    c.indices = ok ? indices : Invalid<IDirect3DIndexBuffer9>();
    return ok;
}

// Compares numbers, not bits, so a light with a NaN in a compared field never equals itself and is
// sent each time.
bool LightsEqual(const D3DLIGHT9& a, const D3DLIGHT9& b) {
    auto same = [](const D3DVECTOR& p, const D3DVECTOR& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    if (a.Type != b.Type || a.Diffuse.r != b.Diffuse.r || a.Diffuse.g != b.Diffuse.g ||
        a.Diffuse.b != b.Diffuse.b) {
        return false;
    }
    switch (a.Type) {
        case D3DLIGHT_POINT:
            return same(a.Position, b.Position) && a.Range == b.Range;
        case D3DLIGHT_SPOT:
            return same(a.Position, b.Position) && same(a.Direction, b.Direction) && a.Range == b.Range &&
                   a.Theta == b.Theta && a.Phi == b.Phi;
        case D3DLIGHT_DIRECTIONAL:
            return same(a.Direction, b.Direction);
        default:
            return true;
    }
}

bool SetLightCached(DWORD index, const D3DLIGHT9& light) {
    Caches& c = g_caches;
    if (index >= c.lightCount) {
        // Computed in 64 bits so that index 0xFFFFFFFF does not wrap to a size of 0. Sizes beyond
        // 32 bits are refused before any allocation.
        const std::uint64_t bytes = (static_cast<std::uint64_t>(index) + 1) * sizeof(SavedLight);
        void* grown = bytes > 0xFFFFFFFFu ? nullptr : EngineRealloc(c.lights, bytes, kHintStateCache);
        if (!grown) {
            return false;
        }
        c.lights = static_cast<SavedLight*>(grown);
        // A skipped index holds a disabled directional white light, as the
        // device makes for a light it never got.
        for (std::uint32_t i = c.lightCount; i <= index; ++i) {
            c.lights[i].light = D3DLIGHT9{};
            c.lights[i].light.Type = D3DLIGHT_DIRECTIONAL;
            c.lights[i].light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
            c.lights[i].light.Direction = {0.0f, 0.0f, 1.0f};
            c.lights[i].enabled = 0;
        }
        c.lightCount = index + 1;
    } else if (LightsEqual(c.lights[index].light, light)) {
        return true;
    }
    c.lights[index].light = light;
    IDirect3DDevice9* device = Device();
    return device && Succeeded(device->SetLight(index, &light));
}

bool EnableLightCached(DWORD index, bool enable) {
    Caches& c = g_caches;
    // Switching on a light before SetLightCached has given it an index has no effect and is not
    // remembered, so the light must be set first.
    if (index >= c.lightCount || (c.lights[index].enabled != 0) == enable) {
        return true;
    }
    c.lights[index].enabled = enable ? 1 : 0;
    IDirect3DDevice9* device = Device();
    return device && Succeeded(device->LightEnable(index, enable ? TRUE : FALSE));
}

// Only stores the colour. It takes effect at the next SetDeviceMaterial, which counts it among its
// inputs and so notices the change.
void SetDeviceSceneAmbient(float red, float green, float blue) {
    g_caches.sceneAmbient[0] = red;
    g_caches.sceneAmbient[1] = green;
    g_caches.sceneAmbient[2] = blue;
}

bool SetDeviceMaterial(const SurfaceProperties& properties, std::uint32_t colourRGBA, std::uint32_t flags) {
    Caches& c = g_caches;
    const float* scene = c.sceneAmbient;
    // Only flag bits 0x08 and 0x40 affect the material, so the mask 0x48 keeps a change in other
    // geometry flags from forcing a new one.
    MaterialInputs inputs{true,       properties.diffuse, properties.ambient,
                          colourRGBA, flags & 0x48u,      {scene[0], scene[1], scene[2]}};
    const MaterialInputs& last = c.materialInputs;
    if (last.valid && last.diffuse == inputs.diffuse && last.ambient == inputs.ambient &&
        last.colour == inputs.colour && last.flags == inputs.flags && last.scene[0] == inputs.scene[0] &&
        last.scene[1] == inputs.scene[1] && last.scene[2] == inputs.scene[2]) {
        return true;
    }
    c.materialInputs = inputs;

    // Colour bytes run from 0 to 255 while material components run from 0 to 1. Red 255 with a
    // diffuse factor of 0.5 gives 255 * 0.5 / 255 = 0.5.
    const float k = 1.0f / 255.0f;
    const auto r = static_cast<float>(colourRGBA & 0xFFu);
    const auto g = static_cast<float>((colourRGBA >> 8) & 0xFFu);
    const auto b = static_cast<float>((colourRGBA >> 16) & 0xFFu);
    const auto a = static_cast<float>(colourRGBA >> 24);
    const bool prelit = (flags & 0x08u) != 0;
    const float diffuse = properties.diffuse;
    const float ambient = properties.ambient;
    D3DMATERIAL9 m{};
    // White leaves the result unchanged when multiplied, so it takes the simpler branch below even
    // with flag 0x40.
    if ((flags & 0x40u) && colourRGBA != 0xFFFFFFFFu) {
        m.Diffuse = {r * diffuse * k, g * diffuse * k, b * diffuse * k, a * k};
        const D3DCOLORVALUE lit{r * scene[0] * ambient * k, g * scene[1] * ambient * k,
                                b * scene[2] * ambient * k, 1.0f};
        if (prelit) {
            // The engine colour has red in its lowest byte, the device colour has blue there, so
            // the bytes are reordered: 0x80402010 becomes 0x80102040. With ambient taken from the
            // vertex colour, this state is the factor that multiplies it.
            QueueDeviceRenderState(
                D3DRS_AMBIENT, D3DCOLOR_ARGB(colourRGBA >> 24, colourRGBA & 0xFFu, (colourRGBA >> 8) & 0xFFu,
                                             (colourRGBA >> 16) & 0xFFu));
            QueueDeviceRenderState(D3DRS_COLORVERTEX, 1);
            QueueDeviceRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
            QueueDeviceRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1);
            m.Ambient = {0.0f, 0.0f, 0.0f, 1.0f};
            m.Emissive = lit;
        } else {
            // The global ambient is white, because the scene ambient is already multiplied into
            // the material's ambient colour; using it here as well would apply it twice.
            QueueDeviceRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
            QueueDeviceRenderState(D3DRS_COLORVERTEX, 0);
            QueueDeviceRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
            QueueDeviceRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
            m.Ambient = lit;
            m.Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
        }
    } else {
        m.Diffuse = {diffuse, diffuse, diffuse, 1.0f};
        QueueDeviceRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
        QueueDeviceRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
        QueueDeviceRenderState(D3DRS_COLORVERTEX, prelit ? 1 : 0);
        QueueDeviceRenderState(D3DRS_EMISSIVEMATERIALSOURCE, prelit ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
        m.Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
        m.Ambient = ambient == 1.0f
                        ? D3DCOLORVALUE{scene[0], scene[1], scene[2], 1.0f}
                        : D3DCOLORVALUE{scene[0] * ambient, scene[1] * ambient, scene[2] * ambient, 1.0f};
    }
    m.Specular = {0.0f, 0.0f, 0.0f, 1.0f};
    m.Power = 0.0f;
    c.material = m;
    IDirect3DDevice9* device = Device();
    return device && Succeeded(device->SetMaterial(&m));
}

bool GetCachedVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) {
    if (!elements || !out) {
        return false;
    }
    *out = nullptr;
    std::uint32_t count = 0;
    // The length limit is tested first, so an unterminated list is never read beyond
    // MAXD3DDECLLENGTH elements.
    while (count < MAXD3DDECLLENGTH && elements[count].Type != D3DDECLTYPE_UNUSED) {
        ++count;
    }
    if (count == MAXD3DDECLLENGTH) {
        return false;  // no closing element within the longest declaration
    }
    ++count;
    Caches& c = g_caches;
    IDirect3DDevice9* device = Device();
    for (std::uint32_t i = 0; i < c.declarationCount; ++i) {
        CachedDeclaration& entry = c.declarations[i];
        // Counts are compared first so that SameWords never reads beyond the shorter list. The
        // bytes compared include the closing element.
        if (entry.count != count || !SameWords(entry.elements, elements, count * sizeof(D3DVERTEXELEMENT9))) {
            continue;
        }
        if (entry.object) {
            entry.object->AddRef();
        } else if (!device || !Succeeded(device->CreateVertexDeclaration(entry.elements, &entry.object))) {
            entry.object = nullptr;
            return false;
        }
        *out = entry.object;
        return true;
    }
    // Room is made before the device object is created, so a failed allocation leaves nothing to
    // release. The capacity goes 0, 16, 32 and so on.
    if (c.declarationCount == c.declarationCapacity) {
        const std::uint32_t capacity = c.declarationCapacity + kDeclarationGrowth;
        void* grown = EngineRealloc(c.declarations, capacity * sizeof(CachedDeclaration), kHintStateCache);
        if (!grown) {
            return false;
        }
        c.declarations = static_cast<CachedDeclaration*>(grown);
        c.declarationCapacity = capacity;
    }
    IDirect3DVertexDeclaration9* made = nullptr;
    if (!device || !Succeeded(device->CreateVertexDeclaration(elements, &made)) || !made) {
        return false;
    }
    // The caller's array may be temporary, and later lookups compare against the elements, so the
    // cache needs its own copy.
    auto* copy =
        static_cast<D3DVERTEXELEMENT9*>(EngineMalloc(count * sizeof(D3DVERTEXELEMENT9), kHintStateCache));
    if (!copy) {
        made->Release();
        return false;
    }
    std::memcpy(copy, elements, count * sizeof(D3DVERTEXELEMENT9));
    c.declarations[c.declarationCount++] = CachedDeclaration{made, count, copy};
    *out = made;
    return true;
}

ULONG ReleaseCachedVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    if (!declaration) {
        return 0;
    }
    Caches& c = g_caches;
    for (std::uint32_t i = 0; i < c.declarationCount; ++i) {
        CachedDeclaration& entry = c.declarations[i];
        if (entry.object == declaration) {
            const ULONG left = declaration->Release();
            if (left == 0) {
                // The object no longer exists at zero references. Clearing the pointer keeps later
                // lookups from handing it out and makes them create a new one.
                entry.object = nullptr;
            }
            return left;
        }
    }
    return 0;  // not the cache's (or the cache has already let it go)
}

bool CreateVertexShaderD3D9(const DWORD* tokens, IDirect3DVertexShader9** out) {
    IDirect3DDevice9* device = Device();
    // Invalidated even if the creation fails, so the next SetVertexShaderCached reaches the device
    // whatever pointer it gets.
    g_caches.vertexShader = Invalid<IDirect3DVertexShader9>();
    return device && out && Succeeded(device->CreateVertexShader(tokens, out));
}

bool CreatePixelShaderD3D9(const DWORD* tokens, IDirect3DPixelShader9** out) {
    IDirect3DDevice9* device = Device();
    return device && out && Succeeded(device->CreatePixelShader(tokens, out));
}

ULONG ReleaseD3DObject(D3D9Object* object) {
    return object ? object->Release() : 0;
}

}  // namespace varnok::engine
