// im2d-snapshot: draws a small scene through a camera of the 3D engine on
// its Direct3D 9 driver, without a window, and writes the camera's frame as
// a PNG: a translucent untextured quad, a textured quad whose texels range
// from opaque to fully transparent (dropped by the alpha test), a fan drawn
// from an index buffer, a line, and the texture drawn once more as a raster
// stretched into the corner, over a dark blue background.
//
// With --im3d it draws immediate-mode 3D instead, through a perspective
// camera: a wireframe cube turned by a modelling matrix, a shaded triangle
// fan on the ground and a strip of translucent triangles.
//
//   im2d-snapshot [--im3d] OUT.png

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/im3d.h"
#include "engine3d/core/image.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/raster.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/png_save.h"
#include "platform/file_limit.h"
#include "platform/window_null.h"

using namespace varnok;
using namespace varnok::engine;

namespace {

constexpr std::int32_t kWidth = 160;
constexpr std::int32_t kHeight = 96;

void* Value(std::uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

std::vector<Im2DVertex> Quad(float x0, float y0, float x1, float y1, D3DCOLOR colour) {
    return {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 0.0f, 0.0f},
            {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 1.0f, 0.0f},
            {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 0.0f, 1.0f},
            {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 1.0f, 1.0f}};
}

// A 4 x 4 texture raster filled from an image: colour varies by column,
// alpha falls by row to 0.
EngineRaster* MakeTexture() {
    EngineImage* image = ImageCreate(4, 4, 32);
    if (!image || !ImageAllocatePixelBuffer(image)) {
        if (image) ImageDestroy(image);
        return nullptr;
    }
    const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    const std::uint8_t alphas[4] = {0xFF, 0xC0, 0x60, 0x00};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = image->pixels + y * image->stride + 4 * x;
            p[0] = colours[x][0];
            p[1] = colours[x][1];
            p[2] = colours[x][2];
            p[3] = alphas[y];
        }
    }
    EngineRaster* raster = RasterCreate(4, 4, 0, kRasterTypeTexture | kRasterFormat8888);
    if (raster && !RasterCopyFromImage(raster, image)) {
        RasterDestroy(raster);
        raster = nullptr;
    }
    ImageDestroy(image);
    return raster;
}

bool DrawScene(EngineCamera* camera, EngineRaster* texture) {
    const std::uint8_t background[4] = {0x10, 0x18, 0x50, 0xFF};
    if (!CameraClear(camera, background, kCameraClearImage | kCameraClearZ) || !CameraBeginUpdate(camera)) {
        return false;
    }
    ApplyEngineRenderState(kRenderStateVertexAlpha, Value(1));
    ApplyEngineRenderState(kRenderStateZTest, Value(0));
    ApplyEngineRenderState(kRenderStateZWrite, Value(0));
    ApplyEngineRenderState(kRenderStateCullMode, Value(1));
    ApplyEngineRenderState(kRenderStateTextureFilter, Value(1));
    std::vector<Im2DVertex> plain = Quad(8, 8, 72, 56, 0x90FF4020u);
    std::vector<Im2DVertex> textured = Quad(88, 8, 152, 72, 0xFFFFFFFFu);
    std::vector<Im2DVertex> fan = Quad(24, 64, 56, 88, 0xFFFFD000u);
    std::uint16_t fanIndices[6] = {0, 1, 3, 2, 0, 1};
    std::vector<Im2DVertex> line = {{4.0f, 92.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0},
                                    {156.0f, 92.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0}};
    bool ok = Im2DDrawPrimitive(kIm2DTriangleStrip, plain.data(), 4) == 1;
    ok = Im2DDrawIndexedPrimitive(kIm2DTriangleFan, fan.data(), 4, fanIndices, 6) == 1 && ok;
    ok = Im2DDrawLine(line.data(), 2, 0, 1) == 1 && ok;
    ApplyEngineRenderState(kRenderStateTextureRaster, texture);
    ok = Im2DDrawPrimitive(kIm2DTriangleStrip, textured.data(), 4) == 1 && ok;
    ApplyEngineRenderState(kRenderStateTextureRaster, nullptr);
    // The texture as a raster, stretched into the bottom right corner.
    CallStandardFunction(kStandardSetRasterContext, nullptr, camera->frameBuffer, 0);
    EngineRect corner{120, 60, 32, 24};
    ok = CallStandardFunction(kStandardRasterRenderScaled, texture, &corner, 0) == 1 && ok;
    return CameraEndUpdate(camera) != nullptr && ok;
}

Im3DVertex V3(float x, float y, float z, std::uint32_t colour) {
    return Im3DVertex{x, y, z, 0, 0, 1, colour, 0, 0};
}

