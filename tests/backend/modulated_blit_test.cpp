// Copies with a colour or alpha modulation are blended by our own loop in software: every
// byte must be the one SDL's software renderer writes for the same copy.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/backend/sdl/modulated_blit.h"

namespace fc {
namespace {

constexpr int kW = 97, kH = 61;

// One target drawn by SDL, one by our loop, each through a software renderer of its own: on
// a surface as the offscreen renderer draws, or a window's as the window does (that renderer
// batches its commands until it is flushed).
struct Side {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  Side(Uint32 format, const std::vector<Uint32>& start, SDL_Surface* picture) {
    if (format == SDL_PIXELFORMAT_UNKNOWN) {
      window = SDL_CreateWindow("blend", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
      renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
      surface = renderer ? SDL_GetWindowSurface(window) : nullptr;
    } else {
      surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
      renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    }
    if (!renderer || !surface) return;
    for (int y = 0; y < kH; ++y)
      std::memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch, &start[size_t(y) * kW], kW * 4);
    texture = SDL_CreateTextureFromSurface(renderer, picture);
  }
  ~Side() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    else if (surface) SDL_FreeSurface(surface);
  }
  bool Same(const Side& o) const {
    for (int y = 0; y < kH; ++y)
      if (std::memcmp(static_cast<Uint8*>(surface->pixels) + y * surface->pitch,
                      static_cast<Uint8*>(o.surface->pixels) + y * o.surface->pitch, kW * 4) != 0)
        return false;
    return true;
  }
  Uint32 At(int x, int y) const {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch)[x];
  }
};

// A picture with every alpha, in runs of see-through, part-covered and solid pixels as a text's
// or a panel's are, and random colours.
SDL_Surface* RandomPicture(std::mt19937& rng, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  Uint32 kind = 0, run = 0;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      if (run-- == 0) {
        kind = rng() % 4;
        run = rng() % 12;
      }
      const Uint32 a = i < 256 ? Uint32(i) : kind == 0 ? 0 : kind == 1 ? 255 : rng() & 0xFF;
      row[x] = a << 24 | (rng() & 0xFFFFFF);
    }
  }
  return s;
}

struct Tint {
  Uint8 r, g, b;
};

std::string Hex(Uint32 v) {
  char b[12];
  std::snprintf(b, sizeof b, "%08x", v);
  return b;
}

