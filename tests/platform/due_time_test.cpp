// What the engine says is due: the window loop sleeps exactly that long, so every animation,
// wait and delayed call must be reported, and nothing once the screen is still.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/backend/frame_clock.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"

namespace fc {
namespace {

// Infinity stands for no pending work. It compares equal to itself, so the tests can check for it
// with EXPECT_EQ.
constexpr double kNever = std::numeric_limits<double>::infinity();

class Waits : public Component {
 public:
  Task Frames(int n) {
    for (int i = 0; i < n; ++i) co_await NextFrame{};
  }
  Task Seconds(float s) { co_await WaitSeconds{s}; }
  Task RealSeconds(float s) { co_await WaitSecondsRealtime{s}; }
  void Awake() override {
    // Registered in Awake so the handler is in place before a test reaches "Poke", either by
    // SendMessage or by Invoke with a delay.
    OnMessage("Poke", [this] { poked = true; });
  }
  bool poked = false;
};

// Holds one running scene with a single waiter object. Tests start work on the waiter, read Due()
// before stepping to see what was reported, then step the backend to let the work run out.
class DueTime : public ::testing::Test {
 public:
  DueTime() : backend_(engine_) {
    h_.LoadEmpty();
    obj_ = engine_.scenes.active()->CreateGameObject("Waiter");
    waits_ = obj_->AddComponent<Waits>();
    // Creating the waiter is itself a change to the scene. These frames let it settle, so that a
    // test starts with nothing due.
    backend_.Step(2);
  }
  double Due() const { return engine_.SecondsUntilDue(); }
  // Frames stepped until nothing is due at once (at most `cap`).
  int FramesWhileDueNow(int cap = 1000) {
    int n = 0;
    // Only an exact 0 counts as due now, so the loop also ends when the next work lies some time
    // ahead. The cap keeps work that stays due from hanging the test.
    while (Due() == 0 && n < cap) {
      backend_.Step();
      ++n;
    }
    return n;
  }
  // The order of these members matters: they are initialised as declared, engine_ refers into h_,
  // and backend_ is built on engine_.
  test::GameHarness h_{1, FC_ASSET_SOURCE_DIR, test::GameHarness::Setup::kEngine};
  Engine& engine_ = h_.engine();
  HeadlessBackend backend_;
  GameObject* obj_ = nullptr;
  Waits* waits_ = nullptr;
};

TEST_F(DueTime, AStillSceneHasNothingDue) { EXPECT_EQ(Due(), kNever); }

// Each row starts one kind of pending work, then reads the answer at once.
TEST_F(DueTime, TimedWaitsAndDelayedCallsAnswerTheirRealSecondsLeft) {
  struct Case {
    const char* what;
    float timeScale;
    std::function<void(Waits&)> start;
    // Real seconds, not game seconds: 0.5 s of game time at scale 2 is over in 0.25 s, and at
    // scale 0 it does not come at all.
    double due;
  };
  const std::vector<Case> cases = {
      {"a wait of 0.5 s of game time", 1, [](Waits& w) { w.StartTask(w.Seconds(0.5f)); }, 0.5},
      {"the same at double speed", 2, [](Waits& w) { w.StartTask(w.Seconds(0.5f)); }, 0.25},
      {"the same while time stands still", 0, [](Waits& w) { w.StartTask(w.Seconds(0.5f)); }, kNever},
      {"a wait of real time ignores the time scale", 0, [](Waits& w) { w.StartTask(w.RealSeconds(0.5f)); }, 0.5},
      {"a delayed call by name", 1, [](Waits& w) { w.Invoke("Poke", 0.3f); }, 0.3},
      {"a delayed call while time stands still", 0, [](Waits& w) { w.Invoke("Poke", 0.3f); }, kNever},
      {"the earliest of two", 1,
       [](Waits& w) {
         w.StartTask(w.Seconds(0.8f));
         w.Invoke("Poke", 0.2f);
       },
       0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one waiter. Work left from an earlier row could be the earliest due and hide
    // the answer of this one, so both kinds are cancelled before the time scale changes.
    waits_->StopAllTasks();
    waits_->CancelInvoke();
    engine_.time.timeScale = c.timeScale;
    backend_.Step();
    ASSERT_EQ(Due(), kNever);
    c.start(*waits_);
    // Infinity is compared on its own, because infinity minus infinity is not a number and cannot
    // be held against a tolerance.
    if (std::isinf(c.due)) EXPECT_EQ(Due(), kNever);
    else EXPECT_NEAR(Due(), c.due, 1e-5);
  }
}

TEST_F(DueTime, AWaitIsDueAgainWhenItsTimeHasComeAndNothingAfterIt) {
  waits_->StartTask(waits_->Seconds(0.5f));
  // A loop that slept the whole wait: the clocks move on, the frame is an ordinary one.
  const FrameClock::Timing t = FrameClock::ForFrame(Due(), true, Due());
  // The skip is the 0.5 s slept less one frame. What is left of the wait therefore fits into the
  // single Step below, which finishes the task.
  engine_.SkipTime(t.skip);
  EXPECT_LE(Due(), 1.0 / 60 + 1e-9);
  backend_.Step();
  EXPECT_EQ(waits_->RunningTaskCount(), 0u);
  EXPECT_EQ(Due(), kNever);
}

TEST_F(DueTime, FrameWaitsFlashesMessagesAndInputWantTheNextFrame) {
  struct Case {
    const char* what;
    std::function<void(DueTime&)> start;
    int frames;  // frames that follow before the scene is still again
  };
  const std::vector<Case> cases = {
      {"a task waiting three frames", [](DueTime& t) { t.waits_->StartTask(t.waits_->Frames(3)); }, 3},
      {"a message, whose handler an Update may act on", [](DueTime& t) { t.obj_->SendMessage("Poke"); }, 1},
      {"a queued tap", [](DueTime& t) { t.engine_.input.QueueTap({10, 10}); }, 2},
      {"a button's press flash", [](DueTime& t) {
         GameObject* b = t.engine_.scenes.active()->CreateGameObject("B", &t.obj_->transform);
         b->AddComponent<Button>()->Click();
       }, 6},
      {"an animator's hurt flash", [](DueTime& t) {
         auto* a = t.obj_->AddComponent<Animator>();
         a->flashTrigger = "Hurt";
         a->flashFrames = 5;
         a->SetTrigger("Hurt");
       }, 5},
      {"a scene load", [](DueTime&) { SceneManager::LoadScene("Empty"); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Due(), kNever);
    // The row gets the fixture itself. What it adds, such as the button or the animator, stays in
    // the scene for later rows, so the check above must hold again before each start.
    c.start(*this);
    EXPECT_EQ(Due(), 0);
    EXPECT_EQ(FramesWhileDueNow(), c.frames);
    EXPECT_EQ(Due(), kNever);
    // Looked up by name in the active scene, since obj_ and waits_ would point to destroyed
    // objects after the load. Both are set again before another row can use them.
    if (!engine_.scenes.active()->Find("Waiter")) {  // the load took the waiter with it
      obj_ = engine_.scenes.active()->CreateGameObject("Waiter");
      waits_ = obj_->AddComponent<Waits>();
      backend_.Step(2);
    }
  }
}

TEST(FrameClockRules, SleepsCountAsRealTimeAndTheWakingFrameIsAnOrdinaryOne) {
  struct Case {
    const char* what;
    double elapsed;
    bool slept;
    double planned;
    double skip;
    float dt;
  };
  const double f = FrameClock::kFrame;
  const double inf = std::numeric_limits<double>::infinity();
  // A slept frame splits its time into skip and dt, with dt at most one frame: 0.005 s is all dt,
  // while 0.5 s leaves 0.5 - f to skip. Sleeping 5 s on a plan of 0.5 s counts as 0.6 s, the plan
  // plus 0.1. With an infinite plan the full 300 s count. A running frame skips nothing and has
  // its dt cut to 0.1.
  const std::vector<Case> cases = {
      {"a running frame", 0.016, false, 0, 0, 0.016f},
      {"a running frame after a stall", 2.0, false, 0, 0, 0.1f},
      {"slept half a second for a wait", 0.5, true, 0.5, 0.5 - f, static_cast<float>(f)},
      {"slept a few minutes until a tap", 300, true, inf, 300 - f, static_cast<float>(f)},
      {"woken by a tap soon after a frame", 0.005, true, 0.4, 0, 0.005f},
      {"slept far past what was planned: a stall", 5.0, true, 0.5, 0.6 - f, static_cast<float>(f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameClock::Timing t = FrameClock::ForFrame(c.elapsed, c.slept, c.planned);
    EXPECT_NEAR(t.skip, c.skip, 1e-9);
    EXPECT_FLOAT_EQ(t.dt, c.dt);
  }
  EXPECT_EQ(FrameClock::WaitMs(inf), -1);
  // 0.0101 s is 10.1 ms; a wait of 10 ms would end 0.1 ms too soon.
  EXPECT_EQ(FrameClock::WaitMs(0.0101), 11) << "rounded up: never wake before it is due";
}

}  // namespace
}  // namespace fc
