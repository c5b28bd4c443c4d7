// Frames, backgrounds, title art, world map and the application icon.
//
// Nine-slice sizes (keep in step with the game's UI code):
//   UI/Button, ButtonPressed, ButtonDisabled  48x48, border 12 on every side
//   UI/Panel                                  48x48, border 12
//   UI/TipPanel                               48x48, border 12 (tail sits in the bottom-left corner)
//   UI/SliderTrack                            32x32, caps 8 left and right, stretch the middle
//   UI/SliderKnob, ToggleOn, ToggleOff        32x32, drawn as they are
//   UI/Focus                                  64x64, drawn as it is or scaled
#include <algorithm>
#include <cmath>

#include "art.hpp"
#include "palette.hpp"

namespace art {
namespace {
using namespace pal;

// Turns a pixel position into a threshold between 1/32 and 31/32, repeating every 4 px both ways.
// Each of the 16 values occurs once per tile, so a test such as 0.5 > threshold passes for exactly
// 8 pixels in 16. The 0.5 offset keeps 0 and 1 out, so a fraction of 0 never passes and a fraction
// of 1 passes everywhere.
double bayer4(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (m[y & 3][x & 3] + 0.5) / 16.0;
}

// Banded, dithered gradient through the given stops.
Color gradient(const Ramp& stops, double t, int x, int y) {
  // With six stops, t = 0.5 gives s = 2.5: between stops 2 and 3, with half the pixels taking
  // each. No colours are blended, so only the stops themselves appear.
  double s = std::clamp(t, 0.0, 1.0) * (stops.size() - 1);
  // At t = 1, s is the last index. Holding i one below it keeps stops[i + 1] inside the ramp, and
  // f becomes 1, which picks the last stop. This needs at least two stops.
  int i = std::min(static_cast<int>(s), static_cast<int>(stops.size()) - 2);
  double f = s - i;
  return f > bayer4(x, y) ? stops[i + 1] : stops[i];
}

// ---------- frames ----------

Image button(Color lip, Color body, Color light, Color shine, bool pressed) {
  Image im(48, 48);
  roundRect(im, 0, 0, 48, 48, 10, ink);
  roundRect(im, 1, 1, 47, 47, 9, lip);
  // Raised buttons stand on a 3 px lip; pressed ones sink and show a shadow on top.
  const int bodyTop = pressed ? 3 : 1, bodyBottom = pressed ? 47 : 44;
  // The edges are found by asking whether a neighbour is still in the body, so shine and light
  // follow the rounded corners without separate drawing.
  auto inBody = [&](int x, int y) { return inRoundRect(x, y, 1, bodyTop, 47, bodyBottom, 9); };
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      if (!inBody(x, y)) continue;
      Color c = body;
      if (!pressed) {
        if (!inBody(x, y - 1)) c = shine;
        else if (!inBody(x, y - 2) || !inBody(x - 1, y)) c = light;
      } else if (!inBody(x, y + 1)) {
        // A sunk face is lit along its bottom edge instead of the top, where the lip colour stays
        // visible as the shadow.
        c = light;
      }
      im.set(x, y, c);
    }
  return im;
}

Image panel() {
  Image im(48, 48);
  // Opaque inside: a panel hides what it covers.
  roundRect(im, 0, 0, 48, 48, 10, ink);
  // Each box is inset by 1 px and its radius shrinks by 1 as well, which keeps the nested corners
  // parallel. The order matters, since each fill covers all but the rim of the one before.
  roundRect(im, 1, 1, 47, 47, 9, b2);
  roundRect(im, 2, 2, 46, 46, 8, b1);
  roundRect(im, 3, 3, 45, 45, 7, ink);
  roundRect(im, 4, 4, 44, 44, 6, mix(p0, ink, 0.3));
  hline(im, 9, 39, 1, b3);
  // Each rivet is a 2x2 block lying within the 12 px border, so stretching the middle of the
  // nine-slice does not distort it.
  const int rivets[4][2] = {{6, 6}, {41, 6}, {6, 41}, {41, 41}};
  for (auto& r : rivets) {
    im.set(r[0], r[1], g3);
    im.set(r[0] + 1, r[1], g2);
    im.set(r[0], r[1] + 1, g2);
    im.set(r[0] + 1, r[1] + 1, g1);
  }
  return im;
}

Image tipPanel() {
  Image im(48, 48);
  Image body(48, 48);
  roundRect(body, 1, 1, 47, 41, 8, g5);
  // The tail overlaps the bottom rows of the body and shares its layer, so the outline below runs
  // round both as one shape with no line between them.
  polygon(body, {{7, 38}, {17, 38}, {5, 46.5}}, g5);
  hline(body, 4, 44, 39, g4);
  hline(body, 8, 40, 2, Color(0xff, 0xfb, 0xf0));
  outline(body, ink);
  over(im, body, 0, 0);
  return im;
}

Image sliderTrack() {
  Image im(32, 32);
  roundRect(im, 0, 11, 32, 21, 5, ink);
  roundRect(im, 1, 12, 31, 20, 4, g0);
  // Both lines keep one colour along their length, so the middle can be stretched without showing
  // it.
  hline(im, 3, 29, 13, Color(0x14, 0x10, 0x18));
  hline(im, 3, 29, 19, g1);
  return im;
}

Image sliderKnob() {
  Image im(32, 32);
  dropShadow(im, 16, 27, 9, 2.5, 70);
  // The knob gets a layer of its own so that the outline follows the ball and not the shadow
  // already on im.
  Image k(32, 32);
  ball(k, 16, 15, 10.5, 10.5, {y0, y1, y2, y2, y3});
  for (int i = -1; i <= 1; ++i) vline(k, 16 + i * 3, 11, 19, y0);
  outline(k, ink);
  over(im, k, 0, 0);
  return im;
}

Image toggle(bool on) {
  Image im(32, 32);
  roundRect(im, 0, 7, 32, 25, 9, ink);
  roundRect(im, 1, 8, 31, 24, 8, on ? n2 : g1);
  hline(im, 5, 27, 9, on ? n1 : g0);
  hline(im, 6, 26, 22, on ? n3 : g2);
  Image k(32, 32);
  // The two positions lie 7 px either side of the middle, x = 16. When on, the knob starts near x
  // = 16.5, which leaves the left end free for the lamp at 7 to 10.
  double cx = on ? 23 : 9;
  ball(k, cx, 16, 6.5, 6.5, on ? Ramp{g3, g4, g5, g5} : Ramp{g2, g3, g4, g4});
  outline(k, ink);
  over(im, k, 0, 0);
  if (on) {  // a tiny lit lamp says "on" without words
    rect(im, 7, 14, 10, 18, y3);
    im.set(7, 14, y4);
  }
  return im;
}

Image focusRing() {
  Image im(64, 64);
  // Drawn from the widest band to the narrowest: each later ring leaves only the margins of the
  // earlier one showing, so the order must stay.
  ring(im, 32, 32, 31.5, 24.5, y3.withAlpha(70));
  ring(im, 32, 32, 30, 26.5, ink);
  ring(im, 32, 32, 29, 27.5, y4);
  ring(im, 32, 32, 28.9, 28.1, y3);
  return im;
}

// ---------- scenery ----------

// A ruined block: flat roof with a bitten-off corner and a few notches.
void ruin(Image& im, int x0, int x1, int top, int base, Color c, int seed, Color window, int windowSeed) {
  int w = x1 - x0;
  // One side of breakAt keeps the flat roof; on the other the top drops by slope pixels per
  // column, y growing downwards. All choices hang on seed, so the same seed gives the same block.
  int breakAt = x0 + static_cast<int>(rnd(seed, 1, 5) * w);
  double slope = 0.4 + rnd(seed, 2, 5) * 1.1;
  bool leftBreak = rnd(seed, 3, 5) < 0.5;
  for (int x = x0; x < x1; ++x) {
    double h = top;
    if (leftBreak ? x < breakAt : x > breakAt) h += std::abs(x - breakAt) * slope;
    if (rnd(x, seed, 6) < 0.18) h += 1 + static_cast<int>(rnd(x, seed, 7) * 3);
    // Where the break or a notch pushes h to base or below, this loop does not run and the column
    // stays empty.
    for (int y = static_cast<int>(h); y < base; ++y) im.set(x, y, c);
  }
  // A window colour with alpha 0 asks for a plain silhouette.
  if (window.a == 0) return;
  // Windows sit on a 4 px grid and need wall colour two pixels above them, so none float in the
  // broken corner. Window rows are 4 apart, so that test never hits another window.
  for (int y = top + 3; y < base - 3; y += 4)
    for (int x = x0 + 2; x < x1 - 2; x += 4)
      if (im.get(x, y - 2) == c && rnd(x, y, windowSeed) < 0.22) {
        im.set(x, y, window);
        im.set(x + 1, y, window);
      }
}

void stars(Image& im, int maxY, int count, int seed) {
  for (int i = 0; i < count; ++i) {
    int x = static_cast<int>(rnd(i, 1, seed) * im.w), y = static_cast<int>(rnd(i, 2, seed) * maxY);
    // Alpha runs from 90 up to about 230, so some stars are faint and the sky shows through them.
    im.blend(x, y, g5.withAlpha(static_cast<uint8_t>(90 + rnd(i, 3, seed) * 140)));
  }
}

void glow(Image& im, double cx, double cy, double r, Color c, double strength) {
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy) / r;
      // The square makes the light fall off fast: with strength 0.45, halfway out gives 255 * 0.45
      // * 0.25, an alpha of 28. Strength must not exceed 1, or the value no longer fits in a
      // uint8_t.
      if (d < 1) im.blend(x, y, c.withAlpha(static_cast<uint8_t>(255 * strength * (1 - d) * (1 - d))));
    }
}

