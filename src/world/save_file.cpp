#include "world/save_file.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <type_traits>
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
  // A role struck dead waits a moment before it is removed; a save in that moment leaves it out.
  ojson roles = ojson::array();
  for (const auto& r : m.roles)
    if (r && r->hp > 0) roles.push_back(RoleRecord(*r));
  o["roles"] = std::move(roles);
  o["landmarks"] = List(m.landmarks, PlainRecord<Landmark>);
  o["items"] = List(m.items, PlainRecord<Item>);
  return o;
}

// ---- reading ----

// What a save of these settings can hold: the rules never put anything else in one.
struct Bounds {
  int mapSizeX, mapSizeY;
  int minX, maxX, minY, maxY;  // the cells of a map
  size_t cells;                // how many a map has: no list of a map is longer
  int maxDifficulty;

  explicit Bounds(const MyData& d)
      : mapSizeX(d.mapSizeX),
        mapSizeY(d.mapSizeY),
        minX(-(d.mainMapCols / 2)),
        maxX(d.mainMapCols - 1 - d.mainMapCols / 2),
        minY(d.mainMapYOffset - d.mainMapRows / 2),
        maxY(d.mainMapYOffset - d.mainMapRows / 2 + d.mainMapRows - 1),
        cells(static_cast<size_t>(d.mainMapCols) * static_cast<size_t>(d.mainMapRows)),
        // 1 + X + Y on world cell (X, Y)
        maxDifficulty(d.mapSizeX + d.mapSizeY - 1) {}
  bool InWorld(int x, int y) const { return x >= 0 && x < mapSizeX && y >= 0 && y < mapSizeY; }
  // Weathers stand in a row just above the top row of cells.
  bool OnCell(float x, float y, bool weather) const {
    return x >= static_cast<float>(minX) && x <= static_cast<float>(maxX) && y >= static_cast<float>(minY) &&
           y <= static_cast<float>(maxY + (weather ? 1 : 0));
  }
};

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
  // Enemies without HP are left out below; a player without HP is nothing the game writes.
  if (f.ok() && r->tag == "Player" && r->hp <= 0) f.Fail("is a player role without HP");
  if (!f.ok()) {
    error = f.error();
    return nullptr;
  }
  return r;
}

