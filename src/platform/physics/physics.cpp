// Placeholder until the physics module lands.
#include "platform/physics/physics.h"

#include "platform/scene/game_object.h"

namespace fc {
namespace LayerMask {
int NameToLayer(const std::string& name) {
  if (name == "Default") return 0;
  if (name == "Collider") return 1;
  if (name == "Arrows") return 2;
  return -1;
}
std::string LayerToName(int layer) {
  switch (layer) {
    case 0: return "Default";
    case 1: return "Collider";
    case 2: return "Arrows";
  }
  return "";
}
int GetMask(std::initializer_list<const char*> names) {
  int m = 0;
  for (const char* n : names)
    if (int l = NameToLayer(n); l >= 0) m |= 1 << l;
  return m;
}
}  // namespace LayerMask
void Collider2D::Awake() {}
void Collider2D::OnDestroy() {}
Vec2 Rigidbody2D::position() const { return gameObject()->transform.position().xy(); }
GameObject* RaycastHit2D::gameObject() const { return collider ? collider->gameObject() : nullptr; }
const std::string& RaycastHit2D::tag() const {
  static const std::string none;
  return collider ? collider->gameObject()->tag : none;
}
namespace Physics2D {
RaycastHit2D Linecast(Vec2, Vec2, int) { return {}; }
void ProcessTriggerContacts() {}
}  // namespace Physics2D
}  // namespace fc
