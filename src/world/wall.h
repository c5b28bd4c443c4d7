#pragma once
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/scene/object_ref.h"

namespace fc {

class CreateAssetMenuWall;
class TileBase;
class Tilemap;

// A wall, door or window tile on a map: no scene object, one cell of the wall tile map. Owned
// by its map record. Only `path`, `position` (the cell), `name` and `ID` are saved.
//
// Init looks the definition up in the folder `path` and returns this record, or nullptr and
// leaves the record unchanged when there is none (or `fileName` is not a plain name). It sets
// the definition's tile into the tile map at the cell; a definition without a tile, or no tile
// map, sets nothing but still fills the record.
class Wall {
 public:
  std::string path;
  Vec3Int position;
  std::shared_ptr<const CreateAssetMenuWall> WallData;
  // Owned by the resource store, which keeps tiles for the whole run.
  const TileBase* tb = nullptr;
  // The tile map's scene object, held weakly: it dies with its scene; see GetTilemap().
  ObjectRef tm;
  std::string name;
  int ID = 0;

  static constexpr const char* kFolder = "WallsData";

  // Each constructor sets `path` and a zero `position`, then runs the matching Init and
  // ignores its result: a failed lookup leaves a blank record.
  Wall();
  Wall(const std::string& fileName, Vec3Int pos, Tilemap* tilemap);
  Wall(const std::string& fileName, Tilemap* tilemap);
  Wall(int id, Vec3Int pos, Tilemap* tilemap);
  Wall(int id, Tilemap* tilemap);

  // The forms without `pos` use the current `position`.
  Wall* InitWall(const std::string& fileName, Vec3Int pos, Tilemap* tilemap);
  Wall* InitWall(const std::string& fileName, Tilemap* tilemap);
  Wall* InitWall(int id, Vec3Int pos, Tilemap* tilemap);
  Wall* InitWall(int id, Tilemap* tilemap);

  // Clears the cell `position` of the tile map written to (if it still exists) and blanks
  // the record.
  void Destroy();

  // The tile map written to by the last Init, or nullptr once its scene object is gone.
  Tilemap* GetTilemap() const;

 private:
  std::shared_ptr<const CreateAssetMenuWall> FindWallByFileName(const std::string& fileName) const;
  std::shared_ptr<const CreateAssetMenuWall> FindWallById(int id) const;
  Wall* Apply(std::shared_ptr<const CreateAssetMenuWall> def, Vec3Int pos, Tilemap* tilemap);
  // Valid while `tm` resolves: components live exactly as long as their object.
  Tilemap* tmComponent_ = nullptr;
};

}  // namespace fc
