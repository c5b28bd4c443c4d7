/*
 * Looks up the save's record at its current map index, turning an index outside the list into
 * nullptr.
 */
#include "game/current_map.h"

#include "world/main_map_data.h"
#include "world/save_data.h"

namespace fc {

std::shared_ptr<MainMapData> CurrentMapRecord() {
  SaveData& save = SaveData::Instance();
  int i = save.GetIndexOfNowMainMapData();
  if (i < 0 || i >= static_cast<int>(save.mainMapDatas.size())) return nullptr;
  return save.mainMapDatas[static_cast<size_t>(i)];
}

}  // namespace fc
