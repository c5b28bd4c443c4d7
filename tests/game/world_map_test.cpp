// The world map panel draws every visited map as its record holds it and veils the rest.
// The drawn pictures are read back into cells, so a flipped axis, a lost rectangle or an
// outline across a doorway shows as a cell that differs from the record.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/game_manager.h"
#include "game/world_map_view.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "support/record_builders.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/records.h"
#include "world/save_data.h"

namespace fc {
namespace {

using test::GameHarness;
using Cell = std::pair<int, int>;

Cell CellOf(Vec3 p) { return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))}; }

// What a record says the picture must show.
struct Expected {
  int minX = 0, minY = 0, cols = 0, rows = 0;
  std::set<Cell> walls, doors, windows, exits;
};

Expected FromRecord(const MainMapData& m) {
  Expected e;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
  for (const auto& f : m.floors) {
    auto [x, y] = CellOf(f->position);
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  e.minX = x0, e.minY = y0, e.cols = x1 - x0 + 1, e.rows = y1 - y0 + 1;
  for (const auto& w : m.walls) {
    const Cell c{w->position.x, w->position.y};
    (w->name == "WallTiles" ? e.walls : w->name == "DoorTiles" ? e.doors : e.windows).insert(c);
  }
  for (const auto& l : m.landmarks)
    if (l->name == "Exit") e.exits.insert(CellOf(l->position));
  return e;
}

// A drawn piece in the map's corner coordinates (cell (minX, minY) spans 0..1 both ways).
struct Piece {
  std::string name;
  float x0, y0, x1, y1;
  bool Covers(float x, float y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
};

// What the picture shows, read back through the same corner coordinates.
struct Drawn {
  std::set<Cell> walls, doors, exits;
  std::vector<Piece> pieces;
  friend bool operator==(const Drawn& a, const Drawn& b) {
    return a.walls == b.walls && a.doors == b.doors && a.exits == b.exits && a.pieces.size() == b.pieces.size();
  }
};

Drawn Read(const GameObject& view, const Expected& e) {
  Drawn d;
  const Vec2 size = view.transform.size;
  const float cell = size.x / e.cols;
  EXPECT_NEAR(size.y / e.rows, cell, 1e-3) << "cells stay square";
  auto whole = [&](float v) {
    EXPECT_NEAR(v, std::round(v), 1e-3) << "a piece off the cell grid";
    return static_cast<int>(std::lround(v));
  };
  for (Transform* c : view.transform.children()) {
    const Vec3 p = c->localPosition;
    const Vec2 s = c->size;
    Piece q{c->gameObject()->name, (p.x - s.x / 2 + size.x / 2) / cell, (p.y - s.y / 2 + size.y / 2) / cell,
            (p.x + s.x / 2 + size.x / 2) / cell, (p.y + s.y / 2 + size.y / 2) / cell};
    d.pieces.push_back(q);
    if (q.name == "Building") {
      for (int x = whole(q.x0); x < whole(q.x1); ++x)
        for (int y = whole(q.y0); y < whole(q.y1); ++y)
          EXPECT_TRUE(d.walls.insert({x + e.minX, y + e.minY}).second) << "a cell drawn twice";
    } else if (q.name == "Door" || q.name == "Exit") {
      EXPECT_EQ(whole(q.x1) - whole(q.x0), 1);
      (q.name == "Door" ? d.doors : d.exits).insert({whole(q.x0) + e.minX, whole(q.y0) + e.minY});
    }
  }
  return d;
}

// The outline closes every side of the building that faces out, shows glass where a window
// stands and stays open where a door does; no line runs inside the building.
void ExpectSides(const Drawn& d, const Expected& e, const std::string& what) {
  auto covered = [&](const char* name, float x, float y) {
    for (const Piece& p : d.pieces)
      if (p.name == name && p.Covers(x, y)) return true;
    return false;
  };
  for (auto [x, y] : e.walls) {
    const float cx = x - e.minX + 0.5f, cy = y - e.minY + 0.5f;
    const struct {
      Cell across;
      float mx, my;
    } sides[] = {{{x, y + 1}, cx, cy + 0.5f}, {{x, y - 1}, cx, cy - 0.5f}, {{x - 1, y}, cx - 0.5f, cy},
                 {{x + 1, y}, cx + 0.5f, cy}};
    for (const auto& s : sides) {
      const bool wall = e.walls.count(s.across), door = e.doors.count(s.across), glass = e.windows.count(s.across);
      const std::string at = what + " side of " + std::to_string(x) + "," + std::to_string(y);
      EXPECT_EQ(covered("Outline", s.mx, s.my), !wall && !door && !glass) << at;
      EXPECT_EQ(covered("Window", s.mx, s.my), glass) << at;
    }
  }
}

void ExpectMatches(const GameObject* view, const MainMapData& m, const std::string& what) {
  ASSERT_NE(view, nullptr) << what;
  const Expected e = FromRecord(m);
  const Drawn d = Read(*view, e);
  EXPECT_EQ(d.walls, e.walls) << what;
  EXPECT_EQ(d.doors, e.doors) << what;
  EXPECT_EQ(d.exits, e.exits) << what;
  ExpectSides(d, e, what);
}

// A record from rows of text, the top row first: '#' wall, 'D' door, 'O' window, 'E' exit,
// anything else plain floor. Cell x runs from -(cols / 2), the bottom row is y -4.
std::shared_ptr<MainMapData> Sketch(int wx, int wy, const std::vector<std::string>& rows) {
  auto m = std::make_shared<MainMapData>();
  m->xInMap = wx;
  m->yInMap = wy;
  const int cols = static_cast<int>(rows[0].size()), n = static_cast<int>(rows.size());
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < cols; ++c) {
      const int x = c - cols / 2, y = n - 1 - r - 4;
      m->AddFloor(test::Rec<Floor>("Floor", Vec3(Vec2{static_cast<float>(x), static_cast<float>(y)})));
      const char k = rows[r][c];
      if (k == '#' || k == 'D' || k == 'O')
        m->AddWall(test::Rec<Wall>(k == '#' ? "WallTiles" : k == 'D' ? "DoorTiles" : "WindowTiles", Vec3Int{x, y, 0}));
      if (k == 'E') m->AddLandmark(test::Rec<Landmark>("Exit", Vec3(Vec2{static_cast<float>(x), static_cast<float>(y)})));
    }
  return m;
}

GameObject* ViewOf(GameHarness& h, int x, int y) {
  Transform* layer = h.gm()->MapPanel->transform.Find("MapPanel")->Find("MapViewLayer");
  Transform* t = layer ? layer->Find(MapViewName(x, y)) : nullptr;
  return t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
}

GameObject* VeilOf(GameHarness& h, int x, int y) {
  Transform* t = h.gm()->MapPanel->transform.Find("MapPanel")->Find("MapFogLayer")->Find(GameManager::MapFogName(x, y));
  return t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
}

bool ShowsQuestionMark(GameObject* veil) {
  for (Transform* c : veil->transform.children())
    if (auto* t = c->gameObject()->GetComponent<Text>(); t && t->text == "?") return true;
  return false;
}

class WorldMap : public ::testing::Test {
 protected:
  void TearDown() override { MyData::ResetInstance(); }
  void Travel(int flag) {
    h.gm()->SetAction(100);
    h.gm()->TouchArrow(flag);
    ASSERT_TRUE(h.Click("NextMapConfirmButton"));
    h.Step(2);
    ASSERT_TRUE(h.WaitIdle(60));
  }
  // Every visited map read back from the open panel, by world cell.
  std::map<Cell, Drawn> ReadAll() {
    std::map<Cell, Drawn> out;
    for (const auto& m : SaveData::Instance().mainMapDatas)
      if (GameObject* v = ViewOf(h, m->xInMap, m->yInMap)) out[{m->xInMap, m->yInMap}] = Read(*v, FromRecord(*m));
    return out;
  }
  GameHarness h{5};
};

TEST_F(WorldMap, FiveVisitedMapsAreDrawnAsTheirRecordsAndTheRestVeiled) {
  h.Load("Main");
  ASSERT_TRUE(h.WaitIdle(10));
  for (int flag : {3, 0, 0, 3}) Travel(flag);  // (0,0) (1,0) (1,1) (1,2) (2,2)
  ASSERT_EQ(SaveData::Instance().mainMapDatas.size(), 5u);
  ASSERT_TRUE(h.Click("MapButton"));
  const std::set<Cell> visited = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}};
  for (const auto& m : SaveData::Instance().mainMapDatas) {
    const std::string what = "map " + std::to_string(m->xInMap) + "," + std::to_string(m->yInMap);
    EXPECT_FALSE(m->walls.empty()) << what;
    ExpectMatches(ViewOf(h, m->xInMap, m->yInMap), *m, what);
  }
  const MyData& d = MyData::Instance();
  for (int x = 0; x < d.mapSizeX; ++x)
    for (int y = 0; y < d.mapSizeY; ++y) {
      const bool seen = visited.count({x, y});
      EXPECT_EQ(ViewOf(h, x, y) != nullptr, seen) << x << "," << y;
      GameObject* veil = VeilOf(h, x, y);
      EXPECT_EQ(veil != nullptr, !seen) << x << "," << y;
      if (veil) {
        EXPECT_TRUE(ShowsQuestionMark(veil)) << x << "," << y;
      }
    }
  // The marker stands on the map the player is on, over its picture.
  EXPECT_EQ(h.Find("NowPos")->transform.position(), ViewOf(h, 2, 2)->transform.position());
  // Built once: a still panel keeps its pictures and lets the loop sleep.
  const uint64_t first = ViewOf(h, 1, 1)->id();
  h.Step(30);
  ASSERT_NE(ViewOf(h, 1, 1), nullptr);
  EXPECT_EQ(ViewOf(h, 1, 1)->id(), first);
  EXPECT_EQ(h.engine().SecondsUntilDue(), std::numeric_limits<double>::infinity());

  // Saved, loaded and opened again: the same pictures and the same veils.
  const std::map<Cell, Drawn> before = ReadAll();
  ASSERT_TRUE(h.Click("CloseMapButton"));
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("SaveGameButton"));
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("LoadGameButton"));
  h.Step(2);
  ASSERT_TRUE(h.WaitIdle(60));
  ASSERT_TRUE(h.Click("MapButton"));
  EXPECT_EQ(ReadAll(), before);
  for (int x = 0; x < d.mapSizeX; ++x)
    for (int y = 0; y < d.mapSizeY; ++y) EXPECT_EQ(VeilOf(h, x, y) == nullptr, visited.count({x, y}) == 1);
  ASSERT_TRUE(h.Click("CloseMapButton"));
  h.Step();
  EXPECT_EQ(ViewOf(h, 0, 0), nullptr) << "the pictures go with the panel";
}

