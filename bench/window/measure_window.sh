#!/usr/bin/env bash
# A walk and a turn in the window, under Xvfb (1080x1920x24, as bench/idle/measure_idle.sh):
# farcorner_window_play with the software renderer, then with the accelerated one. Without a
# sound card SDL's dummy audio driver stands in. Extra arguments go to every run
# (e.g. --part walk, --big-enemies 256, --menu-after 20).
# usage: bench/window/measure_window.sh [BUILD_DIR] [ARGS ...]
set -euo pipefail
build=${1:-build/release}
shift || true
num=${FC_WINDOW_DISPLAY:-98}
display=:$num
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export SDL_VIDEODRIVER=x11

if [ -e "/tmp/.X$num-lock" ]; then
  echo "display $display is in use; FC_WINDOW_DISPLAY=N picks another" >&2
  exit 1
fi
Xvfb "$display" -screen 0 1080x1920x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$num" ] && break; sleep 0.1; done
export DISPLAY=$display

for renderer in software accelerated; do
  "$build/farcorner_window_play" --renderer "$renderer" "$@" 2>/dev/null
done
