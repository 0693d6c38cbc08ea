/*
 * Builds the back buffers of a swap chain and turns buffer 0 into window pixels. Each back buffer
 * is a surface contained in the chain and backed by an entry of stores_, so a reference taken on
 * it counts for the chain. Present leaves the work to the device, while PresentToWindow does the
 * conversion into a buffer the chain reuses.
 */
#include "platform/d3d9/d3d9_swap_chain.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3d9_present.h"

namespace varnok::soft_d3d9 {

namespace raster = platform::raster;

SoftSwapChain::SoftSwapChain(SoftDevice* device, const D3DPRESENT_PARAMETERS& parameters, HWND window)
    : DeviceObject(device, ChildKind::kSwapChain, D3DPOOL_DEFAULT), parameters_(parameters), window_(window) {
    SurfaceRole role;
    role.usage = D3DUSAGE_RENDERTARGET;
    role.pool = D3DPOOL_DEFAULT;
    role.lockable = (parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    // Sized once, before any surface takes the address of an entry. Growing the vector later could
    // move the stores and leave those pointers dangling.
    stores_.resize(parameters.BackBufferCount);
    std::uint64_t bytes = 0;
    for (UINT i = 0; i < parameters.BackBufferCount; ++i) {
        stores_[i].Allocate(parameters.BackBufferFormat, parameters.BackBufferWidth,
                            parameters.BackBufferHeight);
        bytes += stores_[i].bytes.size();
    }
    for (UINT i = 0; i < parameters.BackBufferCount; ++i) {
        // The null owner means unlocking a back buffer notifies nobody.
        surfaces_.push_back(std::make_unique<SoftSurface>(device, role, &stores_[i], this, nullptr, 0, i));
    }
    // The chain reports the total because contained surfaces report nothing themselves. Two 640 x
    // 480 buffers at 4 bytes per pixel make 2 x 1,228,800 = 2,457,600 bytes.
    SetVideoBytes(bytes);
}

HRESULT SoftSwapChain::Present(const RECT* source, const RECT* dest, HWND destWindow, const void* dirtyRegion,
                               DWORD flags) {
    SoftDevice* device = Device();
    // The device pointer is null once the chain has been orphaned, and there is then nothing to
    // present through.
    if (!device) return D3DERR_INVALIDCALL;
    return device->PresentChain(*this, source, dest, destWindow, dirtyRegion, flags);
}

HRESULT SoftSwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) {
    if (!surface || type != D3DBACKBUFFER_TYPE_MONO || index >= surfaces_.size()) return D3DERR_INVALIDCALL;
    // The caller owes a Release for this reference, which keeps the whole chain alive.
    surfaces_[index]->AddRef();
    *surface = surfaces_[index].get();
    return D3D_OK;
}

void PresentToWindow(SoftSwapChain& chain, HWND window) {
    PresentSink* sink = FindPresentSink(window);
    SoftSurface* back = chain.BackBuffer(0);
    if (!sink || !back) return;
    SurfaceStore& store = back->Store();
    // Every pixel is written below before the window reads it.
    std::vector<std::uint32_t>& pixels = chain.PresentPixels();
    pixels.resize(static_cast<std::size_t>(store.width) * store.height);
    raster::RasterSurface view = store.View();
    // Usability is tested first because this path reads the memory directly. Other formats go
    // through ReadPixel below.
    if (raster::IsSurfaceUsable(view) && (view.format == D3DFMT_A8R8G8B8 || view.format == D3DFMT_X8R8G8B8)) {
        // A 32-bit back buffer holds the window's words already: each row is
        // copied with its alpha set, four pixels at a time, instead of
        // decoding every pixel.
        for (UINT y = 0; y < store.height; ++y) {
            const std::uint8_t* src = view.bits + static_cast<std::ptrdiff_t>(y) * view.pitch;
            std::uint32_t* dst = pixels.data() + static_cast<std::size_t>(y) * store.width;
            UINT x = 0;
#if defined(__SSE2__)
            const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
            // At width 10 this handles pixels 0 to 7 and the loop below finishes 8 and 9; without
            // SSE2 that loop does the whole row. Loads and stores are the unaligned kind because
            // rows need not start on 16 bytes.
            for (; x + 4 <= store.width; x += 4)
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(dst + x),
                    _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x)), alpha));
#endif
            for (; x < store.width; ++x) {
                std::uint32_t word;
                // Copying the bytes avoids reading byte storage through a pointer to another type.
                std::memcpy(&word, src + 4 * static_cast<std::size_t>(x), 4);
                dst[x] = word | 0xFF000000u;
            }
        }
        // The pitch is that of the packed copy, width times 4, not the pitch of the store.
        sink->PresentFrame(pixels.data(), store.width * 4u, store.width, store.height);
        return;
    }
    for (UINT y = 0; y < store.height; ++y) {
        for (UINT x = 0; x < store.width; ++x) {
            pixels[static_cast<std::size_t>(y) * store.width + x] =
                raster::ReadPixel(view, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) |
                0xFF000000u;
        }
    }
    sink->PresentFrame(pixels.data(), store.width * 4u, store.width, store.height);
}

}  // namespace varnok::soft_d3d9
