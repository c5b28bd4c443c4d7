// Loading of the six definition kinds from <Kind>Data/<Name>.json.
#include <optional>

#include "platform/resources/resources.h"
#include "platform/scene/object_template.h"
#include "platform/tilemap/tilemap.h"
#include "world/create_asset_menu_floor.h"
#include "world/create_asset_menu_item.h"
#include "world/create_asset_menu_landmark.h"
#include "world/create_asset_menu_role.h"
#include "world/create_asset_menu_wall.h"
#include "world/create_asset_menu_weather.h"
#include "world/json_fields.h"
#include "world/save_file.h"

namespace fc {

namespace {

// Stats are 0 to 100: a change up to this much meets only small numbers in a sum.
constexpr int kMaxAmount = 1000000;

// The definition's JSON when <path>.json holds an asset of `kind`; nothing (silently) when
// the file is missing or of another kind, as a typed load of the wrong kind gives nothing.
std::optional<nlohmann::json> ReadKind(Resources& res, const std::string& path, const char* kind) {
  auto j = res.ReadJson(path);
  if (!j || !j->is_object()) return std::nullopt;
  auto k = j->find("kind");
  if (k == j->end() || !k->is_string() || k->get<std::string>() != kind) return std::nullopt;
  return j;
}

void Report(Resources& res, const std::string& path, const std::string& why) {
  res.ReportOnce(path, "farcorner: definition " + res.FilePath(path, ".json").string() + ": " + why);
}

// A resource path member naming an asset of type T. A path that does not load is reported
// but keeps the definition usable: Init then fills the record without placing anything.
template <class T>
std::shared_ptr<const T> LoadLinked(Resources& res, JsonFields& f, const std::string& path, const char* key,
                                    const char* what) {
  const nlohmann::json* v = f.Member(key);
  if (!v) return nullptr;
  if (!v->is_string()) {
    f.Fail(std::string("member \"") + key + "\" is not a resource path");
    return nullptr;
  }
  const std::string linked = v->get<std::string>();
  std::shared_ptr<const T> out = res.Get<T>(linked);
  if (!out)
    res.ReportOnce(path + "#" + key,
                   "farcorner: definition " + path + ": " + what + " \"" + linked + "\" does not load");
  return out;
}

// Common end of every load: refuse a faulty definition; warn when its name is not its file
// name, since records look definitions up again by name.
template <class D>
std::shared_ptr<D> Finish(Resources& res, const std::string& path, const JsonFields& f, std::shared_ptr<D> def) {
  if (!f.ok()) {
    Report(res, path, f.error());
    return nullptr;
  }
  const std::string stem = path.substr(path.find_last_of('/') + 1);
  if (def->name != stem)
    res.ReportOnce(path + "#name", "farcorner: definition " + path + ": name \"" + def->name +
                                       "\" differs from its file name; records will not find it again");
  return def;
}

}  // namespace

std::shared_ptr<CreateAssetMenuFloor> CreateAssetMenuFloor::LoadAsset(Resources& res, const std::string& path) {
  auto j = ReadKind(res, path, kKind);
  if (!j) return nullptr;
  auto d = std::make_shared<CreateAssetMenuFloor>();
  JsonFields f(*j, "floor");
  f.Int("floorID", d->floorID).String("name", d->name).String("description", d->description);
  d->go = LoadLinked<GameObjectTemplate>(res, f, path, "go", "object template");
  return Finish(res, path, f, d);
}

std::shared_ptr<CreateAssetMenuItem> CreateAssetMenuItem::LoadAsset(Resources& res, const std::string& path) {
  auto j = ReadKind(res, path, kKind);
  if (!j) return nullptr;
  auto d = std::make_shared<CreateAssetMenuItem>();
  JsonFields f(*j, "item");
  f.Int("itemID", d->itemID)
      .String("name", d->name)
      .String("description", d->description)
      .String("tag", d->tag)
      .IntIn("hpChange", d->hpChange, -kMaxAmount, kMaxAmount)
      .IntIn("foodChange", d->foodChange, -kMaxAmount, kMaxAmount)
      .IntIn("actionChange", d->actionChange, -kMaxAmount, kMaxAmount)
      .Int("value", d->value);
  d->go = LoadLinked<GameObjectTemplate>(res, f, path, "go", "object template");
  return Finish(res, path, f, d);
}

std::shared_ptr<CreateAssetMenuLandmark> CreateAssetMenuLandmark::LoadAsset(Resources& res, const std::string& path) {
  auto j = ReadKind(res, path, kKind);
  if (!j) return nullptr;
  auto d = std::make_shared<CreateAssetMenuLandmark>();
  JsonFields f(*j, "landmark");
  f.Int("landmarkID", d->landmarkID)
      .String("name", d->name)
      .String("description", d->description)
      .Bool("isArrow", d->isArrow)
      .Int("arrowFlag", d->arrowFlag)
      .Bool("isExit", d->isExit);
  d->go = LoadLinked<GameObjectTemplate>(res, f, path, "go", "object template");
  return Finish(res, path, f, d);
}

std::shared_ptr<CreateAssetMenuRole> CreateAssetMenuRole::LoadAsset(Resources& res, const std::string& path) {
  auto j = ReadKind(res, path, kKind);
  if (!j) return nullptr;
  auto d = std::make_shared<CreateAssetMenuRole>();
  JsonFields f(*j, "role");
  f.Int("roleID", d->roleID)
      .String("name", d->name)
      .String("description", d->description)
      .String("tag", d->tag)
      .IntIn("maxHp", d->maxHp, 1, SaveFile::kMaxRoleHp)
      .Int("maxFood", d->maxFood)
      .IntIn("maxAction", d->maxAction, 0, 1000)
      .Int("turnFoodSpend", d->turnFoodSpend)
      .Int("moveActionSpend", d->moveActionSpend)
      .Int("attackActionSpend", d->attackActionSpend)
      .Int("attackDamage", d->attackDamage);
  d->go = LoadLinked<GameObjectTemplate>(res, f, path, "go", "object template");
  return Finish(res, path, f, d);
}

std::shared_ptr<CreateAssetMenuWall> CreateAssetMenuWall::LoadAsset(Resources& res, const std::string& path) {
  auto j = ReadKind(res, path, kKind);
  if (!j) return nullptr;
  auto d = std::make_shared<CreateAssetMenuWall>();
  JsonFields f(*j, "wall");
  f.Int("wallID", d->wallID).String("name", d->name).String("description", d->description);
  d->tb = LoadLinked<TileBase>(res, f, path, "tb", "tile");
  return Finish(res, path, f, d);
}

std::shared_ptr<CreateAssetMenuWeather> CreateAssetMenuWeather::LoadAsset(Resources& res, const std::string& path) {
  auto j = ReadKind(res, path, kKind);
  if (!j) return nullptr;
  auto d = std::make_shared<CreateAssetMenuWeather>();
  JsonFields f(*j, "weather");
  f.Int("weatherID", d->weatherID).String("name", d->name).String("description", d->description);
  d->go = LoadLinked<GameObjectTemplate>(res, f, path, "go", "object template");
  return Finish(res, path, f, d);
}

}  // namespace fc
