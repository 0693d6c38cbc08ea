// The Direct3D 9 driver's rasters: format choice, device objects behind the
// raster standard functions, palettes and the video-memory raster list.
#include "engine3d/core/d3d9_raster.h"

#include <cstring>

#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_raster_internal.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/free_list.h"
#include "engine3d/core/pixel_format.h"
#include "engine3d/core/texture.h"

namespace varnok::engine {

namespace {

// Implements rasters on Direct3D 9 textures and surfaces, with their state kept in an extension
// attached to each raster. Creation picks a format the device accepts, then makes the object for
// the raster's type; locks, palettes, mip counts and binding work through that object, and a
// sub-raster uses the one of its top-level raster. Rasters that a device reset affects are kept in
// a linked list in g_books. The device layer calls ReleaseVideoRasters before a reset and
// RestoreVideoRasters after it, and both walk that list. The extension has to be registered before
// rasters can be created.
std::int32_t g_extOffset = -1;

constexpr std::uint32_t kPalettesPerBlock = 64;
constexpr std::uint32_t kNodesPerBlock = 127;
constexpr std::uint32_t kNumberStackGrowth = 512;
constexpr std::uint32_t kHintPalettes = 0x4040C;
constexpr std::uint32_t kHintNodes = 0x4040D;
constexpr std::uint32_t kCreationNoStorage = 0x80;

struct VideoRasterNode {
    EngineRaster* raster;
    VideoRasterNode* next;
};

// Palette records, the stack of freed palette numbers and the video-memory
// list: they live from device start to device stop.
struct RasterBookkeeping {
    // Created on the first TakePalette call, not at device start, so it stays null while no
    // palettised raster has been made.
    EngineFreeList* palettes = nullptr;
    std::uint16_t* freeNumbers = nullptr;  // engine memory
    std::uint32_t freeCount = 0;
    std::uint32_t freeCapacity = 0;
    // The next number that was never handed out. It is used only when the stack of freed numbers
    // is empty.
    std::uint32_t nextNumber = 0;
    EngineFreeList* nodes = nullptr;
    VideoRasterNode* head = nullptr;
    // The device back buffer's size before the last release.
    std::uint32_t backWidth = 0;
    std::uint32_t backHeight = 0;
};
RasterBookkeeping g_books;

}  // namespace

namespace d3d9_raster {

void RaiseMessage(const char* text) {
    EngineRaiseError(kEngineCorePluginId, 2, text);
}

// ---- Video-memory list ----

void AddVideoRaster(EngineRaster* raster) {
    // The newest raster goes to the front of the list. Without a node list, which exists only
    // between device start and stop, nothing is added.
    if (!g_books.nodes) return;
    auto* node = static_cast<VideoRasterNode*>(FreeListAlloc(g_books.nodes, kHintNodes));
    if (!node) return;
    node->raster = raster;
    node->next = g_books.head;
    g_books.head = node;
}

void RemoveVideoRaster(EngineRaster* raster) {
    // Walking the address of each link, not the nodes, lets the head and a middle node be unlinked
    // in the same way. A raster that is not listed is left alone, so callers need not check first.
    for (VideoRasterNode** link = &g_books.head; *link; link = &(*link)->next) {
        if ((*link)->raster == raster) {
            VideoRasterNode* node = *link;
            *link = node->next;
            FreeListFree(g_books.nodes, node);
            return;
        }
    }
}

// ---- Palette numbers ----

D3D9PaletteRecord* TakePalette() {
    if (!g_books.palettes) {
        g_books.palettes = FreeListCreate(sizeof(D3D9PaletteRecord), kPalettesPerBlock,
                                          kFreeListDefaultAlignment, kHintPalettes);
        if (!g_books.palettes) return nullptr;
    }
    auto* record = static_cast<D3D9PaletteRecord*>(FreeListAlloc(g_books.palettes, kHintPalettes));
    if (!record) return nullptr;
    // Records are reused after being freed, so the entries are cleared to keep a former raster's
    // colours out of a new palette.
    std::memset(record->entries, 0, sizeof(record->entries));
    // The number freed last is reused first. After palettes 0, 1 and 2 are taken and 1 is given
    // back, the next palette gets 1 and the one after that gets 3.
    record->number = g_books.freeCount > 0 ? g_books.freeNumbers[--g_books.freeCount] : g_books.nextNumber++;
    return record;
}

void GivePaletteBack(D3D9PaletteRecord* record) {
    if (!record) return;
    // The stack grows by 512 numbers at a time, from 0 to 512 to 1024. The old array is freed only
    // once the new one exists, so a failed allocation keeps the numbers already stacked.
    if (g_books.freeCount == g_books.freeCapacity) {
        const std::uint32_t capacity = g_books.freeCapacity + kNumberStackGrowth;
        auto* grown =
            static_cast<std::uint16_t*>(EngineMalloc(capacity * sizeof(std::uint16_t), kHintPalettes));
        if (grown) {
            if (g_books.freeNumbers) {
                std::memcpy(grown, g_books.freeNumbers, g_books.freeCount * sizeof(std::uint16_t));
                EngineFree(g_books.freeNumbers);
            }
            g_books.freeNumbers = grown;
            g_books.freeCapacity = capacity;
        }
    }
    // Without room the number is simply not reused.
    if (g_books.freeCount < g_books.freeCapacity) {
        g_books.freeNumbers[g_books.freeCount++] = static_cast<std::uint16_t>(record->number);
    }
    // The record is freed last because its number is still read just above. The caller must clear
    // its own pointer to it.
    FreeListFree(g_books.palettes, record);
}

// Asks whether the HAL device can use the format for this usage and resource type under the
// current display mode. The answer is false while there is no Direct3D object, and the depth match
// checks rely on that.
bool FormatAccepted(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) {
    d3d9::DriverState& state = d3d9::State();
    return state.direct3d &&
           state.direct3d->CheckDeviceFormat(state.adapter, D3DDEVTYPE_HAL, state.currentMode.Format, usage,
                                             type, format) == D3D_OK;
}

// Returns a surface with its own reference, which the caller must release, or null. For a cube map
// the face comes from the high four bits of the cube field, so a value of 0x30 plus the flag bits
// selects face 3.
IDirect3DSurface9* TextureSurface(D3D9RasterExt* ext, UINT level) {
    IDirect3DSurface9* surface = nullptr;
    HRESULT result = E_FAIL;
    if (ext->cubeTexture) {
        result = ext->cubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>((ext->cube >> 4) % 6),
                                                     level, &surface);
    } else if (ext->texture) {
        result = ext->texture->GetSurfaceLevel(level, &surface);
    }
    return result == D3D_OK ? surface : nullptr;
}

// Returns a borrowed pointer, unlike TextureSurface, so it must not be released. A camera with its
// own window has a surface here; other cameras use the device back buffer.
IDirect3DSurface9* CameraSurface(D3D9RasterExt* ext) {
    return ext->surface ? ext->surface : GetD3D9BackBuffer();
}

}  // namespace d3d9_raster

using namespace d3d9_raster;

