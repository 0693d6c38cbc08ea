/*
 * Moves the engine between uninitialised, initialised, opened and started. Init fills a static
 * instance block and registers plug-ins, open copies that block to the heap with room for the
 * module blocks behind it, and start constructs the plug-ins; stop, close and shutdown undo these
 * steps in reverse. g_instance switches between the two blocks, so a pointer to the instance must
 * not be kept across open or close. Device traffic goes through EngineDeviceRequest, which asks
 * the driver first and then tries its own defaults; the subsystem and video mode functions wrap
 * it.
 */
#include "engine3d/core/engine.h"

#include <cstring>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_modules.h"
#include "engine3d/core/null_driver.h"

namespace varnok::engine {

EnginePluginRegistry g_engineRegistry = MakePluginRegistry(sizeof(EngineInstance));

namespace {

// The instance before `EngineOpen` and after `EngineClose`: the fixed part only.
EngineInstance g_staticInstance{};
EngineInstance* g_instance = &g_staticInstance;
std::int32_t g_openCount = 0;
const EngineDriver* g_driver = nullptr;

const char kOnlySubsystemName[] = "Only rendering sub system";

const EngineDriver& Driver() {
    return g_driver ? *g_driver : *NullDriver();
}

void ListHeadInit(EngineListLink* head) {
    head->next = head->prev = head;
}

// Copies the fixed part and moves the dirty-frame list over to the new head.
void CopyFixedPart(EngineInstance* to, const EngineInstance* from) {
    // The copy takes the list head's raw pointers along. An empty head points to itself, so its
    // copy would still point into the source block and is linked anew. In a filled list the first
    // and last entries still name the old head and are redirected.
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), sizeof(EngineInstance));
    if (from->dirtyFrames.next == &from->dirtyFrames) {
        ListHeadInit(&to->dirtyFrames);
    } else {
        to->dirtyFrames.next->prev = &to->dirtyFrames;
        to->dirtyFrames.prev->next = &to->dirtyFrames;
    }
}

// With its offset at -1, a core module gets null from EngineModuleBlock until it is registered
// again.
void ForgetModuleOffsets() {
    for (const EngineModule& module : CoreModules()) {
        *module.offset = -1;
    }
}

std::int32_t RegisterCoreModules() {
    // A -1 from any module sets the sign bit, which the OR keeps, so one test for a negative
    // result covers them all: 200 | -1 is -1, while 200 | 264 stays positive. The combined value
    // is not an offset.
    std::int32_t combined = 0;
    for (const EngineModule& module : CoreModules()) {
        const std::int32_t offset = PluginRegistryAdd(&g_engineRegistry, module.blockSize, module.id,
                                                      module.open, module.close, nullptr);
        *module.offset = offset;
        combined |= offset;
    }
    return combined;
}

void CloseLayers() {
    PluginLayerClose();
    MemoryLayerClose();
    ForgetModuleOffsets();
}

// Back to the static block after a failed open or a close.
void ReturnToStaticBlock(EngineInstance* dynamic) {
    // g_instance is switched before the free, so it never points to freed memory. The status is
    // copied too: after a failed open it is still kEngineInitialised, so EngineOpen can be tried
    // again.
    CopyFixedPart(&g_staticInstance, dynamic);
    g_instance = &g_staticInstance;
    EngineFree(dynamic);
}

// True means the caller must give up: the status is not the wanted one and the error has been
// raised.
bool Refuse(std::int32_t wantedStatus) {
    if (g_instance->status == wantedStatus) {
        return false;
    }
    EngineRaiseError(kEngineCorePluginId, kErrWrongState);
    return true;
}

}  // namespace

std::int32_t StandardFunctionNotSupported(void*, void*, std::int32_t) {
    return 0;
}

std::int32_t CopyStandardFunctions(void* out, std::int32_t number, const EngineStandardFunctions* source) {
    if (!out || number <= 0) return 0;
    auto* table = static_cast<EngineStandardFunctions*>(out);
    // A count of 40 is cut to 29; a count of 10 writes slots 0 to 9 and leaves the others as they
    // were.
    const std::int32_t count = number < kStandardFunctionCount ? number : kStandardFunctionCount;
    for (std::int32_t i = 0; i < count; ++i) {
        table->function[i] = source ? source->function[i] : StandardFunctionNotSupported;
    }
    return 1;
}

EngineInstance* GetEngineInstance() {
    return g_instance;
}

const EngineIm3DDriverSupport* EngineDriverIm3DSupport() {
    const EngineDriver& driver = Driver();
    return driver.im3d ? driver.im3d() : nullptr;
}

void* EngineModuleBlock(std::int32_t offset) {
    // The static block ends with the fixed part, so any module offset would reach past its end.
    if (offset < 0 || g_instance == &g_staticInstance) {
        return nullptr;
    }
    return PluginData(g_instance, offset);
}

std::int32_t EngineGetOpenCount() {
    return g_openCount;
}

