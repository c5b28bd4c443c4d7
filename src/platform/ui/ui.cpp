/*
 * Turns each frame's keys and pointer into clicks, drags and focus moves on widgets, and places
 * anchored widgets for the current screen. ProcessPointer drives a frame: keys, then the press
 * flashes, then press, drag or release. Both inputs rest on DrawOrder, where a later object lies
 * on top: the pointer searches it from the back, the keys use only what follows the last
 * full-canvas backdrop. What must outlast a frame sits in the engine's Input, with the pressed and
 * focused widgets held as ids and resolved again at each use, since a click handler may remove
 * them.
 */
#include "platform/ui/ui.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/motion.h"
#include "platform/scene/time.h"

namespace fc {

namespace {

// Tells the engine's listener about the outermost click, before and after its handler.
class ClickNotice {
 public:
  explicit ClickNotice(GameObject& widget) : engine_(Engine::Current()), widget_(widget) {
    // The increment stands first in the condition so the depth rises even with no listener,
    // matching the destructor's unconditional decrement. A click made inside another's handler
    // finds the depth above 0 and stays silent.
    outer_ = engine_.clickDepth++ == 0 && engine_.onWidgetClicked;
    if (outer_) engine_.onWidgetClicked(widget_, false);
  }
  ~ClickNotice() {
    --engine_.clickDepth;
    if (outer_ && engine_.onWidgetClicked) engine_.onWidgetClicked(widget_, true);
  }
  ClickNotice(const ClickNotice&) = delete;
  ClickNotice& operator=(const ClickNotice&) = delete;