namespace {

void CreateVideoRasterList() {
    g_books.nodes =
        FreeListCreate(sizeof(VideoRasterNode), kNodesPerBlock, kFreeListDefaultAlignment, kHintNodes);
    g_books.head = nullptr;
}

void DestroyVideoRasterList() {
    if (g_books.nodes) FreeListDestroy(g_books.nodes);
    if (g_books.palettes) FreeListDestroy(g_books.palettes);
    if (g_books.freeNumbers) EngineFree(g_books.freeNumbers);
    // Resetting the whole record also clears the number counters, so palette numbers start again
    // from 0 at the next device start.
    g_books = RasterBookkeeping{};
}

// ---- Extension ----

void* ConstructExt(void* object, std::int32_t offset, std::int32_t) {
    // Only the swap chain fields need a value here, because DestructExt reads them even if the
    // raster was never set up. CreateRasterObjects clears the complete extension later.
    auto* ext = static_cast<D3D9RasterExt*>(PluginData(object, offset));
    ext->swapChain = nullptr;
    ext->swapChainLost = false;
    return object;
}

void* DestructExt(void* object, std::int32_t offset, std::int32_t) {
    auto* ext = static_cast<D3D9RasterExt*>(PluginData(object, offset));
    // A swap chain given up for a reset that never came back holds no reference.
    if (ext->swapChain && !ext->swapChainLost) ext->swapChain->Release();
    ext->swapChain = nullptr;
    ext->swapChainLost = false;
    return object;
}

D3D9RasterExt* Ext(void* raster) {
    return D3D9RasterExtOf(static_cast<EngineRaster*>(raster));
}

// ---- Format table ----

struct FormatRow {
    D3DFORMAT format;
    D3D9FormatInfoEntry info;
};
// Each row gives whether the format has alpha, the bits per pixel and the engine format code, with
// 0 where there is no such code. Several depth formats share one code, 0x0700 or 0x0900, so a
// Direct3D format cannot be recovered from its code through this table.
constexpr FormatRow kFormatRows[] = {
    {D3DFMT_R8G8B8, {0, 24, 0}},
    {D3DFMT_A8R8G8B8, {1, 32, 0x0500}},
    {D3DFMT_X8R8G8B8, {0, 32, 0x0600}},
    {D3DFMT_R5G6B5, {0, 16, 0x0200}},
    {D3DFMT_X1R5G5B5, {0, 16, 0x0A00}},
    {D3DFMT_A1R5G5B5, {1, 16, 0x0100}},
    {D3DFMT_A4R4G4B4, {1, 16, 0x0300}},
    {static_cast<D3DFORMAT>(27), {0, 8, 0}},
    {static_cast<D3DFORMAT>(28), {1, 8, 0}},
    {static_cast<D3DFORMAT>(29), {1, 16, 0}},
    {static_cast<D3DFORMAT>(30), {0, 16, 0}},
    {static_cast<D3DFORMAT>(31), {1, 32, 0}},
    {static_cast<D3DFORMAT>(32), {1, 32, 0}},
    {static_cast<D3DFORMAT>(33), {0, 32, 0}},
    {static_cast<D3DFORMAT>(34), {0, 32, 0}},
    {static_cast<D3DFORMAT>(35), {1, 32, 0}},
    {static_cast<D3DFORMAT>(36), {1, 64, 0}},
    {static_cast<D3DFORMAT>(40), {1, 16, 0}},
    {D3DFMT_P8, {0, 8, 0x2000}},
    {D3DFMT_L8, {0, 8, 0x0400}},
    {static_cast<D3DFORMAT>(51), {1, 16, 0}},
    {static_cast<D3DFORMAT>(52), {1, 8, 0}},
    {static_cast<D3DFORMAT>(60), {0, 16, 0}},
    {static_cast<D3DFORMAT>(61), {0, 16, 0}},
    {static_cast<D3DFORMAT>(62), {0, 32, 0}},
    {static_cast<D3DFORMAT>(63), {0, 32, 0}},
    {static_cast<D3DFORMAT>(64), {0, 32, 0}},
    {static_cast<D3DFORMAT>(67), {1, 32, 0}},
    {static_cast<D3DFORMAT>(70), {0, 16, 0x0700}},
    {static_cast<D3DFORMAT>(73), {0, 16, 0x0700}},
    {static_cast<D3DFORMAT>(80), {0, 16, 0x0700}},
    {static_cast<D3DFORMAT>(71), {0, 32, 0x0900}},
    {static_cast<D3DFORMAT>(75), {0, 32, 0x0900}},
    {static_cast<D3DFORMAT>(77), {0, 32, 0x0900}},
    {static_cast<D3DFORMAT>(79), {0, 32, 0x0900}},
    {static_cast<D3DFORMAT>(82), {0, 32, 0x0900}},
    {static_cast<D3DFORMAT>(83), {0, 32, 0x0900}},
    {static_cast<D3DFORMAT>(81), {0, 16, 0}},
    {static_cast<D3DFORMAT>(110), {0, 64, 0}},
    {static_cast<D3DFORMAT>(111), {0, 16, 0}},
    {static_cast<D3DFORMAT>(117), {0, 16, 0}},
    {static_cast<D3DFORMAT>(112), {0, 32, 0}},
    {static_cast<D3DFORMAT>(114), {0, 32, 0}},
    {static_cast<D3DFORMAT>(113), {1, 64, 0}},
    {static_cast<D3DFORMAT>(115), {0, 64, 0}},
    {static_cast<D3DFORMAT>(116), {1, 128, 0}},
};

// ---- Checks ----

D3DFORMAT AdapterFormat() {
    return d3d9::State().currentMode.Format;
}

// Uses the Direct3D object without a null check. The callers test FormatAccepted first, and that
// is false when the object is missing, so the order of the two tests in their conditions matters.
bool DepthMatches(D3DFORMAT renderTarget, D3DFORMAT depth) {
    d3d9::DriverState& state = d3d9::State();
    return state.direct3d->CheckDepthStencilMatch(state.adapter, D3DDEVTYPE_HAL, AdapterFormat(),
                                                  renderTarget, depth) == D3D_OK;
}

bool ZBufferFormatAccepted(D3DFORMAT format) {
    return FormatAccepted(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format) &&
           DepthMatches(AdapterFormat(), format);
}

// Formats with stencil bits are preferred: D15S1 at 16 bits, D24S8 and then D24X4S4 otherwise. The
// last choices, D16 and D24X8, are returned without asking the device, so the creation call shows
// whether they work.
D3DFORMAT ChooseZBufferFormat() {
    if (d3d9::State().depthBits == 16) {
        return ZBufferFormatAccepted(D3DFMT_D15S1) ? D3DFMT_D15S1 : D3DFMT_D16;
    }
    for (D3DFORMAT format : {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32}) {
        if (ZBufferFormatAccepted(format)) return format;
    }
    return D3DFMT_D24X8;
}

std::uint32_t BitsOfCode(std::uint32_t code) {
    return D3D9FormatInfo(D3D9FormatOfEngineCode(code)).bits;
}

// Step 2 of raster creation: the format code and depth for the type. False
// fails the creation (an error is recorded unless `quiet`).
bool ChooseCreationFormat(EngineRaster* raster, std::uint32_t word, D3D9RasterExt* ext) {
    const std::uint32_t type = word & kRasterTypeMask;
    const std::uint32_t modeDepth = GetD3D9ModeDepth();
    const std::uint32_t depthBits = d3d9::State().depthBits;
    std::uint32_t code = word & kRasterFormatCodeMask;
    const bool pal8 = (word & kRasterFormatPal8) != 0;
    // Without this capability the device ignores alpha in palette entries, so an 8-bit palettised
    // texture may then only be 888, not 8888.
    const bool alphaPalette = (GetD3D9DeviceCaps()->TextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) != 0;
    switch (type) {
        case kRasterTypeNormal:
        case kRasterTypeTexture:
            if (word & kRasterFormatPal4) {
                EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
                return false;
            }
            // A code of 0 leaves the choice to the driver. Without a palette, a display mode
            // deeper than 16 bits gives 8888 if textures accept it; otherwise the result is 4444,
            // or 1555 when 4444 is refused.
            if (code == 0) {
                if (pal8) {
                    if (!CheckTextureFormat(D3DFMT_P8)) return false;
                    code = alphaPalette ? kRasterFormat8888 : kRasterFormat888;
                    raster->depth = 8;
                } else if (modeDepth > 16 && CheckTextureFormat(D3DFMT_A8R8G8B8)) {
                    code = kRasterFormat8888;
                    raster->depth = 32;
                } else {
                    code = CheckTextureFormat(D3DFMT_A4R4G4B4) ? kRasterFormat4444 : kRasterFormat1555;
                    raster->depth = 16;
                }
            } else if (pal8) {
                if (!CheckTextureFormat(D3DFMT_P8) ||
                    !(code == kRasterFormat888 || (code == kRasterFormat8888 && alphaPalette))) {
                    return false;
                }
                raster->depth = 8;
            } else {
                // A format asked for by code is taken as it is or refused, never replaced. Depth
                // formats are tested for depth-stencil use, the others for plain texture use.
                const D3DFORMAT format = D3D9FormatOfEngineCode(code);
                if (format == D3DFMT_UNKNOWN ||
                    !(IsDepthFormat(format) ? CheckDepthFormat(format) : CheckTextureFormat(format))) {
                    return false;
                }
                raster->depth = static_cast<std::int32_t>(BitsOfCode(code));
            }
            // Only when both mipmap flags are set and the device can generate levels for this
            // format is the low bit of textureFlags set. Otherwise the unlock of a written level 0
            // has the levels made in software.
            if (!pal8 && (word & kRasterFormatMipmap) && (word & kRasterFormatAutoMipmap) &&
                CheckAutoMipmapFormat(D3D9FormatOfEngineCode(code), false)) {
                ext->textureFlags |= 0x01;
            }
            break;
        case kRasterTypeZBuffer:
            // With code 0 the raster takes the device's depth bits. A code that is given must
            // agree with them: kRasterFormat16 needs 16 bits and kRasterFormat32 needs 32.
            if (code == 0) {
                if (depthBits == 16) {
                    code = kRasterFormat16;
                } else if (depthBits == 32) {
                    code = kRasterFormat32;
                }
                raster->depth = static_cast<std::int32_t>(depthBits);
            } else if ((code == kRasterFormat16 && depthBits == 16) ||
                       (code == kRasterFormat32 && depthBits == 32)) {
                raster->depth = static_cast<std::int32_t>(depthBits);
            } else {
                EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
                return false;
            }
            break;
        case kRasterTypeCamera: {
            // A camera raster shows the back buffer, so its format cannot be chosen: a code other
            // than 0 must equal the back buffer's code.
            const std::uint32_t backCode =
                D3D9FormatInfo(GetD3D9PresentParameters()->BackBufferFormat).engineFormat;
            if (code != 0 && code != backCode) {
                EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
                return false;
            }
            code = backCode;
            raster->depth = static_cast<std::int32_t>(modeDepth);
            break;
        }
        case kRasterTypeCameraTexture:
            if (code == 0) {
                // The 888 choice is checked against X8R8G8B8, which takes 32 bits per pixel, and
                // that is why the depth becomes 32 and not 24.
                if (modeDepth != 16 && CheckRenderTargetFormat(D3DFMT_X8R8G8B8)) {
                    code = kRasterFormat888;
                    raster->depth = 32;
                } else {
                    code = kRasterFormat565;
                    raster->depth = 16;
                }
            } else {
                const D3DFORMAT format = D3D9FormatOfEngineCode(code);
                if (format == D3DFMT_UNKNOWN || !CheckRenderTargetFormat(format)) {
                    EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
                    return false;
                }
                raster->depth = static_cast<std::int32_t>(BitsOfCode(code));
            }
            if ((word & kRasterFormatMipmap) && (word & kRasterFormatAutoMipmap) &&
                CheckAutoMipmapFormat(D3D9FormatOfEngineCode(code), true)) {
                ext->textureFlags |= 0x01;
            }
            break;
        default:
            EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
            return false;
    }
    // The chosen code replaces the requested one while palette and mipmap flags stay. Only bits 8
    // to 15 fit in this byte, so a code of 0x0500 without flags is kept as 0x05.
    raster->format = static_cast<std::uint8_t>(((word & ~kRasterFormatCodeMask) | code) >> 8);
    return true;
}

// A 2D or cube texture for the raster's size (a cube map takes the width as
// its edge); the result of the device call.
HRESULT MakeTexture(EngineRaster* raster, D3D9RasterExt* ext, UINT levels, DWORD usage, D3DFORMAT format,
                    D3DPOOL pool) {
    IDirect3DDevice9* device = d3d9::State().device;
    const UINT width = static_cast<UINT>(raster->width);
    if (ext->cube & kD3D9CubeMap) {
        // A cube map has square faces, so the height is made equal to the width before the texture
        // is created.
        raster->height = raster->width;
        HRESULT result = device->CreateCubeTexture(width, levels, usage, format, pool, &ext->cubeTexture);
        // The pointer is cleared on failure because other code takes a non-null pointer as a
        // texture it owns and has to release.
        if (result != D3D_OK) ext->cubeTexture = nullptr;
        return result;
    }
    HRESULT result = device->CreateTexture(width, static_cast<UINT>(raster->height), levels, usage, format,
                                           pool, &ext->texture);
    if (result != D3D_OK) ext->texture = nullptr;
    return result;
}

void ReleaseTexture(D3D9RasterExt* ext) {
    if (ext->texture) ext->texture->Release();
    if (ext->cubeTexture) ext->cubeTexture->Release();
    ext->texture = nullptr;
    ext->cubeTexture = nullptr;
}

bool CreateTextureRaster(EngineRaster* raster, D3D9RasterExt* ext) {
    const std::uint32_t word = RasterFormatWord(raster);
    const std::uint32_t code = word & kRasterFormatCodeMask;
    D3DFORMAT format;
    if (IsPalettised(word)) {
        if (code != kRasterFormat888 && code != kRasterFormat8888) {
            RaiseMessage("Palletized texture can only be RASTERFORMAT888 or RASTERFORMAT8888.");
            return false;
        }
        // The palette is taken before the texture is made, and every failure after this point has
        // to give it back.
        ext->palette = TakePalette();
        if (!ext->palette) {
            RaiseMessage("Failed to create texture.");
            return false;
        }
        format = D3DFMT_P8;
    } else {
        format = D3D9FormatOfEngineCode(code);
    }
    ext->format = format;
    // Alpha comes from the engine code, not from the device format: a palettised texture is P8,
    // whose table row has no alpha, while its entries may have it.
    ext->alpha = D3D9FormatInfo(D3D9FormatOfEngineCode(code)).alpha;
    RasterAdjustSize(&raster->width, &raster->height, word);
    // A level count of 0 asks Direct3D for the full chain down to 1 x 1.
    const UINT levels = (word & kRasterFormatMipmap) ? 0 : 1;
    const DWORD usage = (ext->textureFlags & 0x0F) ? D3DUSAGE_AUTOGENMIPMAP : 0;
    const bool depth = IsDepthFormat(format) && !(ext->cube & kD3D9CubeMap);
    // Depth textures cannot live in the managed pool, so they go to the default pool with a single
    // level. The others are managed, and Direct3D keeps a system-memory copy that survives a
    // reset.
    const HRESULT result = depth ? MakeTexture(raster, ext, 1, D3DUSAGE_DEPTHSTENCIL, format, D3DPOOL_DEFAULT)
                                 : MakeTexture(raster, ext, levels, usage, format, D3DPOOL_MANAGED);
    if (result != D3D_OK) {
        // For a raster without a palette the pointer is null, which GivePaletteBack ignores.
        GivePaletteBack(ext->palette);
        ext->palette = nullptr;
        RaiseMessage("Failed to create texture.");
        return false;
    }
    // Depth textures are listed because they must be released before a reset and made again after
    // it. Palettised ones keep their managed texture and are listed so that their palette entries
    // are sent again.
    if (depth || ext->palette) AddVideoRaster(raster);
    return true;
}

bool CreateCameraTextureRaster(EngineRaster* raster, D3D9RasterExt* ext) {
    const std::uint32_t word = RasterFormatWord(raster);
    if (IsPalettised(word)) {
        RaiseMessage("RASTERTYPECAMERATEXTURE can not be palletized.");
        return false;
    }
    IDirect3DDevice9* device = d3d9::State().device;
    ext->format = D3D9FormatOfEngineCode(word & kRasterFormatCodeMask);
    ext->alpha = D3D9FormatInfo(ext->format).alpha;
    RasterAdjustSize(&raster->width, &raster->height, word);
    // Managed textures are pushed out of video memory first, to make room for a render target in
    // the default pool.
    device->EvictManagedResources();
    const UINT levels = (word & kRasterFormatMipmap) ? 0 : 1;
    const DWORD autoGen = (ext->textureFlags & 0x0F) ? D3DUSAGE_AUTOGENMIPMAP : 0;
    HRESULT result =
        MakeTexture(raster, ext, levels, D3DUSAGE_RENDERTARGET | autoGen, ext->format, D3DPOOL_DEFAULT);
    // Running out of video memory ends the attempt at once. The fallback below is only for other
    // failures, such as a format that cannot be a render target.
    if (result == D3DERR_OUTOFVIDEOMEMORY) {
        RaiseMessage("Out of video memory. Failed to create raster.");
        return false;
    }
    if (result != D3D_OK) {
        // A plain texture in the back buffer's format, filled by copies from the back buffer.
        const D3DFORMAT backFormat = GetD3D9PresentParameters()->BackBufferFormat;
        result = MakeTexture(raster, ext, levels, autoGen, backFormat, D3DPOOL_DEFAULT);
        if (result != D3D_OK) {
            RaiseMessage("Failed to create raster.");
            return false;
        }
        // The raster now has the back buffer's format, so format, alpha, engine code and depth are
        // all replaced together. The palette and mipmap flags in the format word are kept.
        ext->format = backFormat;
        ext->alpha = D3D9FormatInfo(backFormat).alpha;
        raster->format = static_cast<std::uint8_t>(
            ((word & ~kRasterFormatCodeMask) | D3D9FormatInfo(backFormat).engineFormat) >> 8);
        raster->depth = static_cast<std::int32_t>(GetD3D9ModeDepth());
    }
    return true;
}

bool ClientSizeOfDeviceWindow(std::int32_t* width, std::int32_t* height) {
    const platform::ClientSize client = d3d9::WindowClientSize(GetD3D9DeviceWindow());
    *width = static_cast<std::int32_t>(client.width);
    *height = static_cast<std::int32_t>(client.height);
    return true;
}

bool CreateZBufferRaster(EngineRaster* raster, D3D9RasterExt* ext) {
    ext->format = ChooseZBufferFormat();
    ext->alpha = 0;
    std::int32_t clientWidth = 0;
    std::int32_t clientHeight = 0;
    ClientSizeOfDeviceWindow(&clientWidth, &clientHeight);
    // A z-buffer of exactly the window's client size shares the device's own depth surface.
    // ownDepthSurface marks that the pointer is borrowed: destruction and release before a reset
    // must not release it, and a restore fetches it again.
    if (raster->width == clientWidth && raster->height == clientHeight && GetD3D9DepthSurface()) {
        ext->surface = GetD3D9DepthSurface();
        ext->ownDepthSurface = true;
        return true;
    }
    IDirect3DDevice9* device = d3d9::State().device;
    device->EvictManagedResources();
    // Direct3D requires the depth surface and the render target to have the same multisampling, so
    // the device's present parameters are used for both type and quality.
    const D3DPRESENT_PARAMETERS* parameters = GetD3D9PresentParameters();
    const HRESULT result = device->CreateDepthStencilSurface(
        static_cast<UINT>(raster->width), static_cast<UINT>(raster->height), ext->format,
        parameters->MultiSampleType, parameters->MultiSampleQuality, FALSE, &ext->surface);
    if (result != D3D_OK) {
        ext->surface = nullptr;
        RaiseMessage(result == D3DERR_OUTOFVIDEOMEMORY ? "Out of video memory. Failed to create raster."
                                                       : "Failed to create raster.");
        return false;
    }
    return true;
}

// After a reset: a window camera gets a new swap chain for its window, a
// camera on the device back buffer follows the new back buffer's size and
// format (scaled by new / old size).
bool RestoreCameraRaster(EngineRaster* raster, D3D9RasterExt* ext) {
    // The swap chain pointer outlives a release as a marker, so it must not be used while
    // swapChainLost is set. If anything fails here both fields keep their values, and a later
    // restore can try again.
    if (ext->swapChain) {
        if (!ext->swapChainLost) return true;
        IDirect3DSwapChain9* chain = nullptr;
        IDirect3DSurface9* back = nullptr;
        D3DSURFACE_DESC desc{};
        if (!CreateD3D9WindowSwapChain(ext->window, &chain)) return false;
        if (chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK ||
            back->GetDesc(&desc) != D3D_OK) {
            // GetBackBuffer may have succeeded with only GetDesc failing, so the surface reference
            // is dropped if there is one, and then the new chain.
            if (back) back->Release();
            chain->Release();
            return false;
        }
        back->Release();  // the swap chain keeps its back buffer
        ext->swapChain = chain;
        ext->swapChainLost = false;
        ext->surface = back;
        ext->format = desc.Format;
        return true;
    }
    D3DSURFACE_DESC desc{};
    IDirect3DSurface9* back = GetD3D9BackBuffer();
    if (!back || back->GetDesc(&desc) != D3D_OK) return false;
    // A recorded size of 0 means the old back buffer was unknown, and the raster then keeps its
    // size.
    if (g_books.backWidth != 0 && g_books.backHeight != 0 &&
        (desc.Width != g_books.backWidth || desc.Height != g_books.backHeight)) {
        // The product is formed in 64 bits so that it cannot overflow before the division. A
        // 640-wide raster on a back buffer that grows from 1280 to 1920 becomes 640 * 1920 / 1280
        // = 960 wide.
        raster->width = static_cast<std::int32_t>(static_cast<std::int64_t>(raster->width) * desc.Width /
                                                  g_books.backWidth);
        raster->height = static_cast<std::int32_t>(static_cast<std::int64_t>(raster->height) * desc.Height /
                                                   g_books.backHeight);
        // The saved size has to follow, because it is what an unlock writes back into width and
        // height.
        raster->savedWidth = raster->width;
        raster->savedHeight = raster->height;
    }
    const D3D9FormatInfoEntry info = D3D9FormatInfo(desc.Format);
    raster->depth = static_cast<std::int32_t>(D3D9FormatColourBits(desc.Format));
    // The upper four bits hold the flags and stay; the lower four take the new format code. A byte
    // of 0x06 becomes 0x02 when the back buffer changes from X8R8G8B8 to R5G6B5.
    raster->format = static_cast<std::uint8_t>((raster->format & 0xF0) | (info.engineFormat >> 8));
    ext->alpha = info.alpha;
    ext->format = desc.Format;
    return true;
}

bool BindRaster(void* raster, D3D9RasterBinding* out) {
    // A sub-raster binds the whole texture of its top-level raster. In the result, -1 stands for
    // no palette and for not being a cube map.
    auto* top = TopLevel(static_cast<EngineRaster*>(raster));
    D3D9RasterExt* ext = Ext(top);
    IDirect3DBaseTexture9* texture = D3D9RasterTexture(top);
    if (!ext || !texture) return false;
    *out = D3D9RasterBinding{texture, ext->alpha != 0,
                             ext->palette ? static_cast<std::int32_t>(ext->palette->number) : -1,
                             ext->cubeTexture ? static_cast<std::int32_t>(ext->cube >> 4) : -1};
    return true;
}

// These callbacks tie the bookkeeping to the device's life: the node list is made at start and
// destroyed with the palettes at stop, and the release and restore pair brackets a reset.
const D3D9DeviceClient kRasterClient = {
    kD3D9ReleaseRasters,
    kD3D9RestoreRasters,
    CreateVideoRasterList,
    DestroyVideoRasterList,
    ReleaseVideoRasters,
    RestoreVideoRasters,
    nullptr,
    nullptr,
};

}  // namespace

