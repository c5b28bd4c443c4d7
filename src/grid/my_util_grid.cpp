// MyUtil's grid geometry and movement probes, and the enemy's forms of the probes
// (grid/enemy_probes.h), which share the rounding and the cast.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

// The mask of the layer "Collider", looked up again only when the engine's layer names
// change (they are read when it starts). Kept per engine: each has names of its own.
int ColliderLayerMask() {
  struct Memo {
    uint64_t at = UINT64_MAX;
    int mask = 0;
  };
  if (!Engine::HasCurrent()) return 0;
  Memo& m = Engine::Current().Local<Memo>();
  if (m.at != LayerMask::NamesRevision()) {
    m.at = LayerMask::NamesRevision();
    const int layer = LayerMask::NameToLayer("Collider");
    m.mask = layer >= 0 ? 1 << layer : 0;
  }
  return m.mask;
}

// A grid bigger than this has no table: its probes cast step by step.
constexpr int64_t kMaxTableCells = GridStepTable::kMaxCells;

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
  return Engine::Current().physics->Linecast({start.xy(), endCell, ColliderLayerMask(), ignore});
}

// The enemy's object counts as off "Collider" during its casts, so every collider on it is
// looked through (the mask holds "Collider" only).
inline RaycastHit2D EnemyCast(BoxCollider2D* ownCollider, BoxCollider2D* playerCollider, Vec3 start, Vec3 end) {
  const Vec2 endCell(Round(end.x), Round(end.y));
  Collider2D* const ignore[2] = {ownCollider, playerCollider};
  const GameObject* ownObject = ownCollider ? ownCollider->gameObject() : nullptr;
  return Engine::Current().physics->Linecast({start.xy(), endCell, ColliderLayerMask(), ignore, ownObject});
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

void GridStepTable::Reset(const StepCaster& caster, int x0, int y0, int w, int h) {
  w_ = h_ = 0;
  cols_ = rows_ = 0;
  seenCount_ = 0;
  if (w <= 0 || h <= 0 || int64_t{w} * h > kMaxCells || !caster.StepsFit(x0, y0, w, h)) return;
  std::memset(cells_, 0, static_cast<size_t>(w) * static_cast<size_t>(h));
  x0_ = static_cast<float>(x0), y0_ = static_cast<float>(y0);
  ix0_ = x0, iy0_ = y0;
  w_ = static_cast<float>(w), h_ = static_cast<float>(h);
  cols_ = w, rows_ = h;
}

bool GridStepTable::Blocks(Collider2D* c) {
  for (int k = 0; k < seenCount_; ++k)
    if (seen_[k].collider == c) return seen_[k].blocks;
  RaycastHit2D hit;
  hit.collider = c;
  const bool b = BlocksStep(hit);
  if (seenCount_ < 8) seen_[seenCount_++] = {c, b};
  return b;
}

uint8_t GridStepTable::WorkOut(const StepCaster& caster, int cell, std::span<Collider2D* const> ignore) {
  const int cx = cell % cols_, cy = cell / cols_;
  const int x = ix0_ + cx, y = iy0_ + cy;
  Collider2D* hits[4];
  if (!caster.StepsFrom(x, y, ignore, hits)) {
    const Vec2 a(static_cast<float>(x), static_cast<float>(y));
    constexpr float kDx[4] = {0, -1, 1, 0}, kDy[4] = {1, 0, 0, -1};
    for (int dir = 0; dir < 4; ++dir) hits[dir] = caster.Cast(a, a + Vec2(kDx[dir], kDy[dir]), ignore).collider;
  }
  // Up, left, right, down: which of them end on the table.
  const unsigned onTable = unsigned{cy + 1 < rows_} | unsigned{cx > 0} << 1 |
                           unsigned{cx + 1 < cols_} << 2 | unsigned{cy > 0} << 3;
  uint8_t bits = kKnown;
  for (int dir = 0; dir < 4; ++dir)
    if ((onTable >> dir) & 1u && (!hits[dir] || !Blocks(hits[dir]))) bits |= static_cast<uint8_t>(1u << dir);
  return bits;
}

namespace {
// The grid's cells, whose steps a probe works out at once.
struct GridCells {
  int x0, y0, w, h;
  explicit GridCells(const GridSettings& g) {
    const int64_t x1 = g.cols / 2, y1 = int64_t{g.yOffset} + g.rows / 2 - 1;
    const int64_t lx = -(g.cols / 2), ly = int64_t{g.yOffset} + (-g.rows) / 2;
    const bool fits = x1 >= lx && y1 >= ly && (x1 - lx + 1) * (y1 - ly + 1) <= kMaxTableCells &&
                      std::abs(lx) < (1 << 20) && std::abs(ly) < (1 << 20);
    x0 = fits ? static_cast<int>(lx) : 0, y0 = fits ? static_cast<int>(ly) : 0;
    w = fits ? static_cast<int>(x1 - lx + 1) : 0, h = fits ? static_cast<int>(y1 - ly + 1) : 0;
  }
};
}  // namespace

PlayerStepProbe::PlayerStepProbe(BoxCollider2D* ownCollider)
    : own_(ownCollider), ignore_{ownCollider}, caster_(*Engine::Current().physics, ColliderLayerMask()) {
  const GridSettings s = ReadGridSettings();
  const GridBounds g(s);
  left_ = g.left, right_ = g.right, bottom_ = g.bottom, top_ = g.top;
  const GridCells cells(s);
  table_.Reset(caster_, cells.x0, cells.y0, cells.w, cells.h);
}

bool PlayerStepProbe::CastAllows(Vec3 start, Vec3 end) const {
  Collider2D* const ignore[1] = {own_};
  return !BlocksStep(caster_.Cast(start.xy(), Vec2(Round(end.x), Round(end.y)), ignore));
}

EnemyStepProbe::EnemyStepProbe(BoxCollider2D* ownCollider)
    : own_(ownCollider),
      caster_(*Engine::Current().physics, ColliderLayerMask(), ownCollider ? ownCollider->gameObject() : nullptr) {
  const GridBounds g(ReadGridSettings());
  left_ = g.left, right_ = g.right, bottom_ = g.bottom, top_ = g.top;
}

void EnemyStepProbe::Build(BoxCollider2D* playerCollider) const {
  built_ = true;
  tablePlayer_ = playerCollider;
  tableIgnore_[0] = own_, tableIgnore_[1] = playerCollider;
  // Read again here rather than kept: the settings cannot change between making and first use.
  const GridCells cells(ReadGridSettings());
  table_.Reset(caster_, cells.x0, cells.y0, cells.w, cells.h);
}

bool EnemyStepProbe::CastAllows(BoxCollider2D* playerCollider, Vec3 start, Vec3 end) const {
  Collider2D* const ignore[2] = {own_, playerCollider};
  return !BlocksStep(caster_.Cast(start.xy(), Vec2(Round(end.x), Round(end.y)), ignore));
}

}  // namespace fc
