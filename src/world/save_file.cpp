#include "world/save_file.h"

#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "world/json_fields.h"
#include "world/my_data.h"
#include "world/record_support.h"
#include "world/save_data.h"

namespace fc {

namespace {

using ojson = nlohmann::ordered_json;
using json = nlohmann::json;

// ---- writing ----

ojson Position(Vec3 p) {
  ojson o = ojson::object();
  o["x"] = static_cast<double>(p.x);
  o["y"] = static_cast<double>(p.y);
  o["z"] = static_cast<double>(p.z);
  return o;
}

ojson Position(Vec3Int p) {
  ojson o = ojson::object();
  o["x"] = p.x;
  o["y"] = p.y;
  o["z"] = p.z;
  return o;
}

// How the engine's serializer writes a link to an engine object.
ojson EngineLink() { return ojson{{"instanceID", 0}}; }

template <class R>
ojson PlainRecord(const R& r) {
  ojson o = ojson::object();
  o["path"] = r.path;
  o["position"] = Position(r.position);
  o["name"] = r.name;
  o["ID"] = r.ID;
  return o;
}

ojson RoleRecord(const Role& r) {
  ojson o = ojson::object();
  o["path"] = r.path;
  o["position"] = Position(r.position);
  o["RoleData"] = EngineLink();
  o["go"] = EngineLink();
  o["holder"] = EngineLink();
  o["name"] = r.name;
  o["tag"] = r.tag;
  o["ID"] = r.ID;
  o["hp"] = r.hp;
  return o;
}

template <class R, class F>
ojson List(const std::vector<std::shared_ptr<R>>& list, F write) {
  ojson a = ojson::array();
  for (const auto& r : list)
    if (r) a.push_back(write(*r));
  return a;
}

ojson MapRecord(const MainMapData& m) {
  ojson o = ojson::object();
  o["xInMap"] = m.xInMap;
  o["yInMap"] = m.yInMap;
  o["weathers"] = List(m.weathers, PlainRecord<Weather>);
  o["floors"] = List(m.floors, PlainRecord<Floor>);
  o["walls"] = List(m.walls, PlainRecord<Wall>);
  o["roles"] = List(m.roles, RoleRecord);
  o["landmarks"] = List(m.landmarks, PlainRecord<Landmark>);
  o["items"] = List(m.items, PlainRecord<Item>);
  return o;
}

// ---- reading ----

// A cell number must fit a 32-bit cell once it is a float: the game turns positions into
// whole cells, and a float at or beyond 2^31 has no int.
bool CellFloat(const json& v, float& out) {
  float f = 0;
  if (!JsonToFloat(v, f)) return false;
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return false;
  out = f;
  return true;
}

void ReadPosition(JsonFields& parent, const char* key, Vec3& out) {
  const json* v = parent.Member(key);
  if (!v) return;
  JsonFields f(*v, parent.where() + "." + key);
  Vec3 p = out;
  for (auto [k, target] : {std::pair{"x", &p.x}, std::pair{"y", &p.y}, std::pair{"z", &p.z}}) {
    if (const json* c = f.Member(k); c && !CellFloat(*c, *target))
      f.Fail(std::string("member \"") + k + "\" is not a finite cell number");
  }
  if (!f.ok()) return parent.FailWith(f.error());
  out = p;
}

void ReadPosition(JsonFields& parent, const char* key, Vec3Int& out) {
  const json* v = parent.Member(key);
  if (!v) return;
  JsonFields f(*v, parent.where() + "." + key);
  f.Int("x", out.x).Int("y", out.y).Int("z", out.z);
  if (!f.ok()) parent.FailWith(f.error());
}

// `path` and `name` of a record from a save become a resource path later: both must be plain
// names (an empty name is a blank record's and looks nothing up).
void CheckNames(JsonFields& f, const std::string& path, const std::string& name) {
  if (!record_detail::IsSafeFolder(path)) f.Fail("path \"" + path + "\" is not a plain folder name");
  if (!name.empty() && !record_detail::IsSafeRecordPath(path, name))
    f.Fail("name \"" + name + "\" is not a plain file name");
}

template <class R>
std::shared_ptr<R> ReadPlainRecord(const json& j, const std::string& where, std::string& error) {
  auto r = std::make_shared<R>();
  JsonFields f(j, where);
  f.String("path", r->path);
  ReadPosition(f, "position", r->position);
  f.String("name", r->name).Int("ID", r->ID);
  if (f.ok()) CheckNames(f, r->path, r->name);
  if (!f.ok()) {
    error = f.error();
    return nullptr;
  }
  return r;
}

std::shared_ptr<Role> ReadRoleRecord(const json& j, const std::string& where, std::string& error) {
  auto r = std::make_shared<Role>();
  JsonFields f(j, where);
  f.String("path", r->path);
  ReadPosition(f, "position", r->position);
  // "RoleData", "go" and "holder": links to engine objects, whatever their content; the
  // links are made anew when the map is entered.
  f.String("name", r->name).String("tag", r->tag).Int("ID", r->ID).Int("hp", r->hp);
  if (f.ok()) CheckNames(f, r->path, r->name);
  if (!f.ok()) {
    error = f.error();
    return nullptr;
  }
  return r;
}

template <class R, class Read>
bool ReadList(JsonFields& map, const char* key, std::vector<std::shared_ptr<R>>& out, Read read) {
  const json* v = map.Member(key);
  if (!v) return true;
  if (!v->is_array()) {
    map.Fail(std::string("member \"") + key + "\" is not an array");
    return false;
  }
  out.reserve(v->size());
  for (size_t i = 0; i < v->size(); ++i) {
    std::string error;
    auto r = read((*v)[i], map.where() + "." + key + "[" + std::to_string(i) + "]", error);
    if (!r) {
      map.FailWith(error);
      return false;
    }
    out.push_back(std::move(r));
  }
  return true;
}

bool InWorld(int x, int y, int mapSizeX, int mapSizeY) { return x >= 0 && x < mapSizeX && y >= 0 && y < mapSizeY; }

std::shared_ptr<MainMapData> ReadMapRecord(const json& j, const std::string& where, int mapSizeX, int mapSizeY,
                                           std::string& error) {
  auto m = std::make_shared<MainMapData>();
  JsonFields f(j, where);
  f.Int("xInMap", m->xInMap).Int("yInMap", m->yInMap);
  if (f.ok() && !InWorld(m->xInMap, m->yInMap, mapSizeX, mapSizeY)) f.Fail("lies outside the world");
  if (f.ok() && ReadList(f, "weathers", m->weathers, ReadPlainRecord<Weather>) &&
      ReadList(f, "floors", m->floors, ReadPlainRecord<Floor>) &&
      ReadList(f, "walls", m->walls, ReadPlainRecord<Wall>) && ReadList(f, "roles", m->roles, ReadRoleRecord) &&
      ReadList(f, "landmarks", m->landmarks, ReadPlainRecord<Landmark>)) {
    ReadList(f, "items", m->items, ReadPlainRecord<Item>);
  }
  if (!f.ok()) {
    error = f.error();
    return nullptr;
  }
  return m;
}

}  // namespace

bool SaveFile::NestingWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > maxDepth) return false;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

