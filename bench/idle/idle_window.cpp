// Opens the real game window, leaves it alone and reports what a still screen costs: the
// presents per second and the CPU share of a core, on the main menu and on the game screen.
// Needs a display (Xvfb will do, see measure_idle.sh beside this file).
//   farcorner_idle [--seconds S] [--settle S] [--renderer software|accelerated]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "../game_bench_support.h"
#include "platform/backend/sdl/sdl_backend.h"

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Figures {
  double presentsPerSecond = 0, cpuPercent = 0;
  std::string renderer;
  bool paced = false;
};

// The window runs for settle + seconds; the figures cover the last `seconds` only, so the
// start-up and the first frames are not counted as idle.
Figures Idle(const char* scene, double settle, double seconds, fc::WindowOptions::Renderer renderer) {
  fc::bench::GameEngine game(1, 540, 1080);
  game.engine().scenes.LoadNow(scene);
  fc::WindowStats stats;
  fc::WindowOptions opt;
  opt.maxSeconds = settle + seconds;
  opt.renderer = renderer;
  opt.stats = &stats;
  Figures f;
  std::thread sampler([&] {
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    const int64_t p0 = stats.presents.load();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f.presentsPerSecond = (stats.presents.load() - p0) / wall;
    f.cpuPercent = 100 * (CpuSeconds() - cpu0) / wall;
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
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::stod(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--settle")) settle = std::stod(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--renderer"))
      renderer = !std::strcmp(argv[i + 1], "software") ? fc::WindowOptions::Renderer::Software
                                                       : fc::WindowOptions::Renderer::Accelerated;
  }
  for (const char* scene : {"MainMenu", "Main"}) {
    Figures f = Idle(scene, settle, seconds, renderer);
    std::printf("%-8s  renderer %-9s  idle %.0f s: %5.1f presents/s  %5.2f %% of a core%s\n", scene,
                f.renderer.c_str(), seconds, f.presentsPerSecond, f.cpuPercent, f.paced ? "  (paced)" : "");
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("peak RSS %.1f MiB\n", u.ru_maxrss / 1024.0);
  return 0;
}
