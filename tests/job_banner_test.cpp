// When the job changes mid-level, a banner of its own says so: the truck taking over, and in
// the two-part levels the excavator back at the start for the second load. Watched over the
// built-in player's run: the banner shows at each change and at no other time, names the
// prompt the bar shows then, and leaves the bar's own text alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/session.h"
#include "game/core/GameManager.h"
#include "platform/ui.h"
#include "shipped_game.h"

namespace {

struct Change {
  double at;        // game time the excavator went away or came back
  std::string bar;  // the prompt bar then
};
struct Showing {
  double from = -1, to = -1;
  std::string title, text;
};

TEST(JobBanner, AnnouncesEachChangeOfJobAndNothingElse) {
  struct Case {
    int level;
    std::vector<const char*> titles;  // one a change, in order
  };
  const Case cases[] = {
      {1, {}},
      {3, {"Now drive the truck"}},
      {5, {"Now drive the truck", "Part 2: back in the excavator for the bricks"}},
      {8, {"Now drive the truck", "Part 2: back in the excavator for the bricks"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    testgame::ShippedGame shipped;
    app::Session& s = shipped.session;
    ASSERT_TRUE(s.start());
    eng::Engine& e = s.engine();
    app::Autoplayer a(s, {c.level});
    std::vector<Change> changes;
    std::vector<Showing> shown;
    bool craneWas = true, started = false;
    for (int f = 0; f < 60 * 400 && !a.done(); ++f) {
      a.beforeFrame();
      if (!s.step(1.0 / 60)) break;
      if (e.activeSceneIndex() != 2 || e.find("LevelComplete") || e.find("FinalComplete") || e.find("LevelFailed")) continue;
      eng::GameObject* alert = e.find("Alert");
      ASSERT_NE(alert, nullptr);
      const std::string bar = alert->getComponent<eng::Text>()->text();
      const bool crane = e.find("Crane") != nullptr;
      if (started && crane != craneWas) changes.push_back({e.time.time(), bar});
      craneWas = crane, started = true;
      eng::GameObject* banner = e.find("JobBanner");
      ASSERT_NE(banner, nullptr);
      eng::GameObject* box = banner->findChild("Box");
      ASSERT_NE(box, nullptr);
      if (!box->activeInHierarchy()) {
        if (!shown.empty() && shown.back().to < 0) shown.back().to = e.time.time();
        continue;
      }
      // Our words stay off the bar.
      const std::string title = e.find("JobBannerTitle")->getComponent<eng::Text>()->text();
      const std::string text = e.find("JobBannerText")->getComponent<eng::Text>()->text();
      EXPECT_NE(bar, title);
      if (shown.empty() || shown.back().to >= 0 || shown.back().title != title)
        shown.push_back({e.time.time(), -1, title, text});
    }
    ASSERT_EQ(a.outcomes().size(), 1u);
    EXPECT_TRUE(a.outcomes()[0].won) << a.outcomes()[0].reason;
    ASSERT_EQ(changes.size(), c.titles.size()) << "the excavator went away and came back";
    ASSERT_EQ(shown.size(), c.titles.size()) << "one banner a change, none before or between";
    for (size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(c.titles[i]);
      EXPECT_EQ(shown[i].title, c.titles[i]);
      EXPECT_NEAR(shown[i].from, changes[i].at, 1e-6) << "shows as the job changes, not before or later";
      EXPECT_EQ(shown[i].text, changes[i].bar) << "names the prompt the bar shows";
      EXPECT_FALSE(shown[i].text.empty());
      if (shown[i].to >= 0) {
        EXPECT_GE(shown[i].to - shown[i].from, 3.9) << "long enough to read";
      }
      if (i + 1 < shown.size()) {
        EXPECT_GE(shown[i].to, 0) << "gone before the next change";
      }
    }
  }
}

}  // namespace
