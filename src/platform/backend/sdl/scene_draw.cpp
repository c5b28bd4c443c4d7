/*
 * Turns a scene into a draw list and plays it through an SDL renderer, either the whole frame or
 * only the rectangles that changed. Begin builds the list, loading pictures through Texture; the
 * diff then compares it with the last frame's, and Replay issues its commands under the right
 * clip. With a software renderer three things save work: scaled or sliced pictures are put
 * together once and cached, modulated copies are blended by CopyModulated, and the unchanging
 * start of the board is kept as a layer. The diff, the layer and the tint sets carry over from
 * frame to frame, so each must be dropped when its assumptions end.
 */
#include "platform/backend/sdl/scene_draw.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/backend/sdl/modulated_blit.h"
#include "platform/backend/sdl/sdl_check.h"
#include "platform/backend/sdl/text_draw.h"
#include "platform/engine.h"
#include "platform/resources/asset_file.h"
#include "platform/resources/resources.h"

namespace fc::sdl {

namespace {

// Bounds of the software renderer's put-together pictures.
constexpr size_t kComposedMaxBytes = 48u << 20;
// The largest picture takes 2048 * 2048 * 8 bytes, 32 MiB, so it fits under the 48 MiB bound once
// the cache is emptied. A second one that size would make 64 MiB and empties it again.
constexpr int kComposedMaxPixels = 2048 * 2048;

Uint8 Byte(float v) { return ColorByte(v); }
}  // namespace

// The drawer's own textures, as the draw list asks for them.
struct SceneDrawer::Pictures final : PictureSource {
  SceneDrawer& drawer;
  Engine& engine;
  Pictures(SceneDrawer& d, Engine& e) : drawer(d), engine(e) {}
  // Null means there is no picture to draw. The loader runs Texture, so building a draw list can
  // read files and create textures.
  const PictureFacts* Find(const std::string& sprite) override {
    return drawer.pictureMemo_.Find(sprite, [&](const std::string& path) {
      const Tex* t = drawer.Texture(engine, path);
      return t ? &t->facts : nullptr;
    });
  }
};

SceneDrawer::SceneDrawer(SDL_Renderer* renderer, SDL_Surface* target)
    : renderer_(renderer), target_(target), text_(std::make_unique<TextRenderer>(renderer, target)) {
  SDL_RendererInfo info{};
  // Composing, own blending, the layer and partial redraws all depend on this flag; if the query
  // fails it is false and everything goes through plain SDL copies.
  software_ = Ok(SDL_GetRendererInfo(renderer, &info), "SDL_GetRendererInfo") && (info.flags & SDL_RENDERER_SOFTWARE);
}

// The renderer is not owned here and must still be alive, since destroying it would take its
// textures along and leave these pointers dangling.
SceneDrawer::~SceneDrawer() {
  DropLayer();
  text_.reset();
  DropComposed();
  for (auto& [path, t] : textures_) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    if (t.pixels) SDL_FreeSurface(t.pixels);
  }
}

// Ends every pointer that Composed has returned. Pictures in textures_ are not touched.
void SceneDrawer::DropComposed() {
  for (auto& [key, t] : composed_) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    if (t.pixels) SDL_FreeSurface(t.pixels);
  }
  composed_.clear();
  composedBytes_ = 0;
}

bool SceneDrawer::textAvailable() const { return text_->available(); }
size_t SceneDrawer::cachedTexts() const { return text_->cachedEntries(); }

namespace {
// A "no" only costs speed, as the picture is then blended; a wrong "yes" would copy see-through
// pixels as solid. Hence a surface it cannot read directly counts as not opaque.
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
  // The stream reads from `bytes` without copying, so the buffer has to live until IMG_Load_RW has
  // decoded it. The 1 closes the stream; the caller frees the surface.
  SDL_RWops* rw = Ok(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), "SDL_RWFromConstMem");
  return rw ? Ok(IMG_Load_RW(rw, 1), "IMG_Load_RW", file) : nullptr;
}
}  // namespace