 private:
  Engine& engine_;
  GameObject& widget_;
  bool outer_ = false;
};

}  // namespace

bool Button::Click() {
  if (!interactable || !gameObject()->activeInHierarchy()) return false;
  // Lives until the return, so the listener's second call comes after onClick has run.
  ClickNotice notice(*gameObject());
  // The press flash is decoration: with less motion the button is at once as it was.
  if (!motion::Reduced()) {
    // A click during a running flash sets the count back to 6. Note then adds no second entry,
    // which would make the flash count down twice a frame.
    clickFrames = 6;
    Engine::Current().flashes.Note(this);
  }
  if (onClick) {
    auto fn = onClick;  // the handler may replace itself
    fn();
  }
  return true;
}

// Needs minValue <= maxValue, as std::clamp does. Changing the limits later does not clamp the
// stored value again.
void Slider::SetValueWithoutNotify(float v) { value_ = std::clamp(v, minValue, maxValue); }

void Slider::SetValue(float v) {
  // The comparison is between clamped values: at 1 in a 0..1 range, SetValue(3) runs no handler.
  // The handler already sees the new value through value().
  float old = value_;
  SetValueWithoutNotify(v);
  if (value_ != old && onValueChanged) onValueChanged(value_);
}

void Slider::DragTo(float canvasX) {
  ui::Rect r = ui::RectOf(*gameObject());
  float w = std::max(1.0f, r.size.x);
  // The pointer's share of the width, from the left edge: centre 0, width 660 and canvasX 165 give
  // (165 + 330) / 660 = 0.75. The floor of 1 on the width prevents a division by zero.
  float t = std::clamp((canvasX - (r.centre.x - w / 2)) / w, 0.0f, 1.0f);
  SetValue(minValue + t * (maxValue - minValue));
}

void Toggle::SetIsOn(bool on) {
  // Also ends the recursion when a handler sets the same state again.
  if (on == isOn_) return;
  isOn_ = on;
  if (onValueChanged) onValueChanged(isOn_);
}

bool Toggle::Click() {
  if (!interactable || !gameObject()->activeInHierarchy()) return false;
  ClickNotice notice(*gameObject());
  SetIsOn(!isOn_);
  return true;
}

void Anchor::Awake() {
  // Apply starts from these values each time, not from the current transform, so repeated layout
  // changes do not add up.
  base_ = transform().localPosition;
  baseSize_ = transform().size;
}

void Anchor::Update() {
  // Only a changed layout triggers this. After changing edge, pinWorld or the other settings on a
  // placed widget, call Apply.
  if (!appliedFor_ || !(*appliedFor_ == Engine::Current().input.layout)) Apply();
}

void Anchor::Apply() {
  const ScreenLayout& l = Engine::Current().input.layout;
  const Vec2 c = l.CanvasSize();
  // Recorded before the early returns below, or Update would apply those cases again every frame.
  appliedFor_ = l;
  if (stretch) {
    transform().localPosition = Vec3(0, 0, base_.z);
    transform().size = c;
    return;
  }
  const bool beside = l.BoardBeside();
  const Vec2 size = beside && besideSize ? *besideSize : baseSize_;
  transform().size = size;
  // One that only changes size leaves its position to whoever set it.
  if (edge == Vec2{} && landscapeSide == 0 && !besidePos && !pinWorld) return;
  // With the board beside, the first match wins: pinWorld, besidePos, then landscapeSide. Anything
  // else shifts with the canvas edge. The base z is kept throughout.
  Vec3 p = base_;
  if (beside && pinWorld) {
    const Vec2 q = l.WorldToCanvas(*pinWorld);
    p.x = q.x, p.y = q.y;
  } else if (beside && besidePos) {
    p.x = besidePos->x, p.y = besidePos->y;
  } else if (beside && landscapeSide != 0) {
    const float board = l.BoardHalfWidthOnCanvas();
    // The middle of the column between board and canvas edge: with half widths of 900 and 1900,
    // 900 + 1000 / 2 = 1400, negated for the left side.
    p.x = landscapeSide * (board + (c.x / 2 - board) / 2);
    // An edge.y of 1 or -1 leaves kEdgeMargin free at the top or bottom, and 0 centres. The floor
    // of 0 centres a widget too tall for the column instead of pushing it to the opposite side.
    p.y = edge.y * std::max(0.0f, c.y / 2 - kEdgeMargin - size.y / 2);
  } else {
    // Half the growth past the reference size, because the origin is at the centre: 240 units of
    // extra height move a widget with edge.y = 1 up by 120.
    const Vec2 grow{(c.x - ScreenLayout::kCanvasW) / 2, (c.y - ScreenLayout::kCanvasH) / 2};
    p.x += edge.x * grow.x;
    p.y += edge.y * grow.y;
  }
  transform().localPosition = p;
}

namespace ui {

namespace {
bool UnderCanvas(const GameObject& obj) {
  for (const Transform* t = &obj.transform; t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return true;
  return false;
}

void Collect(GameObject* o, std::vector<GameObject*>& out) {
  // Skips the whole subtree, so children of a hidden or dying parent are neither drawn nor hit.
  if (!o->activeSelf() || o->destroyPending()) return;
  out.push_back(o);
  for (Transform* c : o->transform.children()) Collect(c->gameObject(), out);
}
}  // namespace

Rect RectOf(const GameObject& obj) {
  Vec3 p = obj.transform.position();
  return {{p.x, p.y}, obj.transform.size};
}

Rect HitRectOf(const GameObject& obj) {
  Rect r = RectOf(obj);
  // Grows each axis separately: a 660 x 70 widget with hitSize {0, 120} takes presses in 660 x
  // 120.
  if (auto* s = obj.GetComponent<Selectable>()) r.size = {std::max(r.size.x, s->hitSize.x), std::max(r.size.y, s->hitSize.y)};
  return r;
}

bool IsUiObject(const GameObject& obj) { return UnderCanvas(obj); }

std::vector<GameObject*> DrawOrder() {
  std::vector<GameObject*> out;
  Engine::Current().scenes.ForEachObject([&](GameObject& o) {
    // Walks start only at parentless canvases; one nested under another is reached through its
    // root and so is not listed twice.
    if (o.transform.parent() == nullptr && o.GetComponent<Canvas>()) Collect(&o, out);
  });
  return out;
}

GameObject* HitTest(Vec2 p) {
  auto order = DrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* o = *it;
    if (!HitRectOf(*o).Contains(p)) continue;
    // Tests enabled but not interactable: a greyed-out button still catches the press instead of
    // letting it through to what lies behind.
    if (auto* s = o->GetComponent<Selectable>(); s && s->enabled) return o;
    if (auto* img = o->GetComponent<Image>(); img && img->raycastTarget) return o;
  }
  return nullptr;
}

namespace {
// Index in `order` just past the last active full-canvas modal backdrop (0: none).
size_t TopLayerStart(const std::vector<GameObject*>& order) {
  const Vec2 canvas = Engine::Current().input.layout.CanvasSize();
  size_t from = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    GameObject* o = order[i];
    if (!o->activeInHierarchy()) continue;
    auto* img = o->GetComponent<Image>();
    const Vec2 size = RectOf(*o).size;
    // No break, so the topmost backdrop wins. Storing i + 1 leaves the backdrop itself out of the
    // layer and keeps 0 free for "none", even for a backdrop at index 0. One unit of slack absorbs
    // rounding in the sizes.
    if (img && img->raycastTarget && size.x >= canvas.x - 1 && size.y >= canvas.y - 1) from = i + 1;
  }
  return from;
}
}  // namespace

bool ModalLayerOpen() { return TopLayerStart(DrawOrder()) > 0; }

std::vector<GameObject*> TopLayerWidgets() {
  auto order = DrawOrder();
  const size_t from = TopLayerStart(order);
  std::vector<GameObject*> out;
  for (size_t i = from; i < order.size(); ++i) {
    GameObject* o = order[i];
    auto* s = o->GetComponent<Selectable>();
    if (s && s->enabled && s->interactable && o->activeInHierarchy()) out.push_back(o);
  }
  return out;
}

namespace {
GameObject* WithHotkey(const std::vector<GameObject*>& layer, Key k) {
  // From the back, so the topmost button wins when two share a key.
  for (auto it = layer.rbegin(); it != layer.rend(); ++it)
    if (auto* b = (*it)->GetComponent<Button>(); b && b->hotkey == k) return *it;
  return nullptr;
}

void Activate(GameObject* o) {
  if (!o) return;
  if (auto* b = o->GetComponent<Button>()) b->Click();
  else if (auto* t = o->GetComponent<Toggle>()) t->Click();
}

// The nearest widget that way from `from`, favouring those straight ahead.
GameObject* Next(const std::vector<GameObject*>& layer, GameObject* from, Vec2 dir) {
  if (!from) return layer.empty() ? nullptr : layer.front();
  const Vec2 a = RectOf(*from).centre;
  GameObject* best = nullptr;
  float bestScore = 0;
  for (GameObject* o : layer) {
    if (o == from) continue;
    const Vec2 d = RectOf(*o).centre - a;
    const float along = d.x * dir.x + d.y * dir.y;
    // Drops widgets behind, level with or barely ahead of the start.
    if (along <= 1) continue;
    const float across = std::abs(d.x * dir.y - d.y * dir.x);
    // Sideways distance counts double: going right, a widget at (300, 0) scores 300 and beats one
    // at (100, 150), which scores 100 + 2 * 150 = 400.
    const float score = along + 2 * across;
    if (!best || score < bestScore) best = o, bestScore = score;
  }
  return best ? best : from;
}

// The widget after `from` in drawing order, round to the first.
GameObject* NextInOrder(const std::vector<GameObject*>& layer, GameObject* from) {
  if (layer.empty()) return nullptr;
  auto it = std::find(layer.begin(), layer.end(), from);
  // A null or vanished `from` also leads to the first widget. The end test must precede the
  // increment.
  if (it == layer.end() || ++it == layer.end()) return layer.front();
  return *it;
}
}  // namespace

void ProcessKeys() {
  Input& in = Engine::Current().input;
  // A held focus needs the check at the end even in a frame without keys.
  if (in.frame.keys.empty() && in.focusedWidgetId == 0) return;
  for (Key k : in.frame.keys) {
    // Gathered anew for each key, since the previous key's click may have opened or closed a
    // layer.
    const auto layer = TopLayerWidgets();
    GameObject* focused = in.focusedWidgetId ? Engine::Current().Resolve(in.focusedWidgetId) : nullptr;
    if (std::find(layer.begin(), layer.end(), focused) == layer.end()) focused = nullptr;
    const bool arrow = k == Key::Left || k == Key::Right || k == Key::Up || k == Key::Down;
    if (arrow && in.boardTakesArrows && in.boardTakesArrows()) {
      // The board's cursor moves instead; a ring left on a button would take Enter from it.
      in.frame.keysLeft.push_back(k);
      focused = nullptr;
      in.focusedWidgetId = 0;
      continue;
    }
    switch (k) {
      case Key::Enter: {
        // The focused widget comes before the Enter hotkey: with the ring on a cancel button,
        // Enter cancels.
        GameObject* target = focused ? focused : WithHotkey(layer, Key::Enter);
        if (target) Activate(target);
        else in.frame.keysLeft.push_back(k);
        break;
      }
      case Key::Escape:
      case Key::Space:
        // Goes by hotkey alone; the focused widget has no say here.
        if (GameObject* target = WithHotkey(layer, k)) Activate(target);
        else in.frame.keysLeft.push_back(k);
        break;
      case Key::Tab: focused = NextInOrder(layer, focused); break;
      case Key::Left: focused = Next(layer, focused, {-1, 0}); break;
      case Key::Right: focused = Next(layer, focused, {1, 0}); break;
      case Key::Up: focused = Next(layer, focused, {0, 1}); break;
      case Key::Down: focused = Next(layer, focused, {0, -1}); break;
      case Key::None: break;
    }
    in.focusedWidgetId = focused ? focused->id() : 0;
  }
  // A focus left on a layer that closed is dropped, so no ring is drawn on a dead widget.
  if (in.focusedWidgetId) {
    const auto layer = TopLayerWidgets();
    GameObject* focused = Engine::Current().Resolve(in.focusedWidgetId);
    if (std::find(layer.begin(), layer.end(), focused) == layer.end()) in.focusedWidgetId = 0;
  }
}

void ProcessPointer() {
  ProcessKeys();
  // The press flash of a click lasts a few frames.
  Engine& engine = Engine::Current();
  engine.flashes.CountDown(engine);
  Input& in = engine.input;
  auto& f = in.frame;
  Vec2 canvas = in.layout.ScreenToCanvas(f.position);
  GameObject* pressed = in.pressedWidgetId ? Engine::Current().Resolve(in.pressedWidgetId) : nullptr;
  const double now = Time::unscaledTime();
  if (f.down) {
    // The window is that of the button last clicked, and covers a press anywhere. With 0.5 s,
    // after a click at 10.0 a press at 10.3 is swallowed and one at 10.6 counts. A swallowed press
    // does not extend it.
    if (now - in.lastUiClickTime < in.lastUiClickIntent) {
      // The panel the first click closed may be gone already: the map must not get this.
      f.downForUi = true;
      in.pressedWidgetId = 0;
      return;
    }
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
    // Needs no hit test: DragTo clamps, so a finger that slides off the track still drives the
    // slider.
    if (auto* sl = dynamic_cast<Slider*>(s); sl && sl->interactable) sl->DragTo(canvas.x);
  }
  if (f.up) {
    in.pressedWidgetId = 0;
    if (!s) return;
    s->pressed = false;
    // Buttons act on release, over the widget they were pressed on.
    if (!HitRectOf(*pressed).Contains(canvas)) return;
    bool clicked = false;
    double intent = Input::kOneIntentSeconds;
    if (auto* b = dynamic_cast<Button*>(s)) {
      intent = b->oneIntentSeconds;
      clicked = b->Click();
    } else if (auto* t = dynamic_cast<Toggle*>(s)) {
      clicked = t->Click();
    }
    // A slider's release or a refused click leaves `clicked` false, so the next press is not held
    // back.
    if (clicked) {
      in.lastUiClickTime = now;
      in.lastUiClickIntent = intent;
    }
  }
}

}  // namespace ui
}  // namespace fc
