#include "match/live/history_ring.h"

namespace varnok {

namespace {
// Touched only on the user-interface thread, which runs the watched match.
bool g_simulating = false;
}  // namespace

bool IsSimulating() {
    return g_simulating;
}

void SetSimulating(bool on) {
    g_simulating = on;
}

}  // namespace varnok
