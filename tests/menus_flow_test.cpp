// The menu flow on the real scenes, through sessions on a temporary data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/session.h"
#include "game/core/GameManager.h"
#include "game/core/Preferences.h"
#include "game/menus/SoundControllerInWholeGame.h"
#include "game/services/AdsManager.h"
#include "platform/contract.h"
#include "platform/render_model.h"
#include "platform/ui.h"

namespace {

using game::GameManager;
using game::Preferences;

// Builds the failed result that the script actions below return; a check that passes returns a
// default ActionResult, whose error was never set.
app::ActionResult fail(std::string why) {
  app::ActionResult r;
  r.error = std::move(why);
  return r;
}

// Script actions that check the menus from inside a scripted run.
bool registerMenuActions() {
  // A reference to the table itself, so the entries added here stay in it after this function
  // returns.
  auto& a = app::scriptActions();
  // std::stoi throws when the text has no leading number or the number overflows an int; both
  // become false here, so a bad argument ends as a failed action with a message instead of an
  // exception. Text after the digits is ignored: "2x" reads as 2.
  auto toInt = [](const std::string& s, int& out) {
    try {
      out = std::stoi(s);
      return true;
    } catch (...) {
      return false;
    }
  };
  a["expect_scene"] = {1, 1, [toInt](eng::Engine& e, const app::ScriptLine& l) -> app::ActionResult {
                         int n = 0;
                         if (!toInt(l.args[0], n)) return fail("expected a build index");
                         if (e.activeSceneIndex() != n) return fail("scene " + std::to_string(e.activeSceneIndex()) + " is showing");
                         return {};
                       }};
  // The second argument is the state wanted: "1" means the button must be usable, and anything
  // else means it must be locked. A missing object and an object without a Button fail with the
  // same message.
  a["expect_usable"] = {2, 2, [](eng::Engine& e, const app::ScriptLine& l) -> app::ActionResult {
                          eng::GameObject* o = e.find(l.args[0]);
                          auto* b = o ? o->getComponent<eng::Button>() : nullptr;
                          if (!b) return fail("no active button " + l.args[0]);
                          if (b->interactable != (l.args[1] == "1")) return fail(l.args[0] + (b->interactable ? " is usable" : " is locked"));
                          return {};
                        }};
  a["expect_active"] = {1, 1, [](eng::Engine& e, const app::ScriptLine& l) -> app::ActionResult {
                          if (!e.find(l.args[0])) return fail(l.args[0] + " is not showing");
                          return {};
                        }};
  // The comparison is exact, without a tolerance, so a script has to name the very value that was
  // set.
  a["expect_timescale"] = {1, 1, [](eng::Engine& e, const app::ScriptLine& l) -> app::ActionResult {
                             if (e.time.timeScale() != std::stof(l.args[0])) return fail("time scale is " + std::to_string(e.time.timeScale()));
                             return {};
                           }};
  a["timescale"] = {1, 1, [](eng::Engine& e, const app::ScriptLine& l) -> app::ActionResult {
                      e.setTimeScale(std::stof(l.args[0]));
                      return {};
                    }};
  // Stores the level reached without playing for it. After "progress 2", levels 1 and 2 are open
  // and level 3 is still locked.
  a["progress"] = {1, 1, [toInt](eng::Engine&, const app::ScriptLine& l) -> app::ActionResult {
                     int n = 0;
                     if (!toInt(l.args[0], n)) return fail("expected a level number");
                     Preferences::Instance().Level(n);
                     return {};
                   }};
  // Asks for a scene directly, past the menus. The tests here step at least one frame after
  // loadScene before they look at the result, and a script should leave the same room before
  // expect_scene.
  a["scene"] = {1, 1, [toInt](eng::Engine& e, const app::ScriptLine& l) -> app::ActionResult {
                  int n = 0;
                  if (!toInt(l.args[0], n)) return fail("expected a build index");
                  e.loadScene(n);
                  return {};
                }};
  return true;
}
// The initialiser of this namespace-scope constant runs the registration during static
// initialisation, so the actions are in the table before a test starts a scripted session.
const bool kMenuActions = registerMenuActions();

// Fixture that plays the part of a player launching the program several times. Each start() is a
// new launch with fresh GameManager and Preferences records, while the data folder lasts for the
// whole test, so whatever is still known after a second start() came from disk.
class MenuFlow : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    // Since ids are reused, a folder left by an earlier run may already exist, so it is emptied
    // before use.
    dir_ = std::filesystem::temp_directory_path() / ("menus_flow_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    newProcess();
  }
  // The session ends before its folder is deleted, and the shared records are reset so that the
  // next test in this process inherits neither progress nor a chosen machine.
  void TearDown() override {
    session_.reset();
    newProcess();
    std::filesystem::remove_all(dir_);
  }
  // What a restart gives: the shared records start over, the data folder stays.
  void newProcess() {
    // The old session goes first, so none of its scenes is still alive when the records it shares
    // are reset.
    session_.reset();
    Preferences::resetForTests();
    GameManager::resetForTests();
  }
  // Launches the program on the test's data folder, with a script if one is given. The returned
  // reference, and any object pointer taken from the engine, is good until the next start(), which
  // destroys this session.
  app::Session& start(const std::string& script = "") {
    newProcess();
    app::Options o;
    o.headless = true;
    o.dataDir = dir_.string();
    o.script = script;
    session_ = std::make_unique<app::Session>(o);
    session_->engine().log.quietDebug = true;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return a session.
    EXPECT_TRUE(session_->start());
    return *session_;
  }
  eng::Engine& e() { return session_->engine(); }
  // Advances by n steps of 1/60 s, so 30 frames are half a second of play at time scale 1.
  void frames(int n) {
    for (int i = 0; i < n; ++i) session_->step(1.0 / 60);
  }
  // Presses the button by object, not by screen position, so it says nothing about whether a
  // finger could reach it; EveryMenuButtonTakesAPressAtItsCentre checks that. A failed ASSERT
  // leaves this helper but not the test that called it.
  void click(const char* name) {
    eng::GameObject* o = e().find(name);
    ASSERT_NE(o, nullptr) << name;
    e().ui->click(*o);
  }
  // False for a locked button and also for one that find() does not return.
  bool usable(int level) {
    eng::GameObject* o = e().find("Level" + std::to_string(level));
    return o && o->getComponent<eng::Button>()->interactable;
  }
  // Every audio source that the stored setting governs in the loaded scene, with its state.
  std::vector<bool> governedSources() {
    // Controllers with no source assigned are skipped. Comparing the result with a one-element
    // vector therefore checks two things: that exactly one source is governed, and whether it is
    // on.
    std::vector<game::SoundControllerInWholeGame*> all;
    e().findObjectsOfType(all);
    std::vector<bool> out;
    for (auto* c : all)
      if (c->AudioLisner) out.push_back(c->AudioLisner->enabled());
    return out;
  }