const SceneDrawer::Tex* SceneDrawer::Texture(Engine& engine, const std::string& path) {
  // Runs of one picture are common (the ground, the marks): the last answer is kept with its
  // own copy of the path.
  if (lastTexture_ && path == lastTexturePath_) return lastTexture_->texture ? lastTexture_ : nullptr;
  // A failed load leaves an entry without a texture, so later calls return null without trying the
  // file again.
  auto [it, fresh] = textures_.try_emplace(path);
  lastTexturePath_ = path;
  lastTexture_ = &it->second;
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
      // The last field is the entry's own address: DrawImage and ScaledCopy cast a command's
      // picture back to Tex, so entries must stay where they are while a draw list refers to them.
      t.facts = {t.w, t.h, t.opaque, &t};
      // Only the software path composes and blends from the pixels, so otherwise the surface is
      // freed once the texture exists.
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

void SceneDrawer::Fill(const PixelRect& r, Color c) {
  if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  // A solid colour overwrites what is there; only a partly transparent one needs blending.
  Ok(SDL_SetRenderDrawBlendMode(renderer_, c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND),
     "SDL_SetRenderDrawBlendMode");
  Ok(SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)), "SDL_SetRenderDrawColor");
  Ok(SDL_RenderFillRect(renderer_, &dst), "SDL_RenderFillRect");
}