template <class R, class Read>
bool ReadList(JsonFields& map, const char* key, const Bounds& b, std::vector<std::shared_ptr<R>>& out, Read read) {
  const json* v = map.Member(key);
  if (!v) return true;
  if (!v->is_array()) {
    map.Fail(std::string("member \"") + key + "\" is not an array");
    return false;
  }
  if (v->size() > b.cells) {
    map.Fail(std::string("member \"") + key + "\" holds more records than the map has cells");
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

std::shared_ptr<MainMapData> ReadMapRecord(const json& j, const std::string& where, const Bounds& b,
                                           std::string& error) {
  auto m = std::make_shared<MainMapData>();
  JsonFields f(j, where);
  f.Int("xInMap", m->xInMap).Int("yInMap", m->yInMap);
  if (f.ok() && !b.InWorld(m->xInMap, m->yInMap)) f.Fail("lies outside the world");
  if (f.ok() && ReadList(f, "weathers", b, m->weathers, ReadPlainRecord<Weather>) &&
      ReadList(f, "floors", b, m->floors, ReadPlainRecord<Floor>) &&
      ReadList(f, "walls", b, m->walls, ReadPlainRecord<Wall>) && ReadList(f, "roles", b, m->roles, ReadRoleRecord) &&
      ReadList(f, "landmarks", b, m->landmarks, ReadPlainRecord<Landmark>)) {
    ReadList(f, "items", b, m->items, ReadPlainRecord<Item>);
  }
  if (!f.ok()) {
    error = f.error();
    return nullptr;
  }
  // A role struck dead just before the save is gone from the board: it is no record.
  std::erase_if(m->roles, [](const std::shared_ptr<Role>& r) { return r->hp <= 0; });
  return m;
}

// ---- what a save may hold ----

std::string Where(const char* list, size_t map, size_t i) {
  return "mainMapDatas[" + std::to_string(map) + "]." + list + "[" + std::to_string(i) + "]";
}

// Everything the game places stands on a whole cell of the map, at z 0.
std::string CellFault(Vec3 p, const Bounds& b, bool weather) {
  if (std::trunc(p.x) != p.x || std::trunc(p.y) != p.y || p.z != 0) return "position is not a whole cell";
  if (!b.OnCell(p.x, p.y, weather)) return "position lies outside the map";
  return {};
}

std::string CellFault(Vec3Int p, const Bounds& b, bool) {
  if (p.z != 0 || p.x < b.minX || p.x > b.maxX || p.y < b.minY || p.y > b.maxY) return "position lies outside the map";
  return {};
}

template <class R>
std::string ListFault(const std::vector<std::shared_ptr<R>>& list, const char* key, size_t map, const Bounds& b) {
  if (list.size() > b.cells) return "mainMapDatas[" + std::to_string(map) + "] member \"" + key +
                                    "\" holds more records than the map has cells";
  for (size_t i = 0; i < list.size(); ++i) {
    const R* r = list[i].get();
    if (!r) return Where(key, map, i) + " is missing";
    if constexpr (std::is_same_v<R, Role>) {
      if (r->hp <= 0) continue;  // struck dead: not written, not read
    }
    if (!record_detail::IsSafeFolder(r->path) || (!r->name.empty() && !record_detail::IsSafeRecordPath(r->path, r->name)))
      return Where(key, map, i) + " is not a plain file name";
    if (std::string why = CellFault(r->position, b, std::is_same_v<R, Weather>); !why.empty())
      return Where(key, map, i) + " " + why;
    if constexpr (std::is_same_v<R, Role>) {
      // The player is the one role named and tagged "Player": turns, travel and the restore
      // tell it apart by one or the other.
      if ((r->name == "Player") != (r->tag == "Player"))
        return Where(key, map, i) + " is named or tagged \"Player\" but not both";
      if (r->hp > SaveFile::kMaxRoleHp) return Where(key, map, i) + " member \"hp\" is beyond any role's";
    }
  }
  return {};
}

// Why the game could not have written this save in a world of these bounds, or empty.
std::string Unplayable(const SaveData& s, const Bounds& b) {
  if (!b.InWorld(s.nowPositionInMapIntX, s.nowPositionInMapIntY)) return "save world position lies outside the world";
  // The stats are kept within 0 to 100, and the difficulty moves with the world position.
  for (auto [name, v] : {std::pair{"playerHp", s.playerHp}, std::pair{"playerFood", s.playerFood},
                         std::pair{"playerAction", s.playerAction}})
    if (v < 0 || v > 100) return std::string("save member \"") + name + "\" lies outside 0 to 100";
  if (s.nowLevelDifficulty < 1 || s.nowLevelDifficulty > b.maxDifficulty)
    return "save member \"nowLevelDifficulty\" is beyond what the world can reach";
  if (std::string why = CellFault(s.playerPosition, b, false); !why.empty()) return "save.playerPosition " + why;
  if (s.mainMapDatas.size() > static_cast<size_t>(b.mapSizeX) * static_cast<size_t>(b.mapSizeY))
    return "save member \"mainMapDatas\" holds more maps than the world";
  std::set<std::pair<int, int>> cells;
  for (size_t i = 0; i < s.mainMapDatas.size(); ++i) {
    const MainMapData* m = s.mainMapDatas[i].get();
    const std::string where = "mainMapDatas[" + std::to_string(i) + "]";
    if (!m) return where + " is missing";
    if (!b.InWorld(m->xInMap, m->yInMap)) return where + " lies outside the world";
    if (!cells.insert({m->xInMap, m->yInMap}).second) return where + " repeats the world cell of an earlier record";
    for (std::string why : {ListFault(m->weathers, "weathers", i, b), ListFault(m->floors, "floors", i, b),
                            ListFault(m->walls, "walls", i, b), ListFault(m->roles, "roles", i, b),
                            ListFault(m->landmarks, "landmarks", i, b), ListFault(m->items, "items", i, b)})
      if (!why.empty()) return why;
    // An arrow leads to the neighbouring map: there must be one.
    for (const auto& l : m->landmarks) {
      const std::string& n = l->name;
      if ((n == "LeftArrow" && m->xInMap == 0) || (n == "RightArrow" && m->xInMap == b.mapSizeX - 1) ||
          (n == "DownArrow" && m->yInMap == 0) || (n == "UpArrow" && m->yInMap == b.mapSizeY - 1))
        return where + " has a " + n + " at the edge of the world";
    }
    // The player stands on one map only, the one of the world position: travel takes its
    // role out of the map it leaves.
    const bool current = m->xInMap == s.nowPositionInMapIntX && m->yInMap == s.nowPositionInMapIntY;
    const auto players = std::count_if(m->roles.begin(), m->roles.end(),
                                       [](const std::shared_ptr<Role>& r) { return r->hp > 0 && r->tag == "Player"; });
    if (players > (current ? 1 : 0)) return where + " holds a player role that is not the one in play";
  }
  return {};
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

std::string SaveFile::WhyUnplayable(const SaveData& data, const MyData& settings) {
  return Unplayable(data, Bounds(settings));
}

std::string SaveFile::WhyUnplayable(const SaveData& data) { return WhyUnplayable(data, MyData::Instance()); }

std::shared_ptr<SaveData> SaveFile::FromJson(std::string_view text, std::string* why) {
  return FromJson(text, MyData::Instance(), why);
}

std::shared_ptr<SaveData> SaveFile::FromJson(std::string_view text, int mapSizeX, int mapSizeY, std::string* why) {
  MyData settings = MyData::Instance();
  settings.mapSizeX = mapSizeX;
  settings.mapSizeY = mapSizeY;
  return FromJson(text, settings, why);
}

std::shared_ptr<SaveData> SaveFile::FromJson(std::string_view text, const MyData& settings, std::string* why) {
  auto refuse = [why](std::string reason) -> std::shared_ptr<SaveData> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  if (text.empty()) return refuse("empty");
  if (text.size() > kMaxBytes) return refuse("too large");
  if (!NestingWithin(text, kMaxDepth)) return refuse("nested too deep");
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return refuse("not JSON");

  const Bounds b(settings);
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
  if (const json* maps = f.Member("mainMapDatas")) {
    if (!maps->is_array()) return refuse("save member \"mainMapDatas\" is not an array");
    // Refused before anything is built: no world holds more maps than its cells.
    if (maps->size() > static_cast<size_t>(b.mapSizeX) * static_cast<size_t>(b.mapSizeY))
      return refuse("save member \"mainMapDatas\" holds more maps than the world");
    save->mainMapDatas.reserve(maps->size());
    for (size_t i = 0; i < maps->size(); ++i) {
      std::string error;
      auto m = ReadMapRecord((*maps)[i], "mainMapDatas[" + std::to_string(i) + "]", b, error);
      if (!m) return refuse(error);
      save->mainMapDatas.push_back(std::move(m));
    }
  }
  if (std::string why = Unplayable(*save, b); !why.empty()) return refuse(why);
  return save;
}

}  // namespace fc