  std::filesystem::path dir_;
  std::unique_ptr<app::Session> session_;
};

TEST_F(MenuFlow, PlayChooseALevelWinAndComeBackToTheNextOne) {
  start();
  // Set before the first frame, so the 1.0 expected below can only come from the menu scene
  // putting the time scale back.
  e().setTimeScale(0);  // whatever the last scene left
  frames(1);
  EXPECT_EQ(e().activeSceneIndex(), 0);
  EXPECT_EQ(e().activeSceneName(), "MainMenu");
  EXPECT_EQ(e().time.timeScale(), 1.0f);
  EXPECT_EQ(e().time.targetFrameRate, 60);

  click("PlayButton");
  frames(2);
  ASSERT_EQ(e().activeSceneIndex(), 1);
  EXPECT_TRUE(usable(1));
  for (int l = 2; l <= 8; ++l) EXPECT_FALSE(usable(l)) << l;

  click("Level1");
  EXPECT_NE(e().find("LoadingScreen"), nullptr);
  // The wait behind the loading screen runs on scaled time. Stopped, 120 frames bring it no
  // nearer; at scale 1 the level is still loading after 24 frames (0.4 s) and is there after 34
  // (about 0.57 s), which brackets a wait of half a second.
  e().setTimeScale(0);
  frames(120);
  EXPECT_EQ(e().activeSceneIndex(), 1);
  e().setTimeScale(1);
  frames(24);
  EXPECT_EQ(e().activeSceneIndex(), 1);
  frames(10);
  ASSERT_EQ(e().activeSceneIndex(), 2);
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);

  // Level 2 is stored through Preferences, and the restart below resets that object, so finding
  // level 2 open afterwards shows that the progress reached the data folder.
  Preferences::Instance().Level(2);  // stand-in for the win
  e().loadScene(0);
  frames(2);
  EXPECT_EQ(e().activeSceneIndex(), 0);
  EXPECT_EQ(e().time.timeScale(), 1.0f);

  start();  // restart on the same data folder
  frames(1);
  click("PlayButton");
  frames(2);
  ASSERT_EQ(e().activeSceneIndex(), 1);
  EXPECT_TRUE(usable(1));
  EXPECT_TRUE(usable(2));
  EXPECT_FALSE(usable(3));
}

