// The game played headless by taps, button clicks and frames, on hand-made maps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "actors/board_hints.h"
#include "actors/enemy.h"
#include "actors/player.h"
#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/storage/storage.h"
#include "platform/tilemap/tilemap.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "support/small_world.h"
#include "world/landmark.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "grid/my_util_grid.h"
#include "world/my_util.h"
#include "world/role.h"
#include "world/save_data.h"

namespace fc {
namespace {

using test::GameHarness;
using test::MapLayout;
using test::Placed;

class Play : public ::testing::Test {
 protected:
  void Start(const MapLayout& s) { ASSERT_TRUE(test::PlayOn(h, s)); }
  std::shared_ptr<MainMapData> Record() { return test::CurrentMapRecord(); }
  std::shared_ptr<Role> RoleNamed(const std::string& n) { return Record()->GetRoleByName(n); }
  GameObject* EnemyAt(Vec2 cell) {
    GameObject* found = nullptr;
    h.engine().scenes.ForEachObject([&](GameObject& o) {
      if (o.tag == "Enemy" && !o.destroyPending() && o.transform.position() == Vec3(cell)) found = &o;
    });
    return found;
  }
  // Presses the pointer on `cell` so that the press is seen in exactly frame `frame`.
  void PressInFrame(Vec2 cell, int64_t frame) {
    while (Time::frameCount() < frame - 1) h.Step();
    h.engine().input.Queue({PointerEvent::Type::Down, Camera::WorldToScreenPoint(Vec3(cell))});
    h.Step();
    h.engine().input.Queue({PointerEvent::Type::Up, Camera::WorldToScreenPoint(Vec3(cell))});
  }
  void EndTurnAndWait() {
    ASSERT_TRUE(h.Click("EndTurnButton"));
    ASSERT_TRUE(h.WaitIdle()) << "input " << GameManager::inputValidity << " myTurn " << h.gm()->MyTurn()
                              << " selected " << h.gm()->SelectedEnemyIndex() << " player "
                              << (h.player() ? h.player()->GetComponent<Player>()->RunningTaskCount() : 99);
  }
  GameHarness h{7};
};

TEST_F(Play, WalkChargesActionForEveryCellEnteredAndRecordsTheCell) {
  Start({});
  h.TapCell({0, 3});
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.PlayerPos(), Vec3(0, 3, 0));
  EXPECT_EQ(h.gm()->Action(), 70);
  EXPECT_EQ(RoleNamed("Player")->position, Vec3(0, 3, 0));
}

TEST_F(Play, WalkStopsOnTheCellAfterWhichActionRunsShort) {
  MapLayout s;
  s.action = 25;
  Start(s);
  h.TapCell({-3, -2});  // five steps: left three, then down two
  h.Step(5);
  EXPECT_EQ(h.gm()->Action(), 25) << "a walk that stops short is only shown at first";
  h.TapCell({-3, -2});
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.PlayerPos(), Vec3(-2, 0, 0));
  EXPECT_EQ(h.gm()->Action(), 5);
  EXPECT_EQ(RoleNamed("Player")->position, Vec3(-2, 0, 0));
  h.TapCell({-3, 0});
  h.Step(30);
  EXPECT_EQ(h.PlayerPos(), Vec3(-2, 0, 0)) << "5 < 10: the tap is ignored";
}

TEST_F(Play, TapsOnBlockedOrFarCellsSpendNothing) {
  MapLayout s;
  s.walls = {{1, 0}};
  s.enemies = {{"Zombie", {1, 1}}};
  Start(s);
  for (Vec2 cell : {Vec2{1, 0}, Vec2{1, 1}, Vec2{9, 9}}) {
    h.TapCell(cell);
    h.Step(5);
    EXPECT_EQ(h.gm()->Action(), 100) << cell.x << "," << cell.y;
    EXPECT_TRUE(GameManager::inputValidity);
    EXPECT_EQ(h.PlayerPos(), Vec3(0, 0, 0));
  }
}

struct CooldownCase {
  int offset;
  bool accepted;
};

class AttackCooldown : public Play, public ::testing::WithParamInterface<CooldownCase> {};

// A tap in the cool-down is not struck in its own frame: it waits for frame F + 20.
TEST_P(AttackCooldown, OneAttackThenTapsWaitTwentyFrames) {
  MapLayout s;
  s.enemies = {{"Zombie", {0, 1}}};
  Start(s);
  const int64_t f = Time::frameCount() + 1;
  PressInFrame({0, 1}, f);
  EXPECT_EQ(h.gm()->Action(), 90);
  EXPECT_EQ(RoleNamed("Zombie")->hp, 66);
  PressInFrame({0, 1}, f + GetParam().offset);
  EXPECT_EQ(RoleNamed("Zombie")->hp, GetParam().accepted ? 32 : 66);
  while (Time::frameCount() < f + 19) h.Step();
  EXPECT_EQ(RoleNamed("Zombie")->hp, GetParam().accepted ? 32 : 66) << "not before frame F + 20";
  h.Step();
  EXPECT_EQ(RoleNamed("Zombie")->hp, 32) << "kept or taken at once, the tap strikes by frame F + 20";
}

INSTANTIATE_TEST_SUITE_P(Frames, AttackCooldown,
                         ::testing::Values(CooldownCase{2, false}, CooldownCase{19, false}, CooldownCase{20, true}));

TEST_F(Play, AnEnemyStandingInAWallCanBeStruck) {
  MapLayout s;
  s.walls = {{1, 0}};
  s.enemies = {{"Zombie", {1, 0}}};
  Start(s);
  h.TapCell({1, 0});
  EXPECT_EQ(RoleNamed("Zombie")->hp, 66);
  EXPECT_EQ(h.gm()->Action(), 90);
}

