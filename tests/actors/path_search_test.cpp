#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "grid/enemy_probes.h"
#include "actors/my_tree.h"
#include "actors/path_search.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/tilemap/tilemap.h"
#include "support/game_harness.h"
#include "grid/my_util_grid.h"

namespace fc {
namespace {

using Path = std::vector<Vec2>;

std::string Show(const Path& p) {
  std::string s;
  // Appended piece by piece: g++ 12 warns wrongly (-Wrestrict) on "(" + std::to_string(...).
  for (Vec2 c : p) {
    s += '(';
    s += std::to_string(static_cast<int>(c.x));
    s += ',';
    s += std::to_string(static_cast<int>(c.y));
    s += ')';
  }
  return s.empty() ? "<empty>" : s;
}

TEST(MyTreeTest, AddLinksParentAndChildAndGetNodeTruncates) {
  MyTree empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(empty.root(), nullptr);
  EXPECT_EQ(empty.GetNode({0, 0}), nullptr);

  MyTree tree({0, 0});
  MyTree::Node* root = tree.root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tree.Count(), 1);
  EXPECT_FALSE(tree.isEmpty());
  EXPECT_EQ(tree.GetNode({0, 0}), root);
  EXPECT_EQ(tree.GetNode({1, 0}), nullptr);
  EXPECT_EQ(tree.Add(root, nullptr), root);
  EXPECT_EQ(tree.Count(), 1) << "adding no child changes nothing";

  MyTree::Node* a = tree.NewNode({1, 0});
  MyTree::Node* b = tree.NewNode({1, 1});
  EXPECT_EQ(tree.Count(), 1) << "a made node is not in the tree before Add";
  EXPECT_EQ(tree.Add(root, a), root);
  EXPECT_EQ(tree.Add(a, b), a);
  EXPECT_EQ(tree.N(), 3);
  EXPECT_EQ(tree.list(), (std::vector<MyTree::Node*>{root, a, b}));
  EXPECT_EQ(a->parentNode, root);
  EXPECT_EQ(b->parentNode, a);
  EXPECT_EQ(root->parentNode, nullptr);
  EXPECT_EQ(root->childrenNodes, (std::vector<MyTree::Node*>{a}));
  EXPECT_EQ(tree.GetNode({1, 1}), b);
  EXPECT_EQ(tree.GetNode({1.9f, 1.2f}), b) << "values are compared truncated toward zero";
  EXPECT_EQ(tree.GetNode({-0.9f, 0.9f}), root);

  // The first node of a truncated value wins.
  MyTree::Node* c = tree.NewNode({1.5f, 1.5f});
  tree.Add(b, c);
  EXPECT_EQ(tree.GetNode({1.5f, 1.5f}), b);

  // A node goes into the tree once, and only under a node of the tree.
  EXPECT_EQ(tree.Add(root, b), root);
  EXPECT_EQ(b->parentNode, a);
  MyTree::Node* loose = tree.NewNode({5, 5});
  tree.Add(loose, tree.NewNode({6, 6}));
  tree.Add(b, root);
  EXPECT_EQ(tree.Count(), 4);
  EXPECT_EQ(tree.GetNode({6, 6}), nullptr);
}

// Nothing on the map: every step inside the default grid is allowed.
bool Open(Vec3 from, Vec3 to) { return MyUtil::CheckCanMove(nullptr, from, to); }

TEST(PathSearchTest, OpenGroundGivesShortestLsWithTheFixedTieBreaks) {
  test::GameHarness h(1, FC_ASSET_SOURCE_DIR, test::GameHarness::Setup::kEngine);
  struct Case {
    Vec2 end;
    Path path;
  };
  const Case cases[] = {
      {{0, 0}, {{0, 0}}},
      {{0, 2}, {{0, 0}, {0, 1}, {0, 2}}},
      {{1, 1}, {{0, 0}, {0, 1}, {1, 1}}},
      {{-1, 1}, {{0, 0}, {0, 1}, {-1, 1}}},
      {{1, -1}, {{0, 0}, {1, 0}, {1, -1}}},
      {{-1, -1}, {{0, 0}, {-1, 0}, {-1, -1}}},
      {{3, 5}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 5}, {2, 5}, {3, 5}}},
      {{-3, -4}, {{0, 0}, {-1, 0}, {-2, 0}, {-3, 0}, {-3, -1}, {-3, -2}, {-3, -3}, {-3, -4}}},
      {{4, 0}, {}},
      {{0, 6}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(PathSearch({0, 0}, c.end, Open)), Show(c.path)) << Show({c.end});
  EXPECT_EQ(PathSearch({2, 3}, {2, 3}, Open), (Path{{2, 3}})) << "start is end: no pass at all";
  EXPECT_EQ(PathSearch({2, 3}, {2.000001f, 3}, Open), (Path{{2, 3}})) << "the same point within the engine's tolerance";
}

