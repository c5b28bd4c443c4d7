/*
 * Holds the world save in play and finds its map records by world cell. Two static slots keep the
 * current save and the one it replaced; the lookups all go through IndexOf, a linear scan giving
 * the first match or -1.
 */
#include "world/save_data.h"

namespace fc {

namespace {

struct Slots {
  std::shared_ptr<SaveData> current;
  std::shared_ptr<SaveData> retired;  // the last one replaced, kept for references in flight
};

Slots& Held() {
  static Slots slots;
  return slots;
}

// Every element is dereferenced, so the list must hold no nullptr; UpdataMainMapData refuses one
// for that reason.
int IndexOf(const std::vector<std::shared_ptr<MainMapData>>& list, int x, int y) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->xInMap == x && list[i]->yInMap == y) return static_cast<int>(i);
  return -1;
}

}  // namespace

SaveData& SaveData::Instance() {
  Slots& s = Held();
  if (!s.current) s.current = std::make_shared<SaveData>();
  return *s.current;
}

void SaveData::SetInstance(std::shared_ptr<SaveData> data) {
  Slots& s = Held();
  // Retiring comes first: it releases the save retired earlier and keeps the current one alive.
  // After setting A, B, then C, B is retired and this class no longer holds A.
  s.retired = std::move(s.current);
  s.current = std::move(data);
}

std::shared_ptr<SaveData> SaveData::HeldInstance() { return Held().current; }

void SaveData::UpdataMainMapData(std::shared_ptr<MainMapData> mainMapData) {
  if (!mainMapData) return;
  const int i = IndexOf(mainMapDatas, mainMapData->xInMap, mainMapData->yInMap);
  if (i >= 0)
    mainMapDatas[static_cast<size_t>(i)] = std::move(mainMapData);
  else
    mainMapDatas.push_back(std::move(mainMapData));
}

bool SaveData::HasMainMapDataByXY(int x, int y) const { return IndexOf(mainMapDatas, x, y) >= 0; }

bool SaveData::HasMainMapData(const MainMapData& mainMapData) const {
  return HasMainMapDataByXY(mainMapData.xInMap, mainMapData.yInMap);
}

std::shared_ptr<MainMapData> SaveData::GetMainMapDataByXY(int x, int y) const {
  const int i = IndexOf(mainMapDatas, x, y);
  return i < 0 ? nullptr : mainMapDatas[static_cast<size_t>(i)];
}

int SaveData::GetIndexOfNowMainMapData() const {
  return IndexOf(mainMapDatas, nowPositionInMapIntX, nowPositionInMapIntY);
}

}  // namespace fc
