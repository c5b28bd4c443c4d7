#!/usr/bin/env bash
# Brings in what the web build needs on top of the native one. Opt-in, so the normal CI stays
# quick.
set -euo pipefail
exec "$(dirname "$0")/install-deps.sh" web
