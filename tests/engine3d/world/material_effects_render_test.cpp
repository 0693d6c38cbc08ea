// Material effects drawn through the software device: a prelit quad facing
// the camera with one-texel textures, so every pixel of it shows the
// effect's result, checked against the result computed here from the texel
// and vertex colours (within 1), and the same scene compared across
// adapters with other texture-stage capabilities.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/image.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"
#include "engine3d/world/material_effects.h"
#include "engine3d/world/model_preview.h"
#include "engine3d/world/scene_world.h"
#include "platform/d3d9/d3d9_adapter.h"
#include "platform/d3d9/d3d9_control.h"
#include "tests/support/sample_data.h"
#include "tools/tool_file_io.h"

namespace varnok::engine {
namespace {

constexpr int kSize = 48;

struct Rgba {
    double r, g, b, a;  // 0..1
};

Rgba Of(std::uint32_t rgba) {  // bytes R, G, B, A from the low byte up
    return {(rgba & 255) / 255.0, ((rgba >> 8) & 255) / 255.0, ((rgba >> 16) & 255) / 255.0,
            (rgba >> 24) / 255.0};
}

int Byte(double v) {
    return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0));
}

struct Caps {
    DWORD stages = 3;
    bool multiplyAdd = true;
    bool modulate2x = true;
    bool pixelShaders = false;
};

