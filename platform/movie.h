#pragma once
// The movie stand-in: the filter graph the start-up movie player drives.
// It renders an AVI file of uncompressed frames (avi_file.h); any other file
// cannot be rendered. Run starts the clock; WaitForCompletion, called on the
// movie's own thread, waits for at most the given time, puts the frame due
// by then into a mailbox and reports the movie's end. The main thread takes
// the newest frame from the mailbox and shows it, darkened by the overlay's
// alpha (0 clear .. 1 black), which the movie thread sets while it fades out.
//
// Time comes from a clock the graph is given: the steady clock by default,
// a stepped clock in tests (whose waits advance it instead of sleeping).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/avi_file.h"

namespace varnok::platform {

class MovieClock {
public:
    virtual ~MovieClock();
    virtual std::int64_t NowMicroseconds() = 0;
    // Waits `milliseconds` (or until something makes waiting pointless).
    virtual void Wait(std::int32_t milliseconds) = 0;
};

// The steady clock and a real sleep.
MovieClock& SystemMovieClock();

// Event codes WaitForCompletion reports.
inline constexpr std::int32_t kMovieEventNone = 0;      // still playing after the wait
inline constexpr std::int32_t kMovieEventComplete = 1;  // the last frame's time is over
inline constexpr std::int32_t kMovieEventAbort = 2;     // the graph cannot go on (a frame cannot be read)

struct MovieFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
    std::size_t index = 0;              // which frame of the movie
};

class MovieGraph {
public:
    explicit MovieGraph(MovieClock* clock = nullptr);
    ~MovieGraph();
    MovieGraph(const MovieGraph&) = delete;
    MovieGraph& operator=(const MovieGraph&) = delete;

    // Reads the movie (the game path goes through the path layer). False,
    // with a reason, when the file is missing or cannot be rendered here.
    bool RenderFile(const std::string& gamePath, std::string* error);
    // The same from bytes already in memory (copied).
    bool RenderBytes(std::vector<std::uint8_t> bytes, std::string* error);
    std::size_t FrameCount() const { return movie_.frameOffsets.size(); }

    // Starts the clock at the first frame. False unless rendered.
    bool Run();
    // Waits up to `milliseconds`, hands the frame due into the mailbox and
    // answers a kMovieEvent... code.
    std::int32_t WaitForCompletion(std::int32_t milliseconds);

    // The overlay's alpha (clamped to 0 .. 1); safe from any thread.
    void SetOverlayAlpha(float alpha);

    // Moves the newest frame not yet taken into `out`, darkened by the
    // overlay. False when no new frame waits. Safe from any thread.
    bool TakeFrame(MovieFrame* out);
    // How many frames were handed to the mailbox.
    std::size_t FramesDelivered() const { return delivered_.load(); }

private:
    MovieClock* clock_;
    std::vector<std::uint8_t> bytes_;
    AviMovie movie_;
    bool rendered_ = false;
    bool running_ = false;
    std::int64_t startMicroseconds_ = 0;
    std::size_t lastIndex_ = static_cast<std::size_t>(-1);
    std::atomic<float> alpha_{0.0f};
    std::atomic<std::size_t> delivered_{0};
    std::mutex mailboxMutex_;
    bool mailboxFull_ = false;
    MovieFrame mailbox_;
};

}  // namespace varnok::platform
