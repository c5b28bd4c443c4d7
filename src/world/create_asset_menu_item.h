#pragma once
#include <memory>
#include <string>

#include "platform/scene/object_template.h"

namespace fc {

class Resources;

// An item definition of "ItemsData": food or medicine to pick up.
class CreateAssetMenuItem {
 public:
  int itemID = 0;
  std::string name;
  std::string description;
  // Groups items for random choice ("Food", "Cure"); the template carries it as object tag.
  std::string tag;
  // Added to the player's stats when picked up.
  int hpChange = 0;
  int foodChange = 0;
  int actionChange = 0;
  int value = 0;
  std::shared_ptr<const GameObjectTemplate> go;

  static constexpr const char* kKind = "Item";
  // <path>.json with "kind": "Item". Missing members keep their defaults; nullptr when the
  // file holds no asset of this kind or a member has the wrong type (reported once).
  static std::shared_ptr<CreateAssetMenuItem> LoadAsset(Resources& res, const std::string& path);
};

}  // namespace fc