// Gives null for a null raster and until the extension is registered. It does not go up to the
// parent: a sub-raster gets its own extension, which holds its lock state, while the device
// objects are reached through TopLevel.
D3D9RasterExt* D3D9RasterExtOf(EngineRaster* raster) {
    if (g_extOffset < 0 || !raster) return nullptr;
    return static_cast<D3D9RasterExt*>(PluginData(raster, g_extOffset));
}

// A format that is not in the table yields all zeros: no alpha, 0 bits and no engine code.
D3D9FormatInfoEntry D3D9FormatInfo(D3DFORMAT format) {
    for (const FormatRow& row : kFormatRows) {
        if (row.format == format) return row.info;
    }
    return D3D9FormatInfoEntry{0, 0, 0};
}

D3DFORMAT D3D9FormatOfEngineCode(std::uint32_t code) {
    return D3DFormatOfEngineCode(code);
}

bool CheckTextureFormat(D3DFORMAT format) {
    return FormatAccepted(0, D3DRTYPE_TEXTURE, format);
}

// Besides being usable as a render target, the format must work together with the depth format the
// device was started with, or the two could not be set at the same time.
bool CheckRenderTargetFormat(D3DFORMAT format) {
    return FormatAccepted(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format) &&
           DepthMatches(format, GetD3D9PresentParameters()->AutoDepthStencilFormat);
}

