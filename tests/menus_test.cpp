// Menu components, each on a small hand-built world.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/headless.h"
#include "game/core/GameManager.h"
#include "game/core/Preferences.h"
#include "game/menus/LevelSelect.h"
#include "game/menus/MainMenu.h"
#include "game/menus/ScreenSwitch.h"
#include "game/menus/SelectionScreenBackHandler.h"
#include "game/menus/SoundControllerInWholeGame.h"
#include "game/menus/SoundSettings.h"
#include "game/menus/bicycleSeelction.h"
#include "game/menus/loading.h"
#include "game/menus/rotateBicycle.h"
#include "platform/engine.h"
#include "platform/render_model.h"
#include "platform/ui.h"

namespace {

using game::GameManager;
using game::Preferences;

// Keeps the build index of each scene the engine reports, in order, so a test can check which
// scenes loaded and how often. The index is the position in buildScenes: 0 MainMenu, 1 Selection,
// 2 Gameplay.
struct SceneLog : eng::TraceHook {
  std::vector<int> scenes;
  void scene(int index) override { scenes.push_back(index); }
};

// An engine on three empty scenes named like the build's, a world built by hand in scene 1.
class MenuWorld : public testing::Test {
 protected:
  void SetUp() override {
    // The game manager is shared through Instance(), so flags or a chosen level left by one test
    // would otherwise reach the next. Both resets come before the engine exists and are repeated
    // in TearDown.
    GameManager::resetForTests();
    Preferences::resetForTests();
    // The process id keeps test processes running side by side out of each other's scene files.
    dir_ = std::filesystem::temp_directory_path() / ("menus_world_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    engine_ = std::make_unique<eng::Engine>(services);
    engine_->log.quiet = true;
    const char* names[] = {"MainMenu", "Selection", "Gameplay"};
    for (int i = 0; i < 3; ++i) {
      const std::string file = (dir_ / (std::string(names[i]) + ".json")).string();
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before the engine reads it. For i = 0 the pieces join to {"objects": [{"name": "Root0"}]}.
      std::ofstream(file) << R"({"objects": [{"name": "Root)" << i << R"("}]})";
      // The order of these pushes fixes the indices that the tests expect in sceneLog.scenes.
      engine_->buildScenes.push_back({names[i], file});
    }
    // In-memory settings start each test without stored progress, which is what the fresh install
    // cases rely on.
    engine_->settings.openInMemory();
    engine_->trace = &sceneLog;
    engine_->loadSceneNow(1);
    // The hook was attached before scene 1 was loaded, so the log is emptied here and a test sees
    // just the loads it causes itself.
    sceneLog.scenes.clear();
  }
  void TearDown() override {
    Preferences::resetForTests();
    GameManager::resetForTests();
    // The engine goes before the directory holding its scene files is removed, and while the
    // services and the trace hook it was given are still alive.
    engine_.reset();
    std::filesystem::remove_all(dir_);
  }

  eng::Engine& e() { return *engine_; }
  // Runs n engine frames of dt seconds each. At the default step 30 frames make half a second, the
  // figure the timing tests below count with.
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) e().frame(dt);
  }
  eng::GameObject& object(const char* name, eng::GameObject* parent = nullptr) { return e().createObject(name, parent); }
  template <class T>
  T& add(eng::GameObject& o) {
    return *o.addComponent<T>();
  }

  dev::HeadlessServices services;
  SceneLog sceneLog;

 private:
  // Declared after services and sceneLog, so even without the reset in TearDown it would be
  // destroyed before the objects it points to.
  std::unique_ptr<eng::Engine> engine_;
  std::filesystem::path dir_;
};

// ---- main menu ----------------------------------------------------------------------------

TEST_F(MenuWorld, MainMenuStartRestoresNormalSpeedAndSetsTheFrameTarget) {
  e().setTimeScale(0);  // as a frozen result dialog leaves it
  auto& menu = add<game::MainMenu>(object("MainMenu"));
  (void)menu;
  // One frame is enough for the component to start, which is when it puts the time scale back.
  frames(1);
  EXPECT_EQ(e().time.timeScale(), 1.0f);
  EXPECT_EQ(e().time.targetFrameRate, 60);
}

