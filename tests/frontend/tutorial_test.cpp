#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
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

struct TipRow {
  int step;
  const char* text;
  Vec3 focus;
  float panelY;
  const char* background;
};

// Every step that shows a tip, as the player sees it.
const TipRow kTips[] = {
    {0, "这个就是您所控制的角色", {0, 0, 0}, -400, "UI/TutorialBg1"},
    {1, "上方就是人物相关信息，血量归零就会死", {0, 1005, 0}, 605, "UI/TutorialBg1"},
    {2, "饱食度归零会开始掉血，行动力归零旧不能行动了", {0, 1005, 0}, 605, "UI/TutorialBg1"},
    {3, "点击回合结束按钮就会消耗部分饱食度，并恢复一些行动力", {300, -950, 0}, -550, "UI/TutorialBg1"},
    {4, "结束回合后敌人就会行动，他们会尝试接近并攻击你", {0, -400, 0}, -800, "UI/TutorialBg1"},
    {5, "你只能点击临近的敌人来攻击他们", {0, 128, 0}, -272, "UI/TutorialBg1"},
    {6, "对于远处的敌人需要走到临近他们的格子才能攻击", {0, -400, 0}, -800, "UI/TutorialBg1"},
    {7, "地图上散落很多物资，你可以通过拾取来恢复血量和饱食度", {-128, -256, 0}, -656, "UI/TutorialBg1"},
    {8, "您可以移动到箭头位置来前往下一张地图", {0, 670, 0}, 270, "UI/TutorialBg1"},
    {9, "在此之前您需要点击地图来查看您的位置", {-300, -900, 0}, -500, "UI/TutorialBg1"},
    {10, "这个代表您现在所在的位置", {-128, -384, 0}, -784, "UI/TutorialBg2"},
    {11, "您需要前往到地图的逃离点，到达逃离点就会获得胜利", {384, 670, 0}, 270, "UI/TutorialBg2"},
    {12, "最后祝您玩的愉快！", {0, 400, 0}, 0, "UI/TutorialBg2"},
};

class Tutorial : public FrontEndTest {
 protected:
  void SetUp() override { Open("Tutorial"); }
  TutorialManage& T() const { return *TutorialManager(); }
  std::string Text() const { return T().TipText->text; }
  std::string BackgroundSprite() const { return T().Background->GetComponent<Image>()->sprite; }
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

TEST_F(Tutorial, EveryStepPlacesItsTextFocusPanelAndPicture) {
  const float panelX = T().TipPanel->transform.localPosition.x;
  for (const TipRow& row : kTips) {
    SCOPED_TRACE("step " + std::to_string(row.step));
    if (row.step > 0) Next();
    EXPECT_EQ(T().CurrentStep(), row.step);
    EXPECT_EQ(Text(), row.text);
    EXPECT_EQ(T().Focus->transform.localPosition, row.focus);
    EXPECT_EQ(T().TipPanel->transform.localPosition, Vec3(panelX, row.panelY, 0));
    EXPECT_EQ(BackgroundSprite(), row.background);
    EXPECT_EQ(T().Focus->activeSelf(), row.step < 12) << "the ring goes at the last tip";
    EXPECT_TRUE(T().TipPanel->activeInHierarchy());
    EXPECT_FALSE(PlayerPrefs::HasKey(kKey));
    Step();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Tutorial");
  }
}

TEST_F(Tutorial, TheLastStepMarksItCompletedAndStartsTheGame) {
  for (int i = 0; i < 12; ++i) Next();
  ASSERT_EQ(T().CurrentStep(), 12);
  Next();
  EXPECT_EQ(PlayerPrefs::GetString(kKey), "completeTutorial");
  EXPECT_EQ(Text(), "最后祝您玩的愉快！") << "step 13 shows no tip";

  // Taps after the end, before "Main" replaces the tutorial, do nothing.
  PlayerPrefs::DeleteKey(kKey);
  SaveData::Instance();
  const std::shared_ptr<SaveData> world = SaveData::HeldInstance();
  Next();
  Next();
  EXPECT_FALSE(PlayerPrefs::HasKey(kKey));
  EXPECT_EQ(&SaveData::Instance(), world.get()) << "the world save is dropped once, at step 13";
  EXPECT_EQ(Text(), "最后祝您玩的愉快！");

  Step();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
}

TEST_F(Tutorial, ATapAnywhereIsTheNextStep) {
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
  Step(6);
  engine_.input.QueueTapAtCanvas({0, 0});
  Step(20);
  EXPECT_EQ(T().CurrentStep(), before + 1);
}


TEST_F(Tutorial, SkippingEndsItAsFinishingDoesFromAnyStep) {
  for (int from : {0, 5, 12}) {
    SCOPED_TRACE("skipped at step " + std::to_string(from));
    PlayerPrefs::DeleteKey(kKey);
    Open("Tutorial");
    for (int i = 0; i < from; ++i) Next();
    SaveData::Instance();
    const std::shared_ptr<SaveData> world = SaveData::HeldInstance();
    ASSERT_TRUE(Press("SkipTutorialButton"));
    EXPECT_EQ(PlayerPrefs::GetString(kKey), "completeTutorial");
    EXPECT_NE(&SaveData::Instance(), world.get()) << "the game that follows is a new one";
    // A tap after it, before the game replaces the tutorial, does nothing more.
    PlayerPrefs::DeleteKey(kKey);
    Next();
    EXPECT_FALSE(PlayerPrefs::HasKey(kKey));
    Step();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
  }
}

TEST_F(Tutorial, TheSkipButtonTakesItsOwnTapsAndTheScreenAroundItStillSteps) {
  GameObject* skip = Object("SkipTutorialButton");
  ASSERT_NE(skip, nullptr);
  EXPECT_EQ(ui::HitTest(ui::RectOf(*skip).centre), skip);
  engine_.input.QueueTapAtCanvas({0, -300});
  Step(20);
  EXPECT_EQ(T().CurrentStep(), 1);
  engine_.input.QueueTapAtCanvas(ui::RectOf(*skip).centre);
  Step(2);
  EXPECT_EQ(PlayerPrefs::GetString(kKey), "completeTutorial");
}

TEST_F(Tutorial, TapsAHundredAndFiftyMillisecondsApartAreEachAStep) {
  struct Gap {
    int frames;  // between the two taps, at 60 Hz
    int steps;
  };
  // 100 ms is a double tap's second half; 150 ms is a player tapping on.
  for (const Gap g : {Gap{6, 1}, Gap{9, 2}, Gap{18, 2}}) {
    SCOPED_TRACE(std::to_string(g.frames) + " frames apart");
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
  auto alphas = [&](int frames) {
    std::vector<float> seen;
    for (int i = 0; i < frames; ++i) {
      Step();
      seen.push_back(label->color.a);
    }
    return seen;
  };
  auto varies = [](const std::vector<float>& a) { return *std::min_element(a.begin(), a.end()) < 0.9f; };
  EXPECT_TRUE(varies(alphas(60))) << "it pulses while a step is new";
  alphas(PulseHint::kPeriod * PulseHint::kPulses);
  EXPECT_FALSE(varies(alphas(30))) << "then it stands whole";
  EXPECT_EQ(engine_.SecondsUntilDue(), std::numeric_limits<double>::infinity()) << "and the screen rests";
  Next();
  EXPECT_TRUE(varies(alphas(60))) << "a new step pulses again";
  motion::SetChosen(true);
  Next();
  EXPECT_FALSE(varies(alphas(60))) << "with less motion it stands whole at once";
  motion::SetChosen(false);
}

}  // namespace
}  // namespace fc::test
