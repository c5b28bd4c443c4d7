#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/math.h"
#include "platform/layout/screen_layout.h"
#include "platform/render/draw_list.h"
#include "platform/render/frame_diff.h"

namespace fc {
class Engine;
class GameObject;
}  // namespace fc

namespace fc::sdl {

class TextRenderer;

struct SpriteTexture {
  SDL_Texture* texture = nullptr;
  SDL_Surface* pixels = nullptr;  // kept by a software renderer, to make sized copies and blend from
  int w = 0, h = 0;
  bool opaque = false;  // no see-through pixel: copied without blending (much faster in software)
  PictureFacts facts;   // the same, for the draw list; its picture is this
};

// Draws the engine's scenes with one renderer, from the shared draw list (see draw_list.h).
// Reads the scenes only; the textures it loads and the texts it renders are kept for the
// renderer's life.
class SceneDrawer {
 public:
  // `target`: the surface a software renderer made on one draws into (a window's is found).
  explicit SceneDrawer(SDL_Renderer* renderer, SDL_Surface* target = nullptr);
  ~SceneDrawer();
  SceneDrawer(const SceneDrawer&) = delete;
  SceneDrawer& operator=(const SceneDrawer&) = delete;

  // `layout` is the output size in pixels. `engine` must be the current engine.
  void Draw(Engine& engine, const ScreenLayout& layout);
  // Draws only what changed since the last frame drawn here, over that frame's pixels, and
  // tells where (whole after Invalidate, a resize, a new scene, a full Draw, or when a copy
  // there would be scaled). Only for a target that keeps its pixels between frames: a
  // software renderer's surface.
  const DirtyRegion& DrawChanges(Engine& engine, const ScreenLayout& layout);
  // The target no longer holds the last frame drawn.
  void Invalidate() { diff_.Invalidate(); }
  bool textAvailable() const;
  size_t cachedTexts() const;
  size_t cachedPictures() const { return composed_.size(); }

 private:
  using Tex = SpriteTexture;
  struct Pictures;
  const Tex* Texture(Engine& engine, const std::string& path);
  // Copies pieces of `t` to dst. A software renderer scales slowly and blends scaled pixels
  // more slowly still, so there the pieces are put together once at the drawn size (kept
  // under a key naming the cut) and copied unscaled from then on.
  // A tint that stays from one frame to the next (board marks, dimmed buttons) is baked into
  // such a copy too: SDL blends modulated pixels in a slow generic loop and plain ones in a
  // fast one. A tint that changes every frame (a fade, a flash) stays a modulation, so it
  // does not fill the cache with a copy per step.
  void DrawImage(const DrawList& list, const DrawCommand& cmd);
  // A copy of `t` with the tint `c` blended by our own loop, as SDL would blend it; false where
  // SDL must draw it.
  bool BlendOwn(const Tex& t, const SDL_Rect* src, const SDL_Rect& dst, Color c);
  const Tex* Composed(const Tex& t, const std::string& key, int w, int h, std::span<const DrawPiece> pieces,
                      const Uint8* tint = nullptr);
  void DropComposed();
  void Begin(Engine& engine, const ScreenLayout& layout);
  // Commands begin..end (those whose bounds meet `area`, clipped to it; all of them when there
  // is no area), in the clip the commands before `begin` left.
  void Replay(const DrawList& list, const PixelRect* area, const std::vector<PixelRect>* bounds, size_t begin = 0,
              size_t end = SIZE_MAX);
  void DrawWhole();
  void Baking(bool on);
  void KeepLayer(size_t drawn);
  void DropLayer();
  void DrawCommandNow(const DrawList& list, const DrawCommand& cmd);
  bool ScaledCopy(const DrawCommand& cmd) const;
  void Fill(const PixelRect& dst, Color c);

  SDL_Renderer* renderer_;
  SDL_Surface* target_;
  std::unique_ptr<TextRenderer> text_;
  std::unordered_map<std::string, Tex> textures_;
  std::string lastTexturePath_;
  const Tex* lastTexture_ = nullptr;  // textures_[lastTexturePath_]
  PictureMemo pictureMemo_;           // answers from textures_, which keeps every one
  std::unordered_map<std::string, Tex> composed_;
  size_t composedBytes_ = 0;
  // The tinted copies' keys drawn this frame and the frame before (see DrawImage).
  std::unordered_set<std::string> tintedNow_, tintedBefore_;
  bool software_ = false;
  bool bakeTints_ = true;
  ScreenLayout layout_;
  DrawList list_;
  FrameDiff diff_;
  DirtyRegion region_;
  // Whole frames in software: the board's pixels as its first layerDrawn_ pictures left them.
  SDL_Texture* layer_ = nullptr;
  size_t layerDrawn_ = 0;
  int layerW_ = 0, layerH_ = 0;

  uint64_t sceneLoads_ = 0;
};

}  // namespace fc::sdl
