/*
 * Turns the state of a LiveMatch into lines of text and into pixels. MatchTrace keeps one file
 * open from Open to Close; WriteFrame composes a whole line in a reused buffer and writes it in
 * one call, and write errors surface only in Close. DrawPitchFrame repaints a PitchPicture
 * completely, pitch first, then players, then ball, through a Painter that clips each pixel, so
 * one picture can serve many frames. Pitch units become pixels through PixelX and PixelY alone,
 * which keeps lines, players and ball aligned. SavePitchPicture then passes the finished pixels to
 * the PNG writer.
 */
#include "tools/match_frames.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"
#include "people/kit_colours.h"
#include "platform/d3d9/png_save.h"
#include "platform/path.h"

namespace varnok {

namespace {

// A number with one decimal, as the trace writes positions.
void AppendNumber(std::string& line, float value) {
    char text[32];
    // to_chars ignores the locale, so the decimal sign is a point and cannot be taken for a column
    // separator. A value too long for the buffer appends nothing, which leaves its field empty.
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 1);
    line.append(text, r.ec == std::errc() ? r.ptr : text);
}

void AppendInteger(std::string& line, std::int64_t value) {
    // The longest 64-bit value, with its minus sign, has 20 characters, so the buffer always
    // suffices.
    char text[24];
    const std::to_chars_result r = std::to_chars(text, text + sizeof(text), value);
    line.append(text, r.ec == std::errc() ? r.ptr : text);
}

constexpr std::uint32_t kGrassLight = 0xFF3C8C3Cu;
constexpr std::uint32_t kGrassDark = 0xFF347C34u;
constexpr std::uint32_t kSurround = 0xFF2A5E2Au;
constexpr std::uint32_t kLine = 0xFFF0F0F0u;
constexpr std::uint32_t kBall = 0xFFFFFFFFu;
constexpr std::uint32_t kOutline = 0xFF000000u;
constexpr std::uint32_t kShadow = 0xFF1E461Eu;
constexpr std::int32_t kPlayerRadius = 5;
constexpr std::int32_t kBallRadius = 3;
// Depth of the goals drawn behind the goal lines, in pitch units.
constexpr float kGoalDepth = 360.0f;
// The centre circle's and the penalty arcs' radius.
constexpr float kCircleRadius = 1666.67f;

// Holds only a reference, so the picture must outlive it. Every shape ends in Put, the one place
// that checks the picture's bounds.
class Painter {
public:
    explicit Painter(PitchPicture& picture) : picture_(picture) {}