TEST_F(Play, TappingTheOwnCellReportsTheArrowUnderThePlayer) {
  MapLayout s;
  s.worldX = 1;
  s.player = Vec2{-3, 0};
  s.landmarks = {{"LeftArrow", {-3, 0}}, {"RightArrow", {3, 0}}, {"UpArrow", {0, 5}}};
  Start(s);
  h.TapCell({-3, 0});
  h.Step();
  EXPECT_TRUE(h.gm()->NextMapPanel->activeInHierarchy());
  EXPECT_EQ(h.gm()->ArrowFlag(), 2);
  EXPECT_FALSE(GameManager::inputValidity);
  ASSERT_TRUE(h.Click("NextMapCancelButton"));
  EXPECT_TRUE(GameManager::inputValidity);
  // Without an arrow underfoot, the own cell is a no-op that gives input back.
  h.TapCell({0, 0});
  ASSERT_TRUE(h.WaitIdle());
  h.TapCell({0, 0});
  h.Step();
  EXPECT_FALSE(h.gm()->NextMapPanel->activeInHierarchy());
  EXPECT_TRUE(GameManager::inputValidity);
}

TEST_F(Play, NextMapPanelOffersTravelOnlyWhenActionCoversItsCost) {
  for (int action : {50, 49}) {
    MapLayout s;
    s.action = action;
    s.player = Vec2{3, 0};
    s.landmarks = {{"RightArrow", {3, 0}}, {"UpArrow", {0, 5}}};
    Start(s);
    h.TapCell({3, 0});
    h.Step();
    ASSERT_TRUE(h.gm()->NextMapPanel->activeInHierarchy());
    const std::string text = h.gm()->nextMapText->text;
    if (action == 50) {
      EXPECT_EQ(text, "前往下一个地图消耗50点行动力，是否前往？");
      EXPECT_TRUE(h.gm()->nextMapConfirmButton->activeSelf());
    } else {
      EXPECT_EQ(text, "前往下一个地图消耗50点行动力，行动力不足");
      EXPECT_FALSE(h.gm()->nextMapConfirmButton->activeSelf());
    }
    // Alone, the cancel button stands in the middle; beside confirm, apart from it.
    const float cancelX = h.Find("NextMapCancelButton")->transform.localPosition.x;
    if (action == 50) {
      EXPECT_GT(std::abs(cancelX - h.gm()->nextMapConfirmButton->transform.localPosition.x), 300);
    } else {
      EXPECT_EQ(cancelX, 0);
    }
  }
}

TEST_F(Play, EnemiesTakeTheTurnOneAfterAnotherInRecordOrder) {
  MapLayout s;
  s.player = Vec2{0, 5};
  s.playerIndex = 1;  // [E1, Player, E2]
  s.enemies = {{"Zombie", {-3, -4}}, {"Zombie", {3, -4}}};
  Start(s);
  GameObject* e1 = EnemyAt({-3, -4});
  GameObject* e2 = EnemyAt({3, -4});
  ASSERT_TRUE(e1 && e2);
  ASSERT_TRUE(h.Click("EndTurnButton"));
  ASSERT_TRUE(h.StepUntil([&] { return e1->transform.position() != Vec3(-3, -4, 0); }, 10));
  ASSERT_TRUE(h.StepUntil([&] { return e2->transform.position() != Vec3(3, -4, 0); }, 600));
  EXPECT_EQ(e1->transform.position(), Vec3(-3, -1, 0)) << "E1 had walked its three cells before E2 moved";
  EXPECT_FALSE(GameManager::inputValidity);
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(e2->transform.position(), Vec3(3, -1, 0));
  EXPECT_TRUE(h.Find("EndTurnButton")->GetComponent<Button>()->interactable);
}

TEST_F(Play, AdjacentEnemyStrikesThreeTimesHalfASecondApart) {
  MapLayout s;
  s.enemies = {{"Zombie", {-1, 0}}};
  Start(s);
  ASSERT_TRUE(h.Click("EndTurnButton"));
  std::vector<int64_t> blows;
  int last = h.gm()->HP();
  int flashing = 0;  // blows seen while the player's sprite flashes, as its template asks
  ASSERT_TRUE(h.StepUntil(
      [&] {
        if (h.gm()->HP() != last) {
          blows.push_back(Time::frameCount());
          flashing += h.player()->GetComponent<Animator>()->flashLeft > 0;
          last = h.gm()->HP();
        }
        return GameManager::inputValidity;
      },
      600));
  ASSERT_EQ(blows.size(), 3u);
  EXPECT_EQ(blows[1] - blows[0], 30);
  EXPECT_EQ(blows[2] - blows[1], 30);
  EXPECT_EQ(Time::frameCount() - blows[2], 30) << "the turn ends half a second after the last blow";
  EXPECT_EQ(h.gm()->HP(), 70);
  EXPECT_EQ(h.player()->GetComponent<Animator>()->TriggerCount("Hurt"), 3);
  EXPECT_EQ(flashing, 3);
}

TEST_F(Play, DiagonalEnemyStepsOnceThenStrikesTwice) {
  MapLayout s;
  s.enemies = {{"Zombie", {-1, -1}}};
  Start(s);
  EndTurnAndWait();
  EXPECT_EQ(h.gm()->HP(), 80);
  auto r = RoleNamed("Zombie");
  EXPECT_TRUE(r->position == Vec3(-1, 0, 0) || r->position == Vec3(0, -1, 0));
}

TEST_F(Play, FarEnemyWalksItsActionAndDoesNotStrike) {
  MapLayout s;
  s.player = Vec2{0, 1};
  s.enemies = {{"Zombie", {0, -4}}};
  Start(s);
  EndTurnAndWait();
  EXPECT_EQ(h.gm()->HP(), 100);
  EXPECT_EQ(RoleNamed("Zombie")->position, Vec3(0, -1, 0));
  EXPECT_EQ(EnemyAt({0, -1}) != nullptr, true);
}

TEST_F(Play, EnemyBehindAnotherInTheOnlyCorridorDoesNotMove) {
  MapLayout s;
  s.player = Vec2{0, 5};
  // Corridor x = 0 from the bottom edge up to y = 3, walled on both sides.
  for (int y = -4; y <= 3; ++y) {
    s.walls.push_back({-1, static_cast<float>(y)});
    s.walls.push_back({1, static_cast<float>(y)});
  }
  s.enemies = {{"Zombie", {0, 1}}, {"Zombie", {0, 2}}};  // the one behind acts first
  Start(s);
  GameObject* behind = EnemyAt({0, 1});
  GameObject* front = EnemyAt({0, 2});
  EndTurnAndWait();
  EXPECT_EQ(behind->transform.position(), Vec3(0, 1, 0));
  EXPECT_EQ(front->transform.position(), Vec3(0, 4, 0));
}

