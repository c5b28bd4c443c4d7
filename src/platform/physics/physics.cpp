#include "platform/physics/physics.h"

#include <algorithm>
#include <numeric>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <optional>

#include "platform/engine.h"
#include "platform/resources/resources.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"
#include "platform/tilemap/tilemap.h"

namespace fc {

namespace LayerMask {
namespace {
constexpr int kLayers = 32;
const Names& Table() {
  static const Names none;
  return Engine::HasCurrent() ? Engine::Current().physics->layerNames : none;
}
}  // namespace

int NameToLayer(const std::string& name) {
  if (name.empty()) return -1;
  const std::vector<std::string>& n = Table().names;
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i] == name) return static_cast<int>(i);
  return -1;
}
std::string LayerToName(int layer) {
  const std::vector<std::string>& n = Table().names;
  return layer >= 0 && static_cast<size_t>(layer) < n.size() ? n[static_cast<size_t>(layer)] : "";
}
void SetLayerNames(const std::vector<std::string>& names) {
  if (!Engine::HasCurrent()) return;
  Names& t = Engine::Current().physics->layerNames;
  t.names.assign(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(names.size(), kLayers)));
  if (t.names.empty()) t.names.emplace_back();
  if (t.names[0].empty()) t.names[0] = "Default";
  ++t.revision;
}
void LoadLayerNames(Resources& resources) {
  const std::optional<nlohmann::json> j = resources.ReadJson("Layers");
  if (!j) return;
  std::vector<std::string> names;
  bool ok = j->is_array() && j->size() <= kLayers;
  for (size_t i = 0; ok && i < j->size(); ++i) {
    ok = (*j)[i].is_string();
    if (ok) names.push_back((*j)[i].get<std::string>());
  }
  if (!ok) {
    resources.ReportOnce("Layers", "farcorner: asset Layers.json is not a list of at most 32 layer names");
    return;
  }
  SetLayerNames(names);
}
uint64_t NamesRevision() { return Table().revision; }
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

// What a resolved tile collides with, as TilemapCollider2D::Shape bits.
static uint8_t ShapeOf(const TileData& d) {
  if (!d.collider) return 0;
  return d.outlineShape ? static_cast<uint8_t>(d.outlineSides & 0x0f) : TilemapCollider2D::kBoxCell;
}

const Tilemap* TilemapCollider2D::tilemap() const {
  // Components are never removed from a living object, so the pointer stays good.
  if (!tilemap_ && gameObject()) tilemap_ = gameObject()->GetComponent<Tilemap>();
  return tilemap_;
}

