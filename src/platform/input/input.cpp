#include "platform/input/input.h"

#include <algorithm>

#include "platform/engine.h"

namespace fc {

float ScreenLayout::Scale() const {
  if (width <= 0 || height <= 0) return 1;
  return std::min(width / kCanvasW, height / kCanvasH);
}

Vec2 ScreenLayout::CanvasSize() const {
  float s = Scale();
  return {std::max(kCanvasW, width / s), std::max(kCanvasH, height / s)};
}

Vec2 ScreenLayout::Offset() const {
  float s = Scale();
  Vec2 c = CanvasSize();
  return {(width - c.x * s) / 2, (height - c.y * s) / 2};
}

Vec2 ScreenLayout::ScreenToCanvas(Vec2 p) const {
  float s = Scale();
  Vec2 o = Offset(), c = CanvasSize();
  return {(p.x - o.x) / s - c.x / 2, c.y / 2 - (p.y - o.y) / s};
}

Vec2 ScreenLayout::CanvasToScreen(Vec2 p) const {
  float s = Scale();
  Vec2 o = Offset(), c = CanvasSize();
  return {o.x + (p.x + c.x / 2) * s, o.y + (c.y / 2 - p.y) * s};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) {
  Vec2 c = Engine::Current().input.layout.ScreenToCanvas({screen.x, screen.y});
  return {c.x / ScreenLayout::kUnitsPerCell, c.y / ScreenLayout::kUnitsPerCell, 0};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) {
  return Engine::Current().input.layout.CanvasToScreen(
      {world.x * ScreenLayout::kUnitsPerCell, world.y * ScreenLayout::kUnitsPerCell});
}

bool Input::GetMouseButtonDown(int button) {
  const auto& f = Engine::Current().input.frame;
  return button == 0 && f.down && !f.downForUi;
}
bool Input::GetMouseButton(int button) { return button == 0 && Engine::Current().input.frame.held; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && Engine::Current().input.frame.up; }
Vec3 Input::mousePosition() {
  Vec2 p = Engine::Current().input.frame.position;
  return {p.x, p.y, 0};
}
int Input::touchCount() { return 0; }  // fingers arrive as the one pointer

void Input::QueueTap(Vec2 screen) {
  queue_.push_back({PointerEvent::Type::Down, screen});
  queue_.push_back({PointerEvent::Type::Up, screen});
}

void Input::QueueTapAtWorld(Vec2 world) { QueueTap(Camera::WorldToScreenPoint(Vec3(world))); }
void Input::QueueTapAtCanvas(Vec2 canvas) { QueueTap(layout.CanvasToScreen(canvas)); }

void Input::BeginFrame() {
  frame.down = frame.up = frame.downForUi = false;
  frame.keys.swap(keyQueue_);
  frame.keysLeft.clear();
  keyQueue_.clear();
  // One press and one release at most per frame, so a queued tap is seen as a tap.
  bool sawDown = false, sawUp = false;
  while (!queue_.empty()) {
    PointerEvent e = queue_.front();
    if (e.type == PointerEvent::Type::Down) {
      if (sawDown || sawUp) break;
      sawDown = true;
      frame.down = true;
      frame.held = true;
      frame.position = e.position;
    } else if (e.type == PointerEvent::Type::Up) {
      if (sawUp) break;
      // A release in the frame of its own press waits a frame, so the press is seen held.
      if (sawDown) break;
      sawUp = true;
      frame.up = true;
      frame.held = false;
      frame.position = e.position;
    } else {
      frame.position = e.position;
    }
    queue_.pop_front();
  }
}

}  // namespace fc
