/*
 * Drives an engine without a display, frame by frame, and checks component lifecycle, deferred
 * destruction and scene loads, messages, tasks, delayed calls, lookups by type and the random
 * generator. The fixture makes an engine with an empty active scene; a test adds components to it,
 * steps the backend and reads back what they recorded. Probe writes to a log the fixture owns, so
 * its lines can still be read once the component is destroyed, while Stepper keeps its record in
 * itself and is read only while alive. Waits are counted in frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "support/game_harness.h"

namespace fc {
namespace {

struct Log {
  std::vector<std::string> lines;
};

class Probe : public Component {
 public:
  explicit Probe(Log* log, std::string id = "p") : log_(log), id_(std::move(id)) {}
  // The handlers are registered here, and Awake runs inside AddComponent, so a Probe can take
  // messages as soon as it has been added.
  void Awake() override {
    log_->lines.push_back(id_ + ":Awake");
    OnMessage("Ping", [this] { log_->lines.push_back(id_ + ":Ping"); });
    // The int parameter is part of the match: a send with a string or with no argument finds no
    // handler here and adds no line.
    OnMessage("Add", [this](int n) { log_->lines.push_back(id_ + ":Add" + std::to_string(n)); });
    OnMessage("Later", [this] { log_->lines.push_back(id_ + ":Later"); });
  }
  void Start() override { log_->lines.push_back(id_ + ":Start"); }
  // Counted rather than logged, so that stepping many frames leaves the log with just lifecycle
  // and message lines to compare.
  void Update() override { ++updates; }
  void OnDestroy() override { log_->lines.push_back(id_ + ":OnDestroy"); }
  int updates = 0;

 private:
  Log* log_;
  std::string id_;
};

class EngineCore : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the harness and its engine exist before the backend
  // takes the engine. LoadNow does not wait for the end of a frame, which gives scene() an active
  // scene to dereference from the first line of a test.
  EngineCore() : backend_(engine_) {
    engine_.scenes.Register("Empty", [](Scene&) {});
    engine_.scenes.Register("Other", [](Scene& s) { s.CreateGameObject("OtherRoot"); });
    engine_.scenes.LoadNow("Empty");
  }
  Scene& scene() { return *engine_.scenes.active(); }
  Log log_;  // outlives the engine: components log from OnDestroy
  // Must stay above engine_, which binds to the engine inside it, and above backend_, which is
  // built from that reference.
  test::GameHarness h_{1, FC_ASSET_SOURCE_DIR, test::GameHarness::Setup::kEngine};
  Engine& engine_ = h_.engine();
  HeadlessBackend backend_;
};

TEST_F(EngineCore, LifecycleRunsAwakeAtOnceStartBeforeFirstUpdate) {
  GameObject* o = scene().CreateGameObject("A");
  auto* p = o->AddComponent<Probe>(&log_);
  // Start is still owed at this point; it comes with the first step, and the Update of that same
  // step makes the count 1.
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"p:Awake"}));
  backend_.Step();
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"p:Awake", "p:Start"}));
  EXPECT_EQ(p->updates, 1);
  o->SetActive(false);
  backend_.Step();
  EXPECT_EQ(p->updates, 1) << "inactive objects get no Update";
}

TEST_F(EngineCore, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
  GameObject* parent = scene().CreateGameObject("Parent");
  GameObject* child = scene().CreateGameObject("Child", &parent->transform);
  child->AddComponent<Probe>(&log_, "child");
  // Taken before Destroy, because the raw pointers dangle after the step. A handle can still be
  // asked then and answers null.
  ObjectRef pr(parent), cr(child);
  scene().Destroy(parent);
  EXPECT_EQ(pr.Get(), parent) << "still there until the frame ends";
  EXPECT_EQ(scene().Find("Parent"), nullptr) << "but no longer found by name";
  backend_.Step();
  EXPECT_EQ(pr.Get(), nullptr);
  EXPECT_EQ(cr.Get(), nullptr);
  // The Probe sits on the child alone, so this line shows that destroying the parent ran the
  // child's own OnDestroy.
  EXPECT_EQ(log_.lines.back(), "child:OnDestroy");
}

TEST_F(EngineCore, WeakHandlesDieWithTheirSceneAndPersistentObjectsSurvive) {
  GameObject* a = scene().CreateGameObject("A");
  GameObject* keep = scene().CreateGameObject("Keep");
  GameObject* keepChild = scene().CreateGameObject("KeepChild", &keep->transform);
  SceneManager::DontDestroyOnLoad(keep);
  // One handle for an object left behind, one for a kept root and one for a child that was never
  // marked itself.
  ObjectRef ar(a), kr(keep), kcr(keepChild);
  SceneManager::LoadScene("Other");
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Empty") << "loads wait for the end of the frame";
  backend_.Step();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Other");
  EXPECT_EQ(ar.Get(), nullptr);
  EXPECT_EQ(kr.Get(), keep);
  EXPECT_EQ(kcr.Get(), keepChild) << "children go along";
  EXPECT_EQ(keepChild->transform.parent(), &keep->transform);
  // The search goes through the scene manager, which finds both the object carried over and the
  // root the new scene made.
  EXPECT_EQ(engine_.scenes.Find("Keep"), keep);
  EXPECT_NE(engine_.scenes.Find("OtherRoot"), nullptr);
  EXPECT_FALSE(ObjectRef().Get());
}

TEST_F(EngineCore, MessagesReachEveryHandlingComponentWithTheirArgument) {
  GameObject* o = scene().CreateGameObject("A");
  o->AddComponent<Probe>(&log_, "one");
  o->AddComponent<Probe>(&log_, "two");
  // Drops the two Awake lines, leaving only what the sends below produce.
  log_.lines.clear();
  EXPECT_TRUE(o->SendMessage("Ping"));
  EXPECT_TRUE(o->SendMessage("Add", 7));
  EXPECT_FALSE(o->SendMessage("Nobody"));
  EXPECT_FALSE(o->SendMessage("Add", std::string("wrong type"))) << "a handler that cannot take it does not count";
  EXPECT_FALSE(o->SendMessage("Add")) << "nor one that got no argument";
  // A message goes to the components in the order they were added, and the three refused sends
  // leave no trace.
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"one:Ping", "two:Ping", "one:Add7", "two:Add7"}));
}

class Stepper : public Component {
 public:
  std::vector<int64_t> frames;
  std::vector<double> times;
  // Notes the frame number before each suspension and -1 on finishing. With n = 3, started at
  // frame 3, it notes 3, 4 and 5, and the third resumption, in frame 6, notes -1.
  Task CountFrames(int n) {
    for (int i = 0; i < n; ++i) {
      frames.push_back(Time::frameCount());
      co_await NextFrame{};
    }
    frames.push_back(-1);
  }
  // Notes the clock before each wait, so the size of times is one more than the number of waits
  // that have ended, until the last wait ends.
  Task Blows(int n) {
    for (int i = 0; i < n; ++i) {
      times.push_back(Time::time());
      co_await WaitSeconds{0.5f};
    }
  }
  // Stopping from inside does not cut the running step short: the body goes on to its co_await and
  // is simply not resumed from there.
  Task StopsItself() {
    frames.push_back(Time::frameCount());
    StopAllTasks();
    co_await NextFrame{};
    frames.push_back(999);  // never reached
  }
};

TEST_F(EngineCore, TaskFirstStepRunsAtOnceThenOncePerFrame) {
  // Moves the frame count off zero, so that the 3 expected below can't be a default value.
  backend_.Step(3);
  auto* s = scene().CreateGameObject("S")->AddComponent<Stepper>();
  s->StartTask(s->CountFrames(3));
  ASSERT_EQ(s->frames.size(), 1u) << "first step inside StartTask";
  EXPECT_EQ(s->frames[0], 3);
  backend_.Step(3);
  EXPECT_EQ(s->frames, (std::vector<int64_t>{3, 4, 5, -1}));
  EXPECT_EQ(s->RunningTaskCount(), 0u);
}

TEST_F(EngineCore, WaitSecondsCountsScaledTime) {
  auto* s = scene().CreateGameObject("S")->AddComponent<Stepper>();
  s->StartTask(s->Blows(3));
  // The first entry was made inside StartTask at time 0. After 29 frames 29/60 s have passed, just
  // short of 0.5 s; the next frame reaches it.
  backend_.Step(29);
  EXPECT_EQ(s->times.size(), 1u);
  backend_.Step(1);
  EXPECT_EQ(s->times.size(), 2u) << "0.5 s is 30 frames of 1/60 s";
  Time::setTimeScale(0);
  backend_.Step(100);
  EXPECT_EQ(s->times.size(), 2u) << "a paused clock holds game-time waits";
  Time::setTimeScale(1);
  // The second wait began on the frame that ended the first and gained nothing during the pause,
  // so it needs its full 30 frames now.
  backend_.Step(30);
  EXPECT_EQ(s->times.size(), 3u);
}

TEST_F(EngineCore, StopAllTasksEndsTasksEvenFromInsideOne) {
  auto* s = scene().CreateGameObject("S")->AddComponent<Stepper>();
  s->StartTask(s->CountFrames(10));
  s->StopAllTasks();
  backend_.Step(5);
  // The one entry is the step that ran inside StartTask, before the stop.
  EXPECT_EQ(s->frames.size(), 1u);
  s->frames.clear();
  s->StartTask(s->StopsItself());
  backend_.Step(3);
  EXPECT_EQ(s->frames.size(), 1u);
  EXPECT_EQ(s->RunningTaskCount(), 0u);
}

// A task, a call by message name and a call by function are all pending when their object goes.
// The 60 frames make 1 s, well past the 0.3 s delays. Only the log and a local flag are checked
// afterwards, since both components are gone by then.
TEST_F(EngineCore, TasksAndDelayedCallsNeverOutliveTheirComponent) {
  GameObject* o = scene().CreateGameObject("S");
  auto* s = o->AddComponent<Stepper>();
  auto* p = o->AddComponent<Probe>(&log_);
  s->StartTask(s->CountFrames(100));
  p->Invoke("Later", 0.3f);
  bool fnRan = false;
  p->Invoke([&] { fnRan = true; }, 0.3f);
  scene().Destroy(o);
  backend_.Step(60);
  EXPECT_EQ(std::count(log_.lines.begin(), log_.lines.end(), "p:Later"), 0);
  EXPECT_FALSE(fnRan);
}

TEST_F(EngineCore, DelayedCallRunsOnceAfterItsDelay) {
  auto* p = scene().CreateGameObject("S")->AddComponent<Probe>(&log_);
  p->Invoke("Later", 0.3f);
  // 17 frames are 0.283 s, one frame short of the delay.
  backend_.Step(17);
  EXPECT_EQ(std::count(log_.lines.begin(), log_.lines.end(), "p:Later"), 0);
  backend_.Step(1);
  EXPECT_EQ(std::count(log_.lines.begin(), log_.lines.end(), "p:Later"), 1) << "0.3 s is 18 frames";
  // Another full second would show a call that repeats instead of being dropped after it ran.
  backend_.Step(60);
  EXPECT_EQ(std::count(log_.lines.begin(), log_.lines.end(), "p:Later"), 1);
}

TEST_F(EngineCore, ObjectsMadeDuringUpdateJoinNextFrame) {
  class Spawner : public Component {
   public:
    Log* log;
    void Update() override {
      if (done) return;
      // Set before the object is made, so later frames make no second one and the lookup by name
      // below is unambiguous.
      done = true;
      gameObject()->scene()->CreateGameObject("New")->AddComponent<Probe>(log, "new");
    }
    bool done = false;
  };
  auto* sp = scene().CreateGameObject("Spawner")->AddComponent<Spawner>();
  sp->log = &log_;
  backend_.Step();
  auto* made = scene().Find("New")->GetComponent<Probe>();
  // The new Probe was added in the middle of this frame's updates and must not be picked up by the
  // pass already under way.
  EXPECT_EQ(made->updates, 0);
  backend_.Step();
  EXPECT_EQ(made->updates, 1);
}

// Lookups by type keep each component's answers: they must stay those of dynamic_cast for every
// object, whatever was asked before and of which other object.
struct Named {
  virtual ~Named() = default;
  // Read through a pointer found by lookup, this shows that the pointer was adjusted to the Named
  // part and not merely reinterpreted.
  std::string label = "named";
};
class Shape : public Component {};
class Round : public Shape {};
class Square : public Shape {};
class Plain : public Component {};
class Labelled : public Named, public Square {};  // its Component part does not start it

TEST_F(EngineCore, ComponentLookupsByTypeMatchDynamicCastOnEveryObject) {
  GameObject* a = scene().CreateGameObject("A");
  // The order of adding is part of the test: on A a Plain comes before the first Shape, and on B
  // the Labelled, itself a Square, comes before the Round.
  auto* aPlain = a->AddComponent<Plain>();
  auto* aRound = a->AddComponent<Round>();
  auto* aSquare = a->AddComponent<Square>();
  GameObject* b = scene().CreateGameObject("B");
  auto* bLabelled = b->AddComponent<Labelled>();
  auto* bRound = b->AddComponent<Round>();
  GameObject* c = scene().CreateGameObject("C");
  c->AddComponent<Plain>();
  struct Case {
    const char* name;
    std::function<void()> check;
  };
  // The same types are asked of different objects, with different answers: Square is the third
  // component on A and the first on B. An answer kept per type without regard to the component's
  // real class would fail here.
  const Case cases[] = {
      {"the first of a base type", [&] { EXPECT_EQ(a->GetComponent<Shape>(), aRound); }},
      {"a derived type past another", [&] { EXPECT_EQ(a->GetComponent<Square>(), aSquare); }},
      {"a type the object lacks", [&] { EXPECT_EQ(c->GetComponent<Shape>(), nullptr); }},
      {"every one of a base type", [&] {
         EXPECT_EQ(a->GetComponents<Shape>(), (std::vector<Shape*>{aRound, aSquare}));
       }},
      {"the same type on another object, first there", [&] { EXPECT_EQ(b->GetComponent<Square>(), bLabelled); }},
      {"through a second base", [&] {
         Square* s = b->GetComponent<Square>();
         ASSERT_NE(s, nullptr);
         // Compared as Component pointers, so that both sides are converted to the same base
         // before their addresses are compared.
         EXPECT_EQ(static_cast<Component*>(s), static_cast<Component*>(bLabelled));
         EXPECT_EQ(s->gameObject(), b);
       }},
      {"a type outside the components' tree", [&] {
         // Named does not derive from Component, so this is a cast across the Labelled object,
         // from its Component part to its other base.
         Named* n = b->GetComponent<Named>();
         ASSERT_NE(n, nullptr);
         EXPECT_EQ(n->label, "named");
         EXPECT_EQ(a->GetComponent<Named>(), nullptr);
       }},
      {"the plain one", [&] {
         EXPECT_EQ(a->GetComponent<Plain>(), aPlain);
         EXPECT_EQ(b->GetComponent<Plain>(), nullptr);
       }},
      {"a round on the labelled object", [&] { EXPECT_EQ(b->GetComponent<Round>(), bRound); }},
  };
  // Asked in order, again in reverse, then again in order: kept answers must not drift.
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = 0; i < std::size(cases); ++i) {
      // The middle pass counts down: with 9 cases, i = 0 picks index 8. Each answer is thus asked
      // for after different predecessors.
      const Case& k = cases[pass == 1 ? std::size(cases) - 1 - i : i];
      SCOPED_TRACE(std::string(k.name) + ", pass " + std::to_string(pass));
      k.check();
    }
}

TEST_F(EngineCore, RandomRangeExcludesTheUpperBound) {
  Random r(5);
  for (int i = 0; i < 1000; ++i) {
    int v = r.Range(1, 4);
    EXPECT_GE(v, 1);
    EXPECT_LT(v, 4);
  }
  // An empty or reversed range gives its lower bound instead of failing.
  EXPECT_EQ(r.Range(3, 3), 3);
  EXPECT_EQ(r.Range(3, 1), 3);
  Random a(42), b(42);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

// A seed is a world: these draws are ours, on top of a generator the standard defines bit for
// bit, so they are the same with every compiler and library. A change here changes every
// seed's world.
TEST_F(EngineCore, RandomDrawsAreFixedForEverySeed) {
  std::mt19937_64 standard;
  // Discards 9999 outputs; the value checked is the 10000th of a default-seeded generator.
  for (int i = 0; i < 9999; ++i) standard();
  EXPECT_EQ(standard(), 9981545732273789042ull) << "the standard's check value";
  Random one(1);
  std::vector<int> tens;
  for (int i = 0; i < 6; ++i) tens.push_back(one.Range(0, 10));
  EXPECT_EQ(tens, (std::vector<int>{8, 2, 0, 6, 4, 9}));
  Random r(42);
  struct Case {
    int lo, hi, expected;
  };
  // Drawn in order from one generator, so moving a case changes the expected values. The second
  // range is 4294967295 wide, more than an int can hold, and the last has a single possible value.
  const Case cases[] = {
      {-3, 4, 3}, {INT_MIN, INT_MAX, -591621534}, {0, 1000000007, 345331961}, {5, 6, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(r.Range(c.lo, c.hi), c.expected) << c.lo << " .. " << c.hi;
  // Just over half of all outputs are drawn again for this bound.
  Random z(7);
  EXPECT_EQ(z.Below((uint64_t{1} << 63) | 1), 4692580601820535206ull);
  // Depends on how many outputs the draw before it used up, so it fixes the number of redraws as
  // well as the result.
  EXPECT_EQ(z.Below(3), 0u);
}

}  // namespace
}  // namespace fc
