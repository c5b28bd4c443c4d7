#pragma once
#include <memory>
#include <string>

#include "platform/scene/object_template.h"

namespace fc {

class Resources;

// A landmark definition of "LandmarksData": an edge arrow or the exit.
class CreateAssetMenuLandmark {
 public:
  int landmarkID = 0;
  std::string name;
  std::string description;
  // Not read by the game: arrows and the exit are told apart by their names.
  bool isArrow = false;
  int arrowFlag = 0;
  bool isExit = false;
  std::shared_ptr<const GameObjectTemplate> go;

  static constexpr const char* kKind = "Landmark";
  // <path>.json with "kind": "Landmark". Missing members keep their defaults; nullptr when the
  // file holds no asset of this kind or a member has the wrong type (reported once).
  static std::shared_ptr<CreateAssetMenuLandmark> LoadAsset(Resources& res, const std::string& path);
};

}  // namespace fc
