/*
 * Turns a wall definition, looked up by file name or ID, into a filled record and a tile on the
 * map. Every Init form ends in Apply, which remembers the cell and the tile map; Destroy uses both
 * to take the tile off again before it blanks the record.
 */
#include "world/wall.h"

#include "platform/tilemap/tilemap.h"

namespace fc {

Wall::Wall() : PlacedRecord(kFolder) {}
Wall::Wall(const std::string& fileName, Vec3Int pos, Tilemap* tilemap) : Wall() { InitWall(fileName, pos, tilemap); }
Wall::Wall(const std::string& fileName, Tilemap* tilemap) : Wall() { InitWall(fileName, tilemap); }
Wall::Wall(int id, Vec3Int pos, Tilemap* tilemap) : Wall() { InitWall(id, pos, tilemap); }
Wall::Wall(int id, Tilemap* tilemap) : Wall() { InitWall(id, tilemap); }

Wall* Wall::Apply(std::shared_ptr<const CreateAssetMenuWall> def, Vec3Int pos, Tilemap* tilemap) {
  if (!def) return nullptr;
  position = pos;
  WallData = def;
  tb = def->tb.get();
  if (tilemap && tb) tilemap->SetTile(position, tb);
  // Set together with tmComponent_: without a tile map both end up empty, and Destroy then touches
  // no map.
  tm = ObjectRef(tilemap ? tilemap->gameObject() : nullptr);
  tmComponent_ = tilemap;
  CopyNameAndId(*def);
  return this;
}

Wall* Wall::InitWall(const std::string& fileName, Vec3Int pos, Tilemap* tilemap) {
  return Apply(FindWallByFileName(fileName), pos, tilemap);
}
Wall* Wall::InitWall(const std::string& fileName, Tilemap* tilemap) {
  return Apply(FindWallByFileName(fileName), position, tilemap);
}
Wall* Wall::InitWall(int id, Vec3Int pos, Tilemap* tilemap) { return Apply(FindWallById(id), pos, tilemap); }
Wall* Wall::InitWall(int id, Tilemap* tilemap) { return Apply(FindWallById(id), position, tilemap); }

Tilemap* Wall::GetTilemap() const { return tm.Get() ? tmComponent_ : nullptr; }

void Wall::Destroy() {
  // Comes first because GetTilemap needs tm, which is reset below; afterwards the tile could no
  // longer be reached.
  if (Tilemap* map = GetTilemap()) map->SetTile(position, nullptr);
  BlankSaved();
  WallData = nullptr;
  tb = nullptr;
  tm = ObjectRef();
  tmComponent_ = nullptr;
}

}  // namespace fc