bool CheckCubeRenderTargetFormat(D3DFORMAT format) {
    return FormatAccepted(D3DUSAGE_RENDERTARGET, D3DRTYPE_CUBETEXTURE, format) &&
           DepthMatches(format, GetD3D9PresentParameters()->AutoDepthStencilFormat);
}

bool CheckDepthFormat(D3DFORMAT format) {
    return FormatAccepted(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, format) &&
           DepthMatches(AdapterFormat(), format);
}

// The capability bit says that the driver can generate levels at all; the format query then
// settles this format. Render targets are asked about separately because they combine two usages.
bool CheckAutoMipmapFormat(D3DFORMAT format, bool renderTarget) {
    if (!(GetD3D9DeviceCaps()->Caps2 & D3DCAPS2_CANAUTOGENMIPMAP)) return false;
    const DWORD usage = D3DUSAGE_AUTOGENMIPMAP | (renderTarget ? D3DUSAGE_RENDERTARGET : 0u);
    return FormatAccepted(usage, D3DRTYPE_TEXTURE, format);
}

std::int32_t RegisterD3D9RasterExtension() {
    g_extOffset =
        RasterRegisterPlugin(sizeof(D3D9RasterExt), kD3D9RasterExtId, ConstructExt, DestructExt, nullptr);
    return g_extOffset >= 0 ? 1 : 0;
}

