#pragma once
// The process-wide base system: the heap manager with its 120 named heap
// slots, the file utilities, the character map, the language setting and the
// minute calendar (built when the system starts). It is the first service
// started at start-up and the last one stopped at shutdown.

#include <cstdint>

#include "base/char_map.h"
#include "base/file_util.h"
#include "base/heap_manager.h"

namespace varnok {

// Language codes: 1 English, 2 French, 3 German, 4 Italian, 5 Spanish, 6 Russian, 7 Dutch.
struct BaseSettings {
    std::int32_t language = 1;
};

class BaseSystem {
public:
    BaseSystem();
    ~BaseSystem();
    BaseSystem(const BaseSystem&) = delete;
    BaseSystem& operator=(const BaseSystem&) = delete;

    // Marks the system running, resets the file utilities and builds the
    // calendar for 1800-2399 (replacing an earlier one). The ten sizing values
    // the shell passes are accepted for its sake and not used. Always 1.
    std::int32_t Start(float f0 = 60.0f, float f1 = 1.0f, std::int32_t i0 = 40000, std::int32_t i1 = 1000,
                       std::int32_t i2 = 1000, std::int32_t i3 = 5500, std::int32_t i4 = 1500,
                       std::int32_t i5 = 200, std::int32_t i6 = 245760, std::int32_t i7 = 0);
    // Stops the system: destroys every heap, empties the character map, sets
    // the language back to English and clears the calendar-ready flag (the
    // calendar's storage stays). Always 1.
    std::int32_t Stop();

    bool IsRunning() const { return running_ != 0; }
    HeapManager& Heaps() { return heaps_; }
    FileUtil& Files() { return files_; }
    BaseSettings& Settings() { return settings_; }
    CharMap& Chars() { return charMap_; }

    // Set to 50 by the menu manager when a flow node is entered and counted
    // down by the main loop; input handlers do nothing while it is non-zero.
    std::int32_t inputHoldCountdown = 0;

private:
    std::int32_t running_ = 0;
    HeapManager heaps_;
    FileUtil files_;
    BaseSettings settings_;
    CharMap charMap_;
};

// The one base system of the process.
BaseSystem& Base();

}  // namespace varnok