void TilemapCollider2D::Rebuild() const {
  const Tilemap* map = tilemap();
  solid_.clear();
  steps_.clear();
  dense_ = false;
  table_ = {};
  if (!map) return;
  revision_ = map->revision();
  SolidTable t;
  for (const auto& [cell, entry] : map->cells()) {
    if (cell.z != 0 || !ShapeOf(entry.second)) continue;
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
    if (const uint8_t bits = cell.z == 0 ? ShapeOf(entry.second) : 0)
      solid_[static_cast<size_t>((int64_t{cell.y} - t.y0) * w + (int64_t{cell.x} - t.x0))] = bits;
  table_.cells = solid_.data();
  // The steps, as Linecast's short way for steps between cell centres finds them.
  auto shape = [&](int64_t x, int64_t y) -> uint8_t {
    if (x < t.x0 || x > t.x1 || y < t.y0 || y > t.y1) return 0;
    return solid_[static_cast<size_t>((y - t.y0) * w + (x - t.x0))];
  };
  constexpr int kDx[4] = {0, -1, 1, 0}, kDy[4] = {1, 0, 0, -1};
  constexpr uint8_t kOut[4] = {TileSide::Up, TileSide::Left, TileSide::Right, TileSide::Down};
  constexpr uint8_t kIn[4] = {TileSide::Down, TileSide::Right, TileSide::Left, TileSide::Up};
  steps_.assign(static_cast<size_t>((w + 2) * (h + 2)), 0);
  for (int64_t y = int64_t{t.y0} - 1; y <= int64_t{t.y1} + 1; ++y)
    for (int64_t x = int64_t{t.x0} - 1; x <= int64_t{t.x1} + 1; ++x) {
      const uint8_t from = shape(x, y);
      if (from & kBoxCell) continue;
      uint8_t bits = 0;
      for (int k = 0; k < 4; ++k) {
        const uint8_t to = shape(x + kDx[k], y + kDy[k]);
        if ((to & kBoxCell) || (from & kOut[k]) || (to & kIn[k])) bits |= static_cast<uint8_t>(1u << k);
      }
      steps_[static_cast<size_t>((y - t.y0 + 1) * (w + 2) + (x - t.x0 + 1))] = bits;
    }
  table_.steps = steps_.data();
}

const TilemapCollider2D::SolidTable& TilemapCollider2D::Table() const {
  static const SolidTable none;
  const Tilemap* map = tilemap();
  if (!map) return none;
  if (revision_ != map->revision()) Rebuild();
  return table_;
}

uint8_t TilemapCollider2D::Shape(int x, int y) const {
  const SolidTable& t = Table();
  if (t.empty || x < t.x0 || x > t.x1 || y < t.y0 || y > t.y1) return 0;
  if (t.cells)
    return t.cells[static_cast<size_t>(y - t.y0) * static_cast<size_t>(t.x1 - t.x0 + 1) + static_cast<size_t>(x - t.x0)];
  const TileData* d = tilemap_->GetCellData(Vec3Int(x, y, 0));
  return d ? ShapeOf(*d) : 0;
}

namespace {
void NoteBodyChange() {
  if (Engine::HasCurrent()) Engine::Current().physics->NoteBodyChange();
}
}  // namespace
Rigidbody2D::Rigidbody2D() { NoteBodyChange(); }
Rigidbody2D::~Rigidbody2D() { NoteBodyChange(); }
Vec2 Rigidbody2D::position() const { return gameObject()->transform.position().xy(); }

GameObject* RaycastHit2D::gameObject() const { return collider ? collider->gameObject() : nullptr; }

const std::string& RaycastHit2D::tag() const {
  static const std::string none;
  return collider ? collider->gameObject()->tag : none;
}

// ---- world ----

namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

inline bool Ignored(const Collider2D* c, const GameObject* o, std::span<Collider2D* const> ignore,
                    const GameObject* ignoreObject) {
  if (ignoreObject && o == ignoreObject) return true;
  for (const Collider2D* i : ignore)
    if (i == c) return true;
  return false;
}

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

// The colliding sides of a cell as zero-width boxes (segments on the cell's edges).
inline Box2 SideBox(const Box2& cell, uint8_t side) {
  switch (side) {
    case TileSide::Up: return {{cell.min.x, cell.max.y}, {cell.max.x, cell.max.y}};
    case TileSide::Left: return {{cell.min.x, cell.min.y}, {cell.min.x, cell.max.y}};
    case TileSide::Right: return {{cell.max.x, cell.min.y}, {cell.max.x, cell.max.y}};
  }
  return {{cell.min.x, cell.min.y}, {cell.max.x, cell.min.y}};
}

// Visits the shapes (z = 0) of a tile-map collider that may reach into `area`, in cell
// order (x, then y): visit(shape, isBox) with a one-cell box or a side segment. The visitor
// returns false to stop.
template <class F>
void ForEachTileShape(const TilemapCollider2D& c, Vec2 origin, const Box2& area, F&& visit) {
  const TilemapCollider2D::SolidTable& t = c.Table();
  int x0, x1, y0, y1;
  if (t.empty || !CellSpan(area.min.x - origin.x, area.max.x - origin.x, t.x0, t.x1, x0, x1) ||
      !CellSpan(area.min.y - origin.y, area.max.y - origin.y, t.y0, t.y1, y0, y1))
    return;
  auto cell = [&](int x, int y, uint8_t bits) {
    const Box2 box = CellBox(origin, x, y);
    if (bits & TilemapCollider2D::kBoxCell) return visit(box, true);
    for (uint8_t side : {TileSide::Up, TileSide::Left, TileSide::Right, TileSide::Down})
      if ((bits & side) && !visit(SideBox(box, side), false)) return false;
    return true;
  };
  if (t.cells) {
    const size_t w = static_cast<size_t>(t.x1 - t.x0 + 1);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        if (const uint8_t bits = t.cells[static_cast<size_t>(y - t.y0) * w + static_cast<size_t>(x - t.x0)];
            bits && !cell(x, y, bits))
          return;
    return;
  }
  const auto& cells = c.tilemap()->cells();
  if ((int64_t{x1} - x0 + 1) * (int64_t{y1} - y0 + 1) > static_cast<int64_t>(cells.size())) {
    // Fewer tiles than cells in the span: walk the tiles (already in x, y order).
    for (const auto& [at, entry] : cells) {
      const uint8_t bits = at.z == 0 ? ShapeOf(entry.second) : 0;
      if (bits && at.x >= x0 && at.x <= x1 && at.y >= y0 && at.y <= y1 && !cell(at.x, at.y, bits)) return;
    }
    return;
  }
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      if (const uint8_t bits = c.Shape(x, y); bits && !cell(x, y, bits)) return;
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
    bucketsStale_ = true;
    bodiesStale_ = true;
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
    bucketsStale_ = true;
  }
  std::erase(tilemaps_, c);
  c->world_ = nullptr;
}

namespace {
// A box reaching over more cells than this on an axis, or a grid bigger than kMaxGrid
// cells, is not bucketed: casts then look at it every time, as they would without buckets.
constexpr float kMaxBucketSpan = 16;
constexpr int64_t kMaxGrid = 1 << 14;
constexpr float kMaxBucketCoordinate = 1 << 20;

// The cells whose closed one-cell squares the closed box reaches; false when the box is not
// finite or too big or too far out to bucket.
bool BucketSpan(const Box2& b, int& x0, int& y0, int& x1, int& y1) {
  const float fx0 = Ceil(b.min.x - 0.5f), fy0 = Ceil(b.min.y - 0.5f);
  const float fx1 = Floor(b.max.x + 0.5f), fy1 = Floor(b.max.y + 0.5f);
  // Written so that a value that is no number fails.
  if (!(fx1 - fx0 <= kMaxBucketSpan && fy1 - fy0 <= kMaxBucketSpan)) return false;
  if (!(std::fabs(fx0) < kMaxBucketCoordinate && std::fabs(fy0) < kMaxBucketCoordinate &&
        std::fabs(fx1) < kMaxBucketCoordinate && std::fabs(fy1) < kMaxBucketCoordinate))
    return false;
  x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0), x1 = static_cast<int>(fx1), y1 = static_cast<int>(fy1);
  return true;
}
// Whether a -> a + d is one orthogonal step between the centres of two cells of a tile map
// at `origin`, all in whole numbers small enough that every fraction is exact; then the start
// cell and the direction.
bool CellStep(Vec2 a, Vec2 d, Vec2 origin, int& sx, int& sy, int& dx, int& dy) {
  if (!((d.x == 0) != (d.y == 0)) || !(std::fabs(d.x + d.y) == 1)) return false;
  constexpr float kExact = 1 << 22;
  if (!(std::fabs(a.x) < kExact && std::fabs(a.y) < kExact && std::fabs(origin.x) < kExact && std::fabs(origin.y) < kExact))
    return false;
  const float px = a.x - origin.x, py = a.y - origin.y;
  sx = static_cast<int>(px), sy = static_cast<int>(py);
  if (static_cast<float>(sx) != px || static_cast<float>(sy) != py || Floor(origin.x) != origin.x ||
      Floor(origin.y) != origin.y)
    return false;
  dx = static_cast<int>(d.x), dy = static_cast<int>(d.y);
  return true;
}

}  // namespace

