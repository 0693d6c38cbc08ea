/*
 * Counts living scopes, so overlapping dialogs read as open until the last ends; the count rises
 * before the wait for the worker begins.
 */
#include "shell/world_dialog_guard.h"

#include <atomic>

#include "world/core_worker.h"

namespace varnok::shell {
namespace {
std::atomic<std::int32_t> openWorldDialogs{0};
}

WorldDialogScope::WorldDialogScope(CoreWorker* worker) {
    openWorldDialogs.fetch_add(1);
    if (worker) worker->Wait();
}

WorldDialogScope::~WorldDialogScope() {
    openWorldDialogs.fetch_sub(1);
}

bool WorldDialogOpen() {
    return openWorldDialogs.load() > 0;
}

}  // namespace varnok::shell
