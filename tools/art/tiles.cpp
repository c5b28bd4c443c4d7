// Building pieces, 32x32, seen from above at a slant: a concrete cap on top
// and a strip of brick face below it where the wall ends towards the viewer.
// Every piece shares one cross-section so neighbours run into each other:
//   wall band running north-south: x in [8,24)
//   wall band running east-west:   cap y in [4,20), brick face y in [20,27)
// Textures only depend on the pixel position and repeat every 8 px, so the
// seams between cells fall on matching patterns.
#include <array>

#include "art.hpp"
#include "palette.hpp"

namespace art {
namespace {
using namespace pal;

constexpr int kCell = 32;
constexpr int kN = 1, kE = 2, kS = 4, kW = 8;
constexpr int kBandX0 = 8, kBandX1 = 24, kCapY0 = 4, kCapY1 = 20, kFace = 7;

using Mask = std::array<std::array<bool, kCell>, kCell>;  // [y][x]

Mask capMask(int m) {
  Mask t{};
  auto fill = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) t[y][x] = true;
  };
  fill(kBandX0, kCapY0, kBandX1, kCapY1);
  if (m & kN) fill(kBandX0, 0, kBandX1, kCapY0);
  if (m & kS) fill(kBandX0, kCapY1, kBandX1, kCell);
  if (m & kE) fill(kBandX1, kCapY0, kCell, kCapY1);
  if (m & kW) fill(0, kCapY0, kBandX0, kCapY1);
  return t;
}

Color capColor(int x, int y) {
  double n = rnd(x & 31, y & 31, 41);
  Color c = n < 0.07 ? g2 : n > 0.95 ? g4 : g3;
  // Faint slab joints every 8 px along both axes.
  if ((x & 7) == 0 && (y & 3) != 1 && rnd(x / 8, y / 8, 42) < 0.5) c = mix(c, g2, 0.6);
  if ((y & 7) == 0 && (x & 3) != 2 && rnd(x / 8, y / 8, 43) < 0.5) c = mix(c, g2, 0.6);
  return c;
}

Color brickColor(int x, int k) {
  if (k == 0) return r0;  // shade under the cap's lip
  int row = k <= 2 ? 0 : k == 3 ? -1 : 1;
  if (row < 0) return mix(r0, g1, 0.5);
  int xx = x + (row ? 4 : 0);
  if ((xx & 7) == 0) return mix(r0, g1, 0.5);
  bool top = (row == 0 && k == 1) || (row == 1 && k == 4);
  Color base = rnd(xx / 8, row, 44) < 0.4 ? r2 : r1;
  return top ? mix(base, r3, 0.45) : base;
}

Image wall(int m) {
  Mask cap = capMask(m);
  Image im(kCell, kCell);
  Mask shape = cap;
  std::array<std::array<int, kCell>, kCell> faceDepth{};
  for (int x = 0; x < kCell; ++x)
    for (int y = 0; y < kCell; ++y) {
      if (!cap[y][x] || y + 1 >= kCell || cap[y + 1][x]) continue;
      for (int k = 0; k < kFace && y + 1 + k < kCell; ++k) {
        shape[y + 1 + k][x] = true;
        faceDepth[y + 1 + k][x] = k + 1;
      }
    }
  // Outside the cell counts as wall: only joined sides ever reach the border.
  auto in = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kCell || y >= kCell) return true;
    return shape[y][x];
  };
  auto capAt = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kCell || y >= kCell) return true;
    return cap[y][x];
  };
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      if (!shape[y][x]) {
        // soft shadow cast on the ground below the brick face
        int above = 0;
        for (int k = 1; k <= 2; ++k)
          if (y - k >= 0 && shape[y - k][x] && faceDepth[y - k][x] > 0) above = k;
        if (above) im.set(x, y, Color(20, 14, 24, above == 1 ? 110 : 55));
        continue;
      }
      bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
      Color c;
      if (edge) c = ink;
      else if (faceDepth[y][x] > 0) c = brickColor(x, faceDepth[y][x] - 1);
      else {
        c = capColor(x, y);
        if (!capAt(x, y - 1) || !in(x, y - 2) || !in(x - 2, y)) c = g4;      // lit rim
        else if (!capAt(x, y + 1)) c = g5;                                  // front lip
        else if (!in(x + 2, y)) c = g2;                                     // shaded side
      }
      im.set(x, y, c);
    }
  return im;
}

// The few columns or rows of plain wall a door or window keeps on its joined side.
void stub(Image& dst, int side) {
  Image w = wall(side);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      bool keep = (side == kW && x < 3) || (side == kE && x >= kCell - 3) || (side == kN && y < 3) ||
                  (side == kS && y >= kCell - 3);
      if (keep) dst.set(x, y, w.get(x, y));
    }
}

