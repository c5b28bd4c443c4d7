#include "platform/backend/sdl/text_draw.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/backend/sdl/modulated_blit.h"
#include "platform/backend/sdl/sdl_check.h"
#include "platform/render/draw_list.h"
#include "platform/resources/asset_file.h"

namespace fc::sdl {

namespace {

// Characters every screen of the game shows; a face without them is no use.
constexpr FcChar32 kMustCover[] = {0x8840, 0x9971, 0x884C, 0x52A8, 0x529B, 0x5730, 0x56FE};  // 血饱行动力地图
constexpr int kMaxFonts = 24;

bool Covers(FcPattern* font) {
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
  for (FcChar32 c : kMustCover)
    if (!FcCharSetHasChar(cs, c)) return false;
  return true;
}

std::optional<FontFile> FileOf(FcPattern* font) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
  int index = 0;
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  return FontFile{reinterpret_cast<const char*>(file), index};
}

std::optional<FontFile> Search() {
  FcPattern* pat = FcPatternCreate();
  if (!pat) return std::nullopt;
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  std::optional<FontFile> found;
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
    if (Covers(match)) found = FileOf(match);
    FcPatternDestroy(match);
  }
  // The best match may be a Latin face that merely claims the language; look further down.
  if (!found) {
    if (FcFontSet* set = FcFontSort(nullptr, pat, FcTrue, nullptr, &result)) {
      for (int i = 0; i < set->nfont && !found; ++i)
        if (Covers(set->fonts[i])) found = FileOf(set->fonts[i]);
      FcFontSetDestroy(set);
    }
  }
  FcPatternDestroy(pat);
  return found;
}

std::optional<FontFile> Lookup() {
  if (!FcInit()) return std::nullopt;
  std::optional<FontFile> found = Search();
  // The answer is a copied path and nothing else here uses fontconfig (SDL_ttf opens the file
  // with FreeType), so its configuration and caches go now rather than stay for the run.
  FcFini();
  return found;
}

}  // namespace

const std::optional<FontFile>& FindCjkFont() {
  static const std::optional<FontFile> font = [] {
    auto f = Lookup();
    if (!f)
      std::fprintf(stderr,
                   "farcorner: no font for Chinese text was found, so texts are not drawn; "
                   "install the package fonts-wqy-microhei\n");
    return f;
  }();
  return font;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, SDL_Surface* target) : renderer_(renderer), target_(target) {
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  font_ = FindCjkFont();
  if (!font_) return;
  if (std::string why = AssetFileProblem(font_->path, kMaxFontBytes); !why.empty()) {
    static bool told = false;
    if (!told) std::fprintf(stderr, "farcorner: font %s %s; texts are not drawn\n", font_->path.c_str(), why.c_str());
    told = true;
    font_.reset();
    return;
  }
  ttfInit_ = Ok(TTF_Init(), "TTF_Init");
  if (!ttfInit_) font_.reset();
}

TextRenderer::~TextRenderer() {
  for (Entry& e : lru_) Free(e);
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfInit_) TTF_Quit();
}

TTF_Font* TextRenderer::Font(int px, bool bold, int outlinePx) {
  auto key = std::make_tuple(px, bold, outlinePx);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (static_cast<int>(fonts_.size()) >= kMaxFonts) {
    // Rendered strings keep their textures; only later renders need the faces again.
    for (auto& [k, f] : fonts_)
      if (f) TTF_CloseFont(f);
    fonts_.clear();
  }
  TTF_Font* f = Ok(TTF_OpenFontIndex(font_->path.c_str(), px, font_->index), "TTF_OpenFontIndex", font_->path);
  if (!f) {
    // The face fontconfig named does not open: no text from now on, rather than a retry a frame.
    std::fprintf(stderr, "farcorner: texts are not drawn; install the package fonts-wqy-microhei\n");
    font_.reset();
    return nullptr;
  }
  if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  if (outlinePx > 0) TTF_SetFontOutline(f, outlinePx);
  fonts_[key] = f;
  return f;
}

