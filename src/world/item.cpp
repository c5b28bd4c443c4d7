/*
 * Fills an item record from its definition, places the object, and draws random item names by tag.
 * Every InitItem form is a lookup followed by Apply, which alone copies the definition's data into
 * the record. A name from GetRandomFileNameByTag is meant for the file name forms, so both work on
 * the folder in `path`.
 */
#include "world/item.h"

#include "world/create_asset_menu_item.h"
#include "world/record_support.h"

namespace fc {

Item::Item() : path(kFolder) {}
// Delegating to Item() first gives `path` its folder before InitItem searches it.
Item::Item(const std::string& fileName, Vec3 pos, Transform* mapHolder) : Item() { InitItem(fileName, pos, mapHolder); }
Item::Item(const std::string& fileName, Vec3 pos) : Item() { InitItem(fileName, pos); }
Item::Item(const std::string& fileName) : Item() { InitItem(fileName); }
Item::Item(int id, Vec3 pos, Transform* mapHolder) : Item() { InitItem(id, pos, mapHolder); }
Item::Item(int id, Vec3 pos) : Item() { InitItem(id, pos); }
Item::Item(int id) : Item() { InitItem(id); }

Item* Item::Apply(std::shared_ptr<const CreateAssetMenuItem> def, Vec3 pos, Transform* mapHolder, bool setHolder) {
  if (!def) return nullptr;
  position = pos;
  itemData = def;
  // Spawning uses the `mapHolder` of this call, not the stored `holder`: after InitItem(id, pos)
  // the record may still hold an earlier holder that the new object was not given.
  go = record_detail::Spawn(def->go.get(), position, mapHolder, def->name);
  if (setHolder) holder = record_detail::RefOf(mapHolder);
  name = def->name;
  ID = def->itemID;
  return this;
}

Item* Item::InitItem(const std::string& fileName, Vec3 pos, Transform* mapHolder) {
  return Apply(FindItemByFileName(fileName), pos, mapHolder, true);
}
Item* Item::InitItem(const std::string& fileName, Vec3 pos) {
  return Apply(FindItemByFileName(fileName), pos, nullptr, false);
}
Item* Item::InitItem(const std::string& fileName) {
  // Passes the record's own `position` back in, so Apply's assignment changes nothing and the item
  // is placed where the record already stands.
  return Apply(FindItemByFileName(fileName), position, nullptr, false);
}
Item* Item::InitItem(int id, Vec3 pos, Transform* mapHolder) { return Apply(FindItemById(id), pos, mapHolder, true); }
Item* Item::InitItem(int id, Vec3 pos) { return Apply(FindItemById(id), pos, nullptr, false); }
Item* Item::InitItem(int id) { return Apply(FindItemById(id), position, nullptr, false); }

void Item::Destroy() {
  record_detail::DestroyObject(go);
  position = Vec3();
  // Drops this record's share of the definition; other owners keep theirs.
  itemData = nullptr;
  go = ObjectRef();
  holder = ObjectRef();
  name.clear();
  ID = 0;
}

std::shared_ptr<const CreateAssetMenuItem> Item::FindItemByFileName(const std::string& fileName) const {
  return record_detail::FindByFileName<CreateAssetMenuItem>(path, fileName);
}

std::shared_ptr<const CreateAssetMenuItem> Item::FindItemById(int id) const {
  return record_detail::FindById<CreateAssetMenuItem>(path, id, [](const CreateAssetMenuItem& d) { return d.itemID; });
}

std::string Item::GetRandomFileNameByTag(const std::string& tag) const {
  return record_detail::RandomNameByTag<CreateAssetMenuItem>(path, tag);
}

}  // namespace fc
