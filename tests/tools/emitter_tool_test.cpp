// The emitter tool run as a user runs it: a readable source becomes an
// emitter file that the particle system's reader reads back, and a source
// with errors is refused without writing anything.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"
#include "ui/elements/emitter_file.h"

namespace varnok {
namespace {

using ui::EmitterFile;

// The file is read into a string while the reader takes unsigned bytes. A char that is negative on
// this platform wraps to its value from 128 to 255, so binary content survives the copy.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(EmitterToolTest, SourceBecomesAFileTheReaderReadsBack) {
    test::TempDir dir;
    // The settings after an emitter or path line belong to it until the next such line, so speed
    // means a range under emitter 2 and a single number under path 2. The last line ends in a
    // carriage return and newline, and its 9 must still parse.
    dir.write("fx.txt",
              "# two emitters and a path\n"
              "period 12.5\n"
              "emitter 2\n"
              "shape path\n"
              "speed 10 20\n"
              "window 5 95\n"
              "burst 7\n"
              "max 321\n"
              "flags 0x1000008\n"
              "value4 1 2\n"
              "blend 2 3\n"
              "colour 1 10 20 30 40\n"
              "texture Spark.PNG\n"
              "emitter 5\n"
              "enabled 0\n"
              "shape model\n"
              "model cube.mdl\n"
              "ramp 0 0 0 255 31 62 93 0\n"
              "path 2\n"
              "speed 0.25\n"
              "point 1 2 3\n"
              "point 4 5 6\n"
              "point 7 8 9\r\n");
    const test::ToolRun run = test::RunTool(dir, "emitter-tool", "build fx.txt fx.emt");
    // A failed build leaves no file to read, so the test stops here with the tool's own error
    // text.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EmitterFile file;
    const std::string bytes = test::ReadHostFile(dir.path() / "fx.emt");
    ASSERT_TRUE(ui::ReadEmitterFile(Bytes(bytes), file));
    // The sum is 8724 bytes. Only the last term depends on this source: three points of three
    // four-byte floats, 36 bytes.
    EXPECT_EQ(bytes.size(), 8u + 8600u + 10u * 8u + 3u * 12u);
    // Bit n stands for emitter n: 1 << 2 gives 0x4, and an enabled emitter 5 would add 0x20.
    EXPECT_EQ(file.mask, 0x4u);  // emitter 5 is in the file, disabled
    EXPECT_EQ(file.period, 12.5f);
    const ui::EmitterSettings& e = file.emitters[2];
    EXPECT_EQ(e.shape, ui::kShapePath);
    EXPECT_EQ(e.speed.min, 10.0f);
    EXPECT_EQ(e.speed.max, 20.0f);
    EXPECT_EQ(e.window.max, 95.0f);
    EXPECT_EQ(e.burstCount, 7);
    EXPECT_EQ(e.maxParticles, 321);
    EXPECT_EQ(e.flags, 0x1000008u);
    // The source counts values from 1 and the array from 0, so value4 lands at index 3.
    EXPECT_EQ(e.valueMax[3], 2.0f);
    EXPECT_EQ(e.sourceBlend, 2);
    EXPECT_EQ(e.destinationBlend, 3);
    // Each colour takes four entries, so colour 1 fills indexes 4 to 7 with 10, 20, 30 and 40.
    EXPECT_EQ(e.colours[4], 10);
    EXPECT_EQ(e.colours[7], 40);
    EXPECT_EQ(e.textureName, "Spark.PNG");
    EXPECT_EQ(e.life.max, 5.0f);  // left out: the default
    EXPECT_EQ(file.emitters[5].modelName, "cube.mdl");
    EXPECT_EQ(file.emitters[5].colours[31 * 4 + 0], 31);
    EXPECT_EQ(file.emitters[5].colours[31 * 4 + 2], 93);
    // The ramp runs evenly from colour 0 to colour 31. The second component climbs from 0 to 62,
    // so colour 16 holds 62 * 16 / 31 = 32.
    EXPECT_EQ(file.emitters[5].colours[16 * 4 + 1], 32);
    // The size must hold before points[2] is read below.
    ASSERT_EQ(file.paths[2].points.size(), 3u);
    EXPECT_EQ(file.paths[2].speed, 0.25f);
    EXPECT_EQ(file.paths[2].points[2].z, 9.0f);
    EXPECT_TRUE(file.paths[0].points.empty());
}

TEST(EmitterToolTest, SourcesWithErrorsWriteNothing) {
    // Lines ahead of the faulty one are valid, so each refusal comes from the one error noted
    // beside it.
    const std::string cases[] = {
        "burst 3\n",                                           // before any emitter
        "emitter 10\n",                                        // no such emitter
        "emitter 0\nshape cone\n",                             // no such shape
        "emitter 0\nspeed 1\n",                                // a range needs two numbers
        "emitter 0\nburst -1\n",                               // counts are not negative
        "emitter 0\nmax 10001\n",                              // more than a group holds
        "emitter 0\ncolour 32 1 2 3 4\n",                      // 32 colours
        "emitter 0\ncolour 1 1 2 3 256\n",                     // bytes
        "emitter 0\nwobble 1\n",                               // unknown setting
        "path 0\npoint 1 2 x\n",                               // not a number
        "emitter 0\ntexture " + std::string(256, 'a') + "\n",  // names hold 255 characters
    };
    for (const std::string& source : cases) {
        // A fresh folder for each case keeps one case's output from being mistaken for another's.
        test::TempDir dir;
        dir.write("bad.txt", source);
        const test::ToolRun run = test::RunTool(dir, "emitter-tool", "build bad.txt bad.emt");
        EXPECT_EQ(run.exitCode, 1) << source;
        // The error text must name the source file.
        EXPECT_NE(run.err.find("bad.txt"), std::string::npos) << source << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.emt")) << source;
    }
    test::TempDir dir;
    std::string tooLong = "path 1\n";
    // Each point is well formed by itself, so only their number, 21, can cause the refusal.
    for (int k = 0; k < 21; ++k) tooLong += "point 0 0 0\n";
    dir.write("long.txt", tooLong);
    EXPECT_EQ(test::RunTool(dir, "emitter-tool", "build long.txt long.emt").exitCode, 1);
}

}  // namespace
}  // namespace varnok
