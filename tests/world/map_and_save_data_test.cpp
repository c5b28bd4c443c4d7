/*
 * Tests the world save and the map records it stores. The save is a shared instance that can be
 * replaced, and it keeps one record for each world cell; a map record keeps ordered lists of what
 * stands on the map, searched by pointer, by name, or by position and name. Most tests build plain
 * records in memory, and just the GetPlayer test needs a scene, because that lookup goes through
 * live objects. Tests that use the shared save drop it first, so that they do not see one left by
 * an earlier test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/game_object.h"
#include "world/main_map_data.h"
#include "world/save_data.h"
#include "world_env.h"

namespace fc {
namespace {

using test::WorldEnv;

// Fills a default-constructed record, which works without a WorldEnv; the constructor taking a
// name and a position is used where a live object is wanted.
std::shared_ptr<Role> NamedRole(const std::string& name, Vec3 at) {
  auto r = std::make_shared<Role>();
  r->name = name;
  r->position = at;
  return r;
}

std::shared_ptr<Item> NamedItem(const std::string& name, Vec3 at) {
  auto r = std::make_shared<Item>();
  r->name = name;
  r->position = at;
  return r;
}

std::shared_ptr<MainMapData> MapAt(int x, int y) {
  auto m = std::make_shared<MainMapData>();
  m->xInMap = x;
  m->yInMap = y;
  return m;
}

// Keeps the list order, so that one comparison checks both which roles are left and how they are
// ordered.
std::vector<std::string> RoleNames(const MainMapData& m) {
  std::vector<std::string> out;
  for (const auto& r : m.roles) out.push_back(r->name);
  return out;
}

TEST(WorldSave, ANewOneStartsFromItsOwnFixedValues) {
  SaveData::SetInstance(nullptr);
  const SaveData& s = SaveData::Instance();
  EXPECT_EQ(s.nowLevelDifficulty, 1);
  EXPECT_EQ(s.playerPosition, Vec3(0, 0, 0));
  EXPECT_EQ(s.nowPositionInMapIntX, 0);
  EXPECT_EQ(s.nowPositionInMapIntY, 0);
  EXPECT_EQ(s.playerHp, 100);
  EXPECT_EQ(s.playerFood, 100);
  EXPECT_EQ(s.playerAction, 100);
  EXPECT_TRUE(s.mainMapDatas.empty());
  // With no records stored, the index of the current map is -1, so callers have to test it before
  // indexing.
  EXPECT_EQ(s.GetIndexOfNowMainMapData(), -1);
  EXPECT_FALSE(s.HasMainMapDataByXY(0, 0));
  EXPECT_EQ(&s, &SaveData::Instance()) << "one world save for the run";
}

TEST(WorldSave, SetInstanceReplacesOrDropsItAndEarlierReferencesStayUsable) {
  SaveData::SetInstance(nullptr);
  SaveData& first = SaveData::Instance();
  first.playerHp = 12;
  auto loaded = std::make_shared<SaveData>();
  loaded->playerHp = 55;
  SaveData::SetInstance(loaded);
  EXPECT_EQ(&SaveData::Instance(), loaded.get());
  // `first` is still valid here because a replaced save is held for one more replacement. The next
  // SetInstance uses that up, so `first` must not be read after it.
  EXPECT_EQ(first.playerHp, 12) << "the replaced save lives until the next replacement";
  SaveData::SetInstance(nullptr);
  // HeldInstance shows that nothing is held without creating a save, which Instance() would do.
  EXPECT_EQ(SaveData::HeldInstance(), nullptr);
  EXPECT_EQ(SaveData::Instance().playerHp, 100) << "dropped: the next use makes a new one";
  SaveData::SetInstance(nullptr);
}

TEST(WorldSave, StoringAMapRecordReplacesTheOneOfItsWorldCellInPlace) {
  SaveData s;
  // a and c share cell (0, 0), so storing c has to take over a's slot at index 0 and leave b at
  // index 1; appending would give three records.
  auto a = MapAt(0, 0), b = MapAt(1, 0), c = MapAt(0, 0);
  s.UpdataMainMapData(a);
  s.UpdataMainMapData(b);
  s.UpdataMainMapData(c);
  ASSERT_EQ(s.mainMapDatas.size(), 2u);
  EXPECT_EQ(s.mainMapDatas[0], c);
  EXPECT_EQ(s.mainMapDatas[1], b);
  EXPECT_EQ(s.GetMainMapDataByXY(1, 0), b);
  EXPECT_EQ(s.GetMainMapDataByXY(2, 2), nullptr);
  EXPECT_EQ(s.GetMainMapDataByXY(0, 1), nullptr) << "x and y are not swapped";
  // The argument is a different record with the same cell, so the match is by world cell and not
  // by pointer.
  EXPECT_TRUE(s.HasMainMapData(*MapAt(1, 0)));
  EXPECT_FALSE(s.HasMainMapData(*MapAt(0, 1)));
  // Moves the current position to (1, 0), which is b's cell, and then to (1, 1), which has no
  // record.
  s.nowPositionInMapIntX = 1;
  EXPECT_EQ(s.GetIndexOfNowMainMapData(), 1);
  s.nowPositionInMapIntY = 1;
  EXPECT_EQ(s.GetIndexOfNowMainMapData(), -1);
  // A null record is ignored, so the count stays at two.
  s.UpdataMainMapData(nullptr);
  EXPECT_EQ(s.mainMapDatas.size(), 2u);
}

TEST(MapRecord, ANewOneHasCellZeroAndSixEmptyLists) {
  MainMapData m;
  EXPECT_EQ(m.xInMap, 0);
  EXPECT_EQ(m.yInMap, 0);
  EXPECT_TRUE(m.weathers.empty() && m.floors.empty() && m.walls.empty() && m.roles.empty() && m.landmarks.empty() &&
              m.items.empty());
  EXPECT_EQ(m.GetRoleIndexByName("Player"), -1);
  EXPECT_EQ(m.GetRoleByName("Player"), nullptr);
  EXPECT_EQ(m.GetPlayer(), nullptr);
}

TEST(MapRecord, RemovalByIdentityTakesThatVeryRecordAndKeepsTheOrder) {
  MainMapData m;
  auto a = NamedItem("Bread", Vec3(1, 1, 0));
  // Equal to a in every field set here, but a separate record. A removal that compared contents
  // would take a, the first match, and the check of items[0] would fail.
  auto twin = NamedItem("Bread", Vec3(1, 1, 0));
  auto c = NamedItem("Apple", Vec3(2, 2, 0));
  m.AddItem(a);
  m.AddItem(twin);
  m.AddItem(c);
  m.RemoveItem(twin);
  ASSERT_EQ(m.items.size(), 2u);
  EXPECT_EQ(m.items[0], a);
  EXPECT_EQ(m.items[1], c);
  m.RemoveItem(twin);  // not there any more
  m.RemoveItem(NamedItem("Apple", Vec3(2, 2, 0)));
  EXPECT_EQ(m.items.size(), 2u) << "equal contents are not the same record";
  // Removal also accepts a raw pointer and finds the record by its address.
  m.RemoveItem(c.get());
  EXPECT_EQ(m.items.size(), 1u);

  auto w1 = std::make_shared<Wall>(), w2 = std::make_shared<Wall>();
  m.AddWall(w1);
  m.AddWall(w2);
  m.RemoveWall(w1);
  ASSERT_EQ(m.walls.size(), 1u);
  EXPECT_EQ(m.walls[0], w2);
  // Puts something into the lists that are still empty, so that each Clear call below has a record
  // to remove; walls still holds w2 and items still holds a.
  m.AddWeather(std::make_shared<Weather>());
  m.AddFloor(std::make_shared<Floor>());
  m.AddLandmark(std::make_shared<Landmark>());
  m.AddRole(nullptr);
  EXPECT_TRUE(m.roles.empty()) << "nullptr is never added";
  m.ClearWeather();
  m.ClearFloor();
  m.ClearWall();
  m.ClearLandmark();
  m.ClearItem();
  EXPECT_TRUE(m.weathers.empty() && m.floors.empty() && m.walls.empty() && m.landmarks.empty() && m.items.empty());
}

TEST(MapRecord, RemovalByPositionAndNameMatchesExactlyAndCaseSensitively) {
  MainMapData m;
  m.AddItem(NamedItem("Bread", Vec3(1, 2, 0)));
  m.AddItem(NamedItem("Apple", Vec3(3, 4, 0)));
  m.AddItem(NamedItem("Medkit", Vec3(5, 6, 0)));
  struct Miss {
    Vec3 at;
    const char* name;
  };
  // Each case differs from the stored Apple at (3, 4, 0) in one respect: a coordinate off by
  // 0.0001, letter case, a trailing space, swapped x and y, or an empty name. None may remove
  // anything, so there is no tolerance and no trimming.
  for (const Miss& miss : {Miss{{3.0001f, 4, 0}, "Apple"}, Miss{{3, 4.0001f, 0}, "Apple"},
                           Miss{{3, 4, 0.0001f}, "Apple"}, Miss{{3, 4, 0}, "apple"}, Miss{{3, 4, 0}, "APPLE"},
                           Miss{{3, 4, 0}, "Apple "}, Miss{{4, 3, 0}, "Apple"}, Miss{{3, 4, 0}, ""}}) {
    m.RemoveItemByVector3AndName(miss.at, miss.name);
    EXPECT_EQ(m.items.size(), 3u) << miss.name << " " << miss.at.x << "," << miss.at.y << "," << miss.at.z;
  }
  m.RemoveItemByVector3AndName(Vec3(3, 4, 0), "Apple");
  ASSERT_EQ(m.items.size(), 2u);
  EXPECT_EQ(m.items[0]->name, "Bread");
  EXPECT_EQ(m.items[1]->name, "Medkit");

  m.AddRole(NamedRole("Player", Vec3(0, 0, 0)));
  m.AddRole(NamedRole("Zombie", Vec3(1, 0, 0)));
  m.RemoveRoleByVector3AndName(Vec3(0, 0, 0), "player");
  EXPECT_EQ(m.roles.size(), 2u);
  m.RemoveRoleByVector3AndName(Vec3(-0.0f, 0, 0), "Player");
  EXPECT_EQ(RoleNames(m), (std::vector<std::string>{"Zombie"})) << "-0 equals 0 as numbers do";
  m.AddRole(NamedRole("", Vec3(7, 7, 0)));
  // An empty name is matched like any other, so it is not a wildcard: Zombie stays.
  m.RemoveRoleByVector3AndName(Vec3(7, 7, 0), "");
  EXPECT_EQ(RoleNames(m), (std::vector<std::string>{"Zombie"})) << "two absent names are equal";
}

TEST(MapRecord, RoleLookupsAndMovesByName) {
  MainMapData m;
  // Zombies stand at indices 0, 2 and 4 with other roles between them, so an update that stopped
  // at the first match, or moved everyone, would show.
  m.AddRole(NamedRole("Zombie", Vec3(1, 1, 0)));
  m.AddRole(NamedRole("Player", Vec3(0, 0, 0)));
  m.AddRole(NamedRole("Zombie", Vec3(2, 2, 0)));
  m.AddRole(NamedRole("Wolf", Vec3(3, 3, 0)));
  m.AddRole(NamedRole("Zombie", Vec3(4, 4, 0)));
  EXPECT_EQ(m.GetRoleIndexByName("Player"), 1);
  EXPECT_EQ(m.GetRoleIndexByName("player"), -1);
  EXPECT_EQ(m.GetRoleByName("Zombie"), m.roles[0]) << "the first of the name";
  // Unlike GetRoleByName, which returns the first match, this moves every role of the name.
  m.UpDataRoleByName(Vec3(9, 9, 0), "Zombie");
  for (size_t i : {0u, 2u, 4u}) EXPECT_EQ(m.roles[i]->position, Vec3(9, 9, 0)) << i;
  EXPECT_EQ(m.roles[1]->position, Vec3(0, 0, 0));
  EXPECT_EQ(m.roles[3]->position, Vec3(3, 3, 0));

  m.RemoveRoleByIndex(1);
  EXPECT_EQ(RoleNames(m), (std::vector<std::string>{"Zombie", "Zombie", "Wolf", "Zombie"}));
  // With four roles left, valid indices are 0 to 3, so -1 and 4 are the nearest ones outside on
  // either side.
  m.RemoveRoleByIndex(-1);
  m.RemoveRoleByIndex(4);
  EXPECT_EQ(m.roles.size(), 4u) << "an index outside the list removes nothing";
  // A copy of the shared pointer keeps the record alive while it is taken out of the list.
  auto wolf = m.roles[2];
  m.RemoveRole(wolf);
  EXPECT_EQ(RoleNames(m), (std::vector<std::string>{"Zombie", "Zombie", "Zombie"}));
  m.ClearRole();
  EXPECT_TRUE(m.roles.empty());
}

TEST(MapRecord, GetPlayerFindsTheLiveObjectNamedPlayer) {
  WorldEnv env;
  MainMapData m;
  // The zombie is added before the player, so the first lookup has to pass over it. Once its
  // object is renamed, both objects are called "Player" and the earlier one in the list wins.
  auto enemy = std::make_shared<Role>("Zombie", Vec3(1, 0, 0));
  auto player = std::make_shared<Role>("Player", Vec3(0, 0, 0));
  m.AddRole(enemy);
  m.AddRole(player);
  EXPECT_EQ(m.GetPlayer(), player->go.Get());
  // A role record named otherwise whose object is called "Player" counts: the object's name decides.
  enemy->go->name = "Player";
  EXPECT_EQ(m.GetPlayer(), enemy->go.Get());
  // Loading a scene destroys the objects of the one before, while m still holds both role records;
  // their handles must then read as empty.
  env.engine().scenes.LoadNow("World");
  EXPECT_EQ(m.GetPlayer(), nullptr) << "objects gone with their scene are skipped, not dereferenced";
}

}  // namespace
}  // namespace fc
