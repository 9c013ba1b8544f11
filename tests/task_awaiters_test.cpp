// Stopping a sequence that waits on a load or a condition releases what the wait held, once.
// g++ 12 destroys temporaries of a co_await expression (a braced awaiter, a capturing
// lambda) twice when the suspended sequence is destroyed, so awaiters that own
// something are named first.
#include <gtest/gtest.h>

#include "device/headless.h"
#include "platform/engine.h"

namespace {

class Waiter : public eng::Component {
 public:
  std::shared_ptr<eng::AsyncOperation> op;
  std::shared_ptr<int> token;
  eng::Task onLoad() {
    eng::WaitLoad load{op};
    co_await load;
  }
  eng::Task onCondition() {
    auto held = token;
    eng::WaitUntil until{[held] { return *held == 0; }};
    co_await until;
  }
  static void describe(eng::TypeBuilder<Waiter>&) {}
};
EXC_COMPONENT_NAMED(Waiter, "TaskAwaitersTestWaiter")

TEST(TaskAwaiters, StoppedWaitsReleaseTheirHoldExactlyOnce) {
  dev::HeadlessServices services;
  eng::Engine e(services);
  e.settings.openInMemory();
  auto& o = e.createObject("Waiter");
  auto* w = o.addComponent<Waiter>();
  w->op = std::make_shared<eng::AsyncOperation>();
  w->token = std::make_shared<int>(1);
  auto op = w->op;
  auto token = w->token;
  w->startSequence(w->onLoad());
  w->startSequence(w->onCondition());
  e.frame(1.0 / 60);
  EXPECT_GT(op.use_count(), 2);  // the waits hold them
  e.destroy(o);
  e.frame(1.0 / 60);
  EXPECT_EQ(op.use_count(), 1);
  EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
