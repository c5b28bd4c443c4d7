// What a tap does before it spends: the preview of a costly walk, the tap kept through a
// strike's cool-down, and the keyboard's cell cursor. Played on the game scene by taps and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "actors/board_hints.h"
#include "actors/player.h"
#include "game/game_manager.h"
#include "game/tap_feedback.h"
#include "platform/engine.h"
#include "platform/render/draw_list.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"
#include "support/file_pictures.h"
#include "support/game_harness.h"
#include "support/small_world.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/my_util.h"
#include "world/records.h"
#include "world/save_data.h"

namespace fc {
namespace {

using test::GameHarness;
using test::MapLayout;

class Tap : public ::testing::Test {
 protected:
  void Start(const MapLayout& b) { ASSERT_TRUE(test::PlayOn(h, b)); }
  Player* player() const { return test::ComponentOf<Player>(h.player()); }
  std::optional<Vec2> preview() const { return player() ? player()->PreviewCell() : std::nullopt; }
  // The preview's marks named `name` on the board, by cell, or the texts of its labels.
  std::vector<Vec2> Marks(const std::string& name) const {
    std::vector<Vec2> out;
    h.engine().scenes.ForEachObject([&](GameObject& o) {
      if (o.name == name && !o.destroyPending()) out.push_back(o.transform.position().xy());
    });
    std::sort(out.begin(), out.end(), [](Vec2 a, Vec2 b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return out;
  }
  std::multiset<std::string> Labels(const std::string& name) const {
    std::multiset<std::string> out;
    h.engine().scenes.ForEachObject([&](GameObject& o) {
      if (o.name == name && !o.destroyPending())
        if (auto* t = o.GetComponent<Text>()) out.insert(t->text);
    });
    return out;
  }
  bool PreviewDrawn() const {
    return !Marks("PreviewCovered").empty() || !Marks("PreviewBeyond").empty() || !Marks("PreviewStop").empty() ||
           !Labels("PreviewCost").empty();
  }
  int EnemyHp(const std::string& name) {
    auto r = CurrentMap()->GetRoleByName(name);
    return r ? r->hp : -1;
  }
  std::shared_ptr<MainMapData> CurrentMap() { return test::CurrentMapRecord(); }
  bool CursorDrawn() const { return h.Find("BoardCursor") != nullptr; }  // Find sees active objects only
  void Key(fc::Key k) {
    h.engine().input.QueueKey(k);
    h.Step();
  }
  GameHarness h{7};
};

TEST_F(Tap, ACostlyTapShowsTheWalkAndTheSameTapAgainWalksItAsTheRulesDo) {
  MapLayout b;
  b.action = 30;
  Start(b);
  h.TapCell({0, 5});  // five steps up; 30 points pay three
  h.Step(30);
  EXPECT_EQ(h.PlayerPos(), Vec3(0, 0, 0)) << "the first tap walks nowhere";
  EXPECT_EQ(h.gm()->Action(), 30) << "and spends nothing";
  EXPECT_TRUE(GameManager::inputValidity);
  ASSERT_EQ(preview(), Vec2(0, 5));
  EXPECT_EQ(Marks("PreviewCovered"), (std::vector<Vec2>{{0, 1}, {0, 2}, {0, 3}}));
  EXPECT_EQ(Marks("PreviewBeyond"), (std::vector<Vec2>{{0, 4}, {0, 5}}));
  EXPECT_EQ(Marks("PreviewStop"), (std::vector<Vec2>{{0, 3}}));
  EXPECT_EQ(Labels("PreviewCost"), (std::multiset<std::string>{"-30 → 0"}));

  h.Step();
  h.TapCell({0, 5});
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.PlayerPos(), Vec3(0, 3, 0)) << "the walk stops where the preview said";
  EXPECT_EQ(h.gm()->Action(), 0);
  EXPECT_EQ(CurrentMap()->GetRoleByName("Player")->position, Vec3(0, 3, 0));
  EXPECT_FALSE(PreviewDrawn()) << "the walk took the preview's place";
}

TEST_F(Tap, AWalkTheActionPaysInFullStartsAtOnce) {
  Start({});
  h.TapCell({0, 3});
  EXPECT_GT(player()->RunningTaskCount(), 0u) << "walking from the tap's own frame";
  EXPECT_FALSE(preview());
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.PlayerPos(), Vec3(0, 3, 0));
  EXPECT_EQ(h.gm()->Action(), 70);
}

// A walk onto an arrow: what is left on arrival must pay the travel, or the walk is shown first.
TEST_F(Tap, AWalkOntoAnArrowIsShownFirstWhenWhatIsLeftCannotPayTheTravel) {
  const int spend = MyData::Instance().actionSpend, travel = MyData::Instance().nextMapSpend;
  struct Case {
    int action;
    bool previewed;
  };
  for (const Case c : {Case{3 * spend + travel - 1, true}, Case{3 * spend + travel, false}}) {
    SCOPED_TRACE(c.action);
    MapLayout b;
    b.action = c.action;
    b.landmarks = {{"RightArrow", {3, 0}}};
    Start(b);
    h.TapCell({3, 0});
    EXPECT_EQ(preview().has_value(), c.previewed);
    if (c.previewed) {
      h.Step();
      h.TapCell({3, 0});
    }
    ASSERT_TRUE(h.StepUntil([&] { return h.PlayerPos() == Vec3(3, 0, 0) && h.gm()->GameStop(); }, 600));
    // The travel panel answers as it always did, and as the preview warned.
    EXPECT_EQ(h.Find("NextMapConfirmButton") && h.Find("NextMapConfirmButton")->activeInHierarchy(), !c.previewed);
    h.gm()->NextMapPanelBackToGame();
    h.Step();
  }
}

TEST_F(Tap, PickUpsOnTheCoveredPathShowWhatTheyWillGive) {
  MapLayout b;
  b.action = 20;  // two steps: the bread and the medkit, not the apple
  b.food = 90;
  b.items = {{"Bread", {0, 1}}, {"Medkit", {0, 2}}, {"Apple", {0, 4}}};
  Start(b);
  h.TapCell({0, 5});
  ASSERT_TRUE(preview());
  EXPECT_EQ(Labels("PreviewGain"), (std::multiset<std::string>{"+10", "+0"})) << "food has room for 10, HP none";
  EXPECT_EQ(Marks("PreviewGain").size(), 2u);
  h.Step();
  h.TapCell({0, 5});
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.gm()->Food(), 100) << "the bread gave the 10 it showed";
  EXPECT_EQ(h.gm()->HP(), 100);
  EXPECT_EQ(h.PlayerPos(), Vec3(0, 2, 0));
}

// Whatever ends a preview spends nothing and leaves no mark; the next tap on its cell previews anew.
TEST_F(Tap, APreviewEndsWithATapElsewhereATimeOutOrAWidgetAndSpendsNothing) {
  struct Case {
    const char* what;
    std::function<void(GameHarness&)> end;
  };
  const Case cases[] = {
      {"a tap on another cell", [](GameHarness& g) { g.TapCell({1, 0}); }},
      {"a tap on the player", [](GameHarness& g) { g.TapCell({0, 0}); }},
      {"a press on a button, which the button alone takes", [](GameHarness& g) { ASSERT_TRUE(g.TapWidget("MapButton")); }},
      {"the time-out in a sleeping window",
       [](GameHarness& g) {
         // Once the tap's own mark has faded nothing asks for frames: the window sleeps.
         ASSERT_TRUE(g.StepUntil([&] { return g.engine().SecondsUntilDue() > 0; }, 60));
         const double due = g.engine().SecondsUntilDue();
         EXPECT_GT(due, Player::kPreviewSeconds - 0.6) << "the window must wake for it";
         EXPECT_LE(due, Player::kPreviewSeconds);
         g.engine().SkipTime(due);
         g.engine().Step(1.0f / 60);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapLayout b;
    b.action = 30;
    Start(b);
    h.TapCell({0, 5});
    h.Step();
    ASSERT_TRUE(preview());
    c.end(h);
    h.Step(20);
    EXPECT_FALSE(preview());
    EXPECT_FALSE(PreviewDrawn());
    EXPECT_EQ(h.PlayerPos(), Vec3(0, 0, 0)) << "no walk";
    EXPECT_EQ(h.gm()->Action(), 30) << "nothing spent";
    if (h.gm()->MapPanel && h.gm()->MapPanel->activeInHierarchy()) {
      EXPECT_TRUE(h.Click("CloseMapButton"));
      h.Step(20);
    }
    h.TapCell({0, 5});
    EXPECT_TRUE(preview()) << "the old preview does not turn this tap into a walk";
    EXPECT_EQ(player()->RunningTaskCount(), 0u);
  }
}

// Three taps 100 ms apart on an adjacent enemy: the first strikes, the second waits out the
// cool-down, the third replaces it (the latest tap is the intent): two blows.
TEST_F(Tap, TapsDuringTheCoolDownKeepTheLatestAndItStrikesWhenTheCoolDownEnds) {
  MapLayout b;
  b.enemies = {{"Zombie", {0, 1}}};
  Start(b);
  const int spend = MyData::Instance().actionSpend;
  for (int i = 0; i < 3; ++i) {
    h.TapCell({0, 1});
    h.Step(5);
  }
  EXPECT_EQ(EnemyHp("Zombie"), 66) << "still the first blow only";
  EXPECT_EQ(player()->KeptTap(), Vec2(0, 1));
  ASSERT_TRUE(h.StepUntil([&] { return player()->attackCd == 0 && !player()->KeptTap(); }, 120));
  h.Step(40);
  EXPECT_EQ(EnemyHp("Zombie"), 32);
  EXPECT_EQ(h.gm()->Action(), 100 - 2 * spend);
  EXPECT_EQ(h.PlayerPos(), Vec3(0, 0, 0));
}

TEST_F(Tap, AKeptBlowForAnEnemyThatDiedMeanwhileDoesNotWalkIntoItsCell) {
  MapLayout b;
  b.enemies = {{"Zombie", {0, 1}, 30}};
  Start(b);
  h.TapCell({0, 1});
  h.Step(5);
  h.TapCell({0, 1});
  h.Step(60);
  EXPECT_EQ(h.PlayerPos(), Vec3(0, 0, 0));
  EXPECT_EQ(h.gm()->Action(), 100 - MyData::Instance().actionSpend);
  EXPECT_EQ(player()->RunningTaskCount(), 0u);
}

// A preview or a kept tap belongs to one moment of the player's turn: whatever takes the board
// away ends it, and nothing of it acts afterwards.
TEST_F(Tap, NoPreviewOrKeptTapSurvivesWhatTakesTheBoardAway) {
  struct Case {
    const char* what;
    std::function<void(GameHarness&)> take;
  };
  const Case cases[] = {
      {"the menu opening", [](GameHarness& g) { g.gm()->OpenFloatingMenuPanel(); }},
      {"the world map opening", [](GameHarness& g) { ASSERT_TRUE(g.Click("MapButton")); }},
      {"the enemies' turn", [](GameHarness& g) { ASSERT_TRUE(g.Click("EndTurnButton")); }},
      {"the end of the game", [](GameHarness& g) { g.gm()->Winning(); }},
      {"a load of the saved game",
       [](GameHarness& g) {
         ASSERT_TRUE(MyUtil::SaveSaveData());
         g.gm()->OpenFloatingMenuPanel();
         g.gm()->FloatingMenuLoadGame();
       }},
      {"a scene change", [](GameHarness& g) { g.engine().scenes.LoadScene("MainMenu"); }},
  };
  for (const bool kept : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kept ? "kept tap: " : "preview: ") + c.what);
      MapLayout b;
      b.action = kept ? 100 : 30;
      b.enemies = {{"Zombie", {0, 1}}};
      Start(b);
      if (kept) {
        h.TapCell({0, 1});
        h.Step(2);
        h.TapCell({1, 0});
        ASSERT_TRUE(player()->KeptTap());
      } else {
        h.TapCell({2, 3});
        ASSERT_TRUE(preview());
      }
      c.take(h);
      h.Step(60);
      EXPECT_FALSE(PreviewDrawn());
      if (Player* p = player()) {
        EXPECT_FALSE(p->PreviewCell());
        EXPECT_FALSE(p->KeptTap());
      }
      if (h.player()) {
        EXPECT_NE(h.PlayerPos(), Vec3(1, 0, 0)) << "the kept tap never walked";
      }
    }
  }
}

