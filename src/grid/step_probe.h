#pragma once
#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace fc {

// The step tests of one search, made once and asked for every step: MyUtil::CheckCanMove
// (the player's) and enemy_probes::CheckCanMove (an enemy's), answering exactly what those
// would. The grid settings are read and the casts prepared when it is made, so it must not
// outlive the search: nothing in the world or the settings may change while it is in use.
class PlayerStepProbe {
 public:
  explicit PlayerStepProbe(BoxCollider2D* ownCollider);
  bool CheckCanMove(Vec3 start, Vec3 end) const;

 private:
  BoxCollider2D* own_;
  float left_, right_, bottom_, top_;
  StepCaster caster_;
};

class EnemyStepProbe {
 public:
  explicit EnemyStepProbe(BoxCollider2D* ownCollider);
  // The player's collider is named per step, as the caller finds it.
  bool CheckCanMove(BoxCollider2D* playerCollider, Vec3 start, Vec3 end) const;

 private:
  BoxCollider2D* own_;
  float left_, right_, bottom_, top_;
  StepCaster caster_;
};

}  // namespace fc
