// Primitive setup of the software rasteriser: clipping in homogeneous space,
// projection to the viewport, culling, triangle scan conversion with exact
// fixed-point edges and the top-left fill rule, and lines and points.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/d3d9/soft_raster_internal.h"

namespace varnok::platform::raster::detail {

namespace {

// Turns triangles, lines and points into runs of pixels for the span stage. Clip-space input is
// clipped by the ClipAndDraw functions and mapped with ToScreen, while pre-transformed triangles
// enter through ClipAndDrawScreenTriangle. Both paths end in DrawTriangle, DrawLine or DrawPoint,
// which work on screen vertices. The Interpolants of a primitive live on the stack of the drawing
// function; buf.in points at them only while spans are shaded and is cleared afterwards. Since the
// SpanBuffers carry that pointer and the current pixel position, one set serves one primitive at a
// time.
constexpr int kSubBits = 8;  // sub-pixel precision of vertex positions
// Must stay equal to 1 << kSubBits: positions are scaled with this value but divided back with the
// shift. A coordinate of 1.5 becomes 384.
constexpr float kSub = 256.0f;
// At this limit a fixed-point coordinate is 2^20 * 2^8 = 2^28, so differences stay within 2^29 and
// their products within 2^58, which leaves headroom in 64 bits for areas and edge functions.
constexpr float kMaxScreen = 1048576.0f;  // positions beyond this are clipped away first
constexpr float kGuard = 32768.0f;        // screen-space guard band for clipping

// Integer division truncates towards zero, which is one too high for a negative quotient with a
// remainder: -7 / 2 gives -3 and is corrected to -4. Without this, edges left of or above the
// origin would round the wrong way.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    std::int64_t q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}
// Rounds up by mirroring FloorDiv: for 7 and 2, FloorDiv(-7, 2) is -4, so the result is 4. The
// divisor must be positive here too.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

// Covers position, depth and rhw but not the attributes. It is also how a vertex that ToScreen
// marked with a NaN x gets its primitive dropped.
bool Finite(const ScreenVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.rhw);
}

// Gradients of a value given at the three vertices, relative to vertex 0.
Plane MakePlane(double f0, double f1, double f2, double d1x, double d1y, double d2x, double d2y,
                double invDet) {
    // Solves for the gradients that reach f1 and f2 at the offsets (d1x, d1y) and (d2x, d2y). With
    // offsets (4, 0) and (0, 2) and values 10, 18, 14, the determinant is 8, dx = (8 * 2 - 4 * 0)
    // / 8 = 2 and dy = (4 * 4 - 8 * 0) / 8 = 2.
    Plane p;
    double df1 = f1 - f0, df2 = f2 - f0;
    p.base = static_cast<float>(f0);
    p.dx = static_cast<float>((df1 * d2y - df2 * d1y) * invDet);
    p.dy = static_cast<float>((df2 * d1x - df1 * d2x) * invDet);
    return p;
}

// Shades the pixels left..right (inclusive) of row buf.y in spans: a row
// cut by the exclusion (the row loop below does the same for a whole row).
void ShadeRun(const PixelPipeline& pipe, SpanBuffers& buf, FusedSpanFn fused, std::int64_t left,
              std::int64_t right) {
    // An empty run is normal: the exclusion may reach past either end of the row.
    if (right < left) return;
    buf.pixelsShaded += static_cast<std::uint64_t>(right - left + 1);
    for (std::int64_t x = left; x <= right; x += kSpan) {
        int n = static_cast<int>(std::min<std::int64_t>(kSpan, right - x + 1));
        buf.x = static_cast<int>(x);
        if (fused)
            fused(pipe, buf, n);
        else
            ShadeSpan(pipe, buf, n);
    }
}

// Expects vertices ordered so that the signed area is positive, which DrawTriangle ensures by
// swapping; with the other order the inside test of every edge would be reversed.
void ScanTriangle(const PixelPipeline& pipe, SpanBuffers& buf, const Interpolants& in,
                  const std::int64_t X[3], const std::int64_t Y[3]) {
    std::int64_t ymin = std::min({Y[0], Y[1], Y[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
    // Pixel centres lie on whole coordinates, so the first row is rounded up and the last one
    // down: ymin 300 and ymax 1000 cover rows 2 and 3. A triangle that falls between two rows
    // gives j0 > j1 and draws nothing.
    std::int64_t j0 = std::max<std::int64_t>(CeilDiv(ymin, 1 << kSubBits), pipe.clipY0);
    std::int64_t j1 = std::min<std::int64_t>(FloorDiv(ymax, 1 << kSubBits), pipe.clipY1 - 1);
    struct Edge {
        std::int64_t dx, dy, xa, ya, bias;
    } edges[3];
    for (int e = 0; e < 3; ++e) {
        int a = e, b = (e + 1) % 3;
        Edge& ed = edges[e];
        ed.dx = X[b] - X[a];
        ed.dy = Y[b] - Y[a];
        ed.xa = X[a];
        ed.ya = Y[a];
        // In this winding, left edges run upwards and top edges run to the right. A pixel centre
        // exactly on such an edge is inside; on the other edges the bias of 1 excludes it. Two
        // triangles sharing an edge therefore shade each pixel on it once.
        bool topLeft = ed.dy < 0 || (ed.dy == 0 && ed.dx > 0);
        ed.bias = topLeft ? 0 : 1;
    }
    buf.in = &in;
    // Affine triangles of a state with a one-pass loop take it.
    const FusedSpanFn fused = in.perspective ? nullptr : pipe.fused;
    if (fused) PrepareFusedTriangle(in, buf.fused);
    for (std::int64_t j = j0; j <= j1; ++j) {
        std::int64_t py = j << kSubBits;
        std::int64_t left = pipe.clipX0, right = pipe.clipX1 - 1;
        for (const Edge& ed : edges) {
            // Inside when dx * (py - ya) - dy * (px - xa) >= bias, px = 256 * i.
            std::int64_t k = ed.dx * (py - ed.ya) + ed.dy * ed.xa - ed.bias;
            // Example: an edge going up at x = 384 (1.5 pixels) with dy = -512 has k = -196608,
            // and CeilDiv(196608, 131072) makes column 2 the first one inside. A horizontal edge
            // bounds no column but can empty the row, which stays empty because later edges only
            // raise left or lower right.
            if (ed.dy < 0)
                left = std::max(left, CeilDiv(-k, (-ed.dy) << kSubBits));
            else if (ed.dy > 0)
                right = std::min(right, FloorDiv(k, ed.dy << kSubBits));
            else if (k < 0)
                right = left - 1;
        }
        buf.y = static_cast<int>(j);
        // The excluded rectangle is half-open: with exclX0 = 10 and exclX1 = 20, a row 5..30 is
        // shaded as 5..9 and 20..30.
        if (pipe.exclude && j >= pipe.exclY0 && j < pipe.exclY1) {
            // The row's pixels left and right of the excluded rectangle.
            ShadeRun(pipe, buf, fused, left, std::min<std::int64_t>(right, pipe.exclX0 - 1));
            ShadeRun(pipe, buf, fused, std::max<std::int64_t>(left, pipe.exclX1), right);
            continue;
        }
        // Counts pixels handed to the span stage, before depth, stencil or alpha tests reject any
        // of them.
        if (right >= left) buf.pixelsShaded += static_cast<std::uint64_t>(right - left + 1);
        for (std::int64_t x = left; x <= right; x += kSpan) {
            int n = static_cast<int>(std::min<std::int64_t>(kSpan, right - x + 1));
            buf.x = static_cast<int>(x);
            if (fused)
                fused(pipe, buf, n);
            else
                ShadeSpan(pipe, buf, n);
        }
    }
}

// Interpolants of a single point: every plane flat at the point's values.
Interpolants PointInterpolants(const ScreenVertex& v) {
    Interpolants in;
    in.ox = 0;
    in.oy = 0;
    in.z.base = v.z;
    in.w.base = 1.0f;
    // The span stage uses flatW as the fog distance when fog runs on w and the primitive is not
    // perspective. Zero, negative or extreme rhw leaves the field at its default.
    if (v.rhw > 1e-20f && v.rhw < 1e20f) in.flatW = 1.0f / v.rhw;
    for (int a = 0; a < kAttrCount; ++a) in.attr[a].base = v.attr[a];
    return in;
}

// Does the scissor and exclusion tests per pixel, since lines and points do not go through the row
// limits of ScanTriangle. Each pixel is a span of length 1 with its own flat interpolants.
void ShadePixel(const PixelPipeline& pipe, SpanBuffers& buf, const ScreenVertex& v, int x, int y) {
    if (x < pipe.clipX0 || x >= pipe.clipX1 || y < pipe.clipY0 || y >= pipe.clipY1) return;
    if (pipe.exclude && x >= pipe.exclX0 && x < pipe.exclX1 && y >= pipe.exclY0 && y < pipe.exclY1) return;
    Interpolants in = PointInterpolants(v);
    buf.in = &in;
    buf.x = x;
    buf.y = y;
    ++buf.pixelsShaded;
    ShadeSpan(pipe, buf, 1);
    // The interpolants are a local of this function, so the pointer must not outlive it.
    buf.in = nullptr;
}

ScreenVertex Lerp(const ScreenVertex& a, const ScreenVertex& b, float t) {
    // Screen-space interpolation: position, depth and rhw are linear, the
    // attributes are linear once multiplied by rhw.
    ScreenVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.z = a.z + (b.z - a.z) * t;
    r.rhw = a.rhw + (b.rhw - a.rhw) * t;
    // Halfway between value 0 at rhw 1 and value 10 at rhw 0.5, the result is (0 + 5 * 0.5) / 0.75
    // = 3.33 rather than 5. Without positive rhw at both ends the weighting has no meaning and the
    // division could be by zero, so plain linear interpolation is used.
    bool persp = a.rhw > 0.0f && b.rhw > 0.0f && r.rhw > 0.0f;
    for (int k = 0; k < kAttrCount; ++k) {
        if (persp)
            r.attr[k] = (a.attr[k] * a.rhw + (b.attr[k] * b.rhw - a.attr[k] * a.rhw) * t) / r.rhw;
        else
            r.attr[k] = a.attr[k] + (b.attr[k] - a.attr[k]) * t;
    }
    return r;
}

// Before the divide by w all vertex values are linear along an edge, so no rhw weighting is needed
// here, unlike in Lerp.
RasterClipVertex LerpClip(const RasterClipVertex& a, const RasterClipVertex& b, float t) {
    RasterClipVertex r;
    for (int k = 0; k < 4; ++k) {
        r.position[k] = a.position[k] + (b.position[k] - a.position[k]) * t;
        r.diffuse[k] = a.diffuse[k] + (b.diffuse[k] - a.diffuse[k]) * t;
        r.specular[k] = a.specular[k] + (b.specular[k] - a.specular[k]) * t;
        for (int s = 0; s < kStages; ++s)
            r.texCoord[s][k] = a.texCoord[s][k] + (b.texCoord[s][k] - a.texCoord[s][k]) * t;
    }
    r.fog = a.fog + (b.fog - a.fog) * t;
    return r;
}

// Signed distances to the clip planes: near, far, w, then the four guard planes.
constexpr int kClipPlanes = 7;
// Zero or more means inside. The distances are linear in the position, so the ratio of two of them
// gives the crossing point on an edge directly.
float ClipDistance(const RasterClipVertex& v, int plane, float guard) {
    const float* p = v.position;
    switch (plane) {
        case 0:
            return p[2];
        case 1:
            return p[3] - p[2];
        // Keeps w strictly positive so that ToScreen can divide by it.
        case 2:
            return p[3] - 1e-6f;
        case 3:
            // Equivalent to x / w >= -guard, but written without a division so that it also holds
            // up for vertices behind the camera.
            return p[0] + guard * p[3];
        case 4:
            return guard * p[3] - p[0];
        case 5:
            return p[1] + guard * p[3];
        default:
            return guard * p[3] - p[1];
    }
}

float GuardFactor(const PixelPipeline& pipe) {
    const RasterViewport& vp = pipe.state->viewport;
    // The 1 guards against dividing by zero for an empty viewport. For 800 x 600 the factor is
    // 32768 / 800 = 40.96, which lets x reach 40.96 * 400 = 16384 pixels from the viewport centre
    // before clipping cuts in.
    float extent = static_cast<float>(std::max({vp.width, vp.height, 1}));
    return std::max(1.0f, kGuard / extent);
}

// Clips a convex polygon against one plane after another, reading from one buffer and writing to
// the other. Each plane adds at most one vertex to a convex polygon, so both buffers need room for
// count + planes entries. The result always ends up in poly; 0 means nothing was left.
template <typename V, typename Dist, typename LerpFn>
int ClipPolygon(V* poly, int count, V* scratch, int planes, Dist dist, LerpFn lerp) {
    V* in = poly;
    V* out = scratch;
    for (int plane = 0; plane < planes && count > 0; ++plane) {
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const V& a = in[i];
            const V& b = in[(i + 1) % count];
            float da = dist(a, plane), db = dist(b, plane);
            if (da >= 0.0f) out[n++] = a;
            // The new vertex is always interpolated from the inside endpoint,
            // so a triangle walking the edge the other way gets the same one
            // and the shared edge stays watertight.
            if ((da >= 0.0f) != (db >= 0.0f))
                out[n++] = da >= 0.0f ? lerp(a, b, da / (da - db)) : lerp(b, a, db / (db - da));
        }
        std::swap(in, out);
        count = n;
    }
    // After an odd number of planes the result sits in scratch and has to be copied back.
    if (in != poly)
        for (int i = 0; i < count; ++i) poly[i] = in[i];
    return count;
}

// Zero area passes in every mode, so callers reject degenerate triangles themselves.
bool Culled(std::uint32_t cullMode, double signedArea) {
    // signedArea > 0: clockwise on screen (y grows downwards).
    if (cullMode == D3DCULL_CW) return signedArea > 0.0;
    if (cullMode == D3DCULL_CCW) return signedArea < 0.0;
    return false;
}

// Each edge leaves out its last pixel, because the next edge starts there; otherwise the corners
// would be shaded twice and blend twice.
void DrawScreenEdges(const PixelPipeline& pipe, SpanBuffers& buf, const ScreenVertex* v, int count) {
    for (int i = 0; i < count; ++i) DrawLine(pipe, buf, v[i], v[(i + 1) % count], false);
}

}  // namespace

// Divides by w and maps to the viewport. With an 800 x 600 viewport at the origin, a position of
// (0.5, 0.5) at w = 1 lands on x = 1.5 * 400 = 600 and y = 0.5 * 300 = 150; y is negated because
// it runs downwards on screen.
ScreenVertex ToScreen(const PixelPipeline& pipe, const RasterClipVertex& v) {
    const RasterViewport& vp = pipe.state->viewport;
    ScreenVertex s;
    if (!(v.position[3] > 0.0f)) {
        // Only rounding in the clipper gets here; the primitive is dropped.
        s.x = std::numeric_limits<float>::quiet_NaN();
        return s;
    }
    float rhw = 1.0f / v.position[3];
    s.x = static_cast<float>(vp.x) + (1.0f + v.position[0] * rhw) * (static_cast<float>(vp.width) * 0.5f);
    s.y = static_cast<float>(vp.y) + (1.0f - v.position[1] * rhw) * (static_cast<float>(vp.height) * 0.5f);
    s.z = pipe.zOffset + v.position[2] * rhw * pipe.zScale;
    s.rhw = rhw;
    for (int k = 0; k < 4; ++k) {
        // Colours move to the 0..255 scale here, because the span stage only clamps and rounds
        // them to bytes.
        s.attr[kDiffuseR + k] = v.diffuse[k] * 255.0f;
        s.attr[kSpecularR + k] = v.specular[k] * 255.0f;
    }
    for (int st = 0; st < kStages; ++st) {
        // The fourth coordinate goes to Q, the divisor of projected textures, and the third to W,
        // which cube textures read. U, V and Q are interleaved with a stride of three, W has a
        // stride of one.
        s.attr[kTex0U + 3 * st] = v.texCoord[st][0];
        s.attr[kTex0V + 3 * st] = v.texCoord[st][1];
        s.attr[kTex0Q + 3 * st] = v.texCoord[st][3];
        s.attr[kTex0W + st] = v.texCoord[st][2];
    }
    s.attr[kFog] = v.fog;
    return s;
}

// Accepts either winding; culling has to be done by the caller.
void DrawTriangle(const PixelPipeline& pipe, SpanBuffers& buf, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c) {
    const ScreenVertex* v[3] = {&a, &b, &c};
    std::int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        // Out-of-range triangles are dropped whole, so callers that want the visible part must
        // clip first.
        if (!Finite(*v[i]) || std::fabs(v[i]->x) > kMaxScreen || std::fabs(v[i]->y) > kMaxScreen) return;
        // Snaps to the nearest 1/256 pixel: 10.3 becomes 2636.8 and then 2637. Equal positions
        // snap equally, so neighbouring triangles share exactly the same edge.
        X[i] = std::llrint(static_cast<double>(v[i]->x) * kSub);
        Y[i] = std::llrint(static_cast<double>(v[i]->y) * kSub);
    }
    std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    // Also catches slivers that collapsed through snapping, and keeps invDet below from dividing
    // by zero.
    if (area == 0) return;
    // Vertices and fixed-point positions are swapped together, so each corner keeps its own
    // attributes while the winding becomes the one ScanTriangle needs.
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }
    Interpolants in;
    // Gradients are built from the snapped positions, so they match the area that is actually
    // scanned.
    double x0 = static_cast<double>(X[0]) / kSub, y0 = static_cast<double>(Y[0]) / kSub;
    double d1x = static_cast<double>(X[1]) / kSub - x0, d1y = static_cast<double>(Y[1]) / kSub - y0;
    double d2x = static_cast<double>(X[2]) / kSub - x0, d2y = static_cast<double>(Y[2]) / kSub - y0;
    double invDet = 1.0 / (d1x * d2y - d2x * d1y);
    in.ox = static_cast<float>(x0);
    in.oy = static_cast<float>(y0);
    in.z = MakePlane(v[0]->z, v[1]->z, v[2]->z, d1x, d1y, d2x, d2y, invDet);
    // Perspective interpolation needs usable reciprocal depths; otherwise (0,
    // negative or absurd values in pre-transformed vertices) it is affine.
    auto usable = [](float rhw) { return rhw > 1e-20f && rhw < 1e20f; };
    bool validW = usable(v[0]->rhw) && usable(v[1]->rhw) && usable(v[2]->rhw);
    // With equal rhw at all corners, perspective and affine interpolation agree, so the per-pixel
    // reciprocal is saved.
    in.perspective = validW && !(v[0]->rhw == v[1]->rhw && v[0]->rhw == v[2]->rhw);
    if (in.perspective) {
        // This plane holds rhw, which is linear on screen; the span stage takes its reciprocal for
        // each pixel.
        in.w = MakePlane(v[0]->rhw, v[1]->rhw, v[2]->rhw, d1x, d1y, d2x, d2y, invDet);
    } else {
        in.w.base = 1.0f;
        if (validW) in.flatW = 1.0f / v[0]->rhw;
    }
    for (int k = 0; k < kAttrCount; ++k) {
        if (!(pipe.usedAttrs >> k & 1u)) continue;  // no pixel of this state reads it
        double f0 = v[0]->attr[k], f1 = v[1]->attr[k], f2 = v[2]->attr[k];
        if (f0 == f1 && f0 == f2) {
            // Equal at every corner: the value itself, exact across the triangle.
            in.attr[k].base = v[0]->attr[k];
            // The base is stored without the rhw factor, so this bit is what stops the span stage
            // from multiplying it by w.
            in.constantAttrs |= 1u << k;
            continue;
        }
        // An attribute times rhw is linear on screen; the span stage undoes the factor per pixel.
        if (in.perspective) {
            f0 *= v[0]->rhw;
            f1 *= v[1]->rhw;
            f2 *= v[2]->rhw;
        }
        in.attr[k] = MakePlane(f0, f1, f2, d1x, d1y, d2x, d2y, invDet);
    }
    if (!in.perspective) {
        // Affine triangles have one level of detail each.
        for (int s = 0; s < kStages; ++s) {
            const StageSetup& ss = pipe.stages[s];
            // Projected coordinates vary in scale even on affine triangles, so they get their
            // level of detail per pixel in InterpolateCoords.
            if (!ss.sampled || !ss.needsLod || ss.projected) continue;
            const Plane& pu = in.attr[kTex0U + 3 * s];
            const Plane& pv = in.attr[kTex0V + 3 * s];
            in.lod[s] = ComputeLod(*ss.texture, pu.dx, pv.dx, pu.dy, pv.dy);
        }
    }
    ScanTriangle(pipe, buf, in, X, Y);
    buf.in = nullptr;
}