TEST_F(Play, EnemyDiesOnTheThirdBlowAndItsRecordGoesLater) {
  MapLayout s;
  s.enemies = {{"Zombie", {1, 0}}, {"Wolf", {-3, -4}, 60}};
  Start(s);
  GameObject* z = EnemyAt({1, 0});
  ObjectRef zr(z);
  for (int hp : {66, 32, -2}) {
    h.StepUntil([&] { return h.player()->GetComponent<Player>()->attackCd == 0; }, 30);
    h.TapCell({1, 0});
    EXPECT_EQ(RoleNamed("Zombie")->hp, hp);
  }
  h.Step(16);
  EXPECT_TRUE(zr.Get()) << "the dead enemy stays 0.3 s";
  h.Step(2);
  EXPECT_FALSE(zr.Get());
  EXPECT_EQ(RoleNamed("Zombie"), nullptr);
  EXPECT_NE(RoleNamed("Wolf"), nullptr);
  EXPECT_EQ(Record()->roles.size(), 2u);
}

TEST_F(Play, TurnComesBackWhenADyingEnemyIsStillListed) {
  MapLayout s;
  s.enemies = {{"Zombie", {1, 0}, 30}, {"Wolf", {-3, -4}, 60}};
  Start(s);
  h.TapCell({1, 0});  // lethal
  ASSERT_TRUE(h.Click("EndTurnButton"));  // within the 0.3 s before it is removed
  ASSERT_TRUE(h.WaitIdle(2000));
  EXPECT_EQ(RoleNamed("Zombie"), nullptr);
}

TEST_F(Play, TwoLethalBlowsRemoveOneRecordOnly) {
  MapLayout s;
  s.enemies = {{"Zombie", {1, 0}, 30}, {"Wolf", {-3, -4}, 60}};
  Start(s);
  GameObject* z = EnemyAt({1, 0});
  z->SendMessage("Hurt");
  z->SendMessage("Hurt");
  h.Step(40);
  EXPECT_EQ(Record()->roles.size(), 2u) << "player and wolf stay";
  EXPECT_NE(RoleNamed("Wolf"), nullptr);
}

TEST_F(Play, FoodOnTheWayIsEatenAndLeavesTheRecord) {
  MapLayout s;
  s.food = 50;
  s.hp = 95;
  s.items = {{"Bread", {0, 2}}, {"Medkit", {0, 4}}};
  Start(s);
  h.TapCell({0, 5});
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.gm()->Food(), 80);
  EXPECT_EQ(h.gm()->HP(), 100) << "95 + 30 is clamped";
  EXPECT_TRUE(Record()->items.empty());
  EXPECT_EQ(h.Find("Bread"), nullptr);
  EXPECT_EQ(h.gm()->Action(), 50) << "the walk went on to the end";
}

TEST_F(Play, JourneyUpAndBackRestoresTheFirstMap) {
  MapLayout s;
  s.player = Vec2{0, 4};
  s.enemies = {{"Zombie", {3, -4}, 66}};
  s.items = {{"Bread", {-3, -4}}};
  s.walls = {{2, 2}};
  s.landmarks = {{"RightArrow", {3, 0}}, {"UpArrow", {0, 5}}};
  Start(s);
  h.TapCell({0, 5});
  ASSERT_TRUE(h.StepUntil([&] { return h.gm()->NextMapPanel->activeInHierarchy(); }, 120));
  ASSERT_TRUE(h.Click("NextMapConfirmButton"));
  h.Step(2);
  SaveData& save = SaveData::Instance();
  EXPECT_EQ(save.nowPositionInMapIntY, 1);
  EXPECT_EQ(save.nowLevelDifficulty, 2);
  EXPECT_EQ(h.PlayerPos(), Vec3(0, -4, 0)) << "entered on the down arrow";
  EXPECT_EQ(h.gm()->Action(), 40);
  EXPECT_EQ(save.mainMapDatas[0]->GetRoleIndexByName("Player"), -1) << "the player left the first map";
  while (h.gm()->Action() < 50) EndTurnAndWait();
  h.TapCell({0, -4});
  h.Step();
  ASSERT_TRUE(h.gm()->NextMapPanel->activeInHierarchy()) << h.PlayerPos().x << "," << h.PlayerPos().y << " action "
                                                         << h.gm()->Action() << " input " << GameManager::inputValidity;
  ASSERT_TRUE(h.Click("NextMapConfirmButton"));
  h.Step(2);
  EXPECT_EQ(save.nowPositionInMapIntY, 0);
  EXPECT_EQ(save.nowLevelDifficulty, 1);
  EXPECT_EQ(save.mainMapDatas.size(), 2u);
  EXPECT_EQ(h.PlayerPos(), Vec3(0, 5, 0)) << "back on the first map's up arrow";
  auto rec = save.mainMapDatas[0];
  ASSERT_EQ(rec->roles.size(), 2u);
  EXPECT_EQ(rec->roles.back()->name, "Player") << "appended after the enemy";
  EXPECT_EQ(rec->roles[0]->hp, 66);
  EXPECT_NE(h.Find("Enemy0"), nullptr) << "renamed by its index";
  EXPECT_NE(h.Find("Bread"), nullptr);
  auto* tm = h.Find("MainMapWall")->GetComponent<Tilemap>();
  EXPECT_TRUE(tm->HasTile({2, 2, 0}));
}

TEST_F(Play, SavedGameLoadsWithRolesAndStats) {
  MapLayout s;
  s.enemies = {{"Zombie", {1, 0}}};
  Start(s);
  h.TapCell({1, 0});
  h.Step(25);
  h.TapCell({0, -3});
  ASSERT_TRUE(h.WaitIdle());
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("SaveGameButton"));
  EXPECT_TRUE(MyUtil::hasSaveFile());
  EXPECT_EQ(h.Find("TipText")->GetComponent<Text>()->text, "保存成功");
  // Play on, then load what was saved.
  h.TapCell({0, 0});
  ASSERT_TRUE(h.WaitIdle());
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("LoadGameButton"));
  ASSERT_TRUE(h.Click("ConfirmLoadButton")) << "a walk since the save: the load asks first";
  h.Step(2);
  EXPECT_EQ(h.PlayerPos(), Vec3(0, -3, 0));
  EXPECT_EQ(RoleNamed("Zombie")->hp, 66);
  EXPECT_EQ(h.gm()->Action(), 60);
  EXPECT_EQ(h.Find("TipText")->GetComponent<Text>()->text, "读取成功");
  EXPECT_TRUE(h.Find("TipText")->activeSelf());
}

