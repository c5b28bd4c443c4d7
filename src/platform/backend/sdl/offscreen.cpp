/*
 * Renders an engine's scene into a memory surface with SDL's software renderer and hands out the
 * result as RGBA bytes, as a PNG in memory or as a PNG on disk. The constructor builds surface,
 * renderer and drawer in that order. Draw or DrawChanges then fills the surface, and ReadPixels
 * and EncodePng read whatever it holds at that moment. Reasons for failure gather in one string in
 * Impl, which RenderScreenshot passes on to its caller.
 */
#include <SDL.h>
#include <SDL_image.h>

#include "platform/backend/sdl/scene_draw.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/sdl_check.h"
#include "platform/engine.h"
#include "platform/storage/file_write.h"

namespace fc {

// The software renderer draws straight into a surface: no window, no video driver needed.
struct OffscreenRenderer::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<sdl::SceneDrawer> drawer;
  std::string error;

  // Always returns false, so a failing method can record the reason and leave in one statement.
  bool Failed() {
    error = sdl::LastError().What();
    return false;
  }
  // Teardown runs against the order of construction: the drawer's textures belong to the renderer,
  // and the renderer draws into the surface.
  ~Impl() {
    drawer.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

OffscreenRenderer::OffscreenRenderer(int width, int height, bool sdlBlendsAll) : impl_(std::make_unique<Impl>()) {
  // At the upper limit the pixels alone take 16384 * 16384 * 4 bytes, 1 GiB. Leaving early keeps
  // the drawer null, so ok() stays false.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    impl_->error = "image size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range";
    return;
  }
  impl_->surface =
      sdl::Ok(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888), "SDL_CreateRGBSurface");
  if (!impl_->surface) {
    impl_->Failed();
    return;
  }
  impl_->renderer = sdl::Ok(SDL_CreateSoftwareRenderer(impl_->surface), "SDL_CreateSoftwareRenderer");
  if (!impl_->renderer) {
    impl_->Failed();
    return;
  }
  // Not told its target, the drawer cannot blend into it and leaves every copy to SDL.
  impl_->drawer = std::make_unique<sdl::SceneDrawer>(impl_->renderer, sdlBlendsAll ? nullptr : impl_->surface);
}

OffscreenRenderer::~OffscreenRenderer() = default;

// The drawer is made last, so its presence means that the surface and the renderer exist too; the
// methods below rely on that.
bool OffscreenRenderer::ok() const { return impl_->drawer != nullptr; }
const std::string& OffscreenRenderer::error() const { return impl_->error; }
bool OffscreenRenderer::textAvailable() const { return impl_->drawer && impl_->drawer->textAvailable(); }
size_t OffscreenRenderer::cachedTexts() const { return impl_->drawer ? impl_->drawer->cachedTexts() : 0; }
size_t OffscreenRenderer::cachedPictures() const { return impl_->drawer ? impl_->drawer->cachedPictures() : 0; }

bool OffscreenRenderer::Draw(Engine& engine) {
  if (!ok()) return false;
  // HasCurrent is asked first, so Current() is not reached when there is no current engine.
  if (!Engine::HasCurrent() || &Engine::Current() != &engine) {
    impl_->error = "the engine to draw is not the current engine";
    return false;
  }
  ScreenLayout layout = engine.input.layout;  // the board the scene says, at the surface's size
  layout.width = impl_->surface->w;
  layout.height = impl_->surface->h;
  impl_->drawer->Draw(engine, layout);
  // SDL may queue render calls; the flush carries them out, because ReadPixels and EncodePng read
  // the surface directly and not through the renderer.
  sdl::Ok(SDL_RenderFlush(impl_->renderer), "SDL_RenderFlush");
  return true;
}

