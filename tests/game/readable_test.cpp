// What the board tells the player after a tap: each enemy's HP and blow, the numbers that float
// over whoever a blow or a pick-up changed, the kill, and the same with less motion, where the
// decoration stands at its end state and every wait of the rules keeps its time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "actors/enemy.h"
#include "actors/player.h"
#include "game/current_map.h"
#include "game/floating_text.h"
#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/motion.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "support/record_builders.h"
#include "world/item.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/role.h"
#include "world/save_data.h"

namespace fc {
namespace {

using test::GameHarness;

struct EnemyAt {
  const char* name;
  Vec2 cell;
  int hp;
};
struct ItemAt {
  const char* name;
  Vec2 cell;
};

// The player at (0, 0) with these stats, these enemies and these pick-ups on the map.
std::shared_ptr<SaveData> World(std::vector<EnemyAt> enemies, std::vector<ItemAt> items = {}, int hp = 100,
                                int food = 100, int action = 100) {
  auto save = test::SaveWithRoles({{"Player", "Player", {0, 0}}});
  save->playerHp = hp;
  save->playerFood = food;
  save->playerAction = action;
  auto& map = save->mainMapDatas.front();
  for (const EnemyAt& e : enemies) map->AddRole(test::RoleRec(e.name, "Enemy", Vec3(e.cell), 0, e.hp));
  for (const ItemAt& i : items) map->AddItem(test::Rec<Item>(i.name, Vec3(i.cell)));
  return save;
}

GameObject* EnemyOn(GameHarness& h, Vec2 cell) {
  GameObject* found = nullptr;
  h.engine().scenes.ForEachObject([&](GameObject& o) {
    if (o.tag == "Enemy" && !o.destroyPending() && o.transform.position() == Vec3(cell)) found = &o;
  });
  return found;
}

std::shared_ptr<Role> RecordOf(GameObject* enemy) {
  for (const auto& r : CurrentMapRecord()->roles)
    if (r->go.Get() == enemy) return r;
  return nullptr;
}

// The texts floating now over one cell (within half a cell sideways, above its centre).
std::vector<std::string> FloatsOver(Vec2 cell) {
  std::vector<std::string> out;
  if (FloatingText* ft = FloatingText::Find())
    for (const auto& f : ft->Floating())
      if (std::abs(f.position.x - cell.x) < 0.5f && f.position.y > cell.y && f.position.y < cell.y + 1.5f)
        out.push_back(f.text);
  return out;
}

void WaitCooldown(GameHarness& h) {
  h.StepUntil([&] { return h.player()->GetComponent<Player>()->attackCd == 0; }, 60);
}

class Readable : public ::testing::Test {
 protected:
  void Start(std::shared_ptr<SaveData> save) {
    SaveData::SetInstance(std::move(save));
    h.Load("Main");
    ASSERT_TRUE(h.WaitIdle(10));
  }
  GameHarness h{7};
};

struct KillCase {
  const char* name;
  int hp;
  std::vector<int> after;  // the record's HP after each blow; the last one kills
};

TEST_F(Readable, TheBarShowsTheRecordsHpInTheFrameEachBlowLandsUntilTheKill) {
  const KillCase cases[] = {
      {"Zombie", 100, {66, 32, -2}},
      {"Wolf", 60, {26, -8}},
      {"Zombie", 30, {-4}},  // a wounded one, as a restored map brings it back
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.hp));
    GameHarness g(7);
    SaveData::SetInstance(World({{c.name, {1, 0}, c.hp}}));
    g.Load("Main");
    ASSERT_TRUE(g.WaitIdle(10));
    GameObject* e = EnemyOn(g, {1, 0});
    auto* enemy = test::ComponentOf<Enemy>(e);
    ASSERT_NE(enemy, nullptr);
    const int full = RecordOf(e)->RoleData->maxHp;
    EXPECT_FLOAT_EQ(enemy->ShownHpShare(), static_cast<float>(c.hp) / full) << "before any blow";
    EXPECT_EQ(enemy->ShownBlow(), "攻" + std::to_string(MyData::Instance().enemyAttack));
    for (size_t i = 0; i < c.after.size(); ++i) {
      WaitCooldown(g);
      g.TapCell({1, 0});
      ASSERT_EQ(RecordOf(e)->hp, c.after[i]);
      EXPECT_FLOAT_EQ(enemy->ShownHpShare(), std::max(0, c.after[i]) / static_cast<float>(full))
          << "after blow " << i + 1;
      const bool kill = i + 1 == c.after.size();
      EXPECT_EQ(enemy->Dying(), kill) << "after blow " << i + 1;
      EXPECT_EQ(enemy->ShownBlow().empty(), kill) << "the blow mark goes with the kill, not before";
    }
  }
}

