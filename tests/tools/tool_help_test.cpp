// Every data tool of the build answers --help with its usage on standard
// output and status 0, and takes no option word for a data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"

namespace varnok::test {
namespace {

TEST(ToolHelp, EveryToolPrintsItsUsageForHelp) {
    TempDir dir;
    int tools = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ToolsFolder())) {
        if (!entry.is_regular_file() || ::access(entry.path().c_str(), X_OK) != 0) continue;
        const std::string tool = entry.path().filename().string();
        SCOPED_TRACE(tool);
        const ToolRun help = RunTool(dir, tool, "--help");
        EXPECT_EQ(help.exitCode, 0) << help.err;
        EXPECT_EQ(help.out.rfind("usage:", 0), 0u) << help.out;
        ++tools;
    }
    EXPECT_GT(tools, 0);
    // An option where the data folder goes is a mistake, never a folder.
    const ToolRun wrong = RunTool(dir, "logo-movie", "--data");
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.err.rfind("usage:", 0), 0u) << wrong.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "--data"));
}

}  // namespace
}  // namespace varnok::test