TEST_F(Play, ReachingTheExitWinsDeletesTheSaveAndKeepsInputOff) {
  MapLayout s;
  s.worldX = 6;
  s.worldY = 9;
  s.player = Vec2{3, 3};
  s.landmarks = {{"Exit", {3, 5}}, {"LeftArrow", {-3, 0}}, {"DownArrow", {0, -4}}};
  Start(s);
  MyUtil::SaveSaveData();
  ASSERT_TRUE(MyUtil::hasSaveFile());
  h.TapCell({3, 5});
  h.Step(60);
  EXPECT_TRUE(h.gm()->WinningPanel->activeInHierarchy());
  EXPECT_TRUE(GameManager::WinningTheGame());
  EXPECT_FALSE(MyUtil::hasSaveFile());
  EXPECT_FALSE(GameManager::inputValidity) << "the walk's end must not switch input back on";
}

// The win switches the board off for the won game alone: a new game from the menu shows
// where a tap can walk, and its first walk hands the turn back.
TEST_F(Play, ANewGameAfterAWinPlaysAsAnyOther) {
  MapLayout s;
  s.worldX = 6;
  s.worldY = 9;
  s.player = Vec2{3, 3};
  s.landmarks = {{"Exit", {3, 5}}};
  Start(s);
  h.TapCell({3, 5});
  ASSERT_TRUE(h.StepUntil([this] { return h.gm()->WinningPanel->activeInHierarchy(); }, 120));
  ASSERT_TRUE(h.Click("WinningBackButton"));
  h.Step(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
  PlayerPrefs::SetString("isCompleteTutorial", "skipTutorial");
  ASSERT_TRUE(h.Click("NewGameButton")) << "the won game left no save to ask about";
  h.Step(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Main");
  ASSERT_TRUE(h.WaitIdle(10));
  EXPECT_FALSE(h.gm()->WinningPanel->activeInHierarchy());
  auto* hints = BoardHints::Find();
  ASSERT_NE(hints, nullptr);
  const Vec2 from = h.PlayerPos().xy();
  // A reach cell next to the player with no arrow on it, so the walk ends on the board.
  std::optional<Vec2> to;
  for (Vec2 c : hints->ReachCells()) {
    bool arrow = false;
    h.engine().scenes.ForEachObject([&](GameObject& o) {
      arrow = arrow || (o.name.find("Arrow") != std::string::npos && o.transform.position().xy() == c);
    });
    if (!arrow && std::abs(c.x - from.x) + std::abs(c.y - from.y) == 1) to = c;
  }
  ASSERT_TRUE(to) << "the new board shows where a tap can walk";
  h.TapCell(*to);
  ASSERT_TRUE(h.WaitIdle(600)) << "the walk hands the turn back";
  EXPECT_EQ(h.PlayerPos(), Vec3(*to));
  EXPECT_EQ(h.gm()->Action(), 90);
}

TEST_F(Play, SceneEnteredAtZeroHpShowsGameOver) {
  MapLayout s;
  s.hp = 0;
  Start(s);
  EXPECT_TRUE(h.gm()->GameOverPanel->activeInHierarchy());
}

TEST_F(Play, EndTurnPressedAgainDuringTheEnemiesTurnDoesNothing) {
  MapLayout s;
  s.enemies = {{"Zombie", {3, -4}}};
  Start(s);
  ASSERT_TRUE(h.Click("EndTurnButton"));
  EXPECT_FALSE(h.Click("EndTurnButton")) << "the button is off while the enemies act";
  h.gm()->EndTurnButtonDown();
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.gm()->Food(), 95);
}

TEST_F(Play, FoodShortfallComesOutOfHp) {
  MapLayout s;
  s.food = 3;
  s.hp = 50;
  Start(s);
  EndTurnAndWait();
  EXPECT_EQ(h.gm()->Food(), 0);
  EXPECT_EQ(h.gm()->HP(), 48);
  EXPECT_EQ(h.gm()->Action(), 100);
  EndTurnAndWait();
  EXPECT_EQ(h.gm()->HP(), 43);
}


// A double click is one intent: the second press of it never reaches the map or a widget
// that the first click uncovered, and a button acts once.
struct DoubleClickCase {
  const char* label;
  std::vector<const char*> opening;  // buttons tapped (far apart) before the double click
  const char* button;
  bool arrowUnderfoot;
  bool menuStays = false;  // the button leads back into the menu
};

class DoubleClick : public Play, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClick, SecondPressLeaksNowhere) {
  const DoubleClickCase& c = GetParam();
  MapLayout s;
  s.food = 15;
  if (c.arrowUnderfoot) {
    s.player = Vec2{3, 0};
    s.landmarks = {{"RightArrow", {3, 0}}, {"UpArrow", {0, 5}}};
  }
  Start(s);
  if (c.arrowUnderfoot) {
    // The map to the right is known too: open ground with its arrow back.
    auto right = std::make_shared<MainMapData>();
    right->xInMap = 1;
    auto back = std::make_shared<Landmark>();
    back->name = "LeftArrow";
    back->position = Vec3(-3, 0, 0);
    right->AddLandmark(back);
    SaveData::Instance().UpdataMainMapData(right);
    h.TapCell({3, 0});
    h.Step(20);
    ASSERT_TRUE(h.gm()->NextMapPanel->activeInHierarchy());
  }
  for (const char* b : c.opening) {
    ASSERT_TRUE(h.TapWidget(b)) << b;
    h.Step(30);
  }
  const int foodBefore = h.gm()->Food();
  GameObject* button = h.Find(c.button);
  ASSERT_TRUE(button);
  const Vec2 spot = ui::RectOf(*button).centre;
  h.engine().input.QueueTapAtCanvas(spot);
  h.Step(8);  // about 130 ms later the same spot again, whatever is there now
  h.engine().input.QueueTapAtCanvas(spot);
  h.Step(40);
  ASSERT_TRUE(h.gm());
  const Vec3 rest = h.PlayerPos();
  h.Step(60);
  EXPECT_EQ(h.PlayerPos(), rest) << "no walk started";
  if (c.arrowUnderfoot) {
    EXPECT_EQ(SaveData::Instance().nowPositionInMapIntX, 1) << "one journey";
    EXPECT_EQ(h.gm()->Action(), 50) << "only the journey's cost";
  } else {
    EXPECT_EQ(h.gm()->Action(), 100) << "no step was paid for";
    EXPECT_GE(h.gm()->Food(), foodBefore - 5) << "at most one turn ended";
  }
  EXPECT_EQ(h.gm()->FloatingMenuPanel->activeInHierarchy(), c.menuStays);
  EXPECT_FALSE(h.gm()->BackToMainMenuConfirmPanel->activeInHierarchy()) << "nothing under the button was hit";
  // Later taps are taps again (on the fixture map, where the cells are known to be free).
  if (c.menuStays) return;
  ASSERT_TRUE(h.WaitIdle());
  const Vec3 from = h.PlayerPos();
  const Vec2 to{from.x <= 0 ? from.x + 1 : from.x - 1, from.y};
  h.TapCell(to);
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.PlayerPos(), Vec3(to));
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, DoubleClick,
    ::testing::Values(DoubleClickCase{"Save", {"MenuButton"}, "SaveGameButton", false},
                      DoubleClickCase{"BackToGame", {"MenuButton"}, "BackToGameButton", false},
                      DoubleClickCase{"SettingsBack", {"MenuButton", "SettingButton"}, "SettingBackButton", false, true},
                      DoubleClickCase{"EndTurn", {}, "EndTurnButton", false},
                      DoubleClickCase{"Travel", {}, "NextMapConfirmButton", true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Play, EndTurnDoubleClickedEndsOneTurnAndASlowSecondClickAnother) {
  MapLayout s;
  s.food = 15;
  Start(s);
  ASSERT_TRUE(h.TapWidget("EndTurnButton"));
  h.Step(6);
  ASSERT_TRUE(h.TapWidget("EndTurnButton"));
  h.Step(30);
  EXPECT_EQ(h.gm()->Food(), 10);
  ASSERT_TRUE(h.TapWidget("EndTurnButton"));
  h.Step(30);
  EXPECT_EQ(h.gm()->Food(), 5);
}

TEST_F(Play, PressesOnPanelsAndDuringTheEnemiesTurnNeverWalk) {
  MapLayout s;
  s.enemies = {{"Zombie", {3, -4}}};
  Start(s);
  // On the menu's backdrop, off every button.
  ASSERT_TRUE(h.TapWidget("MenuButton"));
  h.Step(30);
  h.TapCell({-3, 5});
  h.Step(30);
  EXPECT_EQ(h.PlayerPos(), Vec3(0, 0, 0));
  ASSERT_TRUE(h.TapWidget("BackToGameButton"));
  h.Step(30);
  // While the enemy walks.
  ASSERT_TRUE(h.TapWidget("EndTurnButton"));
  h.Step(2);
  ASSERT_FALSE(GameManager::inputValidity);
  h.TapCell({-2, 0});
  ASSERT_TRUE(h.WaitIdle());
  h.Step(30);
  EXPECT_EQ(h.PlayerPos(), Vec3(0, 0, 0));
  EXPECT_EQ(h.gm()->Action(), 100);
}


// ---- what the board shows before a tap ----

std::set<std::pair<int, int>> AsSet(const std::vector<Vec2>& cells) {
  std::set<std::pair<int, int>> out;
  for (Vec2 c : cells) out.insert({static_cast<int>(c.x), static_cast<int>(c.y)});
  return out;
}

// A small building with a door on its right side, so paths bend round walls.
MapLayout BuildingMap() {
  MapLayout s;
  for (int x = -1; x <= 1; ++x)
    for (int y = 1; y <= 3; ++y) s.walls.push_back({static_cast<float>(x), static_cast<float>(y)});
  s.doors = {{2, 2}};
  return s;
}

TEST_F(Play, ReachMarksAreTheCellsAWalkCouldEndOnWithTheActionLeft) {
  struct Case {
    const char* label;
    bool building;
    int action;
    std::vector<Vec2> in, out;  // known answers on the open board, the player at (0, -1)
  };
  const Case cases[] = {
      {"one step short of three", false, 29, {{0, 1}, {1, 0}, {-2, -1}}, {{0, 2}, {3, -1}, {2, 0}}},
      {"exactly three", false, 30, {{0, 2}, {2, 0}, {-3, -1}}, {{0, 3}, {3, 0}}},
      {"too little for one step", false, 9, {}, {{0, 0}, {1, -1}}},
      {"round the building", true, 60, {}, {}},
      {"far round the building", true, 100, {}, {}},
  };
  for (const Case& c : cases) {
    MapLayout s = c.building ? BuildingMap() : MapLayout{};
    s.player = Vec2{0, -1};
    s.action = c.action;
    Start(s);
    auto* hints = BoardHints::Find();
    ASSERT_TRUE(hints);
    const auto marked = AsSet(hints->ReachCells());
    // The game's own search decides: a cell is marked when its path is within the action.
    Player* p = h.player()->GetComponent<Player>();
    const int steps = c.action / MyData::Instance().actionSpend;
    std::set<std::pair<int, int>> expected;
    for (int x = -3; x <= 3; ++x)
      for (int y = -4; y <= 5; ++y) {
        auto path = p->Pathfinding({0, -1}, {static_cast<float>(x), static_cast<float>(y)});
        if (path.size() >= 2 && static_cast<int>(path.size()) - 1 <= steps) expected.insert({x, y});
      }
    EXPECT_EQ(marked, expected) << c.label;
    for (Vec2 v : c.in) EXPECT_TRUE(marked.count({int(v.x), int(v.y)})) << c.label << " " << v.x << "," << v.y;
    for (Vec2 v : c.out) EXPECT_FALSE(marked.count({int(v.x), int(v.y)})) << c.label << " " << v.x << "," << v.y;
  }
}

TEST_F(Play, ReachMarksShowOnlyWhileInputIsOn) {
  Start(MapLayout{});
  auto* hints = BoardHints::Find();
  EXPECT_FALSE(hints->ReachCells().empty());
  ASSERT_TRUE(h.Click("MenuButton"));
  h.Step();
  EXPECT_TRUE(hints->ReachCells().empty()) << "menu open";
  ASSERT_TRUE(h.Click("BackToGameButton"));
  h.Step();
  EXPECT_FALSE(hints->ReachCells().empty());
  h.TapCell({0, 3});
  EXPECT_TRUE(hints->ReachCells().empty()) << "walking";
  ASSERT_TRUE(h.StepUntil([&] { return GameManager::inputValidity; }, 600));
  // Back on in the very frame the walk hands input back, counted from the new cell.
  EXPECT_FALSE(hints->ReachCells().empty());
  EXPECT_EQ(h.gm()->Action(), 70);
  EXPECT_TRUE(AsSet(hints->ReachCells()).count({0, -4})) << "seven steps from (0, 3)";
  EXPECT_FALSE(AsSet(hints->ReachCells()).count({3, -4})) << "ten steps away";
}

// The threat drawn for an enemy is what it does: a player standing on a marked cell is struck
// when the turn ends, one standing elsewhere is not. Walls and a door bend the enemy's way.
TEST_F(Play, ThreatCellsAreWhereTheEnemyStrikesNextTurn) {
  struct Case {
    Vec2 player;
    int known;  // 1 struck, 0 safe, -1 left to the walls' rules
  };
  const Case cases[] = {
      {{3, -1}, 1},  {{3, -2}, 0}, {{3, 1}, 1},  {{2, 1}, 1},   {{0, 2}, -1},
      {{-2, 2}, 0},  {{1, 2}, -1}, {{2, 3}, 1},  {{1, 4}, -1},  {{-3, -4}, 0},
  };
  for (const Case& c : cases) {
    MapLayout s = BuildingMap();
    s.player = c.player;
    s.enemies = {{"Zombie", {3, 2}}};
    Start(s);
    GameObject* zombie = EnemyAt({3, 2});
    ASSERT_TRUE(zombie);
    auto* hints = BoardHints::Find();
    // One enemy: the outline goes round exactly its threat and itself.
    auto own = AsSet(hints->ThreatCellsOf(zombie));
    own.insert({3, 2});
    ASSERT_EQ(AsSet(hints->DangerCells()), own);
    const bool marked = AsSet(hints->ThreatCellsOf(zombie)).count({int(c.player.x), int(c.player.y)}) > 0;
    EXPECT_FALSE(AsSet(hints->ThreatCellsOf(zombie)).count({3, 2})) << "not its own cell";
    EndTurnAndWait();
    const bool struck = h.gm()->HP() < 100;
    EXPECT_EQ(marked, struck) << "player at " << c.player.x << "," << c.player.y;
    if (c.known >= 0) {
      EXPECT_EQ(struck, c.known == 1) << "player at " << c.player.x << "," << c.player.y;
    }
  }
}

// A press shows one enemy's own reach over the outline and hides nothing: the outline stays
// round every enemy's threat, pressed or not.
TEST_F(Play, TappingAnEnemyOutOfReachPressesItAndOneInReachIsStruck) {
  MapLayout s;
  s.enemies = {{"Zombie", {3, 3}}, {"Wolf", {0, 1}}};
  Start(s);
  GameObject* far = EnemyAt({3, 3});
  GameObject* near = EnemyAt({0, 1});
  auto* hints = BoardHints::Find();
  auto ownReachDrawn = [&] {
    GameObject* layer = h.Find("ThreatMarksZombie");
    return layer ? layer->GetComponent<Tilemap>()->cells().size() : 0;
  };
  const auto outline = AsSet(hints->DangerCells());
  ASSERT_FALSE(hints->ThreatCellsOf(far).empty());
  EXPECT_FALSE(hints->ThreatShown(far));
  EXPECT_EQ(ownReachDrawn(), 0u) << "nothing pressed: only the outline";
  h.TapCell({3, 3});
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_TRUE(hints->ThreatShown(far));
  EXPECT_EQ(ownReachDrawn(), hints->ThreatCellsOf(far).size());
  EXPECT_EQ(AsSet(hints->DangerCells()), outline) << "a press hides no danger";
  EXPECT_EQ(h.gm()->Action(), 100) << "looking costs nothing";
  h.Step(30);
  h.TapCell({3, 3});
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_FALSE(hints->ThreatShown(far));
  EXPECT_EQ(ownReachDrawn(), 0u);
  EXPECT_FALSE(hints->ThreatCellsOf(far).empty());
  h.Step(30);
  h.TapCell({0, 1});
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.gm()->Action(), 90) << "the neighbour is struck";
  EXPECT_FALSE(hints->ThreatShown(near)) << "a blow is not a press";
  EXPECT_LT(RoleNamed("Wolf")->hp, 100);
}

