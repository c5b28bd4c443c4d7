/*
 * Leads the player through a fixed table of tips and pulses a label that invites the next tap.
 * NextTip and SkipTutorial move index and leave the rest to Tips, which shows that step or, at
 * kLastStep, finishes the tutorial. Each tip shown restarts PulseHint, which counts frames and so
 * requests the next one until it comes to rest.
 */
#include "frontend/tutorial_manage.h"

#include "frontend/main_menu_manager.h"

#include <cmath>
#include <iterator>

#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/motion.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "world/save_data.h"

namespace fc {

void TutorialManage::Start() { Tips(index); }

void TutorialManage::NextTip() {
  // Stops counting past the end: further taps before "Main" replaces the scene do nothing.
  if (index > kLastStep) return;
  // A tap at step 13 raises index to 14, which Tips ignores, so Finish does not run a second time.
  ++index;
  Tips(index);
}

void TutorialManage::SkipTutorial() {
  if (index >= kLastStep) return;
  index = kLastStep;
  Tips(index);
}

void PulseHint::Restart() {
  // 60 * 3 = 180 frames. With reduced motion it is 0, and Apply then sets full opacity straight
  // away.
  left = motion::Reduced() ? 0 : kPeriod * kPulses;
  Apply();
  if (left > 0) Engine::Current().RequestFrame();
}

void PulseHint::Update() {
  if (left <= 0) return;
  --left;
  Apply();
  // It counts frames: they must keep coming until it stands still.
  if (left > 0) Engine::Current().RequestFrame();
}

void PulseHint::Apply() {
  auto* label = gameObject()->GetComponent<Text>();
  if (!label) return;
  const float phase = static_cast<float>(left % kPeriod) / kPeriod;  // 1 -> 0 through a pulse
  // Opacity dips and returns within each pulse: left % kPeriod of 0 gives 1.0, 15 gives 0.725 and
  // 30 gives the lowest value, 0.45. When left reaches 0 the label stays fully opaque.
  label->color.a = left > 0 && !motion::Reduced() ? 0.45f + 0.55f * std::abs(2 * phase - 1) : 1.0f;
}

void TutorialManage::ShowBackground(const std::string& sprite) {
  if (!Background) return;
  if (auto* img = Background->GetComponent<Image>()) img->sprite = sprite;
}

namespace {
using Picture = TutorialStep::Picture;
const TutorialStep kSteps[] = {
    {"这个就是您所控制的角色", {0, 0, 0}, Picture::Game},
    {"上方就是人物相关信息，血量归零就会死", {0, 1005, 0}},
    {"饱食度归零会开始掉血，行动力归零旧不能行动了", {0, 1005, 0}},
    {"点击回合结束按钮就会消耗部分饱食度，并恢复一些行动力", {300, -950, 0}},
    {"结束回合后敌人就会行动，他们会尝试接近并攻击你", {0, -400, 0}},
    {"你只能点击临近的敌人来攻击他们", {0, 128, 0}},
    {"对于远处的敌人需要走到临近他们的格子才能攻击", {0, -400, 0}},
    {"地图上散落很多物资，你可以通过拾取来恢复血量和饱食度", {-128, -256, 0}},
    {"您可以移动到箭头位置来前往下一张地图", {0, 670, 0}},
    {"在此之前您需要点击地图来查看您的位置", {-300, -900, 0}},
    {"这个代表您现在所在的位置", {-128, -384, 0}, Picture::WorldMap},
    {"您需要前往到地图的逃离点，到达逃离点就会获得胜利", {384, 670, 0}},
    {"最后祝您玩的愉快！", {0, 400, 0}, Picture::Same, false},
};
// kLastStep has no entry of its own, so adding or removing a tip means changing it as well.
static_assert(std::size(kSteps) == TutorialManage::kLastStep);
}  // namespace

std::span<const TutorialStep> TutorialManage::Steps() { return kSteps; }

void TutorialManage::Tips(int index) {
  // Must be caught before the table is read, since kSteps ends at index 12.
  if (index == kLastStep) return Finish();
  if (index < 0 || index > kLastStep) return;
  const TutorialStep& step = kSteps[index];
  if (step.picture == Picture::Game) ShowBackground(bg1);
  if (step.picture == Picture::WorldMap) ShowBackground(bg2);
  PopupTip(step.text, step.focus);
  // Nothing here turns the ring back on, so a tip placed after one with ring = false would show
  // without it.
  if (!step.ring && Focus) Focus->SetActive(false);
}

void TutorialManage::Finish() {
  PlayerPrefs::SetString("isCompleteTutorial", "completeTutorial");
  // The game that follows is a new one, whatever an earlier game of this run left in memory.
  MainMenuManager::StartNewWorld();
  SceneManager::LoadScene("Main");
}

void TutorialManage::PopupTip(const std::string& text, Vec3 vector) {
  if (Focus) Focus->transform.localPosition = vector;
  if (TipText) TipText->text = text;
  if (TipPanel) {
    // The panel sits 400 units below the ring, or above it when the ring is lower than -500: a
    // ring at -400 puts it at -800, one at -950 at -550.
    const float y = vector.y >= -500 ? vector.y - 400 : vector.y + 400;
    TipPanel->transform.localPosition = Vec3(TipPanel->transform.localPosition.x, y, 0);
  }
  if (TapHint)
    if (auto* pulse = TapHint->GetComponent<PulseHint>()) pulse->Restart();
}

}  // namespace fc
