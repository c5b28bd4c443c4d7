#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "mapgen/connecting_tiles.h"
#include "mapgen/door_tiles.h"
#include "mapgen/wall_tiles.h"
#include "mapgen/window_tiles.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/tilemap/tilemap.h"
#include "support/temp_dir.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

// Neighbour slots of a rule.
constexpr int kRight = 4;

RuleTile::Rule CodeAt(int slot, int code, const std::string& sprite) {
  RuleTile::Rule r;
  r.neighbors[slot] = code;
  r.sprite = sprite;
  return r;
}

class ConnectingTilesTest : public ::testing::Test {
 protected:
  explicit ConnectingTilesTest(fs::path assets = FC_ASSET_SOURCE_DIR)
      : engine_(EngineConfig{assets.empty() ? assetDir_.path() : assets, dataDir_.path(), 1}) {
    RegisterConnectingTiles();
    engine_.scenes.Register("Empty", [](Scene&) {});
    engine_.scenes.LoadNow("Empty");
    map_ = engine_.scenes.active()->CreateGameObject("MainMapWall")->AddComponent<Tilemap>();
  }
  std::string Sprite(int x, int y) const {
    const TileData* d = map_->GetCellData({x, y, 0});
    return d ? d->sprite : "<empty>";
  }

  test::TempDir assetDir_, dataDir_;
  Engine engine_;
  Tilemap* map_ = nullptr;
};

// Tiles made in code: the checks of code 3 without any data.
class CodeThreeTest : public ConnectingTilesTest {
 protected:
  CodeThreeTest() {
    for (RuleTile* t : {static_cast<RuleTile*>(&wall_), static_cast<RuleTile*>(&door_),
                        static_cast<RuleTile*>(&window_), static_cast<RuleTile*>(&plain_)})
      t->defaultSprite = "no-match";
    door_.wall = &wall_;
    window_.wall = &wall_;
    wall_.doorOrWindow = {&door_, &window_};
  }
  // Sets `tile` at (0,0) with one rule "code 3 on the right", puts `right` at (1,0).
  std::string Probe(RuleTile& tile, const TileBase* right) {
    tile.rules = {CodeAt(kRight, 3, "matched")};
    map_->ClearAllTiles();
    map_->SetTile({0, 0, 0}, &tile);
    if (right) map_->SetTile({1, 0, 0}, right);
    return Sprite(0, 0);
  }
  WallTiles wall_, otherWall_;
  DoorTiles door_;
  WindowTiles window_;
  RuleTile plain_;
};

TEST_F(CodeThreeTest, DoorsAndWindowsMatchCodeThreeOnlyWhereTheirWallStands) {
  for (RuleTile* t : {static_cast<RuleTile*>(&door_), static_cast<RuleTile*>(&window_)}) {
    const std::string kind = t == &door_ ? "door" : "window";
    EXPECT_EQ(Probe(*t, &wall_), "matched") << kind << " beside its wall";
    EXPECT_EQ(Probe(*t, &otherWall_), "no-match") << kind << " beside a wall tile it does not hold";
    EXPECT_EQ(Probe(*t, &door_), "no-match") << kind << " beside a door";
    EXPECT_EQ(Probe(*t, &window_), "no-match") << kind << " beside a window";
    EXPECT_EQ(Probe(*t, nullptr), "no-match") << kind << " beside nothing";
  }
  EXPECT_TRUE(door_.CheckWall(&wall_));
  EXPECT_FALSE(door_.CheckWall(nullptr));
  door_.wall = nullptr;
  EXPECT_EQ(Probe(door_, nullptr), "matched") << "an unset wall matches an empty cell";
  EXPECT_EQ(Probe(door_, &wall_), "no-match");
}

TEST_F(CodeThreeTest, WallsMatchCodeThreeOnlyWhereAListedDoorOrWindowStands) {
  EXPECT_EQ(Probe(wall_, &door_), "matched");
  EXPECT_EQ(Probe(wall_, &window_), "matched");
  EXPECT_EQ(Probe(wall_, &wall_), "no-match") << "another wall is code 1's business";
  EXPECT_EQ(Probe(wall_, &otherWall_), "no-match");
  EXPECT_EQ(Probe(wall_, &plain_), "no-match");
  EXPECT_EQ(Probe(wall_, nullptr), "no-match") << "nothing, while the list holds no empty entry";
  wall_.doorOrWindow = {&door_, nullptr};
  EXPECT_EQ(Probe(wall_, nullptr), "matched") << "an empty entry matches an empty cell";
  EXPECT_EQ(Probe(wall_, &window_), "no-match");
  EXPECT_TRUE(wall_.CheckDoorOrWindow(&door_));
}

