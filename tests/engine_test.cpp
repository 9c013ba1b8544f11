// The engine's frame, scheduling, by-name commands, lookups, handles and scene switches.
#include <gtest/gtest.h>

#include <map>

#include "engine_world.h"

namespace enginetest {
namespace {

using eng::Arg;
using eng::GameObject;

// Returns the shared journal and empties it, so each call sees just what was logged since the last
// one. Tests also call it for its side effect, to drop set-up entries such as awake and enable.
std::vector<std::string> take() {
  auto out = journal();
  journal().clear();
  return out;
}
// Counts whole entries, label included, so \"a:ping\" does not match \"second:ping\". It suits
// checks where the order and the other entries do not matter.
int countOf(const std::vector<std::string>& j, const std::string& what) {
  return static_cast<int>(std::count(j.begin(), j.end(), what));
}

// ---- frame order --------------------------------------------------------------------------

eng::Task nextFrameThenNote(Recorder& r) {
  co_await eng::nextFrame();
  r.note("seq");
}

// The expected list fixes the order inside one frame: start, fixed step, update, resumed
// sequences, due invocations, late update, and queued destruction last.
TEST_F(World, FrameRunsCallbacksInTheDocumentedOrder) {
  GameObject& o = make("A");
  Recorder& r = recorder(o, "a");
  // The entries say \"r\" and not \"a\" because awake and enable run while the component is being
  // added, before the helper has set its label.
  EXPECT_EQ(take(), (std::vector<std::string>{"r:awake", "r:enable"}));  // created at once when active
  r.startSequence(nextFrameThenNote(r));
  // A delay of 0 does not run the command inside this call; it becomes due in the next frame,
  // after the sequences.
  r.invoke("mark", 0);
  r.destroySelfInUpdate = true;
  run(1, 0.02);  // exactly one fixed step
  EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "a:fixed", "a:update", "a:seq", "a:mark", "a:late", "a:destroy"}));
  EXPECT_EQ(e.find("A"), nullptr);
}

TEST_F(World, DestroyTakesEffectAtTheEndOfTheFrame) {
  GameObject& o = make("A");
  recorder(o, "a").destroySelfInUpdate = true;
  GameObject& b = make("B");
  Recorder& rb = recorder(b, "b");
  eng::ObjectRef ref = o.ref();
  take();
  run(1, 0.01);  // no fixed step
  // B's late update still sees A: the destroy was queued, not done.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "b:start", "a:update", "b:update", "a:late", "b:late", "a:destroy"}));
  EXPECT_FALSE(ref);
  (void)rb;
}

TEST_F(World, ObjectsCreatedDuringAFrameStartOnTheNext) {
  struct Spawner : eng::Component {};
  GameObject& o = make("A");
  recorder(o, "a");
  run(1);
  take();
  recorder(make("B"), "b");  // between frames, as an update would
  EXPECT_EQ(take(), (std::vector<std::string>{"r:awake", "r:enable"}));
  run(1, 0.05);
  auto j = take();
  EXPECT_EQ(countOf(j, "b:start"), 1);
  // Start runs once per component. A had its start in the first frame, so only B's may show up
  // now.
  EXPECT_EQ(countOf(j, "a:start"), 0);
}

// ---- time ---------------------------------------------------------------------------------

