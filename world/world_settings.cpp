/*
 * Holds the defaults of the world settings and one fixed-size folder buffer per language, written
 * by language code and read back for the current language.
 */
#include "world/world_settings.h"

#include <cstring>

namespace varnok {

void WorldSettings::Reset() {
    language = 1;
    money.SetDefaults();
    std::memset(languageDirs, 0, sizeof(languageDirs));
}

bool WorldSettings::SetLanguageDir(std::int32_t code, const char* dir) {
    if (code < 1 || code >= kLanguageCount || dir == nullptr) return false;
    char* slot = languageDirs[code];
    std::size_t length = std::strlen(dir);
    if (length > kDirSize - 1) length = kDirSize - 1;
    std::memcpy(slot, dir, length);
    // Clearing the whole tail ends the string and wipes what a longer earlier folder left: a
    // 2-character folder zeroes bytes 2 to 255.
    std::memset(slot + length, 0, kDirSize - length);
    return true;
}

std::string_view WorldSettings::CurrentLanguageDir() const {
    if (language < 0 || language >= kLanguageCount) return {};
    const char* dir = languageDirs[language];
    const void* end = std::memchr(dir, 0, kDirSize);
    std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - dir) : kDirSize;
    return std::string_view(dir, length);
}

}  // namespace varnok
