// Cell sprites, 32x32, shown x4 (one pixel = 4 canvas units).
#include <cmath>

#include "art.hpp"
#include "palette.hpp"

namespace art {
namespace {
using namespace pal;

constexpr int kCell = 32;
constexpr double kPi = 3.14159265358979323846;

// Ordered dithering keeps gradients in the pixel-art look.
double bayer4(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The half step keeps thresholds between 0.03125 and 0.96875 with a mean of 0.5, so subtracting
  // 0.5 dithers without making the picture lighter or darker overall.
  return (m[y & 3][x & 3] + 0.5) / 16.0;
}

Image floorTile() {
  Image im(kCell, kCell);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      // Both noise layers wrap at 32 px so the tile repeats without seams.
      double n = valueNoise(x / 8.0, y / 8.0, 4, 11) * 0.65 + valueNoise(x / 4.0, y / 4.0, 8, 12) * 0.35;
      // Dithering moves n by less than 0.09 either way, so only values near the limits 0.36 and
      // 0.64 mix two colours; the rest stay flat.
      double t = n + (bayer4(x, y) - 0.5) * 0.18;
      Color c = t < 0.36 ? e1 : t < 0.64 ? e2 : e3;
      // Speckles replace the dithered colour outright, dark ones below 0.02 and light ones above
      // 0.99.
      double s = rnd(x, y, 3);
      if (s < 0.02) c = e1;
      else if (s > 0.99) c = e4;
      im.set(x, y, c);
    }
  // A stone two rows high: the body with a light left pixel, and a dark row below it as its
  // shadow.
  auto pebble = [&](int x, int y, int w) {
    hline(im, x, x + w, y, g2);
    im.set(x, y, g3);
    hline(im, x, x + w, y + 1, e0);
  };
  // These details are written directly and don't wrap as the noise does, so each has to fit inside
  // 0 to 31 or it would be cut at the tile's edge.
  pebble(5, 7, 2);
  pebble(21, 3, 3);
  pebble(26, 22, 2);
  pebble(10, 26, 2);
  pebble(17, 15, 1);
  // A hairline crack and one dry tuft break up the repetition.
  im.set(13, 19, e0);
  im.set(14, 19, e1);
  im.set(15, 20, e0);
  im.set(16, 20, e1);
  im.set(17, 21, e0);
  im.set(28, 11, n1);
  im.set(29, 10, n1);
  im.set(30, 11, e1);
  im.set(3, 17, n1);
  im.set(4, 16, e1);
  return im;
}

// Outlines the body before the shadow exists, then puts the shadow on a fresh image underneath.
// The other way round, the ink line would run around the shadow too. A shadowRx of 0 means no
// shadow.
Image finish(Image body, double shadowRx = 0, double shadowY = 29.5) {
  outline(body, ink);
  Image out(body.w, body.h);
  if (shadowRx > 0) dropShadow(out, body.w / 2.0, shadowY, shadowRx, 2.4);
  over(out, body, 0, 0);
  return out;
}

Image sunny() {
  Image im(kCell, kCell);
  for (int i = 0; i < 8; ++i) {
    // Eight rays 45 degrees apart, turned by 22.5 so that none points straight up or sideways.
    // They run from radius 10.5 to 13 around (16, 16), which leaves a gap to the disc of radius 8.
    // The first goes from about (25.7, 20.0) to (28.0, 21.0).
    double a = i * kPi / 4 + kPi / 8;
    thickLine(im, 16 + std::cos(a) * 10.5, 16 + std::sin(a) * 10.5, 16 + std::cos(a) * 13.0,
              16 + std::sin(a) * 13.0, 1.3, y2);
  }
  ball(im, 16, 16, 8, 8, {y1, y2, y3, y4});
  return finish(im);
}

// Builds the outline of the cloud in a mask, then shades it by height, with dy moving shape and
// shading together. The final loop touches columns 10, 17 and 24, which lie under the centres of
// the three puffs.
void cloudShape(Image& im, int dy, Color top, Color mid, Color low) {
  // Only the coverage of the mask is used; its colour never reaches im.
  Image mask(kCell, kCell);
  ellipse(mask, 10.5, 20 + dy, 6.5, 5.5, top);
  ellipse(mask, 17.5, 16 + dy, 8, 7.5, top);
  ellipse(mask, 24.5, 20 + dy, 5.5, 5, top);
  rect(mask, 6, 20 + dy, 27, 26 + dy, top);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      if (!mask.solid(x, y)) continue;
      Color c = top;
      if (y >= 22 + dy) c = mid;
      // Tested last, so the lowest pixel of a column gets the low colour even where it lies above
      // the bottom band.
      if (!mask.solid(x, y + 1) || y >= 25 + dy) c = low;
      im.set(x, y, c);
    }
  // Rounded puffs show through the flat underside.
  for (int x = 8; x < 26; ++x)
    if (mask.solid(x, 21 + dy) && (x % 7 == 3)) im.set(x, 22 + dy, top);
}