class MaterialEffectsRender : public ::testing::Test {
protected:
    void TearDown() override {
        Close();
        ResetD3D9AdapterConfig();
    }
    // The test's references to its textures go back before the engine
    // closes (the materials hold their own); the engine frees only the
    // textures of its dictionaries.
    void Close() {
        for (EngineTexture* texture : textures_) TextureDestroy(texture);
        textures_.clear();
        preview_.reset();
    }
    void Open(const Caps& caps) {
        Close();
        D3D9AdapterConfig config = DefaultAdapterConfig();
        D3DCAPS9& c = config.adapters[0].caps;
        c.MaxTextureBlendStages = caps.stages;
        c.MaxSimultaneousTextures = caps.stages;
        if (!caps.multiplyAdd) c.TextureOpCaps &= ~D3DTEXOPCAPS_MULTIPLYADD;
        if (!caps.modulate2x) c.TextureOpCaps &= ~D3DTEXOPCAPS_MODULATE2X;
        c.PixelShaderVersion = caps.pixelShaders ? D3DPS_VERSION(1, 1) : 0;
        SetD3D9AdapterConfig(config);
        preview_ = std::make_unique<ModelPreview>();
        std::string error;
        ASSERT_TRUE(preview_->Open(kSize, kSize, &error)) << error;
    }
    // A one-texel texture; `alpha` false makes a raster without an alpha channel.
    EngineTexture* Texel(std::uint32_t rgba, bool alpha = true) {
        EngineImage* image = ImageCreate(1, 1, 32);
        ImageAllocatePixelBuffer(image);
        for (int c = 0; c < 4; ++c) image->pixels[c] = static_cast<std::uint8_t>(rgba >> (8 * c));
        EngineRaster* raster =
            RasterCreate(1, 1, 32, kRasterTypeTexture | (alpha ? kRasterFormat8888 : kRasterFormat888));
        RasterCopyFromImage(raster, image);
        ImageDestroy(image);
        EngineTexture* texture = TextureCreate(raster);
        textures_.push_back(texture);
        return texture;
    }
    // A square of side 2 at z = 0 facing the camera, coloured `prelit`
    // (or unlit without prelit colours), both windings drawn.
    // With `uSpan` the coordinates run from u on the left edge to u + uSpan on the right.
    Material* Quad(std::uint32_t prelit, bool hasPrelit = true, bool lit = false, float u = 0.5f,
                   float uSpan = 0.0f) {
        std::uint32_t format = kGeometryTextured | kGeometryNormals | (hasPrelit ? kGeometryPrelit : 0);
        if (lit) format |= kGeometryLight;
        Geometry* geometry = CreateGeometry(4, 4, format);
        Material* material = CreateMaterial();
        LockGeometry(geometry, kGeometryLockAll);
        const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i) {
            geometry->morphTargets[0].positions[i] = EngineVector{xy[i][0], xy[i][1], 0};
            geometry->morphTargets[0].normals[i] = EngineVector{0, 0, -1};
            geometry->texCoords[0][i] = TexCoords{u + uSpan * (xy[i][0] + 1.0f) * 0.5f, 0.5f};
            if (hasPrelit) {
                for (int k = 0; k < 4; ++k)
                    geometry->preLitColours[4 * i + k] = static_cast<std::uint8_t>(prelit >> (8 * k));
            }
        }
        const int tris[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
        for (int t = 0; t < 4; ++t) {
            SetTriangleVertices(geometry, &geometry->triangles[t], static_cast<std::uint16_t>(tris[t][0]),
                                static_cast<std::uint16_t>(tris[t][1]),
                                static_cast<std::uint16_t>(tris[t][2]));
            SetTriangleMaterial(geometry, &geometry->triangles[t], material);
        }
        ComputeMorphTargetBoundingSphere(&geometry->morphTargets[0],
                                         &geometry->morphTargets[0].boundingSphere);
        UnlockGeometry(geometry);
        Clump* clump = CreateClump();
        EngineFrame* frame = FrameCreate();
        SetClumpFrame(clump, frame);
        Atomic* atomic = CreateAtomic();
        SetAtomicGeometry(atomic, geometry, 0);
        SetAtomicFrame(atomic, frame);
        AddAtomicToClump(clump, atomic);
        EnableAtomicMaterialEffects(atomic);
        DestroyGeometry(geometry);
        AddClumpToSceneWorld(preview_->World(), clump);
        preview_->Adopt(clump);
        preview_->FrameView();
        ReleaseMaterial(material);
        quadFrame_ = frame;
        return material;  // the geometry keeps it
    }
    // A texture of `count` x 1 texels, bytes R, G, B, A from the low byte up.
    EngineTexture* Row(const std::vector<std::uint32_t>& texels) {
        const auto count = static_cast<std::int32_t>(texels.size());
        EngineImage* image = ImageCreate(count, 1, 32);
        ImageAllocatePixelBuffer(image);
        for (std::int32_t i = 0; i < count; ++i) {
            for (int c = 0; c < 4; ++c)
                image->pixels[4 * i + c] =
                    static_cast<std::uint8_t>(texels[static_cast<std::size_t>(i)] >> (8 * c));
        }
        EngineRaster* raster = RasterCreate(count, 1, 32, kRasterTypeTexture | kRasterFormat8888);
        RasterCopyFromImage(raster, image);
        ImageDestroy(image);
        EngineTexture* texture = TextureCreate(raster);
        textures_.push_back(texture);
        return texture;
    }
    // The quad's centre pixel, bytes R, G, B.
    std::array<int, 3> Centre() {
        EXPECT_TRUE(preview_->Draw());
        const std::uint32_t p = preview_->Pixels()[static_cast<std::size_t>(kSize / 2 * kSize + kSize / 2)];
        return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                static_cast<int>(p & 255)};
    }
    static void ExpectNear(const std::array<int, 3>& pixel, double r, double g, double b) {
        EXPECT_NEAR(pixel[0], Byte(r), 1);
        EXPECT_NEAR(pixel[1], Byte(g), 1);
        EXPECT_NEAR(pixel[2], Byte(b), 1);
    }
    D3D9CallLog& Log() { return GetD3D9DeviceControl(AcquireD3D9Device())->CallLog(); }
    std::size_t Draws() {
        return Log().Count(D3D9Call::kDrawIndexedPrimitive) + Log().Count(D3D9Call::kDrawPrimitive);
    }

    std::unique_ptr<ModelPreview> preview_;
    std::vector<EngineTexture*> textures_;  // the test's references, given back by Close
    EngineFrame* quadFrame_ = nullptr;
};

constexpr std::uint32_t kBase = 0xFF3060C0u;  // R 0xC0 G 0x60 B 0x30
constexpr std::uint32_t kDiffuse = 0xFFA0E0FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kEnv = 0xFF204080u;

