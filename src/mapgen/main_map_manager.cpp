#include "mapgen/main_map_manager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/tilemap/tilemap.h"
#include "platform/resources/resources.h"
#include "world/create_asset_menu_item.h"
#include "world/create_asset_menu_role.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "grid/my_util_grid.h"
#include "world/record_support.h"
#include "world/records.h"
#include "world/save_data.h"

namespace fc {

namespace {

int Draw(int lo, int hi) { return Engine::Current().random.Range(lo, hi); }

bool Contains(const std::vector<Vec2>& list, Vec2 cell) {
  return std::find(list.begin(), list.end(), cell) != list.end();
}

// Whether some definition of the folder carries `tag`, so that a spawn can be given up before
// it takes a cell.
template <class Definition>
bool AnyDefinitionTagged(const char* folder, const std::string& tag) {
  for (const auto& def : Resources::LoadAll<Definition>(folder))
    if (def->tag == tag) return true;
  return false;
}

// The four orthogonal neighbours in the order the builder looks at them: up, left, right, down
// (the arrow flags 2, 4, 6, 8).
constexpr float kNeighbour[4][2] = {{0, 1}, {-1, 0}, {1, 0}, {0, -1}};
Vec2 Neighbour(Vec2 c, int k) { return {c.x + kNeighbour[k][0], c.y + kNeighbour[k][1]}; }

// Which cells the building, door and window lists hold, as flat tables over a box of
// whole-numbered cells: a map's buildings test thousands of cells against lists of dozens.
// A cell outside the box (or not whole) is looked up in the list itself, so the answers are
// those of a walk of the lists, whatever they hold.
class CellTable {
 public:
  static constexpr uint8_t kBuilding = 1, kDoor = 2, kWindow = 4;

  // The box from (x0, y0) to (x1, y1) inclusive; an empty or a very large one covers nothing.
  CellTable(int x0, int y0, int x1, int y1) {
    if (x1 < x0 || y1 < y0 || x0 < -kFar || y0 < -kFar || x1 > kFar || y1 > kFar) return;
    const int64_t w = int64_t{x1} - x0 + 1, h = int64_t{y1} - y0 + 1;
    if (w * h > kMaxCells) return;
    x0_ = x0, y0_ = y0, w_ = static_cast<int>(w), h_ = static_cast<int>(h);
    marks_.assign(static_cast<size_t>(w * h), 0);
    first_.assign(static_cast<size_t>(w * h), -1);
  }
  // The box around `cells` grown by `margin` on every side (nothing for no cells, or any that
  // is not a whole number).
  static CellTable Around(const std::vector<Vec2>& cells, int margin) {
    if (cells.empty()) return CellTable(0, 0, -1, -1);
    float lx = cells[0].x, ly = cells[0].y, hx = lx, hy = ly;
    for (Vec2 c : cells) {
      if (!Whole(c)) return CellTable(0, 0, -1, -1);
      lx = std::min(lx, c.x), ly = std::min(ly, c.y), hx = std::max(hx, c.x), hy = std::max(hy, c.y);
    }
    return CellTable(static_cast<int>(lx) - margin, static_cast<int>(ly) - margin, static_cast<int>(hx) + margin,
                     static_cast<int>(hy) + margin);
  }