// Walks the axis with the larger extent and interpolates everything else. Connected lines pass
// lastPixel = false so that a joint is shaded once.
void DrawLine(const PixelPipeline& pipe, SpanBuffers& buf, const ScreenVertex& a, const ScreenVertex& b,
              bool lastPixel) {
    if (!Finite(a) || !Finite(b)) return;
    if (std::fabs(a.x) > kMaxScreen || std::fabs(a.y) > kMaxScreen || std::fabs(b.x) > kMaxScreen ||
        std::fabs(b.y) > kMaxScreen)
        return;
    float dx = b.x - a.x, dy = b.y - a.y;
    bool xMajor = std::fabs(dx) >= std::fabs(dy);
    float start = xMajor ? a.x : a.y, end = xMajor ? b.x : b.y;
    float len = end - start;
    // The major extent is zero only if both are, so this is a single point; returning also
    // protects the division by len below.
    if (len == 0.0f) {
        if (lastPixel) DrawPoint(pipe, buf, a);
        return;
    }
    // One pixel per step along the major axis, from the start pixel up to the
    // end pixel (which is drawn only with lastPixel), limited to the scissor.
    long step = len > 0.0f ? 1 : -1;
    long first = std::lrint(std::floor(start + 0.5f));
    long last = std::lrint(std::floor(end + 0.5f));
    // From 2.0 to 5.0 this leaves pixels 2..4. A line from 2.1 to 2.3 ends up with last = 1 before
    // first = 2 and draws nothing.
    if (!lastPixel) last -= step;
    // Only the major axis is limited here, which bounds the loop; ShadePixel checks the minor
    // axis.
    long lo = xMajor ? pipe.clipX0 : pipe.clipY0, hi = (xMajor ? pipe.clipX1 : pipe.clipY1) - 1;
    if (step > 0) {
        first = std::max(first, lo);
        last = std::min(last, hi);
    } else {
        first = std::min(first, hi);
        last = std::max(last, lo);
    }
    if ((last - first) * step < 0) return;
    for (long i = first;; i += step) {
        float t = (static_cast<float>(i) - start) / len;
        // Rounding to a pixel can step up to half a pixel past an endpoint: a start at 2.4 begins
        // at pixel 2 with a negative t, which would extrapolate the colours.
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        ScreenVertex p = Lerp(a, b, t);
        int m = static_cast<int>(std::floor((xMajor ? p.y : p.x) + 0.5f));
        if (xMajor)
            ShadePixel(pipe, buf, p, static_cast<int>(i), m);
        else
            ShadePixel(pipe, buf, p, m, static_cast<int>(i));
        if (i == last) break;
    }
}

