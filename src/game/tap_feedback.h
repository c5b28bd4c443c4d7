#pragma once
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace fc {

// Marks on the map that answer a tap: the tapped cell, the path of a walk, and a short
// cross where a tap was refused. Pure looks: nothing in the game reads them.
class TapFeedback : public Component {
 public:
  static TapFeedback* Find();
  void ShowTap(Vec2 cell);
  void ShowPath(const std::vector<Vec2>& path);
  void ClearPath();
  void ShowRefused(Vec2 cell);
  void Update() override;

  static constexpr int kTapFrames = 24;
  static constexpr int kRefusedFrames = 30;

 private:
  GameObject* Marker(ObjectRef& ref, const char* sprite, int order);
  ObjectRef tap_, refused_;
  std::vector<ObjectRef> dots_;
  int tapLeft_ = 0, refusedLeft_ = 0;
};

}  // namespace fc
