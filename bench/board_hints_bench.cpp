// What the board shows before a tap, worked out again after a change: the player's reach and
// the threat of four enemies, each a breadth-first walk of line-cast step tests. Runs on the
// frames where something changed (a step taken, an enemy moved), so it must stay well inside a
// frame. Goal: a median of 200 us or less.
#include <benchmark/benchmark.h>

#include "actors/board_hints.h"
#include "game/current_map.h"
#include "game/game_manager.h"
#include "game_bench_support.h"
#include "world/main_map_data.h"
#include "world/role.h"

namespace fc {
namespace {


void BM_BoardHintsAfterAChange(benchmark::State& state) {
  bench::GameEngine g(1);
  const bool found = bench::LoadMapWithEnemies(g, 4);
  BoardHints* hints = BoardHints::Find();
  if (!found || !hints) {
    state.SkipWithError("no map with four enemies");
    return;
  }
  GameManager* gm = GameManager::Instance();
  int action = 100;
  for (auto _ : state) {
    action = action == 100 ? 90 : 100;  // a change, as a step would make
    gm->SetAction(action);
    hints->Refresh();
  }
  state.counters["reach_cells"] = static_cast<double>(hints->ReachCells().size());
}
BENCHMARK(BM_BoardHintsAfterAChange)->Unit(benchmark::kMicrosecond);

// The same map, an enemy's threat hidden and shown again by turns: the threat of all four is
// worked out again (as when one of them has moved).
void BM_BoardHintsAfterAnEnemyChange(benchmark::State& state) {
  bench::GameEngine g(1);
  const bool found = bench::LoadMapWithEnemies(g, 4);
  BoardHints* hints = BoardHints::Find();
  auto map = CurrentMapRecord();
  GameObject* enemy = nullptr;
  if (map)
    for (const auto& r : map->roles)
      if (r && r->name != "Player" && !enemy) enemy = r->go.Get();
  if (!found || !hints || !enemy) {
    state.SkipWithError("no map with four enemies");
    return;
  }
  for (auto _ : state) hints->ToggleThreat(enemy);
}
BENCHMARK(BM_BoardHintsAfterAnEnemyChange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fc
