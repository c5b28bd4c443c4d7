#pragma once
#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace fc {

class BoxCollider2D;

// MyUtil's grid geometry and movement probes (the toolkit's parts: world/my_util.h).
namespace MyUtil {

Vec3 GetIntPosition(Vec3 vector3);
Vec2 GetNeighborVector2(Vec2 vector2, int flag);
Vec2 GetNeighborVector3(Vec3 vector3, int flag);
Vec3 Vector2ToVector3(Vec2 vector2);
bool inGrid(Vec3 vector3);
RaycastHit2D LinecastGetHit(BoxCollider2D* ownCollider, Vec3 start, Vec3 end);
bool CheckCanMove(BoxCollider2D* ownCollider, Vec3 start, Vec3 end);

}  // namespace MyUtil

}  // namespace fc
