// The window sleeps whenever the engine says nothing is due. Played that way, the game must
// come out exactly as when every frame is stepped: every cool-down, flash, walk, wait and
// fade has to report itself while it runs.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "game/game_manager.h"
#include "platform/backend/frame_clock.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "support/record_builders.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/role.h"
#include "world/save_data.h"

namespace fc {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr float kStep = 1.0f / 60.0f;

std::shared_ptr<SaveData> World() {
  return test::SaveWithRoles({{"Player", "Player", {0, 0}}, {"Zombie", "Enemy", {1, 0}}, {"Zombie", "Enemy", {-3, 4}}});
}

struct Outcome {
  int hp = 0, food = 0, action = 0;
  std::vector<int> enemyHp;
  Vec3 player;
  bool tipShown = false;
  int64_t frames = 0;
  double time = 0;
};

// One script of play; `sleeping` settles between moves the way the window loop does.
Outcome Play(bool sleeping) {
  test::GameHarness h(3);
  SaveData::SetInstance(World());
  h.Load("Main");
  // A cool-down that outlasts the hurt flash, so that it alone must keep the frames coming.
  auto settings = std::make_shared<MyData>(MyData::Instance());
  settings->playerAttackAnimationTime = 90;
  MyData::SetInstance(settings);
  Engine& e = h.engine();
  auto settle = [&] {
    for (int guard = 0; guard < 20000 && e.SecondsUntilDue() != kNever; ++guard) {
      const double due = e.SecondsUntilDue();
      if (sleeping && due > 0) {
        const FrameClock::Timing t = FrameClock::ForFrame(due, true, due);
        e.SkipTime(t.skip);
        e.Step(t.dt);
      } else {
        e.Step(kStep);
      }
    }
    EXPECT_EQ(e.SecondsUntilDue(), kNever) << "the screen never came to rest";
  };
  settle();
  h.TapCell({1, 0});  // strike
  settle();
  h.TapCell({1, 0});  // and again: only once the cool-down has run out
  settle();
  h.TapCell({0, 2});  // walk two cells
  settle();
  EXPECT_TRUE(h.Click("EndTurnButton"));  // the enemies come and strike, half a second apart
  settle();
  h.gm()->OpenTipText("tip");
  settle();
  Outcome o;
  o.hp = h.gm()->HP();
  o.food = h.gm()->Food();
  o.action = h.gm()->Action();
  for (auto& r : SaveData::Instance().mainMapDatas[0]->roles)
    if (r->name != "Player") o.enemyHp.push_back(r->hp);
  o.player = h.PlayerPos();
  o.tipShown = h.gm()->tipText && h.gm()->tipText->activeSelf();
  o.frames = e.time.frameCount;
  o.time = e.time.time;
  return o;
}

TEST(IdleLoop, PlayingWithSleepsBetweenDueTimesEndsLikeSteppingEveryFrame) {
  const Outcome every = Play(false), sleeping = Play(true);
  EXPECT_EQ(sleeping.hp, every.hp);
  EXPECT_EQ(sleeping.food, every.food);
  EXPECT_EQ(sleeping.action, every.action);
  EXPECT_EQ(sleeping.enemyHp, every.enemyHp);
  EXPECT_EQ(sleeping.player, every.player);
  EXPECT_EQ(sleeping.tipShown, every.tipShown);
  // Both really played: two blows landed, the walk and the enemies' turn happened.
  EXPECT_EQ(every.enemyHp.front(), 100 - 2 * static_cast<int>(MyData::Instance().playerAttack));
  EXPECT_LT(every.hp, 100);
  EXPECT_EQ(every.player, Vec3(0, 2, 0));
  // The sleeping run skipped the frames of the waits, yet its game time kept pace.
  EXPECT_LT(sleeping.frames, every.frames);
  EXPECT_NEAR(sleeping.time, every.time, 0.1);
}

TEST(IdleLoop, EveryScreenComesToRestAfterItsLoadAndAfterATap) {
  for (const char* scene : {"MainMenu", "Tutorial", "Main"}) {
    SCOPED_TRACE(scene);
    test::GameHarness h(5);
    h.Load(scene);
    Engine& e = h.engine();
    int frames = 0;
    while (e.SecondsUntilDue() == 0 && frames < 200) {
      h.Step();
      ++frames;
    }
    EXPECT_EQ(e.SecondsUntilDue(), kNever);
    e.input.QueueTapAtCanvas({0, -300});
    EXPECT_EQ(e.SecondsUntilDue(), 0) << "a tap is drawn";
    for (frames = 0; e.SecondsUntilDue() != kNever && frames < 600; ++frames) {
      const double due = e.SecondsUntilDue();
      if (due > 0) e.SkipTime(due);
      h.Step();
    }
    EXPECT_EQ(e.SecondsUntilDue(), kNever);
    EXPECT_GE(frames, 2) << "the press and the release";
  }
}

}  // namespace
}  // namespace fc
