/*
 * Checks how wall, door and window tiles pick their sprite from the tiles around them, and how
 * they are read from data. The common fixture starts an engine, registers the tile kinds and makes
 * one empty tile map; its derived fixtures add tiles built in code, the shipped assets, or JSON
 * written by the test. The tests then place tiles, let the map resolve each cell, and compare the
 * resulting sprite name and collider. Rule code 3 links the kinds: a door or window looks for the
 * wall it holds, a wall for an entry of its list. Those links are raw pointers compared by
 * identity, so two wall tiles of the same kind are not interchangeable.
 */
#include <gtest/gtest.h>

#include <string>

#include "mapgen/connecting_tiles.h"
#include "mapgen/door_tiles.h"
#include "mapgen/wall_tiles.h"
#include "mapgen/window_tiles.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/tilemap/tilemap.h"
#include "support/game_harness.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

// Neighbour slots of a rule.
constexpr int kRight = 4;

// Builds a rule with a demand on one slot alone; the other slots keep the value a new rule gives
// them, so a result can be put down to that one neighbour.
RuleTile::Rule CodeAt(int slot, int code, const std::string& sprite) {
  RuleTile::Rule r;
  r.neighbors[slot] = code;
  r.sprite = sprite;
  return r;
}

class ConnectingTilesTest : public ::testing::Test {
 protected:
  explicit ConnectingTilesTest(fs::path assets = FC_ASSET_SOURCE_DIR)
      : h_(1, std::move(assets), test::GameHarness::Setup::kEngine) {
    // Registration comes before a derived constructor runs, so those constructors can already load
    // tiles of these kinds.
    RegisterConnectingTiles();
    map_ = h_.LoadEmpty().CreateGameObject("MainMapWall")->AddComponent<Tilemap>();
  }
  // The marker for a cell without data differs from the sprite names used here, so an unset cell
  // can't be mistaken for one whose rules failed.
  std::string Sprite(int x, int y) const {
    const TileData* d = map_->GetCellData({x, y, 0});
    return d ? d->sprite : "<empty>";
  }

  // Members are initialised in declaration order, and engine_ is taken from h_, so h_ has to stay
  // first.
  test::GameHarness h_;
  Engine& engine_ = h_.engine();
  Tilemap* map_ = nullptr;
};

