/*
 * Drives the engine through init, open, start, stop, close and shutdown, and checks its status,
 * memory and callback order at each step. Recording plugin callbacks append to a shared log,
 * CountingMemory tracks outstanding blocks, and ScriptedDriver can refuse a chosen request, so
 * that failures at different depths can be checked for complete rollback. The engine is one
 * instance per process, so the fixture resets the log before each test and tears the engine down
 * after it. The last test checks the string helpers without an engine.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_modules.h"
#include "engine3d/core/null_driver.h"
#include "engine3d/core/resource_arena.h"
#include "engine_test_support.h"

namespace varnok::engine {
namespace {

using testing::CountingMemory;
using testing::EngineSession;
using testing::g_testWindow;
using testing::TakeError;

// Global because the plugin callbacks receive only an instance, an offset and a size, with no
// place for a test's own pointer.
std::vector<std::string> g_events;
// The plugin number whose open callback fails. The plugins here use 1 to 3, so 0 lets each of them
// open.
std::int32_t g_failOpenOf = 0;

// The number is a template parameter because the callback signature cannot carry it, which makes
// each instantiation a separate function. The open is logged before the failure check, so a
// refused open still shows in the log. On success the whole block is filled with the number, which
// lets a test recognise the block later.
template <std::int32_t Id>
void* RecordOpen(void* instance, std::int32_t offset, std::int32_t size) {
    g_events.push_back("open " + std::to_string(Id));
    if (Id == g_failOpenOf) {
        return nullptr;
    }
    std::memset(PluginData(instance, offset), Id & 0xFF, static_cast<std::size_t>(size));
    return instance;
}

template <std::int32_t Id>
void* RecordClose(void* instance, std::int32_t, std::int32_t) {
    g_events.push_back("close " + std::to_string(Id));
    return instance;
}

// TearDown also runs when an ASSERT leaves a test early, so an engine left open or started cannot
// reach the next test.
class EngineLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_failOpenOf = 0;
    }
    void TearDown() override { testing::TearDownEngine(); }
};

TEST_F(EngineLifecycle, RunsManyTimesInOneProcessWithoutLeaks) {
    for (int round = 0; round < 5; ++round) {
        CountingMemory::Reset();
        ASSERT_EQ(GetEngineInstance()->status, kEngineUninitialised);
        // Rounds 1 and 3 pass kEngineFlagDirectEntries and rounds 0, 2 and 4 pass 0, so both
        // settings are followed by a fresh init in the same process.
        ASSERT_TRUE(
            EngineInit(CountingMemory::Functions(), round % 2 ? kEngineFlagDirectEntries : 0, 0x4000));
        EXPECT_EQ(GetEngineInstance()->status, kEngineInitialised);
        const std::int32_t a = EngineRegisterPlugin(24, 0x8001, RecordOpen<1>, RecordClose<1>);
        const std::int32_t b = EngineRegisterPlugin(3, 0x8002, RecordOpen<2>, RecordClose<2>);
        // Registration returns an offset, not a pointer. It is at least the size of EngineInstance
        // because module blocks lie behind that structure in the same allocation.
        ASSERT_GE(a, static_cast<std::int32_t>(sizeof(EngineInstance)));
        EXPECT_EQ(b % alignof(void*), 0);

        ASSERT_TRUE(EngineOpen(&g_testWindow));
        EXPECT_EQ(GetEngineInstance()->status, kEngineOpened);
        EXPECT_EQ(EngineGetOpenCount(), 1);
        EXPECT_EQ(GetNullDeviceState().window, g_testWindow);
        ASSERT_TRUE(EngineStart());
        EXPECT_EQ(GetEngineInstance()->status, kEngineStarted);
        // RecordOpen filled the blocks with 1 and 2, so reading those values back shows that each
        // offset leads to the block its own open callback received.
        EXPECT_EQ(*static_cast<unsigned char*>(EngineModuleBlock(a)), 1);
        EXPECT_EQ(*static_cast<unsigned char*>(EngineModuleBlock(b)), 2);
        EXPECT_NE(ResourceArenaGetBlock(), nullptr);
        EXPECT_EQ(ColourModuleOpenCount(), 1);
        ASSERT_TRUE(EngineStop());
        EXPECT_EQ(ColourModuleOpenCount(), 0);
        ASSERT_TRUE(EngineClose());
        EXPECT_EQ(EngineGetOpenCount(), 0);
        ASSERT_TRUE(EngineShutdown());
        EXPECT_EQ(GetEngineInstance()->status, kEngineUninitialised);
        // Shutdown must have returned every block taken through the counting functions since the
        // reset at the top of the round.
        EXPECT_TRUE(CountingMemory::live.empty()) << "round " << round;
        // Closing runs in reverse order of opening, so a plugin can still use those opened before
        // it while it closes.
        EXPECT_EQ(g_events, (std::vector<std::string>{"open 1", "open 2", "close 2", "close 1"}));
        g_events.clear();
    }
}

TEST_F(EngineLifecycle, CoreModulesOpenInTableOrderAfterTheErrorModule) {
    std::vector<std::int32_t> ids;
    for (const EngineModule& module : CoreModules()) {
        ids.push_back(module.id);
    }
    // An ASSERT, because front and back below are undefined on an empty vector.
    ASSERT_GE(ids.size(), 4u);
    EXPECT_EQ(ids.front(), 0x40F);  // errors first, so every later open can record
    EXPECT_EQ(ids.back(), kResourceArenaModuleId);

    EngineSession session;
    ASSERT_TRUE(session.initialised());
    // Each block lies after the one before it, none overlapping.
    std::int32_t previousEnd = 0;
    for (const EngineModule& module : CoreModules()) {
        // Gaps are allowed, overlaps are not: a block at offset 400 with size 16 sets previousEnd
        // to 416, and the next block must start at 416 or later.
        EXPECT_GE(*module.offset, previousEnd) << module.id;
        previousEnd = *module.offset + module.blockSize;
    }
    // The registry's size is what must hold all blocks, so the last core block has to end within
    // it.
    EXPECT_LE(previousEnd, g_engineRegistry.size);
    EXPECT_EQ(*CoreModules().front().offset, static_cast<std::int32_t>(sizeof(EngineInstance)));
}

TEST_F(EngineLifecycle, RefusesCallsInTheWrongState) {
    // These refusals can only be seen in the return values, since no error is recorded before the
    // engine has started.
    EXPECT_FALSE(EngineOpen(&g_testWindow));  // not initialised
    EXPECT_FALSE(EngineStart());
    EXPECT_FALSE(EngineStop());
    EXPECT_FALSE(EngineClose());

    // A null memory table is accepted here, unlike a table with a function left out, which makes
    // init fail.
    ASSERT_TRUE(EngineInit(nullptr, 0, 0));
    EXPECT_FALSE(EngineInit(nullptr, 0, 0));
    EXPECT_FALSE(EngineSetDriver(nullptr));
    EXPECT_FALSE(EngineOpen(nullptr));
    EXPECT_EQ(GetEngineInstance()->status, kEngineInitialised);
    EXPECT_FALSE(EngineStart());

    ASSERT_TRUE(EngineOpen(&g_testWindow));
    EXPECT_FALSE(EngineShutdown());  // open: keeps everything
    EXPECT_EQ(EngineGetOpenCount(), 1);
    EXPECT_EQ(GetEngineInstance()->status, kEngineOpened);
    EXPECT_FALSE(EngineStop());

    ASSERT_TRUE(EngineStart());
    EXPECT_FALSE(EngineStart());
    EXPECT_FALSE(EngineClose());
    EXPECT_FALSE(EngineOpen(&g_testWindow));
    EXPECT_EQ(TakeError().code, kErrWrongState);  // the error module is open now
    EXPECT_EQ(GetEngineInstance()->status, kEngineStarted);
    // The refused second start must not have opened the modules again, which would have raised
    // this count to 2.
    EXPECT_EQ(ColourModuleOpenCount(), 1);
}

TEST_F(EngineLifecycle, CloseShowsTheFixedPartAgainAndOpensAgain) {
    EngineSession session;
    ASSERT_TRUE(session.Start());
    // Kept only to compare addresses; the test does not read through it after the close.
    EngineInstance* dynamic = GetEngineInstance();
    ASSERT_TRUE(EngineStop());
    ASSERT_TRUE(EngineClose());
    EngineInstance* fixed = GetEngineInstance();
    // An opened engine lives in a different instance from the fixed one. After the close the fixed
    // one must be current again, with the initialised status and its default values.
    EXPECT_NE(fixed, dynamic);
    EXPECT_EQ(fixed->status, kEngineInitialised);
    EXPECT_EQ(fixed->device.request, HandleNullDeviceRequest);
    EXPECT_EQ(fixed->device.gamma, 1.0f);
    EXPECT_EQ(fixed->device.zBufferFar, 1.0f);
    EXPECT_EQ(fixed->memoryFunctions.allocate, CountingMemory::Functions()->allocate);
    // An empty ring points to its own head. A plain copy from the opened instance would leave this
    // pointer aimed at the other instance's head.
    EXPECT_EQ(fixed->dirtyFrames.next, &fixed->dirtyFrames);
    EXPECT_EQ(fixed->stringFunctions.compareNoCase, StringCompareNoCase);
    EXPECT_EQ(fixed->standardFunctions.function[0], StandardFunctionNotSupported);
    EXPECT_EQ(EngineModuleBlock(g_resourceArenaModuleOffset), nullptr);

    ASSERT_TRUE(EngineOpen(&g_testWindow));
    ASSERT_TRUE(EngineStart());
    EXPECT_NE(ResourceArenaGetBlock(), nullptr);
}

TEST_F(EngineLifecycle, FailingModuleOpenClosesTheOpenedOnesAndStopsTheDevice) {
    EngineSession session;
    ASSERT_TRUE(session.initialised());
    EngineRegisterPlugin(4, 0x8001, RecordOpen<1>, RecordClose<1>);
    EngineRegisterPlugin(4, 0x8002, RecordOpen<2>, RecordClose<2>);
    EngineRegisterPlugin(4, 0x8003, RecordOpen<3>, RecordClose<3>);
    g_failOpenOf = 3;
    ASSERT_TRUE(session.Open());
    EXPECT_FALSE(EngineStart());
    // Plugin 3 logs its open and then fails, so it gets no close call. The two that did open are
    // closed in reverse, 2 and then 1.
    EXPECT_EQ(g_events, (std::vector<std::string>{"open 1", "open 2", "open 3", "close 2", "close 1"}));
    EXPECT_EQ(GetEngineInstance()->status, kEngineOpened);
    EXPECT_FALSE(GetNullDeviceState().started);
    // The core modules are rolled back as well, not only the plugins.
    EXPECT_EQ(ColourModuleOpenCount(), 0);

    // A failed start leaves the engine opened, so the same session can start once the cause is
    // gone, without a new init or registration.
    g_failOpenOf = 0;
    g_events.clear();
    EXPECT_TRUE(EngineStart());
}

TEST_F(EngineLifecycle, NullDriverLeavesSubsystemsToTheEngineDefaults) {
    EngineSession session;
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(GetSubsystemCount(), 1);
    EngineSubsystemInfo info{};
    // Filled without a terminator, so the comparison holds only if the call writes both the name
    // and its ending zero.
    std::memset(info.name, 'x', sizeof(info.name));
    ASSERT_EQ(GetSubsystemInfo(&info, 0), &info);
    EXPECT_STREQ(info.name, "Only rendering sub system");
    std::int32_t current = -5;
    EXPECT_TRUE(
        EngineDeviceRequest(&GetEngineInstance()->device, kDeviceCurrentSubsystem, &current, nullptr, 0));
    EXPECT_EQ(current, 0);
    EXPECT_TRUE(SetSubsystem(0));
    // Besides checking the successful calls, this leaves the slot empty, so the error fetched at
    // the end must come from the refusals below.
    EXPECT_EQ(TakeError().code, kErrNone);

    struct Refusal {
        const char* what;
        bool failed;
    };
    VideoModeInfo mode{};
    // The calls run while this table is built, and a braced list is evaluated from left to right.
    // The loop afterwards only reports the results.
    const Refusal refusals[] = {
        {"subsystem 1 info", GetSubsystemInfo(&info, 1) == nullptr},
        {"select subsystem 1", SetSubsystem(1) == 0},
        {"video mode count", GetVideoModeCount() == -1},
        {"current video mode", GetCurrentVideoMode() == -1},
        {"video mode 0", GetVideoModeInfo(&mode, 0) == nullptr},
        {"select video mode 0", SetVideoMode(0) == 0},
        {"texture memory",
         EngineDeviceRequest(&GetEngineInstance()->device, kDeviceTextureMemory, &current, nullptr, 0) == 0},
    };
    for (const Refusal& r : refusals) {
        EXPECT_TRUE(r.failed) << r.what;
    }
    // Seven calls were refused but one error is kept, the first recorded. It keeps the core plugin
    // id because the code belongs to that plugin.
    const EngineError error = TakeError();
    EXPECT_EQ(error.pluginId, kEngineCorePluginId);
    EXPECT_EQ(error.code, kCoreErrDeviceRequest);
}

TEST_F(EngineLifecycle, NullDriverFillsTheDeviceBlockAndStandardFunctions) {
    EngineSession session;
    ASSERT_TRUE(session.Open());
    const EngineDevice& device = GetEngineInstance()->device;
    EXPECT_EQ(device.gamma, 1.0f);
    EXPECT_EQ(device.zBufferNear, 0.0f);
    EXPECT_EQ(device.zBufferFar, 1.0f);
    EXPECT_EQ(device.request, HandleNullDeviceRequest);
    EXPECT_EQ(device.setRenderState, nullptr);
    // The device must hold the address of the opened instance's memory table, not that of the
    // fixed part.
    EXPECT_EQ(GetNullDeviceState().memory, &GetEngineInstance()->memoryFunctions);
    // Every slot must hold a callable function that returns 0, so a caller need not test for null
    // first.
    for (EngineStandardFunction f : GetEngineInstance()->standardFunctions.function) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f(nullptr, nullptr, 0), 0);
    }
    EXPECT_FALSE(HandleNullDeviceRequest(kDeviceFocus, nullptr, nullptr, 1));  // no device before start
    ASSERT_TRUE(EngineStart());
    EXPECT_TRUE(HandleNullDeviceRequest(kDeviceFocus, nullptr, nullptr, 1));
}

// A driver whose answers a test can choose.
struct ScriptedDriver {
    // Selects what fails: a request number refuses that request, -2 makes RegisterPlugins fail,
    // and -1 is used for no failure. The static members outlive a test, so each test sets what it
    // depends on.
    static inline std::int32_t failRequest = -1;
    static inline std::vector<std::int32_t> requests;
    // A borrowed pointer: the string must stay alive as long as a subsystem info request can
    // arrive.
    static inline const char* adapterName = "";

    // Logs each request before deciding on it, so a refused one appears in the list too. Requests
    // it does not answer itself go on to the null driver's handler.
    static std::int32_t Handle(std::int32_t request, void* out, void* in, std::int32_t number) {
        requests.push_back(request);
        if (request == failRequest) {
            return 0;
        }
        // Copies this driver's own block, whose request member is Handle, so later requests made
        // through the device come back here and are logged.
        if (request == kDeviceRegister) {
            *static_cast<EngineDevice*>(out) = *Block();
            return 1;
        }
        if (request == kDeviceSubsystemInfo) {
            auto* info = static_cast<EngineSubsystemInfo*>(out);
            StringCopyBounded(info->name, sizeof(info->name), adapterName);
            return 1;
        }
        return HandleNullDeviceRequest(request, out, in, number);
    }
    static const EngineDevice* Block() {
        static EngineDevice block{};
        // Refreshed from the null driver's block on each call, with only the request function
        // replaced. The storage is static, so the returned pointer stays valid.
        block = *NullDeviceBlock();
        block.request = Handle;
        return &block;
    }
    static std::int32_t RegisterPlugins() { return failRequest == -2 ? 0 : 1; }
    static const EngineDriver* Driver() {
        static const EngineDriver driver{Block, RegisterPlugins};
        return &driver;
    }
};

TEST_F(EngineLifecycle, DeviceOpenFailureLeavesTheEngineInitialised) {
    ScriptedDriver::failRequest = kDeviceOpen;
    ScriptedDriver::requests.clear();
    ASSERT_TRUE(EngineSetDriver(ScriptedDriver::Driver()));
    CountingMemory::Reset();
    ASSERT_TRUE(EngineInit(CountingMemory::Functions(), 0, 0x1000));
    // Taken after init, which may hold blocks of its own. A failed open must bring the count back
    // to this number, not to zero.
    const std::size_t liveBefore = CountingMemory::live.size();
    EngineInstance* fixed = GetEngineInstance();
    EXPECT_FALSE(EngineOpen(&g_testWindow));
    EXPECT_EQ(GetEngineInstance(), fixed);
    EXPECT_EQ(fixed->status, kEngineInitialised);
    EXPECT_EQ(EngineGetOpenCount(), 0);
    EXPECT_EQ(CountingMemory::live.size(), liveBefore);
    // The list ends with the refused open: a device that never opened gets no close request.
    EXPECT_EQ(ScriptedDriver::requests, (std::vector<std::int32_t>{kDeviceRegister, kDeviceOpen}));

    ScriptedDriver::failRequest = -1;
    ScriptedDriver::requests.clear();
    ASSERT_TRUE(EngineOpen(&g_testWindow));
    ASSERT_TRUE(EngineStart());
    ASSERT_TRUE(EngineStop());
    ASSERT_TRUE(EngineClose());
    // The complete order for one cycle. Standard functions are requested during the open,
    // finish-start follows start, and prepare-stop comes before stop.
    EXPECT_EQ(ScriptedDriver::requests,
              (std::vector<std::int32_t>{kDeviceRegister, kDeviceOpen, kDeviceStandardFunctions, kDeviceStart,
                                         kDeviceFinishStart, kDevicePrepareStop, kDeviceStop, kDeviceClose}));
}

TEST_F(EngineLifecycle, InitAndOpenFailuresLeaveTheEngineAsItWas) {
    EngineSession session;
    ASSERT_TRUE(session.initialised());
    // With 0 the open cannot get its memory; -1 switches the failure off again, which must happen
    // before later calls allocate.
    CountingMemory::failAfter = 0;
    EXPECT_FALSE(EngineOpen(&g_testWindow));
    CountingMemory::failAfter = -1;
    EXPECT_EQ(GetEngineInstance()->status, kEngineInitialised);
    testing::TearDownEngine();

    EngineMemoryFunctions partial = *CountingMemory::Functions();
    // One missing function is enough for init to refuse the whole table and stay uninitialised.
    partial.resize = nullptr;
    EXPECT_FALSE(EngineInit(&partial, 0, 0));
    EXPECT_EQ(GetEngineInstance()->status, kEngineUninitialised);

    // Makes RegisterPlugins return 0, so init fails after the driver was accepted.
    ScriptedDriver::failRequest = -2;
    ASSERT_TRUE(EngineSetDriver(ScriptedDriver::Driver()));
    EXPECT_FALSE(EngineInit(nullptr, 0, 0));
    EXPECT_EQ(GetEngineInstance()->status, kEngineUninitialised);
    // The size must be back to the bare EngineInstance, or space registered during the failed init
    // would still be counted in the next one.
    EXPECT_EQ(g_engineRegistry.size, static_cast<std::int32_t>(sizeof(EngineInstance)));
    ScriptedDriver::failRequest = -1;
}

TEST_F(EngineLifecycle, LongAdapterNamesAreCutToTheRecord) {
    const std::string longName(3 * kSubsystemNameCapacity, 'A');
    ScriptedDriver::adapterName = longName.c_str();
    ScriptedDriver::failRequest = -1;
    ASSERT_TRUE(EngineSetDriver(ScriptedDriver::Driver()));
    EngineSession session;
    ASSERT_TRUE(session.Open());
    // The guard bytes directly follow the record, so a name copied past its end would overwrite
    // the first 'g'.
    struct Guarded {
        EngineSubsystemInfo info;
        char guard[16];
    } out;
    std::memset(&out, 'g', sizeof(out));
    ASSERT_EQ(GetSubsystemInfo(&out.info, 0), &out.info);
    // The name is three times the capacity. One place is needed for the ending zero, so capacity
    // minus one characters remain.
    EXPECT_EQ(std::strlen(out.info.name), kSubsystemNameCapacity - 1);
    EXPECT_EQ(out.guard[0], 'g');
    // longName is destroyed when this test ends, so the static pointer must not keep referring to
    // it.
    ScriptedDriver::adapterName = "";
}

TEST(EngineStrings, OwnFunctions) {
    struct Compare {
        const char* a;
        const char* b;
        int sign;
    };
    // A null on either side compares as equal. The bracket case fixes the folding direction: '['
    // is 91 and 'a' is 97, giving -1, while folding to upper case would compare 91 with 65 and
    // give 1.
    const Compare compares[] = {
        {"Grass", "gRASS", 0}, {"abc", "abd", -1}, {"abd", "ABC", 1}, {"ab", "abc", -1}, {"", "", 0},
        {nullptr, "x", 0},     {"x", nullptr, 0},  {"[", "a", -1},  // no folding outside A-Z
    };
    for (const Compare& c : compares) {
        // Only the sign matters, so any positive result becomes 1 and any negative one -1 before
        // the comparison.
        const int r = StringCompareNoCase(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
    }

    // An array rather than a literal pointer, because both conversions change the text in place.
    // Digits, spaces and underscores stay as they are.
    char text[] = "Mixed 9 Case_z";
    EXPECT_STREQ(StringToUpper(text), "MIXED 9 CASE_Z");
    EXPECT_STREQ(StringToLower(text), "mixed 9 case_z");
    EXPECT_EQ(StringToUpper(nullptr), nullptr);

    const char* path = "a\\b\\c.txt";
    EXPECT_EQ(StringFindChar(path, '\\'), path + 1);
    EXPECT_EQ(StringFindLastChar(path, '\\'), path + 3);
    // The two searches differ on the terminator: the forward one does not match it and returns
    // null, while the backward one finds it at index 9, just after the nine characters.
    EXPECT_EQ(StringFindChar(path, 0), nullptr);
    EXPECT_EQ(StringFindLastChar(path, 0), path + 9);
    EXPECT_EQ(StringFindLastChar(path, 'q'), nullptr);

    // The size includes the ending zero, so 4 leaves room for "abc" and 1 for no characters at
    // all. A null source gives an empty string.
    char small[4];
    EXPECT_STREQ(StringCopyBounded(small, sizeof(small), "abcdef"), "abc");
    EXPECT_STREQ(StringCopyBounded(small, sizeof(small), "ab"), "ab");
    EXPECT_STREQ(StringCopyBounded(small, 1, "abc"), "");
    EXPECT_STREQ(StringCopyBounded(small, sizeof(small), nullptr), "");
}

}  // namespace
}  // namespace varnok::engine