void PhysicsWorld::SyncBuckets() const {
  if (!bucketsStale_ && bucketsAt_ == spatialChanges_) return;
  bucketsStale_ = false;
  bucketsAt_ = spatialChanges_;
  wide_.clear();
  bucketStart_.clear();
  bucketItems_.clear();
  gridW_ = gridH_ = 0;
  struct Span {
    int x0, y0, x1, y1;
  };
  std::vector<Span> spans(boxes_.size());
  std::vector<uint8_t> bucketed(boxes_.size(), 0);
  int gx0 = 0, gy0 = 0, gx1 = -1, gy1 = -1;
  bool any = false;
  for (size_t i = 0; i < boxes_.size(); ++i) {
    Span& sp = spans[i];
    if (!BucketSpan(BoxOf(*boxes_[i]), sp.x0, sp.y0, sp.x1, sp.y1)) {
      wide_.push_back(static_cast<uint32_t>(i));
      continue;
    }
    bucketed[i] = 1;
    if (!any) {
      gx0 = sp.x0, gy0 = sp.y0, gx1 = sp.x1, gy1 = sp.y1;
      any = true;
    } else {
      gx0 = std::min(gx0, sp.x0), gy0 = std::min(gy0, sp.y0);
      gx1 = std::max(gx1, sp.x1), gy1 = std::max(gy1, sp.y1);
    }
  }
  if (!any) return;
  const int64_t w = int64_t{gx1} - gx0 + 1, h = int64_t{gy1} - gy0 + 1;
  if (w * h > kMaxGrid) {
    // Boxes scattered far apart: no grid, every cast looks at every box.
    wide_.clear();
    for (size_t i = 0; i < boxes_.size(); ++i) wide_.push_back(static_cast<uint32_t>(i));
    return;
  }
  gridX0_ = gx0, gridY0_ = gy0, gridW_ = static_cast<int>(w), gridH_ = static_cast<int>(h);
  bucketStart_.assign(static_cast<size_t>(w * h) + 1, 0);
  auto index = [&](int x, int y) { return static_cast<size_t>(y - gy0) * static_cast<size_t>(w) + static_cast<size_t>(x - gx0); };
  for (size_t i = 0; i < boxes_.size(); ++i) {
    if (!bucketed[i]) continue;
    for (int y = spans[i].y0; y <= spans[i].y1; ++y)
      for (int x = spans[i].x0; x <= spans[i].x1; ++x) ++bucketStart_[index(x, y) + 1];
  }
  for (size_t k = 1; k < bucketStart_.size(); ++k) bucketStart_[k] += bucketStart_[k - 1];
  bucketItems_.resize(bucketStart_.back());
  std::vector<uint32_t> fill(bucketStart_.begin(), bucketStart_.end() - 1);
  for (size_t i = 0; i < boxes_.size(); ++i) {
    if (!bucketed[i]) continue;
    for (int y = spans[i].y0; y <= spans[i].y1; ++y)
      for (int x = spans[i].x0; x <= spans[i].x1; ++x) bucketItems_[fill[index(x, y)]++] = static_cast<uint32_t>(i);
  }
}

// Whether a unit step (dx, dy) out of a cell of shape `from` (no box) into one of shape `to`
// meets a shape half way: a box tile ahead, or a side on the edge the two cells share.
inline bool StepMeetsShape(uint8_t from, uint8_t to, int dx, int dy) {
  const uint8_t out = dx > 0 ? TileSide::Right : dx < 0 ? TileSide::Left : dy > 0 ? TileSide::Up : TileSide::Down;
  const uint8_t in = dx > 0 ? TileSide::Left : dx < 0 ? TileSide::Right : dy > 0 ? TileSide::Down : TileSide::Up;
  return (to & TilemapCollider2D::kBoxCell) || (from & out) || (to & in);
}

// The shapes a step from cell (ax, ay) to its neighbour (ax + dx, ay + dy) meets in a tile
// map of origin (0, 0) with a dense table: only those two cells hold any, met at the step's
// start or half way. Whether it is met there (0.5), or never (-1): a step from inside a box
// tile ignores the whole map.
inline float StepTileFraction(const TilemapCollider2D::SolidTable& t, int ax, int ay, int dx, int dy) {
  auto shape = [&t](int x, int y) -> uint8_t {
    if (x < t.x0 || x > t.x1 || y < t.y0 || y > t.y1) return 0;
    return t.cells[static_cast<size_t>(y - t.y0) * static_cast<size_t>(t.x1 - t.x0 + 1) + static_cast<size_t>(x - t.x0)];
  };
  const uint8_t from = shape(ax, ay);
  if (from & TilemapCollider2D::kBoxCell) return -1;
  return StepMeetsShape(from, shape(ax + dx, ay + dy), dx, dy) ? 0.5f : -1.0f;
}

void PhysicsWorld::StepBoxes(Vec2 a, Vec2 d, uint32_t mask, std::span<Collider2D* const> ignore,
                             const GameObject* ignoreObject, float& bestT, RaycastHit2D& best) const {
  const int ax = static_cast<int>(a.x), ay = static_cast<int>(a.y);
  const int dx = static_cast<int>(d.x), dy = static_cast<int>(d.y);
  size_t bestIndex = SIZE_MAX;
  const Box2 area{{std::min(a.x, a.x + d.x), std::min(a.y, a.y + d.y)}, {std::max(a.x, a.x + d.x), std::max(a.y, a.y + d.y)}};
  for (int k = 0; k < 2 && gridW_ > 0; ++k) {
    const int x = ax + k * dx - gridX0_, y = ay + k * dy - gridY0_;
    if (x < 0 || y < 0 || x >= gridW_ || y >= gridH_) continue;
    const size_t cell = static_cast<size_t>(y) * static_cast<size_t>(gridW_) + static_cast<size_t>(x);
    for (uint32_t j = bucketStart_[cell]; j < bucketStart_[cell + 1]; ++j) {
      const uint32_t i = bucketItems_[j];
      const GameObject* o = boxOwners_[i];
      BoxCollider2D* c = boxes_[i];
      const int layer = o->layer;
      if (!c->colliderEnabled || !c->enabled || layer < 0 || layer >= 32 || !((mask >> layer) & 1u)) continue;
      const Box2 box = BoxOf(*c);
      if (box.min.x > area.max.x || area.min.x > box.max.x || box.min.y > area.max.y || area.min.y > box.max.y) continue;
      if (o->destroyPending() || !o->activeSelf() || (o->transform.parent() && !o->activeInHierarchy())) continue;
      if (Ignored(c, o, ignore, ignoreObject)) continue;
      if (box.Contains(a)) continue;
      const float t = EnterFraction(a, d, box);
      if (t < 0 || t > bestT || (t == bestT && i > bestIndex)) continue;
      bestT = t;
      bestIndex = i;
      best.collider = c;
    }
  }
}

