/*
 * Tells the tests where their data, sources, tools and the game program are, from paths fixed at
 * compile time; only the sample data folder can be redirected at run time.
 */
#include <cstdlib>
#include <string>

#include "tests/support/sample_data.h"

namespace varnok::test {

std::string SampleDataFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("VARNOK_SAMPLE_DATA"); env && *env) return env;
    return VARNOK_BUILD_SAMPLE_DIR;
}

std::string SceneSourceFolder() {
    return VARNOK_SOURCE_SCENE_DIR;
}

std::string SourceDataFolder() {
    return VARNOK_SOURCE_DATA_DIR;
}

std::string ToolsFolder() {
    return VARNOK_BUILD_TOOLS_DIR;
}

std::string ToolPath(const std::string& name) {
    return ToolsFolder() + "/" + name;
}

std::string TestOutputFolder() {
    return VARNOK_BUILD_DIR;
}

std::string GamePath() {
    return TestOutputFolder() + "/varnok";
}

}  // namespace varnok::test
