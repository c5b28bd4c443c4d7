/*
 * Fills a role record from its definition and puts the matching object into the scene. Each
 * InitRole form finds the definition in the folder `path`, by file name or id, and hands it to
 * Apply, which does the rest. The constructors set `path` first because the lookups read it, and
 * they drop the Init result.
 */
#include "world/role.h"

#include "world/create_asset_menu_role.h"
#include "world/record_support.h"

namespace fc {

Role::Role() : path(kFolder) {}
Role::Role(const std::string& fileName, Vec3 pos, Transform* mapHolder) : Role() { InitRole(fileName, pos, mapHolder); }
Role::Role(const std::string& fileName, Vec3 pos) : Role() { InitRole(fileName, pos); }
Role::Role(const std::string& fileName) : Role() { InitRole(fileName); }
Role::Role(int id, Vec3 pos, Transform* mapHolder) : Role() { InitRole(id, pos, mapHolder); }
Role::Role(int id, Vec3 pos) : Role() { InitRole(id, pos); }
Role::Role(int id) : Role() { InitRole(id); }

Role* Role::Apply(std::shared_ptr<const CreateAssetMenuRole> def, Vec3 pos, Transform* mapHolder, bool setHolder,
                  const std::string& objectName, const int* HP) {
  // Tested before the first write, so a failed lookup leaves the record untouched.
  if (!def) return nullptr;
  position = pos;
  RoleData = def;
  go = record_detail::Spawn(def->go.get(), position, mapHolder, objectName);
  // With setHolder true, a null mapHolder clears the old link; forms without mapHolder pass false
  // and keep it.
  if (setHolder) holder = record_detail::RefOf(mapHolder);
  name = def->name;
  tag = def->tag;
  ID = def->roleID;
  // HP is taken unclamped: with maxHp 10, a pointer to 0 gives 0, while nullptr gives 10.
  hp = HP ? *HP : def->maxHp;
  return this;
}

Role* Role::InitRole(const std::string& fileName, Vec3 pos, Transform* mapHolder, int HP) {
  return Apply(FindRoleByFileName(fileName), pos, mapHolder, true, fileName, &HP);
}
Role* Role::InitRole(const std::string& fileName, Vec3 pos, Transform* mapHolder) {
  return Apply(FindRoleByFileName(fileName), pos, mapHolder, true, fileName, nullptr);
}
Role* Role::InitRole(const std::string& fileName, Vec3 pos) {
  return Apply(FindRoleByFileName(fileName), pos, nullptr, false, fileName, nullptr);
}
Role* Role::InitRole(const std::string& fileName) {
  return Apply(FindRoleByFileName(fileName), position, nullptr, false, fileName, nullptr);
}
Role* Role::InitRole(int id, Vec3 pos, Transform* mapHolder) {
  auto def = FindRoleById(id);
  // A failed lookup must not be dereferenced for its name; Apply returns before using the empty
  // string.
  return Apply(def, pos, mapHolder, true, def ? def->name : std::string(), nullptr);
}
Role* Role::InitRole(int id, Vec3 pos) {
  auto def = FindRoleById(id);
  return Apply(def, pos, nullptr, false, def ? def->name : std::string(), nullptr);
}
Role* Role::InitRole(int id) {
  auto def = FindRoleById(id);
  return Apply(def, position, nullptr, false, def ? def->name : std::string(), nullptr);
}

void Role::Destroy() {
  // Must come before `go` is reset, which drops the link to the object. `path` stays, so a later
  // InitRole searches the same folder.
  record_detail::DestroyObject(go);
  position = Vec3();
  RoleData = nullptr;
  go = ObjectRef();
  holder = ObjectRef();
  name.clear();
  ID = 0;
}

std::shared_ptr<const CreateAssetMenuRole> Role::FindRoleByFileName(const std::string& fileName) const {
  return record_detail::FindByFileName<CreateAssetMenuRole>(path, fileName);
}

std::shared_ptr<const CreateAssetMenuRole> Role::FindRoleById(int id) const {
  return record_detail::FindById<CreateAssetMenuRole>(path, id, [](const CreateAssetMenuRole& d) { return d.roleID; });
}

std::string Role::GetRandomFileNameByTag(const std::string& tag) const {
  return record_detail::RandomNameByTag<CreateAssetMenuRole>(path, tag);
}

}  // namespace fc