void DrawPoint(const PixelPipeline& pipe, SpanBuffers& buf, const ScreenVertex& a) {
    if (!Finite(a) || std::fabs(a.x) > kMaxScreen || std::fabs(a.y) > kMaxScreen) return;
    // Halves round up, as in DrawLine: 2.5 gives pixel 3 and -0.5 gives pixel 0.
    ShadePixel(pipe, buf, a, static_cast<int>(std::floor(a.x + 0.5f)),
               static_cast<int>(std::floor(a.y + 0.5f)));
}

void ClipAndDrawTriangle(const PixelPipeline& pipe, SpanBuffers& buf, const RasterClipVertex& a,
                         const RasterClipVertex& b, const RasterClipVertex& c) {
    const RasterState& st = *pipe.state;
    // Facing from the homogeneous determinant: valid even when the triangle
    // crosses the camera plane. Screen y runs downwards, hence the sign.
    const float* p0 = a.position;
    const float* p1 = b.position;
    const float* p2 = c.position;
    // For corners (0, 0), (1, 0), (0, 1) at w = 1 the determinant is 1: counter-clockwise with y
    // up. Negated to -1, it matches the sign convention of Culled.
    double det = static_cast<double>(p0[0]) *
                     (static_cast<double>(p1[1]) * p2[3] - static_cast<double>(p1[3]) * p2[1]) -
                 static_cast<double>(p0[1]) *
                     (static_cast<double>(p1[0]) * p2[3] - static_cast<double>(p1[3]) * p2[0]) +
                 static_cast<double>(p0[3]) *
                     (static_cast<double>(p1[0]) * p2[1] - static_cast<double>(p1[1]) * p2[0]);
    if (!std::isfinite(det) || det == 0.0) return;
    if (Culled(st.cullMode, -det)) return;

    float guard = GuardFactor(pipe);
    // Three corners plus one for each of the seven planes is at most 10 vertices.
    RasterClipVertex poly[16], scratch[16];
    poly[0] = a;
    poly[1] = b;
    poly[2] = c;
    int count = 3;
    // Triangles fully inside skip the clipper. The negated comparison makes a NaN distance count
    // as outside.
    bool inside = true;
    for (int i = 0; i < 3 && inside; ++i)
        for (int plane = 0; plane < kClipPlanes; ++plane)
            if (!(ClipDistance(poly[i], plane, guard) >= 0.0f)) {
                inside = false;
                break;
            }
    if (!inside) {
        count = ClipPolygon(
            poly, count, scratch, kClipPlanes,
            [guard](const RasterClipVertex& v, int plane) { return ClipDistance(v, plane, guard); },
            LerpClip);
    }
    if (count < 3) return;
    ScreenVertex s[16];
    for (int i = 0; i < count; ++i) s[i] = ToScreen(pipe, poly[i]);
    if (st.fillMode == D3DFILL_WIREFRAME) {
        DrawScreenEdges(pipe, buf, s, count);
    } else if (st.fillMode == D3DFILL_POINT) {
        // Only without clipping are the first three entries still the original corners.
        if (inside)
            for (int i = 0; i < 3; ++i) DrawPoint(pipe, buf, s[i]);
    } else {
        // The clipped polygon is convex, so a fan from vertex 0 covers it: five vertices give
        // 0-1-2, 0-2-3 and 0-3-4.
        for (int i = 1; i + 1 < count; ++i) DrawTriangle(pipe, buf, s[0], s[i], s[i + 1]);
    }
}