// Presses each link button and compares the one address opened. The button names don't tell which
// field is used: FacebookBtn opens privacyUrl and gmailBtn opens gplusUrl.
TEST_F(MenuWorld, MainMenuLinksOpenTheirConfiguredAddress) {
  auto& m = add<game::MainMenu>(object("MainMenu"));
  m.moreGamesUrl = "more";
  m.ratePrefix = "store?id=";
  m.privacyUrl = "privacy";
  m.twitterUrl = "twitter";
  m.gplusUrl = "gplus";
  struct Case {
    // A pointer to member lets one loop press different buttons on the same menu.
    void (game::MainMenu::*cmd)();
    std::string identifier, url;
  } cases[] = {
      {&game::MainMenu::MoreFunBtn, "", "more"},
      {&game::MainMenu::RateUsBtn, "", "store?id="},  // no identifier: the bare prefix
      {&game::MainMenu::RateUsBtn, "com.example.game", "store?id=com.example.game"},
      {&game::MainMenu::FacebookBtn, "", "privacy"},
      {&game::MainMenu::TwitterBtn, "", "twitter"},
      {&game::MainMenu::gmailBtn, "", "gplus"},
  };
  for (auto& c : cases) {
    // Emptied for each case, so the size check below counts this press alone.
    services.urls.clear();
    // Set in each case, also back to empty, so the identifier of the third case doesn't linger for
    // those after it.
    m.game_identifier = c.identifier;
    (m.*c.cmd)();
    // An assert rather than an expect, because the next line reads element 0.
    ASSERT_EQ(services.urls.size(), 1u) << c.url;
    EXPECT_EQ(services.urls[0], c.url);
  }
}

// No address is set on this menu, so a press has to open nothing and log exactly one error.
TEST_F(MenuWorld, MainMenuSkipsAnUnconfiguredLink) {
  auto& m = add<game::MainMenu>(object("MainMenu"));
  int errors = 0;
  e().log.quiet = true;
  // The comparison adds 1 for an error line and 0 for any other kind, so ordinary log lines don't
  // disturb the count.
  e().log.addListener([&](eng::LogKind k, std::string_view) { errors += k == eng::LogKind::Error; });
  m.TwitterBtn();
  EXPECT_TRUE(services.urls.empty());
  EXPECT_EQ(errors, 1);
}

TEST_F(MenuWorld, MainMenuPlayLoadsSelectionAndExitQuits) {
  auto& m = add<game::MainMenu>(object("MainMenu"));
  m.PlayBtn();
  EXPECT_TRUE(sceneLog.scenes.empty());  // plain load: at the end of the frame
  frames(1);
  EXPECT_EQ(sceneLog.scenes, std::vector<int>{1});
  // The load in the frame above replaced the world the first menu lived in, so m must not be used
  // any more and a second menu is made.
  auto& m2 = add<game::MainMenu>(object("MainMenu"));
  m2.Exit();
  EXPECT_TRUE(e().quitRequested());
}

// ---- back key -------------------------------------------------------------------------------

TEST_F(MenuWorld, BackKeyLoadsTheMainMenuOncePerPressWithItsLogLines) {
  auto& o = object("BackHandler");
  add<game::SelectionScreenBackHandler>(o);
  e().markPersistent(o);  // survives its own load, so a held key could repeat it
  std::vector<std::string> lines;
  e().log.quiet = true;
  e().log.addListener([&](eng::LogKind, std::string_view l) { lines.emplace_back(l); });
  // Lets the component start with the key up, so the press that follows is a change from up to
  // down.
  frames(2);
  e().input.setKey(eng::Key::Escape, true);
  frames(10);  // held
  EXPECT_EQ(sceneLog.scenes, std::vector<int>{0});
  EXPECT_EQ(lines, (std::vector<std::string>{"selectionscene Back1 ", "selectionscene Back 2"}));
  e().input.setKey(eng::Key::Escape, false);
  // A frame with the key up has to pass, or the engine would see the second press as the same long
  // hold.
  frames(1);
  e().input.setKey(eng::Key::Escape, true);
  frames(1);
  EXPECT_EQ(sceneLog.scenes, (std::vector<int>{0, 0}));
}

TEST_F(MenuWorld, BackKeyLoadsTheAuthoredSceneName) {
  // The scene is given by name and logged by index: Gameplay was pushed third, so 2 is expected.
  add<game::SelectionScreenBackHandler>(object("BackHandler")).MainMenuSceneName = "Gameplay";
  frames(1);
  e().input.setKey(eng::Key::Escape, true);
  frames(1);
  EXPECT_EQ(sceneLog.scenes, std::vector<int>{2});
}

// ---- level select ---------------------------------------------------------------------------