TEST_F(CodeThreeTest, OtherCodesBehaveAsTheEngineRuleTile) {
  struct Case {
    int code;
    bool sameTileRight;
    const char* expected;
  };
  const Case cases[] = {{1, true, "matched"}, {1, false, "no-match"}, {2, true, "no-match"}, {2, false, "matched"}};
  for (RuleTile* t : {static_cast<RuleTile*>(&door_), static_cast<RuleTile*>(&window_), static_cast<RuleTile*>(&wall_)}) {
    for (const Case& c : cases) {
      t->rules = {CodeAt(kRight, c.code, "matched")};
      map_->ClearAllTiles();
      map_->SetTile({0, 0, 0}, t);
      map_->SetTile({1, 0, 0}, c.sameTileRight ? t : static_cast<const TileBase*>(&plain_));
      EXPECT_EQ(Sprite(0, 0), c.expected) << "code " << c.code;
    }
  }
  EXPECT_FALSE(door_.RuleMatch(4, &wall_)) << "no code beyond 3";
  EXPECT_TRUE(door_.AcceptsCode(3) && wall_.AcceptsCode(3) && !window_.AcceptsCode(4));
  EXPECT_EQ(DoorTiles::Neighbor::isWall, 3);
  EXPECT_EQ(WindowTiles::Neighbor::isWall, 3);
  EXPECT_EQ(WallTiles::Neighbor::isDoorOrWindow, 3);
  EXPECT_EQ(WallTiles::Neighbor::This, 1);
}

// The shipped assets.
class ShippedTilesTest : public ConnectingTilesTest {
 protected:
  ShippedTilesTest() {
    wall_ = Resources::Load<TileBase>("Tiles/WallTiles").get();
    door_ = Resources::Load<TileBase>("Tiles/DoorTiles").get();
    window_ = Resources::Load<TileBase>("Tiles/WindowTiles").get();
  }
  const TileBase* wall_ = nullptr;
  const TileBase* door_ = nullptr;
  const TileBase* window_ = nullptr;
};

TEST_F(ShippedTilesTest, AssetsLoadAndReferToEachOther) {
  auto* wall = dynamic_cast<const WallTiles*>(wall_);
  auto* door = dynamic_cast<const DoorTiles*>(door_);
  auto* window = dynamic_cast<const WindowTiles*>(window_);
  ASSERT_TRUE(wall && door && window);
  EXPECT_EQ(door->wall, wall_);
  EXPECT_EQ(window->wall, wall_);
  EXPECT_EQ(wall->doorOrWindow, (std::vector<const TileBase*>{door_, window_}));
  EXPECT_EQ(wall->rules.size(), 81u);
  EXPECT_TRUE(wall->defaultCollider);
  EXPECT_FALSE(window->defaultCollider) << "the wall's outline runs in front of a window";
  EXPECT_FALSE(door->defaultCollider) << "doors let actors through";
  for (const auto* t : {static_cast<const RuleTile*>(wall), static_cast<const RuleTile*>(door),
                        static_cast<const RuleTile*>(window)})
    for (const auto& r : t->rules) EXPECT_EQ(r.collider, t->defaultCollider) << t->path;
}

TEST_F(ShippedTilesTest, WallsJoinWallsDoorsAndWindowsOnEverySide) {
  ASSERT_TRUE(wall_ && door_ && window_);
  // Every mix of nothing / wall / door / window on the four sides, with junk on the corners.
  const TileBase* choices[4] = {nullptr, wall_, door_, window_};
  const int dx[4] = {0, 1, 0, -1}, dy[4] = {1, 0, -1, 0};  // N E S W = bits 1 2 4 8
  for (int combo = 0; combo < 256; ++combo) {
    map_->ClearAllTiles();
    map_->SetTile({1, 1, 0}, wall_);
    map_->SetTile({-1, -1, 0}, door_);
    map_->SetTile({0, 0, 0}, wall_);
    int mask = 0;
    for (int side = 0; side < 4; ++side) {
      const TileBase* t = choices[(combo >> (2 * side)) & 3];
      if (!t) continue;
      map_->SetTile({dx[side], dy[side], 0}, t);
      mask |= 1 << side;
    }
    EXPECT_EQ(Sprite(0, 0), "Tiles/Wall/wall_" + std::to_string(mask)) << "combo " << combo;
    EXPECT_TRUE(map_->GetCellData({0, 0, 0})->collider);
  }
}