// Narrows the parameter range t0..t1 plane by plane instead of creating vertices, then
// interpolates the ends once.
void ClipAndDrawLine(const PixelPipeline& pipe, SpanBuffers& buf, const RasterClipVertex& a,
                     const RasterClipVertex& b, bool lastPixel) {
    float guard = GuardFactor(pipe);
    float t0 = 0.0f, t1 = 1.0f;
    for (int plane = 0; plane < kClipPlanes; ++plane) {
        float da = ClipDistance(a, plane, guard), db = ClipDistance(b, plane, guard);
        if (!(da >= 0.0f) && !(db >= 0.0f)) return;
        // With da = -1 and db = 3 the line enters at t = -1 / -4 = 0.25. The two distances differ
        // in sign here, so the divisor cannot be zero.
        if (da < 0.0f)
            t0 = std::max(t0, da / (da - db));
        else if (db < 0.0f)
            t1 = std::min(t1, da / (da - db));
    }
    // The line enters one plane only after leaving another, so no part is inside all of them.
    if (t0 > t1) return;
    bool endClipped = t1 < 1.0f;
    // Both ends are interpolated from the original a and b, because t0 and t1 are measured along
    // the whole line.
    RasterClipVertex ca = t0 > 0.0f ? LerpClip(a, b, t0) : a;
    RasterClipVertex cb = endClipped ? LerpClip(a, b, t1) : b;
    DrawLine(pipe, buf, ToScreen(pipe, ca), ToScreen(pipe, cb), lastPixel && !endClipped);
}

