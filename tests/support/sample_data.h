#pragma once
// Where the generated sample data set is: $VARNOK_SAMPLE_DATA, else the
// folder the build writes it to. Every test executable depends on the build
// step that generates it, so a missing folder is a failure, not a reason to skip.

#include <cstdlib>
#include <string>

namespace varnok::test {

inline std::string SampleDataFolder() {
    if (const char* env = std::getenv("VARNOK_SAMPLE_DATA"); env && *env) return env;
#ifdef VARNOK_SAMPLE_DATA_DIR
    return VARNOK_SAMPLE_DATA_DIR;
#else
    return {};
#endif
}

}  // namespace varnok::test
