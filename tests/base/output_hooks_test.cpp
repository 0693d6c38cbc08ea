/*
 * Checks the hooks' starting values, the reading of a tracer's process id from status text, and
 * the fatal hook, which ends the process and so runs in a death test.
 */
#include "base/output_hooks.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace varnok;

namespace {

void LineToStderr(const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

TEST(OutputHooks, StartAsDoNothingHooksAndTheTrap) {
    EXPECT_EQ(DebugOutputHook, &NoOutput);
    EXPECT_EQ(ErrorOutputHook, &NoOutput);
    EXPECT_EQ(FatalErrorHook, &LockedSystemTrap);
}

TEST(OutputHooks, TracerPidIsReadFromItsOwnLine) {
    struct Case {
        const char* status;
        std::int32_t pid;
    };
    // A pid counts only if its key starts a line and the number is whole and fits 32 bits;
    // otherwise the result is 0.
    const Case cases[] = {
        {"Name:\tvarnok\nState:\tR (running)\nTracerPid:\t0\nUid:\t1000\n", 0},
        {"Name:\tvarnok\nTracerPid:\t4242\nUid:\t1000\n", 4242},
        {"TracerPid: 17", 17},
        {"Name:\tvarnok\nUid:\t1000\n", 0},
        {"Name:\tTracerPid:\t99\n", 0},
        {"TracerPid:\t12x\n", 0},
        {"TracerPid:\t99999999999\n", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status ? c.status : "(null)");
        EXPECT_EQ(TracerPidFromStatus(c.status), c.pid);
    }
}

TEST(OutputHooksDeathTest, FatalHookWritesSevenLinesAndStops) {
    // The death test's statement runs in a child process, so the hook set there does not leak into
    // this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ErrorOutputHook = &LineToStderr;
            FatalErrorHook();
        },
        ">{61}\n>>>>>\n>>>>>\n>>>>> System Error - Locked system!!\n>>>>>\n>>>>>\n>{61}\n");
}

}  // namespace