class LevelSelectWorld : public MenuWorld {
 protected:
  // Builds the screen with its references filled in before the first frame, because the lock pass
  // and the resets happen when the component starts. Tests that change a button or add children do
  // so between this call and frames(1).
  game::LevelSelect& build(int buttons, bool locked) {
    auto& ls = add<game::LevelSelect>(object("LevelSelect"));
    ls.Locked = locked;
    auto& screen = object("Load_Screen");
    // Hidden at first, so a test that finds it active knows the screen itself showed it.
    screen.setActive(false);
    ls.Load_Screen = screen.ref();
    bar = &add<eng::Slider>(object("FillBar"));
    // Any value but zero would do: it makes the reset at start visible.
    bar->setValue(0.7f);
    ls.FillBar = bar;
    for (int i = 0; i < buttons; ++i) ls.LevelButtons.emplace_back(&add<eng::Button>(object("Level")));
    return ls;
  }
  std::vector<bool> interactable(const game::LevelSelect& ls) {
    std::vector<bool> v;
    for (auto& b : ls.LevelButtons) v.push_back(b->interactable);
    return v;
  }
  eng::Slider* bar = nullptr;
};

// The stored level is the number of open buttons when Locked is set. With four buttons, 3 opens
// the first three, 9 opens all four without running past the end, and no stored level still opens
// the first. Without Locked the stored level has no effect.
TEST_F(LevelSelectWorld, LockPassFollowsTheStoredLevel) {
  struct Case {
    bool locked;
    int stored;  // 0: a fresh install
    std::vector<bool> expected;
  } cases[] = {
      {false, 0, {true, true, true, true}},
      {false, 2, {true, true, true, true}},
      {true, 0, {true, false, false, false}},
      {true, 3, {true, true, true, false}},
      {true, 4, {true, true, true, true}},
      {true, 9, {true, true, true, true}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "locked " << c.locked << ", stored " << c.stored);
    Preferences::resetForTests();
    e().settings.deleteAll();
    // The key is left out for 0, so that case covers a missing setting and not a stored zero.
    if (c.stored) e().settings.set("level", c.stored);
    auto& ls = build(4, c.locked);
    frames(1);
    EXPECT_EQ(interactable(ls), c.expected);
    e().destroy(ls.gameObject());
  }
}

// Two Settings objects share one directory. The second stores level 4 and flushes, the first
// reloads, and the screen already running must open its buttons without being rebuilt.
TEST_F(LevelSelectWorld, LevelsAnotherCopyUnlocksOpenOnTheScreenShown) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / ("exc-ls-" + std::to_string(::getpid()));
  // Clears anything an earlier run with the same process id left behind, which would otherwise
  // count as stored progress.
  std::filesystem::remove_all(data);
  e().settings.setProgress(game::progressKeys());
  e().settings.open(data.string(), nullptr);
  Preferences::resetForTests();
  auto& ls = build(4, true);
  ls.LevelButtons[2]->interactable = false;  // authored locked: stays so
  frames(1);
  EXPECT_EQ(interactable(ls), (std::vector<bool>{true, false, false, false}));
  eng::Settings other;  // a second tab wins levels 1 and 2
  other.setProgress(game::progressKeys());
  other.open(data.string(), nullptr);
  other.set("level", 4);
  ASSERT_TRUE(other.flush());
  ASSERT_TRUE(e().settings.reload());
  // Level 4 opens all four buttons, except that the third was authored locked and so stays shut:
  // true, true, false, true.
  frames(1);
  EXPECT_EQ(interactable(ls), (std::vector<bool>{true, true, false, true}));
  // The engine's settings leave the directory before it is deleted.
  e().settings.openInMemory();
  std::filesystem::remove_all(data);
}

// The pass may lock a button but not open one. Level 3 covers the first three, yet the second was
// locked by hand and stays so, while the fourth is locked by progress.
TEST_F(LevelSelectWorld, LockPassNeverUnlocksAnAuthoredLockedButton) {
  e().settings.set("level", 3);
  auto& ls = build(4, true);
  ls.LevelButtons[1]->interactable = false;
  frames(1);
  EXPECT_EQ(interactable(ls), (std::vector<bool>{true, false, true, false}));
}