// For each destination format (the window's surface and the offscreen one), every alpha with a
// table of tints, blended and not, from whole pictures and parts of them, at the target's
// edges and beyond, with and without a clip, over a target SDL drew into just before (its
// batched fill must land first).
class ModulatedBlit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(ModulatedBlit, EveryByteAsSdlDrawsIt) {
  const Tint tints[] = {{255, 255, 255}, {0, 0, 0},     {24, 18, 28},  {255, 128, 1},
                        {1, 254, 127},   {200, 230, 255}, {128, 128, 128}, {255, 255, 254}};
  // Unknown: a window's surface, in the format the video driver gives.
  for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_UNKNOWN}) {
    std::mt19937 rng(7);
    SDL_Surface* picture = RandomPicture(rng, 40, 23);
    ASSERT_NE(picture, nullptr) << SDL_GetError();
    std::vector<Uint32> start(size_t(kW) * kH);
    for (Uint32& p : start) p = rng();
    Side sdl(format, start, picture), ours(format, start, picture);
    ASSERT_TRUE(sdl.texture && ours.texture) << SDL_GetError();
    const std::string name = std::string(sdl.window ? "a window's " : "") + SDL_GetPixelFormatName(sdl.surface->format->format);
    int drawn = 0, ourOwn = 0;
    for (const Tint& tint : tints)
      for (int alpha = 0; alpha < 256; ++alpha)
        for (bool blend : {true, false}) {
          const SDL_Color mod{tint.r, tint.g, tint.b, Uint8(alpha)};
          // A part of the picture (the whole of it half the time) somewhere around the target.
          SDL_Rect part{0, 0, picture->w, picture->h};
          if (rng() % 2) {
            part.x = int(rng() % picture->w);
            part.y = int(rng() % picture->h);
            part.w = 1 + int(rng() % (picture->w - part.x));
            part.h = 1 + int(rng() % (picture->h - part.y));
          }
          const SDL_Rect dst{int(rng() % (kW + part.w)) - part.w + 1, int(rng() % (kH + part.h)) - part.h + 1,
                             part.w, part.h};
          const SDL_Rect clip{int(rng() % kW) - 10, int(rng() % kH) - 10, int(rng() % kW), int(rng() % kH)};
          const bool clipped = rng() % 3 == 0;
          const SDL_Rect fill{int(rng() % kW), int(rng() % kH), 30, 20};
          const Uint32 fillColor = rng();
          for (Side* side : {&sdl, &ours}) {
            SDL_RenderSetClipRect(side->renderer, clipped ? &clip : nullptr);
            SDL_SetRenderDrawBlendMode(side->renderer, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(side->renderer, fillColor & 0xFF, fillColor >> 8 & 0xFF, fillColor >> 16 & 0xFF,
                                   fillColor >> 24);
            SDL_RenderFillRect(side->renderer, &fill);
            SDL_SetTextureBlendMode(side->texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(side->texture, mod.r, mod.g, mod.b);
            SDL_SetTextureAlphaMod(side->texture, mod.a);
          }
          SDL_RenderCopy(sdl.renderer, sdl.texture, &part, &dst);
          SDL_RenderFlush(sdl.renderer);
          const bool own = sdl::CopyModulated(ours.renderer, ours.surface, picture, &part, dst, mod, blend);
          if (!own) SDL_RenderCopy(ours.renderer, ours.texture, &part, &dst);
          SDL_RenderFlush(ours.renderer);
          ++drawn;
          ourOwn += own;
          if (!sdl.Same(ours)) {
            for (int y = 0; y < kH; ++y)
              for (int x = 0; x < kW; ++x)
                if (sdl.At(x, y) != ours.At(x, y)) {
                  FAIL() << name << ", tint " << int(tint.r) << "," << int(tint.g) << ","
                         << int(tint.b) << " alpha " << alpha << (blend ? " blended" : " copied") << ", part "
                         << part.x << "," << part.y << " " << part.w << "x" << part.h << " to " << dst.x << ","
                         << dst.y << (clipped ? ", clipped" : "") << ": pixel " << x << "," << y << " is "
                         << Hex(ours.At(x, y)) << ", SDL drew " << Hex(sdl.At(x, y));
                }
          }
        }
    // Only the copies without any modulation are SDL's own.
    EXPECT_EQ(ourOwn, drawn - 2) << name;
    SDL_FreeSurface(picture);
  }
}

// What the loop leaves to SDL: it draws nothing then.
TEST_F(ModulatedBlit, LeavesToSdlWhatItCannotMatch) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* other = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(target && other && picture);
  SDL_FillRect(picture, nullptr, 0x80FF0000);
  SDL_FillRect(target, nullptr, 0xFF00FF00);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(r, nullptr);
  const SDL_Color half{255, 255, 255, 128};
  const SDL_Rect at{2, 2, 8, 8};
  EXPECT_FALSE(sdl::CopyModulated(r, target, picture, nullptr, {2, 2, 9, 8}, half, true)) << "scaled";
  EXPECT_FALSE(sdl::CopyModulated(r, target, picture, nullptr, at, {255, 255, 255, 255}, true)) << "no modulation";
  EXPECT_FALSE(sdl::CopyModulated(r, other, picture, nullptr, at, half, true)) << "another target";
  SDL_RenderSetScale(r, 2, 2);
  EXPECT_FALSE(sdl::CopyModulated(r, target, picture, nullptr, at, half, true)) << "scaled renderer";
  SDL_RenderSetScale(r, 1, 1);
  const SDL_Rect view{1, 1, 10, 10};
  SDL_RenderSetViewport(r, &view);
  EXPECT_FALSE(sdl::CopyModulated(r, target, picture, nullptr, at, half, true)) << "a viewport";
  SDL_RenderSetViewport(r, nullptr);
  const SDL_Rect outside{6, 0, 8, 8};
  EXPECT_FALSE(sdl::CopyModulated(r, target, picture, &outside, at, half, true)) << "a part beyond the picture";
  SDL_RenderFlush(r);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch)[x], 0xFF00FF00u)
          << x << "," << y;
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(picture);
  SDL_FreeSurface(other);
  SDL_FreeSurface(target);
}

}  // namespace
}  // namespace fc
