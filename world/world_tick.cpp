#include "world/world_tick.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "competitions/competition_system.h"
#include "world/game_world.h"
#include "world/request_processor.h"
#include "world/result_list.h"
#include "world/save_image.h"

namespace varnok {

namespace {

// While any of these is set the tick does nothing: the screens have not yet
// seen the last step's new day, week, month or year, or a result-list change.
constexpr std::uint32_t kHoldBits = GameClock::kHoldNewDay | GameClock::kHoldNewWeek |
                                    GameClock::kHoldNewMonth | GameClock::kHoldNewYear |
                                    GameClock::kHoldListSorted | GameClock::kHoldListUnhandled;

// Daily-pass results that stop the step with the busy word left set.
bool StopsTheStep(std::int32_t result) {
    return result == 2 || result == 4 || result == 5 || result == 6;
}

std::int32_t ServeLoad(GameWorld& world) {
    const SaveRequestBuffers& buffers = world.SaveBuffers();
    return world.Image().Load(world.RequestPath(), buffers.buffer, buffers.secondBuffer, buffers.size);
}

std::int32_t ServeSave(GameWorld& world) {
    const SaveRequestBuffers& buffers = world.SaveBuffers();
    return world.Image().Save(world.RequestPath(), buffers.buffer, buffers.secondBuffer, buffers.size);
}

// The other fixtures of the user club's competition today, played when the
// screens open the match-day message.
std::int32_t ServePlayOtherMatches(GameWorld& world) {
    world.Competitions().GetFixtureSystem()->PlayRestOfUserMatchDay();
    return 0;
}

// Request 1: the current result list view rebuilt (only the player rebuild
// also sorts).
std::int32_t ServeRebuildList(GameWorld& world) {
    if (world.Lists().Request()) world.Lists().Rebuild();
    return 0;
}

// Request 2: the current result list view sorted again.
std::int32_t ServeSortList(GameWorld& world) {
    if (ListRequest* request = world.Lists().Request()) {
        world.Lists().Sort();
        request->sorted = 1;
    }
    return 0;
}

// Request 3: the pending list-building request, then none pending.
std::int32_t ServeProcessList(GameWorld& world) {
    RequestProcessor& processor = world.Processor();
    if (processor.Pending()) processor.Dispatch();
    processor.SetPending(nullptr, processor.Code());
    return 0;
}

// The game's request handlers. A subsystem that serves a request adds it here.
constexpr std::array kStandardHandlers{
    RequestHandler{kRequestRebuildList, GameWorld::kBusyRebuilding, false, &ServeRebuildList},
    RequestHandler{kRequestSortList, GameWorld::kBusySorting, false, &ServeSortList},
    RequestHandler{kRequestProcessList, GameWorld::kBusyProcessing, false, &ServeProcessList},
    RequestHandler{kRequestLoad, GameWorld::kBusyLoading, true, &ServeLoad, true},
    RequestHandler{kRequestSave, GameWorld::kBusySaving, true, &ServeSave},
    RequestHandler{kRequestPlayOtherMatches, GameWorld::kBusyAdvancing, false, &ServePlayOtherMatches},
};

}  // namespace

RequestTable RequestTable::Standard() {
    RequestTable table;
    for (const RequestHandler& handler : kStandardHandlers) table.Add(handler);
    return table;
}

bool RequestTable::Add(const RequestHandler& handler) {
    if (handler.code == kRequestNone || !handler.serve) return false;
    auto same = std::find_if(handlers_.begin(), handlers_.end(),
                             [&](const RequestHandler& h) { return h.code == handler.code; });
    if (same != handlers_.end()) {
        *same = handler;
    } else {
        handlers_.push_back(handler);
    }
    return true;
}

const RequestHandler* RequestTable::Find(std::int32_t code) const {
    for (const RequestHandler& handler : handlers_) {
        if (handler.code == code) return &handler;
    }
    return nullptr;
}

std::int32_t GameWorld::Tick(std::int32_t minutes, std::int32_t mode) {
    return RunTick(minutes, mode, false);
}

std::int32_t GameWorld::WorkerTick() {
    return RunTick(0, 0, true);
}

std::int32_t GameWorld::DailyPass(std::int32_t mode) {
    return dailyUpdates_.Run(*this, mode, clock_.IsNewDay());
}

std::int32_t GameWorld::RunTick(std::int32_t minutes, std::int32_t mode, bool workerStep) {
    std::int32_t idle = kBusyIdle;
    if (!busy_.compare_exchange_strong(idle, kBusyAdvancing)) return 0;

    if (clock_.HasFlag(kHoldBits)) return FinishStep(0, true, workerStep);

    const RequestHandler* handler = requests_.Find(request_.load());
    // A world that is not started may hold a mixture of a new game and a
    // refused file: only a load can make it whole again.
    if (!gameStarted_ && !(handler && handler->kickstartAfter)) return FinishStep(0, true, workerStep);
    const bool stepDone = clock_.HasFlag(GameClock::kStepDone);
    if (handler && (handler->servedAfterStep || !stepDone)) return ServeRequest(*handler, workerStep);
    if (stepDone) return FinishStep(0, true, workerStep);
    return AdvanceTime(minutes, mode, workerStep);
}

std::int32_t GameWorld::ServeRequest(const RequestHandler& handler, bool workerStep) {
    // Taken before serving: nobody can post while the busy word is held, and
    // a post that follows the kick-start's release of the word is kept.
    request_.store(kRequestNone);
    busy_.store(handler.busy);
    const std::int32_t result = handler.serve(*this);
    if (workerStep) clock_.ClearFlags(GameClock::kWorkerClearedBits);
    if (handler.kickstartAfter) {
        // A good load (into a world whose chunks are registered) makes the
        // world whole; one refused after its loaders ran may have replaced
        // part of it already. A file refused before them left the world as
        // it was, started or not.
        if (result == 0) {
            gameStarted_ = saveImage_->PairCount() > 0 ? 1 : 0;
        } else if (saveImage_->LastLoadRanLoaders()) {
            gameStarted_ = 0;
        }
        // The kick-start releases the busy word itself.
        if (result == 0) KickstartCompetitions(1);
    }
    std::int32_t held = handler.busy;
    busy_.compare_exchange_strong(held, kBusyIdle);
    return result;
}

std::int32_t GameWorld::AdvanceTime(std::int32_t minutes, std::int32_t mode, bool workerStep) {
    const std::uint32_t now = clock_.GetMinutes();
    const std::uint32_t target = clock_.GetTarget();
    std::int64_t step = minutes;
    if (target != 0 && target > now) {
        step = std::min<std::uint32_t>(target - now, kMaxTickStep);
    } else if (target != 0) {
        clock_.ClearTarget();
    }
    if (step <= 0) return FinishStep(0, true, workerStep);

    // The busy word already shows kBusyAdvancing.
    if (preAdvance_) preAdvance_();
    // Only a world that was reset and never started has equal counts.
    if (clock_.GetPreviousMinutes() == clock_.GetMinutes()) return FinishStep(0, false, workerStep);

    clock_.Advance(static_cast<std::uint32_t>(step));
    const std::int32_t result = DailyPass(mode);
    if (StopsTheStep(result)) return FinishStep(result == 2 ? 3 : result, false, workerStep);

    if (clock_.GetTarget() == clock_.GetMinutes()) clock_.ClearTarget();
    if (postPass_) postPass_();
    if (secondPostPass_) secondPostPass_();
    clock_.SetFlags(GameClock::kStepDone);
    return FinishStep(result, true, workerStep);
}

std::int32_t GameWorld::FinishStep(std::int32_t result, bool release, bool workerStep) {
    if (workerStep) clock_.ClearFlags(GameClock::kWorkerClearedBits);
    if (release) busy_.store(kBusyIdle);
    return result;
}

std::int32_t GameWorld::RequestLoad(const char* path, std::uint8_t* buffer, void* secondBuffer,
                                    std::int32_t size) {
    return PostSaveRequest(kRequestLoad, path, buffer, secondBuffer, size);
}

std::int32_t GameWorld::RequestSave(const char* path, std::uint8_t* buffer, void* secondBuffer,
                                    std::int32_t size) {
    return PostSaveRequest(kRequestSave, path, buffer, secondBuffer, size);
}

std::int32_t GameWorld::PostSaveRequest(std::int32_t code, const char* path, std::uint8_t* buffer,
                                        void* secondBuffer, std::int32_t size) {
    // A longer path would be cut and name another file.
    if (!path || std::strlen(path) >= kRequestPathSize) return 0;
    // A world that is not started is no game to save; it may still load one.
    if (code == kRequestSave && !gameStarted_) return 0;
    std::int32_t idle = kBusyIdle;
    if (!busy_.compare_exchange_strong(idle, kBusyPosting)) return 0;
    saveBuffers_ = SaveRequestBuffers{buffer, secondBuffer, size};
    std::memcpy(requestPath_, path, std::strlen(path) + 1);
    request_.store(code);
    saveImage_->ClearLastError();
    busy_.store(kBusyIdle);
    return 1;
}

std::int32_t GameWorld::PostRequest(std::int32_t code) {
    std::int32_t idle = kBusyIdle;
    if (!busy_.compare_exchange_strong(idle, kBusyPosting)) return 0;
    std::int32_t none = kRequestNone;
    const bool posted = request_.compare_exchange_strong(none, code);
    busy_.store(kBusyIdle);
    return posted ? 1 : 0;
}

}  // namespace varnok