TEST_F(ShippedTilesTest, DoorsAndWindowsFaceTheirWallInABuilding) {
  ASSERT_TRUE(wall_ && door_ && window_);
  // A 3 x 2 building (x 0..2, y 0..1) with a door below, a window to the left and one above.
  for (int x = 0; x <= 2; ++x)
    for (int y = 0; y <= 1; ++y) map_->SetTile({x, y, 0}, wall_);
  map_->SetTile({1, -1, 0}, door_);
  map_->SetTile({-1, 1, 0}, window_);
  map_->SetTile({2, 2, 0}, window_);
  map_->SetTile({3, 0, 0}, door_);
  EXPECT_EQ(Sprite(1, -1), "Tiles/Door/door_N");
  EXPECT_EQ(Sprite(-1, 1), "Tiles/Window/window_E");
  EXPECT_EQ(Sprite(2, 2), "Tiles/Window/window_S");
  EXPECT_EQ(Sprite(3, 0), "Tiles/Door/door_W");
  EXPECT_FALSE(map_->GetCellData({1, -1, 0})->collider);
  EXPECT_FALSE(map_->GetCellData({-1, 1, 0})->collider);
  // Walls: (1,0) has E, W, N walls and the door S -> 15; (0,1) has E wall, S wall, W window -> 14.
  EXPECT_EQ(Sprite(1, 0), "Tiles/Wall/wall_15");
  EXPECT_EQ(Sprite(0, 1), "Tiles/Wall/wall_14");
  EXPECT_EQ(Sprite(2, 1), "Tiles/Wall/wall_13") << "N window, S and W walls";
  EXPECT_EQ(Sprite(0, 0), "Tiles/Wall/wall_3");
  EXPECT_EQ(Sprite(2, 0), "Tiles/Wall/wall_11") << "E door, N and W walls";
  // A lone door next to nothing keeps its default; taking the wall away turns the window.
  map_->SetTile({5, 5, 0}, door_);
  EXPECT_EQ(Sprite(5, 5), "Tiles/Door/door_S");
  map_->SetTile({2, 1, 0}, nullptr);
  EXPECT_EQ(Sprite(2, 2), "Tiles/Window/window_S") << "nothing left to face: the default";
  EXPECT_EQ(Sprite(2, 0), "Tiles/Wall/wall_10") << "the wall above went";
}

// Connecting tiles read from data written by the test.
class ConnectingTilesDataTest : public ConnectingTilesTest {
 protected:
  ConnectingTilesDataTest() : ConnectingTilesTest(fs::path()) {
    for (const char* p : {"Tiles/a.png", "Tiles/b.png"}) Write(p, "png");
  }
  void Write(const std::string& rel, const std::string& text) {
    fs::path f = assetDir_.path() / rel;
    fs::create_directories(f.parent_path());
    std::ofstream(f) << text;
  }
};

TEST_F(ConnectingTilesDataTest, DataFieldsAreReadAndChecked) {
  Write("Tiles/W.json", R"({"kind":"WallTiles","defaultSprite":"Tiles/a","customField":true,
    "doorOrWindow":["Tiles/D", null, ""],
    "rules":[{"neighbors":[0,3,0,0,0,0,0,0],"sprite":"Tiles/b"}]})");
  Write("Tiles/D.json", R"({"kind":"DoorTiles","defaultSprite":"Tiles/a","wall":"Tiles/W"})");
  Write("Tiles/Lone.json", R"({"kind":"WindowTiles","defaultSprite":"Tiles/a","wall":null})");
  Write("Tiles/BadCode.json", R"({"kind":"DoorTiles","defaultSprite":"Tiles/a","rules":[{"neighbors":[0,4,0,0,0,0,0,0],"sprite":"Tiles/b"}]})");
  Write("Tiles/BadWall.json", R"({"kind":"DoorTiles","defaultSprite":"Tiles/a","wall":7})");
  Write("Tiles/MissingWall.json", R"({"kind":"WindowTiles","defaultSprite":"Tiles/a","wall":"Tiles/Nope"})");
  Write("Tiles/BadList.json", R"({"kind":"WallTiles","defaultSprite":"Tiles/a","doorOrWindow":"Tiles/D"})");
  Write("Tiles/BadFlag.json", R"({"kind":"WallTiles","defaultSprite":"Tiles/a","customField":1})");

  auto w = Resources::Load<TileBase>("Tiles/W");
  auto d = Resources::Load<TileBase>("Tiles/D");
  auto lone = Resources::Load<TileBase>("Tiles/Lone");
  ASSERT_TRUE(w && d && lone);
  auto* wall = dynamic_cast<const WallTiles*>(w.get());
  ASSERT_TRUE(wall);
  EXPECT_TRUE(wall->customField);
  EXPECT_EQ(wall->doorOrWindow, (std::vector<const TileBase*>{d.get(), nullptr, nullptr}));
  EXPECT_EQ(dynamic_cast<const DoorTiles*>(d.get())->wall, w.get());
  EXPECT_FALSE(dynamic_cast<const DoorTiles*>(d.get())->customField);
  EXPECT_EQ(dynamic_cast<const WindowTiles*>(lone.get())->wall, nullptr);

  testing::internal::CaptureStderr();
  for (const char* bad : {"Tiles/BadCode", "Tiles/BadWall", "Tiles/MissingWall", "Tiles/BadList", "Tiles/BadFlag"})
    EXPECT_FALSE(Resources::Load<TileBase>(bad)) << bad;
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char* why : {"code 4", "\"wall\"", "Tiles/Nope", "doorOrWindow", "customField"})
    EXPECT_NE(err.find(why), std::string::npos) << why << " in: " << err;

  // The empty entry makes code 3 match an empty cell.
  map_->SetTile({0, 0, 0}, w.get());
  EXPECT_EQ(Sprite(0, 0), "Tiles/b");
}

}  // namespace
}  // namespace fc
