#pragma once
// Running a built data tool as a user runs it, from a test folder, with both
// outputs captured.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace varnok::test {

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not exit normally (a crash)
    std::string out;
    std::string err;
};

inline std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `tool args` (a tool of `toolsDir`) in `dir`, after the shell text
// `prefix` (a resource limit, say).
inline ToolRun RunTool(const TempDir& dir, const std::string& toolsDir, const std::string& tool,
                       const std::string& args, const std::string& prefix = "") {
    const std::filesystem::path out = dir.path() / "tool.out";
    const std::filesystem::path err = dir.path() / "tool.err";
    const std::string command = prefix + "cd '" + dir.path().string() + "' && '" + toolsDir + "/" + tool +
                                "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ToolRun run;
    if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = ReadHostFile(out);
    run.err = ReadHostFile(err);
    return run;
}

}  // namespace varnok::test
