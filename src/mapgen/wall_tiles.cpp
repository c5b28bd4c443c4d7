/*
 * Matches code 3 against a list of tile pointers, which is filled from paths on load; other codes
 * go to RuleTile.
 */
#include "mapgen/wall_tiles.h"

#include <algorithm>

namespace fc {

bool WallTiles::RuleMatch(int neighbor, const TileBase* tile) const {
  if (neighbor == Neighbor::isDoorOrWindow) return CheckDoorOrWindow(tile);
  return RuleTile::RuleMatch(neighbor, tile);
}

bool WallTiles::CheckDoorOrWindow(const TileBase* tile) const {
  return std::find(doorOrWindow.begin(), doorOrWindow.end(), tile) != doorOrWindow.end();
}

bool WallTiles::ResolveReferences(Resources& res, std::string& error) {
  if (!RuleTile::ResolveReferences(res, error)) return false;
  // Starting empty keeps a repeated resolve from doubling the entries.
  doorOrWindow.clear();
  for (const std::string& p : doorOrWindowPaths) {
    if (p.empty()) {
      doorOrWindow.push_back(nullptr);
      continue;
    }
    const TileBase* t = LoadReference(res, p, error);
    // A failed load ends the resolve, leaving only the entries before it in the list.
    if (!t) return false;
    doorOrWindow.push_back(t);
  }
  return true;
}

}  // namespace fc