  // Marks the cells of `list` that lie in the box; building cells keep the index of their
  // first entry.
  void Mark(const std::vector<Vec2>& list, uint8_t mark) {
    for (size_t i = 0; i < list.size(); ++i) Add(list[i], mark, static_cast<int>(i));
  }
  void Add(Vec2 c, uint8_t mark, int index = -1) {
    if (const int s = Slot(c); s >= 0) {
      marks_[s] |= mark;
      if (mark == kBuilding && first_[s] < 0) first_[s] = index;
    }
  }
  bool Has(Vec2 c, uint8_t mark, const std::vector<Vec2>& list) const {
    const int s = Slot(c);
    return s >= 0 ? (marks_[s] & mark) != 0 : Contains(list, c);
  }
  // The index of the first building entry equal to `c`, or -1.
  int IndexOf(Vec2 c, const std::vector<Vec2>& building) const {
    if (const int s = Slot(c); s >= 0) return first_[s];
    for (size_t i = 0; i < building.size(); ++i)
      if (building[i] == c) return static_cast<int>(i);
    return -1;
  }
  // Whether exactly one orthogonal neighbour of `c` is a building cell.
  bool OneBuildingNeighbour(Vec2 c, const std::vector<Vec2>& building) const {
    int count = 0;
    for (int k = 0; k < 4; ++k) count += Has(Neighbour(c, k), kBuilding, building);
    return count == 1;
  }

