/*
 * Loads maps from chosen seeds through MapFixture and holds the finished result against the rules
 * of generation: what stands where, how many there are and in which order they were recorded. A
 * test loads a map first and then asks for the builder, whose record, building lists and pool of
 * free cells it reads. The first and last world cells are checked exactly, and general rules over
 * many seeds. Record order matters, since the player, the enemies and the late doors are found by
 * their place in the lists.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/game_manager.h"
#include "mapgen/main_map_manager.h"
#include "mapgen/map_test_util.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/tilemap/tilemap.h"
#include "support/game_harness.h"
#include "world/floor.h"
#include "world/item.h"
#include "world/landmark.h"
#include "world/role.h"
#include "world/save_data.h"
#include "world/wall.h"
#include "world/weather.h"

namespace fc::test {
namespace {

int CountItemsTagged(const MainMapData& m, const std::string& tag) {
  int n = 0;
  // The comparison adds 0 or 1. An item without a definition has an empty tag, so it counts for
  // none of the tags asked for here.
  for (const auto& it : m.items) n += ItemTag(it->name) == tag;
  return n;
}

// World cell (0, 0) has no neighbour to the left or below, so only the right and up arrows may
// exist. The checks compare whole lists, names and cells alike, so a change in the order of
// creation fails here too.
TEST(NewWorldFirstMap, HasFloorWeatherTwoArrowsOneFoodOneMedicineNoEnemyNoExit) {
  MapFixture fx(1);
  fx.LoadMain();
  MainMapManager* b = fx.Builder();
  ASSERT_NE(b, nullptr);
  const MainMapData& m = *b->mainMapData;

  EXPECT_EQ(m.xInMap, 0);
  EXPECT_EQ(m.yInMap, 0);

  // Seven columns by ten rows give 70 cells, x from -3 to 3 and y from -4 to 5. The row index runs
  // fastest, so the list starts (-3, -4), (-3, -3).
  std::vector<Vec2> grid;
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 10; ++j) grid.emplace_back(i - 3, j - 4);
  EXPECT_EQ(Cells(m.floors), grid) << "floors column by column, each bottom to top";
  EXPECT_EQ(Names(m.floors), std::vector<std::string>(70, "Floor"));

  EXPECT_EQ(Names(m.weathers), (std::vector<std::string>{"Sunny", "Cloudy", "Rain"}));
  EXPECT_EQ(Cells(m.weathers), (std::vector<Vec2>{{1, 6}, {2, 6}, {3, 6}}));

  EXPECT_EQ(Names(m.landmarks), (std::vector<std::string>{"RightArrow", "UpArrow"}));
  EXPECT_EQ(Cells(m.landmarks), (std::vector<Vec2>{{3, 0}, {0, 5}}));
  EXPECT_EQ(fx.Find("Exit"), nullptr);
  EXPECT_EQ(fx.Find("LeftArrow"), nullptr);
  EXPECT_EQ(fx.Find("DownArrow"), nullptr);

  ASSERT_EQ(m.roles.size(), 1u) << "the player and no enemy";
  EXPECT_EQ(m.roles[0]->name, "Player");
  EXPECT_EQ(m.roles[0]->tag, "Player");
  EXPECT_EQ(Cell(m.roles[0]->position), Vec2(0, 0));
  GameObject* player = fx.Find("Player");
  ASSERT_NE(player, nullptr);
  // The role record must point at the very object found in the scene, since later code reaches the
  // object through the record.
  EXPECT_EQ(player, m.roles[0]->go.Get());
  EXPECT_EQ(player->transform.position(), Vec3(0, 0, 0));
  GameObject* holder = fx.Find("Map");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(player->transform.parent(), &holder->transform);

  ASSERT_EQ(m.items.size(), 2u);
  EXPECT_EQ(ItemTag(m.items[0]->name), "Food");
  EXPECT_EQ(ItemTag(m.items[1]->name), "Cure");

  // Every placed scene object hangs under the map holder; tiles go to the tile map.
  EXPECT_EQ(holder->transform.children().size(), 3u + 70u + 1u + 2u + 2u);
  // Wall records have no child under the holder, so the tile map is the place to see that they
  // were really drawn.
  for (const auto& w : m.walls) EXPECT_TRUE(fx.WallMap()->HasTile(w->position));

  const SaveData& save = SaveData::Instance();
  ASSERT_EQ(save.mainMapDatas.size(), 1u);
  // Comparing raw pointers proves that both share one record. With a copy, later changes to the
  // builder's map would not reach the save.
  EXPECT_EQ(save.mainMapDatas.back().get(), b->mainMapData.get()) << "the world save keeps the builder's record";
}

TEST(LastMap, HasExitLeftAndDownArrowsAndFourEnemiesOnTheColliderLayer) {
  MapFixture fx(2);
  // (6, 9) is the far corner of the 7 x 10 world, and 16 is its difficulty, 1 + 6 + 9. Nothing
  // lies above or to the right, so the exit appears and those two arrows do not.
  fx.LoadNewWorldAt(6, 9, 16);
  const MainMapData& m = *fx.Builder()->mainMapData;

  EXPECT_EQ(Names(m.landmarks), (std::vector<std::string>{"Exit", "LeftArrow", "DownArrow"}));
  EXPECT_EQ(Cells(m.landmarks), (std::vector<Vec2>{{3, 5}, {-3, 0}, {0, -4}}));
  ASSERT_NE(fx.Find("Exit"), nullptr);
  EXPECT_EQ(fx.Find("Exit")->transform.position(), Vec3(3, 5, 0));

  ASSERT_EQ(m.roles.size(), 5u);
  EXPECT_EQ(m.roles[0]->name, "Player");
  const int collider = LayerMask::NameToLayer("Collider");
  for (int i = 0; i < 4; ++i) {
    // Role 0 is the player, so enemy i sits at index i + 1. On a new map the number in the
    // object's name still starts at 0, unlike on a restored map that lists the player first.
    const auto& r = m.roles[static_cast<size_t>(i) + 1];
    EXPECT_EQ(r->tag, "Enemy");
    GameObject* go = r->go.Get();
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name, "Enemy" + std::to_string(i));
    EXPECT_EQ(go->layer, collider);
    EXPECT_EQ(go->transform.position(), r->position);
    EXPECT_EQ(fx.Find("Enemy" + std::to_string(i)), go);
  }
  EXPECT_EQ(CountItemsTagged(m, "Food"), 2);
  EXPECT_EQ(CountItemsTagged(m, "Cure"), 0);
}

TEST(SpawnCounts, AnEnemyMoreEveryFourLevelsTwoFoodsFromFiveAndNoMedicineFromTen) {
  struct Row {
    int d, enemies, food, medicine;
  };
  // The enemy column is the difficulty divided by 4, rounded down: 11 gives 2 and 12 gives 3. The
  // rows run on to 19 to show that the count stays at 4 until the next full step.
  const Row table[] = {{1, 0, 1, 1},  {2, 0, 1, 1},  {3, 0, 1, 1},  {4, 1, 1, 1},  {5, 1, 2, 1},
                       {6, 1, 2, 1},  {7, 1, 2, 1},  {8, 2, 2, 1},  {9, 2, 2, 1},  {10, 2, 2, 0},
                       {11, 2, 2, 0}, {12, 3, 2, 0}, {13, 3, 2, 0}, {14, 3, 2, 0}, {15, 3, 2, 0},
                       {16, 4, 2, 0}, {17, 4, 2, 0}, {18, 4, 2, 0}, {19, 4, 2, 0}};
  MapFixture fx(3);
  for (const Row& row : table) {
    for (uint64_t seed : {1u, 2u}) {
      // Reseeding makes a row independent of the draws made for the rows before it. The seeds do
      // not collide: difficulty 7 uses 107 and 207.
      fx.engine().random.Seed(seed * 100 + static_cast<uint64_t>(row.d));
      fx.LoadNewWorldAt(3, 4, row.d);
      const MainMapData& m = *fx.Builder()->mainMapData;
      SCOPED_TRACE("difficulty " + std::to_string(row.d));
      // The player has a role record too, so one is taken off to leave the enemies.
      EXPECT_EQ(static_cast<int>(m.roles.size()) - 1, row.enemies);
      EXPECT_EQ(CountItemsTagged(m, "Food"), row.food);
      EXPECT_EQ(CountItemsTagged(m, "Cure"), row.medicine);
      EXPECT_EQ(m.items.size(), static_cast<size_t>(row.food + row.medicine)) << "items are food or medicine";
    }
  }
}

TEST(Reproducible, SameSeedGivesTheSameRecordAndOtherSeedsDiffer) {
  // A fixture of its own for each build keeps state from an earlier map out of the comparison. The
  // description is returned as text, so it outlives the fixture and the record.
  auto build = [](uint64_t seed) {
    MapFixture fx(seed);
    fx.LoadNewWorldAt(2, 5, 8);
    return Describe(*fx.Builder()->mainMapData);
  };
  const std::string first = build(42);
  EXPECT_EQ(build(42), first);
  std::set<std::string> others;
  for (uint64_t seed = 43; seed < 48; ++seed) others.insert(build(seed));
  // Two different seeds may by chance agree, so the five others need only give more than one map
  // between them; none of them may equal the map of seed 42.
  EXPECT_GT(others.size(), 1u);
  EXPECT_EQ(others.count(first), 0u);
}

// Buildings and spawns over many seeds and world cells.
TEST(GeneratedMaps, KeepTheirRulesOverManySeeds) {
  MapFixture fx(1);
  const int collider = LayerMask::NameToLayer("Collider");
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    fx.engine().random.Seed(seed);
    // The modulo keeps the cell inside the 7 x 10 world. Seed 8 gives (1, 4) at difficulty 6,
    // while a multiple of five, such as 10, goes to the last cell at difficulty 16 to exercise the
    // exit.
    const int x = static_cast<int>(seed % 7), y = static_cast<int>(seed * 3 % 10);
    const bool last = seed % 5 == 0;
    fx.LoadNewWorldAt(last ? 6 : x, last ? 9 : y, last ? 16 : 1 + x + y);
    MainMapManager* b = fx.Builder();
    const MainMapData& m = *b->mainMapData;

    // Buildings: one inside the floor's outer ring, tiled once per cell.
    ASSERT_FALSE(b->idoorList.empty());
    // A set drops repeats, so its size equals the list's only if no cell was listed twice where
    // rectangles overlap.
    std::set<std::pair<float, float>> distinct;
    for (Vec2 c : b->idoorList) {
      EXPECT_TRUE(c.x >= -2 && c.x <= 2 && c.y >= -3 && c.y <= 4) << c.x << "," << c.y;
      distinct.insert({c.x, c.y});
      // Rectangles are at least 2 x 2 with the defaults, so no wall cell stands alone in a strip.
      EXPECT_GE(OrthogonalNeighboursIn(b->idoorList, c), 2);
    }
    EXPECT_EQ(distinct.size(), b->idoorList.size());
    std::vector<Vec2> wallRecords;
    for (const auto& w : m.walls)
      if (w->name == "WallTiles") wallRecords.push_back(Cell(w->position));
    EXPECT_EQ(wallRecords, b->idoorList) << "one wall record per building cell, in tiling order";
    // Together with the names checked below, this leaves no room for a wall record that is neither
    // a building cell, a door nor a window.
    EXPECT_EQ(m.walls.size(), b->idoorList.size() + b->doorList.size() + b->windowList.size());

    // Drawn doors, then windows, each against exactly one wall, none on another's cell;
    // last, a door for each part of the buildings that no drawn door touches.
    size_t extraDoors = 0;
    while (extraDoors < m.walls.size() && m.walls[m.walls.size() - 1 - extraDoors]->name == "DoorTiles") ++extraDoors;
    // The count above walks back from the end until it meets a window. A window is recorded after
    // the drawn doors, so the run holds late doors only. This bound must hold before the
    // subtraction below, which would otherwise step in front of the list.
    ASSERT_LE(extraDoors, b->doorList.size());
    const std::vector<Vec2> drawnDoors(b->doorList.begin(), b->doorList.end() - static_cast<long>(extraDoors));
    const int n = static_cast<int>(b->idoorList.size());
    // The tenth is cut to a whole number: 25 building cells allow up to 2 doors, and 8 give 0,
    // where one door and one window are still required.
    const int k = static_cast<int>(0.1f * static_cast<float>(n));
    // The cast gives both pointers the same const type; without it the braced list has no single
    // element type and does not compile.
    for (const std::vector<Vec2>* list : {&drawnDoors, static_cast<const std::vector<Vec2>*>(&b->windowList)}) {
      EXPECT_GE(list->size(), 1u);
      EXPECT_LE(static_cast<int>(list->size()), std::max(1, k));
    }
    // Below 20 cells the tenth is 0 or 1, so the draw has no choice left and the counts are exact.
    if (n < 20) {
      EXPECT_EQ(drawnDoors.size(), 1u);
      EXPECT_EQ(b->windowList.size(), 1u);
    }
    EXPECT_LE(extraDoors, 2u) << "at most three rectangles, so at most two parts without a drawn door";
    std::vector<Vec2> openings = b->doorList;
    openings.insert(openings.end(), b->windowList.begin(), b->windowList.end());
    for (size_t i = 0; i < openings.size(); ++i) {
      Vec2 c = openings[i];
      // Exactly one neighbour rules out a cell in an inner corner, which touches two walls, as
      // well as one that stands free.
      EXPECT_EQ(OrthogonalNeighboursIn(b->idoorList, c), 1);
      EXPECT_FALSE(Contains(b->idoorList, c));
      // Openings may use the floor's outer ring, which the buildings leave free, hence the wider
      // bounds than for building cells.
      EXPECT_TRUE(c.x >= -3 && c.x <= 3 && c.y >= -4 && c.y <= 5);
      for (size_t j = i + 1; j < openings.size(); ++j) EXPECT_FALSE(openings[j] == c);
    }
    const size_t doors = drawnDoors.size();
    for (size_t i = 0; i < m.walls.size(); ++i) {
      // Counting from the end finds the four groups without knowing where they start. With 12
      // walls, 1 drawn door, 1 window and 1 late door, the records counted 1, 2 and 3 from the end
      // are door, window and door, and from 4 on they are walls.
      const size_t fromEnd = m.walls.size() - i;
      const char* expected = fromEnd <= extraDoors                                  ? "DoorTiles"
                             : fromEnd <= extraDoors + b->windowList.size()         ? "WindowTiles"
                             : fromEnd <= extraDoors + b->windowList.size() + doors ? "DoorTiles"
                                                                                    : "WallTiles";
      EXPECT_EQ(m.walls[i]->name, expected);
    }

    // Spawns: food, medicine and enemies on distinct free cells, none on the player's, the
    // exit's or an arrow's cell.
    std::vector<Vec2> fixed = Cells(m.landmarks);
    fixed.push_back(Cell(m.roles[0]->position));
    std::vector<Vec2> drawn = Cells(m.items);
    for (size_t i = 1; i < m.roles.size(); ++i) {
      drawn.push_back(Cell(m.roles[i]->position));
      ASSERT_NE(m.roles[i]->go.Get(), nullptr);
      EXPECT_EQ(m.roles[i]->go.Get()->layer, collider);
    }
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_FALSE(Contains(fixed, drawn[i]));
      EXPECT_TRUE(drawn[i].x >= -3 && drawn[i].x <= 3 && drawn[i].y >= -4 && drawn[i].y <= 5);
      for (size_t j = i + 1; j < drawn.size(); ++j) EXPECT_FALSE(drawn[j] == drawn[i]);
    }
    // Buildings do not appear in this sum, so items and enemies may stand on building cells. On
    // the last map 4 fixed cells and 6 drawn ones leave 60 of the 70.
    EXPECT_EQ(b->positionList.size(), 70u - fixed.size() - drawn.size());
    // One broken rule tends to fail for many seeds, so the run ends at the first seed that shows
    // it.
    if (HasFailure()) return;
  }
}

// The last map starts with 60 free cells. Forty foods leave 20, the call for 1000 enemies uses
// those up, and the medicine that follows finds nothing.
TEST(Pool, AskingForMoreThanThePoolHoldsPlacesWhatFitsAndStops) {
  MapFixture fx(4);
  fx.LoadNewWorldAt(6, 9, 16);
  MainMapManager* b = fx.Builder();
  MainMapData& m = *b->mainMapData;
  const size_t free = b->positionList.size();
  const size_t items = m.items.size();
  b->InstantiateItemTemplates(40, "Food");
  EXPECT_EQ(m.items.size(), items + 40);
  const size_t roles = m.roles.size();
  b->InstantiateEnemyTemplates(1000, "Enemy");
  EXPECT_EQ(m.roles.size(), roles + (free - 40)) << "one enemy per free cell left";
  EXPECT_TRUE(b->positionList.empty());
  b->InstantiateItemTemplates(3, "Cure");
  EXPECT_EQ(m.items.size(), items + 40);
  // (0, 0) is also a real cell, so the returned value alone does not tell a caller that the pool
  // was empty.
  EXPECT_EQ(b->RandomPosition(), Vec2(0, 0)) << "an empty pool gives nothing to take";

  std::set<std::pair<float, float>> cells;
  for (const auto& r : m.roles) cells.insert({r->position.x, r->position.y});
  for (const auto& r : m.items) cells.insert({r->position.x, r->position.y});
  // The player is among the roles, so the sizes agree only if nothing was placed on the player's
  // cell either.
  EXPECT_EQ(cells.size(), m.roles.size() + m.items.size()) << "no cell handed out twice";
}

TEST(Pool, ATagThatNoDefinitionCarriesPlacesNothing) {
  MapFixture fx(5);
  fx.LoadNewWorldAt(1, 1, 3);
  MainMapManager* b = fx.Builder();
  MainMapData& m = *b->mainMapData;
  const size_t free = b->positionList.size(), items = m.items.size(), roles = m.roles.size();
  b->InstantiateItemTemplates(2, "Weapon");
  b->InstantiateEnemyTemplates(2, "Ghost");
  b->InstantiateItemTemplates(2, "food");  // tags match case by case
  EXPECT_EQ(m.items.size(), items);
  EXPECT_EQ(m.roles.size(), roles);
  // A failed lookup must not cost a cell: the pool is as large as before, not merely free of new
  // records.
  EXPECT_EQ(b->positionList.size(), free);
}

TEST(Builder, NeedsTheWallMapAndTheGameManager) {
  MapFixture fx(6);
  // This scene holds the builder alone, with no wall tile map and no game manager. The builder
  // must still come up with an empty record instead of failing.
  fx.engine().scenes.Register("Bare", [](Scene& s) { s.CreateGameObject("MainMapManager")->AddComponent<MainMapManager>(); });
  fx.engine().scenes.LoadNow("Bare");
  MainMapManager* b = fx.Builder();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->mainMapData->floors.empty());
  EXPECT_TRUE(SaveData::Instance().mainMapDatas.empty()) << "nothing built, nothing stored";
}

}  // namespace
}  // namespace fc::test
