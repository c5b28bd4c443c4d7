#pragma once
// What the rest of the program may use of the SDL backend. Includes no SDL header.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/frame_diff.h"

namespace fc {

class Engine;
class IAudioDevice;

// What a window run did, for measurements; counters may be read from another thread.
struct WindowStats {
  std::atomic<int64_t> steps{0}, presents{0};
  std::atomic<int64_t> presentNanos{0};  // spent handing frames to the screen (the drawing SDL put off, too)
  std::atomic<int64_t> partialPresents{0};  // presents of only the rectangles that changed
  // The window thread's CPU by part of the loop, kept only when timeParts is set (its own
  // clock reads cost about as much as the event pump): the
  // engine's step less its drawing; the draw list built, compared and handed to SDL; SDL
  // carrying out that drawing; the frame handed to the screen; the event pump.
  bool timeParts = false;
  std::atomic<int64_t> gameCpuNanos{0}, drawCpuNanos{0}, blitCpuNanos{0}, handOverCpuNanos{0}, pumpCpuNanos{0};
  std::atomic<bool> paced{false};  // the loop paces frames itself (no vsync, or vsync that did not wait)
  std::string renderer;            // SDL's name of the renderer in use, set before the first frame
};

struct WindowOptions {
  std::string title = "Far Corner";
  int width = 540, height = 1080;  // start size in window points; shrunk (kept 1:2) to fit the display
  bool vsync = true;
  int maxFrames = 0;        // stop after this many frames; 0 runs until the window closes
  double maxSeconds = 0;    // stop after this much real time; 0: no limit
  // Automatic: SDL's software renderer on the window's own framebuffer where the GPU
  // renderer would be a software rasteriser anyway (no GPU device, Mesa llvmpipe or
  // softpipe), else the accelerated one. The other two force a choice.
  enum class Renderer { Automatic, Software, Accelerated } renderer = Renderer::Automatic;
  WindowStats* stats = nullptr;
  // In place of the engine's step (and of moving its clocks across a sleep): a playback of
  // recorded frames steps the engine itself, as many times a frame as it plays fast.
  std::function<void(float dt)> step;
  // Called once the first frame is on screen, with the milliseconds since RunWindowed began.
  std::function<void(double)> onFirstFrame;
};

// Plays `engine` in a window: events -> engine.input, engine.Step with the window's drawing
// installed as the engine's backend, present. A frame is stepped and presented only when an event arrived or
// the engine has something due (Engine::SecondsUntilDue); otherwise the loop sleeps, and the
// clocks move on by the time slept. Frames are paced to 60 a second unless the renderer's
// vsync is seen to wait. Installs the SDL_mixer audio device (or a
// silent one) as the backend's audio for the run and gives back the engine's earlier backend
// at the end, so nothing calls into the closed mixer. Ends on closing the window or
// engine.Quit(). Returns 0, or 1 when no window could be made (the reason is printed).
int RunWindowed(Engine& engine, const WindowOptions& options = {});

// One drawn frame in memory, 8-bit RGBA, rows top to bottom.
struct RenderedFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::array<uint8_t, 4> At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

// A software renderer drawing into memory with the window's drawing code. Keeps its textures
// and rendered texts between frames. `engine` must be the current engine when drawing.
class OffscreenRenderer {
 public:
  // `sdlBlendsAll`: SDL blends every copy itself, tinted ones too, which the drawer otherwise
  // blends by its own loop to the same bytes; a reference to check that loop against.
  OffscreenRenderer(int width, int height, bool sdlBlendsAll = false);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  bool ok() const;                   // false when the surface or renderer could not be made
  const std::string& error() const;  // why, when not ok() or after a failed call
  // Draws the engine's scenes as they are now; does not step the engine.
  bool Draw(Engine& engine);
  // The same pixels as Draw, drawing only what changed since the last frame drawn here (as the
  // window does in software); `region` gets where.
  bool DrawChanges(Engine& engine, DirtyRegion* region = nullptr);
  bool ReadPixels(RenderedFrame* out) const;
  // The frame as a whole PNG file in memory.
  bool EncodePng(std::string* out);
  // The PNG written whole or not at all (see WriteWholeFile); error() names the path.
  bool SavePng(const std::string& pngPath);
  bool textAvailable() const;  // a CJK font was found, so Text widgets draw
  size_t cachedTexts() const;  // rendered strings kept for reuse
  size_t cachedPictures() const;  // pictures kept put together at their drawn size

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Draws the current engine state at width x height into a PNG, without a window.
bool RenderScreenshot(Engine& engine, int width, int height, const std::string& pngPath, std::string* error);

// SDL_mixer on 16 channels, or, when no audio device opens, a silent device (the reason goes
// to *error and stderr). Either way the game goes on.
std::unique_ptr<IAudioDevice> CreateAudioDevice(std::string* error = nullptr);

}  // namespace fc
