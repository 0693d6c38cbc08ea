#pragma once
// The start-up movie player. It plays a movie on a thread of its own through
// the movie stand-in, lets a key press (the fade request) fade it to black in
// 50 steps, and reports when the movie is over: it ended, was faded out, hit
// a terminating event, or could not be played at all. The report is the
// completion callback, called on the movie thread (or on the caller's thread
// when nothing could be started; Play returns only after the report of a
// movie that could not be played); the callback only records the fact, and
// the main loop does the work that follows.
//
// The frames the movie thread decodes wait in the graph's mailbox; the view
// takes them on the main thread (`TakeFrame`) and shows them.
//
// Stop asks the thread to end, joins it and then releases the graph; no
// thread is ever suspended or killed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/movie.h"

namespace varnok::shell {

class MoviePlayer {
public:
    using Completion = void (*)(std::int32_t argument);

    // Fade steps of 0.02 that take the overlay from clear to black.
    static constexpr std::int32_t kFadeSteps = 50;
    // How long the movie thread waits for the graph per pass, in ms.
    static constexpr std::int32_t kWaitMilliseconds = 5;

    explicit MoviePlayer(platform::MovieClock* clock = nullptr);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    void SetCompletion(Completion callback, std::int32_t argument);
    // Starts playing `path` (a game path). Does nothing while a movie thread exists.
    void Play(const std::string& path);
    // Asks the thread to end, joins it, then Release.
    void Stop();
    // Stop, then every member cleared (the callback too).
    void Reset();
    // Drops the graph, then calls the completion callback with its argument
    // when one is set.
    void Release();

    // Set by a key press in the view: the movie fades out.
    void RequestFade() { fadeRequest_.store(1); }
    // True while the movie thread exists (the frame refuses to close).
    bool IsPlaying() const { return threadRunning_.load(); }
    bool Playable() const { return playable_; }
    float Alpha() const { return alpha_.load(); }
    // Overlay updates the fade has made.
    std::int32_t FadeStepsTaken() const { return fadeSteps_.load(); }

    // The newest movie frame for the main thread (darkened by the fade).
    bool TakeFrame(platform::MovieFrame* out);

private:
    void ThreadMain();
    void StartThread();

    platform::MovieClock* clock_;
    std::unique_ptr<platform::MovieGraph> graph_;
    std::mutex graphMutex_;
    std::thread thread_;
    std::atomic<bool> threadRunning_{false};
    std::atomic<bool> stopRequest_{false};
    Completion completion_ = nullptr;
    std::int32_t argument_ = 0;
    std::atomic<float> alpha_{0.0f};
    std::atomic<std::int32_t> fadeRequest_{0};
    std::atomic<std::int32_t> fadeSteps_{0};
    std::string fileName_;
    bool playable_ = false;
};

}  // namespace varnok::shell
