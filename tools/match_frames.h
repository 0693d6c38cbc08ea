#pragma once
// What a person can look at of a match watched without a window: a CSV trace
// with one line a frame, and top-down pictures of the pitch (its lines, each
// player a dot in his side's kit colour, the ball) written as PNG files.
// Both read only what the match screen reads: the displayed clock, phase and
// situation, and the display positions of the ball and the players.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace varnok {

class LiveMatch;

// The CSV trace. Its header names the columns:
//   match, frame, clock (the displayed clock in ticks), time (m:ss.hh as the
//   screen shows it), phase, situation, ball_x, ball_y, ball_z, then x and z
//   of each side's eleven player records (home 1..11, away 1..11, in record
//   order; both fields empty for a record whose player is not on the pitch).
class MatchTrace {
public:
    MatchTrace() = default;
    ~MatchTrace();
    MatchTrace(const MatchTrace&) = delete;
    MatchTrace& operator=(const MatchTrace&) = delete;

    // Creates (or empties) the file at the host path and writes the header;
    // false with the reason in `error` when it cannot be written.
    bool Open(const std::string& path, std::string& error);
    // One line for the match's current frame.
    void WriteFrame(std::int32_t match, std::int64_t frame, const LiveMatch& live);
    // Closes the file; false with the reason when a write failed.
    bool Close(std::string& error);

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string line_;
};

// A picture of the pitch seen from above, 0xAARRGGBB pixels row by row: x
// across the picture, the goal line z = 0 at the top.
struct PitchPicture {
    static constexpr std::int32_t kMargin = 16;
    // Pitch units a pixel stands for.
    static constexpr float kUnitsPerPixel = 32.0f;
    static constexpr std::int32_t kWidth = 376;   // 11000 / 32 and the margins
    static constexpr std::int32_t kHeight = 564;  // 17000 / 32 and the margins

    std::vector<std::uint32_t> pixels =
        std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth) * kHeight);

    // The pixel of a pitch point (x across, z along), rounded.
    static std::int32_t PixelX(float x);
    static std::int32_t PixelY(float z);
};

// The screen colour of a kit colour id as 0xFFRRGGBB; black for an id the
// kit table does not hold.
std::uint32_t KitPixel(std::int32_t kitColour);

// Draws the pitch, every on-pitch player of both sides at his display
// position and the ball at its display position.
void DrawPitchFrame(const LiveMatch& live, PitchPicture& picture);

// Writes the picture as an RGB PNG at the host path; false with the reason.
bool SavePitchPicture(const PitchPicture& picture, const std::string& path, std::string& error);

// The file name of a frame picture: "match001_frame000123.png".
std::string FrameFileName(std::int32_t match, std::int64_t frame);

}  // namespace varnok