// Pre-transformed vertices are not clipped in depth or w, only against the guard band in x and y.
void ClipAndDrawScreenTriangle(const PixelPipeline& pipe, SpanBuffers& buf, const ScreenVertex& a,
                               const ScreenVertex& b, const ScreenVertex& c) {
    const RasterState& st = *pipe.state;
    if (!Finite(a) || !Finite(b) || !Finite(c)) return;
    // Already in screen space with y downwards, so the area goes to Culled without the negation
    // used for clip-space triangles.
    double area = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                  (static_cast<double>(c.x) - a.x) * (static_cast<double>(b.y) - a.y);
    if (area == 0.0 || Culled(st.cullMode, area)) return;
    // Three corners plus four planes give at most 7 vertices.
    ScreenVertex poly[8] = {a, b, c}, scratch[8];
    int count = 3;
    auto outside = [](const ScreenVertex& v) { return std::fabs(v.x) > kGuard || std::fabs(v.y) > kGuard; };
    // Clipping here saves large triangles that DrawTriangle would otherwise reject for exceeding
    // kMaxScreen.
    if (outside(a) || outside(b) || outside(c)) {
        auto dist = [](const ScreenVertex& v, int plane) {
            switch (plane) {
                case 0:
                    return v.x + kGuard;
                case 1:
                    return kGuard - v.x;
                case 2:
                    return v.y + kGuard;
                default:
                    return kGuard - v.y;
            }
        };
        count = ClipPolygon(poly, count, scratch, 4, dist, Lerp);
    }
    if (st.fillMode == D3DFILL_WIREFRAME) {
        DrawScreenEdges(pipe, buf, poly, count);
    } else if (st.fillMode == D3DFILL_POINT) {
        // Uses the original corners rather than the clipped polygon; ShadePixel discards those off
        // the target.
        DrawPoint(pipe, buf, a);
        DrawPoint(pipe, buf, b);
        DrawPoint(pipe, buf, c);
    } else {
        for (int i = 1; i + 1 < count; ++i) DrawTriangle(pipe, buf, poly[0], poly[i], poly[i + 1]);
    }
}

}  // namespace varnok::platform::raster::detail