// Frame bounds for an opening that lies along the wall band.
struct Box {
  int x0, y0, x1, y1;
};
Box openingBox(int side) {
  if (side == kW || side == kE) return {3, kCapY0, kCell - 3, kCapY1 + kFace};
  return {kBandX0, 3, kBandX1, kCell - 3};
}

void groundShadow(Image& im, const Box& b) {
  for (int x = b.x0; x < b.x1; ++x) {
    im.set(x, b.y1, Color(20, 14, 24, 110));
    im.set(x, b.y1 + 1, Color(20, 14, 24, 55));
  }
}

Image door(int side) {
  Image im(kCell, kCell);
  Box b = openingBox(side);
  groundShadow(im, b);
  Image d(kCell, kCell);
  rect(d, b.x0, b.y0, b.x1, b.y1, b1);  // frame
  hline(d, b.x0, b.x1, b.y0, b2);
  int lx0 = b.x0 + 2, lx1 = b.x1 - 2, ly0 = b.y0 + 3, ly1 = b.y1;
  for (int y = ly0; y < ly1; ++y)
    for (int x = lx0; x < lx1; ++x) {
      int plank = (x - lx0) % 4;
      Color c = plank == 0 ? b1 : plank == 1 ? b3 : b2;
      if (rnd(x, y, 51) < 0.06) c = b1;  // grain
      d.set(x, y, c);
    }
  // iron bands and a brass handle
  int band1 = ly0 + 3, band2 = ly1 - 4;
  hline(d, lx0, lx1, band1, g1);
  hline(d, lx0, lx1, band2, g1);
  for (int x = lx0 + 1; x < lx1; x += 5) {
    d.set(x, band1, g3);
    d.set(x, band2, g3);
  }
  int hx = lx1 - 3, hy = (ly0 + ly1) / 2;
  rect(d, hx, hy, hx + 2, hy + 2, y2);
  d.set(hx, hy, y4);
  hline(d, b.x0 - 1, b.x1 + 1, b.y1 - 1, g2);  // threshold
  hline(d, b.x0 - 1, b.x1 + 1, b.y1 - 2, g3);
  outline(d, ink);
  over(im, d, 0, 0);
  stub(im, side);
  return im;
}

Image window(int side) {
  Image im(kCell, kCell);
  Box b = openingBox(side);
  groundShadow(im, b);
  Image w(kCell, kCell);
  rect(w, b.x0, b.y0, b.x1, b.y1, b3);  // frame
  hline(w, b.x0, b.x1, b.y0, b4);
  vline(w, b.x1 - 1, b.y0, b.y1, b2);
  int gx0 = b.x0 + 2, gx1 = b.x1 - 2, gy0 = b.y0 + 2, gy1 = b.y1 - 4;
  int midX = (gx0 + gx1) / 2, midY = (gy0 + gy1) / 2;
  for (int y = gy0; y < gy1; ++y)
    for (int x = gx0; x < gx1; ++x) {
      Color c = y < midY ? t3 : t2;
      // a diagonal glint across each pane
      int dx = x - (x < midX ? gx0 : midX + 1), dy = y - (y < midY ? gy0 : midY + 1);
      if (dx + dy == 3 || dx + dy == 4) c = t4;
      if (y == gy0) c = t1;
      w.set(x, y, c);
    }
  vline(w, midX, gy0, gy1, b2);
  hline(w, gx0, gx1, midY, b2);
  // sill sticks out a little
  rect(w, b.x0 - 1, b.y1 - 3, b.x1 + 1, b.y1, g3);
  hline(w, b.x0 - 1, b.x1 + 1, b.y1 - 3, g4);
  hline(w, b.x0 - 1, b.x1 + 1, b.y1 - 1, g2);
  outline(w, ink);
  over(im, w, 0, 0);
  stub(im, side);
  return im;
}

}  // namespace

void addTiles(Outputs& out) {
  for (int m = 0; m < 16; ++m) out.push_back({"Tiles/Wall/wall_" + std::to_string(m) + ".png", wall(m)});
  const std::pair<const char*, int> sides[] = {{"N", kN}, {"E", kE}, {"S", kS}, {"W", kW}};
  for (auto [name, side] : sides) out.push_back({std::string("Tiles/Door/door_") + name + ".png", door(side)});
  for (auto [name, side] : sides)
    out.push_back({std::string("Tiles/Window/window_") + name + ".png", window(side)});
}

}  // namespace art