Image cloudy() {
  Image im(kCell, kCell);
  for (int i = 0; i < 5; ++i) {
    // Five rays from -112.5 to 67.5 degrees, from just left of straight up clockwise to the lower
    // right. The three left out would point to the side where the cloud covers the sun.
    double a = -kPi / 2 + i * kPi / 4 - kPi / 8;
    thickLine(im, 22 + std::cos(a) * 7.5, 11 + std::sin(a) * 7.5, 22 + std::cos(a) * 9.5,
              11 + std::sin(a) * 9.5, 1.0, y2);
  }
  ball(im, 22, 11, 6, 6, {y1, y2, y3, y4});
  // Sun and cloud are outlined apart, before they are joined, so an ink line separates them where
  // the cloud crosses the sun.
  outline(im, ink);
  Image cloud(kCell, kCell);
  cloudShape(cloud, 1, g5, g4, g3);
  outline(cloud, ink);
  over(im, cloud, -2, 0);
  return im;
}

Image rain() {
  Image im(kCell, kCell);
  // Raised by 5 rows to make room for the drops.
  cloudShape(im, -5, g3, g2, g1);
  const int drops[5][2] = {{8, 23}, {14, 25}, {20, 23}, {26, 25}, {11, 29}};
  // Each drop is three pixels, its light tip one column right of the tail, so the rain slants. The
  // lowest starts at y 29 and ends on the last row, 31.
  for (auto& d : drops) {
    im.set(d[0] + 1, d[1], t4);
    im.set(d[0], d[1] + 1, t3);
    im.set(d[0], d[1] + 2, t3);
  }
  outline(im, ink);
  return im;
}

}  // namespace