TEST_F(LevelSelectWorld, ButtonsShowTheBestStarsAndLocks) {
  e().settings.set("level", 2);
  // The setting keys count levels from 1 while LevelButtons counts from 0, so stars1 belongs to
  // button 0.
  e().settings.set("stars1", 2);
  e().settings.set("stars2", 3);
  e().settings.set("stars3", 3);  // stored for a level that is locked again: the lock wins
  // Milliseconds: 65400 is 65.4 seconds, shown as 1:06, so the part second is rounded up. Rounding
  // to the nearest second would give 1:05.
  e().settings.set("time1", 65400);
  // Level 3 is locked at stored level 2, so this time must stay hidden. Level 2 is open but has no
  // time, so its label is hidden as well.
  e().settings.set("time3", 20000);
  auto& ls = build(3, true);
  // The screen finds these children by name, so they have to carry exactly these names and exist
  // before the first frame.
  for (auto& b : ls.LevelButtons) {
    eng::GameObject& o = b->gameObject();
    object("Label", &o);
    add<eng::Text>(object("Best", &o));
    object("Lock", &o).setActive(false);
    eng::GameObject& stars = object("Stars", &o);
    for (int k = 0; k < 3; ++k) add<eng::Image>(object("Star", &stars));
  }
  frames(1);
  // Stars expected per button. The third is 0 although 3 are stored, because that level is locked.
  const int lit[] = {2, 3, 0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    eng::GameObject& o = ls.LevelButtons[static_cast<size_t>(i)]->gameObject();
    const bool locked = i == 2;
    EXPECT_EQ(o.findChild("Lock")->activeSelf(), locked);
    EXPECT_EQ(o.findChild("Label")->activeSelf(), !locked);
    eng::GameObject* stars = o.findChild("Stars");
    EXPECT_EQ(stars->activeSelf(), !locked);
    int on = 0;
    // A star counts as lit when its image has the screen's StarOn colour, so unlit stars stay in
    // place with another colour.
    for (size_t k = 0; k < stars->childCount(); ++k) on += stars->child(k)->getComponent<eng::Image>()->color == ls.StarOn;
    EXPECT_EQ(on, locked ? 0 : lit[i]);
    // The fastest win, where there is one to show.
    eng::GameObject* best = o.findChild("Best");
    EXPECT_EQ(best->activeSelf(), i == 0);
    if (i == 0) {
      EXPECT_EQ(best->getComponent<eng::Text>()->text(), "best 1:06");
    }
  }
}

TEST_F(LevelSelectWorld, StartZeroesTheBarAndClearsThePlayFlags) {
  auto& gm = GameManager::Instance();
  // All four are raised so that a cleared flag is the work of the screen's start. Three must fall
  // and SecondPart must survive.
  gm.donewithDroping = gm.isEnableExacavatorControls = gm.isnotInRange = gm.SecondPart = true;
  build(1, true);
  frames(1);
  EXPECT_EQ(bar->value(), 0.0f);
  EXPECT_FALSE(gm.donewithDroping);
  EXPECT_FALSE(gm.isEnableExacavatorControls);
  EXPECT_FALSE(gm.isnotInRange);
  EXPECT_TRUE(gm.SecondPart);  // not one of the screen's flags
}

TEST_F(LevelSelectWorld, PlayLevelLoadsGameplayAfterHalfASecondOfGameTime) {
  auto& ls = build(8, true);
  frames(1);
  ls.PlayLevel(5);  // not checked against progress: locking is the buttons' business
  auto& gm = GameManager::Instance();
  EXPECT_EQ(gm.CurrentLevel, 5);
  EXPECT_EQ(gm.SessionStatus, 1);
  EXPECT_TRUE(ls.Load_Screen->activeSelf());
  // The wait runs on scaled time, so 300 frames, five real seconds, must not bring the load any
  // closer.
  e().setTimeScale(0);
  frames(300);  // frozen game time holds the load back
  EXPECT_TRUE(sceneLog.scenes.empty());
  e().setTimeScale(1);
  frames(24);  // 0.4 s
  EXPECT_TRUE(sceneLog.scenes.empty());
  EXPECT_EQ(bar->value(), 0.0f);
  // Together with the 24 frames above this makes 32 frames, or 0.533 seconds, just past the half
  // second.
  frames(8);
  EXPECT_EQ(sceneLog.scenes, std::vector<int>{2});
}

TEST_F(LevelSelectWorld, APressDuringTheWaitChoosesTheLevelPlayed) {
  auto& ls = build(8, false);
  frames(1);
  ls.PlayLevel(2);
  frames(10);
  ls.PlayLevel(6);
  // Fifty frames after the first press, about 0.83 seconds, the load is due. The first entry alone
  // is checked, so the test leaves open whether the second press queues a load of its own.
  frames(40);
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 6);
  EXPECT_EQ(sceneLog.scenes.front(), 2);
}

