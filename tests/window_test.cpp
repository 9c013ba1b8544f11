// Drawing in a real window: needs a display (the CTest entry runs it under xvfb-run).
#ifdef EXC_HAVE_WINDOW
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <set>

#include "device/headless.h"
#include "platform/engine.h"
#include "platform/packages.h"
#include "platform/render_model.h"
#include <glm/gtc/matrix_transform.hpp>
#include "platform/ui.h"
#include "render/gl.h"
#include "render/renderer.h"
#include "render/window_glfw.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EXC_NO_COUNTING_NEW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define EXC_NO_COUNTING_NEW 1
#endif

#ifndef EXC_NO_COUNTING_NEW
// Counts heap allocations while a test asks for it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // these are the replacements themselves
#endif
static bool gCountAllocs = false;
static long gAllocs = 0;
void* operator new(std::size_t n) {
  if (gCountAllocs) ++gAllocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

struct Shot {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  const unsigned char* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!render::Window::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    // One window for the whole run: an X server resets when its last client leaves.
    static render::Window w;
    static render::Renderer r;
    static std::string error;
    static const bool ready = w.open({1024, 576, false, "test"}, error) && r.init(error);
    ASSERT_TRUE(ready) << error;
    window_ = &w, renderer_ = &r;
    engine = std::make_unique<eng::Engine>(services);
    engine->settings.openInMemory();
    engine->assetDir = EXC_ASSET_DIR;
  }
  Shot run(int frames) {
    Shot s;
    s.w = window_->width(), s.h = window_->height();
    for (int i = 0; i < frames; ++i) {
      engine->frame(1.0 / 60);
      renderer_->draw(*engine, s.w, s.h);
      if (i + 1 < frames) window_->swap();
    }
    render::Renderer::readPixels(s.w, s.h, s.px);
    if (const char* dir = std::getenv("EXC_SHOT_DIR")) {
      std::string err;
      render::Renderer::writePng(std::string(dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png", s.w, s.h, s.px, err);
    }
    return s;
  }
  // Where a world point lands in a shot taken by the scene's main camera.
  std::pair<int, int> toScreen(const Shot& s, eng::Vec3 p) const {
    eng::Camera* cam = eng::Camera::main(*engine);
    const eng::Vec3 c = cam->gameObject().position();
    const eng::Mat4 view = glm::lookAtLH(c, c + cam->gameObject().forward(), cam->gameObject().up());
    const eng::Mat4 proj = glm::perspectiveLH_NO(glm::radians(cam->fieldOfView), static_cast<float>(s.w) / s.h, cam->nearClip, cam->farClip);
    const eng::Vec4 q = proj * view * eng::Vec4(p, 1);
    return {static_cast<int>((q.x / q.w * 0.5f + 0.5f) * s.w), static_cast<int>((0.5f - q.y / q.w * 0.5f) * s.h)};
  }
  dev::HeadlessServices services;
  render::Window* window_ = nullptr;
  render::Renderer* renderer_ = nullptr;
  std::unique_ptr<eng::Engine> engine;
};

TEST_F(WindowTest, DemoSceneDrawsWorldWidgetsAndMinimap) {
  ASSERT_TRUE(engine->loadSceneFile(EXC_TEST_DATA "/render_demo.json"));
  const Shot s = run(20);
  std::set<uint32_t> colours;
  for (int y = 0; y < s.h; y += 7)
    for (int x = 0; x < s.w; x += 7) {
      const unsigned char* p = s.at(x, y);
      colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
    }
  EXPECT_GT(colours.size(), 200u) << "the frame is nearly one colour";
  // The excavator body is yellow somewhere in the middle of the view.
  int yellow = 0;
  for (int y = s.h / 4; y < s.h * 3 / 4; y += 3)
    for (int x = s.w / 4; x < s.w * 3 / 4; x += 3) {
      const unsigned char* p = s.at(x, y);
      if (p[0] > 150 && p[1] > 100 && p[2] < 80 && p[0] > p[2] + 90) ++yellow;
    }
  EXPECT_GT(yellow, 50);
  // The stats say every part was drawn with few calls.
  EXPECT_GT(renderer_->stats.meshInstances, 40);
  EXPECT_GT(renderer_->stats.particles, 0);
  EXPECT_GT(renderer_->stats.uiVertices, 600);
  EXPECT_LT(renderer_->stats.drawCalls, 40);
}

TEST_F(WindowTest, HiddenMinimapCircleAndFadeOverlay) {
  ASSERT_TRUE(engine->loadSceneFile(EXC_TEST_DATA "/render_demo.json"));
  const Shot before = run(3);
  // Minimap circle at the upper right: hide it by scale, as the game's dialogs do.
  eng::GameObject* circle = engine->find("MiniMapCircle");
  ASSERT_NE(circle, nullptr);
  const eng::Rect2 r = engine->ui->screenRect(*circle);
  const int cx = static_cast<int>(r.center().x), cy = static_cast<int>(r.center().y);
  circle->setLocalScale({0, 0, 0});
  const Shot hidden = run(2);
  // Across the inner circle, not at one point: the top-down ground can match the world's
  // colour behind it anywhere.
  const int radius = static_cast<int>(std::min(r.size().x, r.size().y) * 0.35f);
  int samples = 0, changed = 0;
  for (int y = cy - radius; y <= cy + radius; y += 4)
    for (int x = cx - radius; x <= cx + radius; x += 4) {
      const unsigned char* a = before.at(x, y);
      const unsigned char* b = hidden.at(x, y);
      ++samples;
      if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 20) ++changed;
    }
  EXPECT_GT(changed * 4, samples) << "the minimap did not go away: " << changed << " of " << samples << " samples changed";

  // A full fade covers everything with its colour.
  auto* fade = eng::ScreenFade::instance(*engine);
  ASSERT_NE(fade, nullptr);
  fade->fadeIn(0.01f);
  const Shot black = run(5);
  for (int y = 0; y < black.h; y += 97)
    for (int x = 0; x < black.w; x += 101) {
      const unsigned char* p = black.at(x, y);
      EXPECT_LT(p[0] + p[1] + p[2], 10) << x << "," << y;
    }
  // Game time stopped (a pause, or help): the window shown then must not sit under the
  // fade; the fade is back when play goes on.
  engine->setTimeScale(0);
  const Shot paused = run(2);
  engine->setTimeScale(1);
  const Shot resumed = run(2);
  int lit = 0, dark = 0, points = 0;
  for (int y = 0; y < paused.h; y += 97)
    for (int x = 0; x < paused.w; x += 101) {
      const unsigned char* p = paused.at(x, y);
      const unsigned char* q = resumed.at(x, y);
      ++points;
      if (p[0] + p[1] + p[2] > 30) ++lit;
      if (q[0] + q[1] + q[2] < 10) ++dark;
    }
  EXPECT_GT(lit * 2, points) << "the fade covered a frozen frame";
  EXPECT_EQ(dark, points) << "the fade did not come back";
}

// Sun straight from behind the camera: the face of every primitive that looks at the
// camera is lit, so it must be clearly brighter than the ambient-only floor in shadow.
TEST_F(WindowTest, PrimitivesFaceOutwardAndTakeLight) {
  ASSERT_TRUE(engine->loadSceneFile(EXC_TEST_DATA "/render_primitives.json"));
  const Shot s = run(3);
  const char* names[] = {"box", "cylinder", "cone", "sphere", "wedge"};
  const float ambientOnly = 0.42f * 0.8f * 0.88f * 255;  // default ambient on a light grey
  for (const char* n : names) {
    eng::GameObject* o = engine->find(n);
    ASSERT_NE(o, nullptr);
    // Project the object's centre, nudged down a little to hit the front face.
    eng::Camera* cam = eng::Camera::main(*engine);
    const eng::Vec3 p = o->position() + eng::Vec3(0, -0.15f, 0);
    const eng::Vec3 c = cam->gameObject().position();
    const eng::Mat4 view = glm::lookAtLH(c, c + cam->gameObject().forward(), cam->gameObject().up());
    const eng::Mat4 proj = glm::perspectiveLH_NO(glm::radians(cam->fieldOfView), static_cast<float>(s.w) / s.h, cam->nearClip, cam->farClip);
    const eng::Vec4 q = proj * view * eng::Vec4(p, 1);
    const int x = static_cast<int>((q.x / q.w * 0.5f + 0.5f) * s.w), y = static_cast<int>((0.5f - q.y / q.w * 0.5f) * s.h);
    ASSERT_TRUE(x >= 0 && x < s.w && y >= 0 && y < s.h) << n;
    const unsigned char* px = s.at(x, y);
    EXPECT_GT(px[0], ambientOnly + 40) << n << " at " << x << "," << y << " is dark: drawn inside out or unlit";
  }
}

// Looking straight down on a floor with a long bar 3 m above it and the sun at 45 degrees:
// the bar's shadow falls beside it. Its outer edge must fade over a few pixels (a filtered
// lookup, not a stair-stepped hard edge), and a glowing box must come out in the colour it
// was given (sRGB decoded for the light, encoded again for the screen).
TEST_F(WindowTest, SoftShadowEdgeAndColoursKeptThroughTheLight) {
  ASSERT_TRUE(engine->loadSceneFile(EXC_TEST_DATA "/render_light.json"));
  const Shot s = run(3);
  auto screen = [&](eng::Vec3 p) { return toScreen(s, p); };
  // The shadow spans x = 1..5 m on the floor (the bar hides x < 2); lit floor beyond.
  const auto [sx, sy] = screen({3.5f, 0, 0});
  const auto [lx, ly] = screen({6.5f, 0, 0});
  const auto [ex, ey] = screen({5.0f, 0, 0});
  ASSERT_TRUE(sx > 0 && lx < s.w && sx < lx) << sx << " " << lx;
  const int shade = s.at(sx, sy)[1], lit = s.at(lx, ly)[1];
  ASSERT_GT(lit, shade + 60) << "no shadow beside the bar";
  for (int row : {-30, 0, 30}) {
    int between = 0;
    for (int x = ex - 20; x <= ex + 20; ++x) {
      const int g = s.at(x, ey + row)[1];
      if (g > shade + (lit - shade) / 6 && g < lit - (lit - shade) / 6) ++between;
    }
    EXPECT_GE(between, 2) << "hard shadow edge in row " << row;
    EXPECT_LE(between, 30) << "shadow edge smeared in row " << row;
  }
  const auto [gx, gy] = screen({-5.0f, 1.0f, 2.5f});
  const unsigned char* g = s.at(gx, gy);
  EXPECT_NEAR(g[0], 0x40, 8);
  EXPECT_NEAR(g[1], 0x80, 8);
  EXPECT_NEAR(g[2], 0xc0, 8);
}

// The shadow map is kept while nothing moves: a caster that moves under a still camera
// must take its shadow along within a couple of frames.
// Moved itself, or carried by a parent it was put under while the frames went on (the
// renderer keeps world matrices from frame to frame while nothing above them moves).
TEST_F(WindowTest, ShadowFollowsACasterUnderAStillCamera) {
  for (const bool byParent : {false, true}) {
    SCOPED_TRACE(byParent ? "its parent moves it" : "it moves");
    engine = std::make_unique<eng::Engine>(services);
    engine->settings.openInMemory();
    engine->assetDir = EXC_ASSET_DIR;
    ASSERT_TRUE(engine->loadSceneFile(EXC_TEST_DATA "/render_light.json"));
    eng::GameObject* caster = engine->find("Caster");
    eng::GameObject& holder = engine->createObject("Holder");
    const Shot before = run(4);
    const auto [nx, ny] = toScreen(before, {7.4f, 0, 0});  // right of the bar as seen from above
    const auto [fx, fy] = toScreen(before, {-4.0f, 0, 0});
    ASSERT_TRUE(fx > 0 && nx < before.w) << fx << " " << nx;
    ASSERT_GT(before.at(nx, ny)[1], 100) << "lit floor expected before the move";
    if (byParent) {
      caster->setParent(&holder, true);
      run(2);
      holder.setPosition(eng::Vec3(3, 3, 0) - caster->position());
    } else {
      caster->setPosition({3, 3, 0});
    }
    // Its shadow now spans x = 4..8 m.
    const Shot after = run(3);
    EXPECT_LT(after.at(nx, ny)[1] + 60, after.at(fx, fy)[1]) << "the shadow stayed where the caster was";
  }
}

// Instances outside a pass's view are left out of it, by bounds that never miss: a caster
// beside the view still throws its shadow into it, and a long beam whose centre is far off
// the screen still shows the end that reaches in.
TEST_F(WindowTest, WhatReachesIntoTheViewIsDrawnWhereverItsCentreIs) {
  ASSERT_TRUE(engine->loadSceneFile(EXC_TEST_DATA "/render_light.json"));
  eng::GameObject* caster = engine->find("Caster");
  caster->setPosition({-10, 3, 0});  // outside the view; its shadow spans x = -8..-6 m
  caster->setLocalScale({2, 0.2f, 2});
  eng::GameObject* beam = engine->find("Glow");
  beam->setPosition({-20, 0.5f, 2.5f});  // x = -35..-5 m
  beam->setLocalScale({30, 1, 1.5f});
  const Shot s = run(3);
  const auto [cx, cy] = toScreen(s, {-10, 3, 0});
  ASSERT_LT(cx, 0) << "the caster must stand outside the view";
  const auto [sx, sy] = toScreen(s, {-6.8f, 0, 0});
  const auto [lx, ly] = toScreen(s, {6.5f, 0, 0});
  ASSERT_TRUE(sx >= 0 && lx < s.w) << sx << " " << lx;
  EXPECT_GT(s.at(lx, ly)[1], s.at(sx, sy)[1] + 60) << "no shadow from the caster beside the view";
  const auto [bx, by] = toScreen(s, {-6.0f, 1.0f, 2.5f});
  ASSERT_TRUE(bx >= 0 && by >= 0 && by < s.h) << bx << " " << by;
  const unsigned char* b = s.at(bx, by);
  EXPECT_NEAR(b[0], 0x40, 8);
  EXPECT_NEAR(b[1], 0x80, 8);
  EXPECT_NEAR(b[2], 0xc0, 8);
}

// Looking up towards a low sun: its disc is the brightest thing in the sky, it goes behind
// a tower standing in front of it, and the sky meets the fogged distance in the fog colour.
TEST_F(WindowTest, SunDiscSitsInTheSkyBehindWhatStandsBeforeIt) {
  ASSERT_TRUE(engine->loadSceneFile(EXC_TEST_DATA "/render_sky.json"));
  eng::Camera* cam = eng::Camera::main(*engine);
  auto screen = [&](const Shot& s, eng::Vec3 dir) {
    const eng::Vec3 c = cam->gameObject().position();
    const eng::Mat4 view = glm::lookAtLH(c, c + cam->gameObject().forward(), cam->gameObject().up());
    const eng::Mat4 proj = glm::perspectiveLH_NO(glm::radians(cam->fieldOfView), static_cast<float>(s.w) / s.h, cam->nearClip, cam->farClip);
    const eng::Vec4 q = proj * view * eng::Vec4(c + dir * 100.0f, 1);
    return std::pair{static_cast<int>((q.x / q.w * 0.5f + 0.5f) * s.w), static_cast<int>((0.5f - q.y / q.w * 0.5f) * s.h)};
  };
  auto brightness = [](const unsigned char* p) { return p[0] + p[1] + p[2]; };
  const eng::Vec3 toSun = -glm::normalize(eng::Vec3(0, -0.34f, -0.94f));
  const Shot open = run(2);
  const auto [sx, sy] = screen(open, toSun);
  ASSERT_TRUE(sx > 0 && sx < open.w && sy > 0 && sy < open.h) << sx << "," << sy;
  const auto [ax, ay] = screen(open, glm::normalize(eng::Vec3(0.5f, toSun.y, toSun.z)));  // the same height, off to the side
  EXPECT_GT(brightness(open.at(sx, sy)), 720) << "no sun disc";
  EXPECT_GT(brightness(open.at(sx, sy)), brightness(open.at(ax, ay)) + 60);
  // Move the tower between the camera and the sun: the disc is hidden.
  eng::GameObject* tower = engine->find("Tower");
  ASSERT_NE(tower, nullptr);
  tower->setLocalPosition(toSun * 60.0f);
  const Shot hidden = run(2);
  EXPECT_LT(brightness(hidden.at(sx, sy)), 450) << "the sun shows through the tower";
}

// Dragging a slider with the pointer moves its value, and the handle is drawn under the pointer.
TEST_F(WindowTest, SliderHandleFollowsThePointer) {
  ASSERT_TRUE(engine->loadSceneFile(EXC_TEST_DATA "/render_demo.json"));
  run(2);
  eng::GameObject* o = engine->find("SliderToolMiddle");
  ASSERT_NE(o, nullptr);
  auto* slider = o->getComponent<eng::Slider>();
  const eng::Rect2 r = engine->ui->screenRect(*o);
  const float y = r.center().y;
  engine->ui->pointer(0, {r.min.x + r.size().x * 0.5f, y}, 0);
  engine->ui->pointer(0, {r.min.x + r.size().x * 0.25f, y}, 1);
  const Shot s = run(1);
  engine->ui->pointer(0, {r.min.x + r.size().x * 0.25f, y}, 2);
  EXPECT_NEAR(slider->value(), 25.0f, 0.5f);
  const unsigned char* p = s.at(static_cast<int>(r.min.x + r.size().x * 0.25f), static_cast<int>(y));
  EXPECT_GT(p[0] + p[1] + p[2], 700) << "no white handle under the pointer";
}

// A world drawn smaller is stretched over the whole frame, under a full-size UI.
TEST_F(WindowTest, SmallerWorldStillFillsTheFrame) {
  ASSERT_TRUE(engine->loadSceneFile(EXC_TEST_DATA "/render_demo.json"));
  const Shot full = run(2);
  renderer_->sceneScale = 0.6f;
  const Shot small = run(2);
  renderer_->sceneScale = 1.0f;
  // Corners and centre of the frame look alike at both sizes (sky, ground, UI).
  for (auto [x, y] : {std::pair{5, 5}, std::pair{small.w - 5, small.h / 2}, std::pair{small.w / 2, small.h - 5}, std::pair{small.w / 2, small.h / 2}}) {
    const unsigned char* a = full.at(x, y);
    const unsigned char* b = small.at(x, y);
    EXPECT_LT(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]), 90) << x << "," << y;
  }
}

