#!/usr/bin/env bash
# CI, after the tests: check that a seed gives the same games with g++/libstdc++ and with
# clang++/libc++ (scripts/ci-portable.sh, a few minutes); the web build: the bot's games and the
# test suites under node, the page in Chromium as a phone (scripts/web-ci.sh, about 10 minutes
# on two cores from an empty build folder); then build the libFuzzer targets
# (clang, "fuzz" preset) and run each over its seed corpus for a short, bounded time. A crash,
# a broken promise, a leak or a hang fails CI; the input that did it is kept under
# build/fuzz/artifacts/.
#   FUZZ_SECONDS=600 scripts/ci-extra.sh    a longer run
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"

# The same seed must give the same world with g++/libstdc++ and clang++/libc++.
scripts/ci-portable.sh

# The game as WebAssembly plays as the native build does, and the page works in a browser.
scripts/web-ci.sh

cmake --preset fuzz >/dev/null
ninja -C build/fuzz fuzz_save_file fuzz_assets fuzz_replay

out=build/fuzz/artifacts
mkdir -p "$out"
run() {
  local name=$1 corpus=$2 dict=$3
  shift 3
  # Inputs found go to a scratch corpus; the checked-in seeds stay as they are.
  local scratch log status
  scratch=$(mktemp -d)
  log="$out/$name.log"
  echo "fuzz: $name for ${seconds}s"
  set +e
  build/fuzz/fuzz/"$name" "$scratch" "$corpus" -dict="$dict" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/$name-" -print_final_stats=1 "$@" >"$log" 2>&1
  status=$?
  set -e
  rm -rf "$scratch"
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzz: $name FAILED (status $status); input kept under $out/"
  fi
  return "$status"
}
run fuzz_save_file fuzz/corpus/save fuzz/save.dict
# Refused assets are reported on stderr, once per input: keep that out of the log.
run fuzz_assets fuzz/corpus/assets fuzz/assets.dict -close_fd_mask=2
run fuzz_replay fuzz/corpus/replay fuzz/replay.dict
