#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/core/math.h"

namespace fc {

class GameObject;

// How the canvas fills the window: the 1080 x 2160 reference scaled to fit, then grown in
// its long side to the window's shape, so there are no bars; the centre stays the centre.
struct ScreenLayout {
  int width = 1080, height = 2160;  // window pixels
  static constexpr float kCanvasW = 1080, kCanvasH = 2160;  // the reference, always inside
  static constexpr float kUnitsPerCell = 128;
  float Scale() const;
  Vec2 CanvasSize() const;  // at least the reference in both sides
  Vec2 Offset() const;  // pixel position of the canvas's top-left corner
  // Canvas units: origin at the centre, y up.
  Vec2 ScreenToCanvas(Vec2 screen) const;
  Vec2 CanvasToScreen(Vec2 canvas) const;
};

// The main camera: world (0, 0) at the canvas centre, one world unit = 128 canvas units.
class Camera {
 public:
  static Vec3 ScreenToWorldPoint(Vec3 screen);
  static Vec2 WorldToScreenPoint(Vec3 world);
};

// Keys a desktop player may use; everything they do can be done by touch too.
enum class Key { None, Escape, Enter, Space, Left, Right, Up, Down };

struct PointerEvent {
  enum class Type { Down, Up, Move };
  Type type;
  Vec2 position;  // window pixels, origin top-left
};

// One pointer: the mouse or the first finger. The backend (or a test) queues events; each
// frame's BeginFrame applies them. A press that lands on a UI widget is the UI's alone.
class Input {
 public:
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vec3 mousePosition();
  static int touchCount();

  void Queue(PointerEvent e) { queue_.push_back(e); }
  // A press and release at one screen point over the next frames.
  void QueueTap(Vec2 screen);
  void QueueTapAtWorld(Vec2 world);
  void QueueTapAtCanvas(Vec2 canvas);
  bool HasQueued() const { return !queue_.empty() || !keyQueue_.empty(); }
  void QueueKey(Key k) { keyQueue_.push_back(k); }

  ScreenLayout layout;

  // Engine side: applies at most one press and one release per frame.
  void BeginFrame();
  struct FrameState {
    bool down = false, up = false, held = false;
    bool downForUi = false;  // the press went to a widget
    Vec2 position;
    std::vector<Key> keys;  // pressed this frame, in order
  } frame;
  uint64_t focusedWidgetId = 0;  // the widget the arrow keys moved to, with a ring drawn round it
  GameObject* pressedWidget = nullptr;  // weakly held by id below
  uint64_t pressedWidgetId = 0;
  // Real time of the last click the pointer gave a widget. A press this soon after it is the
  // second half of a double click: one intent, so nothing (widget or map) gets that press.
  double lastUiClickTime = -1e9;
  double lastUiClickIntent = 0.3;  // the window of the widget that took that click
  static constexpr double kOneIntentSeconds = 0.3;

 private:
  std::deque<PointerEvent> queue_;
  std::vector<Key> keyQueue_;
};

}  // namespace fc
