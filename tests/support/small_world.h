#pragma once
// A hand-made map for scenarios played on the game scene, as a world save the scene restores
// exactly: the player, enemies, items, landmarks, walls and doors at cells of one map.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace fc {
class MainMapData;
class SaveData;
}  // namespace fc

namespace fc::test {

// A thing on the map: the name its designer data has, its cell, and (for enemies) its HP.
struct Placed {
  std::string name;
  Vec2 cell;
  int hp = 100;
};

// The map at world cell (worldX, worldY), of difficulty 1 + worldX + worldY, with the player's
// stats; the player has 100 HP on its map and stands on (0, 0) unless said otherwise.
struct MapLayout {
  int worldX = 0, worldY = 0;
  std::optional<Vec2> player = Vec2{0, 0};
  size_t playerIndex = 0;  // where the player's role stands among the roles
  int hp = 100, food = 100, action = 100;
  // Each set to empty, so that a layout may name only the members it fills.
  std::vector<Placed> enemies{}, items{}, landmarks{};
  std::vector<Vec2> walls{}, doors{};
};

class GameHarness;

std::shared_ptr<SaveData> MakeWorld(const MapLayout& layout);
// The game scene loaded on MakeWorld(layout); false when the player's turn does not come.
bool PlayOn(GameHarness& h, const MapLayout& layout);
// The record of the map the player is on now.
std::shared_ptr<MainMapData> CurrentMapRecord();

}  // namespace fc::test
