/*
 * Draws shapes, noise and colour effects into in-memory RGBA images. Filled shapes test pixel
 * centres (x + 0.5, y + 0.5) and either write pixels themselves or hand each covered one to a
 * paint callback. Writing goes through set, which replaces a pixel, or blend, which composites;
 * both ignore coordinates outside the image, so shapes may hang over its edge. Edge effects such
 * as outline and rimLight work from the alpha already drawn, so the order in which they are called
 * changes the picture.
 */
#include "canvas.hpp"

#include <algorithm>
#include <cmath>

namespace art {

namespace {
// Rounds before clamping, so 254.6 becomes 255 and -3 becomes 0; a bare cast would truncate, and
// is undefined out of range.
uint8_t u8(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

// t is not limited to 0..1: beyond it the channels extrapolate until u8 clamps them. Alpha is
// mixed too, so callers that must keep it restore it with withAlpha.
Color mix(Color a, Color b, double t) {
  return {u8(a.r + (b.r - a.r) * t), u8(a.g + (b.g - a.g) * t), u8(a.b + (b.b - a.b) * t),
          u8(a.a + (b.a - a.a) * t)};
}

// The weights add up to 1, so a neutral grey comes out unchanged.
Color grey(Color c, double amount) {
  double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
  return mix(c, Color(u8(l), u8(l), u8(l), c.a), amount);
}

// Cuts 0..1 into equal bands, one per tone: with five tones, 0.5 gives floor(2.5) = 2, the middle
// one, and 1.0 gives 5, clamped to 4. The ramp must hold at least one tone.
Color pick(const Ramp& r, double t) {
  int i = static_cast<int>(std::floor(t * static_cast<double>(r.size())));
  return r[std::clamp(i, 0, static_cast<int>(r.size()) - 1)];
}

// Colours are stored unmultiplied, so each is weighted by its alpha and the sum divided by the
// resulting alpha. Over an empty pixel this leaves the source colour as it was.
void Image::blend(int x, int y, Color c) {
  if (!inside(x, y) || c.a == 0) return;
  Color& d = px[y * w + x];
  double sa = c.a / 255.0, da = d.a / 255.0, oa = sa + da * (1 - sa);
  if (oa <= 0) return;
  auto ch = [&](uint8_t s, uint8_t dd) { return u8((s * sa + dd * da * (1 - sa)) / oa); };
  d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), u8(oa * 255)};
}

std::vector<uint8_t> Image::bytes() const {
  std::vector<uint8_t> out;
  out.reserve(px.size() * 4);
  for (const Color& c : px) {
    // Fully transparent pixels carry no colour, which keeps the files stable.
    if (c.a == 0) out.insert(out.end(), {0, 0, 0, 0});
    else out.insert(out.end(), {c.r, c.g, c.b, c.a});
  }
  return out;
}

// Unsigned arithmetic wraps by definition, so negative coordinates are fine. The shifts fold high
// bits into the low ones, which are the ones rnd keeps.
uint32_t hash3(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Keeps 24 bits and divides by 2^24, so the largest result stays just under 1.
double rnd(int x, int y, int seed) { return (hash3(x, y, seed) & 0xFFFFFF) / 16777216.0; }

// Blends random values from the four surrounding lattice corners. Corners wrap at period, which
// must be positive; the second modulo handles negatives: with period 4, -1 becomes 3.
double valueNoise(double x, double y, int period, int seed) {
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  double fx = x - xi, fy = y - yi;
  auto at = [&](int a, int b) {
    return rnd(((a % period) + period) % period, ((b % period) + period) % period, seed);
  };
  // This curve is flat at 0 and 1, so no crease shows where cells meet.
  auto s = [](double t) { return t * t * (3 - 2 * t); };
  double a = at(xi, yi), b = at(xi + 1, yi), c = at(xi, yi + 1), d = at(xi + 1, yi + 1);
  double u = s(fx), v = s(fy);
  return (a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v;
}

void rect(Image& im, int x0, int y0, int x1, int y1, Color c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) im.set(x, y, c);
}

void rectBlend(Image& im, int x0, int y0, int x1, int y1, Color c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) im.blend(x, y, c);
}

void hline(Image& im, int x0, int x1, int y, Color c) { rect(im, x0, y, x1, y + 1, c); }
void vline(Image& im, int x, int y0, int y1, Color c) { rect(im, x, y0, x + 1, y1, c); }

// Bresenham's line, with both end points drawn. From (0,0) to (2,1) err starts at 2 - 1 = 1 and
// the pixels are (0,0), (1,1), (2,1).
void line(Image& im, int x0, int y0, int x1, int y1, Color c) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
  for (;;) {
    im.set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // Taken once for both tests: the second must not see the err changed by the first, or diagonal
    // steps go wrong.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// r is half the thickness. Measures each pixel's distance to the nearest point of the segment;
// clamping t gives round ends, and a zero-length segment gives a disc.
void thickLine(Image& im, double x0, double y0, double x1, double y1, double r, Color c) {
  double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      double px = x + 0.5, py = y + 0.5;
      double t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0) : 0.0;
      double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
      if (ex * ex + ey * ey <= r * r) im.set(x, y, c);
    }
}

