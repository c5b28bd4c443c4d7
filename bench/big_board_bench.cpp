// A frame on the largest board the settings accept (63 x 64), with 256 and with 511 enemies.
// A frame should cost what changes in it: twice the enemies may cost at most 2.1 times the
// frame (compare the /511 row with the /256 row of each benchmark).
#include <benchmark/benchmark.h>

#include <memory>

#include "actors/board_hints.h"
#include "game/game_manager.h"
#include "game_bench_support.h"
#include "world/my_data.h"
#include "world/save_data.h"

namespace fc {
namespace {

// The player's turn with nothing happening: what every still frame costs.
void BM_BigBoardStillFrame(benchmark::State& state) {
  bench::GameEngine g(1);
  if (!bench::LoadBigBoard(g, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the board did not get its enemies");
    return;
  }
  for (auto _ : state) g.engine().Step(1.0f / 60.0f);
}
BENCHMARK(BM_BigBoardStillFrame)->Arg(256)->Arg(511)->Unit(benchmark::kMicrosecond);

// A frame in which the action changed, as on a step: the reach, the forecast and the arrows
// are worked out again.
void BM_BigBoardFrameAfterAStep(benchmark::State& state) {
  bench::GameEngine g(1);
  if (!bench::LoadBigBoard(g, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the board did not get its enemies");
    return;
  }
  GameManager* gm = GameManager::Instance();
  int action = 100;
  for (auto _ : state) {
    action = action == 100 ? 90 : 100;
    gm->SetAction(action);
    g.engine().Step(1.0f / 60.0f);
  }
}
BENCHMARK(BM_BigBoardFrameAfterAStep)->Arg(256)->Arg(511)->Unit(benchmark::kMicrosecond);

// An enemy pressed or let go, and the frame after: every enemy's threat and the forecast are
// worked out again, as after an enemy's move.
void BM_BigBoardFrameAfterAnEnemyChange(benchmark::State& state) {
  bench::GameEngine g(1);
  if (!bench::LoadBigBoard(g, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the board did not get its enemies");
    return;
  }
  BoardHints* hints = BoardHints::Find();
  GameObject* enemy = nullptr;
  g.engine().scenes.ForEachObject([&](GameObject& o) {
    if (!enemy && o.tag == "Enemy") enemy = &o;
  });
  for (auto _ : state) {
    hints->ToggleThreat(enemy);
    g.engine().Step(1.0f / 60.0f);
  }
}
BENCHMARK(BM_BigBoardFrameAfterAnEnemyChange)->Arg(256)->Arg(511)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fc
