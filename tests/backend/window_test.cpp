#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/audio/audio.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"

namespace fc {
namespace {

// Stands for a running animation: it wants every frame until it quits.
class QuitAt : public Component {
 public:
  explicit QuitAt(int frame) : frame_(frame) {}
  void Update() override {
    if (++seen == frame_) Engine::Current().Quit();
    Engine::Current().RequestFrame();
  }
  int seen = 0;

 private:
  int frame_;
};

// The window loop on SDL's dummy video driver: a real window and renderer, no screen.
class Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  Window() {
    h_.LoadEmpty("Test");
  }
  test::GameHarness h_{1, FC_ASSET_SOURCE_DIR, test::GameHarness::Setup::kEngine};
  Engine& engine_ = h_.engine();
};

TEST_F(Window, RunsFramesKeepsTheLayoutAndGivesBackTheBackend) {
  engine_.scenes.active()->CreateGameObject("Busy")->AddComponent<QuitAt>(1000);
  Backend* before = &engine_.backend();
  bool firstFrame = false;
  WindowOptions opt;
  opt.maxFrames = 3;
  opt.vsync = false;
  opt.onFirstFrame = [&](double ms) {
    firstFrame = true;
    EXPECT_GE(ms, 0);
  };
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(RunWindowed(engine_, opt), 0);
  const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Without vsync the loop paces itself: three frames take at least two frame times.
  EXPECT_GE(real, 2.0 / 60 - 0.003);
  EXPECT_TRUE(firstFrame);
  EXPECT_EQ(engine_.time.frameCount, 3);
  // The start size keeps 1:2 whatever the display allows.
  EXPECT_GT(engine_.input.layout.width, 0);
  EXPECT_NEAR(engine_.input.layout.height, 2 * engine_.input.layout.width, 2);
  EXPECT_EQ(&engine_.backend(), before) << "the engine's own backend is back";
}

TEST_F(Window, QuitFromTheGameEndsTheLoop) {
  auto* q = engine_.scenes.active()->CreateGameObject("Quitter")->AddComponent<QuitAt>(2);
  WindowOptions opt;
  opt.maxFrames = 50;
  opt.vsync = false;
  ASSERT_EQ(RunWindowed(engine_, opt), 0);
  EXPECT_EQ(q->seen, 2);
  EXPECT_EQ(engine_.time.frameCount, 2);
}

// Waits in game time, then taps the middle of the window through SDL's own queue: the
// events the window loop has to wake for.
class TapLater : public Component {
 public:
  explicit TapLater(float seconds) : seconds_(seconds) {}
  void Start() override { StartTask(Run()); }
  Task Run() {
    co_await WaitSeconds{seconds_};
    wokeAtFrame = Time::frameCount();
    wokeAtTime = Time::time();
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event ev{};
      ev.type = type;
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      ev.button.x = Engine::Current().input.layout.width / 2;
      ev.button.y = Engine::Current().input.layout.height / 2;
      SDL_PushEvent(&ev);
    }
  }
  int64_t wokeAtFrame = 0;
  double wokeAtTime = 0;

 private:
  float seconds_;
};

TEST_F(Window, SleepsWhileNothingIsDueAndWakesForATimedWaitAndForEveryInput) {
  Scene& s = *engine_.scenes.active();
  GameObject* canvas = s.CreateGameObject("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* b = s.CreateGameObject("Button", &canvas->transform);
  b->transform.size = {400, 400};
  auto* button = b->AddComponent<Button>();
  int64_t clickedAtFrame = 0;
  button->onClick = [&] {
    clickedAtFrame = Time::frameCount();
    Engine::Current().Quit();
  };
  auto* tap = s.CreateGameObject("Tapper")->AddComponent<TapLater>(0.3f);
  WindowStats stats;
  WindowOptions opt;
  opt.maxSeconds = 5;  // only if the loop never wakes
  opt.stats = &stats;
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(RunWindowed(engine_, opt), 0);
  const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Frame 1 draws the scene; then nothing until the wait is due: one frame, not eighteen.
  EXPECT_EQ(tap->wokeAtFrame, 2);
  // Game time went on through the sleep, so the wait kept its real length.
  EXPECT_GE(tap->wokeAtTime, 0.3 - 1e-6);
  EXPECT_LT(real, 3.0);
  // The press and the release each got a frame, and the click came on the release.
  EXPECT_EQ(clickedAtFrame, 4);
  EXPECT_EQ(engine_.time.frameCount, 4);
  EXPECT_EQ(stats.steps.load(), 4);
  EXPECT_EQ(stats.presents.load(), 4) << "every stepped frame is presented, and only those";
}

// Feeds SDL events into the window's queue one frame at a time, as the system would; it
// wants every frame, so the loop runs on to maxFrames instead of sleeping.
class EventFeed : public Component {
 public:
  std::vector<std::vector<SDL_Event>> frames;
  void Update() override {
    if (next_ < frames.size())
      for (SDL_Event e : frames[next_]) SDL_PushEvent(&e);
    ++next_;
    Engine::Current().RequestFrame();
  }

 private:
  size_t next_ = 0;
};

SDL_Event Focus(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}
SDL_Event Mouse(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 40;
  e.button.y = 40;
  return e;
}

// Focus comes and goes around clicks: the click that brings the window back counts, a window
// manager's brief grab in the middle of a click does not cut it, and a press whose release
// was lost while away ends without a click.
TEST_F(Window, ClicksSurviveFocusChanges) {
  const SDL_Event lost = Focus(SDL_WINDOWEVENT_FOCUS_LOST), gained = Focus(SDL_WINDOWEVENT_FOCUS_GAINED);
  const SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN), up = Mouse(SDL_MOUSEBUTTONUP);
  struct Case {
    const char* label;
    std::vector<std::vector<SDL_Event>> frames;
    int clicks;
  };
  const Case cases[] = {
      {"click after focus returns", {{lost}, {gained}, {down}, {up}}, 1},
      {"focus lost and found on the click", {{lost, gained, down}, {up}}, 1},
      {"grab in the middle of a click", {{down}, {lost}, {gained}, {up}}, 0},
      {"grab without a focus-in", {{down}, {lost}, {up}}, 1},
      {"release lost while away, then a new click", {{down}, {lost}, {}, {down}, {up}}, 1},
  };
  for (const Case& c : cases) {
    Scene& scene = *engine_.scenes.active();
    GameObject* canvas = scene.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->transform.size = {1080, 2160};
    GameObject* whole = scene.CreateGameObject("Whole", &canvas->transform);
    whole->transform.size = {1080, 2160};
    int clicks = 0;
    whole->AddComponent<Button>()->onClick = [&] { ++clicks; };
    auto* feed = scene.CreateGameObject("Feed")->AddComponent<EventFeed>();
    feed->frames = c.frames;
    engine_.input.lastUiClickTime = -1e9;  // the last case's click is no double click
    WindowOptions opt;
    opt.maxFrames = static_cast<int>(c.frames.size()) + 6;
    opt.vsync = false;
    ASSERT_EQ(RunWindowed(engine_, opt), 0);
    // Focus gained with SDL's own button state up ends a held press: "grab in the middle"
    // above is that case, as SDL never saw the button go down.
    EXPECT_EQ(clicks, c.clicks) << c.label;
    EXPECT_FALSE(whole->GetComponent<Button>()->pressed) << c.label;
    scene.Destroy(canvas);
    scene.Destroy(feed->gameObject());
    scene.FlushDestroyed();
  }
}

}  // namespace
}  // namespace fc