TEST_F(MaterialEffectsRender, PlainPassAndTheKind5Transform) {
    Open(Caps{});
    // Coordinates u = 0.25: the first texel of a 2 x 1 texture (red, blue).
    Material* material = Quad(kDiffuse, true, false, 0.25f);
    SetMaterialTexture(material, Texel(kBase));
    const Rgba t = Of(kBase), d = Of(kDiffuse);
    ExpectNear(Centre(), t.r * d.r, t.g * d.g, t.b * d.b);
    EngineImage* image = ImageCreate(2, 1, 32);
    ImageAllocatePixelBuffer(image);
    const std::uint8_t texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    for (int i = 0; i < 8; ++i) image->pixels[i] = texels[i];
    EngineRaster* raster = RasterCreate(2, 1, 32, kRasterTypeTexture | kRasterFormat8888);
    RasterCopyFromImage(raster, image);
    ImageDestroy(image);
    EngineTexture* pair = TextureCreate(raster);
    textures_.push_back(pair);
    SetMaterialTexture(material, pair);
    ExpectNear(Centre(), d.r, 0, 0);
    // u' = u x 1 + 0.5 = 0.75: the second texel.
    EngineMatrix matrix{};
    matrix.right = {1, 0, 0};
    matrix.up = {0, 1, 0};
    matrix.position = {0.5f, 0, 0};
    SetMaterialEffectKind(material, kEffectUvTransform);
    SetMaterialUvTransforms(material, &matrix, nullptr);
    ExpectNear(Centre(), 0, 0, d.b);
    // An identity matrix leaves the coordinates alone.
    matrix.position = {0, 0, 0};
    ExpectNear(Centre(), d.r, 0, 0);
}

TEST_F(MaterialEffectsRender, EnvironmentMapAddsKTimesTheEnvironmentAndK0DrawsTheBase) {
    const Rgba t = Of(kBase), d = Of(kDiffuse), e = Of(kEnv);
    struct Case {
        Caps caps;
        float coefficient;
        double k;  // round(coefficient x 255) / 255
    };
    // k = 0.4 x 255 = 102; 0.001 x 255 rounds to 0.
    const Case cases[] = {{Caps{}, 0.4f, 102 / 255.0},
                          {Caps{1, false, false, false}, 0.4f, 102 / 255.0},
                          {Caps{2, false, true, false}, 1.0f, 1.0},
                          {Caps{}, 1.0f, 1.0},
                          {Caps{}, 0.001f, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.caps.stages << " stages, coefficient " << c.coefficient);
        Open(c.caps);
        Material* material = Quad(kDiffuse);
        SetMaterialTexture(material, Texel(kBase));
        SetMaterialEffectKind(material, kEffectEnvMap);
        SetMaterialEnvEffect(material, Texel(kEnv, false), nullptr, 0, c.coefficient);
        ExpectNear(Centre(), t.r * d.r + e.r * c.k, t.g * d.g + e.g * c.k, t.b * d.b + e.b * c.k);
    }
}

TEST_F(MaterialEffectsRender, EnvironmentWithAlphaThroughPixelShaders) {
    const Rgba t = Of(kBase), d = Of(kDiffuse);
    const std::uint32_t envAlpha = 0x80C08040u;
    const Rgba e = Of(envAlpha);
    const double k = 0.5;
    Open(Caps{3, true, true, true});
    Material* material = Quad(kDiffuse);
    SetMaterialTexture(material, Texel(kBase));
    SetMaterialEffectKind(material, kEffectEnvMap);
    SetMaterialEnvEffect(material, Texel(envAlpha), nullptr, 0, 0.5f);
    // colour T0 x D + T1 x T1.a x K
    ExpectNear(Centre(), t.r * d.r + e.r * e.a * k, t.g * d.g + e.g * e.a * k, t.b * d.b + e.b * e.a * k);
    // Without base: T0 x T0.a x K + D
    SetMaterialTexture(material, nullptr);
    ExpectNear(Centre(), e.r * e.a * k + d.r, e.g * e.a * k + d.g, e.b * e.a * k + d.b);
}

struct DualCase {
    std::int32_t s, d;
};
// The blends of the dual table.
constexpr DualCase kDuals[] = {{9, 1}, {1, 3}, {5, 6}, {9, 3}, {2, 2}, {1, 5}};

// The table's result for base b (white when absent), X and diffuse D. The
// doubling saturates where its stage runs: over base x X before the diffuse
// with a base on three stages, over X x D without a base.
Rgba DualResult(const DualCase& c, const Rgba& b, const Rgba& x, const Rgba& d, bool base = true) {
    auto each = [&](double bc, double xc, double dc) {
        if (c.s == 5) return (xc * x.a + bc * (1 - x.a)) * dc;
        if (c.s == 9 && c.d == 3)
            return base ? std::fmin(bc * xc * 2, 1.0) * dc : std::fmin(xc * dc * 2, 1.0);
        if (c.s == 2) return bc * dc + xc * dc;
        if (c.s == 1 && c.d == 5) return bc * x.a * dc;
        return bc * xc * dc;
    };
    return {each(b.r, x.r, d.r), each(b.g, x.g, d.g), each(b.b, x.b, d.b), 1};
}

