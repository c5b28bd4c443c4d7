#!/usr/bin/env bash
# What a one-cell walk costs in the window, under Xvfb (1080 x 1920 x 24), with SDL's dummy
# audio driver unless SDL_AUDIODRIVER names another. Builds given after the first are run in
# turn, round by round, so their figures come from the same minutes of the machine.
# usage: bench/frame/measure_walk.sh ROUNDS BUILD_DIR [BUILD_DIR ...]   (each holds farcorner_walk)
set -euo pipefail
rounds=${1:-5}
shift
builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=(build/release)
num=${FC_WALK_DISPLAY:-93}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export SDL_VIDEODRIVER=x11
if [ -e "/tmp/.X$num-lock" ]; then
  echo "display :$num is in use; FC_WALK_DISPLAY=N picks another" >&2
  exit 1
fi
Xvfb ":$num" -screen 0 1080x1920x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$num" ] && break; sleep 0.1; done
export DISPLAY=:$num
for r in $(seq "$rounds"); do
  for b in "${builds[@]}"; do
    printf '%-28s ' "$b"
    ${FC_WALK_CPUS:+taskset -c "$FC_WALK_CPUS"} "$b/farcorner_walk" --rounds 1 2>/dev/null | sed 's/^walk 1 *//'
  done
done
