#pragma once

namespace fc {

// Registers the tile kinds "WallTiles", "DoorTiles" and "WindowTiles" with the tile
// registry. Call once at start-up, before the first tile is loaded; calling again is
// harmless.
//
// Data, besides the rule tile's fields: "customField" (bool, default false); for doors and
// windows "wall" (path of the wall tile, or null/absent for none); for walls
// "doorOrWindow" (list of tile paths; null or "" is an empty entry).
void RegisterConnectingTiles();

}  // namespace fc