TEST_F(MaterialEffectsRender, EveryDualCombinationGivesTheTableResult) {
    const std::uint32_t dual = 0x9060A0F0u;
    const Rgba x = Of(dual), d = Of(kDiffuse), white{1, 1, 1, 1};
    for (bool withBase : {true, false}) {
        for (const DualCase& c : kDuals) {
            SCOPED_TRACE(::testing::Message() << "(" << c.s << ", " << c.d << ") base " << withBase);
            Open(Caps{3, true, true, false});
            Material* material = Quad(kDiffuse);
            if (withBase) SetMaterialTexture(material, Texel(kBase));
            SetMaterialEffectKind(material, kEffectDual);
            SetMaterialDualTexture(material, Texel(dual));
            SetMaterialDualBlend(material, c.s, c.d);
            Rgba r = DualResult(c, withBase ? Of(kBase) : white, x, d, withBase);
            if (c.s == 5 && withBase) {
                // Its alpha is blended by X's alpha too (base alpha 1, D alpha 1), so the
                // result lies over the clear colour by that alpha.
                const double a = x.a * x.a + (1 - x.a);
                const Rgba clear = Of(0xFF403020u);
                r = {r.r * a + clear.r * (1 - a), r.g * a + clear.g * (1 - a), r.b * a + clear.b * (1 - a),
                     1};
            }
            ExpectNear(Centre(), r.r, r.g, r.b);
        }
    }
}

TEST_F(MaterialEffectsRender, StageCapabilitiesChangePassesNotPixels) {
    const std::uint32_t dual = 0x9060A0F0u;
    const Caps devices[] = {{1, false, false, false}, {2, false, false, false}, {2, true, true, false},
                            {3, true, true, false},   {3, false, true, true},   {3, true, true, true}};
    struct Scene {
        std::int32_t kind, s, d;
    };
    std::vector<Scene> scenes = {{kEffectEnvMap, 0, 0}};
    // (5, 6) with a base blends its alpha by X's on one pass and keeps the base
    // opaque on two, so a translucent X gives other pixels by design.
    for (const DualCase& c : kDuals) {
        if (c.s != 5) scenes.push_back({kEffectDual, c.s, c.d});
    }
    for (const Scene& scene : scenes) {
        std::vector<std::array<int, 3>> pixels;
        for (const Caps& caps : devices) {
            Open(caps);
            Material* material = Quad(kWhite);
            SetMaterialTexture(material, Texel(kBase));
            SetMaterialEffectKind(material, scene.kind);
            if (scene.kind == kEffectEnvMap) {
                SetMaterialEnvEffect(material, Texel(kEnv, false), nullptr, 0, 0.6f);
            } else {
                SetMaterialDualTexture(material, Texel(dual));
                SetMaterialDualBlend(material, scene.s, scene.d);
            }
            pixels.push_back(Centre());
        }
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            SCOPED_TRACE(::testing::Message()
                         << "kind " << scene.kind << " (" << scene.s << ", " << scene.d << ") device " << i);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixels[i][c], pixels[0][c], 1);
        }
    }
}

TEST_F(MaterialEffectsRender, FailedModulate2xValidationFallsBackToTwoPassesForTheRun) {
    const std::uint32_t dual = 0xFF6080A0u;
    Open(Caps{3, true, true, false});
    Material* material = Quad(kWhite);
    SetMaterialTexture(material, Texel(kBase));
    SetMaterialEffectKind(material, kEffectDual);
    SetMaterialDualTexture(material, Texel(dual));
    SetMaterialDualBlend(material, 9, 3);
    GetD3D9DeviceControl(AcquireD3D9Device())
        ->FailNextCalls(D3D9Call::kValidateDevice, D3DERR_UNSUPPORTEDCOLOROPERATION);
    Log().SetEnabled(true);
    Log().Clear();
    const Rgba r = DualResult(kDuals[3], Of(kBase), Of(dual), Of(kWhite));
    ExpectNear(Centre(), r.r, r.g, r.b);
    EXPECT_EQ(Draws(), 2u);
    EXPECT_EQ(Log().Count(D3D9Call::kValidateDevice), 1u);
    Log().Clear();
    ExpectNear(Centre(), r.r, r.g, r.b);
    EXPECT_EQ(Draws(), 2u) << "modulate-2X stays withdrawn";
    EXPECT_EQ(Log().Count(D3D9Call::kValidateDevice), 0u);
}

