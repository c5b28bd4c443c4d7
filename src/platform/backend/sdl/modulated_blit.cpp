#include "platform/backend/sdl/modulated_blit.h"

#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fc::sdl {

namespace {

// SDL's arithmetic, as its software renderer's modulated copies give it: each channel
// modulated (c * m / 255), then blended by
//   out = c * a / 255 + (255 - a) * dst / 255, alpha too with 255 for c,
// or copied; a target without alpha gets 0 in its unused byte. Each x / 255 is rounded down,
// as SDL's integer division rounds: (x + 1 + x / 256) / 256 is that for x up to 255 * 255.
#if defined(__SSE2__)
// Each 16-bit lane divided by 255 as above.
inline __m128i Div255(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels spread to 16 bits a channel: modulated, and blended over two of the target's.
template <bool kBlend>
inline __m128i Two(__m128i s, __m128i d, __m128i mod, __m128i alphaLanes) {
  const __m128i c = Div255(_mm_mullo_epi16(s, mod));
  if constexpr (!kBlend) return c;
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i src = Div255(_mm_mullo_epi16(_mm_or_si128(c, alphaLanes), a));
  const __m128i dst = Div255(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), a)));
  return _mm_add_epi16(src, dst);
}
#else
// A pixel's four channels, one to each 16 bits (blue lowest, alpha highest), so one multiply
// by a byte scales them all without carrying from one into the next.
inline uint64_t Spread(uint32_t p) { return (p & 0x00FF00FFu) | static_cast<uint64_t>(p & 0xFF00FF00u) << 24; }
inline uint32_t Gather(uint64_t x) {
  return static_cast<uint32_t>((x & 0x00FF00FFu) | ((x >> 24) & 0xFF00FF00u));
}
constexpr uint64_t kLow = 0x00FF00FF00FF00FFull, kOnes = 0x0001000100010001ull;
// Each channel of x (each at most 255 * 255) divided by 255.
inline uint64_t Div255(uint64_t x) { return ((x + kOnes + ((x >> 8) & kLow)) >> 8) & kLow; }

#endif

template <bool kDstAlpha, bool kBlend>
void Rows(const uint8_t* sp, int spitch, uint8_t* dp, int dpitch, int w, int h, SDL_Color mod) {
  constexpr uint32_t kUnused = kDstAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
#if defined(__SSE2__)
  const __m128i mod2 = _mm_setr_epi16(mod.b, mod.g, mod.r, mod.a, mod.b, mod.g, mod.r, mod.a);
  const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
  const __m128i unused = _mm_set1_epi32(static_cast<int>(kUnused)), zero = _mm_setzero_si128();
  const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto four = [&](const uint32_t* s, uint32_t* d) {
    const __m128i s4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i d4 = kBlend ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(d)) : zero;
    if (kBlend && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s4, alphaBytes), zero)) == 0xFFFF) {
      // Four see-through pixels (most of a text's) leave the colours as they are.
      if constexpr (!kDstAlpha) _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_and_si128(d4, unused));
      return;
    }
    const __m128i lo = Two<kBlend>(_mm_unpacklo_epi8(s4, zero), _mm_unpacklo_epi8(d4, zero), mod2, alphaLanes);
    const __m128i hi = Two<kBlend>(_mm_unpackhi_epi8(s4, zero), _mm_unpackhi_epi8(d4, zero), mod2, alphaLanes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_and_si128(_mm_packus_epi16(lo, hi), unused));
  };
  for (int y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const uint32_t*>(sp + static_cast<ptrdiff_t>(y) * spitch);
    auto* d = reinterpret_cast<uint32_t*>(dp + static_cast<ptrdiff_t>(y) * dpitch);
    int x = 0;
    for (; x + 4 <= w; x += 4) four(s + x, d + x);
    if (x < w) {  // the row's last pixels, four at a time from a copy
      uint32_t ts[4] = {}, td[4] = {};
      std::copy(s + x, s + w, ts);
      std::copy(d + x, d + w, td);
      four(ts, td);
      std::copy(td, td + (w - x), d + x);
    }
  }
#else
  // The modulation of each channel as tables, made once a copy.
  uint8_t ta[256], tr[256], tg[256], tb[256];
  for (uint32_t v = 0; v < 256; ++v) {
    ta[v] = static_cast<uint8_t>(v * mod.a / 255);
    tr[v] = static_cast<uint8_t>(v * mod.r / 255);
    tg[v] = static_cast<uint8_t>(v * mod.g / 255);
    tb[v] = static_cast<uint8_t>(v * mod.b / 255);
  }
  for (int y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const uint32_t*>(sp + static_cast<ptrdiff_t>(y) * spitch);
    auto* d = reinterpret_cast<uint32_t*>(dp + static_cast<ptrdiff_t>(y) * dpitch);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = s[x];
      const uint32_t a = ta[p >> 24];
      const uint32_t c = static_cast<uint32_t>(tr[p >> 16 & 0xFF]) << 16 | static_cast<uint32_t>(tg[p >> 8 & 0xFF]) << 8 |
                         tb[p & 0xFF];
      if constexpr (kBlend) {
        const uint64_t src = Div255(Spread(0xFF000000u | c) * a), dst = Div255(Spread(d[x]) * (255 - a));
        d[x] = Gather(src + dst) & kUnused;
      } else {
        d[x] = (a << 24 | c) & kUnused;
      }
    }
  }
#endif
}

using RowsFn = void (*)(const uint8_t*, int, uint8_t*, int, int, int, SDL_Color);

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
  const bool alpha = target->format->format == SDL_PIXELFORMAT_ARGB8888;
  const RowsFn rows = alpha ? (blend ? &Rows<true, true> : &Rows<true, false>)
                            : (blend ? &Rows<false, true> : &Rows<false, false>);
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
