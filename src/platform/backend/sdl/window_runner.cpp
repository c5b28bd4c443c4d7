#include <SDL.h>
#include <SDL_opengl.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/backend/backend.h"
#include "platform/backend/frame_clock.h"
#include "platform/backend/sdl/mixer_audio.h"
#include "platform/backend/sdl/scene_draw.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/sdl_check.h"
#include "platform/engine.h"

namespace fc {

namespace {

constexpr double kHiddenFrame = 0.1;         // frames that are due while nothing is shown
constexpr int kFastPresentsToPace = 3;       // presents in a row that came back too soon
constexpr int kTitleBarRoom = 48;            // points kept free above the window on the display
constexpr int kMinWidth = 135;               // smallest window, points (kept 1:2)
constexpr Vec2 kCancelPoint{-1e6f, -1e6f};   // where a press whose release was lost ends

int64_t ThreadCpuNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// Adds the window thread's CPU over its life to `into`, when there is a figure to keep.
class CpuTally {
 public:
  explicit CpuTally(std::atomic<int64_t>* into) : into_(into), start_(into ? ThreadCpuNanos() : 0) {}
  ~CpuTally() {
    if (into_) *into_ += ThreadCpuNanos() - start_;
  }
  CpuTally(const CpuTally&) = delete;
  CpuTally& operator=(const CpuTally&) = delete;

 private:
  std::atomic<int64_t>* into_;
  int64_t start_;
};

// The start size: what was asked, shrunk keeping its proportions until it fits the display.
void FitToDisplay(int* w, int* h) {
  SDL_Rect usable;
  if (!sdl::Ok(SDL_GetDisplayUsableBounds(0, &usable), "SDL_GetDisplayUsableBounds")) return;
  if (usable.w <= 0 || usable.h <= kTitleBarRoom) return;
  double s = std::min({1.0, static_cast<double>(usable.w) / *w, static_cast<double>(usable.h - kTitleBarRoom) / *h});
  *w = std::max(kMinWidth, static_cast<int>(*w * s));
  *h = std::max(2 * kMinWidth, static_cast<int>(*h * s));
}

// The window's drawing and the mixer, as the engine's backend for the run. The loop presents.
struct WindowBackend final : Backend {
  sdl::SceneDrawer drawer;
  std::unique_ptr<IAudioDevice> audio = CreateAudioDevice();
  sdl::SdlMixerAudioDevice* mixer = dynamic_cast<sdl::SdlMixerAudioDevice*>(audio.get());  // null when silent
  // The software renderer draws into the window's own surface, which keeps the last frame:
  // only what changed is drawn again and handed to the screen. The static board needs no
  // layer of its own, those pixels are it.
  bool software = false;
  bool drew = false;
  DirtyRegion region;
  WindowStats* stats = nullptr;
  explicit WindowBackend(SDL_Renderer* renderer) : drawer(renderer) {
    SDL_RendererInfo info{};
    software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  }
  void Draw(Engine& e) override {
    const bool parts = stats && stats->timeParts;
    const CpuTally cpu(parts ? &stats->drawCpuNanos : nullptr);
    if (software)
      region = drawer.DrawChanges(e, e.input.layout);
    else
      drawer.Draw(e, e.input.layout);
    drew = true;
  }
  IAudioDevice& Audio() override { return *audio; }
  void CopyText(const std::string& text, std::function<void(bool)> done) override {
    const bool ok = sdl::Ok(SDL_SetClipboardText(text.c_str()), "SDL_SetClipboardText");
    if (done) done(ok);
  }
};

// The accelerated renderer where it draws faster than software, else software.
SDL_Renderer* MakeRenderer(SDL_Window* window, const WindowOptions& options);

// Everything the run owns, undone in reverse on every way out.
struct Run {
  Engine& engine;
  bool videoUp = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<WindowBackend> backend;
  Backend* previousBackend = nullptr;
  bool pointerHeld = false;
  Vec2 lastPointer;
  std::vector<SDL_Rect> rects;

  bool hupSet = false;
  struct sigaction oldHup {};

