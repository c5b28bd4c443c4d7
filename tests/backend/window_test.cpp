#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/audio.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "support/temp_dir.h"

namespace fc {
namespace {

class QuitAt : public Component {
 public:
  explicit QuitAt(int frame) : frame_(frame) {}
  void Update() override {
    if (++seen == frame_) Engine::Current().Quit();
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
  Window() : engine_(EngineConfig{FC_ASSET_SOURCE_DIR, dir_.path(), 1}) {
    engine_.scenes.Register("Test", [](Scene&) {});
    engine_.scenes.LoadNow("Test");
  }
  test::TempDir dir_;
  Engine engine_;
};

TEST_F(Window, RunsFramesKeepsTheLayoutAndGivesBackAudioAndRender) {
  IAudioDevice* before = engine_.audio.get();
  bool firstFrame = false;
  WindowOptions opt;
  opt.maxFrames = 3;
  opt.vsync = false;
  opt.onFirstFrame = [&](double ms) {
    firstFrame = true;
    EXPECT_GE(ms, 0);
  };
  ASSERT_EQ(RunWindowed(engine_, opt), 0);
  EXPECT_TRUE(firstFrame);
  EXPECT_EQ(engine_.time.frameCount, 3);
  // The start size keeps 1:2 whatever the display allows.
  EXPECT_GT(engine_.input.layout.width, 0);
  EXPECT_NEAR(engine_.input.layout.height, 2 * engine_.input.layout.width, 2);
  EXPECT_EQ(engine_.audio.get(), before);
  EXPECT_FALSE(engine_.render);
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

}  // namespace
}  // namespace fc
