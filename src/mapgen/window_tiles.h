#pragma once
#include "mapgen/wall_facing_tile.h"

namespace fc {

// A window: faces the wall it sits in (code 3, `isWall`); windows block like walls.
class WindowTiles : public WallFacingTile {};

}  // namespace fc
