/*
 * Keeps one pending error in the error module's block of the engine instance. ErrorSet stores an
 * error there, and ErrorGet hands it out and clears it. The open and close callbacks keep a count;
 * while it is 0, ErrorSet stores nothing and ErrorGet yields kNoError.
 */
#include "engine3d/core/engine_error.h"

#include "engine3d/core/engine.h"

namespace varnok::engine {

std::int32_t g_errorModuleOffset = -1;

namespace {

std::int32_t g_errorModuleOpenCount = 0;

constexpr EngineError kNoError{0, kErrNone};

// The pending error, or null while the error module is not open.
EngineError* PendingError() {
    if (g_errorModuleOpenCount <= 0) {
        return nullptr;
    }
    auto* block = static_cast<ErrorModuleBlock*>(EngineModuleBlock(g_errorModuleOffset));
    return block ? &block->pending : nullptr;
}

}  // namespace

const EngineError* ErrorSet(const EngineError* error) {
    EngineError* pending = PendingError();
    // The first unread error wins: of two set in a row, ErrorGet reports the earlier one. Common
    // codes are stored under plug-in id 0, whoever raised them.
    if (error && pending && pending->code == kErrNone) {
        pending->pluginId = IsCommonErrorCode(error->code) ? 0 : error->pluginId;
        pending->code = error->code;
    }
    return error;
}

EngineError* ErrorGet(EngineError* out) {
    EngineError* pending = PendingError();
    const EngineError current = pending ? *pending : kNoError;
    if (pending) {
        *pending = kNoError;
    }
    if (out) {
        *out = current;
    }
    return out;
}

void* ErrorModuleOpen(void* instance, std::int32_t offset, std::int32_t /*size*/) {
    auto* block = static_cast<ErrorModuleBlock*>(PluginData(instance, offset));
    block->pending = kNoError;
    ++g_errorModuleOpenCount;
    return instance;
}

void* ErrorModuleClose(void* instance, std::int32_t /*offset*/, std::int32_t /*size*/) {
    --g_errorModuleOpenCount;
    return instance;
}

}  // namespace varnok::engine