namespace {

size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

// Marks that a Chinese line must not begin with: they hang at the end of the line before.
bool NoLineStart(const std::string& ch) {
  static const char* const marks[] = {"，", "。", "！", "？", "：", "；", "、", "）", "…", "”", ",", ".", "!", "?"};
  for (const char* m : marks)
    if (ch == m) return true;
  return false;
}

// Breaks text into lines no wider than `wrap` pixels, character by character as Chinese is
// set, keeping closing punctuation on the line it closes.
std::string BreakLines(TTF_Font* font, const std::string& text, int wrap) {
  std::string out, line;
  size_t lastMark = 0;  // in `line`, just after its last closing mark
  for (size_t i = 0; i < text.size();) {
    const size_t n = std::min(Utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
    const std::string ch = text.substr(i, n);
    i += n;
    if (ch == "\n") {
      out += line + "\n";
      line.clear();
      lastMark = 0;
      continue;
    }
    int w = 0;
    TTF_SizeUTF8(font, (line + ch).c_str(), &w, nullptr);
    if (w > wrap && !line.empty() && !NoLineStart(ch)) {
      // Rather break after a mark in the second half of the line than inside a phrase.
      if (lastMark > line.size() / 2) {
        out += line.substr(0, lastMark) + "\n";
        line = line.substr(lastMark) + ch;
      } else {
        out += line + "\n";
        line = ch;
      }
      lastMark = 0;
    } else {
      line += ch;
    }
    if (NoLineStart(ch)) lastMark = line.size();
  }
  return out + line;
}

}  // namespace

void TextRenderer::Free(Entry& e) {
  if (e.fill) SDL_DestroyTexture(e.fill);
  if (e.outline) SDL_DestroyTexture(e.outline);
  if (e.fillPixels) SDL_FreeSurface(e.fillPixels);
  if (e.outlinePixels) SDL_FreeSurface(e.outlinePixels);
}

SDL_Texture* TextRenderer::Render(TTF_Font* font, const std::string& text, int wrap, Align align, int* w, int* h,
                                  SDL_Surface** pixels) {
  TTF_SetFontWrappedAlign(font, align == Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                        : TTF_WRAPPED_ALIGN_CENTER);
  // Our own breaks; the renderer then only follows the newlines (a hanging mark may overrun).
  const std::string lines = wrap > 0 ? BreakLines(font, text, wrap) : text;
  SDL_Surface* s = Ok(TTF_RenderUTF8_Blended_Wrapped(font, lines.c_str(), SDL_Color{255, 255, 255, 255}, 0),
                      "TTF_RenderUTF8_Blended_Wrapped");
  if (!s) return nullptr;
  SDL_Texture* t = Ok(SDL_CreateTextureFromSurface(renderer_, s), "SDL_CreateTextureFromSurface");
  *w = s->w;
  *h = s->h;
  if (t && software_ && s->format->format == SDL_PIXELFORMAT_ARGB8888)
    *pixels = s;
  else
    SDL_FreeSurface(s);
  if (t) Ok(SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND), "SDL_SetTextureBlendMode");
  return t;
}

