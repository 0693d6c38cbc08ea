#pragma once
// The log window's list: numbered lines that the start-up steps write their
// titles and results to. The main frame creates the view (hidden, with the
// frame) and makes it the log target; the frame's bar draws it.
//
// Every line the view takes also goes to standard error and to the log file
// "varnok.log" in the user's data folder (written afresh each run). Lines
// come from the main thread and, during the post-movie registration, from
// another thread: one lock keeps them whole and in order.

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace varnok::shell {

class cReportView {
public:
    // The list restarts when it holds this many lines.
    static constexpr std::size_t kMaxLines = 50000;

    struct Line {
        std::int32_t number = 0;
        std::string text;
    };

    // `logPath` empty: no log file. A log file that cannot be written is said
    // once on standard error. The view is the log target while it lives (the
    // first view made; the frame makes one).
    explicit cReportView(const std::string& logPath);
    ~cReportView();
    cReportView(const cReportView&) = delete;
    cReportView& operator=(const cReportView&) = delete;

    // Appends one line (below). Null or empty text adds nothing.
    void AddLine(const char* text);

    std::vector<Line> Lines() const;
    // The newest `count` lines (all when there are fewer), oldest first.
    std::vector<Line> LastLines(std::size_t count) const;
    std::size_t LineCount() const;
    // The number the next line gets.
    std::int32_t NextNumber() const;
    // Standard error gets the lines too unless turned off (tests).
    void SetEchoToStandardError(bool echo) { echo_ = echo; }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    std::int32_t nextLine_ = 0;
    std::FILE* file_ = nullptr;
    bool echo_ = true;
};

// The log target's view, or null.
cReportView* LogTarget();

// Writes a line to the log target. Nothing is written before the view
// exists or while the base system is not running.
void LogLine(const char* text);
// "OK." for a true result, "Problem." otherwise.
void LogResult(bool ok);

// "<user data folder>/varnok.log".
std::string DefaultLogPath();

}  // namespace varnok::shell
