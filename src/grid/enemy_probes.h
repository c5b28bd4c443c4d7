#pragma once
#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace fc::enemy_probes {

// The enemy's own forms of the grid test, the line cast and the step test. They differ
// from MyUtil's only in that the cast looks through the player's collider too, so the
// player never blocks an enemy's step (an enemy's path may end on the player's cell).
// No probe changes a collider or a layer. Defined with MyUtil's probes in
// my_util_grid.cpp, whose rounding and cast they share.

// Same as MyUtil::inGrid.
bool inGrid(Vec3 vector3);
// The first collider on "Collider" between `start` and the cell of `end`, looking through
// every collider of the enemy's object and the player's collider. Either may be null.
RaycastHit2D LinecastGetHit(BoxCollider2D* ownCollider, BoxCollider2D* playerCollider, Vec3 start, Vec3 end);
// Whether the enemy may step from `start` to the cell of `end`: refused off the grid and
// onto a "Wall" or "Enemy" collider.
bool CheckCanMove(BoxCollider2D* ownCollider, BoxCollider2D* playerCollider, Vec3 start, Vec3 end);

}  // namespace fc::enemy_probes