const TextRenderer::Entry* TextRenderer::Get(std::string_view view, const Style& style, int wrap) {
  // The key is built in a buffer kept for it, so a look-up of a text already set allocates
  // nothing; an entry keeps its own copy.
  std::string& key = keyScratch_;
  key.assign(view);
  key += '\0';
  char num[16];
  auto put = [&](int v) { key.append(num, std::to_chars(num, num + sizeof num, v).ptr); };
  put(style.pixelSize);
  key += ',';
  key += style.bold ? 'b' : '-';
  key += style.outline ? 'o' : '-';
  key += ',';
  put(wrap);
  key += ',';
  put(static_cast<int>(style.align));
  if (auto it = index_.find(key); it != index_.end()) {
    if (it->second != lru_.begin()) lru_.splice(lru_.begin(), lru_, it->second);
    return &*it->second;
  }
  const std::string text(view);
  Entry e;
  e.key = key;
  if (!font_) return nullptr;
  if (TTF_Font* f = Font(style.pixelSize, style.bold, 0)) e.fill = Render(f, text, wrap, style.align, &e.w, &e.h, &e.fillPixels);
  if (e.fill && style.outline) {
    e.outlinePx = std::max(1, style.pixelSize / 14);
    if (TTF_Font* f = Font(style.pixelSize, style.bold, e.outlinePx))
      e.outline = Render(f, text, wrap + 2 * e.outlinePx, style.align, &e.ow, &e.oh, &e.outlinePixels);
    e.bytes += static_cast<size_t>(e.ow) * e.oh * (e.outlinePixels ? 8 : 4);
  }
  e.bytes += static_cast<size_t>(e.w) * e.h * (e.fillPixels ? 8 : 4);
  // A failed render is kept too (without textures), so it is not retried every frame.
  bytes_ += e.bytes;
  lru_.push_front(std::move(e));
  index_[key] = lru_.begin();
  Evict();
  return &lru_.front();
}

void TextRenderer::Evict() {
  while (lru_.size() > 1 && (lru_.size() > kMaxEntries || bytes_ > kMaxBytes)) {
    Entry& old = lru_.back();
    Free(old);
    bytes_ -= old.bytes;
    index_.erase(old.key);
    lru_.pop_back();
  }
}

SDL_Rect TextRenderer::Place(const Entry& e, const Style& style, const SDL_FRect& rect) {
  float x = style.align == Align::Left    ? rect.x
            : style.align == Align::Right ? rect.x + rect.w - e.w
                                          : rect.x + (rect.w - e.w) / 2;
  float y = rect.y + (rect.h - e.h) / 2;
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), e.w, e.h};
}

const TextRenderer::Entry* TextRenderer::Drawable(std::string_view text, const Style& style, const SDL_FRect& rect,
                                                  Uint8 alpha) {
  if (!font_ || text.empty() || alpha == 0 || style.pixelSize < 1) return nullptr;
  const Entry* e = Get(text, style, rect.w >= 1 ? static_cast<int>(rect.w) : 0);
  return e && e->fill ? e : nullptr;
}

SDL_Rect TextRenderer::Ink(std::string_view text, const Style& style, const SDL_FRect& rect, Uint8 alpha) {
  const Entry* e = Drawable(text, style, rect, alpha);
  if (!e) return {};
  const SDL_Rect dst = Place(*e, style, rect);
  if (!e->outline) return dst;
  const SDL_Rect od{dst.x - e->outlinePx, dst.y - e->outlinePx, e->ow, e->oh};
  SDL_Rect both;
  SDL_UnionRect(&dst, &od, &both);
  return both;
}

void TextRenderer::Draw(std::string_view text, const Style& style, const SDL_FRect& rect, SDL_Color color) {
  const Entry* e = Drawable(text, style, rect, color.a);
  if (!e) return;
  const SDL_Rect dst = Place(*e, style, rect);
  if (e->outline) {
    SDL_Rect od{dst.x - e->outlinePx, dst.y - e->outlinePx, e->ow, e->oh};
    Copy(e->outline, e->outlinePixels, od,
         {ColorByte(kTextOutlineColor.r), ColorByte(kTextOutlineColor.g), ColorByte(kTextOutlineColor.b), color.a});
  }
  Copy(e->fill, e->fillPixels, dst, color);
}

void TextRenderer::Copy(SDL_Texture* t, SDL_Surface* pixels, const SDL_Rect& dst, SDL_Color mod) {
  if (pixels && CopyModulated(renderer_, SoftwareTarget(renderer_, target_), pixels, nullptr, dst, mod, true)) return;
  Ok(SDL_SetTextureColorMod(t, mod.r, mod.g, mod.b), "SDL_SetTextureColorMod");
  Ok(SDL_SetTextureAlphaMod(t, mod.a), "SDL_SetTextureAlphaMod");
  Ok(SDL_RenderCopy(renderer_, t, nullptr, &dst), "SDL_RenderCopy(text)");
}

}  // namespace fc::sdl