// Repaints only what differs from the frame before, so the surface must still hold that frame.
// `region` may be null.
bool OffscreenRenderer::DrawChanges(Engine& engine, DirtyRegion* region) {
  if (!ok()) return false;
  if (!Engine::HasCurrent() || &Engine::Current() != &engine) {
    impl_->error = "the engine to draw is not the current engine";
    return false;
  }
  ScreenLayout layout = engine.input.layout;
  layout.width = impl_->surface->w;
  layout.height = impl_->surface->h;
  const DirtyRegion& r = impl_->drawer->DrawChanges(engine, layout);
  // The reference is to the drawer's own region, which its next DrawChanges overwrites, so the
  // caller gets a copy.
  if (region) *region = r;
  sdl::Ok(SDL_RenderFlush(impl_->renderer), "SDL_RenderFlush");
  return true;
}

bool OffscreenRenderer::ReadPixels(RenderedFrame* out) const {
  if (!ok() || !out) return false;
  SDL_Surface* s = impl_->surface;
  out->width = s->w;
  out->height = s->h;
  // Rows are packed without padding, whatever the surface's pitch: a 3 x 2 picture gives 24 bytes,
  // 12 to a row.
  out->rgba.assign(static_cast<size_t>(s->w) * s->h * 4, 0);
  if (!sdl::Ok(SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                                 out->rgba.data(), s->w * 4),
               "SDL_ConvertPixels"))
    return impl_->Failed();
  return true;
}

namespace {

// An SDL stream into a string, so a PNG is whole in memory before it meets the disk.
struct StringSink {
  std::string* out;
  size_t at = 0;
};

StringSink& SinkOf(SDL_RWops* c) { return *static_cast<StringSink*>(c->hidden.unknown.data1); }

// The stream owns its StringSink, freed by close, but not the string, which must outlive the
// stream.
SDL_RWops* StringWriter(std::string* out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = new StringSink{out};
  rw->size = [](SDL_RWops* c) -> Sint64 { return static_cast<Sint64>(SinkOf(c).out->size()); };
  rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
    StringSink& k = SinkOf(c);
    const Sint64 base = whence == RW_SEEK_SET   ? 0
                        : whence == RW_SEEK_CUR ? static_cast<Sint64>(k.at)
                                                : static_cast<Sint64>(k.out->size());
    // Only a position before the start is refused. One past the end is kept, and a later write
    // fills the gap with zero bytes.
    if (base + offset < 0) return SDL_SetError("seek before the start");
    k.at = static_cast<size_t>(base + offset);
    return static_cast<Sint64>(k.at);
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
    StringSink& k = SinkOf(c);
    const size_t bytes = size * n;
    // Grows the string only when the write ends beyond it, else overwrites in place. With 10 bytes
    // held and `at` 8, writing 4 bytes grows it to 12, replaces bytes 8 to 11 and leaves `at` at
    // 12.
    if (k.out->size() < k.at + bytes) k.out->resize(k.at + bytes);
    k.out->replace(k.at, bytes, static_cast<const char*>(p), bytes);
    k.at += bytes;
    return n;
  };
  rw->close = [](SDL_RWops* c) -> int {
    delete &SinkOf(c);
    SDL_FreeRW(c);
    return 0;
  };
  return rw;
}

}  // namespace

bool OffscreenRenderer::EncodePng(std::string* out) {
  if (!ok() || !out) return false;
  out->clear();
  SDL_RWops* rw = sdl::Ok(StringWriter(out), "SDL_AllocRW");
  if (!rw) return impl_->Failed();
  // The last argument has SDL_image close the stream, which frees the sink, so there is no close
  // here.
  if (!sdl::Ok(IMG_SavePNG_RW(impl_->surface, rw, 1), "IMG_SavePNG_RW")) return impl_->Failed();
  return true;
}

// The picture is encoded completely first, so a failed encoding never reaches the file.
bool OffscreenRenderer::SavePng(const std::string& pngPath) {
  std::string png;
  if (!EncodePng(&png)) return false;
  return WriteWholeFile(pngPath, png, &impl_->error);
}

bool RenderScreenshot(Engine& engine, int width, int height, const std::string& pngPath, std::string* error) {
  OffscreenRenderer r(width, height);
  // Stops at the first step that fails, whose reason is then in r.error().
  bool done = r.ok() && r.Draw(engine) && r.SavePng(pngPath);
  if (!done && error) *error = r.error();
  return done;
}

}  // namespace fc