bool inEllipse(int x, int y, double cx, double cy, double rx, double ry) {
  double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
  return u * u + v * v <= 1.0;
}

// The box is padded by a pixel and clipped to the image, so p gets only coordinates inside it.
void forEllipse(const Image& im, double cx, double cy, double rx, double ry, const Paint& p) {
  int x0 = std::max(0, static_cast<int>(std::floor(cx - rx)) - 1);
  int x1 = std::min(im.w, static_cast<int>(std::ceil(cx + rx)) + 1);
  int y0 = std::max(0, static_cast<int>(std::floor(cy - ry)) - 1);
  int y1 = std::min(im.h, static_cast<int>(std::ceil(cy + ry)) + 1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (inEllipse(x, y, cx, cy, rx, ry)) p(x, y);
}

void ellipse(Image& im, double cx, double cy, double rx, double ry, Color c) {
  forEllipse(im, cx, cy, rx, ry, [&](int x, int y) { im.set(x, y, c); });
}

void ellipseBlend(Image& im, double cx, double cy, double rx, double ry, Color c) {
  forEllipse(im, cx, cy, rx, ry, [&](int x, int y) { im.blend(x, y, c); });
}

void ball(Image& im, double cx, double cy, double rx, double ry, const Ramp& r, double bias) {
  const double lx = -0.48, ly = -0.58, lz = 0.66;
  forEllipse(im, cx, cy, rx, ry, [&](int x, int y) {
    double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
    double z = std::sqrt(std::max(0.0, 1 - u * u - v * v));
    double i = u * lx + v * ly + z * lz;
    im.set(x, y, pick(r, i * 0.75 + 0.3 + bias));
  });
}

// Fills between pairs of sorted edge crossings on each row, so overlapping parts of one outline
// cancel out. The last point joins back to the first.
void forPolygon(const Image& im, const std::vector<std::pair<double, double>>& pts, const Paint& p) {
  const size_t n = pts.size();
  for (int y = 0; y < im.h; ++y) {
    double py = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < n; ++i) {
      auto [ax, ay] = pts[i];
      auto [bx, by] = pts[(i + 1) % n];
      // The half-open test counts a corner lying on the row consistently, keeping crossings
      // paired, and skips level edges, so by - ay is never zero.
      if ((ay <= py && by > py) || (by <= py && ay > py)) xs.push_back(ax + (py - ay) / (by - ay) * (bx - ax));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = 0; x < im.w; ++x) {
        double px = x + 0.5;
        if (px >= xs[i] && px < xs[i + 1]) p(x, y);
      }
  }
}

void polygon(Image& im, const std::vector<std::pair<double, double>>& pts, Color c) {
  forPolygon(im, pts, [&](int x, int y) { im.set(x, y, c); });
}

