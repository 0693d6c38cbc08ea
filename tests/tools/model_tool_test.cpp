// model-tool render as a user runs it: frames whose colour and depth buffers
// fill the Direct3D 9 stand-in's usual video memory still render.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"

namespace {

namespace fs = std::filesystem;

// Width and height from a PNG's header; 0 x 0 when it is not one.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto word = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

// Fault: a 4096 x 4096 frame's two buffers take the stand-in's whole 128 MB,
// and the render failed with only "the engine could not start".
TEST(ModelToolRender, FramesUpToTheLargestSizeRender) {
    const std::string data = varnok::test::SampleDataFolder();
    const fs::path model = fs::path(data) / "Objects" / "waving.mdl";
    ASSERT_TRUE(fs::is_regular_file(model)) << model;
    varnok::test::TempDir dir;
    const struct { int width, height; } sizes[] = {{4096, 4096}, {4096, 3000}, {16, 16}};
    for (const auto& size : sizes) {
        const std::string w = std::to_string(size.width), h = std::to_string(size.height);
        const varnok::test::ToolRun run = varnok::test::RunTool(
            dir, "model-tool", "render '" + model.string() + "' out.png " + w + " " + h);
        EXPECT_EQ(run.exitCode, 0) << w << " x " << h << ": " << run.err;
        EXPECT_EQ(run.out, "wrote out.png (" + w + " x " + h + ", 1 clumps)\n");
        const auto [width, height] = PngSize(varnok::test::ReadHostFile(dir.path() / "out.png"));
        EXPECT_EQ(width, static_cast<std::uint32_t>(size.width));
        EXPECT_EQ(height, static_cast<std::uint32_t>(size.height));
        fs::remove(dir.path() / "out.png");
    }
}

}  // namespace
