#pragma once
#include <memory>
#include <string>

#include "platform/scene/object_template.h"

namespace fc {

class Resources;

// A role definition of "RolesData": the player or an enemy kind.
class CreateAssetMenuRole {
 public:
  int roleID = 0;
  std::string name;
  std::string description;
  // "Player" or "Enemy": the map restorer tells the player from enemies by it.
  std::string tag;
  // HP of a new role record.
  int maxHp = 0;
  int maxFood = 0;
  // Action an enemy gets at the start of each of its turns.
  int maxAction = 0;
  int turnFoodSpend = 0;
  int moveActionSpend = 0;
  int attackActionSpend = 0;
  int attackDamage = 0;
  std::shared_ptr<const GameObjectTemplate> go;

  static constexpr const char* kKind = "Role";
  // <path>.json with "kind": "Role". Missing members keep their defaults; nullptr when the
  // file holds no asset of this kind or a member has the wrong type (reported once).
  static std::shared_ptr<CreateAssetMenuRole> LoadAsset(Resources& res, const std::string& path);
};

}  // namespace fc
