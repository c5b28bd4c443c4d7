#include "platform/backend/sdl/scene_draw.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/backend/sdl/sdl_check.h"
#include "platform/backend/sdl/text_draw.h"
#include "platform/engine.h"
#include "platform/resources/asset_file.h"
#include "platform/resources/resources.h"
#include "platform/scene/game_object.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/tilemap/tilemap.h"
#include "platform/ui/ui.h"

namespace fc::sdl {

namespace {

// Cap width, in sprite pixels, of the slider track's left and right ends.
constexpr int kSliderTrackCap = 8;
const std::string kSliderTrack = "UI/SliderTrack";
const std::string kSliderKnob = "UI/SliderKnob";
const std::string kToggleOn = "UI/ToggleOn";
const std::string kToggleOff = "UI/ToggleOff";
// Bounds of the software renderer's put-together pictures.
constexpr size_t kComposedMaxBytes = 48u << 20;
constexpr int kComposedMaxPixels = 2048 * 2048;

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
int Round(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// The sprite an animated object shows now and how it is tinted.
const std::string* LookOf(const SpriteRenderer& sr, const Animator* an, Color* tint) {
  *tint = sr.color;
  if (!an) return &sr.sprite;
  if (an->flashLeft > 0 && ((an->flashLeft - 1) / kFlashPeriod) % 2 == 0) *tint = Mul(*tint, kFlashTint);
  if (!an->deadSprite.empty() && an->HasInteger("Hp") && an->GetInteger("Hp") == 0) return &an->deadSprite;
  return &sr.sprite;
}

}  // namespace

struct SceneDrawer::WorldItem {
  int order;
  const std::string* sprite;
  Vec2 centre;  // world units
  Vec2 size;
  Color tint;
};

SceneDrawer::SceneDrawer(SDL_Renderer* renderer)
    : renderer_(renderer), text_(std::make_unique<TextRenderer>(renderer)) {
  SDL_RendererInfo info{};
  software_ = Ok(SDL_GetRendererInfo(renderer, &info), "SDL_GetRendererInfo") && (info.flags & SDL_RENDERER_SOFTWARE);
}

SceneDrawer::~SceneDrawer() {
  text_.reset();
  DropComposed();
  for (auto& [path, t] : textures_) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    if (t.pixels) SDL_FreeSurface(t.pixels);
  }
}

void SceneDrawer::DropComposed() {
  for (auto& [key, t] : composed_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  composed_.clear();
  composedBytes_ = 0;
}

bool SceneDrawer::textAvailable() const { return text_->available(); }
size_t SceneDrawer::cachedTexts() const { return text_->cachedEntries(); }

SDL_Rect SceneDrawer::CanvasRect(Vec2 c, Vec2 size) const {
  // Edges are rounded, not sizes, so neighbouring cells meet without seams or overlaps.
  Vec2 tl = layout_.CanvasToScreen({c.x - size.x / 2, c.y + size.y / 2});
  Vec2 br = layout_.CanvasToScreen({c.x + size.x / 2, c.y - size.y / 2});
  int x0 = Round(tl.x), y0 = Round(tl.y), x1 = Round(br.x), y1 = Round(br.y);
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
bool Opaque(SDL_Surface* s) {
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(s)) return false;
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xFF) return false;
  }
  return true;
}
}  // namespace

namespace {
// Read under the picture cap first: the file may have changed since its header was read.
SDL_Surface* LoadPicture(const std::string& file) {
  std::string why;
  const auto bytes = ReadAssetFile(file, kMaxPictureBytes, &why);
  if (!bytes) {
    std::fprintf(stderr, "farcorner: picture %s %s\n", file.c_str(), why.c_str());
    return nullptr;
  }
  SDL_RWops* rw = Ok(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), "SDL_RWFromConstMem");
  return rw ? Ok(IMG_Load_RW(rw, 1), "IMG_Load_RW", file) : nullptr;
}
}  // namespace