Image title() {
  const int w = 256, h = 128, horizon = 84;
  Image im(w, h);
  const Ramp sky = {p0, p1, p2, p3, p4, p5};
  // The power holds the upper stops longer. Row 42 is halfway to the horizon but gets t = 0.41,
  // which is about p2 instead of midway between p2 and p3.
  for (int y = 0; y < horizon; ++y)
    for (int x = 0; x < w; ++x) im.set(x, y, gradient(sky, std::pow(y / static_cast<double>(horizon), 1.3), x, y));
  // The picture is painted from back to front; the stars must come before the skylines so that the
  // blocks cover them.
  stars(im, 34, 40, 9);
  const double sunX = 206, sunY = horizon - 22;
  glow(im, sunX, sunY, 60, p5, 0.45);
  ellipse(im, sunX, sunY, 13, 13, y3);
  ellipse(im, sunX, sunY, 10, 10, y4);
  for (int y = static_cast<int>(sunY) - 4; y < sunY + 10; y += 4) hline(im, 190, 222, y, p5);  // haze bands
  // far skyline, hazy
  for (int i = 0, x = 0; x < w; ++i) {
    int bw = 10 + static_cast<int>(rnd(i, 0, 20) * 16);
    ruin(im, x, x + bw, horizon - 10 - static_cast<int>(rnd(i, 1, 20) * 22), horizon, p3, i + 100, {}, 0);
    x += bw + static_cast<int>(rnd(i, 2, 20) * 4);
  }
  // near blocks on both sides of the road
  struct B {
    int x0, x1, top;
  };
  // Later entries cover earlier ones where they overlap, as at x = 20 to 22. The stretch from 190
  // to 232 is left free for the sun at 206 and the end of the road at 200.
  const B near[] = {{0, 22, 26}, {20, 46, 44}, {46, 62, 58}, {62, 74, 66}, {142, 156, 62}, {160, 176, 52},
                    {232, 256, 38}, {176, 190, 68}};
  for (size_t i = 0; i < std::size(near); ++i)
    ruin(im, near[i].x0, near[i].x1, near[i].top, horizon + 4, i % 2 ? p1 : mix(p1, p0, 0.5), static_cast<int>(i) + 300, y2,
         static_cast<int>(i) + 400);
  // ground
  for (int y = horizon; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double t = (y - horizon) / static_cast<double>(h - horizon);
      im.set(x, y, gradient({p1, mix(p0, e1, 0.5), e0}, t, x, y));
    }
  // the road runs from the bottom-left to the far corner
  const double vx = sunX - 6, vy = horizon;
  for (int y = horizon; y < h; ++y) {
    // t is 0 at the horizon and nearly 1 in the bottom row; centre and half width both follow from
    // it. At y = 106, t = 0.5, so the centre is at about x = 108 and the road reaches 20 px to
    // each side.
    double t = (y - vy) / (h - vy);
    double cx = vx + (40 - vx) * std::pow(t, 0.8);
    double half = 1 + t * 38;
    for (int x = static_cast<int>(cx - half); x <= static_cast<int>(cx + half); ++x) {
      Color c = gradient({mix(p2, g1, 0.5), g1, mix(g1, g0, 0.5)}, t, x, y);
      if (std::abs(x + 0.5 - cx) > half - 1.5) c = mix(c, y1, 0.35);  // kerb catches the light
      im.set(x, y, c);
    }
    // centre dashes shrink into the distance
    double dashPhase = std::fmod(std::pow(t, 0.5) * 14, 1.0);
    // The square root changes fastest near the horizon, so far dashes are shorter than near ones.
    // The first fills row 84 only, the last one rows 122 to 124.
    if (dashPhase < 0.45) {
      int dw = std::max(1, static_cast<int>(t * 3));
      for (int k = 0; k < dw; ++k) im.set(static_cast<int>(cx) + k - dw / 2, y, mix(y2, g1, 0.2 + 0.5 * (1 - t)));
    }
  }
  // tiny gate shining where the road ends
  glow(im, vx, vy - 2, 12, y4, 0.7);
  // Stands on the horizon row, and comes after ground, road and glow because each of those would
  // paint over it.
  rect(im, static_cast<int>(vx) - 2, static_cast<int>(vy) - 5, static_cast<int>(vx) + 2, static_cast<int>(vy), y4);
  // foreground: a dead tree and a leaning sign post
  thickLine(im, 230, 127, 233, 96, 1.6, ink);
  thickLine(im, 232, 108, 243, 99, 0.9, ink);
  thickLine(im, 232, 102, 224, 92, 0.8, ink);
  thickLine(im, 233, 97, 238, 88, 0.7, ink);
  thickLine(im, 152, 127, 150, 104, 0.8, ink);
  polygon(im, {{143, 101}, {159, 103}, {158, 108}, {142, 106}}, ink);
  polygon(im, {{145, 102}, {157, 104}, {156, 106}, {144, 105}}, y1);
  for (int i = 0; i < 14; ++i) {  // rubble
    int x = static_cast<int>(rnd(i, 9, 31) * w), y = horizon + 6 + static_cast<int>(rnd(i, 8, 31) * 38);
    // Keeps stones off the road's main colour. Only the starting pixel is tested, for an exact
    // match with g1.
    if (im.get(x, y) == g1) continue;
    hline(im, x, x + 2 + i % 3, y, p0);
    hline(im, x + 1, x + 2 + i % 3, y - 1, mix(p2, g1, 0.5));
  }
  return im;
}

