#include "world/save_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <type_traits>
#include <utility>

#include "platform/core/json_text.h"
#include "world/json_fields.h"
#include "world/my_data.h"
#include "world/record_support.h"
#include "world/run_record.h"
#include "world/save_data.h"

namespace fc {

namespace {

using ojson = nlohmann::ordered_json;
using json = nlohmann::json;

// ---- writing ----

// Writes straight into one string exactly what nlohmann's compact dump gives (so saves read
// and compare as before), without first building a tree of every record: the tree was most
// of the cost of a save.
class SaveWriter {
 public:
  explicit SaveWriter(std::string& out) : out_(out) {}

  // False once a string was not UTF-8.
  bool ok() const { return ok_; }
  // Past what a reader takes: the rest need not be written.
  bool over() const { return out_.size() > SaveFile::kMaxBytes; }

  void Raw(std::string_view s) { out_.append(s); }

  void Int(int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
  }

  // A float written as the double it is, as the serializer does (whole numbers as "3.0").
  void Number(float f) {
    const double v = static_cast<double>(f);
    // The cells the game places things on: a table made once by the serializer's own routine.
    if (v >= -kWhole && v <= kWhole && v == std::trunc(v) && !(v == 0 && std::signbit(v))) {
      const std::string& t = WholeNumbers()[static_cast<size_t>(static_cast<int>(v) + kWhole)];
      out_.append(t);
      return;
    }
    out_.append(FloatText(v));
  }

  void String(const std::string& s) {
    if (Plain(s)) {
      out_.push_back('"');
      out_.append(s);
      out_.push_back('"');
      return;
    }
    // Escapes and anything beyond ASCII: the serializer's own form. A bad byte becomes U+FFFD
    // when replaced and vanishes when ignored, so the two differ exactly when it is not UTF-8
    // (checked without exceptions, which a web build cannot catch).
    const ojson j = s;
    std::string text = j.dump(-1, ' ', false, ojson::error_handler_t::replace);
    if (text.find("\xEF\xBF\xBD") != std::string::npos && text != j.dump(-1, ' ', false, ojson::error_handler_t::ignore))
      ok_ = false;
    out_.append(text);
  }

  void Position(Vec3 p) {
    Raw("{\"x\":");
    Number(p.x);
    Raw(",\"y\":");
    Number(p.y);
    Raw(",\"z\":");
    Number(p.z);
    out_.push_back('}');
  }

  void Position(Vec3Int p) {
    Raw("{\"x\":");
    Int(p.x);
    Raw(",\"y\":");
    Int(p.y);
    Raw(",\"z\":");
    Int(p.z);
    out_.push_back('}');
  }

 private:
  static constexpr int kWhole = 64;

  // Printable ASCII that needs no escape.
  static bool Plain(const std::string& s) {
    for (unsigned char c : s)
      if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
    return true;
  }

  static std::string FloatText(double v) {
    if (!std::isfinite(v)) return "null";
    std::array<char, 64> buf{};
    char* end = nlohmann::detail::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), end);
  }

  static const std::vector<std::string>& WholeNumbers() {
    static const std::vector<std::string> table = [] {
      std::vector<std::string> t;
      for (int i = -kWhole; i <= kWhole; ++i) t.push_back(FloatText(static_cast<double>(i)));
      return t;
    }();
    return table;
  }

  std::string& out_;
  bool ok_ = true;
};

template <class R>
void PlainRecord(SaveWriter& w, const R& r) {
  w.Raw("{\"path\":");
  w.String(r.path);
  w.Raw(",\"position\":");
  w.Position(r.position);
  w.Raw(",\"name\":");
  w.String(r.name);
  w.Raw(",\"ID\":");
  w.Int(r.ID);
  w.Raw("}");
}

