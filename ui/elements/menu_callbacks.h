#pragma once
// cUI_MenuCallbackTable: the named callbacks an element names in its
// "callback" setting, up to 100 entries {name, name hash, function}, found by
// the low 32 bits of the name's hash. It starts with five built-in entries.

#include <array>
#include <cstdint>

namespace varnok::ui {

class cUI_Element;

// (element, reason) -> result; reason 0 first call, 1 later frames, 2 the menu is left.
using MenuCallback = std::int32_t (*)(cUI_Element* element, std::int32_t reason);

// Line written once when a registration finds the table full.
inline constexpr const char* kMenuCallbacksFullLine =
    "UI: menu callback table full (100 entries); further callbacks are not registered";

class cUI_MenuCallbackTable {
public:
    static constexpr std::int32_t kCapacity = 100;

    static cUI_MenuCallbackTable& Instance();

    // Stores {name, hash, function} at the next entry and returns its index;
    // -1 (nothing stored; a full table logs once) when the table is full or
    // the name is null. The
    // name must outlive the table (a constant string).
    std::int32_t Register(MenuCallback function, const char* name);
    // The function of the first entry whose hash equals the name's; null for
    // a null name or no match.
    MenuCallback Find(const char* name) const;
    std::int32_t Count() const { return count_; }

private:
    cUI_MenuCallbackTable();

    struct Entry {
        const char* name = nullptr;
        std::uint32_t hash = 0xFFFFFFFFu;
        MenuCallback function = nullptr;
    };
    std::int32_t count_ = 0;
    bool fullLogged_ = false;
    std::array<Entry, kCapacity> entries_{};
};

}  // namespace varnok::ui
