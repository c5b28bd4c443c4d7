#include <gtest/gtest.h>

#include "actors/path_search.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "grid/enemy_probes.h"
#include "grid/step_probe.h"
#include "mapgen/connecting_tiles.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/tilemap/tilemap.h"
#include "support/game_harness.h"
#include "support/temp_dir.h"
#include "world/my_data.h"
#include "grid/my_util_grid.h"

namespace fc {
namespace {

TEST(GridGeometry, GetIntPositionRoundsToTheNearestCellWithHalvesGoingDown) {
  struct Case {
    Vec3 in, out;
  };
  const Case cases[] = {
      {{2.5f, -2.5f, 7}, {2, -3, 0}},   {{3, 3, 0}, {3, 3, 0}},         {{0.49f, -0.49f, 0}, {0, 0, 0}},
      {{0.51f, -0.51f, 0}, {1, -1, 0}}, {{2.6f, 2.4f, 0}, {3, 2, 0}},   {{-2.4f, -2.6f, 0}, {-2, -3, 0}},
      {{-0.5f, 0.5f, 1}, {-1, 0, 0}},   {{1e10f, -1e10f, 0}, {2147483648.0f, -2147483648.0f, 0}},
  };
  for (const Case& c : cases) {
    const Vec3 r = MyUtil::GetIntPosition(c.in);
    EXPECT_EQ(r, c.out) << c.in.x << "," << c.in.y << " -> " << r.x << "," << r.y << "," << r.z;
  }
}

TEST(GridGeometry, NeighboursFollowTheKeypad) {
  struct Case {
    int flag;
    Vec2 offset;
  };
  const Case cases[] = {{1, {-1, 1}}, {2, {0, 1}},   {3, {1, 1}},  {4, {-1, 0}}, {5, {0, 0}}, {6, {1, 0}},
                        {7, {-1, -1}}, {8, {0, -1}}, {9, {1, -1}}, {0, {0, 0}},  {10, {0, 0}}, {-1, {0, 0}}};
  for (const Case& c : cases) {
    EXPECT_EQ(MyUtil::GetNeighborVector2({0, 0}, c.flag), c.offset) << c.flag;
    EXPECT_EQ(MyUtil::GetNeighborVector2({2, -3}, c.flag), (Vec2{2 + c.offset.x, -3 + c.offset.y})) << c.flag;
    EXPECT_EQ(MyUtil::GetNeighborVector3({2, -3, 9}, c.flag), (Vec2{2 + c.offset.x, -3 + c.offset.y})) << c.flag;
  }
  EXPECT_EQ(MyUtil::Vector2ToVector3({1.5f, -2}), (Vec3{1.5f, -2, 0}));
}

TEST(GridGeometry, InGridKeepsHalfACellOfMarginAroundTheDefaultGrid) {
  struct Case {
    Vec3 p;
    bool in;
  };
  const Case cases[] = {
      {{3.5f, 0, 0}, true},   {{-3.5f, 0, 0}, true},   {{0, -4.5f, 0}, true},   {{0, 5.5f, 0}, true},
      {{3.51f, 0, 0}, false}, {{-3.51f, 0, 0}, false}, {{0, -4.51f, 0}, false}, {{0, 5.51f, 0}, false},
      {{3, 5, 0}, true},      {{-3, -4, 0}, true},     {{4, 0, 0}, false},      {{0, 6, 0}, false},
      {{NAN, 0, 0}, false},   {{0, 0, 100}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(MyUtil::inGrid(c.p), c.in) << c.p.x << "," << c.p.y;
  EXPECT_EQ(enemy_probes::inGrid({3.51f, 0, 0}), false);
  EXPECT_EQ(enemy_probes::inGrid({3.5f, 0, 0}), true);
}

// Holds other settings for one test.
class Settings {
 public:
  Settings(int cols, int rows, int yOffset) {
    auto d = std::make_shared<MyData>();
    d->mainMapCols = cols;
    d->mainMapRows = rows;
    d->mainMapYOffset = yOffset;
    MyData::SetInstance(d);
  }
  ~Settings() { MyData::ResetInstance(); }
};

TEST(GridGeometry, InGridFollowsTheSettingsOnEveryCall) {
  struct Case {
    int cols, rows, yOffset;
    Vec3 p;
    bool in;
  };
  const Case cases[] = {
      {8, 10, 1, {4, 0, 0}, true},    {8, 10, 1, {4.5f, 0, 0}, true},   {8, 10, 1, {4.51f, 0, 0}, false},
      {8, 10, 1, {-4, 0, 0}, true},   {8, 10, 1, {-4.51f, 0, 0}, false}, {7, 10, 1, {4, 0, 0}, false},
      {7, 9, 1, {0, -3.5f, 0}, true}, {7, 9, 1, {0, -3.51f, 0}, false},  {7, 9, 1, {0, 4.5f, 0}, true},
      {7, 9, 1, {0, 4.51f, 0}, false}, {7, 9, 1, {0, 5, 0}, false},      {7, 10, 0, {0, -5, 0}, true},
      {7, 10, 0, {0, 5, 0}, false},
  };
  for (const Case& c : cases) {
    Settings s(c.cols, c.rows, c.yOffset);
    EXPECT_EQ(MyUtil::inGrid(c.p), c.in) << c.cols << "x" << c.rows << "+" << c.yOffset << " at " << c.p.x << "," << c.p.y;
    EXPECT_EQ(enemy_probes::inGrid(c.p), c.in);
  }
}

// A map's worth of scene: the wall tile map on "Collider" with tag "Wall", and actors with
// box colliders.
class StepTest : public ::testing::Test, protected test::WallMapScene {};

TEST_F(StepTest, StepsAreRefusedOffTheGridOntoWallsAndOntoEnemies) {
  BoxCollider2D* me = Actor("Player", "Player", {3, 0}, "Default");
  Actor("Enemy0", "Enemy", {3, 2});
  Actor("Food", "Food", {2, 1});        // on "Collider" but not a blocking tag
  Actor("Exit", "Landmark", {3, -1}, "Default");
  Wall(2, 0);
  struct Case {
    Vec2 from, to;
    bool allowed;
    const char* why;
  };
  const Case cases[] = {
      {{3, 0}, {4, 0}, false, "off the grid, though nothing is hit"},
      {{3, 0}, {2, 0}, false, "onto a wall"},
      {{3, 1}, {3, 2}, false, "onto an enemy"},
      {{3, 1}, {2, 1}, true, "onto a collider of another tag"},
      {{3, 0}, {3, -1}, true, "onto a collider on another layer"},
      {{3, 0}, {3, 1}, true, "onto a free cell"},
      {{3, 1}, {2.6f, 2.4f}, false, "the end is snapped to its cell (3,2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(MyUtil::CheckCanMove(me, c.from, c.to), c.allowed) << c.why;
  EXPECT_EQ(MyUtil::LinecastGetHit(me, {3, 1}, {3, 2}).tag(), "Enemy");
  EXPECT_EQ(MyUtil::LinecastGetHit(me, {3, 1}, {2, 1}).gameObject()->name, "Food");
  EXPECT_FALSE(MyUtil::LinecastGetHit(me, {3, 0}, {3, -1}));
}

TEST_F(StepTest, TheOwnColliderNeverBlocksAndIsOnAgainAfterwards) {
  // An enemy whose box reaches into the next cell: the cast would hit it if it stayed on.
  BoxCollider2D* me = Actor("Enemy0", "Enemy", {0, 0});
  me->offset = {1, 0};
  EXPECT_TRUE(MyUtil::CheckCanMove(me, {0, 0}, {1, 0}));
  EXPECT_TRUE(me->colliderEnabled);
  BoxCollider2D* other = Actor("Enemy1", "Enemy", {2, 0});
  EXPECT_FALSE(MyUtil::CheckCanMove(other, {2, 0}, {1, 0})) << "others still see it";
  EXPECT_TRUE(me->colliderEnabled && other->colliderEnabled);
  // A collider that was off before the probe stays off.
  me->colliderEnabled = false;
  MyUtil::CheckCanMove(me, {0, 0}, {0, 1});
  EXPECT_FALSE(me->colliderEnabled);
  EXPECT_TRUE(MyUtil::CheckCanMove(nullptr, {0, 0}, {0, 1})) << "no collider of its own";
}

TEST_F(StepTest, AnActorInsideABuildingWalksOutButNeverBackIn) {
  BoxCollider2D* me = Actor("Player", "Player", {0, 0}, "Default");
  Wall(0, 0);
  Wall(1, 0);
  Actor("Enemy0", "Enemy", {0, 0});  // an enemy on the same cell blocks no way out either
  Actor("Enemy1", "Enemy", {0, -1});
  EXPECT_TRUE(MyUtil::CheckCanMove(me, {0, 0}, {0, 1}));
  EXPECT_TRUE(MyUtil::CheckCanMove(me, {0, 0}, {-1, 0}));
  EXPECT_TRUE(MyUtil::CheckCanMove(me, {0, 0}, {1, 0})) << "through the building it stands in";
  EXPECT_FALSE(MyUtil::CheckCanMove(me, {0, 0}, {0, -1})) << "enemies still block";
  EXPECT_FALSE(MyUtil::CheckCanMove(me, {-1, 0}, {0, 0})) << "from outside, walls block";
}

TEST_F(StepTest, APlayerBuriedInABuildingFindsAPathOut) {
  BoxCollider2D* me = Actor("Player", "Player", {0, 0}, "Default");
  for (int x = -2; x <= 2; ++x)
    for (int y = -2; y <= 2; ++y) Wall(x, y);
  auto path = PathSearch({0, 0}, {3, 0}, [me](Vec3 a, Vec3 b) { return MyUtil::CheckCanMove(me, a, b); });
  ASSERT_EQ(path.size(), 4u);
  EXPECT_EQ(path.back(), Vec2(3, 0));
  EXPECT_TRUE(PathSearch({3, 0}, {1, 0}, [me](Vec3 a, Vec3 b) { return MyUtil::CheckCanMove(me, a, b); }).empty())
      << "and cannot walk back in";
}

TEST_F(StepTest, EnemyProbesLookThroughThePlayerAndRestoreEverything) {
  BoxCollider2D* player = Actor("Player", "Player", {0, 1});  // on "Collider" here, to be seen
  BoxCollider2D* me = Actor("Enemy0", "Enemy", {0, 0});
  Actor("Enemy1", "Enemy", {1, 0});
  Wall(-1, 0);
  const int colliderLayer = LayerMask::NameToLayer("Collider");

  EXPECT_EQ(MyUtil::LinecastGetHit(me, {0, 0}, {0, 1}).tag(), "Player") << "MyUtil's cast sees the player";
  EXPECT_FALSE(enemy_probes::LinecastGetHit(me, player, {0, 0}, {0, 1})) << "the enemy's does not";
  EXPECT_TRUE(enemy_probes::CheckCanMove(me, player, {0, 0}, {0, 1})) << "the enemy may step onto the player";
  EXPECT_FALSE(enemy_probes::CheckCanMove(me, player, {0, 0}, {1, 0})) << "but not onto another enemy";
  EXPECT_FALSE(enemy_probes::CheckCanMove(me, player, {0, 0}, {-1, 0})) << "nor onto a wall";
  EXPECT_FALSE(enemy_probes::CheckCanMove(me, player, {3, 0}, {4, 0})) << "nor off the grid";
  EXPECT_EQ(enemy_probes::LinecastGetHit(me, player, {0, 0}, {0.6f, 0.3f}).gameObject()->name, "Enemy1")
      << "the end is snapped to its cell";
  EXPECT_TRUE(me->colliderEnabled);
  EXPECT_TRUE(player->colliderEnabled);
  EXPECT_EQ(me->gameObject()->layer, colliderLayer);
  EXPECT_TRUE(enemy_probes::CheckCanMove(nullptr, nullptr, {0, 2}, {0, 3})) << "no colliders to switch";
}

// The step probes and the step caster take short ways (tables read once per search, two
// cells looked at per step); over a map with every kind of collider they must answer what
// the full cast answers, and what the probes answered when they switched colliders and the
// enemy's layer around each cast.
TEST_F(StepTest, ShortWaysForStepsAnswerWhatTheFullCastDoes) {
  RegisterConnectingTiles();
  const TileBase* wall = Resources::Load<TileBase>("Tiles/WallTiles").get();
  const TileBase* door = Resources::Load<TileBase>("Tiles/DoorTiles").get();
  const TileBase* window = Resources::Load<TileBase>("Tiles/WindowTiles").get();
  ASSERT_TRUE(wall && door && window);
  // A building with a door below and a window on its left, a lone box tile, and a second
  // wall map on "Collider" with a tile of its own and one under the first map's.
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y) walls_->SetTile({x, y, 0}, wall);
  walls_->SetTile({0, -2, 0}, door);
  walls_->SetTile({-2, 0, 0}, window);
  Wall(2, 3);
  GameObject* more = scene().CreateGameObject("MoreWalls");
  more->tag = "Wall";
  more->layer = LayerMask::NameToLayer("Collider");
  auto* moreTiles = more->AddComponent<Tilemap>();
  more->AddComponent<TilemapCollider2D>();
  moreTiles->SetTile({-2, 4, 0}, &wallTile_);
  moreTiles->SetTile({2, 3, 0}, wall);

  BoxCollider2D* player = Actor("Player", "Player", {-3, -4});
  BoxCollider2D* enemy = Actor("Enemy0", "Enemy", {0, 3});
  enemy->size = {0.9f, 0.9f};
  enemy->gameObject()->AddComponent<BoxCollider2D>()->isTrigger = true;  // a second collider on its object
  Actor("Enemy1", "Enemy", {3, -4})->size = {0.9f, 0.9f};
  Actor("Enemy2", "Enemy", {-3, 5});
  Actor("Enemy3", "Enemy", {2, -3})->colliderEnabled = false;
  Actor("Enemy4", "Enemy", {-2, 2})->gameObject()->SetActive(false);
  // Items before the building's sides, on its corner, on the door and on the lone tile.
  // Boxes come before tile maps when both are met at the same fraction.
  for (Vec2 at : {Vec2{2, 0}, Vec2{0, -3}, Vec2{-3, 0}, Vec2{1, 1}, Vec2{0, -2}, Vec2{2, 3}}) {
    BoxCollider2D* item = Actor("Food", "Food", at);
    item->isTrigger = true;  // a whole cell: met half way, as a tile there would be
  }
  Actor("Arrow", "Arrow", {-1, -3}, "Arrows")->isTrigger = true;
  Actor("Wide", "Enemy", {3, 2})->size = {0.9f, 2.9f};  // reaches the cells above and below

  const PhysicsWorld& world = *h_.engine().physics;
  const int mask = LayerMask::GetMask({"Collider"});
  const int defaultLayer = LayerMask::NameToLayer("Default");
  auto same = [](const RaycastHit2D& a, const RaycastHit2D& b) {
    return a.collider == b.collider && (!a || (a.fraction == b.fraction && a.point == b.point));
  };
  std::vector<std::pair<Vec2, Vec2>> casts;
  for (int x = -5; x <= 5; ++x)
    for (int y = -6; y <= 7; ++y)
      for (Vec2 d : {Vec2{0, 1}, Vec2{-1, 0}, Vec2{1, 0}, Vec2{0, -1}})
        casts.push_back({Vec2(static_cast<float>(x), static_cast<float>(y)), Vec2(static_cast<float>(x), static_cast<float>(y)) + d});
  // Not steps between cell centres: the long way, whichever way is asked.
  casts.push_back({{0.5f, -3}, {1.5f, -3}});
  casts.push_back({{2, 1}, {3, 2}});
  casts.push_back({{2, 0}, {2, 0}});
  casts.push_back({{-2, -3}, {2, -3}});

  auto check = [&](const char* round, bool shortWays) {
    int hits = 0, blocked = 0;
    for (const auto& [a, b] : casts) {
      const std::string at = std::string(round) + " " + std::to_string(a.x) + "," + std::to_string(a.y) + " -> " +
                             std::to_string(b.x) + "," + std::to_string(b.y);
      // The player's probe, and the same cast with its collider switched off.
      Collider2D* const own[1] = {player};
      player->colliderEnabled = false;
      const RaycastHit2D switched = world.SweepCast({a, b, mask});
      player->colliderEnabled = true;
      const StepCaster playerCaster(world, mask);
      const RaycastHit2D fast = playerCaster.Cast(a, b, own);
      EXPECT_TRUE(same(fast, switched)) << at;
      EXPECT_TRUE(same(world.Linecast({a, b, mask, own}), switched)) << at;
      EXPECT_EQ(PlayerStepProbe(player).CheckCanMove(Vec3(a), Vec3(b)), MyUtil::CheckCanMove(player, Vec3(a), Vec3(b))) << at;
      // The enemy's: its object off "Collider", its and the player's colliders off.
      enemy->gameObject()->layer = defaultLayer;
      enemy->colliderEnabled = player->colliderEnabled = false;
      const RaycastHit2D enemySwitched = world.SweepCast({a, b, mask});
      enemy->gameObject()->layer = LayerMask::NameToLayer("Collider");
      enemy->colliderEnabled = player->colliderEnabled = true;
      Collider2D* const through[2] = {enemy, player};
      const StepCaster enemyCaster(world, mask, enemy->gameObject());
      EXPECT_TRUE(same(enemyCaster.Cast(a, b, through), enemySwitched)) << at;
      const bool enemyMay = EnemyStepProbe(enemy).CheckCanMove(player, Vec3(a), Vec3(b));
      EXPECT_EQ(enemyMay, enemy_probes::CheckCanMove(enemy, player, Vec3(a), Vec3(b))) << at;
      hits += static_cast<bool>(switched);
      blocked += !enemyMay;
    }
    // One probe of each kind asked every step in turn, as a search asks them: each cell's
    // steps are worked out once, at its first step, and read again after.
    {
      const PlayerStepProbe playerProbe(player);
      const EnemyStepProbe enemyProbe(enemy);
      for (int pass = 0; pass < 2; ++pass)
        for (const auto& [a, b] : casts) {
          EXPECT_EQ(playerProbe.CheckCanMove(Vec3(a), Vec3(b)), MyUtil::CheckCanMove(player, Vec3(a), Vec3(b)))
              << round << " one player probe, pass " << pass << ": " << a.x << "," << a.y << " -> " << b.x << "," << b.y;
          EXPECT_EQ(enemyProbe.CheckCanMove(player, Vec3(a), Vec3(b)), enemy_probes::CheckCanMove(enemy, player, Vec3(a), Vec3(b)))
              << round << " one enemy probe, pass " << pass << ": " << a.x << "," << a.y << " -> " << b.x << "," << b.y;
        }
      // A cell's four steps at once, as a search from a whole-numbered start asks them: where
      // the table holds the cell, bit dir is that step's answer; elsewhere the steps are asked
      // one by one. The enemy's table is its first player's: another player is asked that way.
      int held = 0;
      for (int x = -5; x <= 5; ++x)
        for (int y = -6; y <= 7; ++y) {
          const int mine = playerProbe.CellSteps(x, y), its = enemyProbe.CellSteps(player, x, y);
          EXPECT_EQ(mine >= 0, its >= 0) << round << " " << x << "," << y;
          EXPECT_EQ(enemyProbe.CellSteps(enemy, x, y), -1) << round << " " << x << "," << y;
          if (mine < 0) continue;
          ++held;
          const Vec3 a(static_cast<float>(x), static_cast<float>(y), 0);
          const Vec3 d[4] = {{0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}};
          for (int dir = 0; dir < 4; ++dir) {
            EXPECT_EQ((mine >> dir) & 1, MyUtil::CheckCanMove(player, a, a + d[dir]))
                << round << " player's cell " << x << "," << y << " dir " << dir;
            EXPECT_EQ((its >> dir) & 1, enemy_probes::CheckCanMove(enemy, player, a, a + d[dir]))
                << round << " enemy's cell " << x << "," << y << " dir " << dir;
          }
        }
      // The default grid's 7 x 10 cells, and no more; none where the world needs the long way.
      EXPECT_EQ(held, shortWays ? 70 : 0) << round;
    }
    // The steps of a whole block at once, as the board's hints read them, and of one cell
    // at a time, as the probes do.
    Collider2D* const own[1] = {player};
    Collider2D* const through[2] = {enemy, player};
    const StepCaster playerCaster(world, mask), enemyCaster(world, mask, enemy->gameObject());
    for (const auto& [caster, ignore] : {std::pair{&playerCaster, std::span<Collider2D* const>(own)},
                                         std::pair{&enemyCaster, std::span<Collider2D* const>(through)}}) {
      constexpr int x0 = -5, y0 = -6, w = 11, h = 14;
      std::vector<Collider2D*> block(w * h * 4, nullptr);
      const bool atOnce = caster->StepHits(x0, y0, w, h, ignore, block);
      EXPECT_EQ(atOnce, shortWays) << round;
      EXPECT_EQ(caster->StepsFit(x0, y0, w, h), shortWays) << round;
      Collider2D* oneCell[4];
      EXPECT_EQ(caster->StepsFrom(x0, y0, ignore, oneCell), shortWays) << round;
      if (!atOnce) continue;  // the long way: steps are cast one by one
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          for (int dir = 0; dir < 4; ++dir) {
            const Vec2 a(static_cast<float>(x0 + x), static_cast<float>(y0 + y));
            const Vec2 d[4] = {{0, 1}, {-1, 0}, {1, 0}, {0, -1}};
            EXPECT_EQ(block[static_cast<size_t>((y * w + x) * 4 + dir)], caster->Cast(a, a + d[dir], ignore).collider)
                << round << " block step from " << a.x << "," << a.y << " dir " << dir;
            ASSERT_TRUE(caster->StepsFrom(x0 + x, y0 + y, ignore, oneCell));
            EXPECT_EQ(oneCell[dir], block[static_cast<size_t>((y * w + x) * 4 + dir)])
                << round << " one cell's step from " << a.x << "," << a.y << " dir " << dir;
          }
    }
    // The map must really put the short ways to work: many casts hit, many steps are refused.
    EXPECT_GT(hits, 60) << round;
    EXPECT_GT(blocked, 60) << round;
  };
  check("tile maps at the origin", true);
  // A tile map off the origin, and a box too big for the buckets: the casters go the long way.
  more->transform.localPosition = Vec3(1, 0, 0);
  Actor("Huge", "Wall", {0, 20})->size = {40, 1};
  check("off the origin", false);
}

// Engines that run side by side each cast on their own "Collider" layer, though both read
// their names once and so stand at the same revision of them.
TEST(GridProbes, EachEngineCastsOnItsOwnColliderLayer) {
  struct Side {
    const char* layers;
    int collider;
  };
  const Side sides[] = {{R"(["Default", "Collider"])", 1}, {R"(["Default", "Arrows", "Collider"])", 2}};
  struct World {
    test::TempDir assets, data;
    std::unique_ptr<Engine> engine;
    BoxCollider2D* wall = nullptr;
  };
  std::vector<std::unique_ptr<World>> worlds;
  for (const Side& side : sides) {
    auto& w = *worlds.emplace_back(std::make_unique<World>());
    std::ofstream(w.assets.path() / "Layers.json") << side.layers;
    w.engine = std::make_unique<Engine>(EngineConfig{w.assets.path(), w.data.path(), 1});
    w.engine->scenes.Register("Empty", [](Scene&) {});
    w.engine->scenes.LoadNow("Empty");
    GameObject* o = w.engine->scenes.active()->CreateGameObject("Wall");
    o->layer = side.collider;
    o->tag = "Wall";
    o->transform.localPosition = Vec3(1, 0, 0);
    w.wall = o->AddComponent<BoxCollider2D>();
  }
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < worlds.size(); ++i) {
      const Engine::Scope here(*worlds[i]->engine);
      EXPECT_EQ(MyUtil::LinecastGetHit(nullptr, {0, 0, 0}, {1, 0, 0}).collider, worlds[i]->wall)
          << "engine " << i << ", round " << round;
    }
}

}  // namespace
}  // namespace fc