TEST_F(MenuFlow, ScriptedFirstRunThenRestart) {
  // The order matters: the second script runs on the data folder that the first one left behind.
  for (const char* script : {"menus_first_run.script", "menus_second_run.script"}) {
    SCOPED_TRACE(script);
    auto& s = start(std::string(EXC_TEST_DATA) + "/" + script);
    const int code = s.runHeadless();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(s.failed());
  }
}

// Runs the program headless with a script; returns its trace lines.
std::vector<std::string> runProgram(const std::string& dataDir, const std::string& script) {
  // Standard error is merged into the pipe, so trace lines are caught whichever stream they are
  // written to.
  const std::string cmd = std::string(EXC_BINARY) + " --headless --trace --data-dir " + dataDir + " --script " + script + " 2>&1";
  std::vector<std::string> lines;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return lines;
  char buf[512];
  // fgets returns at most 511 characters at a time, so a longer line would arrive as several
  // entries; only the last piece carries the newline that is stripped here.
  while (std::fgets(buf, sizeof buf, p)) {
    std::string l(buf);
    if (!l.empty() && l.back() == '\n') l.pop_back();
    lines.push_back(l);
  }
  // pclose gives the wait status, not the plain exit code: a normal exit with code 0 reads "exit
  // 0", but code 1 reads "exit 256" on Linux. The callers look for "exit 0" in this last entry.
  lines.push_back("exit " + std::to_string(pclose(p)));
  return lines;
}
// The trace lines of one kind ("scene 2", "active LoadingScreen 1"), with their times.
std::vector<std::pair<double, std::string>> events(const std::vector<std::string>& lines, const std::string& kind) {
  std::vector<std::pair<double, std::string>> out;
  for (auto& l : lines) {
    std::istringstream in(l);
    double t;
    std::string k;
    // Keeps lines of the form "<time> <kind> <rest>". Anything that does not begin with a number,
    // such as the closing "exit 0", fails the first read and is passed over.
    if (in >> t >> k && k == kind) {
      std::string rest;
      std::getline(in, rest);
      // getline leaves the space after the kind in place, so "0.6 scene 2" gives " 2", and
      // substr(1) makes it "2".
      out.push_back({t, rest.substr(1)});
    }
  }
  return out;
}