    void Put(std::int32_t x, std::int32_t y, std::uint32_t colour) {
        if (x < 0 || y < 0 || x >= PitchPicture::kWidth || y >= PitchPicture::kHeight) return;
        picture_.pixels[static_cast<std::size_t>(y) * PitchPicture::kWidth + static_cast<std::size_t>(x)] =
            colour;
    }
    // Both corners are included and may come in either order. Equal x values therefore give a
    // column one pixel wide, which Line depends on.
    void Fill(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t colour) {
        for (std::int32_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
            for (std::int32_t x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Put(x, y, colour);
        }
    }
    // A line between two pitch points along one axis (the pitch's lines all are).
    void Line(float x0, float z0, float x1, float z1) {
        // Fills the rectangle between the two ends, so points that differ in both axes would give
        // a solid block and not a slanted line.
        Fill(PitchPicture::PixelX(x0), PitchPicture::PixelY(z0), PitchPicture::PixelX(x1),
             PitchPicture::PixelY(z1), kLine);
    }
    // A rectangle's outline in pitch units.
    void Box(float x0, float z0, float x1, float z1) {
        Line(x0, z0, x1, z0);
        Line(x0, z1, x1, z1);
        Line(x0, z0, x0, z1);
        Line(x1, z0, x1, z1);
    }
    // The part of a circle around (cx, cz) that `keep` accepts, in pitch units.
    template <typename Keep>
    void Arc(float cx, float cz, float radius, Keep keep) {
        // Half a degree a step. The centre circle's radius is about 52 pixels, its circumference
        // about 327, so neighbouring points lie less than half a pixel apart and leave no gaps. A
        // radius beyond about 114 pixels would need more points.
        constexpr std::int32_t kPoints = 720;
        for (std::int32_t i = 0; i < kPoints; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kPoints;
            const float x = cx + radius * std::cos(a);
            const float z = cz + radius * std::sin(a);
            if (keep(x, z)) Put(PitchPicture::PixelX(x), PitchPicture::PixelY(z), kLine);
        }
    }
    void Disc(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t fill, std::uint32_t ring) {
        for (std::int32_t dy = -radius; dy <= radius; ++dy) {
            for (std::int32_t dx = -radius; dx <= radius; ++dx) {
                const std::int32_t d = dx * dx + dy * dy;
                if (d > radius * radius) continue;
                // The outermost pixel of the radius is the ring. For radius 5, squared distances
                // 17 to 25 are ring and up to 16 fill; for radius 1 only the centre is fill.
                Put(cx + dx, cy + dy, d > (radius - 1) * (radius - 1) ? ring : fill);
            }
        }
    }

private:
    PitchPicture& picture_;
};

void DrawPitch(Painter& paint, PitchPicture& picture) {
    using namespace pitch;
    // Wipes whatever an earlier frame left in the picture.
    std::fill(picture.pixels.begin(), picture.pixels.end(), kSurround);
    // Mown stripes a cell long.
    for (std::int32_t stripe = 0; stripe < kCoarseRows; ++stripe) {
        // Neighbouring stripes share their border row, and the later one wins it. The lines are
        // drawn after all stripes so that none is covered.
        const float z0 = static_cast<float>(stripe) * kCellLength;
        paint.Fill(PitchPicture::PixelX(0.0f), PitchPicture::PixelY(z0), PitchPicture::PixelX(kWidth),
                   PitchPicture::PixelY(z0 + kCellLength), stripe % 2 == 0 ? kGrassLight : kGrassDark);
    }
    paint.Box(0.0f, 0.0f, kWidth, kLength);
    paint.Line(0.0f, kCentreZ, kWidth, kCentreZ);
    paint.Arc(kCentreX, kCentreZ, kCircleRadius, [](float, float) { return true; });
    paint.Disc(PitchPicture::PixelX(kCentreX), PitchPicture::PixelY(kCentreZ), 1, kLine, kLine);
    for (const float goal : {0.0f, kLength}) {
        // The sign that points from this goal line into the pitch. It lets one body draw both
        // ends; subtracting it puts the goal box behind the line, 360 / 32 or about 11 pixels
        // deep, inside the margin of 16.
        const float inward = goal == 0.0f ? 1.0f : -1.0f;
        paint.Box(kAreaLeft, goal, kAreaRight, goal + inward * kPenaltyAreaDepth);
        paint.Box(kGoalCentreX - kGoalAreaHalfWidth, goal, kGoalCentreX + kGoalAreaHalfWidth,
                  goal + inward * kGoalAreaDepth);
        paint.Box(kGoalCentreX - kGoalHalfWidth, goal, kGoalCentreX + kGoalHalfWidth,
                  goal - inward * kGoalDepth);
        const float spot = goal + inward * kPenaltySpotDistance;
        paint.Disc(PitchPicture::PixelX(kGoalCentreX), PitchPicture::PixelY(spot), 1, kLine, kLine);
        // The arc outside the penalty area.
        paint.Arc(kGoalCentreX, spot, kCircleRadius,
                  [&](float, float z) { return std::fabs(z - goal) > kPenaltyAreaDepth; });
    }
}

}  // namespace

MatchTrace::~MatchTrace() {
    // Closes without any report; only Close tells whether the writes succeeded.
    if (file_) std::fclose(file_);
}

bool MatchTrace::Open(const std::string& path, std::string& error) {
    // Opening again ends the earlier trace first. If the new file cannot be opened, file_ is null
    // and WriteFrame does nothing.
    if (file_) std::fclose(file_);
    path_ = path;
    file_ = platform::OpenFile(path, "wb");
    if (!file_) {
        error = "the match trace " + path + " cannot be written";
        return false;
    }
    std::string header = "match,frame,clock,time,phase,situation,ball_x,ball_y,ball_z";
    // Home before away, x before z: WriteFrame must emit its fields in this same order.
    for (const char* side : {"h", "a"}) {
        for (std::int32_t i = 1; i <= MatchSide::kStarters; ++i) {
            header += std::string(",") + side + std::to_string(i) + "_x," + side + std::to_string(i) + "_z";
        }
    }
    header += '\n';
    std::fputs(header.c_str(), file_);
    return true;
}

void MatchTrace::WriteFrame(std::int32_t match, std::int64_t frame, const LiveMatch& live) {
    if (!file_) return;
    // The member buffer keeps its capacity from frame to frame, which avoids an allocation for
    // each line.
    std::string& line = line_;
    line.clear();
    AppendInteger(line, match);
    line += ',';
    AppendInteger(line, frame);
    line += ',';
    // Zero-filled, so it reads as an empty string if nothing is put into it.
    char time[16] = {};
    AppendNumber(line, live.Clock());
    live.FormatClock(TextTarget{time, sizeof(time)}, 3);
    line += ',';
    line += time;
    line += ',';
    AppendInteger(line, live.CurrentPlayState());
    line += ',';
    AppendInteger(line, live.CurrentSituation());
    const MatchVector& ball = live.Ball().DisplayPosition();
    for (const float v : {ball.x, ball.y, ball.z}) {
        line += ',';
        AppendNumber(line, v);
    }
    for (const MatchSide* side : {&live.Home(), &live.Away()}) {
        for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) {
            const MatchPlayer& p = side->Player(i);
            if (!p.IsOnPitch()) {
                // Each field brings its own leading comma, so two commas make two empty fields and
                // later columns stay in place.
                line += ",,";
                continue;
            }
            line += ',';
            AppendNumber(line, p.GetDisplayPosition().x);
            line += ',';
            AppendNumber(line, p.GetDisplayPosition().z);
        }
    }
    line += '\n';
    // The result is not looked at here: a failure stays in the stream's error flag until Close
    // reads it.
    std::fwrite(line.data(), 1, line.size(), file_);
}

