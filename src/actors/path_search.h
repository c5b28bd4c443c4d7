#pragma once
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace fc {

// Whether an actor may step from one cell to the next (both with z = 0). The player's
// search passes MyUtil::CheckCanMove, an enemy's its own step test.
using StepTest = std::function<bool(Vec3 from, Vec3 to)>;

namespace path_search_detail {

// The engine's test of point equality.
inline bool SamePoint(Vec2 a, Vec2 b) { return (a - b).SqrMagnitude() < 9.99999944e-11f; }

// A step test borrowed for one call of the general search.
class StepRef {
 public:
  template <class F>
  explicit StepRef(F& f)
      : obj_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, Vec3 a, Vec3 b) { return (*static_cast<F*>(o))(a, b); }) {}
  bool operator()(Vec3 a, Vec3 b) const { return call_(obj_, a, b); }

 private:
  void* obj_;
  bool (*call_)(void*, Vec3, Vec3);
};

// The search from any start, its tree a MyTree.
std::vector<Vec2> SearchAnyStart(Vec2 start, Vec2 end, StepRef canStep);

// The search tree of a search from a whole-numbered start, as flat tables over the cells
// within 22 steps of it: every cell it can reach is start + a whole offset, and has one
// node (the first; later nodes of a cell are never found by a lookup, so they need no room).
class FlatTree {
 public:
  static constexpr int kHalf = 22, kSide = 2 * kHalf;
  static constexpr uint8_t kClosed = 1, kNode = 2;  // above them: pass + 1 of the last pass that found it

  // Whole numbers small enough that a step of 1 is exact; -0 goes to the general search,
  // as a cell's value here is worked out from its place and would lose the sign.
  static bool Fits(Vec2 s) {
    return std::fabs(s.x) < 4194304.0f && std::fabs(s.y) < 4194304.0f && s.x == std::trunc(s.x) &&
           s.y == std::trunc(s.y) && !(s.x == 0 && std::signbit(s.x)) && !(s.y == 0 && std::signbit(s.y));
  }
  FlatTree(Vec2 start, Vec2 end);

  Vec2 Value(int cell) const {
    return {x0_ + static_cast<float>(cell % kSide), y0_ + static_cast<float>(cell / kSide)};
  }
  // The path to the node GetNode(end) finds, as MyTree would: values truncated toward zero.
  std::vector<Vec2> PathTo(Vec2 end) const;

  uint8_t state[kSide * kSide] = {};
  int16_t parent[kSide * kSide];  // set for a cell with a node: its parent cell, -1 for the root
  int startCell;
  int endCell = -1;  // the cell that is the same point as `end`, if one lies in the table
  bool startIsEnd;

 private:
  float x0_, y0_;
};

}  // namespace path_search_detail

// A step test that knows the steps out of a whole-numbered cell at once: `cellSteps(x, y)`
// sets bit dir (0 up, 1 left, 2 right, 3 down) where `canStep` allows the step from (x, y)
// that way, or gives -1 where it cannot tell (then `canStep` is asked).
template <class StepFn, class CellFn>
struct CellStepTest {
  StepFn canStep;
  CellFn cellSteps;
  bool operator()(Vec3 a, Vec3 b) const { return canStep(a, b); }
  int CellSteps(int x, int y) const { return cellSteps(x, y); }
};
template <class StepFn, class CellFn>
CellStepTest(StepFn, CellFn) -> CellStepTest<StepFn, CellFn>;

