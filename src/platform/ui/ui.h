#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"
#include "platform/scene/component.h"

namespace fc {

class GameObject;

// Root of a widget tree. Children's positions are canvas units relative to their parent,
// origin at the centre of the 1080 x 2160 canvas, y up; Transform::size is the rectangle.
class Canvas : public Component {};

// A picture in a rectangle. Panels are images too. "sliced" keeps the frame's border crisp.
class Image : public Component {
 public:
  std::string sprite;  // resource path; empty draws a plain rectangle in `color`
  Color color{};
  bool sliced = false;
  int border = 12;          // sprite pixels kept unscaled when sliced
  bool raycastTarget = false;  // a press on it goes to the UI (modal panels)
  bool preserveAspect = false;
};

class Text : public Component {
 public:
  enum class Align { Left, Center, Right };
  std::string text;  // UTF-8
  Color color{0.1f, 0.1f, 0.1f, 1};
  int fontSize = 48;  // canvas units
  Align align = Align::Center;
  bool bold = false;
  bool outline = false;
};

class Selectable : public Component {
 public:
  bool interactable = true;
  bool pressed = false;  // a finger or the mouse is down on it
  // Smallest rectangle a press may land in, centred on the widget: a finger's size, where
  // the art is drawn smaller (a slider's track, a switch).
  Vec2 hitSize{0, 0};
};

class Button : public Selectable {
 public:
  std::function<void()> onClick;
  // The key that clicks it while its layer is on top: Escape for the way back, Enter for the
  // answer "confirm", Space for a screen's main action.
  Key hotkey = Key::None;
  // A click as the UI gives it: only when active and interactable.
  bool Click();
  int clickFrames = 0;  // frames left of the press flash (set by Click, which lists the flash)
  // A press this soon after this button's click is the same intent and goes nowhere. A button
  // that is pressed again and again on purpose (a slide show's next) takes a shorter window.
  double oneIntentSeconds = Input::kOneIntentSeconds;
};

class Slider : public Selectable {
 public:
  float minValue = 0, maxValue = 1;
  float value() const { return value_; }
  void SetValue(float v);  // clamps; runs onValueChanged when it changes
  void SetValueWithoutNotify(float v);
  std::function<void(float)> onValueChanged;
  // Drag: canvas x of the pointer inside the slider's rectangle.
  void DragTo(float canvasX);

 private:
  float value_ = 1;
};

class Toggle : public Selectable {
 public:
  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);  // runs onValueChanged when it changes
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  bool Click();
  std::function<void(bool)> onValueChanged;

 private:
  bool isOn_ = true;
};

// Keeps a widget in its place as the canvas grows past the reference size: to the side it
// keeps to, or over the whole canvas. With a board beside (ScreenLayout::BoardBeside) it may
// stand in a column beside the board, somewhere of its own, or on a point of the board.
class Anchor : public Component {
 public:
  Vec2 edge;                // -1..1 per axis: the side kept to (-1 left/bottom, 1 right/top)
  bool stretch = false;     // takes the whole canvas (dim layers, full-screen presses)
  float landscapeSide = 0;  // board beside: -1 the column left of it, 1 the one right of it
  // Board beside: its local position and size there (unset: as elsewhere).
  std::optional<Vec2> besidePos, besideSize;
  std::optional<Vec2> pinWorld;  // board beside: on this world point (a label on the board)
  static constexpr float kEdgeMargin = 40;  // canvas units between a column's widget and the edge
  void Awake() override;
  void Update() override;
  void Apply();  // at once; later again whenever the layout changes

 private:
  Vec3 base_;
  Vec2 baseSize_;
  std::optional<ScreenLayout> appliedFor_;
};

namespace ui {
// Canvas-space rectangle of a widget object (centre and size).
struct Rect {
  Vec2 centre, size;
  bool Contains(Vec2 p) const {
    return p.x >= centre.x - size.x / 2 && p.x <= centre.x + size.x / 2 && p.y >= centre.y - size.y / 2 &&
           p.y <= centre.y + size.y / 2;
  }
};
Rect RectOf(const GameObject& obj);
// Where a press counts for the widget: its rectangle, grown to its Selectable's hitSize.
Rect HitRectOf(const GameObject& obj);
bool IsUiObject(const GameObject& obj);
// Topmost active widget object under a canvas point that takes presses, or nullptr.
GameObject* HitTest(Vec2 canvasPoint);
// Routes this frame's pointer to the widgets (press, drag, release-click), after its keys.
void ProcessPointer();
// This frame's keys: hotkeys of the top layer's buttons, Enter on the focused widget, arrows
// moving the focus between the top layer's widgets, Tab to the next one in drawing order.
// Keys that none of them took are left in the frame's keysLeft, for the game.
void ProcessKeys();
// The widgets a player can use now: interactable, on the topmost full-screen layer.
std::vector<GameObject*> TopLayerWidgets();
// A full-screen modal layer (a panel's backdrop) is showing.
bool ModalLayerOpen();
// Every object of the loaded scenes that is under a Canvas, in drawing order.
std::vector<GameObject*> DrawOrder();
}  // namespace ui

}  // namespace fc
