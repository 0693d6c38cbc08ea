/*
 * Keeps one table of menu callbacks for the whole program and finds them by the hash of their
 * name. The first call of Instance builds the table and registers the built-in entries, which
 * therefore take indices 0 to 4. Later registrations are appended, and since Find scans from the
 * front, the earlier of two entries with equal hashes is the one returned.
 */
#include "ui/elements/menu_callbacks.h"

#include "base/output_hooks.h"
#include "ui/runtime/ui_hash.h"

namespace varnok::ui {

namespace {

std::int32_t AnswerOne(cUI_Element*, std::int32_t) {
    return 1;
}
std::int32_t AnswerZero(cUI_Element*, std::int32_t) {
    return 0;
}

}  // namespace

cUI_MenuCallbackTable& cUI_MenuCallbackTable::Instance() {
    static cUI_MenuCallbackTable table;
    return table;
}

cUI_MenuCallbackTable::cUI_MenuCallbackTable() {
    Register(AnswerOne, "test1");
    Register(AnswerOne, "test2");
    Register(AnswerOne, "test3");
    Register(AnswerOne, "test4");
    Register(AnswerZero, "formation");
}

std::int32_t cUI_MenuCallbackTable::Register(MenuCallback function, const char* name) {
    if (name == nullptr) return -1;
    if (count_ >= kCapacity) {
        if (!fullLogged_) {
            fullLogged_ = true;
            WriteDebugLine(kMenuCallbacksFullLine);
        }
        return -1;
    }
    entries_[static_cast<std::size_t>(count_)] = Entry{name, HashNameLow(name), function};
    // The old count is returned: the first entry gets index 0 while the count becomes 1.
    return count_++;
}

MenuCallback cUI_MenuCallbackTable::Find(const char* name) const {
    if (name == nullptr) return nullptr;
    const std::uint32_t hash = HashNameLow(name);
    for (std::int32_t i = 0; i < count_; ++i) {
        if (entries_[static_cast<std::size_t>(i)].hash == hash)
            return entries_[static_cast<std::size_t>(i)].function;
    }
    return nullptr;
}

}  // namespace varnok::ui