bool PhysicsWorld::StepCast(Vec2 a, Vec2 d, uint32_t mask, std::span<Collider2D* const> ignore,
                            const GameObject* ignoreObject, RaycastHit2D& best) const {
  // Answers what the general cast below would, for one orthogonal step between whole-
  // numbered cell centres (a and d checked by the caller), or gives up (false) where its
  // shortcuts do not hold.
  SyncBuckets();
  if (!wide_.empty()) return false;
  float bestT = std::numeric_limits<float>::infinity();
  StepBoxes(a, d, mask, ignore, ignoreObject, bestT, best);
  for (TilemapCollider2D* c : tilemaps_) {
    const GameObject* o = c->gameObject();
    const int layer = o->layer;
    if (!c->colliderEnabled || !c->enabled || layer < 0 || layer >= 32 || !((mask >> layer) & 1u)) continue;
    if (o->destroyPending() || !o->activeSelf() || (o->transform.parent() && !o->activeInHierarchy())) continue;
    if (Ignored(c, o, ignore, ignoreObject)) continue;
    const Vec2 origin = o->transform.position().xy();
    if (!(origin.x == 0 && origin.y == 0)) return false;
    const TilemapCollider2D::SolidTable& t = c->Table();
    if (t.empty) continue;
    if (!t.cells) return false;
    const int ax = static_cast<int>(a.x), ay = static_cast<int>(a.y);
    if (StepTileFraction(t, ax, ay, static_cast<int>(d.x), static_cast<int>(d.y)) == 0.5f && 0.5f < bestT) {
      bestT = 0.5f;
      best.collider = c;
    }
  }
  if (best.collider) {
    best.fraction = bestT;
    best.point = a + d * bestT;
  }
  return true;
}

// A step between cell centres, as Linecast's gate for its short way has it.
inline bool IsCellStep(Vec2 a, Vec2 b) {
  const Vec2 step = b - a;
  return ((step.x == 0) != (step.y == 0)) && std::fabs(step.x + step.y) == 1 && std::fabs(a.x) < 4194304.0f &&
         std::fabs(a.y) < 4194304.0f && Floor(a.x) == a.x && Floor(a.y) == a.y;
}

StepCaster::StepCaster(const PhysicsWorld& world, int layerMask, const GameObject* ignoreObject)
    : world_(&world), mask_(layerMask), ignoreObject_(ignoreObject) {
  world.SyncBuckets();
  usable_ = world.wide_.empty();
  const uint32_t mask = static_cast<uint32_t>(layerMask);
  for (TilemapCollider2D* c : world.tilemaps_) {
    if (!usable_) break;
    const GameObject* o = c->gameObject();
    const int layer = o->layer;
    if (!c->colliderEnabled || !c->enabled || layer < 0 || layer >= 32 || !((mask >> layer) & 1u)) continue;
    if (o->destroyPending() || !o->activeSelf() || (o->transform.parent() && !o->activeInHierarchy())) continue;
    if (ignoreObject && o == ignoreObject) continue;
    const Vec2 origin = o->transform.position().xy();
    const TilemapCollider2D::SolidTable& t = c->Table();
    if (t.empty) continue;
    if (!(origin.x == 0 && origin.y == 0) || !t.cells) usable_ = false;
    tiles_.push_back({c, &t, t.steps, int64_t{t.x0} - 1, int64_t{t.y0} - 1, int64_t{t.x1} - t.x0 + 3, int64_t{t.y1} - t.y0 + 3});
  }
}

RaycastHit2D StepCaster::Cast(Vec2 a, Vec2 b, std::span<Collider2D* const> ignore) const {
  // The same gate as Linecast's short way (IsCellStep), on whole numbers: what is no number
  // or infinite fails the first tests.
  const Vec2 d = b - a;
  if (!usable_ || !(std::fabs(a.x) < 4194304.0f && std::fabs(a.y) < 4194304.0f && std::fabs(d.x) <= 1 && std::fabs(d.y) <= 1))
    return world_->Linecast({a, b, mask_, ignore, ignoreObject_});
  const int ax = static_cast<int>(a.x), ay = static_cast<int>(a.y);
  const int dx = static_cast<int>(d.x), dy = static_cast<int>(d.y);
  if (static_cast<float>(ax) != a.x || static_cast<float>(ay) != a.y || static_cast<float>(dx) != d.x ||
      static_cast<float>(dy) != d.y || std::abs(dx) + std::abs(dy) != 1)
    return world_->Linecast({a, b, mask_, ignore, ignoreObject_});
  RaycastHit2D best;
  float bestT = std::numeric_limits<float>::infinity();
  // Most cells hold no box: two looks at the buckets spare the walk through them.
  const PhysicsWorld& w = *world_;
  auto boxesAt = [&w](int x, int y) {
    x -= w.gridX0_, y -= w.gridY0_;
    if (x < 0 || y < 0 || x >= w.gridW_ || y >= w.gridH_) return false;
    const size_t k = static_cast<size_t>(y) * static_cast<size_t>(w.gridW_) + static_cast<size_t>(x);
    return w.bucketStart_[k] != w.bucketStart_[k + 1];
  };
  if (boxesAt(ax, ay) || boxesAt(ax + dx, ay + dy))
    w.StepBoxes(a, d, static_cast<uint32_t>(mask_), ignore, ignoreObject_, bestT, best);
  if (!(0.5f < bestT)) {
    // A box met by half way comes first: no tile can come before it.
  } else {
    const int dir = dy > 0 ? 0 : dx < 0 ? 1 : dx > 0 ? 2 : 3;
    for (const Tiles& tm : tiles_) {
      if (Ignored(tm.collider, nullptr, ignore, nullptr)) continue;
      const TilemapCollider2D::SolidTable& t = *tm.table;
      const int64_t sx = int64_t{ax} - t.x0 + 1, sy = int64_t{ay} - t.y0 + 1;
      const int64_t sw = int64_t{t.x1} - t.x0 + 3, sh = int64_t{t.y1} - t.y0 + 3;
      if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;  // both cells off the table: no shape
      if ((t.steps[static_cast<size_t>(sy * sw + sx)] >> dir) & 1u) {
        bestT = 0.5f;
        best.collider = tm.collider;
        break;
      }
    }
  }
  if (best.collider) {
    best.fraction = bestT;
    best.point = a + d * bestT;
  }
  return best;
}

