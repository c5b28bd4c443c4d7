#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mapgen/main_map_manager.h"
#include "mapgen/map_test_util.h"
#include "support/game_harness.h"
#include "support/temp_dir.h"
#include "world/my_data.h"
#include "world/records.h"
#include "world/save_data.h"

namespace fc::test {
namespace {

// Settings held for the test: the defaults changed by `edit`; they pass the settings check.
template <class F>
void UseSettings(F edit) {
  auto d = std::make_shared<MyData>();
  edit(*d);
  ASSERT_EQ(d->Validate(), "");
  MyData::SetInstance(d);
}

// Cells next to exactly one building cell that are not building cells themselves: where doors
// and windows can go.
std::vector<Vec2> OpeningCells(const std::vector<Vec2>& walls) {
  std::vector<Vec2> out;
  for (Vec2 w : walls)
    for (Vec2 d : {Vec2(0, 1), Vec2(-1, 0), Vec2(1, 0), Vec2(0, -1)}) {
      Vec2 c = w + d;
      if (!Contains(walls, c) && !Contains(out, c) && OrthogonalNeighboursIn(walls, c) == 1) out.push_back(c);
    }
  return out;
}

void ExpectSoundOpenings(const MainMapManager& b) {
  std::vector<Vec2> all = b.doorList;
  all.insert(all.end(), b.windowList.begin(), b.windowList.end());
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(OrthogonalNeighboursIn(b.idoorList, all[i]), 1);
    for (size_t j = i + 1; j < all.size(); ++j) EXPECT_FALSE(all[i] == all[j]);
  }
}

// Settings that the settings check lets through but under which the plain retry loops would
// never end: a building share above what the corner ranges can span, and more doors and
// windows than the buildings have room for. The map is still built, as far as it can be.
TEST(Settings, BuildingAndOpeningSharesBeyondTheGridStillGiveAMap) {
  MapFixture fx(21);
  UseSettings([](MyData& d) {
    d.minBuildingRatio = 1.0f;  // 40 for a single rectangle; no try can measure more than 28
    d.maxCountDoorRatio = 1.0f;
    d.maxCountWindowRatio = 1.0f;
  });
  int fullBlocks = 0;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    fx.engine().random.Seed(seed);
    fx.LoadNewWorldAt(1, 1, 3);
    const MainMapManager& b = *fx.Builder();
    for (Vec2 c : b.idoorList) EXPECT_TRUE(c.x >= -2 && c.x <= 2 && c.y >= -3 && c.y <= 4);
    fullBlocks += b.idoorList.size() == 40u;
    ExpectSoundOpenings(b);
    const size_t room = OpeningCells(b.idoorList).size();
    const size_t k = b.idoorList.size();  // the ratio 1 asks for up to one opening per wall cell
    EXPECT_GE(b.doorList.size(), 1u);
    EXPECT_LE(b.doorList.size(), std::min(k, room));
    if (b.doorList.size() + b.windowList.size() < room) {
      EXPECT_GE(b.windowList.size(), 1u) << "windows get what room the doors left";
      EXPECT_LE(b.windowList.size(), k);
    }
    EXPECT_EQ(fx.Builder()->mainMapData->floors.size(), 70u);
    if (HasFailure()) return;
  }
  EXPECT_GT(fullBlocks, 0) << "a single rectangle spans the whole inner ring";
}

TEST(Settings, AShareBelowTheRectangleCountMakesSingleCellRectangles) {
  MapFixture fx(22);
  UseSettings([](MyData& d) { d.minBuildingRatio = 0.0f; });
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    fx.engine().random.Seed(seed);
    fx.LoadNewWorldAt(0, 0, 1);
    const MainMapManager& b = *fx.Builder();
    // Later rectangles start on a cell of the earlier ones, so one cell is all there is.
    ASSERT_EQ(b.idoorList.size(), 1u);
    ASSERT_EQ(b.doorList.size(), 1u);
    ASSERT_EQ(b.windowList.size(), 1u);
    ExpectSoundOpenings(b);
  }
}

// The smallest grid the settings check allows (3 x 4), with the largest building share: the
// corner ranges then hold one column and two rows, so every rectangle is a single cell. Its
// last map at a difficulty that asks for ten enemies has room for six things only.
TEST(Settings, TheSmallestGridBuildsAndFillsItsPoolWithoutOverdrawing) {
  MapFixture fx(23);
  UseSettings([](MyData& d) {
    d.mainMapCols = 3;
    d.mainMapRows = 4;
    d.minBuildingRatio = 1.0f;
  });
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    fx.engine().random.Seed(seed);
    fx.LoadNewWorldAt(6, 9, 40);
    const MainMapManager& b = *fx.Builder();
    const MainMapData& m = *b.mainMapData;
    EXPECT_EQ(m.floors.size(), 12u);
    for (Vec2 c : b.idoorList) EXPECT_TRUE(c.x == 0 && (c.y == 0 || c.y == 1)) << c.x << "," << c.y;
    ExpectSoundOpenings(b);
    EXPECT_EQ(Cells(m.landmarks), (std::vector<Vec2>{{1, 2}, {-1, 0}, {0, -1}}));
    // 12 cells: the player, the exit and two arrows leave 8; two food, then enemies.
    EXPECT_EQ(m.items.size(), 2u);
    EXPECT_EQ(m.roles.size(), 1u + 6u);
    EXPECT_TRUE(b.positionList.empty());
    std::set<std::pair<float, float>> cells;
    for (const auto& r : m.roles) cells.insert({r->position.x, r->position.y});
    for (const auto& r : m.items) cells.insert({r->position.x, r->position.y});
    EXPECT_EQ(cells.size(), m.roles.size() + m.items.size());
    if (HasFailure()) return;
  }
}

// A hand-edited save may carry any difficulty: 300 asks for 75 enemies on a map of 70 cells.
TEST(Settings, ADifficultyBeyondThePoolPlacesWhatFits) {
  MapFixture fx(24);
  fx.LoadNewWorldAt(2, 2, 300);
  const MainMapManager& b = *fx.Builder();
  const MainMapData& m = *b.mainMapData;
  // 70 cells, less the player and four arrows, less two food: 63 enemies.
  EXPECT_EQ(m.items.size(), 2u);
  EXPECT_EQ(m.roles.size(), 1u + 63u);
  EXPECT_TRUE(b.positionList.empty());
  EXPECT_EQ(m.roles.back()->go.Get()->name, "Enemy62");
}

// A settings file that the game cannot run with is refused when it is loaded, and the map is
// built on the defaults.
TEST(Settings, ASettingsFileWithATooSmallGridIsRefusedAndTheDefaultsBuild) {
  ShippedAssetsWith assets("MyData.json", R"({"kind": "MyData", "mainMapCols": 2, "mainMapRows": 2})");

  MapFixture fx(25, assets.path());
  testing::internal::CaptureStderr();
  fx.LoadMain();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("refused"), std::string::npos) << err;
  EXPECT_EQ(MyData::Instance().mainMapCols, 7);
  EXPECT_EQ(fx.Builder()->mainMapData->floors.size(), 70u);
}

}  // namespace
}  // namespace fc::test