std::int32_t RasterCreateD3D9(void*, void* rasterIn, std::int32_t formatWord) {
    return CreateRasterObjects(static_cast<EngineRaster*>(rasterIn), static_cast<std::uint32_t>(formatWord),
                               0)
               ? 1
               : 0;
}

bool d3d9_raster::CreateRasterObjects(EngineRaster* raster, std::uint32_t word, std::uint8_t cube) {
    D3D9RasterExt* ext = Ext(raster);
    if (!ext || !d3d9::State().device) return false;
    // The low byte of the word is split: the type goes to its own field, and the bits above the
    // lowest three, which include the no-storage flag, go to creationFlags.
    raster->type = static_cast<std::uint8_t>(word & kRasterTypeMask);
    raster->creationFlags = static_cast<std::uint8_t>(word & 0xF8);
    raster->pixels = nullptr;
    raster->palette = nullptr;
    // This must come before ChooseCreationFormat, which only adds bits to textureFlags. It drops
    // device pointers without releasing them, so the raster must not own any when this runs.
    std::memset(static_cast<void*>(ext), 0, sizeof(D3D9RasterExt));
    // 255 stands for no locked level. Level 0 cannot serve for that, because the unlock treats it
    // as the base level that may trigger mip generation.
    ext->lockedLevel = 255;
    ext->cube = cube;
    if (!ChooseCreationFormat(raster, word, ext)) return false;
    // A raster without a size gets no device object, but it does get a valid format and a depth,
    // 16 if none was chosen. A camera raster is listed even so, which is why destruction also
    // takes camera sub-rasters off the list.
    if (raster->width == 0 || raster->height == 0) {
        raster->creationFlags = kCreationNoStorage;
        raster->stride = 0;
        if (raster->depth == 0) raster->depth = 16;
        if (raster->type == kRasterTypeCamera) AddVideoRaster(raster);
        return true;
    }
    const bool noStorage = (raster->creationFlags & kCreationNoStorage) != 0;
    switch (raster->type) {
        case kRasterTypeNormal:
        case kRasterTypeTexture:
            return noStorage || CreateTextureRaster(raster, ext);
        case kRasterTypeZBuffer:
            if (noStorage) return true;
            if (!CreateZBufferRaster(raster, ext)) return false;
            AddVideoRaster(raster);
            return true;
        case kRasterTypeCamera: {
            std::int32_t clientWidth = 0;
            std::int32_t clientHeight = 0;
            ClientSizeOfDeviceWindow(&clientWidth, &clientHeight);
            // A camera raster cannot exceed the client area of the device window: with an area of
            // 800 x 600, a raster of 801 x 600 is refused. Rasters made without storage skip this
            // test.
            if (!noStorage && (raster->width > clientWidth || raster->height > clientHeight)) {
                RaiseMessage("Camera raster is too big.");
                return false;
            }
            const D3DFORMAT backFormat = GetD3D9PresentParameters()->BackBufferFormat;
            raster->depth = static_cast<std::int32_t>(D3D9FormatColourBits(backFormat));
            raster->stride = 0;
            raster->pixels = nullptr;
            // A camera raster owns no pixels of its own, so it is marked as having no storage
            // whatever the caller asked for. Its surface is looked up through CameraSurface when
            // needed.
            raster->creationFlags = kCreationNoStorage;
            raster->savedWidth = raster->width;
            raster->savedHeight = raster->height;
            ext->format = backFormat;
            ext->alpha = D3D9FormatInfo(backFormat).alpha;
            AddVideoRaster(raster);
            return true;
        }
        case kRasterTypeCameraTexture:
            if (noStorage) return true;
            if (!CreateCameraTextureRaster(raster, ext)) return false;
            AddVideoRaster(raster);
            return true;
        default:
            return true;
    }
}

