#include "actors/path_search.h"

#include <algorithm>

#include "actors/my_tree.h"
#include "world/my_util.h"

namespace fc {

namespace {

constexpr int kLastPass = 20;
constexpr int kFlags[4] = {2, 4, 6, 8};

// The engine's test of point equality.
bool SamePoint(Vec2 a, Vec2 b) { return (a - b).SqrMagnitude() < 9.99999944e-11f; }

bool Contains(const std::vector<Vec2>& cells, Vec2 c) { return std::find(cells.begin(), cells.end(), c) != cells.end(); }

}  // namespace

std::vector<Vec2> PathSearch(Vec2 start, Vec2 end, const StepTest& canStep) {
  MyTree tree(start);
  std::vector<Vec2> frontier{start}, closed, next, result;
  for (int i = 0; i <= kLastPass && !frontier.empty() && !SamePoint(start, end); ++i) {
    next.clear();
    for (const Vec2 p : frontier) {
      for (int flag : kFlags) {
        const Vec2 n = MyUtil::GetNeighborVector2(p, flag);
        if (!canStep(Vec3(p.x, p.y, 0), Vec3(n.x, n.y, 0)) || Contains(closed, n) || Contains(next, n)) continue;
        next.push_back(n);
        tree.Add(tree.GetNode(p), tree.NewNode(n));
        if (SamePoint(n, end)) break;  // only this cell's remaining directions are cut
      }
      closed.push_back(p);
    }
    frontier.assign(next.begin(), next.end());
  }
  const MyTree::Node* node = tree.GetNode(end);
  if (!node) return result;
  for (; node; node = node->parentNode) result.push_back(node->value);
  std::reverse(result.begin(), result.end());
  return result;
}

}  // namespace fc
