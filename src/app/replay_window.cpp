#include "app/replay_window.h"

#include <chrono>
#include <cmath>

#include "app/replay_play.h"
#include "frontend/audio_manager.h"
#include "platform/backend/backend.h"
#include "platform/engine.h"
#include "platform/render/draw_list.h"
#include "platform/ui/ui.h"
#include "scenes/widgets.h"

namespace fc::app {

// The controls are drawn as the game's buttons are, but are no widgets of its: nothing of the
// game's UI sees them, and a replayed tap that falls where they stand still reaches the board.
void ReplayWindow::Frame(float) {
  if (!root_.Get()) Build();  // the game screen was made again (a journey, a load)
  for (const PointerEvent& e : engine_.input.TakePointerQueue())
    if (e.type == PointerEvent::Type::Down) Press(engine_.input.layout.ScreenToCanvas(e.position));
  for (Key k : engine_.input.TakeKeyQueue()) {
    if (k == Key::Space) paused_ = !paused_;
    else if (k == Key::Right) NextTurn();
    else if (k == Key::Escape) Leave();
  }
  if (!paused_)
    for (int i = 0; i < speed_ && play_.StepFrame(); ++i) {
    }
  if (!root_.Get()) Build();
  Show();
  // Stepping drew the frame; a paused one is drawn as it stands, with the controls' news.
  if (paused_ || play_.done()) engine_.backend().Draw(engine_);
  if (!paused_ && !play_.done()) engine_.RequestFrame();
}

void ReplayWindow::NextTurn() {
  paused_ = true;
  play_.StepToNextTurn();
}

void ReplayWindow::Leave() {
  if (leave_) leave_();
  else engine_.Quit();
}

void ReplayWindow::Build() {
  Scene* s = engine_.scenes.active();
  if (!s) return;
  controls_.clear();
  auto add = [this](const char* caption, std::function<void()> act) {
    Control c;
    c.caption = caption;
    c.act = std::move(act);
    controls_.push_back(std::move(c));
  };
  add("暂停", [this] { paused_ = !paused_; });
  add("1x", [this] { speed_ = 1; });
  add("4x", [this] { speed_ = 4; });
  add("16x", [this] { speed_ = 16; });
  add("下一回合", [this] { NextTurn(); });
  // Where the window cannot be closed, leaving has a control of its own.
  if (leave_) add("返回", [this] { Leave(); });
  std::vector<std::string> captions;
  for (const Control& c : controls_) captions.push_back(c.caption);
  const ReplayControls made = MakeReplayControls(*s, captions);
  root_ = ObjectRef(made.root);
  for (size_t i = 0; i < controls_.size() && i < made.buttons.size(); ++i) {
    controls_[i].object = ObjectRef(made.buttons[i]);
    if (Transform* t = made.buttons[i]->transform.Find("ReplayControlText" + std::to_string(i)))
      controls_[i].label = t->gameObject()->GetComponent<Text>();
  }
  // A frame in the focus ring's colour, of four bars fitted to the button's size as shown.
  for (size_t i = 1; i <= 3 && i < controls_.size(); ++i) {
    GameObject* button = controls_[i].object.Get();
    if (!button) continue;
    GameObject* frame = widgets::MakeNode(*s, &button->transform, "ReplayChosenFrame" + std::to_string(i), {0, 0}, {});
    for (int side = 0; side < 4; ++side)
      widgets::MakeNode(*s, &frame->transform, "ReplayChosenBar" + std::to_string(side), {0, 0}, {})
          ->AddComponent<Image>()
          ->color = kFocusRing;
    controls_[i].chosenFrame = ObjectRef(frame);
  }
  status_ = made.caption;
}

void ReplayWindow::Press(Vec2 canvas) {
  // The second press of a double click is one intent with the first: one pause, one turn.
  const double now = clock_ ? clock_()
                            : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (now - lastPress_ < Input::kOneIntentSeconds) return;
  for (Control& c : controls_) {
    GameObject* o = c.object.Get();
    if (!o) continue;
    const ui::Rect r = ui::RectOf(*o);
    if (std::abs(canvas.x - r.centre.x) <= r.size.x / 2 && std::abs(canvas.y - r.centre.y) <= r.size.y / 2) {
      if (AudioManager* a = AudioManager::Alive()) a->PlaySFX("click");
      lastPress_ = now;
      c.act();
      return;
    }
  }
}

void ReplayWindow::Show() {
  if (controls_.empty()) return;
  if (controls_[0].label) controls_[0].label->text = paused_ ? "继续" : "暂停";
  // The chosen speed stands pressed in and framed; the other two stand raised, as any button
  // that can be pressed does.
  constexpr float kBar = 6;
  for (size_t i = 1; i <= 3 && i < controls_.size(); ++i) {
    const bool chosen = (i == 1 ? 1 : i == 2 ? 4 : 16) == speed_;
    GameObject* o = controls_[i].object.Get();
    if (!o) continue;
    if (auto* img = o->GetComponent<Image>()) img->sprite = chosen ? "UI/ButtonPressed" : "UI/Button";
    GameObject* frame = controls_[i].chosenFrame.Get();
    if (!frame) continue;
    frame->SetActive(chosen);
    const Vec2 size = o->transform.size;
    const Vec2 at[] = {{0, (size.y + kBar) / 2}, {0, -(size.y + kBar) / 2}, {-(size.x + kBar) / 2, 0}, {(size.x + kBar) / 2, 0}};
    const Vec2 bar[] = {{size.x + 2 * kBar, kBar}, {size.x + 2 * kBar, kBar}, {kBar, size.y}, {kBar, size.y}};
    for (int side = 0; side < 4; ++side)
      if (Transform* t = frame->transform.Find("ReplayChosenBar" + std::to_string(side))) {
        t->localPosition = Vec3(at[side]);
        t->size = bar[side];
      }
  }
  if (!status_) return;
  if (play_.partedAtTurn()) status_->text = "回放与记录不符：第" + std::to_string(play_.partedAtTurn()) + "回合";
  else if (play_.done()) status_->text = "回放结束";
  else status_->text = "回放 第" + std::to_string(play_.turn() + 1) + "回合";
}

}  // namespace fc::app
