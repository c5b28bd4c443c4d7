#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace fc {

class ComponentRegistry;

class Tilemap;
class Resources;

// The sides of a cell, as bits.
namespace TileSide {
constexpr uint8_t Up = 1, Left = 2, Right = 4, Down = 8;
}

struct TileData {
  std::string sprite;
  bool collider = false;
  // A colliding tile of outline shape collides along these sides of its cell only (TileSide
  // bits); one of box shape fills its cell.
  bool outlineShape = false;
  uint8_t outlineSides = 0;
};

// A tile asset. Shared and read-only; a tile map holds pointers to tiles from the resource
// store, which keeps them alive for the whole run.
class TileBase {
 public:
  virtual ~TileBase() = default;
  std::string path;  // resource path it was loaded from
  virtual TileData GetTileData(Vec3Int cell, const Tilemap& map) const = 0;
  // Whether this tile is part of the shapes that outline tiles draw their outline around.
  virtual bool JoinsOutline() const { return false; }

  // Polymorphic load of <path>.json: "kind" picks the maker through the tile registry. The
  // maker reads and checks the tile's own data; then ResolveReferences runs, during which
  // LoadReference already hands out this tile under its path, so tiles may refer to each
  // other in a circle. Any failure is reported once and the load gives nothing; a tile that
  // failed after another took its address stays alive, so that address never dangles.
  static std::shared_ptr<TileBase> LoadAsset(Resources& res, const std::string& path);

  // Second step of a load: look up other tiles by path (with LoadReference). False, with a
  // reason, when one cannot be had. Runs once, right after the maker.
  virtual bool ResolveReferences(Resources& res, std::string& error);

 protected:
  // The tile asset at a resource path (the same object every time, also while it is still
  // being loaded), or nullptr with a reason. Use this, not Resources::Load, in
  // ResolveReferences.
  static const TileBase* LoadReference(Resources& res, const std::string& tilePath, std::string& error);
};

// Picks sprite and collider by the first rule whose eight neighbour codes all match,
// falling back to the default sprite and collider.
// Neighbour order: up-left, up, up-right, left, right, down-left, down, down-right.
// Codes: 0 any, 1 this tile (the same tile asset), 2 not this tile; other codes go to
// RuleMatch of a subclass, which then also accepts them in AcceptsCode.
//
// Data (JSON): "kind", "defaultSprite" (resource path of a picture), "collider" (bool,
// default true), "rules": [{"neighbors": [8 codes], "sprite": path, "collider": bool,
// default the tile's}], and optionally "outline": [tile paths]. With "outline" the tile
// collides along the outline of the shape that such tiles make: on each side of its cell
// whose neighbour holds no outline tile, except the sides towards a listed tile (a way
// through, such as a doorway). Inside the shape nothing collides.
class RuleTile : public TileBase {
 public:
  // The neighbour codes of the engine; a subclass derives its own Neighbor to add codes.
  struct Neighbor {
    static constexpr int This = 1;
    static constexpr int NotThis = 2;
  };
  static constexpr int kAny = 0, kThis = Neighbor::This, kNotThis = Neighbor::NotThis;
  struct Rule {
    int neighbors[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::string sprite;
    bool collider = true;
  };
  std::string defaultSprite;
  bool defaultCollider = true;
  std::vector<Rule> rules;
  bool outlineShape = false;
  std::vector<const TileBase*> outlineOpenTo;  // resolved from outlineOpenToPaths
  std::vector<std::string> outlineOpenToPaths;

  TileData GetTileData(Vec3Int cell, const Tilemap& map) const override;
  bool JoinsOutline() const override { return outlineShape; }
  // Resolves the "outline" tiles; a subclass that overrides this calls it too.
  bool ResolveReferences(Resources& res, std::string& error) override;
  // Whether a neighbour holding `other` (nullptr: an empty cell) satisfies a code other
  // than 0. Called only for the slots a rule constrains.
  virtual bool RuleMatch(int code, const TileBase* other) const;
  // The codes a rule of this tile may use.
  virtual bool AcceptsCode(int code) const { return code >= kAny && code <= kNotThis; }
  // Reads the common fields; false (with a reason) when the data is not a valid rule set:
  // a code this tile does not accept, a neighbour list that is not 8 whole numbers, a
  // sprite that is missing, not a safe path or has no picture under `res`.
  bool ReadRules(Resources& res, const nlohmann::json& j, std::string& error);
  // Reads "outline" (ReadRules calls it); false with a reason when it is not a list of paths.
  bool ReadOutline(const nlohmann::json& j, std::string& error);
  static const Vec3Int kOffsets[8];
};

// "kind" -> maker, so game code can add tile classes without the engine knowing them.
// "RuleTile" is built in. Register before the first load of a tile of that kind.
class TileRegistry {
 public:
  using Maker = std::function<std::shared_ptr<TileBase>(Resources&, const nlohmann::json&, std::string& error)>;
  static void Register(const std::string& kind, Maker m);
  static const Maker* Find(const std::string& kind);
};

// Tiles on whole-numbered cells. Setting or clearing a cell marks that cell and its eight
// neighbours for a new look, worked out on the next read: a map laid tile by tile resolves
// each cell once. GetCellData and cells() are always current.
class Tilemap : public Component {
 public:
  void SetTile(Vec3Int cell, const TileBase* tile);  // nullptr clears
  const TileBase* GetTile(Vec3Int cell) const;
  bool HasTile(Vec3Int cell) const { return GetTile(cell) != nullptr; }
  void ClearAllTiles();
  // The resolved look of a cell (rules already applied), or nullptr when empty.
  const TileData* GetCellData(Vec3Int cell) const;
  const std::map<Vec3Int, std::pair<const TileBase*, TileData>>& cells() const {
    Resolve();
    return cells_;
  }
  int sortingOrder = 1;
  Color color{};  // tint of every tile it draws
  // Bumped on every change, so a drawing cache knows when to rebuild.
  uint64_t revision() const { return revision_; }

 private:
  void Resolve() const;
  mutable std::map<Vec3Int, std::pair<const TileBase*, TileData>> cells_;
  mutable std::vector<Vec3Int> stale_;
  uint64_t revision_ = 0;
};

// "Tilemap" for object templates; its tiles come from the map builders.
void RegisterTilemapComponents(ComponentRegistry& reg);

}  // namespace fc
