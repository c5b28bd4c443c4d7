#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/tracked.h"
#include "platform/scene/component.h"

namespace fc {

class ComponentRegistry;

class GameObject;
class Tilemap;
class PhysicsWorld;
class Rigidbody2D;

class Resources;

// Named layers, 32 at most; a mask has one bit per layer. The engine names only layer 0,
// "Default"; the game names the others, in its asset file Layers.json (a list of names, the
// layer's number its place in the list), which an engine reads when it starts. Each engine
// has its own names (its PhysicsWorld's); these ask the current engine's, and with no engine
// running know only "Default" and change nothing.
namespace LayerMask {
struct Names {
  std::vector<std::string> names{"Default"};
  uint64_t revision = 0;
};
int NameToLayer(const std::string& name);  // -1 when unknown
std::string LayerToName(int layer);        // empty when unnamed
int GetMask(std::initializer_list<const char*> names);
// Replaces the names: names[i] names layer i; an empty name leaves a layer unnamed, but
// layer 0 stays "Default" unless named otherwise. Names after the 32nd are dropped.
void SetLayerNames(const std::vector<std::string>& names);
// Reads Layers.json from the assets, if there is one; a file that is not a list of names
// is reported once and changes nothing.
void LoadLayerNames(Resources& resources);
// Counts the changes of the names, so a mask worked out once can tell when to look again.
uint64_t NamesRevision();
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
  // The body on the same object, looked up again only after a body was made or freed.
  const Rigidbody2D* body_ = nullptr;
};

// An axis-aligned box centred on the object plus `offset`. Assign size and offset whole
// (they are tracked, so the broad phase sees the change).
class BoxCollider2D : public Collider2D {
 public:
  Tracked<Vec2> size{Vec2{1, 1}};
  Tracked<Vec2> offset{Vec2{0, 0}};
  Box2 WorldBox() const;
};

// Collides where the tiles of the Tilemap on the same object say, around the object's
// position: a colliding tile of box shape fills its cell (x, y), x - 0.5 .. x + 0.5 and
// y - 0.5 .. y + 0.5; a colliding tile of outline shape collides only along the sides of its
// cell that its data names (TileData::outlineSides), each side a segment on the cell's edge.
class TilemapCollider2D : public Collider2D {
 public:
  // The tile map on this object (looked up once it exists), or nullptr.
  const Tilemap* tilemap() const;
  // What collides at cell (x, y), z = 0: kBoxCell for a box, or TileSide bits, or 0. Kept in
  // a dense table rebuilt when the tile map changes (its revision), so queries cost no tree
  // lookups.
  static constexpr uint8_t kBoxCell = 0x10;
  uint8_t Shape(int x, int y) const;
  // Whether a tile of box shape fills cell (x, y).
  bool Solid(int x, int y) const { return (Shape(x, y) & kBoxCell) != 0; }
  // The colliding tiles as a table over their bounding cells x0 .. x1, y0 .. y1 (empty:
  // no colliding tile). `cells` is null when the tiles lie so far apart that a table would
  // be huge; then ask Shape. Valid until the tile map changes.
  struct SolidTable {
    bool empty = true;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const uint8_t* cells = nullptr;  // row by row: cells[(y - y0) * (x1 - x0 + 1) + (x - x0)], Shape bits
    // With `cells`: for the cells x0 - 1 .. x1 + 1, y0 - 1 .. y1 + 1, row by row, bit k set
    // when the step from that cell's centre to its neighbour's in direction k (0 up, 1 left,
    // 2 right, 3 down) meets a shape (half way; a step out of a box tile meets none).
    const uint8_t* steps = nullptr;
  };
  const SolidTable& Table() const;

 private:
  void Rebuild() const;
  mutable const Tilemap* tilemap_ = nullptr;
  mutable uint64_t revision_ = UINT64_MAX;
  mutable bool dense_ = false;  // false: the table would be too big; ask the tile map
  mutable SolidTable table_;
  mutable std::vector<uint8_t> solid_;
  mutable std::vector<uint8_t> steps_;
};

// Marks a moving collider: its contacts with triggers are reported. Its position is the
// object's x and y.
class Rigidbody2D : public Component {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;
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

// What a line cast asks, in one place: the segment, the layers it sees and what it looks
// through. Exclusions are how a query leaves something out: no query changes a collider or
// a layer.
struct LinecastParams {
  Vec2 from, to;
  int layerMask = 0;
  std::span<Collider2D* const> exclude = {};  // these colliders are not seen
  const GameObject* excludeObject = nullptr;  // nor any collider of this object
  // Whether a shape that already holds `from` is met, at fraction 0. Off: it is not, so an
  // actor can always step off the cell it stands on (see PhysicsWorld::Linecast).
  bool hitFromInside = false;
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

