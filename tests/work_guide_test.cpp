// On the way to the work: the label that says how far and which way, the reason a press of
// the arm button before the mark does nothing, and the clock beside the prompt, in the real
// gameplay scene through the keys a player uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <cmath>

#include "app/script.h"
#include "app/session.h"
#include "game/core/GameManager.h"
#include "game/excavator/WorkGuide.h"
#include "game/level/PlayClock.h"
#include "platform/keymap.h"
#include "platform/physics.h"
#include "shipped_game.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

bool play(const std::string& text, std::string& err, std::string* clock = nullptr,
          const std::function<void(eng::Engine&)>& eachFrame = {}) {
  testutil::TempFolder dir;
  if (dir.path().empty()) return err = "no folder", false;
  game::GameManager::resetForTests();
  app::Options o;
  o.headless = true;
  o.dataDir = dir.str();
  app::Session s(o);
  s.engine().log.quiet = true;
  if (!s.start()) return err = "no start", false;
  app::Script script;
  if (!script.parse(text, "guide.script", err)) return false;
  bool ok = true;
  for (int f = 0; f < 60 * 60 && ok && !script.finished(); ++f) {
    ok = script.advance(s.engine(), err);
    s.step(1.0 / 60);
    if (eachFrame) eachFrame(s.engine());
  }
  if (clock) {
    auto* t = s.engine().find("PlayClockText")->getComponent<eng::Text>();
    *clock = t ? t->text() : "";
  }
  return ok && script.finished();
}

