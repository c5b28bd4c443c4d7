#include "platform/backend/sdl/modulated_blit.h"

#include <algorithm>
#include <cstdint>

namespace fc::sdl {

namespace {

// x / 255 rounded down, for x up to 255 * 255.
inline uint32_t Div255(uint32_t x) { return x / 255; }

template <bool kDstAlpha, bool kColor, bool kAlpha, bool kBlend>
void Rows(const uint8_t* sp, int spitch, uint8_t* dp, int dpitch, int w, int h, SDL_Color mod) {
  const uint32_t mr = mod.r, mg = mod.g, mb = mod.b, ma = mod.a;
  for (int y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const uint32_t*>(sp + static_cast<ptrdiff_t>(y) * spitch);
    auto* d = reinterpret_cast<uint32_t*>(dp + static_cast<ptrdiff_t>(y) * dpitch);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = s[x];
      uint32_t sa = p >> 24, sr = p >> 16 & 0xFF, sg = p >> 8 & 0xFF, sb = p & 0xFF;
      if constexpr (kAlpha) sa = Div255(sa * ma);
      if constexpr (kBlend) {
        if (sa == 0) {  // leaves the colour as it was; SDL clears the unused byte of a target without alpha
          if constexpr (!kDstAlpha) d[x] &= 0xFFFFFF;
          continue;
        }
      }
      if constexpr (kColor) {
        sr = Div255(sr * mr);
        sg = Div255(sg * mg);
        sb = Div255(sb * mb);
      }
      uint32_t out;
      if constexpr (kBlend) {
        if (sa < 255) {
          sr = Div255(sr * sa);
          sg = Div255(sg * sa);
          sb = Div255(sb * sa);
        }
        const uint32_t q = d[x], k = 255 - sa;
        const uint32_t r = sr + Div255(k * (q >> 16 & 0xFF)), g = sg + Div255(k * (q >> 8 & 0xFF)),
                       b = sb + Div255(k * (q & 0xFF));
        out = r << 16 | g << 8 | b;
        if constexpr (kDstAlpha) out |= (sa + Div255(k * (q >> 24))) << 24;
      } else {
        out = sr << 16 | sg << 8 | sb;
        if constexpr (kDstAlpha) out |= sa << 24;
      }
      d[x] = out;
    }
  }
}

using RowsFn = void (*)(const uint8_t*, int, uint8_t*, int, int, int, SDL_Color);

template <bool kDstAlpha>
RowsFn Pick(bool color, bool alpha, bool blend) {
  const int k = color << 2 | alpha << 1 | blend;
  switch (k) {
    case 1: return &Rows<kDstAlpha, false, false, true>;
    case 2: return &Rows<kDstAlpha, false, true, false>;
    case 3: return &Rows<kDstAlpha, false, true, true>;
    case 4: return &Rows<kDstAlpha, true, false, false>;
    case 5: return &Rows<kDstAlpha, true, false, true>;
    case 6: return &Rows<kDstAlpha, true, true, false>;
    case 7: return &Rows<kDstAlpha, true, true, true>;
    default: return nullptr;
  }
}

// What the loop does as SDL does.
bool Matched(const SDL_Surface* src, const SDL_Surface* target, SDL_Color mod) {
  if (!src || !target || src->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(src) ||
      SDL_MUSTLOCK(target))
    return false;
  const Uint32 to = target->format->format;
  return (to == SDL_PIXELFORMAT_ARGB8888 || to == SDL_PIXELFORMAT_RGB888) && (mod.r & mod.g & mod.b & mod.a) != 255;
}

}  // namespace

bool BlitModulated(SDL_Surface* src, const SDL_Rect& part, SDL_Surface* target, const SDL_Rect& clip, int x, int y,
                   SDL_Color mod, bool blend) {
  if (!Matched(src, target, mod)) return false;
  const bool color = (mod.r & mod.g & mod.b) != 255, alpha = mod.a != 255;
  RowsFn rows = target->format->format == SDL_PIXELFORMAT_ARGB8888 ? Pick<true>(color, alpha, blend) : Pick<false>(color, alpha, blend);
  if (!rows) return false;
  // The source part inside the source, then the destination inside the clip and the target.
  SDL_Rect s = part;
  const SDL_Rect whole{0, 0, src->w, src->h};
  const int sx0 = s.x, sy0 = s.y;
  if (!SDL_IntersectRect(&s, &whole, &s)) return true;
  SDL_Rect d{x + (s.x - sx0), y + (s.y - sy0), s.w, s.h}, c = clip;
  const SDL_Rect bounds{0, 0, target->w, target->h};
  if (!SDL_IntersectRect(&c, &bounds, &c) || !SDL_IntersectRect(&d, &c, &d)) return true;
  const int dx = d.x - (x + (s.x - sx0)), dy = d.y - (y + (s.y - sy0));
  const auto* sp = static_cast<const uint8_t*>(src->pixels) + static_cast<ptrdiff_t>(s.y + dy) * src->pitch +
                   static_cast<ptrdiff_t>(s.x + dx) * 4;
  auto* dp = static_cast<uint8_t*>(target->pixels) + static_cast<ptrdiff_t>(d.y) * target->pitch +
             static_cast<ptrdiff_t>(d.x) * 4;
  rows(sp, src->pitch, dp, target->pitch, d.w, d.h, mod);
  return true;
}

bool CopyModulated(SDL_Renderer* r, SDL_Surface* target, SDL_Surface* src, const SDL_Rect* part, const SDL_Rect& dst,
                   SDL_Color mod, bool blend) {
  if (!r || !Matched(src, target, mod)) return false;
  const SDL_Rect p = part ? *part : SDL_Rect{0, 0, src->w, src->h};
  // Only what SDL copies unscaled, from inside the picture, onto the whole target.
  if (p.w != dst.w || p.h != dst.h || p.w <= 0 || p.h <= 0 || p.x < 0 || p.y < 0 || p.x + p.w > src->w ||
      p.y + p.h > src->h)
    return false;
  int ow = 0, oh = 0, lw = 0, lh = 0;
  float sx = 0, sy = 0;
  SDL_Rect view;
  if (SDL_GetRendererOutputSize(r, &ow, &oh) != 0 || ow != target->w || oh != target->h) return false;
  SDL_RenderGetScale(r, &sx, &sy);
  SDL_RenderGetLogicalSize(r, &lw, &lh);
  SDL_RenderGetViewport(r, &view);
  if (sx != 1 || sy != 1 || lw != 0 || lh != 0 || view.x != 0 || view.y != 0 || view.w != ow || view.h != oh)
    return false;
  SDL_Rect clip = view;
  if (SDL_RenderIsClipEnabled(r)) {
    SDL_Rect c;
    SDL_RenderGetClipRect(r, &c);
    if (!SDL_IntersectRect(&c, &view, &clip)) return true;  // SDL draws nothing there either
  }
  if (SDL_RenderFlush(r) != 0) return false;
  return BlitModulated(src, p, target, clip, dst.x, dst.y, mod, blend);
}

SDL_Surface* SoftwareTarget(SDL_Renderer* r, SDL_Surface* given) {
  if (given) return given;
  SDL_Window* w = SDL_RenderGetWindow(r);
  return w ? SDL_GetWindowSurface(w) : nullptr;
}

}  // namespace fc::sdl
