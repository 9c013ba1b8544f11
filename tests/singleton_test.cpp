// Component singletons: the persistent ad handler and the scene-scoped variant.
#include "level_world.h"

#include "game/core/Singleton.h"

namespace {

using game::AdsHandler;
using leveltest::World;

// A scene-scoped singleton, only for these tests.
class SceneScopedProbe : public game::Singleton<SceneScopedProbe> {
 public:
  static void describe(eng::TypeBuilder<SceneScopedProbe>&) {}
};
EXC_COMPONENT(SceneScopedProbe)

int named(eng::Engine& e, const std::string& name) {
  // Adds one for each object whose name matches exactly.
  int n = 0;
  e.forEachObject([&](eng::GameObject& o) { n += o.name() == name; });
  return n;
}

TEST(Singleton, AccessorCreatesOnePersistentHandler) {
  World w;
  ASSERT_TRUE(w.e->loadSceneNow(0));
  // Counted before the first Instance() call. That call adds one object and the second adds none,
  // hence before + 1.
  const size_t before = w.e->objectCount();
  AdsHandler& a = AdsHandler::Instance();
  AdsHandler& b = AdsHandler::Instance();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(w.e->objectCount(), before + 1);
  EXPECT_EQ(a.gameObject().name(), "AdsHandler");
  EXPECT_EQ(a.gameObject().parent(), nullptr);
  EXPECT_EQ(a.frequency, 3.0f);
  EXPECT_EQ(a.canShow, 0.0f);
  EXPECT_TRUE(a.gameObject().persistent());

  ASSERT_TRUE(w.e->loadSceneNow(1));
  w.frame();
  EXPECT_EQ(&AdsHandler::Instance(), &a);
  EXPECT_EQ(named(*w.e, "AdsHandler"), 1);
}

// Instance() adopts a handler the scene already has. When the same scene loads again, the handler
// that was there first stays and the newcomer goes.
TEST(Singleton, ALaterSceneLosesItsDuplicate) {
  World w;
  ASSERT_TRUE(w.e->loadSceneFile(leveltest::data("ads_fixture.json")));
  AdsHandler* first = w.e->findObjectOfType<AdsHandler>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(&AdsHandler::Instance(), first);
  w.frame();

  ASSERT_TRUE(w.e->loadSceneFile(leveltest::data("ads_fixture.json")));
  w.frame();
  std::vector<AdsHandler*> all;
  w.e->findObjectsOfType(all);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], first);
  // The fixture's value; a handler made by Instance() itself starts with 3.
  EXPECT_EQ(first->frequency, 5.0f);
  // Counting by name shows that the duplicate's objects went too, not just its component.
  EXPECT_EQ(named(*w.e, "Ads"), 1);
  EXPECT_EQ(named(*w.e, "AdsChild"), 1);
  EXPECT_EQ(&AdsHandler::Instance(), first);
}

TEST(Singleton, InactiveOrDestroyedHandlersAreNotTheInstance) {
  World w;
  ASSERT_TRUE(w.e->loadSceneNow(0));
  eng::GameObject& parked = w.e->createObject("Parked");
  // Switched off before the handler is added, so that handler is never on an active object and
  // Instance() has to make its own.
  parked.setActive(false);
  parked.addComponent<AdsHandler>();
  AdsHandler& made = AdsHandler::Instance();
  EXPECT_NE(&made.gameObject(), &parked);
  EXPECT_EQ(made.gameObject().name(), "AdsHandler");

  w.e->destroy(made.gameObject());
  // The frame lets the destruction finish, so the count below finds only the replacement.
  w.frame();
  AdsHandler& again = AdsHandler::Instance();
  EXPECT_EQ(named(*w.e, "AdsHandler"), 1);
  EXPECT_TRUE(again.gameObject().persistent());
}

TEST(Singleton, AHandlerOfAnEarlierEngineIsNotReturned) {
  AdsHandler* old;
  {
    World w;
    old = &AdsHandler::Instance();
    ASSERT_NE(old, nullptr);
  }
  World w;
  AdsHandler& now = AdsHandler::Instance();
  // Compared with what the new engine finds, not with the old pointer: that handler is gone, and
  // its address could be used again.
  EXPECT_EQ(w.e->findObjectOfType<AdsHandler>(), &now);
}

TEST(Singleton, SceneScopedInstanceEndsWithItsScene) {
  World w;
  ASSERT_TRUE(w.e->loadSceneNow(0));
  SceneScopedProbe& a = SceneScopedProbe::Instance();
  EXPECT_EQ(&SceneScopedProbe::Instance(), &a);
  EXPECT_FALSE(a.gameObject().persistent());
  EXPECT_EQ(a.gameObject().name(), "SceneScopedProbe");
  // Kept by value because the next load destroys the component. Ids are compared instead of
  // addresses, since a new object may reuse the memory.
  const eng::ComponentId first = a.id();

  ASSERT_TRUE(w.e->loadSceneNow(1));
  // Loading a scene ends the old instance without making another; the next Instance() call does
  // that.
  EXPECT_EQ(named(*w.e, "SceneScopedProbe"), 0);
  SceneScopedProbe& b = SceneScopedProbe::Instance();
  EXPECT_FALSE(b.id() == first);
  EXPECT_EQ(named(*w.e, "SceneScopedProbe"), 1);
}

}  // namespace
