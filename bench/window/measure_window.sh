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
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export SDL_VIDEODRIVER=x11

. "$(dirname "${BASH_SOURCE[0]}")/../xvfb.sh"
start_xvfb "$num" FC_WINDOW_DISPLAY

for renderer in software accelerated; do
  "$build/farcorner_window_play" --renderer "$renderer" "$@" 2>/dev/null
done
