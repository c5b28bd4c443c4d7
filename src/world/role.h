#pragma once
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/scene/object_ref.h"

namespace fc {

class CreateAssetMenuRole;
class Transform;

// A role (the player or an enemy) standing on a map. Owned by its map record; links to its
// definition (owned by the resource store) and its scene object (owned by the scene, held
// weakly: after a scene load `go` and `holder` resolve to nullptr until the next Init).
//
// Init looks the definition up in the folder `path` and returns this record, or nullptr and
// leaves the record unchanged when there is none (or `fileName` is not a plain name). A
// definition without an object template fills the record but places nothing. Initialising
// again does not remove the earlier scene object.
class Role {
 public:
  std::string path;
  Vec3 position;
  std::shared_ptr<const CreateAssetMenuRole> RoleData;
  ObjectRef go;
  ObjectRef holder;
  std::string name;
  std::string tag;
  int ID = 0;
  int hp = 0;

  static constexpr const char* kFolder = "RolesData";

  // Each constructor sets `path` and a zero `position`, then runs the matching Init and
  // ignores its result: a failed lookup leaves a blank record.
  Role();
  Role(const std::string& fileName, Vec3 pos, Transform* mapHolder);
  Role(const std::string& fileName, Vec3 pos);
  explicit Role(const std::string& fileName);
  Role(int id, Vec3 pos, Transform* mapHolder);
  Role(int id, Vec3 pos);
  explicit Role(int id);

  // By file name the scene object is named `fileName`, by id the definition's name. The forms
  // with `mapHolder` store it in `holder`; the others leave `holder` as it was. The forms
  // without `pos` use the current `position`. `hp` becomes the definition's maxHp, or `HP`.
  Role* InitRole(const std::string& fileName, Vec3 pos, Transform* mapHolder, int HP);
  Role* InitRole(const std::string& fileName, Vec3 pos, Transform* mapHolder);
  Role* InitRole(const std::string& fileName, Vec3 pos);
  Role* InitRole(const std::string& fileName);
  Role* InitRole(int id, Vec3 pos, Transform* mapHolder);
  Role* InitRole(int id, Vec3 pos);
  Role* InitRole(int id);

  // Removes the scene object (at the end of the frame) and blanks the record; `tag` and `hp`
  // keep their values.
  void Destroy();

  std::shared_ptr<const CreateAssetMenuRole> FindRoleByFileName(const std::string& fileName) const;
  // The name of a role definition of the folder drawn uniformly among those tagged `tag`;
  // empty, drawing nothing, when no definition carries it.
  std::string GetRandomFileNameByTag(const std::string& tag) const;

 private:
  std::shared_ptr<const CreateAssetMenuRole> FindRoleById(int id) const;
  Role* Apply(std::shared_ptr<const CreateAssetMenuRole> def, Vec3 pos, Transform* mapHolder, bool setHolder,
              const std::string& objectName, const int* HP);
};

}  // namespace fc