TEST_F(World, TimeScaleZeroFreezesGameTimeButNotUnscaledTime) {
  GameObject& o = make("A");
  Recorder& r = recorder(o, "a");
  // The argument counts tenths of a second: wait(3) ends after 0.3 s of game time, which is three
  // of the default 0.1 s frames.
  r.startSequence(r.wait(3));
  r.invoke("mark", 0.2f);
  run(1);
  take();
  e.setTimeScale(0);
  run(20);
  auto frozen = take();
  EXPECT_EQ(countOf(frozen, "a:fixed"), 0);
  EXPECT_EQ(countOf(frozen, "a:update"), 20);
  EXPECT_EQ(countOf(frozen, "a:seq-end"), 0);
  EXPECT_EQ(countOf(frozen, "a:mark"), 0);
  // Game time keeps the 0.1 s of the one frame run before the freeze, while unscaled time adds the
  // 20 frozen frames: 0.1 + 20 * 0.1 = 2.1 s.
  EXPECT_NEAR(e.time.time(), 0.1, 1e-9);
  EXPECT_NEAR(e.time.unscaledTime(), 2.1, 1e-9);
  EXPECT_FLOAT_EQ(e.time.deltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(e.time.unscaledDeltaTime(), 0.1f);

  e.setTimeScale(1);
  run(2);  // game time 0.3: the wait (0.3 s) and the invocation (0.2 s) are due
  auto thawed = take();
  EXPECT_EQ(countOf(thawed, "a:seq-end"), 1);
  EXPECT_EQ(countOf(thawed, "a:mark"), 1);
  EXPECT_EQ(countOf(thawed, "a:fixed"), 10);  // 0.2 s of fixed steps of 0.02 s
}

// Negative, NaN and too large scales each log one error and leave the scale within 0..100. NaN
// needs its own case because ordinary comparisons with it are false, so a plain range check can
// let it through.
TEST_F(World, TimeScaleStaysInRange) {
  const float bad[] = {-1.0f, std::nanf(""), 1000.0f};
  for (float v : bad) {
    errors.clear();
    e.setTimeScale(v);
    EXPECT_EQ(errorCount(), 1) << v;
    EXPECT_GE(e.time.timeScale(), 0.0f);
    EXPECT_LE(e.time.timeScale(), 100.0f);
  }
  const double before = e.time.time();
  // Game time must not move at all over three frames, so a negative scale has to act as zero and
  // may not run time backwards.
  e.setTimeScale(-5);
  run(3);
  EXPECT_EQ(e.time.time(), before);
}

TEST_F(World, HandlesFollowTheLiveEngine) {
  GameObject& o = make("A");
  eng::ObjectRef ref = o.ref();
  {
    // The inner scope destroys the second engine before the check. Handles are resolved through
    // the live engine, so its destruction has to hand that role back to the fixture's engine.
    eng::Engine other(services);
    other.settings.openInMemory();
    other.frame(0.1);
  }
  EXPECT_EQ(ref.get(), &o);  // back to this engine once the other one is gone
}

TEST_F(World, FixedStepsFollowGameTimeInWholeTicks) {
  recorder(make("A"), "a");
  struct Case {
    double dt;
    int frames;
    int steps;
  };
  // Steps are the total game time divided by 0.02 s: ten frames of 0.01 s make 0.1 s and 5 steps,
  // so a half step left by one frame must carry over to the next. Two frames of 1 s give 10 steps
  // and not 100.
  const Case cases[] = {{0.02, 10, 10}, {0.01, 10, 5}, {1.0 / 60, 60, 50}, {0.1, 3, 15}, {1.0, 2, 10}};  // 1 s frames are clamped and capped
  for (const Case& c : cases) {
    take();
    // Every case gets its own engine, so time left over from one case cannot add a step to the
    // next. The journal is shared between engines, which is why it is drained again after the
    // recorder is created.
    eng::Engine fresh(services);
    fresh.settings.openInMemory();
    fresh.createObject("A").addComponent<Recorder>()->label = "f";
    take();
    for (int i = 0; i < c.frames; ++i) fresh.frame(c.dt);
    EXPECT_EQ(countOf(take(), "f:fixed"), c.steps) << "dt " << c.dt;
  }
}

// ---- by-name commands ---------------------------------------------------------------------

class Second : public eng::Component {
 public:
  // Answers the same command name as Recorder, so that one message has two receivers on one
  // object.
  void ping() { journal().push_back("second:ping"); }
  static void describe(eng::TypeBuilder<Second>& b) { b.command("ping", &Second::ping); }
};
EXC_COMPONENT(Second)

TEST_F(World, CommandsReachEveryAnsweringComponent) {
  GameObject& o = make("Target");
  recorder(o, "a");
  o.addComponent<Second>();
  take();
  // The result is the number of components that answered. They run in the order they were added,
  // so the recorder's entry comes before Second's.
  EXPECT_EQ(e.sendMessage(o, "ping"), 2);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:ping", "second:ping"}));
  EXPECT_EQ(e.sendMessage("Target", "secret"), 1);  // private methods answer when registered
  EXPECT_EQ(take(), (std::vector<std::string>{"a:secret"}));
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(World, CommandsNobodyAnswersAreErrors) {
  GameObject& o = make("Target");
  recorder(o, "a");
  GameObject& off = make("Off");
  recorder(off, "off");
  off.setActive(false);
  struct Case {
    const char* object;
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"Target", "noSuchCommand", "noSuchCommand has no receiver on Target"},
      {"Nobody", "ping", "no active object named Nobody"},
      {"Off", "ping", "ping"},        // inactive objects do not answer
      {"target", "ping", "target"},  // names are case-sensitive
  };
  for (const Case& c : cases) {
    errors.clear();
    // A missing object, an inactive one and an unknown command all end the same way: a result of 0
    // and exactly one logged error, with nothing thrown.
    EXPECT_EQ(e.sendMessage(c.object, c.command), 0) << c.object << " " << c.command;
    // This has to be an ASSERT, because the next line reads errors[0], which does not exist if
    // nothing was logged.
    ASSERT_EQ(errorCount(), 1) << c.object << " " << c.command;
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
  }
  EXPECT_EQ(countOf(take(), "off:ping"), 0);
}

class Vanisher : public eng::Component {
 public:
  // Destroys its own object while the engine is still delivering the message to that object's
  // components, so the delivery loop must cope with the list vanishing under it.
  void ping() { engine().destroyImmediate(gameObject()); }
  static void describe(eng::TypeBuilder<Vanisher>& b) { b.command("ping", &Vanisher::ping); }
};
EXC_COMPONENT(Vanisher)

TEST_F(World, ACommandMayDestroyItsTargetAtOnce) {
  GameObject& o = make("T");
  o.addComponent<Vanisher>();
  recorder(o, "after");
  take();
  // The recorder answers ping too, but it was added after the Vanisher and is gone before its
  // turn. The count therefore stays at 1, and the journal holds its destroy entry and no ping.
  EXPECT_EQ(e.sendMessage(o, "ping"), 1);
  EXPECT_EQ(e.find("T"), nullptr);
  EXPECT_EQ(take(), (std::vector<std::string>{"after:destroy"}));
}

TEST_F(World, CommandArgumentsPassThroughOrAreRefused) {
  GameObject& o = make("T");
  Recorder& r = recorder(o, "a");
  e.sendMessage(o, "takeInt", Arg::of(7));
  EXPECT_EQ(r.lastInt, 7);
  e.sendMessage(o, "takeFloat", Arg::of(2.5f));
  EXPECT_FLOAT_EQ(r.lastFloat, 2.5f);
  e.sendMessage(o, "takeFloat", Arg::of(3));  // an integer fits a number
  EXPECT_FLOAT_EQ(r.lastFloat, 3.0f);
  e.sendMessage(o, "takeText", Arg::of(std::string_view("hello")));
  EXPECT_EQ(r.lastText, "hello");
  EXPECT_EQ(errorCount(), 0);

  struct Bad {
    const char* command;
    Arg arg;
  };
  // Conversion goes one way: an integer is accepted for a float, but a float is refused for an
  // integer, as are text for a number, a number for text and a missing argument.
  const Bad bad[] = {{"takeInt", Arg::of(1.5f)}, {"takeInt", Arg::of(std::string_view("x"))}, {"takeText", Arg::of(4)}, {"takeInt", Arg::none()}};
  take();
  for (const Bad& b : bad) {
    errors.clear();
    e.sendMessage(o, b.command, b.arg);
    ASSERT_EQ(errorCount(), 1) << b.command;
    EXPECT_NE(errors[0].find(b.command), std::string::npos) << errors[0];
  }
  EXPECT_TRUE(take().empty());  // refused commands do not run
  // Still 7 from the first call, so the refused 1.5 was not cut down to 1 and stored.
  EXPECT_EQ(r.lastInt, 7);
}

TEST_F(World, ASequenceCommandStartsTheSequence) {
  GameObject& o = make("T");
  recorder(o, "a");
  take();
  EXPECT_EQ(e.sendMessage(o, "wait", Arg::of(2)), 1);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:seq-begin"}));  // runs at once up to its first wait
  // wait(2) needs 0.2 s of game time. The first 0.1 s frame leaves it waiting and the second one
  // ends it.
  run(1);
  EXPECT_EQ(countOf(take(), "a:seq-end"), 0);
  run(1);
  EXPECT_EQ(countOf(take(), "a:seq-end"), 1);
}

// ---- invocations --------------------------------------------------------------------------

TEST_F(World, InvocationsFallOnExactFrames) {
  GameObject& o = make("T");
  Recorder& r = recorder(o, "a");
  r.invoke("mark", 0.2f);
  // The first number is the delay and the second the interval, so ping falls at 0.1, 0.4 and 0.7
  // s, which are frames 1, 4 and 7. The single mark falls at 0.2 s, frame 2.
  r.invokeRepeating("ping", 0.1f, 0.3f);
  EXPECT_TRUE(r.isInvoking("mark"));
  std::vector<std::string> perFrame;
  for (int f = 1; f <= 8; ++f) {
    take();
    run(1);
    std::string s;
    // Keeps just the two invoked commands and strips the \"a:\" label; update and other per-frame
    // entries would otherwise fill every slot.
    for (auto& x : take())
      if (x == "a:mark" || x == "a:ping") s += x.substr(2) + " ";
    perFrame.push_back(s);
  }
  // Game time after frame f is f/10 s.
  EXPECT_EQ(perFrame, (std::vector<std::string>{"ping ", "mark ", "", "ping ", "", "", "ping ", ""}));
  // A one-time invocation is forgotten once it has run, while a repeating one stays pending until
  // it is cancelled.
  EXPECT_FALSE(r.isInvoking("mark"));
  EXPECT_TRUE(r.isInvoking("ping"));
}

TEST_F(World, CancellingInvocations) {
  GameObject& o = make("T");
  Recorder& r = recorder(o, "a");
  r.invokeRepeating("ping", 0.1f, 0.1f);
  r.invokeRepeating("mark", 0.1f, 0.1f);
  run(1);
  // Cancelling by name leaves the component's other invocations alone: ping stops after its one
  // run, and mark goes on to three. Without a name, as further down, all of them are cancelled.
  r.cancelInvoke("ping");
  run(2);
  auto j = take();
  EXPECT_EQ(countOf(j, "a:ping"), 1);
  EXPECT_EQ(countOf(j, "a:mark"), 3);
  r.cancelInvoke();
  run(3);
  EXPECT_EQ(countOf(take(), "a:mark"), 0);
  EXPECT_FALSE(r.isInvoking("mark"));

  errors.clear();
  // Both are rejected by the invoke call itself, since the errors are counted without running a
  // frame.
  r.invoke("takeInt", 0.1f);  // invocations take no argument
  r.invoke("nothing", 0.1f);
  EXPECT_EQ(errorCount(), 2);
}

TEST_F(World, InvocationsEndWithTheirObject) {
  GameObject& o = make("T");
  Recorder& r = recorder(o, "a");
  r.invokeRepeating("ping", 0.1f, 0.1f);
  run(1);
  // The destruction is only queued here, so the ping due at 0.2 s still runs in the next frame and
  // brings the total to 2.
  e.destroy(o);
  run(1);  // still there until the end of this frame
  EXPECT_EQ(countOf(take(), "a:ping"), 2);
  run(3);
  EXPECT_EQ(countOf(take(), "a:ping"), 0);
}

// ---- sequences ----------------------------------------------------------------------------

TEST_F(World, SequencesEndWithTheirObjectOrWhenItDeactivates) {
  GameObject& a = make("A");
  Recorder& ra = recorder(a, "a");
  GameObject& parent = make("P");
  GameObject& b = make("B", &parent);
  Recorder& rb = recorder(b, "b");
  ra.startSequence(ra.wait(5));
  rb.startSequence(rb.wait(5));
  run(1);
  e.destroy(a);
  parent.setActive(false);  // deactivating a parent stops the child's sequences
  run(1);
  parent.setActive(true);
  // Ten frames have run by the end of this call, 1.0 s against the 0.5 s waits, so an end entry
  // would have appeared if either sequence had survived. Activating the parent again must not
  // resume the child's stopped sequence.
  run(8);
  auto j = take();
  EXPECT_EQ(countOf(j, "a:seq-end"), 0);
  EXPECT_EQ(countOf(j, "b:seq-end"), 0);

  // A sequence cannot start on an inactive object.
  parent.setActive(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"b:disable"}));
  errors.clear();
  // The refused sequence does not run even its first part: one error is logged and no seq-begin
  // entry appears.
  rb.startSequence(rb.wait(1));
  EXPECT_EQ(errorCount(), 1);
  EXPECT_TRUE(take().empty());
  // stopAllSequences stops a running one.
  parent.setActive(true);
  rb.startSequence(rb.wait(1));
  rb.stopAllSequences();
  run(3);
  EXPECT_EQ(countOf(take(), "b:seq-end"), 0);
}

