// Buildings with the shipped tiles, played through the real game scene: the first map is
// replaced by a stored one with a known building, then the game restores it.
//
//   y 2   W W W        W wall, D door, G window (glass), F food on a wall cell
//   y 1 G W W W
//   y 0   W W W
//   y-1     D
//       x-2 -1 0 1
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/enemy.h"
#include "actors/path_search.h"
#include "game/game_manager.h"
#include "mapgen/main_map_manager.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/tilemap/tilemap.h"
#include "support/game_harness.h"
#include "world/item.h"
#include "world/main_map_data.h"
#include "grid/my_util_grid.h"
#include "world/role.h"
#include "world/save_data.h"
#include "world/wall.h"

namespace fc::test {
namespace {

const Vec2 kDoor{0, -1}, kWindow{-2, 1}, kFood{1, 2};

bool IsWall(Vec2 c) { return c.x >= -1 && c.x <= 1 && c.y >= 0 && c.y <= 2; }

class BuildingPlay : public ::testing::Test {
 protected:
  // Stores the building on world cell (0, 0) with the player at `player` (and an enemy or
  // food where given), then loads the game scene, which restores it.
  void Play(Vec2 player, bool withDoor = true, const Vec2* enemy = nullptr, bool food = false) {
    h_.Load("Main");
    MainMapData& m = *SaveData::Instance().mainMapDatas.at(0);
    m.walls.clear();
    for (int x = -1; x <= 1; ++x)
      for (int y = 0; y <= 2; ++y) m.walls.push_back(std::make_shared<Wall>("WallTiles", Vec3Int(x, y, 0), nullptr));
    if (withDoor) m.walls.push_back(std::make_shared<Wall>("DoorTiles", Vec3Int(0, -1, 0), nullptr));
    m.walls.push_back(std::make_shared<Wall>("WindowTiles", Vec3Int(-2, 1, 0), nullptr));
    m.items.clear();
    if (food) m.items.push_back(std::make_shared<Item>("Apple", Vec3(kFood)));
    m.roles.clear();
    m.roles.push_back(std::make_shared<Role>("Player", Vec3(player)));
    if (enemy) m.roles.push_back(std::make_shared<Role>("Zombie", Vec3(*enemy)));
    h_.Load("Main");
    ASSERT_NE(h_.player(), nullptr);
    ASSERT_EQ(h_.PlayerPos(), Vec3(player));
  }
  BoxCollider2D* PlayerCollider() { return h_.player()->GetComponent<BoxCollider2D>(); }
  bool Step(Vec2 a, Vec2 b) { return MyUtil::CheckCanMove(PlayerCollider(), Vec3(a), Vec3(b)); }

  // Taps a cell and follows the walk; the cells the player stood on, in order.
  std::vector<Vec2> Walk(Vec2 target) {
    std::vector<Vec2> cells{h_.PlayerPos().xy()};
    h_.TapCell(target);
    for (int i = 0; i < 600; ++i) {
      h_.Step();
      const Vec2 c = MyUtil::GetIntPosition(h_.PlayerPos()).xy();
      if (!(c == cells.back())) cells.push_back(c);
      if (h_.WaitIdle(0)) break;
    }
    return cells;
  }
  // Every step of a walk from a wall cell to another cell, or back, goes through the doorway.
  static void ExpectOutlineCrossedOnlyAtTheDoor(const std::vector<Vec2>& cells) {
    for (size_t i = 1; i < cells.size(); ++i) {
      if (IsWall(cells[i - 1]) == IsWall(cells[i])) continue;
      EXPECT_TRUE(cells[i - 1] == kDoor || cells[i] == kDoor)
          << "crossed the wall between (" << cells[i - 1].x << ", " << cells[i - 1].y << ") and (" << cells[i].x
          << ", " << cells[i].y << ")";
    }
  }

