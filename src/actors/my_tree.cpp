/*
 * Grows a tree of cells and finds nodes by truncated value through a hash index instead of a walk.
 * NewNode only makes a node; the constructor and Add hand it to Append, which enters it in the
 * list and the index that GetNode probes. Later nodes of an equal value stay in the list but are
 * not found.
 */
#include "actors/my_tree.h"

#include <algorithm>
#include <cmath>

namespace fc {

namespace {
// Truncation toward zero to a 32-bit whole number; values beyond its range saturate and a
// value that is no number counts as the lowest, so no input is undefined.
int32_t Truncate(float v) {
  if (std::isnan(v)) return INT32_MIN;
  if (v <= -2147483648.0f) return INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(v);
}
}  // namespace

uint64_t MyTree::Key(Vec2 v) {
  // The cast to uint32_t keeps a negative y from spreading sign bits over x. (1.9, -0.5) and (1,
  // 0) share a key.
  return (static_cast<uint64_t>(static_cast<uint32_t>(Truncate(v.x))) << 32) | static_cast<uint32_t>(Truncate(v.y));
}

MyTree::MyTree(Vec2 rootValue) {
  list_.reserve(kBlock);
  root_ = NewNode(rootValue);
  Append(root_);
}

void MyTree::NodeList::push_back(Node* n) {
  if (size_ < kInline && heap_.empty()) {
    inline_[size_++] = n;
    return;
  }
  // The fifth child moves the four inline pointers to the heap.
  if (heap_.empty()) heap_.assign(inline_, inline_ + size_);
  heap_.push_back(n);
  ++size_;
}

MyTree::Node* MyTree::NewNode(Vec2 value) {
  if (usedInBlock_ == kBlock) {
    blocks_.push_back(std::make_unique<Node[]>(kBlock));
    usedInBlock_ = 0;
  }
  Node* n = &blocks_.back()[usedInBlock_++];
  n->value = value;
  return n;
}

void MyTree::Append(Node* n) {
  list_.push_back(n);
  // Keeps an empty slot for probes to stop at: with 128 values in 256 slots, the next Append
  // doubles the table.
  if (2 * (indexed_ + 1) > index_.size()) {
    std::vector<std::pair<uint64_t, Node*>> bigger(std::max<size_t>(256, index_.size() * 2));
    for (const auto& e : index_) {
      if (!e.second) continue;
      size_t i = Slot(e.first, bigger.size());
      while (bigger[i].second) i = (i + 1) & (bigger.size() - 1);
      bigger[i] = e;
    }
    index_.swap(bigger);
  }
  const uint64_t k = Key(n->value);
  for (size_t i = Slot(k, index_.size());; i = (i + 1) & (index_.size() - 1)) {
    if (!index_[i].second) {
      index_[i] = {k, n};
      ++indexed_;
      return;
    }
    if (index_[i].first == k) return;  // an earlier node keeps the value
  }
}

MyTree::Node* MyTree::Add(Node* PNode, Node* CNode) {
  // Without a root, no node can be added.
  if (!CNode || !InTree(PNode) || InTree(CNode)) return PNode;
  PNode->childrenNodes.push_back(CNode);
  CNode->parentNode = PNode;
  Append(CNode);
  return PNode;
}

MyTree::Node* MyTree::GetNode(Vec2 findValue) const {
  if (index_.empty()) return nullptr;
  const uint64_t k = Key(findValue);
  for (size_t i = Slot(k, index_.size());; i = (i + 1) & (index_.size() - 1)) {
    if (!index_[i].second) return nullptr;
    if (index_[i].first == k) return index_[i].second;
  }
}

}  // namespace fc
