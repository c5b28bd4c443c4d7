#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace art {

struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr Color() = default;
  constexpr Color(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color withAlpha(uint8_t a_) const { return {r, g, b, a_}; }
  bool operator==(const Color&) const = default;
};

Color mix(Color a, Color b, double t);
Color grey(Color c, double amount);  // pull towards its own luminance

// Dark to light tones of one material.
using Ramp = std::vector<Color>;
Color pick(const Ramp& r, double t);

struct Image {
  int w = 0, h = 0;
  std::vector<Color> px;
  Image() = default;
  Image(int w_, int h_, Color fill = {}) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, fill) {}
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  Color get(int x, int y) const { return inside(x, y) ? px[y * w + x] : Color{}; }
  bool solid(int x, int y) const { return get(x, y).a > 0; }
  void set(int x, int y, Color c) {
    if (inside(x, y)) px[y * w + x] = c;
  }
  void blend(int x, int y, Color c);  // source-over
  std::vector<uint8_t> bytes() const;
};

// Deterministic noise, so every run writes identical files.
uint32_t hash3(int x, int y, int seed);
double rnd(int x, int y, int seed);                                 // [0,1)
double valueNoise(double x, double y, int period, int seed);        // tiles with period cells

// Shapes use half-open pixel ranges; the paint callback gets each covered pixel.
using Paint = std::function<void(int, int)>;
void rect(Image& im, int x0, int y0, int x1, int y1, Color c);
void rectBlend(Image& im, int x0, int y0, int x1, int y1, Color c);
void hline(Image& im, int x0, int x1, int y, Color c);
void vline(Image& im, int x, int y0, int y1, Color c);
void line(Image& im, int x0, int y0, int x1, int y1, Color c);
void thickLine(Image& im, double x0, double y0, double x1, double y1, double r, Color c);
void ellipse(Image& im, double cx, double cy, double rx, double ry, Color c);
void ellipseBlend(Image& im, double cx, double cy, double rx, double ry, Color c);
bool inEllipse(int x, int y, double cx, double cy, double rx, double ry);
void forEllipse(const Image& im, double cx, double cy, double rx, double ry, const Paint& p);
// Sphere lighting from the top left, quantised to the ramp.
void ball(Image& im, double cx, double cy, double rx, double ry, const Ramp& r, double bias = 0.0);
void polygon(Image& im, const std::vector<std::pair<double, double>>& pts, Color c);
void forPolygon(const Image& im, const std::vector<std::pair<double, double>>& pts, const Paint& p);
void roundRect(Image& im, int x0, int y0, int x1, int y1, int radius, Color c);
bool inRoundRect(int x, int y, int x0, int y0, int x1, int y1, int radius);
void ring(Image& im, double cx, double cy, double rOuter, double rInner, Color c);

// Ink around every opaque pixel that touches a transparent one (4-neighbourhood).
void outline(Image& im, Color ink);
// Light the top-left rim and darken the bottom-right rim of opaque regions.
void rimLight(Image& im, Color light, Color dark, uint8_t minAlpha = 128);
void over(Image& dst, const Image& src, int ox, int oy);
Image scaled(const Image& src, int factor);
Image rotated90(const Image& src, int quarterTurns);  // clockwise
Image flippedX(const Image& src);
void desaturate(Image& im, double amount, Color tint = {128, 128, 128}, double tintAmount = 0.0);
void dropShadow(Image& im, double cx, double cy, double rx, double ry, uint8_t alpha = 80);

}  // namespace art
