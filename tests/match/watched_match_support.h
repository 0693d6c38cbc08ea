#pragma once
// Shared pieces of the watched-match side tests: the sample data set's
// English message texts loaded into the harness world, and the text of the
// latest announcement.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "inbox/message_files.h"
#include "inbox/message_manager.h"
#include "match/live/live_match.h"
#include "tests/match/live_match_world.h"
#include "tests/support/sample_data.h"

namespace varnok::test {

inline bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Loads the sample data's English message files into the world's inbox.
inline void LoadSampleMessages(LiveMatchWorld& w) {
    const std::string base = SampleDataFolder() + "/english/";
    std::vector<std::uint8_t> bin, sof, sin;
    ASSERT_TRUE(ReadWholeFile(base + kMessagesBinFile, bin) && ReadWholeFile(base + kMessagesSofFile, sof) &&
                ReadWholeFile(base + kMessagesSinFile, sin))
        << base;
    w.World().Informer().InitFromMemory(bin, sof, sin);
    w.World().Informer().InstallHandlers();
}

inline std::string AnnouncedText(LiveMatch& m) {
    const char* text = m.Announcement().text.GetText();
    return text ? text : "";
}

}  // namespace varnok::test
