// Opens the real game window on the game screen, walks the player one cell with a tap and
// reports what that cost: CPU of the main thread and of all threads from the tap until 1.5 s
// later (the walk, then a still screen), the presents in between and the mean time of one
// present (drawing and handing the frame to the screen). Needs a display (Xvfb will do, see
// measure_walk.sh beside this file). The music is switched off so it is not counted.
//   farcorner_walk [--rounds N] [--renderer software|accelerated]
#include <SDL.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "../game_bench_support.h"
#include "frontend/audio_manager.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/tilemap/tilemap.h"

namespace {

double ProcessCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ThreadCpu(long tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

struct Walk {
  double mainMs = 0, allMs = 0, msPerPresent = 0;
  int64_t presents = 0, partial = 0;
  bool moved = false;
  std::string renderer;
};

Walk WalkOnce(fc::WindowOptions::Renderer renderer) {
  fc::bench::GameEngine game(1, 540, 1080);
  fc::Engine& engine = game.engine();
  engine.scenes.LoadNow("Main");
  fc::WindowStats stats;
  fc::WindowOptions opt;
  opt.renderer = renderer;
  opt.stats = &stats;
  opt.maxSeconds = 5;
  std::atomic<long> mainTid{0};
  std::atomic<bool> ready{false};
  fc::Vec3 start;
  SDL_Point at{};
  // The board as it stands once the map is laid out: a free cell beside the player.
  game.Step(120);
  fc::GameObject* p = engine.scenes.Find("Player");
  fc::GameObject* wallsObj = engine.scenes.Find("MainMapWall");
  fc::Tilemap* walls = wallsObj ? wallsObj->GetComponent<fc::Tilemap>() : nullptr;
  if (p) start = p->transform.position();
  fc::Vec3 target = start;
  for (fc::Vec2 d : {fc::Vec2{0, 1}, fc::Vec2{1, 0}, fc::Vec2{0, -1}, fc::Vec2{-1, 0}}) {
    const fc::Vec3 c{start.x + d.x, start.y + d.y, 0};
    if (walls && walls->HasTile({static_cast<int>(c.x), static_cast<int>(c.y), 0})) continue;
    target = c;
    break;
  }
  opt.onFirstFrame = [&](double) {
    if (fc::AudioManager* a = fc::AudioManager::Alive()) a->ToggleMusic();
    mainTid = static_cast<long>(syscall(SYS_gettid));
    const fc::Vec2 px = fc::Camera::WorldToScreenPoint(target);  // window pixels, now the window's layout is set
    const float s = engine.input.layout.pointScale > 0 ? engine.input.layout.pointScale : 1;
    at = {static_cast<int>(px.x / s), static_cast<int>(px.y / s)};
    ready = true;
  };
  Walk w;
  std::thread sampler([&] {
    while (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the board settles
    const double m0 = ThreadCpu(mainTid), a0 = ProcessCpu();
    const int64_t p0 = stats.presents.load(), n0 = stats.presentNanos.load();
    const int64_t q0 = stats.partialPresents.load();
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event ev{};
      ev.type = type;
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      ev.button.x = at.x;
      ev.button.y = at.y;
      SDL_PushEvent(&ev);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1470));
    w.mainMs = 1000 * (ThreadCpu(mainTid) - m0);
    w.allMs = 1000 * (ProcessCpu() - a0);
    w.presents = stats.presents.load() - p0;
    w.partial = stats.partialPresents.load() - q0;
    w.msPerPresent = w.presents ? (stats.presentNanos.load() - n0) / 1e6 / w.presents : 0;
  });
  fc::RunWindowed(engine, opt);
  sampler.join();
  if (fc::GameObject* pl = engine.scenes.Find("Player")) w.moved = pl->transform.position() == target;
  w.renderer = stats.renderer;
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  auto renderer = fc::WindowOptions::Renderer::Software;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::stoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--renderer"))
      renderer = !std::strcmp(argv[i + 1], "software") ? fc::WindowOptions::Renderer::Software
                                                       : fc::WindowOptions::Renderer::Accelerated;
  }
  for (int r = 0; r < rounds; ++r) {
    const Walk w = WalkOnce(renderer);
    std::printf("walk %d  renderer %-9s CPU main %6.1f ms  all %6.1f ms  %3lld presents (%lld partial)  %.3f ms a present%s\n",
                r + 1, w.renderer.c_str(), w.mainMs, w.allMs, static_cast<long long>(w.presents),
                static_cast<long long>(w.partial), w.msPerPresent, w.moved ? "" : "  (the player did not move)");
  }
  return 0;
}
