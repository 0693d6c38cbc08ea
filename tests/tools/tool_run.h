#pragma once
// Runs a built data tool of this build as a user runs it, under a memory limit,
// for the tool tests.

#include <string>

#include "base/sanitizers.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace varnok::test {

#if defined(VARNOK_ANY_SANITIZER)
// Sanitizers reserve more address space than any sensible limit.
inline constexpr const char* kMemoryLimit = "";
#else
// 1 GB of address space: a tool that sizes a buffer from a damaged claim
// fails here instead of passing slowly.
inline constexpr const char* kMemoryLimit = "ulimit -v 1000000; ";
#endif

// Runs `tool args` in `dir` under the memory limit, capturing both outputs.
inline ToolRun RunTool(const TempDir& dir, const std::string& tool, const std::string& args) {
    return RunTool(dir, test::ToolsFolder(), tool, args, kMemoryLimit);
}

}  // namespace varnok::test
