#!/usr/bin/env bash
# Builds the game for the browser and serves the page:
#   scripts/web.sh                    http://localhost:8080/ on this machine
#   scripts/web.sh --host 0.0.0.0     also on the local network (a phone on the same Wi-Fi)
#   scripts/web.sh --port 9000
# As root it first installs what the web build needs (scripts/install-deps.sh web).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh web
# Its optimizer loads Debian's acorn; its prebuilt libraries stay in its own read-only cache.
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE
cmake --preset web >/dev/null
cmake --build --preset web --target farcorner_web
node web/stage.mjs build/web/page
exec node web/serve.mjs build/web/page "$@"