std::int32_t RasterDestroyD3D9(void*, void* rasterIn, std::int32_t) {
    auto* raster = static_cast<EngineRaster*>(rasterIn);
    D3D9RasterExt* ext = Ext(raster);
    if (!ext) return 0;
    // The raster is taken off the texture stages and the raster context first, so that neither
    // still refers to it once its objects are released.
    for (DWORD stage = 0; stage < 8; ++stage) {
        if (GetStageRaster(stage) == raster) BindTextureToStage(nullptr, 0, stage);
    }
    if (GetD3D9RasterContext() == raster) SetRasterContextD3D9(nullptr, nullptr, 0);
    // A sub-raster shares its parent's device objects, so nothing is released for it.
    if (raster->parent != raster) {
        if (raster->type == kRasterTypeCamera) RemoveVideoRaster(raster);
        return 1;
    }
    const bool noStorage = (raster->creationFlags & kCreationNoStorage) != 0;
    switch (raster->type) {
        case kRasterTypeNormal:
        case kRasterTypeTexture:
            if (noStorage) return 1;
            // The test repeats the one that put the raster on the list at creation, and it needs
            // the palette pointer, so it runs before the palette is given back.
            if (ext->palette || IsDepthFormat(ext->format)) RemoveVideoRaster(raster);
            GivePaletteBack(ext->palette);
            ext->palette = nullptr;
            ReleaseTexture(ext);
            return 1;
        case kRasterTypeZBuffer:
            if (noStorage) return 1;
            RemoveVideoRaster(raster);
            if (ext->surface && !ext->ownDepthSurface) ext->surface->Release();
            ext->surface = nullptr;
            return 1;
        case kRasterTypeCamera:
            // The swap chain of a window camera is not released here but in DestructExt, when the
            // raster's extension is destroyed.
            RemoveVideoRaster(raster);
            return 1;
        case kRasterTypeCameraTexture:
            if (noStorage) return 1;
            RemoveVideoRaster(raster);
            ReleaseTexture(ext);
            return 1;
        default:
            EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
            return 0;
    }
}

std::int32_t TextureSetRasterD3D9(void* out, void* raster, std::int32_t) {
    *static_cast<void**>(out) = raster;
    return 1;
}

// Copies the parent's layout and nothing else. The sub-raster has no device object, and its locks
// reach the parent's texture through TopLevel.
std::int32_t SubRasterD3D9(void* subIn, void* parentIn, std::int32_t) {
    auto* sub = static_cast<EngineRaster*>(subIn);
    auto* parent = static_cast<EngineRaster*>(parentIn);
    sub->stride = parent->stride;
    sub->depth = parent->depth;
    sub->type = parent->type;
    sub->format = parent->format;
    sub->pixels = nullptr;
    return 1;
}

std::int32_t RasterLockD3D9(void* pixelsOut, void* rasterIn, std::int32_t mode) {
    auto* raster = static_cast<EngineRaster*>(rasterIn);
    // A raster can hold only one lock at a time, because its saved size and lock surface have a
    // single place each. The test is per raster, so a parent and its sub-raster keep separate lock
    // state.
    if (raster->privateFlags & (kRasterPixelsLockedRead | kRasterPixelsLockedWrite)) {
        EngineRaiseError(kEngineCorePluginId, kErrRasterLock);
        return 0;
    }
    EngineRaster* top = TopLevel(raster);
    // Two extensions are in play: ext, of the top-level raster, owns the texture, while own, of
    // the raster being locked, keeps the locked surface and rectangle for the unlock.
    D3D9RasterExt* ext = Ext(top);
    D3D9RasterExt* own = Ext(raster);
    if (!ext || !own) return 0;
    // The mip level travels in bits 8 to 15 of the mode, above the read and write flags.
    const auto level = static_cast<UINT>((mode >> 8) & 0xFF);
    const bool write = (mode & kRasterLockWrite) != 0;
    const bool read = (mode & kRasterLockRead) != 0;
    // A read lock also asks for no dirty update, so Direct3D does not mark a managed texture as
    // changed and upload it again.
    const DWORD flags =
        write ? D3DLOCK_NOSYSLOCK : (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE | D3DLOCK_NOSYSLOCK);
    const bool isSub = top != raster;
    const RECT area{raster->xOffset, raster->yOffset, raster->xOffset + raster->width,
                    raster->yOffset + raster->height};
    const RECT* rect = isSub ? &area : nullptr;
    IDirect3DDevice9* device = d3d9::State().device;
    switch (top->type) {
        case kRasterTypeNormal:
        case kRasterTypeTexture:
            own->lockSurface = TextureSurface(ext, level);
            if (!own->lockSurface) return 0;
            if (own->lockSurface->LockRect(&own->lockedRect, rect, flags) != D3D_OK) {
                // The surface reference is dropped and the pointer cleared, since the unlock takes
                // a non-null lockSurface as proof of a lock.
                own->lockSurface->Release();
                own->lockSurface = nullptr;
                return 0;
            }
            break;
        case kRasterTypeCamera:
        case kRasterTypeCameraTexture: {
            IDirect3DSurface9* source =
                top->type == kRasterTypeCamera ? CameraSurface(ext) : TextureSurface(ext, 0);
            D3DSURFACE_DESC desc{};
            // Render targets are not locked directly. A system-memory surface of the same size and
            // format is locked in their place; GetRenderTargetData requires both to match.
            if (!source || source->GetDesc(&desc) != D3D_OK ||
                device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                    &own->lockSurface) != D3D_OK) {
                if (source && top->type == kRasterTypeCameraTexture) source->Release();
                own->lockSurface = nullptr;
                return 0;
            }
            // The contents are fetched only when reading is asked for. After a write-only lock the
            // memory is undefined, so the caller has to fill all that the unlock will copy back.
            bool ok = !read || device->GetRenderTargetData(source, own->lockSurface) == D3D_OK;
            // The source is released only for a camera texture, where TextureSurface added a
            // reference; the surface of a camera is borrowed.
            if (top->type == kRasterTypeCameraTexture) source->Release();
            ok = ok && own->lockSurface->LockRect(&own->lockedRect, rect, flags) == D3D_OK;
            if (!ok) {
                own->lockSurface->Release();
                own->lockSurface = nullptr;
                return 0;
            }
            break;
        }
        default:
            return 0;
    }
    raster->privateFlags |= (read ? kRasterPixelsLockedRead : 0) | (write ? kRasterPixelsLockedWrite : 0);
    raster->pixels = static_cast<std::uint8_t*>(own->lockedRect.pBits);
    // The full size is saved before width and height are changed to those of the level. Locking
    // level 5 of a 64 x 16 raster gives 64 >> 5 = 2 by 16 >> 5 = 0, which is raised to 1.
    raster->savedWidth = raster->width;
    raster->savedHeight = raster->height;
    raster->width = raster->width >> level > 0 ? raster->width >> level : 1;
    raster->height = raster->height >> level > 0 ? raster->height >> level : 1;
    raster->stride = own->lockedRect.Pitch;
    own->lockedLevel = static_cast<std::uint8_t>(level);
    *static_cast<std::uint8_t**>(pixelsOut) = raster->pixels;
    return 1;
}

