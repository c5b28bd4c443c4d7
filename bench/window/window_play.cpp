// Plays in the real game window, by taps pushed into SDL's event queue as a finger's arrive,
// and reports what each part cost: the CPU of the whole process (every thread), the presents,
// the time spent inside them, the wall time and the longest frame.
//  - a one-cell walk and then an enemies' turn on a map with four enemies (fixed seed);
//  - the largest board the settings accept (63 x 64) full of enemies, started from the main
//    menu: the CPU while still after loading, then 回合结束 and, some seconds into the enemies'
//    turn, a tap on 菜单 and one on the board, each timed to the first present of a frame that
//    shows its answer.
// Needs a display (measure_window.sh beside this file runs it under Xvfb). The music is
// muted, so the figures are the play's own.
//   farcorner_window_play [--renderer software|accelerated] [--part all|walk|big]
//                         [--big-enemies N] [--menu-after S] [--big-idle S] [--parts 1]
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "../game_bench_support.h"
#include "actors/player.h"
#include "frontend/audio_manager.h"
#include "game/game_manager.h"
#include "grid/my_util_grid.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/object_ref.h"
#include "platform/ui/ui.h"
#include "world/my_data.h"
#include "world/save_data.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}
int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// Every way the window may put a frame on screen, timed. The game's calls come here first
// (this program's definitions win over the library's); SDL's own inner calls do not, so a
// present is counted once whichever call the window makes.
struct PresentTally {
  std::atomic<int64_t> count{0}, wallNs{0}, cpuNs{0}, lastEndNs{0};
  // A frame: from the window's last look at its events (the queue found empty, right before
  // the step) to the end of its present; the longest since the driver last took it.
  std::atomic<int64_t> frameStartNs{0}, longestFrameNs{0};
  int64_t TakeLongest() { return longestFrameNs.exchange(0); }
};
PresentTally g_presents;

// The sound output opened and shut on the way (it is shut while nothing plays).
struct AudioTally {
  std::atomic<int64_t> opens{0}, closes{0}, longestOpenNs{0}, longestCloseNs{0};
  static void Note(std::atomic<int64_t>& longest, int64_t ns) {
    for (int64_t was = longest; ns > was && !longest.compare_exchange_weak(was, ns);) {
    }
  }
};
AudioTally g_audio;

template <class F>
auto Timed(F&& f) {
  const int64_t w0 = NowNs(), c0 = ThreadCpuNs();
  auto r = f();
  const int64_t c1 = ThreadCpuNs(), w1 = NowNs();
  g_presents.count++;
  g_presents.wallNs += w1 - w0;
  g_presents.cpuNs += c1 - c0;
  g_presents.lastEndNs = w1;
  if (const int64_t start = g_presents.frameStartNs; start > 0) {
    const int64_t frame = w1 - start;
    for (int64_t was = g_presents.longestFrameNs; frame > was && !g_presents.longestFrameNs.compare_exchange_weak(was, frame);) {
    }
  }
  return r;
}

template <class Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {
void SDL_RenderPresent(SDL_Renderer* r) {
  static auto real = Real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  Timed([&] {
    real(r);
    return 0;
  });
}
int SDL_PollEvent(SDL_Event* ev) {
  static auto real = Real<int (*)(SDL_Event*)>("SDL_PollEvent");
  const int got = real(ev);
  if (!got) g_presents.frameStartNs = NowNs();
  return got;
}
int Mix_OpenAudio(int rate, Uint16 format, int channels, int chunk) {
  static auto real = Real<int (*)(int, Uint16, int, int)>("Mix_OpenAudio");
  const int64_t t0 = NowNs();
  const int r = real(rate, format, channels, chunk);
  g_audio.opens++;
  AudioTally::Note(g_audio.longestOpenNs, NowNs() - t0);
  return r;
}
void Mix_CloseAudio(void) {
  static auto real = Real<void (*)(void)>("Mix_CloseAudio");
  const int64_t t0 = NowNs();
  real();
  g_audio.closes++;
  AudioTally::Note(g_audio.longestCloseNs, NowNs() - t0);
}
int SDL_UpdateWindowSurface(SDL_Window* w) {
  static auto real = Real<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  return Timed([&] { return real(w); });
}
int SDL_UpdateWindowSurfaceRects(SDL_Window* w, const SDL_Rect* rects, int n) {
  static auto real = Real<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  return Timed([&] { return real(w, rects, n); });
}
}

