#pragma once
// cUI_InputMap: the UI's action map: the current platform, the table of
// screen sizes with the size chosen for each platform, and the input
// actions with their pressed and released event codes.

#include <array>
#include <cstdint>

namespace varnok::ui {

class cUI_InputMap {
public:
    static constexpr std::int32_t kMaxActions = 100;
    static constexpr std::int32_t kMaxSizes = 100;
    static constexpr std::int32_t kPlatforms = 6;
    static constexpr std::int32_t kDefaultPlatform = 2;

    struct Action {
        std::array<char, 64> name{};
        std::int32_t pressed = 0;
        std::int32_t released = 0;
    };
    struct Size {
        std::int32_t width = 0;  // 0 marks a free slot
        std::int32_t height = 0;
    };

    cUI_InputMap() { Reset(); }

    // Platform 2, every record and size cleared, no actions, then the sizes
    // 240 x 160 and 640 x 512 (indexes 0 and 1).
    void Reset();
    // Reset, the platform, the size of every display mode the engine reports,
    // then the 18 action records.
    void Start(std::int32_t platform);

    std::int32_t Platform() const { return platform_; }
    // "PC", "PS2", "XBOX", "GAMECUBE", "GAMEBOY", "GBA" for 1..6, else "Unknown".
    static const char* GetPlatformName(std::int32_t platform);
    // Exact comparison with the six names; no change when none matches.
    void SetPlatformByName(const char* name);

    // The index of an equal pair, else the pair stored in the first free slot;
    // -1 when the table is full (nothing is written).
    std::int32_t AddScreenSize(std::int32_t width, std::int32_t height);
    // Platform 1..6 only (else 0): chooses the pair (added when missing); 1.
    std::int32_t SetPlatformScreenSize(std::int32_t platform, std::int32_t width, std::int32_t height);
    // The pair chosen for a platform, or null.
    const Size* PlatformScreenSize(std::int32_t platform) const;

    // The first named record whose pressed or released code equals code, or null.
    const Action* FindAction(std::int32_t code) const;
    std::int32_t ActionCount() const { return actionCount_; }

private:
    std::int32_t platform_ = kDefaultPlatform;
    std::array<Action, kMaxActions> actions_{};
    std::int32_t actionCount_ = 0;
    std::array<Size, kMaxSizes> sizes_{};
    std::array<std::int32_t, kPlatforms + 1> platformSize_{};
};

}  // namespace varnok::ui