// Paints from back to front, with later parts covering the edges of earlier ones, so the order of
// the blocks matters. The dead flag changes only the face. The result has neither outline nor
// shadow, because playerDead still has to turn and grey it, and both must come after that.
Image drawPlayer(bool dead) {
  Image im(kCell, kCell);
  // boots
  rect(im, 10, 26, 15, 29, b0);
  rect(im, 17, 26, 22, 29, b0);
  hline(im, 10, 15, 26, b1);
  hline(im, 17, 22, 26, b1);
  // jeans
  rect(im, 11, 21, 15, 26, t1);
  rect(im, 17, 21, 21, 26, t1);
  vline(im, 11, 21, 26, t2);
  vline(im, 17, 21, 26, t2);
  vline(im, 15, 21, 24, t0);
  vline(im, 16, 21, 24, t0);
  // arms and hands
  rect(im, 7, 15, 10, 21, y1);
  rect(im, 22, 15, 25, 21, y1);
  vline(im, 7, 15, 21, y2);
  vline(im, 24, 15, 21, y0);
  rect(im, 7, 21, 10, 23, s2);
  rect(im, 22, 21, 25, 23, s1);
  // jacket
  roundRect(im, 9, 13, 23, 23, 2, y1);
  vline(im, 9, 14, 22, y2);
  vline(im, 10, 14, 22, y2);
  vline(im, 22, 14, 22, y0);
  hline(im, 10, 22, 22, y0);
  vline(im, 16, 15, 22, y0);
  rect(im, 12, 19, 14, 20, y0);  // pocket flaps
  rect(im, 18, 19, 20, 20, y0);
  // backpack straps over the shoulders
  vline(im, 12, 13, 18, b1);
  vline(im, 20, 13, 18, b1);
  // Buckles, set after the straps they sit on.
  im.set(12, 17, g3);
  im.set(20, 17, g3);
  // scarf
  rect(im, 11, 12, 22, 15, d1);
  hline(im, 11, 22, 12, d2);
  rect(im, 18, 15, 20, 18, d1);
  im.set(18, 17, d0);
  im.set(19, 17, d0);
  // head
  ball(im, 16, 8.5, 6.5, 5.8, {s1, s2, s2, s3}, 0.05);
  // hair at the temples
  rect(im, 10, 6, 11, 10, b1);
  rect(im, 21, 6, 22, 10, b1);
  // beanie
  for (int y = 1; y < 7; ++y)
    for (int x = 9; x < 23; ++x)
      if (inEllipse(x, y, 16, 6.2, 6.6, 5.6)) im.set(x, y, x < 13 ? t3 : x > 19 ? t1 : t2);
  // The folded brim goes over the top of the hair drawn above. Every second pixel of its lower row
  // is darkened, which reads as knitted ribs.
  hline(im, 10, 22, 6, t3);
  hline(im, 10, 22, 7, t2);
  for (int x = 11; x < 22; x += 2) im.set(x, 7, t1);
  ellipse(im, 16, 1.6, 1.8, 1.6, g5);
  im.set(16, 1, Color(0xff, 0xff, 0xff));
  // face
  if (dead) {
    // Two crossing diagonals for each eye, centred on (13, 10) and (19, 10).
    for (int k = -1; k <= 1; ++k) {
      im.set(13 + k, 10 + k, ink);
      im.set(13 + k, 10 - k, ink);
      im.set(19 + k, 10 + k, ink);
      im.set(19 + k, 10 - k, ink);
    }
    hline(im, 15, 18, 13, s0);
  } else {
    rect(im, 13, 9, 14, 11, ink);
    rect(im, 19, 9, 20, 11, ink);
    im.set(12, 11, d3);
    im.set(20, 11, d3);
    hline(im, 15, 18, 12, s1);
  }
  return im;
}

