#include "shell/log_window.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/base_system.h"
#include "platform/path.h"

namespace varnok::shell {

namespace {

std::atomic<cReportView*> g_logTarget{nullptr};

}  // namespace

cReportView::cReportView(const std::string& logPath) {
    // A FIFO or anything else that is not a regular file is refused (and
    // named on standard error): the log then stays in the window. A log that
    // cannot be written (the user folder a file, or read-only) is said once
    // on standard error, so a person knows why no log is there.
    if (!logPath.empty()) {
        errno = 0;
        file_ = platform::OpenFile(logPath, "w");
        if (!file_) {
            // A folder or a FIFO at the path has been named with its refusal.
            const int error = errno;
            const bool named = error == 0 || error == ENXIO || error == EISDIR;
            const std::string why = named ? "" : std::string(" (") + std::strerror(error) + ")";
            std::fprintf(stderr, "The log file %s cannot be written%s: the game runs without a log.\n",
                         logPath.c_str(), why.c_str());
        }
    }
    cReportView* none = nullptr;
    g_logTarget.compare_exchange_strong(none, this);
}

cReportView::~cReportView() {
    cReportView* self = this;
    g_logTarget.compare_exchange_strong(self, nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void cReportView::AddLine(const char* text) {
    if (!text || !*text) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (lines_.size() >= kMaxLines) {
        lines_.clear();
        nextLine_ = 0;
    }
    lines_.push_back(Line{nextLine_, text});
    ++nextLine_;
    if (echo_) std::fprintf(stderr, "%s\n", text);
    if (file_) {
        std::fprintf(file_, "%s\n", text);
        std::fflush(file_);
    }
}

std::vector<cReportView::Line> cReportView::Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::vector<cReportView::Line> cReportView::LastLines(std::size_t count) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t first = lines_.size() > count ? lines_.size() - count : 0;
    return std::vector<Line>(lines_.begin() + static_cast<std::ptrdiff_t>(first), lines_.end());
}

std::size_t cReportView::LineCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_.size();
}

std::int32_t cReportView::NextNumber() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return nextLine_;
}

cReportView* LogTarget() {
    return g_logTarget.load();
}

void LogLine(const char* text) {
    cReportView* view = g_logTarget.load();
    if (!view || !Base().IsRunning()) return;
    view->AddLine(text);
}

void LogResult(bool ok) {
    LogLine(ok ? "OK." : "Problem.");
}

std::string DefaultLogPath() {
    return platform::UserDataFolder() + "/varnok.log";
}

}  // namespace varnok::shell