const SceneDrawer::Tex* SceneDrawer::Texture(Engine& engine, const std::string& path) {
  auto [it, fresh] = textures_.try_emplace(path);
  if (fresh) {
    auto sprite = engine.resources.Get<Sprite>(path);
    SDL_Surface* loaded = sprite ? LoadPicture(sprite->file.string()) : nullptr;
    // In the format the software renderer draws in, so copies take SDL's direct paths.
    SDL_Surface* s = loaded
                         ? Ok(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0), "SDL_ConvertSurfaceFormat")
                         : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (s) {
      Tex& t = it->second;
      t.texture = Ok(SDL_CreateTextureFromSurface(renderer_, s), "SDL_CreateTextureFromSurface");
      t.w = s->w;
      t.h = s->h;
      t.opaque = Opaque(s);
      if (software_)
        t.pixels = s;
      else
        SDL_FreeSurface(s);
    }
    if (SDL_Texture* t = it->second.texture) {
      Ok(SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest), "SDL_SetTextureScaleMode");
      Ok(SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND), "SDL_SetTextureBlendMode");
    } else {
      engine.resources.ReportOnce("draw:" + path,
                                  "farcorner: no picture for sprite \"" + path + "\"; a grey box stands in for it");
    }
  }
  return it->second.texture ? &it->second : nullptr;
}

void SceneDrawer::Fill(const SDL_Rect& dst, Color c) {
  if (dst.w <= 0 || dst.h <= 0 || c.a <= 0) return;
  Ok(SDL_SetRenderDrawBlendMode(renderer_, c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND),
     "SDL_SetRenderDrawBlendMode");
  Ok(SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)), "SDL_SetRenderDrawColor");
  Ok(SDL_RenderFillRect(renderer_, &dst), "SDL_RenderFillRect");
}

void SceneDrawer::Placeholder(const SDL_Rect& dst, Color tint) {
  Color grey{kPlaceholderColor.r / 255.0f, kPlaceholderColor.g / 255.0f, kPlaceholderColor.b / 255.0f, tint.a};
  Fill(dst, grey);
}

namespace {
void Tint(const SpriteTexture& t, Color c) {
  Ok(SDL_SetTextureColorMod(t.texture, Byte(c.r), Byte(c.g), Byte(c.b)), "SDL_SetTextureColorMod");
  Ok(SDL_SetTextureAlphaMod(t.texture, Byte(c.a)), "SDL_SetTextureAlphaMod");
  Ok(SDL_SetTextureBlendMode(t.texture, t.opaque && Byte(c.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND),
     "SDL_SetTextureBlendMode");
}
}  // namespace

const SceneDrawer::Tex* SceneDrawer::Composed(const Tex& t, const std::string& key, int w, int h, const Piece* pieces,
                                              int n) {
  if (auto it = composed_.find(key); it != composed_.end()) return &it->second;
  size_t bytes = static_cast<size_t>(w) * h * 4;
  if (composedBytes_ + bytes > kComposedMaxBytes) DropComposed();
  SDL_Surface* out = Ok(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888), "SDL_CreateRGBSurface");
  if (!out) return nullptr;
  Ok(SDL_FillRect(out, nullptr, 0), "SDL_FillRect");
  Ok(SDL_SetSurfaceBlendMode(t.pixels, SDL_BLENDMODE_NONE), "SDL_SetSurfaceBlendMode");  // copy alpha as it is
  for (int i = 0; i < n; ++i) {
    SDL_Rect src = pieces[i].src, dst = pieces[i].dst;
    Ok(SDL_BlitScaled(t.pixels, &src, out, &dst), "SDL_BlitScaled");
  }
  Tex c;
  c.texture = Ok(SDL_CreateTextureFromSurface(renderer_, out), "SDL_CreateTextureFromSurface");
  c.w = w;
  c.h = h;
  c.opaque = t.opaque;
  SDL_FreeSurface(out);
  if (!c.texture) return nullptr;
  composedBytes_ += bytes;
  return &composed_.emplace(key, c).first->second;
}

