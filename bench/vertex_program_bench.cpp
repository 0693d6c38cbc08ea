// Vertices per second through the vertex-program interpreter for the
// longest generated program of a sweep, and through each processor skinning
// routine (plain and vector forms).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine3d/core/d3d9_skin.h"
#include "engine3d/core/d3d9_vertex_shader_generator.h"
#include "platform/d3d9/d3dx9_shader.h"
#include "platform/d3d9/vertex_program.h"

namespace {

using namespace varnok;
using namespace varnok::engine;

// Both benchmarks treat this many vertices as one iteration, so their vertex counters multiply it
// by the iteration count. The per-vertex buffers are sized from it too.
constexpr int kVertices = 1024;

// The longest text among keys with up to four lights of each kind, skinning,
// fog and normalised normals at level 20.
std::string LongestProgram() {
    std::string longest;
    // The three light kinds share one count, so the last value gives twelve lights. With five
    // skinning settings per count, 25 texts are compared.
    for (int lights = 0; lights <= 4; ++lights) {
        for (int skin = 0; skin <= 4; ++skin) {
            VertexShaderKey key;
            key.SetDirectionalLights(lights);
            key.SetPointLights(lights);
            key.SetSpotLights(lights);
            key.bytes[2] = 0x20 | 0x40 | 0x80 | 0x10;
            key.SetSkinning(skin);
            key.SetFog(3);
            VertexShaderRegisters regs;
            std::string text = WriteVertexShaderText(key, VertexShaderTarget{20, false, 256}, &regs);
            // Text length stands in for the amount of work, and on equal lengths the earlier key's
            // text is kept.
            if (text.size() > longest.size()) longest = text;
        }
    }
    return longest;
}

void BM_InterpreterLongestProgram(benchmark::State& state) {
    std::vector<DWORD> tokens;
    std::string error;
    // Generating, assembling and decoding happen once, before the timed loop, so the measured time
    // is that of Run alone.
    if (!shader_asm::Assemble(LongestProgram(), &tokens, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    vertex_program::Program program;
    program.Decode(tokens.data(), tokens.size());
    // Room for 256 registers of four floats, the same count that Run is given below.
    std::vector<float> constants(4 * 256);
    // The pattern repeats from 0 to 0.96, which keeps the arithmetic on small finite values.
    for (std::size_t i = 0; i < constants.size(); ++i) constants[i] = 0.01f * static_cast<float>(i % 97);
    // Sixteen input registers per vertex, stored together: vertex v starts at element 16 * v.
    std::vector<vertex_program::Vec4> inputs(16 * kVertices);
    for (int v = 0; v < kVertices; ++v) {
        for (int r = 0; r < 16; ++r) {
            const float f = static_cast<float>(v + r);
            inputs[16 * v + r] = vertex_program::Vec4{{std::sin(f), std::cos(f), 0.5f, 1.0f}};
        }
        // Replaces the sine and cosine written by the loop above, which can be fractional or
        // negative and would not serve as offsets.
        inputs[16 * v + 2] = vertex_program::Vec4{{0, 3, 6, 9}};  // palette offsets
    }
    vertex_program::Outputs out;
    for (auto _ : state) {
        for (int v = 0; v < kVertices; ++v) program.Run(&inputs[16 * v], constants.data(), 256, &out);
        benchmark::DoNotOptimize(out.position.v[0]);
    }
    state.counters["instructions"] = static_cast<double>(program.Instructions().size());
    state.counters["vertices"] =
        benchmark::Counter(static_cast<double>(kVertices) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpreterLongestProgram);

// Arg 0: 0 one matrix, 1 one bone, 2 two weights, 4 four weights; Arg 1: vector form.
void BM_SkinVertices(benchmark::State& state) {
    // The output interleaves position and normal, hence two vectors per vertex.
    std::vector<EngineVector> positions(kVertices), normals(kVertices), out(2 * kVertices);
    std::vector<float> weights(4 * kVertices);
    std::vector<std::uint8_t> indices(4 * kVertices);
    std::vector<EngineMatrix> palette(8, MatrixIdentity());
    for (int b = 0; b < 8; ++b) palette[b].position = EngineVector{static_cast<float>(b), 0.5f, -1.0f};
    for (int v = 0; v < kVertices; ++v) {
        const float f = static_cast<float>(v);
        positions[v] = {std::sin(f), std::cos(f), f * 0.001f};
        normals[v] = {0, 0, 1};
        // The first weight runs from 0.25 to about 0.68 and the others share the rest, so the four
        // sum to one. For v = 0 they are 0.25, 0.375, 0.1875 and 0.1875.
        const float w = 0.25f + 0.5f * static_cast<float>(v % 7) / 7.0f;
        weights[4 * v] = w;
        weights[4 * v + 1] = (1 - w) * 0.5f;
        weights[4 * v + 2] = (1 - w) * 0.25f;
        weights[4 * v + 3] = (1 - w) * 0.25f;
        // The remainder keeps indices inside the eight-matrix palette: vertex 6 uses 6, 7, 0 and
        // 1.
        for (int k = 0; k < 4; ++k) indices[4 * v + k] = static_cast<std::uint8_t>((v + k) % 8);
    }
    // The batch holds raw pointers into the vectors above, so none of them may be resized while it
    // is in use. Positions start at out[0], normals at out[1], and the stride of two vectors steps
    // both to the next vertex.
    SkinBatch batch{kVertices,
                    weights.data(),
                    indices.data(),
                    palette.data(),
                    8,
                    positions.data(),
                    reinterpret_cast<std::uint8_t*>(&out[0]),
                    normals.data(),
                    reinterpret_cast<std::uint8_t*>(&out[1]),
                    2 * sizeof(EngineVector)};
    const bool vector = state.range(1) != 0;
    for (auto _ : state) {
        // The choice is made once per batch, so its cost is spread over 1024 vertices.
        switch (state.range(0)) {
            case 0:
                vector ? SkinVerticesOneMatrixSse(batch, 3) : SkinVerticesOneMatrix(batch, 3);
                break;
            case 1:
                vector ? SkinVerticesOneBoneSse(batch) : SkinVerticesOneBone(batch);
                break;
            case 2:
                vector ? SkinVerticesTwoWeightsSse(batch) : SkinVerticesTwoWeights(batch);
                break;
            default:
                vector ? SkinVerticesFourWeightsSse(batch) : SkinVerticesFourWeights(batch);
                break;
        }
        benchmark::DoNotOptimize(out[0].x);
    }
    state.counters["vertices"] =
        benchmark::Counter(static_cast<double>(kVertices) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
// Four routines in two forms give eight runs.
BENCHMARK(BM_SkinVertices)->ArgsProduct({{0, 1, 2, 4}, {0, 1}});

}  // namespace
