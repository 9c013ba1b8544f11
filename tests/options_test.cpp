// The command line: every number is parsed whole and range-checked, and a bad one
// names its option (main turns the refusal into exit code 2).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "run_binary.h"
#include "app/options.h"

namespace {

// Builds a command line with the program name in front, as `main` receives it. `argv` points into
// the strings of `args`, so the name has to be inserted before the pointers are taken; a later
// insertion could move the strings. `error` is cleared so that an old message cannot pass for a
// new one.
std::optional<app::Options> parse(std::vector<std::string> args, std::string& error) {
  args.insert(args.begin(), "excavator");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  error.clear();
  return app::parseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

// Options with fractions accept an exponent, so "1e3" is fine for --fps, while whole-number
// options take plain digits and refuse both "1e3" and "+5". Hexadecimal is refused for both kinds.
// Several large values test wrapping at 32 bits: 4294967936 is 2^32 + 640 and would otherwise pass
// as a width of 640.
TEST(Options, NumbersAreTakenOnlyWhenWholeAndInRange) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  const Case cases[] = {
      {{"--fps", "30"}, true},
      {{"--fps", "59.94"}, true},
      {{"--fps", "1e3"}, true},
      {{"--fps", "inf"}, false},
      {{"--fps", "-inf"}, false},
      {{"--fps", "nan"}, false},
      {{"--fps", "1e308"}, false},
      {{"--fps", "1e999"}, false},
      {{"--fps", "0x1p4"}, false},
      {{"--fps", "0"}, false},
      {{"--fps", "0.5"}, false},
      {{"--fps", "30fps"}, false},
      {{"--fps", " 30"}, false},
      {{"--fps", "."}, false},
      {{"--seconds", "4.5"}, true},
      {{"--seconds", "inf"}, false},
      {{"--seconds", "1e9"}, false},
      {{"--seconds", "-1"}, false},
      {{"--frames", "0"}, true},
      {{"--frames", "120"}, true},
      {{"--frames", "123456789012345678901234"}, false},
      {{"--frames", "0x10"}, false},
      {{"--frames", "+5"}, false},
      {{"--frames", "-1"}, false},
      {{"--frames", "1e3"}, false},
      {{"--scene", "2"}, true},
      {{"--scene", "4294967298"}, false},  // 2^32 + 2 would wrap to scene 2
      {{"--scene", "99999999999999999999"}, false},
      {{"--level", "8"}, true},
      {{"--level", "9"}, false},
      {{"--level", "4294967297"}, false},
      {{"--level", "0x3"}, false},
      {{"--autoplay", "3"}, true},
      {{"--autoplay", "4294967299"}, false},
      {{"--size", "640x360"}, true},
      {{"--size", "4294967936x360"}, false},
      {{"--size", "640x360x2"}, false},
      {{"--size", "640x"}, false},
      {{"--size", "0x10x360"}, false},
      {{"--location", "48.85,2.35"}, true},
      {{"--location", "nan,0"}, false},
      {{"--location", "0,inf"}, false},
      {{"--location", "48.85,2.35,1"}, false},
      {{"--location", "91,0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::string error;
    auto o = parse(c.args, error);
    EXPECT_EQ(o.has_value(), c.ok) << error;
    if (!c.ok) {
      // `rfind` from position 0 can match just at the start, so this checks that the message
      // begins with the option and a space.
      EXPECT_EQ(error.rfind(c.args[0] + " ", 0), 0u) << "the message names the option: " << error;
      EXPECT_NE(error.find(c.args[1]), std::string::npos) << "and the value: " << error;
    }
  }
}

TEST(Options, GoodNumbersArriveAsGiven) {
  std::string error;
  auto o = parse({"--fps", "59.94", "--seconds", "2.5", "--frames", "7", "--scene", "1", "--size", "800x600",
                  "--location", "-33.9,18.4", "--level", "3"},
                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_DOUBLE_EQ(o->fps, 59.94);
  EXPECT_DOUBLE_EQ(o->seconds, 2.5);
  EXPECT_EQ(o->frames, 7);
  EXPECT_EQ(o->scene, 1);
  EXPECT_EQ(o->width, 800);
  EXPECT_EQ(o->height, 600);
  EXPECT_DOUBLE_EQ(o->location->first, -33.9);
  EXPECT_EQ(o->level, 3);
}

TEST(Options, TheProgramRefusesABadNumberWithExitCodeTwo) {
  for (const char* args : {"--headless --fps inf", "--headless --seconds nan", "--headless --scene 4294967298"}) {
    SCOPED_TRACE(args);
    // Starts at a value other than 2, so the check cannot pass unless the run reports its exit
    // code.
    int code = -1;
    const std::string out = testgame::runBinary(args, code);
    EXPECT_EQ(code, 2);
    // "--headless " is 11 characters long, so the option name starts at 11 and ends at the next
    // space. For "--headless --fps inf" that space is at 16, which gives 5 characters, "--fps".
    const std::string option = std::string(args).substr(11, std::string(args).find(' ', 11) - 11);
    EXPECT_NE(out.find("excavator: " + option + " takes"), std::string::npos) << out;
  }
}

}  // namespace
