// The input switch: whatever a tap, a key or a panel does, the board's input and the bottom
// buttons are on together exactly when the player may act, and every hold on them is let go
// once, even when a second tap or key comes while it holds. Played on the game scene.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "actors/player.h"
#include "game/game_manager.h"
#include "game/my_util_ui.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "support/small_world.h"

namespace fc {
namespace {

using test::GameHarness;
using test::MapLayout;

// One thing the player does, and the state it must leave.
struct Beat {
  // Goes into SCOPED_TRACE, so a failure inside `act` or `check` names the beat it came from.
  const char* what;
  // An ASSERT in here leaves only this function, not the test; the loop looks for the fatal
  // failure itself afterwards.
  std::function<void(GameHarness&)> act;
  // Compared once `act` has returned, so `act` must step the frames its effect needs. True demands
  // the whole set of bottom buttons, false demands none of them.
  bool inputOn;
  // Further checks on what the beat did (the walk went on, a panel stayed shut, ...).
  std::function<void(GameHarness&)> check = nullptr;
};

struct Scenario {
  // Becomes the tail of the test's name through the lambda at the end of the suite, so it must be
  // unique and hold only letters, digits or underscores.
  const char* name;
  MapLayout board;
  // Played in order on one running game: each beat starts from the position, action and open
  // panels the one before it left, so reordering them changes what they test.
  std::vector<Beat> beats;
};

// GoogleTest finds this by argument-dependent lookup and prints the scenario's name instead of the
// raw bytes of the struct.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// The bottom buttons that can be pressed now, by name.
std::vector<std::string> PressableBottomButtons(GameHarness& h) {
  // Stays empty when the panel isn't found, which looks the same as all buttons being off; the
  // size check at the start of the parameterised test rules that out.
  std::vector<std::string> out;
  if (GameObject* panel = h.Find("BottomMenuPanel"))
    for (Button* b : panel->GetComponentsInChildren<Button>())
      if (b->interactable) out.push_back(b->gameObject()->name);
  return out;
}

// The parameter is written `fc::Key` because this function's own name hides the type in plain
// lookup. `Key::Escape` still works in the beats, since lookup before `::` ignores functions.
void Key(GameHarness& h, fc::Key k) {
  h.engine().input.QueueKey(k);
  // The key is only queued above; these frames let the game act on it before the beat is checked.
  h.Step(2);
}

// A null panel counts as not shown, and so does a panel whose parent is inactive.
bool Shown(GameObject* panel) { return panel && panel->activeInHierarchy(); }

class InputSwitch : public ::testing::TestWithParam<Scenario> {
 protected:
  GameHarness h{7};
};

TEST_P(InputSwitch, IsOnExactlyWhenThePlayerMayActAndEveryHoldIsLetGoOnce) {
  const Scenario& s = GetParam();
  ASSERT_TRUE(test::PlayOn(h, s.board));
  // Taken before the first beat, while the player may act, as the full set that later beats are
  // compared with, names and order included.
  const std::vector<std::string> all = PressableBottomButtons(h);
  // With an empty set, on and off would compare equal and the button checks below would prove
  // nothing.
  ASSERT_EQ(all.size(), 3u) << "the map, the menu and the end of the turn";
  for (const Beat& b : s.beats) {
    SCOPED_TRACE(b.what);
    b.act(h);
    // Later beats build on this one, so going on after a failed ASSERT would only report follow-on
    // errors.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(h.gm());
    EXPECT_EQ(GameManager::inputValidity, b.inputOn);
    // Compares whole lists, so a state with just one or two buttons on fails whether input should
    // be on or off.
    EXPECT_EQ(PressableBottomButtons(h), b.inputOn ? all : std::vector<std::string>{})
        << "the bottom buttons go with the input";
    // Most beats need no further check, and calling an empty std::function would throw.
    if (b.check) b.check(h);
  }
}

// Closes several scenarios: a hold left behind by an earlier beat would keep this walk from
// starting. The target is relative to the player, so it fits any end position: from (0, 3) it
// walks to (0, 2).
const Beat kTapAWalkElsewhere{"a tap elsewhere after it walks again",
                              [](GameHarness& h) {
                                // Read before the tap, because the walk changes the position the
                                // expectation is built from.
                                const Vec3 from = h.PlayerPos();
                                h.TapCell({from.x, from.y - 1});
                                ASSERT_TRUE(h.WaitIdle(120));
                                EXPECT_EQ(h.PlayerPos(), Vec3(from.x, from.y - 1, 0));
                              },
                              true};

// Each scenario runs as its own test on a fresh game. A step costs 10 action, which fixes the
// numbers: in ACostlyWalkShownFirst, 20 action pays for two of the four cells, so the walk ends at
// (0, 2). The first tap there leaves input on because nothing moves yet; only the repeated tap
// starts the walk.
INSTANTIATE_TEST_SUITE_P(
    Play, InputSwitch,
    ::testing::Values(
        Scenario{"ADoubleTapDuringAWalk",
                 {},
                 {{"a walk of three cells starts", [](GameHarness& h) { h.TapCell({0, 3}); h.Step(4); }, false},
                  {"a second tap while it runs", [](GameHarness& h) { h.TapCell({-2, 0}); h.Step(4); }, false,
                   [](GameHarness& h) {
                     EXPECT_GT(h.PlayerPos().y, 0) << "still on its way up";
                     // The second tap aimed at x = -2, so any sideways move would mean it had
                     // redirected the walk.
                     EXPECT_EQ(h.PlayerPos().x, 0);
                   }},
                  {"the same cell tapped again while it runs", [](GameHarness& h) { h.TapCell({0, 3}); h.Step(4); },
                   false},
                  {"the walk ends", [](GameHarness& h) { ASSERT_TRUE(h.WaitIdle(120)); }, true,
                   [](GameHarness& h) {
                     EXPECT_EQ(h.PlayerPos(), Vec3(0, 3, 0)) << "the first tap's cell";
                     // Three cells at 10 each take 100 down to 70; a second paid walk would leave
                     // less.
                     EXPECT_EQ(h.gm()->Action(), 70) << "one walk paid, nothing else";
                   }},
                  kTapAWalkElsewhere}},
        Scenario{"TheMenuDuringTheEnemiesTurn",
                 {.enemies = {{"Zombie", {3, 5}}, {"Zombie", {-3, 5}}}},
                 {{"the turn ends", [](GameHarness& h) { ASSERT_TRUE(h.Click("EndTurnButton")); h.Step(2); }, false},
                  {"Escape, the menu's key", [](GameHarness& h) { Key(h, Key::Escape); }, false,
                   [](GameHarness& h) { EXPECT_FALSE(Shown(h.gm()->FloatingMenuPanel)); }},
                  {"the menu button pressed", [](GameHarness& h) { ASSERT_TRUE(h.TapWidget("MenuButton")); h.Step(2); },
                   false, [](GameHarness& h) { EXPECT_FALSE(Shown(h.gm()->FloatingMenuPanel)); }},
                  {"the map button pressed", [](GameHarness& h) { ASSERT_TRUE(h.TapWidget("MapButton")); h.Step(2); },
                   false, [](GameHarness& h) { EXPECT_FALSE(Shown(h.gm()->MapPanel)); }},
                  {"the enemies are done", [](GameHarness& h) { ASSERT_TRUE(h.WaitIdle()); }, true},
                  {"now Escape opens the menu", [](GameHarness& h) { Key(h, Key::Escape); }, false,
                   [](GameHarness& h) { EXPECT_TRUE(Shown(h.gm()->FloatingMenuPanel)); }},
                  {"and Escape again closes it", [](GameHarness& h) { Key(h, Key::Escape); }, true,
                   [](GameHarness& h) { EXPECT_FALSE(Shown(h.gm()->FloatingMenuPanel)); }},
                  kTapAWalkElsewhere}},
        Scenario{"AStrikeAndTheArrowUnderfoot",
                 {.enemies = {{"Zombie", {-1, 0}}}, .landmarks = {{"RightArrow", {0, 0}}}},
                 {{"a strike on the enemy beside", [](GameHarness& h) { h.TapCell({-1, 0}); h.Step(1); }, true,
                   [](GameHarness& h) { EXPECT_EQ(h.gm()->Action(), 90); }},
                  {"the own cell, on an arrow", [](GameHarness& h) { h.Step(30); h.TapCell({0, 0}); h.Step(2); }, false,
                   [](GameHarness& h) { EXPECT_TRUE(Shown(h.gm()->NextMapPanel)); }},
                  {"the travel declined", [](GameHarness& h) { ASSERT_TRUE(h.Click("NextMapCancelButton")); }, true},
                  kTapAWalkElsewhere}},
        Scenario{"TheEndOfTurnAskedFirst",
                 {.hp = 20, .enemies = {{"Wolf", {1, 0}}}},
                 {{"the turn may kill: asked", [](GameHarness& h) { ASSERT_TRUE(h.Click("EndTurnButton")); }, false,
                   [](GameHarness& h) { EXPECT_TRUE(Shown(h.gm()->EndTurnQuestionPanel)); }},
                  {"yes: the enemies' turn", [](GameHarness& h) { ASSERT_TRUE(h.Click("EndTurnYesButton")); h.Step(2); },
                   false, [](GameHarness& h) { EXPECT_TRUE(h.gm()->EnemyTurn()); }},
                  {"the turn comes back", [](GameHarness& h) { ASSERT_TRUE(h.WaitIdle()); }, true,
                   [](GameHarness& h) { EXPECT_FALSE(h.gm()->EnemyTurn()); }}}},
        Scenario{"ACostlyWalkShownFirst",
                 {.action = 20},
                 {{"a walk the action cannot pay is only shown", [](GameHarness& h) { h.TapCell({0, 4}); h.Step(2); },
                   true, [](GameHarness& h) { EXPECT_EQ(h.PlayerPos(), Vec3(0, 0, 0)); }},
                  {"the same cell again walks what it can", [](GameHarness& h) { h.TapCell({0, 4}); h.Step(2); }, false},
                  {"the walk stops short", [](GameHarness& h) { ASSERT_TRUE(h.WaitIdle(120)); }, true,
                   [](GameHarness& h) { EXPECT_EQ(h.PlayerPos(), Vec3(0, 2, 0)); }}}},
        Scenario{"AWalkOntoTheExit",
                 {.worldX = 6, .worldY = 9, .landmarks = {{"Exit", {0, 2}}}},
                 {{"the walk wins", [](GameHarness& h) { h.TapCell({0, 2}); h.Step(60); }, false,
                   [](GameHarness& h) { EXPECT_TRUE(Shown(h.gm()->WinningPanel)); }},
                  {"and input stays off", [](GameHarness& h) { h.Step(60); }, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The switch by its own name turns input the other way from the state it is handed, the
// bottom buttons with it, and says where it left it.
TEST(InputSwitchByName, TurnsTheStateItIsGivenTheOtherWay) {
  GameHarness h{7};
  ASSERT_TRUE(test::PlayOn(h, {}));
  const std::vector<std::string> all = PressableBottomButtons(h);
  // The repeated false is the telling case: input is already on from the call before, and must
  // stay on. A plain toggle of the current state would turn it off there.
  for (const bool given : {true, false, false, true}) {
    SCOPED_TRACE(given);
    EXPECT_EQ(MyUtil::SwitchBaseInputValidity(given), !given);
    EXPECT_EQ(GameManager::inputValidity, !given);
    // Opposite to the beats' check, since `given` is the state before the switch: true leaves no
    // button pressable, false brings back the full set.
    EXPECT_EQ(PressableBottomButtons(h), given ? std::vector<std::string>{} : all);
  }
}

}  // namespace
}  // namespace fc