Image menuBackground() {
  const int w = 90, h = 180;
  Image im(w, h);
  const Ramp sky = {p0, p0, p1, p2, p3, p4, p5};
  // Past row 150 the ratio exceeds 1 and gradient clamps it, so the sky stays at p5 behind the
  // blocks.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) im.set(x, y, gradient(sky, std::pow(y / 150.0, 1.2), x, y));
  stars(im, 70, 45, 13);
  glow(im, 62, 150, 40, p5, 0.35);
  for (int i = 0, x = -3; x < w; ++i) {
    int bw = 6 + static_cast<int>(rnd(i, 0, 40) * 9);
    ruin(im, x, x + bw, 132 - static_cast<int>(rnd(i, 1, 40) * 16), h, p3, i + 500, {}, 0);
    x += bw + static_cast<int>(rnd(i, 2, 40) * 3);
  }
  for (int i = 0, x = -2; x < w; ++i) {
    int bw = 8 + static_cast<int>(rnd(i, 0, 41) * 12);
    ruin(im, x, x + bw, 142 - static_cast<int>(rnd(i, 1, 41) * 22), h, p1, i + 600, y2, i + 700);
    x += bw + 1 + static_cast<int>(rnd(i, 2, 41) * 6);
  }
  // Must follow both rows of blocks: they are drawn down to the bottom edge, and this strip hides
  // their lower parts. The loose pixels in row 167 then break up its straight top.
  rect(im, 0, 168, w, h, p0);
  for (int x = 0; x < w; ++x)
    if (rnd(x, 0, 42) < 0.3) im.set(x, 167, p0);
  return im;
}

