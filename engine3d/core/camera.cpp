// Cameras: clip settings, the view matrix and frustum, the update bracket
// and the stream reader.
#include "engine3d/core/camera.h"

#include <cmath>
#include <cstring>

#include "base/byte_io.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"

namespace varnok::engine {

// Turns a camera's window, offset, clip planes and projection into a view matrix, eight frustum
// corners, six planes and a depth mapping. Setters store values and mark the frame dirty;
// CameraSync then derives the geometry from the frame's world matrix, while the depth mapping is
// refreshed at once. CameraBeginUpdate syncs dirty frames before the device starts, and
// CameraEndUpdate closes the bracket. Cameras come from a free list that CameraModuleOpen must
// create first, with entries sized by this registry at that moment.
EnginePluginRegistry g_cameraRegistry = MakePluginRegistry(sizeof(EngineCamera));
std::int32_t g_cameraModuleOffset = -1;

namespace {

constexpr std::uint32_t kHintCameraFreeList = 0x40005;
constexpr std::uint32_t kHintCamera = 0x30005;
// Seven floats and one 32-bit projection: 7 * 4 + 4 = 32 bytes.
constexpr std::uint32_t kCameraStructBytes = 32;

std::int32_t g_cameraModuleOpenCount = 0;
EngineFreeList g_cameraFreeListSpace{};

// Null unless the module is open, so the offset, -1 at first, is not used for a lookup before
// then. CameraCreate and CameraDestroy both rely on this check.
CameraModuleBlock* Block() {
    if (g_cameraModuleOpenCount <= 0) {
        return nullptr;
    }
    return static_cast<CameraModuleBlock*>(EngineModuleBlock(g_cameraModuleOffset));
}

EngineVector Add(EngineVector a, EngineVector b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
EngineVector Sub(EngineVector a, EngineVector b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
EngineVector Scale(EngineVector a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
EngineVector Neg(EngineVector a) {
    return {-a.x, -a.y, -a.z};
}
float Dot(EngineVector a, EngineVector b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
EngineVector Cross(EngineVector a, EngineVector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Scales by an approximate inverse root of the squared length, so the result is only as close to
// unit length as ApproxInvSqrt makes it.
EngineVector Normalised(EngineVector v) {
    return Scale(v, ApproxInvSqrt(Dot(v, v)));
}

// A camera without a frame has nothing to mark; CameraSync does no work for it either.
void MarkFrame(EngineCamera* camera) {
    if (camera->object.frame) {
        FrameMarkDirty(camera->object.frame);
    }
}

// Stores the plane as dot(normal, p) = distance, with one flag per axis for the normal's sign. A
// normal of (0.6, -0.8, 0) gives flags 1, 0, 1; testing the sign bit makes -0.0 count as negative.
void SetPlane(FrustumPlane* plane, EngineVector normal, float distance) {
    plane->normal = normal;
    plane->distance = distance;
    plane->positive[0] = std::signbit(normal.x) ? 0 : 1;
    plane->positive[1] = std::signbit(normal.y) ? 0 : 1;
    plane->positive[2] = std::signbit(normal.z) ? 0 : 1;
}

// Builds a matrix whose output is x, y and depth along the camera's at axis. In perspective, x and
// y still need dividing by depth, after which the window spans 0 to 1. With window 1 and no
// offset, a point 2 along right at depth 2 gives x = -0.5 * 2 + 0.5 * 2 = 0, and one at -2 gives 2
// / 2 = 1. In parallel projection x and y are final without the division.
void ComputeViewMatrix(EngineCamera* camera, const EngineMatrix& world) {
    const EngineVector& r = world.right;
    const EngineVector& u = world.up;
    const EngineVector& at = world.at;
    const EngineVector& p = world.position;
    const float a = -0.5f * camera->recipViewWindow[0];
    const float c = -0.5f * camera->recipViewWindow[1];
    const float ox = camera->viewOffset[0];
    const float oy = camera->viewOffset[1];
    const bool perspective = camera->projection == kCameraPerspective;
    // The offset shears the view in proportion to depth. The extra 0.5 belongs to perspective
    // only, where it becomes the window centre after the division by depth.
    const float b = perspective ? 0.5f - a * ox : -a * ox;
    const float d = perspective ? 0.5f + c * oy : c * oy;
    const EngineVector x = Add(Scale(r, a), Scale(at, b));
    const EngineVector y = Add(Scale(u, c), Scale(at, d));
    EngineMatrix& view = camera->viewMatrix;
    // The axes x, y and at fill the columns, not the rows, because a point is transformed as a sum
    // of rows weighted by its coordinates.
    view.right = {x.x, y.x, at.x};
    view.up = {x.y, y.y, at.y};
    view.at = {x.z, y.z, at.z};
    // Subtracting b and d cancels the shear at depth 1, so the view offset leaves the window at
    // that distance where it was.
    view.position = {0.5f - b - Dot(x, p), 0.5f - d - Dot(y, p), -Dot(at, p)};
    MatrixOptimise(&view, nullptr);
}

// Corners 0 to 3 lie on the near plane and 4 to 7 on the far plane, both in the order +right +up,
// -right +up, -right -up, +right -up. ComputePlanes depends on this order.
void ComputeCorners(EngineCamera* camera, const EngineMatrix& world) {
    const float wx = camera->viewWindow[0];
    const float wy = camera->viewWindow[1];
    const float ox = camera->viewOffset[0];
    const float oy = camera->viewOffset[1];
    const float n = camera->nearPlane;
    const float f = camera->farPlane;
    EngineVector* corners = camera->corners;
    if (camera->projection == kCameraPerspective) {
        const EngineVector& r = world.right;
        const EngineVector& u = world.up;
        EngineVector dir[4];
        dir[0] = Add(Add(world.at, Scale(r, wx)), Scale(u, wy));
        dir[1] = Sub(dir[0], Scale(r, 2 * wx));
        dir[2] = Sub(dir[1], Scale(u, 2 * wy));
        dir[3] = Add(dir[2], Scale(r, 2 * wx));
        // The eye moves by the offset and each ray is bent back by the same amount, so at distance
        // 1 the two cancel, matching the view matrix.
        const EngineVector offset = Sub(Scale(u, oy), Scale(r, ox));
        const EngineVector eye = Add(world.position, offset);
        for (int k = 0; k < 4; ++k) {
            corners[k] = Add(eye, Scale(Sub(dir[k], offset), n));
            corners[4 + k] = Add(eye, Scale(Sub(dir[k], offset), f));
        }
        return;
    }
    // The offset's effect shrinks to nothing at distance 1. With half-width 1, x offset 0.5 and
    // near plane 0.05, corner 0 gets x = 1 - 0.95 * 0.5 = 0.525 in camera space.
    const float s = 1 - n;
    const float t = 1 - f;
    const float sx[4] = {wx, -wx, -wx, wx};
    const float sy[4] = {wy, wy, -wy, -wy};
    for (int k = 0; k < 4; ++k) {
        corners[k] = {sx[k] - s * ox, sy[k] + s * oy, n};
        corners[4 + k] = {sx[k] - t * ox, sy[k] + t * oy, f};
    }
    TransformPointsByMatrix(corners, corners, 8, &world);
}

// Needs the corners already computed for the same world matrix. Planes 0 and 1 are far and near,
// with normals pointing out of the frustum, so an inside point has dot(normal, p) at or below the
// distance.
void ComputePlanes(EngineCamera* camera, const EngineMatrix& world) {
    const EngineVector* c = camera->corners;
    const EngineVector& n0 = c[0];
    const EngineVector& n1 = c[1];
    const EngineVector& n3 = c[3];
    const EngineVector& f0 = c[4];
    const EngineVector& f1 = c[5];
    const EngineVector& f2 = c[6];
    const EngineVector& f3 = c[7];
    FrustumPlane* planes = camera->planes;
    SetPlane(&planes[0], world.at, Dot(world.at, f0));
    SetPlane(&planes[1], Neg(world.at), -Dot(world.at, n0));
    // Sides 2 and 3 both contain near corner 1, and sides 4 and 5 both contain near corner 3, so
    // one corner of each pair is enough to find the distances. The operand order of each cross
    // product decides which way its normal faces.
    const EngineVector side2 = Normalised(Cross(Sub(n1, f1), Sub(f2, f1)));
    const EngineVector side3 = Normalised(Cross(Sub(f0, f1), Sub(n1, f1)));
    SetPlane(&planes[2], side2, Dot(side2, n1));
    SetPlane(&planes[3], side3, Dot(side3, n1));
    const bool perspective = camera->projection == kCameraPerspective;
    // In parallel projection opposite sides stay parallel even when sheared, so the negated normal
    // serves; in perspective they converge and need their own cross product.
    const EngineVector side4 = perspective ? Normalised(Cross(Sub(n3, f3), Sub(f0, f3))) : Neg(side2);
    const EngineVector side5 = perspective ? Normalised(Cross(Sub(f2, f3), Sub(n3, f3))) : Neg(side3);
    SetPlane(&planes[4], side4, Dot(side4, n3));
    SetPlane(&planes[5], side5, Dot(side5, n3));
    BoundingBoxFromPoints(&camera->frustumBox, camera->corners, 8);
}

}  // namespace

// Solves zScale * v + zShift for the device depth range, where v is the distance in parallel
// projection and its reciprocal in perspective. With a device range of 0 to 1 and perspective
// planes 0.05 and 10, v runs from 20 to 0.1, giving a scale near -0.05024 and a shift near
// 1.00492. The planes must differ, and in perspective neither may be zero.
void CameraUpdateZScaleShift(EngineCamera* camera) {
    const EngineDevice& device = GetEngineInstance()->device;
    // Pulls both ends in by a ten-thousandth of the range, so the clip planes map just inside the
    // device limits.
    const float e = (device.zBufferFar - device.zBufferNear) * 0.0001f;
    const float zNear = device.zBufferNear + e;
    const float zFar = device.zBufferFar - e;
    const bool parallel = camera->projection == kCameraParallel;
    const float n = parallel ? camera->nearPlane : 1.0f / camera->nearPlane;
    const float f = parallel ? camera->farPlane : 1.0f / camera->farPlane;
    camera->zScale = (zFar - zNear) / (f - n);
    camera->zShift = ((zFar + zNear) - camera->zScale * (n + f)) / 2.0f;
}

// Sync callback given to FrameObjectInit. Without a frame there is no world matrix, and the
// earlier results stay as they are.
EngineFrameObject* CameraSync(EngineFrameObject* object) {
    auto* camera = reinterpret_cast<EngineCamera*>(object);
    if (!camera->object.frame) {
        return object;
    }
    const EngineMatrix& world = *FrameGetWorldMatrix(camera->object.frame);
    ComputeViewMatrix(camera, world);
    ComputeCorners(camera, world);
    ComputePlanes(camera, world);
    return object;
}

EngineCamera* CameraCreate() {
    CameraModuleBlock* block = Block();
    if (!block) {
        return nullptr;
    }
    auto* camera = static_cast<EngineCamera*>(FreeListAlloc(block->freeList, kHintCamera));
    if (!camera) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, g_cameraRegistry.size);
        return nullptr;
    }
    // Clears only the EngineCamera part; any plugin data behind it is left to the extension
    // constructors.
    std::memset(static_cast<void*>(camera), 0, sizeof(EngineCamera));
    FrameObjectInit(&camera->object, kCameraObjectType, CameraSync);
    camera->projection = kCameraPerspective;
    camera->beginUpdate = CameraBeginUpdate;
    camera->endUpdate = CameraEndUpdate;
    camera->viewWindow[0] = camera->viewWindow[1] = 1.0f;
    camera->recipViewWindow[0] = camera->recipViewWindow[1] = 1.0f;
    camera->nearPlane = 0.05f;
    camera->farPlane = 10.0f;
    camera->fogPlane = 5.0f;
    // Must follow the projection and both clip planes, since it reads all three.
    CameraUpdateZScaleShift(camera);
    // Runs last, so plugin constructors see a camera with its defaults in place.
    PluginRegistryConstructExtensions(&g_cameraRegistry, camera);
    return camera;
}

// Extensions go first, while the camera is still attached and its memory valid; detaching next
// keeps the frame from holding a pointer to a freed entry. The frame itself is not destroyed here.
std::int32_t CameraDestroy(EngineCamera* camera) {
    PluginRegistryDestructExtensions(&g_cameraRegistry, camera);
    DetachObjectFromFrame(&camera->object);
    if (CameraModuleBlock* block = Block()) {
        FreeListFree(block->freeList, camera);
    }
    return 1;
}

// The window holds half-extents at distance 1 and neither may be zero. The reciprocals must change
// with it, because the view matrix reads them while the corners read the window.
EngineCamera* CameraSetViewExtent(EngineCamera* camera, const float window[2]) {
    camera->viewWindow[0] = window[0];
    camera->viewWindow[1] = window[1];
    camera->recipViewWindow[0] = 1.0f / window[0];
    camera->recipViewWindow[1] = 1.0f / window[1];
    MarkFrame(camera);
    return camera;
}

EngineCamera* CameraSetViewOffset(EngineCamera* camera, const float offset[2]) {
    camera->viewOffset[0] = offset[0];
    camera->viewOffset[1] = offset[1];
    MarkFrame(camera);
    return camera;
}

EngineCamera* CameraSetNearPlane(EngineCamera* camera, float distance) {
    camera->nearPlane = distance;
    CameraUpdateZScaleShift(camera);
    MarkFrame(camera);
    return camera;
}

EngineCamera* CameraSetFarPlane(EngineCamera* camera, float distance) {
    camera->farPlane = distance;
    CameraUpdateZScaleShift(camera);
    MarkFrame(camera);
    return camera;
}

// An unknown projection raises an error and leaves the camera untouched. A valid change also needs
// a new depth mapping, which switches between distance and its reciprocal.
EngineCamera* CameraSetProjection(EngineCamera* camera, std::int32_t projection) {
    if (projection != kCameraPerspective && projection != kCameraParallel) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidCombine, "Invalid projection type specified");
        return nullptr;
    }
    camera->projection = projection;
    MarkFrame(camera);
    CameraUpdateZScaleShift(camera);
    return camera;
}

EngineCamera* CameraClear(EngineCamera* camera, const std::uint8_t rgba[4], std::int32_t flags) {
    return CallStandardFunction(kStandardCameraClear, camera, const_cast<std::uint8_t*>(rgba), flags)
               ? camera
               : nullptr;
}

EngineCamera* CameraShowRaster(EngineCamera* camera, void* deviceWindow, std::int32_t flags) {
    return RasterShowRaster(camera->frameBuffer, deviceWindow, flags) ? camera : nullptr;
}

// Goes through the camera's own pointer, so a replaced beginUpdate takes effect; CameraCreate
// installs CameraBeginUpdate.
EngineCamera* CameraStartRender(EngineCamera* camera) {
    return camera->beginUpdate(camera);
}
EngineCamera* CameraEndRender(EngineCamera* camera) {
    return camera->endUpdate(camera);
}

EngineCamera* CameraBeginUpdate(EngineCamera* camera) {
    GetEngineInstance()->currentCamera = camera;
    // Brings pending setter and frame changes into the matrices before the device function
    // receives the camera.
    SyncDirtyFrames();
    if (!CallStandardFunction(kStandardCameraBeginUpdate, nullptr, camera, 0)) {
        return nullptr;
    }
    return camera;
}

EngineCamera* CameraEndUpdate(EngineCamera* camera) {
    if (!CallStandardFunction(kStandardCameraEndUpdate, nullptr, camera, 0)) {
        return nullptr;
    }
    // Cleared after the device call, so the camera is still current while the device finishes.
    GetEngineInstance()->currentCamera = nullptr;
    return camera;
}

std::int32_t CameraRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                  PluginDestructor destructor, PluginCopy copy) {
    return PluginRegistryAdd(&g_cameraRegistry, size, pluginId, constructor, destructor, copy);
}

// This value becomes the length in the outer header that CameraStreamWrite puts out, so it must
// change together with what is written there.
std::int32_t CameraStreamGetSize(const EngineCamera* camera) {
    return static_cast<std::int32_t>(2 * kChunkHeaderBytes + kCameraStructBytes) +
           PluginRegistryGetExtensionsSize(&g_cameraRegistry, camera);
}

EngineStream* CameraStreamWrite(const EngineCamera* camera, EngineStream* stream) {
    const float floats[7] = {camera->viewWindow[0], camera->viewWindow[1], camera->viewOffset[0],
                             camera->viewOffset[1], camera->nearPlane,     camera->farPlane,
                             camera->fogPlane};
    // The write order is the one CameraStreamRead expects. The first failing step stops the chain
    // and returns null.
    if (!StreamWriteChunkHeader(stream, 5, static_cast<std::uint32_t>(CameraStreamGetSize(camera)),
                                kLibraryVersion, kLibraryBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, kCameraStructBytes, kLibraryVersion, kLibraryBuild) ||
        !StreamWriteFloats(stream, floats, sizeof floats) ||
        !StreamWriteInt32s(stream, &camera->projection, sizeof camera->projection) ||
        !PluginRegistryWriteExtensions(&g_cameraRegistry, stream, camera)) {
        return nullptr;
    }
    return stream;
}

EngineCamera* CameraStreamRead(EngineStream* stream) {
    std::uint32_t length = 0;
    if (!StreamFindChunk(stream, kChunkStruct, &length, nullptr)) {
        return nullptr;
    }
    // Only the first 32 bytes mean anything; a shorter struct leaves zeros.
    std::uint8_t bytes[kCameraStructBytes] = {};
    // A longer struct is read in part and the rest skipped, so the extensions are found in the
    // right place: length 40 keeps 32 bytes and skips 8.
    const std::uint32_t kept = length < kCameraStructBytes ? length : kCameraStructBytes;
    if (StreamRead(stream, bytes, kept) != kept || (length > kept && !StreamSkip(stream, length - kept))) {
        return nullptr;
    }
    ByteReader reader(bytes, sizeof bytes);
    // Braced initialisers are evaluated left to right, so x is read before y.
    float window[2] = {reader.f32(), reader.f32()};
    float offset[2] = {reader.f32(), reader.f32()};
    const float nearPlane = reader.f32();
    const float farPlane = reader.f32();
    const float fogPlane = reader.f32();
    const std::int32_t projection = reader.i32();

    // Created only once the struct has been read, so earlier failures have nothing to release.
    EngineCamera* camera = CameraCreate();
    if (!camera) {
        return nullptr;
    }
    if (!PluginRegistryReadExtensions(&g_cameraRegistry, stream, camera)) {
        CameraDestroy(camera);
        return nullptr;
    }
    // The setters also rebuild the reciprocals and the depth mapping; the fog plane has no derived
    // value here and is stored directly.
    CameraSetViewExtent(camera, window);
    CameraSetViewOffset(camera, offset);
    CameraSetNearPlane(camera, nearPlane);
    CameraSetFarPlane(camera, farPlane);
    camera->fogPlane = fogPlane;
    CameraSetProjection(camera, projection);  // an invalid one is recorded; the camera keeps perspective
    return camera;
}

void* CameraModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<CameraModuleBlock*>(PluginData(instance, offset));
    // Entries hold pointers, so they take the pointer alignment.
    block->freeList =
        FreeListCreatePreallocated(static_cast<std::uint32_t>(g_cameraRegistry.size), 4,
                                   kFreeListDefaultAlignment, 1, &g_cameraFreeListSpace, kHintCameraFreeList);
    if (!block->freeList) {
        return nullptr;
    }
    // Counted only after the free list exists, so a failed open leaves Block() as it was.
    ++g_cameraModuleOpenCount;
    return instance;
}

// Destroys the list that cameras are allocated from, so none of them may be used afterwards.
// Clearing the pointer keeps the list from being destroyed twice.
void* CameraModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<CameraModuleBlock*>(PluginData(instance, offset));
    if (block->freeList) {
        FreeListDestroy(block->freeList);
        block->freeList = nullptr;
    }
    --g_cameraModuleOpenCount;
    return instance;
}

}  // namespace varnok::engine
