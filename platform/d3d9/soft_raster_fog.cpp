// Fog of the software rasteriser: the fog factor of each mode, the choice of
// where a draw's factor comes from, and the blend of a span towards the fog
// colour.
#include <cmath>

#include "platform/d3d9/soft_raster_internal.h"

namespace varnok::platform::raster::detail {

float FogFactor(std::uint32_t mode, float d, float start, float end, float density) {
    float f = 1.0f;
    switch (mode) {
        case D3DFOG_LINEAR:
            if (end != start)
                f = (end - d) / (end - start);
            else
                f = d < end ? 1.0f : 0.0f;
            break;
        case D3DFOG_EXP:
            f = std::exp(-(d * density));
            break;
        case D3DFOG_EXP2: {
            float t = d * density;
            f = std::exp(-(t * t));
            break;
        }
        default:
            return 1.0f;
    }
    if (!(f > 0.0f)) return 0.0f;  // also NaN
    return f < 1.0f ? f : 1.0f;
}

namespace {

// A projection that leaves the camera-space z in w: w is then an eye distance.
bool WFriendly(const RasterMatrix& projection) {
    return projection.m[2][3] == 1.0f && projection.m[3][3] == 0.0f;
}

}  // namespace

void SetupFog(PixelPipeline& pipe, bool eyeW) {
    const RasterState& st = *pipe.state;
    pipe.fog = st.fogEnable;
    pipe.fogTableMode = IsFogMode(st.fogTableMode) ? st.fogTableMode : D3DFOG_NONE;
    pipe.fogOnW = st.wFog && (eyeW || WFriendly(st.projection));
}

void BlendFogSpan(const PixelPipeline& pipe, SpanBuffers& buf, const float* factor, int n) {
    D3DCOLOR fc = pipe.state->fogColor;
    const float fr = static_cast<float>((fc >> 16) & 255u), fg = static_cast<float>((fc >> 8) & 255u),
                fb = static_cast<float>(fc & 255u);
    for (int k = 0; k < n; ++k) {
        float f = factor[k], g = 1.0f - f;
        std::uint32_t c = buf.out[k];
        auto mix = [&](std::uint32_t shift, float fogChannel) {
            float v = static_cast<float>((c >> shift) & 255u) * f + fogChannel * g;
            std::uint32_t b = v >= 255.0f ? 255u : (v > 0.0f ? static_cast<std::uint32_t>(v + 0.5f) : 0u);
            return b << shift;
        };
        buf.out[k] = (c & 0xFF000000u) | mix(16, fr) | mix(8, fg) | mix(0, fb);
    }
}

}  // namespace varnok::platform::raster::detail