// On a desktop the arrows move a cell cursor that starts on the player, and Enter taps its cell
// as a finger would; Tab puts the focus on a button, and then Enter is the button's.
TEST_F(Tap, ArrowKeysMoveTheCellCursorAndEnterTapsItUnlessAButtonHasTheFocus) {
  MapLayout b;
  b.action = 30;
  Start(b);
  Input& in = h.engine().input;
  Key(fc::Key::Up);
  EXPECT_EQ(player()->CursorCell(), Vec2(0, 0)) << "the first arrow shows the cursor on the player";
  EXPECT_TRUE(CursorDrawn());
  for (fc::Key k : {fc::Key::Up, fc::Key::Up, fc::Key::Right, fc::Key::Left, fc::Key::Up, fc::Key::Up}) Key(k);
  EXPECT_EQ(player()->CursorCell(), Vec2(0, 4));
  EXPECT_EQ(in.focusedWidgetId, 0u) << "the arrows left the buttons alone";

  Key(fc::Key::Enter);
  EXPECT_EQ(preview(), Vec2(0, 4)) << "Enter taps as a finger: four steps with 30 points is a preview";
  Key(fc::Key::Down);
  Key(fc::Key::Enter);
  EXPECT_FALSE(preview()) << "Enter on another cell took the preview away";
  EXPECT_EQ(h.gm()->Action(), 30);
  Key(fc::Key::Enter);
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.PlayerPos(), Vec3(0, 3, 0)) << "three steps, paid in full: walked at once";
  EXPECT_EQ(h.gm()->Action(), 0);

  Key(fc::Key::Tab);
  ASSERT_NE(in.focusedWidgetId, 0u) << "Tab moves the button focus";
  const std::string focused = h.engine().Resolve(in.focusedWidgetId)->name;
  EXPECT_FALSE(CursorDrawn()) << "the ring, not the cursor, takes Enter now";
  Key(fc::Key::Enter);
  EXPECT_TRUE(h.gm()->MapPanel->activeInHierarchy() || h.gm()->FloatingMenuPanel->activeInHierarchy() ||
              !GameManager::inputValidity)
      << focused << " was pressed";
  EXPECT_EQ(h.PlayerPos(), Vec3(0, 3, 0));
}

