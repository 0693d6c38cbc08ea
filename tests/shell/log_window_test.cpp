/*
 * Sends lines through LogLine and checks what a cReportView and its log file then hold. A view
 * becomes the log target when it is constructed and is the target no longer once destroyed, so
 * each test makes its own in local scope. LogLine drops its text unless both a view and a running
 * base system are there, which is why the fixture starts and stops the base system around each
 * test.
 */
#include "shell/log_window.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/base_system.h"
#include "tests/shell/game_process.h"
#include "tests/support/temp_dir.h"

namespace varnok::shell {
namespace {

class LogWindow : public ::testing::Test {
protected:
    void SetUp() override { Base().Start(); }
    void TearDown() override { Base().Stop(); }
    test::TempDir dir_;
};

TEST_F(LogWindow, LinesAreNumberedAndTheFiftyThousandthRestartsAtZero) {
    cReportView view("");
    view.SetEchoToStandardError(false);
    ASSERT_EQ(LogTarget(), &view);
    for (int i = 0; i < 50000; ++i) LogLine("line");
    EXPECT_EQ(view.LineCount(), 50000u);
    EXPECT_EQ(view.Lines().back().number, 49999);
    // The list is full: the next line clears it and is numbered 0.
    LogLine("after");
    const std::vector<cReportView::Line> lines = view.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].number, 0);
    EXPECT_EQ(lines[0].text, "after");
    EXPECT_EQ(view.NextNumber(), 1);
}

TEST_F(LogWindow, NothingIsWrittenForEmptyTextWithoutAViewOrBeforeTheBaseSystemRuns) {
    LogLine("no view yet");
    cReportView view("");
    view.SetEchoToStandardError(false);
    LogLine("");
    LogLine(nullptr);
    Base().Stop();
    LogLine("base system stopped");
    // The same view goes on after the restart. "kept" getting number 0 shows that the four dropped
    // calls used up no number.
    Base().Start();
    LogLine("kept");
    const std::vector<cReportView::Line> lines = view.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "kept");
    EXPECT_EQ(lines[0].number, 0);
}

TEST_F(LogWindow, LinesFromTwoThreadsStayWholeAndReachTheLogFile) {
    const std::string path = (dir_.path() / "varnok.log").string();
    {
        cReportView view(path);
        view.SetEchoToStandardError(false);
        auto write = [](const char* text) {
            for (int i = 0; i < 2000; ++i) LogLine(text);
        };
        std::thread other(write, "from the other thread");
        write("from the main thread");
        other.join();
        const std::vector<cReportView::Line> lines = view.Lines();
        ASSERT_EQ(lines.size(), 4000u);
        // Number and position agree for both writers, so numbering and appending must happen as
        // one step; done apart, two threads could store their lines out of order.
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].number, static_cast<std::int32_t>(i));
    }
    // The file is read after the inner block has destroyed the view. Its lines carry the bare
    // text, without the number.
    const std::vector<std::string> file = test::ReadLines(path);
    ASSERT_EQ(file.size(), 4000u);
    for (const std::string& line : file)
        EXPECT_TRUE(line == "from the other thread" || line == "from the main thread") << line;
    EXPECT_EQ(LogTarget(), nullptr);
}

}  // namespace
}  // namespace varnok::shell
