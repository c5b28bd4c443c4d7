#include "game/world_map_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/records.h"
#include "world/save_data.h"

namespace fc {

namespace {

using Cell = std::pair<int, int>;

constexpr int kFarOff = 4096;

Cell CellOf(Vec3 p) {
  // Clamped before the cast, so a position no map has still turns into a whole cell.
  auto whole = [](float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e6f, 1e6f)) : INT_MAX / 2; };
  return {whole(std::round(p.x)), whole(std::round(p.y))};
}

// Rows of cells into rectangles: each row's runs, and a run that repeats the one under it
// grows that rectangle. A building of a few joined rectangles gives a few.
std::vector<CellRect> Merge(const std::set<Cell>& cells) {
  std::map<int, std::vector<std::pair<int, int>>> runs;  // y -> [x0, x1)
  for (auto [x, y] : cells) {
    auto& row = runs[y];
    if (!row.empty() && row.back().second == x) ++row.back().second;
    else row.push_back({x, x + 1});
  }
  std::vector<CellRect> out;
  std::map<std::pair<int, int>, size_t> open;  // a run's span -> its rectangle, if it reached the row below
  for (auto& [y, row] : runs) {
    std::map<std::pair<int, int>, size_t> next;
    for (auto span : row) {
      auto it = open.find(span);
      if (it != open.end() && out[it->second].y1 == y) {
        out[it->second].y1 = y + 1;
        next[span] = it->second;
      } else {
        out.push_back({span.first, y, span.second, y + 1});
        next[span] = out.size() - 1;
      }
    }
    open = std::move(next);
  }
  return out;
}

// Unit edges into stretches along their lines.
std::vector<CellEdge> Join(std::vector<CellEdge> unit) {
  std::sort(unit.begin(), unit.end(), [](const CellEdge& a, const CellEdge& b) {
    return std::tie(a.horizontal, a.at, a.from) < std::tie(b.horizontal, b.at, b.from);
  });
  std::vector<CellEdge> out;
  for (const CellEdge& e : unit) {
    if (!out.empty() && out.back().horizontal == e.horizontal && out.back().at == e.at && out.back().to == e.from)
      out.back().to = e.to;
    else out.push_back(e);
  }
  return out;
}

Color Rgb(int r, int g, int b, float a = 1) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, a}; }

GameObject* Box(Transform* parent, const std::string& name, Vec2 pos, Vec2 size, Color color) {
  GameObject* o = parent->gameObject()->scene()->CreateGameObject(name, parent);
  o->transform.localPosition = Vec3(pos.x, pos.y, 0);
  o->transform.size = size;
  o->AddComponent<Image>()->color = color;
  return o;
}

}  // namespace

WorldMapGrid WorldMapGrid::For(const MyData& d) {
  const int w = std::max(1, d.mapSizeX), h = std::max(1, d.mapSizeY);
  WorldMapGrid g;
  if (w * 128 <= kWorldMapWidth && h * 128 <= kWorldMapHeight) {
    g.originX = static_cast<float>(d.nowPosX);
    g.originY = static_cast<float>(d.nowPosY);
    return g;
  }
  g.square = std::min(kWorldMapWidth / w, kWorldMapHeight / h);
  g.originX = kWorldMapCentreX - (w - 1) * g.square / 2;
  g.originY = kWorldMapCentreY - (h - 1) * g.square / 2;
  return g;
}

MapSketch SketchMap(const MainMapData& map, const MyData& d) {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  // A broken save may place a thing anywhere; what lies far off any map is left undrawn.
  auto sane = [](Cell c) {
    return c.first >= -kFarOff && c.first <= kFarOff && c.second >= -kFarOff && c.second <= kFarOff;
  };
  auto widen = [&](Cell c) {
    x0 = std::min(x0, c.first);
    y0 = std::min(y0, c.second);
    x1 = std::max(x1, c.first);
    y1 = std::max(y1, c.second);
  };
  for (const auto& f : map.floors)
    if (sane(CellOf(f->position))) widen(CellOf(f->position));
  if (map.floors.empty()) {
    widen({-(d.mainMapCols / 2), d.mainMapYOffset - d.mainMapRows / 2});
    widen({d.mainMapCols / 2, d.mainMapYOffset + d.mainMapRows / 2 - 1});
  }
  std::set<Cell> walls, doors, windows;
  for (const auto& w : map.walls) {
    const Cell c{w->position.x, w->position.y};
    if (!sane(c)) continue;
    widen(c);
    if (w->name == "WallTiles") walls.insert(c);
    else if (w->name == "DoorTiles") doors.insert(c);
    else if (w->name == "WindowTiles") windows.insert(c);
  }
  MapSketch s;
  for (const auto& l : map.landmarks)
    if (l->name == "Exit") {
      const Cell c = CellOf(l->position);
      if (!sane(c)) continue;
      widen(c);
      s.exits.push_back({static_cast<float>(c.first), static_cast<float>(c.second)});
    }
  s.minX = x0;
  s.minY = y0;
  s.cols = x1 - x0 + 1;
  s.rows = y1 - y0 + 1;
  s.building = Merge(walls);
  for (auto [x, y] : doors) s.doors.push_back({static_cast<float>(x), static_cast<float>(y)});
  // A side faces out where the cell across is no wall; a door there leaves it open.
  std::vector<CellEdge> outline, glass;
  for (auto [x, y] : walls) {
    const struct {
      Cell across;
      CellEdge edge;
    } sides[] = {{{x, y + 1}, {true, y + 1, x, x + 1}},
                 {{x, y - 1}, {true, y, x, x + 1}},
                 {{x - 1, y}, {false, x, y, y + 1}},
                 {{x + 1, y}, {false, x + 1, y, y + 1}}};
    for (const auto& side : sides) {
      if (walls.count(side.across) || doors.count(side.across)) continue;
      (windows.count(side.across) ? glass : outline).push_back(side.edge);
    }
  }
  s.outline = Join(std::move(outline));
  s.windows = Join(std::move(glass));
  return s;
}