TEST_F(Play, ArrowsAreDimmedByWhatTheWalkThereLeavesFromTheFrameItChanges) {
  // Three steps of 10 to the arrow, then 50 to travel.
  for (int action : {79, 80, 90}) {
    MapLayout s;
    s.action = action;
    s.landmarks = {{"RightArrow", {3, 0}}, {"UpArrow", {0, 5}}};
    Start(s);
    auto shade = [&] { return h.Find("RightArrow")->GetComponent<SpriteRenderer>()->color.r; };
    if (action < 80) {
      EXPECT_LT(shade(), 1.0f) << action;
    } else {
      EXPECT_FLOAT_EQ(shade(), 1.0f) << action;
    }
    if (action == 79) {
      // A step towards it pays as much as it saves: the arrow stays dimmed every frame of
      // the walk, the half step before the step is paid included.
      h.TapCell({1, 0});
      for (int frame = 0; frame < 600 && (frame == 0 || !GameManager::inputValidity); ++frame) {
        h.Step();
        ASSERT_LT(shade(), 1.0f) << "frame " << frame << ", action " << h.gm()->Action();
      }
      EXPECT_EQ(h.gm()->Action(), 69);
      continue;
    }
    if (action != 90) continue;
    // Walking towards it costs what it saves on the way; walking away dims it in the frame
    // the step is paid.
    h.TapCell({2, 0});
    ASSERT_TRUE(h.StepUntil([&] { return h.gm()->Action() < 90; }, 600));
    EXPECT_FLOAT_EQ(shade(), 1.0f) << "80, two steps and the travel";
    ASSERT_TRUE(h.WaitIdle());
    EXPECT_FLOAT_EQ(shade(), 1.0f) << "70, one step and the travel";
    h.TapCell({1, 0});
    ASSERT_TRUE(h.StepUntil([&] { return h.gm()->Action() < 70; }, 600));
    EXPECT_LT(shade(), 1.0f) << "two steps away, 60 does not";
  }
}