bool MatchTrace::Close(std::string& error) {
    if (!file_) return true;
    // The flag has to be read before fclose ends the stream. fclose itself can fail while flushing
    // buffered lines, so both results count, and file_ is cleared either way to prevent a second
    // close.
    const bool failed = std::ferror(file_) != 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed || !closed) {
        error = "writing the match trace " + path_ + " failed";
        return false;
    }
    return true;
}

std::int32_t PitchPicture::PixelX(float x) {
    // Rounds to the nearest pixel and shifts by the margin: x = 5500 gives 171.875, so 172 + 16 =
    // 188. Points slightly off the pitch land in the margin.
    return kMargin + static_cast<std::int32_t>(std::lround(x / kUnitsPerPixel));
}

std::int32_t PitchPicture::PixelY(float z) {
    return kMargin + static_cast<std::int32_t>(std::lround(z / kUnitsPerPixel));
}

std::uint32_t KitPixel(std::int32_t kitColour) {
    std::uint8_t a = 0, r = 0, g = 0, b = 0;
    if (KitColourRgba(kitColour, &a, &r, &g, &b) == 0) return 0xFF000000u;
    // The table's own alpha is dropped, so the colour is always opaque.
    return 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

void DrawPitchFrame(const LiveMatch& live, PitchPicture& picture) {
    Painter paint(picture);
    DrawPitch(paint, picture);
    // Later discs cover earlier ones: away players lie over home players, and the ball, drawn
    // last, over both.
    for (const MatchSide* side : {&live.Home(), &live.Away()}) {
        const std::uint32_t fill = KitPixel(side->GetKitColour());
        std::uint32_t ring = KitPixel(side->GetSecondKitColour());
        // A ring of the shirt's own colour would not show: the screen's
        // readable colour on it instead.
        if (ring == fill) {
            std::uint8_t a = 0, r = 0, g = 0, b = 0;
            ring = KitContrastColourRgba(side->GetKitColour(), &a, &r, &g, &b) != 0
                       ? 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b
                       : kOutline;
        }
        for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) {
            const MatchPlayer& p = side->Player(i);
            if (!p.IsOnPitch()) continue;
            const MatchVector& at = p.GetDisplayPosition();
            paint.Disc(PitchPicture::PixelX(at.x), PitchPicture::PixelY(at.z), kPlayerRadius, fill, ring);
        }
    }
    // The ball above its shadow, raised by its height.
    const MatchVector& ball = live.Ball().DisplayPosition();
    const std::int32_t bx = PitchPicture::PixelX(ball.x);
    const std::int32_t by = PitchPicture::PixelY(ball.z);
    // The height in pixels, with heights below the ground taken as 0: 320 units lift the ball by
    // 10 pixels. From 16 units up it rounds to at least 1, and the shadow appears.
    const std::int32_t lift =
        static_cast<std::int32_t>(std::lround(std::max(ball.y, 0.0f) / PitchPicture::kUnitsPerPixel));
    if (lift > 0) paint.Disc(bx, by, kBallRadius - 1, kShadow, kShadow);
    paint.Disc(bx, by - lift, kBallRadius, kBall, kOutline);
}

bool SavePitchPicture(const PitchPicture& picture, const std::string& path, std::string& error) {
    platform::raster::RasterSurface surface;
    // The writer only reads the pixels.
    surface.bits = reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(picture.pixels.data()));
    // In bytes, not pixels: 376 * 4 = 1504 from one row to the next.
    surface.pitch = PitchPicture::kWidth * 4;
    surface.width = PitchPicture::kWidth;
    surface.height = PitchPicture::kHeight;
    surface.format = D3DFMT_A8R8G8B8;
    std::string why;
    if (!platform::SaveSurfacePng(path, surface, false, &why)) {
        error = "the frame picture " + path + " cannot be written: " + why;
        return false;
    }
    return true;
}

std::string FrameFileName(std::int32_t match, std::int64_t frame) {
    char name[64];
    // The widths are minimums: match 1000 simply takes four digits. The longest possible numbers
    // still fit the buffer.
    std::snprintf(name, sizeof(name), "match%03d_frame%06lld.png", static_cast<int>(match),
                  static_cast<long long>(frame));
    return name;
}

}  // namespace varnok
