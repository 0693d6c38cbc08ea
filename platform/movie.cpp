/*
 * Plays an uncompressed AVI held in memory by the clock: which frame is due follows from the time
 * since Run, not from the number of calls. The order is RenderFile or RenderBytes, then Run, then
 * WaitForCompletion until it reports something other than kMovieEventNone. One thread can wait and
 * decode while another calls TakeFrame; they share a mailbox of one frame, guarded by its mutex,
 * and the atomic alpha.
 */
#include "platform/movie.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/file_read.h"
#include "platform/path.h"

namespace varnok::platform {

MovieClock::~MovieClock() = default;

namespace {

class SteadyMovieClock final : public MovieClock {
public:
    std::int64_t NowMicroseconds() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Wait(std::int32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

// Largest movie file the stand-in reads into memory.
constexpr std::size_t kMaxMovieBytes = std::size_t{512} << 20;

}  // namespace

MovieClock& SystemMovieClock() {
    static SteadyMovieClock clock;
    return clock;
}

MovieGraph::MovieGraph(MovieClock* clock) : clock_(clock ? clock : &SystemMovieClock()) {}

MovieGraph::~MovieGraph() = default;

bool MovieGraph::RenderFile(const std::string& gamePath, std::string* error) {
    std::FILE* file = OpenFile(gamePath, "rb");
    if (!file) {
        if (error) *error = "the movie file cannot be opened";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    const WholeRead read = ReadWholeMeasured(file, ResolvePath(gamePath), kMaxMovieBytes, "a movie", bytes);
    std::fclose(file);
    if (read != WholeRead::kRead) {
        if (error)
            *error =
                read == WholeRead::kTooLong ? "the movie file is too large" : "the movie file cannot be read";
        return false;
    }
    return RenderBytes(std::move(bytes), error);
}

bool MovieGraph::RenderBytes(std::vector<std::uint8_t> bytes, std::string* error) {
    rendered_ = false;
    // The graph keeps the bytes because DecodeAviFrame reads each frame out of them during play.
    bytes_ = std::move(bytes);
    if (!ReadAviMovie(bytes_, &movie_, error)) return false;
    rendered_ = true;
    return true;
}

bool MovieGraph::Run() {
    if (!rendered_) return false;
    running_ = true;
    startMicroseconds_ = clock_->NowMicroseconds();
    // No frame has this index, so the first wait delivers even frame 0.
    lastIndex_ = static_cast<std::size_t>(-1);
    return true;
}

std::int32_t MovieGraph::WaitForCompletion(std::int32_t milliseconds) {
    if (!running_) return kMovieEventAbort;
    if (milliseconds > 0) clock_->Wait(milliseconds);
    // A negative time would turn into a huge index below and look like the end of the movie.
    const std::int64_t elapsed = std::max<std::int64_t>(0, clock_->NowMicroseconds() - startMicroseconds_);
    // At 40000 microseconds a frame, 100000 elapsed gives frame 2. A late call skips the frames in
    // between, and 50 frames end at 2000000, when the last has had its full time.
    const std::size_t index = static_cast<std::size_t>(elapsed / movie_.microsecondsPerFrame);
    if (index >= movie_.frameOffsets.size()) {
        running_ = false;
        return kMovieEventComplete;
    }
    if (index != lastIndex_) {
        MovieFrame frame;
        if (!DecodeAviFrame(bytes_, movie_, index, &frame.pixels)) {
            running_ = false;
            return kMovieEventAbort;
        }
        frame.width = movie_.width;
        frame.height = movie_.height;
        frame.index = index;
        lastIndex_ = index;
        {
            // Decoding is finished before the lock, so the taker waits only for a move. A frame
            // nobody took is overwritten.
            std::lock_guard<std::mutex> lock(mailboxMutex_);
            mailbox_ = std::move(frame);
            mailboxFull_ = true;
        }
        delivered_.fetch_add(1);
    }
    return kMovieEventNone;
}

void MovieGraph::SetOverlayAlpha(float alpha) {
    alpha_.store(std::clamp(alpha, 0.0f, 1.0f));
}

bool MovieGraph::TakeFrame(MovieFrame* out) {
    {
        std::lock_guard<std::mutex> lock(mailboxMutex_);
        if (!mailboxFull_) return false;
        *out = std::move(mailbox_);
        mailboxFull_ = false;
    }
    // Darkening happens on taking, outside the lock, so the alpha of this moment applies and not
    // that of the decoding.
    const float keep = 1.0f - alpha_.load();
    if (keep < 1.0f) {
        // An alpha of 0.25 keeps 0.75, a scale of 192, and a channel of 200 becomes 200 * 192 >> 8
        // = 150.
        const std::uint32_t scale = static_cast<std::uint32_t>(keep * 256.0f);
        for (std::uint32_t& p : out->pixels) {
            const std::uint32_t r = (((p >> 16) & 0xFF) * scale) >> 8;
            const std::uint32_t g = (((p >> 8) & 0xFF) * scale) >> 8;
            const std::uint32_t b = ((p & 0xFF) * scale) >> 8;
            p = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

}  // namespace varnok::platform