// A lost context takes every GPU object with it (here: deleted behind the renderer's
// back; drawing with them now would read freed memory); once the renderer made its
// resources again the frozen frame looks as before:
// world, textures, shadow, minimap and the UI's text.
TEST_F(WindowTest, FrameLooksTheSameAfterTheGpuResourcesAreMadeAgain) {
  ASSERT_TRUE(engine->loadSceneFile(EXC_TEST_DATA "/render_demo.json"));
  run(3);
  engine->setTimeScale(0);
  const Shot before = run(3);
  for (GLuint id = 1; id < 4096; ++id) {
    glDeleteBuffers(1, &id), glDeleteTextures(1, &id), glDeleteVertexArrays(1, &id);
    glDeleteFramebuffers(1, &id), glDeleteRenderbuffers(1, &id);
    if (glIsProgram(id)) glDeleteProgram(id);
    if (glIsShader(id)) glDeleteShader(id);
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  std::string error;
  ASSERT_TRUE(renderer_->recreateGpu(error)) << error;
  const Shot after = run(3);
  engine->setTimeScale(1);
  auto differing = [&](const Shot& a, const Shot& b) {
    int n = 0;
    for (int y = 0; y < a.h; ++y)
      for (int x = 0; x < a.w; ++x) {
        const unsigned char *p = a.at(x, y), *q = b.at(x, y);
        if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24) ++n;
      }
    return n;
  };
  EXPECT_LT(differing(before, after), before.w * before.h / 200);
  std::string again;
  EXPECT_FALSE(render::Renderer().recreateGpu(again)) << "a renderer never set up has nothing to make again";
  EXPECT_FALSE(again.empty());
}

