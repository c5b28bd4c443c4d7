#pragma once
// A widget's rectangle in window pixels, for tests that check what covers what on screen.
#include "platform/layout/screen_layout.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"

namespace fc::test {

struct Box {
  float left = 0, top = 0, right = 0, bottom = 0;  // window pixels, y down
  bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  bool Inside(float w, float h) const { return left >= -0.5f && top >= -0.5f && right <= w + 0.5f && bottom <= h + 0.5f; }
};

inline Box ScreenBox(const ScreenLayout& l, const GameObject& o) {
  const ui::Rect r = ui::RectOf(o);
  const Vec2 tl = l.CanvasToScreen({r.centre.x - r.size.x / 2, r.centre.y + r.size.y / 2});
  const Vec2 br = l.CanvasToScreen({r.centre.x + r.size.x / 2, r.centre.y - r.size.y / 2});
  return {tl.x, tl.y, br.x, br.y};
}

}  // namespace fc::test
