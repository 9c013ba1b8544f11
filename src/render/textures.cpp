#include "render/textures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>

#include "platform/jobs.h"

namespace render {

namespace {
constexpr const char* kNames[] = {"", "ground", "sand", "brick", "tracks", "road", "grass", "concrete", "stripes", "metal", "wood", "checker", "dirt", "facade", "warning"};
constexpr int kCount = sizeof(kNames) / sizeof(kNames[0]);

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
float rnd(int x, int y, uint32_t seed) { return static_cast<float>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) & 0xffff) / 65535.0f; }

// Tileable value noise with `cells` cells across the texture.
float noise(float u, float v, int cells, uint32_t seed) {
  const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // The four corners' cells, wrapped once each (this runs for every texel of most layers:
  // the divisions only where a coordinate lies outside the tile).
  auto wrap = [cells](int i) { return i >= 0 && i < cells ? i : ((i % cells) + cells) % cells; };
  const int i0 = wrap(x0), j0 = wrap(y0);
  const int i1 = i0 + 1 == cells ? 0 : i0 + 1, j1 = j0 + 1 == cells ? 0 : j0 + 1;
  const float c00 = rnd(i0, j0, seed), c10 = rnd(i1, j0, seed), c01 = rnd(i0, j1, seed), c11 = rnd(i1, j1, seed);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = c00 + (c10 - c00) * sx;
  const float b = c01 + (c11 - c01) * sx;
  return a + (b - a) * sy;
}
float fbm(float u, float v, int cells, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < 4; ++o, cells *= 2, amp *= 0.5f) sum += amp * noise(u, v, cells, seed + static_cast<uint32_t>(o)), norm += amp;
  return sum / norm;
}

