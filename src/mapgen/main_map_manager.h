#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace fc {

class ComponentRegistry;
class GameManager;
struct GameObjectTemplate;
class MainMapData;
class Tilemap;
class Transform;

// The chain of build steps: callbacks without arguments, called once each, in the order
// they were appended.
class InitMapDelegate {
 public:
  void Append(std::function<void()> step) { steps_.push_back(std::move(step)); }
  void Clear() { steps_.clear(); }
  size_t Count() const { return steps_.size(); }
  // A step may not change the chain while it runs.
  void Invoke() const {
    for (const auto& step : steps_) step();
  }

 private:
  std::vector<std::function<void()>> steps_;
};

// The map builder of the game scene. It builds the map at the world save's world position
// once, inside Awake: it restores the world save's record of that world cell, or generates a
// new map and stores its record. The scene must already hold "MainMapWall" (a Tilemap) and
// "GameManager" (a GameManager) when this component is added; without them nothing is built.
// Afterwards it only waits for the message "MoveToNextMap" (an int arrow flag).
class MainMapManager : public Component {
 public:
  MainMapManager();

  std::shared_ptr<MainMapData> mainMapData;
  InitMapDelegate initMapDelegate;
  std::vector<std::string> weathers;
  Tilemap* tilemap = nullptr;
  GameManager* gameManager = nullptr;
  int minCountEnemy = 0;
  int maxCountEnemy = 0;
  int minCountFood = 0;
  int maxCountFood = 0;
  int minCountMedicines = 0;
  int maxCountMedicines = 0;
  // The pool of free cells; lives only while a new map is generated.
  std::vector<Vec2> positionList;
  // Building wall cells in tiling order; doors and windows are never in it.
  std::vector<Vec2> idoorList;
  std::vector<Vec2> doorList;
  std::vector<Vec2> windowList;
  // The scene object "Map": parent of every placed scene object.
  Transform* mapHolder = nullptr;

  void Awake() override;

  // Restores or generates the map of the world position. Called once, from Awake.
  void InitMap();

  // ---- build steps; only the chain calls them ----
  void InitMapWeather();
  void InitMapBackgroundGird();
  void InitMapWall();
  void InitMapPlayer();
  void InitMapExit();
  void InitMapArrows();
  void InitMapFoods();
  void InitMapMedicines();
  void InitMapEnemys();
  void InitMapByMainMapData();

  // ---- helpers of the steps ----
  // Takes a random cell out of the pool. The pool must not be empty (callers test it);
  // on an empty pool it draws nothing and gives (0, 0).
  Vec2 RandomPosition();
  // One element of a non-empty list of object templates, drawn uniformly; nullptr (and no
  // draw) for an empty one.
  std::shared_ptr<const GameObjectTemplate> RandomTemplate(
      const std::vector<std::shared_ptr<const GameObjectTemplate>>& templates);
  void InstantiateWallUnits(int buildingSquareCount, int minBuildingCount, std::vector<Vec2>& list,
                            const std::string& tileName);
  void InstantiateDoorOrWindowUnits(int count, std::vector<Vec2>& list, std::vector<Vec2>& doorOrWindowList,
                                    const std::string& tileName);
  // Whether exactly one orthogonal neighbour of `cell` is a building cell (of idoorList).
  bool isOnlyOneNeighborIdoorList(Vec2 cell) const;
  // Place up to `count` items / enemies of a random definition with `tag` on random free
  // cells; they stop early when the pool runs empty, and place nothing for a tag that no
  // definition carries.
  void InstantiateItemTemplates(int count, const std::string& tag);
  void InstantiateEnemyTemplates(int count, const std::string& tag);

  // Travel over the edge arrow of `arrowFlag` (0 up, 1 down, 2 left, 3 right): moves the world
  // position, charges the journey and reloads the scene at the end of the frame. Any other flag
  // only charges and reloads. Only the first journey of a builder counts: the reload that it
  // asks for replaces the builder, and later calls before that do nothing.
  void MoveToNextMap(int arrowFlag);

 private:
  // Removes the first pool entry equal to `cell`, if any.
  void TakeFromPool(Vec2 cell);
  void PlaceTile(const std::string& tileName, Vec2 cell);
  // Gives each part of the buildings that no drawn door touches a door of its own, without
  // a draw.
  void DoorEveryBuildingPart();
  int RandomCornerX();
  int RandomCornerY();

  bool travelling_ = false;
};

// Adds "MainMapManager" to the component types that scenes and templates can name.
void RegisterMapgenComponents(ComponentRegistry& registry);

}  // namespace fc
