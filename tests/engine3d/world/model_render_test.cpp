// The sample models drawn through the software device: read from the files
// the model tool wrote into the sample data set, placed in a world with an
// ambient and a directional light, rendered clump by clump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/matrix.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/model_preview.h"
#include "engine3d/world/scene_world.h"
#include "engine3d/world/world_object_access.h"
#include "engine3d/world/world_plugin.h"
#include "platform/d3d9/d3d9_control.h"
#include "platform/window_null.h"
#include "tests/support/sample_data.h"
#include "tools/tool_file_io.h"

namespace varnok::engine {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Rgb {
    int r, g, b;
    int Sum() const { return r + g + b; }
};

Rgb At(const std::vector<std::uint32_t>& pixels, int x, int y) {
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
    return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
               static_cast<int>(p & 0xFF)};
}

bool IsClear(const std::vector<std::uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] ==
           ModelPreview::kClearColour;
}

std::vector<std::uint8_t> SampleModel(const char* name) {
    std::vector<std::uint8_t> bytes;
    varnok::tools::ReadFile(test::SampleDataFolder() + "/Objects/" + name, bytes);
    return bytes;
}

class ModelRender : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(preview_.Open(kWidth, kHeight, &error)) << error;
    }
    void Load(const char* name) {
        const std::vector<std::uint8_t> bytes = SampleModel(name);
        ASSERT_FALSE(bytes.empty()) << "no sample model " << name;
        std::string error;
        ASSERT_TRUE(preview_.Load(bytes, &error)) << error;
    }
    std::vector<std::uint32_t> Frame() {
        EXPECT_TRUE(preview_.Draw());
        return preview_.Pixels();
    }
    ModelPreview preview_;
};

// The sample cube (side 2, turned 45 degrees about y) is framed by its
// bounding sphere (radius sqrt(3) x 1.001 = 1.7338): the camera stands
// 1.7338 / 0.3 + 1.7338 = 7.513 in front of it. The two visible face centres
// lie at x = +-0.7071, 0.7071 nearer, so they project to 160 +- 160 x
// (0.7071 / 6.806) / 0.5 = 160 +- 33 on row 120.
constexpr int kLeftFaceX = 127;
constexpr int kRightFaceX = 193;
constexpr int kRow = 120;

TEST_F(ModelRender, SampleCubeLitFaceTextureCentreAndClearColour) {
    Load("cube.mdl");
    const std::vector<std::uint32_t> pixels = Frame();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
    // Each face centre shows the texture's red centre.
    for (int x : {kLeftFaceX, kRightFaceX}) {
        const Rgb c = At(pixels, x, kRow);
        EXPECT_GT(c.r, 100) << x;
        EXPECT_LT(c.g, 20) << x;
        EXPECT_LT(c.b, 20) << x;
    }
    // The directional light comes from the viewer's upper left and falls on
    // the right-hand face more squarely than on the left-hand one.
    EXPECT_GT(At(pixels, kRightFaceX, kRow).r, At(pixels, kLeftFaceX, kRow).r + 30);
    // The white border of each face, 20 pixels out from its centre.
    EXPECT_GT(At(pixels, kRightFaceX + 20, kRow).Sum(), At(pixels, kLeftFaceX - 20, kRow).Sum() + 90);
    // The clear colour around the cube.
    for (int x : {2, 60, 260, 317}) EXPECT_TRUE(IsClear(pixels, x, kRow)) << x;
    EXPECT_TRUE(IsClear(pixels, 160, 5));
    EXPECT_TRUE(IsClear(pixels, 160, 235));
}

TEST_F(ModelRender, AnAtomicWithoutTheRenderFlagDrawsNothing) {
    Load("cube.mdl");
    ForEachClumpAtomic(
        preview_.Clumps()[0],
        [](Atomic* a, void*) {
            a->object.flags &= static_cast<std::uint8_t>(~kAtomicRender);
            return a;
        },
        nullptr);
    const std::vector<std::uint32_t> pixels = Frame();
    ASSERT_FALSE(pixels.empty());
    std::size_t drawn = 0;
    for (std::uint32_t p : pixels) drawn += p != ModelPreview::kClearColour ? 1 : 0;
    EXPECT_EQ(drawn, 0u);
}

// The clone is moved 2 along +x through its own frame, the camera staying
// where the source framed it. The camera looks along +z with y up, so world
// +x runs towards the picture's LEFT edge (the view is mirrored against a
// camera looking along -z). The moved face centres lie at x = 2 -+ 0.7071,
// 6.806 in front of the camera: 160 - 160 x (2.7071 / 6.806) / 0.5 = 33 and
// 160 - 160 x (1.2929 / 6.806) / 0.5 = 99 on row 120.
constexpr int kMovedFarFaceX = 33;
constexpr int kMovedNearFaceX = 99;