Image gameBackground() {
  const int w = 90, h = 180;
  Image im(w, h);
  const Color a = mix(e0, ink, 0.55), b = mix(e0, ink, 0.35);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double n = valueNoise(x / 9.0, y / 9.0, 10, 51);
      double vign = std::hypot((x - w / 2.0) / w, (y - h / 2.0) / h);
      // Noise raises the share of the lighter tone and distance from the centre lowers it. For n =
      // 0.5 the centre gives 0.6, which beats 11 of the 16 thresholds; a corner gives about 0.18,
      // below the lowest one (0.22), so it is all dark.
      im.set(x, y, n - vign * 0.6 + 0.1 > 0.2 + bayer4(x, y) * 0.6 ? b : a);
    }
  return im;
}

// ---------- world map ----------

constexpr int kMapsX = 7, kMapsY = 10, kSq = 32;

// The plate the world map is drawn on: dark, quiet earth with no maps of its own, since the
// game draws each visited map from what the player saw and veils the rest.
Image worldMap() {
  Image im(kMapsX * kSq, kMapsY * kSq);
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      double n = valueNoise(x / 6.0, y / 6.0, 64, 61);
      // For noise between 0 and 1, t stays within 0.2 to 0.7, so e1 shows up only as scattered
      // dither. At n = 0.5, 14 pixels in 16 are e0.
      im.set(x, y, gradient({mix(e0, ink, 0.5), e0, e1}, 0.2 + 0.5 * n, x, y));
    }
  // A worn rim, so the plate reads as a sheet on the panel.
  for (int i = 0; i < 2; ++i) {
    for (int x = 0; x < im.w; ++x) {
      // The second line in is e2 at the top and left but e1 at the bottom and right, which
      // suggests light from the top left.
      im.set(x, i, i ? e2 : ink);
      im.set(x, im.h - 1 - i, i ? e1 : ink);
    }
    for (int y = 0; y < im.h; ++y) {
      im.set(i, y, i ? e2 : ink);
      im.set(im.w - 1 - i, y, i ? e1 : ink);
    }
  }
  return im;
}