namespace {
// As Cast's gate: every cell centre and step of the block exact, and one entry a step.
bool BlockFits(int x0, int y0, int w, int h, size_t hits) {
  constexpr int kExact = 1 << 22;
  return w >= 0 && h >= 0 && hits == static_cast<size_t>(w) * static_cast<size_t>(h) * 4 &&
         std::abs(int64_t{x0}) < kExact && std::abs(int64_t{y0}) < kExact && std::abs(int64_t{x0} + w) < kExact &&
         std::abs(int64_t{y0} + h) < kExact;
}
constexpr int kStepDx[4] = {0, -1, 1, 0}, kStepDy[4] = {1, 0, 0, -1};
}  // namespace

std::vector<StepCaster::StepTiles> StepCaster::StepTablesSeen(std::span<Collider2D* const> ignore) const {
  std::vector<StepTiles> tiles;
  for (const Tiles& tm : tiles_)
    if (!Ignored(tm.collider, nullptr, ignore, nullptr)) {
      const TilemapCollider2D::SolidTable& t = *tm.table;
      tiles.push_back({tm.collider, t.steps, int64_t{t.x0} - 1, int64_t{t.y0} - 1, int64_t{t.x1} - t.x0 + 3,
                       int64_t{t.y1} - t.y0 + 3});
    }
  return tiles;
}

bool StepCaster::MarkBoxCells(std::span<Collider2D* const> ignore, BoxCells& cells) const {
  const PhysicsWorld& world = *world_;
  const uint32_t mask = static_cast<uint32_t>(mask_);
  for (size_t i = 0; i < world.boxes_.size() && world.gridW_ > 0; ++i) {
    const BoxCollider2D* c = world.boxes_[i];
    const GameObject* o = world.boxOwners_[i];
    const int layer = o->layer;
    if (!c->colliderEnabled || !c->enabled || layer < 0 || layer >= 32 || !((mask >> layer) & 1u)) continue;
    if (o->destroyPending() || !o->activeSelf() || (o->transform.parent() && !o->activeInHierarchy())) continue;
    if (Ignored(c, o, ignore, ignoreObject_)) continue;
    int bx0, by0, bx1, by1;
    if (!BucketSpan(BoxOf(*c), bx0, by0, bx1, by1)) return false;  // not bucketed: the buckets are stale
    for (int y = std::max(by0, cells.y0); y <= std::min(by1, cells.y0 + cells.h - 1); ++y)
      for (int x = std::max(bx0, cells.x0); x <= std::min(bx1, cells.x0 + cells.w - 1); ++x)
        cells.at[static_cast<size_t>((y - cells.y0) * cells.w + x - cells.x0)] = 1;
  }
  return true;
}

void StepCaster::TileStepsFrom(std::span<const StepTiles> tiles, int ax, int ay, Collider2D** out) {
  // The first map's step where several have one.
  out[0] = out[1] = out[2] = out[3] = nullptr;
  unsigned have = 0;
  for (const StepTiles& t : tiles) {
    const int64_t sx = ax - t.x0, sy = ay - t.y0;
    if (sx < 0 || sy < 0 || sx >= t.w || sy >= t.h) continue;
    const unsigned bits = t.steps[static_cast<size_t>(sy * t.w + sx)] & ~have & 15u;
    for (int dir = 0; dir < 4; ++dir)
      if ((bits >> dir) & 1u) out[dir] = t.collider;
    if ((have |= bits) == 15u) break;
  }
}

void StepCaster::BoxStepsFrom(const BoxCells& boxes, int ax, int ay, std::span<Collider2D* const> ignore,
                              Collider2D** out) const {
  const int bw = boxes.w;
  const uint8_t* here = &boxes.at[static_cast<size_t>((ay - boxes.y0) * bw + ax - boxes.x0)];
  if (!(here[0] | here[-1] | here[1] | here[-bw] | here[bw])) return;
  const Vec2 a(static_cast<float>(ax), static_cast<float>(ay));
  for (int dir = 0; dir < 4; ++dir) {
    if (!here[0] && !here[kStepDy[dir] * bw + kStepDx[dir]]) continue;
    // As Cast: a box met by half way comes before the tiles, one met later after them.
    RaycastHit2D best;
    float bestT = std::numeric_limits<float>::infinity();
    world_->StepBoxes(a, Vec2(static_cast<float>(kStepDx[dir]), static_cast<float>(kStepDy[dir])),
                      static_cast<uint32_t>(mask_), ignore, ignoreObject_, bestT, best);
    if (best.collider && (!(0.5f < bestT) || !out[dir])) out[dir] = best.collider;
  }
}

