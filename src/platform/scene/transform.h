#pragma once
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/tracked.h"

namespace fc {

class GameObject;

// Position only: the game never rotates or scales. World position = parent's + local.
// For UI objects the units are canvas units and `size` is the widget's rectangle.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  Transform* Find(const std::string& childName) const;  // direct child by name

  Tracked<Vec3> localPosition{};  // assign it whole, so the physics broad phase sees the move
  Vec2 size{0, 0};

  Vec3 position() const { return parent_ ? parent_->position() + localPosition : static_cast<Vec3>(localPosition); }
  void setPosition(Vec3 world) { localPosition = parent_ ? world - parent_->position() : world; }
  // Keeps the world position.
  void SetParent(Transform* p);
  void DetachAll();

 private:
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace fc