// Neither button goes through the half-second wait: quitting is requested within the call, and
// going back needs a single frame and leaves the loading screen hidden.
TEST_F(LevelSelectWorld, BackAndQuitActAtOnce) {
  auto& ls = build(1, true);
  frames(1);
  ls.GameQuit();
  EXPECT_TRUE(e().quitRequested());
  ls.BackBtn();
  EXPECT_FALSE(ls.Load_Screen->activeSelf());
  frames(1);
  EXPECT_EQ(sceneLog.scenes, std::vector<int>{0});
}

// ---- vehicle carousel ---------------------------------------------------------------------

class CarouselWorld : public MenuWorld {
 protected:
  // Shows the model at index count and hides the others, as an authored scene would. Calling it
  // with 0 models gives an empty carousel.
  game::bicycleSeelction& build(int models, int count = 0) {
    auto& c = add<game::bicycleSeelction>(object("VehicleSelect"));
    for (int i = 0; i < models; ++i) {
      auto& m = object(("Model" + std::to_string(i)).c_str());
      m.setActive(i == count);
      c.bicycles.push_back(m.ref());
    }
    c.count = count;
    auto& screen = object("Load_Screen");
    screen.setActive(false);
    c.Load_Screen = screen.ref();
    bar = &add<eng::Slider>(object("FillBar"));
    c.FillBar = bar;
    return c;
  }
  // Returns the index of the visible model, or -2 when none or several are visible. As -2 is no
  // valid index, comparing the result with count also proves that exactly one model shows.
  int shown(const game::bicycleSeelction& c) {
    int which = -1, n = 0;
    for (size_t i = 0; i < c.bicycles.size(); ++i)
      if (c.bicycles[i]->activeSelf()) which = static_cast<int>(i), ++n;
    return n == 1 ? which : -2;
  }
  eng::Slider* bar = nullptr;
};

// With three models, prev from 0 gives 2 and next from 2 gives 0; a single model wraps onto
// itself. The count, the game manager's choice and the visible model must agree after each step.
TEST_F(CarouselWorld, StepsWrapAroundBothWays) {
  struct Case {
    int models, start;
    std::vector<const char*> steps;
    std::vector<int> expected;  // count after each step
  } cases[] = {
      {3, 0, {"prev", "prev", "prev", "prev"}, {2, 1, 0, 2}},
      {3, 0, {"next", "next", "next", "next"}, {1, 2, 0, 1}},
      {3, 2, {"next", "prev", "prev"}, {0, 2, 1}},
      {1, 0, {"prev", "next", "prev"}, {0, 0, 0}},
      {3, 1, {"Next", "", "left"}, {1, 1, 1}},  // exact words only: the model is shown again
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.models << " models from " << c.start);
    e().settings.deleteAll();  // the last case's stored choice would open this one
    auto& car = build(c.models, c.start);
    frames(1);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      car.bicycleNavigation(c.steps[i]);
      EXPECT_EQ(car.count, c.expected[i]) << "step " << i << " \"" << c.steps[i] << "\"";
      EXPECT_EQ(GameManager::Instance().selectedBicycle, c.expected[i]);
      EXPECT_EQ(shown(car), c.expected[i]);
    }
    e().destroy(car.gameObject());
    frames(1);
  }
}

// The carousel opens on the stored choice and records it; with none stored, or one it has
// no model for, the authored model is the choice.
TEST_F(CarouselWorld, StartShowsAndRecordsTheStoredChoice) {
  struct Case {
    const char* name;
    int stored;  // -100: no stored choice
    int authored, expected;
  } cases[] = {
      {"fresh install", -100, 2, 2}, {"stored", 1, 2, 1}, {"stored first", 0, 2, 0},
      {"past the last model", 3, 2, 2}, {"negative", -1, 1, 1}, {"authored out of range", -100, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e().settings.deleteAll();
    // With -100 the key stays absent, which differs from the stored -1 of the negative case.
    if (c.stored != -100) e().settings.set(game::kLiveryKey, c.stored);
    // No case expects 4, so a match below proves that the start wrote the choice.
    GameManager::Instance().selectedBicycle = 4;
    auto& car = build(3, c.authored < 3 ? c.authored : 0);
    // Set after build but before the first frame, so the start sees it. With 7 authored and three
    // models there is nothing to show at that index, and the carousel falls back to 0.
    car.count = c.authored;
    bar->setValue(0.5f);
    frames(1);
    EXPECT_EQ(GameManager::Instance().selectedBicycle, c.expected);
    EXPECT_EQ(car.count, c.expected);
    EXPECT_EQ(shown(car), c.expected);
    EXPECT_EQ(bar->value(), 0.0f);
    e().destroy(car.gameObject());
    frames(1);
  }
}

TEST_F(CarouselWorld, EveryStepStoresTheChoice) {
  auto& car = build(3, 0);
  frames(1);
  std::vector<std::string> lines;
  // Attached after the first frame, so lines logged during the start are not collected.
  e().log.addListener([&](eng::LogKind, std::string_view l) { lines.emplace_back(l); });
  car.bicycleNavigation("prev");
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(e().settings.get(game::kLiveryKey, -1), 2);
  car.bicycleNavigation("next");
  EXPECT_EQ(e().settings.get(game::kLiveryKey, -1), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"selected bicycle2", "selected bicycle0"}));
}