void RoleRecord(SaveWriter& w, const Role& r) {
  w.Raw("{\"path\":");
  w.String(r.path);
  w.Raw(",\"position\":");
  w.Position(r.position);
  // How the engine's serializer writes a link to an engine object.
  w.Raw(",\"RoleData\":{\"instanceID\":0},\"go\":{\"instanceID\":0},\"holder\":{\"instanceID\":0},\"name\":");
  w.String(r.name);
  w.Raw(",\"tag\":");
  w.String(r.tag);
  w.Raw(",\"ID\":");
  w.Int(r.ID);
  w.Raw(",\"hp\":");
  w.Int(r.hp);
  w.Raw("}");
}

template <class R, class F>
void List(SaveWriter& w, std::string_view key, const std::vector<std::shared_ptr<R>>& list, F write) {
  w.Raw(key);
  w.Raw("[");
  bool first = true;
  for (const auto& r : list) {
    if (!r) continue;
    if constexpr (std::is_same_v<R, Role>) {
      // A role struck dead waits a moment before it is removed; a save in that moment leaves it out.
      if (r->hp <= 0) continue;
    }
    if (!first) w.Raw(",");
    first = false;
    write(w, *r);
    if (w.over()) return;
  }
  w.Raw("]");
}

void MapRecord(SaveWriter& w, const MainMapData& m) {
  w.Raw("{\"xInMap\":");
  w.Int(m.xInMap);
  w.Raw(",\"yInMap\":");
  w.Int(m.yInMap);
  List(w, ",\"weathers\":", m.weathers, PlainRecord<Weather>);
  List(w, ",\"floors\":", m.floors, PlainRecord<Floor>);
  List(w, ",\"walls\":", m.walls, PlainRecord<Wall>);
  List(w, ",\"roles\":", m.roles, RoleRecord);
  List(w, ",\"landmarks\":", m.landmarks, PlainRecord<Landmark>);
  List(w, ",\"items\":", m.items, PlainRecord<Item>);
  w.Raw("}");
}

// ---- reading ----

// Where the builder puts walls, doors and windows: rectangle corners are drawn from ranges
// of their own, and doors and windows go one cell beyond them. The y range follows the offset
// from the scene origin rather than the floor grid, so past an offset of 1 it reaches below
// the grid; a building may stand there, and its save must load.
struct BuildingReach {
  int64_t cornerMinX, cornerMaxX, cornerMinY, cornerMaxY;  // every building cell
  int64_t minX, maxX, minY, maxY;                          // and every door and window

  explicit BuildingReach(const MyData& d) {
    const int64_t cols = d.mainMapCols, rows = d.mainMapRows, offset = d.mainMapYOffset;
    // A draw from an empty range gives its low end.
    cornerMinX = -(cols - 1) / 2 + 1;
    cornerMaxX = std::max(cornerMinX, (cols - 1) / 2 - 1);
    cornerMinY = 3 - offset - rows / 2;
    cornerMaxY = std::max(cornerMinY, offset + rows / 2 - 2);
    minX = cornerMinX - 1;
    maxX = cornerMaxX + 1;
    minY = cornerMinY - 1;
    maxY = cornerMaxY + 1;
  }
  uint64_t BuildingCells() const {
    return static_cast<uint64_t>(cornerMaxX - cornerMinX + 1) * static_cast<uint64_t>(cornerMaxY - cornerMinY + 1);
  }
};

