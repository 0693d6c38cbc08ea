#pragma once
// The inputs a fuzz target once failed on, kept beside the targets as
// fuzz/regressions/<target>/<case> (the fuzz replay tests run them too);
// the unit tests feed them to the real loaders and check the answer.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/sample_data.h"
#include "tools/tool_file_io.h"

namespace varnok::test {

inline std::string FuzzRegressionPath(const std::string& target, const std::string& name) {
    return SourceDataFolder() + "/../fuzz/regressions/" + target + "/" + name;
}

// The case's bytes; a failure (and no bytes) when it cannot be read.
inline std::vector<std::uint8_t> FuzzRegression(const std::string& target, const std::string& name) {
    std::vector<std::uint8_t> bytes;
    const std::string path = FuzzRegressionPath(target, name);
    if (!tools::ReadFile(path, bytes) || bytes.empty()) ADD_FAILURE() << "cannot read " << path;
    return bytes;
}

}  // namespace varnok::test
