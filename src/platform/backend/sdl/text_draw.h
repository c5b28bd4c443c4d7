#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace fc::sdl {

struct FontFile {
  std::string path;
  int index = 0;  // face inside a collection (.ttc)
};

// The first font fontconfig offers for zh-cn that covers the game's characters, or none.
// Asked once per process; the answer is kept.
const std::optional<FontFile>& FindCjkFont();

// Draws UTF-8 text with SDL_ttf. Strings are rendered once in white and kept as textures
// keyed by everything that changes their pixels, then tinted at draw time, so a label that
// only fades or changes colour is not rendered again. The cache is bounded.
class TextRenderer {
 public:
  enum class Align { Left, Center, Right };
  struct Style {
    int pixelSize = 16;
    bool bold = false;
    bool outline = false;
    Align align = Align::Center;
  };
  static constexpr size_t kMaxEntries = 256;
  static constexpr size_t kMaxBytes = 32u << 20;

  // `target`: the surface a software renderer made on one draws into (a window's is found).
  explicit TextRenderer(SDL_Renderer* renderer, SDL_Surface* target = nullptr);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  bool available() const { return font_.has_value(); }
  // Wraps inside the rectangle's width (none when it is 0), aligns each line and the block
  // horizontally, and centres the block vertically on the rectangle.
  void Draw(std::string_view text, const Style& style, const SDL_FRect& rect, SDL_Color color);
  // The pixels Draw would touch (letters and outline), or an empty rectangle.
  SDL_Rect Ink(std::string_view text, const Style& style, const SDL_FRect& rect, Uint8 alpha);
  size_t cachedEntries() const { return lru_.size(); }

 private:
  struct Entry {
    std::string key;
    SDL_Texture* fill = nullptr;
    SDL_Texture* outline = nullptr;
    // Their pixels, kept by a software renderer: a text's tint is blended by our own loop.
    SDL_Surface* fillPixels = nullptr;
    SDL_Surface* outlinePixels = nullptr;
    int w = 0, h = 0, outlinePx = 0;
    int ow = 0, oh = 0;  // the outline's size
    size_t bytes = 0;
  };
  TTF_Font* Font(int px, bool bold, int outlinePx);
  const Entry* Get(std::string_view text, const Style& style, int wrap);
  SDL_Texture* Render(TTF_Font* font, const std::string& text, int wrap, Align align, int* w, int* h,
                      SDL_Surface** pixels);
  static void Free(Entry& e);
  void Copy(SDL_Texture* t, SDL_Surface* pixels, const SDL_Rect& dst, SDL_Color mod);
  void Evict();
  const Entry* Drawable(std::string_view text, const Style& style, const SDL_FRect& rect, Uint8 alpha);
  static SDL_Rect Place(const Entry& e, const Style& style, const SDL_FRect& rect);

  SDL_Renderer* renderer_;
  SDL_Surface* target_;
  bool software_ = false;
  std::optional<FontFile> font_;
  bool ttfInit_ = false;
  std::map<std::tuple<int, bool, int>, TTF_Font*> fonts_;
  std::list<Entry> lru_;  // most recent first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  size_t bytes_ = 0;
  std::string keyScratch_;
};

}  // namespace fc::sdl
