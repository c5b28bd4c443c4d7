// The game screen laid out at every window shape, as it is drawn: the board fills the height
// of a landscape window with the stats and the buttons beside it, nothing is smaller than on
// the reference canvas, nothing a player uses lies over the board or off the window, and a
// tap lands on the cell drawn under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/render/draw_list.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "support/file_pictures.h"
#include "support/game_harness.h"
#include "support/screen_box.h"
#include "support/temp_dir.h"
#include "world/my_data.h"

namespace fc {
namespace {

using test::GameHarness;

using test::Box;
using test::ScreenBox;

// The map's floor as the frame draws it: one picture a cell.
struct DrawnBoard {
  Box floor;     // the map's rows
  float cell = 0;  // pixels, the smallest side of any floor cell
  int cols = 0, rows = 0;
  Vec2 CentreOf(int col, int rowFromTop) const {
    return {floor.left + (col + 0.5f) * (floor.right - floor.left) / cols,
            floor.top + (rowFromTop + 0.5f) * (floor.bottom - floor.top) / rows};
  }
};

DrawnBoard DrawBoard(Engine& e) {
  test::FilePictures pictures;
  DrawList list;
  BuildDrawList(e, e.input.layout, pictures, list);
  DrawnBoard b;
  bool any = false;
  b.cell = 1e9f;
  for (const DrawCommand& c : list.commands) {
    if (c.op != DrawOp::Image || c.sprite != "Sprites/Floor") continue;
    const Box r{float(c.dst.x), float(c.dst.y), float(c.dst.x + c.dst.w), float(c.dst.y + c.dst.h)};
    b.floor = any ? Box{std::min(b.floor.left, r.left), std::min(b.floor.top, r.top), std::max(b.floor.right, r.right),
                        std::max(b.floor.bottom, r.bottom)}
                  : r;
    b.cell = std::min(b.cell, float(std::min(c.dst.w, c.dst.h)));
    any = true;
  }
  const MyData& d = MyData::Instance();
  b.cols = d.mainMapCols;
  b.rows = d.mainMapRows;
  return b;
}

// The settings asset with another map size.
std::string SettingsWithMap(int cols, int rows) {
  std::ifstream in(std::string(FC_ASSET_SOURCE_DIR) + "/MyData.json");
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  s = std::regex_replace(s, std::regex("\"mainMapCols\": *[0-9]+"), "\"mainMapCols\": " + std::to_string(cols));
  s = std::regex_replace(s, std::regex("\"mainMapRows\": *[0-9]+"), "\"mainMapRows\": " + std::to_string(rows));
  return s;
}

struct Window {
  int w, h;
  bool landscape;  // the board fills the height, with the stats and the buttons beside it
};

struct Map {
  int cols, rows;
  bool portraitToo;  // small enough for the portrait canvas (a bigger one is cut off there)
};

// Canvas heights of every button of the game screen on the reference canvas.
std::map<std::string, float> ReferenceButtonHeights(const std::filesystem::path& assets) {
  GameHarness h(3, assets);
  h.Load("Main");
  std::map<std::string, float> out;
  h.engine().scenes.ForEachObject([&](GameObject& o) {
    if (o.GetComponent<Button>()) out[o.name] = o.transform.size.y;
  });
  return out;
}

TEST(Layout, TheBoardFillsTheHeightBesideItsWidgetsAndTapsLandWhereDrawn) {
  const Window windows[] = {{1080, 2400, false}, {1080, 1920, false}, {390, 844, false}, {1000, 1000, false},
                            {1920, 1080, true},  {2400, 1080, true},  {3000, 1000, true}, {844, 390, true},
                            {320, 240, true}};
  const Map maps[] = {{7, 10, true}, {5, 6, true}, {9, 14, false}};
  for (const Map& map : maps) {
    test::ShippedAssetsWith assets("MyData.json", SettingsWithMap(map.cols, map.rows));
    // The other root files as files of the folder: the asset store takes no link out of it.
    std::filesystem::remove(assets.path() / "Layers.json");
    std::filesystem::copy_file(std::string(FC_ASSET_SOURCE_DIR) + "/Layers.json", assets.path() / "Layers.json");
    const auto reference = ReferenceButtonHeights(assets.path());
    ASSERT_GE(reference.size(), 3u);
    for (const Window& win : windows) {
      if (!win.landscape && !map.portraitToo) continue;
      SCOPED_TRACE(std::to_string(map.cols) + "x" + std::to_string(map.rows) + " map at " + std::to_string(win.w) +
                   "x" + std::to_string(win.h));
      GameHarness h(3, assets.path());
      ScreenLayout& l = h.engine().input.layout;
      l.width = win.w;
      l.height = win.h;
      h.Load("Main");
      ASSERT_TRUE(h.WaitIdle(60));
      ASSERT_EQ(MyData::Instance().mainMapRows, map.rows);
      EXPECT_EQ(l.BoardBeside(), win.landscape);

      const DrawnBoard board = DrawBoard(h.engine());
      ASSERT_GT(board.cell, 0);
      // The weather row over the map's rows: the board is the rows and that one.
      const Box wholeBoard{board.floor.left, board.floor.top - board.cell, board.floor.right, board.floor.bottom};
      ScreenLayout before;  // the canvas as it was sized before any board was told to it
      before.width = win.w;
      before.height = win.h;
      EXPECT_GE(board.cell, ScreenLayout::kUnitsPerCell * before.Scale() - 1) << "cells got smaller";
      if (win.landscape) {
        const float allowed = float(win.h) / float(map.rows + 1);
        const float room = float(win.w) - 2 * ScreenLayout::kSideColumn * l.Scale();
        // A board too wide for the columns beside it is held to the width instead.
        const float wide = room / float(map.cols);
        EXPECT_GE(board.cell, 0.85f * std::min(allowed, wide) - 1) << "the board leaves the height unused";
        EXPECT_GE(board.floor.top, -0.5f) << "the map's top row is cut";
        EXPECT_LE(board.floor.bottom, win.h + 0.5f) << "the map's bottom row is cut";
      }

      // No button is shorter than on the reference canvas, in window pixels.
      h.engine().scenes.ForEachObject([&](GameObject& o) {
        if (!o.GetComponent<Button>() || !reference.count(o.name)) return;
        EXPECT_GE(o.transform.size.y * l.Scale() + 0.5f, reference.at(o.name) * before.Scale()) << o.name;
      });

      // What the player uses during a turn: in the window, clear of the board and of each other.
      std::vector<GameObject*> used{h.Find("StatsPanel")};
      for (Transform* c : h.Find("BottomMenuPanel")->transform.children()) used.push_back(c->gameObject());
      for (size_t i = 0; i < used.size(); ++i) {
        ASSERT_NE(used[i], nullptr);
        const Box b = ScreenBox(l, *used[i]);
        EXPECT_TRUE(b.Inside(float(win.w), float(win.h))) << used[i]->name << " is cut off";
        EXPECT_FALSE(b.Overlaps(wholeBoard)) << used[i]->name << " lies over the board";
        for (size_t j = i + 1; j < used.size(); ++j)
          EXPECT_FALSE(b.Overlaps(ScreenBox(l, *used[j]))) << used[i]->name << " and " << used[j]->name;
      }

      // A tap on the drawn centre of a cell next to the player walks there, on whichever side
      // the way is open.
      const Vec3 start = h.PlayerPos();
      const int left = -(map.cols / 2), top = MyData::Instance().mainMapYOffset - map.rows / 2 + map.rows - 1;
      bool walked = false;
      for (Vec2 step : {Vec2{0, 1}, Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, -1}}) {
        const Vec2 cell{start.x + step.x, start.y + step.y};
        const int col = int(std::lround(cell.x)) - left, rowFromTop = top - int(std::lround(cell.y));
        if (col < 0 || col >= map.cols || rowFromTop < 0 || rowFromTop >= map.rows) continue;
        h.engine().input.QueueTap(board.CentreOf(col, rowFromTop));
        h.Step(2);
        ASSERT_TRUE(h.WaitIdle(600));
        const Vec3 now = h.PlayerPos();
        if (now == start) continue;
        EXPECT_EQ(now, Vec3(cell)) << "the tap on the drawn cell walked elsewhere";
        walked = true;
        break;
      }
      EXPECT_TRUE(walked) << "no tap next to the player walked";
    }
  }
}

}  // namespace
}  // namespace fc
