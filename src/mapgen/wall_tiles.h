#pragma once
#include <string>
#include <vector>

#include "platform/tilemap/tilemap.h"

namespace fc {

// A wall: a rule tile whose code 3 asks for one of the door or window tiles, so a wall
// joins up with the doors and windows set against it.
class WallTiles : public RuleTile {
 public:
  struct Neighbor : RuleTile::Neighbor {
    static constexpr int isDoorOrWindow = 3;
  };

  bool customField = false;  // designer flag; no rule reads it
  // The door and window tile assets; an empty entry (nullptr) stands for an empty cell.
  std::vector<const TileBase*> doorOrWindow;
  // As the data names them ("" for an empty entry); resolved when loaded.
  std::vector<std::string> doorOrWindowPaths;

  bool RuleMatch(int neighbor, const TileBase* tile) const override;
  bool AcceptsCode(int code) const override { return RuleTile::AcceptsCode(code) || code == Neighbor::isDoorOrWindow; }
  // True exactly when `tile` is one of the tile assets in `doorOrWindow` (identity); an
  // empty cell only when the list holds an empty entry.
  bool CheckDoorOrWindow(const TileBase* tile) const;
  bool ResolveReferences(Resources& res, std::string& error) override;
};

}  // namespace fc