Image nowPos() {
  Image im(kSq, kSq);
  ring(im, 16, 16, 15.5, 11.5, ink);
  ring(im, 16, 16, 14.5, 12.5, y3);
  ring(im, 16, 16, 14.5, 13.8, y4);
  // four ticks pointing in, so the square stands out even on busy ground
  Image t(kSq, kSq);
  polygon(t, {{13, 0}, {19, 0}, {16, 5}}, d2);
  Image out = im;
  for (int q = 0; q < 4; ++q) {
    // The single tick at the top edge is turned by q quarter turns, so all four match. Each is
    // outlined on its own layer before it joins the ring.
    Image r = rotated90(t, q);
    Image o = r;
    outline(o, ink);
    over(out, o, 0, 0);
  }
  Image dot(kSq, kSq);
  ball(dot, 16, 16, 2.5, 2.5, {d1, d2, d3});
  outline(dot, ink);
  over(out, dot, 0, 0);
  return out;
}

Image appIcon() {
  Image im(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      if (!inRoundRect(x, y, 0, 0, 64, 64, 10)) continue;
      // Sky and ground meet at row 44, which is also the base of the ruins below.
      im.set(x, y, y < 44 ? gradient({p1, p2, p3, p4, p5}, y / 44.0, x, y) : gradient({e2, e1}, (y - 44) / 20.0, x, y));
    }
  for (int i = 0, x = 0; x < 64; ++i) {
    int bw = 5 + static_cast<int>(rnd(i, 0, 90) * 7);
    ruin(im, x, x + bw, 36 - static_cast<int>(rnd(i, 1, 90) * 9), 44, p2, i + 900, {}, 0);
    x += bw + 1;
  }
  // the goal glowing in the top-right corner
  glow(im, 53, 12, 22, y4, 0.75);
  Image gate(64, 64);
  for (int y = 2; y < 22; ++y)
    for (int x = 44; x < 62; ++x) {
      // From row 10 down the gate has straight sides, 16 px wide with an 8 px opening; above that,
      // two ellipses with the same centre form the arch.
      bool outer = y >= 10 ? (x >= 45 && x < 61) : inEllipse(x, y, 53, 10, 8, 8);
      bool inner = y >= 10 ? (x >= 49 && x < 57) : inEllipse(x, y, 53, 10, 4, 5);
      if (!outer) continue;
      // The white core covers x = 51 to 54. Elsewhere the parity of 3 px rows and 4 px columns
      // makes the stones alternate.
      Color c = inner ? (std::abs(x + 0.5 - 53) < 2 ? Color(0xff, 0xff, 0xff) : y4) : ((y / 3 + x / 4) % 2 ? g3 : g2);
      if (!inner && (x == 45 || (y < 10 && !inEllipse(x, y - 1, 53, 10, 8, 8)))) c = g4;
      gate.set(x, y, c);
    }
  rect(gate, 43, 21, 63, 23, g2);
  hline(gate, 43, 63, 21, g4);
  outline(gate, ink);
  over(im, gate, 0, 0);
  // arrow from the survivor to the corner
  Image arrow(64, 64);
  thickLine(arrow, 26, 38, 41, 23, 2.6, y3);
  polygon(arrow, {{36, 15}, {48, 14}, {47, 26}}, y3);
  // The light goes on before the outline, so it falls on the edge of the arrow itself and the ink
  // then surrounds it.
  rimLight(arrow, y4, y1);
  outline(arrow, ink);
  over(im, arrow, 0, 0);
  Image body(64, 64);
  over(body, drawPlayer(false), 0, 0);
  Image figure(64, 64);
  // The offset leaves room around the figure on the larger layer for its outline.
  over(figure, scaled(body, 1), 4, 28);
  outline(figure, ink);
  dropShadow(im, 20, 58, 9, 2.5, 110);
  over(im, figure, 0, 0);
  // Glow and ruins also reach into the corners, so the rounded shape is cut again once everything
  // is drawn, and before scaling up to 256 px.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (!inRoundRect(x, y, 0, 0, 64, 64, 10)) im.set(x, y, clear);
  return scaled(im, 4);
}

}  // namespace

