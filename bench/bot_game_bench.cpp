// A whole game played headless by the bot, from the main menu to its end (won, dead or 150
// turns), at the fixed 1/60 s step: the CPU time of one game. Goal: 3 s or less.
// The counter peak_rss_MB is the process's peak resident memory (getrusage ru_maxrss) after
// the games; this benchmark runs first in the binary, so it is the memory of playing.
// Goal: 80 MB or less.
// BM_BotGameRecorded is the same game with the replay recorder listening and writing its file,
// as every game is played: the difference is what recording costs. Goal: 1 % of the game.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "app/bot.h"
#include "game/replay_recorder.h"
#include "game_bench_support.h"

namespace fc {
namespace {

constexpr int kMaxTurns = 150;

void PlayBotGames(benchmark::State& state, bool recorded) {
  const uint64_t seed = static_cast<uint64_t>(state.range(0));
  int64_t frames = 0, turns = 0, maps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<bench::GameEngine>(seed);
    // Made once a process in the app (it hashes the definitions): not the game's cost.
    std::shared_ptr<ReplayRecorder> recorder;
    if (recorded) recorder = ReplayRecorder::Install(game->engine(), "bench");
    state.ResumeTiming();
    app::BotResult r = app::PlayGame(game->engine(), seed, false, kMaxTurns);
    state.PauseTiming();
    frames = r.frames;
    turns = r.turns;
    maps = r.mapsVisited;
    recorder.reset();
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

void BM_BotGame(benchmark::State& state) { PlayBotGames(state, false); }
void BM_BotGameRecorded(benchmark::State& state) { PlayBotGames(state, true); }

BENCHMARK(BM_BotGame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_BotGameRecorded)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);

}  // namespace
}  // namespace fc
