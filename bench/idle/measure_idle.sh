#!/usr/bin/env bash
# What a still window costs, under Xvfb:
#  1. farcorner_idle: presents per second and CPU share, idle on the main menu and on the game
#     screen (5 s each after 1 s to settle), with the renderer the machine gets, then forced GPU.
#  2. the app itself, idle on its main menu for 5 s: CPU share from /proc/PID/stat ticks, and
#     its peak resident memory from /usr/bin/time -v.
# usage: bench/idle/measure_idle.sh [BUILD_DIR] [FARCORNER_BINARY ...]
set -euo pipefail
build=${1:-build/release}
shift || true
bins=("$@")
[ ${#bins[@]} -eq 0 ] && bins=("$build/farcorner")
display=:${FC_IDLE_DISPLAY:-99}

Xvfb "$display" -screen 0 1080x1920x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display

echo "== farcorner_idle (renderer chosen by the machine)"
"$build/farcorner_idle" 2>/dev/null
echo "== farcorner_idle --renderer accelerated"
"$build/farcorner_idle" --renderer accelerated 2>/dev/null

hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
for bin in "${bins[@]}"; do
  data=$(mktemp -d)
  /usr/bin/time -v -o "$data/time.txt" "$bin" --data-dir "$data" >/dev/null 2>&1 &
  timer=$!
  sleep 0.5
  pid=$(pgrep -P $timer | head -n 1)
  sleep 1.5
  t0=$(ticks "$pid")
  sleep 5
  t1=$(ticks "$pid")
  kill -TERM "$pid"
  wait $timer || true
  rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$data/time.txt")
  cpu=$(awk -v a="$t0" -v b="$t1" -v hz="$hz" 'BEGIN {printf "%.1f", 100 * (b - a) / hz / 5}')
  echo "== $bin: main menu idle 5 s: $cpu % of a core; peak RSS $rss MiB"
  rm -rf "$data"
done