std::int32_t RasterUnlockD3D9(void*, void* rasterIn, std::int32_t) {
    auto* raster = static_cast<EngineRaster*>(rasterIn);
    const std::uint8_t lockBits = raster->privateFlags & (kRasterPixelsLockedRead | kRasterPixelsLockedWrite);
    D3D9RasterExt* own = Ext(raster);
    // An unlock without a matching lock records an error and changes nothing.
    if (!lockBits || !own || !own->lockSurface) {
        EngineRaiseError(kEngineCorePluginId, kErrRasterUnlock);
        return 0;
    }
    EngineRaster* top = TopLevel(raster);
    D3D9RasterExt* ext = Ext(top);
    const bool written = (lockBits & kRasterPixelsLockedWrite) != 0;
    // The full size returns first, because the copy area computed further down is taken from width
    // and height.
    raster->width = raster->savedWidth;
    raster->height = raster->savedHeight;
    raster->stride = 0;
    raster->pixels = nullptr;
    // The surface must be unlocked before UpdateSurface, which cannot copy from a locked one.
    own->lockSurface->UnlockRect();
    // Software generation needs a written level 0, the auto-mipmap flag and a device that does not
    // make the levels. Unlocks of higher levels or after a read lock do not meet this, so levels
    // that are filled one by one do not start it again.
    bool regenerate = written && own->lockedLevel == 0 && (RasterFormatWord(top) & kRasterFormatAutoMipmap) &&
                      !(ext->textureFlags & 0x0F);
    if (top->type == kRasterTypeCamera || top->type == kRasterTypeCameraTexture) {
        if (written) {
            IDirect3DSurface9* target =
                top->type == kRasterTypeCamera ? CameraSurface(ext) : TextureSurface(ext, 0);
            if (target) {
                const RECT area{raster->xOffset, raster->yOffset, raster->xOffset + raster->width,
                                raster->yOffset + raster->height};
                const POINT at{raster->xOffset, raster->yOffset};
                // A sub-raster copies its own rectangle back to the same position; a top-level
                // raster passes null for both and copies the complete surface.
                d3d9::State().device->UpdateSurface(own->lockSurface, top != raster ? &area : nullptr, target,
                                                    top != raster ? &at : nullptr);
                if (top->type == kRasterTypeCameraTexture) target->Release();
            }
        }
        regenerate = regenerate && top->type == kRasterTypeCameraTexture;
    }
    own->lockSurface->Release();
    own->lockSurface = nullptr;
    // The lock bits have to be cleared before the levels are generated, since RasterLockD3D9
    // refuses a raster that still has them.
    raster->privateFlags &= static_cast<std::uint8_t>(~(kRasterPixelsLockedRead | kRasterPixelsLockedWrite));
    if (regenerate && D3D9RasterTexture(top)) {
        // The device does not make these levels: the texture module's
        // generator fills them from level 0 in software.
        own->lockedLevel = 255;
        TextureGenerateMipLevels(top, nullptr);
    }
    return 1;
}

std::int32_t PaletteLockD3D9(void* paletteOut, void* rasterIn, std::int32_t mode) {
    auto* raster = static_cast<EngineRaster*>(rasterIn);
    D3D9RasterExt* ext = Ext(TopLevel(raster));
    const std::uint8_t type = raster->type;
    if (!ext || !ext->palette ||
        !(type == kRasterTypeNormal || type == kRasterTypeTexture || type == kRasterTypeCameraTexture)) {
        EngineRaiseError(kEngineCorePluginId, kErrRasterLock);
        return 0;
    }
    // The caller gets the entries of the palette record itself, which are in system memory, so
    // locking involves no device call. A write lock also sets the read bit.
    raster->palette = reinterpret_cast<std::uint8_t*>(ext->palette->entries);
    raster->privateFlags |= (mode & kRasterLockWrite) ? (kRasterPaletteLockedRead | kRasterPaletteLockedWrite)
                                                      : kRasterPaletteLockedRead;
    *static_cast<std::uint8_t**>(paletteOut) = raster->palette;
    return 1;
}

std::int32_t PaletteUnlockD3D9(void*, void* rasterIn, std::int32_t) {
    auto* raster = static_cast<EngineRaster*>(rasterIn);
    D3D9RasterExt* ext = Ext(TopLevel(raster));
    const std::uint8_t type = raster->type;
    if (!ext ||
        !(type == kRasterTypeNormal || type == kRasterTypeTexture || type == kRasterTypeCameraTexture)) {
        EngineRaiseError(kEngineCorePluginId, kErrRasterUnlock);
        return 0;
    }
    // Only a palette locked for writing is sent to the device, under its palette number. The
    // record keeps the entries, and RestoreVideoRasters sends them again after a reset.
    if ((raster->privateFlags & kRasterPaletteLockedWrite) && ext->palette) {
        d3d9::State().device->SetPaletteEntries(ext->palette->number, ext->palette->entries);
    }
    raster->palette = nullptr;
    raster->privateFlags &=
        static_cast<std::uint8_t>(~(kRasterPaletteLockedRead | kRasterPaletteLockedWrite));
    return 1;
}

std::int32_t RasterGetMipLevelCount(void* countOut, void* rasterIn, std::int32_t) {
    auto* raster = static_cast<EngineRaster*>(rasterIn);
    std::int32_t count = 1;
    if (raster->type == kRasterTypeNormal || raster->type == kRasterTypeTexture ||
        raster->type == kRasterTypeCameraTexture) {
        if (IDirect3DBaseTexture9* texture = D3D9RasterTexture(raster)) {
            // For a texture whose levels the device generates, Direct3D reports 1 here.
            count = static_cast<std::int32_t>(texture->GetLevelCount());
        } else {
            // Without a texture the count is that of a full chain for the longer side: 256 x 64 is
            // halved eight times to reach 1 and gives 9 levels. A size of 0 gives 0.
            std::int32_t side = raster->width > raster->height ? raster->width : raster->height;
            count = 0;
            if (side > 0) {
                count = 1;
                while (side > 1) {
                    side >>= 1;
                    ++count;
                }
            }
        }
    }
    *static_cast<std::int32_t*>(countOut) = count;
    return 1;
}

// Returns a borrowed pointer, so callers must not release it. It is null for a raster without a
// texture, such as a z-buffer or a camera.
IDirect3DBaseTexture9* D3D9RasterTexture(EngineRaster* raster) {
    D3D9RasterExt* ext = raster ? Ext(TopLevel(raster)) : nullptr;
    if (!ext) return nullptr;
    if (ext->cubeTexture) return ext->cubeTexture;
    return ext->texture;
}

bool D3D9RasterSetCubeFace(EngineRaster* raster, std::uint32_t face) {
    D3D9RasterExt* ext = raster ? Ext(TopLevel(raster)) : nullptr;
    if (!ext || !(ext->cube & kD3D9CubeMap) || face > 5) return false;
    // The face goes in the high four bits, next to the cube flag in the low ones. No device call
    // is made: the choice takes effect when the next lock gets its surface.
    ext->cube = static_cast<std::uint8_t>((face << 4) | kD3D9CubeMap);
    return true;
}

