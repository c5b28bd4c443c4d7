#pragma once
#include <memory>
#include <string>

#include "platform/scene/object_template.h"

namespace fc {

class Resources;

// A weather definition of "WeathersData": the object template of one weather sign.
class CreateAssetMenuWeather {
 public:
  int weatherID = 0;
  std::string name;
  std::string description;
  std::shared_ptr<const GameObjectTemplate> go;

  static constexpr const char* kKind = "Weather";
  // <path>.json with "kind": "Weather". Missing members keep their defaults; nullptr when the
  // file holds no asset of this kind or a member has the wrong type (reported once).
  static std::shared_ptr<CreateAssetMenuWeather> LoadAsset(Resources& res, const std::string& path);
};

}  // namespace fc