TEST_F(WorldMap, EveryBuildingShapeIsDrawnCellForCell) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"a box with a door below", {".......", ".......", ".####..", ".####..", ".####..", "..D....", ".......",
                                   ".......", ".......", "......E"}},
      {"an L with doors and windows all round", {"...O...", "..###..", "..###D.", "O.##...", "D###...", ".####O.",
                                                 ".##....", "..D....", ".......", "E......"}},
      {"a courtyard", {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "...D...", ".......", ".......",
                       ".......", "......."}},
      {"one wall cell", {"...", "D#O", "..E"}},
      {"a wide strip", {"...............", "O#############D", "..............E"}},
      {"no building, the exit in a corner", {"E......", ".......", "......."}},
  };
  std::vector<std::shared_ptr<MainMapData>> maps;
  for (const Case& c : cases) {
    maps.push_back(Sketch(static_cast<int>(maps.size()), 3, c.rows));
    SaveData::Instance().UpdataMainMapData(maps.back());
  }
  h.Load("Main");
  ASSERT_TRUE(h.WaitIdle(10));
  ASSERT_TRUE(h.Click("MapButton"));
  for (size_t i = 0; i < maps.size(); ++i) ExpectMatches(ViewOf(h, static_cast<int>(i), 3), *maps[i], cases[i].what);
}

