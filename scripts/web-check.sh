#!/usr/bin/env bash
# The web build under node: builds the "web" preset, has the bot play seeds 1-5 as WebAssembly
# and natively and fails on any byte of difference, plays native bot games' replays as
# WebAssembly (the bot's line again, byte for byte), then runs the engine and game test suites.
# Usage: scripts/web-check.sh [native-farcorner]   (default: build/debug/farcorner, built if absent)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-web-deps.sh
# Its optimizer loads Debian's acorn; its prebuilt libraries stay in its own read-only cache.
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE
node=(node --no-experimental-fetch)

native="${1:-}"
if [ -z "$native" ]; then
  native=build/debug/farcorner
  cmake --preset debug >/dev/null
  cmake --build --preset debug --target farcorner
fi
cmake --preset web >/dev/null
cmake --build --preset web

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for seed in 1 2 3 4 5; do
  "$native" --headless --autoplay --games 3 --seed "$seed" >"$work/native-$seed.txt"
  "${node[@]}" build/web/farcorner.js --headless --autoplay --games 3 --seed "$seed" >"$work/web-$seed.txt"
  if ! cmp -s "$work/native-$seed.txt" "$work/web-$seed.txt"; then
    echo "web-check: seed $seed plays differently as WebAssembly:" >&2
    diff "$work/native-$seed.txt" "$work/web-$seed.txt" >&2 || true
    status=1
  fi
done
# A day's world: the day's seed is worked out by the build itself.
"$native" --headless --autoplay --daily 2026-12-26 >"$work/native-daily.txt"
"${node[@]}" build/web/farcorner.js --headless --autoplay --daily 2026-12-26 >"$work/web-daily.txt"
if ! cmp -s "$work/native-daily.txt" "$work/web-daily.txt"; then
  echo "web-check: the daily world of 2026-12-26 plays differently as WebAssembly:" >&2
  diff "$work/native-daily.txt" "$work/web-daily.txt" >&2 || true
  status=1
fi
[ "$status" -eq 0 ] && echo "web-check: the bot's results for seeds 1-5 and a daily world are byte-identical"

# Replays of native bot games, played as WebAssembly, give the bot's own line again.
replays=0
for seed in 1 4 7; do
  dir="$work/replay-$seed"
  "$native" --headless --autoplay --games 1 --seed "$seed" --data-dir "$dir" >"$work/bot-$seed.txt"
  file=$(ls "$dir"/replays/run-*.jsonl)
  if ! "${node[@]}" build/web/farcorner.js --replay "$file" --headless >"$work/replayed-$seed.txt" ||
    ! cmp -s "$work/bot-$seed.txt" "$work/replayed-$seed.txt"; then
    echo "web-check: the replay of seed $seed plays differently as WebAssembly:" >&2
    diff "$work/bot-$seed.txt" "$work/replayed-$seed.txt" >&2 || true
    status=1
  else
    replays=$((replays + 1))
  fi
done
[ "$replays" -eq 3 ] && echo "web-check: native replays of seeds 1, 4 and 7 give the bot's lines as WebAssembly"

# Left out under node, each for a reason of the platform, not of the game:
# - they read what the game wrote to stderr through gtest's capture, which under node does
#   not get the text back (the crafted and hostile settings files among them);
# - node's file system layer makes a plain empty file of mkfifo, so there is no FIFO to refuse
#   (nor is there one in a browser's file system);
# - a crash test forks, and there is no fork;
# - sweeping a dead writer's temporary file asks the system whether that process lives;
# - emscripten's node file layer does not give back a file time as it was set, so files
#   aged by hand lose their order.
skip='^(BadValues/MyDataRefusal\.|ConnectingTilesDataTest\.DataFieldsAreReadAndChecked$'
skip+='|Definitions\.ATypedLoadOfAnotherKindGivesNothingAndAWrongTypedMemberIsReported$'
skip+='|MyDataRefusalReport\.IsGivenOnceAndAMalformedFileGivesTheDefaultsToo$'
skip+='|RecordNaming\.FloorItemLandmarkAndWeatherNameTheirObjectAfterTheDefinition$'
skip+='|Settings\.ASettingsFileWithATooSmallGridIsRefusedAndTheDefaultsBuild$'
skip+='|TilemapTest\.(ABrokenReferenceFailsTheTileThatHoldsIt|InvalidTileDataIsReportedOnceAndGivesNothing)$'
skip+='|WallRecords\.AWallWithoutATileFillsTheRecordAndSetsNothing$'
skip+='|CraftedFiles\.SettingsWhoseSumsOverflowKeepTheirOtherValues$'
skip+='|HostileFiles\.TheGameStartsPlaysAndSavesWhateverStandsInAFile$'
skip+='|Storage\.ReadsOnlyRegularFilesOfTheFolderAndNeverBlocks$'
skip+='|CrashSafety\.|Storage\.AWriteSweepsTemporariesLeftByDeadProcesses$'
skip+='|SaveFileOps\.PruningGoesByAgeAndSparesTheNewestAndAnythingThatLoads$)'
jobs="$(nproc)"
ctest --preset web -j "$jobs" -E "$skip" || status=1
exit "$status"