namespace {
// Modulation and blend mode stay set on an SDL texture, so this must run before each command's
// copies, or they would take the tint of an earlier command.
void Tint(const SpriteTexture& t, Color c) {
  Ok(SDL_SetTextureColorMod(t.texture, Byte(c.r), Byte(c.g), Byte(c.b)), "SDL_SetTextureColorMod");
  Ok(SDL_SetTextureAlphaMod(t.texture, Byte(c.a)), "SDL_SetTextureAlphaMod");
  Ok(SDL_SetTextureBlendMode(t.texture, t.opaque && Byte(c.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND),
     "SDL_SetTextureBlendMode");
}

SDL_Rect Sdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

// What SDL's colour and alpha modulation does to each pixel as it copies, done once.
void Modulate(SDL_Surface* s, const Uint8* tint) {
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const Uint32 p = row[x];
      const Uint32 a = (p >> 24) * tint[3] / 255, r = (p >> 16 & 0xFF) * tint[0] / 255;
      const Uint32 g = (p >> 8 & 0xFF) * tint[1] / 255, b = (p & 0xFF) * tint[2] / 255;
      row[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
}

// Names the pieces of a cut at a drawn size, for the put-together cache.
std::string ComposedKey(const DrawCommand& cmd) {
  std::string k(cmd.sprite);
  if (cmd.slicing == Slicing::Nine)
    k += "#9/" + std::to_string(cmd.sliceSrc) + '/' + std::to_string(cmd.sliceDst);
  else if (cmd.slicing == Slicing::Three)
    k += "#3/" + std::to_string(cmd.sliceSrc);
  return k + '@' + std::to_string(cmd.dst.w) + 'x' + std::to_string(cmd.dst.h);
}
}  // namespace

// Draws the pieces into one surface of the final size, so later frames copy it unscaled. `t` must
// have its pixels. The result lasts until the next DropComposed; null means it could not be made,
// and DrawImage then draws piece by piece.
const SceneDrawer::Tex* SceneDrawer::Composed(const Tex& t, const std::string& key, int w, int h,
                                              std::span<const DrawPiece> pieces, const Uint8* tint) {
  if (auto it = composed_.find(key); it != composed_.end()) return &it->second;
  size_t bytes = static_cast<size_t>(w) * h * 8;  // the texture, and the pixels kept to blend from
  if (composedBytes_ + bytes > kComposedMaxBytes) DropComposed();
  SDL_Surface* out = Ok(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888), "SDL_CreateRGBSurface");
  if (!out) return nullptr;
  // Places that no piece covers stay fully transparent.
  Ok(SDL_FillRect(out, nullptr, 0), "SDL_FillRect");
  Ok(SDL_SetSurfaceBlendMode(t.pixels, SDL_BLENDMODE_NONE), "SDL_SetSurfaceBlendMode");  // copy alpha as it is
  for (const DrawPiece& p : pieces) {
    SDL_Rect src = Sdl(p.src), dst = Sdl(p.dst);
    Ok(SDL_BlitScaled(t.pixels, &src, out, &dst), "SDL_BlitScaled");
  }
  if (tint) Modulate(out, tint);
  Tex c;
  c.texture = Ok(SDL_CreateTextureFromSurface(renderer_, out), "SDL_CreateTextureFromSurface");
  c.w = w;
  c.h = h;
  c.opaque = t.opaque && (!tint || tint[3] == 255);
  if (!c.texture) {
    SDL_FreeSurface(out);
    return nullptr;
  }
  c.pixels = out;
  composedBytes_ += bytes;
  return &composed_.emplace(key, c).first->second;
}

// Draws by the cheapest way that fits: a composed picture when the size or cut demands one or the
// tint is worth baking, else the pieces one by one. In both cases BlendOwn is tried before SDL's
// copy, except for a baked picture.
void SceneDrawer::DrawImage(const DrawList& list, const DrawCommand& cmd) {
  const Tex* t = static_cast<const Tex*>(cmd.picture);
  if (!t) return;
  const std::span<const DrawPiece> pieces = list.PiecesOf(cmd);
  const SDL_Rect dst = Sdl(cmd.dst);
  bool exact = pieces.size() == 1 && pieces[0].src.w == dst.w && pieces[0].src.h == dst.h;
  if (software_ && t->pixels && dst.w * dst.h <= kComposedMaxPixels) {
    const Uint8 tint[4] = {Byte(cmd.color.r), Byte(cmd.color.g), Byte(cmd.color.b), Byte(cmd.color.a)};
    // The AND of the four bytes is 255 only when each one is: 255, 255, 255, 128 gives 128, so
    // that is tinted.
    const bool tinted = (tint[0] & tint[1] & tint[2] & tint[3]) != 255;
    std::string key = ComposedKey(cmd);
    bool bake = false;
    if (tinted) {
      char hex[10];
      std::snprintf(hex, sizeof hex, "~%02x%02x%02x%02x", tint[0], tint[1], tint[2], tint[3]);
      std::string tintKey = key + hex;
      // A tint is baked only when the same picture, size and tint was drawn in the last frame or
      // is baked already. A fade, with a new tint each frame, would otherwise fill the cache with
      // pictures used once.
      bake = bakeTints_ && (tintedBefore_.count(tintKey) || composed_.count(tintKey));
      tintedNow_.insert(tintKey);
      if (bake) key = std::move(tintKey);
    }
    if (bake || !exact) {
      if (const Tex* c = Composed(*t, key, dst.w, dst.h, pieces, bake ? tint : nullptr)) {
        if (!bake && BlendOwn(*c, nullptr, dst, cmd.color)) return;
        // A baked picture carries its tint in the pixels; passing cmd.color as well would apply it
        // twice.
        Tint(*c, bake ? Color{} : cmd.color);
        Ok(SDL_RenderCopy(renderer_, c->texture, nullptr, &dst), "SDL_RenderCopy");
        return;
      }
    }
  }
  bool tinted = false;
  for (const DrawPiece& p : pieces) {
    SDL_Rect src = Sdl(p.src), o{dst.x + p.dst.x, dst.y + p.dst.y, p.dst.w, p.dst.h};
    if (BlendOwn(*t, &src, o, cmd.color)) continue;
    // Set once, and only when some piece is left to SDL, as BlendOwn does not use the texture's
    // modulation.
    if (!tinted) Tint(*t, cmd.color);
    tinted = true;
    Ok(SDL_RenderCopy(renderer_, t->texture, &src, &o), "SDL_RenderCopy");
  }
}

// False means nothing was drawn and the caller must copy through SDL; that includes an untinted
// picture at full alpha. The target is looked up on every call because a window's surface can be
// replaced when the window is resized.
bool SceneDrawer::BlendOwn(const Tex& t, const SDL_Rect* src, const SDL_Rect& dst, Color c) {
  if (!software_ || !t.pixels) return false;
  const SDL_Color mod{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
  // Blended as Tint sets it: an opaque picture at full alpha is copied.
  return CopyModulated(renderer_, SoftwareTarget(renderer_, target_), t.pixels, src, dst, mod,
                       !(t.opaque && mod.a == 255));
}

namespace {
TextRenderer::Style StyleOf(const DrawCommand& cmd) {
  TextRenderer::Style st;
  st.pixelSize = cmd.pixelSize;
  st.bold = cmd.bold;
  st.outline = cmd.outline;
  st.align = cmd.align == TextAlign::Left    ? TextRenderer::Align::Left
             : cmd.align == TextAlign::Right ? TextRenderer::Align::Right
                                             : TextRenderer::Align::Center;
  return st;
}
SDL_FRect BoxOf(const DrawCommand& cmd) { return {cmd.box.x, cmd.box.y, cmd.box.w, cmd.box.h}; }

struct FontInk final : TextInk {
  TextRenderer& text;
  explicit FontInk(TextRenderer& t) : text(t) {}
  // Must measure with the same style, box and alpha that DrawCommandNow passes to Draw; otherwise
  // the diff's bounds would not match the text on screen.
  PixelRect InkOf(const DrawCommand& cmd) override {
    const SDL_Rect r = text.Ink(cmd.text, StyleOf(cmd), BoxOf(cmd), Byte(cmd.color.a));
    return {r.x, r.y, r.w, r.h};
  }
};
}  // namespace

void SceneDrawer::DrawCommandNow(const DrawList& list, const DrawCommand& cmd) {
  switch (cmd.op) {
    case DrawOp::Fill:
      Fill(cmd.dst, cmd.color);
      break;
    case DrawOp::Image:
      DrawImage(list, cmd);
      break;
    case DrawOp::Text:
      text_->Draw(cmd.text, StyleOf(cmd), BoxOf(cmd),
                  {Byte(cmd.color.r), Byte(cmd.color.g), Byte(cmd.color.b), Byte(cmd.color.a)});
      break;
    // Replay handles clips itself, since it has to combine them with the area it redraws.
    case DrawOp::Clip:
    case DrawOp::Unclip:
      break;
  }
}

// Plays commands from `begin` up to `end`. With an `area`, drawing is held inside it and commands
// whose bounds miss it are skipped, so `bounds` must then be given, one entry per command. Without
// one, `bounds` may be null.
void SceneDrawer::Replay(const DrawList& list, const PixelRect* area, const std::vector<PixelRect>* bounds,
                         size_t begin, size_t end) {
  const SDL_Rect whole = area ? Sdl(*area) : SDL_Rect{};
  auto clipTo = [&](const PixelRect* r) {
    const SDL_Rect c = r ? Sdl(*r) : whole;
    Ok(SDL_RenderSetClipRect(renderer_, r || area ? &c : nullptr), "SDL_RenderSetClipRect");
  };
  // The clip in force where the replay starts.
  std::optional<PixelRect> clip;
  // Clips do not nest: a new one replaces the last, and Unclip lifts it. So only the last clip
  // command before `begin` matters, and skipping this scan would draw a clipped command at full
  // size.
  for (size_t i = 0; i < begin && i < list.commands.size(); ++i) {
    if (list.commands[i].op == DrawOp::Clip) clip = list.commands[i].dst;
    if (list.commands[i].op == DrawOp::Unclip) clip.reset();
  }
  if (clip && area) clip = Intersect(*clip, *area);
  clipTo(clip ? &*clip : nullptr);
  for (size_t i = begin; i < end && i < list.commands.size(); ++i) {
    const DrawCommand& cmd = list.commands[i];
    if (cmd.op == DrawOp::Clip) {
      const PixelRect c = area ? Intersect(cmd.dst, *area) : cmd.dst;
      clipTo(&c);
    } else if (cmd.op == DrawOp::Unclip) {
      // Null falls back to the area when there is one, so lifting a clip never lets a partial
      // redraw spill outside its rectangle.
      clipTo(nullptr);
    } else if (!area || Overlaps((*bounds)[i], *area)) {
      DrawCommandNow(list, cmd);
    }
  }
  Ok(SDL_RenderSetClipRect(renderer_, nullptr), "SDL_RenderSetClipRect");
}

// A copy SDL scales as it draws: clipped, it may pick other source pixels than drawn whole.
bool SceneDrawer::ScaledCopy(const DrawCommand& cmd) const {
  if (cmd.op != DrawOp::Image || !cmd.picture) return false;
  const Tex* t = static_cast<const Tex*>(cmd.picture);
  // Must agree with DrawImage: what it composes is copied unscaled and can be clipped freely.
  if (software_ && t->pixels && cmd.dst.w * cmd.dst.h <= kComposedMaxPixels) return false;
  const auto pieces = list_.PiecesOf(cmd);
  return !(pieces.size() == 1 && pieces[0].src.w == cmd.dst.w && pieces[0].src.h == cmd.dst.h);
}

void SceneDrawer::Begin(Engine& engine, const ScreenLayout& layout) {
  // Composed pictures are keyed by drawn size, so after a resize the old ones would mostly just
  // take up room.
  if (layout.width != layout_.width || layout.height != layout_.height) DropComposed();  // sizes changed
  layout_ = layout;
  Pictures pictures(*this, engine);
  BuildDrawList(engine, layout, pictures, list_);
}

namespace {
// Commands before `end` that draw something.
size_t Drawing(const std::vector<PixelRect>& bounds, size_t end) {
  size_t n = 0;
  for (size_t i = 0; i < end; ++i) n += !Empty(bounds[i]);
  return n;
}
// Just after the command that draws the n-th thing.
size_t After(const std::vector<PixelRect>& bounds, size_t n) {
  size_t i = 0;
  for (; n > 0 && i < bounds.size(); ++i) n -= !Empty(bounds[i]);
  return i;
}
}  // namespace

void SceneDrawer::DropLayer() {
  if (layer_) SDL_DestroyTexture(layer_);
  layer_ = nullptr;
  layerDrawn_ = 0;
}

// Copies the frame as drawn so far into the layer: the pixels of its first `drawn` pictures.
void SceneDrawer::KeepLayer(size_t drawn) {
  if (!layer_) {
    layer_ = Ok(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, layout_.width,
                                  layout_.height),
                "SDL_CreateTexture(layer)");
    if (!layer_) return;
    layerW_ = layout_.width;
    layerH_ = layout_.height;
    // The layer replaces the whole frame, so it is copied, not blended over what was there.
    Ok(SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE), "SDL_SetTextureBlendMode");
  }
  void* pixels = nullptr;
  int pitch = 0;
  // Zero marks the layer as unusable until the read succeeds, so a failed lock or read cannot pass
  // off old pixels as the new ones.
  layerDrawn_ = 0;
  if (!Ok(SDL_LockTexture(layer_, nullptr, &pixels, &pitch), "SDL_LockTexture")) return;
  const bool read = Ok(SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch),
                       "SDL_RenderReadPixels");
  SDL_UnlockTexture(layer_);
  if (read) layerDrawn_ = drawn;
}

