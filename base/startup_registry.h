#pragma once
// The program's process-wide objects are built in one fixed order at start-up
// and destroyed in the reverse order at exit. The order is written down here,
// in one list, instead of being left to the order in which the compiler runs
// static initialisers across files.
//
// Each such object lives in a `GlobalSlot<T>`, which registers itself under
// its rank. `StartupRegistry::ConstructAll` builds every registered object that
// does not exist yet, in rank order; `DestroyAll` destroys them in reverse. A
// slot reached before `ConstructAll` (a test, a tool) builds its object on
// first use, so nothing ever sees an unbuilt object.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace varnok {

// Ranks of the process-wide objects, in construction order.
enum class StartupRank : int {
    SystemInfoDialog = 0,
    Application,
    SaveLoadName,
    PageBinderRecordsA,
    PageBinderRecordsB,
    PageBinderIndices,
    PageBinderTriples,
    PageBinderRecordsC,
    UiSystemWords,
    SpriteShadowCopies,
    UiElementWord,
    UserChunk,
    LoggedUser,
    MessageParameters,
    ManagerCandidates,
    StatisticsKeys,
    ClubsTable,
    ScoutCandidates,
    ScriptActionHandlers,
    CompetitionPairs,
    TeamSheetCandidates,
    BaseSystem,
};

class StartupRegistry {
public:
    using Hook = void (*)(void* slot);

    static StartupRegistry& Instance();

    // Records an object's construct and destroy hooks under its rank. A rank
    // may hold one object only; a second registration is ignored.
    void Register(StartupRank rank, void* slot, Hook construct, Hook destroy, bool (*alive)(void* slot));
    // Builds every registered object that does not exist yet, lowest rank first.
    void ConstructAll();
    // Destroys every existing object, highest rank first.
    void DestroyAll();
    // The ranks in the order ConstructAll visits them.
    std::vector<StartupRank> Order() const;

private:
    struct Entry {
        StartupRank rank;
        void* slot;
        Hook construct;
        Hook destroy;
        bool (*alive)(void*);
    };
    std::vector<Entry> Sorted() const;

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// Storage for one process-wide object of type T at a fixed rank.
template <typename T, StartupRank Rank>
class GlobalSlot {
public:
    // The object, built on first use when start-up has not built it yet.
    static T& Get() {
        Slot& s = Instance();
        if (s.built.load(std::memory_order_acquire)) return *reinterpret_cast<T*>(s.storage);
        std::call_once(s.once, [&] { Register(s); });
        std::lock_guard lock(s.mutex);
        if (!s.built) Construct(&s);
        return *reinterpret_cast<T*>(s.storage);
    }
    static bool Alive() { return Instance().built.load(std::memory_order_acquire); }

private:
    struct Slot {
        alignas(T) unsigned char storage[sizeof(T)];
        std::atomic<bool> built{false};
        std::once_flag once;
        std::mutex mutex;
    };
    static Slot& Instance() {
        static Slot slot;
        return slot;
    }
    static void Register(Slot& s) {
        StartupRegistry::Instance().Register(Rank, &s, &ConstructHook, &DestroyHook, &AliveHook);
    }
    static void Construct(Slot* s) {
        new (s->storage) T();
        s->built.store(true, std::memory_order_release);
    }
    static void ConstructHook(void* p) {
        auto* s = static_cast<Slot*>(p);
        std::lock_guard lock(s->mutex);
        if (!s->built) Construct(s);
    }
    static void DestroyHook(void* p) {
        auto* s = static_cast<Slot*>(p);
        std::lock_guard lock(s->mutex);
        if (!s->built) return;
        reinterpret_cast<T*>(s->storage)->~T();
        s->built.store(false, std::memory_order_release);
    }
    static bool AliveHook(void* p) { return static_cast<Slot*>(p)->built.load(); }

public:
    // Registers the slot without building the object (start-up lists call this
    // for every object before ConstructAll).
    static void Enlist() {
        Slot& s = Instance();
        std::call_once(s.once, [&] { Register(s); });
    }
};

}  // namespace varnok
