// Pieces the browser build needs that every build shares: number text without
// floating-point to_chars, and the motion sensor's reading as device acceleration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "device/motion.h"
#include "platform/number_text.h"

namespace {

// Checks number formatting and the conversion of motion readings. Both text overloads wrap
// shortestText, one for double and one for float; a table fixes the exact spelling, and a random
// run parses the text back and expects the same value. The motion test feeds raw readings and a
// screen angle to accelerationFromMotion and compares the result axis by axis.
std::string text(double v) {
  char b[40];
  return std::string(b, eng::shortestText(b, b + sizeof b, v));
}
std::string text(float v) {
  char b[40];
  return std::string(b, eng::shortestText(b, b + sizeof b, v));
}

// On equal length the fixed form wins: 1500000 and 1.5e+06 both take 7 characters. 0.0001 takes 6
// against 5 for 1e-04, so it turns scientific.
TEST(NumberText, WritesTheShortestFormThatReadsBack) {
  // Fixed unless scientific is shorter; whole numbers with all their digits.
  const std::pair<double, const char*> doubles[] = {
      {0.0, "0"}, {-0.0, "-0"}, {0.1, "0.1"}, {47.5, "47.5"}, {1766012345.25, "1766012345.25"}, {-3.25, "-3.25"},
      {1e20, "1e+20"}, {1500000, "1500000"}, {1e-5, "1e-05"}, {0.0001, "1e-04"}, {0.001, "0.001"}, {2.0 / 3, "0.6666666666666666"},
      {123456789012345678.0, "123456789012345680"}, {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
      {INFINITY, "inf"}, {-INFINITY, "-inf"}};
  for (auto& [v, want] : doubles) EXPECT_EQ(text(v), want) << v;
  const std::pair<float, const char*> floats[] = {
      {0.1f, "0.1"}, {1766012288.0f, "1766012288"}, {48.85f, "48.85"}, {2.0f / 3, "0.6666667"}, {1e-7f, "1e-07"}, {3e38f, "3e+38"}};
  for (auto& [v, want] : floats) EXPECT_EQ(text(v), want) << v;
}

TEST(NumberText, EveryTextReadsBackAsTheSameNumber) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // A whole number within about 5e8 of zero, scaled by 2^-60 to 2^59. The largest is near 3e26,
    // so the cast to float below cannot overflow.
    const double d = std::ldexp(static_cast<double>(rng() % 1000000007) - 5e8, static_cast<int>(rng() % 120) - 60);
    EXPECT_EQ(std::strtod(text(d).c_str(), nullptr), d) << text(d);
    const float f = static_cast<float>(d);
    EXPECT_EQ(std::strtof(text(f).c_str(), nullptr), f) << text(f);
  }
}

// The expected values are the reading divided by g, negated and turned by the screen angle. In
// portrait, ax = -0.5 g gives x = 0.5; at 90 degrees x comes from ay instead, and ax = g gives y =
// -1.
TEST(Motion, ReadsLikeTheDesktopTiltStandIn) {
  constexpr double g = 9.80665;
  struct Case {
    const char* what;
    double ax, ay, az;
    int angle;
    float x, y, z;
  };
  // The stand-in reads (tilt, 0, -1) lying flat; leaning right makes x positive.
  const Case cases[] = {
      {"flat, face up", 0, 0, g, 0, 0, 0, -1},
      {"upright portrait", 0, g, 0, 0, 0, -1, 0},
      {"portrait, right edge down", -g * 0.5, 0, g * 0.866, 0, 0.5f, 0, -0.866f},
      {"landscape turned left, right (bottom) edge down", 0, g * 0.5, g * 0.866, 90, 0.5f, 0, -0.866f},
      {"landscape turned right, right (top) edge down", 0, -g * 0.5, g * 0.866, 270, 0.5f, 0, -0.866f},
      {"landscape turned left, held upright", g, 0, 0, 90, 0, -1, 0},
      {"upside down portrait, right edge down", g * 0.5, 0, g * 0.866, 180, 0.5f, 0, -0.866f},
      {"an angle of -90 is 270", 0, -g * 0.5, g * 0.866, -90, 0.5f, 0, -0.866f},
  };
  for (const Case& c : cases) {
    const dev::Acceleration a = dev::accelerationFromMotion(c.ax, c.ay, c.az, c.angle);
    EXPECT_NEAR(a.x, c.x, 1e-3) << c.what;
    EXPECT_NEAR(a.y, c.y, 1e-3) << c.what;
    EXPECT_NEAR(a.z, c.z, 1e-3) << c.what;
  }
}

}  // namespace
