/*
 * Does the pitch geometry in single floats: vector lengths, grid cells mirrored and walked, and
 * ray, box and segment tests. The ground is the x-z plane and y is height. The segment test turns
 * both segments into lines, solves for their crossing and accepts it only inside the widened boxes
 * of both. Nothing is kept between calls, and the optional result pointers may be null.
 */
#include "match/live/match_vector.h"

#include <algorithm>
#include <cmath>

namespace varnok {

float MatchVector::Length() const {
    return std::sqrt(x * x + y * y + z * z);
}

float MatchVector::GroundLength() const {
    return std::sqrt(x * x + z * z);
}

void MatchVector::Normalize() {
    const float length = Length();
    if (length == 0.0f) return;
    x /= length;
    y /= length;
    z /= length;
}

float Dot(const MatchVector& a, const MatchVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

PitchCell PitchCell::Mirrored(bool mirror) const {
    PitchCell out = *this;
    if (!mirror) return out;
    if (fine != 0) {
        if (IsValidFine()) {
            out.column = static_cast<std::int16_t>(32 - column);
            out.row = static_cast<std::int16_t>(50 - row);
        }
    } else if (IsValidCoarse()) {
        out.column = static_cast<std::int16_t>(10 - column);
        out.row = static_cast<std::int16_t>(16 - row);
    }
    return out;
}

PitchCell PitchCell::NextInRect(const PitchCell& first, const PitchCell& last, const PitchCell& cursor) {
    if (cursor.column == -1 && cursor.row == -1) return first;
    // The comparison includes the fine flag, so `first` and `last` must share it for the walk to
    // end. From (2, 5) to (3, 4) it visits (2, 5), (3, 5), (2, 4) and (3, 4).
    if (cursor == last) return PitchCell{-1, -1, cursor.fine};
    PitchCell next = cursor;
    if (cursor.column < last.column) {
        ++next.column;
    } else {
        --next.row;
        next.column = first.column;
    }
    return next;
}

MatchVector MatrixTimesVector(const float m[9], const MatchVector& v) {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

bool BoxContains(const float box[4], const MatchVector& p) {
    const float zMax = box[0];
    const float zMin = box[1];
    const float xMin = box[2];
    const float xMax = box[3];
    return xMin - 1.0f <= p.x && p.x <= xMax + 1.0f && zMin - 1.0f <= p.z && p.z <= zMax + 1.0f;
}

std::int32_t RayHitsSphere(const MatchVector& origin, const MatchVector& direction, const MatchVector& centre,
                           float radius, float* t) {
    float unused = 0.0f;
    float& out = t ? *t : unused;
    const MatchVector f = origin.Subtract(centre);
    const float a = Dot(direction, direction);
    const float b = 2.0f * Dot(f, direction);
    const float c = Dot(f, f) - radius * radius;
    const float disc = b * b - 4.0f * a * c;
    // A zero direction makes b zero too, so disc is 0 and only the test on a prevents a division
    // by zero.
    if (a == 0.0f || disc < 0.0f) {
        out = 0.0f;
        return 0;
    }
    const float root = disc > 0.0f ? std::sqrt(disc) : 0.0f;
    const float t1 = (-b - root) / (2.0f * a);
    const float t2 = (-b + root) / (2.0f * a);
    // From the origin along (1, 0, 0) to a sphere of radius 2 at x 5, b is -10 and c is 21, so the
    // roots are 3 and 7 and t is 3.
    if (t1 >= 0.0f && t2 >= 0.0f) {
        out = std::min(t1, t2);
        return 1;
    }
    if (t1 < 0.0f && t2 < 0.0f) {
        out = std::max(t1, t2);
        return 1;
    }
    out = t1 < 0.0f ? t1 : t2;
    return -1;
}

namespace {

struct Line {
    bool vertical = false;
    float m = 0.0f;
    float c = 0.0f;
};

Line LineOf(const MatchVector& p1, const MatchVector& p2) {
    Line line;
    // For a vertical line m and c stay 0, so callers must test the flag first; two equal points
    // count as vertical.
    if (p1.x == p2.x) {
        line.vertical = true;
        return line;
    }
    line.m = (p2.z - p1.z) / (p2.x - p1.x);
    line.c = p1.z - line.m * p1.x;
    return line;
}

void BoxOf(const MatchVector& p1, const MatchVector& p2, float box[4]) {
    box[0] = std::max(p1.z, p2.z);
    box[1] = std::min(p1.z, p2.z);
    box[2] = std::min(p1.x, p2.x);
    box[3] = std::max(p1.x, p2.x);
}

}  // namespace

std::int32_t SegmentsIntersect(const MatchVector& a1, const MatchVector& a2, const MatchVector& b1,
                               const MatchVector& b2, MatchVector* point) {
    const Line first = LineOf(a1, a2);
    const Line second = LineOf(b1, b2);
    float x = 0.0f;
    float z = 0.0f;
    if (first.vertical && second.vertical) return 0;
    if (first.vertical) {
        x = a1.x;
        z = second.m * x + second.c;
    } else if (second.vertical) {
        x = b1.x;
        z = first.m * x + first.c;
    } else {
        // Segments on one line also end here, even when they overlap.
        if (first.m == second.m) return 0;
        x = (second.c - first.c) / (first.m - second.m);
        z = first.m * x + first.c;
    }
    const MatchVector crossing(x, 0.0f, z);
    float boxA[4];
    float boxB[4];
    BoxOf(a1, a2, boxA);
    BoxOf(b1, b2, boxB);
    // The widening absorbs rounding and gives a vertical or level segment, whose box has no width,
    // a band 2 units wide.
    if (!BoxContains(boxA, crossing) || !BoxContains(boxB, crossing)) return 0;
    if (point) *point = crossing;
    return 1;
}

}  // namespace varnok