TEST_F(MenuFlow, TheProgramPlaysTheUnlockedLevelOnlyAndRemembersProgress) {
  const std::string script = std::string(EXC_TEST_DATA) + "/menus_binary.script";
  auto first = runProgram(dir_.string(), script);
  ASSERT_EQ(first.back(), "exit 0");
  auto scenes = events(first, "scene");
  // Three scenes in order: the one at start-up, level select (1) and gameplay (2). The time of the
  // third tells which press started the level.
  ASSERT_EQ(scenes.size(), 3u);
  EXPECT_EQ(scenes[1].second, "1");
  EXPECT_EQ(scenes[2].second, "2");
  EXPECT_GE(scenes[2].first, 0.6 + 0.5 - 1e-6);  // the Level2 press did nothing; Level1 waited
  EXPECT_LE(scenes[2].first, 0.6 + 0.5 + 0.05);

  {  // stand-in for winning level 1
    // Writes the setting from this process between the two runs. The flush puts it on disk before
    // the second program starts and reads the same folder.
    eng::Settings s;
    s.open(dir_.string(), nullptr);
    s.set("level", 2);
    s.flush();
  }
  auto second = runProgram(dir_.string(), script);
  ASSERT_EQ(second.back(), "exit 0");
  scenes = events(second, "scene");
  ASSERT_EQ(scenes.size(), 3u);
  // The script is the same, but the level now starts from the earlier press: 0.4 + 0.5 gives 0.9
  // s, and the limit of 0.95 s lies below the 1.1 s that the first run needed.
  EXPECT_LE(scenes[2].first, 0.4 + 0.5 + 0.05);  // level 2 is open now
}

TEST_F(MenuFlow, BackKeyFromTheSelectionSceneWhateverIsShowing) {
  // Each entry names the button pressed before Escape; the empty one leaves level select as it
  // opened. With "Level1" the loading wait is already running, and Escape has to win over it.
  for (const char* panel : {"", "VehicleButton", "Level1"}) {
    SCOPED_TRACE(panel);
    start();
    frames(1);
    click("PlayButton");
    frames(2);
    if (*panel) click(panel);
    frames(1);
    e().input.setKey(eng::Key::Escape, true);
    frames(2);
    EXPECT_EQ(e().activeSceneIndex(), 0);
  }
}

TEST_F(MenuFlow, CarouselPlayLoadsGameplayInTheBackground) {
  start();
  frames(1);
  click("PlayButton");
  frames(2);
  click("VehicleButton");
  frames(1);
  click("NextButton");
  EXPECT_EQ(GameManager::Instance().selectedBicycle, 1);
  EXPECT_NE(e().find("ExcavatorOrange"), nullptr);
  EXPECT_EQ(e().find("Excavator"), nullptr);
  click("SelectButton");
  EXPECT_NE(e().find("LoadingScreen"), nullptr);
  auto* bar = e().find("FillBar")->getComponent<eng::Slider>();
  // This route does not sit through the half-second wait of the level list: the scene is still 1
  // after 3 frames and is 2 after 13, about 0.22 s. The bar belongs to the selection scene, so it
  // is read before the remaining frames replace that scene.
  frames(3);
  EXPECT_EQ(e().activeSceneIndex(), 1);
  EXPECT_GT(bar->value(), 0.0f);
  frames(10);
  EXPECT_EQ(e().activeSceneIndex(), 2);
}