TEST(PathSearchTest, StepTestsAreAskedInSearchOrderAndFindingTheEndCutsThatCellShort) {
  test::GameHarness h(1, FC_ASSET_SOURCE_DIR, test::GameHarness::Setup::kEngine);
  std::vector<std::pair<Vec2, Vec2>> asked;
  auto record = [&](Vec3 a, Vec3 b) {
    asked.emplace_back(a.xy(), b.xy());
    EXPECT_EQ(a.z, 0.0f);
    EXPECT_EQ(b.z, 0.0f);
    return Open(a, b);
  };
  Path p = PathSearch({0, 0}, {-1, 0}, record);
  EXPECT_EQ(p, (Path{{0, 0}, {-1, 0}}));
  ASSERT_GE(asked.size(), 4u);
  EXPECT_EQ(asked[0], (std::pair<Vec2, Vec2>({0, 0}, {0, 1}))) << "up first";
  EXPECT_EQ(asked[1], (std::pair<Vec2, Vec2>({0, 0}, {-1, 0}))) << "then left, which is the end";
  EXPECT_EQ(asked[2], (std::pair<Vec2, Vec2>({0, 1}, {0, 2}))) << "right and down of the start are never tried";
  // The search still goes on for all its passes: every cell of the open grid is expanded.
  asked.clear();
  PathSearch({0, 0}, {-1, 0}, record);
  EXPECT_EQ(asked.size(), 4u * 70 - 2) << "four flags for each of the 70 cells, but two for the start";
}

// The search keeps the cells near a whole-numbered start in a direct table and any other
// cell in a hash table: both must give the same search. The same maze searched from two
// starts (whole and quarter-numbered, -0 and 0, near and far out) must ask the same steps in
// the same order and give the same path. The searches stay clear of 0, where the tree's
// truncation would join cells of fractional starts.
TEST(PathSearchTest, WholeAndFractionalStartsSearchAlike) {
  const std::pair<Vec2, Vec2> starts[] = {
      {{100, 100}, {100.25f, 100.25f}},
      {{-100, 50}, {-100.25f, 50.5f}},
      {{-0.0f, 3}, {0, 3}},
      {{3e6f, 200}, {3e6f + 0.25f, 200.25f}},  // the table's edge of coordinates ...
      {{5e6f, 200}, {5e6f + 0.5f, 200}},        // ... and beyond it
  };
  for (const auto& [first, second] : starts) {
    for (const Vec2 end : {Vec2{5, 7}, Vec2{40, 0}}) {  // relative to the start; the second is out of reach
      std::vector<std::vector<std::pair<Vec2, Vec2>>> runs;
      std::vector<std::string> paths;
      for (const Vec2 s : {first, second}) {
        std::vector<std::pair<Vec2, Vec2>> asked;
        // Open ground with about every fifth cell walled, by a fixed rule on the cell.
        auto step = [&](Vec3 a, Vec3 b) {
          asked.emplace_back(a.xy() - s, b.xy() - s);
          const int x = static_cast<int>(std::lround(b.x - s.x)), y = static_cast<int>(std::lround(b.y - s.y));
          return ((x * 7 + y * 13) % 5 + 5) % 5 != 0 || (x == end.x && y == end.y);
        };
        Path p = PathSearch(s, s + end, step);
        for (Vec2& c : p) c = c - s;
        paths.push_back(Show(p));
        runs.push_back(std::move(asked));
      }
      EXPECT_EQ(runs[0], runs[1]) << Show({first, end});
      EXPECT_EQ(paths[0], paths[1]) << Show({first, end});
      EXPECT_GT(runs[0].size(), 500u) << "the search must reach beyond a default map";
    }
  }
}