std::string MapViewName(int x, int y) { return "MapView" + std::to_string(x) + "_" + std::to_string(y); }

void BuildWorldMapView(Transform* views, Transform* veils, const SaveData& save, const MyData& d,
                       std::string (*veilName)(int, int), std::vector<ObjectRef>& made) {
  const WorldMapGrid grid = WorldMapGrid::For(d);
  std::set<Cell> visited;
  for (const auto& m : save.mainMapDatas) {
    if (!m || m->xInMap < 0 || m->yInMap < 0 || m->xInMap >= d.mapSizeX || m->yInMap >= d.mapSizeY) continue;
    if (!visited.insert({m->xInMap, m->yInMap}).second || !views) continue;
    const MapSketch s = SketchMap(*m, d);
    // The map at the largest cells that leave a margin in its square.
    const float room = grid.square * 0.86f;
    const float cell = std::min(room / s.cols, room / s.rows);
    const Vec2 size{s.cols * cell, s.rows * cell};
    GameObject* view = Box(views, MapViewName(m->xInMap, m->yInMap), grid.Centre(m->xInMap, m->yInMap), size,
                           Rgb(0x5a, 0x6a, 0x4c));
    made.emplace_back(view);
    Transform* t = &view->transform;
    // Local positions from the view's lower left corner, in cells.
    auto at = [&](float cx, float cy) { return Vec2{cx * cell - size.x / 2, cy * cell - size.y / 2}; };
    for (const CellRect& r : s.building)
      Box(t, "Building", at((r.x0 + r.x1) / 2.0f - s.minX, (r.y0 + r.y1) / 2.0f - s.minY),
          {(r.x1 - r.x0) * cell, (r.y1 - r.y0) * cell}, Rgb(0xb0, 0x7e, 0x4e));
    // Thick enough to see on a phone, never so thick that it reaches the next cell's sides.
    const float thick = std::min(cell * 0.5f, std::max(1.5f, cell * 0.22f));
    auto edges = [&](const std::vector<CellEdge>& list, const char* name, Color c) {
      for (const CellEdge& e : list) {
        const float len = (e.to - e.from) * cell + thick;
        if (e.horizontal)
          Box(t, name, at((e.from + e.to) / 2.0f - s.minX, static_cast<float>(e.at - s.minY)), {len, thick}, c);
        else Box(t, name, at(static_cast<float>(e.at - s.minX), (e.from + e.to) / 2.0f - s.minY), {thick, len}, c);
      }
    };
    edges(s.outline, "Outline", Rgb(0x1d, 0x17, 0x22));
    edges(s.windows, "Window", Rgb(0x74, 0xa6, 0xc8));
    for (Vec2 c : s.doors)
      Box(t, "Door", at(c.x - s.minX + 0.5f, c.y - s.minY + 0.5f), {cell, cell}, Rgb(0xf8, 0xd6, 0x6a));
    for (Vec2 c : s.exits) {
      GameObject* exit = Box(t, "Exit", at(c.x - s.minX + 0.5f, c.y - s.minY + 0.5f), {cell, cell}, Color{1, 1, 1, 1});
      exit->GetComponent<Image>()->sprite = "Sprites/Exit";
    }
  }
  if (!veils || static_cast<long long>(d.mapSizeX) * d.mapSizeY > kMaxVeiledMaps) return;
  const float font = grid.square * 0.5f;
  for (int wx = 0; wx < d.mapSizeX; ++wx)
    for (int wy = 0; wy < d.mapSizeY; ++wy) {
      if (visited.count({wx, wy})) continue;
      GameObject* veil = Box(veils, veilName(wx, wy), grid.Centre(wx, wy), {grid.square - 4, grid.square - 4},
                             Rgb(0x16, 0x15, 0x1a, 0.94f));
      made.emplace_back(veil);
      if (font < 12) continue;  // too small to read: the veil alone says it
      GameObject* mark = veil->scene()->CreateGameObject("Unknown", &veil->transform);
      mark->transform.localPosition = Vec3(0, 0, 0);  // a new child keeps its world place until told
      mark->transform.size = {grid.square, grid.square};
      auto* text = mark->AddComponent<Text>();
      text->text.assign(1, '?');  // not = "?": g++ 12 warns falsely (-Wrestrict) on it when optimising
      text->fontSize = static_cast<int>(font);
      text->color = Rgb(0x6d, 0x6a, 0x70);
    }
}

}  // namespace fc