  explicit Run(Engine& e) : engine(e) {}
  // SDL turns SIGTERM into a quit event (its handler ignores other signals); a closed
  // terminal (SIGHUP) is passed on as SIGTERM, so it ends the run the same way.
  static void HangUp(int) { ::raise(SIGTERM); }
  void QuitOnHangUp() {
    struct sigaction term {};
    if (sigaction(SIGTERM, nullptr, &term) != 0 || term.sa_handler == SIG_DFL || term.sa_handler == SIG_IGN) return;
    if (sigaction(SIGHUP, nullptr, &oldHup) != 0 || oldHup.sa_handler != SIG_DFL) return;
    struct sigaction hup {};
    hup.sa_handler = HangUp;
    sigemptyset(&hup.sa_mask);
    hupSet = sigaction(SIGHUP, &hup, nullptr) == 0;
  }
  ~Run() {
    if (hupSet) sigaction(SIGHUP, &oldHup, nullptr);
    if (backend) engine.SetBackend(previousBackend);
    backend.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Output pixels per window point (more than 1 on a high-DPI screen).
  Vec2 PixelScale() const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (!sdl::Ok(SDL_GetRendererOutputSize(renderer, &pw, &ph), "SDL_GetRendererOutputSize")) return {1, 1};
    if (ww <= 0 || wh <= 0 || pw <= 0 || ph <= 0) return {1, 1};
    return {static_cast<float>(pw) / ww, static_cast<float>(ph) / wh};
  }

  void UpdateLayout() {
    int pw = 0, ph = 0;
    if (sdl::Ok(SDL_GetRendererOutputSize(renderer, &pw, &ph), "SDL_GetRendererOutputSize") && pw > 0 && ph > 0) {
      engine.input.layout.width = pw;
      engine.input.layout.height = ph;
      engine.input.layout.pointScale = PixelScale().y;
    }
  }

  void Pointer(PointerEvent::Type type, int x, int y) {
    Vec2 s = PixelScale();
    lastPointer = {x * s.x, y * s.y};
    engine.input.Queue({type, lastPointer});
  }

  // The press ends far off screen, so it cancels rather than clicks.
  void CancelPress() {
    pointerHeld = false;
    engine.input.Queue({PointerEvent::Type::Up, kCancelPoint});
  }

  // The frame to the screen: in software only the rectangles that changed, when that is known.
  // True when that was all.
  bool Present(WindowStats* stats) {
    const bool parts = stats && stats->timeParts;
    WindowBackend& b = *backend;
    const bool partial = b.software && b.drew && !b.region.whole;
    b.drew = false;
    if (partial && b.region.rects.empty()) return true;  // the window shows this frame already
    if (partial) {
      {
        const CpuTally cpu(parts ? &stats->blitCpuNanos : nullptr);
        sdl::Ok(SDL_RenderFlush(renderer), "SDL_RenderFlush");
      }
      const CpuTally cpu(parts ? &stats->handOverCpuNanos : nullptr);
      rects.clear();
      for (const PixelRect& r : b.region.rects) rects.push_back({r.x, r.y, r.w, r.h});
      if (sdl::Ok(SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size())),
                  "SDL_UpdateWindowSurfaceRects"))
        return true;
    }
    const CpuTally cpu(parts ? &stats->handOverCpuNanos : nullptr);  // its drawing too
    SDL_RenderPresent(renderer);
    return false;
  }

  // Returns false when the run should end.
  bool PollEvents(WindowStats* stats) {
    const bool parts = stats && stats->timeParts;
    const CpuTally cpu(parts ? &stats->pumpCpuNanos : nullptr);
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
      if (!Handle(ev)) return false;
    return true;
  }

