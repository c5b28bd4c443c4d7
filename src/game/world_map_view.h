#pragma once
// The world map panel's drawing: each visited map as a small picture of its building, doors,
// windows and exit, read from its map record; each map not yet visited under a veil with a
// "?". Built once when the panel opens and dropped when it closes, so a still panel costs
// nothing and a long game's records are read only when the player asks.
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/object_ref.h"

namespace fc {

class MainMapData;
class MyData;
class SaveData;
class Transform;

// Where the world's maps stand on the panel's picture (local units of "MapPanel"): one
// square per world cell, x to the right and y up. A world that fits at 128 units a map keeps
// world cell (0, 0) at (nowPosX, nowPosY); a larger one shrinks its squares to fit the
// picture and is centred on it.
struct WorldMapGrid {
  float originX = 0, originY = 0;  // centre of world cell (0, 0)
  float square = 128;              // side of one world cell's square

  Vec2 Centre(int x, int y) const { return {originX + x * square, originY + y * square}; }
  static WorldMapGrid For(const MyData& d);
};

// The picture area of "MapPanel" every square fits in.
constexpr float kWorldMapCentreX = -6, kWorldMapCentreY = 91;
constexpr float kWorldMapWidth = 896, kWorldMapHeight = 1280;
// More maps than this are not veiled one by one: their squares are too small for a "?", and
// the picture's own dark plate already hides what is not drawn.
constexpr int kMaxVeiledMaps = 400;

// Half-open rectangle of map cells: x0 <= x < x1, y0 <= y < y1.
struct CellRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const CellRect&, const CellRect&) = default;
};
// A stretch of cell edge: along a horizontal line y = at (between rows at - 1 and at) from x
// `from` to `to`, or along a vertical line x = at from y `from` to `to`.
struct CellEdge {
  bool horizontal = true;
  int at = 0, from = 0, to = 0;
};

// What a map record shows on the world map, in its own cells.
struct MapSketch {
  int minX = 0, minY = 0, cols = 0, rows = 0;  // the map's cells
  std::vector<CellRect> building;              // the wall cells, merged into rectangles
  std::vector<CellEdge> outline;               // the building's sides that face out
  std::vector<CellEdge> windows;               // the sides a window stands against
  std::vector<Vec2> doors;
  std::vector<Vec2> exits;
};

// The map's cells are those of its floors (the whole grid the map was built on), or the
// settings' grid when the record has none, widened to anything placed outside them.
MapSketch SketchMap(const MainMapData& map, const MyData& d);

// Object names on the panel.
std::string MapViewName(int x, int y);

// Builds the pictures of the visited maps under `views` and the veils of the others under
// `veils` (named by `veilName`), appending every object made to `made`.
void BuildWorldMapView(Transform* views, Transform* veils, const SaveData& save, const MyData& d,
                       std::string (*veilName)(int, int), std::vector<ObjectRef>& made);

}  // namespace fc
