#include "render/meshes.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr const char* kNames[] = {"box", "cylinder", "cone", "sphere", "plane", "ring", "wedge", "taper", "mound", "terrain", "dome"};

struct Builder {
  MeshData m;
  uint16_t vert(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    m.vertices.push_back({x, y, z, nx, ny, nz, u, v});
    return static_cast<uint16_t>(m.vertices.size() - 1);
  }
  // Triangles wind clockwise seen from the side the normal points to (left-handed world).
  void tri(uint16_t a, uint16_t b, uint16_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
  void quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) { tri(a, b, c), tri(a, c, d); }
  // A flat-shaded triangle facing away from `inside`, whatever order its corners come in.
  void facet(const float (&p)[3][3], const float (&inside)[3]) {
    const float u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const float w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len < 1e-9f) return;
    for (float& c : n) c /= len;
    const float out = (p[0][0] - inside[0]) * n[0] + (p[0][1] - inside[1]) * n[1] + (p[0][2] - inside[2]) * n[2];
    const int order[3] = {0, out >= 0 ? 1 : 2, out >= 0 ? 2 : 1};
    const float s = out >= 0 ? 1.0f : -1.0f;
    uint16_t i[3];
    for (int k = 0; k < 3; ++k) {
      const float* q = p[order[k]];
      i[k] = vert(q[0], q[1], q[2], s * n[0], s * n[1], s * n[2], q[0] + 0.5f, q[2] + q[1] + 0.5f);
    }
    tri(i[0], i[1], i[2]);
  }
  // A flat quad from four corners listed clockwise as seen from outside.
  void face(const float (&p)[4][3], float nx, float ny, float nz) {
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    uint16_t i[4];
    for (int k = 0; k < 4; ++k) i[k] = vert(p[k][0], p[k][1], p[k][2], nx, ny, nz, uv[k][0], uv[k][1]);
    quad(i[0], i[1], i[2], i[3]);
  }
};

