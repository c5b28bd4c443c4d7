#include "platform/scene/transform.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/scene/game_object.h"

namespace fc {

Transform* Transform::Find(const std::string& childName) const {
  for (Transform* c : children_)
    if (c->gameObject()->name == childName) return c;
  return nullptr;
}

void Transform::SetParent(Transform* p) {
  if (p == parent_ || p == this) return;
  Vec3 world = position();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = p;
  if (parent_) parent_->children_.push_back(this);
  setPosition(world);
  // A new parent may make it active in the hierarchy: its Starts may be due.
  if (Engine::HasCurrent()) Engine::Current().NoteActivation();
}

void Transform::DetachAll() {
  NoteSpatialChange();  // the children's world positions change
  if (parent_) std::erase(parent_->children_, this);
  parent_ = nullptr;
  for (Transform* c : children_) c->parent_ = nullptr;
  children_.clear();
}

}  // namespace fc