// The cursor is the keyboard's finger on the board: resting on an enemy shows that enemy's own
// reach, as pressing it does, and moving off takes it away.
TEST_F(Tap, TheCursorOnAnEnemyShowsItsOwnReachUntilItMovesOff) {
  MapLayout b;
  b.enemies = {{"Zombie", {2, 0}}};
  Start(b);
  GameObject* zombie = nullptr;
  h.engine().scenes.ForEachObject([&](GameObject& o) {
    if (o.tag == "Enemy" && !o.destroyPending()) zombie = &o;
  });
  ASSERT_NE(zombie, nullptr);
  BoardHints* hints = BoardHints::Find();
  ASSERT_NE(hints, nullptr);
  Key(fc::Key::Right);
  Key(fc::Key::Right);
  EXPECT_FALSE(hints->ThreatShown(zombie)) << "one cell short of it";
  Key(fc::Key::Right);
  ASSERT_EQ(player()->CursorCell(), Vec2(2, 0));
  EXPECT_TRUE(hints->ThreatShown(zombie));
  Key(fc::Key::Up);
  EXPECT_FALSE(hints->ThreatShown(zombie)) << "moved off";
  Key(fc::Key::Down);
  EXPECT_TRUE(hints->ThreatShown(zombie));
  h.gm()->OpenFloatingMenuPanel();
  h.Step(2);
  EXPECT_FALSE(hints->ThreatShown(zombie)) << "a panel took the board and its cursor away";
}

