#pragma once
#include "mapgen/wall_facing_tile.h"

namespace fc {

// A window: faces the wall it sits against (code 3, `isWall`). Its own cell is ground; the
// wall's outline stays shut towards it (only doors open it), so no one walks in through a window.
class WindowTiles : public WallFacingTile {};

}  // namespace fc
