#!/usr/bin/env bash
# CI for the web build: brings in its packages, checks under node that the bot plays the very
# same games as WebAssembly as natively (seeds 1-5) and runs the engine and game tests there
# (scripts/web-check.sh), then plays the page in Debian's Chromium as a phone (tests/web), and
# a round of it in Gecko (firefox-esr) and WebKit (WebKitGTK).
#   scripts/web-ci.sh [native-farcorner]   as for web-check.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh web
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE

# Builds the web preset (the node targets and the page's farcorner.{js,wasm,data}).
scripts/web-check.sh "$@"

cmake --build --preset web --target farcorner_web
node web/stage.mjs build/web/page

# playwright-core drives the Chromium installed above; it never fetches a browser of its own.
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
# puppeteer-core drives Debian's firefox-esr the same way.
export PUPPETEER_SKIP_DOWNLOAD=1
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error && CHROMIUM=/usr/bin/chromium node --test)
# One round of the page in each of the other engines a phone uses: Gecko, then WebKit.
(cd tests/web && node engines/gecko.mjs && xvfb-run -a node engines/webkit.mjs)