struct Rgb {
  float r, g, b;
};
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// Textures are mostly light so the material colour tints them.
Rgb texel(int layer, float u, float v, int px, int py) {
  switch (layer) {
    case 1: {  // ground: packed earth with pebbles
      const float n = fbm(u, v, 8, 11);
      Rgb c = mix({0.62f, 0.52f, 0.40f}, {0.82f, 0.72f, 0.58f}, n);
      if (rnd(px / 4, py / 4, 5) > 0.985f) c = scale(c, 0.7f);
      return c;
    }
    case 2: {  // sand: fine grain and soft ripples
      const float n = fbm(u, v, 16, 21);
      const float ripple = 0.5f + 0.5f * std::sin((v * 12 + n * 1.5f) * 6.2831853f);
      Rgb c = mix({0.86f, 0.74f, 0.50f}, {0.98f, 0.90f, 0.68f}, 0.6f * n + 0.25f * ripple);
      return scale(c, 0.92f + 0.08f * rnd(px, py, 3));
    }
    case 3: {  // brick: running bond, 4 x 8 bricks
      const float rows = 8, cols = 4;
      const float y = v * rows;
      const int row = static_cast<int>(y);
      float x = u * cols + (row % 2 ? 0.5f : 0.0f);
      const int col = static_cast<int>(std::floor(x));
      const float fx = x - std::floor(x), fy = y - std::floor(y);
      const bool mortar = fx < 0.04f || fx > 0.96f || fy < 0.08f || fy > 0.92f;
      if (mortar) return scale({0.85f, 0.83f, 0.78f}, 0.9f + 0.1f * rnd(px, py, 9));
      const float shade = 0.8f + 0.25f * rnd(col & 3, row, 17);
      return scale(mix({0.72f, 0.30f, 0.20f}, {0.80f, 0.42f, 0.28f}, fbm(u, v, 16, 4)), shade);
    }
    case 4: {  // tracks: crosswise grousers, scrolls along v
      const float t = std::fmod(v * 16, 1.0f);
      const float plate = t < 0.7f ? 0.55f : 0.25f;
      const float edge = (u < 0.06f || u > 0.94f) ? 0.7f : 1.0f;
      return scale({plate, plate, plate * 1.05f}, edge * (0.9f + 0.1f * rnd(px, py, 2)));
    }
    case 5: {  // road: asphalt with a dashed centre line
      const float n = fbm(u, v, 32, 31);
      Rgb c = scale({0.30f, 0.30f, 0.32f}, 0.8f + 0.4f * n);
      if (std::fabs(u - 0.5f) < 0.02f && std::fmod(v * 4, 1.0f) < 0.5f) c = {0.95f, 0.9f, 0.6f};
      if (u < 0.03f || u > 0.97f) c = {0.9f, 0.9f, 0.9f};
      return c;
    }
    case 6: {  // grass
      const float n = fbm(u, v, 8, 41);
      Rgb c = mix({0.30f, 0.52f, 0.22f}, {0.48f, 0.70f, 0.30f}, n);
      return scale(c, 0.85f + 0.15f * rnd(px, py, 43));
    }
    case 7: {  // concrete slabs
      const float n = fbm(u, v, 16, 51);
      Rgb c = scale({0.78f, 0.78f, 0.76f}, 0.85f + 0.2f * n);
      const float fx = std::fmod(u * 2, 1.0f), fy = std::fmod(v * 2, 1.0f);
      if (fx < 0.01f || fy < 0.01f) c = scale(c, 0.7f);
      return c;
    }
    case 8: {  // stripes: hazard diagonals
      const float d = std::fmod(u + v, 0.25f) / 0.25f;
      return d < 0.5f ? Rgb{1.0f, 0.82f, 0.1f} : Rgb{0.12f, 0.12f, 0.12f};
    }
    case 9: {  // metal: brushed
      const float n = 0.7f * noise(u, v, 4, 61) + 0.3f * noise(u, v, 64, 62);
      return scale({0.8f, 0.82f, 0.85f}, 0.85f + 0.15f * n);
    }
    case 10: {  // wood planks
      const float plank = std::floor(u * 4);
      const float grain = 0.5f + 0.5f * std::sin((v * 20 + fbm(u, v, 8, 71) * 4 + plank * 3) * 6.2831853f);
      Rgb c = mix({0.55f, 0.38f, 0.22f}, {0.72f, 0.53f, 0.33f}, grain);
      if (std::fmod(u * 4, 1.0f) < 0.03f) c = scale(c, 0.6f);
      return c;
    }
    case 11: {  // checker
      const bool a = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0;
      return a ? Rgb{0.95f, 0.95f, 0.95f} : Rgb{0.35f, 0.35f, 0.35f};
    }
    case 12: {  // dirt: darker, clumpy
      const float n = fbm(u, v, 6, 81);
      return mix({0.40f, 0.30f, 0.20f}, {0.60f, 0.47f, 0.33f}, n);
    }
    case 13: {  // facade: two by two windows with frames and sills on a rendered wall
      const float fx = std::fmod(u * 2, 1.0f), fy = std::fmod(v * 2, 1.0f);
      const int wx = static_cast<int>(u * 2), wy = static_cast<int>(v * 2);
      Rgb wall = scale({0.92f, 0.9f, 0.86f}, 0.93f + 0.07f * fbm(u, v, 16, 91));
      if (fy > 0.95f || fy < 0.05f) wall = scale(wall, 0.82f);  // the floor band, split over the tile's edge
      const bool frame = fx > 0.18f && fx < 0.82f && fy > 0.22f && fy < 0.8f;
      const bool glass = fx > 0.22f && fx < 0.78f && fy > 0.26f && fy < 0.76f;
      if (glass) {
        // Sky reflected in the upper panes, darker rooms below; one in four lit.
        const float lit = rnd(wx, wy, 93) > 0.75f ? 0.25f : 0.0f;
        Rgb g = mix({0.16f, 0.22f, 0.3f}, {0.42f, 0.55f, 0.68f}, std::clamp((fy - 0.26f) * 2.2f, 0.0f, 1.0f));
        g = mix(g, {0.85f, 0.78f, 0.55f}, lit);
        if (std::fabs(fx - 0.5f) < 0.015f) g = {0.75f, 0.76f, 0.78f};  // the mullion
        return g;
      }
      if (frame) return {0.78f, 0.79f, 0.8f};
      if (fy > 0.18f && fy < 0.22f && fx > 0.15f && fx < 0.85f) return scale(wall, 0.7f);  // sill shadow
      return wall;
    }
    case 14: {  // warning: a black-rimmed yellow triangle with an exclamation mark on a white plate
      const float x = u - 0.5f, y = v - 0.38f;  // v runs up a face; the triangle's centre at the origin
      // How far inside an upward equilateral triangle of inner radius 0.24 the point is.
      const float k = 0.8660254f, r = 0.24f;
      const float d = std::min(y + r, std::min(-k * x - 0.5f * y + r, k * x - 0.5f * y + r));
      if (d < 0) return {0.95f, 0.95f, 0.93f};
      if (d < 0.045f) return {0.08f, 0.08f, 0.08f};
      const bool bar = std::fabs(x) < 0.032f && y > -0.06f && y < 0.2f;
      const bool dot = x * x + (y + 0.13f) * (y + 0.13f) < 0.038f * 0.038f;
      if (bar || dot) return {0.08f, 0.08f, 0.08f};
      return {1.0f, 0.8f, 0.1f};
    }
    default: return {1, 1, 1};
  }
}
}  // namespace