// Only appends path and image pairs, as addTiles does, so both can fill the same list in either
// order.
void addUi(Outputs& out) {
  out.push_back({"UI/Button.png", button(y0, y1, y2, y3, false)});
  // Same size and ink rim as the raised button but darker colours, so swapping the two moves only
  // the face.
  out.push_back({"UI/ButtonPressed.png", button(mix(y0, ink, 0.3), mix(y1, y0, 0.45), y1, y2, true)});
  out.push_back({"UI/ButtonDisabled.png", button(g1, g2, g3, g3, false)});
  out.push_back({"UI/Panel.png", panel()});
  out.push_back({"UI/TipPanel.png", tipPanel()});
  out.push_back({"UI/SliderTrack.png", sliderTrack()});
  out.push_back({"UI/SliderKnob.png", sliderKnob()});
  out.push_back({"UI/ToggleOn.png", toggle(true)});
  out.push_back({"UI/ToggleOff.png", toggle(false)});
  out.push_back({"UI/Focus.png", focusRing()});
  out.push_back({"UI/Title.png", title()});
  out.push_back({"UI/MenuBackground.png", menuBackground()});
  out.push_back({"UI/GameBackground.png", gameBackground()});
  out.push_back({"UI/WorldMap.png", worldMap()});
  out.push_back({"UI/NowPos.png", nowPos()});
  out.push_back({"icon.png", appIcon()});
}

}  // namespace art