 private:
  static constexpr int kFar = 1 << 20;  // whole numbers and their neighbours stay exact in float
  static constexpr int64_t kMaxCells = 1 << 20;
  static bool Whole(Vec2 c) {
    auto whole = [](float v) { return v >= -kFar && v <= kFar && static_cast<float>(static_cast<int>(v)) == v; };
    return whole(c.x) && whole(c.y);
  }
  // -0 and 0 share a slot, as they compare equal; what is no number has none.
  int Slot(Vec2 c) const {
    const float fx = c.x - static_cast<float>(x0_), fy = c.y - static_cast<float>(y0_);
    if (!(fx >= 0 && fy >= 0 && fx < static_cast<float>(w_) && fy < static_cast<float>(h_))) return -1;
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    // The difference may round; the cell it names must be `c` itself.
    if (static_cast<float>(x0_ + x) != c.x || static_cast<float>(y0_ + y) != c.y) return -1;
    return y * w_ + x;
  }
  int x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
  std::vector<uint8_t> marks_;
  std::vector<int> first_;
};

// Door and window tries give up only when no cell at all could pass the test any more; the
// scan runs after this many rejections in a row, so the draws of a map that can be finished
// are exactly those of the plain retry loop.
constexpr int kRejectionsBeforeScan = 256;

}  // namespace

MainMapManager::MainMapManager() {
  OnMessage("MoveToNextMap", [this](int f) { MoveToNextMap(f); });
}

void MainMapManager::Awake() {
  SaveData& save = SaveData::Instance();

  mainMapData = std::make_shared<MainMapData>();
  mainMapData->xInMap = save.nowPositionInMapIntX;
  mainMapData->yInMap = save.nowPositionInMapIntY;

  weathers = {"Sunny", "Cloudy", "Rain"};

  Scene* scene = gameObject()->scene();
  mapHolder = &scene->CreateGameObject("Map")->transform;

  GameObject* wall = scene->Find("MainMapWall");
  tilemap = wall ? wall->GetComponent<Tilemap>() : nullptr;
  GameObject* gm = scene->Find("GameManager");
  gameManager = gm ? gm->GetComponent<GameManager>() : nullptr;

  const int d = save.nowLevelDifficulty;
  minCountEnemy = d / 4;
  maxCountEnemy = d / 4 + 1;
  minCountFood = d >= 5 ? 2 : 1;
  maxCountFood = d > 10 ? 3 : 2;
  minCountMedicines = d < 10 ? 1 : 0;
  maxCountMedicines = d < 5 ? 2 : 1;

  if (!tilemap || !gameManager) return;  // not the game scene: nothing to build on
  InitMap();
}

void MainMapManager::InitMap() {
  SaveData& save = SaveData::Instance();
  const record_detail::LookupMemo memo;  // every floor, wall and role names one of a few definitions
  if (save.HasMainMapDataByXY(save.nowPositionInMapIntX, save.nowPositionInMapIntY)) {
    mainMapData = save.GetMainMapDataByXY(save.nowPositionInMapIntX, save.nowPositionInMapIntY);
    initMapDelegate.Clear();
    initMapDelegate.Append([this] { InitMapByMainMapData(); });
    initMapDelegate.Invoke();
    return;
  }
  initMapDelegate.Clear();
  initMapDelegate.Append([this] { InitMapWeather(); });
  initMapDelegate.Append([this] { InitMapBackgroundGird(); });
  initMapDelegate.Append([this] { InitMapWall(); });
  initMapDelegate.Append([this] { InitMapPlayer(); });
  initMapDelegate.Append([this] { InitMapExit(); });
  initMapDelegate.Append([this] { InitMapArrows(); });
  initMapDelegate.Append([this] { InitMapFoods(); });
  initMapDelegate.Append([this] { InitMapMedicines(); });
  initMapDelegate.Append([this] { InitMapEnemys(); });
  initMapDelegate.Invoke();
  save.UpdataMainMapData(mainMapData);
}

// ---- weather and floor ----

void MainMapManager::InitMapWeather() {
  const MyData& data = MyData::Instance();
  const int n = static_cast<int>(weathers.size());
  for (int i = 0; i < n; ++i) {
    Vec3 pos(static_cast<float>(i + data.mainMapCols / 2 - n + 1),
             static_cast<float>(data.mainMapYOffset + data.mainMapRows / 2), 0);
    mainMapData->AddWeather(std::make_shared<Weather>(weathers[i], pos, mapHolder));
  }
}

void MainMapManager::InitMapBackgroundGird() {
  const MyData& data = MyData::Instance();
  positionList.clear();
  for (int i = 0; i < data.mainMapCols; ++i) {
    for (int j = 0; j < data.mainMapRows; ++j) {
      Vec2 c(static_cast<float>(i - data.mainMapCols / 2),
             static_cast<float>(j + data.mainMapYOffset - data.mainMapRows / 2));
      mainMapData->AddFloor(std::make_shared<Floor>("Floor", Vec3(c.x, c.y, 0), mapHolder));
      positionList.push_back(c);
    }
  }
}

// ---- the pool ----

Vec2 MainMapManager::RandomPosition() {
  if (positionList.empty()) return {};
  const int k = Draw(0, static_cast<int>(positionList.size()));
  Vec2 cell = positionList[k];
  positionList.erase(positionList.begin() + k);
  return cell;
}

void MainMapManager::TakeFromPool(Vec2 cell) {
  auto it = std::find(positionList.begin(), positionList.end(), cell);
  if (it != positionList.end()) positionList.erase(it);
}

std::shared_ptr<const GameObjectTemplate> MainMapManager::RandomTemplate(
    const std::vector<std::shared_ptr<const GameObjectTemplate>>& templates) {
  if (templates.empty()) return nullptr;
  return templates[Draw(0, static_cast<int>(templates.size()))];
}

// ---- buildings ----

int MainMapManager::RandomCornerX() {
  const MyData& data = MyData::Instance();
  return Draw(-(data.mainMapCols - 1) / 2 + 1, (data.mainMapCols - 1) / 2);
}

int MainMapManager::RandomCornerY() {
  const MyData& data = MyData::Instance();
  return Draw(3 - data.mainMapYOffset - data.mainMapRows / 2, data.mainMapYOffset + data.mainMapRows / 2 - 1);
}

void MainMapManager::PlaceTile(const std::string& tileName, Vec2 cell) {
  Vec3Int pos(static_cast<int32_t>(cell.x), static_cast<int32_t>(cell.y), 0);
  mainMapData->AddWall(std::make_shared<Wall>(tileName, pos, tilemap));
}

void MainMapManager::InitMapWall() {
  const MyData& data = MyData::Instance();
  const int buildingSquareCount = Draw(1, data.maxBuildingSquareCount + 1);
  // The product is formed in whole numbers, the ratio applied in single precision.
  const float share = data.minBuildingRatio * static_cast<float>((data.mainMapCols - 2) * (data.mainMapRows - 2));
  const int minBuildingCount = static_cast<int>(share);
  InstantiateWallUnits(buildingSquareCount, minBuildingCount, idoorList, "WallTiles");

  int n = static_cast<int>(idoorList.size());
  int k = static_cast<int>(data.maxCountDoorRatio * static_cast<float>(n));
  const int doorCount = Draw(1, k + 1);
  InstantiateDoorOrWindowUnits(doorCount, idoorList, doorList, "DoorTiles");

  n = static_cast<int>(idoorList.size());
  k = static_cast<int>(data.maxCountWindowRatio * static_cast<float>(n));
  const int windowCount = Draw(1, k + 1);
  InstantiateDoorOrWindowUnits(windowCount, idoorList, windowList, "WindowTiles");
  DoorEveryBuildingPart();
}

// A later rectangle starts on a cell of the earlier ones, but its anchor can move off that
// cell while it grows, so a building may fall into parts that do not touch; the drawn doors
// can all land on one part and leave another sealed. Such a part gets one door on the first
// cell that passes the door test (building cells in tiling order, then up, left, right,
// down). Nothing is drawn for it, so every draw of the map stays as it was.
void MainMapManager::DoorEveryBuildingPart() {
  const size_t n = idoorList.size();
  CellTable cells = CellTable::Around(idoorList, 2);
  cells.Mark(idoorList, CellTable::kBuilding);
  cells.Mark(doorList, CellTable::kDoor);
  cells.Mark(windowList, CellTable::kWindow);
  std::vector<int> part(n, -1);
  std::vector<size_t> members;
  int parts = 0;
  for (size_t first = 0; first < n; ++first) {
    if (part[first] >= 0) continue;
    // Flood the part that holds this cell.
    members.assign(1, first);
    part[first] = parts;
    for (size_t q = 0; q < members.size(); ++q)
      for (int k = 0; k < 4; ++k)
        if (const int j = cells.IndexOf(Neighbour(idoorList[members[q]], k), idoorList); j >= 0 && part[j] < 0) {
          part[j] = parts;
          members.push_back(static_cast<size_t>(j));
        }
    ++parts;
    std::sort(members.begin(), members.end());  // tiling order
    bool hasDoor = false;
    for (size_t i = 0; i < members.size() && !hasDoor; ++i)
      for (int k = 0; k < 4 && !hasDoor; ++k) hasDoor = cells.Has(Neighbour(idoorList[members[i]], k), CellTable::kDoor, doorList);
    if (hasDoor) continue;
    bool placed = false;
    for (size_t i : members) {
      for (int k = 0; k < 4; ++k) {
        const Vec2 candidate = MyUtil::GetNeighborVector2(idoorList[i], 2 * (k + 1));  // a -0 kept as it is
        if (cells.Has(candidate, CellTable::kDoor, doorList) || cells.Has(candidate, CellTable::kWindow, windowList) ||
            !cells.OneBuildingNeighbour(candidate, idoorList))
          continue;
        PlaceTile("DoorTiles", candidate);
        doorList.push_back(candidate);
        cells.Add(candidate, CellTable::kDoor);
        placed = true;
        break;
      }
      if (placed) break;
    }
  }
}

void MainMapManager::InstantiateWallUnits(int buildingSquareCount, int minBuildingCount, std::vector<Vec2>& list,
                                          const std::string& tileName) {
  const MyData& data = MyData::Instance();
  int ax = RandomCornerX();
  int ay = RandomCornerY();
  if (buildingSquareCount < 1) return;
  int perSquareMin = minBuildingCount / buildingSquareCount;

  // The largest measure a try can reach; a share above it could never be met, so it is held
  // to what the corner ranges allow instead of retrying for ever.
  const int xValues = std::max(0, (data.mainMapCols - 1) / 2 - (-(data.mainMapCols - 1) / 2 + 1));
  const int yValues =
      std::max(0, (data.mainMapYOffset + data.mainMapRows / 2 - 1) - (3 - data.mainMapYOffset - data.mainMapRows / 2));
  const int largestMeasure = std::max(0, xValues - 1) * std::max(0, yValues - 1);
  perSquareMin = std::min(perSquareMin, largestMeasure);

  // Every corner is drawn from these ranges, and every anchor is a cell of the list.
  CellTable taken(-(data.mainMapCols - 1) / 2 + 1, 3 - data.mainMapYOffset - data.mainMapRows / 2,
                  (data.mainMapCols - 1) / 2 - 1, data.mainMapYOffset + data.mainMapRows / 2 - 2);
  taken.Mark(list, CellTable::kBuilding);
  for (int i = 0; i < buildingSquareCount; ++i) {
    if (i >= 1 && !list.empty()) {
      Vec2 anchor = list[Draw(0, static_cast<int>(list.size()))];
      ax = static_cast<int>(anchor.x);
      ay = static_cast<int>(anchor.y);
    }
    int ex = ax;
    int ey = ay;
    if (perSquareMin >= 1) {
      while ((ex - ax) * (ey - ay) < perSquareMin) {
        const int x = RandomCornerX();
        const int y = RandomCornerY();
        ex = std::max(ax, x);
        ax = std::min(ax, x);
        ey = std::max(ay, y);
        ay = std::min(ay, y);
      }
    }
    for (int x = ax; x <= ex; ++x) {
      for (int y = ay; y <= ey; ++y) {
        Vec2 cell(static_cast<float>(x), static_cast<float>(y));
        if (taken.Has(cell, CellTable::kBuilding, list)) continue;
        list.push_back(cell);
        taken.Add(cell, CellTable::kBuilding);
        PlaceTile(tileName, cell);
      }
    }
  }
}

bool MainMapManager::isOnlyOneNeighborIdoorList(Vec2 cell) const {
  int count = 0;
  for (int flag : {2, 4, 6, 8})
    if (Contains(idoorList, MyUtil::GetNeighborVector2(cell, flag))) ++count;
  return count == 1;
}

void MainMapManager::InstantiateDoorOrWindowUnits(int count, std::vector<Vec2>& list,
                                                  std::vector<Vec2>& doorOrWindowList, const std::string& tileName) {
  if (count < 1) return;
  if (list.empty()) return;  // no building: no cell can stand against one
  // A candidate stands next to a cell of `list`; its own neighbours are one further out.
  CellTable cells = CellTable::Around(list, 2);
  cells.Mark(idoorList, CellTable::kBuilding);
  cells.Mark(doorList, CellTable::kDoor);
  cells.Mark(windowList, CellTable::kWindow);
  // What the list that grows is to the tests above.
  const uint8_t placedMark = static_cast<uint8_t>((&doorOrWindowList == &doorList ? CellTable::kDoor : 0) |
                                                  (&doorOrWindowList == &windowList ? CellTable::kWindow : 0) |
                                                  (&doorOrWindowList == &idoorList ? CellTable::kBuilding : 0));
  auto open = [&](Vec2 cell) {
    return !cells.Has(cell, CellTable::kDoor, doorList) && !cells.Has(cell, CellTable::kWindow, windowList) &&
           cells.OneBuildingNeighbour(cell, idoorList);
  };
  int placed = 0;
  int rejections = 0;
  for (;;) {
    const Vec2 b = list[Draw(0, static_cast<int>(list.size()))];
    const int c = Draw(1, 5);
    const Vec2 candidate = MyUtil::GetNeighborVector2(b, 2 * c);
    if (!open(candidate)) {
      if (++rejections < kRejectionsBeforeScan) continue;
      rejections = 0;
      bool anyLeft = false;
      for (size_t i = 0; i < list.size() && !anyLeft; ++i)
        for (int k = 0; k < 4 && !anyLeft; ++k) anyLeft = open(Neighbour(list[i], k));
      if (!anyLeft) return;  // settings asked for more than the buildings can take
      continue;
    }
    rejections = 0;
    PlaceTile(tileName, candidate);
    doorOrWindowList.push_back(candidate);
    if (placedMark) cells.Add(candidate, placedMark);
    if (++placed == count) return;
  }
}

// ---- spawning ----

void MainMapManager::InitMapPlayer() {
  const Vec3 p = SaveData::Instance().playerPosition;
  mainMapData->AddRole(std::make_shared<Role>("Player", Vec3(p.x, p.y, 0), mapHolder));
  TakeFromPool(Vec2(p.x, p.y));
}

void MainMapManager::InitMapExit() {
  const MyData& data = MyData::Instance();
  const SaveData& save = SaveData::Instance();
  if (save.nowPositionInMapIntX != data.mapSizeX - 1 || save.nowPositionInMapIntY != data.mapSizeY - 1) return;
  Vec2 cell(static_cast<float>(data.mainMapCols / 2), static_cast<float>(data.mainMapRows / 2));
  mainMapData->AddLandmark(std::make_shared<Landmark>("Exit", Vec3(cell.x, cell.y, 0), mapHolder));
  TakeFromPool(cell);
}

void MainMapManager::InitMapArrows() {
  const MyData& data = MyData::Instance();
  const SaveData& save = SaveData::Instance();
  const int X = save.nowPositionInMapIntX;
  const int Y = save.nowPositionInMapIntY;
  auto place = [&](const char* name, int x, int y) {
    Vec2 cell(static_cast<float>(x), static_cast<float>(y));
    mainMapData->AddLandmark(std::make_shared<Landmark>(name, Vec3(cell.x, cell.y, 0), mapHolder));
    TakeFromPool(cell);
  };
  if (X > 0) place("LeftArrow", -(data.mainMapCols / 2), 0);
  if (X < data.mapSizeX - 1) place("RightArrow", data.mainMapCols / 2, 0);
  if (Y > 0) place("DownArrow", 0, data.mainMapYOffset - data.mainMapRows / 2);
  if (Y < data.mapSizeY - 1) place("UpArrow", 0, data.mainMapYOffset + data.mainMapRows / 2 - 1);
}

void MainMapManager::InitMapFoods() { InstantiateItemTemplates(Draw(minCountFood, maxCountFood), "Food"); }

void MainMapManager::InitMapMedicines() {
  InstantiateItemTemplates(Draw(minCountMedicines, maxCountMedicines), "Cure");
}

void MainMapManager::InitMapEnemys() { InstantiateEnemyTemplates(Draw(minCountEnemy, maxCountEnemy), "Enemy"); }

void MainMapManager::InstantiateItemTemplates(int count, const std::string& tag) {
  if (count < 1 || !AnyDefinitionTagged<CreateAssetMenuItem>(Item::kFolder, tag)) return;
  Item finder;
  for (int i = 0; i < count; ++i) {
    if (positionList.empty()) return;  // the map is full: place what fits
    const Vec2 cell = RandomPosition();
    const std::string name = finder.GetRandomFileNameByTag(tag);
    mainMapData->AddItem(std::make_shared<Item>(name, Vec3(cell.x, cell.y, 0), mapHolder));
  }
}

void MainMapManager::InstantiateEnemyTemplates(int count, const std::string& tag) {
  if (count < 1 || !AnyDefinitionTagged<CreateAssetMenuRole>(Role::kFolder, tag)) return;
  Role finder;
  const int colliderLayer = LayerMask::NameToLayer("Collider");
  for (int i = 0; i < count; ++i) {
    if (positionList.empty()) return;  // the map is full: place what fits
    const Vec2 cell = RandomPosition();
    const std::string name = finder.GetRandomFileNameByTag(tag);
    auto role = std::make_shared<Role>(name, Vec3(cell.x, cell.y, 0), mapHolder);
    if (GameObject* go = role->go.Get()) {
      go->layer = colliderLayer;
      go->name = "Enemy" + std::to_string(i);
    }
    mainMapData->AddRole(role);
  }
}

// ---- restore ----

void MainMapManager::InitMapByMainMapData() {
  for (auto& w : mainMapData->weathers) w->InitWeather(w->name, w->position, mapHolder);
  for (auto& f : mainMapData->floors) f->InitFloor(f->name, f->position, mapHolder);
  for (auto& w : mainMapData->walls) w->InitWall(w->name, w->position, tilemap);

  const int colliderLayer = LayerMask::NameToLayer("Collider");
  bool hasPlayer = false;
  // By index: InitMapPlayer below appends to this list.
  const size_t roleCount = mainMapData->roles.size();
  for (size_t k = 0; k < roleCount; ++k) {
    Role& r = *mainMapData->roles[k];
    const bool initialised = r.InitRole(r.name, r.position, mapHolder, r.hp) != nullptr;
    if (r.tag == "Player") {
      hasPlayer = true;
    } else if (r.tag == "Enemy") {
      GameObject* go = initialised ? r.go.Get() : nullptr;
      if (!go) continue;  // its definition is gone: no object to name
      go->layer = colliderLayer;
      go->name = "Enemy" + std::to_string(k);
    }
  }
  if (!hasPlayer) InitMapPlayer();

  for (auto& l : mainMapData->landmarks) l->InitLandmark(l->name, l->position, mapHolder);
  for (auto& it : mainMapData->items) it->InitItem(it->name, it->position, mapHolder);
}

// ---- travel ----

void MainMapManager::MoveToNextMap(int arrowFlag) {
  // The reload replaces this builder at the end of the frame; a second journey asked for
  // before then would move the world position again without the player ever seeing the map
  // in between, so it is ignored.
  if (travelling_) return;
  travelling_ = true;
  const MyData& data = MyData::Instance();
  SaveData& save = SaveData::Instance();
  if (arrowFlag >= 0 && arrowFlag <= 3) {
    const float up = static_cast<float>(data.mainMapYOffset + data.mainMapRows / 2 - 1);
    const float down = static_cast<float>(data.mainMapYOffset - data.mainMapRows / 2);
    const float side = static_cast<float>(data.mainMapCols / 2);
    switch (arrowFlag) {
      case 0: save.playerPosition = Vec3(0, down, 0); break;
      case 1: save.playerPosition = Vec3(0, up, 0); break;
      case 2: save.playerPosition = Vec3(side, 0, 0); break;
      default: save.playerPosition = Vec3(-side, 0, 0); break;
    }

    const int index = save.GetIndexOfNowMainMapData();
    if (index >= 0) {
      MainMapData& left = *save.mainMapDatas[index];
      if (auto player = left.GetRoleByName("Player")) left.RemoveRoleByVector3AndName(player->position, "Player");
    }

    // Saturating: the loader holds these far inside int, but a step must never overflow.
    auto step = [](int& v, int by) { v = static_cast<int>(std::clamp<int64_t>(int64_t{v} + by, INT_MIN, INT_MAX)); };
    switch (arrowFlag) {
      case 0: step(save.nowPositionInMapIntY, 1); step(save.nowLevelDifficulty, 1); break;
      case 1: step(save.nowPositionInMapIntY, -1); step(save.nowLevelDifficulty, -1); break;
      case 2: step(save.nowPositionInMapIntX, -1); step(save.nowLevelDifficulty, -1); break;
      default: step(save.nowPositionInMapIntX, 1); step(save.nowLevelDifficulty, 1); break;
    }
  }
  if (gameManager) gameManager->SetAction(gameManager->Action() - data.nextMapSpend);
  SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

void RegisterMapgenComponents(ComponentRegistry& registry) { registry.Register<MainMapManager>("MainMapManager"); }

}  // namespace fc
