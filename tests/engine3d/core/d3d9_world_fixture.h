#pragma once
// The driver fixture with a hand-made world installed as the current world,
// the light extension registered and the lighting state open.

#include <memory>
#include <vector>

#include "d3d9_driver_fixture.h"
#include "engine3d/core/d3d9_lights.h"
#include "engine3d/core/d3d9_world_nodes.h"
#include "engine3d/core/engine.h"
#include "fake_world.h"

namespace varnok::engine::testing {

class D3D9WorldTest : public D3D9DriverTest {
protected:
    void SetUp() override {
        D3D9DriverTest::SetUp();
        SetD3D9WorldAccess(&access_);
    }
    void TearDown() override {
        for (EnginePipeline* pipeline : pipelines_) PipelineDestroy(pipeline);
        pipelines_.clear();
        if (GetEngineInstance()->status == kEngineStarted) ResourceArenaEmpty();
        keep_.clear();
        CloseD3D9Lighting();
        GetEngineInstance()->currentWorld = nullptr;
        SetD3D9WorldAccess(nullptr);
        D3D9DriverTest::TearDown();
    }
    // The engine started on the driver, the world current, lighting open.
    bool StartWorld(const D3D9AdapterConfig& config = DefaultAdapterConfig()) {
        if (!Start(config) || !RegisterD3D9LightPlugin()) return false;
        OpenD3D9Lighting();
        GetEngineInstance()->currentWorld = &world_;
        return true;
    }
    EnginePipeline* Pipeline(EnginePipelineNodeDefinition* node, std::int32_t owner = 2) {
        EnginePipeline* pipeline = PipelineCreate();
        EnginePipelineNodeDefinition* chain[] = {node, nullptr};
        if (!pipeline || !PipelineBeginEdit(pipeline) || !PipelineAddNodeChain(pipeline, nullptr, chain) ||
            !PipelineEndEdit(pipeline)) {
            return nullptr;
        }
        pipeline->owner = owner;
        pipelines_.push_back(pipeline);
        return pipeline;
    }
    std::int32_t Draw(EnginePipeline* pipeline, void* object) {
        // The body's answer is the node's: run it directly on the entry node.
        EnginePipelineNode* node = &pipeline->nodes[pipeline->entryNode];
        const EnginePipelineExecuteParams params{object, nullptr};
        return node->definition->body(node, &params);
    }
    std::size_t Draws() {
        return Log().Count(D3D9Call::kDrawPrimitive) + Log().Count(D3D9Call::kDrawIndexedPrimitive);
    }

    // Scene objects that outlive every entry made for them (entries keep
    // pointers to their owners until the arena is emptied).
    template <typename T>
    T& Make() {
        auto object = std::make_shared<T>();
        keep_.push_back(object);
        return *object;
    }
    std::vector<std::shared_ptr<void>> keep_;
    FakeWorldAccess access_;
    FakeWorld world_;
    std::vector<EnginePipeline*> pipelines_;
};

}  // namespace varnok::engine::testing
