#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/layout/screen_layout.h"

namespace fc {

class GameObject;

// The main camera, as the screen layout places the world (see ScreenLayout::WorldToScreen).
class Camera {
 public:
  static Vec3 ScreenToWorldPoint(Vec3 screen);
  static Vec2 WorldToScreenPoint(Vec3 world);
};

// Keys a desktop player may use; everything they do can be done by touch too.
enum class Key { None, Escape, Enter, Space, Left, Right, Up, Down, Tab };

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
  // Hands over what is queued and forgets it: a playback gives the game inputs of its own,
  // and the viewer's go to its controls.
  std::deque<PointerEvent> TakePointerQueue() { return std::exchange(queue_, {}); }
  std::vector<Key> TakeKeyQueue() { return std::exchange(keyQueue_, {}); }

  ScreenLayout layout;

  // Engine side: applies at most one press and one release per frame.
  void BeginFrame();
  struct FrameState {
    bool down = false, up = false, held = false;
    bool downForUi = false;  // the press went to a widget
    Vec2 position;
    std::vector<Key> keys;  // pressed this frame, in order
    std::vector<Key> keysLeft;  // of those, the ones no widget took (the UI fills it)
  } frame;
  // Asked when an arrow key comes: true while the game's board takes the arrows (its cell
  // cursor), so they leave the button focus alone. Unset, arrows always move the focus.
  std::function<bool()> boardTakesArrows;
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
