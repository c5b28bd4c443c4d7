// Leaving a game and ending one: the questions before unsaved play is thrown away, and the
// end panels' summary, played through the game scene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actors/board_hints.h"
#include "game/game_manager.h"
#include "game/tap_feedback.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/storage/lasting.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "support/small_world.h"
#include "world/main_map_data.h"
#include "world/my_util.h"
#include "world/save_data.h"
#include "world/save_file.h"

namespace fc {
namespace {

using test::GameHarness;

const char* kLoadQuestion = "未保存的进度将会丢失，读取存档？";
const char* kLeaveUnsaved = "未保存的进度将会丢失，返回主菜单？";
const char* kLeave = "返回主菜单？";

// The player at (0, 0) beside a zombie one blow from death, and the arrow to the right three
// cells away.
test::MapLayout SmallWorld() {
  test::MapLayout s;
  s.enemies = {{"Zombie", {1, 0}, 30}};
  s.landmarks = {{"RightArrow", {3, 0}}};
  return s;
}

class Ends : public ::testing::Test {
 protected:
  void Start() { ASSERT_TRUE(test::PlayOn(h, SmallWorld())); }
  void TearDown() override {
    Lasting::SetKeeper(nullptr);
    Lasting::SetAvailable(true);
    Lasting::KeptUpTo(Lasting::Newest());
  }
  bool Shown(GameObject* o) const { return o && o->activeInHierarchy(); }
  bool Interactable(const std::string& name) const {
    GameObject* o = h.Find(name);
    return o && o->GetComponent<Button>()->interactable;
  }
  std::string Tip() const { return h.gm()->tipText->GetComponent<Text>()->text; }
  void SaveFromMenu() {
    ASSERT_TRUE(h.Click("MenuButton"));
    ASSERT_TRUE(h.Click("SaveGameButton"));
  }
  void EndTurn() {
    ASSERT_TRUE(h.Click("EndTurnButton"));
    ASSERT_TRUE(h.WaitIdle());
  }
  void Walk(Vec2 cell) {
    h.TapCell(cell);
    ASSERT_TRUE(h.WaitIdle());
  }
  void TravelRight() {
    h.TapCell({3, 0});
    ASSERT_TRUE(h.StepUntil([this] { return Shown(h.gm()->NextMapPanel); }));
    ASSERT_TRUE(h.Click("NextMapConfirmButton"));
    h.Step(2);
    ASSERT_TRUE(h.WaitIdle(10));
  }
  // Whether 读取存档 asks, from a closed menu. Asked, the answer is no; not asked, the load
  // goes ahead (the game comes back as saved). Either way play goes on afterwards.
  bool LoadAsks() {
    EXPECT_TRUE(h.Click("MenuButton"));
    EXPECT_TRUE(h.Click("LoadGameButton"));
    const bool asked = Shown(h.gm()->LoadGameConfirmPanel);
    if (asked) {
      EXPECT_TRUE(h.Click("CancelLoadButton"));
    }
    if (Shown(h.gm()->FloatingMenuPanel)) {
      EXPECT_TRUE(h.Click("BackToGameButton"));
    }
    h.Step(2);
    EXPECT_TRUE(h.WaitIdle(10));
    return asked;
  }
  GameHarness h{3};
};

// Each way out of the game, with and without play since the save, and each answer.
TEST_F(Ends, LoadAndLeaveAskFirstOnlyWhenPlayWouldBeLost) {
  enum class Way { kLoad, kLeave };
  struct Case {
    const char* name;
    bool unsaved;
    Way way;
    bool yes;
  };
  const Case cases[] = {
      {"saved, load", false, Way::kLoad, true},
      {"unsaved, load, yes", true, Way::kLoad, true},
      {"unsaved, load, no", true, Way::kLoad, false},
      {"saved, leave, yes", false, Way::kLeave, true},
      {"saved, leave, no", false, Way::kLeave, false},
      {"unsaved, leave, yes", true, Way::kLeave, true},
      {"unsaved, leave, no", true, Way::kLeave, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    SaveFromMenu();
    ASSERT_EQ(Tip(), "保存成功");
    if (c.unsaved) EndTurn();
    const int food = h.gm()->Food();
    ASSERT_EQ(food, c.unsaved ? 95 : 100);
    ASSERT_TRUE(h.Click("MenuButton"));
    if (c.way == Way::kLoad) {
      ASSERT_TRUE(h.Click("LoadGameButton"));
      if (!c.unsaved) {
        // Nothing to lose: the load goes ahead at once, as it always did.
        EXPECT_FALSE(Shown(h.gm()->LoadGameConfirmPanel));
        h.Step(2);
        EXPECT_EQ(Tip(), "读取成功");
        continue;
      }
      ASSERT_TRUE(Shown(h.gm()->LoadGameConfirmPanel));
      EXPECT_EQ(h.Find("LoadGameConfirmPanelText")->GetComponent<Text>()->text, kLoadQuestion);
      EXPECT_FALSE(Interactable("SaveGameButton")) << "the menu behind waits for the answer";
      EXPECT_FALSE(Interactable("LoadGameButton"));
      ASSERT_TRUE(h.Click(c.yes ? "ConfirmLoadButton" : "CancelLoadButton"));
      h.Step(2);
      if (c.yes) {
        EXPECT_EQ(h.gm()->Food(), 100) << "the saved game is back";
        EXPECT_EQ(Tip(), "读取成功");
        EXPECT_FALSE(SaveData::Instance().unsavedPlay) << "what is in hand is what the file holds";
      } else {
        EXPECT_EQ(h.gm()->Food(), 95) << "the game in hand stays";
        EXPECT_FALSE(Shown(h.gm()->LoadGameConfirmPanel));
        EXPECT_TRUE(Shown(h.gm()->FloatingMenuPanel));
        EXPECT_TRUE(Interactable("LoadGameButton")) << "the menu is usable again";
        EXPECT_TRUE(Interactable("SaveGameButton"));
      }
      continue;
    }
    ASSERT_TRUE(h.Click("BackToMainMenuButton"));
    ASSERT_TRUE(Shown(h.gm()->BackToMainMenuConfirmPanel));
    EXPECT_EQ(h.gm()->backToMainMenuText->text, c.unsaved ? kLeaveUnsaved : kLeave);
    ASSERT_TRUE(h.Click(c.yes ? "ConfirmBackButton" : "CancelBackButton"));
    h.Step(2);
    if (c.yes) {
      EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
    } else {
      EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
      EXPECT_EQ(h.gm()->Food(), food);
      EXPECT_TRUE(Shown(h.gm()->FloatingMenuPanel));
    }
  }
}

// The question says what is true: once the play is saved it is gone, and a later leave names
// no loss; a turn after that brings it back.
TEST_F(Ends, TheLeaveQuestionFollowsTheLastKeptSave) {
  Start();
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("BackToMainMenuButton"));
  EXPECT_EQ(h.gm()->backToMainMenuText->text, kLeave) << "a game just begun holds no play yet";
  ASSERT_TRUE(h.Click("CancelBackButton"));
  ASSERT_TRUE(h.Click("BackToGameButton"));
  EndTurn();
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("BackToMainMenuButton"));
  EXPECT_EQ(h.gm()->backToMainMenuText->text, kLeaveUnsaved);
  ASSERT_TRUE(h.Click("CancelBackButton"));
  ASSERT_TRUE(h.Click("SaveGameButton"));
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("BackToMainMenuButton"));
  EXPECT_EQ(h.gm()->backToMainMenuText->text, kLeave);
}

