// Input scripts and the trace: parse errors name their line, and the same script
// gives the same trace on every run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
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
      {"abc click X", "s.txt:1: expected a time in seconds from 0 to 86400, found \"abc\""},
      {"0 quit\n1e12 quit", "s.txt:2: expected a time"},  // a line that would never come
      {"0 quit\n\ninf quit", "s.txt:3: expected a time"},
      {"0x10 quit", "s.txt:1: expected a time"},
      {"1e400 quit", "s.txt:1: expected a time"},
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
    // rfind with position 0 can match only at the start, so this asks whether the error begins
    // with the message.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
  // What must be accepted: a comment after an action, a blank line, and two actions at the same
  // time. 0.5 twice is fine, because times may repeat but not go back.
  app::Script ok;
  std::string error;
  EXPECT_TRUE(ok.parse("# warm up\n\n0 key down w   # drive\n0.5 key up w\n0.5 quit\n", "s.txt", error)) << error;
  EXPECT_TRUE(ok.load("/nonexistent/script.txt", error) == false);
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

// Numbers an action carries are checked when it runs: an error names the line, and
// nothing that is not a finite number in range reaches the game.
TEST_F(World, ActionNumbersOutOfRangeNameTheirLine) {
  eng::GameObject& canvas = make("Canvas");
  canvas.addComponent<eng::Canvas>();
  eng::GameObject& o = make("Arm", &canvas);
  o.addComponent<eng::RectTransform>();
  auto* slider = o.addComponent<eng::Slider>();
  // These limits are the "-10 to 90" quoted in the messages below.
  slider->minValue = -10, slider->maxValue = 90;
  slider->setValue(40);
  struct Case {
    const char* line;
    const char* message;
  };
  // 1e39 is a finite double but beyond the largest float, about 3.4e38, so narrowing it before the
  // check would lose it. 0x1p3 is 8 and within the range, yet refused for its form. 91 is just
  // past the end.
  const Case cases[] = {
      {"slider Arm nan", "s.txt:2: slider: slider \"Arm\" takes a number from -10 to 90, not \"nan\""},
      {"slider Arm inf", "s.txt:2: slider: slider \"Arm\" takes a number from -10 to 90, not \"inf\""},
      {"slider Arm 1e39", "s.txt:2: slider: slider \"Arm\" takes a number from -10 to 90, not \"1e39\""},
      {"slider Arm 91", "s.txt:2: slider: slider \"Arm\" takes a number from -10 to 90"},
      {"slider Arm 0x1p3", "s.txt:2: slider: slider \"Arm\" takes"},
      {"tilt 0 nan 1", "s.txt:2: tilt: tilt (x y z, in g) takes a number from -16 to 16, not \"nan\""},
      {"tilt 0 0 1e30", "s.txt:2: tilt: tilt (x y z, in g) takes"},
      {"mouse 1 -inf 0", "s.txt:2: mouse: mouse (dx dy wheel) takes a number from -100000 to 100000, not \"-inf\""},
      {"mouse 1 1 1e39", "s.txt:2: mouse: mouse (dx dy wheel) takes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    app::Script s;
    std::string error;
    // Parsing must succeed, because these numbers are checked only when the action runs. Both
    // lines are due at 0, so a single advance runs the good one, which sets 12.5, and then fails
    // on the second.
    ASSERT_TRUE(s.parse(std::string("0 slider Arm 12.5\n0 ") + c.line + "\n", "s.txt", error)) << error;
    EXPECT_FALSE(s.advance(e, error));
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    EXPECT_EQ(slider->value(), 12.5f) << "the good line ran, the bad one changed nothing";
    // A sum with a NaN or an infinity in it is never finite, so one check covers all three axes.
    EXPECT_TRUE(std::isfinite(e.input.acceleration().x + e.input.acceleration().y + e.input.acceleration().z));
  }
  // Whatever writes a slider, a value that is not a number is no move.
  slider->setValue(std::numeric_limits<float>::quiet_NaN());
  // Clamping infinity to the range would give 90, so the 12.5 left by the loop shows that both
  // writes were dropped.
  slider->setValue(std::numeric_limits<float>::infinity());
  EXPECT_EQ(slider->value(), 12.5f);
}

// A component whose commands the scene's buttons call by name. The second bump changes the time
// scale, a setting and the log in a fixed order, so the trace has one line of each kind to show.
class Counter : public eng::Component {
 public:
  int n = 0;
  void bump() {
    ++n;
    if (auto* t = gameObject().getComponent<eng::Text>()) t->setText("n=" + std::to_string(n));
    if (n == 2) {
      engine().setTimeScale(0);
      engine().settings.set("bumps", n);
      engine().log.debug("bumped twice");
    }
  }
  void hide() { gameObject().setActive(false); }
  static void describe(eng::TypeBuilder<Counter>& b) { b.command("bump", &Counter::bump).command("hide", &Counter::hide); }
};
EXC_COMPONENT(Counter)

class Trace : public World {
 protected:
  // Both buttons aim at Label, which carries the Text and the Counter, so "hide" switches off the
  // very object that counts.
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
    // Capture starts before the session exists and is read after the inner block has destroyed it,
    // so output from its start-up and shutdown is included.
    testing::internal::CaptureStdout();
    {
      app::Session s(o);
      // Has to come between construction and start(), which loads the scenes from this folder.
      s.engine().assetDir = dir.string();
      // 99 marks a session that never started, apart from the 0 and 1 the tests expect of
      // runHeadless.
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
  // The first click gives n=1, the second n=2 and the three extra lines, in the order bump() makes
  // them. The click at 1.0 still lands although the time scale has been 0 since 0.5, so script
  // times do not follow game time.
  EXPECT_EQ(first,
            "0.000 scene 0\n"
            "0.000 text Label n=1\n"
            "0.500 text Label n=2\n"
            "0.500 timescale 0\n"
            "0.500 setting bumps 2\n"
            "0.500 log bumped twice\n"
            "1.000 active Label 0\n");
  // Clears whatever the first run left in its data folder, so the second starts from the same
  // state.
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
  // Replaces the table SetUp wrote, adding a second scene whose component type does not exist. The
  // first scene still loads, so start() succeeds.
  write("scenes/build.json", R"({"scenes": [{"name": "Only", "file": "only.json"}, {"name": "Bad", "file": "bad.json"}]})");
  write("scenes/bad.json", R"({"objects": [{"components": [{"type": "Nope"}]}]})");
  write("scenes/only.json", R"({"objects": [{"name": "Loader", "components": [{"type": "Counter"}]}]})");
  app::Options o;
  o.headless = true;
  o.dataDir = (dir / "data").string();
  // There is no script to quit the run, so the frame count bounds it.
  o.frames = 10;
  app::Session s(o);
  s.engine().assetDir = dir.string();
  s.engine().log.quiet = true;
  ASSERT_TRUE(s.start());
  // Asked for after a good start; the failure must come out through the exit code of runHeadless.
  s.engine().loadScene(1);
  EXPECT_EQ(s.runHeadless(), 1);
  EXPECT_TRUE(s.engine().sceneLoadFailed());
}

using testgame::runBinary;

TEST_F(World, TheBinaryReplaysAScriptDeterministically) {
  const std::string script = write("run.txt", "0 key down w\n0.25 key up w\n0.5 quit\n");
  const std::string args = "--headless --trace --script " + script + " --data-dir " + (dir / "data").string();
  int code = -1;
  // runBinary joins standard output and error, so the comparison below covers both. The second run
  // uses the same data folder without clearing it, and must still print the same.
  const std::string a = runBinary(args, code);
  EXPECT_EQ(code, 0) << a;
  EXPECT_EQ(a.rfind("0.000 scene 0\n", 0), 0u) << a;
  EXPECT_EQ(runBinary(args, code), a);

  const std::string bad = write("bad.txt", "0 key down w\n0.1 jump\n");
  const std::string out = runBinary("--headless --script " + bad + " --data-dir " + (dir / "data").string(), code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find(bad + ":2: unknown action \"jump\""), std::string::npos) << out;
}

}  // namespace
}  // namespace enginetest
