// Span stage of the software rasteriser: runs one batch of pixels of a row
// through depth and stencil testing, interpolation, texture sampling, the
// stage combiner, alpha testing and the output merger.
#include <cmath>

#include "platform/d3d9/soft_raster_internal.h"

namespace varnok::platform::raster::detail {

namespace {

// Value of a plane at the first pixel of the span.
float SpanStart(const Plane& p, const Interpolants& in, int x, int y) {
  return p.base + p.dx * (static_cast<float>(x) - in.ox) + p.dy * (static_cast<float>(y) - in.oy);
}

std::uint32_t ToByte(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 255.0f) return 255;
  return static_cast<std::uint32_t>(v + 0.5f);
}

void InterpolateW(SpanBuffers& buf, const Interpolants& in, int n) {
  float w0 = SpanStart(in.w, in, buf.x, buf.y);
  float dw = in.w.dx;
  for (int k = 0; k < n; ++k) buf.invw[k] = 1.0f / (w0 + dw * static_cast<float>(k));
}

void InterpolateColor(SpanBuffers& buf, const Interpolants& in, int first, std::uint32_t* out, int n) {
  float c0[4], dc[4];
  bool flat = true;
  for (int i = 0; i < 4; ++i) {
    c0[i] = SpanStart(in.attr[first + i], in, buf.x, buf.y);
    dc[i] = in.attr[first + i].dx;
    flat = flat && dc[i] == 0.0f && in.attr[first + i].dy == 0.0f;
  }
  if (flat && !in.perspective) {
    std::uint32_t c = (ToByte(c0[3]) << 24) | (ToByte(c0[0]) << 16) | (ToByte(c0[1]) << 8) | ToByte(c0[2]);
    for (int k = 0; k < n; ++k) out[k] = c;
    return;
  }
  for (int k = 0; k < n; ++k) {
    float fk = static_cast<float>(k);
    float r = c0[0] + dc[0] * fk, g = c0[1] + dc[1] * fk, b = c0[2] + dc[2] * fk, a = c0[3] + dc[3] * fk;
    if (in.perspective) {
      float iw = buf.invw[k];
      r *= iw;
      g *= iw;
      b *= iw;
      a *= iw;
    }
    out[k] = (ToByte(a) << 24) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b);
  }
}

// Normalised texture coordinates of pixel (x + k, y + row) of the span.
struct CoordPlanes {
  float u0, du, v0, dv, q0, dq;
};

CoordPlanes StageCoordPlanes(const Interpolants& in, int stage, int x, int y) {
  const Plane& pu = in.attr[kTex0U + 3 * stage];
  const Plane& pv = in.attr[kTex0V + 3 * stage];
  const Plane& pq = in.attr[kTex0Q + 3 * stage];
  return {SpanStart(pu, in, x, y), pu.dx, SpanStart(pv, in, x, y), pv.dx, SpanStart(pq, in, x, y), pq.dx};
}

void InterpolateCoords(const PixelPipeline& pipe, SpanBuffers& buf, const Interpolants& in, int stage, int n) {
  const StageSetup& ss = pipe.stages[stage];
  CoordPlanes c = StageCoordPlanes(in, stage, buf.x, buf.y);
  float* u = buf.u[stage];
  float* v = buf.v[stage];
  if (ss.projected) {
    for (int k = 0; k < n; ++k) {
      float fk = static_cast<float>(k);
      float q = c.q0 + c.dq * fk;
      float iq = q != 0.0f ? 1.0f / q : 0.0f;
      u[k] = (c.u0 + c.du * fk) * iq;
      v[k] = (c.v0 + c.dv * fk) * iq;
    }
  } else if (in.perspective) {
    for (int k = 0; k < n; ++k) {
      float fk = static_cast<float>(k);
      u[k] = (c.u0 + c.du * fk) * buf.invw[k];
      v[k] = (c.v0 + c.dv * fk) * buf.invw[k];
    }
  } else {
    for (int k = 0; k < n; ++k) {
      float fk = static_cast<float>(k);
      u[k] = c.u0 + c.du * fk;
      v[k] = c.v0 + c.dv * fk;
    }
  }
  bool perPixelLod = ss.needsLod && (in.perspective || ss.projected);
  if (!perPixelLod) return;
  // Level of detail from the coordinates one pixel right and one row down.
  CoordPlanes below = StageCoordPlanes(in, stage, buf.x, buf.y + 1);
  float wRow = SpanStart(in.w, in, buf.x, buf.y), wBelow = SpanStart(in.w, in, buf.x, buf.y + 1);
  auto eval = [&](const CoordPlanes& cp, float w0, float fk, float& ou, float& ov) {
    float uu = cp.u0 + cp.du * fk, vv = cp.v0 + cp.dv * fk;
    float d;
    if (ss.projected) d = cp.q0 + cp.dq * fk;
    else d = w0 + in.w.dx * fk;
    float inv = d != 0.0f ? 1.0f / d : 0.0f;
    ou = uu * inv;
    ov = vv * inv;
  };
  for (int k = 0; k < n; ++k) {
    float fk = static_cast<float>(k);
    float u0, v0, u1, v1, u2, v2;
    eval(c, wRow, fk, u0, v0);
    eval(c, wRow, fk + 1.0f, u1, v1);
    eval(below, wBelow, fk, u2, v2);
    buf.lod[stage][k] = ComputeLod(*ss.texture, u1 - u0, v1 - v0, u2 - u0, v2 - v0);
  }
}

}  // namespace

void ShadeSpan(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
  const Interpolants& in = *buf.in;
  DepthTestSpan(pipe, buf, n);
  bool any = false;
  for (int k = 0; k < n; ++k) any = any || buf.mask[k];
  bool stencilWrites = pipe.depthSetup.stencil;
  if (!any && !stencilWrites) return;
  if (!any && !pipe.alphaTest) {
    // Only stencil fail/z-fail updates remain; no colour is needed.
    for (int k = 0; k < n; ++k) buf.alphaOk[k] = 1;
    DepthWriteSpan(pipe, buf, n);
    return;
  }
  if (in.perspective) InterpolateW(buf, in, n);
  if (pipe.needDiffuse) InterpolateColor(buf, in, kDiffuseR, buf.diffuse, n);
  if (pipe.needSpecular) InterpolateColor(buf, in, kSpecularR, buf.specular, n);
  for (int s = 0; s < kStages; ++s) {
    const StageSetup& ss = pipe.stages[s];
    if (!ss.enabled) break;
    if (!ss.sampled) continue;
    InterpolateCoords(pipe, buf, in, s, n);
    ss.sample(pipe, s, buf, n);
  }
  pipe.combine(pipe, buf, n);
  AlphaTestSpan(pipe, buf, n);
  DepthWriteSpan(pipe, buf, n);
  for (int k = 0; k < n; ++k) buf.mask[k] = static_cast<std::uint8_t>(buf.mask[k] & buf.alphaOk[k]);
  pipe.write(pipe, buf, n);
}

}  // namespace varnok::platform::raster::detail