// The board under what changes is kept as a picture of its own: when a frame starts as the
// last one did, that picture stands in for the commands it holds.
void SceneDrawer::DrawWhole() {
  const std::vector<PixelRect>& bounds = diff_.Bounds();
  const size_t same = Drawing(bounds, std::min<size_t>(diff_.SamePrefix(), list_.boardEnd));
  if (layout_.width != layerW_ || layout_.height != layerH_) DropLayer();
  size_t from = 0;
  // The layer serves only if everything in it also starts this frame. With 40 things in it and 50
  // the same, it is copied, things 41 to 50 are drawn and 50 are kept. With only 30 the same,
  // drawing starts afresh and 30 are kept.
  if (layer_ && layerDrawn_ > 0 && same >= layerDrawn_) {
    Ok(SDL_RenderSetClipRect(renderer_, nullptr), "SDL_RenderSetClipRect");
    Ok(SDL_RenderCopy(renderer_, layer_, nullptr, nullptr), "SDL_RenderCopy(layer)");
    from = After(bounds, layerDrawn_);
  }
  if (same > 0 && same != layerDrawn_) {
    const size_t end = After(bounds, same);  // drawn up to where the frames part, then kept
    Replay(list_, nullptr, nullptr, from, end);
    KeepLayer(same);
    from = end;
  } else if (same == 0) {
    layerDrawn_ = 0;
  }
  Replay(list_, nullptr, nullptr, from);
}