// Every carousel choice is an excavator the game plays: the one chosen is the one driven.
TEST_F(MenuFlow, TheChosenExcavatorIsTheOneInTheLevel) {
  // In the order of selectedBicycle, so the index of a name here is the value stored for that
  // machine.
  const char* shown[] = {"Excavator", "ExcavatorOrange", "ExcavatorGreen", "ExcavatorBlue"};
  std::vector<eng::Color> paints;
  for (int pick = 0; pick < 4; ++pick) {
    SCOPED_TRACE(pick);
    start();
    frames(1);
    click("PlayButton");
    frames(2);
    click("VehicleButton");
    frames(1);
    // The carousel opens on the last choice, stored by the run before.
    const int from = GameManager::Instance().selectedBicycle;
    // Number of presses forward from the stored choice to the wanted one. From 0 to pick 1 it is
    // (1 - 0 + 4) % 4 = 1. Adding 4 keeps the dividend positive, since % in C++ keeps the sign:
    // going from 3 to 0 gives 1 and not -3.
    for (int i = 0; i < (pick - from + 4) % 4; ++i) click("NextButton");
    eng::GameObject* model = e().find(shown[pick]);
    ASSERT_NE(model, nullptr);
    // The carousel's paint, read off the model on the turntable.
    eng::GameObject* deck = model->findChild("Model/Chassis/ArmMount/ToolBase/BaseFrame/Deck");
    ASSERT_NE(deck, nullptr);
    // Copied by value, because the turntable model goes away with the selection scene and the
    // colour is compared after gameplay has loaded.
    const eng::Color paint = deck->getComponent<eng::MeshRenderer>()->material.color;
    click("SelectButton");
    frames(14);
    ASSERT_EQ(e().activeSceneIndex(), 2);
    eng::GameObject* crane = e().find("Crane");
    ASSERT_NE(crane, nullptr);
    auto* house = crane->findChild("Chassis/ArmMount/ToolBase/BaseFrame/Deck")->getComponent<eng::MeshRenderer>();
    EXPECT_EQ(house->material.color, paint);
    // Holds the paints of the earlier picks, so a livery that repeats one of them fails even if
    // carousel and level agree.
    for (const eng::Color& c : paints) EXPECT_NE(c, paint) << "each choice has its own paint";
    paints.push_back(paint);
  }
}

// The livery chosen is the one driven, whichever way the player goes on: BACK (which
// reloads the selection scene) and then a level from the list, or a restart; the carousel
// opens on it again.
TEST_F(MenuFlow, TheChosenLiveryOutlivesBackAndARestart) {
  // A missing part records a failure and yields a default colour, so the test carries on without
  // dereferencing null.
  auto houseColour = [](eng::GameObject* root, const char* path) {
    eng::GameObject* part = root ? root->findChild(path) : nullptr;
    EXPECT_NE(part, nullptr) << path;
    return part ? part->getComponent<eng::MeshRenderer>()->material.color : eng::Color{};
  };
  auto playLevelOne = [this] {
    click("Level1");
    // Steps until gameplay shows, giving up after 120 frames (2 s), well past the half-second
    // wait. The two extra frames let the level set itself up before the machine is inspected.
    for (int i = 0; i < 120 && e().activeSceneIndex() != 2; ++i) frames(1);
    frames(2);
    ASSERT_EQ(e().activeSceneIndex(), 2);
  };
  const char* kDeck = "Chassis/ArmMount/ToolBase/BaseFrame/Deck";
  start();
  frames(1);
  click("PlayButton");
  frames(2);
  click("VehicleButton");
  frames(1);
  const eng::Color yellow = houseColour(e().find("Excavator"), "Model/Chassis/ArmMount/ToolBase/BaseFrame/Deck");
  // Two steps on from the first machine, and SELECT is never pressed in this test: showing a
  // machine in the carousel is enough to choose it.
  click("NextButton");
  click("NextButton");
  const eng::Color green = houseColour(e().find("ExcavatorGreen"), "Model/Chassis/ArmMount/ToolBase/BaseFrame/Deck");
  ASSERT_NE(green, yellow);
  click("CarouselBackButton");
  // BACK reloads the selection scene, whose index is 1 both before and after, so the index cannot
  // tell when the reload is done. The carousel's own button disappearing can.
  for (int i = 0; i < 30 && e().find("CarouselBackButton"); ++i) frames(1);
  frames(2);
  ASSERT_EQ(e().activeSceneIndex(), 1);
  EXPECT_EQ(GameManager::Instance().selectedBicycle, 2);
  playLevelOne();
  EXPECT_EQ(houseColour(e().find("Crane"), kDeck), green) << "after BACK";

  start();  // a restart: the choice comes from the stored settings
  frames(1);
  click("PlayButton");
  frames(2);
  click("VehicleButton");
  frames(1);
  EXPECT_NE(e().find("ExcavatorGreen"), nullptr) << "the carousel opens on the choice";
  EXPECT_EQ(e().find("Excavator"), nullptr);
  // Another restart, this time going straight to the level list: the stored choice must reach the
  // level even when the carousel is not opened in that run.
  start();
  frames(1);
  click("PlayButton");
  frames(2);
  playLevelOne();
  EXPECT_EQ(houseColour(e().find("Crane"), kDeck), green) << "after a restart";
}

