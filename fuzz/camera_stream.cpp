// Reads a camera from arbitrary bytes on a started engine. A camera that
// reads must survive being put on a frame and synchronised (its view matrix
// and frustum computed from whatever the record held).

#include <cstddef>
#include <cstdint>

#include "engine3d/core/camera.h"
#include "engine3d/core/frame.h"
#include "fuzz/engine_fuzz.h"

using namespace varnok::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzz::EngineStarted()) return 0;
    fuzz::InputStream input(data, size);
    if (!input.get()) return 0;
    EngineCamera* camera = CameraStreamRead(input.get());
    if (!camera) return 0;
    if (EngineFrame* frame = FrameCreate()) {
        AttachObjectToFrame(&camera->object, frame);
        SyncDirtyFrames();
        CameraDestroy(camera);
        FrameDestroy(frame);
    } else {
        CameraDestroy(camera);
    }
    return 0;
}
