#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"

namespace fc {

// A small general tree of cells, grown by the path search. The tree owns every node it
// makes; nodes are never removed and live as long as the tree.
class MyTree {
 public:
  class Node;

  // The children of a node in the order they were added. Holds a few inline (a node of the
  // search has at most four) and moves to the heap beyond that.
  class NodeList {
   public:
    NodeList() = default;
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Node* operator[](size_t i) const { return data()[i]; }
    Node* const* begin() const { return data(); }
    Node* const* end() const { return data() + size_; }
    void push_back(Node* n);
    friend bool operator==(const NodeList& a, const std::vector<Node*>& b) {
      return a.size_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

   private:
    Node* const* data() const { return heap_.empty() ? inline_ : heap_.data(); }
    static constexpr size_t kInline = 4;
    Node* inline_[kInline] = {};
    std::vector<Node*> heap_;
    size_t size_ = 0;
  };

  class Node {
   public:
    explicit Node(Vec2 v = {}) : value(v) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    Vec2 value;
    Node* parentNode = nullptr;  // none for the root and for nodes not yet added
    NodeList childrenNodes;      // in the order they were added
  };

  MyTree() = default;               // no root, empty list, N = 0
  explicit MyTree(Vec2 rootValue);  // a root node of that value: list holds it, N = 1
  MyTree(const MyTree&) = delete;
  MyTree& operator=(const MyTree&) = delete;

  // A node owned by this tree with no parent and no children, not yet in `list`; Add puts
  // it there.
  Node* NewNode(Vec2 value);
  // Adds CNode under PNode and returns PNode. Nothing changes when CNode is none, when
  // PNode is not in the tree, or when CNode already is (so no node gets two parents and no
  // circle can form). Both must be nodes made by this tree.
  Node* Add(Node* PNode, Node* CNode);
  // The first node in `list` whose value, truncated toward zero to whole numbers, equals
  // findValue truncated the same way; none if there is none.
  Node* GetNode(Vec2 findValue) const;

  Node* root() const { return root_; }
  const std::vector<Node*>& list() const { return list_; }  // every node, root first
  int N() const { return static_cast<int>(list_.size()); }
  int Count() const { return N(); }
  bool isEmpty() const { return list_.empty(); }

 private:
  static uint64_t Key(Vec2 v);
  static size_t Slot(uint64_t key, size_t size) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
  }
  void Append(Node* n);
  bool InTree(const Node* n) const { return n && (n == root_ || n->parentNode); }

  // Nodes live in blocks that never move; a default map needs one or two.
  static constexpr size_t kBlock = 64;
  std::vector<std::unique_ptr<Node[]>> blocks_;
  size_t usedInBlock_ = kBlock;
  Node* root_ = nullptr;
  std::vector<Node*> list_;
  // GetNode's index: truncated value -> the first node in `list` with it (open addressing,
  // at most half full).
  std::vector<std::pair<uint64_t, Node*>> index_;
  size_t indexed_ = 0;
};

}  // namespace fc
