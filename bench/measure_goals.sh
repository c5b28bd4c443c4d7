#!/usr/bin/env bash
# The frame-cost goals, every figure in one run on this machine, for bench/README.md ("One run,
# every goal"):
#  1. a still window: the main menu with music, muted and hidden (bench/idle/measure_idle.sh);
#  2. the window played: a one-cell walk, an enemies' turn with four enemies, a tap on 菜单 on
#     the largest board full of enemies (bench/window/measure_window.sh);
#  3. benchmarks on one core, this build and an older one interleaved twice: the big board with
#     256 and 511 enemies, the real game screen's render, a new map, a restore, the corridor path;
#  4. the page: sizes (farcorner.wasm gzip -9) and a walk frame at 1x and 4x CPU throttling
#     (bench/web/measure.mjs; needs the staged page and tests/web's node_modules).
# usage: bench/measure_goals.sh BUILD_DIR OLD_FARCORNER_BENCH [CPU]
set -euo pipefail
build=${1:-build/release}
old=${2:?an older farcorner_bench to compare with}
cpu=${3:-0}
here=$(cd "$(dirname "$0")" && pwd)
filter='BigBoard|BM_RenderRealGameScreen|BM_GenerateNewMap|BM_RestoreMap|Corridor21'

date -u
echo "== still window"
taskset -c "$cpu" "$here/idle/measure_idle.sh" "$build"
echo "== window played"
taskset -c "$cpu" "$here/window/measure_window.sh" "$build"
for round in 1 2 3; do
  for bench in "$build/farcorner_bench" "$old"; do
    echo "== benchmarks, round $round: $bench"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy taskset -c "$cpu" "$bench" --benchmark_filter="$filter" \
      --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '_median|^BM_' | grep -v '_mean\|_stddev\|_cv'
  done
done
echo "== page"
node "$here/web/measure.mjs" "$build/farcorner"