void box(Builder& b) {
  const float h = 0.5f;
  // Seen from outside each face, corners go bottom-left, top-left, top-right, bottom-right.
  b.face({{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}, 0, 0, -1);  // front (-Z)
  b.face({{h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}}, 0, 0, 1);      // back (+Z)
  b.face({{-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}}, -1, 0, 0);  // left
  b.face({{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}, 1, 0, 0);      // right
  b.face({{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}, 0, 1, 0);      // top
  b.face({{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}}, 0, -1, 0);  // bottom
}

// One quad: all the shaders interpolate over a plane (light, fog by view depth, the shadow
// map position) is exact across it, and a grid only gave the rasteriser more triangles
// and more 4x4 blocks shaded twice along their edges.
void plane(Builder& b) {
  const uint16_t a = b.vert(-0.5f, 0, -0.5f, 0, 1, 0, 0, 0);
  const uint16_t c = b.vert(-0.5f, 0, 0.5f, 0, 1, 0, 0, 1);
  const uint16_t d = b.vert(0.5f, 0, 0.5f, 0, 1, 0, 1, 1);
  b.quad(a, c, d, b.vert(0.5f, 0, -0.5f, 0, 1, 0, 1, 0));
}

// Land past the yard: the plane's grid with low rises, flat along its border so it meets
// what lies beside it. Heights reach 0.5; the object's Y scale makes them metres.
void terrain(Builder& b) {
  const int n = 16;  // enough for its long, low waves; every cell is triangles to set up
  auto height = [](float u, float v) {
    auto edge = [](float t) {
      const float a = std::clamp((t - 0.1f) / 0.3f, 0.0f, 1.0f), c = std::clamp((0.9f - t) / 0.3f, 0.0f, 1.0f);
      return a * a * (3 - 2 * a) * c * c * (3 - 2 * c);
    };
    const float waves = 0.5f + 0.25f * std::sin(2 * kPi * (1.3f * u + 0.4f * v) + 1.1f) + 0.25f * std::sin(2 * kPi * (0.7f * u - 1.6f * v) + 2.3f);
    return 0.5f * edge(u) * edge(v) * waves;
  };
  const float e = 0.002f;  // slope of the surface itself, not of the grid
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const float u = static_cast<float>(i) / n, v = static_cast<float>(j) / n;
      const float dx = (height(u + e, v) - height(u - e, v)) / (2 * e), dz = (height(u, v + e) - height(u, v - e)) / (2 * e);
      const float len = std::sqrt(dx * dx + 1 + dz * dz);
      b.vert(u - 0.5f, height(u, v), v - 0.5f, -dx / len, 1 / len, -dz / len, u, v);
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const uint16_t a = static_cast<uint16_t>(j * (n + 1) + i), c = static_cast<uint16_t>(a + n + 1);
      b.quad(a, c, static_cast<uint16_t>(c + 1), static_cast<uint16_t>(a + 1));
    }
}

// A disc cap at height y facing up (+1) or down (-1), radius r, optional hole radius.
void cap(Builder& b, float y, float r, float hole, int seg, float facing) {
  const uint16_t base = static_cast<uint16_t>(b.m.vertices.size());
  if (hole <= 0) {  // a fan: no zero-area triangles for the rasteriser to set up
    const uint16_t mid = b.vert(0, y, 0, 0, facing, 0, 0.5f, 0.5f);
    for (int i = 0; i <= seg; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
      b.vert(std::cos(a) * r, y, std::sin(a) * r, 0, facing, 0, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    }
    for (int i = 0; i < seg; ++i) {
      const uint16_t p0 = static_cast<uint16_t>(mid + 1 + i), p1 = static_cast<uint16_t>(p0 + 1);
      if (facing > 0) b.tri(mid, p1, p0);
      else b.tri(mid, p0, p1);
    }
    return;
  }
  for (int i = 0; i <= seg; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
    const float c = std::cos(a), s = std::sin(a);
    b.vert(c * r, y, s * r, 0, facing, 0, 0.5f + 0.5f * c, 0.5f + 0.5f * s);
    b.vert(c * hole, y, s * hole, 0, facing, 0, 0.5f + 0.5f * c * hole / r, 0.5f + 0.5f * s * hole / r);
  }
  for (int i = 0; i < seg; ++i) {
    const uint16_t o0 = static_cast<uint16_t>(base + 2 * i), i0 = static_cast<uint16_t>(o0 + 1);
    const uint16_t o1 = static_cast<uint16_t>(o0 + 2), i1 = static_cast<uint16_t>(o0 + 3);
    if (facing > 0) b.quad(i0, i1, o1, o0);
    else b.quad(i0, o0, o1, i1);
  }
}

// The side wall of a (truncated) cone from radius r0 at y0 to r1 at y1, facing out (or in).
void wall(Builder& b, float y0, float r0, float y1, float r1, int seg, bool inward) {
  const uint16_t base = static_cast<uint16_t>(b.m.vertices.size());
  const float dy = y1 - y0, dr = r0 - r1;
  const float len = std::sqrt(dy * dy + dr * dr);
  const float ny = dr / len, nr = dy / len;
  const float sign = inward ? -1.0f : 1.0f;
  for (int i = 0; i <= seg; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(seg);
    const float a = 2 * kPi * t;
    const float c = std::cos(a), s = std::sin(a);
    b.vert(c * r0, y0, s * r0, sign * c * nr, sign * ny, sign * s * nr, t, 0);
    b.vert(c * r1, y1, s * r1, sign * c * nr, sign * ny, sign * s * nr, t, 1);
  }
  for (int i = 0; i < seg; ++i) {
    const uint16_t a0 = static_cast<uint16_t>(base + 2 * i), a1 = static_cast<uint16_t>(a0 + 1);
    const uint16_t b0 = static_cast<uint16_t>(a0 + 2), b1 = static_cast<uint16_t>(a0 + 3);
    if (!inward) b.quad(a0, a1, b1, b0);
    else b.quad(a0, b0, b1, a1);
  }
}

// The whole sphere, or only its top half (from the equator up, open below).
void sphere(Builder& b, bool topHalf = false) {
  // Coarse enough that the many small spheres (bushes, knobs, lamps) stay cheap to set up.
  const int rings = 10, seg = 18, first = topHalf ? rings / 2 : 0;
  const uint16_t base = static_cast<uint16_t>(b.m.vertices.size());
  for (int r = first; r <= rings; ++r) {
    const float v = static_cast<float>(r) / rings;
    const float phi = kPi * v;
    const float y = -std::cos(phi), rr = std::sin(phi);
    for (int i = 0; i <= seg; ++i) {
      const float u = static_cast<float>(i) / seg;
      const float a = 2 * kPi * u;
      const float x = std::cos(a) * rr, z = std::sin(a) * rr;
      b.vert(x * 0.5f, y * 0.5f, z * 0.5f, x, y, z, u, v);
    }
  }
  for (int r = first; r < rings; ++r)
    for (int i = 0; i < seg; ++i) {
      const uint16_t a0 = static_cast<uint16_t>(base + (r - first) * (seg + 1) + i), b0 = static_cast<uint16_t>(a0 + 1);
      const uint16_t a1 = static_cast<uint16_t>(a0 + seg + 1), b1 = static_cast<uint16_t>(a1 + 1);
      // At the poles one edge of each quad has shrunk to a point: one triangle is left.
      if (r == 0) b.tri(a0, a1, b1);
      else if (r == rings - 1) b.tri(a0, a1, b0);
      else b.quad(a0, a1, b1, b0);
    }
}

void wedge(Builder& b) {
  const float h = 0.5f;
  // Triangular prism: the slope rises from z = +0.5 (floor) to z = -0.5 (full height).
  b.face({{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}}, 0, -1, 0);  // bottom
  b.face({{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}, 0, 0, -1);  // back wall (-Z)
  const float n = std::sqrt(0.5f);
  b.face({{-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, -h}}, 0, n, n);  // slope
  uint16_t a = b.vert(-h, -h, -h, -1, 0, 0, 0, 0), c = b.vert(-h, h, -h, -1, 0, 0, 0, 1), d = b.vert(-h, -h, h, -1, 0, 0, 1, 0);
  b.tri(a, d, c);
  a = b.vert(h, -h, -h, 1, 0, 0, 1, 0), c = b.vert(h, h, -h, 1, 0, 0, 1, 1), d = b.vert(h, -h, h, 1, 0, 0, 0, 0);
  b.tri(a, c, d);
}

// A box whose +Z end is narrower and lower: booms and sticks read as tapered beams.
void taper(Builder& b) {
  const float h = 0.5f, tx = 0.8f * h, ty = 0.55f * h;
  // Corners: x sign, y sign, z sign.
  auto corner = [&](int i, float (&out)[3]) {
    const float sx = (i & 1) ? 1.0f : -1.0f, sy = (i & 2) ? 1.0f : -1.0f, sz = (i & 4) ? 1.0f : -1.0f;
    out[0] = sx * (sz > 0 ? tx : h), out[1] = sy * (sz > 0 ? ty : h), out[2] = sz * h;
  };
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}, {2, 3, 7, 6}, {0, 1, 5, 4}};
  const float inside[3] = {0, 0, 0};
  for (const auto& f : faces) {
    float q[4][3];
    for (int k = 0; k < 4; ++k) corner(f[k], q[k]);
    const float t0[3][3] = {{q[0][0], q[0][1], q[0][2]}, {q[1][0], q[1][1], q[1][2]}, {q[2][0], q[2][1], q[2][2]}};
    const float t1[3][3] = {{q[0][0], q[0][1], q[0][2]}, {q[2][0], q[2][1], q[2][2]}, {q[3][0], q[3][1], q[3][2]}};
    b.facet(t0, inside);
    b.facet(t1, inside);
  }
}

// A heap of sand or earth: steep sides, a rounded top, lumps from a fixed hash so every
// heap is the same mesh (instanced) and looks rough rather than like a dome.
void mound(Builder& b) {
  constexpr int kRings = 7, kSeg = 20;
  // Radius and height of each ring, foot to top.
  const float profile[kRings + 1][2] = {{0.5f, -0.5f}, {0.47f, -0.27f}, {0.42f, -0.06f}, {0.36f, 0.13f},
                                        {0.29f, 0.3f},  {0.2f, 0.42f},   {0.09f, 0.49f}, {0.0f, 0.5f}};
  auto lump = [](int r, int s) {
    const unsigned h = static_cast<unsigned>(r * 73856093) ^ static_cast<unsigned>(s * 19349663);
    return static_cast<float>((h * 2654435761u) >> 24) / 255.0f - 0.5f;  // -0.5..0.5
  };
  float pts[kRings + 1][kSeg][3];
  for (int r = 0; r <= kRings; ++r)
    for (int s = 0; s < kSeg; ++s) {
      const bool foot = r == 0, top = r == kRings;
      const float rr = profile[r][0] * (foot || top ? 1.0f : 1.0f + 0.12f * lump(r, s));
      const float yy = profile[r][1] + (foot || top ? 0.0f : 0.035f * lump(s, r + 11));
      const float a = 2 * kPi * (static_cast<float>(s) + 0.5f * static_cast<float>(r % 2)) / kSeg;
      pts[r][s][0] = std::min(0.5f, rr) * std::cos(a), pts[r][s][1] = std::min(0.5f, yy), pts[r][s][2] = std::min(0.5f, rr) * std::sin(a);
    }
  const float inside[3] = {0, -0.45f, 0};
  auto copy = [](float (&t)[3][3], const float* a, const float* c, const float* d) {
    for (int k = 0; k < 3; ++k) t[0][k] = a[k], t[1][k] = c[k], t[2][k] = d[k];
  };
  for (int r = 0; r < kRings; ++r)
    for (int s = 0; s < kSeg; ++s) {
      const int n = (s + 1) % kSeg;
      float t[3][3];
      copy(t, pts[r][s], pts[r][n], pts[r + 1][s]);
      b.facet(t, inside);
      if (r + 1 < kRings) {
        copy(t, pts[r][n], pts[r + 1][n], pts[r + 1][s]);
        b.facet(t, inside);
      }
    }
  // The foot closes the heap so it casts a whole shadow.
  const float foot[3] = {0, -0.5f, 0}, above[3] = {0, 0.5f, 0};
  for (int s = 0; s < kSeg; ++s) {
    float t[3][3];
    copy(t, foot, pts[0][s], pts[0][(s + 1) % kSeg]);
    b.facet(t, above);
  }
}
}  // namespace

Primitive primitiveFromName(std::string_view name, bool* known) {
  for (int i = 0; i < kPrimitiveCount; ++i)
    if (name == kNames[i]) {
      if (known) *known = true;
      return static_cast<Primitive>(i);
    }
  if (known) *known = false;
  return Primitive::Box;
}

const char* primitiveName(Primitive p) { return kNames[static_cast<int>(p)]; }

MeshData buildPrimitive(Primitive p) {
  Builder b;
  const int seg = 20;
  switch (p) {
    case Primitive::Box: box(b); break;
    case Primitive::Plane: plane(b); break;
    case Primitive::Sphere: sphere(b); break;
    // The top half, open below: hills and dunes stand on the ground, and a whole sphere's
    // buried half would be shaded and then covered by the land in front of it.
    case Primitive::Dome: sphere(b, true); break;
    case Primitive::Wedge: wedge(b); break;
    case Primitive::Taper: taper(b); break;
    case Primitive::Mound: mound(b); break;
    case Primitive::Terrain: terrain(b); break;
    case Primitive::Cylinder:
      wall(b, -0.5f, 0.5f, 0.5f, 0.5f, seg, false);
      cap(b, 0.5f, 0.5f, 0, seg, 1);
      cap(b, -0.5f, 0.5f, 0, seg, -1);
      break;
    case Primitive::Cone:
      wall(b, -0.5f, 0.5f, 0.5f, 0.0f, seg, false);
      cap(b, -0.5f, 0.5f, 0, seg, -1);
      break;
    case Primitive::Ring:
      cap(b, 0.025f, 0.5f, 0.35f, 40, 1);
      cap(b, -0.025f, 0.5f, 0.35f, 40, -1);
      wall(b, -0.025f, 0.5f, 0.025f, 0.5f, 40, false);
      wall(b, -0.025f, 0.35f, 0.025f, 0.35f, 40, true);
      break;
    case Primitive::Count: box(b); break;
  }
  return std::move(b.m);
}

}  // namespace render