void SceneDrawer::DrawPieces(const Tex& t, const std::string& key, const SDL_Rect& dst, const Piece* pieces, int n,
                             Color tint) {
  bool exact = n == 1 && pieces[0].src.w == dst.w && pieces[0].src.h == dst.h;
  if (software_ && t.pixels && !exact && dst.w * dst.h <= kComposedMaxPixels) {
    std::string k = key + '@' + std::to_string(dst.w) + 'x' + std::to_string(dst.h);
    if (const Tex* c = Composed(t, k, dst.w, dst.h, pieces, n)) {
      Tint(*c, tint);
      Ok(SDL_RenderCopy(renderer_, c->texture, nullptr, &dst), "SDL_RenderCopy");
      return;
    }
  }
  Tint(t, tint);
  for (int i = 0; i < n; ++i) {
    SDL_Rect o{dst.x + pieces[i].dst.x, dst.y + pieces[i].dst.y, pieces[i].dst.w, pieces[i].dst.h};
    Ok(SDL_RenderCopy(renderer_, t.texture, &pieces[i].src, &o), "SDL_RenderCopy");
  }
}

void SceneDrawer::Blit(Engine& engine, const std::string& sprite, const SDL_Rect& dst, Color tint) {
  if (dst.w <= 0 || dst.h <= 0 || tint.a <= 0) return;
  const Tex* t = Texture(engine, sprite);
  if (!t) return Placeholder(dst, tint);
  Piece whole{{0, 0, t->w, t->h}, {0, 0, dst.w, dst.h}};
  DrawPieces(*t, sprite, dst, &whole, 1, tint);
}

void SceneDrawer::BlitSliced(Engine& engine, const std::string& sprite, const SDL_Rect& dst, int border, Color tint) {
  if (dst.w <= 0 || dst.h <= 0 || tint.a <= 0) return;
  const Tex* t = Texture(engine, sprite);
  if (!t) return Placeholder(dst, tint);
  int b = std::clamp(border, 0, std::min(t->w, t->h) / 2);
  int d = std::min(Round(b * kArtScale * layout_.Scale()), std::min(dst.w, dst.h) / 2);
  if (b == 0 || d == 0) return Blit(engine, sprite, dst, tint);
  const int sx[4] = {0, b, t->w - b, t->w}, sy[4] = {0, b, t->h - b, t->h};
  const int dx[4] = {0, d, dst.w - d, dst.w}, dy[4] = {0, d, dst.h - d, dst.h};
  Piece pieces[9];
  int n = 0;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      Piece p{{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]},
              {dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]}};
      if (p.src.w > 0 && p.src.h > 0 && p.dst.w > 0 && p.dst.h > 0) pieces[n++] = p;
    }
  DrawPieces(*t, sprite + "#9/" + std::to_string(b) + '/' + std::to_string(d), dst, pieces, n, tint);
}

void SceneDrawer::BlitThreeSlice(Engine& engine, const std::string& sprite, const SDL_Rect& dst, int cap, Color tint) {
  if (dst.w <= 0 || dst.h <= 0 || tint.a <= 0) return;
  const Tex* t = Texture(engine, sprite);
  if (!t) return Placeholder(dst, tint);
  int c = std::clamp(cap, 0, t->w / 2);
  // The ends keep the art's proportions at the widget's height.
  int d = std::min(Round(static_cast<float>(c) * dst.h / t->h), dst.w / 2);
  const int sx[4] = {0, c, t->w - c, t->w};
  const int dx[4] = {0, d, dst.w - d, dst.w};
  Piece pieces[3];
  int n = 0;
  for (int col = 0; col < 3; ++col) {
    Piece p{{sx[col], 0, sx[col + 1] - sx[col], t->h}, {dx[col], 0, dx[col + 1] - dx[col], dst.h}};
    if (p.src.w > 0 && p.dst.w > 0) pieces[n++] = p;
  }
  DrawPieces(*t, sprite + "#3/" + std::to_string(c), dst, pieces, n, tint);
}

