// The rasteriser's combiner for pixel programs: the sampled texels and the
// vertex colours go in as 0..1 values, r0 comes out rounded to 8 bits.
#include "platform/d3d9/pixel_program.h"
#include "platform/d3d9/soft_raster_internal.h"

namespace varnok::platform::raster::detail {

namespace {

// Reorders 0xAARRGGBB into red, green, blue, alpha, so element 0 is red: 0xFF800000 gives about
// {0.502, 0, 0, 1}.
pixel_program::Vec4 Unpack(std::uint32_t c) {
    constexpr float kScale = 1.0f / 255.0f;
    return {static_cast<float>((c >> 16) & 255u) * kScale, static_cast<float>((c >> 8) & 255u) * kScale,
            static_cast<float>(c & 255u) * kScale, static_cast<float>(c >> 24) * kScale};
}

// Adding 0.5 makes the truncating cast round to nearest: 0.5 gives 127.5 + 0.5 = 128. v must lie
// in 0..1, as nothing is clamped here and a result above 255 would spill into neighbouring bits
// when packed.
std::uint32_t Channel(float v) {
    return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
}

}  // namespace

std::uint32_t PixelProgramTextureMask(const pixel_program::Program& program) {
    return program.TextureMask();
}

void CombinePixelProgram(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
    const RasterState& st = *pipe.state;
    static const float kNoConstants[pixel_program::kConstants * 4] = {};
    pixel_program::Inputs inputs;
    // A state without constants makes the program read zeros instead of a null pointer.
    inputs.constants = st.pixelConstants ? st.pixelConstants : kNoConstants;
    for (int k = 0; k < n; ++k) {
        for (int s = 0; s < pixel_program::kTextures && s < kStages; ++s) {
            // A stage that is not sampled supplies opaque white, and its texel row goes unread.
            inputs.textures[s] =
                pipe.stages[s].sampled ? Unpack(buf.texel[s][k]) : pixel_program::Vec4{1, 1, 1, 1};
        }
        inputs.colours[0] = Unpack(buf.diffuse[k]);
        inputs.colours[1] = Unpack(buf.specular[k]);
        const pixel_program::Vec4 out = st.pixelProgram->Run(inputs);
        // Undoes the order of Unpack: element 3, alpha, returns to the top byte.
        buf.out[k] =
            (Channel(out[3]) << 24) | (Channel(out[0]) << 16) | (Channel(out[1]) << 8) | Channel(out[2]);
    }
}

}  // namespace varnok::platform::raster::detail
