#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/tilemap/tilemap.h"
#include "support/game_harness.h"

namespace fc {
namespace {

// A tile that always looks the same; enough for colliders.
class PlainTile : public TileBase {
 public:
  explicit PlainTile(bool collider) : collider_(collider) {}
  TileData GetTileData(Vec3Int, const Tilemap&) const override { return {"Tiles/plain", collider_}; }

 private:
  bool collider_;
};

class TriggerLog : public Component {
 public:
  explicit TriggerLog(std::vector<std::string>* log) : log_(log) {}
  void OnTriggerEnter2D(Collider2D* other) override {
    log_->push_back(gameObject()->name + "<" + other->gameObject()->name);
  }

 private:
  std::vector<std::string>* log_;
};

// The engine names no layer but 0: these tests' engines read the game's Layers.json, where
// "Collider" is layer 1 and "Arrows" layer 2.
constexpr int kColliderMask = 1 << 1;

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : backend_(engine_) {
    h_.LoadEmpty();
  }
  Scene& scene() { return *engine_.scenes.active(); }

  BoxCollider2D* Box(const std::string& name, Vec2 at, int layer = 1, Vec2 size = {1, 1}) {
    GameObject* o = scene().CreateGameObject(name);
    o->layer = layer;
    o->tag = name;
    o->transform.localPosition = Vec3(at);
    auto* c = o->AddComponent<BoxCollider2D>();
    c->size = size;
    return c;
  }
  Tilemap* Walls(std::initializer_list<Vec3Int> cells, Vec2 at = {0, 0}) {
    GameObject* o = scene().CreateGameObject("Walls");
    o->layer = 1;
    o->tag = "Wall";
    o->transform.localPosition = Vec3(at);
    auto* map = o->AddComponent<Tilemap>();
    o->AddComponent<TilemapCollider2D>();
    for (Vec3Int c : cells) map->SetTile(c, &solid_);
    return map;
  }
  std::string HitName(Vec2 a, Vec2 b, int mask = kColliderMask) {
    RaycastHit2D h = Physics2D::Linecast(a, b, mask);
    return h ? h.gameObject()->name : "";
  }

