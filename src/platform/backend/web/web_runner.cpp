#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/frame_clock.h"
#include "platform/backend/web/canvas_draw.h"
#include "platform/backend/web/js_calls.h"
#include "platform/backend/web/web_audio.h"
#include "platform/backend/web/web_backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/motion.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/storage/lasting.h"
#include "platform/ui/ui.h"

namespace fc::web {

namespace {

constexpr Vec2 kCancelPoint{-1e6f, -1e6f};  // where a press whose release was lost ends
constexpr const char* kCanvas = "#canvas";

// The page's drawing and sound, as the engine's backend for the page's life.
struct PageBackend final : Backend {
  CanvasDrawer drawer;
  WebAudioDevice audio;
  void Draw(Engine& e) override { drawer.Draw(e, e.input.layout); }
  IAudioDevice& Audio() override { return audio; }
  bool CanQuit() const override { return false; }  // a page cannot close itself
  void CopyText(const std::string& text, std::function<void(bool)> done) override;
  std::string PageAddress() const override {
    char buf[2048];
    const int n = fc_web_page_address(buf, static_cast<int>(sizeof buf));
    return n > 0 && n < static_cast<int>(sizeof buf) ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }
  // Copies under way, by the number the page answers with.
  std::map<int, std::function<void(bool)>> copies;
  int lastCopy = 0;
  // The run's replay a share carries, when the page has one to give.
  std::function<std::string()> shareReplay;
};

void PageBackend::CopyText(const std::string& text, std::function<void(bool)> done) {
  const int id = ++lastCopy;
  copies[id] = std::move(done);
  const std::string replay = shareReplay ? shareReplay() : std::string();
  fc_web_copy_text(text.c_str(), id, replay.c_str());
}

// The one page run: the page has one canvas and one engine.
struct Page {
  Engine* engine = nullptr;
  std::function<void(float)> step;  // a replay's frame, in place of the engine's step
  PageBackend backend;
  bool ready = false;               // the pictures are decoded
  double lastStep = 0;              // ms, emscripten_get_now
  bool slept = false;               // the frame to come was waited for
  double planned = 0;               // seconds that wait meant to last
  // The canvas: backing pixels per CSS pixel and its CSS position on the page.
  double left = 0, top = 0, scaleX = 1, scaleY = 1, dpr = 1;
  bool pointerHeld = false;
  long touchId = -1;  // the finger that is the pointer, -1 none
};

Page g_page;

void UpdateLayout() {
  double m[7] = {};
  fc_web_layout(m);
  ScreenLayout& l = g_page.engine->input.layout;
  l.width = static_cast<int>(m[0]);
  l.height = static_cast<int>(m[1]);
  g_page.left = m[2];
  g_page.top = m[3];
  g_page.scaleX = m[4] > 0 ? m[0] / m[4] : 1;
  g_page.scaleY = m[5] > 0 ? m[1] / m[5] : 1;
  g_page.dpr = m[6];
  // Backing pixels per CSS pixel: the layout's least cell is in CSS pixels.
  l.pointScale = static_cast<float>(m[4] > 0 ? m[0] / m[4] : 1);
}

Vec2 ToCanvas(double clientX, double clientY) {
  return {static_cast<float>((clientX - g_page.left) * g_page.scaleX),
          static_cast<float>((clientY - g_page.top) * g_page.scaleY)};
}

void Queue(PointerEvent::Type type, Vec2 at) {
  g_page.engine->input.Queue({type, at});
  if (g_page.ready) fc_web_wake();
}

void Press(Vec2 at) {
  // The release of the last press was lost: that press ends unclicked.
  if (g_page.pointerHeld) Queue(PointerEvent::Type::Up, kCancelPoint);
  g_page.pointerHeld = true;
  Queue(PointerEvent::Type::Down, at);
}

void Release(Vec2 at) {
  if (!g_page.pointerHeld) return;
  g_page.pointerHeld = false;
  Queue(PointerEvent::Type::Up, at);
}

// Touches: the first finger down is the pointer until it lifts; others are ignored. Each is
// handled here, so the browser makes no mouse events of it (one tap, one press).
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const Vec2 at = ToCanvas(t.clientX, t.clientY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (g_page.touchId >= 0) continue;
      g_page.touchId = t.identifier;
      Press(at);
    } else if (t.identifier == g_page.touchId) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        Queue(PointerEvent::Type::Move, at);
      } else {
        g_page.touchId = -1;
        Release(type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? kCancelPoint : at);
      }
    }
  }
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  const Vec2 at = ToCanvas(e->clientX, e->clientY);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button == 0) Press(at);
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button == 0) Release(at);
      break;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      if (g_page.touchId < 0) Queue(PointerEvent::Type::Move, at);
      break;
    default:
      break;
  }
  return EM_TRUE;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void*) {
  if (e->repeat) return EM_FALSE;
  const std::string k = e->key;
  Key key = k == "Escape" ? Key::Escape
            : k == "Enter" ? Key::Enter
            : k == " " ? Key::Space
            : k == "ArrowLeft" ? Key::Left
            : k == "ArrowRight" ? Key::Right
            : k == "ArrowUp" ? Key::Up
            : k == "ArrowDown" ? Key::Down
            : k == "Tab" ? Key::Tab
                               : Key::None;
  if (key == Key::None) return EM_FALSE;  // the page's own keys go on to the page
  g_page.engine->input.QueueKey(key);
  if (g_page.ready) fc_web_wake();
  return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  g_page.backend.audio.PageHidden(e->hidden);
  // Coming back, a press held when the page went away ends unclicked.
  if (!e->hidden && g_page.pointerHeld) {
    g_page.touchId = -1;
    Release(kCancelPoint);
  }
  return EM_FALSE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  if (g_page.pointerHeld && g_page.touchId < 0) Release(kCancelPoint);
  return EM_FALSE;
}

