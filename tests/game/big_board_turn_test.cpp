// The enemies' turn on the largest board the settings take, full of enemies that have nothing
// to do: each hands over to the next at once, and the frames must still come, each beginning a
// bounded share of the turns, so that taps are read and answered while the turn goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "game/current_map.h"
#include "game/game_manager.h"
#include "grid/my_util_grid.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/tilemap/tilemap.h"
#include "support/game_harness.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/role.h"

namespace fc {
namespace {

constexpr int kEnemies = 100;

class BigBoardTurn : public ::testing::Test {
 protected:
  void SetUp() override {
    auto d = std::make_shared<MyData>(MyData::Instance());
    d->mainMapCols = 63;
    d->mainMapRows = 64;
    d->enemyAttack = 1;
    MyData::SetInstance(d);
    h_ = std::make_unique<test::GameHarness>(1);
    MyData::SetInstance(d);  // the harness starts from fresh statics
    h_->LoadNewWorldAt(0, 0, 4 * kEnemies);  // a new map gets difficulty / 4 enemies
    ASSERT_TRUE(h_->WaitIdle());
    gm_ = h_->gm();
    ASSERT_NE(gm_, nullptr);
    // The player walled in on every side no enemy stands on: no enemy can reach it, so each
    // ends its turn the moment it begins.
    std::set<std::pair<int, int>> taken;
    for (const auto& r : CurrentMapRecord()->roles)
      if (r && r->name != "Player") taken.insert({static_cast<int>(r->position.x), static_cast<int>(r->position.y)});
    ASSERT_EQ(static_cast<int>(taken.size()), kEnemies);
    player_ = MyUtil::GetIntPosition(h_->PlayerPos()).xy();
    for (Vec2 step : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}}) {
      const Vec2 c = player_ + step;
      if (!taken.count({static_cast<int>(c.x), static_cast<int>(c.y)}))
        h_->WallMap()->SetTile({static_cast<int>(c.x), static_cast<int>(c.y), 0}, &wall_);
    }
  }

  // Ends the turn and steps one frame; false when the enemies' turn did not begin.
  bool EndTurn() {
    gm_->EndTurnButtonDown();
    if (!gm_->EnemyTurn()) gm_->EndTurnQuestionYes();  // four blows may kill: the game asks first
    return gm_->EnemyTurn();
  }

  std::unique_ptr<test::GameHarness> h_;
  GameManager* gm_ = nullptr;
  RuleTile wall_;
  Vec2 player_;
};

TEST_F(BigBoardTurn, EachFrameBeginsABoundedShareOfTheTurnsAndTapsAreAnsweredInTheNextFrame) {
  const int perFrame = GameManager::EnemyTurnsPerFrame();
  ASSERT_GT(perFrame, 0);
  ASSERT_LT(perFrame, kEnemies / 3) << "the board must need several frames for this to show";
  ASSERT_TRUE(EndTurn());
  // What the frame that ended the turn began, and every frame after, within the bound.
  int begun = gm_->SelectedEnemyIndex(), frames = 1;
  EXPECT_LE(begun, perFrame);
  // After each frame, however it was stepped.
  auto framed = [&] {
    ++frames;
    EXPECT_LE(gm_->SelectedEnemyIndex() - begun, perFrame) << "frame " << frames;
    begun = gm_->SelectedEnemyIndex();
  };
  auto step = [&] {
    h_->Step();
    framed();
  };
  step();
  ASSERT_TRUE(gm_->EnemyTurn());

  // 菜单 is off while the enemies act: its press goes to the button, not to the board, in the
  // next frame, and opens nothing.
  GameObject* menu = h_->Find("MenuButton");
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(h_->TapWidget("MenuButton"));
  framed();
  EXPECT_TRUE(h_->engine().input.frame.downForUi);
  EXPECT_EQ(h_->engine().input.pressedWidgetId, menu->id());
  step();  // the release
  EXPECT_FALSE(gm_->FloatingMenuPanel->activeInHierarchy());
  EXPECT_FALSE(gm_->Hurried());
  ASSERT_TRUE(gm_->EnemyTurn());

  // A tap on the board asks for the enemies' pace: the next frame has it, the turn going on.
  h_->TapCell(player_);
  framed();
  EXPECT_TRUE(gm_->Hurried());
  ASSERT_TRUE(gm_->EnemyTurn());
  EXPECT_LT(gm_->SelectedEnemyIndex(), kEnemies);

  while (gm_->EnemyTurn() && frames < 100) step();
  EXPECT_FALSE(gm_->EnemyTurn());
  EXPECT_EQ(gm_->SelectedEnemyIndex(), kEnemies) << "every enemy had its turn";
  EXPECT_GE(frames, kEnemies / perFrame);
  EXPECT_TRUE(h_->WaitIdle());
  EXPECT_FALSE(gm_->Hurried());
}

}  // namespace
}  // namespace fc
