// Feeds a vertex program from the bound streams: each declared input reads
// the declaration element of its usage (an FVF names position, blend
// weights, normal, point size, colours 0 and 1 and its texture sets), and
// the outputs become the clip-space vertices the rasteriser draws.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/soft_raster.h"
#include "platform/d3d9/vertex_program.h"

namespace varnok::vertex_program {

// Where each input register of `program` is read from.
struct InputFetch {
    struct Source {
        int stream = -1;  // -1: nothing bound, the register reads (0, 0, 0, 1)
        std::uint32_t offset = 0;
        std::uint32_t type = 0;
    };
    Source sources[shader_tokens::kInputRegisters];
};

// Matches the program's declared inputs against the vertex input's
// declaration (or FVF). False when the declaration is malformed.
bool BuildInputFetch(const Program& program, const platform::raster::RasterVertexInput& input,
                     InputFetch* fetch);

// Runs `program` for stream vertices first .. first + count - 1 into
// `vertices` (colours clamped to 0..1, oT0 and oT1 as the two coordinate
// sets) and, when `fog` is given, each vertex's fog value. False when an
// element of a vertex lies outside its stream.
bool RunVertexProgram(const Program& program, const InputFetch& fetch,
                      const platform::raster::RasterVertexInput& input, const float* constants,
                      std::uint32_t constantCount, std::int64_t first, std::uint32_t count,
                      std::vector<platform::raster::RasterClipVertex>* vertices, std::vector<float>* fog);

}  // namespace varnok::vertex_program
