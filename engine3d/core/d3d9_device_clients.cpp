// The driver's components that hold device objects or device state, called in a
// fixed order around the device's life.
#include <array>
#include <cstddef>

#include "base/stable_sort.h"
#include "engine3d/core/d3d9_device_system_state.h"

namespace varnok::engine {

namespace {

// Keeps the driver's components in a fixed table and calls their optional callbacks at each stage
// of the device's life. Start and restore go by restore order, while stop and release go by
// release order and run in two phases split by its sign. Presented and forget simply follow the
// order of joining. The table holds pointers, so a client must stay alive until it is removed.
constexpr std::size_t kMaxClients = 16;
std::array<const D3D9DeviceClient*, kMaxClients> g_clients{};
std::size_t g_clientCount = 0;

// The clients sorted by one of their orders (equal orders keep the order in
// which they were added).
template <typename Key>
std::array<const D3D9DeviceClient*, kMaxClients> SortedBy(Key key) {
    // Sorting works on a copy, so the table keeps the order of joining that settles ties.
    std::array<const D3D9DeviceClient*, kMaxClients> sorted = g_clients;
    StableSort(sorted.data(), g_clientCount,
               [&](const D3D9DeviceClient* a, const D3D9DeviceClient* b) { return key(*a) < key(*b); });
    return sorted;
}

std::int32_t ReleaseKey(const D3D9DeviceClient& client) {
    return client.releaseOrder;
}
std::int32_t RestoreKey(const D3D9DeviceClient& client) {
    return client.restoreOrder;
}

bool InPhase(const D3D9DeviceClient& client, d3d9::ClientPhase phase) {
    // A negative release order means before the unbind: -1 runs in that phase, 0 and above in the
    // other.
    return (client.releaseOrder < 0) == (phase == d3d9::ClientPhase::kBeforeUnbind);
}

}  // namespace

bool AddD3D9DeviceClient(const D3D9DeviceClient* client) {
    if (!client) {
        return false;
    }
    for (std::size_t i = 0; i < g_clientCount; ++i) {
        // Adding a client twice succeeds without a second entry, so its callbacks still run once
        // per stage.
        if (g_clients[i] == client) {
            return true;
        }
    }
    if (g_clientCount == kMaxClients) {
        return false;
    }
    g_clients[g_clientCount++] = client;
    return true;
}

void RemoveD3D9DeviceClient(const D3D9DeviceClient* client) {
    for (std::size_t i = 0; i < g_clientCount; ++i) {
        if (g_clients[i] == client) {
            // Closing the gap by shifting, not by moving the last entry in, preserves the order of
            // joining.
            for (std::size_t j = i + 1; j < g_clientCount; ++j) {
                g_clients[j - 1] = g_clients[j];
            }
            g_clients[--g_clientCount] = nullptr;
            return;
        }
    }
}

namespace d3d9 {

void ClientsStart() {
    const auto sorted = SortedBy(RestoreKey);
    for (std::size_t i = 0; i < g_clientCount; ++i) {
        if (sorted[i]->start) sorted[i]->start();
    }
}

void ClientsStop(ClientPhase phase) {
    const auto sorted = SortedBy(ReleaseKey);
    for (std::size_t i = 0; i < g_clientCount; ++i) {
        if (InPhase(*sorted[i], phase) && sorted[i]->stop) sorted[i]->stop();
    }
}

void ClientsRelease(ClientPhase phase) {
    const auto sorted = SortedBy(ReleaseKey);
    for (std::size_t i = 0; i < g_clientCount; ++i) {
        if (InPhase(*sorted[i], phase) && sorted[i]->release) sorted[i]->release();
    }
}

bool ClientsRestore() {
    const auto sorted = SortedBy(RestoreKey);
    for (std::size_t i = 0; i < g_clientCount; ++i) {
        // The first failure ends the restore, and clients later in the order are not called. A
        // client without this callback counts as restored.
        if (sorted[i]->restore && !sorted[i]->restore()) {
            return false;
        }
    }
    return true;
}

void ClientsPresented() {
    for (std::size_t i = 0; i < g_clientCount; ++i) {
        if (g_clients[i]->presented) g_clients[i]->presented();
    }
}

void ClientsForget() {
    for (std::size_t i = 0; i < g_clientCount; ++i) {
        if (g_clients[i]->forget) g_clients[i]->forget();
    }
}

}  // namespace d3d9

}  // namespace varnok::engine
