// Placeholder until the tile map module lands.
#include "platform/tilemap/tilemap.h"

namespace fc {
std::shared_ptr<TileBase> TileBase::LoadAsset(Resources&, const std::string&) { return nullptr; }
void Tilemap::SetTile(Vec3Int, const TileBase*) {}
const TileBase* Tilemap::GetTile(Vec3Int) const { return nullptr; }
void Tilemap::ClearAllTiles() {}
const TileData* Tilemap::GetCellData(Vec3Int) const { return nullptr; }
}  // namespace fc
