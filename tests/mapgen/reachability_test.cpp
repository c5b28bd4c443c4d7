// Every generated map can be crossed: from where the player enters, the game's own step test
// reaches every cell of the map, so the exit, every arrow, every item and every enemy can be
// reached from every other by orthogonal steps, whatever the buildings look like. Walls are
// what this is about, so enemies are switched off while the map is walked (they move).
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "actors/path_search.h"
#include "mapgen/main_map_manager.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "support/game_harness.h"
#include "world/landmark.h"
#include "world/main_map_data.h"
#include "world/item.h"
#include "world/my_data.h"
#include "grid/my_util_grid.h"
#include "world/role.h"
#include "world/save_data.h"

namespace fc::test {
namespace {

constexpr int kCols = 7, kRows = 10, kX0 = -3, kY0 = -4;  // the default grid
constexpr int kSeedsPerShard = 1;

int Index(Vec2 c) { return (static_cast<int>(c.y) - kY0) * kCols + (static_cast<int>(c.x) - kX0); }
bool OnGrid(Vec2 c) { return c.x >= kX0 && c.x < kX0 + kCols && c.y >= kY0 && c.y < kY0 + kRows; }

struct Sweep {
  int maps = 0;
  int unreachable = 0;
  std::ostringstream where;  // the first few failures, with how to rebuild them
  int reported = 0;
  void Fail(uint64_t seed, int X, int Y, Vec2 entry, const std::string& what) {
    ++unreachable;
    if (++reported > 10) return;
    where << "seed " << seed << " world (" << X << ", " << Y << ") entry (" << entry.x << ", " << entry.y << "): " << what
          << '\n';
  }
};

// Walks one built map from the player's cell with MyUtil::CheckCanMove and checks the claim.
void CheckMap(MapFixture& fx, uint64_t seed, int X, int Y, Vec2 entry, Sweep& sweep) {
  MainMapManager* b = fx.Builder();
  ASSERT_NE(b, nullptr);
  const MainMapData& m = *b->mainMapData;
  GameObject* player = fx.Find("Player");
  ASSERT_NE(player, nullptr);
  BoxCollider2D* own = player->GetComponent<BoxCollider2D>();
  for (const auto& r : m.roles)
    if (GameObject* o = r->go.Get(); o && o != player)
      if (auto* c = o->GetComponent<BoxCollider2D>()) c->colliderEnabled = false;

  std::array<int, kCols * kRows> dist;
  dist.fill(-1);
  std::vector<Vec2> queue{entry};
  dist[Index(entry)] = 0;
  for (size_t q = 0; q < queue.size(); ++q) {
    const Vec2 p = queue[q];
    for (int flag : {2, 4, 6, 8}) {
      const Vec2 n = MyUtil::GetNeighborVector2(p, flag);
      const bool there = MyUtil::CheckCanMove(own, Vec3(p), Vec3(n));
      if (!OnGrid(n)) {
        if (there) sweep.Fail(seed, X, Y, entry, "a step off the grid is allowed");
        continue;
      }
      if (there != MyUtil::CheckCanMove(own, Vec3(n), Vec3(p)))
        sweep.Fail(seed, X, Y, entry, "a step is allowed one way only");
      if (!there || dist[Index(n)] >= 0) continue;
      dist[Index(n)] = dist[Index(p)] + 1;
      queue.push_back(n);
    }
  }
  for (int i = 0; i < kCols * kRows; ++i)
    if (dist[i] < 0) {
      std::ostringstream c;
      c << "cell (" << kX0 + i % kCols << ", " << kY0 + i / kCols << ") cannot be reached";
      sweep.Fail(seed, X, Y, entry, c.str());
    }

  // The game's path search agrees wherever its 21 steps reach.
  std::vector<Vec2> targets;
  for (const auto& r : m.landmarks) targets.push_back(r->position.xy());
  for (const auto& r : m.items) targets.push_back(r->position.xy());
  for (const auto& r : m.roles) targets.push_back(r->position.xy());
  const StepTest step = [own](Vec3 a, Vec3 c) { return MyUtil::CheckCanMove(own, a, c); };
  for (Vec2 t : targets) {
    if (!OnGrid(t)) {
      sweep.Fail(seed, X, Y, entry, "something stands off the grid");
      continue;
    }
    const int d = dist[Index(t)];
    if (d < 0 || d > 20) continue;
    if (PathSearch(entry, t, step).size() != static_cast<size_t>(d) + 1)
      sweep.Fail(seed, X, Y, entry, "the path search misses a shortest path");
  }
  ++sweep.maps;
}

// Every world cell, entered on each cell a player can arrive on (the start and the four
// arrows), for a few seeds per shard; the shards run side by side.
class Reachability : public ::testing::TestWithParam<int> {};

TEST_P(Reachability, EveryCellOfEveryGeneratedMapIsReachableFromTheEntry) {
  const Vec2 entries[5] = {{0, 0}, {-3, 0}, {3, 0}, {0, -4}, {0, 5}};
  Sweep sweep;
  for (int k = 0; k < kSeedsPerShard; ++k) {
    const uint64_t seed = static_cast<uint64_t>(GetParam() * kSeedsPerShard + k + 1);
    MapFixture fx(seed);
    const MyData& d = MyData::Instance();
    ASSERT_EQ(d.mainMapCols, kCols);
    ASSERT_EQ(d.mainMapRows, kRows);
    for (int X = 0; X < d.mapSizeX; ++X)
      for (int Y = 0; Y < d.mapSizeY; ++Y)
        for (Vec2 entry : entries) {
          SaveData::SetInstance(nullptr);
          SaveData& s = SaveData::Instance();
          s.nowPositionInMapIntX = X;
          s.nowPositionInMapIntY = Y;
          s.nowLevelDifficulty = 1 + X + Y;
          s.playerPosition = Vec3(entry);
          fx.LoadMain();
          CheckMap(fx, seed, X, Y, entry, sweep);
          if (::testing::Test::HasFatalFailure()) return;
        }
  }
  EXPECT_EQ(sweep.unreachable, 0) << sweep.where.str();
  EXPECT_EQ(sweep.maps, kSeedsPerShard * 70 * 5);
}

// 30 shards x 1 seed x 70 world cells x 5 entries = 10,500 maps.
INSTANTIATE_TEST_SUITE_P(Shards, Reachability, ::testing::Range(0, 30));

}  // namespace
}  // namespace fc::test