namespace {

Image player() { return finish(drawPlayer(false), 8); }

Image playerDead() {
  // One quarter turn clockwise, the same turn that makes the down arrow from the right one. It
  // brings the head from the top to the right, beside the cross.
  Image body = rotated90(drawPlayer(true), 1);
  // Greyed before the outline is added, so the ink keeps its full strength.
  desaturate(body, 0.6, Color(0x70, 0x78, 0x90), 0.2);
  Image lying(kCell, kCell);
  // Moved down 5 rows so the body lies near the bottom of the cell, over its shadow.
  over(lying, body, -1, 5);
  outline(lying, ink);
  Image out(kCell, kCell);
  dropShadow(out, 15, 28, 13, 2.6);
  // A little grave cross behind the head says "gone" at a glance.
  Image cross(kCell, kCell);
  rect(cross, 25, 1, 28, 13, b3);
  rect(cross, 22, 3, 31, 6, b3);
  vline(cross, 25, 1, 13, b4);
  hline(cross, 22, 31, 3, b4);
  vline(cross, 27, 6, 13, b2);
  hline(cross, 22, 25, 5, b2);
  hline(cross, 28, 31, 5, b2);
  outline(cross, ink);
  // The cross goes on before the body, so the body hides whatever the two share. Each has its own
  // outline from its own layer, which keeps them apart.
  over(out, cross, 0, 0);
  over(out, lying, 0, 0);
  return out;
}

Image zombie() {
  Image im(kCell, kCell);
  // legs: one trouser leg torn short
  rect(im, 11, 22, 15, 28, b1);
  rect(im, 18, 22, 21, 25, b1);
  rect(im, 18, 25, 21, 28, z1);
  vline(im, 18, 25, 28, z2);
  hline(im, 10, 15, 28, b0);
  hline(im, 18, 22, 28, g1);
  // outstretched arms
  rect(im, 2, 13, 10, 16, p2);
  rect(im, 22, 14, 29, 17, p2);
  hline(im, 2, 10, 13, p3);
  hline(im, 22, 29, 14, p3);
  rect(im, 0, 13, 3, 17, z2);
  rect(im, 28, 14, 31, 18, z1);
  im.set(0, 17, z1);
  im.set(2, 17, z1);
  im.set(28, 18, z0);
  im.set(30, 18, z0);
  // ragged shirt
  rect(im, 9, 12, 23, 22, p2);
  rect(im, 9, 12, 12, 22, p3);
  vline(im, 22, 12, 22, p1);
  // A ragged hem: the remainder test picks columns 10, 13, 15, 18 and 20, whose uneven gaps look
  // torn rather than patterned.
  for (int x = 9; x < 23; ++x)
    if ((x * 7) % 5 < 2) im.set(x, 22, p2);
  im.set(11, 22, p2);
  rect(im, 14, 16, 17, 19, z1);  // tear showing skin
  im.set(15, 17, z2);
  im.set(19, 14, d1);
  im.set(20, 15, d0);
  // lopsided head
  ball(im, 15, 8, 6.5, 6, {z0, z1, z2, z3});
  // Loose strands of hair on a head centred at x 15, one pixel left of the middle of the cell.
  rect(im, 10, 2, 13, 3, g0);
  rect(im, 15, 1, 17, 2, g0);
  im.set(19, 3, g0);
  im.set(12, 3, g0);
  // glowing eyes and a gaping mouth
  rect(im, 11, 7, 14, 9, d2);
  rect(im, 16, 7, 19, 9, d2);
  // A bright pixel in the top row of each eye, set after the eye colour that would otherwise cover
  // it.
  im.set(12, 7, y3);
  im.set(17, 7, y3);
  rect(im, 12, 11, 18, 13, d0);
  im.set(13, 11, g5);
  im.set(16, 11, g5);
  hline(im, 13, 17, 13, z0);
  im.set(19, 10, d1);
  return finish(im, 9);
}

// Drawn from the tail at the right to the head at the left, so the head overlaps the chest. The
// muzzle reaches x = 0, so the figure can't move further left without being cut.
Image wolf() {
  Image im(kCell, kCell);
  // tail
  polygon(im, {{25, 14}, {29, 9}, {31, 8}, {31, 12}, {28, 17}, {25, 18}}, w2);
  im.set(30, 8, w4);
  // legs
  rect(im, 8, 20, 11, 28, w1);
  rect(im, 12, 21, 14, 28, w2);
  rect(im, 21, 20, 24, 28, w1);
  // The rearmost leg stops one row higher than the others, which sets it further back.
  rect(im, 25, 19, 27, 27, w2);
  hline(im, 7, 11, 28, w0);
  hline(im, 12, 15, 28, w1);
  hline(im, 20, 24, 28, w0);
  hline(im, 25, 28, 27, w1);
  // body
  ball(im, 17, 17, 10.5, 5.5, {w1, w2, w3, w3}, -0.05);
  for (int x = 10; x < 26; ++x) im.set(x, 21, w1);
  ellipse(im, 11, 18, 4, 3.5, w3);  // chest ruff
  ellipse(im, 10.5, 18.5, 2.5, 2.5, w4);
  // bristling hackles
  for (int x = 11; x < 24; x += 3) {
    // Steps of three give five short bristles, each two pixels rising to the right, just above the
    // back, whose top edge is at 17 - 5.5 = 11.5.
    im.set(x, 11, w1);
    im.set(x + 1, 10, w1);
  }
  // head, snarling to the left
  ball(im, 7.5, 12.5, 5, 4.5, {w1, w2, w3, w4});
  polygon(im, {{4, 11}, {0, 13}, {0, 16.5}, {5, 17}}, w3);
  polygon(im, {{5, 3}, {9, 8.5}, {5.5, 9}}, w2);
  polygon(im, {{9, 2.5}, {12, 8}, {8.5, 8.5}}, w1);
  im.set(6, 6, d0);
  im.set(10, 5, d0);
  hline(im, 0, 2, 13, ink);  // nose
  // The dark jaw comes first, then the teeth in two staggered rows on top of it.
  rect(im, 0, 15, 5, 17, d0);  // open jaw
  im.set(1, 15, g5);
  im.set(3, 15, g5);
  im.set(2, 16, g5);
  im.set(4, 16, g5);
  rect(im, 6, 11, 8, 12, y3);  // eye
  im.set(6, 11, d2);
  hline(im, 5, 9, 10, w0);  // frown
  return finish(im, 11);
}

Image bread() {
  Image im(kCell, kCell);
  ball(im, 16, 18, 12.5, 7.5, {y0, b2, b3, y1, y2}, 0.05);
  // Darkens the underside in two bands, rows 22 and 23, then 24 and 25. The solid test limits this
  // to the loaf, so its rounded ends keep their shape.
  for (int x = 3; x < 30; ++x)
    for (int y = 22; y < 26; ++y)
      if (im.solid(x, y)) im.set(x, y, y > 23 ? y0 : b2);
  // scored crust
  for (int k = 0; k < 3; ++k) {
    // Cuts start at x 9, 15 and 21. Each light line has a dark one a pixel to its right, so the
    // cut looks raised.
    int x = 9 + k * 6;
    line(im, x, 19, x + 3, 14, b4);
    line(im, x + 1, 19, x + 4, 14, b2);
  }
  im.set(8, 14, y3);
  im.set(9, 13, y3);
  // The loaf ends at 18 + 7.5 = 25.5, so the shadow is lifted from the default 29.5 to stay in
  // touch with it.
  return finish(im, 11, 26.5);
}

Image apple() {
  Image im(kCell, kCell);
  ball(im, 16, 18, 9.5, 9, {d0, d1, d2, d2, d3});
  im.set(15, 9, d0);
  im.set(16, 9, d0);
  im.set(16, 10, d0);
  rect(im, 11, 13, 13, 15, Color(0xff, 0xd8, 0xc8));
  im.set(11, 16, d3);
  line(im, 16, 9, 17, 5, b1);
  im.set(17, 4, b1);
  Image leaf(kCell, kCell);
  polygon(leaf, {{18, 6}, {22, 3}, {26, 4}, {23, 7.5}}, n2);
  line(leaf, 19, 6, 24, 4, n3);
  // Copies leaf pixels outright instead of blending them. One index serves both images, so they
  // must have the same size.
  for (int i = 0; i < kCell * kCell; ++i)
    if (leaf.px[i].a) im.px[i] = leaf.px[i];
  return finish(im, 8, 28);
}

Image medkit() {
  Image im(kCell, kCell);
  // handle
  rect(im, 11, 5, 21, 8, g2);
  // Cuts the inside out of the bar and leaves a handle; it has to come before the box, which
  // closes the opening from below.
  rect(im, 13, 6, 19, 8, clear);
  hline(im, 11, 21, 5, g3);
  // box
  roundRect(im, 4, 8, 28, 27, 2, g5);
  rect(im, 4, 23, 28, 27, g4);
  roundRect(im, 4, 8, 28, 27, 2, clear);
  for (int y = 8; y < 27; ++y)
    for (int x = 4; x < 28; ++x)
      if (inRoundRect(x, y, 4, 8, 28, 27, 2)) im.set(x, y, y >= 24 ? g4 : x >= 26 ? g4 : g5);
  hline(im, 4, 28, 12, g3);  // lid seam
  rect(im, 7, 11, 9, 14, g2);
  rect(im, 23, 11, 25, 14, g2);
  // cross
  rect(im, 14, 13, 18, 25, d2);
  rect(im, 10, 17, 22, 21, d2);
  // Dark on the right and bottom edges of the cross, light on the left and top, in line with the
  // box, which is shaded on its right and bottom.
  vline(im, 17, 13, 25, d1);
  hline(im, 10, 22, 20, d1);
  rect(im, 14, 17, 17, 20, d2);
  vline(im, 14, 13, 17, d3);
  hline(im, 10, 14, 17, d3);
  return finish(im, 12);
}

Image marker() {
  Image im(kCell, kCell);
  rectBlend(im, 2, 2, 30, 30, Color(0xff, 0xf4, 0xc2, 40));
  // Draws one corner from its outer pixel, with two arms nine long and two thick. The signs of dx
  // and dy mirror it, so the four calls share this code. Starting at 1 and 30 leaves the outermost
  // row and column for the outline.
  auto bracket = [&](int x, int y, int dx, int dy) {
    for (int i = 0; i < 9; ++i) {
      for (int t = 0; t < 2; ++t) {
        im.set(x + dx * i, y + dy * t, y4);
        im.set(x + dx * t, y + dy * i, y4);
      }
    }
  };
  bracket(1, 1, 1, 1);
  bracket(30, 1, -1, 1);
  bracket(1, 30, 1, -1);
  bracket(30, 30, -1, -1);
  outline(im, ink.withAlpha(200));
  return im;
}

Image pathDot() {
  Image im(kCell, kCell);
  ball(im, 16, 16, 3.5, 3.5, {y1, y2, y3, y4}, 0.1);
  outline(im, ink);
  return im;
}

Image refused() {
  Image im(kCell, kCell);
  thickLine(im, 8.5, 8.5, 23.5, 23.5, 2.6, d2);
  thickLine(im, 23.5, 8.5, 8.5, 23.5, 2.6, d2);
  // Before the outline, so the light and dark rims fall on the red strokes and not on the ink.
  rimLight(im, d3, d0);
  outline(im, ink);
  return im;
}

// White, so the game tints it: a soft square with a dot where a walk could end.
Image reachMark() {
  Image im(kCell, kCell);
  roundRect(im, 3, 3, 29, 29, 4, Color(0xff, 0xff, 0xff, 30));
  ellipse(im, 16, 16, 3.2, 3.2, Color(0xff, 0xff, 0xff, 160));
  return im;
}

// White, tinted with the enemy's colour: a diagonal hatch inside a thin frame.
Image threatMark() {
  Image im(kCell, kCell);
  for (int y = 1; y < kCell - 1; ++y)
    for (int x = 1; x < kCell - 1; ++x)
      if ((x + y) % 6 == 0 || (x + y) % 6 == 1) im.set(x, y, Color(0xff, 0xff, 0xff, 70));
  // The frame is written after the hatch, so its stronger alpha of 150 replaces the stripes it
  // crosses. It sits one pixel inside the cell.
  for (int i = 1; i < kCell - 1; ++i) {
    const Color edge(0xff, 0xff, 0xff, 150);
    im.set(i, 1, edge);
    im.set(i, kCell - 2, edge);
    im.set(1, i, edge);
    im.set(kCell - 2, i, edge);
  }
  return im;
}

// Plain white, stretched and tinted into the lines of the danger outline.
Image markBar() {
  // One flat colour throughout, so stretching can't bring out a gradient or an edge.
  Image im(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) im.set(x, y, Color(0xff, 0xff, 0xff, 0xff));
  return im;
}

// Slightly transparent paint, so the ground shows through. The other three directions are made
// from this picture in addSprites, so a change here reaches all four.
Image arrowRight() {
  Image im(kCell, kCell);
  const Color paint = y3.withAlpha(215);
  rect(im, 5, 12, 18, 20, paint);
  polygon(im, {{17, 5}, {29, 16}, {17, 27}}, paint);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      if (!im.solid(x, y)) continue;
      // Lightens the top and left edges. The pixels above and to the left have already been
      // recoloured by this scan, so the new colours must still count as solid or false edges would
      // appear.
      if (!im.solid(x, y - 1) || !im.solid(x - 1, y)) im.set(x, y, y4.withAlpha(220));
      // Worn paint lets the ground show through a little.
      if (rnd(x, y, 77) < 0.08) im.set(x, y, y2.withAlpha(150));
    }
  outline(im, y0.withAlpha(150));
  return im;
}

}  // namespace

