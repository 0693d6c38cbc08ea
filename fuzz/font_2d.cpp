// Reads 2D toolkit font metrics files (METRICS1, METRICS2, METRICS3) from
// arbitrary bytes, on an engine started on the software device with the
// toolkit open.
//
// Input: byte 0 and byte 1 give the width and height (1..32) of the picture
// every texture the file names is made of; then one bit per pixel (set: the
// marker colour, clear: black), rows first; the rest is the metrics file,
// which a memory device serves for any path. A font that reads is measured
// and destroyed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/file_system.h"
#include "engine3d/world/toolkit_2d.h"
#include "engine3d/world/toolkit_2d_font.h"
#include "fuzz/engine_fuzz_device.h"

using namespace varnok::engine;

namespace {

struct Input {
    std::int32_t width = 1, height = 1;
    std::vector<std::uint8_t> bits;
    std::vector<std::uint8_t> file;
};

Input g_input;

// A device that serves the metrics file for every path.
struct MemoryDevice {
    static std::int32_t Open(EngineFileSystem*, EngineFile* file, const char*, std::uint32_t) {
        file->slotState = kSlotIdle;
        file->size = g_input.file.size();
        file->position = 0;
        return 1;
    }
    static void Close(EngineFile* file) { file->slotState = kSlotFree; }
    static std::uint32_t Read(EngineFile* file, void* buffer, std::uint32_t bytes) {
        const std::uint64_t left = file->size > file->position ? file->size - file->position : 0;
        const auto n = static_cast<std::uint32_t>(left < bytes ? left : bytes);
        // An empty file has no bytes to copy from (and no buffer).
        if (n > 0) std::memcpy(buffer, g_input.file.data() + file->position, n);
        file->position += n;
        return n;
    }
    static std::uint32_t Write(EngineFile*, const void*, std::uint32_t) { return 0; }
    static std::uint32_t Seek(EngineFile* file, std::int32_t offset, std::int32_t origin) {
        std::int64_t base = 0;
        if (origin == kDeviceSeekCurrent) base = static_cast<std::int64_t>(file->position);
        if (origin == kDeviceSeekEnd) base = static_cast<std::int64_t>(file->size);
        const std::int64_t to = base + offset;
        if (to < 0 || to > static_cast<std::int64_t>(file->size)) return kSeekFailed;
        file->position = static_cast<std::uint64_t>(to);
        return static_cast<std::uint32_t>(to);
    }
    static std::int32_t State(EngineFile* file) { return file->slotState; }
    static std::int32_t AtEnd(EngineFile* file) { return file->position >= file->size ? 1 : 0; }
    static void Release(EngineFile* file) { file->slotState = kSlotFree; }
    static std::int32_t Exists(EngineFileSystem*, const char*) { return 0; }
    static EngineFile* Slot(EngineFileSystem* device, std::int32_t n) {
        return n >= 0 && n < device->maxOpenFiles ? &device->files[static_cast<std::size_t>(n)] : nullptr;
    }
    static EngineFileSystem* Make() {
        auto* device = new EngineFileSystem{};
        device->maxOpenFiles = 2;
        device->files = std::vector<EngineFile>(2);
        for (EngineFile& file : device->files) file.owner = device;
        device->devicePrefix = "MEM:";
        device->slot = Slot;
        device->operations = {Open, Close, Read, Write, Seek, State, Release, AtEnd, State, Exists};
        std::strcpy(device->name, "mem");
        return device;
    }
};

// Every texture is the input's picture under the name asked for.
EngineTexture* LoadPicture(const char* name, const char*) {
    EngineRaster* raster =
        RasterCreate(g_input.width, g_input.height, 32, kRasterTypeTexture | kRasterFormat8888);
    if (!raster) return nullptr;
    std::uint8_t* texels = RasterLock(raster, 0, kRasterLockWrite);
    if (!texels) {
        RasterDestroy(raster);
        return nullptr;
    }
    for (std::int32_t y = 0; y < g_input.height; ++y) {
        for (std::int32_t x = 0; x < g_input.width; ++x) {
            const std::size_t bit = static_cast<std::size_t>(y * g_input.width + x);
            const bool marker = (g_input.bits[bit / 8] >> (bit % 8)) & 1;
            std::uint8_t* p = texels +
                              static_cast<std::size_t>(y) * static_cast<std::size_t>(raster->stride) +
                              static_cast<std::size_t>(x) * 4;
            p[0] = marker ? 255 : 0;  // blue
            p[1] = 0;
            p[2] = marker ? 255 : 0;  // red
            p[3] = 255;
        }
    }
    RasterUnlock(raster);
    EngineTexture* texture = TextureCreate(raster);
    if (!texture) {
        RasterDestroy(raster);
        return nullptr;
    }
    TextureSetName(texture, name);
    return texture;
}

bool ToolkitOpen() {
    static const bool open = [] {
        if (!varnok::engine::fuzz::SoftwareDeviceStarted(false)) return false;
        OpenFileSystemManager(0);
        EngineFileSystem* device = MemoryDevice::Make();
        if (RegisterFileSystem(device) != 1) return false;
        SetDefaultFileSystem(device);
        EngineCamera* camera = CameraCreate();
        if (!camera) return false;
        camera->frameBuffer = RasterCreate(64, 64, 0, kRasterTypeCamera);
        return Open2DToolkit(camera);
    }();
    return open;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || !ToolkitOpen()) return 0;
    g_input.width = 1 + data[0] % 32;
    g_input.height = 1 + data[1] % 32;
    const std::size_t bitBytes = (static_cast<std::size_t>(g_input.width * g_input.height) + 7) / 8;
    if (size < 2 + bitBytes) return 0;
    g_input.bits.assign(data + 2, data + 2 + bitBytes);
    g_input.file.assign(data + 2 + bitBytes, data + size);
    TextureSetLoadCallback(LoadPicture);
    if (Font2D* font = ReadFont2D("f")) {
        static const char narrow[] = "Ab\xC3\xA9 z";
        static const char wide[] = {'A', 0, static_cast<char>(0xE9), 0, static_cast<char>(0xAC), 0x20, 0, 0};
        Font2DStringWidth(font, (font->flags & kFont2DWideCodes) ? wide : narrow, 1.0f);
        DestroyFont2D(font);
    }
    return 0;
}