EngineRaster* CreateCubeRasterD3D9(std::int32_t edge, std::uint32_t formatWord) {
    const std::uint32_t type = formatWord & kRasterTypeMask;
    if (type != kRasterTypeNormal && type != kRasterTypeTexture && type != kRasterTypeCameraTexture) {
        EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
        return nullptr;
    }
    // Made without storage, then given its cube texture.
    EngineRaster* raster = RasterCreate(edge, edge, 0, formatWord | kRasterDontAllocate);
    if (!raster) return nullptr;
    raster->width = edge;
    raster->height = edge;
    // The no-storage flag is removed for this second pass, which sets the extension up again, now
    // with the cube flag, so that MakeTexture creates a cube texture.
    if (!CreateRasterObjects(raster, (formatWord & ~kRasterDontAllocate), kD3D9CubeMap)) {
        // The raster from the first pass already exists in the engine, so it must be destroyed and
        // not just dropped.
        RasterDestroy(raster);
        return nullptr;
    }
    return raster;
}

bool TextureRasterHasAlpha(EngineRaster* raster) {
    D3D9RasterExt* ext = raster ? Ext(TopLevel(raster)) : nullptr;
    return ext && ext->alpha != 0;
}

bool RasterIsCubeMap(EngineRaster* raster) {
    D3D9RasterExt* ext = raster ? Ext(TopLevel(raster)) : nullptr;
    return ext && (ext->cube & 0x0F) != 0;
}

// Direct3D refuses a reset while default-pool objects are alive, so those of the listed rasters
// are released here. The rasters stay listed, and their cleared pointers tell the restore what to
// make again.
void ReleaseVideoRasters() {
    for (VideoRasterNode* node = g_books.head; node; node = node->next) {
        EngineRaster* raster = node->raster;
        D3D9RasterExt* ext = Ext(raster);
        // Sub-rasters are passed over, because the objects they use belong to the parent.
        if (raster->parent != raster) continue;
        if ((raster->type == kRasterTypeNormal || raster->type == kRasterTypeTexture) &&
            IsDepthFormat(ext->format) && ext->texture) {
            ReleaseTexture(ext);
        } else if (raster->type == kRasterTypeZBuffer && ext->surface && !ext->ownDepthSurface) {
            ext->surface->Release();
            ext->surface = nullptr;
        } else if (raster->type == kRasterTypeCameraTexture) {
            ReleaseTexture(ext);
        } else if (raster->type == kRasterTypeCamera && ext->swapChain && !ext->swapChainLost) {
            // The pointer stays as the sign that the window needs a new swap chain.
            ext->swapChain->Release();
            ext->swapChainLost = true;
            ext->surface = nullptr;
        }
    }
    D3DSURFACE_DESC back{};
    IDirect3DSurface9* backBuffer = GetD3D9BackBuffer();
    const bool known = backBuffer && backBuffer->GetDesc(&back) == D3D_OK;
    // Recorded for RestoreCameraRaster, which scales camera rasters by the new size over this one.
    // Zeros mean that the size is unknown and switch the scaling off.
    g_books.backWidth = known ? back.Width : 0;
    g_books.backHeight = known ? back.Height : 0;
}

// Each device call stands before the "&& ok", so a raster that fails does not stop the later ones
// from being restored. The result is true only if no step failed.
bool RestoreVideoRasters() {
    bool ok = true;
    IDirect3DDevice9* device = d3d9::State().device;
    for (VideoRasterNode* node = g_books.head; node; node = node->next) {
        EngineRaster* raster = node->raster;
        D3D9RasterExt* ext = Ext(raster);
        if (raster->parent != raster) continue;
        switch (raster->type) {
            case kRasterTypeNormal:
            case kRasterTypeTexture:
                if (ext->palette) {
                    // The texture itself is managed and still there; only the device's palette
                    // entries have to be set again.
                    ok = device->SetPaletteEntries(ext->palette->number, ext->palette->entries) == D3D_OK &&
                         ok;
                } else if (IsDepthFormat(ext->format) && !ext->texture) {
                    ok = device->CreateTexture(static_cast<UINT>(raster->width),
                                               static_cast<UINT>(raster->height), 1, D3DUSAGE_DEPTHSTENCIL,
                                               ext->format, D3DPOOL_DEFAULT, &ext->texture) == D3D_OK &&
                         ok;
                }
                break;
            case kRasterTypeZBuffer:
                // A z-buffer that shares the device's depth surface follows the window: it takes
                // the new client size along with the new surface and its format.
                if (ext->ownDepthSurface) {
                    std::int32_t width = 0;
                    std::int32_t height = 0;
                    ClientSizeOfDeviceWindow(&width, &height);
                    raster->width = width;
                    raster->height = height;
                    ext->surface = GetD3D9DepthSurface();
                    ext->format = GetD3D9PresentParameters()->AutoDepthStencilFormat;
                } else if (!ext->surface) {
                    ext->format = ChooseZBufferFormat();
                    const D3DPRESENT_PARAMETERS* parameters = GetD3D9PresentParameters();
                    // Raised to at least 1 in each direction, because a depth surface cannot be
                    // created with a size of 0.
                    const UINT width = raster->width > 0 ? static_cast<UINT>(raster->width) : 1u;
                    const UINT height = raster->height > 0 ? static_cast<UINT>(raster->height) : 1u;
                    if (device->CreateDepthStencilSurface(
                            width, height, ext->format, parameters->MultiSampleType,
                            parameters->MultiSampleQuality, FALSE, &ext->surface) != D3D_OK) {
                        ext->surface = nullptr;
                        ok = false;
                    }
                }
                break;
            case kRasterTypeCamera:
                ok = RestoreCameraRaster(raster, ext) && ok;
                break;
            case kRasterTypeCameraTexture:
                // A texture that is still present is kept, and a raster made without storage never
                // had one. The flags chosen at creation are still in the extension, so the texture
                // comes back with the same usage.
                if (!D3D9RasterTexture(raster) && !(raster->creationFlags & kCreationNoStorage)) {
                    ok = CreateCameraTextureRaster(raster, ext) && ok;
                }
                break;
            default:
                break;
        }
    }
    return ok;
}

std::int32_t CountVideoRasters() {
    std::int32_t count = 0;
    for (VideoRasterNode* node = g_books.head; node; node = node->next) ++count;
    return count;
}

// Connects the raster code to the driver: the extension registration, the device callbacks, the
// raster standard functions and the function that finds the texture to bind. The registration is
// only queued here, and g_extOffset becomes valid when it runs.
void InstallD3D9Rasters() {
    AddD3D9PluginRegistration(RegisterD3D9RasterExtension);
    AddD3D9DeviceClient(&kRasterClient);
    SetD3D9StandardFunction(kStandardRasterCreate, RasterCreateD3D9);
    SetD3D9StandardFunction(kStandardRasterDestroy, RasterDestroyD3D9);
    SetD3D9StandardFunction(kStandardTextureSetRaster, TextureSetRasterD3D9);
    SetD3D9StandardFunction(kStandardSubRaster, SubRasterD3D9);
    SetD3D9StandardFunction(kStandardRasterLock, RasterLockD3D9);
    SetD3D9StandardFunction(kStandardRasterUnlock, RasterUnlockD3D9);
    SetD3D9StandardFunction(kStandardPaletteLock, PaletteLockD3D9);
    SetD3D9StandardFunction(kStandardPaletteUnlock, PaletteUnlockD3D9);
    SetD3D9StandardFunction(kStandardRasterMipLevels, RasterGetMipLevelCount);
    SetD3D9StandardFunction(kStandardRasterToImage, RasterToImageD3D9);
    SetD3D9StandardFunction(kStandardImageToRaster, ImageToRasterD3D9);
    SetD3D9StandardFunction(kStandardImageFindRasterFormat, ImageFindRasterFormatD3D9);
    SetD3D9RasterBindingFunction(BindRaster);
}

}  // namespace varnok::engine
