#!/usr/bin/env bash
# What a still window costs, under Xvfb:
#  1. farcorner_idle: presents per second, CPU (ms a second) and wakeups a second summed over
#     all threads, idle on the main menu and on the game screen with the music on and muted
#     (5 s each after 1 s to settle), with the renderer the machine gets, then forced GPU.
#  2. the app itself on its main menu, 5 s shown and then 5 s hidden (unmapped with xdotool,
#     when it is installed): CPU time and context switches (the wakeups) of all its threads from
#     /proc/PID/task/*/schedstat and status, and its peak resident memory from /usr/bin/time -v.
# Without a sound card SDL's dummy audio driver stands in: it wakes once a buffer as a real
# one does. Set SDL_AUDIODRIVER to measure another.
# usage: bench/idle/measure_idle.sh [BUILD_DIR] [FARCORNER_BINARY ...]
set -euo pipefail
build=${1:-build/release}
shift || true
bins=("$@")
[ ${#bins[@]} -eq 0 ] && bins=("$build/farcorner")
num=${FC_IDLE_DISPLAY:-99}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# Only X: without a display SDL would pick another video driver and measure that.
export SDL_VIDEODRIVER=x11

. "$(dirname "${BASH_SOURCE[0]}")/../xvfb.sh"
start_xvfb "$num" FC_IDLE_DISPLAY

echo "== farcorner_idle (renderer chosen by the machine)"
"$build/farcorner_idle" 2>/dev/null
echo "== farcorner_idle --renderer accelerated"
"$build/farcorner_idle" --renderer accelerated 2>/dev/null

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%.0f", n}'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n + 0}'; }
# CPU ms a second and wakeups a second of process $1 over $2 seconds.
sample() {
  local t0 s0 t1 s1
  t0=$(cpu_ns "$1"); s0=$(switches "$1")
  sleep "$2"
  t1=$(cpu_ns "$1"); s1=$(switches "$1")
  awk -v a="$t0" -v b="$t1" -v c="$s0" -v d="$s1" -v s="$2" \
    'BEGIN {printf "CPU %.2f ms/s, %.1f wakeups/s", (b - a) / 1e6 / s, (d - c) / s}'
}
for bin in "${bins[@]}"; do
  data=$(mktemp -d)
  /usr/bin/time -v -o "$data/time.txt" "$bin" --data-dir "$data" >/dev/null 2>&1 &
  timer=$!
  sleep 0.5
  pid=$(pgrep -P $timer | head -n 1)
  sleep 1.5
  shown=$(sample "$pid" 5)
  hidden="not measured (no xdotool)"
  if command -v xdotool >/dev/null; then
    xdotool search --sync --pid "$pid" --onlyvisible 2>/dev/null | head -n 1 | xargs -r xdotool windowunmap
    sleep 1
    hidden=$(sample "$pid" 5)
  fi
  kill -TERM "$pid"
  wait $timer || true
  rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$data/time.txt")
  echo "== $bin: main menu with music, shown 5 s: $shown; hidden 5 s: $hidden; peak RSS $rss MiB"
  rm -rf "$data"
done
