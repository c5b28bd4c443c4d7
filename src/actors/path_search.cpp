#include "actors/path_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "actors/my_tree.h"
#include "platform/core/bit_cast.h"
#include "world/my_util.h"

namespace fc {

namespace {

constexpr int kLastPass = 20;
constexpr int kFlags[4] = {2, 4, 6, 8};

// The engine's test of point equality.
bool SamePoint(Vec2 a, Vec2 b) { return (a - b).SqrMagnitude() < 9.99999944e-11f; }

// Which cells are in the closed list and in this pass's next list. Answers exactly what a
// walk of those lists with == would: cells are equal when x and y compare equal (so 0 and
// -0 are one cell, and a cell that is no number is never found).
class CellIndex {
 public:
  // Whether the cell is in closed or in the next list of this pass.
  bool Seen(Vec2 c, int pass) const {
    const Entry* e = Find(c);
    return e && (e->closed || e->nextPass == pass + 1);
  }
  void MarkClosed(Vec2 c) {
    if (Entry* e = Insert(c)) e->closed = true;
  }
  void MarkNext(Vec2 c, int pass) {
    if (Entry* e = Insert(c)) e->nextPass = pass + 1;
  }

 private:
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
    if (!Key(c, key)) return nullptr;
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
    std::vector<Entry> bigger(cap_ * 2, Entry{});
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
  // A default map has 70 cells: they fit the inline table at half load.
  static constexpr size_t kInline = 256;
  Entry inline_[kInline] = {};
  std::vector<Entry> heap_;
  Entry* slots_ = inline_;
  size_t cap_ = kInline;
  size_t used_ = 0;
};

}  // namespace

std::vector<Vec2> PathSearch(Vec2 start, Vec2 end, const StepTest& canStep) {
  MyTree tree(start);
  std::vector<Vec2> frontier{start}, next, result;
  frontier.reserve(32);
  next.reserve(32);
  CellIndex index;  // closed, and this pass's next
  for (int i = 0; i <= kLastPass && !frontier.empty() && !SamePoint(start, end); ++i) {
    next.clear();
    for (const Vec2 p : frontier) {
      for (int flag : kFlags) {
        const Vec2 n = MyUtil::GetNeighborVector2(p, flag);
        if (!canStep(Vec3(p.x, p.y, 0), Vec3(n.x, n.y, 0)) || index.Seen(n, i)) continue;
        next.push_back(n);
        index.MarkNext(n, i);
        tree.Add(tree.GetNode(p), tree.NewNode(n));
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

}  // namespace fc
