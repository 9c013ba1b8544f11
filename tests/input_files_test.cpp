// Files the game is handed (scenes, prefabs, scripts): only regular files of a
// bounded size are read; anything else ends in one message, never a hang or abort.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

#include "run_binary.h"
#include "app/script.h"
#include "device/safe_files.h"
#include "engine_world.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

struct Odd {
  const char* name;
  const char* why;  // what the message says about it
};

// Makes an odd thing at `p`; returns what a reader should say about it.
void makeOdd(const std::string& kind, const fs::path& p) {
  if (kind == "folder") fs::create_directories(p);
  if (kind == "fifo") {
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  }
  if (kind == "device") fs::create_symlink("/dev/zero", p);
  if (kind == "huge") {
    std::ofstream(p, std::ios::binary) << "{";
    fs::resize_file(p, (64u << 20));  // sparse: nothing is written
  }
}

const Odd kOdd[] = {
    {"folder", "is a folder"},
    {"fifo", "is a FIFO"},
    {"device", "is a device"},
    {"huge", "is larger than"},
};

TEST_F(World, ScenesAndScriptsMustBeRegularFilesOfBoundedSize) {
  for (const Odd& o : kOdd) {
    SCOPED_TRACE(o.name);
    const fs::path scene = dir / (std::string(o.name) + ".json");
    makeOdd(o.name, scene);
    std::vector<eng::LoadError> errs;
    EXPECT_EQ(e.sceneDef(scene.string(), errs), nullptr);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].message.find(o.why), std::string::npos) << errs[0].text();

    const fs::path script = dir / (std::string(o.name) + ".script");
    makeOdd(o.name, script);
    app::Script s;
    std::string error;
    EXPECT_FALSE(s.load(script.string(), error));
    EXPECT_NE(error.find(o.why), std::string::npos) << error;
  }
  std::string text, why;
  EXPECT_EQ(dev::readRegularFile((dir / "none").string(), 10, text, why), dev::ReadStatus::Missing);
}

using testgame::runBinary;

TEST_F(World, CheckAndScriptOptionsRefuseWhatIsNotAFile) {
  makeOdd("folder", dir / "scenes");
  makeOdd("fifo", dir / "pipe");
  int code = -1;
  std::string out = runBinary("--check " + (dir / "scenes").string(), code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("is a folder"), std::string::npos) << out;
  out = runBinary("--check " + (dir / "pipe").string(), code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("is a FIFO"), std::string::npos) << out;
  out = runBinary("--headless --frames 2 --data-dir " + (dir / "data").string() + " --script " + (dir / "pipe").string(), code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("is a FIFO"), std::string::npos) << out;
}

}  // namespace
}  // namespace enginetest