// Tiles made in code: the checks of code 3 without any data.
class CodeThreeTest : public ConnectingTilesTest {
 protected:
  CodeThreeTest() {
    // The casts give the braced list one element type; without them the loop could not deduce it
    // from four different pointer types. otherWall_ is left out because it is only ever placed as
    // a neighbour.
    for (RuleTile* t : {static_cast<RuleTile*>(&wall_), static_cast<RuleTile*>(&door_),
                        static_cast<RuleTile*>(&window_), static_cast<RuleTile*>(&plain_)})
      t->defaultSprite = "no-match";
    door_.wall = &wall_;
    window_.wall = &wall_;
    // The links run both ways, door and window to wall_ and wall_ back to them. otherWall_ is in
    // neither, which makes it the stranger of the right kind.
    wall_.doorOrWindow = {&door_, &window_};
  }
  // Sets `tile` at (0,0) with one rule "code 3 on the right", puts `right` at (1,0).
  std::string Probe(RuleTile& tile, const TileBase* right) {
    // Replaces the rules left by an earlier probe. The neighbour is placed after the tile under
    // test, so the result also depends on the look of (0,0) following a later change beside it.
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
  // Code 3 compares the neighbour with the held pointer. Once that is null it equals the null of
  // an empty cell, and wall_, which matched before, no longer does.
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
  // The new list drops window_ as well as gaining the empty entry, so the two probes below show
  // both effects of one change.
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
  // Code 1 wants the same tile on the right and code 2 wants it not to be there, so each code is
  // tried once with the tile itself and once with plain_, and the answers are mirror images.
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
  // Asked against the very wall door_ holds, so the refusal comes from the code and not from the
  // neighbour.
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
  // The handles are dropped at once, so the raw pointers count on the resource store keeping the
  // loaded tiles. A failed load leaves null, which is why each test asserts on the pointers before
  // using them.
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
  // The references must lead to the same objects that loading by path returned, since code 3
  // compares pointers; an equal copy would never match.
  EXPECT_EQ(door->wall, wall_);
  EXPECT_EQ(window->wall, wall_);
  EXPECT_EQ(wall->doorOrWindow, (std::vector<const TileBase*>{door_, window_}));
  EXPECT_TRUE(wall->defaultCollider);
  EXPECT_FALSE(door->defaultCollider) << "a door cell is ground";
  EXPECT_FALSE(window->defaultCollider) << "a window cell is ground";
  // A rule carries its own collider value. Keeping it equal to the default means a cell doesn't
  // change between solid and ground when its look changes.
  for (const auto* t : {static_cast<const RuleTile*>(wall), static_cast<const RuleTile*>(door),
                        static_cast<const RuleTile*>(window)})
    for (const auto& r : t->rules) EXPECT_EQ(r.collider, t->defaultCollider) << t->path;
}

// A wall's look names its sides N E S W ('i' another wall, 'w' the outline, 'o' a door or
// a window) and, as bits NE 1, SE 2, SW 4, NW 8, the inside corners of the outline it closes.
std::string Look(const std::string& sides, int posts) { return "Tiles/Wall/w_" + sides + "_" + std::to_string(posts); }

TEST_F(ShippedTilesTest, EveryNeighbourhoodGivesAWallItsLook) {
  ASSERT_TRUE(wall_ && door_ && window_);
  // Every mix of nothing / wall / door / window on the four sides; on the corners no walls,
  // all four, and each corner on its own against either.
  const TileBase* choices[4] = {nullptr, wall_, door_, window_};
  // Both tables run clockwise, so corner k lies between side k and side k + 1. The posts loop
  // below relies on this; reordering one table alone would break it.
  const int sx[4] = {0, 1, 0, -1}, sy[4] = {1, 0, -1, 0};  // N E S W
  const int cx[4] = {1, 1, -1, -1}, cy[4] = {1, -1, -1, 1};  // NE SE SW NW
  for (int combo = 0; combo < 256; ++combo)
    for (int corners : {0, 15, 1, 2, 4, 8, 14, 13, 11, 7}) {
      map_->ClearAllTiles();
      map_->SetTile({0, 0, 0}, wall_);
      std::string sides;
      for (int s = 0; s < 4; ++s) {
        // Two bits of combo choose each side, lowest pair first. For combo 6 these are 2, 1, 0, 0:
        // a door to the north, a wall to the east and nothing else, giving "oiww".
        const TileBase* t = choices[(combo >> (2 * s)) & 3];
        if (t) map_->SetTile({sx[s], sy[s], 0}, t);
        sides += t == wall_ ? 'i' : t ? 'o' : 'w';
      }
      int posts = 0;
      // Runs after all four sides are known, because corner 3 (NW) wraps round to side 0. A corner
      // counts when both sides next to it are walls but the corner cell is not: "iiww" with no
      // corner walls gives posts 1, and with a wall at NE gives 0.
      for (int k = 0; k < 4; ++k) {
        const bool cornerWall = (corners >> k) & 1;
        if (cornerWall) map_->SetTile({cx[k], cy[k], 0}, wall_);
        if (sides[k] == 'i' && sides[(k + 1) % 4] == 'i' && !cornerWall) posts |= 1 << k;
      }
      // An assertion, so a broken rule set stops at its first bad neighbourhood instead of
      // reporting up to 2560 of them.
      ASSERT_EQ(Sprite(0, 0), Look(sides, posts)) << "sides " << combo << ", corners " << corners;
      ASSERT_TRUE(map_->GetCellData({0, 0, 0})->collider);
    }
}

TEST_F(ShippedTilesTest, ABuildingShowsWallsOnItsOutlineFloorInsideAndDoorsFacingIn) {
  ASSERT_TRUE(wall_ && door_ && window_);
  // An L: x 0..2 by y 0..1, and x 0..1 by y 2..3 on top; doors below (1,0) and right of (2,0),
  // windows left of (0,3) and right of (1,3).
  //   y 4   . . . .
  //   y 3 O # # O
  //   y 2   # # .
  //   y 1   # # #
  //   y 0   # # # D
  //   y -1    D
  for (int x = 0; x <= 2; ++x)
    for (int y = 0; y <= 1; ++y) map_->SetTile({x, y, 0}, wall_);
  for (int x = 0; x <= 1; ++x)
    for (int y = 2; y <= 3; ++y) map_->SetTile({x, y, 0}, wall_);
  // Doors and windows stand in cells just outside the footprint, so the wall cell next to one
  // shows the opening while the door or window itself faces back to the wall.
  map_->SetTile({1, -1, 0}, door_);
  map_->SetTile({3, 0, 0}, door_);
  map_->SetTile({-1, 3, 0}, window_);
  map_->SetTile({2, 3, 0}, window_);
  struct Case {
    int x, y;
    const char* sprite;
  };
  // Read (2,0) as an example: a wall to the north, the door to the east, nothing to the south, a
  // wall to the west, so "iowi". Its one corner between two walls, NW at (1,1), is filled, so the
  // number is 0.
  const Case cases[] = {
      {0, 0, "w_iiww_0"}, {1, 0, "w_iioi_0"},  // a door below: an opening in the south wall
      {2, 0, "w_iowi_0"},                       // a door on the right
      {0, 1, "w_iiiw_0"},
      {1, 1, "w_iiii_1"},                       // all floor, but the outline turns at its NE corner
      {2, 1, "w_wwii_0"}, {0, 2, "w_iiiw_0"}, {1, 2, "w_iwii_0"},
      {0, 3, "w_wiio_0"}, {1, 3, "w_woii_0"},  // windows in the west and east walls
  };
  for (const Case& c : cases) EXPECT_EQ(Sprite(c.x, c.y), std::string("Tiles/Wall/") + c.sprite) << c.x << ", " << c.y;
  EXPECT_EQ(Sprite(1, -1), "Tiles/Door/door_N") << "the wall is above the door";
  EXPECT_EQ(Sprite(3, 0), "Tiles/Door/door_W");
  EXPECT_EQ(Sprite(-1, 3), "Tiles/Window/window_E");
  EXPECT_EQ(Sprite(2, 3), "Tiles/Window/window_W");
  EXPECT_FALSE(map_->GetCellData({1, -1, 0})->collider);
  EXPECT_FALSE(map_->GetCellData({2, 3, 0})->collider);

  // Changes reach the neighbours: filling the corner closes it, taking a door away walls its gap.
  map_->SetTile({2, 2, 0}, wall_);
  EXPECT_EQ(Sprite(1, 1), "Tiles/Wall/w_iiii_0");
  EXPECT_EQ(Sprite(1, 2), "Tiles/Wall/w_iiii_1") << "the outline now turns round the window at its NE corner";
  EXPECT_EQ(Sprite(2, 2), "Tiles/Wall/w_owii_0");
  EXPECT_EQ(Sprite(2, 3), "Tiles/Window/window_S") << "two walls beside it: the first rule wins";
  // Setting null empties the cell, so the east side of (2,0) turns from 'o' to 'w'.
  map_->SetTile({3, 0, 0}, nullptr);
  EXPECT_EQ(Sprite(2, 0), "Tiles/Wall/w_iwwi_0");
  // A lone door keeps its default look.
  map_->SetTile({6, 6, 0}, door_);
  EXPECT_EQ(Sprite(6, 6), "Tiles/Door/door_S");
}

// Connecting tiles read from data written by the test.
class ConnectingTilesDataTest : public ConnectingTilesTest {
 protected:
  ConnectingTilesDataTest() : ConnectingTilesTest(fs::path()) {
    // These files hold no real picture; the tests compare sprite names and never look at pixels.
    for (const char* p : {"Tiles/a.png", "Tiles/b.png"}) Write(p, "png");
  }
  void Write(const std::string& rel, const std::string& text) { h_.WriteAsset(rel, text); }
};

TEST_F(ConnectingTilesDataTest, DataFieldsAreReadAndChecked) {
  // W names D and D names W, so both files must be on disk before the first load, which also has
  // to cope with the circle.
  Write("Tiles/W.json", R"({"kind":"WallTiles","defaultSprite":"Tiles/a","customField":true,
    "doorOrWindow":["Tiles/D", null, ""],
    "rules":[{"neighbors":[0,3,0,0,0,0,0,0],"sprite":"Tiles/b"}]})");
  Write("Tiles/D.json", R"({"kind":"DoorTiles","defaultSprite":"Tiles/a","wall":"Tiles/W"})");
  Write("Tiles/Lone.json", R"({"kind":"WindowTiles","defaultSprite":"Tiles/a","wall":null})");
  // From here on each file has a single fault, so its refusal has one possible cause. This one
  // uses code 4, one past the last code a door accepts.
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
  // Unset entries stay in the list as nulls instead of being skipped, which the last check of this
  // test depends on.
  EXPECT_EQ(wall->doorOrWindow, (std::vector<const TileBase*>{d.get(), nullptr, nullptr}));
  EXPECT_EQ(dynamic_cast<const DoorTiles*>(d.get())->wall, w.get());
  EXPECT_FALSE(dynamic_cast<const DoorTiles*>(d.get())->customField);
  EXPECT_EQ(dynamic_cast<const WindowTiles*>(lone.get())->wall, nullptr);

  // Capture surrounds just the loads expected to fail and ends before the messages are searched.
  // The expected fragments below follow the order of the bad files.
  testing::internal::CaptureStderr();
  for (const char* bad : {"Tiles/BadCode", "Tiles/BadWall", "Tiles/MissingWall", "Tiles/BadList", "Tiles/BadFlag"})
    EXPECT_FALSE(Resources::Load<TileBase>(bad)) << bad;
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char* why : {"code 4", "\"wall\"", "Tiles/Nope", "doorOrWindow", "customField"})
    EXPECT_NE(err.find(why), std::string::npos) << why << " in: " << err;

  // The empty entry makes code 3 match an empty cell.
  map_->SetTile({0, 0, 0}, w.get());
  // No door is on the map, so the rule can match through a null entry alone; without one the cell
  // would show its default, Tiles/a.
  EXPECT_EQ(Sprite(0, 0), "Tiles/b");
}

}  // namespace
}  // namespace fc