  // Spatial changes (NoteSpatialChange) and bodies made or freed in this world's engine: its
  // caches look again when one moved on, and only then.
  void NoteSpatialChange() { ++spatialChanges_; }
  uint64_t SpatialChanges() const { return spatialChanges_; }
  void NoteBodyChange() { ++bodyChanges_; }

  LayerMask::Names layerNames;

  // The first live collider on a layer of `layerMask` that the segment from -> to enters or
  // touches, by smallest fraction (ties: box colliders before tile maps, then the earlier
  // registered, then the lower tile cell by x, then y). Shapes are closed: a segment through
  // the corner where two colliding sides meet is stopped there, so a diagonal step gets past
  // an outline corner only when both orthogonal ways around it are free.
  // Unless `hitFromInside`: a box that already contains `from` is not reported, so an actor
  // can always step off the cell it stands on; a tile map is one collider, so a cast from
  // inside any of its box tiles ignores the whole map (a side that `from` lies on is not
  // reported either). from == to is a point query: it reports a box or side containing it.
  // Triggers are reported too. The excluded colliders are skipped: a probe says what to look
  // through instead of switching colliders or layers around the cast. Box colliders are
  // found through cell buckets, so a cast looks only at the boxes near it.
  RaycastHit2D Linecast(const LinecastParams& p) const;
  // Linecast without any of its short ways: every box and tile shape near the segment is
  // met the long way. The same answer, only slower; the short ways are checked against it.
  RaycastHit2D SweepCast(const LinecastParams& p) const;

  // Calls OnTriggerEnter2D(other) on every component of both objects when a live box
  // collider whose object has a Rigidbody2D begins to overlap a live trigger collider of
  // another object: once per overlap, again after the two have parted and met anew.
  // Handlers may move, disable or destroy objects; events of this frame are found first
  // and delivered afterwards, each only while both objects still exist.
  void ProcessTriggerContacts();

 private:
  // Buckets the boxes by the cells their closed boxes reach; runs when a collider joined or
  // left or anything spatial changed since the last time (SpatialChanges).
  void SyncBuckets() const;
  // The indices of the boxes a body's box may meet (all of them when not bucketed), in order.
  void BoxesNear(const Box2& bb, bool buckets, std::vector<uint32_t>& near) const;
  // Linecast's short way for one orthogonal step between whole-numbered cell centres.
  bool StepCast(Vec2 a, Vec2 d, uint32_t mask, std::span<Collider2D* const> ignore, const GameObject* ignoreObject,
                RaycastHit2D& best) const;
  // Linecast's answer the general way: the boxes the segment reaches, then the tile maps.
  // `shortWays` off: no unit step is taken as such, every shape is met the long way.
  RaycastHit2D CastSegment(const LinecastParams& p, bool shortWays) const;
  struct Segment;  // one cast's question and its best hit so far
  // The boxes such a step meets: the nearest goes to `best` and `bestT`.
  void StepBoxes(Vec2 a, Vec2 d, uint32_t mask, std::span<Collider2D* const> ignore, const GameObject* ignoreObject,
                 float& bestT, RaycastHit2D& best) const;
  friend class StepCaster;