eng::Task selfStopping(Recorder& r) {
  r.note("one");
  co_await eng::nextFrame();
  // The call is made from inside the running coroutine, so its frame cannot be torn down on the
  // spot. The body carries on to the next co_await, which is why \"two\" is still noted and
  // \"three\" is not.
  r.stopAllSequences();  // stopping itself ends it at its next wait
  r.note("two");
  co_await eng::nextFrame();
  r.note("three");
}

// The flag is held by reference and read again on later frames, so the caller's variable must
// outlive the sequence.
eng::Task waitUntilFlag(Recorder& r, const bool& flag) {
  co_await eng::WaitUntil{[&flag] { return flag; }};
  r.note("flag");
}

TEST_F(World, SequencesWaitForFramesAndConditions) {
  GameObject& o = make("T");
  Recorder& r = recorder(o, "a");
  // A second recorder on the same object separates the two sequences: when r stops all of its own,
  // the one started on r2 must keep waiting for its flag.
  Recorder& r2 = recorder(o, "a");
  bool flag = false;
  r.startSequence(selfStopping(r));
  r2.startSequence(waitUntilFlag(r2, flag));
  run(3);
  auto j = take();
  EXPECT_EQ(countOf(j, "a:one"), 1);
  EXPECT_EQ(countOf(j, "a:two"), 1);
  EXPECT_EQ(countOf(j, "a:three"), 0);
  EXPECT_EQ(countOf(j, "a:flag"), 0);
  flag = true;
  run(1);
  EXPECT_EQ(countOf(take(), "a:flag"), 1);
}

