// The game binary in a window, end to end.
#ifdef EXC_HAVE_WINDOW
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "render/window_glfw.h"
#include "temp_folder.h"

namespace {

// A code of -1 means no exit status was obtained, so it can't pass for a real result such as 0 or
// 2.
struct GameRun {
  int code = -1;
  std::string output;
};
GameRun runGame(const std::string& args) {
  GameRun r;
  // The shell runs this string, so args may start with variable settings, but paths in it are not
  // quoted. Folding stderr into the pipe lets tests search error messages too.
  const std::string cmd = args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.output += buf;
  const int st = pclose(p);
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(WindowRun, WithoutADisplayTheGameSaysSoAndPointsToHeadless) {
  // Unsetting both variables gives the same result on a desktop as on a machine without a screen.
  const GameRun r = runGame(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + EXC_BINARY + " --frames 1");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

TEST(WindowRun, LevelStartDrawsFramesAndWritesTheScreenshot) {
  if (!render::Window::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  const testutil::TempFolder data("window-run");
  const std::string dir = data.str();
  const std::string png = dir + "/out.png";
  const GameRun r = runGame("ALSOFT_DRIVERS=null " + std::string(EXC_BINARY) + " --level 1 --frames 30 --size 640x360 --data-dir " + dir + " --screenshot " + png);
  ASSERT_EQ(r.code, 0) << r.output;
  int w = 0, h = 0, n = 0;
  // Asking for 3 channels fixes the stride at 3 bytes, whatever channel count the file reports in
  // n.
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "no PNG written";
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  std::set<int> colours;
  // 640 is not a multiple of 13, so the sampled columns shift from row to row; 230400 pixels give
  // 17724 samples.
  for (int i = 0; i < w * h; i += 13) colours.insert(px[i * 3] << 16 | px[i * 3 + 1] << 8 | px[i * 3 + 2]);
  stbi_image_free(px);
  EXPECT_GT(colours.size(), 8u) << "the frame is blank or one colour";
}

}  // namespace
#endif
