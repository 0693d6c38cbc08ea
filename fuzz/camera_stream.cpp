// Reads a camera from arbitrary bytes on a started engine. A camera that
// reads must survive being put on a frame and synchronised (its view matrix
// and frustum computed from whatever the record held).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/stream.h"

namespace {

using namespace varnok::engine;

bool StartEngine() {
    static void* window = &window;
    return EngineInit(nullptr, 0, 0x10000) && EngineOpen(&window) && EngineStart();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = StartEngine();
    if (!started || size > 0xFFFFFFFFu) return 0;
    std::vector<std::uint8_t> copy(data, data + size);
    const EngineMemoryBlock block{copy.data(), static_cast<std::uint32_t>(size)};
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
    if (!stream) return 0;
    if (EngineCamera* camera = CameraStreamRead(stream)) {
        EngineFrame* frame = FrameCreate();
        if (frame) {
            AttachObjectToFrame(&camera->object, frame);
            SyncDirtyFrames();
        }
        CameraDestroy(camera);
        if (frame) FrameDestroy(frame);
    }
    StreamClose(stream, nullptr);
    EngineError error{};
    ErrorGet(&error);
    return 0;
}