// ---- lookups ------------------------------------------------------------------------------

class BaseKind : public eng::Component {
 public:
  int baseValue = 0;
  void hello() { journal().push_back("base:hello"); }
  static void describe(eng::TypeBuilder<BaseKind>& b) { b.field("baseValue", &BaseKind::baseValue).command("hello", &BaseKind::hello); }
};
EXC_COMPONENT(BaseKind)
class DerivedKind : public BaseKind {
 public:
  // Names the base to the type registry. Grandchild declares just its direct base, DerivedKind, so
  // reaching BaseKind's command and field from there takes two steps up the chain.
  static void describe(eng::TypeBuilder<DerivedKind>& b) { b.base<BaseKind>(); }
};
EXC_COMPONENT(DerivedKind)
class Grandchild : public DerivedKind {
 public:
  static void describe(eng::TypeBuilder<Grandchild>& b) { b.base<DerivedKind>(); }
};
EXC_COMPONENT(Grandchild)

TEST_F(World, LookupsFindActiveObjectsByExactNameTagAndType) {
  // A kept lookup must give the plain lookup's answer after every change below.
  std::map<std::string, eng::Engine::FindCache> kept, keptPaths;
  // Looks a name up both plainly and through a cache kept for that name, and requires the same
  // answer. The map makes an empty cache on first use and hands back the same one later, so it has
  // gone through each rename, move, deactivation and destruction since. The path lookup is
  // compared in the same way with finding Parent first and then its child.
  auto find = [&](const char* name) {
    GameObject* plain = e.find(name);
    EXPECT_EQ(e.find(name, kept[name]), plain) << name;
    GameObject* parent = e.find("Parent");
    GameObject* below = parent ? parent->findChild("Child") : nullptr;
    EXPECT_EQ(e.findPath("Parent/Child", keptPaths["Parent/Child"]), below);
    return plain;
  };
  GameObject& p = make("Parent");
  GameObject& c = make("Child", &p);
  c.setTag("Player");
  c.addComponent<DerivedKind>();
  EXPECT_EQ(find("Child"), &c);
  EXPECT_EQ(find("child"), nullptr);
  EXPECT_EQ(e.findWithTag("Player"), &c);
  EXPECT_EQ(e.findWithTag("player"), nullptr);
  EXPECT_EQ(e.findObjectOfType<BaseKind>(), c.getComponent<BaseKind>());
  EXPECT_NE(e.findObjectOfType<DerivedKind>(), nullptr);

  // Only the parent is switched off. The child's own flag is untouched, yet name, tag and type
  // lookups must all skip it, because an ancestor is inactive.
  p.setActive(false);
  EXPECT_EQ(find("Child"), nullptr);
  EXPECT_EQ(e.findWithTag("Player"), nullptr);
  EXPECT_EQ(e.findObjectOfType<BaseKind>(), nullptr);
  p.setActive(true);

  c.setParent(nullptr);
  EXPECT_EQ(find("Child"), &c);
  c.setParent(&p);
  EXPECT_EQ(find("Child"), &c);

  c.setName("Renamed");
  c.setTag("Enemy");
  EXPECT_EQ(find("Child"), nullptr);
  EXPECT_EQ(find("Renamed"), &c);
  EXPECT_EQ(e.findWithTag("Player"), nullptr);
  EXPECT_EQ(e.findWithTag("Enemy"), &c);
  c.setName("Child");
  EXPECT_EQ(find("Child"), &c);
  EXPECT_EQ(find("Renamed"), nullptr);

  // Of two objects of one name the active one is found; destroyed ones leave the index.
  GameObject& twin = make("Child");
  c.setActive(false);
  EXPECT_EQ(find("Child"), &twin);
  e.destroyImmediate(twin);
  // c still exists and still bears this name, but it is inactive, so the lookup finds nothing once
  // the twin is gone.
  EXPECT_EQ(find("Child"), nullptr);

  std::vector<GameObject*> all;
  make("X").setTag("T");
  make("Y").setTag("T");
  e.findAllWithTag("T", all);
  EXPECT_EQ(all.size(), 2u);
}

