#pragma once
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/scene/object_ref.h"

namespace fc {

class CreateAssetMenuFloor;
class Transform;

// A floor cell of a map. Owned by its map record; links to its definition (owned by the resource
// store) and its scene object (held weakly: after a scene load `go` and `holder` resolve to
// nullptr until the next Init). Only `path`, `position`, `name` and `ID` are saved.
//
// Init looks the definition up in the folder `path` and returns this record, or nullptr and
// leaves the record unchanged when there is none (or `fileName` is not a plain name). The
// scene object is named after the definition's `name` in every form. A definition without an
// object template fills the record but places nothing. Initialising again does not remove the
// earlier scene object.
class Floor {
 public:
  std::string path;
  Vec3 position;
  std::shared_ptr<const CreateAssetMenuFloor> FloorData;
  ObjectRef go;
  ObjectRef holder;
  std::string name;
  int ID = 0;

  static constexpr const char* kFolder = "FloorsData";

  // Each constructor sets `path` and a zero `position`, then runs the matching Init and
  // ignores its result: a failed lookup leaves a blank record.
  Floor();
  Floor(const std::string& fileName, Vec3 pos, Transform* mapHolder);
  Floor(const std::string& fileName, Vec3 pos);
  explicit Floor(const std::string& fileName);
  Floor(int id, Vec3 pos, Transform* mapHolder);
  Floor(int id, Vec3 pos);
  explicit Floor(int id);

  // The forms with `mapHolder` store it in `holder`; the others leave `holder` as it was. The
  // forms without `pos` use the current `position`.
  Floor* InitFloor(const std::string& fileName, Vec3 pos, Transform* mapHolder);
  Floor* InitFloor(const std::string& fileName, Vec3 pos);
  Floor* InitFloor(const std::string& fileName);
  Floor* InitFloor(int id, Vec3 pos, Transform* mapHolder);
  Floor* InitFloor(int id, Vec3 pos);
  Floor* InitFloor(int id);

  // Removes the scene object (at the end of the frame) and blanks the record.
  void Destroy();

 private:
  std::shared_ptr<const CreateAssetMenuFloor> FindFloorByFileName(const std::string& fileName) const;
  std::shared_ptr<const CreateAssetMenuFloor> FindFloorById(int id) const;
  Floor* Apply(std::shared_ptr<const CreateAssetMenuFloor> def, Vec3 pos, Transform* mapHolder, bool setHolder);
};

}  // namespace fc
