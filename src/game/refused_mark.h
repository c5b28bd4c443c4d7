#pragma once
#include "platform/scene/component.h"

namespace fc {

class GameObject;

// The board's cross for a refused tap, laid over a button whose action failed; it fades out
// like the board's.
class RefusedMark : public Component {
 public:
  // Shows (or shows again) the mark over `button`; its child "RefusedMark" carries it.
  static void ShowOn(GameObject* button);
  void Update() override;
  int left = 0;
};

}  // namespace fc