// What the arrow shows before the tap is what the travel panel answers once the walk there
// has ended: bright when it offers the journey, dimmed when it says 行动力不足 or the walk
// never gets there.
TEST_F(Play, ArrowDimmingBeforeTheTapIsTheTravelPanelsAnswer) {
  struct Case {
    const char* what;
    Vec2 arrow;
    int action;
    std::vector<Vec2> walls;
    bool dimmed;
  };
  const std::vector<Vec2> wall = {{1, 0}};  // the way round is 4 steps, not 2
  const Case cases[] = {
      {"three cells away with 50: the walk leaves 20", {3, 0}, 50, {}, true},
      {"three cells away with 79", {3, 0}, 79, {}, true},
      {"three cells away with 80", {3, 0}, 80, {}, false},
      {"three cells away with 20: the walk stops short", {3, 0}, 20, {}, true},
      {"underfoot with 50", {0, 0}, 50, {}, false},
      {"underfoot with 49", {0, 0}, 49, {}, true},
      {"round a wall with 80", {2, 0}, 80, wall, true},
      {"round a wall with 90", {2, 0}, 90, wall, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapLayout s;
    s.action = c.action;
    s.walls = c.walls;
    s.landmarks = {{"RightArrow", c.arrow}};
    Start(s);
    const bool dimmed = h.Find("RightArrow")->GetComponent<SpriteRenderer>()->color.r < 1.0f;
    EXPECT_EQ(dimmed, c.dimmed);
    h.TapCell(c.arrow);
    const bool arrived = h.StepUntil([&] { return h.gm()->NextMapPanel->activeInHierarchy(); }, 900);
    if (!arrived) {
      ASSERT_TRUE(h.WaitIdle()) << "the walk ended elsewhere";
    }
    const bool offered = arrived && h.gm()->nextMapConfirmButton->activeSelf();
    if (arrived) {
      EXPECT_EQ(h.gm()->nextMapText->text,
                offered ? "前往下一个地图消耗50点行动力，是否前往？" : "前往下一个地图消耗50点行动力，行动力不足");
    }
    EXPECT_EQ(dimmed, !offered) << "action left: " << h.gm()->Action();
  }
}

// ---- the enemies' turn at the player's pace ----

// What one enemies' turn did, seen frame by frame: every blow (who struck, HP after it) and
// every cell an enemy stood on, in order; then the save written after it.
struct TurnPlayed {
  std::vector<std::string> events;
  std::string save;
  int64_t frames = 0;
  float scaleWhenOver = 0;
  bool tapMarked = false;  // the hurrying tap's cell marked in its frame
};

// Plays one enemies' turn of `s` in an engine of its own; `hurry` taps the board in the
// turn's first frames. `scaleAtDeath` gets the time scale of the frame HP reached 0.
TurnPlayed PlayOneEnemyTurn(const MapLayout& s, bool hurry, float* scaleAtDeath = nullptr) {
  TurnPlayed out;
  GameHarness h{7};
  EXPECT_TRUE(test::PlayOn(h, s));
  std::vector<GameObject*> enemies;
  h.engine().scenes.ForEachObject([&](GameObject& o) {
    if (o.tag == "Enemy") enemies.push_back(&o);
  });
  std::vector<Vec3> stood(enemies.size());
  for (size_t i = 0; i < enemies.size(); ++i) stood[i] = enemies[i]->transform.position();
  int hp = h.gm()->HP();
  const int64_t start = Time::frameCount();
  EXPECT_TRUE(h.Click("EndTurnButton"));
  // A turn that may kill asks first; this one is played.
  if (h.engine().scenes.Find("EndTurnQuestionPanel")) {
    EXPECT_TRUE(h.Click("EndTurnYesButton"));
  }
  if (hurry) {
    h.TapCell({-3, 5});
    GameObject* mark = h.Find("Sprites/TapMarker");
    out.tapMarked = mark && mark->activeInHierarchy() && mark->transform.position() == Vec3(-3, 5, 0);
  }
  const bool over = h.StepUntil([&] {
    for (size_t i = 0; i < enemies.size(); ++i) {
      const Vec3 p = enemies[i]->transform.position();
      if (p != stood[i] && p == MyUtil::GetIntPosition(p)) {
        stood[i] = p;
        out.events.push_back("enemy " + std::to_string(i) + " on " + std::to_string(int(p.x)) + "," +
                             std::to_string(int(p.y)));
      }
    }
    if (h.gm()->HP() != hp) {
      hp = h.gm()->HP();
      out.events.push_back("blow by " + std::to_string(h.gm()->SelectedEnemyIndex()) + " to " + std::to_string(hp));
      if (hp == 0 && scaleAtDeath) *scaleAtDeath = Time::timeScale();
    }
    return GameManager::inputValidity && h.gm()->MyTurn();
  });
  EXPECT_TRUE(over);
  out.frames = Time::frameCount() - start;
  out.scaleWhenOver = Time::timeScale();
  EXPECT_TRUE(MyUtil::SaveSaveData());
  out.save = h.ReadData(MyData::Instance().SAVE_DATA_FILE_NAME);
  return out;
}

struct HurryCase {
  const char* label;
  MapLayout map;
  bool lethal;
};

MapLayout HurryMap(int hp, std::vector<Placed> enemies) {
  MapLayout s;
  s.hp = hp;
  s.enemies = std::move(enemies);
  return s;
}

void PrintTo(const HurryCase& c, std::ostream* os) { *os << c.label; }

class HurriedTurn : public ::testing::TestWithParam<HurryCase> {};

// The hurried turn is the same turn: same cells, same blows in the same order, the same save
// to the byte, in about a quarter of the frames.
TEST_P(HurriedTurn, PlaysTheSameTurnInAQuarterOfTheFrames) {
  const HurryCase& c = GetParam();
  const TurnPlayed slow = PlayOneEnemyTurn(c.map, false);
  float scaleAtDeath = -1;
  const TurnPlayed fast = PlayOneEnemyTurn(c.map, true, &scaleAtDeath);
  ASSERT_FALSE(slow.events.empty());
  EXPECT_EQ(fast.events, slow.events);
  EXPECT_EQ(fast.save, slow.save);
  ASSERT_FALSE(slow.save.empty());
  EXPECT_EQ(slow.scaleWhenOver, 1);
  EXPECT_EQ(fast.scaleWhenOver, 1) << "the player's turn is at the normal pace";
  EXPECT_TRUE(fast.tapMarked) << "the tap that hurries is answered where it was made";
  if (c.lethal) {
    EXPECT_EQ(scaleAtDeath, 1) << "the end of the game ends the hurry";
    EXPECT_LT(fast.frames, slow.frames);
  } else {
    // A cell or a wait rounds up to whole frames, and a hand-over takes one at any pace.
    EXPECT_NEAR(static_cast<double>(fast.frames), slow.frames / 4.0, slow.frames * 0.05 + 4)
        << slow.frames << " frames at 1x";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, HurriedTurn,
    ::testing::Values(
        HurryCase{"OneEnemyWalksAndStrikes", HurryMap(100, {{"Zombie", {-1, -1}}}), false},
        // Two step once and strike twice, two walk two cells and strike once; two more wait
        // behind a full ring or walk their whole action.
        HurryCase{"SeveralWalkAndStrike",
                  HurryMap(100, {{"Zombie", {-1, -1}},
                                 {"Wolf", {1, 1}},
                                 {"Zombie", {2, -1}},
                                 {"Wolf", {0, 3}},
                                 {"Zombie", {-3, 2}},
                                 {"Wolf", {3, -4}}}),
                  false},
        // The second blow kills; the others still act, at the normal pace.
        HurryCase{"OneKillsThePlayer", HurryMap(20, {{"Zombie", {-2, 0}}, {"Wolf", {2, 1}}, {"Zombie", {0, -3}}}),
                  true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Play, ATapOnTheBoardHurriesTheEnemiesTurnAndNeverWalks) {
  MapLayout s;
  s.enemies = {{"Zombie", {3, -4}}, {"Zombie", {-3, 5}}};
  Start(s);
  ASSERT_TRUE(h.TapWidget("EndTurnButton"));
  h.Step(20);  // past a double click's second press, which nothing gets
  ASSERT_TRUE(h.gm()->EnemyTurn());
  // The greyed buttons are still buttons: a press on one is theirs, not the board's.
  ASSERT_TRUE(h.TapWidget("MenuButton"));
  h.Step(2);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(h.gm()->FloatingMenuPanel->activeSelf());
  h.TapCell({-2, 0});
  h.Step();
  EXPECT_EQ(Time::timeScale(), GameManager::kHurriedTimeScale);
  // More taps change nothing more.
  h.TapCell({-2, 0});
  h.Step();
  EXPECT_EQ(Time::timeScale(), GameManager::kHurriedTimeScale);
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(Time::timeScale(), 1);
  h.Step(30);
  EXPECT_EQ(h.PlayerPos(), Vec3(0, 0, 0)) << "the tap that hurried is not also a walk";
  EXPECT_EQ(h.gm()->Action(), 100);
  // The next turn starts at the normal pace again.
  ASSERT_TRUE(h.Click("EndTurnButton"));
  h.Step(3);
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(Play, SpaceOrEnterHurriesButNotTheSpaceThatEndedTheTurn) {
  MapLayout s;
  s.enemies = {{"Zombie", {3, -4}}, {"Zombie", {-3, 5}}};
  Start(s);
  for (Key k : {Key::Space, Key::Enter}) {
    h.engine().input.QueueKey(Key::Space);  // the end-turn button's own key
    h.Step();
    ASSERT_TRUE(h.gm()->EnemyTurn());
    h.Step(2);
    EXPECT_EQ(Time::timeScale(), 1);
    h.engine().input.QueueKey(k);
    h.Step();
    EXPECT_EQ(Time::timeScale(), GameManager::kHurriedTimeScale) << static_cast<int>(k);
    ASSERT_TRUE(h.WaitIdle());
    EXPECT_EQ(Time::timeScale(), 1);
  }
  EXPECT_EQ(h.gm()->Food(), 90) << "two turns ended, by two presses of Space";
}

// Whatever stops or leaves play during a hurried turn ends the hurry: nothing afterwards
// runs at the quick pace.
struct HurryEndCase {
  const char* label;
  std::function<void(GameHarness&)> end;
};

void PrintTo(const HurryEndCase& c, std::ostream* os) { *os << c.label; }

class HurryEnds : public Play, public ::testing::WithParamInterface<HurryEndCase> {};

TEST_P(HurryEnds, NothingAfterItRunsQuick) {
  MapLayout s;
  s.enemies = {{"Zombie", {3, -4}}, {"Zombie", {-3, 5}}};
  Start(s);
  ASSERT_TRUE(MyUtil::SaveSaveData());
  ASSERT_TRUE(h.Click("EndTurnButton"));
  h.TapCell({-2, 0});
  h.Step();
  ASSERT_EQ(Time::timeScale(), GameManager::kHurriedTimeScale);
  GetParam().end(h);
  h.Step(2);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(h.gm() && h.gm()->Hurried());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HurryEnds,
    ::testing::Values(
        HurryEndCase{"APanelOpens", [](GameHarness& h) { h.gm()->OpenFloatingMenuPanel(); }},
        HurryEndCase{"PlayHaltsAndGoesOn",
                     [](GameHarness& h) {
                       h.gm()->SetGameStop(true);
                       EXPECT_EQ(Time::timeScale(), 0);
                       h.gm()->SetGameStop(false);
                     }},
        HurryEndCase{"TheGameIsLost", [](GameHarness& h) { h.gm()->SetHP(0); }},
        HurryEndCase{"TheGameIsWon", [](GameHarness& h) { h.gm()->Winning(); }},
        // Straight to the load, so that no panel or game over has ended the hurry first.
        HurryEndCase{"TheSaveIsLoaded", [](GameHarness& h) { h.gm()->GameOverLoadGame(); }},
        HurryEndCase{"TheSceneChanges", [](GameHarness&) { SceneManager::LoadScene("MainMenu"); }}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace fc