TEST_F(ModelRender, AMovedCloneShowsAtItsFrame) {
    Load("cube.mdl");
    Clump* source = preview_.Clumps()[0];
    Clump* clone = CloneClump(source);
    ASSERT_NE(clone, nullptr);
    preview_.Adopt(clone);
    // The clone joins its source's world; take the source out so only the
    // clone draws.
    ASSERT_EQ(GetClumpSceneWorld(clone), preview_.World());
    ASSERT_NE(RemoveClumpFromSceneWorld(preview_.World(), source), nullptr);
    const EngineVector move{2.0f, 0.0f, 0.0f};
    ASSERT_NE(FrameTranslate(GetClumpFrame(clone), &move, kCombinePostConcat), nullptr);
    const std::vector<std::uint32_t> pixels = Frame();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
    // The texture's red centre on each face at its moved place.
    for (int x : {kMovedFarFaceX, kMovedNearFaceX}) {
        const Rgb c = At(pixels, x, kRow);
        EXPECT_GT(c.r, 100) << x;
        EXPECT_LT(c.g, 20) << x;
        EXPECT_LT(c.b, 20) << x;
    }
    // Where the unmoved cube's right-hand face was, and everything right of
    // it, is clear now; so is the picture's centre row above and below.
    for (int x : {kRightFaceX, 230, 317}) EXPECT_TRUE(IsClear(pixels, x, kRow)) << x;
    EXPECT_TRUE(IsClear(pixels, 66, 5));
    EXPECT_TRUE(IsClear(pixels, 66, 235));
}

// Start-up with the world plug-in fails as a whole: a refused open leaves the
// engine shut down (the next start works), and a second start while one
// engine runs fails without touching it.
TEST(WorldEngineStart, AFailedStartLeavesTheEngineShutDownAndARunningOneAlone) {
    auto window = platform::CreateNullWindow("start", 64, 64);
    void* handle = window->Handle();
    EXPECT_FALSE(StartWorldEngine(nullptr, 0x10000));  // no device parameters: the open is refused
    EXPECT_EQ(EngineGetOpenCount(), 0);
    ASSERT_TRUE(StartWorldEngine(&handle, 0x10000));
    EXPECT_FALSE(StartWorldEngine(&handle, 0x10000));
    EXPECT_EQ(GetEngineInstance()->status, kEngineStarted);
    const EngineBoundingBox box{{1, 1, 1}, {-1, -1, -1}};
    SceneWorld* world = CreateSceneWorld(&box);
    EXPECT_NE(world, nullptr);  // the world plug-in is attached
    DestroySceneWorld(world);
    EngineStop();
    EngineClose();
    EngineShutdown();
    EngineSetDriver(nullptr);
    EngineError discard{};
    ErrorGet(&discard);
}

DeviceCallback g_before = nullptr;
std::vector<std::string> g_events;
Geometry* g_watched = nullptr;

void EarlierRestore() {
    g_events.push_back(g_watched && g_watched->lockFlags == kGeometryLockAll ? "earlier after"
                                                                             : "earlier first");
}

TEST(ModelRenderDeviceLoss, RestoreRunsTheEarlierCallbackFirstAndTheNextFrameIsTheSame) {
    g_events.clear();
    g_watched = nullptr;
    g_before = GetDeviceRestoreCallback();
    SetDeviceRestoreCallback(EarlierRestore);
    {
        ModelPreview preview;
        std::string error;
        ASSERT_TRUE(preview.Open(kWidth, kHeight, &error)) << error;
        const std::vector<std::uint8_t> bytes = SampleModel("morphquad.mdl");
        ASSERT_TRUE(preview.Load(bytes, &error)) << error;
        Atomic* atomic = nullptr;
        ForEachClumpAtomic(
            preview.Clumps()[0],
            [](Atomic* a, void* d) {
                *static_cast<Atomic**>(d) = a;
                return a;
            },
            &atomic);
        ASSERT_NE(atomic, nullptr);
        // Halfway between the square and the tall square.
        SetAtomicMorphTargets(atomic, 0, 1, 1.0f, 0.5f);
        preview.FrameView();
        ASSERT_TRUE(preview.Draw());
        const std::vector<std::uint32_t> before = preview.Pixels();
        // A blended geometry's vertices live in a buffer a reset loses.
        g_watched = atomic->geometry;
        ASSERT_TRUE(IsGeometryTracked(g_watched));
        EXPECT_NE(g_watched->lockFlags, kGeometryLockAll);
        D3D9DeviceControl* control = GetD3D9DeviceControl(AcquireD3D9Device());
        ASSERT_NE(control, nullptr);
        control->LoseDevice(1);
        for (int frame = 0; frame < 5 && control->IsLost(); ++frame) BeginDeviceScene();
        EXPECT_FALSE(control->IsLost());
        EXPECT_EQ(g_events, std::vector<std::string>{"earlier first"});
        EXPECT_EQ(g_watched->lockFlags, kGeometryLockAll);
        ASSERT_TRUE(preview.Draw());
        EXPECT_EQ(preview.Pixels(), before);
        g_watched = nullptr;
    }
    SetDeviceRestoreCallback(g_before);
}

}  // namespace
}  // namespace varnok::engine
