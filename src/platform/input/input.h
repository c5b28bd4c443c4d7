#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace fc {

class GameObject;

// How the canvas fills the window: the 1080 x 2160 reference scaled to fit, then grown in
// its long side to the window's shape, so there are no bars; the centre stays the centre.
// A screen built round a board of world cells may say so (`board`): on a landscape window
// the board then fills the height with the other widgets in the columns beside it, the
// canvas is 1500 units tall and the world has a scale of its own.
struct ScreenLayout {
  int width = 1080, height = 2160;  // window pixels
  float pointScale = 1;              // window pixels per point (a page's devicePixelRatio)
  // World cell edges of the board, every row it draws included.
  struct Board {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const Board&) const = default;
  };
  std::optional<Board> board;

  static constexpr float kCanvasW = 1080, kCanvasH = 2160;  // the reference, always inside
  static constexpr float kUnitsPerCell = 128;
  static constexpr float kBesideCanvasH = 1500;  // the canvas's height with the board beside
  static constexpr float kSideColumn = 540;      // the least room each side of the board, canvas units
  static constexpr float kBoardMargin = 0.25f;   // cells kept clear above and below the board
  // A cell never gets smaller than a finger's pad while most of the top row still shows.
  static constexpr float kMinCellPoints = 36;
  static constexpr float kTopRowMayHide = 0.5f;  // of a cell, on the shortest windows

  bool BoardBeside() const;  // the board fills the height, widgets beside it
  float Scale() const;       // window pixels per canvas unit
  Vec2 CanvasSize() const;   // at least the reference in both sides
  Vec2 Offset() const;       // pixel position of the canvas's top-left corner
  // Canvas units: origin at the centre, y up.
  Vec2 ScreenToCanvas(Vec2 screen) const;
  Vec2 CanvasToScreen(Vec2 canvas) const;
  // World units: one per cell, y up. Without the board beside, world (0, 0) is the canvas
  // centre and a cell 128 canvas units.
  float CellPixels() const;
  Vec2 WorldToScreen(Vec2 world) const;
  Vec2 ScreenToWorld(Vec2 screen) const;
  Vec2 WorldToCanvas(Vec2 world) const { return ScreenToCanvas(WorldToScreen(world)); }
  // Half the width of the board on the canvas, in canvas units.
  float BoardHalfWidthOnCanvas() const;
  // Canvas units about world (0, 0) that the window shows of the world, each way.
  Vec2 WorldSpan() const;
  bool operator==(const ScreenLayout&) const = default;

 private:
  float PortraitScale() const;
  float BesideCell() const;  // the cell's pixels were the board beside; 0 when it cannot be
};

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