  bool Handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        WindowChanged(ev.window.event);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        engine.backend().Audio().PauseAll(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        engine.backend().Audio().PauseAll(false);
        break;
      // Fingers arrive here too, as SDL's mouse events for the first finger: one path.
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == SDL_BUTTON_LEFT) {
          // The release of the last press was lost while away: that press ends unclicked.
          if (pointerHeld) CancelPress();
          pointerHeld = true;
          Pointer(PointerEvent::Type::Down, ev.button.x, ev.button.y);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT && pointerHeld) {
          pointerHeld = false;
          Pointer(PointerEvent::Type::Up, ev.button.x, ev.button.y);
        }
        break;
      case SDL_KEYDOWN:
        if (!ev.key.repeat) KeyDown(ev.key.keysym.sym);
        break;
      case SDL_MOUSEMOTION:
        Pointer(PointerEvent::Type::Move, ev.motion.x, ev.motion.y);
        break;
      default:
        break;
    }
    return true;
  }

  void WindowChanged(Uint8 event) {
    switch (event) {
      // What the screen shows may no longer be the last frame drawn.
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_RESTORED:
        if (backend) backend->drawer.Invalidate();
        break;
      default:
        break;
    }
    if (event == SDL_WINDOWEVENT_HIDDEN || event == SDL_WINDOWEVENT_MINIMIZED) {
      engine.backend().Audio().PauseAll(true);
    } else if (event == SDL_WINDOWEVENT_SHOWN || event == SDL_WINDOWEVENT_RESTORED) {
      if (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) engine.backend().Audio().PauseAll(false);
    } else if (event == SDL_WINDOWEVENT_FOCUS_LOST) {
      engine.backend().Audio().PauseAll(true);
      // A window manager may take focus for a moment in the middle of a click (a grab
      // while the button is down): the release that follows is still this click's, so
      // the press is not cut short here. It is, when focus comes back with the button up.
    } else if (event == SDL_WINDOWEVENT_FOCUS_GAINED) {
      engine.backend().Audio().PauseAll(false);
      if (pointerHeld && !(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_LEFT))) CancelPress();
    }
  }

  void KeyDown(SDL_Keycode key) {
    switch (key) {
      case SDLK_ESCAPE:
      case SDLK_AC_BACK: engine.input.QueueKey(Key::Escape); break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER: engine.input.QueueKey(Key::Enter); break;
      case SDLK_SPACE: engine.input.QueueKey(Key::Space); break;
      case SDLK_LEFT: engine.input.QueueKey(Key::Left); break;
      case SDLK_RIGHT: engine.input.QueueKey(Key::Right); break;
      case SDLK_UP: engine.input.QueueKey(Key::Up); break;
      case SDLK_DOWN: engine.input.QueueKey(Key::Down); break;
      case SDLK_TAB: engine.input.QueueKey(Key::Tab); break;
      default: break;
    }
  }

  // ---- the loop ----

  // The window, its renderer and the backend in the engine; false when one cannot be had.
  bool Open(const WindowOptions& options) {
    if (!sdl::Ok(SDL_InitSubSystem(SDL_INIT_VIDEO), "SDL_InitSubSystem(video)")) return false;
    videoUp = true;
    QuitOnHangUp();

    int w = std::max(kMinWidth, options.width), h = std::max(2 * kMinWidth, options.height);
    FitToDisplay(&w, &h);
    window = sdl::Ok(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI),
                     "SDL_CreateWindow");
    if (!window) return false;
    SDL_SetWindowMinimumSize(window, kMinWidth, 2 * kMinWidth);

    renderer = MakeRenderer(window, options);
    if (!renderer) return false;
    SDL_RendererInfo info{};
    const bool infoOk = sdl::Ok(SDL_GetRendererInfo(renderer, &info), "SDL_GetRendererInfo");
    // A renderer's vsync claim is not trusted: presents that come back too soon turn pacing on.
    pacing = !(infoOk && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
    if (options.stats) options.stats->renderer = infoOk && info.name ? info.name : "";

    backend = std::make_unique<WindowBackend>(renderer);
    backend->stats = options.stats;
    previousBackend = engine.SetBackend(backend.get());
    return true;
  }

  double Since(Uint64 t) const { return (SDL_GetPerformanceCounter() - t) / freq; }
  bool Hidden() const { return (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0; }

  // Sleeps until an event arrives or `planned` seconds after the last step; false when the
  // event that woke it ends the run.
  bool Sleep(const WindowOptions& options, double planned) {
    for (;;) {
      double left = planned - Since(lastStep);
      if (options.maxSeconds > 0) left = std::min(left, options.maxSeconds - Since(runStart));
      if (left <= 0) return true;
      // The sound output stops once its last sound has ended: that wake is the mixer's alone.
      const double quiet = backend->mixer ? backend->mixer->SecondsUntilQuiet() : left;
      const bool forAudio = quiet < left;
      const int ms = FrameClock::WaitMs(std::min(left, quiet));
      const Uint64 waitStart = SDL_GetPerformanceCounter();
      SDL_Event ev;
      if (ms < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, ms)) return Handle(ev);
      // A wait that fails at once must not spin.
      if (ms < 0 || Since(waitStart) * 1000 < ms / 2) SDL_Delay(ms < 0 ? 1000u : static_cast<Uint32>(ms));
      if (forAudio) backend->mixer->Settle();
    }
  }

  // The frame to the screen, and how soon presents come back: too soon in a row while frames
  // follow each other, and vsync is not really there.
  void PresentFrame(const WindowOptions& options, bool continuous) {
    const Uint64 presentStart = SDL_GetPerformanceCounter();
    const bool partial = Present(options.stats);
    const Uint64 now = SDL_GetPerformanceCounter();
    if (options.stats) {
      options.stats->presentNanos += static_cast<int64_t>((now - presentStart) * 1e9 / freq);
      options.stats->partialPresents += partial;
    }
    if (continuous && lastPresent && !pacing) {
      fastPresents = (now - lastPresent) / freq < FrameClock::kTooFast ? fastPresents + 1 : 0;
      if (fastPresents >= kFastPresentsToPace) pacing = true;
    }
    lastPresent = now;
    if (options.stats) {
      ++options.stats->presents;
      options.stats->paced = pacing;
    }
  }

  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 runStart = 0, lastStep = 0, lastPresent = 0;
  bool pacing = false;
  int fastPresents = 0;
};

