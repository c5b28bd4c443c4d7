/*
 * Turns a MapLayout into a world save and starts the game scene on it. MakeWorld fills one map
 * record and stores it in the save, PlayOn installs that save before loading "Main", and
 * CurrentMapRecord reads the record back from whichever save is held at that moment.
 */
#include "support/small_world.h"

#include "support/game_harness.h"
#include "support/record_builders.h"
#include "world/main_map_data.h"
#include "world/records.h"
#include "world/save_data.h"

namespace fc::test {

std::shared_ptr<SaveData> MakeWorld(const MapLayout& s) {
  auto save = std::make_shared<SaveData>();
  save->nowPositionInMapIntX = s.worldX;
  save->nowPositionInMapIntY = s.worldY;
  // For example, world cell (2, 1) gives difficulty 4.
  save->nowLevelDifficulty = 1 + s.worldX + s.worldY;
  save->playerHp = s.hp;
  save->playerFood = s.food;
  save->playerAction = s.action;
  auto m = std::make_shared<MainMapData>();
  m->xInMap = s.worldX;
  m->yInMap = s.worldY;
  // Runs one step past the last enemy so that the player can also come last: with two enemies,
  // playerIndex 0, 1 or 2 puts the player before, between or after them. A larger index adds no
  // player.
  for (size_t i = 0; i <= s.enemies.size(); ++i) {
    if (i == s.playerIndex && s.player) m->AddRole(RoleRec("Player", "Player", Vec3(*s.player), 0, 100));
    if (i < s.enemies.size()) {
      const Placed& e = s.enemies[i];
      m->AddRole(RoleRec(e.name, "Enemy", Vec3(e.cell), 0, e.hp));
    }
  }
  for (const Placed& it : s.items) m->AddItem(Rec<Item>(it.name, Vec3(it.cell)));
  for (const Placed& l : s.landmarks) m->AddLandmark(Rec<Landmark>(l.name, Vec3(l.cell)));
  const auto wall = [&](const char* name, Vec2 at) {
    m->AddWall(Rec<Wall>(name, Vec3Int(static_cast<int>(at.x), static_cast<int>(at.y), 0)));
  };
  for (Vec2 w : s.walls) wall("WallTiles", w);
  for (Vec2 d : s.doors) wall("DoorTiles", d);
  save->UpdataMainMapData(m);
  return save;
}

bool PlayOn(GameHarness& h, const MapLayout& layout) {
  SaveData::SetInstance(MakeWorld(layout));
  h.Load("Main");
  return h.WaitIdle(10);
}

std::shared_ptr<MainMapData> CurrentMapRecord() {
  SaveData& s = SaveData::Instance();
  // The current cell must have a stored record, since the index is -1 otherwise.
  return s.mainMapDatas[static_cast<size_t>(s.GetIndexOfNowMainMapData())];
}

}  // namespace fc::test
