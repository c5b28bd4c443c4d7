#pragma once

namespace fc {

class Scene;
class Tilemap;

// The wall tile map of a map scene, as the map builder and the grid probes expect it: the object
// "MainMapWall" with tag "Wall" on layer "Collider", its Tilemap (which wall records write) and a
// TilemapCollider2D. Doors and windows stand over the edge arrows (order 1), which would hide
// them; items and actors (2 and up, placed later) stand over the tiles.
Tilemap* CreateWallTileMap(Scene& scene);

}  // namespace fc
