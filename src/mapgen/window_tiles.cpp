/*
 * Matches the neighbour code isWall against the one tile loaded from wallPath, and leaves the
 * other neighbour codes to the rules of RuleTile.
 */
#include "mapgen/window_tiles.h"

namespace fc {

bool WindowTiles::RuleMatch(int neighbor, const TileBase* tile) const {
  if (neighbor == Neighbor::isWall) return CheckWall(tile);
  return RuleTile::RuleMatch(neighbor, tile);
}

bool WindowTiles::CheckWall(const TileBase* tile) const { return tile == wall; }

bool WindowTiles::ResolveReferences(Resources& res, std::string& error) {
  if (wallPath.empty()) return true;
  wall = LoadReference(res, wallPath, error);
  return wall != nullptr;
}

}  // namespace fc
