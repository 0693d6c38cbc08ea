#pragma once
// Engine errors: one pending error per engine.
//
// Engine operations report failure by their return value (null, 0 or -1) and
// record the reason beside it. Only the first error since the last read is
// kept: later errors are dropped until somebody fetches the pending one with
// `ErrorGet`. The pending error lives in the error module's block of the
// started engine; errors raised while that module is not open are dropped.
//
// Raising an error:
//     EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, size);
// which is the short form of
//     EngineError e{kEngineCorePluginId, EnginePassThrough(kErrOutOfMemory, size)};
//     ErrorSet(&e);

#include <cstdint>

namespace varnok::engine {

struct EngineError {
    std::int32_t pluginId;
    std::int32_t code;
};

// Plug-in ids that raise errors.
inline constexpr std::int32_t kEngineCorePluginId = 1;     // the engine core itself
inline constexpr std::int32_t kWorldPluginId = 2;          // the world plug-in
inline constexpr std::int32_t kImageReaderPluginId = 413;  // the image-file readers

// The no-error state: plugin id 0 with this code.
inline constexpr std::int32_t kErrNone = static_cast<std::int32_t>(0x80000000u);

// Common codes (bit 31 set): they mean the same for every plug-in and are
// always stored with plugin id 0.
inline constexpr std::int32_t kErrWrongState = static_cast<std::int32_t>(0x80000001u);
inline constexpr std::int32_t kErrFileOpen = static_cast<std::int32_t>(0x80000002u);
inline constexpr std::int32_t kErrInvalidCombine = static_cast<std::int32_t>(0x80000003u);
inline constexpr std::int32_t kErrUnsupportedVersion = static_cast<std::int32_t>(0x80000004u);
inline constexpr std::int32_t kErrImageDepth = static_cast<std::int32_t>(0x80000008u);
inline constexpr std::int32_t kErrImageFormat = static_cast<std::int32_t>(0x80000009u);
inline constexpr std::int32_t kErrImageSizeMismatch = static_cast<std::int32_t>(0x8000000Au);
inline constexpr std::int32_t kErrConversion = static_cast<std::int32_t>(0x8000000Cu);
inline constexpr std::int32_t kErrRasterFormat = static_cast<std::int32_t>(0x8000000Du);
inline constexpr std::int32_t kErrRasterLock = static_cast<std::int32_t>(0x8000000Eu);
inline constexpr std::int32_t kErrRasterUnlock = static_cast<std::int32_t>(0x80000011u);
inline constexpr std::int32_t kErrOutOfMemory = static_cast<std::int32_t>(0x80000013u);
inline constexpr std::int32_t kErrInvalidArgument = static_cast<std::int32_t>(0x80000016u);
inline constexpr std::int32_t kErrPluginRegistration = static_cast<std::int32_t>(0x80000017u);
inline constexpr std::int32_t kErrPipelineNotOwn = static_cast<std::int32_t>(0x80000018u);
inline constexpr std::int32_t kErrRead = static_cast<std::int32_t>(0x8000001Au);
inline constexpr std::int32_t kErrWrite = static_cast<std::int32_t>(0x8000001Cu);
inline constexpr std::int32_t kErrNameTruncated = static_cast<std::int32_t>(0x8000001Eu);

// Codes of the engine core, raised with kEngineCorePluginId.
inline constexpr std::int32_t kCoreErrDriver = 2;
inline constexpr std::int32_t kCoreErrEndOfStream = 5;
inline constexpr std::int32_t kCoreErrArenaFull = 12;
inline constexpr std::int32_t kCoreErrStreamAccessMode = 13;
inline constexpr std::int32_t kCoreErrStreamType = 14;
inline constexpr std::int32_t kCoreErrTextureNotFound = 22;
inline constexpr std::int32_t kCoreErrDeviceRequest = 24;
inline constexpr std::int32_t kCoreErrZeroVector = 25;
inline constexpr std::int32_t kCoreErrPipelineUnreached = 28;
inline constexpr std::int32_t kCoreErrPipelineClusterMissing = 29;
inline constexpr std::int32_t kCoreErrPipelineClusterTwice = 30;
inline constexpr std::int32_t kCoreErrPipelineNullCluster = 31;
inline constexpr std::int32_t kCoreErrPipelineWorkingMemory = 32;
inline constexpr std::int32_t kCoreErrPipelineNodeNoInput = 34;
inline constexpr std::int32_t kCoreErrIm3DNoBatch = 35;
inline constexpr std::int32_t kCoreErrPipelineEntryNode = 36;
inline constexpr std::int32_t kCoreErrPrimitiveType = 37;
inline constexpr std::int32_t kCoreErrPipelineTooManyClusters = 40;
inline constexpr std::int32_t kCoreErrPipelineTooManyOutputs = 41;
inline constexpr std::int32_t kCoreErrPipelineTooManyNodes = 42;
inline constexpr std::int32_t kCoreErrIm3DTooManyVertices = 50;
inline constexpr std::int32_t kCoreErrPipelineNotEditing = 52;

// True for the common codes (bit 31 set).
constexpr bool IsCommonErrorCode(std::int32_t code) {
    return (static_cast<std::uint32_t>(code) & 0x80000000u) != 0;
}

// The one place every error code passes through with its message arguments
// (a text, a file name, a size ...). Returns the code unchanged.
template <typename... Args>
constexpr std::int32_t EnginePassThrough(std::int32_t code, const Args&...) {
    return code;
}

// Records `error` when no error is pending (a common code is stored with
// plugin id 0); otherwise does nothing. Returns `error`.
const EngineError* ErrorSet(const EngineError* error);

// Copies the pending error into `out` and resets it to the no-error state.
// Returns `out`. With nothing pending (or no engine started) `out` receives
// {0, kErrNone}.
EngineError* ErrorGet(EngineError* out);

// Builds {pluginId, EnginePassThrough(code, args...)} and records it.
template <typename... Args>
void EngineRaiseError(std::int32_t pluginId, std::int32_t code, const Args&... args) {
    const EngineError error{pluginId, EnginePassThrough(code, args...)};
    ErrorSet(&error);
}

// The error module (id 0x40F) as the engine registers it: its data block,
// open and close callbacks (plug-in constructor and destructor form).
inline constexpr std::int32_t kErrorModuleId = 0x40F;
struct ErrorModuleBlock {
    EngineError pending;
};
void* ErrorModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* ErrorModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Offset of the block in the engine instance, set at registration (-1 before).
extern std::int32_t g_errorModuleOffset;

}  // namespace varnok::engine
