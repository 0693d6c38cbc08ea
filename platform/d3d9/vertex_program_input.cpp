/*
 * Turns bound vertex streams into clip-space vertices by running a decoded vertex program over
 * them. BuildInputFetch first resolves the program's declared inputs to a stream, offset and type,
 * and RunVertexProgram then uses that table for a range of vertices: it checks the stream bounds,
 * loads the registers, runs the program and copies the outputs. The fetch table has to be built
 * from the same vertex input that is passed to the run, because its stream numbers index that
 * input's streams.
 */
#include "platform/d3d9/vertex_program_input.h"

#include "platform/d3d9/vertex_format.h"

namespace varnok::vertex_program {

namespace raster = platform::raster;

namespace {

struct UsageElement {
    std::uint32_t usage;
    std::uint32_t index;
    int stream;
    std::uint32_t offset;
    std::uint32_t type;
};

// A declaration takes precedence over the FVF. It has to reach its end marker within
// MAXD3DDECLLENGTH entries, otherwise the result is false; after a failure `out` may still hold
// the elements read before it.
bool ElementsOf(const raster::RasterVertexInput& input, std::vector<UsageElement>* out) {
    if (input.declaration) {
        for (std::uint32_t i = 0; i < MAXD3DDECLLENGTH; ++i) {
            const D3DVERTEXELEMENT9& e = input.declaration[i];
            if (IsDeclEnd(e)) return true;
            // The stream number is checked here because RunVertexProgram uses it as an array index
            // without testing it again.
            if (e.Stream >= raster::RasterVertexInput::kMaxStreams || DeclTypeSize(e.Type) == 0) return false;
            out->push_back({e.Usage, e.UsageIndex, e.Stream, e.Offset, e.Type});
        }
        return false;
    }
    FvfLayout layout;
    if (!DecodeFvf(input.fvf, &layout)) return false;
    // FVF vertices come from stream 0 alone; an element the FVF lacks has the type UNUSED and is
    // left out.
    auto add = [&](std::uint32_t usage, std::uint32_t index, const FvfElement& e) {
        if (e.type != D3DDECLTYPE_UNUSED) out->push_back({usage, index, 0, e.offset, e.type});
    };
    add(layout.pretransformed ? D3DDECLUSAGE_POSITIONT : D3DDECLUSAGE_POSITION, 0, layout.position);
    add(D3DDECLUSAGE_BLENDWEIGHT, 0, layout.blendWeight);
    add(D3DDECLUSAGE_NORMAL, 0, layout.normal);
    add(D3DDECLUSAGE_PSIZE, 0, layout.pointSize);
    add(D3DDECLUSAGE_COLOR, 0, layout.diffuse);
    add(D3DDECLUSAGE_COLOR, 1, layout.specular);
    for (std::uint32_t set = 0; set < layout.texCoordCount && set < 8; ++set)
        add(D3DDECLUSAGE_TEXCOORD, set, layout.texCoord[set]);
    return true;
}

float Clamp01(float v) {
    // The negated comparison also sends NaN to 0, which `v <= 0` would let through.
    if (!(v > 0.0f)) return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

}  // namespace

bool BuildInputFetch(const Program& program, const raster::RasterVertexInput& input, InputFetch* fetch) {
    std::vector<UsageElement> elements;
    if (!ElementsOf(input, &elements)) return false;
    *fetch = InputFetch{};
    // A declared input without a matching element is no failure: its source keeps stream -1. If
    // two elements share a usage and index, the first one wins.
    for (const InputBinding& b : program.Inputs()) {
        for (const UsageElement& e : elements) {
            if (e.usage == b.usage && e.index == b.usageIndex) {
                fetch->sources[b.reg] = InputFetch::Source{e.stream, e.offset, e.type};
                break;
            }
        }
    }
    return true;
}

bool RunVertexProgram(const Program& program, const InputFetch& fetch, const raster::RasterVertexInput& input,
                      const float* constants, std::uint32_t constantCount, std::int64_t first,
                      std::uint32_t count, std::vector<raster::RasterClipVertex>* vertices,
                      std::vector<float>* fog) {
    if (first < 0) return false;
    // Every element read must lie inside its stream for the whole range.
    for (const InputFetch::Source& s : fetch.sources) {
        if (s.stream < 0) continue;
        const raster::RasterStream& stream = input.streams[s.stream];
        if (!stream.data) return false;
        // Checking the last vertex covers the earlier ones, whose offsets are smaller. With first
        // 2, count 3, stride 16 and a 12-byte element at offset 12, last is 4 and need is 64 + 12
        // + 12 = 88 bytes. A count of 0 still checks vertex `first`.
        std::uint64_t last = static_cast<std::uint64_t>(first) + (count ? count - 1 : 0);
        std::uint64_t need = last * stream.stride + s.offset + DeclTypeSize(s.type);
        if (need > stream.size) return false;
    }
    vertices->resize(count);
    if (fog) fog->resize(count);
    Vec4 registers[shader_tokens::kInputRegisters];
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t vi = static_cast<std::uint64_t>(first) + i;
        for (std::uint32_t r = 0; r < shader_tokens::kInputRegisters; ++r) {
            const InputFetch::Source& s = fetch.sources[r];
            if (s.stream < 0) {
                registers[r] = Vec4{{0, 0, 0, 1}};
                continue;
            }
            const raster::RasterStream& stream = input.streams[s.stream];
            raster::DecodeVertexElement(s.type, stream.data + vi * stream.stride + s.offset, registers[r].v);
        }
        // Constructed anew for each vertex, so an output the program leaves unwritten has its
        // default and not the previous vertex's value.
        Outputs out;
        program.Run(registers, constants, constantCount, &out);
        raster::RasterClipVertex& v = (*vertices)[i];
        for (int k = 0; k < 4; ++k) {
            v.position[k] = out.position.v[k];
            v.diffuse[k] = Clamp01(out.colour[0].v[k]);
            v.specular[k] = Clamp01(out.colour[1].v[k]);
        }
        // Every coordinate set a stage can read: oT0 to oT3.
        for (int set = 0; set < raster::RasterState::kStageCount; ++set) {
            for (int k = 0; k < 4; ++k) v.texCoord[set][k] = out.texCoord[set].v[k];
        }
        v.fog = out.fog;
        if (fog) (*fog)[i] = out.fog;
    }
    return true;
}

}  // namespace varnok::vertex_program