int textureLayer(std::string_view name, bool* known) {
  for (int i = 0; i < kCount; ++i)
    if (name == kNames[i]) {
      if (known) *known = true;
      return i;
    }
  if (known) *known = false;
  return 0;
}

int textureLayerCount() { return kCount; }

namespace {
// Rows [y0, y1) of a layer into `rgba` (the layer's whole level 0).
void textureRows(int layer, int y0, int y1, uint8_t* rgba) {
  const int n = kTextureSize;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < n; ++x) {
      const Rgb c = texel(layer, (static_cast<float>(x) + 0.5f) / n, (static_cast<float>(y) + 0.5f) / n, x, y);
      uint8_t* p = &rgba[(static_cast<size_t>(y) * n + x) * 4];
      p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
      p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
      p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
      p[3] = 255;
    }
}
}  // namespace

void buildTexture(int layer, std::vector<uint8_t>& rgba) {
  rgba.resize(static_cast<size_t>(kTextureSize) * kTextureSize * 4);
  textureRows(layer, 0, kTextureSize, rgba.data());
}

int textureLevelCount() {
  int levels = 1;
  for (int n = kTextureSize; n > 1; n /= 2) ++levels;
  return levels;
}

std::vector<std::vector<uint8_t>> buildTextureLevels() {
  const TextureLayers layers = startTextureLayers().get();
  std::vector<std::vector<uint8_t>> levels(static_cast<size_t>(textureLevelCount()));
  for (size_t k = 0; k < levels.size(); ++k)
    for (const auto& layer : layers) levels[k].insert(levels[k].end(), layer[k].begin(), layer[k].end());
  return levels;
}

namespace {
// A layer's levels, level 0 empty (its rows are made into it).
std::vector<std::vector<uint8_t>> layerStorage() {
  std::vector<std::vector<uint8_t>> out(static_cast<size_t>(textureLevelCount()));
  for (size_t k = 0; k < out.size(); ++k) {
    const size_t n = static_cast<size_t>(kTextureSize >> k);
    out[k].resize(n * n * 4);
  }
  return out;
}

// A layer's smaller levels from its level 0.
void layerMips(std::vector<std::vector<uint8_t>>& levels) {
  for (size_t k = 1; k < levels.size(); ++k) {
    const size_t src = static_cast<size_t>(kTextureSize >> (k - 1)), dst = src / 2, row = src * 4;
    const uint8_t* a = levels[k - 1].data();
    uint8_t* b = levels[k].data();
    for (size_t y = 0; y < dst; ++y)
      for (size_t x = 0; x < dst; ++x)
        for (size_t c = 0; c < 4; ++c) {
          const size_t i = ((2 * y) * src + 2 * x) * 4 + c;
          b[(y * dst + x) * 4 + c] = static_cast<uint8_t>((a[i] + a[i + 4] + a[i + row] + a[i + row + 4] + 2) / 4);
        }
  }
}
}  // namespace

eng::Job<TextureLayers> startTextureLayers() {
  struct Build {
    TextureLayers layers = TextureLayers(static_cast<size_t>(kCount));
    std::atomic<int> next{0};
    std::vector<eng::Job<void>> jobs;
  };
  auto b = std::make_shared<Build>();
  if (eng::jobsHaveThreads()) {
    // Each job takes the next layer not yet taken and makes every level of it: a job that
    // drew cheap layers goes on to more.
    for (int j = 0; j < 4; ++j)
      b->jobs.push_back(eng::startJob([p = b.get()] {
        for (int l; (l = p->next.fetch_add(1)) < kCount;) {
          auto& layer = p->layers[static_cast<size_t>(l)];
          layer = layerStorage();
          textureRows(l, 0, kTextureSize, layer[0].data());
          layerMips(layer);
        }
      }));
  } else {
    // On the page's one thread: a job for each band of a layer's rows, one browser task
    // each (the jobs run in order: the first band makes the layer's room, the last its mips).
    constexpr int kBand = 64;
    for (int l = 0; l < kCount; ++l)
      for (int y = 0; y < kTextureSize; y += kBand)
        b->jobs.push_back(eng::startJob([p = b.get(), l, y] {
          auto& layer = p->layers[static_cast<size_t>(l)];
          if (y == 0) layer = layerStorage();
          textureRows(l, y, y + kBand, layer[0].data());
          if (y + kBand >= kTextureSize) layerMips(layer);
        }, "textures"));
  }
  return eng::startJob([b] {
    for (auto& j : b->jobs) j.get();
    return std::move(b->layers);
  }, "textures");
}

}  // namespace render
