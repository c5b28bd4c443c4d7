// Building pieces, 32x32, one per map cell and lined up with it: a wall cell is indoor
// floor (planks) with a wall along every side that faces out of the building. Walls are
// seen from above at a slant: a concrete cap, and a strip of brick face under it where the
// wall's south side is open. Every wall sits inside its own cell, so the outline of the
// building is exactly the edges between wall cells and the rest.
//   wall across a north or south side: 12 px (cap 6, face 6); east or west side: 6 px cap.
// A door or a window leaves a framed gap in the wall line (a wall cell only knows that one
// of the two stands there); the door cell beyond shows the way in within its own square (a
// lit patch, the step and a mat pointing in), the window cell the glass set against the gap. Textures depend on the pixel
// position only, so neighbouring cells join without seams.
#include <array>
#include <string>
#include <utility>

#include "../tiles/wall_looks.hpp"
#include "art.hpp"
#include "palette.hpp"

namespace art {
namespace {
using namespace pal;

constexpr int kCell = 32;
constexpr int kCap = 6, kFace = 6, kThickNS = kCap + kFace, kThickEW = kCap;
constexpr int kJamb = 8;  // wall kept on each end of an opening; the gap is [kJamb, 32 - kJamb)
constexpr int kN = 0, kE = 1, kS = 2, kW = 3;

using Mask = std::array<std::array<bool, kCell>, kCell>;  // [y][x]

void fill(Mask& m, int x0, int y0, int x1, int y1, bool v = true) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) m[y][x] = v;
}

// The strip a wall on `side` covers, as a box.
struct Box {
  int x0, y0, x1, y1;
};
Box stripBox(int side) {
  switch (side) {
    case kN: return {0, 0, kCell, kThickNS};
    case kS: return {0, kCell - kThickNS, kCell, kCell};
    case kE: return {kCell - kThickEW, 0, kCell, kCell};
    default: return {0, 0, kThickEW, kCell};
  }
}
Box gapBox(int side) {
  Box b = stripBox(side);
  if (side == kN || side == kS) return {kJamb, b.y0, kCell - kJamb, b.y1};
  return {b.x0, kJamb, b.x1, kCell - kJamb};
}
bool inBox(const Box& b, int x, int y) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; }

Color plankColor(int x, int y) {
  // Boards 4 px wide running east-west, ends staggered per board.
  int board = y >> 2, row = y & 3;
  int shift = static_cast<int>(hash3(board, 0, 61) % 16);
  int seg = (x + shift) >> 4;
  bool joint = ((x + shift) & 15) == 0;
  double tone = rnd(seg, board, 62);
  Color base = tone < 0.33 ? mix(b2, b3, 0.35) : tone < 0.66 ? mix(b2, b3, 0.55) : mix(b2, b3, 0.75);
  if (row == 3 || joint) return mix(b1, b2, 0.25);
  if (row == 0) base = mix(base, b4, 0.18);
  double g = rnd(x, y, 63);
  if (g < 0.08) base = mix(base, b1, 0.35);  // grain
  else if (g > 0.96) base = mix(base, b4, 0.3);
  return base;
}

Color capColor(int x, int y) {
  double n = rnd(x & 31, y & 31, 41);
  Color c = n < 0.08 ? mix(g3, g2, 0.6) : n > 0.94 ? g4 : g3;
  if ((x & 7) == 0 && rnd(x / 8, y / 8, 42) < 0.5) c = mix(c, g2, 0.5);  // slab joints
  return c;
}

// Brick courses of two rows; `k` counts face rows from the top (0 just under the cap).
Color brickColor(int x, int k) {
  if (k == 0) return r0;  // shade under the cap's lip
  int course = (k - 1) / 2, row = (k - 1) % 2;
  int xx = x + ((course & 1) ? 3 : 0);
  if (xx % 6 == 0) return mix(r0, g1, 0.4);  // mortar
  Color base = rnd(xx / 6, course, 44) < 0.4 ? r2 : r1;
  return row == 0 ? mix(base, r3, 0.4) : base;
}

