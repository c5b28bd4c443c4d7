#pragma once
#include <memory>
#include <string>

#include "world/records.h"

namespace fc::test {

// A record of kind R with a name, a position and an ID; nothing else set.
template <class R>
std::shared_ptr<R> Rec(const std::string& name, decltype(R::position) at, int id = 0) {
  auto r = std::make_shared<R>();
  r->name = name;
  r->position = at;
  r->ID = id;
  return r;
}

inline std::shared_ptr<Role> RoleRec(const std::string& name, const std::string& tag, Vec3 at, int id, int hp) {
  auto r = Rec<Role>(name, at, id);
  r->tag = tag;
  r->hp = hp;
  return r;
}

}  // namespace fc::test
