// A save that fails shows the board's refusal cross over the save button, drawn on the real
// screen, and it fades away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/game_manager.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "backend/canvas_probe.h"
#include "support/game_harness.h"

namespace fc {
namespace {

constexpr int kW = test::kShotW, kH = test::kShotH;
using test::AtCanvas;

// The cross is red; the orange of the button has much more green in it.
bool Reddish(std::array<uint8_t, 4> c) { return c[0] > 150 && c[1] < 90 && c[2] < 90; }

TEST(SaveRefusedRender, TheCrossShowsOnTheSaveButtonAndFades) {
  test::GameHarness h(1);
  h.Load("Main");
  OffscreenRenderer r(kW, kH);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_TRUE(h.Click("MenuButton"));
  // Where the cross stands, in canvas units: at the save button's right end, wherever the
  // layout puts the button.
  GameObject* save = h.Find("SaveGameButton");
  ASSERT_NE(save, nullptr);
  Vec2 at{0, 0};
  for (Transform* t = &save->transform; t && !t->gameObject()->GetComponent<Canvas>(); t = t->parent())
    at = {at.x + t->localPosition.x, at.y + t->localPosition.y};
  const Vec2 size = save->transform.size;
  const float side = std::min(size.x, size.y) * 0.8f;
  const Vec2 button{at.x + size.x / 2 - side / 2 - 16, at.y};
  RenderedFrame before;
  ASSERT_TRUE(r.Draw(h.engine()) && r.ReadPixels(&before));
  EXPECT_FALSE(Reddish(AtCanvas(before, button)));

  h.engine().storage.FailWritesForTest(true);
  ASSERT_TRUE(h.Click("SaveGameButton"));
  h.engine().storage.FailWritesForTest(false);
  RenderedFrame refused;
  ASSERT_TRUE(r.Draw(h.engine()) && r.ReadPixels(&refused));
  EXPECT_TRUE(Reddish(AtCanvas(refused, button)));
  if (const char* shot = std::getenv("FC_SHOT")) r.SavePng(shot);

  h.Step(40);
  RenderedFrame later;
  ASSERT_TRUE(r.Draw(h.engine()) && r.ReadPixels(&later));
  EXPECT_EQ(AtCanvas(later, button), AtCanvas(before, button)) << "gone again";
}

}  // namespace
}  // namespace fc
