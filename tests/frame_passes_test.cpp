// Which components the frame's start, fixed, update and late passes call, and in
// what order, when components wake late, are disabled, or are destroyed mid-pass.
#include <gtest/gtest.h>

#include <functional>

#include "engine_world.h"

namespace enginetest {

// A component whose start and update run a test's code.
class Hooked : public eng::Component {
 public:
  std::string label;
  std::function<void()> onStart, onUpdate;
  void start() override {
    journal().push_back(label + ":start");
    if (onStart) onStart();
  }
  void update() override {
    journal().push_back(label + ":update");
    if (onUpdate) onUpdate();
  }
  static void describe(eng::TypeBuilder<Hooked>&) {}
};
EXC_COMPONENT(Hooked)

// Overrides nothing: the passes must never call into it again after finding that out.
class Inert : public eng::Component {
 public:
  static void describe(eng::TypeBuilder<Inert>&) {}
};
EXC_COMPONENT(Inert)

namespace {

using eng::GameObject;

std::vector<std::string> take() {
  auto out = journal();
  journal().clear();
  return out;
}

Hooked& hooked(GameObject& o, const std::string& label) {
  auto* h = o.addComponent<Hooked>();
  h->label = label;
  return *h;
}

TEST_F(World, ALateWakingComponentKeepsItsCreationOrder) {
  GameObject& a = make("A");
  a.setActive(false);
  hooked(a, "a");
  hooked(make("B"), "b");
  run(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"b:start", "b:update"}));
  a.setActive(true);  // created first, so it runs first from now on
  run(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "a:update", "b:update"}));
}

TEST_F(World, AStartThatWakesOthersStartsThoseAfterItInTheSamePass) {
  GameObject& early = make("Early");
  early.setActive(false);
  hooked(early, "early");
  Hooked& opener = hooked(make("Opener"), "opener");
  GameObject& late = make("Late");
  late.setActive(false);
  hooked(late, "late");
  opener.onStart = [&] {
    early.setActive(true);
    late.setActive(true);
  };
  run(1);
  // "late" comes after the opener and starts at once; "early" was passed already.
  EXPECT_EQ(take(), (std::vector<std::string>{"opener:start", "late:start", "opener:update", "late:update"}));
  run(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"early:start", "early:update", "opener:update", "late:update"}));
}

TEST_F(World, ComponentsAddedOrDestroyedMidPassAreHandledSafely) {
  GameObject& a = make("A");
  Hooked& ha = hooked(a, "a");
  GameObject& b = make("B");
  hooked(b, "b");
  GameObject& c = make("C");
  hooked(c, "c");
  run(1);
  take();
  int spawned = 0;
  ha.onUpdate = [&] {
    if (spawned++) return;
    e.destroyImmediate(b);        // later in this pass: never called again
    hooked(make("D"), "d");       // may take B's slot; starts next frame
    c.getComponent<Hooked>()->setEnabled(false);
  };
  run(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:update"}));
  c.getComponent<Hooked>()->setEnabled(true);  // a disabled component comes back
  run(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"d:start", "a:update", "c:update", "d:update"}));
}

TEST_F(World, StartBeforeTheFirstFrameAndAfterASceneOfInertComponents) {
  GameObject& o = make("A");
  for (int i = 0; i < 50; ++i) o.addComponent<Inert>();
  hooked(o, "a");
  run(3);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "a:update", "a:update", "a:update"}));
  e.destroyImmediate(o);
  hooked(make("B"), "b");
  run(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"b:start", "b:update"}));
}

}  // namespace
}  // namespace enginetest
