#pragma once
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace fc {

class GameObject;
class Tilemap;

// Named layers. Index 0 "Default", 1 "Collider", 2 "Arrows"; a mask has one bit per layer.
namespace LayerMask {
int NameToLayer(const std::string& name);  // -1 when unknown
std::string LayerToName(int layer);
int GetMask(std::initializer_list<const char*> names);
}  // namespace LayerMask

class Collider2D : public Component {
 public:
  bool isTrigger = false;
  // Whether the collider takes part in casts and contacts (the "enabled" switch).
  bool colliderEnabled = true;
  void Awake() override;
  void OnDestroy() override;
};

// An axis-aligned box centred on the object plus `offset`.
class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
  Vec2 offset{0, 0};
};

// Gives every colliding tile of the Tilemap on the same object a one-cell box.
class TilemapCollider2D : public Collider2D {};

// Marks a moving collider: its contacts with triggers are reported. Its position is the
// object's x and y.
class Rigidbody2D : public Component {
 public:
  Vec2 position() const;
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  float fraction = 0;  // 0 at the start of the segment, 1 at its end
  Vec2 point;
  explicit operator bool() const { return collider != nullptr; }
  GameObject* gameObject() const;
  const std::string& tag() const;
};

namespace Physics2D {
// The first collider (layer in mask, enabled, active) that the segment a->b enters.
// A collider that already contains `a` is not reported; a == b is a point query that
// reports a collider containing the point. Triggers are reported too.
RaycastHit2D Linecast(Vec2 a, Vec2 b, int layerMask);
// Fires OnTriggerEnter2D on both objects when a body's collider begins to overlap a trigger.
void ProcessTriggerContacts();
}  // namespace Physics2D

}  // namespace fc
