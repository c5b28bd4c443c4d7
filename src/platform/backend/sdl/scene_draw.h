#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace fc {
class Engine;
class GameObject;
}  // namespace fc

namespace fc::sdl {

class TextRenderer;

struct SpriteTexture {
  SDL_Texture* texture = nullptr;
  SDL_Surface* pixels = nullptr;  // kept by a software renderer, to make sized copies from
  int w = 0, h = 0;
  bool opaque = false;  // no see-through pixel: copied without blending (much faster in software)
};

// Sprite pixels per canvas unit is 1/4: the art is drawn at a quarter of canvas size
// (32 px per 128-unit cell), so a nine-slice border of b sprite pixels covers 4 b units.
constexpr float kArtScale = 4;

// Colours of the frame around and under everything.
constexpr SDL_Color kBarColor{8, 8, 12, 255};               // letterbox bars
constexpr SDL_Color kCanvasColor{22, 24, 32, 255};          // canvas before anything is drawn
constexpr SDL_Color kPlaceholderColor{118, 118, 112, 255};  // a sprite whose picture is missing
// Hurt flash: the sprite turns red for kFlashPeriod frames, then normal, and so on.
constexpr int kFlashPeriod = 3;
constexpr Color kFlashTint{1.0f, 0.28f, 0.28f, 1.0f};
constexpr float kPressedShade = 0.72f;  // a button while held or just clicked
constexpr Color kDisabledTint{0.5f, 0.5f, 0.52f, 0.8f};
constexpr Color kFocusRing{1.0f, 0.92f, 0.55f, 1.0f};

// Draws the engine's scenes with one renderer: the world layer (sprites and tile maps by
// sorting order, then scene order) and then the widgets in UI draw order, in the 1080 x 2160
// canvas letterboxed into the output. Reads the scenes only; the textures it loads and the
// texts it renders are kept for the renderer's life.
class SceneDrawer {
 public:
  explicit SceneDrawer(SDL_Renderer* renderer);
  ~SceneDrawer();
  SceneDrawer(const SceneDrawer&) = delete;
  SceneDrawer& operator=(const SceneDrawer&) = delete;

  // `layout` is the output size in pixels. `engine` must be the current engine.
  void Draw(Engine& engine, const ScreenLayout& layout);
  bool textAvailable() const;
  size_t cachedTexts() const;

 private:
  using Tex = SpriteTexture;
  struct Piece {
    SDL_Rect src, dst;  // dst relative to the top-left corner of the whole picture
  };
  struct WorldItem;
  const Tex* Texture(Engine& engine, const std::string& path);
  std::vector<WorldItem> CollectWorld(Engine& engine);
  void DrawWorld(Engine& engine, const std::vector<WorldItem>& items, bool first);
  void DrawWidget(Engine& engine, GameObject& obj);
  // The sprite stretched over dst; a missing picture draws the placeholder.
  void Blit(Engine& engine, const std::string& sprite, const SDL_Rect& dst, Color tint);
  void BlitSliced(Engine& engine, const std::string& sprite, const SDL_Rect& dst, int border, Color tint);
  void BlitThreeSlice(Engine& engine, const std::string& sprite, const SDL_Rect& dst, int cap, Color tint);
  // Copies pieces of `t` to dst. A software renderer scales slowly and blends scaled pixels
  // more slowly still, so there the pieces are put together once at the drawn size (kept
  // under `key`) and copied unscaled from then on.
  void DrawPieces(const Tex& t, const std::string& key, const SDL_Rect& dst, const Piece* pieces, int n, Color tint);
  const Tex* Composed(const Tex& t, const std::string& key, int w, int h, const Piece* pieces, int n);
  void DropComposed();
  void Placeholder(const SDL_Rect& dst, Color tint);
  void Fill(const SDL_Rect& dst, Color c);
  SDL_Rect CanvasRect(Vec2 centre, Vec2 size) const;

  SDL_Renderer* renderer_;
  std::unique_ptr<TextRenderer> text_;
  std::unordered_map<std::string, Tex> textures_;
  std::unordered_map<std::string, Tex> composed_;
  size_t composedBytes_ = 0;
  bool software_ = false;
  ScreenLayout layout_;
};

}  // namespace fc::sdl
