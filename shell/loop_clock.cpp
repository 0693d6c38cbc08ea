#include "shell/loop_clock.h"

#include <chrono>
#include <thread>

namespace varnok::shell {

namespace {

class SteadyClock final : public LoopClock {
public:
    std::int32_t TickCount() override {
        using namespace std::chrono;
        const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        // The low 32 bits, as a tick count that wraps.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
    }
    void Sleep(std::int32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

}  // namespace

LoopClock& SteadyLoopClock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace varnok::shell
