#pragma once
// Where this build keeps what the tests read and run. The paths are compiled
// into one support file only, so every other test object is the same in
// every build folder.

#include <string>

namespace varnok::test {

// The generated sample data set: $VARNOK_SAMPLE_DATA, else the folder the
// build writes it to. Every test executable depends on the build step that
// generates it, so a missing folder is a failure, not a reason to skip.
std::string SampleDataFolder();

// The readable sources of the sample menus' scenes (data/ui/menus of the
// source tree), where a script finds the elements it clicks.
std::string SceneSourceFolder();

// The readable sources of the sample world (data/ of the source tree), from
// which the data tools build a data set.
std::string SourceDataFolder();

// The folder of the build's tools (varnok-world, scene-render, wad-tool ...).
std::string ToolsFolder();
// A built tool of that folder by name.
std::string ToolPath(const std::string& name);

// The build folder, where tests keep pictures for a person to look at.
std::string TestOutputFolder();
// The game program of this build.
std::string GamePath();

}  // namespace varnok::test