TEST_F(MaterialEffectsRender, UnlitGeometryWithoutPrelitColoursDrawsOpaqueBlack) {
    Open(Caps{});
    Material* material = Quad(0, false);
    SetMaterialTexture(material, Texel(kBase));
    SetMaterialEffectKind(material, kEffectEnvMap);
    SetMaterialEnvEffect(material, Texel(kEnv, false), nullptr, 0, 1.0f);
    ExpectNear(Centre(), 0, 0, 0);
}

TEST_F(MaterialEffectsRender, FogColourIsBlackDuringTheAdditivePassOnly) {
    Open(Caps{1, false, false, false});
    Material* material = Quad(kDiffuse);
    SetMaterialTexture(material, Texel(kBase));
    SetMaterialEffectKind(material, kEffectEnvMap);
    SetMaterialEnvEffect(material, Texel(kEnv, false), nullptr, 0, 0.5f);
    ApplyEngineRenderState(kRenderStateFogEnable, reinterpret_cast<void*>(std::uintptr_t{1}));
    ApplyEngineRenderState(kRenderStateFogColour, reinterpret_cast<void*>(std::uintptr_t{0xFF808080u}));
    Log().SetEnabled(true);
    Log().Clear();
    Centre();
    // The fog colour each draw saw, from the states sent before it.
    std::vector<DWORD> fogAtDraw;
    DWORD fog = 0xFF808080u;
    for (const D3D9CallRecord& record : Log().Records()) {
        if (record.call == D3D9Call::kSetRenderState && record.args[0] == D3DRS_FOGCOLOR)
            fog = record.args[1];
        if (record.call == D3D9Call::kDrawIndexedPrimitive || record.call == D3D9Call::kDrawPrimitive) {
            fogAtDraw.push_back(fog);
        }
    }
    ASSERT_EQ(fogAtDraw.size(), 2u);
    EXPECT_EQ(fogAtDraw[0], 0xFF808080u);
    EXPECT_EQ(fogAtDraw[1], 0u);
    // Restored for whatever draws next.
    DWORD wanted = 0;
    ASSERT_TRUE(GetCachedDeviceRenderState(D3DRS_FOGCOLOR, &wanted));
    EXPECT_EQ(wanted, 0xFF808080u);
}

TEST_F(MaterialEffectsRender, BumpMapWithAndWithoutPixelShadersGivesTheBumpFormula) {
    // One texel: both coordinate sets sample it, so D x (T x (1 - T.a) + T x T.a) = D x T.
    const Rgba t = Of(kBase), d = Of(kDiffuse);
    for (bool shaders : {false, true}) {
        SCOPED_TRACE(shaders ? "pixel shaders" : "two passes");
        Open(Caps{3, true, true, shaders});
        Material* material = Quad(kDiffuse);
        SetMaterialTexture(material, Texel(kBase));
        SetMaterialEffectKind(material, kEffectBumpMap);
        ASSERT_NE(SetMaterialBumpEffect(material, Texel(0xFF808080u), nullptr, 0.7f), nullptr);
        ExpectNear(Centre(), t.r * d.r, t.g * d.g, t.b * d.b);
        // With an environment: + E x E.a x K (through the program, or the additive pass).
        SetMaterialEffectKind(material, kEffectBumpEnvMap);
        SetMaterialBumpEffect(material, Texel(0xFF808080u), nullptr, 0.7f);
        SetMaterialEnvEffect(material, Texel(kEnv, false), nullptr, 0, 0.4f);
        const Rgba e = Of(kEnv);
        const double k = 102 / 255.0;
        ExpectNear(Centre(), t.r * d.r + e.r * k, t.g * d.g + e.g * k, t.b * d.b + e.b * k);
    }
}

