#pragma once
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/scene/object_ref.h"

namespace fc {

class CreateAssetMenuItem;
class Transform;

// Food or medicine lying on a map. Owned by its map record; links to its definition (owned by the resource
// store) and its scene object (held weakly: after a scene load `go` and `holder` resolve to
// nullptr until the next Init). Only `path`, `position`, `name` and `ID` are saved.
//
// Init looks the definition up in the folder `path` and returns this record, or nullptr and
// leaves the record unchanged when there is none (or `fileName` is not a plain name). The
// scene object is named after the definition's `name` in every form. A definition without an
// object template fills the record but places nothing. Initialising again does not remove the
// earlier scene object.
class Item {
 public:
  std::string path;
  Vec3 position;
  std::shared_ptr<const CreateAssetMenuItem> itemData;
  ObjectRef go;
  ObjectRef holder;
  std::string name;
  int ID = 0;

  static constexpr const char* kFolder = "ItemsData";

  // Each constructor sets `path` and a zero `position`, then runs the matching Init and
  // ignores its result: a failed lookup leaves a blank record.
  Item();
  Item(const std::string& fileName, Vec3 pos, Transform* mapHolder);
  Item(const std::string& fileName, Vec3 pos);
  explicit Item(const std::string& fileName);
  Item(int id, Vec3 pos, Transform* mapHolder);
  Item(int id, Vec3 pos);
  explicit Item(int id);

  // The forms with `mapHolder` store it in `holder`; the others leave `holder` as it was. The
  // forms without `pos` use the current `position`.
  Item* InitItem(const std::string& fileName, Vec3 pos, Transform* mapHolder);
  Item* InitItem(const std::string& fileName, Vec3 pos);
  Item* InitItem(const std::string& fileName);
  Item* InitItem(int id, Vec3 pos, Transform* mapHolder);
  Item* InitItem(int id, Vec3 pos);
  Item* InitItem(int id);

  // Removes the scene object (at the end of the frame) and blanks the record.
  void Destroy();

  std::shared_ptr<const CreateAssetMenuItem> FindItemByFileName(const std::string& fileName) const;
  // The name of a definition of the folder drawn uniformly among those tagged `tag`; empty,
  // drawing nothing, when no definition carries it.
  std::string GetRandomFileNameByTag(const std::string& tag) const;

 private:
  std::shared_ptr<const CreateAssetMenuItem> FindItemById(int id) const;
  Item* Apply(std::shared_ptr<const CreateAssetMenuItem> def, Vec3 pos, Transform* mapHolder, bool setHolder);
};

}  // namespace fc