// Mesa's software rasterisers: with them GL only adds a copy and a large driver.
bool SoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (!info.name || std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER)) : nullptr;
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(name, soft)) return true;
  return false;
}

// No GPU device node: whatever GL there is would be drawn by the CPU.
bool NoGpuDevice() {
#if defined(__linux__)
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("renderD", 0) == 0 || n.rfind("card", 0) == 0) return false;
  }
  return true;
#else
  return false;
#endif
}

SDL_Renderer* SoftwareRenderer(SDL_Window* window) {
  // The window's own framebuffer, not a GL texture standing in for it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return sdl::Ok(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE), "SDL_CreateRenderer(software)");
}

SDL_Renderer* MakeRenderer(SDL_Window* window, const WindowOptions& options) {
  if (options.renderer == WindowOptions::Renderer::Software) return SoftwareRenderer(window);
  const bool automatic = options.renderer == WindowOptions::Renderer::Automatic;
  if (automatic && NoGpuDevice()) return SoftwareRenderer(window);
  Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  SDL_Renderer* r = sdl::Ok(SDL_CreateRenderer(window, -1, flags), "SDL_CreateRenderer(accelerated)");
  if (r && automatic && SoftwareGl(r)) {
    SDL_DestroyRenderer(r);
    return SoftwareRenderer(window);
  }
  if (!r) {
    std::fprintf(stderr, "farcorner: drawing in software instead\n");
    r = SoftwareRenderer(window);
  }
  return r;
}

}  // namespace

int RunWindowed(Engine& engine, const WindowOptions& options) {
  Uint64 startTicks = SDL_GetPerformanceCounter();
  // Touch becomes the mouse (first finger only); the mouse never becomes touch.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // The click that brings the window back to the front is a click in the game too.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  Run run(engine);
  if (!run.Open(options)) return 1;

  run.runStart = run.lastStep = SDL_GetPerformanceCounter();
  bool wake = true;  // the first frame is always drawn
  for (int frame = 0; options.maxFrames <= 0 || frame < options.maxFrames;) {
    // Sleep until an event arrives or something is due; a still screen costs nothing.
    bool slept = false, continuous = false;
    double planned = 0;
    if (!wake) {
      const double due = engine.SecondsUntilDue();
      continuous = due <= 0;
      planned = run.Hidden() ? std::max(due, kHiddenFrame) : due;
      slept = due > 0;
      if (!run.Sleep(options, planned)) return 0;
    }
    wake = false;
    if (!run.PollEvents(options.stats) || engine.quitRequested()) break;
    if (options.maxSeconds > 0 && run.Since(run.runStart) >= options.maxSeconds) break;
    if (run.pacing && run.lastPresent) {
      const double early = FrameClock::kFrame - run.Since(run.lastPresent);
      if (early > 0.001) SDL_Delay(static_cast<Uint32>(early * 1000));
    }

    const FrameClock::Timing t = FrameClock::ForFrame(run.Since(run.lastStep), slept, planned);
    run.lastStep = SDL_GetPerformanceCounter();
    if (!options.step) engine.SkipTime(t.skip);
    run.UpdateLayout();
    {
      // The drawing inside the step is counted on its own, and taken off here.
      WindowStats* parts = options.stats && options.stats->timeParts ? options.stats : nullptr;
      const int64_t drawn = parts ? parts->drawCpuNanos.load() : 0;
      const CpuTally cpu(parts ? &parts->gameCpuNanos : nullptr);
      if (options.step) options.step(t.dt);
      else engine.Step(t.dt);
      if (parts) parts->gameCpuNanos -= parts->drawCpuNanos - drawn;
    }
    // Frames that follow each other never wait, so the output's stop is looked at here too.
    if (run.backend->mixer && run.backend->mixer->SecondsUntilQuiet() <= 0) run.backend->mixer->Settle();
    ++frame;
    if (options.stats) ++options.stats->steps;
    // Asked again: the wait may have ended with the window shown again, and that frame must
    // reach the screen.
    if (run.Hidden()) run.backend->drawer.Invalidate();  // drawn, never shown
    else run.PresentFrame(options, continuous);
    if (frame == 1 && options.onFirstFrame)
      options.onFirstFrame((SDL_GetPerformanceCounter() - startTicks) * 1000.0 / run.freq);
    if (engine.quitRequested()) break;
  }
  return 0;
}

}  // namespace fc
