// Immediate-mode 3D on the Direct3D 9 driver over the software device: the
// cost of handing a batch over and submitting it (reducing the vertices into
// the vertex ring, the index buffer, the state caches, the device's vertex
// stage), with every triangle beyond the far plane so that almost no pixel
// work is counted. Reported as vertices per second; beside it, the bare cost
// of running a one-node pipeline.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/im3d.h"
#include "engine3d/core/pipeline.h"
#include "platform/window_null.h"

namespace {

using namespace varnok;
using namespace varnok::engine;

// The engine started on the Direct3D 9 driver for one benchmark.
class Engine {
public:
    Engine() : window_(platform::CreateNullWindow("im3d-bench", 320, 240)) {
        handle_ = window_->Handle();
        started_ = EngineSetDriver(D3D9Driver()) && EngineInit(nullptr, 0, 0x10000) && EngineOpen(&handle_) &&
                   EngineStart() && BeginDeviceScene();
    }
    ~Engine() {
        EngineStop();
        EngineClose();
        EngineShutdown();
        EngineSetDriver(nullptr);
    }
    bool started() const { return started_; }

private:
    std::unique_ptr<platform::Window> window_;
    void* handle_ = nullptr;
    bool started_ = false;
};

std::vector<Im3DVertex> Batch(std::int32_t count) {
    std::vector<Im3DVertex> vertices(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const float f = static_cast<float>(i % 97) * 0.01f;
        vertices[static_cast<std::size_t>(i)] = Im3DVertex{f, -f, 50.0f, 0, 0, 1, 0xFF808080u, f, f};
    }
    return vertices;
}

// Hands over a batch of range(0) vertices and draws it with `draw` each iteration.
template <typename Draw>
void RunBatches(benchmark::State& state, Draw draw) {
    Engine engine;
    if (!engine.started()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    const auto count = static_cast<std::int32_t>(state.range(0));
    std::vector<Im3DVertex> vertices = Batch(count);
    for (auto _ : state) {
        Im3DTransformVertices(vertices.data(), count, nullptr, 0);
        benchmark::DoNotOptimize(draw(count));
        Im3DFinish();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Im3DTriangleList(benchmark::State& state) {
    RunBatches(state, [](std::int32_t) { return Im3DDraw(kIm3DTriangleList); });
}
BENCHMARK(BM_Im3DTriangleList)->Arg(96)->Arg(3000);

void BM_Im3DIndexedLines(benchmark::State& state) {
    // Each vertex joined to the next: twice as many indices as vertices.
    std::vector<std::uint16_t> indices(static_cast<std::size_t>(state.range(0)) * 2);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<std::uint16_t>((i / 2 + i % 2) % static_cast<std::size_t>(state.range(0)));
    }
    RunBatches(state, [&](std::int32_t) {
        return Im3DDrawIndexed(kIm3DLineList, indices.data(), static_cast<std::int32_t>(indices.size()));
    });
}
BENCHMARK(BM_Im3DIndexedLines)->Arg(4)->Arg(1000);

std::int32_t EmptyBody(EnginePipelineNode*, const EnginePipelineExecuteParams*) {
    return 1;
}

void BM_PipelineExecute(benchmark::State& state) {
    Engine engine;
    if (!engine.started()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    EnginePipelineNodeDefinition node{"bench", EmptyBody, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr,   0,       nullptr, nullptr, 0,
                                      nullptr, 0,         0,       0};
    EnginePipeline* pipeline = PipelineCreate();
    EnginePipelineNodeDefinition* chain[2] = {&node, nullptr};
    if (!pipeline || !PipelineBeginEdit(pipeline) || !PipelineAddNodeChain(pipeline, nullptr, chain) ||
        !PipelineEndEdit(pipeline)) {
        state.SkipWithError("the pipeline did not compile");
        return;
    }
    int object = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PipelineExecute(pipeline, &object, 1));
    PipelineDestroy(pipeline);
}
BENCHMARK(BM_PipelineExecute);

}  // namespace
