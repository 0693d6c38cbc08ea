/*
 * Runs the device side of the Direct3D 9 driver against configurable adapters and windows that
 * record what is presented. Each test opens the engine on a window, starts it if a device is
 * needed, then drives it through device requests, scenes and presents. Registered clients and
 * application callbacks append to g_events, so the order of release, reset and restore can be
 * compared as a list of strings. That list and the other globals are shared by all tests here,
 * which is why the fixture clears them before each one and removes the hooks afterwards. Simulated
 * losses and failing calls come from the device control object.
 */
#include "engine3d/core/d3d9_device_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine3d/core/pixel_format.h"
#include "engine3d/core/raster.h"
#include "engine_test_support.h"
#include "platform/d3d9/d3d9.h"
#include "platform/window_null.h"
#include "platform/window_present_sink.h"

namespace varnok::engine {
namespace {

using platform::NullWindow;
using testing::CountingMemory;

// What the driver's clients and the application's callbacks saw, in order.
std::vector<std::string> g_events;
// While this is set, client 2 reports a failed restore; the other clients are not affected.
bool g_failRestore = false;
IDirect3DTexture9* g_appTexture = nullptr;  // the application's own default-pool texture

// These callbacks only record that they ran, for tests in which the application holds no device
// objects.
void RecordRelease() {
    g_events.push_back("app release");
}
void RecordRestore() {
    g_events.push_back("app restore");
}
// An application that keeps a default-pool texture gives it up on release.
void ReleaseAppTexture() {
    g_events.push_back("app release");
    if (g_appTexture) {
        g_appTexture->Release();
        g_appTexture = nullptr;
    }
}

// A device client is a table of plain function pointers that carry no context. The number is
// therefore a template argument: each N yields its own set of static functions, and N in the event
// text tells which client was called.
template <int N>
struct Client {
    static void Start() { g_events.push_back("start " + std::to_string(N)); }
    static void Stop() { g_events.push_back("stop " + std::to_string(N)); }
    static void Release() { g_events.push_back("release " + std::to_string(N)); }
    static bool Restore() {
        // The event is recorded before the result is decided, so a restore that fails still
        // appears in the list, while one that was skipped does not.
        g_events.push_back("restore " + std::to_string(N));
        return !(N == 2 && g_failRestore);
    }
    static void Presented() { g_events.push_back("presented " + std::to_string(N)); }
    static void Forget() { g_events.push_back("forget " + std::to_string(N)); }
};

// A cache that forgets before the driver unbinds, and two resource holders
// whose release and restore orders differ.
const D3D9DeviceClient kCache{kD3D9ReleaseStateCaches, kD3D9RestoreStateCaches, Client<1>::Start,
                              Client<1>::Stop,         Client<1>::Release,      Client<1>::Restore,
                              Client<1>::Presented,    Client<1>::Forget};
// Null entries stand for steps a client has no interest in. This one has no stop function and the
// raster client has no start function, so the expected lists have no "stop 2" and no "start 3".
const D3D9DeviceClient kBuffers{
    kD3D9ReleaseVertexBuffers, kD3D9RestoreVertexBuffers, Client<2>::Start, nullptr,
    Client<2>::Release,        Client<2>::Restore,        nullptr,          nullptr};
const D3D9DeviceClient kRasters{kD3D9ReleaseRasters, kD3D9RestoreRasters, nullptr, Client<3>::Stop,
                                Client<3>::Release,  Client<3>::Restore,  nullptr, nullptr};

// Without a back buffer the description stays zeroed, so a size check fails on 0 and no null
// surface is read.
D3DSURFACE_DESC BackBufferDesc() {
    D3DSURFACE_DESC desc{};
    if (IDirect3DSurface9* surface = GetD3D9BackBuffer()) {
        surface->GetDesc(&desc);
    }
    return desc;
}

// Owns the device window and leaves the engine closed after SetUp. A test picks Open, for work
// before the device exists, or OpenAndStart.
class D3D9DeviceSystem : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_failRestore = false;
        g_appTexture = nullptr;
        window_ = platform::CreateNullWindow("device", 640, 480);
        handle_ = window_->Handle();
    }

    void TearDown() override {
        // A test that stopped early may still hold the texture, so it is released while its device
        // exists. The engine is taken down before the clients and callbacks are removed. All three
        // clients are removed even though most tests register fewer, and the adapter configuration
        // goes back to the default for the next test.
        if (g_appTexture) {
            g_appTexture->Release();
            g_appTexture = nullptr;
        }
        testing::TearDownEngine();
        RemoveD3D9DeviceClient(&kCache);
        RemoveD3D9DeviceClient(&kBuffers);
        RemoveD3D9DeviceClient(&kRasters);
        SetDeviceReleaseCallback(nullptr);
        SetDeviceRestoreCallback(nullptr);
        SetD3D9RasterSwapChainFunction(nullptr);
        ResetD3D9AdapterConfig();
    }