// F11: fullscreen and back; the frame and the UI layout follow the window's size.
TEST_F(WindowTest, FullscreenToggleKeepsDrawingAtTheWindowSize) {
  ASSERT_TRUE(engine->loadSceneFile(EXC_TEST_DATA "/render_demo.json"));
  const int w0 = window_->width(), h0 = window_->height();
  window_->toggleFullscreen();
  window_->poll();
  EXPECT_TRUE(window_->fullscreen());
  const Shot full = run(2);
  EXPECT_GT(full.w, w0) << "the screen is larger than the test window";
  EXPECT_EQ(engine->ui->screenSize.x, static_cast<float>(full.w));
  EXPECT_EQ(engine->ui->screenSize.y, static_cast<float>(full.h));
  window_->toggleFullscreen();
  window_->poll();
  EXPECT_FALSE(window_->fullscreen());
  EXPECT_EQ(window_->width(), w0);
  EXPECT_EQ(window_->height(), h0);
}

#ifndef EXC_NO_COUNTING_NEW
// Once warmed up, drawing a frame allocates nothing: every list it fills keeps its capacity.
TEST_F(WindowTest, DrawingAllocatesNothingOnceWarm) {
  ASSERT_TRUE(engine->loadSceneFile(EXC_TEST_DATA "/render_demo.json"));
  run(40);
  gAllocs = 0;
  gCountAllocs = true;
  for (int i = 0; i < 20; ++i) renderer_->draw(*engine, window_->width(), window_->height());
  gCountAllocs = false;
  EXPECT_EQ(gAllocs, 0);
}
#endif

}  // namespace
#endif