  std::vector<BoxCollider2D*> boxes_;
  std::vector<GameObject*> boxOwners_;  // boxOwners_[i] owns boxes_[i]: one hop less per cast
  // The broad phase: the boxes reaching grid cell k are bucketItems_[bucketStart_[k] ..
  // bucketStart_[k + 1]), the grid covering cells gridX0_ .. + gridW_, gridY0_ .. + gridH_;
  // boxes too big, too far out or not finite are in wide_, which every cast looks at.
  mutable bool bucketsStale_ = true;
  mutable uint64_t bucketsAt_ = 0;
  mutable int gridX0_ = 0, gridY0_ = 0, gridW_ = 0, gridH_ = 0;
  mutable std::vector<uint32_t> bucketStart_, bucketItems_, wide_;
  std::vector<TilemapCollider2D*> tilemaps_;
  uint64_t spatialChanges_ = 0, bodyChanges_ = 0;
  // Whether each box's body_ is up to date: none joined and no body came or went since.
  bool bodiesStale_ = true;
  uint64_t bodiesAt_ = 0;
  // Object-id pairs (smaller id first) that overlapped at the last contact pass.
  std::vector<std::pair<uint64_t, uint64_t>> touching_;
};

// Line casts for the steps of one search: made once, then asked many times while nothing in
// the world changes. It answers exactly what PhysicsWorld::Linecast would, but finds the
// live tile maps and their tables once. Contract: no collider, object, layer or tile changes
// between its making and its last cast (queries never change the world); a cast that is not
// a step between cell centres, or a world its short way does not fit, goes to Linecast.
class StepCaster {
 public:
  StepCaster(const PhysicsWorld& world, int layerMask, const GameObject* ignoreObject = nullptr);
  RaycastHit2D Cast(Vec2 a, Vec2 b, std::span<Collider2D* const> ignore = {}) const;
  // Every step of a block of cells at once: the cells x0 .. x0 + w - 1, y0 .. y0 + h - 1, each
  // to its four neighbours. hits[((y - y0) * w + (x - x0)) * 4 + dir] (dir 0 up, 1 left,
  // 2 right, 3 down) becomes Cast(cell, neighbour, ignore).collider. False, with `hits`
  // untouched, where this world does not fit the short way (then ask Cast step by step).
  bool StepHits(int x0, int y0, int w, int h, std::span<Collider2D* const> ignore, std::span<Collider2D*> hits) const;
  // Whether StepsFrom answers for every cell of such a block.
  bool StepsFit(int x0, int y0, int w, int h) const;
  // The four steps out of one cell, as StepHits gives them for a block of that cell alone,
  // for a search that asks only the cells it reaches. False, with `out` untouched, where
  // this world does not fit the short way.
  bool StepsFrom(int x, int y, std::span<Collider2D* const> ignore, Collider2D* out[4]) const;

 private:
  struct Tiles {
    TilemapCollider2D* collider;
    const TilemapCollider2D::SolidTable* table;
    const uint8_t* steps;  // the table's steps, covering stepsX0 .. + stepsW, stepsY0 .. + stepsH
    int64_t stepsX0, stepsY0, stepsW, stepsH;
  };
  // StepHits' parts. A tile map's step table, where a block looks it up.
  struct StepTiles {
    Collider2D* collider;
    const uint8_t* steps;
    int64_t x0, y0, w, h;  // the step table covers x0 .. x0 + w - 1, y0 .. y0 + h - 1
  };
  // Which cells of a block and the ring round it (x0, y0 its corner) hold a box this cast
  // may see, row by row.
  struct BoxCells {
    int x0, y0, w, h;
    std::vector<uint8_t> at;
  };
  std::vector<StepTiles> StepTablesSeen(std::span<Collider2D* const> ignore) const;  // not ignored, in order
  bool MarkBoxCells(std::span<Collider2D* const> ignore, BoxCells& cells) const;  // false: buckets stale
  static void TileStepsFrom(std::span<const StepTiles> tiles, int ax, int ay, Collider2D** out);
  // A box met by a step from (ax, ay) comes before its tile hit when it is met by half way.
  void BoxStepsFrom(const BoxCells& boxes, int ax, int ay, std::span<Collider2D* const> ignore, Collider2D** out) const;
  const PhysicsWorld* world_;
  int mask_;
  const GameObject* ignoreObject_;
  bool usable_ = false;
  std::vector<Tiles> tiles_;  // the live tile maps on the mask, in registration order
};

namespace Physics2D {
// PhysicsWorld::Linecast on the running engine; the short form excludes nothing.
RaycastHit2D Linecast(const LinecastParams& p);
RaycastHit2D Linecast(Vec2 a, Vec2 b, int layerMask);
// PhysicsWorld::ProcessTriggerContacts on the running engine; Engine::Step calls it once a
// frame after the tasks.
void ProcessTriggerContacts();
}  // namespace Physics2D

// "BoxCollider2D" (with its size, offset and isTrigger), "Rigidbody2D" and
// "TilemapCollider2D" for object templates.
void RegisterPhysicsComponents(ComponentRegistry& reg);

}  // namespace fc