std::optional<std::string> SaveFile::ToJson(const SaveData& data) {
  ojson o = ojson::object();
  o["nowLevelDifficulty"] = data.nowLevelDifficulty;
  o["playerPosition"] = Position(data.playerPosition);
  o["nowPositionInMapIntX"] = data.nowPositionInMapIntX;
  o["nowPositionInMapIntY"] = data.nowPositionInMapIntY;
  o["playerHp"] = data.playerHp;
  o["playerFood"] = data.playerFood;
  o["playerAction"] = data.playerAction;
  o["mainMapDatas"] = List(data.mainMapDatas, MapRecord);
  // A name that is not UTF-8: better no save than a broken one. Checked without exceptions,
  // which a web build cannot catch: a bad byte becomes U+FFFD when replaced and vanishes
  // when ignored, so the two texts differ exactly when the data is not UTF-8.
  std::string text = o.dump(-1, ' ', false, ojson::error_handler_t::replace);
  if (text.find("\xEF\xBF\xBD") != std::string::npos &&
      text != o.dump(-1, ' ', false, ojson::error_handler_t::ignore))
    return std::nullopt;
  return text;
}

std::shared_ptr<SaveData> SaveFile::FromJson(std::string_view text, std::string* why) {
  const MyData& settings = MyData::Instance();
  return FromJson(text, settings.mapSizeX, settings.mapSizeY, why);
}

std::shared_ptr<SaveData> SaveFile::FromJson(std::string_view text, int mapSizeX, int mapSizeY, std::string* why) {
  auto refuse = [why](std::string reason) -> std::shared_ptr<SaveData> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  if (text.empty()) return refuse("empty");
  if (text.size() > kMaxBytes) return refuse("too large");
  if (!NestingWithin(text, kMaxDepth)) return refuse("nested too deep");
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return refuse("not JSON");

  auto save = std::make_shared<SaveData>();
  JsonFields f(j, "save");
  f.Int("nowLevelDifficulty", save->nowLevelDifficulty);
  ReadPosition(f, "playerPosition", save->playerPosition);
  f.Int("nowPositionInMapIntX", save->nowPositionInMapIntX)
      .Int("nowPositionInMapIntY", save->nowPositionInMapIntY)
      .Int("playerHp", save->playerHp)
      .Int("playerFood", save->playerFood)
      .Int("playerAction", save->playerAction);
  if (!f.ok()) return refuse(f.error());
  if (!InWorld(save->nowPositionInMapIntX, save->nowPositionInMapIntY, mapSizeX, mapSizeY))
    return refuse("save world position lies outside the world");

  if (const json* maps = f.Member("mainMapDatas")) {
    if (!maps->is_array()) return refuse("save member \"mainMapDatas\" is not an array");
    std::set<std::pair<int, int>> cells;
    save->mainMapDatas.reserve(maps->size());
    for (size_t i = 0; i < maps->size(); ++i) {
      std::string error;
      auto m = ReadMapRecord((*maps)[i], "mainMapDatas[" + std::to_string(i) + "]", mapSizeX, mapSizeY, error);
      if (!m) return refuse(error);
      if (!cells.insert({m->xInMap, m->yInMap}).second)
        return refuse("mainMapDatas[" + std::to_string(i) + "] repeats the world cell of an earlier record");
      save->mainMapDatas.push_back(std::move(m));
    }
  }
  return save;
}

}  // namespace fc