// A step test that answers whole cells at once must give the search it would step by step:
// the same path, and the step-by-step test asked only from the cells it could not answer.
TEST(PathSearchTest, StepsAnsweredPerCellSearchAsStepByStep) {
  // About every sixth cell walled, by a fixed rule on the cell that walls nothing in; a
  // cell off the rule's table (odd x + y) answers -1, so the search mixes both ways.
  auto open = [](int x, int y) { return (x * 7 + y * 13) % 11 != 0 && (x * 5 + y * 3) % 13 != 0; };
  // Far out, the search knows its cells as floats only and asks step by step.
  const std::pair<Vec2, bool> starts[] = {{{0, 0}, true}, {{-100, 50}, true}, {{3e6f, 200}, true}, {{5e6f, 200}, false}};
  for (const auto& [start, perCellAsked] : starts) {
    const Vec2 s = start;  // a lambda cannot take a structured binding
    for (const Vec2 end : {Vec2{5, 7}, Vec2{-6, 3}, Vec2{0, -9}}) {
      std::vector<std::pair<Vec2, Vec2>> plainAsks;
      auto plain = [&](Vec3 a, Vec3 b) {
        plainAsks.emplace_back(a.xy(), b.xy());
        return open(static_cast<int>(b.x - s.x), static_cast<int>(b.y - s.y));
      };
      const Path want = PathSearch(s, s + end, plain);
      std::vector<Vec2> steppedFrom;
      const int sx = static_cast<int>(s.x), sy = static_cast<int>(s.y);
      const CellStepTest perCell{[&](Vec3 a, Vec3 b) {
                                   steppedFrom.push_back(a.xy());
                                   return open(static_cast<int>(b.x - s.x), static_cast<int>(b.y - s.y));
                                 },
                                 [&](int x, int y) {
                                   x -= sx, y -= sy;
                                   if ((x + y) % 2) return -1;
                                   return int{open(x, y + 1)} | int{open(x - 1, y)} << 1 | int{open(x + 1, y)} << 2 |
                                          int{open(x, y - 1)} << 3;
                                 }};
      EXPECT_EQ(Show(PathSearch(s, s + end, perCell)), Show(want)) << Show({s, end});
      EXPECT_GE(want.size(), 10u) << Show({s, end});
      if (perCellAsked) {
        for (const Vec2 a : steppedFrom)
          EXPECT_NE(static_cast<int>(a.x - s.x + a.y - s.y) % 2, 0) << Show({s, a}) << " was answered per cell";
        EXPECT_LT(steppedFrom.size(), plainAsks.size()) << Show({s, end});
      } else {
        EXPECT_EQ(steppedFrom.size(), plainAsks.size()) << Show({s, end});
      }
      EXPECT_EQ(Show(PathSearchToEnd(s, s + end, perCell)), Show(PathSearchToEnd(s, s + end, plain))) << Show({s, end});
    }
  }
}

// A scene with the wall tile map (TilemapCollider2D on "Collider", tag "Wall").
class PathSceneTest : public ::testing::Test, protected test::WallMapScene {
 protected:
  Path PlayerPath(BoxCollider2D* own, Vec2 start, Vec2 end) {
    return PathSearch(start, end, [own](Vec3 a, Vec3 b) { return MyUtil::CheckCanMove(own, a, b); });
  }
  Path EnemyPath(BoxCollider2D* own, BoxCollider2D* player, Vec2 start, Vec2 end) {
    return PathSearch(start, end, [=](Vec3 a, Vec3 b) { return enemy_probes::CheckCanMove(own, player, a, b); });
  }
};

