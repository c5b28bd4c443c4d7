#include "platform/ui/ui.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/scene/game_object.h"

namespace fc {

bool Button::Click() {
  if (!interactable || !gameObject()->activeInHierarchy()) return false;
  clickFrames = 6;
  Engine::Current().NoteFlash(this);
  if (onClick) {
    auto fn = onClick;  // the handler may replace itself
    fn();
  }
  return true;
}

void Slider::SetValueWithoutNotify(float v) { value_ = std::clamp(v, minValue, maxValue); }

void Slider::SetValue(float v) {
  float old = value_;
  SetValueWithoutNotify(v);
  if (value_ != old && onValueChanged) onValueChanged(value_);
}

void Slider::DragTo(float canvasX) {
  ui::Rect r = ui::RectOf(*gameObject());
  float w = std::max(1.0f, r.size.x);
  float t = std::clamp((canvasX - (r.centre.x - w / 2)) / w, 0.0f, 1.0f);
  SetValue(minValue + t * (maxValue - minValue));
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  if (onValueChanged) onValueChanged(isOn_);
}

bool Toggle::Click() {
  if (!interactable || !gameObject()->activeInHierarchy()) return false;
  SetIsOn(!isOn_);
  return true;
}

namespace ui {

namespace {
bool UnderCanvas(const GameObject& obj) {
  for (const Transform* t = &obj.transform; t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return true;
  return false;
}

void Collect(GameObject* o, std::vector<GameObject*>& out) {
  if (!o->activeSelf() || o->destroyPending()) return;
  out.push_back(o);
  for (Transform* c : o->transform.children()) Collect(c->gameObject(), out);
}
}  // namespace

Rect RectOf(const GameObject& obj) {
  Vec3 p = obj.transform.position();
  return {{p.x, p.y}, obj.transform.size};
}

bool IsUiObject(const GameObject& obj) { return UnderCanvas(obj); }

std::vector<GameObject*> DrawOrder() {
  std::vector<GameObject*> out;
  Engine::Current().scenes.ForEachObject([&](GameObject& o) {
    if (o.transform.parent() == nullptr && o.GetComponent<Canvas>()) Collect(&o, out);
  });
  return out;
}

GameObject* HitTest(Vec2 p) {
  auto order = DrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* o = *it;
    if (!RectOf(*o).Contains(p)) continue;
    if (auto* s = o->GetComponent<Selectable>(); s && s->enabled) return o;
    if (auto* img = o->GetComponent<Image>(); img && img->raycastTarget) return o;
  }
  return nullptr;
}

void ProcessPointer() {
  // The press flash of a click lasts a few frames.
  Engine::Current().CountDownFlashes();
  Input& in = Engine::Current().input;
  auto& f = in.frame;
  Vec2 canvas = in.layout.ScreenToCanvas(f.position);
  GameObject* pressed = in.pressedWidgetId ? Engine::Current().Resolve(in.pressedWidgetId) : nullptr;
  if (f.down) {
    GameObject* hit = HitTest(canvas);
    if (hit) {
      f.downForUi = true;
      in.pressedWidgetId = hit->id();
      if (auto* s = hit->GetComponent<Selectable>()) {
        s->pressed = s->interactable;
        if (auto* sl = dynamic_cast<Slider*>(s); sl && sl->interactable) sl->DragTo(canvas.x);
      }
    } else {
      in.pressedWidgetId = 0;
    }
    return;
  }
  if (!pressed) return;
  auto* s = pressed->GetComponent<Selectable>();
  if (f.held && s) {
    if (auto* sl = dynamic_cast<Slider*>(s); sl && sl->interactable) sl->DragTo(canvas.x);
  }
  if (f.up) {
    in.pressedWidgetId = 0;
    if (!s) return;
    s->pressed = false;
    // Buttons act on release, over the widget they were pressed on.
    if (!RectOf(*pressed).Contains(canvas)) return;
    if (auto* b = dynamic_cast<Button*>(s)) b->Click();
    else if (auto* t = dynamic_cast<Toggle*>(s)) t->Click();
  }
}

}  // namespace ui
}  // namespace fc
