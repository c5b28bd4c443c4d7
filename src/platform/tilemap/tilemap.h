#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace fc {

class Tilemap;
class Resources;

struct TileData {
  std::string sprite;
  bool collider = false;
};

// A tile asset. Shared and read-only; a tile map holds pointers to tiles from the resource
// store, which keeps them alive for the whole run.
class TileBase {
 public:
  virtual ~TileBase() = default;
  std::string path;  // resource path it was loaded from
  virtual TileData GetTileData(Vec3Int cell, const Tilemap& map) const = 0;
  // Polymorphic load: "kind" in the JSON picks the class through the tile registry.
  static std::shared_ptr<TileBase> LoadAsset(Resources& res, const std::string& path);
};

// Picks sprite and collider by the first rule whose eight neighbour codes all match.
// Neighbour order: up-left, up, up-right, left, right, down-left, down, down-right.
// Codes: 0 any, 1 this tile, 2 not this tile; other codes go to RuleMatch of a subclass.
class RuleTile : public TileBase {
 public:
  static constexpr int kThis = 1, kNotThis = 2;
  struct Rule {
    int neighbors[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::string sprite;
    bool collider = true;
  };
  std::string defaultSprite;
  bool defaultCollider = true;
  std::vector<Rule> rules;

  TileData GetTileData(Vec3Int cell, const Tilemap& map) const override;
  virtual bool RuleMatch(int code, const TileBase* other) const;
  // Reads the common fields; false (with a reason) when the data is not a valid rule set.
  bool ReadRules(const nlohmann::json& j, std::string& error);
  static const Vec3Int kOffsets[8];
};

// "kind" -> maker, so game code can add tile classes without the engine knowing them.
class TileRegistry {
 public:
  using Maker = std::function<std::shared_ptr<TileBase>(Resources&, const nlohmann::json&, std::string& error)>;
  static void Register(const std::string& kind, Maker m);
  static const Maker* Find(const std::string& kind);
};

class Tilemap : public Component {
 public:
  void SetTile(Vec3Int cell, const TileBase* tile);  // nullptr clears
  const TileBase* GetTile(Vec3Int cell) const;
  bool HasTile(Vec3Int cell) const { return GetTile(cell) != nullptr; }
  void ClearAllTiles();
  // The resolved look of a cell (rules already applied), or nullptr when empty.
  const TileData* GetCellData(Vec3Int cell) const;
  const std::map<Vec3Int, std::pair<const TileBase*, TileData>>& cells() const { return cells_; }
  int sortingOrder = 1;
  // Bumped on every change, so a drawing cache knows when to rebuild.
  uint64_t revision() const { return revision_; }

 private:
  void Refresh(Vec3Int cell);
  std::map<Vec3Int, std::pair<const TileBase*, TileData>> cells_;
  uint64_t revision_ = 0;
};

}  // namespace fc