TEST_F(Tap, InAPanelTheArrowsMoveTheFocusAndNotTheCursor) {
  Start({});
  Key(fc::Key::Left);
  ASSERT_EQ(player()->CursorCell(), Vec2(0, 0));
  ASSERT_TRUE(h.Click("MapButton"));
  h.Step();
  Key(fc::Key::Down);
  EXPECT_NE(h.engine().input.focusedWidgetId, 0u) << "the panel's buttons take the arrows";
  EXPECT_EQ(player()->CursorCell(), Vec2(0, 0));
  EXPECT_FALSE(CursorDrawn()) << "no cursor over a panel";
  Key(fc::Key::Escape);
  Key(fc::Key::Right);
  EXPECT_EQ(player()->CursorCell(), Vec2(1, 0)) << "back on the board, the arrows are the cursor's";
  EXPECT_TRUE(CursorDrawn());
  EXPECT_EQ(h.engine().input.focusedWidgetId, 0u);
}


// A tap that says no says it on the cell: the frame as drawn holds the cross over it. An enemy
// tapped instead shows or hides its threat, which is an answer, so no cross.
TEST_F(Tap, ATapThatIsRefusedDrawsTheCrossOnItsCell) {
  struct Case {
    const char* what;
    int action;
    Vec2 cell;
    bool cross;
  };
  const Case cases[] = {
      {"no action left", 0, {0, 2}, true},
      {"less than a step's worth", 9, {1, 0}, true},
      {"no action left, on the player's own cell", 0, {0, 0}, true},
      {"no action left, on an enemy", 0, {2, 2}, false},
      {"an enemy out of reach", 100, {2, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapLayout b;
    b.action = c.action;
    b.enemies = {{"Zombie", {2, 2}}};
    Start(b);
    auto crossOn = [&](Vec2 cell) {
      const Vec2 at = Camera::WorldToScreenPoint(Vec3(cell));
      test::FilePictures pictures;
      DrawList list;
      BuildDrawList(h.engine(), h.engine().input.layout, pictures, list);
      return std::any_of(list.commands.begin(), list.commands.end(), [&](const DrawCommand& d) {
        return d.op == DrawOp::Image && d.sprite == "Sprites/Refused" && d.color.a > 0 && d.dst.x <= at.x &&
               at.x < d.dst.x + d.dst.w && d.dst.y <= at.y && at.y < d.dst.y + d.dst.h;
      });
    };
    ASSERT_FALSE(crossOn(c.cell));
    h.TapCell(c.cell);
    EXPECT_EQ(crossOn(c.cell), c.cross);
    // Half-way through its fade it is still there to be seen.
    h.Step(TapFeedback::kRefusedFrames / 2);
    EXPECT_EQ(crossOn(c.cell), c.cross);
    EXPECT_EQ(h.PlayerPos(), Vec3(0, 0, 0));
    EXPECT_EQ(h.gm()->Action(), c.action) << "a refusal spends nothing";
    h.Step(TapFeedback::kRefusedFrames);
    EXPECT_FALSE(crossOn(c.cell)) << "the cross fades out";
  }
}

}  // namespace
}  // namespace fc