// What a save of these settings can hold: the rules never put anything else in one.
struct Bounds {
  int mapSizeX, mapSizeY;
  int minX, maxX, minY, maxY;  // the cells of a map
  size_t cells;                // how many a map has: no list of a map is longer
  // Walls, doors and windows: the cells of the map and the building's reach.
  int64_t wallMinX, wallMaxX, wallMinY, wallMaxY;
  // Wall tiles stand on distinct cells, and so do doors and windows: at most two records a cell.
  size_t wallRecords;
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
        maxDifficulty(d.mapSizeX + d.mapSizeY - 1) {
    const BuildingReach reach(d);
    wallMinX = std::min<int64_t>(minX, reach.minX);
    wallMaxX = std::max<int64_t>(maxX, reach.maxX);
    wallMinY = std::min<int64_t>(minY, reach.minY);
    wallMaxY = std::max<int64_t>(maxY, reach.maxY);
    wallRecords = 2 * static_cast<size_t>(wallMaxX - wallMinX + 1) * static_cast<size_t>(wallMaxY - wallMinY + 1);
  }
  bool InWorld(int x, int y) const { return x >= 0 && x < mapSizeX && y >= 0 && y < mapSizeY; }
  // Weathers stand in a row just above the top row of cells.
  bool OnCell(float x, float y, bool weather) const {
    return x >= static_cast<float>(minX) && x <= static_cast<float>(maxX) && y >= static_cast<float>(minY) &&
           y <= static_cast<float>(maxY + (weather ? 1 : 0));
  }
  bool OnWallCell(Vec3Int p) const {
    return p.z == 0 && p.x >= wallMinX && p.x <= wallMaxX && p.y >= wallMinY && p.y <= wallMaxY;
  }
  template <class R>
  size_t MostRecords() const {
    return std::is_same_v<R, Wall> ? wallRecords : cells;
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
  if (v->size() > b.MostRecords<R>()) {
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
  if (!b.OnWallCell(p)) return "position lies outside the map";
  return {};
}

template <class R>
std::string ListFault(const std::vector<std::shared_ptr<R>>& list, const char* key, size_t map, const Bounds& b) {
  if (list.size() > b.MostRecords<R>()) return "mainMapDatas[" + std::to_string(map) + "] member \"" + key +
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
  for (auto [name, v] : {std::pair{"turnsPlayed", s.turnsPlayed}, std::pair{"enemiesBeaten", s.enemiesBeaten}})
    if (v < 0) return std::string("save member \"") + name + "\" is below 0";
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
  std::string text;
  // About 9 KB a visited map: one allocation in the common case.
  text.reserve(256 + 10000 * data.mainMapDatas.size());
  SaveWriter w(text);
  w.Raw("{\"nowLevelDifficulty\":");
  w.Int(data.nowLevelDifficulty);
  w.Raw(",\"playerPosition\":");
  w.Position(data.playerPosition);
  w.Raw(",\"nowPositionInMapIntX\":");
  w.Int(data.nowPositionInMapIntX);
  w.Raw(",\"nowPositionInMapIntY\":");
  w.Int(data.nowPositionInMapIntY);
  w.Raw(",\"playerHp\":");
  w.Int(data.playerHp);
  w.Raw(",\"playerFood\":");
  w.Int(data.playerFood);
  w.Raw(",\"playerAction\":");
  w.Int(data.playerAction);
  List(w, ",\"mainMapDatas\":", data.mainMapDatas, MapRecord);
  // The counts come after everything older readers know, and only once there is something
  // to count: a game not yet played keeps the layout its save always had.
  if (data.turnsPlayed != 0) {
    w.Raw(",\"turnsPlayed\":");
    w.Int(data.turnsPlayed);
  }
  if (data.enemiesBeaten != 0) {
    w.Raw(",\"enemiesBeaten\":");
    w.Int(data.enemiesBeaten);
  }
  if (data.worldSeed) {
    w.Raw(",\"worldSeed\":");
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, *data.worldSeed);
    w.Raw(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
  }
  if (!data.dailyWorld.empty()) {
    w.Raw(",\"daily\":");
    w.String(data.dailyWorld);
  }
  w.Raw("}");
  // A name that is not UTF-8, or a text the reader would refuse for its size: better no save
  // than one that does not load.
  if (!w.ok() || text.size() > kMaxBytes) return std::nullopt;
  return text;
}

namespace {

// The longest texts of the parts of a save: each template with its numbers and names taken
// out, plus room for them (an int of 32 bits or a cell as "-123.0"; names and tags of
// kNameBytes). Paths are the kinds' folders, "LandmarksData" the longest.
constexpr uint64_t kNumberBytes = 11;
constexpr uint64_t Text(std::string_view t, uint64_t numbers, uint64_t names) {
  return t.size() + numbers * kNumberBytes + names * SaveFile::kNameBytes;
}
constexpr uint64_t kPlainRecordBytes =
    Text(R"({"path":"LandmarksData","position":{"x":,"y":,"z":},"name":"","ID":})", 4, 1);
constexpr uint64_t kRoleRecordBytes =
    Text(R"({"path":"RolesData","position":{"x":,"y":,"z":},"RoleData":{"instanceID":0},"go":{"instanceID":0},)"
         R"("holder":{"instanceID":0},"name":"","tag":"","ID":,"hp":})",
         5, 2);
constexpr uint64_t kMapBytes =
    Text(R"({"xInMap":,"yInMap":,"weathers":[],"floors":[],"walls":[],"roles":[],"landmarks":[],"items":[]})", 2, 0);
constexpr uint64_t kSaveBytes =
    Text(R"({"nowLevelDifficulty":,"playerPosition":{"x":,"y":,"z":},"nowPositionInMapIntX":,)"
         R"("nowPositionInMapIntY":,"playerHp":,"playerFood":,"playerAction":,"mainMapDatas":[],)"
         R"("turnsPlayed":,"enemiesBeaten":,"worldSeed":,"daily":"YYYY-MM-DD"})",
         11, 0) + 20;

}  // namespace

uint64_t SaveFile::LargestMapText(const MyData& d) {
  const Bounds b(d);
  const BuildingReach reach(d);
  // Every record a map can gain: three weathers, a floor a cell, the exit and four arrows,
  // two food and a medicine, the player and d / 4 enemies (fewer when the cells run out).
  const uint64_t cells = b.cells;
  const uint64_t roles = std::min<uint64_t>(1 + static_cast<uint64_t>(std::max(0, b.maxDifficulty)) / 4, cells);
  // Walls: the corner ranges filled, and the doors and windows drawn for them (a share of the
  // building cells, at least one each) with a door for each part of the building, but never
  // more than the cells they can stand on.
  const uint64_t building = reach.BuildingCells();
  auto share = [&](float ratio) {
    return std::max<uint64_t>(1, static_cast<uint64_t>(ratio * static_cast<float>(building)));
  };
  const uint64_t openings =
      std::min<uint64_t>(b.wallRecords / 2, share(d.maxCountDoorRatio) + share(d.maxCountWindowRatio) +
                                                static_cast<uint64_t>(std::max(1, d.maxBuildingSquareCount)));
  const uint64_t plain = 3 + cells + building + openings + 5 + 3;
  // Each record but the first of its list has a comma before it.
  return kMapBytes + plain * (kPlainRecordBytes + 1) + roles * (kRoleRecordBytes + 1);
}

uint64_t SaveFile::LargestText(const MyData& d) {
  const uint64_t maps = static_cast<uint64_t>(std::max(0, d.mapSizeX)) * static_cast<uint64_t>(std::max(0, d.mapSizeY));
  return kSaveBytes + maps * (LargestMapText(d) + 1);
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
  json j = ParseJson(text);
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
  // Saves from before the counts have none: they start from 0.
  f.Int("turnsPlayed", save->turnsPlayed).Int("enemiesBeaten", save->enemiesBeaten);
  if (!f.ok()) return refuse(f.error());
  if (const json* seed = f.Member("worldSeed")) {
    if (!seed->is_number_unsigned()) return refuse("save member \"worldSeed\" is not a whole number from 0");
    save->worldSeed = seed->get<uint64_t>();
  }
  if (const json* day = f.Member("daily")) {
    if (!day->is_string() || !ParseDay(day->get<std::string>())) return refuse("save member \"daily\" is not a day");
    save->dailyWorld = day->get<std::string>();
  }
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
  // Records the file leaves short (missing members, "0" for "0.0") come back whole: what loads
  // must save again.
  if (!ToJson(*save)) return refuse("too large once written again");
  return save;
}

}  // namespace fc
