/*
 * Tests the tutorial as a sequence of tips that ends by starting the game. Some tests press the
 * next button directly to check the content and the ending, while others queue taps on the canvas
 * to check how touch timing and position turn into steps. Finishing and skipping must both write
 * the tutorial key, replace the world save once and ignore later presses. The last test follows
 * the pulsing hint over many frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "front_end_fixture.h"
#include "frontend/tutorial_manage.h"
#include "platform/scene/game_object.h"
#include "platform/scene/motion.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "world/save_data.h"

namespace fc::test {
namespace {

constexpr const char* kKey = "isCompleteTutorial";

class Tutorial : public FrontEndTest {
 protected:
  void SetUp() override { Open("Tutorial"); }
  // Looked up on each call, so it follows the manager of a reopened tutorial.
  TutorialManage& T() const { return *TutorialManager(); }
  // This name hides the Text component type inside the fixture, so tests that need the type write
  // fc::Text.
  std::string Text() const { return T().TipText->text; }
  std::string BackgroundSprite() const { return T().Background->GetComponent<Image>()->sprite; }
  // Clicks the button without going through the input queue, so the double-tap filter does not
  // apply: calls with no frame between them each count as a step.
  void Next() { ASSERT_TRUE(Press("NextTipButton")); }
};

TEST_F(Tutorial, LayoutHoldsEveryReference) {
  ASSERT_NE(TutorialManager(), nullptr);
  EXPECT_EQ(T().bg1, "UI/TutorialBg1");
  EXPECT_EQ(T().bg2, "UI/TutorialBg2");
  ASSERT_NE(T().Background, nullptr);
  ASSERT_NE(T().Background->GetComponent<Image>(), nullptr);
  ASSERT_NE(T().Focus, nullptr);
  ASSERT_NE(T().TipPanel, nullptr);
  ASSERT_NE(T().TipText, nullptr);
  EXPECT_EQ(T().TipText->gameObject()->transform.parent(), &T().TipPanel->transform);
  // Positions are local to one parent shared by the ring and the panel.
  EXPECT_EQ(T().Focus->transform.parent(), T().TipPanel->transform.parent());
}

// Read from the tutorial's own steps: each shows its words with the ring where it says, the
// picture it names (or the one before it), and the panel wholly on the canvas, clear of the ring.
TEST_F(Tutorial, EveryStepPlacesItsTextFocusPanelAndPicture) {
  // Taken once from the opening tip: the panel may move up and down between steps, but not
  // sideways.
  const float panelX = T().TipPanel->transform.localPosition.x;
  const std::span<const TutorialStep> steps = TutorialManage::Steps();
  // Tips are numbered from 0 to kLastStep - 1; reaching kLastStep itself ends the tutorial and has
  // no tip.
  ASSERT_EQ(steps.size(), static_cast<size_t>(TutorialManage::kLastStep));
  std::string picture;
  bool ring = true;
  for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
    const TutorialStep& step = steps[static_cast<size_t>(i)];
    SCOPED_TRACE("step " + std::to_string(i));
    if (i > 0) Next();
    // A step that names no picture matches neither line, so the picture of the step before stays
    // expected.
    if (step.picture == TutorialStep::Picture::Game) picture = T().bg1;
    if (step.picture == TutorialStep::Picture::WorldMap) picture = T().bg2;
    // Latches: once a step turns the ring off, no later step may bring it back.
    ring = ring && step.ring;
    EXPECT_EQ(T().CurrentStep(), i);
    EXPECT_EQ(Text(), step.text);
    EXPECT_EQ(T().Focus->transform.localPosition, step.focus);
    EXPECT_EQ(BackgroundSprite(), picture);
    EXPECT_EQ(T().Focus->activeSelf(), ring);
    EXPECT_EQ(T().TipPanel->transform.localPosition.x, panelX);
    const ui::Rect panel = ui::RectOf(*T().TipPanel), focus = ui::RectOf(*T().Focus);
    // The distance of the panel's centre from the middle plus half its height is its farthest
    // edge, which covers top and bottom in one check.
    EXPECT_LE(std::abs(panel.centre.y) + panel.size.y / 2, ScreenLayout::kCanvasH / 2)
        << "the tip lies on the canvas whatever its shape";
    // Clearance is vertical: a panel 300 high and a ring 200 high need centres at least 250 apart.
    EXPECT_GE(std::abs(panel.centre.y - focus.centre.y), (panel.size.y + focus.size.y) / 2)
        << "the tip covers none of the ring";
    EXPECT_TRUE(T().TipPanel->activeInHierarchy());
    EXPECT_FALSE(PlayerPrefs::HasKey(kKey));
    Step();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Tutorial");
  }
  EXPECT_EQ(picture, T().bg2) << "the tutorial ends on the world map";
  EXPECT_FALSE(ring) << "the ring goes at the last tip";
}

TEST_F(Tutorial, TheLastStepMarksItCompletedAndStartsTheGame) {
  // Starting at step 0, twelve presses reach step 12, the last one with a tip.
  for (int i = 0; i < 12; ++i) Next();
  ASSERT_EQ(T().CurrentStep(), 12);
  Next();
  EXPECT_EQ(PlayerPrefs::GetString(kKey), "completeTutorial");
  const std::string lastTip = TutorialManage::Steps().back().text;
  EXPECT_EQ(Text(), lastTip) << "step 13 shows no tip";

  // Taps after the end, before "Main" replaces the tutorial, do nothing.
  PlayerPrefs::DeleteKey(kKey);
  SaveData::Instance();
  // Holding the new world keeps its address from being reused, so the comparison below detects a
  // second replacement.
  const std::shared_ptr<SaveData> world = SaveData::HeldInstance();
  Next();
  Next();
  EXPECT_FALSE(PlayerPrefs::HasKey(kKey));
  EXPECT_EQ(&SaveData::Instance(), world.get()) << "the world save is dropped once, at step 13";
  EXPECT_EQ(Text(), lastTip);

  Step();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
}

TEST_F(Tutorial, ATapAnywhereIsTheNextStep) {
  // The middle of the canvas, then points far out towards its edges, none of them on the skip
  // button.
  for (Vec2 canvas : {Vec2{0, 0}, Vec2{-500, 1050}, Vec2{500, -1050}, Vec2{300, -950}}) {
    const int before = T().CurrentStep();
    engine_.input.QueueTapAtCanvas(canvas);
    Step(20);  // taps further apart than a double click
    EXPECT_EQ(T().CurrentStep(), before + 1) << "tap at " << canvas.x << ", " << canvas.y;
  }
}

TEST_F(Tutorial, ADoubleTapIsOneStep) {
  const int before = T().CurrentStep();
  engine_.input.QueueTapAtCanvas({0, 0});
  // Six frames at 60 Hz are 100 ms, close enough for the second tap to be taken as part of the
  // first.
  Step(6);
  engine_.input.QueueTapAtCanvas({0, 0});
  Step(20);
  EXPECT_EQ(T().CurrentStep(), before + 1);
}


TEST_F(Tutorial, SkippingEndsItAsFinishingDoesFromAnyStep) {
  // The first tip, one in the middle and the last.
  for (int from : {0, 5, 12}) {
    SCOPED_TRACE("skipped at step " + std::to_string(from));
    PlayerPrefs::DeleteKey(kKey);
    // Needed from the second pass on, when the pass before has left the game scene active.
    Open("Tutorial");
    for (int i = 0; i < from; ++i) Next();
    SaveData::Instance();
    const std::shared_ptr<SaveData> world = SaveData::HeldInstance();
    ASSERT_TRUE(Press("SkipTutorialButton"));
    EXPECT_EQ(PlayerPrefs::GetString(kKey), "completeTutorial");
    EXPECT_NE(&SaveData::Instance(), world.get()) << "the game that follows is a new one";
    // A tap after it, before the game replaces the tutorial, does nothing more.
    PlayerPrefs::DeleteKey(kKey);
    // The press still reaches a usable button; it is the ended tutorial that ignores it.
    Next();
    EXPECT_FALSE(PlayerPrefs::HasKey(kKey));
    Step();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
  }
}

TEST_F(Tutorial, TheSkipButtonTakesItsOwnTapsAndTheScreenAroundItStillSteps) {
  GameObject* skip = Object("SkipTutorialButton");
  ASSERT_NE(skip, nullptr);
  // The skip button must be the topmost hit at its centre, or the tap would fall through to the
  // next step.
  EXPECT_EQ(ui::HitTest(ui::RectOf(*skip).centre), skip);
  engine_.input.QueueTapAtCanvas({0, -300});
  // Long enough that the tap on the skip button is not swallowed as the second half of a double
  // tap.
  Step(20);
  EXPECT_EQ(T().CurrentStep(), 1);
  engine_.input.QueueTapAtCanvas(ui::RectOf(*skip).centre);
  Step(2);
  EXPECT_EQ(PlayerPrefs::GetString(kKey), "completeTutorial");
}

TEST_F(Tutorial, TapsAHundredAndFiftyMillisecondsApartAreEachAStep) {
  struct Gap {
    // 6 frames are 100 ms, 9 are 150 ms and 18 are 300 ms.
    int frames;  // between the two taps, at 60 Hz
    int steps;
  };
  // 100 ms is a double tap's second half; 150 ms is a player tapping on.
  for (const Gap g : {Gap{6, 1}, Gap{9, 2}, Gap{18, 2}}) {
    SCOPED_TRACE(std::to_string(g.frames) + " frames apart");
    // Opened anew so that neither the step nor the last tap of the previous gap affects this one.
    Open("Tutorial");
    const int before = T().CurrentStep();
    engine_.input.QueueTapAtCanvas({0, 0});
    Step(g.frames);
    engine_.input.QueueTapAtCanvas({0, 0});
    Step(30);
    EXPECT_EQ(T().CurrentStep(), before + g.steps);
  }
}

TEST_F(Tutorial, TheHintToTapPulsesAfterEachStepThenStandsAndStandsAtOnceWithLessMotion) {
  GameObject* hint = Object("TapHint");
  ASSERT_NE(hint, nullptr);
  auto* label = hint->GetComponent<fc::Text>();
  EXPECT_EQ(label->text, "点击屏幕继续");
  // Steps the game and samples the label's opacity once a frame.
  auto alphas = [&](int frames) {
    std::vector<float> seen;
    for (int i = 0; i < frames; ++i) {
      Step();
      seen.push_back(label->color.a);
    }
    return seen;
  };
  // One sample below 0.9 is enough to count as a pulse; a label standing whole stays above that
  // throughout.
  auto varies = [](const std::vector<float>& a) { return *std::min_element(a.begin(), a.end()) < 0.9f; };
  EXPECT_TRUE(varies(alphas(60))) << "it pulses while a step is new";
  // Runs for the full length of all pulses. With the 60 frames already sampled, the pulsing is
  // certainly over.
  alphas(PulseHint::kPeriod * PulseHint::kPulses);
  EXPECT_FALSE(varies(alphas(30))) << "then it stands whole";
  EXPECT_EQ(engine_.SecondsUntilDue(), std::numeric_limits<double>::infinity()) << "and the screen rests";
  Next();
  EXPECT_TRUE(varies(alphas(60))) << "a new step pulses again";
  motion::SetChosen(true);
  Next();
  EXPECT_FALSE(varies(alphas(60))) << "with less motion it stands whole at once";
  // Reached even when a check above fails, since EXPECT does not return; the choice must not stay
  // on after this test.
  motion::SetChosen(false);
}

}  // namespace
}  // namespace fc::test
