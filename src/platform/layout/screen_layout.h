#pragma once
#include <optional>

#include "platform/core/math.h"

namespace fc {

// How the canvas fills the window: the 1080 x 2160 reference scaled to fit, then grown in
// its long side to the window's shape, so there are no bars; the centre stays the centre.
// A screen built round a board of world cells may say so (`board`): on a landscape window
// the board then fills the height with the other widgets in the columns beside it, the
// canvas is 1500 units tall and the world has a scale of its own.
struct ScreenLayout {
  int width = 1080, height = 2160;  // window pixels
  float pointScale = 1;              // window pixels per point (a page's devicePixelRatio)
  // World cell edges of the board, every row it draws included.
  struct Board {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const Board&) const = default;
  };
  std::optional<Board> board;

  static constexpr float kCanvasW = 1080, kCanvasH = 2160;  // the reference, always inside
  static constexpr float kUnitsPerCell = 128;
  static constexpr float kBesideCanvasH = 1500;  // the canvas's height with the board beside
  static constexpr float kSideColumn = 540;      // the least room each side of the board, canvas units
  static constexpr float kBoardMargin = 0.25f;   // cells kept clear above and below the board
  // A cell never gets smaller than a finger's pad while most of the top row still shows.
  static constexpr float kMinCellPoints = 36;
  static constexpr float kTopRowMayHide = 0.5f;  // of a cell, on the shortest windows

  bool BoardBeside() const;  // the board fills the height, widgets beside it
  float Scale() const;       // window pixels per canvas unit
  Vec2 CanvasSize() const;   // at least the reference in both sides
  Vec2 Offset() const;       // pixel position of the canvas's top-left corner
  // Canvas units: origin at the centre, y up.
  Vec2 ScreenToCanvas(Vec2 screen) const;
  Vec2 CanvasToScreen(Vec2 canvas) const;
  // World units: one per cell, y up. Without the board beside, world (0, 0) is the canvas
  // centre and a cell 128 canvas units.
  float CellPixels() const;
  Vec2 WorldToScreen(Vec2 world) const;
  Vec2 ScreenToWorld(Vec2 screen) const;
  // WorldToScreen with its factors worked out once, for a frame that places many things.
  struct WorldPlacement {
    float cell = 0;        // with the board beside: a cell's pixels; 0 when it is not
    Vec2 world, screen;    // beside: the board's centre and the pixel it is drawn at
    float scale = 1;       // otherwise: the canvas, as CanvasToScreen places it
    Vec2 offset, canvas;
    Vec2 operator()(Vec2 w) const {
      if (cell > 0) return {screen.x + (w.x - world.x) * cell, screen.y - (w.y - world.y) * cell};
      return CanvasPoint({w.x * kUnitsPerCell, w.y * kUnitsPerCell}, offset, canvas, scale);
    }
  };
  WorldPlacement Placement() const;
  Vec2 WorldToCanvas(Vec2 world) const { return ScreenToCanvas(WorldToScreen(world)); }
  // Half the width of the board on the canvas, in canvas units.
  float BoardHalfWidthOnCanvas() const;
  // Canvas units about world (0, 0) that the window shows of the world, each way.
  Vec2 WorldSpan() const;
  bool operator==(const ScreenLayout&) const = default;

 private:
  static Vec2 CanvasPoint(Vec2 p, Vec2 offset, Vec2 canvas, float scale) {
    return {offset.x + (p.x + canvas.x / 2) * scale, offset.y + (canvas.y / 2 - p.y) * scale};
  }
  float PortraitScale() const;
  float BesideCell() const;  // the cell's pixels were the board beside; 0 when it cannot be
};

}  // namespace fc