// What counts as play a load would throw away, each from a game that was just saved.
TEST_F(Ends, EveryKindOfPlayIsUnsavedAndLookingAroundIsNot) {
  struct Case {
    const char* name;
    std::function<void()> act;
    bool unsaved;
  };
  const Case cases[] = {
      {"a turn ended", [this] { EndTurn(); }, true},
      {"a walk", [this] { Walk({-1, 0}); }, true},
      {"a blow", [this] { Walk({1, 0}); }, true},
      {"the world map looked at",
       [this] {
         ASSERT_TRUE(h.Click("MapButton"));
         ASSERT_TRUE(h.Click("CloseMapButton"));
       },
       false},
      {"the menu opened and closed",
       [this] {
         ASSERT_TRUE(h.Click("MenuButton"));
         ASSERT_TRUE(h.Click("BackToGameButton"));
       },
       false},
      {"a tap on the player's own cell", [this] { Walk({0, 0}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    SaveFromMenu();
    ASSERT_FALSE(LoadAsks()) << "nothing played since the save";
    c.act();
    EXPECT_EQ(LoadAsks(), c.unsaved);
  }
}

TEST_F(Ends, TravelIsUnsavedPlayOnTheNextMap) {
  Start();
  SaveFromMenu();
  TravelRight();
  ASSERT_EQ(SaveData::Instance().nowPositionInMapIntX, 1);
  EXPECT_TRUE(LoadAsks()) << "the scene was made anew, the play it holds was not saved";
}

// Only a save that is kept clears the play: a refused one, or one the storage has not yet
// answered for, leaves the question in place.
TEST_F(Ends, OnlyAKeptSaveClearsUnsavedPlay) {
  static std::vector<uint64_t> asked;
  asked.clear();
  Start();
  SaveFromMenu();  // a save to load, so the load has something to ask about
  EndTurn();

  Lasting::SetAvailable(false);
  SaveFromMenu();
  ASSERT_EQ(Tip(), "浏览器无法保存");
  ASSERT_TRUE(h.Click("BackToGameButton"));
  Lasting::SetAvailable(true);
  EXPECT_TRUE(LoadAsks()) << "refused at once";

  Lasting::SetKeeper([](uint64_t change) { asked.push_back(change); });
  SaveFromMenu();
  ASSERT_FALSE(asked.empty());
  EXPECT_TRUE(SaveData::Instance().unsavedPlay) << "written, not yet kept";
  Lasting::LostUpTo(asked.back());
  h.Step(2);
  ASSERT_TRUE(h.Click("BackToGameButton"));
  EXPECT_TRUE(LoadAsks()) << "lost on its way";

  asked.clear();
  SaveFromMenu();
  ASSERT_FALSE(asked.empty());
  Lasting::KeptUpTo(asked.back());
  h.Step(2);
  ASSERT_EQ(Tip(), "保存成功");
  EXPECT_FALSE(LoadAsks()) << "kept";
}

// A load, and a new game from the main menu, start with nothing unsaved.
TEST_F(Ends, ALoadAndANewGameHoldNoUnsavedPlay) {
  Start();
  SaveFromMenu();
  EndTurn();
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("LoadGameButton"));
  ASSERT_TRUE(h.Click("ConfirmLoadButton"));
  h.Step(2);
  ASSERT_TRUE(h.WaitIdle(10));
  EXPECT_FALSE(LoadAsks()) << "just loaded";

  EndTurn();
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("BackToMainMenuButton"));
  ASSERT_TRUE(h.Click("ConfirmBackButton"));
  h.Step(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
  PlayerPrefs::SetString("isCompleteTutorial", "skipTutorial");
  ASSERT_TRUE(h.Click("NewGameButton"));
  ASSERT_TRUE(h.Click("NewGameConfirmButton"));
  h.Step(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Main");
  ASSERT_TRUE(h.WaitIdle(10));
  EXPECT_FALSE(SaveData::Instance().unsavedPlay) << "a new game";
}

// The panel's line reads the same counts whichever way the game ends, also from a save
// loaded anew, and nothing of the board's marks is left behind the panel.
TEST_F(Ends, TheEndPanelsSumUpTheGameAcrossASaveAndALoad) {
  Start();
  Walk({1, 0});  // the zombie falls to one blow
  h.Step(30);
  EndTurn();
  EndTurn();
  TravelRight();
  const SaveData& played = SaveData::Instance();
  ASSERT_EQ(played.turnsPlayed, 2);
  ASSERT_EQ(played.enemiesBeaten, 1);
  ASSERT_EQ(played.mainMapDatas.size(), 2u);
  SaveFromMenu();
  ASSERT_EQ(Tip(), "保存成功");
  const std::string summary = "回合：2 · 地图：2 · 击败：1";

  struct Case {
    const char* name;
    std::function<void(GameManager*)> end;
    GameObject* GameManager::*panel;
    Text* GameManager::*label;
  };
  const Case cases[] = {
      {"won", [](GameManager* gm) { gm->Winning(); }, &GameManager::WinningPanel, &GameManager::winningSummaryText},
      {"fallen", [](GameManager* gm) { gm->SetHP(0); }, &GameManager::GameOverPanel,
       &GameManager::gameOverSummaryText},
  };
  const std::string saved = h.ReadData("save");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The game as the file holds it, in a run that knows nothing else.
    h.WriteData("save", saved);
    SaveData::SetInstance(nullptr);
    ASSERT_TRUE(MyUtil::LoadSaveData());
    h.Load("Main");
    ASSERT_TRUE(h.WaitIdle(10));
    auto* hints = BoardHints::Find();
    ASSERT_NE(hints, nullptr);
    ASSERT_FALSE(hints->ReachCells().empty());
    int dimmed = 0;  // 20 action left after the travel pays no arrow
    h.engine().scenes.ForEachObject([&](GameObject& o) {
      if (o.name.find("Arrow") != std::string::npos)
        if (auto* r = o.GetComponent<SpriteRenderer>()) dimmed += r->color != Color{1, 1, 1, 1};
    });
    ASSERT_GT(dimmed, 0);
    TapFeedback::Find()->ShowTap({0, 0});
    c.end(h.gm());
    h.Step(2);
    ASSERT_TRUE(Shown(h.gm()->*c.panel));
    EXPECT_EQ((h.gm()->*c.label)->text, summary);
    EXPECT_TRUE(hints->ReachCells().empty()) << "no reach behind the panel";
    h.engine().scenes.ForEachObject([&](GameObject& o) {
      if (o.tag == "Enemy") {
        EXPECT_TRUE(hints->ThreatCellsOf(&o).empty()) << o.name;
      }
      auto* r = o.GetComponent<SpriteRenderer>();
      if (r && o.name.find("Arrow") != std::string::npos) {
        EXPECT_EQ(r->color, (Color{1, 1, 1, 1})) << o.name;
      }
    });
    EXPECT_EQ(TapFeedback::Find(), nullptr) << "the tap and path marks are gone with their layer";
  }
}

// A save written before the counts: the panel counts its maps, and nothing else yet.
TEST_F(Ends, ASaveFromBeforeTheCountsSumsUpItsMaps) {
  auto save = test::MakeWorld(SmallWorld());
  auto second = std::make_shared<MainMapData>();
  second->xInMap = 1;
  save->UpdataMainMapData(second);
  const std::string text = SaveFile::ToJson(*save).value();
  ASSERT_EQ(text.find("turnsPlayed"), std::string::npos);
  ASSERT_EQ(text.find("enemiesBeaten"), std::string::npos);
  h.WriteData("save", text);
  ASSERT_TRUE(MyUtil::LoadSaveData());
  h.Load("Main");
  ASSERT_TRUE(h.WaitIdle(10));
  EndTurn();
  h.gm()->SetHP(0);
  EXPECT_EQ(h.gm()->gameOverSummaryText->text, "回合：1 · 地图：2 · 击败：0");
}

// The game is over: its own 读取存档 has nothing left to lose and loads at once.
TEST_F(Ends, TheGameOverLoadAsksNothing) {
  Start();
  SaveFromMenu();
  EndTurn();
  h.gm()->SetHP(0);
  ASSERT_TRUE(Shown(h.gm()->GameOverPanel));
  ASSERT_TRUE(h.Click("GameOverLoadButton"));
  EXPECT_FALSE(Shown(h.gm()->LoadGameConfirmPanel));
  h.Step(2);
  EXPECT_EQ(h.gm()->HP(), 100);
  EXPECT_EQ(Tip(), "读取成功");
}

}  // namespace
}  // namespace fc
