#pragma once
// What a platform backend (headless, SDL window, browser page) gives the engine. The engine
// holds one installed backend (Engine::SetBackend) and calls the members below; an engine
// starts with its own headless one, so it runs with no window at all.
//
// Besides the members, a backend that runs the game drives the engine from its side:
// - Input: pointer presses, moves and releases in window pixels go to engine.input.Queue
//   (one pointer: the mouse or the first finger; a press whose release is lost ends far off
//   screen, so it cancels), keys to engine.input.QueueKey; the window's size in pixels goes
//   to engine.input.layout before each Step.
// - Loop: Engine::Step once per frame with the frame's real step (FrameClock::ForFrame), and
//   only when an input arrived or Engine::SecondsUntilDue says something is due; real time
//   that passes while it sleeps goes to Engine::SkipTime. A still screen costs nothing.
// - Audio: paused (IAudioDevice::PauseAll) while the game is out of sight.
// - Quit: the loop ends when Engine::quitRequested() holds.
#include <functional>
#include <string>

namespace fc {

class Engine;
class IAudioDevice;

class Backend {
 public:
  virtual ~Backend() = default;
  // Drawing: at the end of every Engine::Step, after the frame's logic and before the
  // frame's destroys and scene load, with `engine` current. Draws the scenes as they are
  // (BuildDrawList in platform/render/draw_list.h gives the frame as commands); shows the
  // frame now or when the loop presents it. Reads the scenes only.
  virtual void Draw(Engine& engine) = 0;
  // Audio: the device every AudioSource plays through while this backend is installed.
  virtual IAudioDevice& Audio() = 0;
  // Whether the program can end itself here (Engine::Quit ends the loop); a browser page
  // cannot, so the game offers no way to quit while this is false.
  virtual bool CanQuit() const { return true; }
  // Clipboard: puts `text` on the system's clipboard; `done` is told whether it is there, at
  // once or on a later frame (a page's clipboard answers when it has written), always from
  // the game's own loop. Where there is no clipboard it is told false.
  virtual void CopyText(const std::string& text, std::function<void(bool)> done) {
    (void)text;
    if (done) done(false);
  }
  // The address of the page the game runs in, without its query, for links to a world;
  // empty outside a page.
  virtual std::string PageAddress() const { return ""; }
};

}  // namespace fc
