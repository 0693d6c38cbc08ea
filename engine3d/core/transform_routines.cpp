/*
 * Supplies interchangeable sets of four transform routines, for one point, many points, one
 * direction vector and many direction vectors. The portable set works on scalars, while the two
 * SSE sets are the same four templates instantiated with different store functions. An SSE routine
 * loads the matrix rows, combines them with the components of each input, adds the position row
 * for points and stores three floats. No state is kept here: the public functions just return
 * structs of function pointers, and on a build without SSE the SSE getters return the portable
 * set.
 */
#include "engine3d/core/transform_routines.h"

#include <cstdint>

#include "engine3d/core/matrix.h"

#if defined(__SSE__) && (defined(__x86_64__) || defined(__i386__))
#include <xmmintrin.h>
// The test looks at the compiler's target, not at the processor the program later runs on.
#define VARNOK_HAVE_SSE_ROUTINES 1
#else
#define VARNOK_HAVE_SSE_ROUTINES 0
#endif

namespace varnok::engine {

namespace {

// ---- portable family -------------------------------------------------------

EngineVector TransformOnePoint(const EngineVector& p, const EngineMatrix& m) {
    // Vectors are rows multiplied from the left, so the point (1, 0, 0) maps to right + position.
    return EngineVector{p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + m.position.x,
                        p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + m.position.y,
                        p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + m.position.z};
}

// The position row is left out, so a direction is rotated and scaled but not moved.
EngineVector TransformOneVector(const EngineVector& v, const EngineMatrix& m) {
    return EngineVector{v.x * m.right.x + v.y * m.up.x + v.z * m.at.x,
                        v.x * m.right.y + v.y * m.up.y + v.z * m.at.y,
                        v.x * m.right.z + v.y * m.up.z + v.z * m.at.z};
}

// The full result is formed before the assignment, so out may be the same vector as in.
EngineVector* DefaultPoint(EngineVector* out, const EngineVector* in, const EngineMatrix* m) {
    *out = TransformOnePoint(*in, *m);
    return out;
}

EngineVector* DefaultPoints(EngineVector* out, const EngineVector* in, std::int32_t count,
                            const EngineMatrix* m) {
    // Each element is read completely before its slot is written, which makes out equal to in
    // valid. Arrays that overlap at an offset could have inputs overwritten before they are read.
    for (std::int32_t i = 0; i < count; ++i) {
        out[i] = TransformOnePoint(in[i], *m);
    }
    return out;
}

EngineVector* DefaultVector(EngineVector* out, const EngineVector* in, const EngineMatrix* m) {
    *out = TransformOneVector(*in, *m);
    return out;
}

EngineVector* DefaultVectors(EngineVector* out, const EngineVector* in, std::int32_t count,
                             const EngineMatrix* m) {
    for (std::int32_t i = 0; i < count; ++i) {
        out[i] = TransformOneVector(in[i], *m);
    }
    return out;
}

#if VARNOK_HAVE_SSE_ROUTINES

// ---- SSE families ----------------------------------------------------------

struct SseRows {
    // After LoadRows each register holds x, y, z and z again.
    __m128 right;
    __m128 up;
    __m128 at;
    __m128 position;
};

// Lane 3 takes lane 2's value, so the flags word and the unused words never
// feed an arithmetic operation.
__m128 CleanRow(__m128 row) {
    return _mm_shuffle_ps(row, row, _MM_SHUFFLE(2, 2, 1, 0));
}

SseRows LoadRows(const EngineMatrix* m) {
    // The loads rely on the matrix being sixteen consecutive floats from right.x on, four per row,
    // with the fourth word of each row not part of the vector.
    const float* base = &m->right.x;
    SseRows rows;
    // The aligned load faults on an address that is not a multiple of 16, so other matrices take
    // the unaligned loads. Both branches yield the same values.
    if ((reinterpret_cast<std::uintptr_t>(base) & 15u) == 0) {
        rows.right = _mm_load_ps(base);
        rows.up = _mm_load_ps(base + 4);
        rows.at = _mm_load_ps(base + 8);
        rows.position = _mm_load_ps(base + 12);
    } else {
        rows.right = _mm_loadu_ps(base);
        rows.up = _mm_loadu_ps(base + 4);
        rows.at = _mm_loadu_ps(base + 8);
        rows.position = _mm_loadu_ps(base + 12);
    }
    rows.right = CleanRow(rows.right);
    rows.up = CleanRow(rows.up);
    rows.at = CleanRow(rows.at);
    rows.position = CleanRow(rows.position);
    return rows;
}

// x * right + y * up + z * at, added in the same order as the portable code.
__m128 Combine(const EngineVector& v, const SseRows& rows) {
    // Components are read one by one, so a 12-byte vector at the end of an array is not read past
    // its z.
    __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(v.x), rows.right), _mm_mul_ps(_mm_set1_ps(v.y), rows.up));
    return _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(v.z), rows.at));
}

