/*
 * Draws stroked 2D paths through a camera as triangle strips, with one global state shared by all
 * calls. Open2DToolkit has to succeed in building that state before anything can be stroked. Path
 * calls append vertices that already carry a normal and a running distance; StrokePath2D flattens
 * curved subpaths into a scratch path, widens each vertex into a pair by the brush's half width
 * and sends the pairs off in batches. Transform changes only mark the cached device matrix and
 * curve tolerance as stale, and both are rebuilt when next asked for.
 */
#include "engine3d/world/toolkit_2d.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/vector.h"
#include "engine3d/world/toolkit_2d_font.h"
#include "engine3d/world/toolkit_2d_internal.h"

namespace varnok::engine {

namespace {

// Each level halves a curve, so one curve becomes at most 2 to the 7th, or 128, line pieces.
constexpr std::int32_t kCurveSubdivisionDepth = 7;

struct ToolkitState {
    bool open = false;
    // Slot 0 is made at opening and the others on the first push that reaches them. A pop keeps
    // the matrix for reuse, and closing frees them all.
    EngineMatrix* stack[kToolkit2DStackDepth] = {};
    std::int32_t depth = 0;
    EngineMatrix page{};
    EngineCamera* camera = nullptr;
    float rasterWidth = 0, rasterHeight = 0;
    float viewWidth = 0, viewHeight = 0;
    float layerDepth = 1.0f;
    float tolerance = 0.5f;
    std::int32_t subdivisionDepth = kCurveSubdivisionDepth;
    // The device matrix and its inverse are rebuilt together, and deviceValid covers both.
    EngineMatrix device{};
    EngineMatrix inverseDevice{};
    bool deviceValid = false;
    float squaredTolerance = 0;
    bool toleranceValid = false;
    std::uint32_t im3dFlags = 0;
    // Holds 0, 1, 2 and so on, filled once at opening, so that an indexed draw takes the buffer in
    // its own order.
    std::uint16_t indices[kToolkit2DBufferVertices] = {};
    CameraUpdateHandler savedEndUpdate = nullptr;
    Path2D* scratch = nullptr;
    Im3DVertex* buffer = nullptr;
};

ToolkitState g_toolkit;

EngineCamera* ForwardEndUpdate(EngineCamera* camera) {
    CameraUpdateHandler saved = g_toolkit.savedEndUpdate ? g_toolkit.savedEndUpdate : CameraEndUpdate;
    return saved(camera);
}

// The tolerance is measured through the inverse device matrix, so a changed transform makes both
// stale.
void InvalidateDevice() {
    g_toolkit.deviceValid = false;
    g_toolkit.toleranceValid = false;
}

EngineMatrix& CurrentTransform() {
    return *g_toolkit.stack[g_toolkit.depth];
}

using toolkit2d::SetEngineState;
using toolkit2d::StateValue;

// The scratch path is emptied by dropping every record after the first and
// clearing the first.
void ResetPath(Path2D* path) {
    // The chain is cut before it is freed, so the path never points at dead records. Clearing the
    // vector keeps its capacity, which lets the scratch path be refilled without a new allocation
    // each time.
    Path2D* next = path->next;
    path->next = nullptr;
    if (next) DestroyPath2D(next);
    path->vertices.clear();
    path->count = -1;
    path->closed = 0;
    path->flat = 1;
    path->inset = 0;
    path->current = path;
}

Path2D* NewRecord() {
    Path2D* record = new (std::nothrow) Path2D{};
    if (!record) return nullptr;
    record->count = -1;
    record->flat = 1;
    record->current = record;
    return record;
}

// The subpath that building calls add to; null for a null or locked path.
Path2D* BuildTarget(Path2D* path) {
    if (!path) return nullptr;
    Path2D* target = path->current ? path->current : path;
    // A count of -1 means open for building. Path2DLock stores the vertex count there instead, and
    // that is what makes the building calls return null.
    return target->count == -1 ? target : nullptr;
}

// The mitre of two unit normals meeting at a vertex: their sum scaled so
// that its projection on `own` has length 1. Opposite or missing normals
// give no mitre: the new normal is kept as it is.
void Mitre(float& nx, float& ny, float ownX, float ownY, float segX, float segY) {
    // For own (1, 0) and segment (0, 1) the sum is (1, 1) and dot is 1, so the mitre is (1, 1):
    // longer than a unit normal, which keeps both edges of the band at full width round the
    // corner.
    const float sx = ownX + segX;
    const float sy = ownY + segY;
    const float dot = sx * ownX + sy * ownY;
    if (dot == 0.0f) {
        nx = segX;
        ny = segY;
        return;
    }
    nx = sx / dot;
    ny = sy / dot;
}

// Appends a vertex joined to the previous one by a straight segment;
// `mitrePrevious` applies the mitre rule to the vertex before it.
void AppendSegment(Path2D* target, std::int32_t type, float x, float y, bool mitrePrevious) {
    std::vector<Path2DVertex>& v = target->vertices;
    if (v.empty()) {
        v.push_back(Path2DVertex{type, x, y, 0, 0, 0});
        return;
    }
    Path2DVertex& previous = v.back();
    const float dx = x - previous.x;
    const float dy = y - previous.y;
    const float squared = dx * dx + dy * dy;
    const float length = ApproxSqrt(squared);
    const float inverse = ApproxInvSqrt(squared);
    // The normal is the direction turned a quarter: a segment from (0, 0) to (10, 0) gets (0, -1).
    // StrokeSubpath puts the outer edge on this side.
    const float segX = dy * inverse;
    const float segY = -dx * inverse;
    if (mitrePrevious) {
        // The first vertex has no earlier segment to blend with, so it takes the new normal whole.
        if (v.size() == 1) {
            previous.nx = segX;
            previous.ny = segY;
        } else {
            // The old normal is passed both by reference and by value, so Mitre can overwrite it
            // while still reading the old numbers.
            Mitre(previous.nx, previous.ny, previous.nx, previous.ny, segX, segY);
        }
    }
    // Read before the push_back, which may move the vertices and leave `previous` dangling.
    const float distance = previous.distance + length;
    v.push_back(Path2DVertex{type, x, y, segX, segY, distance});
}

struct Point {
    float x, y;
};

void Subdivide(Path2D* output, Point p0, Point p1, Point p2, Point p3, std::int32_t depth) {
    if (depth > 0) {
        const float cx = p3.x - p0.x;
        const float cy = p3.y - p0.y;
        // Each cross product is a control point's distance from the chord times the chord's
        // length, so comparing squares needs neither a root nor a division. With chord (10, 0), p1
        // at (3, 1) and a squared tolerance of 0.25, 100 is not below 25 and the curve is split. A
        // limit of 0 never passes, and then depth alone ends the recursion.
        const float limit = g_toolkit.squaredTolerance * (cx * cx + cy * cy);
        const float cross1 = (p1.x - p0.x) * cy - (p1.y - p0.y) * cx;
        bool flat = cross1 * cross1 < limit;
        if (flat) {
            const float cross2 = (p2.x - p0.x) * cy - (p2.y - p0.y) * cx;
            flat = cross2 * cross2 < limit;
        }
        if (!flat) {
            // Halving the control polygon three times gives the control points of both halves,
            // which meet at mid, the curve's point at half its parameter.
            const Point a{(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f};
            const Point b{(p1.x + p2.x) * 0.5f, (p1.y + p2.y) * 0.5f};
            const Point c{(p2.x + p3.x) * 0.5f, (p2.y + p3.y) * 0.5f};
            const Point ab{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
            const Point bc{(b.x + c.x) * 0.5f, (b.y + c.y) * 0.5f};
            const Point mid{(ab.x + bc.x) * 0.5f, (ab.y + bc.y) * 0.5f};
            Subdivide(output, p0, a, ab, mid, depth - 1);
            Subdivide(output, mid, bc, c, p3, depth - 1);
            return;
        }
    }
    // Only the end of the piece is added, since its start is already the output's last vertex. For
    // the same reason the first half has to be done before the second.
    AppendSegment(output, kPath2DLine, p3.x, p3.y, true);
}

void DrawBatch(std::int32_t count, const EngineMatrix* matrix, std::uint32_t flags) {
    if (!Im3DTransformVertices(g_toolkit.buffer, count, matrix, flags)) return;
    Im3DDrawIndexed(kIm3DTriangleStrip, g_toolkit.indices, count);
    Im3DFinish();
}

void StrokeSubpath(const Path2D* subpath, const Brush2D* brush) {
    const std::int32_t n = static_cast<std::int32_t>(subpath->vertices.size());
    if (n <= 0 || !g_toolkit.buffer) return;
    EngineMatrix matrix{};
    if (!toolkit2d::DrawMatrix(&matrix)) return;

    EngineTexture* texture = brush->texture;
    if (texture) {
        const std::uint32_t word = texture->filterAddressing;
        SetEngineState(kRenderStateTextureRaster, texture->raster);
        SetEngineState(kRenderStateTextureFilter, StateValue(TextureFilterMode(word)));
        // One state serves both axes, so the mode is passed on only when U and V agree.
        const std::uint32_t u = TextureAddressU(word);
        SetEngineState(kRenderStateTextureAddress, StateValue(u == TextureAddressV(word) ? u : 0));
    } else {
        SetEngineState(kRenderStateTextureRaster, nullptr);
    }
    const std::uint32_t flags = g_toolkit.im3dFlags | (texture ? kIm3DTextured : 0u);

    const float total = subpath->vertices[static_cast<std::size_t>(n - 1)].distance;
    const float w = brush->halfWidth;
    const float inset = subpath->inset;
    const float z = g_toolkit.layerDepth;
    Im3DVertex* buffer = g_toolkit.buffer;
    std::int32_t buffered = 0;
    for (const Path2DVertex& v : subpath->vertices) {
        // t is the share of the subpath's length covered so far, 0 to 1, and drives the colour and
        // texture ramps. A subpath without length stays at 0 rather than dividing by zero.
        const float t = total > 0.0f ? v.distance / total : 0.0f;
        Im3DVertex& inner = buffer[buffered];
        Im3DVertex& outer = buffer[buffered + 1];
        // The inset moves the band against the normal without changing its width. With w = 2 and
        // inset = 1 the edges lie at -3 and +1 along the normal, still 4 apart.
        inner.x = v.x - v.nx * (w + inset);
        inner.y = v.y - v.ny * (w + inset);
        outer.x = v.x + v.nx * (w - inset);
        outer.y = v.y + v.ny * (w - inset);
        inner.z = outer.z = z;
        if (brush->flags & kBrush2DColoursVary) {
            inner.colour = toolkit2d::RampColour(brush->colourA, brush->deltaA, t);
            outer.colour = toolkit2d::RampColour(brush->colourB, brush->deltaB, t);
        } else {
            inner.colour = outer.colour = brush->flatColour;
        }
        if (brush->flags & kBrush2DTexCoordsVary) {
            inner.u = brush->texA[0] + t * brush->texDeltaA[0];
            inner.v = brush->texA[1] + t * brush->texDeltaA[1];
            outer.u = brush->texB[0] + t * brush->texDeltaB[0];
            outer.v = brush->texB[1] + t * brush->texDeltaB[1];
        }
        buffered += 2;
        // Vertices arrive in pairs, so this equality is met only if the batch size is even.
        if (buffered == kToolkit2DBatchVertices) {
            DrawBatch(buffered, &matrix, flags);
            // The next batch goes on from the last pair so the strip continues.
            buffer[0] = buffer[buffered - 2];
            buffer[1] = buffer[buffered - 1];
            buffered = 2;
        }
    }
    // A single pair makes no triangle. It is what remains of a one-vertex subpath, or of one that
    // ended exactly on a full batch.
    if (buffered > 2) DrawBatch(buffered, &matrix, flags);
}

}  // namespace

namespace toolkit2d {

Im3DVertex* SharedVertices() {
    return g_toolkit.open ? g_toolkit.buffer : nullptr;
}

float LayerDepth() {
    return g_toolkit.layerDepth;
}

bool DrawMatrix(EngineMatrix* out) {
    const EngineMatrix* device = Get2DToolkitDeviceMatrix();
    if (!device) return false;
    *out = *device;
    // With a frame, the camera's world matrix is combined in, so the drawing follows the camera;
    // otherwise the device matrix stands alone.
    if (g_toolkit.camera->object.frame) {
        const EngineMatrix* world = FrameGetWorldMatrix(g_toolkit.camera->object.frame);
        if (world) MatrixMultiply(out, device, world);
    }
    return true;
}

void* StateValue(std::uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

void SetEngineState(std::int32_t state, void* value) {
    EngineInstance* instance = GetEngineInstance();
    if (instance && instance->device.setRenderState) instance->device.setRenderState(state, value);
}

namespace {

std::uint8_t RoundByte(float value) {
    // nearbyint follows the current rounding mode, by default halves to even, so 2.5 gives 2. The
    // negated test below also turns a NaN into 0.
    const float rounded = std::nearbyint(value);
    if (!(rounded > 0.0f)) return 0;
    if (rounded > 255.0f) return 255;
    return static_cast<std::uint8_t>(rounded);
}

}  // namespace

// The arrays run red, green, blue, alpha, but alpha is packed highest: 255, 128, 0, 255 becomes
// 0xFFFF8000. With base 100 and delta 50, t = 0.5 gives 125.
std::uint32_t RampColour(const float base[4], const float delta[4], float t) {
    const std::uint8_t r = RoundByte(base[0] + t * delta[0]);
    const std::uint8_t g = RoundByte(base[1] + t * delta[1]);
    const std::uint8_t b = RoundByte(base[2] + t * delta[2]);
    const std::uint8_t a = RoundByte(base[3] + t * delta[3]);
    return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

}  // namespace toolkit2d

// ---- Toolkit ----

bool Open2DToolkit(EngineCamera* camera) {
    // The state is overwritten on the next line, so an earlier session must be closed first or its
    // allocations would be lost.
    if (g_toolkit.open) Close2DToolkit();
    g_toolkit = ToolkitState{};
    g_toolkit.im3dFlags = 0;
    g_toolkit.scratch = NewRecord();
    g_toolkit.buffer = new (std::nothrow) Im3DVertex[kToolkit2DBufferVertices]{};
    g_toolkit.stack[0] = new (std::nothrow) EngineMatrix(MatrixIdentity());
    if (!g_toolkit.scratch || !g_toolkit.buffer || !g_toolkit.stack[0]) {
        // Close2DToolkit returns at once unless the toolkit is open, so the flag is set here to
        // let it free whatever was allocated.
        g_toolkit.open = true;
        Close2DToolkit();
        return false;
    }
    g_toolkit.page = MatrixIdentity();
    g_toolkit.page.flags = kMatrixFlagsAll;
    for (std::int32_t i = 0; i < kToolkit2DBufferVertices; ++i)
        g_toolkit.indices[i] = static_cast<std::uint16_t>(i);
    g_toolkit.open = true;
    if (!Open2DFonts()) {
        Close2DToolkit();
        return false;
    }
    // A null camera, or one without a frame buffer, gives false here, yet the toolkit stays open
    // and a camera can be set later.
    return Set2DToolkitCamera(camera);
}

bool Close2DToolkit() {
    if (!g_toolkit.open) return false;
    for (EngineMatrix*& matrix : g_toolkit.stack) {
        delete matrix;
        matrix = nullptr;
    }
    Close2DFonts();
    if (g_toolkit.scratch) DestroyPath2D(g_toolkit.scratch);
    g_toolkit.scratch = nullptr;
    delete[] g_toolkit.buffer;
    g_toolkit.buffer = nullptr;
    const bool result = Set2DToolkitCamera(nullptr);
    g_toolkit.open = false;
    return result;
}

bool Set2DToolkitCamera(EngineCamera* camera) {
    if (!camera) {
        g_toolkit.camera = nullptr;
        InvalidateDevice();
        return false;
    }
    if (!g_toolkit.open || !camera->frameBuffer) return false;
    g_toolkit.rasterWidth = static_cast<float>(camera->frameBuffer->width);
    g_toolkit.rasterHeight = static_cast<float>(camera->frameBuffer->height);
    // viewWindow is doubled because it holds half the width and height of the view.
    g_toolkit.viewWidth = 2.0f * camera->viewWindow[0];
    g_toolkit.viewHeight = 2.0f * camera->viewWindow[1];
    // A camera that already has ForwardEndUpdate is left alone. Saving that handler as the one to
    // forward to would make it call itself without end.
    if (camera->endUpdate != ForwardEndUpdate && camera != g_toolkit.camera) {
        g_toolkit.savedEndUpdate = camera->endUpdate;
        camera->endUpdate = ForwardEndUpdate;
    }
    g_toolkit.camera = camera;
    g_toolkit.deviceValid = false;
    return true;
}

bool Set2DToolkitTolerance(float pixels) {
    // Written as a negated test so that NaN is refused along with zero and negative values.
    if (!(pixels > 0.0f)) return false;
    g_toolkit.tolerance = pixels;
    g_toolkit.toleranceValid = false;
    return true;
}

const EngineMatrix* Get2DToolkitDeviceMatrix() {
    if (!g_toolkit.open || !g_toolkit.camera) return nullptr;
    if (!g_toolkit.deviceValid) {
        // In perspective the visible area grows with distance, so sizes are scaled by the layer's
        // depth; a parallel view keeps 1.
        const float d = g_toolkit.camera->projection == kCameraParallel ? 1.0f : g_toolkit.layerDepth;
        const float w = g_toolkit.viewWidth;
        const float h = g_toolkit.viewHeight;
        // One unit spans the shorter side of the view, which keeps shapes undistorted. With
        // identity transforms, a 4 by 3 view and d = 1, b is 3, so (0, 0) lands at (2, -1.5) and
        // (1, 1) at (-1, 1.5), x being mirrored.
        const float b = w < h ? w : h;
        EngineMatrix& m = g_toolkit.device;
        MatrixMultiply(&m, &CurrentTransform(), &g_toolkit.page);
        const EngineVector depthScale{d, d, 1.0f};
        const EngineVector unitScale{-b, b, 1.0f};
        const EngineVector origin{w * d * 0.5f, -h * d * 0.5f, 0.0f};
        MatrixScale(&m, &depthScale, kCombinePostConcat);
        MatrixScale(&m, &unitScale, kCombinePostConcat);
        MatrixTranslate(&m, &origin, kCombinePostConcat);
        MatrixInvert(&g_toolkit.inverseDevice, &m);
        g_toolkit.deviceValid = true;
    }
    return &g_toolkit.device;
}

float Get2DToolkitSquaredTolerance() {
    if (!g_toolkit.toleranceValid) {
        if (!Get2DToolkitDeviceMatrix() || g_toolkit.rasterWidth <= 0.0f) return 0.0f;
        // The tolerance is turned from pixels into view units, then into path units by the inverse
        // matrix. For a view 4 wide on 800 pixels, 0.5 pixel at depth 1 is 0.0025; where a path
        // unit spans 3, that is about 0.00083 before squaring.
        const EngineVector pixel{
            g_toolkit.viewWidth / g_toolkit.rasterWidth * g_toolkit.tolerance * g_toolkit.layerDepth, 0.0f,
            0.0f};
        EngineVector units{};
        TransformVectorByMatrix(&units, &pixel, &g_toolkit.inverseDevice);
        g_toolkit.squaredTolerance = units.x * units.x + units.y * units.y + units.z * units.z;
        g_toolkit.toleranceValid = true;
    }
    return g_toolkit.squaredTolerance;
}

// ---- Transform stack ----

bool Push2DTransform() {
    if (!g_toolkit.open || g_toolkit.depth >= kToolkit2DStackDepth - 1) return false;
    EngineMatrix*& above = g_toolkit.stack[g_toolkit.depth + 1];
    if (!above) {
        above = new (std::nothrow) EngineMatrix{};
        if (!above) return false;
    }
    *above = CurrentTransform();
    // The new top equals the old one, so the cached device matrix still holds and is not
    // invalidated.
    ++g_toolkit.depth;
    return true;
}

void Pop2DTransform() {
    if (!g_toolkit.open) return;
    if (g_toolkit.depth > 0) --g_toolkit.depth;
    InvalidateDevice();
}

void Scale2DTransform(float x, float y) {
    if (!g_toolkit.open) return;
    const EngineVector scale{x, y, 1.0f};
    // Combined in front of the existing transform, so the latest call acts on the coordinates
    // first: after a translation by (10, 0) and then a scale by 2, (1, 1) goes to (12, 2).
    MatrixScale(&CurrentTransform(), &scale, kCombinePreConcat);
    InvalidateDevice();
}

void Translate2DTransform(float x, float y) {
    if (!g_toolkit.open) return;
    const EngineVector by{x, y, 0.0f};
    MatrixTranslate(&CurrentTransform(), &by, kCombinePreConcat);
    InvalidateDevice();
}

// ---- Paths ----

Path2D* CreatePath2D() {
    return NewRecord();
}

// Frees the given record and all that follow it. A caller that wants to drop a single record must
// set its next to null first.
bool DestroyPath2D(Path2D* path) {
    while (path) {
        Path2D* next = path->next;
        delete path;
        path = next;
    }
    return true;
}

Path2D* Path2DMoveTo(Path2D* path, float x, float y) {
    Path2D* target = BuildTarget(path);
    if (!target) return nullptr;
    if (!target->vertices.empty()) {
        Path2D* record = NewRecord();
        if (!record) return nullptr;
        // The new record goes right after the current one. The head's current then points to it,
        // because BuildTarget looks there, while the caller keeps using the head.
        record->next = target->next;
        target->next = record;
        path->current = record;
        target = record;
    }
    target->vertices.push_back(Path2DVertex{kPath2DMove, x, y, 0, 0, 0});
    return path;
}

Path2D* Path2DLineTo(Path2D* path, float x, float y) {
    Path2D* target = BuildTarget(path);
    if (!target) return nullptr;
    AppendSegment(target, kPath2DLine, x, y, true);
    return path;
}

Path2D* Path2DCurveTo(Path2D* path, float x1, float y1, float x2, float y2, float x3, float y3) {
    Path2D* target = BuildTarget(path);
    if (!target) return nullptr;
    // The two control points and the end point are stored as three curve vertices, and only the
    // vertex before them is mitred. Clearing flat sends the subpath through FlattenPath2D, which
    // works out the normals of the real curve.
    AppendSegment(target, kPath2DCurve, x1, y1, true);
    AppendSegment(target, kPath2DCurve, x2, y2, false);
    AppendSegment(target, kPath2DCurve, x3, y3, false);
    target->flat = 0;
    return path;
}

Path2D* Path2DClose(Path2D* path) {
    Path2D* target = BuildTarget(path);
    if (!target) return nullptr;
    std::vector<Path2DVertex>& v = target->vertices;
    // The closing line is added only when the ends differ, so a path already drawn back to its
    // start gains no zero-length segment.
    if (!v.empty() && (v.back().x != v.front().x || v.back().y != v.front().y)) {
        AppendSegment(target, kPath2DLine, v.front().x, v.front().y, true);
    }
    if (v.size() >= 2) {
        float nx = 0, ny = 0;
        // Both ends get the mitre of the first and last segments, so the band's two ends meet
        // without a gap.
        Mitre(nx, ny, v.front().nx, v.front().ny, v.back().nx, v.back().ny);
        v.front().nx = v.back().nx = nx;
        v.front().ny = v.back().ny = ny;
    }
    target->closed = 1;
    return path;
}

Path2D* Path2DLock(Path2D* path) {
    if (!path) return nullptr;
    for (Path2D* record = path; record; record = record->next) {
        record->count = static_cast<std::int32_t>(record->vertices.size());
    }
    return path;
}

Path2D* Path2DUnlock(Path2D* path) {
    if (!path) return nullptr;
    for (Path2D* record = path; record; record = record->next) record->count = -1;
    return path;
}

Path2D* Path2DRemoveEmpty(Path2D* path) {
    if (!path) return nullptr;
    // The first record stands for the path and stays; later one-vertex
    // records are unlinked and freed.
    Path2D* previous = path;
    while (previous->next) {
        Path2D* record = previous->next;
        if (record->vertices.size() == 1) {
            previous->next = record->next;
            record->next = nullptr;
            // A current record about to be freed hands its role to the one before it, so later
            // building calls do not reach freed memory.
            if (path->current == record) path->current = previous;
            DestroyPath2D(record);
        } else {
            previous = record;
        }
    }
    if (path->vertices.size() == 1 && !path->next) {
        path->vertices.clear();  // the path itself stays, without its lone vertex
    } else if (path->vertices.size() == 1) {
        // A one-vertex head gives way to the next subpath's contents.
        Path2D* second = path->next;
        // The contents move into the head and the second record is freed, not the other way round,
        // because the caller holds the head's address.
        path->vertices = std::move(second->vertices);
        path->count = second->count;
        path->closed = second->closed;
        path->flat = second->flat;
        path->inset = second->inset;
        path->next = second->next;
        if (path->current == second) path->current = path;
        second->next = nullptr;
        DestroyPath2D(second);
    }
    return path;
}

Path2D* FlattenPath2D(Path2D* output, const Path2D* subpath) {
    if (!output || !subpath || output->count != -1) return nullptr;
    // Called for its effect: it refreshes the cached squared tolerance that Subdivide reads
    // directly.
    Get2DToolkitSquaredTolerance();
    const std::vector<Path2DVertex>& v = subpath->vertices;
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Path2DVertex& vertex = v[i];
        if (vertex.type == kPath2DMove) {
            output->vertices.push_back(vertex);
        } else if (vertex.type == kPath2DCurve && i > 0 && i + 2 < n) {
            const Point p0{v[i - 1].x, v[i - 1].y};
            Subdivide(output, p0, Point{v[i].x, v[i].y}, Point{v[i + 1].x, v[i + 1].y},
                      Point{v[i + 2].x, v[i + 2].y}, g_toolkit.subdivisionDepth);
            // Together with the loop's own step this passes all three vertices of the curve.
            i += 2;
        } else {
            AppendSegment(output, kPath2DLine, vertex.x, vertex.y, true);
        }
    }
    // Closing again mitres the joint from the flattened segments, whose normals differ from those
    // of the control points.
    if (subpath->closed) Path2DClose(output);
    return output;
}

Path2D* StrokePath2D(Path2D* path, const Brush2D* brush) {
    if (!path || !brush || !g_toolkit.open) return nullptr;
    for (const Path2D* record = path; record; record = record->next) {
        if (!record->flat) {
            // The scratch path must be emptied for every record, since FlattenPath2D appends to
            // what is there. The inset is copied by hand because flattening does not carry it
            // over.
            ResetPath(g_toolkit.scratch);
            g_toolkit.scratch->inset = record->inset;
            FlattenPath2D(g_toolkit.scratch, record);
            StrokeSubpath(g_toolkit.scratch, brush);
        } else {
            StrokeSubpath(record, brush);
        }
    }
    return path;
}

// ---- Brushes ----

Brush2D* CreateBrush2D() {
    Brush2D* brush = new (std::nothrow) Brush2D{};
    if (!brush) return nullptr;
    const std::uint8_t white[4] = {255, 255, 255, 255};
    const float origin[2] = {0, 0};
    SetBrush2DColours(brush, white, white, white, white);
    SetBrush2DTexCoords(brush, origin, origin, origin, origin);
    brush->flags = 0;
    brush->texture = nullptr;
    brush->halfWidth = 0.5f;
    brush->referenceCount = 1;
    return brush;
}

bool DestroyBrush2D(Brush2D* brush) {
    if (!brush) return false;
    // Only the call that drops the last reference frees the brush and returns true.
    if (--brush->referenceCount > 0) return false;
    if (brush->texture) TextureDestroy(brush->texture);
    delete brush;
    return true;
}

Brush2D* SetBrush2DColours(Brush2D* brush, const std::uint8_t c1[4], const std::uint8_t c2[4],
                           const std::uint8_t c3[4], const std::uint8_t c4[4]) {
    if (!brush) return nullptr;
    bool same = true;
    for (int i = 0; i < 4; ++i) {
        // c4 to c3 runs along the inner edge and c1 to c2 along the outer one, each kept as a
        // start and a difference. A red of 200 in c4 and 100 in c3 gives -100, so t = 0.25 yields
        // 175.
        brush->colourA[i] = c4[i];
        brush->deltaA[i] = static_cast<float>(c3[i]) - static_cast<float>(c4[i]);
        brush->colourB[i] = c1[i];
        brush->deltaB[i] = static_cast<float>(c2[i]) - static_cast<float>(c1[i]);
        same = same && c1[i] == c2[i] && c2[i] == c3[i] && c3[i] == c4[i];
    }
    // Used only while all four colours are equal, so taking it from c4 loses nothing.
    brush->flatColour =
        (std::uint32_t{c4[3]} << 24) | (std::uint32_t{c4[0]} << 16) | (std::uint32_t{c4[1]} << 8) | c4[2];
    if (same) {
        brush->flags &= ~kBrush2DColoursVary;
    } else {
        brush->flags |= kBrush2DColoursVary;
    }
    return brush;
}

Brush2D* SetBrush2DTexCoords(Brush2D* brush, const float t1[2], const float t2[2], const float t3[2],
                             const float t4[2]) {
    if (!brush) return nullptr;
    bool varies = false;
    for (int i = 0; i < 2; ++i) {
        // The corners follow the colours' layout: t4 to t3 along the inner edge, t1 to t2 along
        // the outer.
        brush->texA[i] = t4[i];
        brush->texDeltaA[i] = t3[i] - t4[i];
        brush->texB[i] = t1[i];
        brush->texDeltaB[i] = t2[i] - t1[i];
        varies = varies || brush->texDeltaA[i] != 0.0f || brush->texDeltaB[i] != 0.0f;
    }
    if (varies) {
        brush->flags |= kBrush2DTexCoordsVary;
    } else {
        brush->flags &= ~kBrush2DTexCoordsVary;
    }
    return brush;
}

}  // namespace varnok::engine
