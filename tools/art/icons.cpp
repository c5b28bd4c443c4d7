// Mood faces (64x64) and the 32x32 button symbols. Symbols are mostly cream
// with a dark ink line so they read on the warm buttons and the dark panels.
#include <cmath>

#include "art.hpp"
#include "palette.hpp"

namespace art {
namespace {
using namespace pal;

constexpr double kPi = 3.14159265358979323846;

// ---------- faces ----------

enum class Mood { Happy, Expressionless, Cry, Dead };

// Joins 48 short strokes whose round ends hide the joints. Angles are in radians and y grows
// downwards, so 1.5 * kPi is the top of the circle. thick is half the stroke's width, as in
// thickLine.
void arc(Image& im, double cx, double cy, double r, double a0, double a1, double thick, Color c) {
  const int steps = 48;
  for (int i = 0; i < steps; ++i) {
    double t0 = a0 + (a1 - a0) * i / steps, t1 = a0 + (a1 - a0) * (i + 1) / steps;
    thickLine(im, cx + std::cos(t0) * r, cy + std::sin(t0) * r, cx + std::cos(t1) * r, cy + std::sin(t1) * r,
              thick, c);
  }
}

// Paints a shaded ball in the mood's tones, lays the features over it and inks the rim last. The
// ball spans 3.5 to 60.5, which leaves room for the ink inside 64 pixels.
Image face(Mood mood) {
  Image im(64, 64);
  Ramp skin;
  switch (mood) {
    case Mood::Happy: skin = {y1, y2, y2, y3, y4}; break;
    case Mood::Expressionless: skin = {b2, b3, b4, b4, mix(b4, y4, 0.5)}; break;
    case Mood::Cry: skin = {t2, t3, t3, mix(t3, t4, 0.5), t4}; break;
    case Mood::Dead: skin = {g1, g2, g3, g3, g4}; break;
  }
  // The bias moves the shading up by a quarter of a tone, since each of the five tones covers 0.2.
  ball(im, 32, 32, 28.5, 28.5, skin, 0.05);
  const double lw = 1.6;
  switch (mood) {
    case Mood::Happy:
      // Running from 1.1 to 1.9 * kPi passes over the top, so the eyes bow upwards.
      arc(im, 21, 28, 5, kPi * 1.1, kPi * 1.9, lw, ink);  // smiling eyes
      arc(im, 43, 28, 5, kPi * 1.1, kPi * 1.9, lw, ink);
      // Only the rows from 38 down are painted, which gives the open mouth a flat top.
      forEllipse(im, 32, 38, 13, 11, [&](int x, int y) {
        if (y >= 38) im.set(x, y, d0);
      });
      // This ellipse reaches down to 50.5 while the mouth ends at 49, so the second test clips it
      // to the mouth.
      forEllipse(im, 32, 47, 7, 3.5, [&](int x, int y) {
        if (y >= 38 && inEllipse(x, y, 32, 38, 13, 11)) im.set(x, y, d2);
      });
      // Goes over the mouth's top three rows, so it has to follow the mouth; there the mouth is
      // still about 25 pixels wide, enough to hold these 20.
      rect(im, 22, 38, 42, 41, g5);  // teeth
      // Blended rather than set, so the ball's shading shows through the cheeks.
      ellipseBlend(im, 15, 38, 4.5, 3, d2.withAlpha(140));
      ellipseBlend(im, 49, 38, 4.5, 3, d2.withAlpha(140));
      break;
    case Mood::Expressionless:
      rect(im, 16, 27, 26, 30, ink);
      rect(im, 38, 27, 48, 30, ink);
      rect(im, 22, 43, 42, 46, ink);
      break;
    case Mood::Cry:
      thickLine(im, 15, 22, 25, 19, lw, ink);  // worried brows
      thickLine(im, 49, 22, 39, 19, lw, ink);
      // From 0.1 to 0.9 * kPi passes through the bottom, so these eyes bow downwards, the reverse
      // of the happy ones.
      arc(im, 21, 31, 4.5, kPi * 0.1, kPi * 0.9, lw, ink);
      arc(im, 43, 31, 4.5, kPi * 0.1, kPi * 0.9, lw, ink);
      // Passes over the top at y = 52 - 9 = 43, which turns the corners of the mouth down.
      arc(im, 32, 52, 9, kPi * 1.15, kPi * 1.85, lw, ink);
      // tears stream down both cheeks
      for (int side = 0; side < 2; ++side) {
        double x = side ? 44 : 20;
        // Each tear gets its own empty layer because outline only inks pixels that are not opaque:
        // drawn straight on the face, a tear would get no edge of its own.
        Image tear(64, 64);
        ellipse(tear, x, 43, 3, 6, Color(0xff, 0xff, 0xff));
        rect(tear, static_cast<int>(x) - 1, 36, static_cast<int>(x) + 1, 40, Color(0xff, 0xff, 0xff));
        outline(tear, t1);
        over(im, tear, 0, 0);
      }
      break;
    case Mood::Dead:
      for (int side = 0; side < 2; ++side) {
        double cx = side ? 43 : 21;
        // Two strokes crossing at y 28 make an X for each eye.
        thickLine(im, cx - 5, 23, cx + 5, 33, lw, ink);
        thickLine(im, cx + 5, 23, cx - 5, 33, lw, ink);
      }
      // The ends alternate between y 46 and 42, and each stroke starts where the last one stopped:
      // (20,46), (26,42), (32,46), (38,42), (44,46).
      for (int i = 0; i < 4; ++i)  // wobbly mouth
        thickLine(im, 20 + i * 6, i % 2 ? 42 : 46, 26 + i * 6, i % 2 ? 46 : 42, lw, ink);
      ellipse(im, 38, 49, 4, 4, d2);
      // Squares off the top of the ellipse, and with it covers part of the mouth line drawn
      // before.
      rect(im, 34, 44, 43, 47, d2);
      vline(im, 38, 46, 51, d1);
      break;
  }
  outline(im, ink);
  return im;
}

// ---------- button symbols ----------

constexpr Color kCream = g5;

// The rim must come before the ink: after it, the ink would be the outermost opaque pixels and
// take the light instead of the shape. The outline adds a pixel all round, so symbols should stay
// clear of the image border.
Image finishIcon(Image im) {
  rimLight(im, Color(0xff, 0xff, 0xff, 150), Color(0x50, 0x40, 0x50, 110));
  outline(im, ink);
  return im;
}

// An hourglass built from back to front: glass, sand, falling stream, then the frame. The two
// halves of the glass meet at y 16 in a neck three units wide.
Image iconEndTurn() {
  Image im(32, 32);
  polygon(im, {{9, 6}, {23, 6}, {17.5, 16}, {14.5, 16}}, t4);
  polygon(im, {{14.5, 16}, {17.5, 16}, {23, 26}, {9, 26}}, t4);
  // Starts at y 10 while the glass starts at 6, so the upper half looks partly run out.
  polygon(im, {{11.5, 10}, {20.5, 10}, {17, 15}, {15, 15}}, y3);
  polygon(im, {{16, 19}, {22, 26}, {10, 26}}, y2);
  vline(im, 16, 15, 22, y3);
  rect(im, 6, 3, 26, 6, b2);
  rect(im, 6, 26, 26, 29, b2);
  vline(im, 7, 6, 26, b1);
  vline(im, 24, 6, 26, b1);
  return finishIcon(im);
}

// Three panels share the edges at x 11.5 and 20.5. Their slopes and tones alternate, which makes
// them read as folds.
Image iconMap() {
  Image im(32, 32);
  polygon(im, {{3, 8}, {11.5, 5}, {11.5, 24}, {3, 27}}, b4);
  polygon(im, {{11.5, 5}, {20.5, 8}, {20.5, 27}, {11.5, 24}}, b3);
  polygon(im, {{20.5, 8}, {29, 5}, {29, 24}, {20.5, 27}}, b4);
  ellipse(im, 7, 12, 2.5, 2, n3);
  ellipse(im, 16, 19, 2.5, 2, n3);
  // Single pixels climbing from the lower left towards the cross centred on (25, 11).
  const int dots[][2] = {{6, 21}, {8, 19}, {11, 18}, {14, 15}, {17, 13}, {20, 13}, {23, 14}};
  for (auto& d : dots) im.set(d[0], d[1], d1);
  thickLine(im, 23, 9, 27, 13, 0.8, d1);
  thickLine(im, 27, 9, 23, 13, 0.8, d1);
  return finishIcon(im);
}

Image iconMenu() {
  Image im(32, 32);
  // Bars four rows high every seven rows leave gaps of three; the ink takes one row from each
  // side, so one clear row remains between bars.
  for (int i = 0; i < 3; ++i) roundRect(im, 5, 7 + i * 7, 27, 11 + i * 7, 1, kCream);
  return finishIcon(im);
}

Image iconSave() {
  Image im(32, 32);
  roundRect(im, 5, 5, 27, 27, 2, t2);
  rect(im, 10, 5, 22, 12, g3);
  rect(im, 18, 6, 20, 11, g1);
  rect(im, 9, 16, 23, 27, kCream);
  hline(im, 11, 21, 19, g3);
  hline(im, 11, 21, 22, g3);
  return finishIcon(im);
}

// Folder back, sheet, then folder front: the front has to come last so that it hides the sheet
// from y 15 down.
Image iconLoad() {
  Image im(32, 32);
  polygon(im, {{4, 8}, {12, 8}, {14, 11}, {27, 11}, {27, 27}, {4, 27}}, y1);
  rect(im, 9, 6, 22, 18, kCream);
  hline(im, 11, 20, 9, g3);
  hline(im, 11, 20, 12, g3);
  polygon(im, {{3, 15}, {29, 15}, {27, 27}, {5, 27}}, y2);
  return finishIcon(im);
}

Image iconSettings() {
  Image im(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double dx = x + 0.5 - 16, dy = y + 0.5 - 16, r = std::sqrt(dx * dx + dy * dy);
      // The added eighth of kPi centres the fold below on each tooth, so seg is the signed angle
      // to the nearest multiple of kPi / 4, giving eight teeth. At 50 degrees: 72.5 - 45 - 22.5 =
      // 5 degrees, well within the 0.24 radians (about 14 degrees) of a tooth.
      double a = std::atan2(dy, dx) + kPi / 8;
      double seg = a - std::floor(a / (kPi / 4)) * (kPi / 4) - kPi / 8;
      bool tooth = r <= 14 && std::abs(seg) < 0.24;
      // The body runs from 4.2 out to 10.5 and teeth out to 14; nearer the centre stays empty as
      // the hole.
      if ((r <= 10.5 || tooth) && r >= 4.2) {
        double lit = (-dx - dy) / (r + 1e-9);
        // lit is positive towards the top left. The body's outer band facing away gets g3, parts
        // facing the light get cream, and the rest g4.
        im.set(x, y, r <= 10.5 && r >= 8.5 && lit < -0.3 ? g3 : lit > 0.4 ? kCream : g4);
      }
    }
  return finishIcon(im);
}

Image iconBack() {
  Image im(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double dx = x + 0.5 - 18, dy = y + 0.5 - 18, r = std::sqrt(dx * dx + dy * dy);
      // Keeps the right half of the ring and, on the left, only its top band, leaving a hook.
      if (r <= 9 && r >= 4.5 && (dx >= 0 || dy <= -4.5)) im.set(x, y, kCream);
    }
  // The ring's top band spans y 9 to 13.5, so this bar carries it on to the arrowhead, which is
  // centred on y 11.5.
  rect(im, 12, 9, 18, 14, kCream);
  polygon(im, {{3, 11.5}, {13, 3}, {13, 20}}, kCream);
  return finishIcon(im);
}

Image iconTutorial() {
  Image im(32, 32);
  // Goes from the left over the top and past a full turn, ending near (18.7, 16.8), where the next
  // stroke picks it up.
  arc(im, 16, 11.5, 6, kPi * 0.95, kPi * 2.35, 2.3, kCream);
  thickLine(im, 18.5, 16.5, 16, 20, 2.3, kCream);
  ellipse(im, 16, 26, 2.6, 2.6, kCream);
  return finishIcon(im);
}

Image iconHome() {
  Image im(32, 32);
  rect(im, 20, 5, 24, 12, d1);
  rect(im, 7, 15, 25, 28, kCream);
  rect(im, 14, 19, 19, 28, b2);
  im.set(17, 23, y3);
  // The roof goes last, hiding the foot of the chimney and the top of the wall.
  polygon(im, {{2, 16}, {16, 4}, {30, 16}}, d2);
  return finishIcon(im);
}

Image iconMusic() {
  Image im(32, 32);
  ellipse(im, 9.5, 24.5, 4.5, 3.5, kCream);
  ellipse(im, 22.5, 21.5, 4.5, 3.5, kCream);
  // Each stem ends flush with the right of its note head: 9.5 + 4.5 = 14 here and 22.5 + 4.5 = 27
  // for the other.
  rect(im, 12, 7, 14, 24, kCream);
  rect(im, 25, 4, 27, 21, kCream);
  polygon(im, {{12, 7}, {27, 3}, {27, 8}, {12, 12}}, kCream);
  return finishIcon(im);
}

Image iconSfx() {
  Image im(32, 32);
  rect(im, 3, 12, 9, 20, kCream);
  polygon(im, {{8, 12}, {16, 5}, {16, 27}, {8, 20}}, kCream);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double dx = x + 0.5 - 15, dy = y + 0.5 - 16, r = std::sqrt(dx * dx + dy * dy);
      // Keeps a wedge of about 48 degrees above and below the horizontal, right of the speaker;
      // the radii then cut two arcs from it.
      if (dx <= 0 || std::abs(dy) > dx * 1.1) continue;
      if ((r >= 5.5 && r <= 7.5) || (r >= 10.5 && r <= 12.5)) im.set(x, y, kCream);
    }
  return finishIcon(im);
}

Image iconHeart() {
  Image im(32, 32);
  ellipse(im, 10.5, 11.5, 6.5, 6.5, d2);
  ellipse(im, 21.5, 11.5, 6.5, 6.5, d2);
  // The top corners sit close to the circles' outer edges at that height, so the sides run on
  // without a step.
  polygon(im, {{4.2, 13.5}, {27.8, 13.5}, {16, 27.5}}, d2);
  rimLight(im, d3, d1);
  rect(im, 8, 8, 10, 10, Color(0xff, 0xe8, 0xe0));
  outline(im, ink);
  return im;
}

Image iconFood() {
  Image im(32, 32);
  // The bone is drawn first, so the ball covers its upper end. No rimLight follows, as the ball
  // brings its own shading.
  thickLine(im, 17, 17, 25, 25, 2.2, kCream);
  ellipse(im, 27, 24, 2.8, 2.8, kCream);
  ellipse(im, 24, 27, 2.8, 2.8, kCream);
  ball(im, 13, 13, 9.5, 8.5, {b1, b2, b3, b3, b4});
  im.set(9, 9, y4);
  im.set(10, 9, y4);
  im.set(9, 10, y4);
  outline(im, ink);
  return im;
}

Image iconAction() {
  Image im(32, 32);
  // One outline with seven corners in order; the notches stay open because forPolygon fills only
  // between paired crossings.
  polygon(im, {{19, 2}, {7, 18}, {15, 18}, {11, 30}, {26, 12}, {18, 12}, {23, 2}}, y3);
  rimLight(im, y4, y1);
  outline(im, ink);
  return im;
}


// A calendar leaf with a sun on it: the world of the day.
Image iconDaily() {
  Image im(32, 32);
  roundRect(im, 4, 6, 28, 28, 2, kCream);
  rect(im, 4, 6, 28, 12, d1);
  rect(im, 9, 3, 11, 9, g1);
  rect(im, 21, 3, 23, 9, g1);
  ellipse(im, 16, 20, 4.2, 4.2, y2);
  for (int i = 0; i < 8; ++i) {
    double a = kPi / 4 * i;
    // Eight rays start 5.6 from the centre; less their half width of 0.7 that is 4.9, which keeps
    // them clear of the disc's 4.2.
    thickLine(im, 16 + std::cos(a) * 5.6, 20 + std::sin(a) * 5.6, 16 + std::cos(a) * 7.2,
              20 + std::sin(a) * 7.2, 0.7, y1);
  }
  return finishIcon(im);
}

// A rolled list of runs, its lines the entries.
Image iconRecords() {
  Image im(32, 32);
  rect(im, 7, 5, 25, 27, kCream);
  ellipse(im, 7, 6.5, 3, 2.5, g4);
  ellipse(im, 25, 25.5, 3, 2.5, g4);
  // Four entries, four rows apart, each a bullet with a nine-pixel line above a seven-pixel one.
  for (int i = 0; i < 4; ++i) {
    rect(im, 10, 9 + i * 4, 11, 10 + i * 4, y1);
    hline(im, 13, 22, 9 + i * 4, g2);
    hline(im, 13, 20, 10 + i * 4, g3);
  }
  return finishIcon(im);
}

// An arrow leaving an open box: the run handed on.
Image iconShare() {
  Image im(32, 32);
  rect(im, 5, 14, 8, 28, kCream);
  rect(im, 5, 25, 27, 28, kCream);
  rect(im, 24, 14, 27, 28, kCream);
  // The shaft starts inside the box, leaves through its open top and ends at y 8 beneath the
  // arrowhead, so no gap shows.
  thickLine(im, 16, 22, 16, 8, 1.6, y3);
  polygon(im, {{9.5, 10}, {16, 2.5}, {22.5, 10}}, y3);
  return finishIcon(im);
}

}  // namespace