TEST_F(MenuFlow, SoundOffReachesEveryMenuScene) {
  start();
  frames(1);
  EXPECT_EQ(governedSources(), std::vector<bool>{true});
  click("SoundButton");
  frames(1);
  // The switch works as a toggle: sound is on at this point, so one press turns it off.
  click("SoundOnButton");
  click("SoundDoneButton");
  frames(1);
  EXPECT_EQ(governedSources(), std::vector<bool>{false});

  start();  // stored across a restart
  frames(1);
  EXPECT_EQ(governedSources(), std::vector<bool>{false});
  EXPECT_EQ(e().find("SoundOnButton"), nullptr);  // inside the hidden dialog
  // Goes through both menu scenes and back again, because each load builds new sources that have
  // to pick up the stored setting.
  for (int scene : {1, 0, 1}) {
    e().loadScene(scene);
    frames(1);
    EXPECT_EQ(governedSources(), std::vector<bool>{false}) << "scene " << scene;
  }
}

TEST_F(MenuFlow, TheMenuKeepsOneConsentManagerAcrossReturns) {
  start();
  // Returns to the menu scene twice, and each return could leave another manager behind; exactly
  // one may remain.
  for (int scene : {1, 0, 1, 0}) {
    e().loadScene(scene);
    frames(1);
  }
  frames(1);  // a duplicate goes at the end of the frame after it was created
  std::vector<game::AdsManager*> all;
  e().findObjectsOfType(all);
  EXPECT_EQ(all.size(), 1u);
}

// A finger on the middle of each button reaches that button: nothing authored covers it.
TEST_F(MenuFlow, EveryMenuButtonTakesAPressAtItsCentre) {
  auto reachable = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) {
      eng::GameObject* o = e().find(n);
      ASSERT_NE(o, nullptr) << n;
      // hit() must give the button itself at its centre point, so a panel or label lying over it
      // and taking the press fails here.
      EXPECT_EQ(e().ui->hit(e().ui->screenRect(*o).center()), o) << n;
    }
  };
  start();
  frames(1);
  reachable({"PlayButton", "QuitButton", "SoundButton", "MoreGamesButton", "RateButton", "PrivacyButton",
             "TwitterButton", "GooglePlusButton"});
  click("SoundButton");
  frames(1);
  reachable({"SoundOnButton", "SoundDoneButton"});
  // The reverse check: while the sound window is open, the main menu's PLAY must not be reachable
  // through it.
  EXPECT_NE(e().ui->hit(e().ui->screenRect(*e().find("PlayButton")).center()), e().find("PlayButton"));
  click("SoundDoneButton");
  click("PlayButton");
  frames(2);
  reachable({"LevelBackButton", "Level1", "Level8", "VehicleButton"});
  click("VehicleButton");
  frames(1);
  reachable({"CarouselBackButton", "PrevButton", "NextButton", "SelectButton"});
}

TEST_F(MenuFlow, MenuScenesMeetTheContract) {
  start();
  for (int scene : {0, 1}) {
    auto errors = eng::checkScene(e(), e().buildScenes[static_cast<size_t>(scene)].file, scene);
    // Each contract error becomes its own failure, so a single run lists them all for both scenes.
    for (auto& err : errors) ADD_FAILURE() << err.text();
  }
}

}  // namespace

