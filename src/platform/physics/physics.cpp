#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/tilemap/tilemap.h"

namespace fc {

namespace LayerMask {
int NameToLayer(const std::string& name) {
  if (name == "Default") return 0;
  if (name == "Collider") return 1;
  if (name == "Arrows") return 2;
  return -1;
}
std::string LayerToName(int layer) {
  switch (layer) {
    case 0: return "Default";
    case 1: return "Collider";
    case 2: return "Arrows";
  }
  return "";
}
int GetMask(std::initializer_list<const char*> names) {
  int m = 0;
  for (const char* n : names)
    if (int l = NameToLayer(n); l >= 0) m |= 1 << l;
  return m;
}
}  // namespace LayerMask

// ---- colliders ----

Collider2D::~Collider2D() {
  if (world_) world_->Unregister(this);
}

void Collider2D::Awake() {
  if (!world_ && Engine::HasCurrent()) Engine::Current().physics->Register(this);
}

void Collider2D::OnDestroy() {
  if (world_) world_->Unregister(this);
}

bool Collider2D::IsLive() const {
  const GameObject* o = gameObject();
  return enabled && colliderEnabled && o && !o->destroyPending() && o->activeInHierarchy();
}

namespace {
inline Box2 BoxOf(const BoxCollider2D& b) {
  const Vec3 p = b.gameObject()->transform.position();
  const Vec2 c(p.x + b.offset.x, p.y + b.offset.y);
  const Vec2 h(std::fabs(b.size.x) * 0.5f, std::fabs(b.size.y) * 0.5f);
  return {c - h, c + h};
}
}  // namespace

Box2 BoxCollider2D::WorldBox() const { return BoxOf(*this); }

const Tilemap* TilemapCollider2D::tilemap() const {
  // Components are never removed from a living object, so the pointer stays good.
  if (!tilemap_ && gameObject()) tilemap_ = gameObject()->GetComponent<Tilemap>();
  return tilemap_;
}

void TilemapCollider2D::Rebuild() const {
  const Tilemap* map = tilemap();
  solid_.clear();
  dense_ = false;
  table_ = {};
  if (!map) return;
  revision_ = map->revision();
  SolidTable t;
  for (const auto& [cell, entry] : map->cells()) {
    if (cell.z != 0 || !entry.second.collider) continue;
    if (t.empty) {
      t = {false, cell.x, cell.y, cell.x, cell.y, nullptr};
      continue;
    }
    t.x0 = std::min(t.x0, cell.x), t.x1 = std::max(t.x1, cell.x);
    t.y0 = std::min(t.y0, cell.y), t.y1 = std::max(t.y1, cell.y);
  }
  table_ = t;
  if (t.empty) return;
  const int64_t w = int64_t{t.x1} - t.x0 + 1, h = int64_t{t.y1} - t.y0 + 1;
  // A few scattered far-apart tiles would make a huge table; those ask the map instead.
  if (w * h > std::max<int64_t>(4096, 8 * static_cast<int64_t>(map->cells().size()))) return;
  dense_ = true;
  solid_.assign(static_cast<size_t>(w * h), 0);
  for (const auto& [cell, entry] : map->cells())
    if (cell.z == 0 && entry.second.collider)
      solid_[static_cast<size_t>((int64_t{cell.y} - t.y0) * w + (int64_t{cell.x} - t.x0))] = 1;
  table_.cells = solid_.data();
}

const TilemapCollider2D::SolidTable& TilemapCollider2D::Table() const {
  static const SolidTable none;
  const Tilemap* map = tilemap();
  if (!map) return none;
  if (revision_ != map->revision()) Rebuild();
  return table_;
}

bool TilemapCollider2D::Solid(int x, int y) const {
  const SolidTable& t = Table();
  if (t.empty || x < t.x0 || x > t.x1 || y < t.y0 || y > t.y1) return false;
  if (t.cells)
    return t.cells[static_cast<size_t>(y - t.y0) * static_cast<size_t>(t.x1 - t.x0 + 1) + static_cast<size_t>(x - t.x0)] != 0;
  const TileData* d = tilemap_->GetCellData(Vec3Int(x, y, 0));
  return d && d->collider;
}

Vec2 Rigidbody2D::position() const { return gameObject()->transform.position().xy(); }

GameObject* RaycastHit2D::gameObject() const { return collider ? collider->gameObject() : nullptr; }

const std::string& RaycastHit2D::tag() const {
  static const std::string none;
  return collider ? collider->gameObject()->tag : none;
}

// ---- world ----

namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Fraction at which a + t d (0 <= t <= 1) first touches the closed box, or -1.
float EnterFraction(Vec2 a, Vec2 d, const Box2& b) {
  float t0 = 0, t1 = 1;
  const float starts[2] = {a.x, a.y}, dirs[2] = {d.x, d.y};
  const float mins[2] = {b.min.x, b.min.y}, maxs[2] = {b.max.x, b.max.y};
  for (int i = 0; i < 2; ++i) {
    if (dirs[i] == 0) {
      if (starts[i] < mins[i] || starts[i] > maxs[i]) return -1;
      continue;
    }
    float ta = (mins[i] - starts[i]) / dirs[i], tb = (maxs[i] - starts[i]) / dirs[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return -1;
  }
  return t0;
}

// std::ceil and std::floor without a library call (casts run in tight loops). Floats of
// 2^23 and more are whole already, and so is what is no number kept as it is.
// Branch-free where it counts: cells left and right of 0 would mispredict.
float Ceil(float v) {
  if (!(std::fabs(v) < 8388608.0f)) return v;
  const float t = static_cast<float>(static_cast<int32_t>(v));
  return t + static_cast<float>(t < v);
}
float Floor(float v) {
  if (!(std::fabs(v) < 8388608.0f)) return v;
  const float t = static_cast<float>(static_cast<int32_t>(v));
  return t - static_cast<float>(t > v);
}

Box2 CellBox(Vec2 origin, int x, int y) {
  const Vec2 c(origin.x + static_cast<float>(x), origin.y + static_cast<float>(y));
  return {{c.x - 0.5f, c.y - 0.5f}, {c.x + 0.5f, c.y + 0.5f}};
}

// The whole-number cells lo..hi on one axis whose one-cell boxes reach into the span
// [a, b] (tile-map coordinates), within the cells first..last; false when there are none.
bool CellSpan(float a, float b, int first, int last, int& lo, int& hi) {
  const float f = Ceil(a - 0.5f), t = Floor(b + 0.5f);
  if (f > static_cast<float>(last) || t < static_cast<float>(first)) return false;
  // Comparisons with a value that is no number fail, which keeps the whole range.
  lo = f > static_cast<float>(first) ? static_cast<int>(f) : first;
  hi = t < static_cast<float>(last) ? static_cast<int>(t) : last;
  return lo <= hi;
}

// Visits the colliding tiles (z = 0) of a tile-map collider whose boxes may reach into
// `area`, in cell order (x, then y). The visitor returns false to stop.
template <class F>
void ForEachSolidCell(const TilemapCollider2D& c, Vec2 origin, const Box2& area, F&& visit) {
  const TilemapCollider2D::SolidTable& t = c.Table();
  int x0, x1, y0, y1;
  if (t.empty || !CellSpan(area.min.x - origin.x, area.max.x - origin.x, t.x0, t.x1, x0, x1) ||
      !CellSpan(area.min.y - origin.y, area.max.y - origin.y, t.y0, t.y1, y0, y1))
    return;
  if (t.cells) {
    const size_t w = static_cast<size_t>(t.x1 - t.x0 + 1);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        if (t.cells[static_cast<size_t>(y - t.y0) * w + static_cast<size_t>(x - t.x0)] && !visit(CellBox(origin, x, y)))
          return;
    return;
  }
  const auto& cells = c.tilemap()->cells();
  if ((int64_t{x1} - x0 + 1) * (int64_t{y1} - y0 + 1) > static_cast<int64_t>(cells.size())) {
    // Fewer tiles than cells in the span: walk the tiles (already in x, y order).
    for (const auto& [cell, entry] : cells)
      if (cell.z == 0 && entry.second.collider && cell.x >= x0 && cell.x <= x1 && cell.y >= y0 && cell.y <= y1 &&
          !visit(CellBox(origin, cell.x, cell.y)))
        return;
    return;
  }
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      if (c.Solid(x, y) && !visit(CellBox(origin, x, y))) return;
}

}  // namespace

PhysicsWorld::~PhysicsWorld() {
  for (auto* c : boxes_) c->world_ = nullptr;
  for (auto* c : tilemaps_) c->world_ = nullptr;
}

void PhysicsWorld::Register(Collider2D* c) {
  if (!c || c->world_) return;
  if (auto* box = dynamic_cast<BoxCollider2D*>(c)) {
    boxes_.push_back(box);
    boxOwners_.push_back(box->gameObject());
  } else if (auto* tm = dynamic_cast<TilemapCollider2D*>(c)) {
    tilemaps_.push_back(tm);
  } else {
    return;  // a collider shape this world does not know
  }
  c->world_ = this;
}

void PhysicsWorld::Unregister(Collider2D* c) {
  if (!c || c->world_ != this) return;
  // Order is kept: it breaks ties between hits at the same fraction.
  if (auto it = std::find(boxes_.begin(), boxes_.end(), c); it != boxes_.end()) {
    boxOwners_.erase(boxOwners_.begin() + (it - boxes_.begin()));
    boxes_.erase(it);
  }
  std::erase(tilemaps_, c);
  c->world_ = nullptr;
}

RaycastHit2D PhysicsWorld::Linecast(Vec2 a, Vec2 b, int layerMask, std::span<Collider2D* const> ignore) const {
  // This runs a few hundred times per path search: cheapest tests first, no calls that
  // the compiler cannot see through on the common path.
  RaycastHit2D best;
  if (!Finite(a) || !Finite(b)) return best;
  const Vec2 d = b - a;
  const bool pointQuery = d.x == 0 && d.y == 0;
  const uint32_t mask = static_cast<uint32_t>(layerMask);
  float bestT = std::numeric_limits<float>::infinity();
  const Box2 area{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  auto wanted = [&](const Collider2D* c, const GameObject* o) {
    const int layer = o->layer;
    return c->colliderEnabled && c->enabled && layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
  };
  auto live = [&](const Collider2D* c, const GameObject* o) {
    if (o->destroyPending() || !o->activeSelf() || (o->transform.parent() && !o->activeInHierarchy())) return false;
    return ignore.empty() || std::find(ignore.begin(), ignore.end(), c) == ignore.end();
  };
  // True when the box is the new best hit.
  auto consider = [&](const Box2& box) {
    float t;
    if (box.Contains(a)) {
      if (!pointQuery) return false;
      t = 0;
    } else {
      t = EnterFraction(a, d, box);
      if (t < 0) return false;
    }
    if (t >= bestT) return false;
    bestT = t;
    return true;
  };

  for (size_t i = 0; i < boxes_.size(); ++i) {
    const GameObject* o = boxOwners_[i];
    BoxCollider2D* c = boxes_[i];
    if (!wanted(c, o)) continue;
    const Vec3 p = o->transform.position();
    const Vec2 centre(p.x + c->offset.x, p.y + c->offset.y);
    const Vec2 half(std::fabs(c->size.x) * 0.5f, std::fabs(c->size.y) * 0.5f);
    const Box2 box{centre - half, centre + half};
    if (box.min.x > area.max.x || area.min.x > box.max.x || box.min.y > area.max.y || area.min.y > box.max.y) continue;
    if (live(c, o) && consider(box)) best.collider = c;
  }
  for (TilemapCollider2D* c : tilemaps_) {
    const GameObject* o = c->gameObject();
    if (!wanted(c, o) || !live(c, o)) continue;
    const Vec2 origin = o->transform.position().xy();
    if (pointQuery) {
      ForEachSolidCell(*c, origin, area, [&](const Box2& cell) {
        if (consider(cell)) best.collider = c;
        return bestT > 0;  // nothing can come before a hit at the very start
      });
      continue;
    }
    // The tile map is one collider: a cast that starts inside any of its tiles ignores it
    // whole, so an actor standing in a building can walk out of it instead of being stuck.
    // The start lies in `area`, so one walk finds both that and the nearest entry.
    bool startsInside = false;
    float nearest = std::numeric_limits<float>::infinity();
    ForEachSolidCell(*c, origin, area, [&](const Box2& cell) {
      if (cell.Contains(a)) {
        startsInside = true;
        return false;
      }
      const float t = EnterFraction(a, d, cell);
      if (t >= 0 && t < nearest) nearest = t;
      return true;
    });
    if (!startsInside && nearest < bestT) {
      bestT = nearest;
      best.collider = c;
    }
  }
  if (best.collider) {
    best.fraction = bestT;
    best.point = a + d * bestT;
  }
  return best;
}

void PhysicsWorld::ProcessTriggerContacts() {
  struct Event {
    ObjectRef body, trigger;
    Collider2D* bodyCollider;
    Collider2D* triggerCollider;
  };
  std::vector<std::pair<uint64_t, uint64_t>> now;
  std::vector<Event> events;
  auto record = [&](BoxCollider2D* body, Collider2D* trigger) {
    const uint64_t x = body->gameObject()->id(), y = trigger->gameObject()->id();
    const std::pair<uint64_t, uint64_t> key(std::min(x, y), std::max(x, y));
    if (std::find(now.begin(), now.end(), key) != now.end()) return;
    now.push_back(key);
    if (std::find(touching_.begin(), touching_.end(), key) == touching_.end())
      events.push_back({body->gameObject(), trigger->gameObject(), body, trigger});
  };

  for (BoxCollider2D* body : boxes_) {
    if (!body->IsLive() || !body->gameObject()->GetComponent<Rigidbody2D>()) continue;
    const Box2 bb = body->WorldBox();
    for (BoxCollider2D* t : boxes_) {
      if (!t->isTrigger || t->gameObject() == body->gameObject() || !t->IsLive()) continue;
      if (bb.Overlaps(t->WorldBox())) record(body, t);
    }
    for (TilemapCollider2D* t : tilemaps_) {
      if (!t->isTrigger || t->gameObject() == body->gameObject() || !t->IsLive()) continue;
      bool hit = false;
      ForEachSolidCell(*t, t->gameObject()->transform.position().xy(), bb, [&](const Box2& cell) {
        hit = bb.Overlaps(cell);
        return !hit;
      });
      if (hit) record(body, t);
    }
  }
  // Pairs that parted, or whose objects are gone, are forgotten here.
  touching_ = std::move(now);

  auto deliver = [](const ObjectRef& to, Collider2D* other) {
    GameObject* o = to.Get();
    // Index walk: a handler may add components.
    for (size_t i = 0; o && i < o->components().size(); ++i) {
      o->components()[i]->OnTriggerEnter2D(other);
      o = to.Get();
    }
  };
  for (const Event& e : events) {
    if (!e.body.Get() || !e.trigger.Get()) continue;
    deliver(e.body, e.triggerCollider);
    if (!e.body.Get() || !e.trigger.Get()) continue;
    deliver(e.trigger, e.bodyCollider);
  }
}

namespace Physics2D {
RaycastHit2D Linecast(Vec2 a, Vec2 b, int layerMask) { return Engine::Current().physics->Linecast(a, b, layerMask); }
RaycastHit2D Linecast(Vec2 a, Vec2 b, int layerMask, std::initializer_list<Collider2D*> ignore) {
  return Engine::Current().physics->Linecast(a, b, layerMask, std::span<Collider2D* const>(ignore.begin(), ignore.size()));
}
void ProcessTriggerContacts() { Engine::Current().physics->ProcessTriggerContacts(); }
}  // namespace Physics2D

}  // namespace fc
