#pragma once
// The engine instance, its modules and its lifecycle.
//
// All global state of the 3D engine lives in one `EngineInstance`, reached
// through `GetEngineInstance()`. The record has a fixed part (device block,
// standard functions, string, memory and free-list functions, status)
// followed by the data blocks of the engine's modules. Every module is an
// engine-level plug-in of `g_engineRegistry`: registered with a block size,
// an id and an open and a close callback, it receives the offset of its block
// and is opened by `EngineStart` and closed by `EngineStop`.
//
// Lifecycle:  EngineInit -> (EngineRegisterPlugin ...) -> EngineOpen(params)
//             -> EngineStart -> ... -> EngineStop -> EngineClose -> EngineShutdown
// Before `EngineOpen` and after `EngineClose` the instance is a static block
// holding only the fixed part; module blocks exist only while open.
//
// The device behind the engine is a driver (`EngineDriver`); its request
// handler answers the numbered device requests below.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "engine3d/core/engine_memory.h"
#include "engine3d/core/plugin_registry.h"

namespace varnok::engine {

struct Im2DVertex;

// (request, out, in, number) -> non-zero on success.
using DeviceRequestHandler = std::int32_t (*)(std::int32_t request, void* out, void* in, std::int32_t number);
using DeviceSetRenderState = std::int32_t (*)(std::int32_t state, void* value);
using DeviceGetRenderState = std::int32_t (*)(std::int32_t state, void* outValue);
using Im2DLineFunction = std::int32_t (*)(Im2DVertex* vertices, std::int32_t vertexCount, std::int32_t a,
                                          std::int32_t b);
using Im2DTriangleFunction = std::int32_t (*)(Im2DVertex* vertices, std::int32_t vertexCount, std::int32_t a,
                                              std::int32_t b, std::int32_t c);
using Im2DPrimitiveFunction = std::int32_t (*)(std::int32_t primitiveType, Im2DVertex* vertices,
                                               std::int32_t count);
using Im2DIndexedPrimitiveFunction = std::int32_t (*)(std::int32_t primitiveType, Im2DVertex* vertices,
                                                      std::int32_t vertexCount, std::uint16_t* indices,
                                                      std::int32_t indexCount);
// The immediate-mode 3D slots stay null: immediate-mode 3D has its own path.
using DeviceUnusedSlot = void (*)();

// The 14-slot device block.
struct EngineDevice {
    float gamma;                               // 0
    DeviceRequestHandler request;              // 1
    float zBufferNear;                         // 2
    float zBufferFar;                          // 3
    DeviceSetRenderState setRenderState;       // 4
    DeviceGetRenderState getRenderState;       // 5
    Im2DLineFunction im2DLine;                 // 6
    Im2DTriangleFunction im2DTriangle;         // 7
    Im2DPrimitiveFunction im2DPrimitive;       // 8
    Im2DIndexedPrimitiveFunction im2DIndexed;  // 9
    DeviceUnusedSlot im3DLine;                 // 10
    DeviceUnusedSlot im3DTriangle;             // 11
    DeviceUnusedSlot im3DPrimitive;            // 12
    DeviceUnusedSlot im3DIndexed;              // 13
};

// The standard functions a driver fills through request 11. Their arguments
// depend on the slot: (target, source or parameters, a number) -> success.
using EngineStandardFunction = std::int32_t (*)(void* target, void* source, std::int32_t number);
inline constexpr std::int32_t kStandardFunctionCount = 29;
struct EngineStandardFunctions {
    EngineStandardFunction function[kStandardFunctionCount];
};
// The function every unfilled standard slot holds: it does nothing and returns 0.
std::int32_t StandardFunctionNotSupported(void* target, void* source, std::int32_t number);
// A driver's answer to the standard-functions request: copies the first
// `number` slots (at most the table's size) of `source` into the table at
// `out`, or StandardFunctionNotSupported into each when `source` is null.
// 0 for a null table or a count below 1, else 1.
std::int32_t CopyStandardFunctions(void* out, std::int32_t number, const EngineStandardFunctions* source);

// A circular list head (the dirty-frame list).
struct EngineListLink {
    EngineListLink* next;
    EngineListLink* prev;
};

// The 17 string functions, filled by `EngineInit`.
struct EngineStringFunctions {
    int (*print)(char* buffer, const char* format, ...);                           // 0
    int (*printList)(char* buffer, const char* format, va_list args);              // 1
    char* (*copy)(char* destination, const char* source);                          // 2
    char* (*copyCounted)(char* destination, const char* source, std::size_t n);    // 3
    char* (*append)(char* destination, const char* source);                        // 4
    char* (*appendCounted)(char* destination, const char* source, std::size_t n);  // 5
    char* (*findLastChar)(const char* text, int c);                                // 6
    char* (*findChar)(const char* text, int c);                                    // 7
    const char* (*findText)(const char* text, const char* wanted);                 // 8
    int (*compare)(const char* a, const char* b);                                  // 9
    int (*compareCounted)(const char* a, const char* b, std::size_t n);            // 10
    int (*compareNoCase)(const char* a, const char* b);                            // 11
    std::size_t (*length)(const char* text);                                       // 12
    char* (*toUpper)(char* text);                                                  // 13
    char* (*toLower)(char* text);                                                  // 14
    char* (*tokenise)(char* text, const char* delimiters);                         // 15
    int (*scan)(const char* text, const char* format, ...);                        // 16
};

// The engine's own string functions of that table.
int StringCompareNoCase(const char* a, const char* b);
char* StringToUpper(char* text);
char* StringToLower(char* text);
char* StringFindChar(const char* text, int c);
char* StringFindLastChar(const char* text, int c);
// Fills the table with the C library's functions and the five above.
void FillStringFunctions(EngineStringFunctions* table);
// Copies `source` into `destination` of `capacity` bytes, truncating, and
// always terminates (capacity 0 writes nothing). Returns `destination`.
char* StringCopyBounded(char* destination, std::size_t capacity, const char* source);

enum EngineStatus : std::int32_t {
    kEngineUninitialised = 0,
    kEngineInitialised = 1,
    kEngineOpened = 2,
    kEngineStarted = 3,
};

// The fixed part of the engine instance. Module blocks follow it.
struct EngineInstance {
    void* currentCamera;
    void* currentWorld;
    std::uint16_t renderCounter;
    std::uint16_t lightPassCounter;
    EngineDevice device;
    EngineStandardFunctions standardFunctions;
    EngineListLink dirtyFrames;
    EngineStringFunctions stringFunctions;
    EngineMemoryFunctions memoryFunctions;
    EngineFreeListFunctions freeListFunctions;
    std::int32_t status;
    std::uint32_t resourceArenaSize;
};

// The one accessor of the engine instance: the static block before
// `EngineOpen` and after `EngineClose`, the full instance in between.
EngineInstance* GetEngineInstance();
// A module's block inside the open instance (null when not open or offset < 0).
void* EngineModuleBlock(std::int32_t offset);

// The engine registry: its base size is the fixed part's size.
extern EnginePluginRegistry g_engineRegistry;

// A module of the engine: block size, id, open and close callbacks, and the
// global that receives its block offset at registration.
struct EngineModule {
    std::int32_t id;
    std::int32_t blockSize;
    PluginConstructor open;
    PluginDestructor close;
    std::int32_t* offset;
};

struct EnginePipelineNodeDefinition;
// What a driver gives immediate-mode 3D: the node that draws a batch and the
// device resources it needs while the immediate-mode module is open.
struct EngineIm3DDriverSupport {
    EnginePipelineNodeDefinition* submitNode;
    std::int32_t (*open)();  // success
    void (*close)();
};

// A device driver: its device block template (slot 1 answers every request),
// the registration of its own plug-ins, run at the end of `EngineInit`, and
// its immediate-mode 3D support (null, or answering null: immediate-mode 3D
// keeps its batches but has nothing to draw them with).
struct EngineDriver {
    const EngineDevice* (*deviceBlock)();
    std::int32_t (*registerPlugins)();
    const EngineIm3DDriverSupport* (*im3d)() = nullptr;
};
// The current driver's immediate-mode 3D support, or null.
const EngineIm3DDriverSupport* EngineDriverIm3DSupport();
// Chooses the driver the next `EngineInit` and `EngineOpen` use; null (the
// default) chooses the null driver. Only while uninitialised; returns success.
std::int32_t EngineSetDriver(const EngineDriver* driver);

// Engine flags of `EngineInit`.
inline constexpr std::uint32_t kEngineFlagDirectEntries = 1;  // free lists allocate each entry directly

// Initialises the engine: memory layer (the C library's allocator when
// `memory` is null), plug-in layer, the core modules, the driver's plug-ins.
// Fails (0, nothing changed) unless uninitialised.
std::int32_t EngineInit(const EngineMemoryFunctions* memory, std::uint32_t flags,
                        std::uint32_t resourceArenaSize);
// Adds an engine-level plug-in; the offset of its block, or -1. Only between
// `EngineInit` and `EngineOpen`.
std::int32_t EngineRegisterPlugin(std::int32_t dataSize, std::int32_t pluginId, PluginConstructor open,
                                  PluginDestructor close);
// Allocates the full instance and opens the device with `deviceParameters`
// (passed to the driver unchanged; must not be null).
std::int32_t EngineOpen(void* deviceParameters);
std::int32_t EngineStart();
std::int32_t EngineStop();
std::int32_t EngineClose();
// Fails (0, nothing changed) while an engine is open.
std::int32_t EngineShutdown();
std::int32_t EngineGetOpenCount();

// Device request numbers.
enum DeviceRequest : std::int32_t {
    kDeviceOpen = 0,
    kDeviceClose = 1,
    kDeviceStart = 2,
    kDeviceStop = 3,
    kDeviceRegister = 4,
    kDeviceVideoModeCount = 5,
    kDeviceVideoModeInfo = 6,
    kDeviceSetVideoMode = 7,
    kDeviceFocus = 8,
    kDeviceCurrentVideoMode = 10,
    kDeviceStandardFunctions = 11,
    kDeviceTextureMemory = 12,
    kDeviceSubsystemCount = 13,
    kDeviceSubsystemInfo = 14,
    kDeviceCurrentSubsystem = 15,
    kDeviceSetSubsystem = 16,
    kDeviceFinishStart = 17,
    kDevicePrepareStop = 18,
    kDeviceMaxTextureSize = 19,
};

// What request 6 answers.
struct VideoModeInfo {
    std::int32_t width;
    std::int32_t height;
    std::int32_t depth;
    std::int32_t flags;
    std::int32_t refreshRate;
    std::int32_t format;
};

// What request 14 answers: the subsystem's name, always terminated (a longer
// name is cut to fit).
inline constexpr std::size_t kSubsystemNameCapacity = 80;
struct EngineSubsystemInfo {
    char name[kSubsystemNameCapacity];
};

// Sends a request through the device block's handler. Requests 13-18 that the
// driver declines get defaults (one subsystem "Only rendering sub system",
// number 0); other declined requests record error 24 and answer 0.
std::int32_t EngineDeviceRequest(EngineDevice* device, std::int32_t request, void* out, void* in,
                                 std::int32_t number);

std::int32_t GetSubsystemCount();
EngineSubsystemInfo* GetSubsystemInfo(EngineSubsystemInfo* out, std::int32_t index);
std::int32_t SetSubsystem(std::int32_t index);
std::int32_t GetVideoModeCount();  // -1 when the driver declines
VideoModeInfo* GetVideoModeInfo(VideoModeInfo* out, std::int32_t index);
std::int32_t GetCurrentVideoMode();  // -1 when the driver declines
std::int32_t SetVideoMode(std::int32_t index);

}  // namespace varnok::engine