Image drawGate() {
  Image im(kCell, kCell);
  // glow behind the arch
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      double dx = (x + 0.5 - 16) / 15.0, dy = (y + 0.5 - 16) / 15.0, d = std::sqrt(dx * dx + dy * dy);
      // The glow falls off with the square of 1 - d: alpha is near 90 in the middle and 23 halfway
      // out. Adding 0.5 rounds the value.
      if (d < 1) im.set(x, y, y3.withAlpha(static_cast<uint8_t>(90 * (1 - d) * (1 - d) + 0.5)));
    }
  Image gate(kCell, kCell);
  // portal light, brightest in the middle
  for (int y = 5; y < 28; ++y)
    for (int x = 10; x < 22; ++x) {
      // Above row 12 the opening is cut to an arch; below it is a plain rectangle.
      if (y < 12 && !inEllipse(x, y, 16, 12, 6, 7)) continue;
      // Light fades sideways and, below row 20, downwards, with dithering to blend the steps. At x
      // 16 above row 20, d stays under 0.33 and gives the brightest colour; at x 21 it starts at
      // about 0.92 and gives one of the two darkest.
      double d = std::abs(x + 0.5 - 16) / 6.0 + std::max(0.0, (y - 20) / 14.0) + bayer4(x, y) * 0.25;
      gate.set(x, y, d < 0.45 ? y4 : d < 0.8 ? y3 : d < 1.05 ? y2 : y1);
    }
  // stone arch: dressed blocks on the pillars, wedge stones around the top
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      // The inner ellipse is the same one that cuts the portal light, so stone and light meet
      // without a gap. Change both together.
      bool archTop = y < 13 && inEllipse(x, y, 16, 13, 12, 12) && !inEllipse(x, y, 16, 12, 6, 7);
      bool pillar = y >= 12 && y < 28 && ((x >= 4 && x < 10) || (x >= 22 && x < 28));
      if (!archTop && !pillar) continue;
      Color c;
      // In row 12 a pixel can belong to both arch and pillar; testing the pillar first settles it.
      if (pillar) {
        // Courses are four rows high, and the joint moves between 4 and 2 pixels from the pillar's
        // edge on alternate courses, as in real masonry.
        int row = (y - 12) / 4, jointX = (x < 16 ? 4 : 22) + (row % 2 ? 2 : 4);
        // Gives each block its own number, 0 to 7 on the left pillar and 17 to 24 on the right, so
        // all pixels of a block draw the same random shade.
        int block = row * 2 + (x >= jointX ? 1 : 0) + (x < 16 ? 0 : 17);
        c = rnd(block, 0, 91) < 0.5 ? g2 : g3;
        if ((y - 12) % 4 == 0 || x == jointX) c = g4;
        // Last of the pillar tests, so the dark bottom line of a course also runs across the
        // joint.
        if ((y - 12) % 4 == 3) c = g1;
      } else {
        double a = std::atan2(y + 0.5 - 13, x + 0.5 - 16);
        // A wedge spans a seventh of a half circle. Only angles above the centre occur here, so
        // seg runs from 0 to 7 and k numbers seven stones.
        double seg = (a + kPi) / (kPi / 7);
        int k = static_cast<int>(seg);
        c = k % 2 ? g3 : g2;
        // The first 16 percent of each wedge is a dark seam. The light outer rim below is tested
        // later, so it runs unbroken over the seams.
        if (seg - k < 0.16) c = g1;
        if (!inEllipse(x, y - 1, 16, 13, 12, 12)) c = g4;
      }
      gate.set(x, y, c);
    }
  gate.set(16, 2, y3);  // keystone gem
  gate.set(15, 2, y2);
  gate.set(17, 2, y2);
  // Starts on row 27 and so covers the last row of the pillars.
  rect(gate, 3, 27, 29, 30, g2);  // threshold step
  hline(gate, 3, 29, 27, g4);
  // The gate has its own layer so that the ink follows the stone and not the glow, which is
  // already in im.
  outline(gate, ink);
  over(im, gate, 0, 0);
  // sparkles
  const int sp[4][2] = {{3, 6}, {28, 4}, {2, 19}, {29, 17}};
  for (auto& s : sp) {
    // A solid centre with four half-transparent arms, blended so the glow beneath stays visible.
    // Sparkles go on after the outline and so get no ink.
    im.set(s[0], s[1], y4);
    im.blend(s[0] - 1, s[1], y3.withAlpha(160));
    im.blend(s[0] + 1, s[1], y3.withAlpha(160));
    im.blend(s[0], s[1] - 1, y3.withAlpha(160));
    im.blend(s[0], s[1] + 1, y3.withAlpha(160));
  }
  return im;
}

