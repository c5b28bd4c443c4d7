// Opens the real game window, leaves it alone and reports what a still screen costs: the
// presents per second, the CPU share of a core and the wakeups a second of all threads, on the
// main menu and on the game screen, with the music on and muted. Needs a display (Xvfb will
// do, see measure_idle.sh beside this file); without a sound device SDL's dummy driver
// (SDL_AUDIODRIVER=dummy) wakes once a buffer as a real one does.
//   farcorner_idle [--seconds S] [--settle S] [--renderer software|accelerated] [--scenes menu|all]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "../game_bench_support.h"
#include "frontend/audio_manager.h"
#include "platform/backend/sdl/sdl_backend.h"

namespace {

double Seconds(const rusage& u) {
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU and context switches of the whole process (threads that ended too) less the
// measuring thread's own.
struct Usage {
  double cpu = 0;
  long switches = 0;
  static Usage Now() {
    rusage all{}, self{};
    getrusage(RUSAGE_SELF, &all);
    getrusage(RUSAGE_THREAD, &self);
    return {Seconds(all) - Seconds(self), all.ru_nvcsw + all.ru_nivcsw - self.ru_nvcsw - self.ru_nivcsw};
  }
};

struct Figures {
  double presentsPerSecond = 0, cpuMsPerSecond = 0, wakeupsPerSecond = 0;
  std::string renderer;
  bool paced = false;
};

// The window runs for settle + seconds; the figures cover the last `seconds` only, so the
// start-up and the first frames are not counted as idle.
Figures Idle(const char* scene, bool muted, double settle, double seconds, fc::WindowOptions::Renderer renderer) {
  fc::bench::GameEngine game(1, 540, 1080);
  game.engine().scenes.LoadNow(scene);
  fc::WindowStats stats;
  fc::WindowOptions opt;
  opt.maxSeconds = settle + seconds;
  opt.renderer = renderer;
  opt.stats = &stats;
  // The player's music switch, once the menu has started the music on the window's mixer.
  if (muted)
    opt.onFirstFrame = [](double) {
      if (fc::AudioManager* a = fc::AudioManager::Alive()) a->ToggleMusic();
    };
  Figures f;
  std::thread sampler([&] {
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const auto t0 = std::chrono::steady_clock::now();
    const Usage u0 = Usage::Now();
    const int64_t p0 = stats.presents.load();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const Usage u1 = Usage::Now();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f.presentsPerSecond = (stats.presents.load() - p0) / wall;
    f.cpuMsPerSecond = std::max(0.0, 1000 * (u1.cpu - u0.cpu) / wall);
    f.wakeupsPerSecond = (u1.switches - u0.switches) / wall;
  });
  const int rc = fc::RunWindowed(game.engine(), opt);
  sampler.join();
  if (rc != 0) std::fprintf(stderr, "farcorner_idle: no window on this display\n");
  f.renderer = stats.renderer;
  f.paced = stats.paced.load();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 5, settle = 1;
  auto renderer = fc::WindowOptions::Renderer::Automatic;
  bool allScenes = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--scenes")) allScenes = std::strcmp(argv[i + 1], "menu") != 0;
    else if (!std::strcmp(argv[i], "--seconds")) seconds = std::stod(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--settle")) settle = std::stod(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--renderer"))
      renderer = !std::strcmp(argv[i + 1], "software") ? fc::WindowOptions::Renderer::Software
                                                       : fc::WindowOptions::Renderer::Accelerated;
  }
  struct Row {
    const char* scene;
    bool muted;
  };
  const Row rows[] = {{"MainMenu", false}, {"MainMenu", true}, {"Main", false}, {"Main", true}};
  for (const Row& r : rows) {
    if (!allScenes && std::strcmp(r.scene, "MainMenu")) continue;
    Figures f = Idle(r.scene, r.muted, settle, seconds, renderer);
    std::printf("%-8s %-8s  renderer %-9s idle %.0f s: %5.1f presents/s  CPU %6.2f ms/s  %6.1f wakeups/s%s\n",
                r.scene, r.muted ? "muted" : "sound on", f.renderer.c_str(), seconds, f.presentsPerSecond,
                f.cpuMsPerSecond, f.wakeupsPerSecond, f.paced ? "  (paced)" : "");
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("peak RSS %.1f MiB\n", u.ru_maxrss / 1024.0);
  return 0;
}
