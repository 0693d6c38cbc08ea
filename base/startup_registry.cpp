/*
 * Collects construct and destroy hooks by rank, in whatever order they register, and runs them
 * over a sorted copy of the list.
 */
#include "base/startup_registry.h"

#include <algorithm>

namespace varnok {

StartupRegistry& StartupRegistry::Instance() {
    static StartupRegistry registry;
    return registry;
}

void StartupRegistry::Register(StartupRank rank, void* slot, Hook construct, Hook destroy,
                               bool (*alive)(void*)) {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_) {
        if (e.rank == rank) return;
    }
    entries_.push_back({rank, slot, construct, destroy, alive});
}

// Returning a copy lets hooks run with the mutex released: a constructor that reaches another slot
// for the first time registers it here, which would deadlock on a held mutex. An entry added that
// way is not visited by the pass already under way.
std::vector<StartupRegistry::Entry> StartupRegistry::Sorted() const {
    std::lock_guard lock(mutex_);
    std::vector<Entry> sorted = entries_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry& a, const Entry& b) { return a.rank < b.rank; });
    return sorted;
}

void StartupRegistry::ConstructAll() {
    for (const Entry& e : Sorted()) e.construct(e.slot);
}

void StartupRegistry::DestroyAll() {
    auto sorted = Sorted();
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) it->destroy(it->slot);
}

std::vector<StartupRank> StartupRegistry::Order() const {
    std::vector<StartupRank> ranks;
    for (const Entry& e : Sorted()) ranks.push_back(e.rank);
    return ranks;
}

}  // namespace varnok
