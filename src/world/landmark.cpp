/*
 * Turns a landmark definition, looked up by file name or id under path, into a placed record with
 * its own scene object. Constructors with arguments set path and call an InitLandmark overload,
 * which finds the definition and hands it to Apply to fill the fields. Destroy clears them but
 * keeps path, so the record can be initialised again.
 */
#include "world/landmark.h"

#include "world/create_asset_menu_landmark.h"
#include "world/record_support.h"

namespace fc {

Landmark::Landmark() : path(kFolder) {}
// Delegating first sets path, which the lookup reads. The result is dropped here, so a failed
// lookup shows only in the unfilled fields.
Landmark::Landmark(const std::string& fileName, Vec3 pos, Transform* mapHolder) : Landmark() {
  InitLandmark(fileName, pos, mapHolder);
}
Landmark::Landmark(const std::string& fileName, Vec3 pos) : Landmark() { InitLandmark(fileName, pos); }
Landmark::Landmark(const std::string& fileName) : Landmark() { InitLandmark(fileName); }
Landmark::Landmark(int id, Vec3 pos, Transform* mapHolder) : Landmark() { InitLandmark(id, pos, mapHolder); }
Landmark::Landmark(int id, Vec3 pos) : Landmark() { InitLandmark(id, pos); }
Landmark::Landmark(int id) : Landmark() { InitLandmark(id); }

Landmark* Landmark::Apply(std::shared_ptr<const CreateAssetMenuLandmark> def, Vec3 pos, Transform* mapHolder,
                          bool setHolder) {
  // Leaves before any field changes, so a failed lookup keeps the record as it was.
  if (!def) return nullptr;
  position = pos;
  LandmarkData = def;
  go = record_detail::Spawn(def->go.get(), position, mapHolder, def->name);
  // Overloads without a mapHolder spawn with nullptr but keep the earlier holder.
  if (setHolder) holder = record_detail::RefOf(mapHolder);
  name = def->name;
  ID = def->landmarkID;
  return this;
}

Landmark* Landmark::InitLandmark(const std::string& fileName, Vec3 pos, Transform* mapHolder) {
  return Apply(FindLandmarkByFileName(fileName), pos, mapHolder, true);
}
Landmark* Landmark::InitLandmark(const std::string& fileName, Vec3 pos) {
  return Apply(FindLandmarkByFileName(fileName), pos, nullptr, false);
}
Landmark* Landmark::InitLandmark(const std::string& fileName) {
  // Reuses the current position, which is Vec3() after Destroy.
  return Apply(FindLandmarkByFileName(fileName), position, nullptr, false);
}
Landmark* Landmark::InitLandmark(int id, Vec3 pos, Transform* mapHolder) {
  return Apply(FindLandmarkById(id), pos, mapHolder, true);
}
Landmark* Landmark::InitLandmark(int id, Vec3 pos) { return Apply(FindLandmarkById(id), pos, nullptr, false); }
Landmark* Landmark::InitLandmark(int id) { return Apply(FindLandmarkById(id), position, nullptr, false); }

void Landmark::Destroy() {
  // Must come before go is reset, since go is the reference to the object.
  record_detail::DestroyObject(go);
  position = Vec3();
  LandmarkData = nullptr;
  go = ObjectRef();
  holder = ObjectRef();
  name.clear();
  ID = 0;
}

std::shared_ptr<const CreateAssetMenuLandmark> Landmark::FindLandmarkByFileName(const std::string& fileName) const {
  return record_detail::FindByFileName<CreateAssetMenuLandmark>(path, fileName);
}

std::shared_ptr<const CreateAssetMenuLandmark> Landmark::FindLandmarkById(int id) const {
  return record_detail::FindById<CreateAssetMenuLandmark>(
      path, id, [](const CreateAssetMenuLandmark& d) { return d.landmarkID; });
}

}  // namespace fc
