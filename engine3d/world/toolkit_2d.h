#pragma once
// The 2D toolkit: resolution-independent 2D drawing into a 3D engine camera.
//
// Paths are chains of subpaths made of moves, lines, cubic Bezier curves and
// closes; they are stroked with a brush that carries colour and texture
// coordinate ramps along the stroke, under a stack of 2D transforms. Toolkit
// units are mapped onto the camera's view window so that the shorter side of
// the view spans one unit, x = 0 on the view's left edge and y = 0 on its
// bottom edge. Drawing goes through immediate-mode 3D at the layer depth in
// front of the camera.
//
//     Open2DToolkit(camera);
//     Path2D* path = CreatePath2D();
//     Path2DMoveTo(path, 0, 0); Path2DLineTo(path, 1, 0); Path2DClose(path);
//     Brush2D* brush = CreateBrush2D();
//     StrokePath2D(path, brush);          // between the camera's begin and end update
//     DestroyBrush2D(brush); DestroyPath2D(path);
//     Close2DToolkit();
//
// The state is process-wide; rendering thread only.

#include <cstdint>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/im3d.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/texture.h"

namespace varnok::engine {

inline constexpr std::int32_t kPath2DMove = 0;
inline constexpr std::int32_t kPath2DLine = 1;
inline constexpr std::int32_t kPath2DCurve = 2;

inline constexpr std::int32_t kToolkit2DStackDepth = 32;      // matrices 0..31
inline constexpr std::int32_t kToolkit2DBatchVertices = 254;  // strip vertices per drawn batch
inline constexpr std::int32_t kToolkit2DBufferVertices = 256;

struct Path2DVertex {
    std::int32_t type;  // kPath2DMove, kPath2DLine or kPath2DCurve
    float x, y;
    float nx, ny;    // the (mitred) normal of the stroke at this vertex
    float distance;  // length along the subpath from its start
};

// One subpath record; the first record of a chain stands for the whole path.
struct Path2D {
    std::vector<Path2DVertex> vertices;
    std::int32_t count;  // -1 while the vertices may grow, else their number (locked)
    std::int32_t closed;
    std::int32_t flat;  // 1 until a curve is added
    float inset;
    Path2D* next;     // next subpath of the chain
    Path2D* current;  // the first record: the last subpath; others: themselves
};

// Brush colours are RGBA components 0..255; A is the inner edge, B the outer.
struct Brush2D {
    float colourA[4], deltaA[4];
    float colourB[4], deltaB[4];
    float texA[2], texDeltaA[2];
    float texB[2], texDeltaB[2];
    std::uint32_t flatColour;  // 0xAARRGGBB of the fourth colour
    std::uint32_t flags;       // kBrush2DColoursVary, kBrush2DTexCoordsVary
    EngineTexture* texture;    // an owned reference, or null
    float halfWidth;
    std::int32_t referenceCount;
};

inline constexpr std::uint32_t kBrush2DColoursVary = 0x1;
inline constexpr std::uint32_t kBrush2DTexCoordsVary = 0x2;

// ---- Toolkit ----
bool Open2DToolkit(EngineCamera* camera);
// Frees everything the toolkit holds; answers false (the camera is cleared).
bool Close2DToolkit();
// Null clears the camera (false). A camera without a frame-buffer raster is
// refused (false); otherwise it becomes the target of drawing.
bool Set2DToolkitCamera(EngineCamera* camera);
// Only tolerances above 0 (pixels) are accepted.
bool Set2DToolkitTolerance(float pixels);
// The mapping from toolkit units to camera space, brought up to date; null
// without a camera.
const EngineMatrix* Get2DToolkitDeviceMatrix();
// The flattening tolerance in toolkit units, squared, brought up to date.
float Get2DToolkitSquaredTolerance();

// ---- Transform stack ----
// Copies the current transform one level up; fails at the top (31 pushes).
bool Push2DTransform();
void Pop2DTransform();
// Both apply before the current transform.
void Scale2DTransform(float x, float y);
void Translate2DTransform(float x, float y);

// ---- Paths ----
Path2D* CreatePath2D();
bool DestroyPath2D(Path2D* path);
// The building calls answer the path, or null for a null or locked path.
Path2D* Path2DMoveTo(Path2D* path, float x, float y);
Path2D* Path2DLineTo(Path2D* path, float x, float y);
Path2D* Path2DCurveTo(Path2D* path, float x1, float y1, float x2, float y2, float x3, float y3);
Path2D* Path2DClose(Path2D* path);
Path2D* Path2DLock(Path2D* path);
Path2D* Path2DUnlock(Path2D* path);
// Drops every subpath that holds exactly one vertex.
Path2D* Path2DRemoveEmpty(Path2D* path);
// Flattens one subpath record (not the chain) into `output`.
Path2D* FlattenPath2D(Path2D* output, const Path2D* subpath);
Path2D* StrokePath2D(Path2D* path, const Brush2D* brush);

// ---- Brushes ----
Brush2D* CreateBrush2D();
// Drops one reference: false while others remain, true when freed.
bool DestroyBrush2D(Brush2D* brush);
// c1, c2: outer edge at the start and end; c4, c3: inner edge at the start and end.
Brush2D* SetBrush2DColours(Brush2D* brush, const std::uint8_t c1[4], const std::uint8_t c2[4],
                           const std::uint8_t c3[4], const std::uint8_t c4[4]);
Brush2D* SetBrush2DTexCoords(Brush2D* brush, const float t1[2], const float t2[2], const float t3[2],
                             const float t4[2]);

}  // namespace varnok::engine