    NullWindow& Window() { return *static_cast<NullWindow*>(window_.get()); }

    // The engine on the driver, opened on the window (not started).
    bool Open(const D3D9AdapterConfig& config = DefaultAdapterConfig()) {
        // The adapters must be configured before the driver looks at them. The allocation counts
        // are reset before EngineInit, so that a test can later check that everything allocated
        // from there on was given back. The chain stops at the first step that fails, which leaves
        // the engine in the state it had reached.
        SetD3D9AdapterConfig(config);
        CountingMemory::Reset();
        return EngineSetDriver(D3D9Driver()) && EngineInit(CountingMemory::Functions(), 0, 0x1000) &&
               EngineOpen(&handle_);
    }
    bool OpenAndStart(const D3D9AdapterConfig& config = DefaultAdapterConfig()) {
        return Open(config) && EngineStart();
    }

    // Calls the driver's request handler directly, past the engine's own functions and their state
    // checks.
    std::int32_t Request(std::int32_t request, void* out, std::int32_t number = 0) {
        return HandleD3D9DeviceRequest(request, out, nullptr, number);
    }

    std::unique_ptr<platform::Window> window_;
    void* handle_ = nullptr;
};

TEST_F(D3D9DeviceSystem, OpensOnTheFirstHalAdapterAndAnswersTheEngine) {
    D3D9AdapterConfig config;
    D3D9AdapterDesc noHal = DefaultAdapterDesc();
    noHal.hasHal = false;
    D3D9AdapterDesc hal = DefaultAdapterDesc();
    // Far longer than the engine's name field.
    hal.description.assign(300, 'x');
    hal.description += " and more";
    // The adapter without a HAL device comes first, so opening has to skip index 0 and settle on
    // 1, while the count still includes both.
    config.adapters = {noHal, hal};
    ASSERT_TRUE(Open(config));

    EXPECT_EQ(GetSubsystemCount(), 2);
    std::int32_t current = -1;
    ASSERT_TRUE(Request(kDeviceCurrentSubsystem, &current));
    EXPECT_EQ(current, 1);
    EngineSubsystemInfo info;
    // Filled with a non-zero pattern, so a name copied without its terminator would read on into
    // 0x55 bytes and fail the comparison.
    std::memset(&info, 0x55, sizeof(info));
    ASSERT_NE(GetSubsystemInfo(&info, 1), nullptr);
    // The description is cut to one character less than the capacity, which leaves room for the
    // terminator; the tail " and more" is lost.
    EXPECT_EQ(std::string(info.name), std::string(kSubsystemNameCapacity - 1, 'x'));
    // With two adapters the valid indices are 0 and 1, so 2 is the first one past the end, here
    // and for SetSubsystem below.
    EXPECT_EQ(GetSubsystemInfo(&info, 2), nullptr);
    EXPECT_TRUE(SetSubsystem(1));
    EXPECT_FALSE(SetSubsystem(2));

    ASSERT_TRUE(EngineStart());
    EXPECT_TRUE(D3D9DeviceStarted());
    EXPECT_TRUE(D3D9DeviceWindowed());
    EXPECT_EQ(GetEngineInstance()->standardFunctions.function[kStandardRasterShow], &RasterShowD3D9);
    // A slot the driver does not fill answers with the stub, so the table can be called without
    // testing for null.
    EXPECT_EQ(GetEngineInstance()->standardFunctions.function[0], StandardFunctionNotSupported);
    EXPECT_EQ(GetEngineInstance()->standardFunctions.function[kStandardRGBAToPixel], &RGBAToPixelD3D9);
    EXPECT_EQ(GetEngineInstance()->standardFunctions.function[kStandardPixelToRGBA], &PixelToRGBAD3D9);
    EXPECT_FALSE(Request(kDeviceSetSubsystem, nullptr, 1));  // the device lives on its adapter

    std::uint32_t memory = 0;
    EXPECT_TRUE(Request(kDeviceTextureMemory, &memory));
    EXPECT_GT(memory, 0u);
    std::uint32_t side = 0;
    EXPECT_TRUE(Request(kDeviceMaxTextureSize, &side));
    EXPECT_EQ(side, 2048u);
    std::uint16_t answer = 0;
    EXPECT_TRUE(Request(kD3D9DeviceRequest22, &answer));
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(Request(kDeviceFocus, nullptr, 0));  // windowed: nothing to hide
    EXPECT_TRUE(Window().IsVisible());
    EXPECT_FALSE(Request(9, &answer));
}

