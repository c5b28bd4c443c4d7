// MyUtil's grid geometry and movement probes, and the enemy's forms of the probes
// (grid/enemy_probes.h), which share the rounding and the cast.
#include <climits>
#include <cmath>

#include "grid/enemy_probes.h"
#include "grid/step_probe.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "world/my_data.h"
#include "grid/my_util_grid.h"

namespace fc {

namespace {

struct GridSettings {
  int cols, rows, yOffset;
};

// Read on every probe, and once per search by a step probe: the settings are the designer's.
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

const int kColliderLayerMask = 1 << LayerMask::NameToLayer("Collider");

// The grid's edges, half a cell beyond its outer cells' centres.
struct GridBounds {
  float left, right, bottom, top;
  explicit GridBounds(const GridSettings& g)
      : left(static_cast<float>(-(g.cols / 2)) - 0.5f),
        right(static_cast<float>(g.cols / 2) + 0.5f),
        bottom(static_cast<float>(g.yOffset + (-g.rows) / 2) - 0.5f),
        top(static_cast<float>(g.yOffset + g.rows / 2 - 1) + 0.5f) {}
  bool Contains(Vec3 v) const { return v.x >= left && v.x <= right && v.y >= bottom && v.y <= top; }
};

inline bool InGrid(Vec3 v) { return GridBounds(ReadGridSettings()).Contains(v); }

// The probes look through their own collider (and the enemy's through the player's too)
// by naming them to the cast, so a query never changes the world.
inline RaycastHit2D Cast(BoxCollider2D* ownCollider, Vec3 start, Vec3 end) {
  const Vec2 endCell(Round(end.x), Round(end.y));
  Collider2D* const ignore[1] = {ownCollider};
  return Engine::Current().physics->Linecast(start.xy(), endCell, kColliderLayerMask, ignore);
}

// The enemy's object counts as off "Collider" during its casts, so every collider on it is
// looked through (the mask holds "Collider" only).
inline RaycastHit2D EnemyCast(BoxCollider2D* ownCollider, BoxCollider2D* playerCollider, Vec3 start, Vec3 end) {
  const Vec2 endCell(Round(end.x), Round(end.y));
  Collider2D* const ignore[2] = {ownCollider, playerCollider};
  const GameObject* ownObject = ownCollider ? ownCollider->gameObject() : nullptr;
  return Engine::Current().physics->Linecast(start.xy(), endCell, kColliderLayerMask, ignore, ownObject);
}

// The tag of what a cast hit is one of the two that block a step.
inline bool BlocksStep(const RaycastHit2D& hit) {
  if (!hit) return false;
  const std::string& t = hit.tag();
  return t == "Enemy" || t == "Wall";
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
  return !BlocksStep(hit);
}

namespace enemy_probes {

bool inGrid(Vec3 vector3) { return InGrid(vector3); }

RaycastHit2D LinecastGetHit(BoxCollider2D* ownCollider, BoxCollider2D* playerCollider, Vec3 start, Vec3 end) {
  return EnemyCast(ownCollider, playerCollider, start, end);
}

bool CheckCanMove(BoxCollider2D* ownCollider, BoxCollider2D* playerCollider, Vec3 start, Vec3 end) {
  const RaycastHit2D hit = EnemyCast(ownCollider, playerCollider, start, end);
  if (!InGrid(end)) return false;
  return !BlocksStep(hit);
}

}  // namespace enemy_probes

PlayerStepProbe::PlayerStepProbe(BoxCollider2D* ownCollider)
    : own_(ownCollider), caster_(*Engine::Current().physics, kColliderLayerMask) {
  const GridBounds g(ReadGridSettings());
  left_ = g.left, right_ = g.right, bottom_ = g.bottom, top_ = g.top;
}

bool PlayerStepProbe::CheckCanMove(Vec3 start, Vec3 end) const {
  if (!(end.x >= left_ && end.x <= right_ && end.y >= bottom_ && end.y <= top_)) return false;
  Collider2D* const ignore[1] = {own_};
  return !BlocksStep(caster_.Cast(start.xy(), Vec2(Round(end.x), Round(end.y)), ignore));
}

EnemyStepProbe::EnemyStepProbe(BoxCollider2D* ownCollider)
    : own_(ownCollider),
      caster_(*Engine::Current().physics, kColliderLayerMask, ownCollider ? ownCollider->gameObject() : nullptr) {
  const GridBounds g(ReadGridSettings());
  left_ = g.left, right_ = g.right, bottom_ = g.bottom, top_ = g.top;
}

bool EnemyStepProbe::CheckCanMove(BoxCollider2D* playerCollider, Vec3 start, Vec3 end) const {
  if (!(end.x >= left_ && end.x <= right_ && end.y >= bottom_ && end.y <= top_)) return false;
  Collider2D* const ignore[2] = {own_, playerCollider};
  return !BlocksStep(caster_.Cast(start.xy(), Vec2(Round(end.x), Round(end.y)), ignore));
}

}  // namespace fc
