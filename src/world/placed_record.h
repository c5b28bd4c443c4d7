#pragma once
// What the six placed-object records share. Each record class keeps its own fields and names
// (its definition field, InitFloor or InitRole, FindFloorById ...); the steps behind them live
// here once.
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/scene/object_ref.h"
#include "world/record_support.h"

namespace fc {

class Transform;

// The saved part of every record (`path`, `position`, `name`, `ID`) and the lookups in the
// folder `path`. `IdField` is the definition's id member (`&CreateAssetMenuFloor::floorID`).
template <class Def, auto IdField, class Pos>
class PlacedRecord {
 public:
  std::string path;
  Pos position;
  std::string name;
  int ID = 0;

 protected:
  explicit PlacedRecord(const char* folder) : path(folder) {}

  std::shared_ptr<const Def> FindByFileName(const std::string& fileName) const {
    return record_detail::FindByFileName<Def>(path, fileName);
  }
  std::shared_ptr<const Def> FindById(int id) const {
    return record_detail::FindById<Def>(path, id, [](const Def& d) { return d.*IdField; });
  }
  // The name of a definition of the folder drawn uniformly among those tagged `tag`; empty,
  // drawing nothing, when no definition carries it. Public on the records that offer it.
  std::string GetRandomFileNameByTag(const std::string& tag) const {
    return record_detail::RandomNameByTag<Def>(path, tag);
  }

  void CopyNameAndId(const Def& def) {
    name = def.name;
    ID = def.*IdField;
  }
  void BlankSaved() {
    position = Pos();
    name.clear();
    ID = 0;
  }
};

// How a record made by file name names its scene object.
enum class ObjectName { kDefinitionName, kFileName };

// A record whose definition puts an object template into the scene: floor, item, landmark,
// role and weather. Owned by its map record; links to its definition (owned by the resource
// store) and its scene object (owned by the scene, held weakly: after a scene load `go` and
// `holder` resolve to nullptr until the next Init). Only `path`, `position`, `name` and `ID`
// are saved (and what a record class adds). `Self` (see FC_SCENE_RECORD) gives the definition
// field through Definition() and, where it copies more from the definition, a hook
// Adopt(def, HP) run last.
//
// Init looks the definition up in the folder `path` and is false, leaving the record unchanged,
// when there is none (or `fileName` is not a plain name). The scene object is named after the
// definition's `name`, or by file name after `fileName` where `ByFile` says so. The forms with
// `mapHolder` store it in `holder`; the others leave `holder` as it was. The forms without
// `pos` use the current `position`. A definition without an object template fills the record
// but places nothing. Initialising again does not remove the earlier scene object.
template <class Self, class Def, auto IdField, ObjectName ByFile = ObjectName::kDefinitionName>
class SceneRecord : public PlacedRecord<Def, IdField, Vec3> {
 public:
  ObjectRef go;
  ObjectRef holder;

  // Removes the scene object (at the end of the frame) and blanks the record.
  void Destroy() {
    record_detail::DestroyObject(go);
    this->BlankSaved();
    self().Definition() = nullptr;
    go = ObjectRef();
    holder = ObjectRef();
  }

 protected:
  using PlacedRecord<Def, IdField, Vec3>::PlacedRecord;

  bool Init(const std::string& fileName, Vec3 pos, Transform* mapHolder) {
    return ByFileName(fileName, pos, mapHolder, true, nullptr);
  }
  bool Init(const std::string& fileName, Vec3 pos) { return ByFileName(fileName, pos, nullptr, false, nullptr); }
  bool Init(const std::string& fileName) { return ByFileName(fileName, this->position, nullptr, false, nullptr); }
  bool Init(int id, Vec3 pos, Transform* mapHolder) { return Apply(this->FindById(id), pos, mapHolder, true, nullptr, nullptr); }
  bool Init(int id, Vec3 pos) { return Apply(this->FindById(id), pos, nullptr, false, nullptr, nullptr); }
  bool Init(int id) { return Apply(this->FindById(id), this->position, nullptr, false, nullptr, nullptr); }

  bool ByFileName(const std::string& fileName, Vec3 pos, Transform* mapHolder, bool setHolder, const int* HP) {
    const std::string* objectName = ByFile == ObjectName::kFileName ? &fileName : nullptr;
    return Apply(this->FindByFileName(fileName), pos, mapHolder, setHolder, objectName, HP);
  }

  // `objectName` nullptr: the definition's name.
  bool Apply(std::shared_ptr<const Def> def, Vec3 pos, Transform* mapHolder, bool setHolder,
             const std::string* objectName, const int* HP) {
    if (!def) return false;
    this->position = pos;
    self().Definition() = def;
    go = record_detail::Spawn(def->go.get(), this->position, mapHolder, objectName ? *objectName : def->name);
    if (setHolder) holder = record_detail::RefOf(mapHolder);
    this->CopyNameAndId(*def);
    if constexpr (requires(Self& s) { s.Adopt(*def, HP); }) self().Adopt(*def, HP);
    return true;
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

// Gives a scene record its own names for SceneRecord's operations: `kFolder`; constructors 1
// to 7 (each sets `path` and a zero `position`, then runs the matching Init and ignores its
// result, so a failed lookup leaves a blank record); the six Init<Self> forms, each this record
// or nullptr; Find<Self>ByFileName (with the access `fileNameAccess`) and Find<Self>ById.
#define FC_SCENE_RECORD(Self, DataField, folder, fileNameAccess)                                                  \
 public:                                                                                                         \
  static constexpr const char* kFolder = folder;                                                                 \
  Self() : SceneRecord(kFolder) {}                                                                               \
  Self(const std::string& fileName, Vec3 pos, Transform* mapHolder) : Self() { Init##Self(fileName, pos, mapHolder); } \
  Self(const std::string& fileName, Vec3 pos) : Self() { Init##Self(fileName, pos); }                            \
  explicit Self(const std::string& fileName) : Self() { Init##Self(fileName); }                                  \
  Self(int id, Vec3 pos, Transform* mapHolder) : Self() { Init##Self(id, pos, mapHolder); }                      \
  Self(int id, Vec3 pos) : Self() { Init##Self(id, pos); }                                                       \
  explicit Self(int id) : Self() { Init##Self(id); }                                                             \
  Self* Init##Self(const std::string& fileName, Vec3 pos, Transform* mapHolder) {                                \
    return Init(fileName, pos, mapHolder) ? this : nullptr;                                                      \
  }                                                                                                              \
  Self* Init##Self(const std::string& fileName, Vec3 pos) { return Init(fileName, pos) ? this : nullptr; }       \
  Self* Init##Self(const std::string& fileName) { return Init(fileName) ? this : nullptr; }                      \
  Self* Init##Self(int id, Vec3 pos, Transform* mapHolder) { return Init(id, pos, mapHolder) ? this : nullptr; } \
  Self* Init##Self(int id, Vec3 pos) { return Init(id, pos) ? this : nullptr; }                                  \
  Self* Init##Self(int id) { return Init(id) ? this : nullptr; }                                                 \
  fileNameAccess:                                                                                                \
  auto Find##Self##ByFileName(const std::string& fileName) const { return FindByFileName(fileName); }            \
                                                                                                                 \
 private:                                                                                                        \
  auto Find##Self##ById(int id) const { return FindById(id); }                                                   \
  auto& Definition() { return DataField; }                                                                       \
  friend SceneRecord;                                                                                            \
                                                                                                                 \
 public:

}  // namespace fc