// The Im3D scene through the camera at the origin looking down +z.
bool DrawIm3DScene(EngineCamera* camera) {
    const float window[2] = {1.0f, static_cast<float>(kHeight) / kWidth};
    CameraSetViewExtent(camera, window);
    const std::uint8_t background[4] = {0x10, 0x18, 0x50, 0xFF};
    bool ok = CameraClear(camera, background, kCameraClearImage | kCameraClearZ) && CameraBeginUpdate(camera);
    if (ok) {
        ApplyEngineRenderState(kRenderStateZTest, Value(1));
        ApplyEngineRenderState(kRenderStateZWrite, Value(1));
        ApplyEngineRenderState(kRenderStateCullMode, Value(1));
        ApplyEngineRenderState(kRenderStateVertexAlpha, Value(1));
        // The ground: a fan of four corners around a bright centre, 1.2 below the eye.
        std::vector<Im3DVertex> ground = {V3(0, -1.2f, 5, 0xFF40C040u),  V3(-4, -1.2f, 2, 0xFF104010u),
                                          V3(4, -1.2f, 2, 0xFF104010u),  V3(4, -1.2f, 9, 0xFF204020u),
                                          V3(-4, -1.2f, 9, 0xFF204020u), V3(-4, -1.2f, 2, 0xFF104010u)};
        ok = Im3DTransformVertices(ground.data(), 6, nullptr, kIm3DNoAlpha) && Im3DDraw(kIm3DTriangleFan) &&
             Im3DFinish();
        // A unit cube's edges, turned 30 degrees about y and 20 about x, 4 ahead.
        std::vector<Im3DVertex> corners;
        for (int i = 0; i < 8; ++i) {
            corners.push_back(
                V3((i & 1) ? 0.8f : -0.8f, (i & 2) ? 0.8f : -0.8f, (i & 4) ? 0.8f : -0.8f, 0xFFFFD040u));
        }
        const std::uint16_t edges[24] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3,
                                         4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7};
        EngineMatrix turn = MatrixIdentity();
        const EngineVector yAxis{0, 1, 0};
        const EngineVector xAxis{1, 0, 0};
        const EngineVector ahead{0, 0, 4};
        MatrixRotateAboutAxis(&turn, &yAxis, 30.0f, 2);
        MatrixRotateAboutAxis(&turn, &xAxis, 20.0f, 2);
        MatrixTranslate(&turn, &ahead, 2);
        ok = ok && Im3DTransformVertices(corners.data(), 8, &turn, kIm3DNoAlpha) &&
             Im3DDrawIndexed(kIm3DLineList, edges, 24) && Im3DFinish();
        // A translucent strip in front of the cube.
        std::vector<Im3DVertex> strip = {V3(1.8f, 0.2f, 3, 0x80FF4080u), V3(1.8f, -0.6f, 3, 0x80FF4080u),
                                         V3(0.9f, 0.2f, 3.2f, 0x8040A0FFu),
                                         V3(0.9f, -0.6f, 3.2f, 0x8040A0FFu)};
        ok = ok && Im3DTransformVertices(strip.data(), 4, nullptr, 0) && Im3DDraw(kIm3DTriangleStrip) &&
             Im3DFinish();
        ok = CameraEndUpdate(camera) && ok;
    }
    return ok;
}

// The camera's frame, read through a lock of its raster.
bool SaveFrame(EngineRaster* frameBuffer, const char* path, std::string* error) {
    std::uint8_t* pixels = RasterLock(frameBuffer, 0, kRasterLockRead);
    const D3D9RasterExt* ext = D3D9RasterExtOf(frameBuffer);
    if (!pixels || !ext) {
        *error = "the camera's frame cannot be read";
        return false;
    }
    const platform::raster::RasterSurface surface{pixels, frameBuffer->stride, frameBuffer->width,
                                                  frameBuffer->height, ext->format};
    const bool saved = platform::SaveSurfacePng(path, surface, false, error);
    RasterUnlock(frameBuffer);
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    const char* usage =
        "usage: im2d-snapshot [--im3d] OUT.png\n"
        "Draws screen-space quads, a fan, a line and a stretched raster through a camera\n"
        "of the engine's Direct3D 9 driver without a window and writes the frame\n"
        "(160 x 96) as a PNG.\n"
        "With --im3d: a wireframe cube, a shaded ground and a translucent strip drawn\n"
        "as immediate-mode 3D through a perspective camera.\n";
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(usage, stdout);
        return 0;
    }
    const bool im3d = argc == 3 && std::string(argv[1]) == "--im3d";
    if ((argc != 2 && !im3d) || argv[argc - 1][0] == '-') {
        std::fputs(usage, stderr);
        return 2;
    }
    const char* out = argv[argc - 1];
    std::unique_ptr<platform::Window> window = platform::CreateNullWindow("im2d-snapshot", kWidth, kHeight);
    void* handle = window->Handle();
    if (!EngineSetDriver(D3D9Driver()) || !EngineInit(nullptr, 0, 0x1000) || !EngineOpen(&handle) ||
        !EngineStart()) {
        std::fprintf(stderr, "im2d-snapshot: the engine could not start on the Direct3D 9 driver\n");
        return 1;
    }
    EngineCamera* camera = CameraCreate();
    EngineFrame* frame = FrameCreate();
    EngineRaster* texture = im3d ? nullptr : MakeTexture();
    std::string error;
    bool ok = camera && frame && (im3d || texture);
    if (ok) {
        AttachObjectToFrame(&camera->object, frame);
        camera->frameBuffer = RasterCreate(kWidth, kHeight, 0, kRasterTypeCamera);
        camera->zBuffer = RasterCreate(kWidth, kHeight, 0, kRasterTypeZBuffer);
        ok = camera->frameBuffer && camera->zBuffer &&
             (im3d ? DrawIm3DScene(camera) : DrawScene(camera, texture));
    }
    if (!ok) error = "drawing failed";
    ok = ok && SaveFrame(camera->frameBuffer, out, &error);
    if (texture) RasterDestroy(texture);
    if (camera) {
        if (camera->frameBuffer) RasterDestroy(camera->frameBuffer);
        if (camera->zBuffer) RasterDestroy(camera->zBuffer);
        CameraDestroy(camera);
    }
    if (frame) FrameDestroyTree(frame);
    EngineStop();
    EngineClose();
    EngineShutdown();
    if (!ok) {
        std::fprintf(stderr, "im2d-snapshot: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", out, kWidth, kHeight);
    return 0;
}
