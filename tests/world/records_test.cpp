/*
 * Checks how records turn a definition into something in the world, and how they let go of it
 * again. A record looks its definition up by file name or ID, copies name, ID and position, then
 * places an object in the scene or, for a wall, a tile in a tile map; a failed lookup must change
 * none of these. The tests follow that path from the shipped definitions through initialising,
 * destroying and scene changes to refused names and random choice by tag. Some load the shipped
 * assets and others a fixture folder with deliberately odd definitions.
 */
#include "world/records.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/random.h"
#include "platform/scene/game_object.h"
#include "platform/tilemap/tilemap.h"
#include "world/create_asset_menu_floor.h"
#include "world/create_asset_menu_item.h"
#include "world/create_asset_menu_landmark.h"
#include "world/create_asset_menu_role.h"
#include "world/create_asset_menu_wall.h"
#include "world/create_asset_menu_weather.h"
#include "world_env.h"

namespace fc {
namespace {

using test::WorldEnv;

size_t ObjectCount(WorldEnv& env) { return env.scene().objects().size(); }

// ---- definitions ----

TEST(Definitions, TheShippedFoldersHoldWhatTheGameNamesEachUnderItsOwnName) {
  WorldEnv env;
  // The type_identity argument carries the definition class as a value, so one lambda serves all
  // six kinds. The set found must equal the set given, so a surplus definition fails as surely as
  // one that is lacking.
  auto expectAll = [](auto tag, const char* folder, std::set<std::string> names) {
    using Def = typename decltype(tag)::type;
    std::set<std::string> found;
    for (const auto& d : Resources::LoadAll<Def>(folder)) {
      found.insert(d->name);
      // Loads the definition a second time by its own name, as in "RolesData/Wolf". The two can
      // agree only while the name inside the definition is also the name it is filed under.
      EXPECT_TRUE(Resources::Load<Def>(std::string(folder) + "/" + d->name)) << d->name << " is not its file name";
    }
    EXPECT_EQ(found, names) << folder;
  };
  expectAll(std::type_identity<CreateAssetMenuFloor>{}, "FloorsData", {"Floor"});
  expectAll(std::type_identity<CreateAssetMenuWeather>{}, "WeathersData", {"Sunny", "Cloudy", "Rain"});
  expectAll(std::type_identity<CreateAssetMenuWall>{}, "WallsData", {"WallTiles", "DoorTiles", "WindowTiles"});
  expectAll(std::type_identity<CreateAssetMenuLandmark>{}, "LandmarksData",
            {"Exit", "LeftArrow", "RightArrow", "DownArrow", "UpArrow"});
  expectAll(std::type_identity<CreateAssetMenuRole>{}, "RolesData", {"Player", "Zombie", "Wolf"});
  expectAll(std::type_identity<CreateAssetMenuItem>{}, "ItemsData", {"Bread", "Apple", "Medkit"});

  auto player = Resources::Load<CreateAssetMenuRole>("RolesData/Player");
  ASSERT_TRUE(player);
  EXPECT_EQ(player->tag, "Player");
  EXPECT_EQ(player->maxHp, 100);
  EXPECT_EQ(player->maxAction, 3);
  ASSERT_TRUE(player->go);
  for (const char* enemy : {"Zombie", "Wolf"}) {
    auto e = Resources::Load<CreateAssetMenuRole>(std::string("RolesData/") + enemy);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->tag, "Enemy");
    EXPECT_GT(e->maxHp, 0);
    ASSERT_TRUE(e->go);
    EXPECT_EQ(e->go->tag, "Enemy");
    EXPECT_EQ(e->go->layer, "Collider");
  }
  for (const auto& item : Resources::LoadAll<CreateAssetMenuItem>("ItemsData")) {
    ASSERT_TRUE(item->go) << item->name;
    EXPECT_EQ(item->go->tag, item->tag) << "the pick-up tests the object's tag";
    EXPECT_TRUE(item->tag == "Food" || item->tag == "Cure") << item->name;
    // Only the sum has to be positive: an item that takes 5 from one value and gives 10 to another
    // would pass, one that changes nothing would not.
    EXPECT_GT(item->hpChange + item->foodChange + item->actionChange, 0) << item->name;
  }
  for (const auto& lm : Resources::LoadAll<CreateAssetMenuLandmark>("LandmarksData")) {
    ASSERT_TRUE(lm->go) << lm->name;
    EXPECT_EQ(lm->go->tag, "Landmark");
    EXPECT_EQ(lm->go->layer, lm->isArrow ? "Arrows" : "Default") << lm->name;
  }
}

TEST(Definitions, ATypedLoadOfAnotherKindGivesNothingAndAWrongTypedMemberIsReported) {
  WorldEnv env(test::kWorldFixtures / "records");
  EXPECT_FALSE(Resources::Load<CreateAssetMenuItem>("RolesData/Hero"));
  EXPECT_FALSE(Resources::Load<CreateAssetMenuItem>("ItemsData/Stray")) << "a role file in the items folder";
  std::set<std::string> items;
  for (const auto& d : Resources::LoadAll<CreateAssetMenuItem>("ItemsData")) items.insert(d->name);
  EXPECT_EQ(items.count("Stray"), 0u);

  // The capture has to start before the load, because the report is written during it. The load
  // itself just gives an empty result; file and member are named on stderr alone.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Resources::Load<CreateAssetMenuRole>("RolesData/Broken"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Broken.json"), std::string::npos) << err;
  EXPECT_NE(err.find("maxHp"), std::string::npos) << err;
}

// ---- records ----

class Records : public testing::Test {
 protected:
  // The holder stands away from the origin so that world and local positions differ. A role meant
  // for (2, -3, 0) that was placed by local position would end up at (12, 17, 0), and the first
  // test below would notice. env_ is declared before holder_ because its scene creates the holder.
  Records() : holder_(env_.scene().CreateGameObject("Map")) { holder_->transform.localPosition = Vec3(10, 20, 0); }
  Transform* holder() { return &holder_->transform; }
  WorldEnv env_;
  GameObject* holder_;
};

TEST_F(Records, APlayerRoleByFileNameHasItsObjectNamedAndPlacedUnderTheHolder) {
  Role r("Player", Vec3(2, -3, 0), holder());
  ASSERT_TRUE(r.go);
  GameObject* go = r.go.Get();
  EXPECT_EQ(go->name, "Player");
  EXPECT_EQ(go->tag, "Player");
  EXPECT_EQ(go->transform.parent(), holder());
  EXPECT_EQ(go->transform.position(), Vec3(2, -3, 0)) << "the position is a world position";
  EXPECT_EQ(r.holder.Get(), holder_);
  EXPECT_EQ(r.path, "RolesData");
  EXPECT_EQ(r.position, Vec3(2, -3, 0));
  ASSERT_TRUE(r.RoleData);
  EXPECT_EQ(r.name, r.RoleData->name);
  EXPECT_EQ(r.tag, "Player");
  EXPECT_EQ(r.ID, r.RoleData->roleID);
  EXPECT_EQ(r.hp, r.RoleData->maxHp);

  // Keeps the first object's address, since the next call points r.go at a new one. Initialising
  // again overwrites the link, so a caller who wants the earlier object gone must destroy it
  // beforehand.
  GameObject* first = go;
  EXPECT_EQ(r.InitRole("Player", Vec3(1, 1, 0), holder(), 40), &r);
  EXPECT_EQ(r.hp, 40);
  EXPECT_EQ(r.position, Vec3(1, 1, 0));
  EXPECT_NE(r.go.Get(), first);
  EXPECT_FALSE(first->destroyPending()) << "initialising again does not remove the earlier object";
}

TEST_F(Records, AFailedLookupReturnsNothingAndLeavesTheRecordAsItWas) {
  const size_t before = ObjectCount(env_);
  Item fresh;
  // The lookup comes before anything is stored. A position of (3, 3, 0) or a holder left in the
  // record would show that the order had been turned round.
  EXPECT_EQ(fresh.InitItem("NoSuchItem", Vec3(3, 3, 0), holder()), nullptr);
  EXPECT_EQ(fresh.position, Vec3());
  EXPECT_EQ(fresh.name, "");
  EXPECT_EQ(fresh.ID, 0);
  EXPECT_FALSE(fresh.itemData);
  EXPECT_FALSE(fresh.holder) << "not even the holder is stored";
  EXPECT_EQ(ObjectCount(env_), before);

  Item made("NoSuchItem", Vec3(3, 3, 0), holder());
  EXPECT_EQ(made.path, "ItemsData");
  EXPECT_EQ(made.position, Vec3());
  EXPECT_EQ(made.name, "");

  Role player("Player", Vec3(1, 2, 0), holder());
  GameObject* go = player.go.Get();
  // Each argument differs from what the record holds, so a partial update would show: the position
  // would be (5, 5, 0), the holder empty or hp 3 in place of the definition's 100.
  EXPECT_EQ(player.InitRole("Nobody", Vec3(5, 5, 0), nullptr, 3), nullptr);
  EXPECT_EQ(player.position, Vec3(1, 2, 0));
  EXPECT_EQ(player.go.Get(), go);
  EXPECT_EQ(player.hp, 100);
  EXPECT_EQ(player.holder.Get(), holder_);
}

TEST_F(Records, EveryOverloadUsesThePositionAndHolderItIsGiven) {
  Landmark a("Exit", Vec3(3, 5, 0), holder());
  EXPECT_EQ(a.holder.Get(), holder_);
  // The record's holder and the object's parent can differ after this form: the holder from the
  // constructor stays in the record while the new object has no parent.
  EXPECT_EQ(a.InitLandmark("UpArrow", Vec3(0, 5, 0)), &a);
  EXPECT_EQ(a.holder.Get(), holder_) << "a form without holder leaves it";
  EXPECT_EQ(a.go->transform.parent(), nullptr) << "and puts the object at the root";
  EXPECT_EQ(a.go->name, "UpArrow");
  // Changing the field moves no object by itself; the next initialisation reads it and places the
  // new object there.
  a.position = Vec3(-3, 0, 0);
  EXPECT_EQ(a.InitLandmark("LeftArrow"), &a);
  EXPECT_EQ(a.go->transform.position(), Vec3(-3, 0, 0)) << "a form without position uses the current one";

  Role byName("Wolf", Vec3(1, 1, 0));
  EXPECT_EQ(byName.go->name, "Wolf");
  EXPECT_FALSE(byName.holder);
  Role byId(2, Vec3(4, 4, 0), holder());  // roleID 2 is the zombie
  EXPECT_EQ(byId.name, "Zombie");
  EXPECT_EQ(byId.go->name, "Zombie") << "by id the object takes the definition's name";
  EXPECT_EQ(byId.hp, 100);
  EXPECT_EQ(byId.holder.Get(), holder_);
  // An unknown ID leaves a blank record that can still be used: the later InitRole(3) fills it,
  // and places the object at the zero position because none was ever stored.
  Role noId(999);
  EXPECT_EQ(noId.name, "");
  EXPECT_FALSE(noId.go);
  EXPECT_EQ(noId.InitRole(3), &noId);
  EXPECT_EQ(noId.name, "Wolf");
  EXPECT_EQ(noId.position, Vec3());

  Floor f(1, Vec3(0, 1, 0), holder());
  EXPECT_EQ(f.name, "Floor");
  EXPECT_EQ(f.ID, 1);
  Weather w(3);
  EXPECT_EQ(w.name, "Rain");
  Item i(2, Vec3(1, 0, 0));
  EXPECT_EQ(i.name, "Apple");
  EXPECT_EQ(i.itemData->foodChange, 15);
}

TEST(RecordNaming, FloorItemLandmarkAndWeatherNameTheirObjectAfterTheDefinition) {
  WorldEnv env(test::kWorldFixtures / "records");
  testing::internal::CaptureStderr();  // the aliases are reported as misnamed
  // "Alias" is the name looked up, and each of these four definitions carries another name inside.
  // Record and object both take the inner one, so code that searches the scene by file name would
  // not find them.
  Floor f("Alias", Vec3(1, 0, 0));
  Item i("Alias", Vec3(2, 0, 0));
  Landmark l("Alias", Vec3(3, 0, 0));
  Weather w("Alias", Vec3(4, 0, 0));
  Role r("Hero", Vec3(5, 0, 0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("differs from its file name"), std::string::npos) << err;
  ASSERT_TRUE(f.go && i.go && l.go && w.go);
  EXPECT_EQ(f.go->name, "NamedFloor");
  EXPECT_EQ(i.go->name, "NamedItem");
  EXPECT_EQ(l.go->name, "NamedLandmark");
  EXPECT_EQ(w.go->name, "NamedWeather");
  EXPECT_EQ(f.name, "NamedFloor");
  EXPECT_EQ(f.ID, 21);
  EXPECT_EQ(r.go->name, "Hero");
  EXPECT_EQ(r.hp, 80);
}

TEST(RecordNaming, ADefinitionWithoutItsTemplateFillsTheRecordButPlacesNothing) {
  WorldEnv env(test::kWorldFixtures / "records");
  const size_t before = env.scene().objects().size();
  testing::internal::CaptureStderr();
  Item ghost("Ghost", Vec3(1, 1, 0));
  // Called just to end the capture; the text is not checked here.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ghost.name, "Ghost");
  EXPECT_EQ(ghost.ID, 5);
  EXPECT_EQ(ghost.position, Vec3(1, 1, 0));
  EXPECT_FALSE(ghost.go);
  EXPECT_EQ(env.scene().objects().size(), before);
}

TEST_F(Records, DestroyRemovesTheObjectAtTheEndOfTheFrameAndBlanksTheRecord) {
  Role r("Zombie", Vec3(2, 2, 0), holder());
  r.hp = 37;
  // Destroy empties r.go, so a separate reference is needed to watch the object. It still holds
  // while removal is pending and turns empty once the frame has ended, which is why the same
  // reference is tested before and after EndFrame.
  ObjectRef go = r.go;
  ASSERT_TRUE(go);
  r.Destroy();
  EXPECT_TRUE(go->destroyPending());
  EXPECT_EQ(r.position, Vec3());
  EXPECT_FALSE(r.RoleData);
  EXPECT_FALSE(r.go);
  EXPECT_FALSE(r.holder);
  EXPECT_EQ(r.name, "");
  EXPECT_EQ(r.ID, 0);
  EXPECT_EQ(r.tag, "Enemy") << "tag and hp stay";
  EXPECT_EQ(r.hp, 37);
  env_.EndFrame();
  EXPECT_FALSE(go);

  // Repeats the check with another kind of record, whose definition link is itemData.
  Item it("Bread", Vec3(1, 1, 0), holder());
  ObjectRef itGo = it.go;
  it.Destroy();
  EXPECT_EQ(it.name, "");
  EXPECT_FALSE(it.itemData);
  env_.EndFrame();
  EXPECT_FALSE(itGo);
  it.Destroy();  // twice, and with the object gone: nothing happens
  Role blank;
  blank.Destroy();
}

TEST_F(Records, RecordsOutliveTheirSceneWithoutDanglingLinks) {
  Role r("Player", Vec3(0, 0, 0), holder());
  ASSERT_TRUE(r.go && r.holder);
  // Loading a scene takes the old objects away without telling the record. The links notice by
  // themselves and read as empty, while plain values such as the name remain.
  env_.engine().scenes.LoadNow("World");
  EXPECT_FALSE(r.go);
  EXPECT_FALSE(r.holder);
  EXPECT_EQ(r.name, "Player") << "the record keeps what restores it";
  r.Destroy();  // its object is gone: nothing to remove
}

TEST(WallRecords, SetTheirTileAtTheCellAndClearItOnDestroy) {
  WorldEnv env(test::kWorldFixtures / "records");
  Tilemap* map = env.scene().CreateGameObject("MainMapWall")->AddComponent<Tilemap>();
  Wall w("Brick", Vec3Int(2, -1, 0), map);
  ASSERT_TRUE(w.WallData);
  ASSERT_NE(w.tb, nullptr);
  EXPECT_EQ(map->GetTile(Vec3Int(2, -1, 0)), w.tb);
  EXPECT_EQ(w.GetTilemap(), map);
  EXPECT_EQ(w.name, "Brick");
  EXPECT_EQ(w.ID, 2);
  EXPECT_EQ(w.path, "WallsData");
  // The cell has to be cleared before the record is blanked: position and tile map say which tile
  // to remove, and both are reset by the same call.
  w.Destroy();
  EXPECT_FALSE(map->HasTile(Vec3Int(2, -1, 0)));
  EXPECT_EQ(w.position, Vec3Int());
  EXPECT_EQ(w.tb, nullptr);
  EXPECT_EQ(w.GetTilemap(), nullptr);
  EXPECT_EQ(w.name, "");
  EXPECT_EQ(w.ID, 0);

  Wall byId(2, Vec3Int(0, 3, 0), map);
  EXPECT_TRUE(map->HasTile(Vec3Int(0, 3, 0)));
  // Moves the record to another cell first, so the tile found at (1, 3, 0) can only come from the
  // stored position.
  byId.position = Vec3Int(1, 3, 0);
  EXPECT_EQ(byId.InitWall("Brick", map), &byId) << "the form without a cell uses the current one";
  EXPECT_TRUE(map->HasTile(Vec3Int(1, 3, 0)));

  // With no definition found, the constructor leaves both the record and the cell alone, just as
  // the object records do.
  Wall missing("NoWall", Vec3Int(4, 4, 0), map);
  EXPECT_EQ(missing.name, "");
  EXPECT_EQ(missing.position, Vec3Int());
  EXPECT_FALSE(map->HasTile(Vec3Int(4, 4, 0)));
}

TEST(WallRecords, AWallWithoutATileFillsTheRecordAndSetsNothing) {
  WorldEnv env(test::kWorldFixtures / "records");
  Tilemap* map = env.scene().CreateGameObject("MainMapWall")->AddComponent<Tilemap>();
  testing::internal::CaptureStderr();
  Wall w("Hollow", Vec3Int(1, 1, 0), map);
  const std::string err = testing::internal::GetCapturedStderr();
  // The report names the tile that could not be loaded. The definition itself was found, so name
  // and position are filled, unlike after a failed lookup.
  EXPECT_NE(err.find("Tiles/Missing"), std::string::npos) << err;
  EXPECT_EQ(w.name, "Hollow");
  EXPECT_EQ(w.position, Vec3Int(1, 1, 0));
  EXPECT_EQ(w.tb, nullptr);
  EXPECT_TRUE(map->cells().empty());
  Wall none("Brick", Vec3Int(1, 1, 0), nullptr);
  EXPECT_EQ(none.name, "Brick") << "no tile map: filled, nothing set";
  // Destroying has to cope with a record that was filled but never had a tile map to clear.
  none.Destroy();
}

TEST(WallRecords, NeverReachATileMapWhoseSceneIsGone) {
  WorldEnv env(test::kWorldFixtures / "records");
  Tilemap* map = env.scene().CreateGameObject("MainMapWall")->AddComponent<Tilemap>();
  Wall w("Brick", Vec3Int(0, 0, 0), map);
  // The map goes away with its scene while the record still refers to it, so GetTilemap must find
  // out whether it is alive each time it is asked.
  env.engine().scenes.LoadNow("World");
  EXPECT_EQ(w.GetTilemap(), nullptr);
  w.Destroy();  // would write into freed memory if the raw pointer were kept
  EXPECT_EQ(w.position, Vec3Int());
}

// ---- safe names ----

TEST(RecordPaths, NamesAndFoldersThatAreNotPlainNamesLoadNothing) {
  WorldEnv env(test::kWorldFixtures / "records");
  ASSERT_TRUE(Role("Hero").RoleData) << "the fixture's plain name loads";
  // Counted after the check above, because that temporary Role places an object too. The check
  // proves that "Hero" loads, so the failures below come from the form of the names.
  const size_t before = env.scene().objects().size();
  // The form alone decides, before any question of where a path leads: "../RolesData/Hero" would
  // come back to a file that exists and is refused all the same. Both kinds of slash, the dot
  // names and the empty name count as not plain.
  for (const char* bad :
       {"Sub/Hero", "../Secret", "../RolesData/Hero", "/Hero", "Hero/", "Sub\\Hero", ".", "..", "", "./Hero"}) {
    Role r;
    EXPECT_EQ(r.InitRole(bad, Vec3(1, 1, 0)), nullptr) << bad;
    EXPECT_EQ(r.name, "") << bad;
    EXPECT_EQ(r.position, Vec3()) << bad;
    EXPECT_FALSE(r.FindRoleByFileName(bad)) << bad;
  }
  // The folder is a field that callers can set, so it is held to the same rule on all three ways
  // in: by name, by ID and by tag. "RolesData/../RolesData" means the right folder and still loads
  // nothing.
  for (const char* badFolder : {"RolesData/Sub", "RolesData/..", "..", "", "/RolesData", "RolesData/../RolesData"}) {
    Role r;
    r.path = badFolder;
    EXPECT_EQ(r.InitRole("Hero"), nullptr) << badFolder;
    EXPECT_EQ(r.InitRole(7), nullptr) << badFolder;
    EXPECT_EQ(r.GetRandomFileNameByTag("Player"), "") << badFolder;
  }
  EXPECT_EQ(env.scene().objects().size(), before);
}

// ---- random choice by tag ----

TEST(RandomByTag, ASingleDefinitionOfTheTagIsAlwaysChosenAndCaseMatters) {
  WorldEnv env;
  Item finder;
  // Repeated because a single draw could hit the right name by luck if other tags were let in.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(finder.GetRandomFileNameByTag("Cure"), "Medkit");
  EXPECT_EQ(finder.GetRandomFileNameByTag("cure"), "");
  EXPECT_EQ(finder.GetRandomFileNameByTag("CURE"), "");
}

TEST(RandomByTag, DrawsAmongAllDefinitionsOfTheTagWithTheEngineRandom) {
  WorldEnv a(FC_ASSET_SOURCE_DIR, 42);
  Role finder;
  std::vector<std::string> first;
  for (int i = 0; i < 40; ++i) first.push_back(finder.GetRandomFileNameByTag("Enemy"));
  // Equal sets mean that both names came up at least once in the 40 draws and no other did. The
  // fixed seed makes this outcome the same on each run.
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()), (std::set<std::string>{"Wolf", "Zombie"}));
  // Drawn after the 40 names are stored, so it cannot shift the sequence replayed below.
  EXPECT_EQ(Item().GetRandomFileNameByTag("Food").empty(), false);

  // The same seed gives the same names: the draw is the engine's, one per call.
  Random replay(42);
  std::vector<std::string> names = {"Wolf", "Zombie"};  // store order: file name order
  // Range(0, 2) yields index 0 or 1. The two sequences stay in step only if setting up the
  // environment draws nothing and each choice draws exactly once; one extra draw would shift all
  // later names.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(first[static_cast<size_t>(i)], names[static_cast<size_t>(replay.Range(0, 2))]);
}

TEST(RandomByTag, ATagNoDefinitionCarriesGivesNothingAndDrawsNothing) {
  WorldEnv env(FC_ASSET_SOURCE_DIR, 9);
  EXPECT_EQ(Role().GetRandomFileNameByTag("Dragon"), "");
  EXPECT_EQ(Item().GetRandomFileNameByTag(""), "");
  // A fresh generator with seed 9 gives the number that an untouched engine must give next. A draw
  // made before the empty result was known would put the engine one step ahead.
  EXPECT_EQ(env.engine().random.Next(), Random(9).Next()) << "the random source was not touched";
}

}  // namespace
}  // namespace fc
