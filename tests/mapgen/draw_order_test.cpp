// A seed must give the same map on every build of the game, so the order of the draws is part
// of the contract. These tests replay, with a second random source on the same seed, the draws
// of a new first map in the documented order, and expect the builder to have drawn exactly
// those, no more, and to have placed what they say.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "mapgen/main_map_manager.h"
#include "mapgen/map_test_util.h"
#include "platform/core/random.h"
#include "support/game_harness.h"
#include "world/my_data.h"
#include "world/records.h"
#include "world/save_data.h"

namespace fc::test {
namespace {

struct Expected {
  std::vector<Vec2> walls, doors, windows;
  std::vector<Vec2> itemCells;
  std::vector<std::string> itemNames;
};

Vec2 Neighbour(Vec2 c, int flag) {
  switch (flag) {
    case 2: return {c.x, c.y + 1};
    case 4: return {c.x - 1, c.y};
    case 6: return {c.x + 1, c.y};
    default: return {c.x, c.y - 1};
  }
}

// The draws of a new game's first map (world cell (0, 0), difficulty 1) on the default grid,
// with up to `maxRectangles` rectangles sharing `minBuildingCount` building cells.
Expected Replay(Random& r, int maxRectangles, int minBuildingCount) {
  Expected e;
  const int count = r.Range(1, maxRectangles + 1);
  int ax = r.Range(-2, 3);
  int ay = r.Range(-3, 5);
  const int perSquareMin = minBuildingCount / count;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      Vec2 a = e.walls[static_cast<size_t>(r.Range(0, static_cast<int>(e.walls.size())))];
      ax = static_cast<int>(a.x);
      ay = static_cast<int>(a.y);
    }
    int ex = ax, ey = ay;
    while (perSquareMin >= 1 && (ex - ax) * (ey - ay) < perSquareMin) {
      const int x = r.Range(-2, 3);
      const int y = r.Range(-3, 5);
      ex = std::max(ax, x), ax = std::min(ax, x);
      ey = std::max(ay, y), ay = std::min(ay, y);
    }
    for (int x = ax; x <= ex; ++x)
      for (int y = ay; y <= ey; ++y)
        if (!Contains(e.walls, Vec2(x, y))) e.walls.emplace_back(x, y);
  }
  for (auto* list : {&e.doors, &e.windows}) {
    const int k = static_cast<int>(0.1f * static_cast<float>(e.walls.size()));
    const int n = r.Range(1, k + 1);
    while (static_cast<int>(list->size()) < n) {
      Vec2 b = e.walls[static_cast<size_t>(r.Range(0, static_cast<int>(e.walls.size())))];
      Vec2 c = Neighbour(b, 2 * r.Range(1, 5));
      if (Contains(e.doors, c) || Contains(e.windows, c) || OrthogonalNeighboursIn(e.walls, c) != 1) continue;
      list->push_back(c);
    }
  }
  std::vector<Vec2> pool;
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 10; ++j)
      if (!(Vec2(i - 3, j - 4) == Vec2(0, 0)) && !(Vec2(i - 3, j - 4) == Vec2(3, 0)) &&
          !(Vec2(i - 3, j - 4) == Vec2(0, 5)))
        pool.emplace_back(i - 3, j - 4);
  const std::vector<std::string> food = {"Apple", "Bread"}, cure = {"Medkit"};
  for (const auto* names : {&food, &cure}) {
    const int n = r.Range(1, 2);
    for (int i = 0; i < n; ++i) {
      const int k = r.Range(0, static_cast<int>(pool.size()));
      e.itemCells.push_back(pool[static_cast<size_t>(k)]);
      pool.erase(pool.begin() + k);
      e.itemNames.push_back((*names)[static_cast<size_t>(r.Range(0, static_cast<int>(names->size())))]);
    }
  }
  r.Range(0, 1);  // no enemy at difficulty 1
  return e;
}

void ExpectReplayed(uint64_t seed, int maxRectangles, float ratio) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  MapFixture fx(seed);
  auto settings = std::make_shared<MyData>();
  settings->maxBuildingSquareCount = maxRectangles;
  settings->minBuildingRatio = ratio;
  MyData::SetInstance(settings);
  fx.LoadMain();
  const MainMapManager& b = *fx.Builder();

  Random r(seed);
  const Expected e = Replay(r, maxRectangles, static_cast<int>(ratio * 40.0f));
  EXPECT_EQ(b.idoorList, e.walls);
  // The drawn doors come first; a building part that none of them touches gets one more,
  // without a draw.
  ASSERT_GE(b.doorList.size(), e.doors.size());
  EXPECT_EQ(std::vector<Vec2>(b.doorList.begin(), b.doorList.begin() + static_cast<long>(e.doors.size())), e.doors);
  EXPECT_EQ(b.windowList, e.windows);
  EXPECT_EQ(Cells(b.mainMapData->items), e.itemCells);
  EXPECT_EQ(Names(b.mainMapData->items), e.itemNames);
  Random builderAfter = fx.engine().random;
  EXPECT_EQ(builderAfter.Next(), r.Next()) << "as many draws as the replay, no more";
}

TEST(DrawOrder, ASingleCellBuildingMap) {
  for (uint64_t seed : {1u, 2u, 3u, 77u}) ExpectReplayed(seed, 1, 0.0f);
}

TEST(DrawOrder, MapsOfUpToThreeRectangles) {
  for (uint64_t seed = 1; seed <= 30; ++seed) ExpectReplayed(seed, 3, 0.3f);
}

}  // namespace
}  // namespace fc::test
