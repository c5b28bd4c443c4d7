/*
 * Builds tile assets from JSON and works out how each cell of a tile map looks from the tiles
 * around it. A load runs the maker registered for the tile's kind, then resolves references to
 * other tiles while the unfinished tile is listed in a shared table, which is what lets tiles
 * refer to each other in a circle. A map stores a tile pointer and a cached look per cell. Edits
 * only mark cells as stale, and the next read of looks recomputes them by asking each tile, which
 * in turn reads the neighbouring tiles from the map.
 */
#include "platform/tilemap/tilemap.h"

#include <climits>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/resources/resources.h"
#include "platform/scene/component_registry.h"

namespace fc {

// ---- loading ----

namespace {

// The flag records that a raw pointer to the unfinished tile has gone out, which decides whether a
// failed tile must be kept alive.
struct InProgress {
  std::shared_ptr<TileBase> tile;
  bool handedOut = false;
};

// Tiles between their maker and the end of ResolveReferences, by store and path. A tile
// that refers back to one of these gets the unfinished object, which is what the store
// will hold once the load ends.
std::map<std::pair<const Resources*, std::string>, InProgress>& Loading() {
  static std::map<std::pair<const Resources*, std::string>, InProgress> m;
  return m;
}

// A tile that failed after another tile took a pointer to it stays alive here, so that
// pointer never dangles; its own load still gives nothing, so no cell can hold it.
std::vector<std::shared_ptr<TileBase>>& Orphans() {
  static std::vector<std::shared_ptr<TileBase>> v;
  return v;
}

// Built on first use, so a Register call made during static initialisation already finds the table
// with its built-in kind.
std::map<std::string, TileRegistry::Maker>& Makers() {
  static std::map<std::string, TileRegistry::Maker> m = {
      {"RuleTile",
       [](Resources& res, const nlohmann::json& j, std::string& error) -> std::shared_ptr<TileBase> {
         auto t = std::make_shared<RuleTile>();
         if (!t->ReadRules(res, j, error)) return nullptr;
         return t;
       }},
  };
  return m;
}

// The path is checked before the store is asked whether the picture exists. `out` is assigned
// before those checks, so after a failure it may hold a rejected path and must not be used.
bool ReadSprite(Resources& res, const nlohmann::json& j, const char* key, std::string& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    error = std::string("\"") + key + "\" must name a picture";
    return false;
  }
  out = it->get<std::string>();
  if (!Resources::IsSafePath(out)) {
    error = "picture path \"" + out + "\" is not a plain resource path";
    return false;
  }
  if (!res.Exists(out, ".png")) {
    error = "picture \"" + out + "\" does not exist";
    return false;
  }
  return true;
}

// Only a missing key takes the fallback; a value of another type, such as 1 or null, is an error
// and leaves `out` untouched.
bool ReadBool(const nlohmann::json& j, const char* key, bool fallback, bool& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) {
    out = fallback;
    return true;
  }
  if (!it->is_boolean()) {
    error = std::string("\"") + key + "\" must be true or false";
    return false;
  }
  out = it->get<bool>();
  return true;
}

}  // namespace

// Registering a kind again replaces its maker, the built-in one included.
void TileRegistry::Register(const std::string& kind, Maker m) { Makers()[kind] = std::move(m); }

// The pointer stays valid when other kinds are registered later, because map entries do not move.
const TileRegistry::Maker* TileRegistry::Find(const std::string& kind) {
  auto& m = Makers();
  auto it = m.find(kind);
  return it == m.end() ? nullptr : &it->second;
}

bool TileBase::ResolveReferences(Resources&, std::string&) { return true; }

const TileBase* TileBase::LoadReference(Resources& res, const std::string& tilePath, std::string& error) {
  if (!Resources::IsSafePath(tilePath)) {
    error = "tile path \"" + tilePath + "\" is not a plain resource path";
    return nullptr;
  }
  // A tile still being loaded is handed over directly, never through the store: the store
  // must only ever hold a tile once its load has ended, failed or not.
  if (auto it = Loading().find(std::make_pair(static_cast<const Resources*>(&res), tilePath)); it != Loading().end()) {
    it->second.handedOut = true;
    return it->second.tile.get();
  }
  auto t = res.Get<TileBase>(tilePath);
  if (!t) error = "tile \"" + tilePath + "\" cannot be loaded";
  return t.get();
}