TEST_F(MaterialEffectsRender, SampleModelsWithEffectsDrawOverThePlainCube) {
    std::vector<std::uint32_t> plain;
    for (const char* name : {"cube.mdl", "envcube.mdl", "dualcube.mdl", "bumpcube.mdl", "cubemapped.mdl"}) {
        SCOPED_TRACE(name);
        Open(Caps{2, true, true, false});
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(varnok::tools::ReadFile(test::SampleDataFolder() + "/Objects/" + name, bytes));
        std::string error;
        ASSERT_TRUE(preview_->Load(bytes, &error)) << error;
        preview_->FrameView();
        ASSERT_TRUE(preview_->Draw());
        const std::vector<std::uint32_t> pixels = preview_->Pixels();
        if (plain.empty()) {
            plain = pixels;
            continue;
        }
        // Adding an environment or doubling a texture never darkens; every face pixel is drawn.
        int brighter = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            if (plain[i] == ModelPreview::kClearColour) continue;
            EXPECT_NE(pixels[i], ModelPreview::kClearColour);
            if (std::string(name) == "bumpcube.mdl") continue;
            for (int c = 0; c < 24; c += 8) {
                EXPECT_GE(static_cast<int>((pixels[i] >> c) & 255) + 1,
                          static_cast<int>((plain[i] >> c) & 255));
                brighter += ((pixels[i] >> c) & 255) > ((plain[i] >> c) & 255) + 1 ? 1 : 0;
            }
        }
        if (std::string(name) != "bumpcube.mdl") {
            EXPECT_GT(brighter, 0);
        }
    }
}

TEST_F(MaterialEffectsRender, EnvironmentFrameTurnsTheSphereMapCoordinates) {
    // A 3 x 1 sphere map (red, green, blue). Camera-space normals facing the
    // camera land on u = 0.5, the green texel; a frame turned 45 degrees about
    // y moves them to u = 0.5 -+ 0.354, an outer texel.
    Open(Caps{1, false, false, false});
    Material* material = Quad(kWhite);
    EngineImage* image = ImageCreate(3, 1, 32);
    ImageAllocatePixelBuffer(image);
    const std::uint8_t texels[12] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    for (int i = 0; i < 12; ++i) image->pixels[i] = texels[i];
    EngineRaster* raster = RasterCreate(3, 1, 32, kRasterTypeTexture | kRasterFormat888);
    RasterCopyFromImage(raster, image);
    ImageDestroy(image);
    EngineTexture* env = TextureCreate(raster);
    textures_.push_back(env);
    SetMaterialTexture(material, Texel(0xFF000000u));  // black base: the pixel is the environment alone
    SetMaterialEffectKind(material, kEffectEnvMap);
    SetMaterialEnvEffect(material, env, nullptr, 0, 1.0f);
    ExpectNear(Centre(), 0, 1, 0);
    EngineFrame* frame = FrameCreate();
    const EngineVector yAxis{0, 1, 0};
    FrameRotate(frame, &yAxis, 45.0f, kCombineReplace);
    SetMaterialEnvEffect(material, env, frame, 0, 1.0f);
    const std::array<int, 3> turned = Centre();
    EXPECT_LE(turned[1], 1) << "no longer the middle texel";
    EXPECT_TRUE((turned[0] >= 254 && turned[2] <= 1) || (turned[2] >= 254 && turned[0] <= 1));
    SetMaterialEnvEffect(material, env, nullptr, 0, 1.0f);
    FrameDestroy(frame);
}