// A baked tint blends by other arithmetic than a modulated one (a level off here and there):
// pixels drawn one way are not kept for frames drawn the other.
void SceneDrawer::Baking(bool on) {
  // Changing between Draw and DrawChanges therefore costs a full repaint each time.
  if (bakeTints_ != on) {
    diff_.Invalidate();
    layerDrawn_ = 0;
  }
  bakeTints_ = on;
}

void SceneDrawer::Draw(Engine& engine, const ScreenLayout& layout) {
  Baking(true);
  Begin(engine, layout);
  // Must come before the replay: DrawImage compares with the last frame's tints while it collects
  // this frame's.
  tintedBefore_.swap(tintedNow_);
  tintedNow_.clear();
  if (!software_) {
    // This path does not feed the diff, so what the diff remembers would no longer describe the
    // frame shown.
    diff_.Invalidate();
    return Replay(list_, nullptr, nullptr);
  }
  FontInk ink(*text_);
  // DrawWhole reads the diff's bounds and common prefix, so the diff must take in this list first.
  diff_.Next(list_, layout.width, layout.height, ink);
  DrawWhole();
}

// Returns what was repainted, as a reference to region_ that the next call overwrites. Rectangles
// outside the region must still hold the last frame.
const DirtyRegion& SceneDrawer::DrawChanges(Engine& engine, const ScreenLayout& layout) {
  // Drawn partly, a picture must look the same whichever frame drew it.
  Baking(false);
  Begin(engine, layout);
  if (engine.scenes.loadCount() != sceneLoads_) diff_.Invalidate();  // another scene: nothing to keep
  sceneLoads_ = engine.scenes.loadCount();
  FontInk ink(*text_);
  region_ = diff_.Next(list_, layout.width, layout.height, ink);
  bool whole = region_.whole || !software_;
  const std::vector<PixelRect>& bounds = diff_.Bounds();
  // One scaled copy touching a changed rectangle is enough to repaint everything, as clipping
  // could shift its pixels against those left standing.
  for (size_t i = 0; i < list_.commands.size() && !whole; ++i)
    if (!Empty(bounds[i]) && ScaledCopy(list_.commands[i]))
      for (const PixelRect& r : region_.rects) whole = whole || Overlaps(bounds[i], r);
  // The branch below relies on a default DirtyRegion having `whole` set.
  if (whole) region_ = {};
  tintedBefore_.swap(tintedNow_);
  tintedNow_.clear();
  if (region_.whole) {
    if (software_) DrawWhole();
    else Replay(list_, nullptr, nullptr);
    return region_;
  }
  // The layer holds on only while every frame starts as it does.
  if (Drawing(bounds, std::min<size_t>(diff_.SamePrefix(), list_.boardEnd)) < layerDrawn_) layerDrawn_ = 0;
  // A command crossing two rectangles is drawn once for each, clipped to that rectangle.
  for (const PixelRect& r : region_.rects) Replay(list_, &r, &bounds);
  return region_;
}

}  // namespace fc::sdl