TEST_F(World, DeclaredBasesShareLookupsCommandsAndFields) {
  GameObject& g = make("G");
  auto* gc = g.addComponent<Grandchild>();
  EXPECT_EQ(e.findObjectOfType<BaseKind>(), gc);
  EXPECT_EQ(e.findObjectOfType<DerivedKind>(), gc);
  EXPECT_EQ(e.sendMessage(g, "hello"), 1);
  const eng::TypeInfo& t = eng::Registry::get().of<Grandchild>();
  bool hasField = false;
  for (auto& f : t.fields) hasField = hasField || f.name == "baseValue";
  EXPECT_TRUE(hasField);
  std::vector<BaseKind*> found;
  e.findObjectsOfType(found);
  // One component matches BaseKind through several levels of inheritance but is listed once, not
  // once per level.
  EXPECT_EQ(found.size(), 1u);
}

// ---- handles ------------------------------------------------------------------------------

TEST_F(World, HandlesReadEmptyOnceTheirTargetIsGone) {
  GameObject& o = make("A");
  Recorder& r = recorder(o, "a");
  eng::ObjectRef ref = o.ref();
  eng::Ref<Recorder> cref(&r);
  e.destroy(o);
  EXPECT_TRUE(ref);  // until the end of the frame
  EXPECT_TRUE(cref);
  run(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  EXPECT_EQ(ref.get(), nullptr);
  // A new object in the freed slot does not revive the old handles.
  GameObject& n = make("B");
  recorder(n, "b");
  // Confirms that the slot really was reused, without which the next two checks would prove
  // little. A handle therefore has to tell its target apart by more than the slot number.
  EXPECT_EQ(n.id().slot, ref.id().slot);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  EXPECT_FALSE(eng::ObjectRef());

  // Using an empty handle goes through the replaceable failure handler.
  struct Failed {
    std::string what;
  };
  // The replacement throws, so the failure can be caught here instead of ending in the default
  // handler. The call returns the previous handler, which is put back at the end so that later
  // tests are not affected.
  auto previous = eng::setFailureHandler([](const char* what) { throw Failed{what}; });
  try {
    (void)ref->name();
    // Reached only if using the empty handle did not throw.
    ADD_FAILURE() << "no failure";
  } catch (const Failed& f) {
    EXPECT_EQ(f.what, "empty object handle");
  }
  EXPECT_THROW((void)cref->count, Failed);
  eng::setFailureHandler(previous);
}

// ---- scenes -------------------------------------------------------------------------------

class SceneWorld : public World {
 protected:
  void SetUp() override {
    // The position in buildScenes is the scene index: One is 0 and Two is 1, and the tests below
    // load by either name or index. Scene One is loaded before each test body starts.
    e.buildScenes.push_back({"One", write("one.json", R"({"objects": [
      {"name": "Level", "tag": "Ground", "components": [{"type": "Recorder", "label": "one"}],
       "children": [{"name": "Sub", "components": [{"type": "Recorder", "label": "sub"}]}]}]})")});
    e.buildScenes.push_back({"Two", write("two.json", R"({"objects": [
      {"name": "Other", "components": [{"type": "Recorder", "label": "two"}]}]})")});
    ASSERT_TRUE(e.loadSceneNow(0));
  }
};

eng::Task waitLoad(Recorder& r, std::shared_ptr<eng::AsyncOperation> op) {
  co_await eng::WaitLoad{op};
  r.note("loaded");
}

TEST_F(SceneWorld, LoadingASceneReplacesItsObjectsAndKeepsPersistentOnes) {
  GameObject* level = e.find("Level");
  ASSERT_NE(level, nullptr);
  eng::ObjectRef levelRef = level->ref();
  eng::Ref<Recorder> sub(e.find("Sub")->getComponent<Recorder>());
  GameObject& keep = make("Keeper");
  GameObject& keepChild = make("KeepChild", &keep);
  Recorder& kr = recorder(keepChild, "keep");
  // The child is passed in, but persistence belongs to the whole tree, so Keeper stays as well and
  // KeepChild keeps its parent.
  e.markPersistent(keepChild);  // marks the whole root
  kr.startSequence(kr.wait(3));
  run(1);
  take();

  // A true result means the request was accepted. The switch itself waits for the end of the
  // frame, so Level can still be found on the next line.
  EXPECT_TRUE(e.loadScene("Two"));
  EXPECT_NE(e.find("Level"), nullptr);  // at the end of the frame
  run(1);
  auto j = take();
  EXPECT_EQ(countOf(j, "one:destroy"), 1);
  EXPECT_EQ(countOf(j, "sub:destroy"), 1);
  EXPECT_EQ(countOf(j, "keep:destroy"), 0);
  EXPECT_FALSE(levelRef);
  EXPECT_FALSE(sub);
  EXPECT_EQ(e.find("Level"), nullptr);
  EXPECT_EQ(e.findWithTag("Ground"), nullptr);
  EXPECT_NE(e.find("Other"), nullptr);
  EXPECT_EQ(e.find("KeepChild"), &keepChild);
  EXPECT_EQ(e.activeSceneIndex(), 1);
  EXPECT_EQ(e.activeSceneName(), "Two");
  // The wait of 0.3 s began two frames ago, one of them the frame that switched scenes. It can
  // finish in these two frames only if the switch neither stopped nor restarted it.
  run(2);
  EXPECT_EQ(countOf(take(), "keep:seq-end"), 1);  // the persistent sequence kept running

  errors.clear();
  EXPECT_FALSE(e.loadScene("Nope"));
  e.loadScene(7);
  EXPECT_EQ(errorCount(), 2);
}

TEST_F(SceneWorld, BackgroundLoadReportsRisingProgressThenSwitches) {
  GameObject& keep = make("Loader");
  Recorder& r = recorder(keep, "loader");
  e.markPersistent(keep);
  auto op = e.loadSceneAsync(1);
  r.startSequence(waitLoad(r, op));
  take();
  std::vector<float> progress;
  int frames = 0;
  // The limit of 100 frames turns a load that never finishes into a failed check instead of a test
  // that hangs.
  while (!op->isDone() && frames < 100) {
    progress.push_back(op->progress());
    // The old scene stays in place for as long as the load is under way, and it is replaced only
    // when the operation reports done.
    EXPECT_NE(e.find("Level"), nullptr);
    run(1);
    ++frames;
  }
  ASSERT_TRUE(op->isDone());
  EXPECT_GT(frames, 2);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LT(progress.back(), 1.0f);
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(e.find("Level"), nullptr);
  EXPECT_NE(e.find("Other"), nullptr);
  run(1);
  EXPECT_EQ(countOf(take(), "loader:loaded"), 1);
  EXPECT_EQ(op->sceneIndex(), 1);

  auto bad = e.loadSceneAsync(9);
  // An invalid index still returns an operation, already done, so a sequence waiting on it does
  // not wait for ever.
  EXPECT_TRUE(bad->isDone());

  // A newer request replaces a background load; the older one does not hang.
  auto first = e.loadSceneAsync(0);
  auto second = e.loadSceneAsync(1);
  EXPECT_TRUE(first->isDone());
  // A plain load request also displaces the background load, and the displaced operation must then
  // report done, just as the first one did.
  e.loadScene(0);
  run(1);
  EXPECT_TRUE(second->isDone());
  EXPECT_NE(e.find("Level"), nullptr);
}

eng::Task loadNow(eng::Engine& e) {
  // The component that started this sequence is destroyed inside this call, but the coroutine's
  // frame has to stay alive until its next wait, because the next line still runs in it.
  e.loadSceneNow(1);  // unloads the scene that owns this very sequence
  journal().push_back("loaded-now");
  co_await eng::nextFrame();
  journal().push_back("never");
}
eng::Task outer(eng::Engine& e, Recorder& r) {
  // Once this returns, r refers to a destroyed component, so the lines after it write to the
  // journal directly and must not go through r.
  r.startSequence(loadNow(e));  // the inner one unloads both while this one waits for it
  journal().push_back("outer-after");
  co_await eng::nextFrame();
  journal().push_back("never");
}

TEST_F(SceneWorld, ASequenceMayUnloadItsOwnScene) {
  Recorder* r = e.find("Level")->getComponent<Recorder>();
  take();
  // All of this happens inside the one call: outer starts loadNow, which unloads the scene and
  // logs, then control returns to outer, which logs and suspends. Neither is resumed afterwards.
  r->startSequence(outer(e, *r));
  auto j = take();
  EXPECT_EQ(countOf(j, "loaded-now"), 1);
  EXPECT_EQ(countOf(j, "outer-after"), 1);
  EXPECT_EQ(countOf(j, "one:destroy"), 1);
  run(3);
  EXPECT_EQ(countOf(take(), "never"), 0);
  EXPECT_NE(e.find("Other"), nullptr);
}

eng::Task holdLoad(std::shared_ptr<eng::AsyncOperation> op) { co_await eng::waitLoad(op); }
eng::Task holdLoadBraced(std::shared_ptr<eng::AsyncOperation> op) { co_await eng::WaitLoad{op}; }
// The awaiter here is a named local in the coroutine's frame, while the two functions above await
// a temporary. All three forms must let go of what they captured when the sequence is stopped.
eng::Task holdCondition(std::shared_ptr<int> token) {
  auto w = eng::waitUntil([token] { return *token == 0; });
  co_await w;
}

TEST_F(World, StoppedWaitsReleaseWhatTheyHoldOnce) {
  Recorder& r = recorder(make("A"), "a");
  auto op = std::make_shared<eng::AsyncOperation>();
  auto token = std::make_shared<int>(1);
  r.startSequence(holdLoad(op));
  r.startSequence(holdLoadBraced(op));
  r.startSequence(holdCondition(token));
  run(2);
  EXPECT_GT(op.use_count(), 1);
  EXPECT_GT(token.use_count(), 1);
  r.stopAllSequences();
  // Exactly 1 means that just the test's own pointer is left. A wait that was not released would
  // leave the count higher, and one released twice would take away the test's own share.
  EXPECT_EQ(op.use_count(), 1);
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(SceneWorld, InactiveSceneObjectsAreCreatedWhenFirstActivated) {
  e.buildScenes.push_back({"Three", write("three.json", R"({"objects": [
    {"name": "Hidden", "active": false, "components": [{"type": "Recorder", "label": "h"}]}]})")});
  e.loadScene(2);
  run(1);
  take();
  GameObject* h = nullptr;
  // find skips inactive objects, so the hidden one has to be picked out by walking over all of
  // them.
  e.forEachObject([&](GameObject& o) {
    if (o.name() == "Hidden") h = &o;
  });
  ASSERT_NE(h, nullptr);
  run(1);
  EXPECT_TRUE(take().empty());
  h->setActive(true);
  // Loading the object inactive ran none of its callbacks; the first activation runs awake and
  // then enable at once. The label is already \"h\" because the scene data is applied before
  // awake, unlike with the recorder helper.
  EXPECT_EQ(take(), (std::vector<std::string>{"h:awake", "h:enable"}));
  run(1, 0.01);
  EXPECT_EQ(take(), (std::vector<std::string>{"h:start", "h:update", "h:late"}));
}

TEST_F(World, ShutdownTellsActiveComponentsTheAppQuits) {
  recorder(make("A"), "a");
  GameObject& off = make("B");
  recorder(off, "b");
  off.setActive(false);
  take();
  e.shutdown();
  // The second call must do nothing, so the quit entry appears once. The inactive object's
  // recorder gets none.
  e.shutdown();
  EXPECT_EQ(take(), (std::vector<std::string>{"a:quit"}));
}

TEST_F(World, WorldTransformsAgreeWithTheMatrices) {
  struct Case {
    eng::Vec3 pos, euler, scale;
  };
  // The parents are nested, not tried one by one: the leaf ends up below three levels that combine
  // an offset, rotations, a uniform scale and an uneven one.
  const Case parents[] = {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, {{1, 2, 3}, {0, 90, 0}, {2, 2, 2}}, {{-4, 0, 1}, {30, 45, 10}, {1, 3, 0.5f}}};
  GameObject* up = nullptr;
  for (const Case& c : parents) {  // each level below the previous one
    GameObject& o = make("L", up);
    o.setLocalPosition(c.pos);
    o.setLocalEulerAngles(c.euler);
    o.setLocalScale(c.scale);
    up = &o;
  }
  GameObject& leaf = make("Leaf", up);
  leaf.setLocalPosition({0.5f, -1, 2});
  // Column 3 of a glm matrix holds the translation, which is the leaf's world position.
  const eng::Vec3 fromMatrix(leaf.worldMatrix()[3]);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(leaf.position()[i], fromMatrix[i], 1e-4f);
  const eng::Vec3 targets[] = {{0, 0, 0}, {10, -3, 7}, {-2.5f, 8, 0.25f}};
  for (const eng::Vec3& t : targets) {
    // The target is in world space, so the local position must be worked out back through the
    // parents' scales and rotations for the read-back to match.
    leaf.setPosition(t);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(leaf.position()[i], t[i], 1e-4f);
  }
  const eng::Quat want = eng::eulerToQuat({10, 200, 30});
  leaf.setRotation(want);
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(leaf.rotation(), want)), 1.0f, 1e-5f);
  const eng::Vec3 before = leaf.position();
  leaf.translate({0, 0, 1});  // one unit along its own forward
  const eng::Vec3 moved = leaf.position() - before;
  const eng::Vec3 fwd = leaf.forward();
  // The step must equal the forward vector itself, so the parents' scales may not stretch or
  // shrink it.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(moved[i], fwd[i], 1e-4f);
}

TEST_F(World, ReparentingMovesTheSubtree) {
  GameObject& a = make("A");
  GameObject& b = make("B");
  GameObject& c = make("C", &b);
  b.setParent(&a);
  EXPECT_EQ(e.find("C"), &c);
  EXPECT_EQ(a.findChild("B/C"), &c);
  EXPECT_EQ(c.path(), "A/B/C");
  e.markPersistent(a);
  GameObject& d = make("D");
  c.setParent(&d);  // leaving the persistent tree
  d.setParent(&a);  // and joining it again, with the child
  // C was not moved by the last call; its parent D was. Persistence therefore has to reach the
  // whole subtree that joins a persistent root.
  EXPECT_TRUE(c.persistent());
  // A cycle is refused.
  errors.clear();
  // C now sits below D, which sits below A, so making C the parent of A would close a loop. The
  // call logs one error and leaves A a root.
  a.setParent(&c);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(errorCount(), 1);
}

}  // namespace
}  // namespace enginetest
