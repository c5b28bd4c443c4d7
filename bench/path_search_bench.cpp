// The path search on the default 7 x 10 map with real colliders: the wall tile map with
// about 40 tiles (outline tiles, colliding along the building's sides), four enemies and the
// player; every step the search asks is read from its probe's table, which works out a
// cell's four steps when the search first reaches it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "grid/step_probe.h"
#include "grid/enemy_probes.h"
#include "actors/path_search.h"
#include "mapgen/connecting_tiles.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/tilemap/tilemap.h"
#include "grid/my_util_grid.h"
#include "world/wall_tile_map.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

class BenchMap {
 public:
  BenchMap()
      : dir_(fs::temp_directory_path() / ("farcorner_bench_" + std::to_string(::getpid()))),
        engine_(MakeConfig(dir_)) {
    RegisterConnectingTiles();
    engine_.scenes.Register("Bench", [](Scene&) {});
    engine_.scenes.LoadNow("Bench");
    wallTile_ = Resources::Load<TileBase>("Tiles/WallTiles").get();
    walls_ = CreateWallTileMap(scene());
    player = Actor("Player", "Player", {-3, -4}, "Default");
  }
  ~BenchMap() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  BenchMap(const BenchMap&) = delete;
  BenchMap& operator=(const BenchMap&) = delete;

  BoxCollider2D* Actor(const std::string& name, const std::string& tag, Vec2 at, const char* layer = "Collider") {
    GameObject* o = scene().CreateGameObject(name);
    o->tag = tag;
    o->layer = LayerMask::NameToLayer(layer);
    o->transform.localPosition = Vec3(at);
    o->AddComponent<Rigidbody2D>();
    auto* c = o->AddComponent<BoxCollider2D>();
    c->size = {0.9f, 0.9f};
    return c;
  }
  void Wall(int x, int y) { walls_->SetTile({x, y, 0}, wallTile_); }
  // A building of x -1 .. 1, y -1 .. 1 with its door below, at (0, -2).
  void Building() {
    for (int x = -1; x <= 1; ++x)
      for (int y = -1; y <= 1; ++y) Wall(x, y);
    walls_->SetTile({0, -2, 0}, Resources::Load<TileBase>("Tiles/DoorTiles").get());
  }
  // The ring of cells just outside the default grid: 38 tiles that block nothing inside.
  void Ring() {
    for (int x = -4; x <= 4; ++x) Wall(x, -5), Wall(x, 6);
    for (int y = -4; y <= 5; ++y) Wall(-4, y), Wall(4, y);
  }
  Scene& scene() { return *engine_.scenes.active(); }

  BoxCollider2D* player = nullptr;

 private:
  static EngineConfig MakeConfig(const fs::path& dir) {
    fs::create_directories(dir);
    return EngineConfig{FC_ASSET_SOURCE_DIR, dir, 1};
  }
  fs::path dir_;
  Engine engine_;
  const TileBase* wallTile_ = nullptr;
  Tilemap* walls_ = nullptr;
};

// Open ground: every one of the 70 cells is expanded, 278 step tests.
void BM_PlayerPathSearchOpenGrid(benchmark::State& state) {
  BenchMap map;
  map.Ring();
  for (Vec2 e : {Vec2{3, -4}, Vec2{3, 5}, Vec2{-3, 5}, Vec2{0, 2}}) map.Actor("Enemy", "Enemy", e);
  BoxCollider2D* own = map.player;
  size_t cells = 0;
  for (auto _ : state) {
    // As Player::Pathfinding makes it.
    const PlayerStepProbe probe(own);
    std::vector<Vec2> path = PathSearch({-3, -4}, {2, 5}, CellStepTest{[&probe](Vec3 a, Vec3 b) { return probe.CheckCanMove(a, b); },
                                                                     [&probe](int x, int y) { return probe.CellSteps(x, y); }});
    cells = path.size();
    benchmark::DoNotOptimize(path.data());
  }
  if (cells != 15) state.SkipWithError("unexpected path");
}
BENCHMARK(BM_PlayerPathSearchOpenGrid);

// The enemy's step test looks through its own object and the player's collider.
void BM_EnemyPathSearchOpenGrid(benchmark::State& state) {
  BenchMap map;
  map.Ring();
  BoxCollider2D* own = map.Actor("Enemy0", "Enemy", {3, 5});
  for (Vec2 e : {Vec2{3, -4}, Vec2{-3, 5}, Vec2{0, 2}}) map.Actor("Enemy", "Enemy", e);
  BoxCollider2D* player = map.player;
  size_t cells = 0;
  for (auto _ : state) {
    const EnemyStepProbe probe(own);
    std::vector<Vec2> path =
        PathSearch({3, 5}, {-3, -4}, CellStepTest{[&probe, player](Vec3 a, Vec3 b) { return probe.CheckCanMove(player, a, b); },
                                                   [&probe, player](int x, int y) { return probe.CellSteps(player, x, y); }});
    cells = path.size();
    benchmark::DoNotOptimize(path.data());
  }
  if (cells != 16) state.SkipWithError("unexpected path");
}
BENCHMARK(BM_EnemyPathSearchOpenGrid);

// A winding corridor whose end is 21 steps away, the longest path the search returns.
void BM_PlayerPathSearchCorridor21(benchmark::State& state) {
  BenchMap map;
  map.Ring();
  for (int x = -3; x <= 2; ++x) map.Wall(x, -3);
  for (int x = -2; x <= 3; ++x) map.Wall(x, -1);
  for (int x = -3; x <= 2; ++x) map.Wall(x, 1);
  for (Vec2 e : {Vec2{-3, 2}, Vec2{3, 5}, Vec2{-3, 5}, Vec2{0, 4}}) map.Actor("Enemy", "Enemy", e);
  BoxCollider2D* own = map.player;
  size_t cells = 0;
  for (auto _ : state) {
    const PlayerStepProbe probe(own);
    std::vector<Vec2> path = PathSearch({-3, -4}, {2, 0}, CellStepTest{[&probe](Vec3 a, Vec3 b) { return probe.CheckCanMove(a, b); },
                                                                     [&probe](int x, int y) { return probe.CellSteps(x, y); }});
    cells = path.size();
    benchmark::DoNotOptimize(path.data());
  }
  if (cells != 22) state.SkipWithError("unexpected path");
}
BENCHMARK(BM_PlayerPathSearchCorridor21);

// One step test of the player, as the path search makes it: a cast from a cell centre to a
// neighbour's against a building (outline tiles with a door), four enemies and the player.
void BM_PlayerStepTest(benchmark::State& state) {
  BenchMap map;
  map.Ring();
  map.Building();
  for (Vec2 e : {Vec2{3, -4}, Vec2{3, 5}, Vec2{-3, 5}, Vec2{0, 2}}) map.Actor("Enemy", "Enemy", e);
  BoxCollider2D* own = map.player;
  // Open ground, through the door, blocked by the outline, onto an enemy.
  const Vec3 steps[4][2] = {{{-3, -3, 0}, {-2, -3, 0}}, {{0, -2, 0}, {0, -1, 0}}, {{1, -2, 0}, {1, -1, 0}}, {{0, 1, 0}, {0, 2, 0}}};
  size_t i = 0;
  int allowed = 0;
  for (auto _ : state) {
    const Vec3* s = steps[i++ & 3];
    allowed += MyUtil::CheckCanMove(own, s[0], s[1]);
  }
  benchmark::DoNotOptimize(allowed);
}
BENCHMARK(BM_PlayerStepTest);

}  // namespace
}  // namespace fc