std::int32_t EngineSetDriver(const EngineDriver* driver) {
    // EngineInit and EngineOpen call these two functions without a null test of their own; im3d
    // may be null because EngineDriverIm3DSupport tests it.
    if (g_instance->status != kEngineUninitialised ||
        (driver && (!driver->deviceBlock || !driver->registerPlugins))) {
        return 0;
    }
    g_driver = driver;
    return 1;
}

std::int32_t EngineInit(const EngineMemoryFunctions* memory, std::uint32_t flags,
                        std::uint32_t resourceArenaSize) {
    if (g_instance->status != kEngineUninitialised) {
        return 0;
    }
    g_instance = &g_staticInstance;
    // Clears what an earlier run left behind. The list head must then be linked to itself, because
    // an empty list is not a null one.
    g_staticInstance = EngineInstance{};
    ListHeadInit(&g_staticInstance.dirtyFrames);

    const bool directEntries = (flags & kEngineFlagDirectEntries) != 0;
    if (directEntries) {
        g_staticInstance.freeListFunctions = {
            [](EngineFreeList* list, std::uint32_t hint) { return EngineMalloc(list->entrySize, hint); },
            [](EngineFreeList*, void* entry) { EngineFree(entry); },
        };
    } else {
        g_staticInstance.freeListFunctions = {FreeListEntryAlloc, FreeListEntryFree};
    }
    FreeListSetPreallocation(!directEntries);
    g_staticInstance.resourceArenaSize = resourceArenaSize;
    FillStringFunctions(&g_staticInstance.stringFunctions);

    // Each failure from here on closes just the layers already open. The status changes only at
    // the end, so a failed call leaves the engine uninitialised and can be repeated.
    if (!MemoryLayerOpen(memory)) {
        return 0;
    }
    if (!PluginLayerOpen()) {
        MemoryLayerClose();
        return 0;
    }
    if (RegisterCoreModules() < 0) {
        CloseLayers();
        return 0;
    }
    const std::int32_t driverResult = Driver().registerPlugins();
    if (!driverResult) {
        CloseLayers();
        return 0;
    }
    g_staticInstance.status = kEngineInitialised;
    return driverResult;
}

// Each block adds to the registry's size, which EngineOpen reads to allocate the instance; this is
// why registration has to come before opening.
std::int32_t EngineRegisterPlugin(std::int32_t dataSize, std::int32_t pluginId, PluginConstructor open,
                                  PluginDestructor close) {
    return PluginRegistryAdd(&g_engineRegistry, dataSize, pluginId, open, close, nullptr);
}

std::int32_t EngineOpen(void* deviceParameters) {
    if (!g_instance) {
        g_instance = &g_staticInstance;
    }
    if (Refuse(kEngineInitialised)) {
        return 0;
    }
    if (!deviceParameters) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return 0;
    }
    const EngineDevice* driverBlock = Driver().deviceBlock();
    if (!driverBlock || !driverBlock->request) {
        return 0;
    }
    // The registry's size covers the fixed part and the registered blocks; the part behind the
    // fixed one starts zeroed.
    const auto fullSize = static_cast<std::size_t>(g_engineRegistry.size);
    auto* instance = static_cast<EngineInstance*>(EngineMalloc(fullSize, kHintEngine));
    if (!instance) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, fullSize);
        return 0;
    }
    CopyFixedPart(instance, &g_staticInstance);
    std::memset(reinterpret_cast<unsigned char*>(instance) + sizeof(EngineInstance), 0,
                fullSize - sizeof(EngineInstance));
    // Made current before the device requests, so a driver that calls GetEngineInstance during
    // them gets the block being opened.
    g_instance = instance;

    // The driver's block is const, so the register request goes through a local copy. It receives
    // the instance's own device block as output, and the open request is then sent through that
    // block.
    EngineDevice template_ = *driverBlock;
    if (!EngineDeviceRequest(&template_, kDeviceRegister, &instance->device, &instance->memoryFunctions, 0) ||
        !EngineDeviceRequest(&instance->device, kDeviceOpen, nullptr, deviceParameters, 0)) {
        ReturnToStaticBlock(instance);
        return 0;
    }
    // Filled before the request, so that slots the driver leaves alone can still be called and
    // return 0.
    for (EngineStandardFunction& function : instance->standardFunctions.function) {
        function = StandardFunctionNotSupported;
    }
    EngineDeviceRequest(&instance->device, kDeviceStandardFunctions, &instance->standardFunctions, nullptr,
                        kStandardFunctionCount);
    ++g_openCount;
    instance->status = kEngineOpened;
    return 1;
}

