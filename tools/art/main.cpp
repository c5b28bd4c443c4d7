// artgen <assets-dir> [contact-sheet.png]
// Redraws every picture of the game; the optional second file gets all of
// them scaled up side by side for a quick look, and <file>.demo.png a
// made-up map built from them.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "../tiles/wall_looks.hpp"
#include "art.hpp"
#include "png.hpp"

using namespace art;

namespace {

// Fits each picture into a 136-pixel slot, ten to a row, with the row count rounded up so a
// part-filled last row still gets space. Small pictures grow by a whole factor, which keeps their
// pixels square: a 32-pixel sprite gets 128 / 32 = 4.
Image contactSheet(const Outputs& all) {
  const int cell = 136, cols = 10;
  int rows = static_cast<int>((all.size() + cols - 1) / cols);
  Image sheet(cols * cell, rows * cell, Color(0x52, 0x4e, 0x58));
  for (size_t i = 0; i < all.size(); ++i) {
    const Image& im = all[i].image;
    int side = std::max(im.w, im.h), f = std::max(1, (cell - 8) / side);
    Image big = scaled(im, f);
    if (side > cell - 8) {  // shrink the big ones to fit their slot
      // Rounding the divisor up keeps the result within 128 pixels: a side of 200 gives (200 +
      // 127) / 128 = 2, so 100 pixels. The loop takes one pixel from each d by d block, without
      // averaging.
      int d = (side + cell - 9) / (cell - 8);
      big = Image(im.w / d, im.h / d);
      for (int y = 0; y < big.h; ++y)
        for (int x = 0; x < big.w; ++x) big.set(x, y, im.get(x * d, y * d));
    }
    int ox = static_cast<int>(i % cols) * cell, oy = static_cast<int>(i / cols) * cell;
    // Checker behind so transparency is visible.
    for (int y = 0; y < cell - 4; ++y)
      for (int x = 0; x < cell - 4; ++x)
        sheet.set(ox + 2 + x, oy + 2 + y, ((x / 8 + y / 8) & 1) ? Color(0x6a, 0x66, 0x70) : Color(0x5e, 0x5a, 0x64));
    over(sheet, big, ox + (cell - big.w) / 2, oy + (cell - big.h) / 2);
  }
  return sheet;
}

// The first match wins. The pointer leads into all, so it holds only while all stays unchanged.
// demoMap dereferences it directly, so a path built there has to be one that was added.
const Image* find(const Outputs& all, const std::string& path) {
  for (const Output& o : all)
    if (o.path == path) return &o.image;
  return nullptr;
}

// A made-up map built from the pieces, to judge how they fit together.
Image demoMap(const Outputs& all) {
  const char* rows[10] = {"..O....", ".####..", ".####D.", ".##....", ".##.O..",
                          ".D.....", "...###O", "..D###.", "...###.", "....D.."};
  // Cells outside the grid read as open ground, so the neighbour tests below need no bounds
  // checks.
  auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= 7 || y >= 10 ? '.' : rows[y][x]; };
  auto wall = [&](int x, int y) { return at(x, y) == '#'; };
  // Clockwise from north, so (k + 1) % 4 is the next side round; sideName and the side array
  // follow the same order.
  const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
  const char* sideName[4] = {"N", "E", "S", "W"};
  Image map(7 * 32, 10 * 32);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 7; ++x) {
      over(map, *find(all, "Sprites/Floor.png"), x * 32, y * 32);
      std::string path;
      if (wall(x, y)) {
        walllook::Look l;
        for (int s = 0; s < 4; ++s) {
          char n = at(x + dx[s], y + dy[s]);
          l.side[s] = n == '#' ? 'i' : (n == 'D' || n == 'O') ? 'o' : 'w';
        }
        // Corner k lies between side k and the next: k = 0 adds north and east to reach the cell
        // at (+1, -1). Its bit is set when that diagonal cell is no wall.
        for (int k = 0; k < 4; ++k)
          if (l.CornerMatters(k) && !wall(x + dx[k] + dx[(k + 1) % 4], y + dy[k] + dy[(k + 1) % 4])) l.posts |= 1 << k;
        path = "Tiles/Wall/" + l.Name() + ".png";
      } else if (at(x, y) == 'D' || at(x, y) == 'O') {
        // With several walls around, the last in the order N, E, S, W gives the name. With none,
        // as for the O at column 4, row 4, path stays empty and the cell shows plain floor.
        for (int s = 0; s < 4; ++s)
          if (wall(x + dx[s], y + dy[s]))
            path = std::string(at(x, y) == 'D' ? "Tiles/Door/door_" : "Tiles/Window/window_") + sideName[s] + ".png";
      }
      if (!path.empty()) over(map, *find(all, path), x * 32, y * 32);
    }
  // Column and row of each sprite. They are drawn after the whole grid, so no later floor tile
  // covers them.
  const std::pair<const char*, std::pair<int, int>> things[] = {
      {"Player", {2, 2}}, {"Zombie", {4, 7}}, {"Wolf", {6, 4}}, {"Bread", {3, 1}}, {"Apple", {1, 3}},
      {"Medkit", {5, 8}}, {"Exit", {6, 0}}, {"RightArrow", {6, 5}}, {"DownArrow", {3, 9}},
      {"LeftArrow", {0, 4}}, {"UpArrow", {3, 0}}, {"PathDot", {1, 6}}, {"PathDot", {2, 6}},
      {"TapMarker", {0, 7}}};
  for (auto& [name, pos] : things)
    over(map, *find(all, std::string("Sprites/") + name + ".png"), pos.first * 32, pos.second * 32);
  return scaled(map, 3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <assets-dir> [contact-sheet.png]\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path root = argv[1];
  Outputs all;
  addSprites(all);
  addTiles(all);
  addIcons(all);
  addUi(all);
  int failures = 0;
  for (const Output& o : all) {
    fs::path p = root / o.path;
    fs::create_directories(p.parent_path());
    if (!writeFile(p.string(), encodePng(o.image.w, o.image.h, o.image.bytes()))) {
      std::fprintf(stderr, "cannot write %s\n", p.string().c_str());
      ++failures;
    }
  }
  // The preview pictures leave failures alone, so the exit status speaks for the game's own
  // pictures.
  if (argc >= 3) {
    Image sheet = contactSheet(all);
    writeFile(argv[2], encodePng(sheet.w, sheet.h, sheet.bytes()));
    Image demo = demoMap(all);
    std::string demoPath = std::string(argv[2]) + ".demo.png";
    writeFile(demoPath, encodePng(demo.w, demo.h, demo.bytes()));
  }
  std::printf("artgen: wrote %zu pictures\n", all.size() - failures);
  return failures ? 1 : 0;
}
