/*
 * Checks that the designer data shipped with the game yields objects with the properties other
 * code depends on. Each row of the Expected table is one test: a record is constructed by name in
 * a fresh WorldEnv, and the object it creates is compared with the row. Walls are tested apart,
 * because a wall sets a tile on a Tilemap instead of being checked as an object of its own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mapgen/connecting_tiles.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/tilemap/tilemap.h"
#include "world/create_asset_menu_wall.h"
#include "world/records.h"
#include "world_env.h"

namespace fc {
namespace {

using test::WorldEnv;

// What the rest of the game expects of a placed object.
struct Expected {
  // Selects the record type to construct; the test compares it with five folder names.
  const char* folder;
  const char* name;
  const char* tag;
  const char* layer;
  int order;                // sorting order of its sprite
  // Also decides whether a BoxCollider2D may exist at all: with no value here, finding one fails
  // the test.
  std::optional<Vec2> box;  // collider size, none for sprite-only objects
  bool trigger;             // the collider is a trigger
  bool body;                // has a Rigidbody2D
};

class ShippedObjects : public testing::TestWithParam<Expected> {};

TEST_P(ShippedObjects, CarryTheTagLayerSpriteAndColliderTheGameReliesOn) {
  const Expected& x = GetParam();
  // Has to come before the records, whose constructors create their objects in the environment's
  // scene.
  WorldEnv env;
  testing::internal::CaptureStderr();  // the game's own components are not registered here
  // Stays null when the folder matches none of the names below, which the assertion after the
  // capture then reports.
  GameObject* go = nullptr;
  const std::string folder = x.folder;
  // The record is a temporary that is gone at the end of the statement, while its object is used
  // further down, so the object must not depend on the record for its life.
  if (folder == "RolesData") go = Role(x.name, Vec3(1, 2, 0)).go.Get();
  if (folder == "ItemsData") go = Item(x.name, Vec3(1, 2, 0)).go.Get();
  if (folder == "LandmarksData") go = Landmark(x.name, Vec3(1, 2, 0)).go.Get();
  if (folder == "FloorsData") go = Floor(x.name, Vec3(1, 2, 0)).go.Get();
  if (folder == "WeathersData") go = Weather(x.name, Vec3(1, 2, 0)).go.Get();
  testing::internal::GetCapturedStderr();
  ASSERT_NE(go, nullptr) << x.name;
  EXPECT_EQ(go->name, x.name);
  EXPECT_EQ(go->tag, x.tag);
  EXPECT_EQ(go->layer, LayerMask::NameToLayer(x.layer));
  auto* sprite = go->GetComponent<SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->sprite, std::string("Sprites/") + x.name);
  // The sprite field is just a path, so the name can match while the image is absent; loading it
  // proves that the image is there.
  EXPECT_TRUE(Resources::Load<Sprite>(sprite->sprite)) << sprite->sprite << ".png is missing";
  EXPECT_EQ(sprite->sortingOrder, x.order);
  auto* box = go->GetComponent<BoxCollider2D>();
  // Fails both on a missing collider and on an unexpected one. Past this line a null box means
  // that the row expects none, so the size and trigger checks can be skipped.
  ASSERT_EQ(box != nullptr, x.box.has_value());
  if (box) {
    EXPECT_EQ(box->size, *x.box);
    EXPECT_EQ(box->isTrigger, x.trigger);
  }
  EXPECT_EQ(go->GetComponent<Rigidbody2D>() != nullptr, x.body);
  // The player also changes its picture: while the animator parameter "Hp" is 0, the sprite is the
  // dead player's. That image is loaded too, since no row of the table covers it.
  if (std::string(x.tag) == "Player") {
    auto* anim = go->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->spriteWhile.parameter, "Hp");
    EXPECT_EQ(anim->spriteWhile.value, 0);
    EXPECT_EQ(anim->spriteWhile.sprite, "Sprites/PlayerDead");
    EXPECT_TRUE(Resources::Load<Sprite>(anim->spriteWhile.sprite));
  }
}

// Both sizes are below one cell, so a collider centred on its cell leaves a gap to its neighbours:
// 0.2 between two actors side by side.
constexpr Vec2 kActor{0.8f, 0.8f}, kItem{0.6f, 0.6f};

// The object name becomes the test's name, so a new row needs a name that is unique in the table
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Assets, ShippedObjects,
    testing::Values(Expected{"RolesData", "Player", "Player", "Default", 3, kActor, false, true},
                    Expected{"RolesData", "Zombie", "Enemy", "Collider", 3, kActor, false, true},
                    Expected{"RolesData", "Wolf", "Enemy", "Collider", 3, kActor, false, true},
                    Expected{"ItemsData", "Bread", "Food", "Default", 2, kItem, true, false},
                    Expected{"ItemsData", "Apple", "Food", "Default", 2, kItem, true, false},
                    Expected{"ItemsData", "Medkit", "Cure", "Default", 2, kItem, true, false},
                    Expected{"LandmarksData", "Exit", "Landmark", "Default", 2, kActor, true, false},
                    Expected{"LandmarksData", "LeftArrow", "Landmark", "Arrows", 1, kActor, true, false},
                    Expected{"LandmarksData", "RightArrow", "Landmark", "Arrows", 1, kActor, true, false},
                    Expected{"LandmarksData", "UpArrow", "Landmark", "Arrows", 1, kActor, true, false},
                    Expected{"LandmarksData", "DownArrow", "Landmark", "Arrows", 1, kActor, true, false},
                    Expected{"FloorsData", "Floor", "Untagged", "Default", 0, std::nullopt, false, false},
                    Expected{"WeathersData", "Sunny", "Untagged", "Default", 4, std::nullopt, false, false},
                    Expected{"WeathersData", "Cloudy", "Untagged", "Default", 4, std::nullopt, false, false},
                    Expected{"WeathersData", "Rain", "Untagged", "Default", 4, std::nullopt, false, false}),
    [](const testing::TestParamInfo<Expected>& info) { return std::string(info.param.name); });

// Places the three wall kinds in a row at x = 0, 1 and 2, so that each has a cell of its own and a
// later one cannot hide the failure of an earlier one.
TEST(ShippedWalls, SetTheConnectingTileOfTheirName) {
  // The tile type has to be known before a Wall looks up its tile by name.
  RegisterConnectingTiles();
  WorldEnv env;
  Tilemap* map = env.scene().CreateGameObject("MainMapWall")->AddComponent<Tilemap>();
  int x = 0;
  for (const char* name : {"WallTiles", "DoorTiles", "WindowTiles"}) {
    Wall w(name, Vec3Int(x, 0, 0), map);
    ASSERT_NE(w.tb, nullptr) << name;
    EXPECT_EQ(w.tb->path, std::string("Tiles/") + name);
    // Compares pointers: the map must hold the very tile the record refers to, not an equal one.
    EXPECT_EQ(map->GetTile(Vec3Int(x, 0, 0)), w.tb);
    ++x;
  }
}

}  // namespace
}  // namespace fc
