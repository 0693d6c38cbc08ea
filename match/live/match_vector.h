#pragma once
// The match engine's small geometry: points on the pitch (MatchVector),
// cells of the coarse and fine grids laid over it (PitchCell) and the ray,
// segment and box tests that the pitch rules and the situation handlers
// share. Everything is single precision.

#include <cstdint>

namespace varnok {

struct MatchVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    MatchVector() = default;
    MatchVector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    MatchVector Add(const MatchVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    MatchVector Subtract(const MatchVector& o) const { return {x - o.x, y - o.y, z - o.z}; }
    // Each component divided by s (no guard: s of 0 gives infinities as the
    // float rules say).
    MatchVector Divide(float s) const { return {x / s, y / s, z / s}; }
    MatchVector Scaled(float s) const { return {x * s, y * s, z * s}; }
    bool Equals(const MatchVector& o) const { return x == o.x && y == o.y && z == o.z; }
    void AddInPlace(const MatchVector& o) {
        x += o.x;
        y += o.y;
        z += o.z;
    }
    void ScaleInPlace(float s) {
        x *= s;
        y *= s;
        z *= s;
    }
    void Scaled(MatchVector* out, float s) const {
        if (out) *out = Scaled(s);
    }
    // Divides by the 3D length; a zero vector stays zero.
    void Normalize();
    float Length() const;
    // The length of the x/z part (height ignored).
    float GroundLength() const;
};

float Dot(const MatchVector& a, const MatchVector& b);

// A cell of the coarse grid (11 x 17 cells of 1000 x 1000) or of the fine
// grid (33 x 51); (-1, -1, 0) is no cell.
struct PitchCell {
    std::int16_t column = -1;
    std::int16_t row = -1;
    std::uint8_t fine = 0;

    bool operator==(const PitchCell&) const = default;
    bool IsValidFine() const { return column >= 0 && column <= 32 && row >= 0 && row <= 50; }
    bool IsValidCoarse() const { return column >= 0 && column <= 10 && row >= 0 && row <= 16; }
    // The cell seen from the other end when `mirror` is set: a fine cell in
    // range becomes (32 - column, 50 - row), a coarse one (10 - column,
    // 16 - row); anything else is returned unchanged.
    PitchCell Mirrored(bool mirror) const;
    // One step of a walk through the rectangle from `first` (the left end of
    // its highest row) to `last`: (-1, -1) starts at `first`, `last` ends the
    // walk with (-1, -1); otherwise one column right, or one row down and
    // back to the first column.
    static PitchCell NextInRect(const PitchCell& first, const PitchCell& last, const PitchCell& cursor);
};

// m is a 3 x 3 matrix in rows.
MatchVector MatrixTimesVector(const float m[9], const MatchVector& v);

// box: (z max, z min, x min, x max). True when the point lies within the box
// widened by 1 on every side.
bool BoxContains(const float box[4], const MatchVector& point);

// Where the ray origin + t x direction meets the sphere: 1 with the smaller
// root when both roots are >= 0, 1 with the larger when both are < 0, -1
// with the negative root when the origin lies inside; 0 (t = 0) when the
// direction is zero or the ray's line misses the sphere.
std::int32_t RayHitsSphere(const MatchVector& origin, const MatchVector& direction, const MatchVector& centre,
                           float radius, float* t);

// Whether the segments a1-a2 and b1-b2 meet in the x-z plane: 1 and the
// point (y 0), else 0 (parallel, both vertical, or the crossing outside
// either segment's box).
std::int32_t SegmentsIntersect(const MatchVector& a1, const MatchVector& a2, const MatchVector& b1,
                               const MatchVector& b2, MatchVector* point);

}  // namespace varnok
