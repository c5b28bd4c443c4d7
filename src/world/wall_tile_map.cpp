/*
 * Builds the scene object that draws a map's wall tiles and gives them collision, and returns its
 * Tilemap, still empty, for the caller to fill.
 */
#include "world/wall_tile_map.h"

#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/tilemap/tilemap.h"

namespace fc {

Tilemap* CreateWallTileMap(Scene& scene) {
  GameObject* wall = scene.CreateGameObject("MainMapWall");
  wall->tag = "Wall";
  wall->layer = LayerMask::NameToLayer("Collider");
  auto* tiles = wall->AddComponent<Tilemap>();
  tiles->sortingOrder = 2;
  wall->AddComponent<TilemapCollider2D>();
  return tiles;
}

}  // namespace fc