namespace {

double Seconds(const rusage& u) {
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
// CPU seconds of the whole process (threads that ended too) less this, the driving thread.
double ProcessCpu() {
  rusage all{}, self{};
  getrusage(RUSAGE_SELF, &all);
  getrusage(RUSAGE_THREAD, &self);
  return Seconds(all) - Seconds(self);
}

// A window point, SDL's mouse coordinates.
struct Point {
  int x = -1, y = -1;
  bool ok() const { return x >= 0; }
};

// What the last stepped frame showed, written by the engine's hook on the window's thread
// right before that frame was drawn and presented.
struct Seen {
  int64_t frame = 0;
  int64_t presentsBefore = 0;  // presents made before this frame's own
  bool idle = false;           // the player's turn, input on, the player standing
  bool enemyTurn = false, menuShown = false, questionShown = false, hurried = false;
  int64_t releases = 0;  // pointer releases the frames so far have read
  int enemies = 0;       // on the current map
  fc::Vec2 player;
  std::optional<fc::Vec2> preview;
  Point endTurn, menu, yes, walkTo, playerAt, newGame, noTutorial;
  fc::Vec2 walkCell;
};

class Watch {
 public:
  void Set(const Seen& s) {
    std::lock_guard<std::mutex> l(m_);
    seen_ = s;
  }
  Seen Get() const {
    std::lock_guard<std::mutex> l(m_);
    return seen_;
  }

 private:
  mutable std::mutex m_;
  Seen seen_;
};

constexpr int kWindowWidth = 540, kWindowHeight = 1080;
bool g_timeParts = false;  // --parts: the window's CPU by part of its loop (its clocks cost a little)

// Window points of a screen pixel (the window may have more pixels than points).
Point ToPoint(fc::Engine& e, fc::Vec2 px) {
  const float s = e.input.layout.width > 0 ? static_cast<float>(e.input.layout.width) / kWindowWidth : 1.0f;
  return {static_cast<int>(std::lround(px.x / s)), static_cast<int>(std::lround(px.y / s))};
}
// The objects the look reads, found once: a search of the scene walks every object, and the
// big board has thousands.
struct Finds {
  fc::ObjectRef player, endTurn, menu, yes, newGame, noTutorial;
  int64_t loads = -1;
  int enemies = 0;
  void Refresh(fc::Engine& e) {
    if (loads == static_cast<int64_t>(e.scenes.loadCount())) return;
    loads = static_cast<int64_t>(e.scenes.loadCount());
    enemies = fc::bench::Enemies();
    const std::pair<fc::ObjectRef*, const char*> wanted[] = {
        {&player, "Player"},   {&endTurn, "EndTurnButton"}, {&menu, "MenuButton"},
        {&yes, "EndTurnYesButton"}, {&newGame, "NewGameButton"}, {&noTutorial, "TutorialCancelButton"}};
    for (auto [ref, name] : wanted) *ref = {};
    // Shown or not: a question's buttons are hidden until it is asked.
    e.scenes.ForEachObject([&](fc::GameObject& o) {
      for (auto [ref, name] : wanted)
        if (!ref->Get() && !o.destroyPending() && o.name == name) *ref = fc::ObjectRef(&o);
    });
  }
};

Point WidgetPoint(fc::Engine& e, const fc::ObjectRef& ref) {
  fc::GameObject* o = ref.Get();
  if (!o || !o->activeInHierarchy() || !fc::ui::IsUiObject(*o)) return {};
  return ToPoint(e, e.input.layout.CanvasToScreen(fc::ui::RectOf(*o).centre));
}

void Look(fc::Engine& e, Watch& w, Finds& finds, int64_t& releases) {
  if (e.input.frame.up) ++releases;
  finds.Refresh(e);
  Seen s;
  s.releases = releases;
  s.enemies = finds.enemies;
  s.frame = e.time.frameCount;
  s.presentsBefore = g_presents.count.load();
  s.newGame = WidgetPoint(e, finds.newGame);
  s.noTutorial = WidgetPoint(e, finds.noTutorial);
  fc::GameObject* p = finds.player.Get();
  fc::GameManager* gm = p ? fc::GameManager::Instance() : nullptr;
  auto* pl = p ? p->GetComponent<fc::Player>() : nullptr;
  if (gm && pl) {
    s.idle = fc::GameManager::inputValidity && gm->MyTurn() && pl->RunningTaskCount() == 0;
    s.enemyTurn = gm->EnemyTurn();
    s.hurried = gm->Hurried();
    s.menuShown = gm->FloatingMenuPanel && gm->FloatingMenuPanel->activeInHierarchy();
    s.questionShown = gm->EndTurnQuestionPanel && gm->EndTurnQuestionPanel->activeInHierarchy();
    s.player = fc::MyUtil::GetIntPosition(p->transform.position()).xy();
    s.preview = pl->PreviewCell();
    s.playerAt = ToPoint(e, fc::Camera::WorldToScreenPoint(fc::Vec3(s.player)));
    s.endTurn = WidgetPoint(e, finds.endTurn);
    s.menu = WidgetPoint(e, finds.menu);
    s.yes = WidgetPoint(e, finds.yes);
    // The first neighbour a step may enter.
    auto* own = p->GetComponent<fc::BoxCollider2D>();
    for (fc::Vec2 d : {fc::Vec2{1, 0}, fc::Vec2{-1, 0}, fc::Vec2{0, 1}, fc::Vec2{0, -1}}) {
      const fc::Vec2 c = s.player + d;
      if (s.idle && fc::MyUtil::CheckCanMove(own, fc::Vec3(s.player), fc::Vec3(c))) {
        s.walkCell = c;
        s.walkTo = ToPoint(e, fc::Camera::WorldToScreenPoint(fc::Vec3(c)));
        break;
      }
    }
  }
  w.Set(s);
}

void Push(Uint32 type, Point p) {
  SDL_Event ev{};
  ev.type = type;
  ev.button.timestamp = SDL_GetTicks();
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  ev.button.clicks = 1;
  ev.button.x = p.x;
  ev.button.y = p.y;
  SDL_PushEvent(&ev);
}
// A finger's tap: down, and up a moment later.
void Tap(Point p) {
  Push(SDL_MOUSEBUTTONDOWN, p);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  Push(SDL_MOUSEBUTTONUP, p);
}
void Quit() {
  SDL_Event ev{};
  ev.type = SDL_QUIT;
  SDL_PushEvent(&ev);
}

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Waits until `done` holds and no frame was presented for `quiet` seconds; false on time-out.
bool WaitStill(Watch& w, const std::function<bool(const Seen&)>& done, double quiet, double timeout) {
  const auto t0 = Clock::now();
  while (Since(t0) < timeout) {
    const double sinceLast = (NowNs() - g_presents.lastEndNs.load()) / 1e9;
    if (done(w.Get()) && g_presents.count.load() > 0 && sinceLast >= quiet) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// CPU, presents and time from Begin to End (the last present before End).
struct Span {
  double cpu0 = 0;
  int64_t presents0 = 0, wall0 = 0, cpuIn0 = 0, t0 = 0, opens0 = 0, closes0 = 0, steps0 = 0;
  const fc::WindowStats* stats = nullptr;
  int64_t parts0[5] = {};
  static constexpr const char* kParts[5] = {"game", "draw list", "SDL's blits", "hand-over", "event pump"};
  void Parts(int64_t out[5]) const {
    const std::atomic<int64_t>* in[5] = {&stats->gameCpuNanos, &stats->drawCpuNanos, &stats->blitCpuNanos,
                                         &stats->handOverCpuNanos, &stats->pumpCpuNanos};
    for (int i = 0; i < 5; ++i) out[i] = in[i]->load();
  }
  void Begin(const fc::WindowStats* s = nullptr) {
    stats = s;
    if (stats) {
      Parts(parts0);
      steps0 = stats->steps;
    }
    opens0 = g_audio.opens;
    closes0 = g_audio.closes;
    g_audio.longestOpenNs = 0;
    g_audio.longestCloseNs = 0;
    cpu0 = ProcessCpu();
    presents0 = g_presents.count;
    wall0 = g_presents.wallNs;
    cpuIn0 = g_presents.cpuNs;
    t0 = NowNs();
    g_presents.TakeLongest();
  }
  void Report(const char* what) const {
    const double longest = g_presents.TakeLongest() / 1e6;
    const double cpu = ProcessCpu() - cpu0;
    const int64_t n = g_presents.count - presents0;
    const double inWall = (g_presents.wallNs - wall0) / 1e6, inCpu = (g_presents.cpuNs - cpuIn0) / 1e6;
    const double wall = std::max<int64_t>(0, g_presents.lastEndNs - t0) / 1e9;
    std::printf("  %-22s CPU %7.1f ms  presents %4lld  %.2f ms a present (CPU %.2f)  wall %.2f s  longest frame %.1f ms\n",
                what, cpu * 1000, static_cast<long long>(n), n ? inWall / n : 0.0, n ? inCpu / n : 0.0, wall, longest);
    // The window thread's CPU by part, a frame on average (the driver's timers, besides the
    // process's figure above).
    if (const int64_t steps = stats && stats->timeParts ? stats->steps - steps0 : 0; steps > 0) {
      int64_t parts[5];
      Parts(parts);
      std::printf("  %-22s a frame (%lld):", "", static_cast<long long>(steps));
      for (int i = 0; i < 5; ++i) std::printf(" %s %.3f ms%s", kParts[i], (parts[i] - parts0[i]) / 1e6 / steps, i < 4 ? "," : "\n");
    }
    if (const int64_t opens = g_audio.opens - opens0, closes = g_audio.closes - closes0; opens || closes)
      std::printf("  %-22s sound output opened %lld times (longest %.1f ms) and shut %lld (longest %.1f ms)\n", "",
                  static_cast<long long>(opens), g_audio.longestOpenNs / 1e6, static_cast<long long>(closes),
                  g_audio.longestCloseNs / 1e6);
  }
};

const auto kIdle = [](const Seen& s) { return s.idle; };

// Taps 回合结束 and, when the game asks first, 是.
bool EndTurn(Watch& w) {
  const Seen s = w.Get();
  if (!s.endTurn.ok()) return false;
  Tap(s.endTurn);
  const auto t0 = Clock::now();
  while (Since(t0) < 5) {
    const Seen now = w.Get();
    if (now.enemyTurn) return true;
    if (now.questionShown && now.yes.ok()) {
      Tap(now.yes);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

fc::WindowOptions Options(fc::WindowOptions::Renderer renderer, fc::WindowStats* stats) {
  fc::WindowOptions opt;
  opt.width = kWindowWidth;
  opt.height = kWindowHeight;
  opt.renderer = renderer;
  opt.stats = stats;
  opt.maxSeconds = 600;
  opt.onFirstFrame = [](double) {
    if (fc::AudioManager* a = fc::AudioManager::Alive()) a->ToggleMusic();
  };
  return opt;
}

void WalkAndTurn(fc::WindowOptions::Renderer renderer) {
  fc::bench::GameEngine game(1, kWindowWidth, kWindowHeight);
  if (!fc::bench::LoadMapWithEnemies(game, 4)) {
    std::fprintf(stderr, "farcorner_window_play: no map with four enemies\n");
    return;
  }
  Watch watch;
  game.engine().AddAfterTasksHook(
      [&watch, finds = Finds{}, releases = int64_t{0}](fc::Engine& e) mutable { Look(e, watch, finds, releases); });
  fc::WindowStats stats;
  stats.timeParts = g_timeParts;
  std::thread driver([&] {
    if (!WaitStill(watch, kIdle, 0.5, 20)) {
      std::printf("  the board never stood still\n");
      return Quit();
    }
    std::printf("  renderer %s%s\n", stats.renderer.c_str(), stats.paced.load() ? " (paced)" : "");
    const Seen s = watch.Get();
    Span walk;
    walk.Begin(&stats);
    Tap(s.walkTo);
    bool again = false;
    const bool walked = WaitStill(
        watch,
        [&](const Seen& now) {
          // A walk shown before it is made: the player taps the same cell again.
          if (!again && now.preview && *now.preview == s.walkCell) {
            again = true;
            std::thread([p = s.walkTo] { Tap(p); }).detach();
          }
          return now.idle && now.player == s.walkCell;
        },
        0.3, 20);
    if (!walked) std::printf("  the walk did not end on its cell\n");
    walk.Report("one-cell walk");
    Span turn;
    turn.Begin(&stats);
    if (!EndTurn(watch)) {
      std::printf("  回合结束 did not start the enemies' turn\n");
      return Quit();
    }
    if (!WaitStill(watch, kIdle, 0.3, 60)) std::printf("  the enemies' turn did not end in 60 s\n");
    turn.Report("enemies' turn (4)");
    Quit();
  });
  if (fc::RunWindowed(game.engine(), Options(renderer, &stats)) != 0)
    std::fprintf(stderr, "farcorner_window_play: no window on this display\n");
  Quit();
  driver.join();
}

void BigBoard(fc::WindowOptions::Renderer renderer, int enemies, double idleSeconds, double menuAfter) {
  fc::bench::GameEngine game(1, kWindowWidth, kWindowHeight);
  // The settings' largest board; the game is started as a player starts one, from the menu.
  auto big = std::make_shared<fc::MyData>(fc::MyData::Instance());
  big->mainMapCols = 63;
  big->mainMapRows = 64;
  fc::MyData::SetInstance(big);
  game.engine().scenes.LoadNow("MainMenu");
  Watch watch;
  game.engine().AddAfterTasksHook([&watch, finds = Finds{}, releases = int64_t{0}, enemies](fc::Engine& e) mutable {
    // The game the menu starts is at a difficulty that fills the board: as a player's far into
    // a world (a new map gets difficulty / 4 enemies).
    if (e.scenes.HasPendingLoad() && !finds.player.Get()) fc::SaveData::Instance().nowLevelDifficulty = 4 * enemies;
    Look(e, watch, finds, releases);
  });
  fc::WindowStats stats;
  stats.timeParts = g_timeParts;
  std::thread driver([&] {
    const auto tapWhenShown = [&](Point Seen::*at, const char* what) {
      const auto t0 = Clock::now();
      while (Since(t0) < 30) {
        if (const Point p = watch.Get().*at; p.ok()) {
          // As a player reads the question: a second tap at once would count as the same intent.
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
          return Tap(p), true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      std::printf("  no %s to tap\n", what);
      return false;
    };
    if (!tapWhenShown(&Seen::newGame, "新游戏") || !tapWhenShown(&Seen::noTutorial, "tutorial question")) return Quit();
    const auto load = Clock::now();
    while (!watch.Get().idle && Since(load) < 60) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::printf("  the game screen took its first turn %.2f s after the tap; enemies on the map: %d\n", Since(load),
                watch.Get().enemies);
    // Still right after loading: one second for the first frames, then the measure.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Span still;
    still.Begin();
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    const double cpu = std::max(0.0, ProcessCpu() - still.cpu0);
    std::printf("  renderer %s: still after loading, %.0f s: CPU %.1f ms/s, %.1f presents/s\n", stats.renderer.c_str(),
                idleSeconds, 1000 * cpu / idleSeconds, (g_presents.count - still.presents0) / idleSeconds);
    if (!WaitStill(watch, kIdle, 0.3, 30)) {
      std::printf("  the board never stood still\n");
      return Quit();
    }
    Span turn;
    turn.Begin(&stats);
    if (!EndTurn(watch)) {
      std::printf("  回合结束 did not start the enemies' turn\n");
      return Quit();
    }
    // The longest gap between presents while the turn runs up to the tap.
    const auto turnStart = Clock::now();
    int64_t longest = 0, last = NowNs(), seenPresents = g_presents.count;
    bool ended = false;
    while (Since(turnStart) < menuAfter) {
      const int64_t n = g_presents.count;
      const int64_t now = NowNs();
      if (n != seenPresents) {
        longest = std::max(longest, g_presents.lastEndNs.load() - last);
        last = g_presents.lastEndNs;
        seenPresents = n;
      } else {
        longest = std::max(longest, now - last);
      }
      if (watch.Get().idle) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (ended) std::printf("  the enemies' turn ended after %.1f s, before the tap\n", Since(turnStart));
    std::printf("  longest gap between presents in the turn so far: %.1f ms; longest frame %.1f ms\n", longest / 1e6,
                g_presents.TakeLongest() / 1e6);
    // 菜单 is off while the enemies act: its answer is the frame that read the tap. A tap on
    // the board hurries them: its answer is the first frame at the quicker pace.
    const auto answer = [&](Point at, const char* what, const std::function<bool(const Seen&, const Seen&)>& shown) {
      const Seen before = watch.Get();
      const int64_t tapNs = NowNs();
      Push(SDL_MOUSEBUTTONDOWN, at);
      Push(SDL_MOUSEBUTTONUP, at);
      while ((NowNs() - tapNs) / 1e9 < 60) {
        const Seen s = watch.Get();
        if (shown(before, s) && g_presents.count.load() > s.presentsBefore) {
          std::printf("  %s %.0f s into the enemies' turn: answered on screen after %.1f ms%s\n", what, Since(turnStart),
                      (g_presents.lastEndNs.load() - tapNs) / 1e6, s.menuShown ? " (the menu open)" : "");
          return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      std::printf("  %s: no answer within 60 s\n", what);
    };
    answer(watch.Get().menu, "a tap on 菜单", [](const Seen& b, const Seen& s) { return s.releases > b.releases; });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    answer(watch.Get().playerAt, "a tap on the board", [](const Seen&, const Seen& s) { return s.hurried || s.idle; });
    turn.Report("turn to the taps");
    Quit();
  });
  if (fc::RunWindowed(game.engine(), Options(renderer, &stats)) != 0)
    std::fprintf(stderr, "farcorner_window_play: no window on this display\n");
  Quit();
  driver.join();
}

}  // namespace

int main(int argc, char** argv) {
  auto renderer = fc::WindowOptions::Renderer::Software;
  std::string part = "all";
  int bigEnemies = 511;
  double menuAfter = 20, bigIdle = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--renderer"))
      renderer = !std::strcmp(argv[i + 1], "accelerated") ? fc::WindowOptions::Renderer::Accelerated
                                                          : fc::WindowOptions::Renderer::Software;
    else if (!std::strcmp(argv[i], "--part")) part = argv[i + 1];
    else if (!std::strcmp(argv[i], "--big-enemies")) bigEnemies = std::stoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--menu-after")) menuAfter = std::stod(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--big-idle")) bigIdle = std::stod(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--parts")) g_timeParts = std::strcmp(argv[i + 1], "0") != 0;
  }
  const char* name = renderer == fc::WindowOptions::Renderer::Software ? "software" : "accelerated";
  if (part == "all" || part == "walk") {
    std::printf("== %s: a one-cell walk, then an enemies' turn with four enemies (seed 1)\n", name);
    WalkAndTurn(renderer);
  }
  if (part == "all" || part == "big") {
    std::printf("== %s: 63 x 64 with %d enemies\n", name, bigEnemies);
    BigBoard(renderer, bigEnemies, bigIdle, menuAfter);
  }
  return 0;
}
