// Fuzzes the settings profile and the window placement read from it:
// whatever the bytes, reading takes them line by line without fault, and
// the placement fitted to a screen is always one the window can take (at
// least 640 x 512, no larger than the screen, on it, in a known show state).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"
// The placement rules are the shell's; the fuzz targets link the core
// library only, so the one file of rules is built in here.
#include "shell/frame_rules.cpp"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > platform::Profile::kMaxBytes) return 0;
    platform::Profile profile;
    profile.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
    shell::FramePlacement stored;
    if (!shell::ReadFramePlacement(profile, stored)) return 0;
    const std::int32_t screens[][2] = {{1024, 768}, {640, 512}, {0, 0}, {3840, 2160}};
    for (const auto& screen : screens) {
        std::vector<std::string> refused;
        const shell::FramePlacement fitted =
            shell::FitFramePlacement(stored, screen[0], screen[1], 20, &refused);
        const std::int32_t width = fitted.normal.Width();
        const std::int32_t height = fitted.normal.Height();
        if (fitted.show != shell::kShowNormal && fitted.show != shell::kShowMaximised) std::abort();
        if (width < shell::kMinClientWidth || height < shell::kMinClientHeight) std::abort();
        if (screen[0] == 0 && (width != shell::kMinClientWidth || height != shell::kMinClientHeight))
            std::abort();
        if (screen[0] > 0) {
            if (fitted.normal.top < 0 || fitted.normal.top > screen[1] - shell::kIconSide) std::abort();
            if (fitted.normal.right < shell::kIconSide || fitted.normal.left > screen[0] - shell::kIconSide)
                std::abort();
            if (width > screen[0] || height + 20 > screen[1]) {
                if (width != shell::kMinClientWidth || height != shell::kMinClientHeight) std::abort();
            }
        }
    }
    return 0;
}