// A cube environment map of one texel a face: the quad's centre reflects
// the view ray straight back, (0, 0, -1) in camera space, which the texture
// matrix (the camera's world matrix, right row negated) takes to minus the
// camera's at-vector in the world. Its major axis names the face, worked out
// here from the camera's matrix; the pixel is that face's colour (black base,
// k = 1), in one pass and in two, and again with camera and quad turned.
TEST_F(MaterialEffectsRender, CubeEnvironmentMapReadsTheFaceTheReflectionPointsAt) {
    auto faceColour = [](std::uint32_t face) {  // bytes R, G, B, A from the low byte up
        return 0xFF000000u | 0x55u << 16 | (255u - 40u * face) << 8 | (20u + 40u * face);
    };
    for (const Caps& caps : {Caps{}, Caps{1, false, false, false}}) {
        SCOPED_TRACE(::testing::Message() << caps.stages << " stages");
        Open(caps);
        EngineRaster* raster = CreateCubeRasterD3D9(1, kRasterTypeTexture | kRasterFormat888);
        ASSERT_NE(raster, nullptr);
        EngineImage* image = ImageCreate(1, 1, 32);
        ImageAllocatePixelBuffer(image);
        for (std::uint32_t face = 0; face < 6; ++face) {
            for (int c = 0; c < 4; ++c)
                image->pixels[c] = static_cast<std::uint8_t>(faceColour(face) >> (8 * c));
            ASSERT_TRUE(D3D9RasterSetCubeFace(raster, face));
            ASSERT_NE(RasterCopyFromImage(raster, image), nullptr);
        }
        ImageDestroy(image);
        EngineTexture* cube = TextureCreate(raster);
        textures_.push_back(cube);
        Material* material = Quad(kWhite);
        SetMaterialTexture(material, Texel(0xFF000000u));
        SetMaterialEffectKind(material, kEffectEnvMap);
        SetMaterialEnvEffect(material, cube, nullptr, 0, 1.0f);
        EngineFrame* camera = preview_->Camera()->object.frame;
        const EngineVector yAxis{0, 1, 0};
        for (int turn = 0; turn < 2; ++turn) {
            if (turn == 1) {
                // Camera and quad turned together about the world's y axis: the quad still faces the camera.
                FrameRotate(camera, &yAxis, 90.0f, kCombinePostConcat);
                FrameRotate(quadFrame_, &yAxis, 90.0f, kCombinePostConcat);
            }
            const EngineMatrix* view = FrameGetWorldMatrix(camera);
            const float r[3] = {-view->at.x, -view->at.y, -view->at.z};
            int axis = 0;
            for (int a = 1; a < 3; ++a) axis = std::fabs(r[a]) > std::fabs(r[axis]) ? a : axis;
            const auto face = static_cast<std::uint32_t>(2 * axis + (r[axis] < 0 ? 1 : 0));
            SCOPED_TRACE(::testing::Message() << "face " << face);
            if (turn == 0) {
                EXPECT_EQ(face, 5u) << "the preview camera looks along +z";
            } else {
                EXPECT_LE(face, 1u) << "turned a quarter about y, it looks along x";
            }
            const Rgba e = Of(faceColour(face));
            ExpectNear(Centre(), e.r, e.g, e.b);
            if (turn == 0) {
                // An environment frame turns sphere maps only: the cube map reads the same face.
                EngineFrame* envFrame = FrameCreate();
                FrameRotate(envFrame, &yAxis, 90.0f, kCombineReplace);
                SetMaterialEnvEffect(material, cube, envFrame, 0, 1.0f);
                ExpectNear(Centre(), e.r, e.g, e.b);
                SetMaterialEnvEffect(material, cube, nullptr, 0, 1.0f);
                FrameDestroy(envFrame);
            }
        }
    }
}

// With pixel shaders the instanced quad carries tangents (its u runs along
// +x: T = (1, 0, 0)) and the bump pass shifts by them: uv1 = u + c (d . T).
// A far light on +x gives d = (1, 0, 0) and c = -0.7 / 4, so the centre's
// u = 0.375 (texel 1 of 4) reads its height at 0.2, between texels 0 and 1,
// both of height 0.8: D x (C x (1 - 0.8) + C x 0.8) = D x C. A tangent
// derived from the triangles points the same way but shifts the other way
// (u - c (d . T')), to 0.55 between heights 0.8 and 0.2, which would darken it.
TEST_F(MaterialEffectsRender, BumpMapShiftsByTheTangentTheVertexDeclarationCarries) {
    Open(Caps{3, true, true, true});
    Material* material = Quad(kDiffuse, true, false, 0.25f, 0.25f);
    SetMaterialTexture(material, Row({kBase, kBase, kBase, kBase}));
    SetMaterialEffectKind(material, kEffectBumpMap);
    EngineFrame* light = FrameCreate();
    const EngineVector far{1000, 0, 0};
    FrameTranslate(light, &far, kCombineReplace);
    EngineTexture* heights = Row({0xFFCCCCCCu, 0xFFCCCCCCu, 0xFF333333u, 0xFF333333u});
    ASSERT_NE(SetMaterialBumpEffect(material, heights, light, 0.7f), nullptr);
    const Rgba t = Of(kBase), d = Of(kDiffuse);
    ExpectNear(Centre(), t.r * d.r, t.g * d.g, t.b * d.b);
    SetMaterialBumpEffect(material, heights, nullptr, 0.7f);
    FrameDestroy(light);
}

}  // namespace
}  // namespace varnok::engine
