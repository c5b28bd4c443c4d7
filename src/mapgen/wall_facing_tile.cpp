/*
 * Matches code 3 against a single wall tile by pointer identity and leaves the other codes to
 * RuleTile.
 */
#include "mapgen/wall_facing_tile.h"

namespace fc {

bool WallFacingTile::RuleMatch(int neighbor, const TileBase* tile) const {
  if (neighbor == Neighbor::isWall) return CheckWall(tile);
  return RuleTile::RuleMatch(neighbor, tile);
}

bool WallFacingTile::CheckWall(const TileBase* tile) const { return tile == wall; }

bool WallFacingTile::ResolveReferences(Resources& res, std::string& error) {
  if (!RuleTile::ResolveReferences(res, error)) return false;
  // Naming no wall is valid: `wall` then stays as it was, null by default.
  if (wallPath.empty()) return true;
  wall = LoadReference(res, wallPath, error);
  return wall != nullptr;
}

}  // namespace fc
