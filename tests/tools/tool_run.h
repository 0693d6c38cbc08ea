#pragma once
// Runs a built data tool as a user runs it, for the tool tests.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace varnok::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizers reserve more address space than any sensible limit.
inline constexpr const char* kMemoryLimit = "";
#else
// 1 GB of address space: a tool that sizes a buffer from a damaged claim
// fails here instead of passing slowly.
inline constexpr const char* kMemoryLimit = "ulimit -v 1000000; ";
#endif

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not exit normally (a crash)
    std::string out;
    std::string err;
};

inline std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `tool args` in `dir` under the memory limit, capturing both outputs.
inline ToolRun RunTool(const TempDir& dir, const std::string& tool, const std::string& args) {
    const std::filesystem::path out = dir.path() / "tool.out";
    const std::filesystem::path err = dir.path() / "tool.err";
    const std::string command = std::string(kMemoryLimit) + "cd '" + dir.path().string() + "' && '" +
                                VARNOK_TOOLS_DIR + "/" + tool + "' " + args + " >'" + out.string() + "' 2>'" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    ToolRun run;
    if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = ReadHostFile(out);
    run.err = ReadHostFile(err);
    return run;
}

}  // namespace varnok::test
