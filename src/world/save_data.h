#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "world/main_map_data.h"

namespace fc {

// The game in progress: the player's stats, the world position, the difficulty, the entry
// cell for the next map and every map visited, in the order of first visit (at most one
// record per world cell). A new world save starts from fixed values, not from the settings.
class SaveData {
 public:
  static constexpr int kNewLevelDifficulty = 1;
  static constexpr int kNewPlayerHp = 100;
  static constexpr int kNewPlayerFood = 100;
  static constexpr int kNewPlayerAction = 100;

  int nowLevelDifficulty = kNewLevelDifficulty;
  // Where the player record is made on a map that holds none.
  Vec3 playerPosition;
  int nowPositionInMapIntX = 0;
  int nowPositionInMapIntY = 0;
  int playerHp = kNewPlayerHp;
  int playerFood = kNewPlayerFood;
  int playerAction = kNewPlayerAction;
  std::vector<std::shared_ptr<MainMapData>> mainMapDatas;
  // What the end panels sum up. Maps visited need no count: every one has its record above.
  int turnsPlayed = 0;
  int enemiesBeaten = 0;
  // Where the world came from, for the record of runs: the seed it was drawn from, and the
  // day when it is a daily world ("YYYY-MM-DD"). Saves from before have neither.
  std::optional<uint64_t> worldSeed;
  std::string dailyWorld;

  // Not written: whether the game in hand holds play that no kept save has (a turn ended,
  // action spent on a walk, a blow or a travel, a pick-up). A save that is loaded or begun
  // anew holds none.
  bool unsavedPlay = false;

  // The world save of the run; a new one is made on first use and after SetInstance(nullptr).
  // A reference taken before SetInstance stays valid until the following SetInstance (the
  // replaced save is kept that long), so a caller in the middle of a step never dangles.
  static SaveData& Instance();
  // Replaces the world save; nullptr drops it, so the next Instance() makes a new one.
  static void SetInstance(std::shared_ptr<SaveData> data);
  // The held world save as shared, or nullptr when none is held (makes nothing).
  static std::shared_ptr<SaveData> HeldInstance();

  // Stores a map record: in place of the first record of the same world cell, else at the
  // end. nullptr stores nothing.
  void UpdataMainMapData(std::shared_ptr<MainMapData> mainMapData);
  bool HasMainMapDataByXY(int x, int y) const;
  bool HasMainMapData(const MainMapData& mainMapData) const;
  std::shared_ptr<MainMapData> GetMainMapDataByXY(int x, int y) const;
  // The index of the record of the world position, or -1.
  int GetIndexOfNowMainMapData() const;
};

}  // namespace fc
