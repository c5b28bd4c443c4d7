// The replay window's controls on the game screen at every window shape: a finger's size,
// in the window, and never over the game's own buttons or the stats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/replay_play.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "scenes/widgets.h"
#include "support/game_harness.h"
#include "support/screen_box.h"

namespace fc {
namespace {

using test::Box;
using test::ScreenBox;

TEST(ReplayControls, StayClearOfTheGamesButtonsAtEveryWindowShape) {
  const struct {
    int w, h;
  } windows[] = {{1280, 720}, {1920, 1080}, {540, 1080}, {1080, 2160}, {844, 390}, {2400, 1080}, {1080, 2400}};
  // The window's five, and the page's six with 返回 (a page cannot close itself).
  const std::vector<std::string> rows[] = {{"暂停", "1x", "4x", "16x", "下一回合"},
                                           {"暂停", "1x", "4x", "16x", "下一回合", "返回"}};
  for (const std::vector<std::string>& captions : rows)
  for (const auto& win : windows) {
    SCOPED_TRACE(std::to_string(win.w) + "x" + std::to_string(win.h) + ", " + std::to_string(captions.size()) + " controls");
    test::GameHarness h(3);
    ScreenLayout& l = h.engine().input.layout;
    l.width = win.w;
    l.height = win.h;
    h.Load("Main");
    ASSERT_TRUE(h.WaitIdle(60));
    const app::ReplayControls c = app::MakeReplayControls(*h.engine().scenes.active(), captions);
    h.Step(2);
    ASSERT_EQ(c.buttons.size(), captions.size());
    ScreenLayout reference;  // the canvas before any board was told to it
    reference.width = win.w;
    reference.height = win.h;
    const float least = (l.BoardBeside() ? widgets::kBesideButtonHeight : widgets::kTouch) * reference.Scale();

    std::vector<const GameObject*> game;
    h.engine().scenes.ForEachObject([&](GameObject& o) {
      if (o.activeInHierarchy() && (o.GetComponent<Button>() || o.name == "StatsPanel")) game.push_back(&o);
    });
    ASSERT_GE(game.size(), 4u);
    std::vector<const GameObject*> ours(c.buttons.begin(), c.buttons.end());
    ours.push_back(c.caption->gameObject());
    for (size_t i = 0; i < ours.size(); ++i) {
      const Box b = ScreenBox(l, *ours[i]);
      EXPECT_TRUE(b.Inside(float(win.w), float(win.h))) << ours[i]->name << " is cut off";
      if (i < c.buttons.size()) {
        EXPECT_GE(b.bottom - b.top + 0.5f, least) << ours[i]->name << " is smaller than a finger";
        EXPECT_GE(b.right - b.left + 0.5f, widgets::kTouch * reference.Scale() * 0.9f) << ours[i]->name;
      }
      for (const GameObject* g : game) EXPECT_FALSE(b.Overlaps(ScreenBox(l, *g))) << ours[i]->name << " covers " << g->name;
      for (size_t j = i + 1; j < ours.size(); ++j)
        EXPECT_FALSE(b.Overlaps(ScreenBox(l, *ours[j]))) << ours[i]->name << " and " << ours[j]->name;
    }
    // FC_REPLAY_SHOTS=DIR keeps a picture of each shape to look at.
    if (const char* dir = std::getenv("FC_REPLAY_SHOTS"); dir && captions.size() == 5) {
      std::string error;
      EXPECT_TRUE(RenderScreenshot(h.engine(), win.w, win.h,
                                   std::string(dir) + "/replay-" + std::to_string(win.w) + "x" + std::to_string(win.h) + ".png",
                                   &error))
          << error;
    }
  }
}

}  // namespace
}  // namespace fc