std::shared_ptr<TileBase> TileBase::LoadAsset(Resources& res, const std::string& path) {
  const auto key = std::make_pair(static_cast<const Resources*>(&res), path);
  if (auto it = Loading().find(key); it != Loading().end()) {
    // Reached only by a maker that loads tiles with Resources::Load instead of
    // LoadReference; the unfinished tile is what the store will hold if its load succeeds.
    it->second.handedOut = true;
    return it->second.tile;
  }
  auto j = res.ReadJson(path);
  if (!j) return nullptr;
  auto report = [&](const std::string& why) {
    res.ReportOnce(path, "farcorner: tile " + res.FilePath(path, ".json").string() + ": " + why);
  };
  if (!j->is_object()) {
    report("not a JSON object");
    return nullptr;
  }
  auto kindIt = j->find("kind");
  if (kindIt == j->end() || !kindIt->is_string()) {
    report("\"kind\" is missing");
    return nullptr;
  }
  const TileRegistry::Maker* maker = TileRegistry::Find(kindIt->get<std::string>());
  if (!maker) {
    report("unknown kind \"" + kindIt->get<std::string>() + "\"");
    return nullptr;
  }
  std::string error;
  std::shared_ptr<TileBase> tile = (*maker)(res, *j, error);
  if (!tile) {
    report(error.empty() ? "invalid tile data" : error);
    return nullptr;
  }
  tile->path = path;
  // From here a circle can close: if A lists B and B lists A, loading B finds A in this table,
  // takes its address and sets the flag, and then A finishes. The entry holds a second reference,
  // so erasing it below does not destroy the tile.
  Loading()[key] = {tile, false};
  const bool ok = tile->ResolveReferences(res, error);
  // The flag has to be read before the entry is erased, and after resolving, since that is when it
  // gets set.
  const bool handedOut = Loading()[key].handedOut;
  Loading().erase(key);
  if (!ok) {
    report(error.empty() ? "invalid tile reference" : error);
    if (handedOut) Orphans().push_back(std::move(tile));
    return nullptr;
  }
  return tile;
}

// ---- rule tiles ----

const Vec3Int RuleTile::kOffsets[8] = {{-1, 1, 0}, {0, 1, 0},  {1, 1, 0},  {-1, 0, 0},
                                       {1, 0, 0},  {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}};

// The tile's own collider value is read before the rules because each rule falls back to it.
// Without "rules" the tile is valid and uses its defaults everywhere. A failure can leave the
// fields half filled, so the caller must drop the tile.
bool RuleTile::ReadRules(Resources& res, const nlohmann::json& j, std::string& error) {
  if (!ReadSprite(res, j, "defaultSprite", defaultSprite, error)) return false;
  if (!ReadBool(j, "collider", true, defaultCollider, error)) return false;
  if (!ReadOutline(j, error)) return false;
  rules.clear();
  auto it = j.find("rules");
  if (it == j.end()) return true;
  if (!it->is_array()) {
    error = "\"rules\" must be a list";
    return false;
  }
  for (size_t r = 0; r < it->size(); ++r) {
    const auto& rj = (*it)[r];
    const std::string where = "rule " + std::to_string(r) + ": ";
    if (!rj.is_object()) {
      error = where + "not an object";
      return false;
    }
    Rule rule;
    auto nb = rj.find("neighbors");
    if (nb == rj.end() || !nb->is_array() || nb->size() != 8) {
      error = where + "\"neighbors\" must list 8 codes";
      return false;
    }
    for (size_t i = 0; i < 8; ++i) {
      const auto& c = (*nb)[i];
      // The type test comes first because reading a non-number would throw. The range is tested in
      // 64 bits before narrowing; otherwise 4294967297 would turn into code 1. AcceptsCode is
      // virtual, so a subclass can let its own codes through here.
      if (!c.is_number_integer() || c.get<int64_t>() < INT32_MIN || c.get<int64_t>() > INT32_MAX ||
          !AcceptsCode(static_cast<int>(c.get<int64_t>()))) {
        error = where + "code " + c.dump() + " is not known to this tile";
        return false;
      }
      rule.neighbors[i] = static_cast<int>(c.get<int64_t>());
    }
    std::string spriteError;
    if (!ReadSprite(res, rj, "sprite", rule.sprite, spriteError) ||
        !ReadBool(rj, "collider", defaultCollider, rule.collider, spriteError)) {
      error = where + spriteError;
      return false;
    }
    rules.push_back(std::move(rule));
  }
  return true;
}

// An empty list still gives the tile outline shape, just with no open sides towards listed tiles.
// Only the paths are kept here; they become pointers in ResolveReferences, once this tile can
// itself be found by the tiles it names.
bool RuleTile::ReadOutline(const nlohmann::json& j, std::string& error) {
  outlineShape = false;
  outlineOpenToPaths.clear();
  auto it = j.find("outline");
  if (it == j.end()) return true;
  if (!it->is_array()) {
    error = "\"outline\" must list tile paths";
    return false;
  }
  for (const auto& p : *it) {
    if (!p.is_string() || p.get_ref<const std::string&>().empty()) {
      error = "\"outline\" must list tile paths";
      return false;
    }
    outlineOpenToPaths.push_back(p.get<std::string>());
  }
  outlineShape = true;
  return true;
}

bool RuleTile::ResolveReferences(Resources& res, std::string& error) {
  outlineOpenTo.clear();
  for (const std::string& p : outlineOpenToPaths) {
    const TileBase* t = LoadReference(res, p, error);
    if (!t) return false;
    outlineOpenTo.push_back(t);
  }
  return true;
}