  PlainTile solid_{true}, open_{false};
  std::vector<std::string> log_;  // outlives the engine
  test::GameHarness h_{1, FC_ASSET_SOURCE_DIR, test::GameHarness::Setup::kEngine};
  Engine& engine_ = h_.engine();
  HeadlessBackend backend_;
};

TEST_F(PhysicsTest, LinecastReportsTheNearestColliderWithFractionPointAndTag) {
  Box("Far", {4, 0});
  Box("Near", {2, 0});
  Box("Aside", {1, 2});
  RaycastHit2D h = Physics2D::Linecast({0, 0}, {5, 0}, kColliderMask);
  ASSERT_TRUE(h);
  EXPECT_EQ(h.gameObject()->name, "Near");
  EXPECT_EQ(h.tag(), "Near");
  EXPECT_FLOAT_EQ(h.fraction, 1.5f / 5.0f);
  EXPECT_FLOAT_EQ(h.point.x, 1.5f);
  EXPECT_FLOAT_EQ(h.point.y, 0.0f);
  // Backwards along the same line the far one comes first.
  EXPECT_EQ(HitName({5, 0}, {0, 0}), "Far");
  EXPECT_EQ(HitName({0, 1}, {5, 1}), "") << "a parallel line passes both";
  EXPECT_EQ(HitName({0, 0}, {1, 0}), "") << "the segment ends before the first box";
  EXPECT_EQ(HitName({1, 0}, {1, 3}), "Aside");
  EXPECT_FALSE(Physics2D::Linecast({0, 0}, {5, 0}, kColliderMask).tag().empty());
  EXPECT_TRUE(RaycastHit2D{}.tag().empty());
}

TEST_F(PhysicsTest, LinecastSeesOnlyLiveCollidersOnLayersOfTheMask) {
  BoxCollider2D* onDefault = Box("OnDefault", {1, 0}, 0);
  BoxCollider2D* box = Box("Box", {2, 0}, 1);
  EXPECT_EQ(HitName({0, 0}, {3, 0}), "Box");
  EXPECT_EQ(HitName({0, 0}, {3, 0}, LayerMask::GetMask({"Default", "Collider"})), "OnDefault");
  EXPECT_EQ(HitName({0, 0}, {3, 0}, LayerMask::GetMask({"Arrows"})), "");
  EXPECT_EQ(HitName({0, 0}, {3, 0}, 0), "");

  struct Case {
    const char* what;
    std::function<void(bool)> set;
  };
  GameObject* parent = scene().CreateGameObject("Parent");
  box->gameObject()->transform.SetParent(&parent->transform);
  const Case cases[] = {
      {"colliderEnabled off", [&](bool off) { box->colliderEnabled = !off; }},
      {"component disabled", [&](bool off) { box->enabled = !off; }},
      {"object inactive", [&](bool off) { box->gameObject()->SetActive(!off); }},
      {"parent inactive", [&](bool off) { parent->SetActive(!off); }},
  };
  for (const Case& c : cases) {
    c.set(true);
    EXPECT_EQ(HitName({0, 0}, {3, 0}), "") << c.what;
    c.set(false);
    EXPECT_EQ(HitName({0, 0}, {3, 0}), "Box") << c.what << " (back on)";
  }
  scene().Destroy(box->gameObject());
  EXPECT_EQ(HitName({0, 0}, {3, 0}), "") << "pending destruction";
  const size_t before = engine_.physics->ColliderCount();
  backend_.Step();
  EXPECT_EQ(engine_.physics->ColliderCount(), before - 1) << "a destroyed collider leaves the world";
  (void)onDefault;
}

TEST_F(PhysicsTest, AColliderContainingTheStartIsNotReportedButAPointQueryReportsIt) {
  Box("Under", {0, 0});
  Box("Next", {1, 0});
  Box("Trigger", {0, 3})->isTrigger = true;
  EXPECT_EQ(HitName({0, 0}, {0, 1}), "") << "stepping off the box one stands in";
  EXPECT_EQ(HitName({0, 0}, {1, 0}), "Next") << "the start box is skipped, the next one is not";
  EXPECT_EQ(HitName({0.5f, 0}, {0.5f, 2}), "") << "a start on the shared edge is inside both";
  EXPECT_EQ(HitName({0, 0}, {0, 0}), "Under") << "a == b is a point query";
  EXPECT_EQ(HitName({0.2f, -0.3f}, {0.2f, -0.3f}), "Under");
  EXPECT_EQ(HitName({0, 1.7f}, {0, 1.7f}), "");
  EXPECT_EQ(HitName({0, 3}, {0, 3}), "Trigger") << "triggers are reported too";
  EXPECT_EQ(HitName({0, 1}, {0, 5}), "Trigger");
  RaycastHit2D p = Physics2D::Linecast({0, 0}, {0, 0}, kColliderMask);
  EXPECT_EQ(p.fraction, 0.0f);
  EXPECT_EQ(HitName({NAN, 0}, {1, 0}), "") << "a point that is no number hits nothing";
}

TEST_F(PhysicsTest, LinecastSkipsTheCollidersItIsToldToIgnore) {
  BoxCollider2D* a = Box("A", {1, 0});
  BoxCollider2D* b = Box("B", {2, 0});
  Collider2D* const justA[1] = {a};
  Collider2D* const both[2] = {a, b};
  EXPECT_EQ(Physics2D::Linecast({{0, 0}, {3, 0}, kColliderMask, justA}).collider, b);
  EXPECT_FALSE(Physics2D::Linecast({{0, 0}, {3, 0}, kColliderMask, both}));
  EXPECT_TRUE(a->colliderEnabled && b->colliderEnabled) << "ignoring changes no collider";
  // An excluded object takes all its colliders with it, whatever their kind.
  GameObject* o = a->gameObject();
  o->AddComponent<BoxCollider2D>()->size = Vec2{3, 0.5f};
  LinecastParams p{{0, 0}, {3, 0}, kColliderMask};
  EXPECT_EQ(Physics2D::Linecast(p).collider->gameObject(), o);
  p.excludeObject = o;
  EXPECT_EQ(Physics2D::Linecast(p).collider, b);
}

// By default a cast looks past what it starts in, so an actor can step off its own cell;
// asked to, it meets that shape at once. Steps between cell centres (the short ways) and
// longer casts alike.
TEST_F(PhysicsTest, LinecastMeetsWhatItStartsInOnlyWhenAskedTo) {
  BoxCollider2D* box = Box("Box", {0, 0});
  Box("Next", {0, 2});
  Walls({{3, 0, 0}, {4, 0, 0}});
  struct Case {
    Vec2 from, to;
    const char* past;    // the default
    const char* inside;  // hitFromInside
  };
  const Case cases[] = {
      {{0, 0}, {0, 1}, "", "Box"},         // a step out of a box
      {{0, 0}, {0, 3}, "Next", "Box"},
      {{3, 0}, {4, 0}, "", "Walls"},       // a step within the wall map
      {{3, 0}, {3, 1}, "", "Walls"},
      {{3, 0}, {-1, 0}, "Box", "Walls"},   // out of the map and on to the box
      {{2, 0}, {3, 0}, "Walls", "Walls"},  // from outside: the same either way
  };
  for (const Case& c : cases) {
    LinecastParams p{c.from, c.to, kColliderMask};
    for (const bool inside : {false, true}) {
      p.hitFromInside = inside;
      const RaycastHit2D h = Physics2D::Linecast(p);
      const RaycastHit2D sweep = engine_.physics->SweepCast(p);
      EXPECT_EQ(h ? h.gameObject()->name : "", inside ? c.inside : c.past) << c.from.x << "," << c.from.y << " inside " << inside;
      EXPECT_EQ(h.collider, sweep.collider);
      if (inside && h && std::string(c.inside) != c.past) {
        EXPECT_EQ(h.fraction, 0.0f);
      }
    }
  }
  EXPECT_TRUE(box->colliderEnabled);
}

TEST_F(PhysicsTest, TilemapColliderGivesEveryCollidingTileAOneCellBox) {
  Tilemap* map = Walls({{1, 0, 0}, {2, 0, 0}, {0, 2, 0}});
  map->SetTile({-1, 0, 0}, &open_);  // a tile without a collider, like a door
  EXPECT_EQ(HitName({0, 0}, {-1, 0}), "") << "tiles without collider do not block";
  RaycastHit2D h = Physics2D::Linecast({0, 0}, {3, 0}, kColliderMask);
  ASSERT_TRUE(h);
  EXPECT_EQ(h.tag(), "Wall");
  EXPECT_FLOAT_EQ(h.point.x, 0.5f) << "cell (1,0) begins at x 0.5";
  EXPECT_EQ(HitName({0, 0}, {0, 1}), "") << "cell (0,2) begins at y 1.5";
  EXPECT_EQ(HitName({0, 0}, {0, 2}), "Walls");
  // The tile map is one collider: a cast from inside any of its tiles ignores all of it.
  EXPECT_EQ(HitName({1, 0}, {1, 1}), "");
  EXPECT_EQ(HitName({1, 0}, {2, 0}), "");
  EXPECT_EQ(HitName({1, 0}, {1, 0}), "Walls") << "point query on a wall cell";
  // A cast far longer than the map has cells takes the other walk; same answers.
  h = Physics2D::Linecast({-500, 0}, {500, 0}, kColliderMask);
  ASSERT_TRUE(h);
  EXPECT_NEAR(h.point.x, 0.5f, 1e-3f);
  EXPECT_EQ(HitName({1, 0}, {1, 1000}), "");
  map->SetTile({1, 0, 0}, nullptr);
  h = Physics2D::Linecast({0, 0}, {3, 0}, kColliderMask);
  ASSERT_TRUE(h);
  EXPECT_FLOAT_EQ(h.point.x, 1.5f) << "cleared tiles stop colliding at once";
}

TEST_F(PhysicsTest, TilesFarApartCollideLikeNearOnes) {
  Walls({{0, 0, 0}, {100000, 0, 0}, {0, -100000, 0}});
  RaycastHit2D h = Physics2D::Linecast({-1, 0}, {1, 0}, kColliderMask);
  ASSERT_TRUE(h);
  EXPECT_FLOAT_EQ(h.point.x, -0.5f);
  h = Physics2D::Linecast({99998, 0}, {100001, 0}, kColliderMask);
  ASSERT_TRUE(h);
  EXPECT_FLOAT_EQ(h.point.x, 99999.5f);
  h = Physics2D::Linecast({200000, 0}, {-10, 0}, kColliderMask);
  ASSERT_TRUE(h) << "a cast across most of the span";
  EXPECT_FLOAT_EQ(h.point.x, 100000.5f);
  EXPECT_EQ(HitName({0, -99990}, {0, -99998}), "");
  EXPECT_EQ(HitName({0, -99990}, {0, -99999.5f}), "Walls");
  EXPECT_EQ(HitName({50, 50}, {50, 50}), "");
}

TEST_F(PhysicsTest, TilemapColliderFollowsItsObjectAndSwitches) {
  Walls({{0, 0, 0}}, {10, 5});
  EXPECT_EQ(HitName({10, 5}, {10, 5}), "Walls");
  EXPECT_EQ(HitName({9, 5}, {11, 5}), "Walls");
  EXPECT_EQ(HitName({0, 0}, {0, 0}), "");
  auto* col = scene().Find("Walls")->GetComponent<TilemapCollider2D>();
  col->colliderEnabled = false;
  EXPECT_EQ(HitName({9, 5}, {11, 5}), "");
}

TEST_F(PhysicsTest, TiesAtTheSameFractionAreBrokenByAStableRule) {
  Walls({{1, 0, 0}});
  Box("First", {1, 0});
  Box("Second", {1, 0});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(HitName({0, 0}, {2, 0}), "First");
}

TEST_F(PhysicsTest, TriggerEnterFiresOncePerOverlapOnBothObjects) {
  BoxCollider2D* mover = Box("Mover", {0, 0}, 0);
  mover->gameObject()->AddComponent<Rigidbody2D>();
  mover->gameObject()->AddComponent<TriggerLog>(&log_);
  BoxCollider2D* food = Box("Food", {3, 0}, 0);
  food->isTrigger = true;
  food->gameObject()->AddComponent<TriggerLog>(&log_);
  food->gameObject()->AddComponent<TriggerLog>(&log_);
  BoxCollider2D* wall = Box("Wall", {0, 3}, 1);  // solid: no trigger contact
  (void)wall;
  GameObject* m = mover->gameObject();
  auto moveTo = [&](Vec2 p) {
    m->transform.localPosition = Vec3(p);
    backend_.Step();
  };

  moveTo({1, 0});
  moveTo({2, 0});
  EXPECT_TRUE(log_.empty()) << "touching edges is no overlap";
  moveTo({2.5f, 0});
  EXPECT_EQ(log_, (std::vector<std::string>{"Mover<Food", "Food<Mover", "Food<Mover"}));
  moveTo({3, 0});
  moveTo({3.2f, 0});
  EXPECT_EQ(log_.size(), 3u) << "staying inside fires nothing more";
  moveTo({0, 3});
  EXPECT_EQ(log_.size(), 3u) << "a solid collider is no trigger";
  moveTo({3, 0});
  EXPECT_EQ(log_.size(), 6u) << "leaving and coming back fires again";

  // Switching the trigger off ends the overlap too.
  food->colliderEnabled = false;
  backend_.Step();
  food->colliderEnabled = true;
  backend_.Step();
  EXPECT_EQ(log_.size(), 9u);
}

TEST_F(PhysicsTest, TriggerContactsNeedABodyAndSurviveHandlersThatDestroy) {
  class DestroyOnTouch : public Component {
   public:
    void OnTriggerEnter2D(Collider2D*) override { gameObject()->scene()->Destroy(gameObject()); }
  };
  BoxCollider2D* still = Box("Still", {0, 0}, 0);  // no body: never reported
  still->gameObject()->AddComponent<TriggerLog>(&log_);
  BoxCollider2D* item = Box("Item", {0, 0}, 0);
  item->isTrigger = true;
  item->gameObject()->AddComponent<DestroyOnTouch>();
  item->gameObject()->AddComponent<TriggerLog>(&log_);
  backend_.Step();
  EXPECT_TRUE(log_.empty());

  BoxCollider2D* body = Box("Body", {0, 0}, 0);
  body->gameObject()->AddComponent<Rigidbody2D>();
  body->gameObject()->AddComponent<TriggerLog>(&log_);
  backend_.Step();
  EXPECT_EQ(log_, (std::vector<std::string>{"Body<Item", "Item<Body"}))
      << "a destroyed object still gets the rest of this frame's calls";
  EXPECT_EQ(scene().Find("Item"), nullptr);
  backend_.Step(2);
  EXPECT_EQ(log_.size(), 2u);
}

// Contacts are looked for near each body only; what it meets, and in what order, must stay
// what a look at every box gives: registration order, boxes too wide to bucket included, a
// body given to a box after it joined, a trigger that moves onto a body.
TEST_F(PhysicsTest, TriggerContactsAreFoundNearTheBodyInRegistrationOrder) {
  auto trigger = [&](const std::string& name, Vec2 at, Vec2 size = {1, 1}) {
    BoxCollider2D* t = Box(name, at, 0, size);
    t->isTrigger = true;
    t->gameObject()->AddComponent<TriggerLog>(&log_);
    return t;
  };
  // Enough boxes that contacts are looked for by buckets: among a few each is looked at.
  for (int i = 0; i < 80; ++i) Box("Filler", {static_cast<float>(-40 + i), -40}, 0);
  trigger("Near", {5, 5});
  trigger("Wide", {0, 5}, {40, 1});  // too wide for a bucket
  trigger("Far", {-20, -20});
  trigger("Late", {5, 5});
  BoxCollider2D* mover = trigger("Mover", {-20, 20});
  BoxCollider2D* body = Box("Body", {5, 5}, 0, {0.8f, 0.8f});
  body->gameObject()->AddComponent<TriggerLog>(&log_);
  backend_.Step();
  EXPECT_TRUE(log_.empty()) << "no body yet";

  body->gameObject()->AddComponent<Rigidbody2D>();
  backend_.Step();
  EXPECT_EQ(log_, (std::vector<std::string>{"Body<Near", "Near<Body", "Body<Wide", "Wide<Body", "Body<Late", "Late<Body"}));

  log_.clear();
  mover->gameObject()->transform.localPosition = Vec3(5, 5, 0);
  backend_.Step();
  EXPECT_EQ(log_, (std::vector<std::string>{"Body<Mover", "Mover<Body"})) << "a trigger that moved onto the body";
}

TEST_F(PhysicsTest, TriggerTilesReportContactsLikeBoxes) {
  Tilemap* map = Walls({{2, 0, 0}});
  scene().Find("Walls")->GetComponent<TilemapCollider2D>()->isTrigger = true;
  scene().Find("Walls")->AddComponent<TriggerLog>(&log_);
  BoxCollider2D* body = Box("Body", {0, 0}, 0, {0.8f, 0.8f});
  body->gameObject()->AddComponent<Rigidbody2D>();
  backend_.Step();
  EXPECT_TRUE(log_.empty());
  body->gameObject()->transform.localPosition = Vec3(1.5f, 0, 0);
  backend_.Step();
  EXPECT_EQ(log_, (std::vector<std::string>{"Walls<Body"}));
  (void)map;
}

// A building of outline tiles, open towards a door tile: walls from both sides, air inside.
//   y 1  W W
//   y 0  W W D      (D at (2, 0) is a tile of its own that collides nowhere)
//      x 0 1 2
class OutlineTest : public PhysicsTest {
 protected:
  OutlineTest() {
    wall_.defaultSprite = door_.defaultSprite = "Tiles/Wall/wall_0";
    door_.defaultCollider = false;
    wall_.outlineShape = true;
    wall_.outlineOpenTo = {&door_};
    GameObject* o = scene().CreateGameObject("Building");
    o->layer = 1;
    o->tag = "Wall";
    map_ = o->AddComponent<Tilemap>();
    o->AddComponent<TilemapCollider2D>();
    for (int x = 0; x <= 1; ++x)
      for (int y = 0; y <= 1; ++y) map_->SetTile({x, y, 0}, &wall_);
    map_->SetTile({2, 0, 0}, &door_);
  }
  RuleTile wall_, door_;
  Tilemap* map_ = nullptr;
};

TEST_F(OutlineTest, TheOutlineBlocksBothWaysExceptTowardsTheDoor) {
  struct Case {
    Vec2 from, to;
    bool blocked;
    const char* why;
  };
  const Case cases[] = {
      {{0, 0}, {1, 0}, false, "inside"},
      {{0, 0}, {0, 1}, false, "inside"},
      {{0, 0}, {-1, 0}, true, "out through a wall"},
      {{-1, 0}, {0, 0}, true, "in through a wall"},
      {{1, 1}, {1, 2}, true, "out through the top"},
      {{1, 0}, {2, 0}, false, "out through the door"},
      {{2, 0}, {1, 0}, false, "in through the door"},
      {{2, 0}, {3, 0}, false, "the door cell is ground"},
      {{2, 1}, {1, 1}, true, "beside the door the wall still stands"},
      {{-1, -1}, {2, -1}, false, "along the foot of the wall"},
      {{0, 0}, {1, 1}, false, "diagonal inside"},
      {{1, 0}, {2, -1}, true, "diagonal past the door: the way down crosses the wall"},
      {{2, -1}, {1, 0}, true, "and back"},
      {{-1, 2}, {0, 1}, true, "diagonal onto a corner cell"},
      {{-1, -1}, {0, 0}, true, "diagonal in at a corner"},
      {{0, 0}, {0, 0}, false, "a point inside is no side"},
      {{0.5f, 0}, {0.5f, 0}, false, "a point on an inner edge"},
      {{-0.5f, 0}, {-0.5f, 0}, true, "a point on the outline"},
  };
  for (const Case& c : cases) EXPECT_EQ(HitName(c.from, c.to) == "Building", c.blocked) << c.why;
  RaycastHit2D h = Physics2D::Linecast({-1, 0}, {0, 0}, kColliderMask);
  ASSERT_TRUE(h);
  EXPECT_FLOAT_EQ(h.fraction, 0.5f);
  EXPECT_FLOAT_EQ(h.point.x, -0.5f);
  h = Physics2D::Linecast({-3, 1}, {3, 1}, kColliderMask);
  ASSERT_TRUE(h);
  EXPECT_FLOAT_EQ(h.point.x, -0.5f) << "a long cast stops at the first side";
}

TEST_F(OutlineTest, TheOutlineFollowsTheTiles) {
  EXPECT_EQ(HitName({2, 1}, {1, 1}), "Building");
  map_->SetTile({2, 1, 0}, &wall_);  // the building grows over the cell beside the door
  EXPECT_EQ(HitName({2, 1}, {1, 1}), "") << "now inside";
  EXPECT_EQ(HitName({2, 1}, {2, 2}), "Building");
  EXPECT_EQ(HitName({2, 0}, {2, 1}), "") << "the door opens into the new cell too";
  map_->SetTile({2, 0, 0}, nullptr);
  EXPECT_EQ(HitName({1, 0}, {2, 0}), "Building") << "a doorway without its door is wall";
}

// The short way for steps between cell centres must answer exactly what the full walk does.
TEST_F(OutlineTest, StepsBetweenCellCentresAnswerLikeTheFullCast) {
  Box("Enemy", {-1, 1}, 1, {0.9f, 0.9f});
  Box("Big", {3, 3}, 1, {3, 3});
  Box("Trigger", {0, -1}, 2);
  map_->SetTile({-2, -1, 0}, &solid_);  // a box tile among the outline tiles
  const int masks[] = {kColliderMask, LayerMask::GetMask({"Collider", "Arrows"})};
  for (int mask : masks)
    for (int x = -3; x <= 4; ++x)
      for (int y = -2; y <= 4; ++y)
        for (Vec2 d : {Vec2{0, 1}, Vec2{-1, 0}, Vec2{1, 0}, Vec2{0, -1}}) {
          const Vec2 a(static_cast<float>(x), static_cast<float>(y));
          const RaycastHit2D fast = Physics2D::Linecast(a, a + d, mask);
          const RaycastHit2D full = Engine::Current().physics->SweepCast({a, a + d, mask});
          EXPECT_EQ(fast.collider, full.collider) << x << "," << y << " by " << d.x << "," << d.y;
          EXPECT_EQ(fast.fraction, full.fraction) << x << "," << y << " by " << d.x << "," << d.y;
        }
}

TEST_F(PhysicsTest, BoxesAreFoundWhereverTheyMovedTo) {
  BoxCollider2D* a = Box("A", {5, 0});
  GameObject* holder = scene().CreateGameObject("Holder");
  BoxCollider2D* child = Box("Child", {0, 20});
  child->gameObject()->transform.SetParent(&holder->transform);
  EXPECT_EQ(HitName({0, 0}, {1, 0}), "");
  a->gameObject()->transform.localPosition = Vec3(1, 0, 0);
  EXPECT_EQ(HitName({0, 0}, {1, 0}), "A") << "moved by its local position";
  a->gameObject()->transform.setPosition(Vec3(0, 1, 0));
  EXPECT_EQ(HitName({0, 0}, {1, 0}), "");
  EXPECT_EQ(HitName({0, 0}, {0, 1}), "A") << "moved by its world position";
  a->size = {0.1f, 0.1f};
  a->offset = {0, 3};
  EXPECT_EQ(HitName({0, 0}, {0, 1}), "") << "shrunk and shifted away";
  EXPECT_EQ(HitName({0, 3}, {0, 5}), "A");
  holder->transform.localPosition = Vec3(0, -19, 0);
  EXPECT_EQ(HitName({-1, 1}, {1, 1}), "Child") << "carried by its parent";
  holder->transform.DetachAll();
  EXPECT_EQ(HitName({-1, 1}, {1, 1}), "") << "left behind by its parent";
  EXPECT_EQ(HitName({-1, 20}, {1, 20}), "Child");
  // Boxes too big for buckets, or far apart, are still found.
  BoxCollider2D* huge = Box("Huge", {0, -100}, 1, {1000, 2});
  EXPECT_EQ(HitName({300, -90}, {300, -100}), "Huge");
  Box("Far", {900000, 0});
  EXPECT_EQ(HitName({899999, 0}, {900000, 0}), "Far");
  EXPECT_EQ(HitName({-1, 20}, {1, 20}), "Child");
  huge->gameObject()->transform.localPosition = Vec3(0, -300, 0);
  EXPECT_EQ(HitName({300, -90}, {300, -100}), "");
  scene().Destroy(a->gameObject());
  backend_.Step();
  EXPECT_EQ(HitName({0, 3}, {0, 5}), "") << "gone with its object";
}

// A block of steps at once answers every step as Cast does, the boxes just outside the block
// included; a block it cannot answer exactly is refused with its entries untouched.
TEST_F(PhysicsTest, ABlockOfStepsIsCastAtOnceOnlyWhereEveryStepIsExact) {
  // Small boxes, so each reaches only its own cell of the ring round the first block.
  Box("West", {-1, 0}, 1, {0.4f, 0.4f});
  Box("North", {1, 1}, 1, {0.4f, 0.4f});
  Walls({{2, 0, 0}});
  Collider2D* const untouched = Box("Away", {40, 40});  // no step here meets it
  const StepCaster caster(*engine_.physics, kColliderMask);
  constexpr int kEdge = 1 << 22;  // past it a float cell centre is no longer exact
  struct Case {
    const char* what;
    int x0, y0, w, h;
    size_t entries;
    bool answered;
  } cases[] = {
      {"the cells between the boxes", 0, 0, 2, 1, 8, true},
      {"a block round them", -2, -1, 5, 3, 60, true},
      {"no cells", 0, 0, 0, 0, 0, true},
      {"too few entries", 0, 0, 2, 1, 7, false},
      {"too many entries", 0, 0, 2, 1, 9, false},
      {"a negative width", 0, 0, -1, 1, 0, false},
      {"ending just inside the exact range", kEdge - 4, 0, 3, 1, 12, true},
      {"ending on its edge", kEdge - 3, 0, 3, 1, 12, false},
      {"starting on its far side", 0, -kEdge, 1, 1, 4, false},
  };
  const Vec2 dirs[4] = {{0, 1}, {-1, 0}, {1, 0}, {0, -1}};
  for (const Case& c : cases) {
    std::vector<Collider2D*> hits(c.entries, untouched);
    ASSERT_EQ(caster.StepHits(c.x0, c.y0, c.w, c.h, {}, hits), c.answered) << c.what;
    if (!c.answered) {
      EXPECT_EQ(std::count(hits.begin(), hits.end(), untouched), static_cast<long>(c.entries)) << c.what;
      continue;
    }
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        for (int dir = 0; dir < 4; ++dir) {
          const Vec2 a(static_cast<float>(c.x0 + x), static_cast<float>(c.y0 + y));
          EXPECT_EQ(hits[static_cast<size_t>((y * c.w + x) * 4 + dir)], caster.Cast(a, a + dirs[dir]).collider)
              << c.what << ": from " << a.x << "," << a.y << " dir " << dir;
        }
  }
  // The table's first case meets all three: the box west, the box north-east, the tile east.
  std::vector<Collider2D*> hits(8);
  ASSERT_TRUE(caster.StepHits(0, 0, 2, 1, {}, hits));
  EXPECT_EQ(hits[1] ? hits[1]->gameObject()->name : "", "West");
  EXPECT_EQ(hits[4] ? hits[4]->gameObject()->name : "", "North");
  EXPECT_EQ(hits[6] ? hits[6]->gameObject()->name : "", "Walls");
}

// Layer names are the game's: read from its assets when an engine starts, or set in code.
// Each engine has its own: one that finds no good file knows only "Default", whatever another
// engine was told.
TEST(LayerNamesTest, AreTheGamesAndABadTableChangesNothing) {
  test::TempDir assets, data;
  std::unique_ptr<Engine> engine;
  auto start = [&] {
    engine.reset();
    engine = std::make_unique<Engine>(EngineConfig{assets.path(), data.path(), 1});
  };
  auto write = [&](const std::string& text) { std::ofstream(assets.path() / "Layers.json") << text; };
  write(R"(["", "Walls", "", "Marks"])");
  start();
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0) << "layer 0 keeps its name when the list gives none";
  EXPECT_EQ(LayerMask::NameToLayer("Walls"), 1);
  EXPECT_EQ(LayerMask::NameToLayer("Marks"), 3);
  EXPECT_EQ(LayerMask::LayerToName(2), "");
  EXPECT_EQ(LayerMask::NameToLayer(""), -1) << "an unnamed layer is not found by the empty name";
  EXPECT_EQ(LayerMask::GetMask({"Walls", "Marks", "Collider"}), (1 << 1) | (1 << 3));
  const uint64_t revision = LayerMask::NamesRevision();
  for (const char* bad : {R"({"Walls": 1})", R"(["Walls", 2])", "[oops"}) {
    write(bad);
    LayerMask::LoadLayerNames(engine->resources);
    EXPECT_EQ(LayerMask::NameToLayer("Marks"), 3) << "read again, " << bad << " changes nothing";
    EXPECT_EQ(LayerMask::NamesRevision(), revision) << bad;
    start();
    EXPECT_EQ(LayerMask::NameToLayer("Marks"), -1) << "a new engine reading " << bad << " has no names but 0";
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0) << bad;
    write(R"(["", "Walls", "", "Marks"])");
    start();
  }
  std::filesystem::remove(assets.path() / "Layers.json");
  LayerMask::LoadLayerNames(engine->resources);
  EXPECT_EQ(LayerMask::NameToLayer("Walls"), 1) << "no file at all: the names stay as they are";
  LayerMask::SetLayerNames({"Default", "Collider", "Arrows"});
  EXPECT_EQ(LayerMask::NameToLayer("Arrows"), 2);
}

}  // namespace
}  // namespace fc
