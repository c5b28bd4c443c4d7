#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/task/task.h"

namespace fc {

class Animator;
class BoxCollider2D;
class GameManager;
class Rigidbody2D;

// Moves `current` towards `target` by at most `maxDelta`, landing exactly on the target
// when it is within reach, so walks always end on whole cells.
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 to = target - current;
  float sq = to.SqrMagnitude();
  if (sq == 0 || (maxDelta >= 0 && sq <= maxDelta * maxDelta)) return target;
  float dist = std::sqrt(sq);
  return current + to * (maxDelta / dist);
}

// A body on the board that walks searched paths: the player and every enemy. Their walks
// differ only in where they stop, how fast they go and what a step costs (WalkRule); each
// searches its own way (its Pathfinding).
class BoardWalker : public Component {
 public:
  std::vector<Vec2> movePath;
  int movePathIndex = 0;  // the cell of movePath the walk is heading for
  GameManager* gameManager = nullptr;

  struct WalkRule {
    // Cells short of the path's end where the walk stops: an enemy halts beside the player.
    size_t stopShort = 0;
    float speed = 0;  // cells per second
    // Asked before every step; false ends the walk where it stands.
    std::function<bool()> mayStep;
    // Charged on each cell reached after the first, where the walker already stood.
    std::function<void()> pay;
  };

 protected:
  // The body, collider and animator of this object, and the scene's game manager.
  void TakeBody();
  Vec2 BodyPosition() const;
  // Walks movePath one frame a step, re-reading the path each step, until the stop cell is
  // reached or the rule allows no further step; then `onComplete`. `onUpdate` follows every
  // frame's step. The first step runs inside StartTask.
  Task WalkAlong(WalkRule rule, std::function<void()> onComplete, std::function<void()> onUpdate);

  Animator* animator_ = nullptr;
  Rigidbody2D* rb_ = nullptr;
  BoxCollider2D* boxCollider_ = nullptr;
};

}  // namespace fc
