#pragma once
#include <cstdint>
#include <span>

#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace fc {

// The answers of one probe for the steps between neighbouring cells of the grid. A cell's
// four steps are worked out (StepCaster::StepsFrom) the first time one of them is asked:
// a search asks only the cells it reaches, often a few dozen of the grid's.
class GridStepTable {
 public:
  static constexpr int kMaxCells = 4096;  // a grid bigger than this is cast step by step
  // For the cells x0 .. x0 + w - 1, y0 .. y0 + h - 1; stays empty where the caster cannot
  // answer them the short way.
  void Reset(const StepCaster& caster, int x0, int y0, int w, int h);
  // Whether the table holds the step from `start` to `end`: start a cell centre of the
  // table and end rounding to one of its four neighbours.
  bool Holds(Vec3 start, Vec3 end, int& entry) const {
    const float fx = start.x - x0_, fy = start.y - y0_;
    if (!(fx >= 0 && fx < w_ && fy >= 0 && fy < h_)) return false;  // also turns away what is no number
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    if (static_cast<float>(ix) != fx || static_cast<float>(iy) != fy) return false;
    // Exactly one unit apart on one axis: the end rounds to that neighbour.
    const float dx = end.x - start.x, dy = end.y - start.y;
    int dir;
    if (dx == 0) {
      if (dy == 1) dir = 0;
      else if (dy == -1) dir = 3;
      else return false;
    } else if (dy == 0) {
      if (dx == -1) dir = 1;
      else if (dx == 1) dir = 2;
      else return false;
    } else {
      return false;
    }
    entry = (iy * cols_ + ix) * 4 + dir;
    return true;
  }
  // Whether the step `entry` (as Holds gives it) stays on the table and hits nothing that
  // blocks; `ignore` as the probe's casts look through, the same on every call.
  bool Allowed(const StepCaster& caster, int entry, std::span<Collider2D* const> ignore) {
    uint8_t& bits = cells_[entry >> 2];
    if (!(bits & kKnown)) bits = WorkOut(caster, entry >> 2, ignore);
    return (bits >> (entry & 3)) & 1u;
  }
  // The four steps out of cell (x, y) at once, bit dir (0 up, 1 left, 2 right, 3 down) set
  // where Allowed would say so; -1 where the table does not hold the cell. Whole numbers in,
  // so a search that knows its cells as such skips the floats.
  int CellSteps(const StepCaster& caster, int x, int y, std::span<Collider2D* const> ignore) {
    const unsigned tx = static_cast<unsigned>(x - ix0_), ty = static_cast<unsigned>(y - iy0_);
    if (tx >= static_cast<unsigned>(cols_) || ty >= static_cast<unsigned>(rows_)) return -1;
    const int cell = static_cast<int>(ty) * cols_ + static_cast<int>(tx);
    uint8_t& bits = cells_[cell];
    if (!(bits & kKnown)) bits = WorkOut(caster, cell, ignore);
    return bits & 15;
  }

 private:
  static constexpr uint8_t kKnown = 16;
  uint8_t WorkOut(const StepCaster& caster, int cell, std::span<Collider2D* const> ignore);
  bool Blocks(Collider2D* c);  // the tag of what a step hit blocks it
  float x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
  int ix0_ = 0, iy0_ = 0, cols_ = 0, rows_ = 0;
  // Few colliders are hit (the wall map and the actors): each one's tag is read once.
  struct Seen {
    const Collider2D* collider;
    bool blocks;
  };
  Seen seen_[8];
  int seenCount_ = 0;
  // Per cell, bit dir: the step ends on the table and its cast hits nothing that blocks;
  // kKnown once worked out.
  // Only the table's w * h are cleared, so the room costs nothing on a small grid.
  uint8_t cells_[kMaxCells];
};

// The step tests of one search, made once and asked for every step: MyUtil::CheckCanMove
// (the player's) and enemy_probes::CheckCanMove (an enemy's), answering exactly what those
// would. The grid settings are read when it is made (the enemy's table set up at its first
// step, when it knows the player's collider) and the steps of a cell worked out when first
// asked, so it must not outlive the search: nothing in the world or the settings may change
// while it is in use.
class PlayerStepProbe {
 public:
  explicit PlayerStepProbe(BoxCollider2D* ownCollider);
  bool CheckCanMove(Vec3 start, Vec3 end) const {
    // The table covers the grid, and refuses the steps off it.
    if (int entry; table_.Holds(start, end, entry)) return table_.Allowed(caster_, entry, ignore_);
    if (!(end.x >= left_ && end.x <= right_ && end.y >= bottom_ && end.y <= top_)) return false;
    return CastAllows(start, end);
  }
  // CheckCanMove of the four steps out of a whole-numbered cell, as GridStepTable::CellSteps.
  int CellSteps(int x, int y) const { return table_.CellSteps(caster_, x, y, ignore_); }

 private:
  bool CastAllows(Vec3 start, Vec3 end) const;
  BoxCollider2D* own_;
  Collider2D* const ignore_[1];  // what its casts look through
  float left_, right_, bottom_, top_;
  StepCaster caster_;
  mutable GridStepTable table_;
};

class EnemyStepProbe {
 public:
  explicit EnemyStepProbe(BoxCollider2D* ownCollider);
  // The player's collider is named per step, as the caller finds it.
  bool CheckCanMove(BoxCollider2D* playerCollider, Vec3 start, Vec3 end) const {
    if (!built_) Build(playerCollider);
    if (int entry; playerCollider == tablePlayer_ && table_.Holds(start, end, entry))
      return table_.Allowed(caster_, entry, tableIgnore_);
    if (!(end.x >= left_ && end.x <= right_ && end.y >= bottom_ && end.y <= top_)) return false;
    return CastAllows(playerCollider, start, end);
  }
  int CellSteps(BoxCollider2D* playerCollider, int x, int y) const {
    if (!built_) Build(playerCollider);
    return playerCollider == tablePlayer_ ? table_.CellSteps(caster_, x, y, tableIgnore_) : -1;
  }

 private:
  void Build(BoxCollider2D* playerCollider) const;
  bool CastAllows(BoxCollider2D* playerCollider, Vec3 start, Vec3 end) const;
  BoxCollider2D* own_;
  float left_, right_, bottom_, top_;
  StepCaster caster_;
  mutable bool built_ = false;
  mutable BoxCollider2D* tablePlayer_ = nullptr;
  mutable Collider2D* tableIgnore_[2] = {nullptr, nullptr};  // what the table's casts look through
  mutable GridStepTable table_;
};

}  // namespace fc