TEST_F(CarouselWorld, AnEmptyOrOutOfRangeCarouselStaysInBounds) {
  auto& empty = build(0);
  frames(1);
  // With no models there is no index to wrap to, so both steps must leave count at 0.
  empty.bicycleNavigation("prev");
  empty.bicycleNavigation("next");
  EXPECT_EQ(empty.count, 0);
  auto& odd = build(3, 0);
  // No frame runs after this, so the start can't correct the index and the step itself has to. The
  // test doesn't fix which model results, just that count names the one visible model.
  odd.count = 7;
  odd.bicycleNavigation("prev");
  EXPECT_EQ(shown(odd), odd.count);
}

// The bar copies the load's progress below 0.4 and jumps to full from 0.4 on. The loop samples
// both values per frame until the scene switches.
TEST_F(CarouselWorld, SelectLoadsGameplayInTheBackgroundWithTheBarRule) {
  auto& car = build(3);
  frames(1);
  // Becomes empty when the scene switch destroys the carousel, which the loop checks before
  // touching the component or its bar.
  eng::Ref<game::bicycleSeelction> ref(&car);
  car.selectBicycle();
  EXPECT_TRUE(car.Load_Screen->activeSelf());  // from the frame of the press
  ASSERT_NE(car.load(), nullptr);
  std::vector<float> progress, shownValue;
  for (int i = 0; i < 60 && ref; ++i) {
    // Read before the frame runs, because this is the value the component sees while it updates;
    // by the end of the frame the load may have moved on.
    const float p = ref->load()->progress();
    frames(1);
    if (!ref) break;  // the scene switched
    progress.push_back(p);
    shownValue.push_back(bar->value());
  }
  ASSERT_EQ(sceneLog.scenes, std::vector<int>{2});
  ASSERT_GE(progress.size(), 3u);
  bool sawBelow = false, sawFull = false;
  for (size_t i = 0; i < progress.size(); ++i) {
    if (progress[i] < 0.4f) {
      // A progress of zero doesn't count, since a bar that was not updated would match it too.
      sawBelow = sawBelow || progress[i] > 0;
      EXPECT_EQ(shownValue[i], progress[i]) << i;
    } else {
      sawFull = true;
      EXPECT_EQ(shownValue[i], 1.0f) << i;
    }
  }
  // Without these two checks the loop could pass while testing just one side of the 0.4 limit.
  EXPECT_TRUE(sawBelow);
  EXPECT_TRUE(sawFull);
}

TEST_F(CarouselWorld, BackReloadsTheSelectionScene) {
  auto& car = build(3);
  frames(1);
  car.back();
  EXPECT_TRUE(car.Load_Screen->activeSelf());
  // The target is scene 1, the selection scene itself and not the main menu. The load isn't done
  // within the call, so thirty frames leave room for it.
  frames(30);
  EXPECT_EQ(sceneLog.scenes, std::vector<int>{1});
}

// ---- turntable ----------------------------------------------------------------------------

TEST_F(MenuWorld, TurntableTurnsTwoDegreesAFrameAboutItsOwnUp) {
  auto& o = object("Turntable");
  o.setLocalEulerAngles({20, 0, 0});  // tilted: its own up is not the world's
  const eng::Quat start = o.localRotation();
  const eng::Vec3 up = o.up();
  add<game::rotateBicycle>(o);
  // Half a second here and an eighth of a second below, yet both must turn the same 30 degrees. A
  // turn scaled by time would give different amounts.
  frames(15, 1.0 / 30);  // frame rate does not matter: per frame
  frames(15, 1.0 / 120);
  // Thirty frames of 2 degrees make 60. Multiplying on the right turns about the object's own Y
  // axis; on the left it would be the world's.
  const eng::Quat want = start * glm::angleAxis(glm::radians(60.0f), eng::Vec3(0, 1, 0));
  // A quaternion and its negative stand for the same rotation, so the sign of the dot product is
  // dropped.
  EXPECT_NEAR(std::abs(glm::dot(o.localRotation(), want)), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(o.up() - up), 0.0f, 1e-5f);
}

