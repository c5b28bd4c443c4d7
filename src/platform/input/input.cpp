#include "platform/input/input.h"

#include "platform/engine.h"

namespace fc {

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) {
  Vec2 w = Engine::Current().input.layout.ScreenToWorld({screen.x, screen.y});
  return {w.x, w.y, 0};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) {
  return Engine::Current().input.layout.WorldToScreen({world.x, world.y});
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
