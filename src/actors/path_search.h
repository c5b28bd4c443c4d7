#pragma once
#include <functional>
#include <vector>

#include "platform/core/math.h"

namespace fc {

// Whether an actor may step from one cell to the next (both with z = 0). The player's
// search passes MyUtil::CheckCanMove, an enemy's its own step test.
using StepTest = std::function<bool(Vec3 from, Vec3 to)>;

// Breadth-first search over the four orthogonal neighbours (up, left, right, down), at most
// 21 passes. Returns the cells from `start` to `end` inclusive: a shortest path of at most
// 21 steps through cells that `canStep` lets through, each cell reached from the first cell
// of the previous pass that found it. Empty when `end` was not reached; just {start} when
// `start` is `end`. Calls `canStep` once for every neighbour it looks at, in search order.
std::vector<Vec2> PathSearch(Vec2 start, Vec2 end, const StepTest& canStep);

}  // namespace fc
