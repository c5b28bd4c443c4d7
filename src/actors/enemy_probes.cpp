/*
 * Tells whether an enemy may step to a cell, by casting a line against the "Collider" layer with
 * the enemy's and player's colliders switched off. CheckCanMove uses LinecastGetHit, which holds a
 * CastSetup for the length of one cast. Scene state changed for the cast is put back before the
 * call returns.
 */
#include "actors/enemy_probes.h"

#include "platform/scene/game_object.h"
#include "world/my_util.h"

namespace fc::enemy_probes {

namespace {

const int kDefaultLayer = LayerMask::NameToLayer("Default");
const int kColliderLayerMask = 1 << LayerMask::NameToLayer("Collider");

// The set-up around one enemy cast, undone in reverse order: the enemy's object onto
// "Default", its collider off, the player's collider off.
class CastSetup {
 public:
  // Old values are read here, before the body overwrites them; layer_ needs object_ declared ahead
  // of it. Either collider may be null.
  CastSetup(BoxCollider2D* own, BoxCollider2D* player)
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
  ~CastSetup() {
    if (own_) own_->colliderEnabled = ownWas_;
    if (player_) player_->colliderEnabled = playerWas_;
    if (object_) object_->layer = layer_;
  }
  CastSetup(const CastSetup&) = delete;
  CastSetup& operator=(const CastSetup&) = delete;

 private:
  BoxCollider2D* own_;
  BoxCollider2D* player_;
  GameObject* object_;
  int layer_;
  bool ownWas_, playerWas_;
};

}  // namespace

bool inGrid(Vec3 vector3) { return MyUtil::inGrid(vector3); }

RaycastHit2D LinecastGetHit(BoxCollider2D* ownCollider, BoxCollider2D* playerCollider, Vec3 start, Vec3 end) {
  const Vec3 endCell = MyUtil::GetIntPosition(end);
  // Destroyed only after the return value is made, so the cast sees the switched state.
  CastSetup setup(ownCollider, playerCollider);
  return Physics2D::Linecast(start.xy(), endCell.xy(), kColliderLayerMask);
}

bool CheckCanMove(BoxCollider2D* ownCollider, BoxCollider2D* playerCollider, Vec3 start, Vec3 end) {
  const RaycastHit2D hit = LinecastGetHit(ownCollider, playerCollider, start, end);
  if (!inGrid(end)) return false;
  // A hit with another tag does not block the step.
  if (hit && (hit.tag() == "Wall" || hit.tag() == "Enemy")) return false;
  return true;
}

}  // namespace fc::enemy_probes