// ---- loading flipbook ----------------------------------------------------------------------

class FlipbookWorld : public MenuWorld {
 protected:
  game::loading& build(std::vector<std::string> frames) {
    auto& o = object("Spinner");
    // The image sits on the same object as the loading component, which is given no reference to
    // it.
    image = &add<eng::Image>(o);
    // A marker no test uses as a frame, so an untouched image can be recognised.
    image->sprite = "authored";
    auto& l = add<game::loading>(o);
    l.spr = std::move(frames);
    return l;
  }
  // (index, sprite) at every step, for `n` frames.
  std::vector<std::pair<int, std::string>> steps(const game::loading& l, int n) {
    std::vector<std::pair<int, std::string>> out;
    // Starting from the current index keeps the opening state out of the result: recording begins
    // with the first change.
    int last = l.frame();
    for (int i = 0; i < n; ++i) {
      frames(1);
      // A step is a changed index, even if the sprite stays the same, or a sprite that differs
      // from the last one recorded while the index stands still.
      if (l.frame() != last || (!out.empty() && out.back().second != image->sprite)) out.push_back({l.frame(), image->sprite});
      last = l.frame();
    }
    return out;
  }
  eng::Image* image = nullptr;
};

TEST_F(FlipbookWorld, CyclesFramesOneToLastAndHoldsTheLastAcrossTheWrap) {
  auto& l = build({"a", "b", "c", "d"});
  auto s = steps(l, 20);  // a step every second frame at 60 fps
  ASSERT_GE(s.size(), 8u);
  // Twenty frames give about ten steps; the first eight are two full rounds of four.
  s.resize(8);
  // Index 0 leaves the image alone, so "d" stays up for two steps and "a" is not shown at all.
  const std::vector<std::pair<int, std::string>> want = {{1, "b"}, {2, "c"}, {3, "d"}, {0, "d"},
                                                         {1, "b"}, {2, "c"}, {3, "d"}, {0, "d"}};
  EXPECT_EQ(s, want);
}

TEST_F(FlipbookWorld, OneFrameOrNoneNeverTouchesTheImage) {
  for (auto frames : {std::vector<std::string>{"only"}, std::vector<std::string>{}}) {
    auto& l = build(frames);
    for (int i = 0; i < 40; ++i) {
      // The loop variable hides the helper of the same name, so the call has to be qualified.
      MenuWorld::frames(1);
      EXPECT_EQ(l.frame(), 0);
      EXPECT_EQ(image->sprite, "authored");
    }
    e().destroy(l.gameObject());
  }
}

TEST_F(FlipbookWorld, StandsStillWhileGameTimeIsFrozenAndTintsWhenGiven) {
  auto& l = build({"a", "b", "c"});
  // Tints are matched to frames by index, so the first step, to index 1, must give green.
  l.tints = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  // Stops at the first step whatever its exact frame, and gives up after ten frames instead of
  // looping forever.
  for (int i = 0; i < 10 && l.frame() == 0; ++i) frames(1);
  ASSERT_EQ(l.frame(), 1);
  EXPECT_EQ(image->color, (eng::Color{0, 1, 0, 1}));
  e().setTimeScale(0);
  frames(100);
  EXPECT_EQ(l.frame(), 1);
  e().setTimeScale(1);
  for (int i = 0; i < 10 && l.frame() == 1; ++i) frames(1);
  EXPECT_EQ(l.frame(), 2);
  EXPECT_EQ(image->sprite, "c");
}

// ---- sound --------------------------------------------------------------------------------

class SoundWorld : public MenuWorld {
 protected:
  // The source is set to play on awake, so silence in a test comes from the setting and not from a
  // source that was never started.
  game::SoundSettings& build() {
    auto& s = add<game::SoundSettings>(object("SoundSettings"));
    auto& dialog = object("SoundDialog");  // authored showing: hidden at start anyway
    s.SoundSettingDialogue = dialog.ref();
    s.OnButton = object("On", &dialog).ref();
    s.OffButton = object("Off", &dialog).ref();
    auto& music = object("Music");
    source = &add<eng::AudioSource>(music);
    source->playOnAwake = true;
    s.AudioLisner = source;
    return s;
  }
  struct State {
    bool on, off, enabled;
    int stored;
    bool operator==(const State&) const = default;
  };
  State state(const game::SoundSettings& s) {
    // The key reads the other way round from its name: 0 means sound on and any other value means
    // off. The default of 0 makes a missing key count as on.
    return {s.OnButton->activeSelf(), s.OffButton->activeSelf(), source->enabled(), e().settings.get("SoundOn", 0)};
  }
  eng::AudioSource* source = nullptr;
};

