// The board's marks against what the game then does: the danger outline, the reach, the
// player's danger badge, the end-of-turn warning and the turn's summary, played on the real
// game scene from hand-made maps.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "actors/board_hints.h"
#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/tilemap/tilemap.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "support/small_world.h"

namespace fc {
namespace {

using test::GameHarness;
using test::MapLayout;
using test::Placed;

// A building of three by three with a door on its right side at (2, 2).
const std::vector<Vec2> kBuilding = {{-1, 1}, {0, 1}, {1, 1}, {-1, 2}, {0, 2}, {1, 2}, {-1, 3}, {0, 3}, {1, 3}};

std::set<std::pair<int, int>> AsSet(const std::vector<Vec2>& cells) {
  std::set<std::pair<int, int>> out;
  for (Vec2 c : cells) out.insert({static_cast<int>(c.x), static_cast<int>(c.y)});
  return out;
}

// One fixture of a table: the player, the enemies in the order they act, and whether the
// building stands.
struct Case {
  const char* label;
  Vec2 player;
  std::vector<Placed> enemies;
  bool building = false;
  MapLayout Layout() const {
    MapLayout b;
    b.player = player;
    b.enemies = enemies;
    if (building) b.walls = kBuilding, b.doors = {{2, 2}};
    return b;
  }
};

class BoardMarks : public ::testing::Test {
 protected:
  // The player first among the roles, then the enemies in the order they act.
  void Start(const MapLayout& b) {
    ASSERT_TRUE(test::PlayOn(h, b));
    hints = BoardHints::Find();
    ASSERT_TRUE(hints);
  }
  std::vector<GameObject*> Enemies() {
    std::vector<GameObject*> out;
    h.engine().scenes.ForEachObject([&](GameObject& o) {
      if (o.tag == "Enemy" && !o.destroyPending()) out.push_back(&o);
    });
    return out;
  }
  bool Shown(const std::string& name) {
    GameObject* o = h.Find(name);
    return o && o->activeInHierarchy();
  }
  bool QuestionShown() { return Shown("EndTurnQuestionPanel"); }
  bool EndTurnRed() {
    auto* img = h.Find("EndTurnButton")->GetComponent<Image>();
    return img->color.g < 0.6f && img->color.r > 0.9f;
  }
  // Plays the enemies' turn to its end; the HP each blow left, with the index of the enemy
  // that struck it.
  struct Played {
    std::vector<int> hpAfterBlows;
    std::set<int> strikers;
  };
  Played PlayEnemiesTurn() {
    Played out;
    int hp = h.gm()->HP();
    EXPECT_TRUE(h.StepUntil([&] {
      if (h.gm()->HP() != hp) {
        hp = h.gm()->HP();
        out.hpAfterBlows.push_back(hp);
        out.strikers.insert(h.gm()->SelectedEnemyIndex());
      }
      return (GameManager::inputValidity && h.gm()->MyTurn()) || h.gm()->HP() == 0;
    }));
    h.Step();
    return out;
  }
  size_t ActiveBars() {
    size_t n = 0;
    h.engine().scenes.ForEachObject([&](GameObject& o) {
      if (o.name == "DangerOutline" && o.activeInHierarchy()) ++n;
    });
    return n;
  }
  GameHarness h{7};
  BoardHints* hints = nullptr;
};

// The outline goes round the union of every enemy's threat: a cell is in it when any enemy
// could strike it (or stands on it), and a side is drawn exactly where the next cell is out.
TEST_F(BoardMarks, TheDangerOutlineGoesRoundTheUnionOfEveryEnemysThreat) {
  const Case cases[] = {
      {"three apart", {0, -3}, {{"Zombie", {-2, 3}}, {"Wolf", {2, -1}}, {"Zombie", {3, 5}}}},
      {"three that overlap", {-3, -4}, {{"Wolf", {0, 0}}, {"Zombie", {1, 0}}, {"Wolf", {0, 1}}}},
      {"round a building", {3, -4}, {{"Zombie", {0, 2}}, {"Wolf", {3, 2}}, {"Zombie", {-3, 4}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Start(c.Layout());
    std::set<std::pair<int, int>> uni;
    for (GameObject* e : Enemies()) {
      const auto own = AsSet(hints->ThreatCellsOf(e));
      EXPECT_FALSE(own.empty());
      uni.insert(own.begin(), own.end());
      const Vec3 at = e->transform.position();
      uni.insert({static_cast<int>(at.x), static_cast<int>(at.y)});
    }
    EXPECT_EQ(AsSet(hints->DangerCells()), uni);
    size_t sides = 0;
    for (auto [x, y] : uni)
      for (auto [dx, dy] : {std::pair{0, 1}, {-1, 0}, {1, 0}, {0, -1}}) sides += !uni.count({x + dx, y + dy});
    EXPECT_EQ(hints->DangerEdgeCount(), sides);
    EXPECT_EQ(ActiveBars(), 2 * sides) << "a dark and a light bar per side";
    // Per enemy colours are gone: no enemy's own reach is drawn until it is pressed.
    for (const char* layer : {"ThreatMarksZombie", "ThreatMarksWolf"})
      if (GameObject* o = h.Find(layer)) {
        EXPECT_TRUE(o->GetComponent<Tilemap>()->cells().empty()) << layer;
      }
  }
  // In the enemies' turn the board says nothing of the next one.
  ASSERT_TRUE(h.Click("EndTurnButton"));
  h.Step();
  EXPECT_TRUE(hints->DangerCells().empty());
  EXPECT_EQ(ActiveBars(), 0u);
}

// Reach marks say something only while a cell the player could walk to is out of reach.
TEST_F(BoardMarks, ReachIsDrawnOnlyWhileSomeCellLiesOutOfReach) {
  struct Case {
    const char* label;
    Vec2 player;
    int action;
    bool drawn;
  };
  const Case cases[] = {
      {"full action in the middle: every cell within ten steps", {0, 0}, 100, false},
      {"full action in a corner: the far corner is fifteen away", {-3, -4}, 100, true},
      {"a few steps", {0, 0}, 30, true},
      {"exactly the farthest cell", {0, 1}, 80, false},
      {"one step short of it", {0, 1}, 79, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MapLayout b;
    b.player = c.player;
    b.action = c.action;
    Start(b);
    EXPECT_FALSE(hints->ReachCells().empty()) << "the reach is known either way";
    EXPECT_EQ(hints->ReachDrawn(), c.drawn);
    const size_t tiles = h.Find("ReachMarks")->GetComponent<Tilemap>()->cells().size();
    EXPECT_EQ(tiles, c.drawn ? hints->ReachCells().size() : 0u);
  }
}

// The badge and the worst case say what the enemies' turn then takes, blow for blow: the
// number of enemies that strike and the HP they take, with walls and other enemies in the
// way and the order they act in.
TEST_F(BoardMarks, TheBadgeSaysWhatTheEnemiesThenTake) {
  struct Expect {
    Case where;
    int strikers, damage;  // worked out by hand: 10 a blow, 3 points an enemy; -1 left to the walls
  };
  const Expect cases[] = {
      {{"none", {0, 0}, {}}, 0, 0},
      {{"one next to the player", {0, 0}, {{"Wolf", {1, 0}}}}, 1, 30},
      {{"one two steps away", {0, 0}, {{"Zombie", {0, 2}}}}, 1, 20},
      {{"one three steps away", {0, 0}, {{"Zombie", {-3, 0}}}}, 1, 10},
      {{"one too far", {0, 0}, {{"Zombie", {3, 3}}}}, 0, 0},
      {{"three around", {0, 0}, {{"Wolf", {1, 0}}, {"Zombie", {-2, 0}}, {"Zombie", {0, 3}}}}, 3, 60},
      {{"one behind another", {0, -4}, {{"Zombie", {0, -3}}, {"Wolf", {0, -2}}}}, 1, 30},
      {{"the one behind acts first", {0, -4}, {{"Wolf", {0, -2}}, {"Zombie", {0, -3}}}}, 1, 30},
      {{"a corner, both its sides taken", {-3, -4}, {{"Wolf", {-1, -4}}, {"Zombie", {-3, -2}}}}, 2, 40},
      {{"behind walls", {0, 4}, {{"Zombie", {0, 0}}}, true}, 0, 0},
      {{"through the door", {3, 3}, {{"Wolf", {1, 2}}, {"Zombie", {0, 2}}}, true}, -1, -1},
      {{"out of the door, then the next", {3, 1}, {{"Wolf", {2, 2}}, {"Zombie", {1, 2}}}, true}, -1, -1},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.where.label);
    Start(c.where.Layout());
    const int strikers = static_cast<int>(hints->NextTurnStrikes().size()), damage = hints->NextTurnDamage();
    if (c.strikers >= 0) {
      EXPECT_EQ(strikers, c.strikers);
      EXPECT_EQ(damage, c.damage);
    }
    EXPECT_EQ(h.gm()->NextTurnDamage(), damage) << "the game weighs the same";
    EXPECT_EQ(Shown("DangerBadge"), strikers > 0);
    if (strikers > 0) {
      EXPECT_EQ(h.Find("DangerBadge")->GetComponent<Text>()->text, BoardHints::BadgeText(strikers, damage));
    }
    ASSERT_TRUE(h.Click("EndTurnButton"));
    const Played p = PlayEnemiesTurn();
    EXPECT_EQ(100 - h.gm()->HP(), damage) << "what the enemies really took";
    EXPECT_EQ(static_cast<int>(p.strikers.size()), strikers);
  }
}

// 回合结束 turns red, and its first tap asks, exactly when the coming end of turn can take the
// last HP: hunger first, then the most the enemies take. One HP more and it is quiet.
TEST_F(BoardMarks, TheEndTurnWarningStandsExactlyWhenTheWorstCaseIsLethal) {
  struct Case {
    const char* label;
    int hp, food;
    std::vector<Placed> enemies;
    bool lethal;
  };
  const Case cases[] = {
      {"hunger takes the last five", 5, 0, {}, true},
      {"hunger leaves one", 6, 0, {}, false},
      {"the food left pays the turn", 1, 5, {}, false},
      {"one enemy's three blows", 30, 100, {{"Wolf", {1, 0}}}, true},
      {"one enemy, one HP short", 31, 100, {{"Wolf", {1, 0}}}, false},
      {"hunger and one enemy", 33, 2, {{"Wolf", {1, 0}}}, true},
      {"hunger and one enemy, one HP short", 34, 2, {{"Wolf", {1, 0}}}, false},
      {"several enemies", 50, 100, {{"Wolf", {1, 0}}, {"Zombie", {0, 2}}}, true},
      {"several enemies, one HP short", 51, 100, {{"Wolf", {1, 0}}, {"Zombie", {0, 2}}}, false},
      {"an enemy too far to matter", 10, 100, {{"Zombie", {3, 4}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MapLayout b;
    b.hp = c.hp;
    b.food = c.food;
    b.enemies = c.enemies;
    Start(b);
    EXPECT_EQ(h.gm()->EndTurnMayKill(), c.lethal);
    EXPECT_EQ(EndTurnRed(), c.lethal);
    ASSERT_TRUE(h.Click("EndTurnButton"));
    EXPECT_EQ(QuestionShown(), c.lethal);
    if (c.lethal) {
      EXPECT_TRUE(h.gm()->MyTurn()) << "asked, not ended";
      EXPECT_EQ(h.gm()->Food(), c.food);
      EXPECT_FALSE(GameManager::inputValidity) << "the board waits for the answer";
      ASSERT_TRUE(h.Click("EndTurnYesButton"));
      EXPECT_FALSE(QuestionShown());
    }
    PlayEnemiesTurn();
    EXPECT_EQ(h.gm()->HP() == 0, c.lethal) << "the warning is what the turn does";
    EXPECT_EQ(Shown("GameOverPanel"), c.lethal);
  }
}

TEST_F(BoardMarks, NoToTheWarningGoesBackAndSpendsNothing) {
  MapLayout b;
  b.hp = 20;
  b.enemies = {{"Wolf", {1, 0}}};
  Start(b);
  ASSERT_TRUE(h.Click("EndTurnButton"));
  ASSERT_TRUE(QuestionShown());
  ASSERT_TRUE(h.Click("EndTurnNoButton"));
  h.Step(60);
  EXPECT_FALSE(QuestionShown());
  EXPECT_TRUE(h.gm()->MyTurn());
  EXPECT_TRUE(GameManager::inputValidity);
  EXPECT_EQ(h.gm()->HP(), 20);
  EXPECT_EQ(h.gm()->Food(), 100);
  EXPECT_EQ(h.gm()->Action(), 100);
  EXPECT_TRUE(EndTurnRed()) << "still lethal";
  // Out of the wolf's reach the warning goes; a tap ends the turn at once.
  h.TapCell({-3, 0});
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_FALSE(EndTurnRed());
  ASSERT_TRUE(h.Click("EndTurnButton"));
  EXPECT_FALSE(QuestionShown());
  PlayEnemiesTurn();
  EXPECT_GT(h.gm()->HP(), 0);
}

// The line that opens the player's turn says what the last one did, and who took the HP.
TEST_F(BoardMarks, TheTurnSummarySaysWhatTheTurnDid) {
  struct Case {
    const char* label;
    int hp, food, action;
    std::vector<Placed> enemies;
    const char* summary;
  };
  const Case cases[] = {
      {"a wolf's blows", 100, 100, 50, {{"Wolf", {1, 0}}}, "饱食度 -5 · 行动力 +50 · 血量 -30（野狼）"},
      {"hunger", 100, 0, 50, {}, "行动力 +50 · 血量 -5（饥饿）"},
      {"hunger and two kinds", 100, 3, 100, {{"Zombie", {0, 2}}, {"Wolf", {1, 0}}},
       "饱食度 -3 · 血量 -52（饥饿、僵尸、野狼）"},
      {"a quiet turn", 100, 100, 100, {}, "饱食度 -5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MapLayout b;
    b.hp = c.hp;
    b.food = c.food;
    b.action = c.action;
    b.enemies = c.enemies;
    Start(b);
    EXPECT_FALSE(Shown("TipText")) << "nothing after a load or a new map";
    EXPECT_EQ(h.gm()->TurnSummary(), "");
    ASSERT_TRUE(h.Click("EndTurnButton"));
    PlayEnemiesTurn();
    EXPECT_EQ(h.gm()->TurnSummary(), c.summary);
    EXPECT_TRUE(Shown("TipText"));
    EXPECT_EQ(h.Find("TipText")->GetComponent<Text>()->text, c.summary);
    h.Step(110);
    EXPECT_FALSE(Shown("TipText")) << "it fades like the tip";
  }
}

}  // namespace
}  // namespace fc