TEST_F(D3D9DeviceSystem, OpenFailsWithoutDirect3DOrAHalAdapter) {
    D3D9AdapterConfig none = DefaultAdapterConfig();
    none.available = false;
    D3D9AdapterConfig noHal = DefaultAdapterConfig();
    noHal.adapters[0].hasHal = false;
    // Both rows pass EngineSetDriver and EngineInit and fail in EngineOpen, which the unchanged
    // initialised status shows. The engine is torn down inside the loop so that the second row
    // starts afresh, and only after that must no allocation be left.
    for (const D3D9AdapterConfig& config : {none, noHal}) {
        EXPECT_FALSE(Open(config));
        EXPECT_EQ(GetEngineInstance()->status, kEngineInitialised);
        testing::TearDownEngine();
        EXPECT_TRUE(CountingMemory::live.empty());
    }
}

TEST_F(D3D9DeviceSystem, FloatingPointModeLastsFromFinishedStartToStop) {
#if defined(__SSE__)
    // The mode is the register less its six sticky exception flags, which
    // any floating-point work of the modules opening at start may raise.
    const auto mode = [] { return _mm_getcsr() & ~0x3Fu; };
    const unsigned before = mode();
    ASSERT_TRUE(OpenAndStart());
    // Bit 15 of the SSE control register makes results too small for a normal float become zero.
    // It has to be on while the engine runs and be taken back by the stop.
    EXPECT_NE(_mm_getcsr() & 0x8000u, 0u);  // flush-to-zero while started
    ASSERT_TRUE(EngineStop());
    EXPECT_EQ(mode(), before);
    // A stop without a finished start leaves the mode alone.
    ASSERT_TRUE(Request(kDeviceStart, nullptr));
    // The start request went to the driver alone, so the engine's start never finished and no mode
    // was saved; the stop must not write one back.
    ASSERT_TRUE(Request(kDeviceStop, nullptr));
    EXPECT_EQ(mode(), before);
#else
    GTEST_SKIP() << "no SSE control register on this target";
#endif
}

VideoModeInfo Mode(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t flags,
                   std::int32_t rate, std::int32_t format) {
    return {width, height, depth, flags, rate, format};
}

// Asks for the count first and then for each entry; an index that gives no information is left
// out, so a gap would show up as a shorter list.
std::vector<VideoModeInfo> ListModes() {
    std::vector<VideoModeInfo> modes;
    const std::int32_t count = GetVideoModeCount();
    for (std::int32_t i = 0; i < count; ++i) {
        VideoModeInfo info{};
        if (GetVideoModeInfo(&info, i)) {
            modes.push_back(info);
        }
    }
    return modes;
}

// The lengths are compared first, so memcmp reads the same number of bytes from both lists. Order
// matters: the same modes in another order are not equal.
bool SameModes(const std::vector<VideoModeInfo>& a, const std::vector<VideoModeInfo>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(VideoModeInfo)) == 0;
}

