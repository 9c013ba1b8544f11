// Markers for every eye: each kind has its shape on the minimap, and in the colour-vision
// palette dig, delivery and the pits' stripes stay far apart for red-green colour blindness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/session.h"
#include "game/level/MarkerStyle.h"
#include "game/menus/OptionsWindow.h"
#include "level_world.h"

namespace {

using leveltest::World;

// Machado, Oliveira and Fernandes (2009), severity 1, applied to linear RGB.
constexpr float kProtanopia[3][3] = {{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}};
constexpr float kDeuteranopia[3][3] = {{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}};
constexpr float kSame[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// CIELAB (D65) of an sRGB colour as seen through `m`.
eng::Vec3 seen(const eng::Color& c, const float (&m)[3][3]) {
  const float l[3] = {linear(c.r), linear(c.g), linear(c.b)};
  float o[3];
  for (int i = 0; i < 3; ++i) o[i] = std::clamp(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2], 0.0f, 1.0f);
  const float x = (0.4124f * o[0] + 0.3576f * o[1] + 0.1805f * o[2]) / 0.95047f;
  const float y = 0.2126f * o[0] + 0.7152f * o[1] + 0.0722f * o[2];
  const float z = (0.0193f * o[0] + 0.1192f * o[1] + 0.9505f * o[2]) / 1.08883f;
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// CIE76 colour difference; 2.3 is a just noticeable difference, 40 is plainly another colour.
constexpr float kApart = 40;

TEST(MarkerColours, TheColourVisionPaletteStaysApartForRedGreenColourBlindness) {
  struct Vision {
    const char* name;
    const float (&m)[3][3];
  };
  const Vision visions[] = {{"normal vision", kSame}, {"protanopia", kProtanopia}, {"deuteranopia", kDeuteranopia}};
  // The smallest difference between two of a palette's colours under `m`.
  auto nearest = [](const game::MarkerPalette& p, const float(&m)[3][3], std::string& which) {
    const std::pair<const char*, eng::Color> colours[] = {{"dig", p.dig}, {"delivery", p.delivery}, {"truck spot", p.tip}, {"hazard", p.hazard}};
    float least = 1e9f;
    for (size_t i = 0; i < 4; ++i)
      for (size_t j = i + 1; j < 4; ++j)
        if (const float d = glm::length(seen(colours[i].second, m) - seen(colours[j].second, m)); d < least)
          least = d, which = std::string(colours[i].first) + " and " + colours[j].first;
    return least;
  };
  for (const Vision& v : visions) {
    std::string which;
    EXPECT_GE(nearest(game::kColourVisionMarkers, v.m, which), kApart) << which << " under " << v.name;
  }
  // The standard palette's nearest pair (the truck's orange spot and the stripes' yellow)
  // is far closer under deuteranopia: that is what the mode is for.
  std::string which;
  EXPECT_LT(nearest(game::kStandardMarkers, kDeuteranopia, which), kApart / 2) << which;
}

bool sameRgb(const eng::Color& a, const eng::Color& b) {
  return std::fabs(a.r - b.r) < 0.004f && std::fabs(a.g - b.g) < 0.004f && std::fabs(a.b - b.b) < 0.004f;
}

// In a level with both kinds: every destination has its shape on the minimap and on its
// beacon, and the colour-vision mode recolours each marker, its beacon and its mark, and back again.
TEST(MarkerColours, EveryDestinationHasItsShapeAndTheModeRecoloursItsBeacon) {
  World w;
  std::string error;
  ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
  w.gm().CurrentLevel = 3;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  w.frame(2);
  struct Seen {
    int dig = 0, delivery = 0;
  };
  auto look = [&](const game::MarkerPalette& want) -> Seen {
    Seen s;
    for (int d = 0; d < 3; ++d) {
      eng::GameObject& o = w.must(w.dest(3, d));
      auto* m = o.getComponent<eng::MinimapMarker>();
      if (!m) {
        ADD_FAILURE() << w.dest(3, d) << " has no minimap marker";
        continue;
      }
      const bool dig = m->icon == std::string(game::kDigIcon);
      EXPECT_TRUE(dig || m->icon == std::string(game::kDeliveryIcon)) << w.dest(3, d) << ": \"" << m->icon << "\"";
      (dig ? s.dig : s.delivery)++;
      // D1 is the spot beside the truck.
      const eng::Color& c = !dig ? want.delivery : d == 1 ? want.tip : want.dig;
      EXPECT_TRUE(sameRgb(m->color, c)) << w.dest(3, d);
      eng::GameObject* ring = o.findChild("Beacon/Ring");
      if (!ring) {
        ADD_FAILURE() << w.dest(3, d) << " has no beacon ring";
        continue;
      }
      EXPECT_TRUE(sameRgb(ring->getComponent<eng::MeshRenderer>()->material.color, c)) << w.dest(3, d) << " beacon";
      // Above the ring, the kind's symbol in the marker's colour: a cone pointing down, a crate.
      eng::GameObject* symbol = o.findChild("Beacon/Symbol");
      if (!symbol) {
        ADD_FAILURE() << w.dest(3, d) << " has no beacon symbol";
        continue;
      }
      const eng::MeshRenderer* r = symbol->getComponent<eng::MeshRenderer>();
      EXPECT_EQ(r->mesh, dig ? "cone" : "box") << w.dest(3, d);
      EXPECT_TRUE(sameRgb(r->material.color, c)) << w.dest(3, d) << " symbol";
    }
    return s;
  };
  const Seen s = look(game::kStandardMarkers);
  EXPECT_EQ(s.dig, 2);
  EXPECT_EQ(s.delivery, 1);
  auto* win = w.e->find("Options")->getComponent<game::OptionsWindow>();
  win->ColourVision();
  look(game::kColourVisionMarkers);
  EXPECT_EQ(w.e->settings.get("ColourVision", 0), 1);
  win->ColourVision();
  look(game::kStandardMarkers);
}

}  // namespace