Image wall(const walllook::Look& look) {
  Mask foot{}, gap{};
  for (int s = 0; s < 4; ++s) {
    if (look.side[s] == 'i') continue;
    Box b = stripBox(s);
    fill(foot, b.x0, b.y0, b.x1, b.y1);
  }
  // Posts close the outline at inside corners; they take the strip sizes of the walls they join.
  const Box posts[4] = {{kCell - kThickEW, 0, kCell, kThickNS},
                        {kCell - kThickEW, kCell - kThickNS, kCell, kCell},
                        {0, kCell - kThickNS, kThickEW, kCell},
                        {0, 0, kThickEW, kThickNS}};
  for (int k = 0; k < 4; ++k)
    if (look.Post(k)) fill(foot, posts[k].x0, posts[k].y0, posts[k].x1, posts[k].y1);
  for (int s = 0; s < 4; ++s) {
    if (look.side[s] != 'o') continue;
    Box g = gapBox(s);
    // Only the strip of that side opens; a wall across the gap's ends stays.
    for (int y = g.y0; y < g.y1; ++y)
      for (int x = g.x0; x < g.x1; ++x) {
        bool other = false;
        for (int t = 0; t < 4; ++t)
          if (t != s && look.side[t] != 'i' && inBox(stripBox(t), x, y)) other = true;
        if (!other) {
          foot[y][x] = false;
          gap[y][x] = true;
        }
      }
  }
  // Beyond a joined side the wall goes on as it reaches the edge; beyond any other side
  // there is no wall of this building.
  auto in = [&](int x, int y) {
    if (x < 0) {
      if (look.side[kW] != 'i') return false;
      x = 0;
    }
    if (x >= kCell) {
      if (look.side[kE] != 'i') return false;
      x = kCell - 1;
    }
    if (y < 0) {
      if (look.side[kN] != 'i') return false;
      y = 0;
    }
    if (y >= kCell) {
      if (look.side[kS] != 'i') return false;
      y = kCell - 1;
    }
    return foot[y][x];
  };
  auto faceRow = [&](int x, int y) {  // -1: cap; else rows from the top of the face
    for (int d = 1; d <= kFace; ++d)
      if (!in(x, y + d)) return kFace - d;
    return -1;
  };
  auto nearGap = [&](int x, int y, int r) {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        int xx = x + dx, yy = y + dy;
        if (xx >= 0 && yy >= 0 && xx < kCell && yy < kCell && gap[yy][xx]) return true;
      }
    return false;
  };

  Image im(kCell, kCell);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      if (!foot[y][x]) {
        Color c = plankColor(x, y);
        // Light from the top left: walls shade the floor below and to the right of them.
        double shade = 0;
        if (in(x, y - 1) || in(x - 1, y)) shade = 0.42;
        else if (in(x, y - 2) || in(x - 2, y) || in(x - 1, y - 1)) shade = 0.22;
        // The threshold: a worn, lighter board across the gap.
        if (gap[y][x]) {
          // The gap keeps the floor, with a light wooden sill along the outline.
          const bool sill = (look.side[kN] == 'o' && y < 2) || (look.side[kS] == 'o' && y >= kCell - 2) ||
                            (look.side[kW] == 'o' && x < 2) || (look.side[kE] == 'o' && x >= kCell - 2);
          const bool inner = (look.side[kN] == 'o' && y == 1) || (look.side[kS] == 'o' && y == kCell - 2) ||
                             (look.side[kW] == 'o' && x == 1) || (look.side[kE] == 'o' && x == kCell - 2);
          c = sill ? (inner ? b4 : b2) : mix(plankColor(x, y), b4, 0.2);
        }
        im.set(x, y, shade > 0 ? mix(c, b0, shade) : c);
        continue;
      }
      bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
      int fr = faceRow(x, y);
      Color c;
      if (edge) c = ink;
      else if (fr >= 0) c = brickColor(x, fr);
      else {
        c = capColor(x, y);
        if (!in(x, y - 2) || !in(x - 2, y)) c = g4;      // lit rim
        if (faceRow(x, y + 1) >= 0 || !in(x, y + 2)) c = g5;  // front lip
        else if (!in(x + 2, y)) c = g2;                 // shaded side
      }
      // Wooden jambs frame the gap.
      if (!edge && nearGap(x, y, 2)) c = fr >= 0 ? mix(b1, b2, 0.5) : (nearGap(x, y, 1) ? b3 : b2);
      im.set(x, y, c);
    }
  return im;
}

// Pictures drawn for a wall to the north (the neighbour above) and turned for the other
// sides, except where the slant shows: those parts are drawn per side.
struct Frame {
  int side;  // where the wall is, seen from this cell
  // Along the edge and away from it, in pixels of the cell.
  int X(int along, int away) const {
    switch (side) {
      case kN: return along;
      case kS: return along;
      case kE: return kCell - 1 - away;
      default: return away;
    }
  }
  int Y(int along, int away) const {
    switch (side) {
      case kN: return away;
      case kS: return kCell - 1 - away;
      default: return along;
    }
  }
};

