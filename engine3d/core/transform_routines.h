#pragma once
// The families of point and vector transform routines.
//
// Every family computes each output component in the same order,
// ((x * right + y * up) + z * at) + position, so all of them give the same
// single-precision results bit for bit. The SSE families load each matrix row
// as four floats with its fourth word replaced by the third, so the flags and
// the unused words never reach a result; family A stores x and y with one
// 8-byte store and z with a 4-byte store, family B stores the three
// components separately.

#include "engine3d/core/vector.h"

namespace varnok::engine {

// Portable code, one loop per array.
TransformRoutines DefaultTransformRoutines();

// True when this build carries the SSE families (x86 targets).
bool HaveSseTransformRoutines();
// The SSE families; the defaults on a build without SSE.
TransformRoutines SseTransformRoutinesA();
TransformRoutines SseTransformRoutinesB();

}  // namespace varnok::engine