TEST_F(SoundWorld, FreshInstallShowsSoundOn) {
  auto& s = build();
  frames(1);
  EXPECT_FALSE(s.SoundSettingDialogue->activeSelf());
  EXPECT_EQ(state(s), (State{true, false, true, 0}));
  // The start reads the setting without writing it, so the key is still absent afterwards.
  EXPECT_FALSE(e().settings.has("SoundOn"));
}

TEST_F(SoundWorld, ToggleTwiceRestoresTheStart) {
  for (int stored : {0, 1}) {
    SCOPED_TRACE(stored);
    e().settings.set("SoundOn", stored);
    auto& s = build();
    frames(1);
    const State start = state(s);
    EXPECT_EQ(start.on, stored == 0);
    s.SoundOnOffButtonOnClick();
    const State flipped = state(s);
    // One press flips both buttons, the source and the stored value together, so 0 becomes 1 and 1
    // becomes 0.
    EXPECT_EQ(flipped, (State{!start.on, !start.off, !start.enabled, stored == 0 ? 1 : 0}));
    s.SoundOnOffButtonOnClick();
    EXPECT_EQ(state(s), start);
    e().destroy(s.gameObject());
    frames(1);
  }
}

TEST_F(SoundWorld, ToggleFollowsTheStoredValueNotTheButtons) {
  auto& s = build();
  frames(1);
  s.OnButton->setActive(false);  // out of step with the setting
  s.OffButton->setActive(true);
  s.SoundOnOffButtonOnClick();  // stored 0 = on: turns it off
  EXPECT_EQ(state(s), (State{false, true, false, 1}));
  e().settings.set("SoundOn", 5);  // any non-zero value is off
  // A press from 5 stores 0, so an odd value is brought back to the usual pair on the first
  // toggle.
  s.SoundOnOffButtonOnClick();
  EXPECT_EQ(state(s), (State{true, false, true, 0}));
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(SoundWorld, DialogOpensAndCloses) {
  auto& s = build();
  frames(1);
  s.SettingButtonOnClick();
  EXPECT_TRUE(s.SoundSettingDialogue->activeSelf());
  s.DoneButtonOnClick();
  EXPECT_FALSE(s.SoundSettingDialogue->activeSelf());
}

TEST_F(MenuWorld, StoredSoundOffSilencesASourceAsItsSceneLoads) {
  for (int stored : {0, 1, 3}) {
    SCOPED_TRACE(stored);
    e().settings.set("SoundOn", stored);
    // As a scene load builds them: fields first, then creation.
    e().setInstantiating(true);
    auto& music = object("Music");
    auto& src = add<eng::AudioSource>(music);
    src.playOnAwake = true;
    auto& ctl = add<game::SoundControllerInWholeGame>(music);
    // Set while the engine is still instantiating, so the controller already knows its source when
    // awakeTree runs.
    ctl.AudioLisner = &src;
    e().setInstantiating(false);
    // Awake is where the setting is applied. With 0 stored the source starts playing; with 1 or 3
    // it has to be disabled and silent although playOnAwake is set.
    e().awakeTree(music);
    EXPECT_EQ(src.enabled(), stored == 0);
    EXPECT_EQ(src.isPlaying(), stored == 0);
    e().settings.set("SoundOn", stored == 0 ? 1 : 0);  // later changes do not reach it
    frames(2);
    EXPECT_EQ(src.enabled(), stored == 0);
    e().destroy(music);
    frames(1);
  }
}

// ---- screen switch -------------------------------------------------------------------------

TEST_F(MenuWorld, ScreenSwitchHidesThenShows) {
  auto& sw = add<game::ScreenSwitch>(object("ToVehicles"));
  auto& a = object("A");
  auto& b = object("B");
  b.setActive(false);
  sw.show = {b.ref(), a.ref()};
  sw.hide = {a.ref()};
  // The hide list is applied first and the show list second. In the reverse order the object in
  // both lists would end up hidden.
  sw.Switch();
  EXPECT_TRUE(a.activeSelf());  // in both lists: shown
  EXPECT_TRUE(b.activeSelf());
}

}  // namespace