TEST_F(Readable, AKillFadesWithinTheWaitAndTheRemovalComesWhenItDidWithoutIt) {
  // Frames from the lethal tap until the object is gone, and how the body looked meanwhile.
  struct Seen {
    int frames = 0;
    float faintest = 1, first = 1;
  };
  auto kill = [](bool less) {
    GameHarness g(7);
    SaveData::SetInstance(World({{"Zombie", {1, 0}, 30}}));
    g.Load("Main");
    EXPECT_TRUE(g.WaitIdle(10));
    motion::SetChosen(less);
    GameObject* e = EnemyOn(g, {1, 0});
    ObjectRef ref(e);
    auto* body = e->GetComponent<SpriteRenderer>();
    Seen s;
    g.TapCell({1, 0});
    s.first = body->visible ? body->color.a : 0;
    while (ref.Get() && s.frames < 100) {
      s.faintest = std::min(s.faintest, body->visible ? body->color.a : 0);
      g.Step();
      ++s.frames;
    }
    return s;
  };
  const Seen normal = kill(false), less = kill(true);
  // The rules wait 0.3 s, 18 frames at 60 Hz, whatever is drawn.
  EXPECT_EQ(normal.frames, 18);
  EXPECT_EQ(less.frames, normal.frames);
  EXPECT_GT(normal.first, 0.5f) << "the body is still there in the frame of the blow";
  EXPECT_LT(normal.faintest, 0.3f) << "it fades out before it goes";
  EXPECT_EQ(less.first, 0) << "with less motion the body goes at once";
}

struct FloatCase {
  const char* what;
  std::vector<EnemyAt> enemies;
  std::vector<ItemAt> items;
  int hp, food;
  Vec2 tap;       // the blow or the walk
  bool endTurn;   // then let the enemies strike once
  Vec2 over;      // where the numbers float
  std::vector<std::string> floats;
};

