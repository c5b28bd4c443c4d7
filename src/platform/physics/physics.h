#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace fc {

class GameObject;
class Tilemap;
class PhysicsWorld;

// Named layers. Index 0 "Default", 1 "Collider", 2 "Arrows"; a mask has one bit per layer.
namespace LayerMask {
int NameToLayer(const std::string& name);  // -1 when unknown
std::string LayerToName(int layer);
int GetMask(std::initializer_list<const char*> names);
}  // namespace LayerMask

// An axis-aligned box in world units.
struct Box2 {
  Vec2 min, max;
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  // Overlap with positive area; boxes that only touch do not overlap.
  bool Overlaps(const Box2& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
};

// A collider joins the physics world of the running engine in Awake and leaves it in
// OnDestroy (or when it is freed). It takes part in casts and contacts while its object is
// active in the hierarchy, not marked for destruction, and both `enabled` and
// `colliderEnabled` are on. Size, offset and isTrigger are read live at every query.
class Collider2D : public Component {
 public:
  ~Collider2D() override;
  bool isTrigger = false;
  // Whether the collider takes part in casts and contacts (the "enabled" switch).
  bool colliderEnabled = true;
  void Awake() override;
  void OnDestroy() override;
  // Whether queries and contacts see this collider right now.
  bool IsLive() const;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
};

// An axis-aligned box centred on the object plus `offset`.
class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
  Vec2 offset{0, 0};
  Box2 WorldBox() const;
};

// Gives every colliding tile of the Tilemap on the same object a one-cell box: cell (x, y)
// covers x - 0.5 .. x + 0.5 and y - 0.5 .. y + 0.5 around the object's position.
class TilemapCollider2D : public Collider2D {
 public:
  // The tile map on this object (looked up once it exists), or nullptr.
  const Tilemap* tilemap() const;
  // Whether the tile at cell (x, y), z = 0, collides. Kept in a dense table rebuilt when the
  // tile map changes (its revision), so queries cost no tree lookups.
  bool Solid(int x, int y) const;
  // The colliding tiles as a table over their bounding cells x0 .. x1, y0 .. y1 (empty:
  // no colliding tile). `cells` is null when the tiles lie so far apart that a table would
  // be huge; then ask Solid. Valid until the tile map changes.
  struct SolidTable {
    bool empty = true;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const uint8_t* cells = nullptr;  // row by row: cells[(y - y0) * (x1 - x0 + 1) + (x - x0)]
  };
  const SolidTable& Table() const;

 private:
  void Rebuild() const;
  mutable const Tilemap* tilemap_ = nullptr;
  mutable uint64_t revision_ = UINT64_MAX;
  mutable bool dense_ = false;  // false: the table would be too big; ask the tile map
  mutable SolidTable table_;
  mutable std::vector<uint8_t> solid_;
};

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
  const std::string& tag() const;  // empty when nothing was hit
};

// The colliders of one engine. Queries are const and never change a collider.
class PhysicsWorld {
 public:
  PhysicsWorld() = default;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  ~PhysicsWorld();

  void Register(Collider2D* c);
  void Unregister(Collider2D* c);
  size_t ColliderCount() const { return boxes_.size() + tilemaps_.size(); }

  // The first live collider on a layer of `layerMask` that the segment a -> b enters, by
  // smallest fraction (ties: box colliders before tile maps, then the earlier registered,
  // then the lower tile cell by x, then y).
  // A collider that already contains `a` is not reported, so an actor can always step off
  // the cell it stands on; a tile map is one collider, so a cast from inside any of its
  // tiles ignores the whole map. a == b is a point query: it reports a box containing a.
  // Triggers are reported too. Colliders in `ignore` are skipped.
  RaycastHit2D Linecast(Vec2 a, Vec2 b, int layerMask, std::span<Collider2D* const> ignore = {}) const;

  // Calls OnTriggerEnter2D(other) on every component of both objects when a live box
  // collider whose object has a Rigidbody2D begins to overlap a live trigger collider of
  // another object: once per overlap, again after the two have parted and met anew.
  // Handlers may move, disable or destroy objects; events of this frame are found first
  // and delivered afterwards, each only while both objects still exist.
  void ProcessTriggerContacts();

 private:
  std::vector<BoxCollider2D*> boxes_;
  std::vector<GameObject*> boxOwners_;  // boxOwners_[i] owns boxes_[i]: one hop less per cast
  std::vector<TilemapCollider2D*> tilemaps_;
  // Object-id pairs (smaller id first) that overlapped at the last contact pass.
  std::vector<std::pair<uint64_t, uint64_t>> touching_;
};

namespace Physics2D {
// PhysicsWorld::Linecast on the running engine.
RaycastHit2D Linecast(Vec2 a, Vec2 b, int layerMask);
RaycastHit2D Linecast(Vec2 a, Vec2 b, int layerMask, std::initializer_list<Collider2D*> ignore);
// PhysicsWorld::ProcessTriggerContacts on the running engine; Engine::Step calls it once a
// frame after the tasks.
void ProcessTriggerContacts();
}  // namespace Physics2D

}  // namespace fc