std::int32_t EngineStart() {
    if (Refuse(kEngineOpened)) {
        return 0;
    }
    if (!EngineDeviceRequest(&g_instance->device, kDeviceStart, nullptr, nullptr, 0)) {
        return 0;
    }
    // Constructors run after kDeviceStart, so they find a started device. If construction fails,
    // the device is stopped again and the status stays kEngineOpened.
    if (!PluginRegistryConstructExtensions(&g_engineRegistry, g_instance)) {
        EngineDeviceRequest(&g_instance->device, kDeviceStop, nullptr, nullptr, 0);
        return 0;
    }
    EngineDeviceRequest(&g_instance->device, kDeviceFinishStart, nullptr, nullptr, 0);
    g_instance->status = kEngineStarted;
    return 1;
}

std::int32_t EngineStop() {
    if (Refuse(kEngineStarted)) {
        return 0;
    }
    // Mirrors EngineStart: the plug-ins are destructed before kDeviceStop, while the device is
    // still started.
    EngineDeviceRequest(&g_instance->device, kDevicePrepareStop, nullptr, nullptr, 0);
    PluginRegistryDestructExtensions(&g_engineRegistry, g_instance);
    const std::int32_t result = EngineDeviceRequest(&g_instance->device, kDeviceStop, nullptr, nullptr, 0);
    if (result) {
        g_instance->status = kEngineOpened;
    }
    return result;
}

std::int32_t EngineClose() {
    if (Refuse(kEngineOpened)) {
        return 0;
    }
    if (!EngineDeviceRequest(&g_instance->device, kDeviceClose, nullptr, nullptr, 0)) {
        return 0;
    }
    ReturnToStaticBlock(g_instance);
    --g_openCount;
    // The status copied back from the heap block is still kEngineOpened, so it is set here, after
    // the copy.
    g_staticInstance.status = kEngineInitialised;
    return 1;
}

std::int32_t EngineShutdown() {
    if (g_openCount != 0) {
        return 0;
    }
    CloseLayers();
    g_instance = &g_staticInstance;
    g_staticInstance.status = kEngineUninitialised;
    return 1;
}

std::int32_t EngineDeviceRequest(EngineDevice* device, std::int32_t request, void* out, void* in,
                                 std::int32_t number) {
    if (device && device->request) {
        // Zero means the driver declined, and the defaults below get their turn. A driver that
        // ignores the subsystem requests thus still yields a count of 1 and accepts index 0, while
        // index 1 ends in the error.
        if (const std::int32_t result = device->request(request, out, in, number)) {
            return result;
        }
    }
    switch (request) {
        case kDeviceSubsystemCount:
            if (out) {
                *static_cast<std::int32_t*>(out) = 1;
                return 1;
            }
            break;
        case kDeviceSubsystemInfo:
            if (out && number == 0) {
                auto* info = static_cast<EngineSubsystemInfo*>(out);
                StringCopyBounded(info->name, sizeof(info->name), kOnlySubsystemName);
                return 1;
            }
            break;
        case kDeviceCurrentSubsystem:
            if (out) {
                *static_cast<std::int32_t*>(out) = 0;
                return 1;
            }
            break;
        case kDeviceSetSubsystem:
            if (number == 0) {
                return 1;
            }
            break;
        // These two only notify the driver, so ignoring them must not raise an error during start
        // or stop.
        case kDeviceFinishStart:
        case kDevicePrepareStop:
            return 1;
        default:
            break;
    }
    EngineRaiseError(kEngineCorePluginId, kCoreErrDeviceRequest, request);
    return 0;
}

std::int32_t GetSubsystemCount() {
    std::int32_t count = 0;
    return EngineDeviceRequest(&g_instance->device, kDeviceSubsystemCount, &count, nullptr, 0) ? count : -1;
}

EngineSubsystemInfo* GetSubsystemInfo(EngineSubsystemInfo* out, std::int32_t index) {
    if (!out) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return nullptr;
    }
    return EngineDeviceRequest(&g_instance->device, kDeviceSubsystemInfo, out, nullptr, index) ? out
                                                                                               : nullptr;
}

std::int32_t SetSubsystem(std::int32_t index) {
    return EngineDeviceRequest(&g_instance->device, kDeviceSetSubsystem, nullptr, nullptr, index);
}

std::int32_t GetVideoModeCount() {
    std::int32_t count = 0;
    // Answering -1 keeps a declined request apart from a driver that reports 0 modes.
    return EngineDeviceRequest(&g_instance->device, kDeviceVideoModeCount, &count, nullptr, 0) ? count : -1;
}

VideoModeInfo* GetVideoModeInfo(VideoModeInfo* out, std::int32_t index) {
    if (!out) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return nullptr;
    }
    return EngineDeviceRequest(&g_instance->device, kDeviceVideoModeInfo, out, nullptr, index) ? out
                                                                                               : nullptr;
}

std::int32_t GetCurrentVideoMode() {
    std::int32_t index = 0;
    return EngineDeviceRequest(&g_instance->device, kDeviceCurrentVideoMode, &index, nullptr, 0) ? index : -1;
}

std::int32_t SetVideoMode(std::int32_t index) {
    return EngineDeviceRequest(&g_instance->device, kDeviceSetVideoMode, nullptr, nullptr, index);
}

}  // namespace varnok::engine