void KeepChange(uint64_t change) { fc_web_keep_saves(static_cast<double>(change)); }

void Listen() {
  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
  // Released outside the canvas, the press still ends.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnBlur);
}

}  // namespace

bool RunInBrowser(Engine& engine, std::function<void(float)> step) {
  if (!fc_web_setup()) return false;
  g_page.engine = &engine;
  g_page.step = std::move(step);
  g_page.backend.audio.PageHidden(fc_web_page_hidden() != 0);
  engine.SetBackend(&g_page.backend);
  Lasting::SetAvailable(fc_web_saves_open() != 0);
  Lasting::SetKeeper(KeepChange);
  UpdateLayout();
  Listen();
  fc_web_decode_pictures(kAssetRoot);
  return true;
}

void SayReplayRefused(const std::string& why) { fc_web_replay_refused(why.c_str()); }
void LeaveReplay() { fc_web_leave_replay(); }
void WatchReplay(const std::string& path) { fc_web_watch_replay(path.c_str()); }
void SetShareReplay(std::function<std::string()> file) { g_page.backend.shareReplay = std::move(file); }

}  // namespace fc::web

using fc::web::g_page;

extern "C" {

// The pictures are decoded: the first frame.
EMSCRIPTEN_KEEPALIVE void fc_web_ready() {
  g_page.ready = true;
  g_page.lastStep = emscripten_get_now();
  fc_web_schedule(0);
}

// One frame on requestAnimationFrame: the clocks move by the real time (as the native loop
// does across a sleep), one step draws, and the next frame is asked for when it is due.
EMSCRIPTEN_KEEPALIVE void fc_web_frame() {
  fc::Engine& engine = *g_page.engine;
  const double now = emscripten_get_now();
  const fc::FrameClock::Timing t =
      fc::FrameClock::ForFrame((now - g_page.lastStep) / 1000, g_page.slept, g_page.planned);
  g_page.lastStep = now;
  if (!g_page.step) engine.SkipTime(t.skip);
  fc::web::UpdateLayout();
  if (g_page.step) g_page.step(t.dt);
  else engine.Step(t.dt);
  const double due = engine.input.HasQueued() ? 0 : engine.SecondsUntilDue();
  g_page.slept = due > 0;
  g_page.planned = due;
  fc_web_schedule(due);
}

// The page's size or pixel ratio changed: a frame at the new size.
EMSCRIPTEN_KEEPALIVE void fc_web_resized() {
  if (!g_page.engine) return;
  fc::web::UpdateLayout();
  if (g_page.ready) fc_web_wake();
}

// The page's prefers-reduced-motion, at the start and whenever the system changes it.
EMSCRIPTEN_KEEPALIVE void fc_web_reduced_motion(int reduce) {
  fc::motion::SetSystem(reduce != 0);
  if (g_page.ready) fc_web_wake();
}

// The page's clipboard answered copy `id`.
EMSCRIPTEN_KEEPALIVE void fc_web_copied(int id, int ok) {
  auto& copies = g_page.backend.copies;
  auto it = copies.find(id);
  if (it == copies.end()) return;
  std::function<void(bool)> done = std::move(it->second);
  copies.erase(it);
  if (done) done(ok != 0);
  if (g_page.ready) fc_web_wake();
}

EMSCRIPTEN_KEEPALIVE int fc_web_motion_reduced() { return fc::motion::Reduced() ? 1 : 0; }

// IndexedDB completed the write of the save folder as it stood at change n: a frame tells
// whoever waits for it.
EMSCRIPTEN_KEEPALIVE void fc_web_saves_kept(double change) {
  fc::Lasting::KeptUpTo(static_cast<uint64_t>(change));
  if (g_page.ready) fc_web_wake();
}

// That write failed (quota, the database closed or refused).
EMSCRIPTEN_KEEPALIVE void fc_web_saves_lost(double change) {
  fc::Lasting::LostUpTo(static_cast<uint64_t>(change));
  if (g_page.ready) fc_web_wake();
}

// The CSS-pixel rectangle of the named scene object into out[0..3]; 0 when there is none.
EMSCRIPTEN_KEEPALIVE int fc_web_locate(const char* name, double* out) {
  if (!g_page.engine || !name) return 0;
  fc::Engine& e = *g_page.engine;
  fc::GameObject* o = e.scenes.Find(name);
  if (!o) return 0;
  const fc::ScreenLayout& l = e.input.layout;
  fc::Vec2 tl, br;
  if (fc::ui::IsUiObject(*o)) {
    fc::ui::Rect r = fc::ui::RectOf(*o);
    tl = l.CanvasToScreen({r.centre.x - r.size.x / 2, r.centre.y + r.size.y / 2});
    br = l.CanvasToScreen({r.centre.x + r.size.x / 2, r.centre.y - r.size.y / 2});
  } else {
    auto* sr = o->GetComponent<fc::SpriteRenderer>();
    const fc::Vec2 centre = o->transform.position().xy(), size = sr ? sr->size : fc::Vec2{1, 1};
    tl = l.WorldToScreen({centre.x - size.x / 2, centre.y + size.y / 2});
    br = l.WorldToScreen({centre.x + size.x / 2, centre.y - size.y / 2});
  }
  out[0] = g_page.left + tl.x / g_page.scaleX;
  out[1] = g_page.top + tl.y / g_page.scaleY;
  out[2] = (br.x - tl.x) / g_page.scaleX;
  out[3] = (br.y - tl.y) / g_page.scaleY;
  return 1;
}

// The CSS-pixel centre of world cell x, y into out[0..1].
EMSCRIPTEN_KEEPALIVE void fc_web_cell(double x, double y, double* out) {
  if (!g_page.engine) return;
  const fc::Vec2 p = g_page.engine->input.layout.WorldToScreen({static_cast<float>(x), static_cast<float>(y)});
  out[0] = g_page.left + p.x / g_page.scaleX;
  out[1] = g_page.top + p.y / g_page.scaleY;
}

}  // extern "C"
