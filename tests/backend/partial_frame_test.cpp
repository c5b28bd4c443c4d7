// The window in software draws only what changed over the last frame's pixels: through a
// played game, every such frame must come out as the frame drawn whole, and that as SDL alone
// draws it.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "backend/canvas_probe.h"
#include "game/floating_text.h"
#include "game/game_manager.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/sprite_renderer.h"
#include "support/game_harness.h"
#include "support/record_builders.h"

namespace fc {
namespace {

constexpr int kW = test::kShotW, kH = test::kShotH;

class PartialFrames : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(partial_.ok()) << partial_.error(); }

  // Draws the frame partly over the last one, and whole in a renderer that never drew before
  // (as a screenshot is), and compares every pixel.
  void Check(const std::string& what) {
    DirtyRegion region;
    ASSERT_TRUE(partial_.DrawChanges(h.engine(), &region)) << partial_.error();
    OffscreenRenderer whole(kW, kH), sdlOnly(kW, kH, true);
    ASSERT_TRUE(whole.Draw(h.engine())) << whole.error();
    ASSERT_TRUE(sdlOnly.Draw(h.engine())) << sdlOnly.error();
    RenderedFrame got, want, sdls;
    ASSERT_TRUE(partial_.ReadPixels(&got));
    ASSERT_TRUE(whole.ReadPixels(&want));
    ASSERT_TRUE(sdlOnly.ReadPixels(&sdls));
    // Tinted copies (the texts, a fading tip) blended by our own loop, as SDL blends them.
    EXPECT_TRUE(want.rgba == sdls.rgba) << what << ", frame " << frames_ + 1 << ": not the bytes SDL blends";
    ++frames_;
    if (!region.whole) {
      ++partialFrames_;
      for (const PixelRect& r : region.rects) drawnPixels_ += int64_t(r.w) * r.h;
    }
    if (got.rgba == want.rgba) return;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (got.At(x, y) != want.At(x, y)) {
          auto show = [](std::array<uint8_t, 4> c) {
            return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
          };
          ADD_FAILURE() << what << ", frame " << frames_ << ": first wrong pixel at " << x << "," << y << ": "
                        << show(got.At(x, y)) << " for " << show(want.At(x, y)) << " ("
                        << (region.whole ? "a whole frame" : std::to_string(region.rects.size()) + " rectangles")
                        << ")";
          return;
        }
  }
  // Frames stepped, each checked, until `done` (at most `frames`).
  void PlayUntil(const std::string& what, const std::function<bool()>& done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) {
      h.Step();
      Check(what);
      if (HasFailure()) return;
    }
    EXPECT_TRUE(done()) << what << " did not end";
  }
  // Whole frames: the menu covers most of the window.
  void OpenAndCloseTheMenu() {
    ASSERT_TRUE(h.Click("MenuButton"));
    h.Step();
    Check("the menu opens");
    PlayUntil("the menu open", [&] { return h.gm()->FloatingMenuPanel->activeInHierarchy(); }, 30);
    h.Step(3);
    ASSERT_TRUE(h.Click("BackToGameButton"));
    h.Step();
    Check("the menu closes");
    PlayUntil("the menu closed", [&] { return !h.gm()->FloatingMenuPanel->activeInHierarchy(); }, 30);
  }
  bool Idle() { return h.WaitIdle(0); }
  static bool Still() {
    FloatingText* f = FloatingText::Find();
    return !f || f->Floating().empty();
  }

  test::GameHarness h{3};
  OffscreenRenderer partial_{kW, kH};
  int frames_ = 0, partialFrames_ = 0;
  int64_t drawnPixels_ = 0;
};

TEST_F(PartialFrames, EveryFrameOfAPlayedGameMatchesTheWholeFrame) {
  SaveData::SetInstance(test::SaveWithRoles(
      {{"Player", "Player", {0, 0}}, {"Zombie", "Enemy", {1, 0}}, {"Zombie", "Enemy", {-3, -4}}}));
  h.Load("Main");
  Check("the first frame");
  ASSERT_TRUE(h.WaitIdle(10));
  Check("the board at rest");

  h.TapCell({1, 0});
  Check("a strike");
  PlayUntil("the strike and its number", [&] { return Idle() && Still(); });

  // A stone on the floor, there when the menu first covers the board.
  GameObject* stoneObj = h.scene().CreateGameObject("Stone");
  stoneObj->transform.setPosition({2, 3, 0});
  auto* stone = stoneObj->AddComponent<SpriteRenderer>();
  stone->sprite = "Sprites/TapMarker";
  OpenAndCloseTheMenu();
  if (HasFatalFailure()) return;

  // The board changes under a kept picture of it, as many things drawn as before.
  stone->color = {0.6f, 0.6f, 0.7f, 1};
  h.Step();
  Check("the stone darkens");

  OpenAndCloseTheMenu();
  if (HasFatalFailure()) return;

  for (Vec2 cell : {Vec2{0, 2}, Vec2{-1, 2}, Vec2{-1, 1}}) {
    h.TapCell(cell);
    Check("a walk");
    PlayUntil("a walk", [&] { return Idle(); });
  }

  ASSERT_TRUE(h.Click("EndTurnButton"));
  h.Step();
  Check("end of turn");
  PlayUntil("the enemies' turn", [&] { return Idle(); }, 2400);

  FloatingText::Show({-1, 1}, "+30", FloatingText::kFood);
  PlayUntil("a number floats", [&] { return Still(); }, 120);

  // Most of these frames drew a small part of the window.
  EXPECT_GT(partialFrames_, frames_ / 2);
  EXPECT_LT(drawnPixels_ / std::max(1, partialFrames_), int64_t(kW) * kH / 4);
}

}  // namespace
}  // namespace fc
