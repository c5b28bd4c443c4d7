// The board's marks on crowded generated boards, where enemies stand next to each other and
// to walls, against plain walks of the game's own step tests and against the enemies' turn
// that follows: the marks share their step answers between searches and stop walking early,
// and must still say exactly what those walks and that turn say.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "actors/board_hints.h"
#include "game/current_map.h"
#include "game/game_manager.h"
#include "grid/enemy_probes.h"
#include "grid/my_util_grid.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "support/game_harness.h"
#include "world/create_asset_menu_role.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/role.h"

namespace fc {
namespace {

using Cells = std::set<std::pair<int, int>>;

// Breadth-first distances by a step test, up to 21 steps.
template <class Step>
std::map<std::pair<int, int>, int> Walk(Vec2 from, const Step& canStep) {
  std::map<std::pair<int, int>, int> dist{{{static_cast<int>(from.x), static_cast<int>(from.y)}, 0}};
  std::vector<Vec2> frontier{from};
  for (int d = 1; d <= 21; ++d) {
    std::vector<Vec2> next;
    for (Vec2 c : frontier)
      for (int f : {2, 4, 6, 8}) {
        const Vec2 n = MyUtil::GetNeighborVector2(c, f);
        const std::pair<int, int> k{static_cast<int>(n.x), static_cast<int>(n.y)};
        if (dist.count(k) || !canStep(Vec3(c), Vec3(n))) continue;
        dist[k] = d;
        next.push_back(n);
      }
    frontier = std::move(next);
  }
  return dist;
}

Cells AsSet(const std::vector<Vec2>& cells) {
  Cells out;
  for (Vec2 c : cells) out.insert({static_cast<int>(c.x), static_cast<int>(c.y)});
  return out;
}

struct Crowd {
  uint64_t seed;
  int enemies;
};

class CrowdedBoard : public ::testing::TestWithParam<Crowd> {
 protected:
  // A 15 x 16 board with the enemies of the case, weak blows so the player outlives a turn.
  void SetUp() override {
    auto d = std::make_shared<MyData>(MyData::Instance());
    d->mainMapCols = 15;
    d->mainMapRows = 16;
    d->enemyAttack = 1;
    MyData::SetInstance(d);
    h_ = std::make_unique<test::GameHarness>(GetParam().seed);
    MyData::SetInstance(d);  // the harness starts from fresh statics
    h_->LoadNewWorldAt(0, 0, 4 * GetParam().enemies);  // a new map gets difficulty / 4 enemies
    ASSERT_TRUE(h_->WaitIdle());
    hints_ = BoardHints::Find();
    ASSERT_NE(hints_, nullptr);
  }
  std::unique_ptr<test::GameHarness> h_;
  BoardHints* hints_ = nullptr;
};

TEST_P(CrowdedBoard, EveryEnemysThreatAndThePlayersReachAreTheirOwnWalks) {
  GameManager* gm = h_->gm();
  gm->SetAction(40);  // four steps: some cells lie out of reach
  h_->Step();
  auto* pc = h_->player()->GetComponent<BoxCollider2D>();
  const Vec2 playerCell = MyUtil::GetIntPosition(h_->player()->transform.position()).xy();

  const auto walk = Walk(playerCell, [pc](Vec3 a, Vec3 b) { return MyUtil::CheckCanMove(pc, a, b); });
  Cells reach;
  for (const auto& [c, d] : walk)
    if (d > 0 && d <= 4) reach.insert(c);
  EXPECT_EQ(AsSet(hints_->ReachCells()), reach);

  int checked = 0, crowded = 0;
  Cells danger;
  for (const auto& r : CurrentMapRecord()->roles) {
    GameObject* e = r && r->name != "Player" ? r->go.Get() : nullptr;
    if (!e) continue;
    auto* own = e->GetComponent<BoxCollider2D>();
    const Vec2 cell = MyUtil::GetIntPosition(e->transform.position()).xy();
    const int action = r->RoleData ? r->RoleData->maxAction : MyData::Instance().enemyMaxAction;
    const auto dist = Walk(cell, [own, pc](Vec3 a, Vec3 b) { return enemy_probes::CheckCanMove(own, pc, a, b); });
    Cells want;
    for (const auto& [c, d] : dist)
      if (d > 0 && d <= action) want.insert(c);
    bool boxedIn = false;
    for (int f : {2, 4, 6, 8}) {
      const Vec2 n = MyUtil::GetNeighborVector2(cell, f);
      if (MyUtil::inGrid(Vec3(n)) && !dist.count({static_cast<int>(n.x), static_cast<int>(n.y)})) {
        want.insert({static_cast<int>(n.x), static_cast<int>(n.y)});
        boxedIn = true;
      }
    }
    EXPECT_EQ(AsSet(hints_->ThreatCellsOf(e)), want) << e->name << " at " << cell.x << "," << cell.y;
    danger.insert(want.begin(), want.end());
    danger.insert({static_cast<int>(cell.x), static_cast<int>(cell.y)});
    ++checked;
    crowded += boxedIn;
  }
  EXPECT_EQ(checked, GetParam().enemies);
  EXPECT_GT(crowded, 0) << "the case should hold an enemy with a neighbour no path reaches";

  // The outline goes round all of them and the cells they stand on, each cell once, by x and
  // then y (the order its bars are drawn in).
  std::vector<std::pair<int, int>> outlined;
  for (Vec2 c : hints_->DangerCells()) outlined.push_back({static_cast<int>(c.x), static_cast<int>(c.y)});
  const std::vector<std::pair<int, int>> inOrder(danger.begin(), danger.end());
  EXPECT_EQ(outlined, inOrder);
}

TEST_P(CrowdedBoard, TheBadgeSaysWhatTheEnemiesTurnThenTakes) {
  GameManager* gm = h_->gm();
  gm->SetHP(100);
  gm->SetFood(100);
  h_->Step();
  const int damage = hints_->NextTurnDamage();
  ASSERT_GT(damage, 0) << "the case should have enemies that strike";
  ASSERT_LT(damage, 100);
  gm->EndTurnButtonDown();
  if (gm->EndTurnMayKill()) gm->EndTurnQuestionYes();
  ASSERT_TRUE(h_->WaitIdle(60000));
  EXPECT_EQ(100 - gm->HP(), damage);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CrowdedBoard, ::testing::Values(Crowd{1, 24}, Crowd{2, 30}, Crowd{3, 36}));

}  // namespace
}  // namespace fc
