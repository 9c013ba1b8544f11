// Unattended runs (headless, scripted, the built-in player) keep their settings in
// a folder of their own that goes when they end: the player's progress is untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(DataFolder, UnattendedRunsUseAFreshFolderRemovedAtExit) {
  const fs::path root = fs::temp_directory_path() / ("exc-data-" + std::to_string(::getpid()));
  // Clears anything an earlier process with the same id left behind.
  fs::remove_all(root);
  const fs::path home = root / "home", tmp = root / "tmp";
  const fs::path mine = home / ".local/share/excavator";
  fs::create_directories(mine);
  fs::create_directories(tmp);
  // Compared as exact text after each run, so even rewriting the same values with other spacing
  // would fail.
  std::ofstream(mine / "settings.json") << R"({"SoundOn": 0, "level": 2})";
  fs::create_directories(root / "s");
  std::ofstream(root / "s" / "quit.script") << "0.5 quit\n";
  const std::string runs[] = {
      "--headless --autoplay 1",
      "--headless --frames 30",
      "--headless --script " + (root / "s" / "quit.script").string(),
  };
  for (const std::string& args : runs) {
    SCOPED_TRACE(args);
    // XDG_DATA_HOME would take precedence over HOME, so it is unset to make the prepared settings
    // the ones a run would find. The output goes beside tmp rather than into it, since tmp must
    // end up empty.
    const std::string cmd = "env -u XDG_DATA_HOME HOME=" + home.string() + " TMPDIR=" + tmp.string() + " " +
                            EXC_BINARY + " " + args + " > " + (root / "out").string() + " 2>&1";
    const int st = std::system(cmd.c_str());
    // The exit code read below means something only if the process ended normally.
    ASSERT_TRUE(WIFEXITED(st));
    std::ifstream out(root / "out");
    const std::string text((std::istreambuf_iterator<char>(out)), {});
    EXPECT_EQ(WEXITSTATUS(st), 0) << text;
    std::ifstream in(mine / "settings.json");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), R"({"SoundOn": 0, "level": 2})");
    // The runs share tmp, so it is checked after each one to show which run left something.
    EXPECT_TRUE(fs::is_empty(tmp)) << "the run's own folder is gone";
  }
  fs::remove_all(root);
}

}  // namespace