std::vector<SceneDrawer::WorldItem> SceneDrawer::CollectWorld(Engine& engine) {
  std::vector<WorldItem> items;
  engine.scenes.ForEachObject([&](GameObject& o) {
    if (o.destroyPending() || !o.activeInHierarchy() || ui::IsUiObject(o)) return;
    Vec3 p = o.transform.position();
    if (auto* sr = o.GetComponent<SpriteRenderer>(); sr && sr->enabled && sr->visible) {
      Color tint;
      const std::string* sprite = LookOf(*sr, o.GetComponent<Animator>(), &tint);
      if (!sprite->empty()) items.push_back({sr->sortingOrder, sprite, p.xy(), sr->size, tint});
    }
    if (auto* tm = o.GetComponent<Tilemap>(); tm && tm->enabled) {
      for (const auto& [cell, entry] : tm->cells())
        if (!entry.second.sprite.empty())
          items.push_back({tm->sortingOrder,
                           &entry.second.sprite,
                           {p.x + static_cast<float>(cell.x), p.y + static_cast<float>(cell.y)},
                           {1, 1},
                           tm->color});
    }
  });
  std::stable_sort(items.begin(), items.end(),
                   [](const WorldItem& a, const WorldItem& b) { return a.order < b.order; });
  return items;
}

void SceneDrawer::DrawWorld(Engine& engine, const std::vector<WorldItem>& items, bool first) {
  constexpr float u = ScreenLayout::kUnitsPerCell;
  for (size_t i = first ? 0 : 1; i < items.size(); ++i) {
    const WorldItem& it = items[i];
    SDL_Rect dst = CanvasRect(it.centre * u, it.size * u);
    if (dst.x >= layout_.width || dst.y >= layout_.height || dst.x + dst.w <= 0 || dst.y + dst.h <= 0) continue;
    Blit(engine, *it.sprite, dst, it.tint);
  }
}

void SceneDrawer::DrawWidget(Engine& engine, GameObject& obj) {
  ui::Rect r = ui::RectOf(obj);
  SDL_Rect dst = CanvasRect(r.centre, r.size);
  Color mod{};
  auto* sel = obj.GetComponent<Selectable>();
  if (auto* b = dynamic_cast<Button*>(sel); b && (b->pressed || b->clickFrames > 0))
    mod = Mul(mod, {kPressedShade, kPressedShade, kPressedShade, 1});
  if (sel && !sel->interactable) mod = Mul(mod, kDisabledTint);

  if (auto* img = obj.GetComponent<Image>(); img && img->enabled) {
    Color c = Mul(img->color, mod);
    if (img->sprite.empty()) {
      Fill(dst, c);
    } else if (img->sliced) {
      BlitSliced(engine, img->sprite, dst, img->border, c);
    } else if (img->preserveAspect) {
      SDL_Rect fit = dst;
      if (const Tex* t = Texture(engine, img->sprite); t && t->w > 0 && t->h > 0) {
        float s = std::min(static_cast<float>(dst.w) / t->w, static_cast<float>(dst.h) / t->h);
        fit.w = Round(t->w * s);
        fit.h = Round(t->h * s);
        fit.x = dst.x + (dst.w - fit.w) / 2;
        fit.y = dst.y + (dst.h - fit.h) / 2;
      }
      Blit(engine, img->sprite, fit, c);
    } else {
      Blit(engine, img->sprite, dst, c);
    }
  }
  if (auto* sl = dynamic_cast<Slider*>(sel); sl && sl->enabled) {
    BlitThreeSlice(engine, kSliderTrack, dst, kSliderTrackCap, mod);
    float span = sl->maxValue - sl->minValue;
    float t = span > 0 ? std::clamp((sl->value() - sl->minValue) / span, 0.0f, 1.0f) : 0.0f;
    int side = dst.h;
    SDL_Rect knob{Round(dst.x + t * dst.w - side / 2.0f), dst.y, side, side};
    Blit(engine, kSliderKnob, knob, mod);
  }
  if (auto* tg = dynamic_cast<Toggle*>(sel); tg && tg->enabled) {
    int side = std::min(dst.w, dst.h);
    SDL_Rect box{dst.x + (dst.w - side) / 2, dst.y + (dst.h - side) / 2, side, side};
    Blit(engine, tg->isOn() ? kToggleOn : kToggleOff, box, mod);
  }
  if (sel && engine.input.focusedWidgetId == obj.id()) {
    // The keyboard's focus: a ring just outside the widget.
    const int t = std::max(2, Round(8 * layout_.Scale())), g = std::max(1, Round(6 * layout_.Scale()));
    SDL_Rect o{dst.x - g - t, dst.y - g - t, dst.w + 2 * (g + t), dst.h + 2 * (g + t)};
    Fill({o.x, o.y, o.w, t}, kFocusRing);
    Fill({o.x, o.y + o.h - t, o.w, t}, kFocusRing);
    Fill({o.x, o.y, t, o.h}, kFocusRing);
    Fill({o.x + o.w - t, o.y, t, o.h}, kFocusRing);
  }
  if (auto* tx = obj.GetComponent<Text>(); tx && tx->enabled && !tx->text.empty()) {
    Vec2 tl = layout_.CanvasToScreen({r.centre.x - r.size.x / 2, r.centre.y + r.size.y / 2});
    SDL_FRect box{tl.x, tl.y, r.size.x * layout_.Scale(), r.size.y * layout_.Scale()};
    TextRenderer::Style st;
    st.pixelSize = std::max(1, Round(tx->fontSize * layout_.Scale()));
    st.bold = tx->bold;
    st.outline = tx->outline;
    st.align = tx->align == Text::Align::Left    ? TextRenderer::Align::Left
               : tx->align == Text::Align::Right ? TextRenderer::Align::Right
                                                 : TextRenderer::Align::Center;
    text_->Draw(tx->text, st, box, {Byte(tx->color.r), Byte(tx->color.g), Byte(tx->color.b), Byte(tx->color.a)});
  }
}

