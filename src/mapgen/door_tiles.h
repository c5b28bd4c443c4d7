#pragma once
#include "mapgen/wall_facing_tile.h"

namespace fc {

// A door: faces the wall it stands against (code 3, `isWall`); doors do not block.
class DoorTiles : public WallFacingTile {};

}  // namespace fc