namespace {

// Menus by keyboard: the first key shows the choice, arrows or Tab move it, Enter or
// Space presses it, Escape backs out of the sound window. Each case starts at the menu.
TEST_F(MenuFlow, MenusAreWorkedWithKeys) {
  using K = eng::Key;
  // One row: the keys pressed from a fresh start at the menu, then the scene, the focused object
  // and the visible object expected afterwards.
  struct Case {
    const char* what;
    std::vector<K> keys;
    int scene;
    const char* focus;  // "" for none
    const char* shown;  // an object that must be showing, or ""
  };
  // The first Down only reveals the choice on PLAY, and Enter presses it. Longer sequences are
  // built from this one; then() takes its list by value, so the shared prefix stays unchanged.
  const std::vector<K> toLevels = {K::Down, K::Enter};
  auto then = [](std::vector<K> a, std::initializer_list<K> b) {
    a.insert(a.end(), b);
    return a;
  };
  // In level select, the first Down shows the choice on level 1, the second moves it to
  // VehicleButton past the locked levels, and Enter opens the carousel.
  const std::vector<K> toCarousel = then(toLevels, {K::Down, K::Down, K::Enter});
  const Case cases[] = {
      {"the first key shows the choice on PLAY", {K::Down}, 0, "PlayButton", ""},
      {"down to QUIT", {K::Down, K::Down}, 0, "QuitButton", ""},
      {"down again to the middle of the links", {K::Down, K::Down, K::Down}, 0, "PrivacyButton", ""},
      {"along the links", {K::Down, K::Down, K::Down, K::Left}, 0, "RateButton", ""},
      {"Tab in reading order", {K::Tab, K::Tab}, 0, "QuitButton", ""},
      // The choice stays where it was, under the window, until the next key.
      {"up to SETTINGS and Enter opens its window", {K::Down, K::Up, K::Enter}, 0, "SettingsButton", "OptionsDialog"},
      {"up to SOUND and Enter opens its window", {K::Down, K::Up, K::Right, K::Enter}, 0, "SoundButton", "SoundDialog"},
      {"the sound window's switch chosen first", {K::Down, K::Up, K::Right, K::Enter, K::Down}, 0, "SoundOnButton", "SoundDialog"},
      {"Escape closes the sound window", {K::Down, K::Up, K::Right, K::Enter, K::Escape}, 0, "SoundButton", ""},
      {"Enter on PLAY", toLevels, 1, "", "LevelPanel"},
      {"Space on PLAY", {K::Down, K::Space}, 1, "", "LevelPanel"},
      {"level select starts on level 1", then(toLevels, {K::Down}), 1, "Level1", ""},
      {"locked levels are passed over", then(toLevels, {K::Down, K::Right}), 1, "VehicleButton", ""},
      {"Enter on level 1 starts it", then(toLevels, {K::Down, K::Enter}), 1, "Level1", "LoadingScreen"},
      {"the carousel starts on PLAY", then(toCarousel, {K::Right}), 1, "SelectButton", "VehiclePanel"},
      {"the carousel's next arrow", then(toCarousel, {K::Right, K::Right}), 1, "NextButton", ""},
      {"Enter on the next arrow shows the next machine", then(toCarousel, {K::Right, K::Right, K::Enter}), 1, "NextButton",
       "ExcavatorOrange"},
      {"Escape in the carousel goes back to the menu", then(toCarousel, {K::Escape}), 0, "", "PlayButton"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    frames(1);
    for (K k : c.keys) {
      // A frame down and a frame up for each key, so that a repeated key such as Down, Down counts
      // as two presses and not one long hold. The expectations below are thus read two frames
      // after the last key went down, while level 1 is still behind its loading screen.
      e().input.setKey(k, true);
      frames(1);
      e().input.setKey(k, false);
      frames(1);
    }
    EXPECT_EQ(e().activeSceneIndex(), c.scene);
    eng::GameObject* f = e().ui->focused();
    // No focus is compared as an empty name, which is what the rows that have just changed scene
    // expect: the new scene shows no choice until a key is pressed.
    EXPECT_EQ(f ? f->name() : "", c.focus);
    if (*c.shown) {
      EXPECT_NE(e().find(c.shown), nullptr) << c.shown;
    }
  }
}

}  // namespace