TEST_F(PathSceneTest, ACorridorOf21StepsIsWalkedButNot22) {
  // A winding corridor from (-3,-4): right along y=-4, up at x=3, left along y=-2, up at
  // x=-3, right along y=0. (2,0) is 21 steps away, (3,0) 22.
  for (int x = -3; x <= 2; ++x) Wall(x, -3);
  for (int x = -2; x <= 3; ++x) Wall(x, -1);
  for (int x = -3; x <= 3; ++x) Wall(x, 1);
  BoxCollider2D* me = Actor("Player", "Player", {-3, -4});
  Path p = PlayerPath(me, {-3, -4}, {2, 0});
  ASSERT_EQ(p.size(), 22u) << Show(p);
  EXPECT_EQ(p.front(), (Vec2{-3, -4}));
  EXPECT_EQ(p[6], (Vec2{3, -4}));
  EXPECT_EQ(p[8], (Vec2{3, -2}));
  EXPECT_EQ(p.back(), (Vec2{2, 0}));
  for (size_t i = 1; i < p.size(); ++i)
    EXPECT_EQ(std::abs(p[i].x - p[i - 1].x) + std::abs(p[i].y - p[i - 1].y), 1.0f) << "orthogonal steps";
  EXPECT_TRUE(PlayerPath(me, {-3, -4}, {3, 0}).empty()) << "22 steps is beyond the search";
  EXPECT_EQ(PlayerPath(me, {2, 0}, {3, 0}).size(), 2u);
}

TEST_F(PathSceneTest, UnreachableTargetsGiveAnEmptyPath) {
  // (2,2) walled in on all four sides; a wall at (0,1).
  Wall(2, 3);
  Wall(1, 2);
  Wall(3, 2);
  Wall(2, 1);
  Wall(0, 1);
  BoxCollider2D* me = Actor("Player", "Player", {0, 0});
  Actor("Enemy0", "Enemy", {1, 0});
  EXPECT_TRUE(PlayerPath(me, {0, 0}, {0, 1}).empty()) << "target on a wall";
  EXPECT_TRUE(PlayerPath(me, {0, 0}, {2, 2}).empty()) << "target enclosed by walls";
  EXPECT_TRUE(PlayerPath(me, {0, 0}, {-4, 0}).empty()) << "target off the grid";
  EXPECT_TRUE(PlayerPath(me, {0, 0}, {1, 0}).empty()) << "target on an enemy next to the player";
  EXPECT_EQ(Show(PlayerPath(me, {0, 0}, {0, 2})), "(0,0)(-1,0)(-1,1)(-1,2)(0,2)") << "around the wall";
  EXPECT_EQ(PlayerPath(me, {0, 0}, {2, 0}).size(), 5u) << "around the enemy";
}

TEST_F(PathSceneTest, AnEnemysPathEndsOnThePlayersCell) {
  BoxCollider2D* player = Actor("Player", "Player", {0, 3});
  BoxCollider2D* enemy = Actor("Enemy0", "Enemy", {0, 0});
  Actor("Enemy1", "Enemy", {0, 1});
  Path p = EnemyPath(enemy, player, {0, 0}, {0, 3});
  EXPECT_EQ(Show(p), "(0,0)(-1,0)(-1,1)(-1,2)(-1,3)(0,3)") << "around the other enemy, onto the player";
  EXPECT_TRUE(enemy->colliderEnabled && player->colliderEnabled);
  EXPECT_EQ(enemy->gameObject()->layer, LayerMask::NameToLayer("Collider"));
  // The player's search to that enemy finds nothing to walk.
  EXPECT_TRUE(PlayerPath(player, {0, 3}, {0, 0}).empty());
}

}  // namespace
}  // namespace fc
