/*
 * Checks how a Tilemap picks the look of a cell from its tile's rules and the eight cells around
 * it, and how tiles are loaded from JSON. Tests place tiles with SetTile and read the look through
 * GetCellData, which works it out on reading, so a change in one cell must show in its neighbours.
 * The map holds bare pointers, so a tile built in a test must live as long as its cells are read.
 * Tiles from data come through Resources::Load, which gives one object per path, reports bad data
 * and ties tiles that name each other together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/resources/resources.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/tilemap/tilemap.h"
#include "support/game_harness.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

// Codes 1..2 as the engine has them; 0 in a slot means "any".
RuleTile::Rule MakeRule(std::initializer_list<int> codes, const std::string& sprite, bool collider = true) {
  // Takes at most eight codes, in slot order; there is no bounds check here. Slots beyond the
  // given codes keep the value a new Rule has.
  RuleTile::Rule r;
  int i = 0;
  for (int c : codes) r.neighbors[i++] = c;
  r.sprite = sprite;
  r.collider = collider;
  return r;
}

// Records which codes reach RuleMatch; code 7 matches any tile, never an empty cell.
class SpyTile : public RuleTile {
 public:
  // Mutable because RuleMatch is const, and yet has to log each call.
  mutable std::vector<std::pair<int, const TileBase*>> calls;
  bool RuleMatch(int code, const TileBase* other) const override {
    calls.emplace_back(code, other);
    // Code 7 is answered here and the rest go to the base class, so the ordinary codes keep their
    // meaning in a spy's rules.
    if (code == 7) return other != nullptr;
    return RuleTile::RuleMatch(code, other);
  }
};

class TilemapTest : public ::testing::Test {
 protected:
  TilemapTest() {
    map_ = h_.LoadEmpty().CreateGameObject("Map")->AddComponent<Tilemap>();
    // The files hold the text "png", not a picture: loading a tile needs its sprite to exist, and
    // does not decode it.
    for (const char* p : {"Tiles/a", "Tiles/b", "Tiles/lone"}) Write(std::string(p) + ".png", "png");
  }
  void Write(const std::string& rel, const std::string& text) { h_.WriteAsset(rel, text); }
  std::string Sprite(Vec3Int c) const {
    // An empty cell has no data; the "<empty>" text makes a wrong expectation fail with a readable
    // message instead of a null dereference.
    const TileData* d = map_->GetCellData(c);
    return d ? d->sprite : "<empty>";
  }

  // Must stay the first member: engine_ is bound to h_.engine(), and members are initialised in
  // the order they are declared.
  test::GameHarness h_{1, "", test::GameHarness::Setup::kEngine};
  Engine& engine_ = h_.engine();
  Tilemap* map_ = nullptr;
};

TEST_F(TilemapTest, SetGetAndClearTiles) {
  RuleTile t;
  t.defaultSprite = "Tiles/lone";
  EXPECT_EQ(map_->GetTile({0, 0, 0}), nullptr);
  const uint64_t r0 = map_->revision();
  map_->SetTile({0, 0, 0}, &t);
  map_->SetTile({-3, 4, 0}, &t);
  EXPECT_EQ(map_->GetTile({0, 0, 0}), &t);
  EXPECT_TRUE(map_->HasTile({-3, 4, 0}));
  EXPECT_FALSE(map_->HasTile({0, 0, 1})) << "another z is another cell";
  EXPECT_EQ(Sprite({0, 0, 0}), "Tiles/lone");
  EXPECT_GT(map_->revision(), r0);
  // Setting nullptr erases the cell instead of storing an empty one, so of the two cells just (-3,
  // 4, 0) is left to count.
  map_->SetTile({0, 0, 0}, nullptr);
  EXPECT_EQ(map_->GetCellData({0, 0, 0}), nullptr);
  EXPECT_EQ(map_->cells().size(), 1u);
  map_->ClearAllTiles();
  EXPECT_TRUE(map_->cells().empty());
}

TEST_F(TilemapTest, EachNeighbourSlotLooksAtItsOwnCell) {
  // Slot order: up-left, up, up-right, left, right, down-left, down, down-right.
  const Vec3Int offsets[8] = {{-1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}};
  for (int slot = 0; slot < 8; ++slot) {
    RuleTile t;
    t.defaultSprite = "alone";
    RuleTile::Rule r;
    // One slot is constrained and the other seven stay "any", so the rule can fit only if this
    // slot looks at the right cell. Slot 3, for example, has the offset (-1, 0) and needs the tile
    // at (4, 5).
    r.neighbors[slot] = RuleTile::kThis;
    r.sprite = "joined";
    t.rules = {r};
    // The last round's cells still point at a tile that was destroyed with that round, so the map
    // is emptied before anything reads it. It also takes away the last neighbour, which could
    // otherwise join this round.
    map_->ClearAllTiles();
    map_->SetTile({5, 5, 0}, &t);
    // Reading before the neighbour is placed matters: a look remembered from this read would be
    // stale below unless the neighbour's SetTile refreshes it.
    EXPECT_EQ(Sprite({5, 5, 0}), "alone") << slot;
    map_->SetTile({5 + offsets[slot].x, 5 + offsets[slot].y, 0}, &t);
    EXPECT_EQ(Sprite({5, 5, 0}), "joined") << "slot " << slot << " refreshed by its neighbour";
  }
}

TEST_F(TilemapTest, FirstMatchingRuleWinsAndNeighboursRefresh) {
  RuleTile wall, other;
  wall.defaultSprite = "wall-alone";
  // Set apart from MakeRule's default of true, so that the collider shows whether a rule or the
  // tile's default was used.
  wall.defaultCollider = false;
  //                       UL U  UR L  R  DL D  DR
  wall.rules = {MakeRule({0, 1, 0, 0, 0, 0, 1, 0}, "wall-vertical"),
                MakeRule({0, 0, 0, 1, 1, 0, 0, 0}, "wall-horizontal", false),
                MakeRule({0, 2, 0, 0, 0, 0, 1, 0}, "wall-top")};
  other.defaultSprite = "other";
  map_->SetTile({0, 0, 0}, &wall);
  EXPECT_EQ(Sprite({0, 0, 0}), "wall-alone");
  EXPECT_FALSE(map_->GetCellData({0, 0, 0})->collider) << "the default collider applies";
  map_->SetTile({0, -1, 0}, &wall);
  // Now just the cell below holds a wall. The vertical rule lacks its upper wall and the
  // horizontal one both sides, so the third rule is reached; its code 2 accepts the empty cell
  // above.
  EXPECT_EQ(Sprite({0, 0, 0}), "wall-top") << "up is not this tile (empty), down is";
  EXPECT_TRUE(map_->GetCellData({0, 0, 0})->collider);
  map_->SetTile({0, 1, 0}, &other);
  EXPECT_EQ(Sprite({0, 0, 0}), "wall-top") << "code 2 takes another tile as 'not this'";
  map_->SetTile({0, 1, 0}, &wall);
  // With a wall above, the vertical rule fits and the "top" rule no longer does, since code 2
  // refuses this same tile.
  EXPECT_EQ(Sprite({0, 0, 0}), "wall-vertical");
  map_->SetTile({-1, 0, 0}, &wall);
  map_->SetTile({1, 0, 0}, &wall);
  EXPECT_EQ(Sprite({0, 0, 0}), "wall-vertical") << "the earlier rule wins when both match";
  // With the upper wall gone the vertical rule fails, while the horizontal and "top" rules both
  // fit; the horizontal one stands earlier in the list and wins.
  map_->SetTile({0, 1, 0}, nullptr);
  EXPECT_EQ(Sprite({0, 0, 0}), "wall-horizontal") << "clearing a neighbour refreshes the cell";
  EXPECT_FALSE(map_->GetCellData({0, 0, 0})->collider);
  EXPECT_EQ(Sprite({0, -1, 0}), "wall-alone") << "(0,-1) has a wall only above: no rule fits";
}

TEST_F(TilemapTest, OtherCodesGoToTheSubclassOnlyForConstrainedSlots) {
  SpyTile spy;
  RuleTile plain;
  spy.defaultSprite = "spy";
  plain.defaultSprite = "plain";
  // The 7 is in slot 4, the cell to the right; the other slots are 0 and should cause no call.
  spy.rules = {MakeRule({0, 0, 0, 0, 7, 0, 0, 0}, "right-has-tile")};
  map_->SetTile({0, 0, 0}, &spy);
  EXPECT_EQ(Sprite({0, 0, 0}), "spy");  // the look is worked out on reading
  // An assertion rather than an expectation, because back() on an empty vector below would be
  // undefined.
  ASSERT_FALSE(spy.calls.empty());
  for (auto& [code, other] : spy.calls) EXPECT_EQ(code, 7) << "slots with code 0 are not asked";
  EXPECT_EQ(spy.calls.back().second, nullptr) << "an empty cell is passed as nullptr";
  // Cleared so that the last call seen below must come from the new reading, not from the one that
  // found an empty cell.
  spy.calls.clear();
  map_->SetTile({1, 0, 0}, &plain);
  EXPECT_EQ(Sprite({0, 0, 0}), "right-has-tile");
  EXPECT_EQ(spy.calls.back(), (std::pair<int, const TileBase*>(7, &plain)));
  // The base class answers false for a code it does not know, so such a rule does not fit there
  // instead of fitting anywhere.
  EXPECT_FALSE(RuleTile().RuleMatch(7, &plain)) << "the engine's tile knows no code 7";
}

TEST_F(TilemapTest, RuleTileLoadsFromDataAndResolvesToOneObject) {
  Write("Tiles/Good.json", R"({"kind": "RuleTile", "defaultSprite": "Tiles/a", "collider": false,
    "rules": [{"neighbors": [0, 1, 0, 2, 2, 0, 0, 0], "sprite": "Tiles/b"},
              {"neighbors": [0, 0, 0, 0, 0, 0, 1, 0], "sprite": "Tiles/lone", "collider": true}]})");
  auto t = Resources::Load<TileBase>("Tiles/Good");
  ASSERT_TRUE(t);
  // Cells and rules tell tiles apart as objects, so two objects for one path would not join up as
  // the same tile.
  EXPECT_EQ(Resources::Load<TileBase>("Tiles/Good").get(), t.get()) << "cached: identity holds";
  EXPECT_EQ(t->path, "Tiles/Good");
  // The loader hands out the base type; the cast gives null if "kind" had led to some other class.
  auto* rt = dynamic_cast<const RuleTile*>(t.get());
  ASSERT_TRUE(rt);
  EXPECT_EQ(rt->defaultSprite, "Tiles/a");
  EXPECT_FALSE(rt->defaultCollider);
  ASSERT_EQ(rt->rules.size(), 2u);
  // Index 3 is the left slot, which shows that the list is read in slot order.
  EXPECT_EQ(rt->rules[0].neighbors[3], 2);
  EXPECT_FALSE(rt->rules[0].collider) << "a rule takes the tile's collider unless it says";
  EXPECT_TRUE(rt->rules[1].collider);
  EXPECT_FALSE(Resources::Load<TileBase>("Tiles/Missing"));
}

TEST_F(TilemapTest, InvalidTileDataIsReportedOnceAndGivesNothing) {
  struct Case {
    const char* name;
    const char* json;
    const char* reason;  // part of the report
  };
  // Each entry breaks one thing and names a piece of text that its report must contain, so a tile
  // refused for a different reason fails the test too. The sprites "Tiles/a" and "Tiles/b" do
  // exist, which keeps a missing picture from hiding the intended error.
  const Case cases[] = {
      {"BadCode", R"({"kind":"RuleTile","defaultSprite":"Tiles/a","rules":[{"neighbors":[0,3,0,0,0,0,0,0],"sprite":"Tiles/b"}]})", "code 3"},
      {"Negative", R"({"kind":"RuleTile","defaultSprite":"Tiles/a","rules":[{"neighbors":[0,-1,0,0,0,0,0,0],"sprite":"Tiles/b"}]})", "code -1"},
      {"Fraction", R"({"kind":"RuleTile","defaultSprite":"Tiles/a","rules":[{"neighbors":[0,1.5,0,0,0,0,0,0],"sprite":"Tiles/b"}]})", "code 1.5"},
      {"Short", R"({"kind":"RuleTile","defaultSprite":"Tiles/a","rules":[{"neighbors":[0,1,0,0,0,0,0],"sprite":"Tiles/b"}]})", "8 codes"},
      {"Long", R"({"kind":"RuleTile","defaultSprite":"Tiles/a","rules":[{"neighbors":[0,1,0,0,0,0,0,0,0],"sprite":"Tiles/b"}]})", "8 codes"},
      {"NoDefault", R"({"kind":"RuleTile","rules":[]})", "defaultSprite"},
      {"NoRuleSprite", R"({"kind":"RuleTile","defaultSprite":"Tiles/a","rules":[{"neighbors":[0,0,0,0,0,0,0,0]}]})", "rule 0"},
      {"NoPicture", R"({"kind":"RuleTile","defaultSprite":"Tiles/nothing_here"})", "does not exist"},
      {"UnsafeSprite", R"({"kind":"RuleTile","defaultSprite":"../Tiles/a"})", "plain resource path"},
      {"BadCollider", R"({"kind":"RuleTile","defaultSprite":"Tiles/a","collider":"yes"})", "true or false"},
      {"RulesNotList", R"({"kind":"RuleTile","defaultSprite":"Tiles/a","rules":{}})", "list"},
      {"UnknownKind", R"({"kind":"FancyTile","defaultSprite":"Tiles/a"})", "unknown kind"},
      {"NoKind", R"({"defaultSprite":"Tiles/a"})", "kind"},
      {"NotObject", R"([1, 2])", "object"},
  };
  for (const Case& c : cases) {
    Write(std::string("Tiles/") + c.name + ".json", c.json);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Resources::Load<TileBase>(std::string("Tiles/") + c.name)) << c.name;
    EXPECT_FALSE(Resources::Load<TileBase>(std::string("Tiles/") + c.name)) << c.name;
    // Forces the next load to start from the file again; the single report expected below shows
    // that what was already reported is remembered apart from the cache.
    engine_.resources.ClearCache();
    EXPECT_FALSE(Resources::Load<TileBase>(std::string("Tiles/") + c.name)) << c.name << " after a cache clear";
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
    // The first newline must be the last character, which means exactly one line. For an empty
    // text both sides would be npos and this would pass, so the check before it is what demands a
    // report at all.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << c.name << " is reported once: " << err;
  }
}

// A tile kind that names other tiles by path, to check references between tiles.
class LinkTile : public RuleTile {
 public:
  std::vector<std::string> linkPaths;
  // Bare pointers in the order of linkPaths; they do not keep the tiles they point to alive.
  std::vector<const TileBase*> links;
  // Runs as a step after the tile has been built from its JSON, which is what lets a circle close:
  // by then there is an object for the other tile to point at. The first path that cannot be
  // loaded ends the work and fails the whole tile.
  bool ResolveReferences(Resources& res, std::string& error) override {
    for (auto& p : linkPaths) {
      const TileBase* t = LoadReference(res, p, error);
      if (!t) return false;
      links.push_back(t);
    }
    return true;
  }
  static void Register() {
    TileRegistry::Register("LinkTile", [](Resources& res, const nlohmann::json& j, std::string& error) -> std::shared_ptr<TileBase> {
      auto t = std::make_shared<LinkTile>();
      // The rules are read by the base class, with its checks, before the links are looked at;
      // null is how a builder says that the data is bad.
      if (!t->ReadRules(res, j, error)) return nullptr;
      // Stores the paths without loading them. Both at() and get() throw if "links" is missing or
      // holds something other than texts, so the JSON in these tests has to have it.
      for (auto& p : j.at("links")) t->linkPaths.push_back(p.get<std::string>());
      return t;
    });
  }
};

TEST_F(TilemapTest, TilesReferToEachOtherByPathEvenInACircle) {
  // Must come before the first load, or "LinkTile" would be refused as an unknown kind. Both link
  // tests call it, so that either can run alone.
  LinkTile::Register();
  Write("Tiles/A.json", R"({"kind":"LinkTile","defaultSprite":"Tiles/a","links":["Tiles/B","Tiles/A"]})");
  Write("Tiles/B.json", R"({"kind":"LinkTile","defaultSprite":"Tiles/b","links":["Tiles/A"]})");
  auto a = Resources::Load<TileBase>("Tiles/A");
  auto b = Resources::Load<TileBase>("Tiles/B");
  ASSERT_TRUE(a && b);
  auto* la = dynamic_cast<const LinkTile*>(a.get());
  auto* lb = dynamic_cast<const LinkTile*>(b.get());
  ASSERT_TRUE(la && lb);
  // A names B and then itself. Comparing with the pointers that Load returned shows that the links
  // lead to the shared objects and not to copies.
  EXPECT_EQ(la->links, (std::vector<const TileBase*>{b.get(), a.get()}));
  EXPECT_EQ(lb->links, (std::vector<const TileBase*>{a.get()}));
}

TEST_F(TilemapTest, ABrokenReferenceFailsTheTileThatHoldsIt) {
  LinkTile::Register();
  // C refers to D and to a missing tile; D refers back to C and loads during C's load.
  Write("Tiles/C.json", R"({"kind":"LinkTile","defaultSprite":"Tiles/a","links":["Tiles/D","Tiles/Gone"]})");
  Write("Tiles/D.json", R"({"kind":"LinkTile","defaultSprite":"Tiles/b","links":["Tiles/C"]})");
  Write("Tiles/E.json", R"({"kind":"LinkTile","defaultSprite":"Tiles/b","links":["../x"]})");
  testing::internal::CaptureStderr();
  // C has to be loaded first: its link to D is followed before the missing one is met, so D is
  // finished while C is still under way.
  EXPECT_FALSE(Resources::Load<TileBase>("Tiles/C"));
  auto d = Resources::Load<TileBase>("Tiles/D");
  ASSERT_TRUE(d) << "D itself is sound";
  // Asked again after D is known to be good, because a half-built C left in the cache would be
  // handed out here.
  EXPECT_FALSE(Resources::Load<TileBase>("Tiles/C")) << "C stays failed";
  EXPECT_FALSE(Resources::Load<TileBase>("Tiles/E"));
  // Taken after all the loads, so the text holds the reports of both C and E, each naming the path
  // that could not be followed.
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Tiles/Gone"), std::string::npos) << err;
  EXPECT_NE(err.find("../x"), std::string::npos) << err;
}

}  // namespace
}  // namespace fc
