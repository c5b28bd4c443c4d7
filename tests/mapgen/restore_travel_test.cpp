/*
 * Moves the player between maps and checks what the world save, the stored records and the rebuilt
 * scene hold afterwards. A journey is a MoveToNextMap message followed by a step, in which the
 * scene reloads and a new builder either generates a map or restores a stored one. Flags 0 to 3 go
 * up, down, left and right; other flags reload the same map, which the later tests use to imitate
 * loading a saved game.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_manager.h"
#include "mapgen/main_map_manager.h"
#include "mapgen/map_test_util.h"
#include "platform/core/random.h"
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

// The test framework makes a new object for each test, so the random source starts from seed 11
// again and no test sees another's journeys.
class Travel : public ::testing::Test {
 protected:
  void StartAt(int x, int y, int d) { fx.LoadNewWorldAt(x, y, d); }
  // Confirms a journey the way the game manager does, then lets the reload happen.
  void Go(int flag) {
    // A failed assertion here leaves only Go, not the test that called it.
    ASSERT_TRUE(fx.Find("MainMapManager")->SendMessage("MoveToNextMap", flag));
    fx.Step();
  }
  // Looks the builder up on each call, because a reload replaces it. Take the reference again
  // after a Go to see the map now shown.
  MainMapData& Current() { return *fx.Builder()->mainMapData; }
  SaveData& Save() { return SaveData::Instance(); }
  // The scene objects of the tiles now on the wall tile map, as cells.
  std::vector<Vec2> TileCells() {
    std::vector<Vec2> out;
    for (const auto& [cell, tile] : fx.WallMap()->cells()) out.push_back(Cell(cell));
    return out;
  }

  MapFixture fx{11};
};

TEST_F(Travel, UpAndBackRestoresTheFirstMapWithThePlayerOnItsUpArrow) {
  StartAt(0, 0, 1);
  // Two enemies on the first map, so that their restore is seen too.
  Current().items.pop_back();  // a medicine eaten before leaving
  fx.Builder()->InstantiateEnemyTemplates(2, "Enemy");
  Current().roles[1]->hp = 37;  // a wounded enemy keeps its HP
  // Holding the shared pointer allows the check, after the return, that the very same record came
  // back. The text below is taken now because leaving the map takes the player's role out of that
  // record.
  auto first = fx.Builder()->mainMapData;
  const std::string before = Describe(*first);
  const std::vector<Vec2> tilesBefore = TileCells();
  std::vector<std::string> tileKinds;
  for (const auto& [cell, tile] : fx.WallMap()->cells()) tileKinds.push_back(tile.first->path);

  Go(0);
  EXPECT_EQ(Save().nowPositionInMapIntX, 0);
  EXPECT_EQ(Save().nowPositionInMapIntY, 1);
  EXPECT_EQ(Save().nowLevelDifficulty, 2);
  EXPECT_EQ(Current().yInMap, 1);
  ASSERT_EQ(Current().roles.size(), 1u) << "difficulty 2: no enemy";
  EXPECT_EQ(Cell(Current().roles[0]->position), Vec2(0, -4)) << "on the new map's down arrow";
  ASSERT_NE(fx.Find("DownArrow"), nullptr);
  EXPECT_EQ(fx.Find("Player")->transform.position(), fx.Find("DownArrow")->transform.position());
  EXPECT_EQ(first->GetRoleIndexByName("Player"), -1) << "the player's role left with the player";

  // Both sources are copies, so drawing from them leaves the engine's own state alone. Equal next
  // values mean that the restore did not advance it.
  const Random beforeRestore = fx.engine().random;
  Go(1);
  Random expected = beforeRestore;
  Random actual = fx.engine().random;
  EXPECT_EQ(actual.Next(), expected.Next()) << "a restore draws nothing";

  EXPECT_EQ(Save().nowPositionInMapIntY, 0);
  EXPECT_EQ(Save().nowLevelDifficulty, 1);
  ASSERT_EQ(Save().mainMapDatas.size(), 2u);
  EXPECT_EQ(fx.Builder()->mainMapData, first) << "the stored record itself, shared with the world save";
  EXPECT_EQ(TileCells(), tilesBefore);
  std::vector<std::string> tileKindsAfter;
  for (const auto& [cell, tile] : fx.WallMap()->cells()) tileKindsAfter.push_back(tile.first->path);
  EXPECT_EQ(tileKindsAfter, tileKinds);

  // Everything as it was, and the player appended at the up arrow.
  const MainMapData& m = *first;
  // The player's role was removed on leaving and is appended on return, so the two enemies have
  // moved to indices 0 and 1.
  ASSERT_EQ(m.roles.size(), 3u);
  EXPECT_EQ(m.roles[2]->name, "Player");
  EXPECT_EQ(Cell(m.roles[2]->position), Vec2(0, 5));
  std::string expectedRecord = before;
  {
    // The description of the first map before the journey, with the player's line moved last.
    const std::string playerLine = "role Player Player " + std::to_string(m.roles[2]->hp) + " 0,0,0\n";
    // The search includes the HP, so it also fails if the player's HP changed on the way.
    auto at = expectedRecord.find(playerLine);
    ASSERT_NE(at, std::string::npos);
    expectedRecord.erase(at, playerLine.size());
    const std::string newPlayer = "role Player Player " + std::to_string(m.roles[2]->hp) + " 0,5,0\n";
    // Describe writes roles directly before landmarks, so inserting at the first landmark line
    // makes the player the last role.
    auto landmarks = expectedRecord.find("landmark ");
    expectedRecord.insert(landmarks, newPlayer);
  }
  EXPECT_EQ(Describe(m), expectedRecord);
  EXPECT_EQ(m.roles[0]->hp, 37);

  // The scene objects again, under the new map holder.
  GameObject* holder = fx.Find("Map");
  ASSERT_NE(holder, nullptr);
  // Weathers, floors, three roles, two arrows and the one item left; the eaten medicine must not
  // come back.
  EXPECT_EQ(holder->transform.children().size(), 3u + 70u + 3u + 2u + 1u);
  EXPECT_EQ(fx.Find("Player")->transform.position(), Vec3(0, 5, 0));
  EXPECT_EQ(fx.Find("UpArrow")->transform.position(), Vec3(0, 5, 0));
  const int collider = LayerMask::NameToLayer("Collider");
  for (int k = 0; k < 2; ++k) {
    GameObject* go = m.roles[static_cast<size_t>(k)]->go.Get();
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name, "Enemy" + std::to_string(k)) << "named by index, the player now last";
    EXPECT_EQ(go->layer, collider);
    EXPECT_EQ(go->transform.position(), m.roles[static_cast<size_t>(k)]->position);
  }
  EXPECT_EQ(fx.Find("Exit"), nullptr);
}

TEST_F(Travel, EveryFlagMovesOneMapAndEntersOnTheArrowThatLeadsBack) {
  struct Row {
    int flag, x, y, d;
    Vec2 entry;
    const char* arrowBack;
  };
  // All rows start at (3, 4) with difficulty 8. Up and right add one to the difficulty, down and
  // left take one off, and the entry lies on the side opposite to the move.
  const Row rows[] = {{0, 3, 5, 9, {0, -4}, "DownArrow"},
                      {1, 3, 3, 7, {0, 5}, "UpArrow"},
                      {2, 2, 4, 7, {3, 0}, "RightArrow"},
                      {3, 4, 4, 9, {-3, 0}, "LeftArrow"}};
  for (const Row& r : rows) {
    SCOPED_TRACE("flag " + std::to_string(r.flag));
    // A new world for each row makes record 0 of the save the map that was just left.
    StartAt(3, 4, 8);
    Go(r.flag);
    EXPECT_EQ(Save().nowPositionInMapIntX, r.x);
    EXPECT_EQ(Save().nowPositionInMapIntY, r.y);
    EXPECT_EQ(Save().nowLevelDifficulty, r.d);
    EXPECT_EQ(Cell(Save().playerPosition), r.entry);
    EXPECT_EQ(Save().playerPosition.z, 0.0f);
    ASSERT_NE(fx.Find(r.arrowBack), nullptr);
    EXPECT_EQ(fx.Find("Player")->transform.position(), fx.Find(r.arrowBack)->transform.position());
    // The map left keeps its enemies but not the player.
    const MainMapData& left = *Save().mainMapDatas[0];
    EXPECT_EQ(left.GetRoleIndexByName("Player"), -1);
    // Difficulty 8 gives two enemies, and without the player's role they are the whole list.
    EXPECT_EQ(left.roles.size(), 2u);
  }
}

TEST_F(Travel, ChargesTheJourneyThroughTheGameManager) {
  StartAt(0, 0, 1);
  fx.Step();  // the game manager's Start takes the stats
  fx.Manager()->SetAction(60);
  Go(3);
  // A journey costs 50 action: 60 leaves 10, and further down 30 would leave -20, which is held at
  // 0.
  EXPECT_EQ(Save().playerAction, 10);
  // The new scene has its own game manager, which takes the saved value only when its Start runs
  // in this step.
  fx.Step();
  EXPECT_EQ(fx.Manager()->Action(), 10);

  fx.Manager()->SetAction(30);
  Go(2);
  EXPECT_EQ(Save().playerAction, 0) << "kept within 0..100";
}

TEST_F(Travel, AFlagOutsideTheArrowsOnlyChargesAndReloads) {
  StartAt(2, 2, 5);
  fx.Step();
  const std::string record = Describe(Current());
  for (int flag : {-1, 4, 99}) {
    SCOPED_TRACE("flag " + std::to_string(flag));
    // The id is compared rather than the address, which a new object could reuse.
    const uint64_t oldBuilder = fx.Find("MainMapManager")->id();
    // Action and entry are read before the journey, since the charge is checked against the value
    // it started from.
    const int action = Save().playerAction;
    const Vec3 entry = Save().playerPosition;
    Go(flag);
    EXPECT_NE(fx.Find("MainMapManager")->id(), oldBuilder) << "the scene was loaded again";
    EXPECT_EQ(Save().nowPositionInMapIntX, 2);
    EXPECT_EQ(Save().nowPositionInMapIntY, 2);
    EXPECT_EQ(Save().nowLevelDifficulty, 5);
    EXPECT_EQ(Save().playerPosition, entry);
    EXPECT_EQ(Save().mainMapDatas.size(), 1u);
    EXPECT_EQ(Describe(Current()), record) << "restored as stored: no role added, the player kept";
    EXPECT_EQ(Save().playerAction, std::max(0, action - 50));
    // Lets the new game manager take the saved stats before the next flag is charged.
    fx.Step();
  }
}

TEST_F(Travel, OnlyTheFirstJourneyBeforeTheReloadCounts) {
  StartAt(1, 1, 3);
  fx.Step();
  GameObject* builder = fx.Find("MainMapManager");
  // The messages are sent directly because Go would step, and so reload, after the first one. If
  // the second counted as well, y would be 3 and the action 0.
  builder->SendMessage("MoveToNextMap", 0);
  builder->SendMessage("MoveToNextMap", 0);  // a second confirm within the same frame
  builder->SendMessage("MoveToNextMap", 3);
  fx.Step();
  EXPECT_EQ(Save().nowPositionInMapIntX, 1);
  EXPECT_EQ(Save().nowPositionInMapIntY, 2);
  EXPECT_EQ(Save().nowLevelDifficulty, 4);
  EXPECT_EQ(Save().playerAction, 50);
  EXPECT_EQ(Save().mainMapDatas.size(), 2u);
}

// A loaded game keeps the player's role first: the enemies then count it in their names.
TEST_F(Travel, RestoredEnemiesAreNamedByTheirIndexAmongAllRoles) {
  StartAt(6, 9, 16);
  ASSERT_EQ(Current().roles.size(), 5u);
  EXPECT_EQ(Current().roles[1]->go.Get()->name, "Enemy0");
  Current().roles[0]->hp = 12;
  // A flag without an arrow reloads the map in place and keeps the player's role at index 0. The
  // enemies, Enemy0 to Enemy3 when generated, therefore become Enemy1 to Enemy4.
  Go(-1);
  const MainMapData& m = Current();
  ASSERT_EQ(m.roles.size(), 5u) << "the player's role is there: none added";
  EXPECT_EQ(m.roles[0]->go.Get(), fx.Find("Player"));
  EXPECT_EQ(m.roles[0]->hp, 12) << "restored with its own HP";
  for (size_t k = 1; k < 5; ++k) {
    ASSERT_NE(m.roles[k]->go.Get(), nullptr);
    EXPECT_EQ(m.roles[k]->go.Get()->name, "Enemy" + std::to_string(k));
  }
}

TEST_F(Travel, AStoredEnemyWhoseDefinitionIsGoneIsKeptButGetsNoObject) {
  StartAt(6, 9, 16);
  // A role's definition is found by its name, so a name that matches none stands for an enemy the
  // game no longer has.
  Current().roles[2]->name = "NoLongerShipped";
  Go(-1);
  const MainMapData& m = Current();
  ASSERT_EQ(m.roles.size(), 5u) << "the record stays";
  EXPECT_EQ(m.roles[2]->name, "NoLongerShipped");
  EXPECT_EQ(m.roles[2]->go.Get(), nullptr);
  EXPECT_EQ(fx.Find("Enemy2"), nullptr);
  // The numbers do not close up around the gap, because a name follows the index in the record and
  // not the count of objects made.
  for (size_t k : {1u, 3u, 4u}) {
    ASSERT_NE(m.roles[k]->go.Get(), nullptr);
    EXPECT_EQ(m.roles[k]->go.Get()->name, "Enemy" + std::to_string(k));
  }
}

TEST_F(Travel, EnemiesBeforeThePlayerAreNamedFirstAndThePlayerMadeAfterThem) {
  StartAt(3, 3, 7);  // one enemy
  // Going up and back down moves the player's role behind the enemy and puts it on the up arrow at
  // (0, 5).
  Go(0);
  Go(1);  // back: [Enemy, Player]
  const MainMapData& m = Current();
  ASSERT_EQ(m.roles.size(), 2u);
  EXPECT_EQ(m.roles[0]->go.Get()->name, "Enemy0");
  EXPECT_EQ(m.roles[1]->name, "Player");
  // This reload finds the player's role already present, so it must neither add a second one nor
  // move it to the front, which would rename the enemy to Enemy1.
  Go(-1);  // as after loading that game: the player's record is kept where it stands
  ASSERT_EQ(Current().roles.size(), 2u);
  EXPECT_EQ(Current().roles[0]->go.Get()->name, "Enemy0");
  EXPECT_EQ(fx.Find("Player")->transform.position(), Vec3(0, 5, 0));
}

}  // namespace
}  // namespace fc::test