  GameHarness h_{3};
};

TEST_F(BuildingPlay, ThePlayerInsideWalksOutThroughTheDoorAndNowhereElse) {
  Play({0, 1});
  // Every side of the building but the doorway refuses a step, both ways.
  struct Case {
    Vec2 in, out;
    bool open;
  };
  const Case sides[] = {
      {{-1, 1}, {-2, 1}, false}, {{1, 1}, {2, 1}, false},  {{0, 2}, {0, 3}, false},
      {{-1, 0}, {-1, -1}, false}, {{1, 0}, {1, -1}, false}, {{0, 0}, kDoor, true},
  };
  for (const Case& c : sides) {
    EXPECT_EQ(Step(c.in, c.out), c.open) << "out from (" << c.in.x << ", " << c.in.y << ")";
    EXPECT_EQ(Step(c.out, c.in), c.open) << "in from (" << c.out.x << ", " << c.out.y << ")";
  }
  EXPECT_TRUE(Step({0, 1}, {1, 1})) << "inside the building it is all floor";
  const std::vector<Vec2> cells = Walk({2, 1});
  ASSERT_EQ(cells.back(), Vec2(2, 1));
  EXPECT_TRUE(std::find(cells.begin(), cells.end(), kDoor) != cells.end());
  ExpectOutlineCrossedOnlyAtTheDoor(cells);
}

TEST_F(BuildingPlay, AnEnemyInsideComesOutThroughTheDoor) {
  const Vec2 enemyAt{-1, 2};
  Play({2, -2}, true, &enemyAt);
  GameObject* zombie = h_.Find("Enemy1");
  ASSERT_NE(zombie, nullptr);
  Enemy* e = zombie->GetComponent<Enemy>();
  ASSERT_NE(e, nullptr);
  const std::vector<Vec2> plan = e->Pathfinding(enemyAt, {2, -2});
  ASSERT_FALSE(plan.empty());
  ExpectOutlineCrossedOnlyAtTheDoor(plan);
  // And it walks that way in its turns.
  std::vector<Vec2> walked{enemyAt};
  for (int turn = 0; turn < 4 && IsWall(walked.back()); ++turn) {
    ASSERT_TRUE(h_.Click("EndTurnButton"));
    for (int i = 0; i < 1200 && !GameManager::inputValidity; ++i) {
      h_.Step();
      if (GameObject* z = h_.Find("Enemy1")) {
        const Vec2 c = MyUtil::GetIntPosition(z->transform.position()).xy();
        if (!(c == walked.back())) walked.push_back(c);
      }
    }
    h_.Step();
  }
  EXPECT_FALSE(IsWall(walked.back())) << "out of the building within a few turns";
  ExpectOutlineCrossedOnlyAtTheDoor(walked);
}

TEST_F(BuildingPlay, ThePlayerGoesInOnlyThroughTheDoorAndEatsTheFoodInside) {
  Play({2, -2}, true, nullptr, true);
  ASSERT_NE(h_.Find("Apple"), nullptr);
  h_.gm()->SetFood(50);
  const int food = h_.gm()->Food();
  const std::vector<Vec2> cells = Walk(kFood);
  ASSERT_EQ(cells.back(), kFood);
  ExpectOutlineCrossedOnlyAtTheDoor(cells);
  EXPECT_TRUE(std::find(cells.begin(), cells.end(), kDoor) != cells.end());
  h_.Step(2);
  EXPECT_GT(h_.gm()->Food(), food) << "the apple was eaten";
  EXPECT_TRUE(h_.Find("Apple") == nullptr || !h_.Find("Apple")->activeInHierarchy());
}

TEST_F(BuildingPlay, WindowsNeverBlock) {
  Play({-2, -1});
  for (Vec2 from : {Vec2{-2, 0}, Vec2{-3, 1}, Vec2{-2, 2}}) {
    EXPECT_TRUE(Step(from, kWindow)) << "onto the window's cell";
    EXPECT_TRUE(Step(kWindow, from)) << "off the window's cell";
  }
  EXPECT_FALSE(Step(kWindow, {-1, 1})) << "but the glass is in the wall line";
  const std::vector<Vec2> cells = Walk({-2, 2});
  EXPECT_EQ(cells, (std::vector<Vec2>{{-2, -1}, {-2, 0}, kWindow, {-2, 2}})) << "straight over the window's cell";
}

// A diagonal cast passes the corner where four cells meet: it gets by only when neither
// orthogonal way around the corner crosses the outline.
TEST_F(BuildingPlay, ADiagonalStepPastAnOutlineCornerNeedsBothWaysAroundFree) {
  Play({3, 4});
  struct Case {
    Vec2 from, to;
    bool free;
    const char* why;
  };
  const Case cases[] = {
      {{-1, 0}, {0, 1}, true, "inside"},
      {{2, 3}, {3, 4}, true, "outside, away from the walls"},
      {{2, 3}, {1, 2}, false, "onto a corner wall cell"},
      {{2, -1}, {1, 0}, false, "both ways cross a wall"},
      {{1, -1}, {0, 0}, false, "one way is the door, the other crosses a wall"},
      {{1, -1}, {2, 0}, false, "along the wall's foot: the corner cell's side is in the way"},
      {{2, -1}, {1, -2}, true, "outside, below the building"},
  };
  for (const Case& c : cases) {
    const RaycastHit2D hit = MyUtil::LinecastGetHit(PlayerCollider(), Vec3(c.from), Vec3(c.to));
    EXPECT_EQ(!(hit && hit.tag() == "Wall"), c.free) << c.why;
  }
}

TEST_F(BuildingPlay, AStoredBuildingWithoutADoorStillLoadsAndPlaysAsStored) {
  Play({2, -2}, false, nullptr, true);
  const Tilemap* walls = h_.Find("MainMapWall")->GetComponent<Tilemap>();
  EXPECT_FALSE(walls->HasTile({0, -1, 0})) << "no door is added to a stored map";
  EXPECT_TRUE(walls->HasTile({0, 0, 0}));
  const std::vector<Vec2> none = Walk(kFood);
  EXPECT_EQ(none, (std::vector<Vec2>{{2, -2}})) << "the food inside cannot be reached";
  ASSERT_TRUE(h_.WaitIdle());
  const std::vector<Vec2> cells = Walk({-2, -1});
  EXPECT_EQ(cells.back(), Vec2(-2, -1)) << "the rest of the map plays on";
  EXPECT_EQ(SaveData::Instance().mainMapDatas.at(0)->walls.size(), 10u) << "the stored walls stay as they were";
}

}  // namespace
}  // namespace fc::test
