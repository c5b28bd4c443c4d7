#pragma once
// The six placed-object record classes. Each keeps its own fields and names; the steps they
// share are in placed_record.h.
#include <memory>
#include <string>

#include "world/create_asset_menu_floor.h"
#include "world/create_asset_menu_item.h"
#include "world/create_asset_menu_landmark.h"
#include "world/create_asset_menu_role.h"
#include "world/create_asset_menu_wall.h"
#include "world/create_asset_menu_weather.h"
#include "world/placed_record.h"

namespace fc {

class TileBase;
class Tilemap;

// A floor cell of a map.
class Floor : public SceneRecord<Floor, CreateAssetMenuFloor, &CreateAssetMenuFloor::floorID> {
  FC_SCENE_RECORD(Floor, FloorData, "FloorsData", private)
  std::shared_ptr<const CreateAssetMenuFloor> FloorData;
};

// Food or medicine lying on a map.
class Item : public SceneRecord<Item, CreateAssetMenuItem, &CreateAssetMenuItem::itemID> {
  FC_SCENE_RECORD(Item, itemData, "ItemsData", public)
  std::shared_ptr<const CreateAssetMenuItem> itemData;
  using SceneRecord::GetRandomFileNameByTag;
};

// An edge arrow or the exit standing on a map.
class Landmark : public SceneRecord<Landmark, CreateAssetMenuLandmark, &CreateAssetMenuLandmark::landmarkID> {
  FC_SCENE_RECORD(Landmark, LandmarkData, "LandmarksData", public)
  std::shared_ptr<const CreateAssetMenuLandmark> LandmarkData;
};

// A role (the player or an enemy) standing on a map; its `tag` and `hp` are saved too. By file
// name the scene object is named `fileName`. Init copies the definition's `tag`, and `hp`
// becomes its maxHp, or `HP`. Destroy() leaves `tag` and `hp` as they were.
class Role : public SceneRecord<Role, CreateAssetMenuRole, &CreateAssetMenuRole::roleID, ObjectName::kFileName> {
  FC_SCENE_RECORD(Role, RoleData, "RolesData", public)
  std::shared_ptr<const CreateAssetMenuRole> RoleData;
  std::string tag;
  int hp = 0;
  Role* InitRole(const std::string& fileName, Vec3 pos, Transform* mapHolder, int HP) {
    return ByFileName(fileName, pos, mapHolder, true, &HP) ? this : nullptr;
  }
  using SceneRecord::GetRandomFileNameByTag;

 private:
  void Adopt(const CreateAssetMenuRole& def, const int* HP) {
    tag = def.tag;
    hp = HP ? *HP : def.maxHp;
  }
};

// A wall, door or window tile on a map: no scene object, one cell of the wall tile map. Owned
// by its map record. Only `path`, `position` (the cell), `name` and `ID` are saved.
//
// Init looks the definition up in the folder `path` and returns this record, or nullptr and
// leaves the record unchanged when there is none (or `fileName` is not a plain name). It sets
// the definition's tile into the tile map at the cell; a definition without a tile, or no tile
// map, sets nothing but still fills the record.
class Wall : public PlacedRecord<CreateAssetMenuWall, &CreateAssetMenuWall::wallID, Vec3Int> {
 public:
  std::shared_ptr<const CreateAssetMenuWall> WallData;
  // Owned by the resource store, which keeps tiles for the whole run.
  const TileBase* tb = nullptr;
  // The tile map's scene object, held weakly: it dies with its scene; see GetTilemap().
  ObjectRef tm;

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
  auto FindWallByFileName(const std::string& fileName) const { return FindByFileName(fileName); }
  auto FindWallById(int id) const { return FindById(id); }
  Wall* Apply(std::shared_ptr<const CreateAssetMenuWall> def, Vec3Int pos, Tilemap* tilemap);
  // Valid while `tm` resolves: components live exactly as long as their object.
  Tilemap* tmComponent_ = nullptr;
};

// One sign of the weather row of a map.
class Weather : public SceneRecord<Weather, CreateAssetMenuWeather, &CreateAssetMenuWeather::weatherID> {
  FC_SCENE_RECORD(Weather, WeatherData, "WeathersData", private)
  std::shared_ptr<const CreateAssetMenuWeather> WeatherData;
};

}  // namespace fc