namespace path_search_detail {
// A step test that also answers the four steps out of a whole-numbered cell at once.
template <class StepFn>
concept HasCellSteps = requires(const std::remove_reference_t<StepFn>& f, int x, int y) {
  { f.CellSteps(x, y) } -> std::convertible_to<int>;
};

template <bool kStopAtEnd, class StepFn>
std::vector<Vec2> Search(Vec2 start, Vec2 end, StepFn&& canStep) {
  using path_search_detail::FlatTree;
  if (!FlatTree::Fits(start)) {
    auto call = [&canStep](Vec3 a, Vec3 b) { return static_cast<bool>(canStep(a, b)); };  // functions too
    return path_search_detail::SearchAnyStart(start, end, path_search_detail::StepRef(call));
  }
  FlatTree t(start, end);
  // A frontier holds each cell at most once, and only cells within 21 steps.
  constexpr int kMaxList = 2 * 21 * 22 + 1;
  int16_t lists[2][kMaxList];
  int16_t* frontier = lists[0];
  int16_t* next = lists[1];
  int frontierSize = 1, nextSize = 0;
  frontier[0] = static_cast<int16_t>(t.startCell);
  constexpr int kSide = FlatTree::kSide;
  // The flat tree's cell 0 as whole numbers, for a step test that takes them.
  const int cx0 = static_cast<int>(start.x) - FlatTree::kHalf, cy0 = static_cast<int>(start.y) - FlatTree::kHalf;
  for (int i = 0; i <= 20 && frontierSize > 0 && !t.startIsEnd; ++i) {
    nextSize = 0;
    const uint8_t found = static_cast<uint8_t>((i + 1) << 2);
    for (int k = 0; k < frontierSize; ++k) {
      const int pc = frontier[k];
      // One neighbour whose step is allowed; true when it is the end, which cuts this
      // cell's remaining directions.
      auto enter = [&](int nc) {
        uint8_t& st = t.state[nc];
        if ((st & FlatTree::kClosed) || (st >> 2) == i + 1) return false;
        next[nextSize++] = static_cast<int16_t>(nc);
        if (!(st & FlatTree::kNode)) t.parent[nc] = static_cast<int16_t>(pc);
        st = static_cast<uint8_t>((st & FlatTree::kClosed) | FlatTree::kNode | found);
        return nc == t.endCell;
      };
      int steps = -1;  // bit dir: up, left, right, down allowed; -1 asks step by step
      if constexpr (HasCellSteps<StepFn>) steps = canStep.CellSteps(cx0 + pc % kSide, cy0 + pc / kSide);
      if (steps >= 0) {
        ((steps & 1) && enter(pc + kSide)) || ((steps & 2) && enter(pc - 1)) || ((steps & 4) && enter(pc + 1)) ||
            ((steps & 8) && enter(pc - kSide));
      } else {
        const Vec2 p = t.Value(pc);
        const Vec3 from(p.x, p.y, 0);
        auto visit = [&](Vec3 to, int nc) { return canStep(from, to) && enter(nc); };
        // Up, left, right, down.
        visit(Vec3(p.x, p.y + 1, 0), pc + kSide) || visit(Vec3(p.x - 1, p.y, 0), pc - 1) ||
            visit(Vec3(p.x + 1, p.y, 0), pc + 1) || visit(Vec3(p.x, p.y - 1, 0), pc - kSide);
      }
      t.state[pc] |= FlatTree::kClosed;
      if (kStopAtEnd && t.endCell >= 0 && (t.state[t.endCell] & FlatTree::kNode)) return t.PathTo(end);
    }
    std::swap(frontier, next);
    frontierSize = nextSize;
  }
  return t.PathTo(end);
}
}  // namespace path_search_detail

// Breadth-first search over the four orthogonal neighbours (up, left, right, down), at most
// 21 passes. Returns the cells from `start` to `end` inclusive: a shortest path of at most
// 21 steps through cells that `canStep` lets through, each cell reached from the first cell
// of the previous pass that found it. Empty when `end` was not reached; just {start} when
// `start` is `end`. Calls `canStep(Vec3 from, Vec3 to)` once for every neighbour it looks at,
// in search order. A template, so that the step test is inlined into the search. A step
// test with a `CellSteps(int x, int y)` (a CellStepTest) is asked that once for a cell it
// expands instead, and step by step only where it answers -1.
template <class StepFn>
std::vector<Vec2> PathSearch(Vec2 start, Vec2 end, StepFn&& canStep) {
  return path_search_detail::Search<false>(start, end, std::forward<StepFn>(canStep));
}

// The path PathSearch finds, without the passes it would still make once `end` is found:
// the same cells, fewer step tests (those passes are not asked).
template <class StepFn>
std::vector<Vec2> PathSearchToEnd(Vec2 start, Vec2 end, StepFn&& canStep) {
  return path_search_detail::Search<true>(start, end, std::forward<StepFn>(canStep));
}

}  // namespace fc