// Tiles are compared by address, so two assets with equal data still count as different. An empty
// cell (nullptr) fails kThis and satisfies kNotThis, and a code not handled here matches nothing.
bool RuleTile::RuleMatch(int code, const TileBase* other) const {
  switch (code) {
    case kThis: return other == this;
    case kNotThis: return other != this;
  }
  return false;
}

// Rules are tried in order and the first match wins, so a rule of eight zeros hides all rules
// after it. Codes {0, 2, 0, 0, 0, 0, 0, 0} match when the cell above does not hold this tile.
// Neighbours are read through GetTile only, never through their looks, so the order in which cells
// are resolved does not matter.
TileData RuleTile::GetTileData(Vec3Int cell, const Tilemap& map) const {
  TileData d{defaultSprite, defaultCollider};
  for (const Rule& rule : rules) {
    bool match = true;
    for (int i = 0; i < 8 && match; ++i) {
      const int code = rule.neighbors[i];
      if (code == kAny) continue;
      const Vec3Int o = kOffsets[i];
      match = RuleMatch(code, map.GetTile(Vec3Int(cell.x + o.x, cell.y + o.y, cell.z + o.z)));
    }
    if (match) {
      d = {rule.sprite, rule.collider};
      break;
    }
  }
  // This has to follow the rules, since a matching rule replaces the whole TileData, outline
  // fields included, and also decides whether the cell collides. Without a collider no sides are
  // set.
  if (outlineShape) {
    d.outlineShape = true;
    if (d.collider) {
      struct Side {
        int dx, dy;
        uint8_t bit;
      };
      static constexpr Side kSides[4] = {
          {0, 1, TileSide::Up}, {-1, 0, TileSide::Left}, {1, 0, TileSide::Right}, {0, -1, TileSide::Down}};
      for (const Side& s : kSides) {
        const TileBase* n = map.GetTile(Vec3Int(cell.x + s.dx, cell.y + s.dy, cell.z));
        // Any outline tile opens the side, not only this same asset; an empty cell closes it. With
        // an outline tile on the left only, the sides are Up, Right and Down: 1 + 4 + 8 = 13.
        const bool open = (n && n->JoinsOutline()) ||
                          (n && std::find(outlineOpenTo.begin(), outlineOpenTo.end(), n) != outlineOpenTo.end());
        if (!open) d.outlineSides |= s.bit;
      }
    }
  }
  return d;
}

// ---- tile map ----

void Tilemap::SetTile(Vec3Int cell, const TileBase* tile) {
  if (tile) {
    // The blank TileData is a placeholder that Resolve fills before a look is handed out.
    cells_[cell] = {tile, TileData{}};
  } else if (cells_.erase(cell) == 0) {
    return;  // clearing an empty cell changes nothing
  }
  stale_.push_back(cell);
  // Neighbours past the edge of int have no cell to go stale.
  auto fits = [](int v, int o) { return o >= 0 ? v <= INT_MAX - o : v >= INT_MIN - o; };
  // The offsets are symmetric, so the eight cells this one looks at are also the eight whose rules
  // look at it.
  for (const Vec3Int& o : RuleTile::kOffsets)
    if (fits(cell.x, o.x) && fits(cell.y, o.y) && fits(cell.z, o.z))
      stale_.push_back(Vec3Int(cell.x + o.x, cell.y + o.y, cell.z + o.z));
  ++revision_;
}

const TileBase* Tilemap::GetTile(Vec3Int cell) const {
  auto it = cells_.find(cell);
  return it == cells_.end() ? nullptr : it->second.first;
}

void Tilemap::ClearAllTiles() {
  if (cells_.empty()) return;
  cells_.clear();
  stale_.clear();
  ++revision_;
}

// The pointer lasts until the cell is cleared, but what it points to is blanked when the cell is
// set again and rewritten when it is next resolved.
const TileData* Tilemap::GetCellData(Vec3Int cell) const {
  Resolve();
  auto it = cells_.find(cell);
  return it == cells_.end() ? nullptr : &it->second.second;
}

void Tilemap::Resolve() const {
  if (stale_.empty()) return;
  // Overlapping edits mark cells repeatedly: two tiles set side by side add 18 entries, of which
  // 12 are distinct and only the two filled cells are computed.
  std::sort(stale_.begin(), stale_.end());
  stale_.erase(std::unique(stale_.begin(), stale_.end()), stale_.end());
  std::vector<Vec3Int> todo;
  // The list is emptied before any tile is asked, so a tile class that calls GetCellData from
  // GetTileData returns from the nested Resolve at once instead of recursing. It may then see the
  // old look of a cell whose turn has not come.
  todo.swap(stale_);
  for (const Vec3Int& cell : todo) {
    auto it = cells_.find(cell);
    // Cleared cells and empty neighbours are in the list too and are skipped here.
    if (it != cells_.end()) it->second.second = it->second.first->GetTileData(cell, *this);
  }
}

void RegisterTilemapComponents(ComponentRegistry& reg) { reg.Register<Tilemap>("Tilemap"); }

}  // namespace fc
