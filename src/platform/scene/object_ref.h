#pragma once
#include <cstdint>

namespace fc {

class GameObject;

// A weak link to a scene object: an id that is never reused, resolving to nullptr once the
// object is gone (destroyed, or its scene unloaded). 0 means "none".
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(const GameObject* obj);  // NOLINT: implicit on purpose, records store links
  GameObject* Get() const;
  explicit operator bool() const { return Get() != nullptr; }
  GameObject* operator->() const { return Get(); }
  uint64_t id() const { return id_; }
  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.id_ == b.id_; }

 private:
  uint64_t id_ = 0;
};

}  // namespace fc
