#pragma once
#include <initializer_list>
#include <memory>
#include <string>

#include "world/main_map_data.h"
#include "world/records.h"
#include "world/save_data.h"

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

// One role of a fixture map: its name, its tag and its cell, with 100 HP.
struct RoleAt {
  const char* name;
  const char* tag;
  Vec2 cell;
};

// A world save at the start of a game (stats 100, difficulty 1) whose map at world cell (0, 0)
// holds just these roles.
inline std::shared_ptr<SaveData> SaveWithRoles(std::initializer_list<RoleAt> roles) {
  auto save = std::make_shared<SaveData>();
  save->nowLevelDifficulty = 1;
  save->playerHp = save->playerFood = save->playerAction = 100;
  auto m = std::make_shared<MainMapData>();
  for (const RoleAt& r : roles) m->AddRole(RoleRec(r.name, r.tag, Vec3(r.cell), 0, 100));
  save->UpdataMainMapData(m);
  return save;
}

}  // namespace fc::test
