/*
 * Builds wall, door and window tiles from JSON through factories handed to the tile registry. Each
 * factory reads the rule fields, then "customField", then its own tile paths, and returns null at
 * the first failure. Paths are only checked to be strings here and stored as text; no tile is
 * looked up.
 */
#include "mapgen/connecting_tiles.h"

#include <memory>
#include <string>

#include "mapgen/door_tiles.h"
#include "mapgen/wall_tiles.h"
#include "mapgen/window_tiles.h"

namespace fc {

namespace {

// An absent field leaves `out` at the tile's default; an explicit null is an error, unlike in
// ReadTilePath.
bool ReadCustomField(const nlohmann::json& j, bool& out, std::string& error) {
  auto it = j.find("customField");
  if (it == j.end()) return true;
  if (!it->is_boolean()) {
    error = "\"customField\" must be true or false";
    return false;
  }
  out = it->get<bool>();
  return true;
}

// A tile path, or "" for none (null, "" or absent).
bool ReadTilePath(const nlohmann::json& v, const std::string& what, std::string& out, std::string& error) {
  if (v.is_null()) {
    out.clear();
    return true;
  }
  if (!v.is_string()) {
    error = what + " must be a tile path or null";
    return false;
  }
  out = v.get<std::string>();
  return true;
}

// Doors and windows share their data layout.
template <class T>
std::shared_ptr<TileBase> MakeFacing(Resources& res, const nlohmann::json& j, std::string& error) {
  auto t = std::make_shared<T>();
  // The || stops at the first failed read, so a later one cannot overwrite its `error`.
  if (!t->ReadRules(res, j, error) || !ReadCustomField(j, t->customField, error)) return nullptr;
  if (auto it = j.find("wall"); it != j.end() && !ReadTilePath(*it, "\"wall\"", t->wallPath, error)) return nullptr;
  return t;
}

std::shared_ptr<TileBase> MakeWall(Resources& res, const nlohmann::json& j, std::string& error) {
  auto t = std::make_shared<WallTiles>();
  if (!t->ReadRules(res, j, error) || !ReadCustomField(j, t->customField, error)) return nullptr;
  auto it = j.find("doorOrWindow");
  if (it == j.end()) return t;
  // Null fails here too: only an absent list means no entries.
  if (!it->is_array()) {
    error = "\"doorOrWindow\" must be a list of tile paths";
    return nullptr;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    std::string p;
    if (!ReadTilePath((*it)[i], "\"doorOrWindow\" entry " + std::to_string(i), p, error)) return nullptr;
    // Empty paths are kept, so ["a", null, "b"] gives three entries and positions match the data.
    t->doorOrWindowPaths.push_back(std::move(p));
  }
  return t;
}

}  // namespace

void RegisterConnectingTiles() {
  TileRegistry::Register("WallTiles", MakeWall);
  TileRegistry::Register("DoorTiles", MakeFacing<DoorTiles>);
  TileRegistry::Register("WindowTiles", MakeFacing<WindowTiles>);
}

}  // namespace fc
