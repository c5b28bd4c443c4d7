#pragma once
#include <string>

#include "platform/tilemap/tilemap.h"

namespace fc {

// A rule tile whose code 3 asks for the wall tile next to it, so a door or a window can turn
// towards the wall it stands against although the wall is another tile asset.
class WallFacingTile : public RuleTile {
 public:
  struct Neighbor : RuleTile::Neighbor {
    static constexpr int isWall = 3;
  };

  bool customField = false;       // designer flag; no rule reads it
  const TileBase* wall = nullptr;  // the wall tile asset; unset, code 3 matches an empty cell
  std::string wallPath;            // where the data names `wall`; resolved when loaded

  bool RuleMatch(int neighbor, const TileBase* tile) const override;
  bool AcceptsCode(int code) const override { return RuleTile::AcceptsCode(code) || code == Neighbor::isWall; }
  // True exactly when `tile` is the tile asset held in `wall` (identity).
  bool CheckWall(const TileBase* tile) const;
  bool ResolveReferences(Resources& res, std::string& error) override;
};

}  // namespace fc