// Clamps the pixel centre into the rectangle shrunk by radius and measures how far it moved, which
// matters only near corners. Twice the radius must not exceed either side.
bool inRoundRect(int x, int y, int x0, int y0, int x1, int y1, int radius) {
  if (x < x0 || y < y0 || x >= x1 || y >= y1) return false;
  double px = x + 0.5, py = y + 0.5;
  double cx = std::clamp(px, x0 + static_cast<double>(radius), x1 - static_cast<double>(radius));
  double cy = std::clamp(py, y0 + static_cast<double>(radius), y1 - static_cast<double>(radius));
  double dx = px - cx, dy = py - cy;
  // With radius 2 the corner pixel is at 1.5² + 1.5² = 4.5, over 4.25, and is cut; its neighbour
  // at 2.5 stays.
  return dx * dx + dy * dy <= radius * radius + 0.25;
}

void roundRect(Image& im, int x0, int y0, int x1, int y1, int radius, Color c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (inRoundRect(x, y, x0, y0, x1, y1, radius)) im.set(x, y, c);
}

void ring(Image& im, double cx, double cy, double ro, double ri, Color c) {
  forEllipse(im, cx, cy, ro, ro, [&](int x, int y) {
    if (!inEllipse(x, y, cx, cy, ri, ri)) im.set(x, y, c);
  });
}

void outline(Image& im, Color ink) {
  // Reading a copy stops fresh ink from counting as solid and spreading across the image.
  Image src = im;
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      if (src.get(x, y).a >= 128) continue;
      bool edge = src.get(x - 1, y).a >= 128 || src.get(x + 1, y).a >= 128 || src.get(x, y - 1).a >= 128 ||
                  src.get(x, y + 1).a >= 128;
      if (edge) im.set(x, y, ink);
    }
}

// The alpha of light and dark is the mixing strength; each pixel keeps its own alpha.
void rimLight(Image& im, Color light, Color dark, uint8_t minAlpha) {
  Image src = im;
  auto open = [&](int x, int y) { return src.get(x, y).a < minAlpha; };
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      if (open(x, y)) continue;
      // The lit side is tested first, so a line one pixel wide gets light, not dark.
      if (open(x - 1, y) || open(x, y - 1)) im.set(x, y, mix(src.get(x, y), light, light.a / 255.0).withAlpha(src.get(x, y).a));
      else if (open(x + 1, y) || open(x, y + 1)) im.set(x, y, mix(src.get(x, y), dark, dark.a / 255.0).withAlpha(src.get(x, y).a));
    }
}

void over(Image& dst, const Image& src, int ox, int oy) {
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) dst.blend(x + ox, y + oy, src.px[y * src.w + x]);
}

Image scaled(const Image& src, int f) {
  Image out(src.w * f, src.h * f);
  // Integer division maps each f by f block back to one source pixel, so edges stay hard.
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.px[y * out.w + x] = src.px[(y / f) * src.w + x / f];
  return out;
}

Image rotated90(const Image& src, int q) {
  // Brings negative turns into 0..3: -1 becomes 3.
  q = ((q % 4) + 4) % 4;
  Image cur = src;
  for (int k = 0; k < q; ++k) {
    // Width and height swap each turn, and the top-left pixel lands at the top right.
    Image r(cur.h, cur.w);
    for (int y = 0; y < cur.h; ++y)
      for (int x = 0; x < cur.w; ++x) r.set(cur.h - 1 - y, x, cur.get(x, y));
    cur = r;
  }
  return cur;
}

Image flippedX(const Image& src) {
  Image r(src.w, src.h);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) r.set(src.w - 1 - x, y, src.get(x, y));
  return r;
}

// Greys first, then tints. Alpha is put back after mixing, so the silhouette does not change.
void desaturate(Image& im, double amount, Color tint, double tintAmount) {
  for (Color& c : im.px) {
    if (c.a == 0) continue;
    Color g = grey(c, amount);
    c = mix(g, tint.withAlpha(c.a), tintAmount).withAlpha(c.a);
  }
}

// Blends over what is already there, so call it before drawing whatever should stand on the
// shadow.
void dropShadow(Image& im, double cx, double cy, double rx, double ry, uint8_t alpha) {
  ellipseBlend(im, cx, cy, rx, ry, Color(20, 14, 24, alpha));
}

}  // namespace art
