#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace fc {

// The answers of one probe for every step between neighbouring cells of the grid, worked
// out at once from the physics world's first hits (StepCaster::StepHits).
class GridStepTable {
 public:
  // For the cells x0 .. x0 + w - 1, y0 .. y0 + h - 1; stays empty where the caster cannot
  // answer a block at once.
  void Build(const StepCaster& caster, int x0, int y0, int w, int h, std::span<Collider2D* const> ignore);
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
    entry = (iy * static_cast<int>(w_) + ix) * 4 + dir;
    return true;
  }
  bool Allowed(int entry) const { return (allowed_[static_cast<size_t>(entry >> 2)] >> (entry & 3)) & 1u; }

 private:
  float x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
  std::vector<uint8_t> allowed_;  // per cell, bit dir: the step's cast hits nothing that blocks
};

// The step tests of one search, made once and asked for every step: MyUtil::CheckCanMove
// (the player's) and enemy_probes::CheckCanMove (an enemy's), answering exactly what those
// would. The grid settings are read and the steps within the grid worked out when it is made
// (the enemy's at its first step, when it knows the player's collider), so it must not
// outlive the search: nothing in the world or the settings may change while it is in use.
class PlayerStepProbe {
 public:
  explicit PlayerStepProbe(BoxCollider2D* ownCollider);
  bool CheckCanMove(Vec3 start, Vec3 end) const {
    if (!(end.x >= left_ && end.x <= right_ && end.y >= bottom_ && end.y <= top_)) return false;
    int entry;
    return table_.Holds(start, end, entry) ? table_.Allowed(entry) : CastAllows(start, end);
  }

 private:
  bool CastAllows(Vec3 start, Vec3 end) const;
  BoxCollider2D* own_;
  float left_, right_, bottom_, top_;
  StepCaster caster_;
  GridStepTable table_;
};

class EnemyStepProbe {
 public:
  explicit EnemyStepProbe(BoxCollider2D* ownCollider);
  // The player's collider is named per step, as the caller finds it.
  bool CheckCanMove(BoxCollider2D* playerCollider, Vec3 start, Vec3 end) const {
    if (!(end.x >= left_ && end.x <= right_ && end.y >= bottom_ && end.y <= top_)) return false;
    if (!built_) Build(playerCollider);
    int entry;
    if (playerCollider == tablePlayer_ && table_.Holds(start, end, entry)) return table_.Allowed(entry);
    return CastAllows(playerCollider, start, end);
  }

 private:
  void Build(BoxCollider2D* playerCollider) const;
  bool CastAllows(BoxCollider2D* playerCollider, Vec3 start, Vec3 end) const;
  BoxCollider2D* own_;
  float left_, right_, bottom_, top_;
  StepCaster caster_;
  mutable bool built_ = false;
  mutable BoxCollider2D* tablePlayer_ = nullptr;
  mutable GridStepTable table_;
};

}  // namespace fc
