#!/usr/bin/env bash
# Brings in what the web build needs on top of scripts/install-deps.sh: Debian's emscripten
# (with its prebuilt libraries), the JS parser its optimizer loads, node to run the output, and
# GoogleTest's sources to build the tests with em++. Opt-in, so the normal CI stays quick.
set -euo pipefail
packages=(emscripten node-acorn nodejs googletest nlohmann-json3-dev cmake ninja-build)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "The web build needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