// Family A: x and y in one 8-byte store, z in a 4-byte store.
void StoreA(EngineVector* out, __m128 r) {
    // Exactly 12 bytes are written, leaving the next array element alone; movehl brings lane 2
    // down to lane 0 for the last store.
    _mm_storel_pi(reinterpret_cast<__m64*>(&out->x), r);
    _mm_store_ss(&out->z, _mm_movehl_ps(r, r));
}

// Family B: three 4-byte stores.
void StoreB(EngineVector* out, __m128 r) {
    _mm_store_ss(&out->x, r);
    _mm_store_ss(&out->y, _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 1, 1, 1)));
    _mm_store_ss(&out->z, _mm_movehl_ps(r, r));
}

using StoreFunction = void (*)(EngineVector*, __m128);

template <StoreFunction Store>
EngineVector* SsePoint(EngineVector* out, const EngineVector* in, const EngineMatrix* m) {
    const SseRows rows = LoadRows(m);
    Store(out, _mm_add_ps(Combine(*in, rows), rows.position));
    return out;
}

template <StoreFunction Store>
EngineVector* SsePoints(EngineVector* out, const EngineVector* in, std::int32_t count,
                        const EngineMatrix* m) {
    // Returning first means the matrix is not read when there is nothing to transform.
    if (count <= 0) {
        return out;
    }
    const SseRows rows = LoadRows(m);
    for (std::int32_t i = 0; i < count; ++i) {
        Store(&out[i], _mm_add_ps(Combine(in[i], rows), rows.position));
    }
    return out;
}

// The position row is loaded along with the others but does not enter the result.
template <StoreFunction Store>
EngineVector* SseVector(EngineVector* out, const EngineVector* in, const EngineMatrix* m) {
    Store(out, Combine(*in, LoadRows(m)));
    return out;
}

template <StoreFunction Store>
EngineVector* SseVectors(EngineVector* out, const EngineVector* in, std::int32_t count,
                         const EngineMatrix* m) {
    if (count <= 0) {
        return out;
    }
    const SseRows rows = LoadRows(m);
    for (std::int32_t i = 0; i < count; ++i) {
        Store(&out[i], Combine(in[i], rows));
    }
    return out;
}

#endif

}  // namespace

TransformRoutines DefaultTransformRoutines() {
    return TransformRoutines{DefaultPoint, DefaultPoints, DefaultVector, DefaultVectors};
}

// The answer is fixed when the code is compiled.
bool HaveSseTransformRoutines() {
    return VARNOK_HAVE_SSE_ROUTINES != 0;
}

TransformRoutines SseTransformRoutinesA() {
#if VARNOK_HAVE_SSE_ROUTINES
    // The initialiser is positional: point, points, vector, vectors. The point and vector slots
    // have identical types, so swapping them would still compile.
    return TransformRoutines{SsePoint<StoreA>, SsePoints<StoreA>, SseVector<StoreA>, SseVectors<StoreA>};
#else
    return DefaultTransformRoutines();
#endif
}

TransformRoutines SseTransformRoutinesB() {
#if VARNOK_HAVE_SSE_ROUTINES
    return TransformRoutines{SsePoint<StoreB>, SsePoints<StoreB>, SseVector<StoreB>, SseVectors<StoreB>};
#else
    return DefaultTransformRoutines();
#endif
}

}  // namespace varnok::engine
