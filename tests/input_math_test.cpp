// Key names, key edges within a frame, and Euler angles.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/math.h"

namespace {

TEST(Input, KeyNames) {
  struct Case {
    const char* name;
    eng::Key key;
  };
  // Letter case does not matter, and function keys run from f1 to f12. The None rows pin the
  // edges: f0 and f13 just outside the range, a trailing character, a number too big for a 32-bit
  // int, and the empty name.
  const Case cases[] = {{"w", eng::Key::W},          {"W", eng::Key::W},         {"7", eng::Key::D7},
                        {"f1", eng::Key::F1},        {"F12", eng::Key::F12},     {"f13", eng::Key::None},
                        {"f0", eng::Key::None},      {"f1x", eng::Key::None},    {"f99999999999", eng::Key::None},
                        {"right shift", eng::Key::RightShift}, {"escape", eng::Key::Escape}, {"", eng::Key::None},
                        {"wobble", eng::Key::None}};
  for (const Case& c : cases) EXPECT_EQ(eng::keyFromName(c.name), c.key) << c.name;
  // What keyName prints must be readable by keyFromName.
  for (eng::Key k : {eng::Key::A, eng::Key::D0, eng::Key::F11, eng::Key::Space, eng::Key::LeftShift})
    EXPECT_EQ(eng::keyFromName(eng::keyName(k)), k);
}

TEST(Input, EdgesLastOneFrame) {
  eng::Input in;
  in.setKey(eng::Key::W, true);
  in.beginFrame();
  EXPECT_TRUE(in.getKeyDown("w"));
  EXPECT_TRUE(in.getKey(eng::Key::W));
  in.beginFrame();
  EXPECT_FALSE(in.getKeyDown(eng::Key::W));
  EXPECT_TRUE(in.getKey(eng::Key::W));
  in.setKey(eng::Key::W, false);
  in.setKey(eng::Key::W, true);  // released and pressed again between frames
  // The last event leaves the key up, yet the next frame must report down, up and held together;
  // the frame after that shows it released.
  in.setKey(eng::Key::W, false);
  in.beginFrame();
  EXPECT_TRUE(in.getKeyDown(eng::Key::W));
  EXPECT_TRUE(in.getKeyUp(eng::Key::W));
  EXPECT_TRUE(in.getKey(eng::Key::W));  // a tap inside one frame is seen
  in.beginFrame();
  EXPECT_FALSE(in.getKey(eng::Key::W));
  EXPECT_FALSE(in.getKey("no such key"));
  // Movement between two frames adds up, 2 + 1 = 3 and -1 + 0 = -1, and the following beginFrame
  // starts again from zero.
  in.addMouseDelta(2, -1);
  in.addMouseDelta(1, 0);
  in.addScroll(0.5f);
  in.beginFrame();
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(in.getAxis("Mouse Y"), -1.0f);
  EXPECT_FLOAT_EQ(in.getAxis("Mouse ScrollWheel"), 0.5f);
  in.beginFrame();
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 0.0f);
}

TEST(Math, EulerAnglesRoundTrip) {
  const eng::Vec3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 45, 60}, {350, 10, 200}, {89, 0, 0}, {0, 270, 15}};
  for (const eng::Vec3& e : cases) {
    const eng::Vec3 back = eng::quatToEuler(eng::eulerToQuat(e));
    const eng::Quat a = eng::eulerToQuat(e), b = eng::eulerToQuat(back);
    // Rotations are compared instead of angles, because different Euler triples can describe the
    // same rotation. The absolute value is needed since q and -q are also the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
    // Each returned angle must lie in [0, 360), so 360 itself has to come back as 0.
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  // Yaw turns +Z (forward) towards +X (right).
  const eng::Vec3 f = eng::forwardOf(eng::eulerToQuat({0, 90, 0}));
  EXPECT_NEAR(f.x, 1.0f, 1e-6f);
  EXPECT_NEAR(f.z, 0.0f, 1e-6f);
}

}  // namespace