TEST_F(D3D9DeviceSystem, VideoModesListTheDesktopFirstAndMergeRefreshRates) {
    struct Case {
        const char* name;
        D3DDISPLAYMODE desktop;
        std::vector<VideoModeInfo> expected;
    };
    // Entries keep the place of their first appearance and take the highest rate seen. 640 x 480
    // R5G6B5 comes at 60, 85 and 75 Hz and is listed once at 85; 800 x 600 comes at 60 and 100 and
    // is listed at 100. The two 32-bit 640 x 480 modes differ in format and stay apart, and the
    // X1R5G5B5 mode gets no entry of its own.
    const std::vector<D3DDISPLAYMODE> modes = {
        {640, 480, 60, D3DFMT_R5G6B5},    {800, 600, 60, D3DFMT_X8R8G8B8},    {640, 480, 85, D3DFMT_R5G6B5},
        {640, 480, 75, D3DFMT_R5G6B5},    {800, 600, 100, D3DFMT_X8R8G8B8},   {640, 480, 60, D3DFMT_X8R8G8B8},
        {1024, 768, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_A2R10G10B10}, {640, 480, 70, D3DFMT_X1R5G5B5},
    };
    const Case cases[] = {
        {"desktop X8R8G8B8",
         {1024, 768, 60, D3DFMT_X8R8G8B8},
         {Mode(1024, 768, 32, 0, 60, 0x600), Mode(640, 480, 16, 1, 85, 0x200),
          Mode(800, 600, 32, 1, 100, 0x600), Mode(640, 480, 32, 1, 60, 0x600),
          Mode(1024, 768, 32, 1, 60, 0x600), Mode(640, 480, 32, 1, 60, 0x500)}},
        // A desktop outside the six format classes is not listed: the first
        // full-screen mode is mode 0, and later rates of it still merge into it.
        {"desktop R8G8B8",
         {1024, 768, 60, D3DFMT_R8G8B8},
         {Mode(640, 480, 16, 1, 85, 0x200), Mode(800, 600, 32, 1, 100, 0x600),
          Mode(640, 480, 32, 1, 60, 0x600), Mode(1024, 768, 32, 1, 60, 0x600),
          Mode(640, 480, 32, 1, 60, 0x500)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D9AdapterConfig config = DefaultAdapterConfig();
        config.adapters[0].desktopMode = c.desktop;
        config.adapters[0].modes = modes;
        ASSERT_TRUE(Open(config));
        const std::vector<VideoModeInfo> listed = ListModes();
        EXPECT_TRUE(SameModes(listed, c.expected)) << listed.size() << " modes";

        // The record is filled with a pattern to prove that a refused index, below zero or just
        // past the end, leaves the caller's memory as it was.
        VideoModeInfo untouched;
        std::memset(&untouched, 0x5A, sizeof(untouched));
        VideoModeInfo probe = untouched;
        EXPECT_EQ(GetVideoModeInfo(&probe, -1), nullptr);
        EXPECT_EQ(GetVideoModeInfo(&probe, static_cast<std::int32_t>(c.expected.size())), nullptr);
        EXPECT_EQ(std::memcmp(&probe, &untouched, sizeof(probe)), 0);

        EXPECT_EQ(GetCurrentVideoMode(), 0);
        // Index 2 is 800 x 600 in the first row and 640 x 480 in the second, because the first
        // list begins with the desktop and the second does not.
        ASSERT_TRUE(SetVideoMode(2));
        EXPECT_EQ(GetCurrentVideoMode(), 2);
        EXPECT_EQ(GetD3D9CurrentMode().Width, static_cast<UINT>(c.expected[2].width));
        EXPECT_FALSE(SetVideoMode(static_cast<std::int32_t>(c.expected.size())));
        testing::TearDownEngine();
        EXPECT_TRUE(CountingMemory::live.empty());  // the mode list went with the engine
    }
}

TEST_F(D3D9DeviceSystem, UseModeIsRefusedOnceTheDeviceExists) {
    ASSERT_TRUE(OpenAndStart());
    // The same call is accepted between open and start, as the mode list test shows. Once started,
    // it must fail and leave mode 0 selected.
    EXPECT_FALSE(SetVideoMode(1));
    EXPECT_EQ(GetCurrentVideoMode(), 0);
}

TEST_F(D3D9DeviceSystem, FormatsAndCreationFollowTheAdapter) {
    // The default values describe a capable adapter with hardware transform, and each row changes
    // only what it tests. The upper fields configure the adapter; those from backBuffer on are
    // expected results. Rows use designated initialisers, so their fields must follow the order of
    // declaration.
    struct Case {
        const char* name;
        D3DFORMAT desktop = D3DFMT_X8R8G8B8;
        std::vector<D3DFORMAT> depthFormats = {D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24X8, D3DFMT_D32,
                                               D3DFMT_D24S8};
        bool backBufferAlpha = true;  // the adapter takes an A8R8G8B8 back buffer
        DWORD devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        DWORD vendor = 0, device = 0;
        D3DFORMAT backBuffer = D3DFMT_UNKNOWN;
        D3DFORMAT depth = D3DFMT_UNKNOWN;
        bool stencil = false;
        std::uint32_t depthBits = 0;
        DWORD behaviour = 0;
        bool streamOffset = true;
    };
    const Case cases[] = {
        {.name = "X8 desktop takes A8 and D24S8",
         .backBuffer = D3DFMT_A8R8G8B8,
         .depth = D3DFMT_D24S8,
         .stencil = true,
         .depthBits = 32,
         .behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {.name = "no alpha back buffer",
         .depthFormats = {D3DFMT_D32},
         .backBufferAlpha = false,
         .backBuffer = D3DFMT_X8R8G8B8,
         .depth = D3DFMT_D32,
         .stencil = false,
         .depthBits = 32,
         .behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {.name = "no 32-bit depth falls back to D15S1",
         .depthFormats = {D3DFMT_D16, D3DFMT_D15S1},
         .devCaps = 0,
         .backBuffer = D3DFMT_A8R8G8B8,
         .depth = D3DFMT_D15S1,
         .stencil = true,
         .depthBits = 16,
         .behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {.name = "only D16 is taken unchecked",
         .depthFormats = {D3DFMT_D16},
         .devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE,
         .backBuffer = D3DFMT_A8R8G8B8,
         .depth = D3DFMT_D16,
         .stencil = false,
         .depthBits = 16,
         .behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE},
        {.name = "16-bit desktop",
         .desktop = D3DFMT_R5G6B5,
         .depthFormats = {D3DFMT_D24S8, D3DFMT_D16},
         .backBuffer = D3DFMT_R5G6B5,
         .depth = D3DFMT_D16,
         .stencil = false,
         .depthBits = 16,
         .behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {.name = "adapter without stream offsets",
         .depthFormats = {D3DFMT_D24X8},
         .vendor = 0x1002,
         .device = 0x5157,
         .backBuffer = D3DFMT_A8R8G8B8,
         .depth = D3DFMT_D24X8,
         .stencil = false,
         .depthBits = 32,
         .behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING,
         .streamOffset = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D9AdapterConfig config = DefaultAdapterConfig();
        D3D9AdapterDesc& adapter = config.adapters[0];
        adapter.desktopMode.Format = c.desktop;
        adapter.depthFormats = c.depthFormats;
        if (!c.backBufferAlpha) {
            // Takes away the alpha format, so the back buffer has to fall back to the desktop's
            // own X8R8G8B8.
            RemoveFormat(adapter.backBufferFormats, D3DFMT_A8R8G8B8);
        }
        adapter.caps.DevCaps = c.devCaps;
        adapter.vendorId = c.vendor;
        adapter.deviceId = c.device;
        ASSERT_TRUE(OpenAndStart(config));

        const D3DPRESENT_PARAMETERS* parameters = GetD3D9PresentParameters();
        EXPECT_EQ(parameters->BackBufferFormat, c.backBuffer);
        // With every depth format on offer the choice is D24S8, and where only 16-bit ones exist
        // D15S1 is preferred to D16, so a format with stencil wins in both cases. The 16-bit
        // desktop row takes D16 although the adapter also lists D24S8.
        EXPECT_EQ(parameters->AutoDepthStencilFormat, c.depth);
        EXPECT_EQ(parameters->SwapEffect, D3DSWAPEFFECT_COPY);
        EXPECT_EQ(parameters->PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
        EXPECT_EQ(D3D9StencilAvailable(), c.stencil);
        // The count includes the stencil or unused bits: D24S8 and D24X8 count as 32, D15S1 as 16.
        EXPECT_EQ(GetD3D9DepthBits(), c.depthBits);
        EXPECT_EQ(D3D9HasHardwareTransform(), (c.devCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0);
        // The capability set of the last row is the same as in the first; the vendor and device
        // numbers alone make the driver drop stream offsets.
        EXPECT_EQ((GetD3D9DeviceCaps()->DevCaps2 & D3DDEVCAPS2_STREAMOFFSET) != 0, c.streamOffset);

        D3DDEVICE_CREATION_PARAMETERS creation{};
        ASSERT_EQ(AcquireD3D9Device()->GetCreationParameters(&creation), D3D_OK);
        // Hardware transform selects hardware vertex processing, a pure device is added when the
        // adapter offers one too, and an adapter with neither gets software processing.
        EXPECT_EQ(creation.BehaviorFlags, c.behaviour);
        EXPECT_EQ(creation.hFocusWindow, handle_);
        // The windowed back buffer took the window's client size.
        EXPECT_EQ(BackBufferDesc().Width, 640u);
        EXPECT_EQ(BackBufferDesc().Height, 480u);
        EXPECT_EQ(GetD3D9CurrentMode().Width, 640u);
        testing::TearDownEngine();
    }
}

TEST_F(D3D9DeviceSystem, FullScreenModeCreatesAFlippingBackBufferOfTheModeSize) {
    ASSERT_TRUE(Open());
    const std::vector<VideoModeInfo> modes = ListModes();
    // The index depends on how the list was merged, so the mode is searched for by its properties:
    // full-screen flag, width 800, 16 bits. If none matches, -1 stops the test at the assertion
    // below.
    std::int32_t wanted = -1;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        if (modes[i].flags == 1 && modes[i].width == 800 && modes[i].depth == 16)
            wanted = static_cast<std::int32_t>(i);
    }
    ASSERT_GE(wanted, 0);
    ASSERT_TRUE(SetVideoMode(wanted));
    ASSERT_TRUE(EngineStart());
    const D3DPRESENT_PARAMETERS* parameters = GetD3D9PresentParameters();
    EXPECT_FALSE(D3D9DeviceWindowed());
    // Full screen flips, where the windowed device copies. The refresh rate, size and format must
    // all come from the chosen mode, not from the 640 x 480 window.
    EXPECT_EQ(parameters->SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(parameters->FullScreen_RefreshRateInHz, 75u);
    EXPECT_EQ(BackBufferDesc().Width, 800u);
    EXPECT_EQ(BackBufferDesc().Format, D3DFMT_R5G6B5);
    // Losing the focus hides a full-screen device's window, gaining it shows it again.
    EXPECT_TRUE(Request(kDeviceFocus, nullptr, 0));
    EXPECT_FALSE(Window().IsVisible());
    EXPECT_TRUE(Request(kDeviceFocus, nullptr, 1));
    EXPECT_TRUE(Window().IsVisible());
    // A full-screen device never takes a window's size.
    SyncBackBufferToWindow(1024, 768);
    EXPECT_EQ(BackBufferDesc().Width, 800u);
    EXPECT_EQ(GetD3D9CurrentMode().Width, 800u);
}

TEST_F(D3D9DeviceSystem, PresentReachesTheWindowAndRetraceSwitchesReset) {
    ASSERT_TRUE(OpenAndStart());
    // The client joins a device that is already running; the events from before the first present
    // are cleared below.
    ASSERT_TRUE(AddD3D9DeviceClient(&kCache));
    SetDeviceReleaseCallback(RecordRelease);
    SetDeviceRestoreCallback(RecordRestore);

    IDirect3DDevice9* device = AcquireD3D9Device();
    ASSERT_TRUE(BeginDeviceScene());
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0), D3D_OK);
    g_events.clear();
    // A null raster stands for the device's own back buffer, which goes to the device window. Both
    // corners are probed to show that the whole client area was copied.
    EXPECT_TRUE(RasterShowD3D9(nullptr, nullptr, 0));
    EXPECT_EQ(Window().PresentCount(), 1u);
    EXPECT_EQ(Window().PixelAt(0, 0), 0xFF336699u);
    EXPECT_EQ(Window().PixelAt(639, 479), 0xFF336699u);
    EXPECT_EQ(g_events, std::vector<std::string>({"presented 1"}));

    // Waiting for the retrace changes the interval, which needs a reset; so
    // does going back. Asking twice for the same costs nothing.
    g_events.clear();
    EXPECT_TRUE(RasterShowD3D9(nullptr, nullptr, 1));
    EXPECT_EQ(GetD3D9PresentParameters()->PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    EXPECT_TRUE(RasterShowD3D9(nullptr, nullptr, 1));
    EXPECT_TRUE(RasterShowD3D9(nullptr, nullptr, 0));
    EXPECT_EQ(GetD3D9PresentParameters()->PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    // A reset surrounds the application's callbacks with the clients' steps, and the present
    // follows only after everything is restored. The three shows give a full cycle, a lone
    // "presented 1" and a second full cycle; with the show above that makes four presents.
    const std::vector<std::string> cycle = {"release 1", "app release", "restore 1", "app restore",
                                            "presented 1"};
    std::vector<std::string> expected = cycle;
    expected.push_back("presented 1");
    expected.insert(expected.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(g_events, expected);
    EXPECT_EQ(Window().PresentCount(), 4u);
}

IDirect3DSwapChain9* g_rasterChain = nullptr;
// Gives the same swap chain for whatever raster is asked about, so a test needs no real raster.
// Null means that there is no chain.
IDirect3DSwapChain9* RasterChain(void*) {
    return g_rasterChain;
}

TEST_F(D3D9DeviceSystem, ARasterWithItsOwnSwapChainPresentsToItsWindow) {
    ASSERT_TRUE(OpenAndStart());
    auto view = platform::CreateNullWindow("view", 320, 256);
    platform::WindowPresentSink sink(view->Handle());
    IDirect3DSwapChain9* chain = nullptr;
    EXPECT_FALSE(CreateD3D9WindowSwapChain(handle_, &chain));  // the device window has its own
    ASSERT_TRUE(CreateD3D9WindowSwapChain(view->Handle(), &chain));
    IDirect3DSurface9* back = nullptr;
    // GetBackBuffer adds a reference, which is released after the fill; the chain itself is kept
    // until it has been shown.
    ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 320u);
    IDirect3DDevice9* device = AcquireD3D9Device();
    ASSERT_EQ(device->ColorFill(back, nullptr, 0xFFAA0000u), D3D_OK);
    back->Release();

    g_rasterChain = chain;
    SetD3D9RasterSwapChainFunction(RasterChain);
    // Only the address matters: it is a non-null raster to hand through to RasterChain, which
    // ignores it.
    int raster = 0;
    EXPECT_TRUE(RasterShowD3D9(&raster, nullptr, 0));
    auto& viewWindow = *static_cast<NullWindow*>(view.get());
    EXPECT_EQ(viewWindow.PresentCount(), 1u);
    EXPECT_EQ(viewWindow.PixelAt(319, 255), 0xFFAA0000u);
    EXPECT_EQ(Window().PresentCount(), 0u);
    // The test owns the chain it created and releases it while the device is still there. The
    // global is nulled so that no later lookup returns the released chain.
    chain->Release();
    g_rasterChain = nullptr;
}

TEST_F(D3D9DeviceSystem, LostDeviceWaitsThenResetsAndRestoresInOrder) {
    // Registered in the order 3, 1, 2 on purpose, so that none of the expected orders can come
    // from registration. Starts run in the order of the restore positions and stops in the order
    // of the release positions.
    ASSERT_TRUE(AddD3D9DeviceClient(&kRasters));
    ASSERT_TRUE(AddD3D9DeviceClient(&kCache));
    ASSERT_TRUE(AddD3D9DeviceClient(&kBuffers));
    ASSERT_TRUE(OpenAndStart());
    EXPECT_EQ(g_events, std::vector<std::string>({"start 2", "start 1"}));
    SetDeviceReleaseCallback(RecordRelease);
    SetDeviceRestoreCallback(RecordRestore);
    IDirect3DDevice9* device = AcquireD3D9Device();
    D3D9DeviceControl* control = GetD3D9DeviceControl(device);
    ASSERT_NE(control, nullptr);

    g_events.clear();
    // The device reports itself lost twice before it can be reset. Each BeginDeviceScene asks
    // once, so two calls fail without any event and the third one resets and opens the scene.
    control->LoseDevice(2);
    EXPECT_FALSE(BeginDeviceScene());  // lost: nothing is reset, nothing drawn
    EXPECT_FALSE(BeginDeviceScene());
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(BeginDeviceScene());  // can be reset now
    EXPECT_FALSE(control->IsLost());
    // Releases run 1, 2, 3 and restores 3, 2, 1, as the positions in the client tables demand. The
    // application comes last both times, so its restore callback finds the clients already back.
    EXPECT_EQ(g_events, std::vector<std::string>({"release 1", "release 2", "release 3", "app release",
                                                  "restore 3", "restore 2", "restore 1", "app restore"}));
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
    EXPECT_TRUE(RasterShowD3D9(nullptr, nullptr, 0));
    EXPECT_EQ(Window().PixelAt(5, 5), 0xFF00FF00u);

    // A present that finds the device lost resets it as soon as it can be.
    g_events.clear();
    control->LoseDevice(1);
    // Either the present or the scene opening may carry out the reset, so the loop allows both,
    // with a limit of five frames in case the device never returns. The single "app restore"
    // proves that it was reset once.
    for (int frame = 0; frame < 5 && control->IsLost(); ++frame) {
        RasterShowD3D9(nullptr, nullptr, 0);
        BeginDeviceScene();
    }
    EXPECT_FALSE(control->IsLost());
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "app restore"), 1);

    // A restore step that fails still calls the application back, and the
    // scene does not open on that frame.
    g_events.clear();
    g_failRestore = true;
    // Zero means that the device can be reset at the first attempt. Client 3 is restored, client 2
    // fails, client 1 is skipped, and the application is still called.
    control->LoseDevice(0);
    EXPECT_FALSE(BeginDeviceScene());
    EXPECT_EQ(g_events.back(), "app restore");
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "restore 1"), 0);  // after the failed one: skipped
    g_failRestore = false;
    // With the failure switched off, the next frame opens its scene again.
    EXPECT_TRUE(BeginDeviceScene());

    g_events.clear();
    ASSERT_TRUE(EngineStop());
    EXPECT_EQ(g_events, std::vector<std::string>({"stop 1", "stop 3"}));
}

TEST_F(D3D9DeviceSystem, ResetIsRefusedWhileADefaultPoolObjectLives) {
    ASSERT_TRUE(OpenAndStart());
    SetDeviceReleaseCallback(RecordRelease);
    SetDeviceRestoreCallback(RecordRestore);
    IDirect3DDevice9* device = AcquireD3D9Device();
    // Direct3D 9 refuses a reset while any default-pool object is alive, so this one texture is
    // enough to block it.
    ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &g_appTexture),
              D3D_OK);
    D3D9DeviceControl* control = GetD3D9DeviceControl(device);
    control->LoseDevice(0);

    EXPECT_FALSE(BeginDeviceScene());
    EXPECT_EQ(g_events, std::vector<std::string>({"app release"}));  // no reset got through: no restore
    // The refused reset leaves the device lost, so a later scene opening can try again.
    EXPECT_TRUE(control->IsLost());

    // An application that gives its default-pool objects up on release lets the reset through.
    g_events.clear();
    // The only change is the callback, which now releases the texture. Since it runs before the
    // reset, the same call as above now succeeds.
    SetDeviceReleaseCallback(ReleaseAppTexture);
    EXPECT_TRUE(BeginDeviceScene());
    EXPECT_EQ(g_events, std::vector<std::string>({"app release", "app restore"}));
    EXPECT_EQ(g_appTexture, nullptr);
    EXPECT_FALSE(control->IsLost());
}

TEST_F(D3D9DeviceSystem, WindowedBackBufferFollowsTheClientSize) {
    ASSERT_TRUE(OpenAndStart());
    SetDeviceReleaseCallback(RecordRelease);
    SetDeviceRestoreCallback(RecordRestore);

    EXPECT_TRUE(SyncBackBufferToDeviceWindow());  // same size: nothing to do
    EXPECT_TRUE(g_events.empty());

    ASSERT_TRUE(Window().SetClientSize(800, 600));
    EXPECT_TRUE(SyncBackBufferToDeviceWindow());
    EXPECT_EQ(BackBufferDesc().Width, 800u);
    EXPECT_EQ(BackBufferDesc().Height, 600u);
    EXPECT_EQ(GetD3D9CurrentMode().Width, 800u);
    EXPECT_EQ(GetD3D9CurrentMode().Height, 600u);
    // One resize costs a single release and restore cycle; the current mode is updated along with
    // the back buffer.
    EXPECT_EQ(g_events, std::vector<std::string>({"app release", "app restore"}));

    // Frames fill the new client area.
    ASSERT_TRUE(BeginDeviceScene());
    AcquireD3D9Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    ASSERT_TRUE(RasterShowD3D9(nullptr, nullptr, 0));
    EXPECT_EQ(Window().PixelAt(799, 599), 0xFF0000FFu);

    // Minimised or empty: no reset is tried.
    g_events.clear();
    Window().Minimise();
    EXPECT_FALSE(SyncBackBufferToDeviceWindow());
    Window().Restore();
    // The window is restored first, so that this refusal comes from the zero width and not from
    // the minimised state.
    ASSERT_TRUE(Window().SetClientSize(0, 300));
    EXPECT_FALSE(SyncBackBufferToDeviceWindow());
    EXPECT_TRUE(g_events.empty());

    // A size the device cannot take: the old back buffer stays and the
    // window (maximised) is put back to the client size that matches it.
    Window().Maximise();
    ASSERT_TRUE(Window().SetClientSize(1024, 768));
    // Only the next reset fails, so the reset for 1024 x 768 is refused and a further one at the
    // old 800 x 600 can succeed. The call therefore reports true, with the former size in use.
    GetD3D9DeviceControl(AcquireD3D9Device())->FailNextCalls(D3D9Call::kReset, D3DERR_OUTOFVIDEOMEMORY, 1);
    EXPECT_TRUE(SyncBackBufferToDeviceWindow());
    EXPECT_EQ(BackBufferDesc().Width, 800u);
    EXPECT_FALSE(Window().IsMaximised());
    EXPECT_EQ(Window().GetClientSize().width, 800);
    EXPECT_EQ(Window().GetClientSize().height, 600);
    // The list was still empty before this step, so the failed attempt and the recovery together
    // released and restored only once.
    EXPECT_EQ(g_events, std::vector<std::string>({"app release", "app restore"}));
}

TEST_F(D3D9DeviceSystem, AcquiringTheDeviceMakesClientsForgetTheirBindings) {
    ASSERT_TRUE(AddD3D9DeviceClient(&kCache));
    // A client is registered, but without a device there are no bindings to forget, so it must not
    // be called.
    EXPECT_EQ(AcquireD3D9Device(), nullptr);  // no device before start
    EXPECT_TRUE(g_events.empty());
    ASSERT_TRUE(OpenAndStart());
    // Starting has recorded "start 1"; it is dropped so that the list shows only what acquiring
    // the device does.
    g_events.clear();
    EXPECT_NE(AcquireD3D9Device(), nullptr);
    EXPECT_EQ(g_events, std::vector<std::string>({"forget 1"}));
}

}  // namespace
}  // namespace varnok::engine
