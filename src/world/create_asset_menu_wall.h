#pragma once
#include <memory>
#include <string>

namespace fc {

class Resources;
class TileBase;

// A wall definition of "WallsData": a wall, door or window tile of the wall tile map.
class CreateAssetMenuWall {
 public:
  int wallID = 0;
  std::string name;
  std::string description;
  // The connecting tile set into the wall tile map; nullptr when the tile asset is missing.
  std::shared_ptr<const TileBase> tb;

  static constexpr const char* kKind = "Wall";
  // <path>.json with "kind": "Wall". Missing members keep their defaults; nullptr when the
  // file holds no asset of this kind or a member has the wrong type (reported once).
  static std::shared_ptr<CreateAssetMenuWall> LoadAsset(Resources& res, const std::string& path);
};

}  // namespace fc
