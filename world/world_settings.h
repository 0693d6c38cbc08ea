#pragma once
// The settings header at the start of the world: the game language, the
// money formatter and the folder of each language's files.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "economy/money_formatter.h"

namespace varnok {

struct WorldSettings {
    // Language codes: 1 English, 2 French, 3 German, 4 Italian, 5 Spanish,
    // 6 Russian, 7 Dutch.
    static constexpr std::int32_t kLanguageCount = 8;
    static constexpr std::size_t kDirSize = 256;

    std::int32_t language = 1;
    MoneyFormatter money;
    // Folder of each language's files by language code; entry 0 stays empty.
    char languageDirs[kLanguageCount][kDirSize] = {};

    // Language 1, the formatter's defaults and every folder empty.
    void Reset();
    // Copies `dir` (cut to 255 characters) as the folder of `language`;
    // false, and nothing changes, for a code outside 1..7 or a null folder.
    bool SetLanguageDir(std::int32_t language, const char* dir);
    // The folder of the current language (at most 256 characters, even when
    // the entry fills its whole buffer); empty for a code outside 0..7.
    std::string_view CurrentLanguageDir() const;
};

}  // namespace varnok
