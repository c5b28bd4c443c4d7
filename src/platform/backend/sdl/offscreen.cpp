#include <SDL.h>
#include <SDL_image.h>

#include "platform/backend/sdl/scene_draw.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/sdl_check.h"
#include "platform/engine.h"

namespace fc {

// The software renderer draws straight into a surface: no window, no video driver needed.
struct OffscreenRenderer::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<sdl::SceneDrawer> drawer;
  std::string error;

  bool Failed() {
    error = sdl::LastError().What();
    return false;
  }
  ~Impl() {
    drawer.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

OffscreenRenderer::OffscreenRenderer(int width, int height) : impl_(std::make_unique<Impl>()) {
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
  impl_->drawer = std::make_unique<sdl::SceneDrawer>(impl_->renderer);
}

OffscreenRenderer::~OffscreenRenderer() = default;

bool OffscreenRenderer::ok() const { return impl_->drawer != nullptr; }
const std::string& OffscreenRenderer::error() const { return impl_->error; }
bool OffscreenRenderer::textAvailable() const { return impl_->drawer && impl_->drawer->textAvailable(); }
size_t OffscreenRenderer::cachedTexts() const { return impl_->drawer ? impl_->drawer->cachedTexts() : 0; }

bool OffscreenRenderer::Draw(Engine& engine) {
  if (!ok()) return false;
  if (!Engine::HasCurrent() || &Engine::Current() != &engine) {
    impl_->error = "the engine to draw is not the current engine";
    return false;
  }
  ScreenLayout layout;
  layout.width = impl_->surface->w;
  layout.height = impl_->surface->h;
  impl_->drawer->Draw(engine, layout);
  sdl::Ok(SDL_RenderFlush(impl_->renderer), "SDL_RenderFlush");
  return true;
}

bool OffscreenRenderer::ReadPixels(RenderedFrame* out) const {
  if (!ok() || !out) return false;
  SDL_Surface* s = impl_->surface;
  out->width = s->w;
  out->height = s->h;
  out->rgba.assign(static_cast<size_t>(s->w) * s->h * 4, 0);
  if (!sdl::Ok(SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                                 out->rgba.data(), s->w * 4),
               "SDL_ConvertPixels"))
    return impl_->Failed();
  return true;
}

bool OffscreenRenderer::SavePng(const std::string& pngPath) {
  if (!ok()) return false;
  if (!sdl::Ok(IMG_SavePNG(impl_->surface, pngPath.c_str()), "IMG_SavePNG")) return impl_->Failed();
  return true;
}

bool RenderScreenshot(Engine& engine, int width, int height, const std::string& pngPath, std::string* error) {
  OffscreenRenderer r(width, height);
  bool done = r.ok() && r.Draw(engine) && r.SavePng(pngPath);
  if (!done && error) *error = r.error();
  return done;
}

}  // namespace fc
