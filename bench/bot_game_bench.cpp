// A whole game played headless by the bot, from the main menu to its end (won, dead or 150
// turns), at the fixed 1/60 s step: the CPU time of one game. Goal: 3 s or less.
// The counter peak_rss_MB is the process's peak resident memory (getrusage ru_maxrss) after
// the games; this benchmark runs first in the binary, so it is the memory of playing.
// Goal: 80 MB or less.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "app/bot.h"
#include "game_bench_support.h"

namespace fc {
namespace {

constexpr int kMaxTurns = 150;

void BM_BotGame(benchmark::State& state) {
  const uint64_t seed = static_cast<uint64_t>(state.range(0));
  int64_t frames = 0, turns = 0, maps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<bench::GameEngine>(seed);
    state.ResumeTiming();
    app::BotResult r = app::PlayGame(game->engine(), seed, false, kMaxTurns);
    state.PauseTiming();
    frames = r.frames;
    turns = r.turns;
    maps = r.mapsVisited;
    game.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["turns"] = static_cast<double>(turns);
  state.counters["maps"] = static_cast<double>(maps);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_BotGame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);

}  // namespace
}  // namespace fc
