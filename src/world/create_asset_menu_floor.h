#pragma once
#include <memory>
#include <string>

#include "platform/scene/object_template.h"

namespace fc {

class Resources;

// A floor definition of "FloorsData": the object template of one floor cell.
class CreateAssetMenuFloor {
 public:
  int floorID = 0;
  std::string name;
  std::string description;
  std::shared_ptr<const GameObjectTemplate> go;

  static constexpr const char* kKind = "Floor";
  // <path>.json with "kind": "Floor". Missing members keep their defaults; nullptr when the
  // file holds no asset of this kind or a member has the wrong type (reported once).
  static std::shared_ptr<CreateAssetMenuFloor> LoadAsset(Resources& res, const std::string& path);
};

}  // namespace fc
