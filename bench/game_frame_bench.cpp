// One headless frame (engine step at 1/60 s, no drawing) of the real game scene during the
// enemies' turn, on a generated map with four enemies: they plan, walk and strike one after
// another while the frames run. Goal: a median of 20 us or less.
#include <benchmark/benchmark.h>

#include <string>

#include "game/current_map.h"
#include "game/game_manager.h"
#include "game_bench_support.h"
#include "world/main_map_data.h"
#include "world/role.h"

namespace fc {
namespace {

using bench::LoadMapWithEnemies;
using bench::StartEnemiesTurn;

void BM_GameFrameEnemiesTurn(benchmark::State& state) {
  bench::GameEngine g(1);
  if (!LoadMapWithEnemies(g, 4)) {
    state.SkipWithError("no map with four enemies");
    return;
  }
  StartEnemiesTurn(g);
  int64_t turns = 1;
  for (auto _ : state) {
    g.engine().Step(1.0f / 60.0f);
    if (GameManager::inputValidity) {  // the turn came back: give the enemies the next one
      state.PauseTiming();
      StartEnemiesTurn(g);
      ++turns;
      state.ResumeTiming();
    } else if (GameManager::Instance()->HP() < 50) {  // the player must outlive the blows
      state.PauseTiming();
      GameManager::Instance()->SetHP(100);
      state.ResumeTiming();
    }
  }
  state.counters["enemy_turns"] = static_cast<double>(turns);
}
BENCHMARK(BM_GameFrameEnemiesTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fc
