#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/meshes.h"
#include "render/textures.h"

namespace {

using render::MeshData;
using render::Primitive;

struct V {
  float x, y, z;
};
V sub(const render::MeshVertex& a, const render::MeshVertex& b) { return {a.px - b.px, a.py - b.py, a.pz - b.pz}; }
V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Every triangle winds the same way around its normal (the renderer culls the other
// side), every normal has unit length and every primitive stays inside the unit cube.
TEST(RenderMeshes, EveryPrimitiveWindsOutwardAndFitsTheUnitCube) {
  for (int i = 0; i < render::kPrimitiveCount; ++i) {
    const auto p = static_cast<Primitive>(i);
    const MeshData m = render::buildPrimitive(p);
    SCOPED_TRACE(render::primitiveName(p));
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    int wrong = 0, degenerate = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      const auto& a = m.vertices.at(m.indices[t]);
      const auto& b = m.vertices.at(m.indices[t + 1]);
      const auto& c = m.vertices.at(m.indices[t + 2]);
      const V n = cross(sub(b, a), sub(c, a));
      const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      if (len < 1e-7f) {
        ++degenerate;
        continue;
      }
      const float nx = (a.nx + b.nx + c.nx), ny = (a.ny + b.ny + c.ny), nz = (a.nz + b.nz + c.nz);
      if (n.x * nx + n.y * ny + n.z * nz <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(degenerate, static_cast<int>(m.indices.size() / 3));
    for (auto& v : m.vertices) {
      EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-3f);
      EXPECT_LE(std::fabs(v.px), 0.5f + 1e-5f);
      EXPECT_LE(std::fabs(v.py), 0.5f + 1e-5f);
      EXPECT_LE(std::fabs(v.pz), 0.5f + 1e-5f);
    }
  }
}

// The land's rises stay inside its border: along the edge it lies flat on y = 0, so it
// meets the yard and the strips beside it without a step.
TEST(RenderMeshes, TerrainRisesInsideAFlatBorder) {
  const MeshData m = render::buildPrimitive(Primitive::Terrain);
  float highest = 0;
  for (auto& v : m.vertices) {
    const bool border = std::fabs(v.px) > 0.4f + 1e-3f || std::fabs(v.pz) > 0.4f + 1e-3f;
    if (border) {
      EXPECT_NEAR(v.py, 0.0f, 1e-6f) << v.px << "," << v.pz;
      EXPECT_NEAR(v.ny, 1.0f, 1e-3f) << "the border's light differs from a plane's at " << v.px << "," << v.pz;
    }
    highest = std::max(highest, v.py);
  }
  EXPECT_GT(highest, 0.2f) << "no relief";
}

TEST(RenderMeshes, NamesMapToPrimitivesAndUnknownOnesToABox) {
  bool known = false;
  EXPECT_EQ(render::primitiveFromName("cone", &known), Primitive::Cone);
  EXPECT_TRUE(known);
  EXPECT_EQ(render::primitiveFromName("teapot", &known), Primitive::Box);
  EXPECT_FALSE(known);
  EXPECT_EQ(render::primitiveFromName("Box", &known), Primitive::Box);
  EXPECT_FALSE(known) << "names are exact";
}

// Tiled textures must not show a seam: the first and last columns and rows are alike.
TEST(RenderTextures, EveryTextureTilesWithoutASeam) {
  std::vector<uint8_t> px;
  const int n = render::kTextureSize;
  for (int l = 1; l < render::textureLayerCount(); ++l) {
    render::buildTexture(l, px);
    ASSERT_EQ(px.size(), static_cast<size_t>(n * n * 4));
    double edge = 0, inner = 0;
    for (int k = 0; k < n; ++k)
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int x, int y) { return static_cast<double>(px[(static_cast<size_t>(y) * n + x) * 4 + c]); };
        edge += std::fabs(at(0, k) - at(n - 1, k)) + std::fabs(at(k, 0) - at(k, n - 1));
        inner += std::fabs(at(n / 2, k) - at(n / 2 - 1, k)) + std::fabs(at(k, n / 2) - at(k, n / 2 - 1));
      }
    // Across the wrap the texture changes no more than between two neighbouring inner texels (with slack).
    EXPECT_LT(edge, inner * 2.5 + 3 * n) << "layer " << l;
  }
  bool known = true;
  EXPECT_EQ(render::textureLayer("", &known), 0);
  EXPECT_EQ(render::textureLayer("marble", &known), 0);
  EXPECT_FALSE(known);
}

// The mip chain is made on the CPU: every level is there, each layer keeps to its own
// slice, and a texel is the mean of the four it covers one level up.
TEST(RenderTextures, MipLevelsHalveEachLayerByAveraging) {
  const auto levels = render::buildTextureLevels();
  const size_t layers = static_cast<size_t>(render::textureLayerCount());
  ASSERT_EQ(levels.size(), static_cast<size_t>(render::textureLevelCount()));
  ASSERT_EQ(render::textureLevelCount(), 9);  // 256 down to 1
  std::vector<uint8_t> px;
  render::buildTexture(static_cast<int>(layers) - 1, px);
  const size_t n0 = static_cast<size_t>(render::kTextureSize);
  ASSERT_EQ(levels[0].size(), n0 * n0 * 4 * layers);
  EXPECT_TRUE(std::equal(px.begin(), px.end(), levels[0].end() - static_cast<std::ptrdiff_t>(px.size()))) << "the last layer is not where an upload reads it";
  for (size_t k = 1; k < levels.size(); ++k) {
    const size_t n = n0 >> k, up = n * 2;
    ASSERT_EQ(levels[k].size(), n * n * 4 * layers) << "level " << k;
    for (size_t l : {size_t{1}, layers - 1})
      for (size_t y : {size_t{0}, n - 1})
        for (size_t x : {size_t{0}, n / 2})
          for (size_t c = 0; c < 4; ++c) {
            auto at = [&](size_t lv, size_t side, size_t xx, size_t yy) { return static_cast<int>(levels[lv][((l * side + yy) * side + xx) * 4 + c]); };
            const int sum = at(k - 1, up, 2 * x, 2 * y) + at(k - 1, up, 2 * x + 1, 2 * y) + at(k - 1, up, 2 * x, 2 * y + 1) + at(k - 1, up, 2 * x + 1, 2 * y + 1);
            EXPECT_EQ(at(k, n, x, y), (sum + 2) / 4) << "level " << k << " layer " << l << " at " << x << "," << y;
          }
  }
}

}  // namespace

#include "render/atlas.h"

namespace {

// Text from scene files and the game may be any bytes: decoding never reads past the
// end and always moves on.
TEST(RenderText, Utf8DecodingStepsThroughGoodAndBrokenText) {
  struct Case {
    std::string bytes;
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      {"Ab", {'A', 'b'}},
      {"\xC3\xA9", {0xE9}},                       // é
      {"\xE2\x82\xAC", {0x20AC}},                 // €
      {"\xF0\x9F\x98\x80", {0x1F600}},            // four bytes
      {"\xC3", {0xFFFD}},                         // cut short at the end
      {"\xE2\x82", {0xFFFD, 0xFFFD}},             // cut short, continuation alone
      {"\x80z", {0xFFFD, 'z'}},                   // stray continuation byte
      {"\xFF", {0xFFFD}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got;
    for (size_t i = 0; i < c.bytes.size();) {
      const size_t before = i;
      got.push_back(render::nextCodepoint(c.bytes, i));
      ASSERT_GT(i, before);
      ASSERT_LE(i, c.bytes.size());
    }
    EXPECT_EQ(got, c.want) << c.bytes;
  }
}

}  // namespace
