#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "world/records.h"

namespace fc {

class GameObject;

// The record of one visited map: its world cell and everything placed on it, each list in
// the order of adding. The map record owns its records; lists are changed, never replaced.
// Positions are compared exactly and names case-sensitively. The lists never hold nullptr:
// adding nullptr adds nothing.
class MainMapData {
 public:
  int xInMap = 0;
  int yInMap = 0;
  std::vector<std::shared_ptr<Weather>> weathers;
  std::vector<std::shared_ptr<Floor>> floors;
  std::vector<std::shared_ptr<Wall>> walls;
  // The player (while on this map) and the enemies; enemies act, and are named, in this order.
  std::vector<std::shared_ptr<Role>> roles;
  std::vector<std::shared_ptr<Landmark>> landmarks;
  std::vector<std::shared_ptr<Item>> items;

  void AddWeather(std::shared_ptr<Weather> weather);
  void AddFloor(std::shared_ptr<Floor> floor);
  void AddWall(std::shared_ptr<Wall> wall);
  void AddRole(std::shared_ptr<Role> role);
  void AddLandmark(std::shared_ptr<Landmark> landmark);
  void AddItem(std::shared_ptr<Item> item);

  // Remove the first element that is this very record (not one of equal contents); nothing
  // when it is not in the list.
  void RemoveWeather(const Weather* weather);
  void RemoveFloor(const Floor* floor);
  void RemoveWall(const Wall* wall);
  void RemoveRole(const Role* role);
  void RemoveLandmark(const Landmark* landmark);
  void RemoveItem(const Item* item);
  void RemoveWeather(const std::shared_ptr<Weather>& weather) { RemoveWeather(weather.get()); }
  void RemoveFloor(const std::shared_ptr<Floor>& floor) { RemoveFloor(floor.get()); }
  void RemoveWall(const std::shared_ptr<Wall>& wall) { RemoveWall(wall.get()); }
  void RemoveRole(const std::shared_ptr<Role>& role) { RemoveRole(role.get()); }
  void RemoveLandmark(const std::shared_ptr<Landmark>& landmark) { RemoveLandmark(landmark.get()); }
  void RemoveItem(const std::shared_ptr<Item>& item) { RemoveItem(item.get()); }

  void ClearWeather() { weathers.clear(); }
  void ClearFloor() { floors.clear(); }
  void ClearWall() { walls.clear(); }
  void ClearRole() { roles.clear(); }
  void ClearLandmark() { landmarks.clear(); }
  void ClearItem() { items.clear(); }

  // Removes the role at `index` (0-based); an index outside the list removes nothing.
  void RemoveRoleByIndex(int index);
  // The first role named `name`, or nullptr.
  std::shared_ptr<Role> GetRoleByName(const std::string& name) const;
  // The index of that role, or -1.
  int GetRoleIndexByName(const std::string& name) const;
  // Moves every role named `name` to `vector3`.
  void UpDataRoleByName(Vec3 vector3, const std::string& name);
  // Remove the first role / item standing exactly on `vector3` and named `name`; the game
  // never holds two such records, so only the first goes.
  void RemoveRoleByVector3AndName(Vec3 vector3, const std::string& name);
  void RemoveItemByVector3AndName(Vec3 vector3, const std::string& name);
  // The scene object of the first role whose live scene object is named "Player", or
  // nullptr (also while the roles' objects are gone after a scene load).
  GameObject* GetPlayer() const;
};

}  // namespace fc
