// A building of the shipped tiles drawn by the real drawing code: walls stand exactly on the
// outline's cell edges, the inside is floor, doorways are gaps with a lit step and a mat in front.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "mapgen/connecting_tiles.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/resources/resources.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/tilemap/tilemap.h"
#include "support/game_harness.h"

namespace fc {
namespace {

using Px = std::array<uint8_t, 4>;

// Kinds of pixel by colour, loose enough for shading and texture.
bool Plank(Px c) { return c[0] > c[1] && c[1] > c[2] && c[1] * 100 > c[0] * 55 && c[0] - c[2] > 35; }
bool Glass(Px c) { return c[2] > c[0] + 30; }
// The door mat's amber, not brick (whose green is under half its red) nor wood.
bool Mat(Px c) { return c[0] > 120 && c[1] * 100 > c[0] * 50 && c[1] * 100 < c[0] * 78 && c[2] * 100 < c[0] * 40; }
int Luma(Px c) { return (c[0] * 3 + c[1] * 6 + c[2]) / 10; }
bool WallPx(Px c) { return !Plank(c) && !Glass(c) && !Mat(c); }

// At 540 x 1080 a cell is 64 px and one picture pixel is 2: world (x, y) is centred on
// pixel (270 + 64 x, 540 - 64 y).
constexpr int kW = 540, kH = 1080;

class BuildingRender : public ::testing::Test {
 protected:
  BuildingRender() {
    RegisterConnectingTiles();
    map_ = harness_.LoadEmpty().CreateGameObject("MainMapWall")->AddComponent<Tilemap>();
    wall_ = Resources::Load<TileBase>("Tiles/WallTiles").get();
    door_ = Resources::Load<TileBase>("Tiles/DoorTiles").get();
    window_ = Resources::Load<TileBase>("Tiles/WindowTiles").get();
  }
  // Pixel (ax, ay) of the 32 x 32 picture on cell (cx, cy), ay from the top.
  Px Art(int cx, int cy, int ax, int ay) const {
    return frame_.At(270 + 64 * cx - 32 + 2 * ax + 1, 540 - 64 * cy - 32 + 2 * ay + 1);
  }
  void Draw() {
    OffscreenRenderer r(kW, kH);
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_TRUE(r.Draw(engine_)) << r.error();
    ASSERT_TRUE(r.ReadPixels(&frame_));
  }

  test::GameHarness harness_{1, FC_ASSET_SOURCE_DIR, test::GameHarness::Setup::kEngine};
  Engine& engine_ = harness_.engine();
  Tilemap* map_ = nullptr;
  const TileBase* wall_ = nullptr;
  const TileBase* door_ = nullptr;
  const TileBase* window_ = nullptr;
  RenderedFrame frame_;
};

TEST_F(BuildingRender, WallsStandOnTheOutlineFloorFillsTheInsideDoorsOpenTheWall) {
  ASSERT_TRUE(wall_ && door_ && window_);
  // A 3 x 3 block (x 0..2, y 0..2), a door below its middle, a window left of its middle.
  for (int x = 0; x <= 2; ++x)
    for (int y = 0; y <= 2; ++y) map_->SetTile({x, y, 0}, wall_);
  map_->SetTile({1, -1, 0}, door_);
  map_->SetTile({-1, 1, 0}, window_);
  Draw();
  const Px empty = Art(-3, 4, 16, 16);  // nothing drawn there

  // Every cell's middle is floor, the centre cell's edges too: it has walls on no side.
  for (int x = 0; x <= 2; ++x)
    for (int y = 0; y <= 2; ++y) EXPECT_TRUE(Plank(Art(x, y, 16, 16))) << x << ", " << y;
  for (auto [ax, ay] : {std::pair{16, 1}, {30, 16}, {16, 30}, {1, 16}, {1, 1}, {30, 30}})
    EXPECT_TRUE(Plank(Art(1, 1, ax, ay))) << "inside, at " << ax << ", " << ay;

  // The outline: on the last picture pixel inside a side that faces out there is wall, on the
  // first pixel beyond it nothing of the building. Sides that face another wall cell are floor.
  struct Side {
    int x, y, ax, ay;  // wall cell, its picture pixel next to the side, halfway along it
    int ox, oy, bx, by;  // the cell across that edge and its picture pixel next to it
    bool outward;
  };
  const Side sides[] = {
      {0, 2, 16, 0, 0, 3, 16, 31, true},   // top of the block
      {2, 1, 31, 16, 3, 1, 0, 16, true},   // right
      {2, 0, 16, 31, 2, -1, 16, 0, true},  // bottom right
      {0, 0, 0, 24, -1, 0, 31, 24, true},  // left of the lower left cell
      {0, 2, 31, 16, 1, 2, 0, 16, false},  // towards (1, 2)
      {1, 2, 16, 31, 1, 1, 16, 0, false},  // towards (1, 1)
  };
  for (const Side& s : sides) {
    if (s.outward) {
      EXPECT_TRUE(WallPx(Art(s.x, s.y, s.ax, s.ay))) << "wall at " << s.x << ", " << s.y;
      EXPECT_EQ(Art(s.ox, s.oy, s.bx, s.by), empty) << "nothing beyond the wall of " << s.x << ", " << s.y;
    } else {
      EXPECT_TRUE(Plank(Art(s.x, s.y, s.ax, s.ay))) << "floor runs on from " << s.x << ", " << s.y;
      EXPECT_TRUE(Plank(Art(s.ox, s.oy, s.bx, s.by))) << "into " << s.ox << ", " << s.oy;
    }
  }
  // The wall line is as thick on every cell of a side: it lines up with the grid.
  for (int x = 0; x <= 2; ++x)
    for (int ay = 0; ay < 32; ++ay)
      EXPECT_EQ(WallPx(Art(x, 2, 12, ay)), WallPx(Art(1, 2, 12, ay))) << "top wall, cell " << x << ", row " << ay;

  // The doorway: wall on both ends of the bottom side of (1, 0), a gap in the middle, and the
  // door cell shows, inside its own square, a pale step right against the gap, the mat after
  // it, a light patch on the ground beyond, and plain ground at its far corners.
  EXPECT_TRUE(WallPx(Art(1, 0, 2, 30)));
  EXPECT_TRUE(WallPx(Art(1, 0, 29, 30)));
  for (int ay = 20; ay < 32; ++ay) EXPECT_TRUE(Plank(Art(1, 0, 16, ay))) << "gap, row " << ay;
  for (int ax : {8, 16, 23}) EXPECT_GT(Luma(Art(1, -1, ax, 1)), 170) << "the step, at " << ax;
  EXPECT_TRUE(Mat(Art(1, -1, 10, 10)));
  EXPECT_TRUE(Mat(Art(1, -1, 21, 12)));
  EXPECT_GT(Luma(Art(1, -1, 16, 20)), Luma(empty) + 60) << "the light patch beyond the mat";
  EXPECT_EQ(Art(1, -1, 28, 28), empty) << "the cell in front of the door is ground";
  EXPECT_EQ(Art(1, -1, 1, 28), empty);
  // The window: glass on the window cell against the wall's gap, ground further out.
  EXPECT_TRUE(Glass(Art(-1, 1, 29, 12)));
  EXPECT_EQ(Art(-1, 1, 4, 28), empty);
}

}  // namespace
}  // namespace fc
