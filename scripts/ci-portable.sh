#!/usr/bin/env bash
# CI: a seed must be the same world with every compiler and standard library. Builds the game
# with g++/libstdc++ and with clang++/libc++ (release, the game alone), lets the bot play a few
# seeds with each, and compares the JSON lines and the save files byte for byte; each build then
# plays the other's replays, which must give the same lines.
#   SEEDS="1 2 3 4" scripts/ci-portable.sh
set -euo pipefail
cd "$(dirname "$0")/.."
seeds="${SEEDS:-1 7 36}"
jobs="${JOBS:-$(nproc)}"

build() {
  local dir=$1
  shift
  mkdir -p "$dir"
  if ! { cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFC_BUILD_TESTS=OFF -DFC_BUILD_BENCH=OFF "$@" &&
    ninja -C "$dir" -j "$jobs" farcorner; } >"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/build.log"
    echo "portable: the build in $dir failed"
    exit 1
  fi
}
echo "portable: building with g++ and libstdc++"
build build/portable-gnu -DCMAKE_CXX_COMPILER=g++
echo "portable: building with clang++ and libc++"
build build/portable-libcxx -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
  -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for seed in $seeds; do
  for kind in gnu libcxx; do
    mkdir -p "$work/$kind-$seed"
    # The bot saves after every journey; a third game starts over the save of the second.
    build/portable-$kind/farcorner --headless --autoplay --games 3 --seed "$seed" \
      --data-dir "$work/$kind-$seed" >"$work/$kind-$seed.jsonl"
  done
  if ! cmp -s "$work/gnu-$seed.jsonl" "$work/libcxx-$seed.jsonl"; then
    echo "portable: seed $seed: the bot's lines differ"
    diff "$work/gnu-$seed.jsonl" "$work/libcxx-$seed.jsonl" | head -n 20 || true
    status=1
  fi
  # The run record names when each run ended and its replay's file (named from its start):
  # those differ from run to run, the rest must not.
  for kind in gnu libcxx; do
    for f in records.json records.json.bak; do
      [ -f "$work/$kind-$seed/$f" ] &&
        sed -i -E '/"(replay|finished|at)":/d' "$work/$kind-$seed/$f"
    done
  done
  if ! diff -r -x replays "$work/gnu-$seed" "$work/libcxx-$seed" >/dev/null; then
    echo "portable: seed $seed: the data folders differ"
    diff -r -x replays "$work/gnu-$seed" "$work/libcxx-$seed" | head -n 20 || true
    status=1
  fi
  # A replay plays the same game with the other library: each build plays the other's.
  for pair in "gnu libcxx" "libcxx gnu"; do
    set -- $pair
    : >"$work/$1-by-$2-$seed.jsonl"
    for r in "$work/$1-$seed"/replays/*.jsonl; do
      build/portable-$2/farcorner --replay "$r" --headless >>"$work/$1-by-$2-$seed.jsonl"
    done
    if ! cmp -s "$work/$1-$seed.jsonl" "$work/$1-by-$2-$seed.jsonl"; then
      echo "portable: seed $seed: the $1 build's replays played by the $2 build give other lines"
      diff "$work/$1-$seed.jsonl" "$work/$1-by-$2-$seed.jsonl" | head -n 20 || true
      status=1
    fi
  done
  echo "portable: seed $seed: $(wc -l <"$work/gnu-$seed.jsonl") games, $(ls "$work/gnu-$seed" | wc -l) files compared, replays played across"
done
exit "$status"
