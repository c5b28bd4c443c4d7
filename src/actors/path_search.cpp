#include "actors/path_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "actors/my_tree.h"
#include "platform/core/bit_cast.h"
#include "grid/my_util_grid.h"

namespace fc {

namespace {

constexpr int kLastPass = 20;
constexpr int kFlags[4] = {2, 4, 6, 8};

using path_search_detail::SamePoint;

// Truncation toward zero as MyTree's lookup has it: saturating, no number the lowest.
int64_t Truncate(float v) {
  if (std::isnan(v) || v <= -2147483648.0f) return INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// Which cells are in the closed list and in this pass's next list. Answers exactly what a
// walk of those lists with == would: cells are equal when x and y compare equal (so 0 and
// -0 are one cell, and a cell that is no number is never found).
// Whole-numbered cells near the start (all a search from a whole-numbered start reaches)
// sit in a direct table; any other cell in a hash table.
class CellIndex {
 public:
  explicit CellIndex(Vec2 start) {
    // Far out, a step of 1 would no longer be exact: those searches use the hash alone.
    if (std::fabs(start.x) < 4194304.0f && std::fabs(start.y) < 4194304.0f && start.x == std::trunc(start.x) &&
        start.y == std::trunc(start.y)) {
      ox_ = start.x - kHalf;
      oy_ = start.y - kHalf;
      dense_ = true;
    }
  }
  // Whether the cell is in closed or in the next list of this pass.
  bool Seen(Vec2 c, int pass) const {
    if (const int k = Near(c); k >= 0) return (near_[k] & kClosed) || (near_[k] >> 1) == pass + 1;
    const Entry* e = Find(c);
    return e && (e->closed || e->nextPass == pass + 1);
  }
  void MarkClosed(Vec2 c) {
    if (const int k = Near(c); k >= 0) {
      near_[k] |= kClosed;
      return;
    }
    if (Entry* e = Insert(c)) e->closed = true;
  }
  void MarkNext(Vec2 c, int pass) {
    if (const int k = Near(c); k >= 0) {
      near_[k] = static_cast<uint8_t>((near_[k] & kClosed) | ((pass + 1) << 1));
      return;
    }
    if (Entry* e = Insert(c)) e->nextPass = pass + 1;
  }

 private:
  // The slot of a whole-numbered cell within kHalf of the start, or -1. Comparing the
  // difference with its truncation also turns away what is no number; -0 and 0 share a slot.
  int Near(Vec2 c) const {
    if (!dense_) return -1;
    const float fx = c.x - ox_, fy = c.y - oy_;
    if (!(fx >= 0 && fx < 2 * kHalf && fy >= 0 && fy < 2 * kHalf)) return -1;
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    if (static_cast<float>(x) != fx || static_cast<float>(y) != fy) return -1;
    return y * 2 * kHalf + x;
  }
  static constexpr int kHalf = 32;  // a search of 21 passes stays within 22 cells of its start
  static constexpr uint8_t kClosed = 1;
  bool dense_ = false;
  float ox_ = 0, oy_ = 0;
  uint8_t near_[4 * kHalf * kHalf] = {};  // bit 0: closed; above: pass + 1 of the pass that found it

  struct Entry {
    uint64_t key;
    int32_t nextPass;  // pass + 1 of the pass that found it; 0: never in next
    bool closed;
    bool used;
  };
  static bool Key(Vec2 c, uint64_t& key) {
    if (std::isnan(c.x) || std::isnan(c.y)) return false;
    // Adding +0 turns -0 into +0; otherwise equal floats have equal bits.
    key = (uint64_t{BitCast<uint32_t>(c.x + 0.0f)} << 32) | BitCast<uint32_t>(c.y + 0.0f);
    return true;
  }
  size_t Slot(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (cap_ - 1); }
  const Entry* Find(Vec2 c) const {
    uint64_t key;
    if (cap_ == 0 || !Key(c, key)) return nullptr;
    for (size_t i = Slot(key);; i = (i + 1) & (cap_ - 1)) {
      const Entry& e = slots_[i];
      if (!e.used) return nullptr;
      if (e.key == key) return &e;
    }
  }
  Entry* Insert(Vec2 c) {
    uint64_t key;
    if (!Key(c, key)) return nullptr;
    if (2 * (used_ + 1) > cap_) Grow();
    for (size_t i = Slot(key);; i = (i + 1) & (cap_ - 1)) {
      Entry& e = slots_[i];
      if (e.used && e.key == key) return &e;
      if (!e.used) {
        e = {key, 0, false, true};
        ++used_;
        return &e;
      }
    }
  }
  void Grow() {
    std::vector<Entry> bigger(cap_ ? cap_ * 2 : kFirst, Entry{});
    const Entry* old = slots_;
    const size_t oldCap = cap_;
    cap_ = bigger.size();
    for (size_t j = 0; j < oldCap; ++j) {
      if (!old[j].used) continue;
      size_t i = Slot(old[j].key);
      while (bigger[i].used) i = (i + 1) & (cap_ - 1);
      bigger[i] = old[j];
    }
    heap_.swap(bigger);
    slots_ = heap_.data();
  }
  // Made on the first cell that is not near: most searches never need it.
  static constexpr size_t kFirst = 256;
  std::vector<Entry> heap_;
  Entry* slots_ = nullptr;
  size_t cap_ = 0;
  size_t used_ = 0;
};

}  // namespace

namespace path_search_detail {

FlatTree::FlatTree(Vec2 start, Vec2 end) : startIsEnd(SamePoint(start, end)) {
  const int sx = static_cast<int>(start.x), sy = static_cast<int>(start.y);
  x0_ = static_cast<float>(sx - kHalf);
  y0_ = static_cast<float>(sy - kHalf);
  startCell = kHalf * kSide + kHalf;
  state[startCell] = kNode;
  parent[startCell] = -1;
  // Cells are a whole step apart, so only the nearest can be the same point as `end`.
  const float ex = end.x - x0_ + 0.5f, ey = end.y - y0_ + 0.5f;
  if (ex > 0 && ex < kSide && ey > 0 && ey < kSide) {
    const int c = static_cast<int>(ey) * kSide + static_cast<int>(ex);
    if (SamePoint(Value(c), end)) endCell = c;
  }
}

std::vector<Vec2> FlatTree::PathTo(Vec2 end) const {
  std::vector<Vec2> result;
  const int64_t x = Truncate(end.x) - static_cast<int64_t>(x0_), y = Truncate(end.y) - static_cast<int64_t>(y0_);
  if (x < 0 || y < 0 || x >= kSide || y >= kSide) return result;
  const int endAt = static_cast<int>(y * kSide + x);
  if (!(state[endAt] & kNode)) return result;
  // Counted first, so the path is one allocation filled from its end.
  size_t n = 0;
  for (int c = endAt; c >= 0; c = parent[c]) ++n;
  result.resize(n);
  for (int c = endAt; c >= 0; c = parent[c]) result[--n] = Value(c);
  return result;
}

std::vector<Vec2> SearchAnyStart(Vec2 start, Vec2 end, StepRef canStep) {
  MyTree tree(start);
  std::vector<Vec2> frontier{start}, next, result;
  frontier.reserve(32);
  next.reserve(32);
  CellIndex index(start);  // closed, and this pass's next
  for (int i = 0; i <= kLastPass && !frontier.empty() && !SamePoint(start, end); ++i) {
    next.clear();
    for (const Vec2 p : frontier) {
      // Looked up once: adding nodes after it never changes which node is first for p.
      MyTree::Node* parent = nullptr;
      bool looked = false;
      for (int flag : kFlags) {
        const Vec2 n = MyUtil::GetNeighborVector2(p, flag);
        if (!canStep(Vec3(p.x, p.y, 0), Vec3(n.x, n.y, 0)) || index.Seen(n, i)) continue;
        next.push_back(n);
        index.MarkNext(n, i);
        if (!looked) parent = tree.GetNode(p), looked = true;
        tree.Add(parent, tree.NewNode(n));
        if (SamePoint(n, end)) break;  // only this cell's remaining directions are cut
      }
      index.MarkClosed(p);
    }
    frontier.swap(next);
  }
  const MyTree::Node* node = tree.GetNode(end);
  if (!node) return result;
  for (; node; node = node->parentNode) result.push_back(node->value);
  std::reverse(result.begin(), result.end());
  return result;
}

}  // namespace path_search_detail

}  // namespace fc
