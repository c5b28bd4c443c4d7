// One software-rendered frame of the real game screen at phone size (540 x 1080): the "Main"
// scene as the game builds it, a generated map with its walls, items, enemies, the weather
// row, the stat bar and the buttons, drawn by the window's drawing code into memory.
// Goal: a median of 4 ms or less. (render_bench.cpp draws a hand-made screen of the same kind.)
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game_bench_support.h"
#include "platform/backend/sdl/sdl_backend.h"

namespace fc {
namespace {

void BM_RenderRealGameScreen(benchmark::State& state) {
  bench::GameEngine g(1, 540, 1080);
  SaveData& s = SaveData::Instance();
  s.nowPositionInMapIntX = 3;  // a map in the middle of the world: a few enemies and items
  s.nowPositionInMapIntY = 4;
  s.nowLevelDifficulty = 8;
  g.engine().scenes.LoadNow("Main");
  g.Step(2);
  OffscreenRenderer r(540, 1080);
  if (!r.ok()) {
    state.SkipWithError(r.error().c_str());
    return;
  }
  r.Draw(g.engine());  // loads the textures and renders the texts once
  if (const char* shot = std::getenv("FC_BENCH_SHOT")) r.SavePng(shot);
  for (auto _ : state) {
    bool ok = r.Draw(g.engine());
    benchmark::DoNotOptimize(ok);
  }
  state.counters["text"] = r.textAvailable() ? 1 : 0;
}
BENCHMARK(BM_RenderRealGameScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fc
