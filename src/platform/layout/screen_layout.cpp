/*
 * Maps between window pixels, canvas units and world cells. BesideCell decides the mode: a
 * positive cell size means a landscape window with the board filling the height, and 0 means the
 * portrait fit. Scale, CanvasSize and Offset follow from that choice, and the point conversions
 * build on them. Nothing is cached, so a change to width, height, pointScale or board shows in the
 * next call.
 */
#include "platform/layout/screen_layout.h"

#include <algorithm>
#include <cmath>

namespace fc {

float ScreenLayout::PortraitScale() const {
  if (width <= 0 || height <= 0) return 1;
  return std::min(width / kCanvasW, height / kCanvasH);
}

float ScreenLayout::BesideCell() const {
  if (!board || width <= height || height <= 0) return 0;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float rows = board->top - board->bottom, cols = board->right - board->left;
  // More than half a row is required because the divisor rows - kTopRowMayHide below must stay
  // positive.
  if (rows <= kTopRowMayHide || cols <= 0) return 0;
  // The margin fit is raised to the finger size, but never so far that over half a row is lost.
  // With 16 rows in 400 pixels at pointScale 1, the fit gives 24.2, and the 36 wanted is capped at
  // 400 / 15.5 = 25.8.
  float cell = std::max(h / (rows + 2 * kBoardMargin), std::min(kMinCellPoints * pointScale, h / (rows - kTopRowMayHide)));
  // The columns beside it keep their room; a board too wide for that is laid out as in portrait.
  cell = std::min(cell, (w - 2 * kSideColumn * h / kBesideCanvasH) / cols);
  return cell > kUnitsPerCell * PortraitScale() ? cell : 0;
}

bool ScreenLayout::BoardBeside() const { return BesideCell() > 0; }

float ScreenLayout::Scale() const {
  if (BoardBeside()) return height / kBesideCanvasH;
  return PortraitScale();
}

Vec2 ScreenLayout::CanvasSize() const {
  float s = Scale();
  // The max matters for an empty window, where Scale is 1 and the canvas stays at the reference
  // size.
  return {std::max(kCanvasW, width / s), std::max(BoardBeside() ? kBesideCanvasH : kCanvasH, height / s)};
}

Vec2 ScreenLayout::Offset() const {
  float s = Scale();
  Vec2 c = CanvasSize();
  return {(width - c.x * s) / 2, (height - c.y * s) / 2};
}

Vec2 ScreenLayout::ScreenToCanvas(Vec2 p) const {
  float s = Scale();
  Vec2 o = Offset(), c = CanvasSize();
  return {(p.x - o.x) / s - c.x / 2, c.y / 2 - (p.y - o.y) / s};
}

Vec2 ScreenLayout::CanvasToScreen(Vec2 p) const { return CanvasPoint(p, Offset(), CanvasSize(), Scale()); }

float ScreenLayout::CellPixels() const {
  const float beside = BesideCell();
  return beside > 0 ? beside : kUnitsPerCell * Scale();
}

namespace {
// With the board beside: its centre in the world, and the window pixel it is drawn at. A
// board taller than the window keeps its bottom row in and lets the top one go.
struct BesideFrame {
  float cell;
  Vec2 world, screen;
};
BesideFrame FrameOf(const ScreenLayout& l, float cell) {
  const ScreenLayout::Board& b = *l.board;
  const float tall = (b.top - b.bottom) * cell, h = static_cast<float>(l.height);
  // For those 16 rows at 25.8 the board is 413 pixels tall, so its centre goes to about 193.5 and
  // its bottom edge to 400.
  return {cell, {(b.left + b.right) / 2, (b.bottom + b.top) / 2},
          {l.width / 2.0f, tall <= h ? h / 2 : h - tall / 2}};
}
}  // namespace

ScreenLayout::WorldPlacement ScreenLayout::Placement() const {
  WorldPlacement p;
  p.cell = BesideCell();
  if (p.cell > 0) {
    const BesideFrame f = FrameOf(*this, p.cell);
    p.world = f.world;
    p.screen = f.screen;
  } else {
    p.scale = Scale();
    p.offset = Offset();
    p.canvas = CanvasSize();
  }
  return p;
}

Vec2 ScreenLayout::WorldToScreen(Vec2 w) const { return Placement()(w); }

Vec2 ScreenLayout::ScreenToWorld(Vec2 p) const {
  const float cell = BesideCell();
  if (cell <= 0) {
    Vec2 c = ScreenToCanvas(p);
    return {c.x / kUnitsPerCell, c.y / kUnitsPerCell};
  }
  const BesideFrame f = FrameOf(*this, cell);
  return {f.world.x + (p.x - f.screen.x) / cell, f.world.y - (p.y - f.screen.y) / cell};
}

float ScreenLayout::BoardHalfWidthOnCanvas() const {
  if (!board) return 0;
  return (board->right - board->left) * CellPixels() / 2 / Scale();
}

Vec2 ScreenLayout::WorldSpan() const {
  if (!BoardBeside()) return CanvasSize();
  // World (0, 0) need not be mid-window here, so the farther corner counts on each axis: x from -6
  // to 10 gives 2 * 128 * 10 = 2560.
  const Vec2 a = ScreenToWorld({0, 0}), b = ScreenToWorld({static_cast<float>(width), static_cast<float>(height)});
  return {2 * kUnitsPerCell * std::max(std::abs(a.x), std::abs(b.x)),
          2 * kUnitsPerCell * std::max(std::abs(a.y), std::abs(b.y))};
}

}  // namespace fc
