// Area-averaging image resampling in 16.16 fixed point.
#include "engine3d/core/image_resample.h"

#include <algorithm>
#include <vector>

#include "engine3d/core/engine_error.h"

namespace varnok::engine {

namespace {

// One whole source pixel in 16.16 fixed point. Shifting a position right by 16 gives its cell, and
// dividing a distance by this gives a length in pixels.
constexpr std::int64_t kOne = 65536;

// Running channel sums, which start at zero because both accumulators in ImageResampleInto only
// add to them.
struct Rgba {
    float c[4] = {0, 0, 0, 0};
};

// The offset is computed in 64 bits because x and y are; x counts pixels of 4 bytes, so the image
// must be 32-bit.
const std::uint8_t* PixelAt(const EngineImage* image, std::int64_t x, std::int64_t y) {
    return image->pixels + y * image->stride + 4 * x;
}

// The weights of the source cells a span [a, b] covers: the first cell by
// what lies past `a`, whole cells by 1, the last by what lies up to `b`.
// Calls add(cell, weight). Returns the divisor (b - a) / 65536, or 0 when
// the span lies inside one cell (the cell then counts alone).
template <typename Add>
float Span(std::int64_t a, std::int64_t b, std::int64_t lastCell, Add add) {
    // Rounding in the step can carry a span past the edge, so both ends are clamped to the last
    // cell and no read leaves the image.
    const std::int64_t first = std::min(a >> 16, lastCell);
    const std::int64_t last = std::min(b >> 16, lastCell);
    if (first == last) {
        add(first, 1.0f);
        return 1.0f;
    }
    // The weights add up to exactly the returned divisor. For a = 0 and b = 131071 (4 pixels
    // reduced to 2), cell 0 gets 1, cell 1 gets 65535/65536, and the divisor is 131071/65536.
    add(first, static_cast<float>((first + 1) * kOne - a) / kOne);
    for (std::int64_t cell = first + 1; cell < last; ++cell) {
        add(cell, 1.0f);
    }
    add(last, static_cast<float>(b - last * kOne) / kOne);
    return static_cast<float>(b - a) / kOne;
}

}  // namespace

// Runs Span over the rows and, inside each row, over the columns, normalising the line before
// weighting it into the total. The images must not share pixels, since output is written while
// source pixels are still being read.
EngineImage* ImageResampleInto(EngineImage* destination, const EngineImage* source) {
    if (destination->depth != 32 || source->depth != 32 || !destination->pixels || !source->pixels ||
        destination->width < 1 || destination->height < 1 || source->width < 1 || source->height < 1) {
        EngineRaiseError(kEngineCorePluginId, kErrImageFormat);
        return nullptr;
    }
    const auto xStep = static_cast<std::int64_t>(static_cast<float>(source->width) /
                                                 static_cast<float>(destination->width) * 65536.0f);
    const auto yStep = static_cast<std::int64_t>(static_cast<float>(source->height) /
                                                 static_cast<float>(destination->height) * 65536.0f);
    const std::int64_t lastColumn = source->width - 1;
    const std::int64_t lastRow = source->height - 1;
    for (std::int32_t y = 0; y < destination->height; ++y) {
        const std::int64_t ya = y * yStep;
        // The end is one unit short of the next span, so a span ending on a cell boundary doesn't
        // touch the next cell. The max keeps it from falling below the start when the step is 0.
        // Enlarging 2 rows to 4 gives a step of 32768, so row 1 covers 32768 to 65535, which is
        // source row 0 alone.
        const std::int64_t yb = ya + std::max<std::int64_t>(yStep - 1, 0);
        std::uint8_t* out = destination->pixels + static_cast<std::int64_t>(y) * destination->stride;
        for (std::int32_t x = 0; x < destination->width; ++x) {
            const std::int64_t xa = x * xStep;
            const std::int64_t xb = xa + std::max<std::int64_t>(xStep - 1, 0);
            Rgba total;
            const float rows = Span(ya, yb, lastRow, [&](std::int64_t row, float rowWeight) {
                Rgba line;
                const float columns = Span(xa, xb, lastColumn, [&](std::int64_t column, float weight) {
                    const std::uint8_t* p = PixelAt(source, column, row);
                    for (int c = 0; c < 4; ++c) {
                        line.c[c] += static_cast<float>(p[c]) / 255.0f * weight;
                    }
                });
                for (int c = 0; c < 4; ++c) {
                    total.c[c] += line.c[c] / columns * rowWeight;
                }
            });
            for (int c = 0; c < 4; ++c) {
                const float value = std::clamp(total.c[c] / rows, 0.0f, 1.0f);
                // Adding 0.5 before truncating rounds to nearest: 0.5 becomes 128.0 and is stored
                // as 128.
                out[4 * x + c] = static_cast<std::uint8_t>(static_cast<std::int32_t>(value * 255.0f + 0.5f));
            }
        }
    }
    destination->flags =
        (destination->flags & ~kImageGammaCorrected) | (source->flags & kImageGammaCorrected);
    return destination;
}

// The caller owns the returned image. The source is only read, and a temporary 32-bit copy is made
// when its depth differs.
EngineImage* ImageResample(const EngineImage* image, std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return nullptr;
    }
    EngineImage* result = ImageCreate(width, height, 32);
    if (!result || !ImageAllocatePixelBuffer(result)) {
        if (result) ImageDestroy(result);
        return nullptr;
    }
    EngineImage* expanded = nullptr;
    const EngineImage* source = image;
    if (image->depth != 32) {
        expanded = ImageCreate(image->width, image->height, 32);
        if (!expanded || !ImageAllocatePixelBuffer(expanded) || !ImageCopy(expanded, image)) {
            if (expanded) ImageDestroy(expanded);
            ImageDestroy(result);
            return nullptr;
        }
        source = expanded;
    }
    EngineImage* done = ImageResampleInto(result, source);
    // The temporary copy is released before the result is checked, so it goes on both the success
    // and failure paths.
    if (expanded) ImageDestroy(expanded);
    if (!done) {
        ImageDestroy(result);
        return nullptr;
    }
    return result;
}

}  // namespace varnok::engine