TEST(WorkGuide, SaysTheWayAndWhyTheArmWaits) {
  struct Case {
    const char* what;
    const char* script;
  } cases[] = {
      {"level 1 opens facing the pile, 16 m off: the way forward, and the par beside the prompt",
       "0 level 1\n0.5 expect-text WorkGuideText 9 m forward\n1.2 expect-active WorkGuideBox 1\n"},
      {"the arm button pressed before the mark says why it did nothing, and the prompt keeps its text",
       "0 level 1\n0.5 key down e\n0.6 key up e\n"
       "0.7 expect-text WorkGuideText The arm works only on the mark: 9 m forward\n"
       "0.7 expect-text Alert Go to Destination Point & Pick Sand\n0.7 expect-active ArmPanel 1\n"},
      {"driven up to the mark, the label goes and the prompt says to use the arm",
       "0 level 1\n0.2 key down w\n0.2 wait-text Alert Use Excavator Controls to Pick Sand\n0.2 key up w\n"
       "0.4 expect-active WorkGuideBox 0\n"},
      {"on the mark with the arm open and the bucket high: the boom goes down before the bucket turns",
       "0 level 1\n0.2 key down w\n0.2 wait-text Alert Use Excavator Controls to Pick Sand\n0.2 key up w\n"
       "0.5 key down e\n0.6 key up e\n0.8 expect-text WorkGuideText lower the boom into the pile\n"
       "0.9 key down k\n1.5 key up k\n1.7 expect-text WorkGuideText turn the bucket left past the scoop mark\n"},
      {"level 3 opens with the pile off to the right: far off, the label says which way to turn, and no distance",
       "0 level 3\n0.5 expect-text WorkGuideText turn right to face the pile\n0.5 expect-active WorkGuideBox 1\n"},
      {"turned until the far pile is in view, the label goes: the marker shows the way",
       "0 level 3\n0.5 expect-active WorkGuideBox 1\n0.5 key down d\n0.6 wait-active WorkGuideBox 0\n0.6 key up d\n"
       "0.6 expect-text Alert Go to Destination Point & Pick Sand\n"},
      {"on the mark but turned until the pile is past the swing's reach",
       "0 level 1\n0.2 teleport Crane D0\n0.3 key down d\n5.3 key up d\n6 expect-text WorkGuideText turn left to face the pile\n"
       "6 expect-text Alert Use Excavator Controls to Pick Sand\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err;
    EXPECT_TRUE(play(c.script, err)) << err;
  }
  std::string err, clock;
  EXPECT_TRUE(play("0 level 1\n1.2 expect-active WorkGuideBox 1\n", err, &clock)) << err;
  EXPECT_EQ(clock, "0:01\npar 0:15");
}

// Drive held against the brick pile: after a second the way label says the machine is blocked
// and how to get free, and keeps saying it a moment after the key is let go; the prompt bar
// keeps the level's text. Backing away ends it, and driving in the open never says it.
TEST(WorkGuide, DriveHeldAgainstThePileSaysBlocked) {
  struct Case {
    const char* what;
    const char* script;
    bool blocked;  // said at some moment of the run
  } cases[] = {
      {"W held from the brick mark runs into the pile",
       "0 level 2\n0.2 teleport Crane D0\n0.4 key down w\n3.5 expect-text WorkGuideText Blocked: back up<key> (S)</key> and turn\n"
       "3.5 expect-active WorkGuideBox 1\n3.5 expect-text Alert Use Excavator Controls to Pick Bricks\n"
       "3.6 key up w\n4.5 expect-text WorkGuideText Blocked: back up<key> (S)</key> and turn\n"
       "4.6 key down s\n6.5 key up s\n",
       true},
      {"W held on the open road from the start of level 1, then let go",
       "0 level 1\n0.2 key down w\n1.5 key up w\n4 key down w\n4.5 key up w\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err, last;
    bool said = false;
    EXPECT_TRUE(play(c.script, err, nullptr, [&](eng::Engine& e) {
      eng::GameObject* box = e.find("WorkGuideBox");
      last = box ? e.find("WorkGuideText")->getComponent<eng::Text>()->text() : "";
      said = said || last.rfind("Blocked", 0) == 0;
    })) << err;
    EXPECT_EQ(said, c.blocked);
    EXPECT_EQ(last.rfind("Blocked", 0), std::string::npos) << "at the end: " << last;
  }
}

// Level 2, the bricks scooped: turned on the spot to face the drop area, as a player turns it
// (up to 15 degrees towards the pile, 5 away, where the pit lies), and driven straight at it,
// or turned while driving (GO and an arrow) until facing it, the machine gets there without
// catching the brick pile's kerb: from the painted mark, and from where a machine driven in
// from the start stops (the zone's far edge, 1.5 m short of the mark).
TEST(WorkGuide, LevelTwoDropAreaStraightFromTheBrickPile) {
  const struct {
    float back, off;
    bool arc;
  } cases[] = {{0, 0, false},    {0, 5, false},    {0, -5, false},    {0, 15, false},
               {1.5f, 0, false}, {1.5f, 5, false}, {1.5f, -5, false}, {1.5f, 0, true}};
  for (const auto& [back, off, arc] : cases) {
    SCOPED_TRACE(std::to_string(back) + " m back, " + std::to_string(off) + " degrees off" + (arc ? ", turned driving" : ""));
    testgame::ShippedGame shipped(0);
    app::Session& s = shipped.session;
    ASSERT_TRUE(s.start());
    eng::Engine& e = s.engine();
    game::GameManager::Instance().CurrentLevel = 2;
    e.loadScene(2);
    for (int i = 0; i < 3; ++i) s.step(1.0 / 60);
    eng::GameObject* crane = e.find("Crane");
    eng::GameObject* mark = e.find("D0");
    ASSERT_TRUE(crane && mark);
    auto* rb = crane->getComponent<eng::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    rb->teleport(mark->position() - mark->forward() * back, mark->rotation());
    for (int i = 0; i < 10; ++i) s.step(1.0 / 60);
    const auto alert = [&] { return e.find("Alert")->getComponent<eng::Text>()->text(); };
    ASSERT_EQ(alert(), "Use Excavator Controls to Pick Bricks");
    e.sendMessage("GameManager", "destinationActivated", eng::Arg::none());  // the pick, as the bucket reports it
    for (int i = 0; i < 120 && alert() != "Go to Destination to drop Bricks"; ++i) s.step(1.0 / 60);
    ASSERT_EQ(alert(), "Go to Destination to drop Bricks");
    eng::GameObject* area = e.find("DropArea");
    ASSERT_NE(area, nullptr);
    const eng::Vec3 to = area->position() - crane->position();
    if (!arc) rb->teleport(crane->position(), glm::angleAxis(std::atan2(to.x, to.z) + glm::radians(off), eng::Vec3(0, 1, 0)));
    s.step(1.0 / 60);
    e.input.setKey(eng::keyFor(eng::KeyAction::DriveForward), true);
    if (arc) e.input.setKey(eng::keyFor(eng::KeyAction::SteerLeft), true);
    std::string blocked;
    for (int i = 0; i < 60 * 20 && alert() != "Use Excavator Controls to Drop Bricks"; ++i) {
      const eng::Vec3 f = crane->forward(), w = area->position() - crane->position();
      if (arc && std::abs(std::remainder(glm::degrees(std::atan2(f.x, f.z) - std::atan2(w.x, w.z)), 360.0f)) < 5)
        e.input.setKey(eng::keyFor(eng::KeyAction::SteerLeft), false);
      s.step(1.0 / 60);
      eng::GameObject* box = e.find("WorkGuideBox");
      const std::string said = box ? e.find("WorkGuideText")->getComponent<eng::Text>()->text() : "";
      if (said.rfind("Blocked", 0) == 0 && blocked.empty()) blocked = said;
    }
    e.input.setKey(eng::keyFor(eng::KeyAction::DriveForward), false);
    EXPECT_EQ(alert(), "Use Excavator Controls to Drop Bricks") << crane->position().x << " " << crane->position().z;
    EXPECT_EQ(blocked, "");
  }
}

TEST(WorkGuide, TheTrucksWayToItsDeliveryPoint) {
  using G = game::reach::Guidance;
  // A truck at the origin facing +z, its nose 3.2 m ahead; the delivery square 8 m across.
  const struct {
    float tx, tz;
    G::Kind kind;
    int metres;
  } cases[] = {
      {0, 30, G::Forward, 23},  {1, 30, G::Forward, 23},   {0, 8, G::Forward, 1},    {20, 20, G::TurnRight, 0},
      {-20, 20, G::TurnLeft, 0}, {-6, 6, G::TurnLeft, 0},  {0, -10, G::Back, 3},     {3, -40, G::TurnRight, 0},
  };
  for (const auto& c : cases) {
    const G g = game::WorkGuide::driveWay(0, 0, 0, c.tx, c.tz, 4, 3.2f);
    EXPECT_EQ(g.kind, c.kind) << c.tx << ", " << c.tz;
    EXPECT_EQ(g.metres, c.metres) << c.tx << ", " << c.tz;
  }
  char out[96];
  game::WorkGuide::phrase(game::WorkGuide::driveWay(0, 0, 90, -20, 5, 4, 3.2f), "the delivery point", out, sizeof out);
  EXPECT_STREQ(out, "turn left to face the delivery point");
}

TEST(WorkGuide, PhrasesAndClockTexts) {
  char out[96];
  const std::string pile = "the pile";
  game::WorkGuide::phrase({game::reach::Guidance::Forward, 2}, pile, out, sizeof out);
  EXPECT_STREQ(out, "2 m forward");
  game::WorkGuide::phrase({game::reach::Guidance::Back, 1}, pile, out, sizeof out);
  EXPECT_STREQ(out, "1 m back");
  game::WorkGuide::phrase({game::reach::Guidance::TurnLeft, 0}, pile, out, sizeof out);
  EXPECT_STREQ(out, "turn left to face the pile");
  const struct {
    double seconds;
    const char* text;
  } clocks[] = {{0, "0:00"}, {59.9, "0:59"}, {67, "1:07"}, {3600, "60:00"}, {-3, "0:00"}, {1e300, "99:59"}};
  for (const auto& k : clocks) {
    game::PlayClock::clockText(k.seconds, out, sizeof out);
    EXPECT_STREQ(out, k.text) << k.seconds;
  }
}

}  // namespace
