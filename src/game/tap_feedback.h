#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace fc {

// Marks on the map that answer a tap: the tapped cell, the path of a walk, a short cross
// where a tap was refused, the preview of a costly walk and the keyboard's cell cursor.
// Pure looks: nothing in the game reads them.
class TapFeedback : public Component {
 public:
  static TapFeedback* Find();
  void ShowTap(Vec2 cell);
  void ShowPath(const std::vector<Vec2>& path);
  void ClearPath();
  void ShowRefused(Vec2 cell);
  void Update() override;

  // A walk shown before it is made: the cells the action covers, the rest of the way in a
  // faded look, the cell it stops on with what it costs and leaves, and what pick-ups give.
  // It holds still, so it asks for no frames; its owner takes it away.
  struct PreviewLook {
    std::vector<Vec2> covered, rest;
    Vec2 stop;
    std::string cost;  // "-70 → 30"
    std::vector<std::pair<Vec2, std::string>> gains;
  };
  void ShowPreview(const PreviewLook& look);
  void ClearPreview();
  void ShowCursor(Vec2 cell);
  void HideCursor();

  static constexpr int kTapFrames = 24;
  static constexpr int kRefusedFrames = 30;

 private:
  GameObject* Marker(ObjectRef& ref, const char* sprite, int order, const char* name = nullptr);
  // A label on the canvas over a board cell, raised by `lift` cells.
  GameObject* Label(const char* name, Vec2 cell, float lift, const std::string& text, Color color);
  ObjectRef tap_, refused_, cursor_;
  std::vector<ObjectRef> previewMarks_;
  std::vector<ObjectRef> dots_;
  int tapLeft_ = 0, refusedLeft_ = 0;
};

}  // namespace fc