TEST_F(Readable, NumbersFloatOverWhoeverABlowOrAPickUpChanged) {
  const FloatCase cases[] = {
      {"the enemy struck", {{"Zombie", {1, 0}, 100}}, {}, 100, 100, {1, 0}, false, {1, 0}, {"-34"}},
      {"the player struck", {{"Zombie", {1, 0}, 100}}, {}, 100, 100, {0, 0}, true, {0, 0}, {"-10"}},
      {"the player struck at 4 HP loses 4", {{"Zombie", {1, 0}, 100}}, {}, 4, 100, {0, 0}, true, {0, 0}, {"-4"}},
      // A hungry end of turn: the shortfall comes out of HP before any enemy moves.
      {"hunger at the end of the turn", {}, {}, 100, 2, {0, 0}, true, {0, 0}, {"-3"}},
      {"bread when hungry", {}, {{"Bread", {0, 1}}}, 100, 50, {0, 1}, false, {0, 1}, {"饱+30"}},
      {"bread when full", {}, {{"Bread", {0, 1}}}, 100, 100, {0, 1}, false, {0, 1}, {"饱+0"}},
      {"a medkit near full", {}, {{"Medkit", {0, 1}}}, 95, 100, {0, 1}, false, {0, 1}, {"血+5"}},
      {"an apple: each stat it touches", {}, {{"Apple", {0, 1}}}, 100, 90, {0, 1}, false, {0, 1}, {"血+0", "饱+10"}},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness g(7);
    SaveData::SetInstance(World(c.enemies, c.items, c.hp, c.food));
    g.Load("Main");
    ASSERT_TRUE(g.WaitIdle(10));
    if (c.endTurn) {
      const int before = g.gm()->HP();
      ASSERT_TRUE(g.Click("EndTurnButton"));
      // A turn that may kill asks first; the player means it.
      if (g.gm()->EndTurnQuestionPanel->activeInHierarchy()) {
        ASSERT_TRUE(g.Click("EndTurnYesButton"));
      }
      ASSERT_TRUE(g.StepUntil([&] { return g.gm()->HP() != before; }, 300));
    } else {
      g.TapCell(c.tap);
      g.StepUntil([&] { return !FloatsOver(c.over).empty(); }, 120);
    }
    std::vector<std::string> seen = FloatsOver(c.over);
    std::vector<std::string> want = c.floats;
    std::sort(seen.begin(), seen.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(seen, want);
  }
}

TEST_F(Readable, WithLessMotionDecorationStandsAtItsEndAndTheRulesKeepTheirTime) {
  // One script: a blow, a walk of three cells, a tip; what it looked like and how long it took.
  struct Run {
    int walkFrames = 0, floatFrames = 0, tipFrames = 0;
    float floatAlpha = 0, floatRiseAtStart = 0, tipAlphaMidway = 0;
    int flashLeft = 0, clickFrames = 0;
    float tipMoved = 0;
  };
  auto play = [](bool less) {
    GameHarness g(7);
    SaveData::SetInstance(World({{"Zombie", {1, 0}, 100}}));
    g.Load("Main");
    EXPECT_TRUE(g.WaitIdle(10));
    motion::SetSystem(less);  // as the page says it
    Run r;
    GameObject* e = EnemyOn(g, {1, 0});
    g.TapCell({1, 0});
    r.flashLeft = e->GetComponent<Animator>()->flashLeft;
    FloatingText* ft = FloatingText::Find();
    EXPECT_NE(ft, nullptr);
    if (!ft) return r;
    const auto first = ft->Floating().front();
    r.floatRiseAtStart = first.position.y;
    r.floatAlpha = 1;
    while (!ft->Floating().empty() && r.floatFrames < 200) {
      r.floatAlpha = std::min(r.floatAlpha, ft->Floating().front().alpha);
      g.Step();
      ++r.floatFrames;
    }
    WaitCooldown(g);
    g.TapCell({0, -3});
    while (g.PlayerPos() != Vec3(0, -3, 0) && r.walkFrames < 600) {
      g.Step();
      ++r.walkFrames;
    }
    EXPECT_TRUE(g.WaitIdle());
    g.gm()->OpenTipText("保存成功");
    GameObject* tip = g.gm()->tipText;
    const float y0 = tip->transform.localPosition.y;
    g.Step(50);
    r.tipAlphaMidway = tip->GetComponent<Text>()->color.a;
    r.tipMoved = tip->transform.localPosition.y - y0;
    while (tip->activeSelf() && r.tipFrames < 300) {
      g.Step();
      ++r.tipFrames;
    }
    EXPECT_TRUE(g.Click("MenuButton"));
    r.clickFrames = test::ComponentOf<Button>(g.Find("MenuButton"))->clickFrames;
    motion::SetSystem(false);
    return r;
  };
  const Run normal = play(false), less = play(true);
  // The rules' time and the decoration's length are the same either way.
  EXPECT_EQ(less.walkFrames, normal.walkFrames);
  EXPECT_EQ(less.floatFrames, normal.floatFrames);
  EXPECT_EQ(less.tipFrames, normal.tipFrames);
  // With motion: a number rises and fades, the tip rises and fades, the struck enemy and the
  // pressed button flash.
  EXPECT_LT(normal.floatAlpha, 0.5f);
  EXPECT_GT(normal.tipMoved, 0);
  EXPECT_LT(normal.tipAlphaMidway, 1);
  EXPECT_GT(normal.flashLeft, 0);
  EXPECT_GT(normal.clickFrames, 0);
  // With less: the number stands where it would come to rest, whole; the tip stands whole;
  // nothing flashes.
  EXPECT_NEAR(less.floatRiseAtStart - normal.floatRiseAtStart, FloatingText::kRise, 0.02f);
  EXPECT_EQ(less.floatAlpha, 1);
  EXPECT_EQ(less.tipMoved, 0);
  EXPECT_EQ(less.tipAlphaMidway, 1);
  EXPECT_EQ(less.flashLeft, 0);
  EXPECT_EQ(less.clickFrames, 0);
}

TEST_F(Readable, TheLessMotionSettingLastsAcrossARestartAndThePagesWishIsNotKept) {
  std::string prefs;
  {
    GameHarness g(7);
    SaveData::SetInstance(World({}));
    g.Load("Main");
    ASSERT_TRUE(g.Click("MenuButton"));
    ASSERT_TRUE(g.Click("SettingButton"));
    auto* toggle = test::ComponentOf<Toggle>(g.Find("MotionToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(motion::Reduced());
    ASSERT_TRUE(toggle->Click());
    EXPECT_TRUE(motion::Reduced());
    prefs = g.ReadData("prefs.json");
    motion::SetSystem(true);  // the page's wish: not written anywhere
    EXPECT_EQ(g.ReadData("prefs.json"), prefs);
  }
  // A new run on the same data: the game's setting is back, the page's is not.
  GameHarness g(7);
  g.WriteData("prefs.json", prefs);
  SaveData::SetInstance(World({}));
  g.Load("Main");
  EXPECT_TRUE(motion::Reduced());
  EXPECT_FALSE(motion::System());
  ASSERT_TRUE(g.Click("MenuButton"));
  ASSERT_TRUE(g.Click("SettingButton"));
  auto* toggle = test::ComponentOf<Toggle>(g.Find("MotionToggle"));
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->isOn());
  ASSERT_TRUE(toggle->Click());
  EXPECT_FALSE(motion::Reduced());
  EXPECT_EQ(g.ReadData("prefs.json").find(motion::kPreferenceKey), std::string::npos);
}

}  // namespace
}  // namespace fc