// A broken record: things far off any map are left out of the picture, the rest is drawn.
TEST_F(WorldMap, ThingsFarOffTheMapAreLeftUndrawn) {
  auto m = Sketch(2, 2, {".....", ".##..", ".#D..", "....."});
  auto sound = FromRecord(*m);
  m->AddWall(test::Rec<Wall>("WallTiles", Vec3Int{INT_MIN, 5, 0}));
  m->AddWall(test::Rec<Wall>("DoorTiles", Vec3Int{3, INT_MAX, 0}));
  m->AddLandmark(test::Rec<Landmark>("Exit", Vec3(1e30f, 0, 0)));
  m->AddLandmark(test::Rec<Landmark>("Exit", Vec3(std::nanf(""), 1, 0)));
  SaveData::Instance().UpdataMainMapData(m);
  h.Load("Main");
  ASSERT_TRUE(h.WaitIdle(10));
  ASSERT_TRUE(h.Click("MapButton"));
  GameObject* view = ViewOf(h, 2, 2);
  ASSERT_NE(view, nullptr);
  const Drawn d = Read(*view, sound);
  EXPECT_EQ(d.walls, sound.walls);
  EXPECT_EQ(d.doors, sound.doors);
  EXPECT_TRUE(d.exits.empty());
}

// The largest maps the settings take, in a world too large for 128 units a map: every
// picture stays in its own square, and every square, the marker too, on the panel's picture.
TEST_F(WorldMap, HugeMapsInAHugeWorldFitThePanel) {
  auto big = std::make_shared<MyData>();
  big->mainMapCols = 63;
  big->mainMapRows = 64;
  big->mapSizeX = 40;
  big->mapSizeY = 30;
  MyData::SetInstance(big);
  // A walled block with a courtyard, doors and windows, as large as a map may be; and one
  // map all wall in the opposite corner of the world.
  std::vector<std::string> rows(64, std::string(63, '.'));
  for (int r = 4; r < 60; ++r)
    for (int c = 5; c < 58; ++c) rows[r][c] = (r >= 12 && r < 50 && c >= 14 && c < 48) ? '.' : '#';
  rows[60][30] = 'D';
  rows[30][4] = 'O';
  rows[30][58] = 'D';
  rows[62][61] = 'E';
  auto huge = Sketch(39, 29, rows);
  SaveData& save = SaveData::Instance();
  save.nowPositionInMapIntX = 39;
  save.nowPositionInMapIntY = 29;
  save.UpdataMainMapData(huge);
  save.UpdataMainMapData(Sketch(0, 0, std::vector<std::string>(64, std::string(63, '#'))));
  h.Load("Main");
  ASSERT_TRUE(h.WaitIdle(10));
  ASSERT_TRUE(h.Click("MapButton"));
  const WorldMapGrid grid = WorldMapGrid::For(*big);
  ASSERT_LT(grid.square, 128);
  auto inside = [](Vec3 centre, Vec2 size, Vec2 boxCentre, Vec2 boxSize) {
    const float eps = 1e-3f;
    return centre.x - size.x / 2 >= boxCentre.x - boxSize.x / 2 - eps &&
           centre.x + size.x / 2 <= boxCentre.x + boxSize.x / 2 + eps &&
           centre.y - size.y / 2 >= boxCentre.y - boxSize.y / 2 - eps &&
           centre.y + size.y / 2 <= boxCentre.y + boxSize.y / 2 + eps;
  };
  Transform* picture = h.gm()->MapPanel->transform.Find("MapPanel");
  const Vec2 area{kWorldMapWidth, kWorldMapHeight};
  const Vec2 areaCentre = Vec2{kWorldMapCentreX, kWorldMapCentreY} + picture->position().xy();
  int views = 0;
  for (const Cell& wc : {Cell{39, 29}, Cell{0, 0}}) {
    GameObject* view = ViewOf(h, wc.first, wc.second);
    ASSERT_NE(view, nullptr);
    ++views;
    const Vec2 square = grid.Centre(wc.first, wc.second) + picture->position().xy();
    EXPECT_TRUE(inside(view->transform.position(), view->transform.size, square, {grid.square, grid.square}));
    for (Transform* c : view->transform.children())
      EXPECT_TRUE(inside(c->position(), c->size, square, {grid.square, grid.square})) << c->gameObject()->name;
    EXPECT_TRUE(inside(view->transform.position(), view->transform.size, areaCentre, area));
  }
  EXPECT_EQ(views, 2);
  ExpectMatches(ViewOf(h, 39, 29), *huge, "the huge map");
  // The marker keeps a size a finger can find; it may reach past the picture, not the frame.
  GameObject* marker = h.Find("NowPos");
  GameObject* frame = h.Find("MapFrame");
  ASSERT_TRUE(marker && frame);
  EXPECT_TRUE(inside(marker->transform.position(), {0, 0}, areaCentre, area));
  EXPECT_TRUE(inside(marker->transform.position(), marker->transform.size, frame->transform.position().xy(),
                     frame->transform.size));
  EXPECT_EQ(marker->transform.position().xy(), ViewOf(h, 39, 29)->transform.position().xy());
}

}  // namespace
}  // namespace fc