// The order here is the order on the contact sheet. The paths are relative to the assets folder
// and also serve as lookup keys for the demo map, so renaming one means changing it there too.
void addSprites(Outputs& out) {
  out.push_back({"Sprites/Floor.png", floorTile()});
  out.push_back({"Sprites/Sunny.png", sunny()});
  out.push_back({"Sprites/Cloudy.png", cloudy()});
  out.push_back({"Sprites/Rain.png", rain()});
  out.push_back({"Sprites/Player.png", player()});
  out.push_back({"Sprites/PlayerDead.png", playerDead()});
  out.push_back({"Sprites/Zombie.png", zombie()});
  out.push_back({"Sprites/Wolf.png", wolf()});
  out.push_back({"Sprites/Bread.png", bread()});
  out.push_back({"Sprites/Apple.png", apple()});
  out.push_back({"Sprites/Medkit.png", medkit()});
  out.push_back({"Sprites/Exit.png", drawGate()});
  // Drawn once and reused: one quarter turn points it down, three point it up, and a mirror image
  // points it left.
  Image right = arrowRight();
  out.push_back({"Sprites/RightArrow.png", right});
  out.push_back({"Sprites/DownArrow.png", rotated90(right, 1)});
  out.push_back({"Sprites/LeftArrow.png", flippedX(right)});
  out.push_back({"Sprites/UpArrow.png", rotated90(right, 3)});
  out.push_back({"Sprites/TapMarker.png", marker()});
  out.push_back({"Sprites/PathDot.png", pathDot()});
  out.push_back({"Sprites/Refused.png", refused()});
  out.push_back({"Sprites/ReachMark.png", reachMark()});
  out.push_back({"Sprites/ThreatMark.png", threatMark()});
  out.push_back({"Sprites/MarkBar.png", markBar()});
}

}  // namespace art
