#include "shell/movie_player.h"

#include <cstdio>

namespace varnok::shell {

MoviePlayer::MoviePlayer(platform::MovieClock* clock) : clock_(clock) {}

MoviePlayer::~MoviePlayer() {
    completion_ = nullptr;
    Stop();
}

void MoviePlayer::SetCompletion(Completion callback, std::int32_t argument) {
    completion_ = callback;
    argument_ = argument;
}

void MoviePlayer::Play(const std::string& path) {
    if (threadRunning_.load()) return;
    // A thread that has reported its movie is over is only joined.
    if (thread_.joinable()) thread_.join();
    fileName_ = path;
    alpha_.store(0.0f);
    fadeSteps_.store(0);
    stopRequest_.store(false);
    auto graph = std::make_unique<platform::MovieGraph>(clock_);
    std::string error;
    // A file that is missing or cannot be rendered is skipped: the thread
    // starts, finds nothing playable and reports completion at once.
    playable_ = graph->RenderFile(path, &error);
    if (playable_) {
        std::lock_guard<std::mutex> lock(graphMutex_);
        graph_ = std::move(graph);
    } else if (error != "the movie file cannot be opened") {
        std::fprintf(stderr, "varnok: the movie %s cannot be played: %s\n", path.c_str(), error.c_str());
    }
    StartThread();
    // With nothing to play the thread only reports; it has done so before
    // Play returns, so the main loop's next pass sees the movie over however
    // late the thread was scheduled.
    if (!playable_) thread_.join();
}

void MoviePlayer::StartThread() {
    threadRunning_.store(true);
    thread_ = std::thread([this] { ThreadMain(); });
}

void MoviePlayer::ThreadMain() {
    platform::MovieGraph* graph = nullptr;
    {
        std::lock_guard<std::mutex> lock(graphMutex_);
        graph = graph_.get();
    }
    if (playable_ && graph && graph->Run()) {
        graph->SetOverlayAlpha(0.0f);
        // The fade request of an earlier movie does not carry over.
        fadeRequest_.store(0);
        while (alpha_.load() < 1.0f && !stopRequest_.load()) {
            const std::int32_t event = graph->WaitForCompletion(kWaitMilliseconds);
            if (fadeRequest_.load() != 0) {
                // Counted in whole steps so that 50 steps reach black exactly.
                const std::int32_t steps = fadeSteps_.load() + 1;
                const float alpha = steps >= kFadeSteps ? 1.0f : static_cast<float>(steps) / kFadeSteps;
                fadeSteps_.store(steps);
                alpha_.store(alpha);
                graph->SetOverlayAlpha(alpha);
            }
            // Any event that ends the graph ends the movie.
            if (event != platform::kMovieEventNone) break;
        }
    }
    threadRunning_.store(false);
    if (!stopRequest_.load()) Release();
}

void MoviePlayer::Stop() {
    stopRequest_.store(true);
    if (thread_.joinable()) thread_.join();
    threadRunning_.store(false);
    playable_ = false;
    std::lock_guard<std::mutex> lock(graphMutex_);
    graph_.reset();
}

void MoviePlayer::Reset() {
    completion_ = nullptr;
    argument_ = 0;
    Stop();
    alpha_.store(0.0f);
    fadeRequest_.store(0);
    fadeSteps_.store(0);
    fileName_.clear();
}

void MoviePlayer::Release() {
    {
        std::lock_guard<std::mutex> lock(graphMutex_);
        // The last frame stays in view until the next draw replaces it.
        if (graph_) graph_->SetOverlayAlpha(alpha_.load());
    }
    if (completion_) completion_(argument_);
}

bool MoviePlayer::TakeFrame(platform::MovieFrame* out) {
    std::lock_guard<std::mutex> lock(graphMutex_);
    return graph_ && graph_->TakeFrame(out);
}

}  // namespace varnok::shell