void SceneDrawer::Draw(Engine& engine, const ScreenLayout& layout) {
  if (layout.width != layout_.width || layout.height != layout_.height) DropComposed();  // sizes changed
  layout_ = layout;
  Ok(SDL_RenderSetClipRect(renderer_, nullptr), "SDL_RenderSetClipRect");
  SDL_Rect canvas = CanvasRect({0, 0}, layout.CanvasSize());
  // Only the bars are cleared: the canvas is painted over in full just below.
  const Color bar{kBarColor.r / 255.0f, kBarColor.g / 255.0f, kBarColor.b / 255.0f, 1};
  Fill({0, 0, layout.width, canvas.y}, bar);
  Fill({0, canvas.y + canvas.h, layout.width, layout.height - canvas.y - canvas.h}, bar);
  Fill({0, canvas.y, canvas.x, canvas.h}, bar);
  Fill({canvas.x + canvas.w, canvas.y, layout.width - canvas.x - canvas.w, canvas.h}, bar);
  // Nothing spills into the bars.
  Ok(SDL_RenderSetClipRect(renderer_, &canvas), "SDL_RenderSetClipRect");

  std::vector<WorldItem> items = CollectWorld(engine);
  // A background picture that hides the whole canvas is the canvas colour's stand-in.
  bool covered = false;
  if (!items.empty()) {
    const WorldItem& b = items.front();
    SDL_Rect r = CanvasRect(b.centre * ScreenLayout::kUnitsPerCell, b.size * ScreenLayout::kUnitsPerCell);
    const Tex* t = Texture(engine, *b.sprite);
    covered = t && t->opaque && Byte(b.tint.a) == 255 && r.x <= canvas.x && r.y <= canvas.y &&
              r.x + r.w >= canvas.x + canvas.w && r.y + r.h >= canvas.y + canvas.h;
    if (covered) Blit(engine, *b.sprite, r, b.tint);
  }
  if (!covered) Fill(canvas, {kCanvasColor.r / 255.0f, kCanvasColor.g / 255.0f, kCanvasColor.b / 255.0f, 1});
  DrawWorld(engine, items, !covered);
  for (GameObject* o : ui::DrawOrder())
    if (o->activeInHierarchy()) DrawWidget(engine, *o);
  Ok(SDL_RenderSetClipRect(renderer_, nullptr), "SDL_RenderSetClipRect");
}

}  // namespace fc::sdl
