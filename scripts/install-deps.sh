#!/usr/bin/env bash
# Brings in what a fresh Debian 12 machine lacks to build, test and play.
# With "web" as argument, also what the web build needs (scripts/install-web-deps.sh).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libfontconfig-dev fontconfig fonts-wqy-microhei
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev vorbis-tools lame
  clang libclang-rt-14-dev libc++-14-dev libc++abi-14-dev
)
if [ "${1:-}" = web ]; then
  # emscripten with its prebuilt libraries, the JS parser its optimizer loads, node to run the
  # output, GoogleTest's sources to build the tests with em++, and a browser to play the page in.
  # Gecko and WebKit for a round of the page each (WebKitGTK's browser wants a display: Xvfb).
  packages+=(emscripten node-acorn nodejs googletest chromium firefox-esr webkit2gtk-driver xvfb xauth)
  # npm comes apart from Debian's nodejs, inside other builds of it (tests/web uses it).
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi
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
  echo "Far Corner needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
