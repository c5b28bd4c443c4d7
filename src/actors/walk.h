#pragma once
#include "platform/core/math.h"

namespace fc {

// Moves `current` towards `target` by at most `maxDelta`, landing exactly on the target
// when it is within reach, so walks always end on whole cells.
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 to = target - current;
  float sq = to.SqrMagnitude();
  if (sq == 0 || (maxDelta >= 0 && sq <= maxDelta * maxDelta)) return target;
  float dist = std::sqrt(sq);
  return current + to * (maxDelta / dist);
}

}  // namespace fc
