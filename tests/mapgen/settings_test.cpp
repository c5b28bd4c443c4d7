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
#include "world/save_file.h"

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


// ---- every accepted setting saves ----

// A map grid the settings check accepts, in a world as large as its save allows (a map and
// its world are held together so that a whole world's save stays readable).
struct Grid {
  int cols, rows, offset;
  int worldX, worldY;
  int seeds = 200;
  // The share of doors and windows; the default's, but none at all for the largest grids,
  // whose many doors take the builder seconds a map in a debug build (they stand where a
  // single door does: next to a building cell).
  float openings = 0.1f;
};

std::string GridName(const testing::TestParamInfo<Grid>& info) {
  const Grid& g = info.param;
  return std::to_string(g.cols) + "x" + std::to_string(g.rows) + "_offset" + std::to_string(g.offset);
}

class EveryAcceptedGrid : public testing::TestWithParam<Grid> {};

// Every map the builder makes saves, and the save loads back as the same text: for offsets
// past 1 the building's corner ranges reach below the floor grid, and a loader that bounded
// walls by the grid refused those maps, so every later save of the game was refused too.
TEST_P(EveryAcceptedGrid, EveryMapBuiltSavesAndLoadsBackAsTheSameText) {
  const Grid g = GetParam();
  MapFixture fx(30);
  UseSettings([&](MyData& d) {
    d.mainMapCols = g.cols;
    d.mainMapRows = g.rows;
    d.mainMapYOffset = g.offset;
    d.mapSizeX = g.worldX;
    d.mapSizeY = g.worldY;
    d.maxCountDoorRatio = d.maxCountWindowRatio = g.openings;
  });
  const MyData& d = MyData::Instance();
  const int floorBottom = g.offset - g.rows / 2;
  int belowTheFloor = 0;
  for (int seed = 1; seed <= g.seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The start, the far corner with the exit, and a map between with all four arrows.
    const int X = seed % 3 == 0 ? 0 : seed % 3 == 1 ? g.worldX - 1 : g.worldX / 2;
    const int Y = seed % 3 == 0 ? 0 : seed % 3 == 1 ? g.worldY - 1 : g.worldY / 2;
    fx.engine().random.Seed(static_cast<uint64_t>(seed));
    fx.LoadNewWorldAt(X, Y, 1 + X + Y);
    const SaveData& save = SaveData::Instance();
    ASSERT_EQ(save.mainMapDatas.size(), 1u);
    for (const auto& w : save.mainMapDatas[0]->walls) belowTheFloor += w->position.y < floorBottom;

    ASSERT_EQ(SaveFile::WhyUnplayable(save), "");
    const std::optional<std::string> text = SaveFile::ToJson(save);
    ASSERT_TRUE(text);
    SaveData bare = save;
    bare.mainMapDatas.clear();
    EXPECT_LE(text->size() - SaveFile::ToJson(bare)->size(), SaveFile::LargestMapText(d))
        << "a map took more than the settings check allows for";
    std::string why;
    const std::shared_ptr<SaveData> back = SaveFile::FromJson(*text, d, &why);
    ASSERT_TRUE(back) << why;
    ASSERT_EQ(SaveFile::ToJson(*back), text);
  }
  if (g.offset >= 2) {
    EXPECT_GT(belowTheFloor, 0) << "the buildings reach below the floor grid";
  } else {
    EXPECT_EQ(belowTheFloor, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EveryAcceptedGrid,
    testing::Values(
        // Offset 0 needs an odd number of rows, or the exit's row is not on the map.
        Grid{3, 7, 0, 7, 10}, Grid{9, 15, 0, 7, 10}, Grid{63, 7, 0, 7, 10}, Grid{3, 63, 0, 7, 10},
        Grid{3, 4, 1, 7, 10}, Grid{7, 10, 1, 7, 10}, Grid{5, 33, 1, 7, 10}, Grid{63, 4, 1, 7, 10},
        Grid{3, 64, 1, 7, 10}, Grid{3, 4, 2, 7, 10}, Grid{11, 8, 2, 7, 10}, Grid{63, 4, 2, 7, 10},
        Grid{3, 64, 2, 7, 10}, Grid{3, 6, 3, 7, 10}, Grid{9, 14, 3, 7, 10}, Grid{63, 6, 3, 7, 10},
        Grid{3, 64, 3, 7, 10},
        // The largest offset the rows allow: most of the building's reach lies below the grid.
        Grid{3, 64, 32, 7, 10},
        // The largest grid, in the largest worlds the check allows it.
        Grid{63, 64, 1, 1, 13, 4, 0.0f}, Grid{63, 64, 3, 3, 3, 4, 0.0f}, Grid{63, 64, 32, 2, 4, 4, 0.0f}),
    GridName);


// Buildings, doors and windows as a caller may hand them to the opening helper, with cells the
// builder never makes itself: a -0 that is the same cell as 0, a cell between cells, one far
// off. Each window it places must stand next to exactly one building cell and on no cell a
// door or window already holds, as a walk of the lists tells it.
TEST(Settings, OpeningsTestOddCellsAsTheListsHoldThem) {
  struct Case {
    const char* what;
    std::vector<Vec2> building, doors;
  };
  const float minusZero = -0.0f;
  const std::vector<Case> cases = {
      {"a door on -0 blocks the cell 0", {{1, 0}, {1, 1}}, {{minusZero, 0}, {minusZero, 1}, {2, 0}, {2, 1}, {1, -1}}},
      {"a building cell on -0 counts as 0", {{minusZero, 0}, {1, 0}, {2, 0}}, {{-1, 0}, {3, 0}}},
      {"a cell between cells is nobody's neighbour", {{0, 0}, {0.5f, 1}, {0, 2}}, {}},
      {"a door between cells blocks no cell", {{0, 0}, {1, 0}}, {{0.5f, 1}, {-0.5f, 0}, {1, -0.5f}}},
      {"a cell far off gets openings of its own", {{0, 0}, {3000000, 3000000}}, {{0, 1}, {-1, 0}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapFixture fx(24);
    fx.engine().random.Seed(5);
    fx.LoadNewWorldAt(0, 0, 1);
    MainMapManager& b = *fx.Builder();
    b.idoorList = c.building;
    b.doorList = c.doors;
    b.windowList.clear();
    const size_t room = [&] {
      size_t n = 0;
      std::vector<Vec2> seen;
      for (Vec2 w : c.building)
        for (Vec2 d : {Vec2(0, 1), Vec2(-1, 0), Vec2(1, 0), Vec2(0, -1)})
          if (Vec2 o = w + d; !Contains(seen, o) && !Contains(c.doors, o) && OrthogonalNeighboursIn(c.building, o) == 1)
            seen.push_back(o), ++n;
      return n;
    }();
    b.InstantiateDoorOrWindowUnits(100, b.idoorList, b.windowList, "WindowTiles");
    EXPECT_EQ(b.windowList.size(), room) << "every open cell once, then it gives up";
    for (size_t i = 0; i < b.windowList.size(); ++i) {
      const Vec2 w = b.windowList[i];
      EXPECT_EQ(OrthogonalNeighboursIn(c.building, w), 1) << w.x << "," << w.y;
      EXPECT_FALSE(Contains(c.doors, w)) << w.x << "," << w.y;
      for (size_t j = i + 1; j < b.windowList.size(); ++j) EXPECT_FALSE(w == b.windowList[j]);
    }
  }
}

}  // namespace
}  // namespace fc::test
