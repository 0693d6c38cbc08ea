#pragma once
// cUI_ResourceManager: the UI's registry of loaded assets. This holds its
// serial counter, which numbers resources and the elements the UI creates at
// run time so that element ids and resource serials never collide.

#include <cstdint>

namespace varnok::ui {

class cUI_ResourceManager {
public:
    cUI_ResourceManager() = default;

    // One more than the largest of: the highest element id of the current
    // scene and the last serial issued; the result becomes the last serial.
    std::uint32_t NextUniqueSerial();
    // Increments the last serial and returns it (the id of a copied element).
    std::uint32_t TakeSerial() { return ++lastSerial_; }
    std::uint32_t LastSerial() const { return lastSerial_; }
    // Raises the last serial to at least `serial`.
    void RaiseSerial(std::uint32_t serial) {
        if (serial > lastSerial_) lastSerial_ = serial;
    }
    // Last serial 0.
    void Reset() { lastSerial_ = 0; }

private:
    std::uint32_t lastSerial_ = 0;
};

// The serial for a copied element: the UI system's resource manager's next
// serial, or 0 when there is no UI system or manager.
std::uint32_t TakeCopySerial();

}  // namespace varnok::ui