bool StepCaster::StepHits(int x0, int y0, int w, int h, std::span<Collider2D* const> ignore,
                          std::span<Collider2D*> hits) const {
  if (!usable_ || !BlockFits(x0, y0, w, h, hits.size())) return false;
  const std::vector<StepTiles> tiles = StepTablesSeen(ignore);
  // Only the steps touching a cell that holds a box walk the buckets.
  BoxCells boxes{x0 - 1, y0 - 1, w + 2, h + 2, std::vector<uint8_t>(static_cast<size_t>(w + 2) * static_cast<size_t>(h + 2), 0)};
  if (!MarkBoxCells(ignore, boxes)) return false;
  Collider2D** out = hits.data();
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x, out += 4) {
      TileStepsFrom(tiles, x, y, out);
      BoxStepsFrom(boxes, x, y, ignore, out);
    }
  return true;
}

bool StepCaster::StepsFit(int x0, int y0, int w, int h) const {
  return usable_ && BlockFits(x0, y0, w, h, static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0) * 4);
}

bool StepCaster::StepsFrom(int ax, int ay, std::span<Collider2D* const> ignore, Collider2D* out[4]) const {
  constexpr int kExact = (1 << 22) - 1;  // the cell and its neighbours exact, as BlockFits has it
  if (!usable_ || !(ax > -kExact && ax < kExact && ay > -kExact && ay < kExact)) return false;
  // Which steps touch a cell with a box in its bucket: only those walk the bucket, as in Cast.
  // Read before anything is written, so the world's fields stay in registers.
  const PhysicsWorld& w = *world_;
  unsigned nearBox = 0;  // bit dir: the step's two cells hold a box
  if (const int gw = w.gridW_, gh = w.gridH_; gw > 0) {
    const int gx = ax - w.gridX0_, gy = ay - w.gridY0_;
    const uint32_t* starts = w.bucketStart_.data();
    if (gx >= 1 && gy >= 1 && gx + 1 < gw && gy + 1 < gh) {
      // The cell and its neighbours all on the buckets' grid: no bounds to test.
      const uint32_t* k = starts + static_cast<size_t>(gy) * static_cast<size_t>(gw) + static_cast<size_t>(gx);
      nearBox = k[0] != k[1] ? 15u
                             : unsigned{k[gw] != k[gw + 1]} | unsigned{k[-1] != k[0]} << 1 | unsigned{k[1] != k[2]} << 2 |
                                   unsigned{k[-gw] != k[1 - gw]} << 3;
    } else {
      auto boxesAt = [gw, gh, starts](int x, int y) {
        if (x < 0 || y < 0 || x >= gw || y >= gh) return false;
        const size_t k = static_cast<size_t>(y) * static_cast<size_t>(gw) + static_cast<size_t>(x);
        return starts[k] != starts[k + 1];
      };
      const bool here = boxesAt(gx, gy);
      for (int dir = 0; dir < 4; ++dir)
        if (here || boxesAt(gx + kStepDx[dir], gy + kStepDy[dir])) nearBox |= 1u << dir;
    }
  }
  // As StepHits for one cell: the first map's step, then a box met by half way before it.
  Collider2D* hit[4] = {nullptr, nullptr, nullptr, nullptr};
  unsigned have = 0;
  for (const Tiles& tm : tiles_) {
    if (Ignored(tm.collider, nullptr, ignore, nullptr)) continue;
    const int64_t sx = ax - tm.stepsX0, sy = ay - tm.stepsY0;
    if (sx < 0 || sy < 0 || sx >= tm.stepsW || sy >= tm.stepsH) continue;  // both cells off the table: no shape
    const unsigned bits = tm.steps[static_cast<size_t>(sy * tm.stepsW + sx)] & ~have & 15u;
    for (int dir = 0; dir < 4; ++dir)
      if ((bits >> dir) & 1u) hit[dir] = tm.collider;
    if ((have |= bits) == 15u) break;
  }
  const Vec2 a(static_cast<float>(ax), static_cast<float>(ay));
  for (int dir = 0; nearBox >> dir; ++dir) {
    if (!((nearBox >> dir) & 1u)) continue;
    RaycastHit2D best;
    float bestT = std::numeric_limits<float>::infinity();
    w.StepBoxes(a, Vec2(static_cast<float>(kStepDx[dir]), static_cast<float>(kStepDy[dir])), static_cast<uint32_t>(mask_),
                ignore, ignoreObject_, bestT, best);
    if (best.collider && (!(0.5f < bestT) || !hit[dir])) hit[dir] = best.collider;
  }
  for (int dir = 0; dir < 4; ++dir) out[dir] = hit[dir];
  return true;
}

RaycastHit2D PhysicsWorld::Linecast(const LinecastParams& p) const {
  // This runs a few hundred times per path search: cheapest tests first, no calls that
  // the compiler cannot see through on the common path.
  const Vec2 a = p.from, b = p.to;
  if (!p.hitFromInside && Finite(a) && Finite(b) && IsCellStep(a, b)) {
    RaycastHit2D best;
    if (StepCast(a, b - a, static_cast<uint32_t>(p.layerMask), p.exclude, p.excludeObject, best)) return best;
  }
  return CastSegment(p, true);
}

RaycastHit2D PhysicsWorld::SweepCast(const LinecastParams& p) const { return CastSegment(p, false); }

// One segment cast: what it asks and the best hit so far. A box may sit in several buckets,
// so the best box is chosen by (fraction, order of registration), which makes the order of
// the visits irrelevant; a tile map replaces it only when strictly nearer.
struct PhysicsWorld::Segment {
  Segment(const PhysicsWorld& world, const LinecastParams& p, bool shortWays)
      : w(world),
        a(p.from),
        d(p.to - p.from),
        mask(static_cast<uint32_t>(p.layerMask)),
        ignore(p.exclude),
        ignoreObject(p.excludeObject),
        fromInside(p.hitFromInside),
        pointQuery(d.x == 0 && d.y == 0),
        // A step from a cell centre to a neighbour's (what the path search asks, a few
        // hundred times a search) lies in the squares of those two cells.
        unitStep(shortWays && ((d.x == 0) != (d.y == 0)) && std::fabs(d.x + d.y) == 1 && std::fabs(a.x) < 8388608.0f &&
                 std::fabs(a.y) < 8388608.0f && Floor(a.x) == a.x && Floor(a.y) == a.y),
        area{{std::min(p.from.x, p.to.x), std::min(p.from.y, p.to.y)}, {std::max(p.from.x, p.to.x), std::max(p.from.y, p.to.y)}} {}

