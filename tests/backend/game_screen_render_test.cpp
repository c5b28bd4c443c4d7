// The real game screen drawn headless: the map's cells and the buttons show where the
// layout puts them.
#include <gtest/gtest.h>

#include "game/game_manager.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/tilemap/tilemap.h"
#include "backend/canvas_probe.h"
#include "support/game_harness.h"

namespace fc {
namespace {

constexpr int kW = test::kShotW, kH = test::kShotH;
using test::AtCanvas;

bool Warm(std::array<uint8_t, 4> c) { return c[0] > 150 && c[0] > c[1] && c[1] > c[2]; }

TEST(GameScreenRender, MapCellsAndButtonsShowWhereTheLayoutPutsThem) {
  test::GameHarness h(1);
  h.Load("Main");
  OffscreenRenderer r(kW, kH);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_TRUE(r.Draw(h.engine()));
  RenderedFrame f;
  ASSERT_TRUE(r.ReadPixels(&f));

  // Cells with nothing but floor on them look alike; the player's cell does not.
  auto* walls = h.Find("MainMapWall")->GetComponent<Tilemap>();
  std::vector<Vec2> bare;
  for (int x = -3; x <= 3; ++x)
    for (int y = -4; y <= 5; ++y) {
      Vec2 c{static_cast<float>(x), static_cast<float>(y)};
      if (walls->HasTile({x, y, 0})) continue;
      bool taken = false;
      h.engine().scenes.ForEachObject([&](GameObject& o) {
        if (o.name != "Floor" && o.transform.parent() && o.transform.parent()->gameObject()->name == "Map" &&
            o.transform.position() == Vec3(c))
          taken = true;
      });
      if (!taken) bare.push_back(c);
    }
  ASSERT_GE(bare.size(), 2u);
  // Sample off-centre in the same spot of each cell so the floor's own pattern matches.
  auto cellPixel = [&](Vec2 c) { return AtCanvas(f, {c.x * 128 + 40, c.y * 128 + 40}); };
  EXPECT_EQ(cellPixel(bare[0]), cellPixel(bare[1]));
  EXPECT_NE(AtCanvas(f, {0, 0}), AtCanvas(f, {bare[0].x * 128, bare[0].y * 128})) << "the player stands on (0, 0)";

  // Outside the map, above the stats bar's bottom edge: the bar; below the map: the ground.
  EXPECT_TRUE(Warm(AtCanvas(f, {300, -930 + 60}))) << "the end-turn button";
  EXPECT_TRUE(Warm(AtCanvas(f, {-360, -930 + 40}))) << "the world map button";

  // The floating menu covers the map with its dark frame.
  h.gm()->OpenFloatingMenuPanel();
  ASSERT_TRUE(r.Draw(h.engine()));
  RenderedFrame menu;
  ASSERT_TRUE(r.ReadPixels(&menu));
  auto c = AtCanvas(menu, {-340, 560});
  EXPECT_LT(c[0], 90);
  EXPECT_LT(c[1], 90);
  EXPECT_FALSE(Warm(AtCanvas(menu, {300, -930 + 60}))) << "buttons behind the menu are dimmed and off";
}

}  // namespace
}  // namespace fc
