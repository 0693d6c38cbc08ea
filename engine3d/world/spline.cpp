// Splines: the shared basis tables, the fitting matrices, control points and evaluation.
#include "engine3d/world/spline.h"

#include <cmath>
#include <cstring>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"

namespace varnok::engine {

namespace {

constexpr std::uint32_t kHintSpline = 0x30102;
constexpr std::int32_t kMatrixCount = kSplineMaxWindow - kSplineMinWindow + 1;

// The eight tables: weights 0..3, then slopes 0..3.
struct SplineTables {
    float weight[4][kSplineTableEntries];
    float slope[4][kSplineTableEntries];
};

std::int32_t g_openCount = 0;
SplineTables* g_tables = nullptr;
float* g_matrices[kMatrixCount] = {};

void Raise(std::int32_t code) {
    EngineRaiseError(kSplinePluginId, code);
}

void FillTables(SplineTables* tables) {
    for (std::int32_t i = 0; i < kSplineTableEntries; ++i) {
        const float a = static_cast<float>(i) / 256.0f;
        tables->weight[0][i] = (a * (a * (3.0f - a) - 3.0f) + 1.0f) / 6.0f;
        tables->weight[1][i] = (a * (a * (3.0f * a - 6.0f)) + 4.0f) / 6.0f;
        tables->weight[2][i] = (a * (a * (3.0f - 3.0f * a) + 3.0f) + 1.0f) / 6.0f;
        tables->weight[3][i] = a * a * a / 6.0f;
        tables->slope[0][i] = (a * (2.0f - a) - 1.0f) / 2.0f;
        tables->slope[1][i] = a * (3.0f * a - 4.0f) / 2.0f;
        tables->slope[2][i] = (a * (2.0f - 3.0f * a) + 1.0f) / 2.0f;
        tables->slope[3][i] = a * a / 2.0f;
    }
}

// The fitting matrix of an m-point window in closed form. The band matrix
// has 4 on its diagonal; its upper neighbour b(k) (row k, column k + 1) and
// lower neighbour c(k) (row k + 1, column k) are 1, except b(1) = 2 and
// c(m - 1) = 2. With the leading minors theta and the trailing minors phi
// (both integer sequences of the recurrence x(k+2) = 4 x(k+1) - x(k) after
// their first terms), entry (i, j) of the inverse is
//   (-1)^(i+j) b(i)..b(j-1) theta(i-1) phi(j+1) / theta(m)   for i <= j,
//   (-1)^(i+j) c(j)..c(i-1) theta(j-1) phi(i+1) / theta(m)   for i > j.
void FillFittingMatrix(float* out, std::int32_t m) {
    auto b = [](std::int32_t k) -> std::int64_t { return k == 1 ? 2 : 1; };
    auto c = [m](std::int32_t k) -> std::int64_t { return k == m - 1 ? 2 : 1; };
    std::int64_t theta[kSplineMaxWindow + 2] = {};
    std::int64_t phi[kSplineMaxWindow + 3] = {};
    theta[0] = 1;
    theta[1] = 4;
    for (std::int32_t k = 2; k <= m; ++k) theta[k] = 4 * theta[k - 1] - b(k - 1) * c(k - 1) * theta[k - 2];
    phi[m + 1] = 1;
    phi[m] = 4;
    for (std::int32_t k = m - 1; k >= 1; --k) phi[k] = 4 * phi[k + 1] - b(k) * c(k) * phi[k + 2];
    const double determinant = static_cast<double>(theta[m]);
    for (std::int32_t i = 1; i <= m; ++i) {
        for (std::int32_t j = 1; j <= m; ++j) {
            std::int64_t product = 1;
            std::int64_t value = 0;
            if (i <= j) {
                for (std::int32_t k = i; k < j; ++k) product *= b(k);
                value = product * theta[i - 1] * phi[j + 1];
            } else {
                for (std::int32_t k = j; k < i; ++k) product *= c(k);
                value = product * theta[j - 1] * phi[i + 1];
            }
            if ((i + j) % 2 != 0) value = -value;
            out[(i - 1) * m + (j - 1)] = static_cast<float>(6.0 * static_cast<double>(value) / determinant);
        }
    }
}

void FreeShared() {
    for (float*& matrix : g_matrices) {
        if (matrix) EngineFree(matrix);
        matrix = nullptr;
    }
    if (g_tables) EngineFree(g_tables);
    g_tables = nullptr;
}

void* OpenPlugin(void* instance, std::int32_t, std::int32_t) {
    if (g_openCount > 0) {
        ++g_openCount;
        return instance;
    }
    g_tables = static_cast<SplineTables*>(EngineMalloc(sizeof(SplineTables), kHintSpline));
    if (!g_tables) {
        Raise(kSplineErrCannotOpen);
        return nullptr;
    }
    FillTables(g_tables);
    for (std::int32_t m = kSplineMinWindow; m <= kSplineMaxWindow; ++m) {
        float* matrix = static_cast<float*>(EngineMalloc(sizeof(float) * m * m, kHintSpline));
        if (!matrix) {
            FreeShared();
            Raise(kSplineErrCannotOpen);
            return nullptr;
        }
        FillFittingMatrix(matrix, m);
        g_matrices[m - kSplineMinWindow] = matrix;
    }
    g_openCount = 1;
    return instance;
}

void* ClosePlugin(void* instance, std::int32_t, std::int32_t) {
    if (g_openCount > 0 && --g_openCount == 0) FreeShared();
    return instance;
}

EngineVector Add(EngineVector a, EngineVector b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
EngineVector Scale(EngineVector a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}

// Control points C[1..n] of an open spline from the fitting matrix of the
// window around each point; C[0] and C[n + 1] mirror C[2] and C[n - 1].
bool FitOpen(EngineVector* control, std::int32_t n, const EngineVector* points) {
    const std::int32_t m = n < kSplineMaxWindow ? n : kSplineMaxWindow;
    const float* matrix = SplineFittingMatrix(m);
    if (!matrix) return false;
    const std::int32_t h = m / 2;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t row = 0;
        std::int32_t start = 0;
        if (i < h) {
            row = i;
        } else if (i < n - h) {
            row = h;
            start = i - h;
        } else {
            row = m - n + i;
            start = n - m;
        }
        EngineVector sum{0.0f, 0.0f, 0.0f};
        for (std::int32_t j = 0; j < m; ++j) sum = Add(sum, Scale(points[start + j], matrix[row * m + j]));
        control[i + 1] = sum;
    }
    control[0] = control[2];
    control[n + 1] = control[n - 1];
    return true;
}

// Control points C[1..n] of a closed spline from the circulant weights of a
// window of up to ten points around each point; C[0], C[n + 1] and C[n + 2]
// repeat C[n], C[1] and C[2].
void FitClosed(EngineVector* control, std::int32_t n, const EngineVector* points) {
    const std::int32_t m = n < kSplineMaxWindow ? n : kSplineMaxWindow;
    const std::int32_t h = m / 2;
    const std::int32_t back = (m + 1) / 2 - 1;
    // s: 1, 4, 15, 56 ... (even m) or 1, 3, 11, 41 ... (odd m);
    // q: 1, 2, 7, 26 ... (even m) or 1, 5, 19, 71 ... (odd m).
    std::int64_t s[kSplineMaxWindow] = {1, m % 2 == 0 ? 4 : 3};
    std::int64_t q[kSplineMaxWindow] = {1, m % 2 == 0 ? 2 : 5};
    for (std::int32_t k = 2; k <= h; ++k) {
        s[k] = 4 * s[k - 1] - s[k - 2];
        q[k] = 4 * q[k - 1] - q[k - 2];
    }
    const float scale = 1.0f / static_cast<float>(m % 2 == 0 ? s[h - 1] : s[h]);
    // Weights at distance 0..h; q(h - 1), q(h - 3) ... change sign.
    float weight[kSplineMaxWindow] = {};
    for (std::int32_t d = 0; d <= h; ++d) {
        const std::int64_t value = q[h - d];
        weight[d] = static_cast<float>(d % 2 == 1 ? -value : value);
    }
    for (std::int32_t i = 0; i < n; ++i) {
        EngineVector sum = Scale(points[i], weight[0]);
        for (std::int32_t d = 1; d <= h; ++d) sum = Add(sum, Scale(points[(i + d) % n], weight[d]));
        for (std::int32_t d = 1; d <= back; ++d)
            sum = Add(sum, Scale(points[((i - d) % n + n) % n], weight[d]));
        control[i + 1] = Scale(sum, scale);
    }
    control[0] = control[n];
    control[n + 1] = control[1];
    control[n + 2] = control[2];
}

// Table value at position u (0..1) with linear interpolation between entries.
float Lookup(const float* table, float u) {
    std::int32_t i = 255;
    float f = 1.0f;
    if (u < 1.0f) {
        const float x = u * 256.0f;
        i = static_cast<std::int32_t>(x);
        if (i > 255) i = 255;
        if (i < 0) i = 0;
        f = x - static_cast<float>(i);
    }
    return table[i] + f * (table[i + 1] - table[i]);
}

}  // namespace

std::int32_t AttachSplinePlugin() {
    return EngineRegisterPlugin(0, kSplinePluginId, OpenPlugin, ClosePlugin) >= 0 ? 1 : 0;
}

std::int32_t SplinePluginOpenCount() {
    return g_openCount;
}

const float* SplineFittingMatrix(std::int32_t m) {
    if (m < kSplineMinWindow || m > kSplineMaxWindow || g_openCount == 0) return nullptr;
    return g_matrices[m - kSplineMinWindow];
}

Spline* CreateSpline(std::int32_t n, std::int32_t type, const EngineVector* points) {
    if (type != kSplineOpen && type != kSplineClosed) {
        Raise(kSplineErrUnsupported);
        return nullptr;
    }
    if (g_openCount == 0) {
        Raise(kSplineErrCannotOpen);
        return nullptr;
    }
    // An open curve needs a window of 4 points; a closed one 3 (fewer
    // would wrap onto itself and has no fitting weights).
    const std::int32_t least = type == kSplineOpen ? kSplineMinWindow : 3;
    if (n < least || !points) {
        Raise(kErrInvalidArgument);
        return nullptr;
    }
    const std::int32_t count = type == kSplineOpen ? n + 2 : n + 3;
    const std::size_t bytes = sizeof(Spline) + sizeof(EngineVector) * static_cast<std::size_t>(count);
    auto* spline = static_cast<Spline*>(EngineMalloc(bytes, kHintSpline));
    if (!spline) {
        Raise(kErrOutOfMemory);
        return nullptr;
    }
    std::memset(static_cast<void*>(spline), 0, bytes);
    spline->objectType = kSplineObjectType;
    spline->controlPointCount = count;
    spline->type = type;
    if (type == kSplineOpen) {
        FitOpen(SplineControlPoints(spline), n, points);
    } else {
        FitClosed(SplineControlPoints(spline), n, points);
    }
    spline->points = static_cast<EngineVector*>(
        EngineMalloc(sizeof(EngineVector) * static_cast<std::size_t>(n), kHintSpline));
    if (!spline->points) {
        EngineFree(spline);
        Raise(kErrOutOfMemory);
        return nullptr;
    }
    std::memcpy(spline->points, points, sizeof(EngineVector) * static_cast<std::size_t>(n));
    return spline;
}

EngineVector* EvaluateSplinePoint(const Spline* spline, std::int32_t pathType, float t, EngineVector* point,
                                  EngineVector* tangent) {
    if (!spline || !point || g_openCount == 0 ||
        (pathType != kSplinePathSmooth && pathType != kSplinePathSoftEnds)) {
        Raise(kSplineErrUnsupported);
        return nullptr;
    }
    if (!std::isfinite(t)) t = 0.0f;
    t = std::fabs(t);
    if (t > 1.0f) {
        // A closed curve repeats every whole turn; an open one ends at 1.
        t = spline->type == kSplineClosed ? t - std::floor(t) : 1.0f;
    }
    if (pathType == kSplinePathSoftEnds) t = t <= 0.5f ? 2.0f * t * t : -2.0f * t * t + 4.0f * t - 1.0f;

    const std::int32_t last = spline->controlPointCount - 4;
    std::int32_t segment = last;
    float u = 1.0f;
    if (t != 1.0f) {
        const float e = t * static_cast<float>(spline->controlPointCount - 3);
        segment = static_cast<std::int32_t>(e);
        u = e - static_cast<float>(segment);
        if (segment > last) {
            segment = last;
            u = 1.0f;
        }
    }
    const EngineVector* c = SplineControlPoints(const_cast<Spline*>(spline)) + segment;
    EngineVector sum{0.0f, 0.0f, 0.0f};
    for (std::int32_t k = 0; k < 4; ++k) sum = Add(sum, Scale(c[k], Lookup(g_tables->weight[k], u)));
    *point = sum;
    if (tangent) {
        EngineVector slope{0.0f, 0.0f, 0.0f};
        for (std::int32_t k = 0; k < 4; ++k) slope = Add(slope, Scale(c[k], Lookup(g_tables->slope[k], u)));
        const float length = std::sqrt(slope.x * slope.x + slope.y * slope.y + slope.z * slope.z);
        *tangent = length > 0.0f ? Scale(slope, 1.0f / length) : EngineVector{0.0f, 1.0f, 0.0f};
    }
    return point;
}

std::int32_t DestroySpline(Spline* spline) {
    if (!spline) return 1;
    if (spline->points) EngineFree(spline->points);
    if (spline->owned) EngineFree(spline->owned);
    EngineFree(spline);
    return 1;
}

}  // namespace varnok::engine
