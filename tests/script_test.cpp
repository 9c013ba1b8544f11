// Input scripts and the trace: parse errors name their line, and the same script
// gives the same trace on every run.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "run_binary.h"
#include "app/session.h"
#include "engine_world.h"
#include "platform/ui.h"

namespace enginetest {
namespace {

TEST(Script, BadLinesNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"abc click X", "s.txt:1: expected a time in seconds, found \"abc\""},
      {"# comment\n\n-1 quit", "s.txt:3: expected a time"},
      {"nan quit", "s.txt:1: expected a time"},
      {"1.5s quit", "s.txt:1: expected a time"},
      {"1.0", "s.txt:1: expected an action"},
      {"1.0 fly away", "s.txt:1: unknown action \"fly\" (actions: "},
      {"0.5 quit\n1.0 click", "s.txt:2: click takes 1 arguments"},
      {"1.0 key down", "s.txt:1: key takes 2 to 3 arguments"},
      {"2 quit\n1 quit", "s.txt:2: times must not go back"},
  };
  for (const Case& c : cases) {
    app::Script s;
    std::string error;
    EXPECT_FALSE(s.parse(c.text, "s.txt", error)) << c.text;
    // Compares only the start of the message, so the list of known actions may grow without
    // changing the row.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
  app::Script ok;
  std::string error;
  // Also allowed: a comment after an action, an optional third argument left out, and two lines
  // with the same time.
  EXPECT_TRUE(ok.parse("# warm up\n\n0 key down w   # drive\n0.5 key up w\n0.5 quit\n", "s.txt", error)) << error;
  EXPECT_TRUE(ok.load("/nonexistent/script.txt", error) == false);
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

// Gives the trace something to record: each of its commands causes changes that show up as trace
// lines.
class Counter : public eng::Component {
 public:
  int n = 0;
  void bump() {
    ++n;
    // The label is optional, as one scene below uses the component without a Text.
    if (auto* t = gameObject().getComponent<eng::Text>()) t->setText("n=" + std::to_string(n));
    // Equal to 2 and not at least 2, so this happens once. The order of the three calls is the
    // order of their lines in the trace.
    if (n == 2) {
      engine().setTimeScale(0);
      engine().settings.set("bumps", n);
      engine().log.debug("bumped twice");
    }
  }
  void hide() { gameObject().setActive(false); }
  static void describe(eng::TypeBuilder<Counter>& b) { b.command("bump", &Counter::bump).command("hide", &Counter::hide); }
};
// Makes the type available to scene files under the name "Counter".
EXC_COMPONENT(Counter)

class Trace : public World {
 protected:
  void SetUp() override {
    write("scenes/build.json", R"({"scenes": [{"name": "Only", "file": "only.json"}]})");
    write("scenes/only.json", R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Bump", "components": [{"type": "Rect"}, {"type": "Button", "onClick": [{"target": "Canvas/Label", "command": "bump"}]}]},
        {"name": "Hide", "components": [{"type": "Rect"}, {"type": "Button", "onClick": [{"target": "Canvas/Label", "command": "hide"}]}]},
        {"name": "Label", "components": [{"type": "Rect"}, {"type": "Text"}, {"type": "Counter"}]}]}]})");
  }
  // Runs a whole session on this folder's scenes; returns the trace and sets `code`.
  std::string session(const std::string& script, int& code) {
    app::Options o;
    o.headless = true;
    o.trace = true;
    o.script = write("script.txt", script);
    o.dataDir = (dir / "data").string();
    // Capturing starts before the session exists and ends after the block has destroyed it, so
    // output from both ends is included.
    testing::internal::CaptureStdout();
    {
      app::Session s(o);
      s.engine().assetDir = dir.string();
      // 99 marks a session that did not start, apart from the 0 and 1 expected of a run.
      code = s.start() ? s.runHeadless() : 99;
    }
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Trace, AScriptedSessionGivesTheSameTraceEveryRun) {
  const std::string script =
      "0.0 click Bump\n"
      "0.5 click Bump\n"
      "1.0 click Hide\n"
      "1.2 quit\n";
  int code = -1;
  const std::string first = session(script, code);
  EXPECT_EQ(code, 0);
  // The second click stops game time, yet the third still happens at 1.000: script times do not
  // follow the time scale. Quitting leaves no line of its own.
  EXPECT_EQ(first,
            "0.000 scene 0\n"
            "0.000 text Label n=1\n"
            "0.500 text Label n=2\n"
            "0.500 timescale 0\n"
            "0.500 setting bumps 2\n"
            "0.500 log bumped twice\n"
            "1.000 active Label 0\n");
  // Removes what the first run stored, so the second does not begin with "bumps" already set.
  std::filesystem::remove_all(dir / "data");
  EXPECT_EQ(session(script, code), first);
}

TEST_F(Trace, AFailingScriptLineStopsTheRunWithItsLineNumber) {
  int code = -1;
  const std::string out = session("0.1 click Bump\n0.2 click Nobody\n5 quit\n", code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("0.200 error " + (dir / "script.txt").string() + ":2: click: no active object named \"Nobody\""), std::string::npos) << out;
}

TEST_F(Trace, ASceneThatCannotLoadMidRunFailsTheRun) {
  // Replaces the fixture's files: the first scene is good, so start() succeeds, and the broken one
  // is met only once the session is running.
  write("scenes/build.json", R"({"scenes": [{"name": "Only", "file": "only.json"}, {"name": "Bad", "file": "bad.json"}]})");
  write("scenes/bad.json", R"({"objects": [{"components": [{"type": "Nope"}]}]})");
  write("scenes/only.json", R"({"objects": [{"name": "Loader", "components": [{"type": "Counter"}]}]})");
  app::Options o;
  o.headless = true;
  o.dataDir = (dir / "data").string();
  // There is no script to quit, so the frame count ends the run if the failed load does not.
  o.frames = 10;
  app::Session s(o);
  s.engine().assetDir = dir.string();
  s.engine().log.quiet = true;
  ASSERT_TRUE(s.start());
  s.engine().loadScene(1);
  EXPECT_EQ(s.runHeadless(), 1);
  EXPECT_TRUE(s.engine().sceneLoadFailed());
}

using testgame::runBinary;

// The same promise checked through the real program, with its exit code and printed output.
TEST_F(World, TheBinaryReplaysAScriptDeterministically) {
  const std::string script = write("run.txt", "0 key down w\n0.25 key up w\n0.5 quit\n");
  const std::string args = "--headless --trace --script " + script + " --data-dir " + (dir / "data").string();
  int code = -1;
  const std::string a = runBinary(args, code);
  EXPECT_EQ(code, 0) << a;
  EXPECT_EQ(a.rfind("0.000 scene 0\n", 0), 0u) << a;
  EXPECT_EQ(runBinary(args, code), a);

  // The second line has an unknown action, so the run must end with code 1 and name the script's
  // full path and line.
  const std::string bad = write("bad.txt", "0 key down w\n0.1 jump\n");
  const std::string out = runBinary("--headless --script " + bad + " --data-dir " + (dir / "data").string(), code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find(bad + ":2: unknown action \"jump\""), std::string::npos) << out;
}

}  // namespace
}  // namespace enginetest
