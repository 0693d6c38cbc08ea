#pragma once
// While a dialog that reads or writes the world is open, no core worker
// step runs: opening one waits for a running step to end, and the loop
// starts no new step until every such dialog has closed.

#include <cstdint>

namespace varnok {
class CoreWorker;
}

namespace varnok::shell {

class WorldDialogScope {
public:
    // Waits for `worker`'s running step (null: none) and holds new ones off.
    explicit WorldDialogScope(CoreWorker* worker);
    ~WorldDialogScope();
    WorldDialogScope(const WorldDialogScope&) = delete;
    WorldDialogScope& operator=(const WorldDialogScope&) = delete;
};

// True while a world dialog is open.
bool WorldDialogOpen();

}  // namespace varnok::shell
