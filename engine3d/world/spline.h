#pragma once
// Splines (engine plug-in 0x102): smooth curves through a list of 3D points.
//
// A spline is a uniform cubic B-spline whose control points are solved from
// the given points so that the curve passes through them. Open splines start
// at the first point and end at the last; closed splines loop back to the
// first. A parameter from 0 to 1 runs along the whole curve.
//
// The basis weights come from 257-entry tables with linear interpolation and
// the control points from fixed fitting matrices for windows of 4..10
// points, all built when the plug-in opens and freed at its last close.
// Splines are owned by their creator and must be destroyed before the
// plug-in closes. Rendering thread only.

#include <cstdint>

#include "engine3d/core/vector.h"

namespace varnok::engine {

inline constexpr std::int32_t kSplinePluginId = 0x102;

inline constexpr std::uint8_t kSplineObjectType = 12;
inline constexpr std::int32_t kSplineOpen = 1;
inline constexpr std::int32_t kSplineClosed = 2;

// Path types of `EvaluateSplinePoint`.
inline constexpr std::int32_t kSplinePathSmooth = 10;
inline constexpr std::int32_t kSplinePathSoftEnds = 11;

// Error codes raised with kSplinePluginId (besides 0x80000013 and 0x80000016).
inline constexpr std::int32_t kSplineErrUnsupported = 1;  // unknown spline type or path type
inline constexpr std::int32_t kSplineErrCannotOpen = 3;   // the shared tables could not be built

// The fitting windows: 4..10 points.
inline constexpr std::int32_t kSplineMinWindow = 4;
inline constexpr std::int32_t kSplineMaxWindow = 10;
inline constexpr std::int32_t kSplineTableEntries = 257;

// One allocation: this header, then `controlPointCount` control points.
struct Spline {
    std::uint8_t objectType;         // 12
    std::int32_t controlPointCount;  // n + 2 open, n + 3 closed
    std::int32_t type;               // 1 open, 2 closed
    void* owned;                     // an engine block freed with the spline; null at creation
    EngineVector* points;            // a copy of the n input points (separate block)
    std::uint8_t flags;              // 0
};

inline EngineVector* SplineControlPoints(Spline* spline) {
    return reinterpret_cast<EngineVector*>(spline + 1);
}

// Registers the plug-in (no per-engine data; the open callback builds the
// shared tables, the close callback frees them). 1 on success, else 0.
std::int32_t AttachSplinePlugin();

// A new spline of `type` through `n` points. Null on failure, with the error
// recorded: 1 for an unknown type, 0x80000016 for an open spline of fewer
// than 4 points or a closed one of fewer than 3, 0x80000013 when memory runs
// out, 3 while the plug-in is not open.
Spline* CreateSpline(std::int32_t n, std::int32_t type, const EngineVector* points);

// The point at `t` (0..1) along the spline and, when `tangent` is given, the
// unit tangent there ((0, 1, 0) where the curve does not move). t is taken as
// its absolute value; a closed spline wraps t above 1 by its whole part, an
// open one holds it at 1; a t that is not finite counts as 0. Path type 10
// keeps t, 11 eases both ends. Returns `point`, or null (error 1) for another
// path type or a null spline.
EngineVector* EvaluateSplinePoint(const Spline* spline, std::int32_t pathType, float t, EngineVector* point,
                                  EngineVector* tangent);

// Frees the input copy and the owned block, then the spline. Returns 1.
std::int32_t DestroySpline(Spline* spline);

// The fitting matrix for a window of m points (4..10): 6 times the inverse of
// the m x m matrix with 4 on the diagonal and 1 beside it, except 2 in row 1,
// column 2 and in row m, column m - 1; row-major, m x m. Null for another m
// or while the plug-in is not open.
const float* SplineFittingMatrix(std::int32_t m);

// How many times the plug-in is open (0 when closed).
std::int32_t SplinePluginOpenCount();

}  // namespace varnok::engine