// Pairs each picture with its path below the assets folder. The drawing functions are local to
// this source, so a new symbol gets written only once it has a line here.
void addIcons(Outputs& out) {
  out.push_back({"Icons/icon-iHappy.png", face(Mood::Happy)});
  out.push_back({"Icons/icon-iExpressionless.png", face(Mood::Expressionless)});
  out.push_back({"Icons/icon-iCry.png", face(Mood::Cry)});
  out.push_back({"Icons/icon-iDead.png", face(Mood::Dead)});
  out.push_back({"UI/IconEndTurn.png", iconEndTurn()});
  out.push_back({"UI/IconMap.png", iconMap()});
  out.push_back({"UI/IconMenu.png", iconMenu()});
  out.push_back({"UI/IconSave.png", iconSave()});
  out.push_back({"UI/IconLoad.png", iconLoad()});
  out.push_back({"UI/IconSettings.png", iconSettings()});
  out.push_back({"UI/IconBack.png", iconBack()});
  out.push_back({"UI/IconTutorial.png", iconTutorial()});
  out.push_back({"UI/IconHome.png", iconHome()});
  out.push_back({"UI/IconMusic.png", iconMusic()});
  out.push_back({"UI/IconSfx.png", iconSfx()});
  out.push_back({"UI/IconHeart.png", iconHeart()});
  out.push_back({"UI/IconFood.png", iconFood()});
  out.push_back({"UI/IconAction.png", iconAction()});
  out.push_back({"UI/IconDaily.png", iconDaily()});
  out.push_back({"UI/IconRecords.png", iconRecords()});
  out.push_back({"UI/IconShare.png", iconShare()});
}

}  // namespace art