void setAt(Image& im, const Frame& f, int along, int away, Color c) { im.set(f.X(along, away), f.Y(along, away), c); }

Image door(int side) {
  Frame f{side};
  Image im(kCell, kCell);
  const int a0 = kJamb, a1 = kCell - kJamb;  // the gap, along the edge
  // Light from the doorway spills onto the ground and widens away from it: a warm patch
  // that reads on grass and on floor alike, and says "way in" before any detail does.
  const int reach = 26;
  for (int away = 0; away < reach; ++away) {
    const int spread = away / 3;
    const double fade = 1.0 - static_cast<double>(away) / reach;
    for (int along = a0 - 2 - spread; along < a1 + 2 + spread; ++along) {
      const bool rim = along == a0 - 2 - spread || along == a1 + 1 + spread;
      const double a = (rim ? 0.45 : 0.75) * fade;
      if (along >= 0 && along < kCell) setAt(im, f, along, away, y4.withAlpha(static_cast<uint8_t>(60 + 150 * a)));
    }
  }
  // The step: a pale stone slab across the whole gap, flush with the wall, with a dark rim so
  // it stands out on a light patch too.
  const int s0 = a0 - 2, s1 = a1 + 2, stepDepth = 5;
  for (int away = 0; away < stepDepth; ++away)
    for (int along = s0; along < s1; ++along) {
      Color c = away == stepDepth - 1 ? g3 : away == stepDepth - 2 ? g4 : g5;
      if (along == s0 || along == s1 - 1 || away == stepDepth - 1) c = ink;
      setAt(im, f, along, away, c);
    }
  // The mat below the step: amber, woven, with a chevron that points in.
  const int m0 = a0, m1 = a1, n0 = stepDepth + 1, n1 = stepDepth + 11;
  const int mid = (m0 + m1) / 2;
  for (int away = n0; away < n1; ++away)
    for (int along = m0; along < m1; ++along) {
      const bool rim = away == n0 || away == n1 - 1 || along == m0 || along == m1 - 1;
      Color c = rim ? ink : ((along + away) % 2 == 0 ? y1 : y0);
      if (!rim && (away == n0 + 1 || away == n1 - 2 || along == m0 + 1 || along == m1 - 2)) c = y2;
      const int d = along < mid ? mid - 1 - along : along - mid;  // distance from the middle
      const int tip = n0 + 3;
      if (!rim && (away - tip == d || away - tip == d + 1) && d <= 4) c = y4;
      setAt(im, f, along, away, c);
    }
  return im;
}

Image window(int side) {
  Frame f{side};
  Image im(kCell, kCell);
  // Glass in a frame pressed against the wall's gap: panes split by a mullion, a glint across.
  const int a0 = kJamb - 1, a1 = kCell - kJamb + 1;  // frame spans the gap and overlaps the jambs
  const int depth = 8;             // under a north wall the glass shows its face
  for (int away = 0; away < depth; ++away)
    for (int along = a0; along < a1; ++along) {
      bool frame = along <= a0 + 1 || along >= a1 - 2 || away == depth - 1 || away == 0;
      Color c;
      if (frame) c = away == 0 ? b2 : b3;
      else {
        int mid = (a0 + a1) / 2;
        c = (along + away) % 7 == 0 || (along + away) % 7 == 1 ? t4 : (away < depth / 2 ? t3 : t2);
        if (along == mid) c = b3;
      }
      setAt(im, f, along, away, c);
    }
  // A sill sticks out below the glass.
  for (int along = a0 - 1; along < a1 + 1; ++along) setAt(im, f, along, depth, g4);
  outline(im, ink);
  Image withShadow(kCell, kCell);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x)
      if (im.get(x, y).a && !im.get(x + 1, y + 2).a) withShadow.set(x + 1, y + 2, Color(20, 14, 24, 70));
  over(withShadow, im, 0, 0);
  return withShadow;
}

}  // namespace

void addTiles(Outputs& out) {
  for (const walllook::Look& l : walllook::All()) out.push_back({"Tiles/Wall/" + l.Name() + ".png", wall(l)});
  const std::pair<const char*, int> sides[] = {{"N", kN}, {"E", kE}, {"S", kS}, {"W", kW}};
  for (auto [name, side] : sides) out.push_back({std::string("Tiles/Door/door_") + name + ".png", door(side)});
  for (auto [name, side] : sides)
    out.push_back({std::string("Tiles/Window/window_") + name + ".png", window(side)});
}

}  // namespace art
