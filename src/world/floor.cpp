/*
 * Turns a floor definition into a filled record with its object in the scene. A constructor sets
 * the folder and hands over to the matching InitFloor, which looks the definition up by file name
 * or id and passes the result to Apply. The lookups read `path`, so it must be set before any of
 * them runs.
 */
#include "world/floor.h"

#include "world/create_asset_menu_floor.h"
#include "world/record_support.h"

namespace fc {

Floor::Floor() : path(kFolder) {}
Floor::Floor(const std::string& fileName, Vec3 pos, Transform* mapHolder) : Floor() {
  InitFloor(fileName, pos, mapHolder);
}
Floor::Floor(const std::string& fileName, Vec3 pos) : Floor() { InitFloor(fileName, pos); }
Floor::Floor(const std::string& fileName) : Floor() { InitFloor(fileName); }
Floor::Floor(int id, Vec3 pos, Transform* mapHolder) : Floor() { InitFloor(id, pos, mapHolder); }
Floor::Floor(int id, Vec3 pos) : Floor() { InitFloor(id, pos); }
Floor::Floor(int id) : Floor() { InitFloor(id); }

Floor* Floor::Apply(std::shared_ptr<const CreateAssetMenuFloor> def, Vec3 pos, Transform* mapHolder, bool setHolder) {
  // Checked before the first write, so a failed lookup leaves the earlier data whole.
  if (!def) return nullptr;
  position = pos;
  FloorData = def;
  go = record_detail::Spawn(def->go.get(), position, mapHolder, def->name);
  // The flag separates "no holder given" from a null one: without it, InitFloor(id, pos) would
  // wipe the holder stored earlier, as it passes nullptr here.
  if (setHolder) holder = record_detail::RefOf(mapHolder);
  name = def->name;
  // Taken from the definition, so a lookup by file name fills in the id too.
  ID = def->floorID;
  return this;
}

Floor* Floor::InitFloor(const std::string& fileName, Vec3 pos, Transform* mapHolder) {
  return Apply(FindFloorByFileName(fileName), pos, mapHolder, true);
}
Floor* Floor::InitFloor(const std::string& fileName, Vec3 pos) {
  return Apply(FindFloorByFileName(fileName), pos, nullptr, false);
}
Floor* Floor::InitFloor(const std::string& fileName) {
  return Apply(FindFloorByFileName(fileName), position, nullptr, false);
}
Floor* Floor::InitFloor(int id, Vec3 pos, Transform* mapHolder) {
  return Apply(FindFloorById(id), pos, mapHolder, true);
}
Floor* Floor::InitFloor(int id, Vec3 pos) { return Apply(FindFloorById(id), pos, nullptr, false); }
Floor* Floor::InitFloor(int id) { return Apply(FindFloorById(id), position, nullptr, false); }

void Floor::Destroy() {
  // Must come before `go` is reset below, since the reference is what finds the object. `path` is
  // kept, so the record can be initialised again.
  record_detail::DestroyObject(go);
  position = Vec3();
  FloorData = nullptr;
  go = ObjectRef();
  holder = ObjectRef();
  name.clear();
  ID = 0;
}

std::shared_ptr<const CreateAssetMenuFloor> Floor::FindFloorByFileName(const std::string& fileName) const {
  return record_detail::FindByFileName<CreateAssetMenuFloor>(path, fileName);
}

std::shared_ptr<const CreateAssetMenuFloor> Floor::FindFloorById(int id) const {
  return record_detail::FindById<CreateAssetMenuFloor>(path, id,
                                                       [](const CreateAssetMenuFloor& d) { return d.floorID; });
}

}  // namespace fc