  bool Wanted(const Collider2D* c, const GameObject* o) const {
    const int layer = o->layer;
    return c->colliderEnabled && c->enabled && layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
  }
  bool Live(const Collider2D* c, const GameObject* o) const {
    if (o->destroyPending() || !o->activeSelf() || (o->transform.parent() && !o->activeInHierarchy())) return false;
    return !Ignored(c, o, ignore, ignoreObject);
  }
  // The fraction at which the segment meets a closed shape, or -1. A shape that holds the
  // start counts only for a point query, or when asked for.
  float Meet(const Box2& shape) const {
    if (shape.Contains(a)) return pointQuery || fromInside ? 0.0f : -1.0f;
    return EnterFraction(a, d, shape);
  }

  void MeetBox(uint32_t i) {
    const GameObject* o = w.boxOwners_[i];
    BoxCollider2D* c = w.boxes_[i];
    if (!Wanted(c, o)) return;
    const Box2 box = BoxOf(*c);
    if (box.min.x > area.max.x || area.min.x > box.max.x || box.min.y > area.max.y || area.min.y > box.max.y) return;
    if (!Live(c, o)) return;
    const float t = Meet(box);
    if (t < 0 || t > bestT || (t == bestT && i > bestIndex)) return;
    bestT = t;
    bestIndex = i;
    best.collider = c;
  }
  void MeetBucket(int x, int y) {
    if (x < w.gridX0_ || y < w.gridY0_ || x - w.gridX0_ >= w.gridW_ || y - w.gridY0_ >= w.gridH_) return;
    const size_t k = static_cast<size_t>(y - w.gridY0_) * static_cast<size_t>(w.gridW_) + static_cast<size_t>(x - w.gridX0_);
    for (uint32_t j = w.bucketStart_[k]; j < w.bucketStart_[k + 1]; ++j) MeetBox(w.bucketItems_[j]);
  }
  // The boxes too wide to bucket, then those in the buckets the segment reaches: for a unit
  // step only the two cells' buckets can hold a box it meets.
  void MeetBoxes() {
    for (uint32_t i : w.wide_) MeetBox(i);
    if (w.gridW_ <= 0) return;
    if (unitStep) {
      const int x = static_cast<int>(a.x), y = static_cast<int>(a.y);
      MeetBucket(x, y);
      MeetBucket(x + static_cast<int>(d.x), y + static_cast<int>(d.y));
      return;
    }
    int x0, x1, y0, y1;
    if (CellSpan(area.min.x, area.max.x, w.gridX0_, w.gridX0_ + w.gridW_ - 1, x0, x1) &&
        CellSpan(area.min.y, area.max.y, w.gridY0_, w.gridY0_ + w.gridH_ - 1, y0, y1))
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) MeetBucket(x, y);
  }

  // A unit step through a tile map: only the two cells hold shapes the segment meets,
  // exactly at its start or half way, so two looks give what MeetTileShapes would. False
  // where the step is not one the map's cells line up with.
  bool MeetTileStep(TilemapCollider2D* c, Vec2 origin) {
    int sx, sy, dx, dy;
    if (!unitStep || fromInside || !CellStep(a, d, origin, sx, sy, dx, dy)) return false;
    const TilemapCollider2D::SolidTable& t = c->Table();
    auto shape = [&t, c](int x, int y) -> uint8_t {
      if (t.empty || x < t.x0 || x > t.x1 || y < t.y0 || y > t.y1) return 0;
      if (!t.cells) return c->Shape(x, y);
      return t.cells[static_cast<size_t>(y - t.y0) * static_cast<size_t>(t.x1 - t.x0 + 1) + static_cast<size_t>(x - t.x0)];
    };
    const uint8_t from = shape(sx, sy);
    if (from & TilemapCollider2D::kBoxCell) return true;  // starts inside: ignored whole
    if (StepMeetsShape(from, shape(sx + dx, sy + dy), dx, dy) && 0.5f < bestT) {
      bestT = 0.5f;
      best.collider = c;
    }
    return true;
  }
  // The tile map is one collider: a cast that starts inside any of its box tiles ignores it
  // whole, so an actor standing in such a tile can walk out instead of being stuck. The
  // start lies in `area`, so one walk finds both that and the nearest entry.
  void MeetTileShapes(TilemapCollider2D* c, Vec2 origin) {
    bool startsInside = false;
    float nearest = std::numeric_limits<float>::infinity();
    ForEachTileShape(*c, origin, area, [&](const Box2& shape, bool isBox) {
      if (isBox && !pointQuery && !fromInside && shape.Contains(a)) {
        startsInside = true;
        return false;
      }
      const float t = Meet(shape);
      if (t >= 0 && t < nearest) nearest = t;
      return !((pointQuery || fromInside) && nearest == 0);  // nothing comes before a hit at the very start
    });
    if (!startsInside && nearest < bestT) {
      bestT = nearest;
      best.collider = c;
    }
  }
  void MeetTilemaps() {
    for (TilemapCollider2D* c : w.tilemaps_) {
      const GameObject* o = c->gameObject();
      if (!Wanted(c, o) || !Live(c, o)) continue;
      const Vec2 origin = o->transform.position().xy();
      if (!MeetTileStep(c, origin)) MeetTileShapes(c, origin);
    }
  }

  RaycastHit2D Hit() {
    if (best.collider) {
      best.fraction = bestT;
      best.point = a + d * bestT;
    }
    return best;
  }

  const PhysicsWorld& w;
  const Vec2 a, d;
  const uint32_t mask;
  const std::span<Collider2D* const> ignore;
  const GameObject* const ignoreObject;
  const bool fromInside, pointQuery, unitStep;
  const Box2 area;
  float bestT = std::numeric_limits<float>::infinity();
  size_t bestIndex = SIZE_MAX;
  RaycastHit2D best;
};

