// Start-up to the first frame, as the app starts: the engine on the shipped assets, the game
// registered, the audio manager, the first scene ("MainMenu") loaded and stepped once, a
// software renderer made and the first frame drawn at 540 x 1080 (textures and texts loaded
// on the way). Each iteration starts from nothing but the operating system's file cache.
// Goal: 300 ms or less.
#include <benchmark/benchmark.h>

#include <memory>

#include "game_bench_support.h"
#include "platform/backend/sdl/sdl_backend.h"

namespace fc {
namespace {

void BM_StartUpToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto game = std::make_unique<bench::GameEngine>(1, 540, 1080);
    game->engine().scenes.LoadNow("MainMenu");
    game->Step();
    auto r = std::make_unique<OffscreenRenderer>(540, 1080);
    if (!r->ok() || !r->Draw(game->engine())) {
      state.SkipWithError(r->error().c_str());
      break;
    }
    state.PauseTiming();  // tearing down is not start-up
    r.reset();
    game.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fc
