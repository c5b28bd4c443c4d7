#!/usr/bin/env bash
# CI: a seed must be the same world with every compiler and standard library. Builds the game
# with g++/libstdc++ and with clang++/libc++ (release, the game alone), lets the bot play a few
# seeds with each, and compares the JSON lines and the save files byte for byte.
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
  if ! diff -r "$work/gnu-$seed" "$work/libcxx-$seed" >/dev/null; then
    echo "portable: seed $seed: the data folders differ"
    diff -r "$work/gnu-$seed" "$work/libcxx-$seed" | head -n 20 || true
    status=1
  fi
  echo "portable: seed $seed: $(wc -l <"$work/gnu-$seed.jsonl") games, $(ls "$work/gnu-$seed" | wc -l) files compared"
done
exit "$status"