RaycastHit2D PhysicsWorld::CastSegment(const LinecastParams& p, bool shortWays) const {
  if (!Finite(p.from) || !Finite(p.to)) return {};
  Segment s(*this, p, shortWays);
  SyncBuckets();
  s.MeetBoxes();
  s.MeetTilemaps();
  return s.Hit();
}

namespace {
constexpr size_t kFewBoxes = 64;
}  // namespace

namespace {

// OnTriggerEnter2D on each component of the object, while it lives. An index walk: a handler
// may add components.
void DeliverTriggerEnter(const ObjectRef& to, Collider2D* other) {
  GameObject* o = to.Get();
  for (size_t i = 0; o && i < o->components().size(); ++i) {
    o->components()[i]->OnTriggerEnter2D(other);
    o = to.Get();
  }
}

}  // namespace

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

  if (bodiesStale_ || bodiesAt_ != bodyChanges_) {
    for (BoxCollider2D* b : boxes_) b->body_ = b->gameObject()->GetComponent<Rigidbody2D>();
    bodiesStale_ = false;
    bodiesAt_ = bodyChanges_;
  }
  // Among a few boxes a look at each costs less than bucketing them again after every move.
  const bool buckets = boxes_.size() > kFewBoxes;
  if (buckets) SyncBuckets();
  std::vector<uint32_t> near;
  for (BoxCollider2D* body : boxes_) {
    if (!body->body_ || !body->IsLive()) continue;
    const Box2 bb = body->WorldBox();
    auto tryBox = [&](BoxCollider2D* t) {
      if (!t->isTrigger || t->gameObject() == body->gameObject() || !t->IsLive()) return;
      if (bb.Overlaps(t->WorldBox())) record(body, t);
    };
    BoxesNear(bb, buckets, near);
    for (uint32_t i : near) tryBox(boxes_[i]);
    for (TilemapCollider2D* t : tilemaps_) {
      if (!t->isTrigger || t->gameObject() == body->gameObject() || !t->IsLive()) continue;
      bool hit = false;
      // A side segment has no area; the body's open box meets it when the segment runs
      // through the box's inside, which Overlaps answers for a zero-width box too.
      ForEachTileShape(*t, t->gameObject()->transform.position().xy(), bb, [&](const Box2& shape, bool) {
        hit = bb.Overlaps(shape);
        return !hit;
      });
      if (hit) record(body, t);
    }
  }
  // Pairs that parted, or whose objects are gone, are forgotten here.
  touching_ = std::move(now);

  for (const Event& e : events) {
    if (!e.body.Get() || !e.trigger.Get()) continue;
    DeliverTriggerEnter(e.body, e.triggerCollider);
    if (!e.body.Get() || !e.trigger.Get()) continue;
    DeliverTriggerEnter(e.trigger, e.bodyCollider);
  }
}

// Boxes that overlap share a cell that both reach, so the body's buckets hold every trigger it
// can meet; they come in the order of registration, as a walk of all would give them.
void PhysicsWorld::BoxesNear(const Box2& bb, bool buckets, std::vector<uint32_t>& near) const {
  int x0, y0, x1, y1;
  if (buckets && gridW_ > 0 && BucketSpan(bb, x0, y0, x1, y1)) {
    const int cx0 = std::max(x0, gridX0_), cx1 = std::min(x1, gridX0_ + gridW_ - 1);
    const int cy0 = std::max(y0, gridY0_), cy1 = std::min(y1, gridY0_ + gridH_ - 1);
    if (wide_.empty() && cx0 == cx1 && cy0 == cy1) {
      // A box inside one cell, as most are: its bucket already holds each box once, in order.
      const size_t k = static_cast<size_t>(cy0 - gridY0_) * static_cast<size_t>(gridW_) + static_cast<size_t>(cx0 - gridX0_);
      near.assign(bucketItems_.begin() + bucketStart_[k], bucketItems_.begin() + bucketStart_[k + 1]);
      return;
    }
    near.assign(wide_.begin(), wide_.end());
    for (int y = cy0; y <= cy1; ++y)
      for (int x = cx0; x <= cx1; ++x) {
        const size_t k = static_cast<size_t>(y - gridY0_) * static_cast<size_t>(gridW_) + static_cast<size_t>(x - gridX0_);
        near.insert(near.end(), bucketItems_.begin() + bucketStart_[k], bucketItems_.begin() + bucketStart_[k + 1]);
      }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
  } else {
    near.resize(boxes_.size());
    std::iota(near.begin(), near.end(), 0u);
  }
}

namespace Physics2D {
RaycastHit2D Linecast(const LinecastParams& p) { return Engine::Current().physics->Linecast(p); }
RaycastHit2D Linecast(Vec2 a, Vec2 b, int layerMask) { return Engine::Current().physics->Linecast({a, b, layerMask}); }
void ProcessTriggerContacts() { Engine::Current().physics->ProcessTriggerContacts(); }
}  // namespace Physics2D

void RegisterPhysicsComponents(ComponentRegistry& reg) {
  using namespace TemplateParam;
  reg.RegisterPrepared("BoxCollider2D", [](const nlohmann::json& j) -> ComponentRegistry::Prepared {
    return [size = ReadVec2(j, "size", {1, 1}), offset = ReadVec2(j, "offset", {0, 0}),
            trigger = ReadBool(j, "isTrigger", false)](GameObject&) {
      auto c = std::make_unique<BoxCollider2D>();
      c->size = size;
      c->offset = offset;
      c->isTrigger = trigger;
      return std::unique_ptr<Component>(std::move(c));
    };
  });
  reg.Register<Rigidbody2D>("Rigidbody2D");
  reg.Register<TilemapCollider2D>("TilemapCollider2D");
}

}  // namespace fc
