// Loads emitter files from arbitrary bytes into a particle system on an
// engine started on the null driver with the spline plug-in, then runs the
// system for a few frames and draws it: every shape, path, count and name
// the bytes can make must stay inside the system's arrays and limits.
//
// Each input is tried twice: as a whole file, and written over a complete
// file of ten enabled emitters (the first two bytes give the offset), so
// that short inputs reach the records and paths as well as the size checks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/world/spline.h"
#include "ui/elements/emitter_file.h"
#include "ui/elements/particle_group.h"
#include "ui/elements/particle_system.h"

using namespace varnok;
using namespace varnok::ui;

namespace {

bool Started() {
    static void* window = &window;
    static const bool started = engine::EngineInit(nullptr, 0, 0x10000) && engine::AttachSplinePlugin() &&
                                engine::EngineOpen(&window) && engine::EngineStart();
    return started;
}

// Counts what it is handed and checks the spawn template's numbers are read.
class CountingGroup : public ParticleGroupInterface {
public:
    void Init(std::int32_t capacity) override {
        if (capacity < 0 || capacity > kMaxParticlesPerEmitter) __builtin_trap();
        capacity_ = capacity;
    }
    void SetFlags(std::uint32_t) override {}
    void SetGravity(float) override {}
    void SetColourRamp(const float* ramp) override {
        volatile float sink = ramp[0] + ramp[127];
        (void)sink;
    }
    void SetTexture(engine::EngineTexture*) override {}
    void SetBlend(std::uint16_t, std::uint16_t) override {}
    void SetPathSpline(engine::Spline*) override {}
    void Emit(std::int32_t n, const ParticleSpawn& spawn) override {
        volatile float sink = spawn.position.x + spawn.lifetime + spawn.angularVelocity.z;
        (void)sink;
        live_ += n;
        if (live_ > capacity_) live_ = capacity_;
    }
    void Update(float) override {}
    std::int32_t Render(std::int32_t) override { return live_; }
    void Release() override {}

private:
    std::int32_t capacity_ = 0;
    std::int32_t live_ = 0;
};

std::unique_ptr<ParticleGroupInterface> MakeGroup() {
    return std::make_unique<CountingGroup>();
}

const std::vector<std::uint8_t>& BaseFile() {
    static const std::vector<std::uint8_t> bytes = [] {
        EmitterFile file;
        file.mask = 0x3FF;
        const std::int32_t shapes[4] = {kShapePoint, kShapePath, kShapeModel, kShapeArea};
        for (std::int32_t i = 0; i < kParticleEmitters; ++i) {
            file.emitters[i].shape = shapes[i % 4];
            file.emitters[i].window = {0.0f, 100.0f};
            file.emitters[i].maxParticles = 50;
            file.paths[i].points = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 1}, {0, -1, 0}};
        }
        return WriteEmitterFile(file);
    }();
    return bytes;
}

void Run(std::span<const std::uint8_t> bytes) {
    ParticleSystem system(MakeGroup);
    if (system.LoadBytes(bytes) != 0) return;
    for (int frame = 0; frame < 3; ++frame) system.Update(0.4f);
    system.Render();
    system.Release();
    engine::EngineError error{};
    engine::ErrorGet(&error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Started()) return 0;
    Run({data, size});
    if (size < 2) return 0;
    std::vector<std::uint8_t> patched = BaseFile();
    const std::size_t offset =
        (static_cast<std::size_t>(data[0]) | (static_cast<std::size_t>(data[1]) << 8)) % patched.size();
    for (std::size_t k = 2; k < size && offset + k - 2 < patched.size(); ++k)
        patched[offset + k - 2] = data[k];
    Run(patched);
    return 0;
}
