// MyUtil's grid geometry and movement probes, and the enemy's forms of the probes
// (actors/enemy_probes.h), which share the rounding and the collider switches.
#include <climits>
#include <cmath>

#include "actors/enemy_probes.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "world/my_data.h"
#include "world/my_util.h"

namespace fc {

namespace {

struct GridSettings {
  int cols, rows, yOffset;
};

// Read on every call: the settings are the designer's, never cached here.
GridSettings ReadGridSettings() {
  const MyData& d = MyData::Instance();
  return {d.mainMapCols, d.mainMapRows, d.mainMapYOffset};
}

// The ceiling as a 32-bit whole number; out-of-range values saturate, no number gives 0.
inline int32_t CeilToInt(float v) {
  if (!(std::fabs(v) <= 2147483520.0f)) {  // the largest float below 2^31
    if (std::isnan(v)) return 0;
    return v < 0 ? INT32_MIN : INT32_MAX;
  }
  const int32_t t = static_cast<int32_t>(v);  // toward zero; no library call on a hot path
  return t + static_cast<int32_t>(static_cast<float>(t) < v);
}

// Nearest whole number, exact halves going down: the ceiling c, less one when the float
// difference c - v is at least 0.5.
inline float Round(float v) {
  const int32_t c = CeilToInt(v);
  return static_cast<float>(static_cast<int64_t>(c) - static_cast<int64_t>(static_cast<float>(c) - v >= 0.5f));
}

const int kDefaultLayer = LayerMask::NameToLayer("Default");
const int kColliderLayerMask = 1 << LayerMask::NameToLayer("Collider");

// Switches a collider off for one cast and back to what it was.
class ColliderOff {
 public:
  explicit ColliderOff(Collider2D* c) : c_(c), was_(c && c->colliderEnabled) {
    if (c_) c_->colliderEnabled = false;
  }
  ~ColliderOff() {
    if (c_) c_->colliderEnabled = was_;
  }
  ColliderOff(const ColliderOff&) = delete;
  ColliderOff& operator=(const ColliderOff&) = delete;

 private:
  Collider2D* c_;
  bool was_;
};

// The set-up around one enemy cast, undone in reverse order: the enemy's object onto
// "Default", its collider off, the player's collider off.
class EnemyCastSetup {
 public:
  EnemyCastSetup(BoxCollider2D* own, BoxCollider2D* player)
      : own_(own),
        player_(player),
        object_(own ? own->gameObject() : nullptr),
        layer_(object_ ? object_->layer : 0),
        ownWas_(own && own->colliderEnabled),
        playerWas_(player && player->colliderEnabled) {
    if (object_) object_->layer = kDefaultLayer;
    if (own_) own_->colliderEnabled = false;
    if (player_) player_->colliderEnabled = false;
  }
  ~EnemyCastSetup() {
    if (own_) own_->colliderEnabled = ownWas_;
    if (player_) player_->colliderEnabled = playerWas_;
    if (object_) object_->layer = layer_;
  }
  EnemyCastSetup(const EnemyCastSetup&) = delete;
  EnemyCastSetup& operator=(const EnemyCastSetup&) = delete;

 private:
  BoxCollider2D* own_;
  BoxCollider2D* player_;
  GameObject* object_;
  int layer_;
  bool ownWas_, playerWas_;
};

inline bool InGrid(Vec3 v) {
  const GridSettings g = ReadGridSettings();
  const float left = static_cast<float>(-(g.cols / 2)) - 0.5f;
  const float right = static_cast<float>(g.cols / 2) + 0.5f;
  const float bottom = static_cast<float>(g.yOffset + (-g.rows) / 2) - 0.5f;
  const float top = static_cast<float>(g.yOffset + g.rows / 2 - 1) + 0.5f;
  return v.x >= left && v.x <= right && v.y >= bottom && v.y <= top;
}

inline RaycastHit2D Cast(BoxCollider2D* ownCollider, Vec3 start, Vec3 end) {
  const Vec2 endCell(Round(end.x), Round(end.y));
  ColliderOff own(ownCollider);
  return Physics2D::Linecast(start.xy(), endCell, kColliderLayerMask);
}

inline RaycastHit2D EnemyCast(BoxCollider2D* ownCollider, BoxCollider2D* playerCollider, Vec3 start, Vec3 end) {
  const Vec2 endCell(Round(end.x), Round(end.y));
  EnemyCastSetup setup(ownCollider, playerCollider);
  return Physics2D::Linecast(start.xy(), endCell, kColliderLayerMask);
}

}  // namespace

Vec3 MyUtil::GetIntPosition(Vec3 vector3) { return Vec3(Round(vector3.x), Round(vector3.y), 0); }

Vec2 MyUtil::GetNeighborVector2(Vec2 vector2, int flag) {
  switch (flag) {
    case 1: return {vector2.x - 1, vector2.y + 1};
    case 2: return {vector2.x, vector2.y + 1};
    case 3: return {vector2.x + 1, vector2.y + 1};
    case 4: return {vector2.x - 1, vector2.y};
    case 6: return {vector2.x + 1, vector2.y};
    case 7: return {vector2.x - 1, vector2.y - 1};
    case 8: return {vector2.x, vector2.y - 1};
    case 9: return {vector2.x + 1, vector2.y - 1};
  }
  return vector2;  // 5 and anything else: the cell itself
}

Vec2 MyUtil::GetNeighborVector3(Vec3 vector3, int flag) { return GetNeighborVector2(vector3.xy(), flag); }

Vec3 MyUtil::Vector2ToVector3(Vec2 vector2) { return Vec3(vector2.x, vector2.y, 0); }

bool MyUtil::inGrid(Vec3 vector3) { return InGrid(vector3); }

RaycastHit2D MyUtil::LinecastGetHit(BoxCollider2D* ownCollider, Vec3 start, Vec3 end) {
  return Cast(ownCollider, start, end);
}

bool MyUtil::CheckCanMove(BoxCollider2D* ownCollider, Vec3 start, Vec3 end) {
  const RaycastHit2D hit = Cast(ownCollider, start, end);
  if (!InGrid(end)) return false;
  if (hit && (hit.tag() == "Enemy" || hit.tag() == "Wall")) return false;
  return true;
}

namespace enemy_probes {

bool inGrid(Vec3 vector3) { return InGrid(vector3); }

RaycastHit2D LinecastGetHit(BoxCollider2D* ownCollider, BoxCollider2D* playerCollider, Vec3 start, Vec3 end) {
  return EnemyCast(ownCollider, playerCollider, start, end);
}

bool CheckCanMove(BoxCollider2D* ownCollider, BoxCollider2D* playerCollider, Vec3 start, Vec3 end) {
  const RaycastHit2D hit = EnemyCast(ownCollider, playerCollider, start, end);
  if (!InGrid(end)) return false;
  if (hit && (hit.tag() == "Wall" || hit.tag() == "Enemy")) return false;
  return true;
}

}  // namespace enemy_probes

}  // namespace fc
