#pragma once
#include <cstdint>

namespace fc {

// Counts a change to anything that says where a thing is in space (positions, parents,
// collider shapes) in the current engine (PhysicsWorld::SpatialChanges). A spatial cache
// remembers the count it was built at and looks again when the count moved on.
void NoteSpatialChange();

// A value whose every assignment counts as a spatial change. Assign it whole: a write to a
// member (`p.x = 1`) goes unseen.
template <class T>
class Tracked : public T {
 public:
  Tracked() = default;
  Tracked(const T& v) : T(v) {}
  Tracked(const Tracked&) = default;
  Tracked& operator=(const T& v) {
    T::operator=(v);
    NoteSpatialChange();
    return *this;
  }
  Tracked& operator=(const Tracked& v) { return *this = static_cast<const T&>(v); }
};

}  // namespace fc
