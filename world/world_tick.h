#pragma once
// What one world tick serves besides time: the requests the screens post
// through the world's request word, each with the busy value the world shows
// while it runs. The tick itself is GameWorld::Tick (world_tick.cpp):
//
//   - the busy word is claimed with a compare-exchange from 0, so a tick never
//     overlaps another tick or a screen posting a request;
//   - a world that is not started (no new game yet, or a load that failed
//     part-way) serves only a pending load and never advances;
//   - while any hold bit of the clock is set the tick does nothing;
//   - a pending request with a handler is served (load and save even when the
//     clock's step-done bit is set, the others only when it is clear);
//   - otherwise the clock moves towards its target minute by at most one day
//     (or by the minutes argument when no target is set) and the daily pass
//     runs.
//
// A request code without a handler is not a request: the tick advances time
// and leaves the word as it is. A subsystem that serves a request adds its
// handler to the table in world_tick.cpp.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/time_units.h"

namespace varnok {

class GameWorld;

// Request word codes.
inline constexpr std::int32_t kRequestNone = 0;
inline constexpr std::int32_t kRequestRebuildList = 1;
inline constexpr std::int32_t kRequestSortList = 2;
inline constexpr std::int32_t kRequestProcessList = 3;
inline constexpr std::int32_t kRequestLoad = 4;
inline constexpr std::int32_t kRequestSave = 5;
inline constexpr std::int32_t kRequestPlayOtherMatches = 6;

// The longest step one tick takes towards the target minute: one day.
inline constexpr std::uint32_t kMaxTickStep = kMinutesPerDay;

struct RequestHandler {
    std::int32_t code;
    // The busy word while the request is served.
    std::int32_t busy;
    // Served while the clock's step-done bit is set (load and save).
    bool servedAfterStep;
    // Serves the request; its answer is the tick's.
    std::int32_t (*serve)(GameWorld& world);
    // The request replaces the world's contents (a load): a zero answer is
    // followed by the competitions' kick-start and starts the world; a
    // refusal after the save image's loaders ran leaves the world not
    // started, since part of it may already have been replaced, and one
    // before them leaves it as it was. Such a request is also served in a
    // world that is not started.
    bool kickstartAfter = false;
};

class RequestTable {
public:
    // No handlers.
    RequestTable() = default;

    // The game's handlers.
    static RequestTable Standard();

    // Adds a handler, replacing one of the same code. False (nothing changed)
    // for code 0 or a null function.
    bool Add(const RequestHandler& handler);
    void Clear() { handlers_.clear(); }
    // The handler of a code; null when the code has none.
    const RequestHandler* Find(std::int32_t code) const;
    std::size_t Count() const { return handlers_.size(); }

private:
    std::vector<RequestHandler> handlers_;
};

// The buffers of the pending load or save request (not owned).
struct SaveRequestBuffers {
    std::uint8_t* buffer = nullptr;
    void* secondBuffer = nullptr;
    std::int32_t size = 0;
};

}  // namespace varnok
