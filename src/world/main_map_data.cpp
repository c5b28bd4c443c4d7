/*
 * Edits and searches the lists of records placed on one map. The Add methods refuse nullptr, and
 * the searches rely on that by dereferencing elements unchecked. Removal matches either the
 * record's address or its position and name, through two shared templates; roles can also go by
 * index.
 */
#include "world/main_map_data.h"

#include <algorithm>

#include "platform/scene/game_object.h"

namespace fc {

namespace {

template <class R>
void RemoveSame(std::vector<std::shared_ptr<R>>& list, const R* record) {
  auto it = std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<R>& p) { return p.get() == record; });
  // Drops the list's share of the record; if no other shared_ptr holds it, the record is destroyed
  // and the caller's raw pointer dangles.
  if (it != list.end()) list.erase(it);
}

template <class R>
void RemoveAtAndNamed(std::vector<std::shared_ptr<R>>& list, Vec3 at, const std::string& name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<R>& p) {
    return p->position.x == at.x && p->position.y == at.y && p->position.z == at.z && p->name == name;
  });
  if (it != list.end()) list.erase(it);
}

}  // namespace

void MainMapData::AddWeather(std::shared_ptr<Weather> weather) {
  if (weather) weathers.push_back(std::move(weather));
}
void MainMapData::AddFloor(std::shared_ptr<Floor> floor) {
  if (floor) floors.push_back(std::move(floor));
}
void MainMapData::AddWall(std::shared_ptr<Wall> wall) {
  if (wall) walls.push_back(std::move(wall));
}
void MainMapData::AddRole(std::shared_ptr<Role> role) {
  if (role) roles.push_back(std::move(role));
}
void MainMapData::AddLandmark(std::shared_ptr<Landmark> landmark) {
  if (landmark) landmarks.push_back(std::move(landmark));
}
void MainMapData::AddItem(std::shared_ptr<Item> item) {
  if (item) items.push_back(std::move(item));
}

void MainMapData::RemoveWeather(const Weather* weather) { RemoveSame(weathers, weather); }
void MainMapData::RemoveFloor(const Floor* floor) { RemoveSame(floors, floor); }
void MainMapData::RemoveWall(const Wall* wall) { RemoveSame(walls, wall); }
void MainMapData::RemoveRole(const Role* role) { RemoveSame(roles, role); }
void MainMapData::RemoveLandmark(const Landmark* landmark) { RemoveSame(landmarks, landmark); }
void MainMapData::RemoveItem(const Item* item) { RemoveSame(items, item); }

void MainMapData::RemoveRoleByIndex(int index) {
  // With three roles, index 2 erases the last and 3 does nothing. Later roles move down one place,
  // so indices taken earlier may be stale.
  if (index < 0 || static_cast<size_t>(index) >= roles.size()) return;
  roles.erase(roles.begin() + index);
}

std::shared_ptr<Role> MainMapData::GetRoleByName(const std::string& name) const {
  const int i = GetRoleIndexByName(name);
  // The -1 must be caught before the cast, which would make it a huge index.
  return i < 0 ? nullptr : roles[static_cast<size_t>(i)];
}

int MainMapData::GetRoleIndexByName(const std::string& name) const {
  for (size_t i = 0; i < roles.size(); ++i)
    if (roles[i]->name == name) return static_cast<int>(i);
  return -1;
}

// Goes on past the first match, unlike GetRoleIndexByName, and changes only the record; the scene
// object is not moved here.
void MainMapData::UpDataRoleByName(Vec3 vector3, const std::string& name) {
  for (auto& r : roles)
    if (r->name == name) r->position = vector3;
}

void MainMapData::RemoveRoleByVector3AndName(Vec3 vector3, const std::string& name) {
  RemoveAtAndNamed(roles, vector3, name);
}

void MainMapData::RemoveItemByVector3AndName(Vec3 vector3, const std::string& name) {
  RemoveAtAndNamed(items, vector3, name);
}

GameObject* MainMapData::GetPlayer() const {
  // Tests the scene object's name, not the record's, so GetRoleByName("Player") may give another
  // answer. Roles without a live object are skipped before the name is read.
  for (const auto& r : roles)
    if (GameObject* obj = r->go.Get(); obj && obj->name == "Player") return obj;
  return nullptr;
}

}  // namespace fc
