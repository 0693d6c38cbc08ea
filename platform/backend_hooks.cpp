/*
 * Keeps one program-wide set of backend factory functions, null at first and replaced as a whole
 * by each install.
 */
#include "platform/backend_hooks.h"

namespace varnok::platform {

namespace {

SdlBackendHooks& Hooks() {
    static SdlBackendHooks hooks;
    return hooks;
}

}  // namespace

void InstallSdlBackendHooks(const SdlBackendHooks& hooks) {
    Hooks() = hooks;
}

const SdlBackendHooks& InstalledSdlBackends() {
    return Hooks();
}

}  // namespace varnok::platform
